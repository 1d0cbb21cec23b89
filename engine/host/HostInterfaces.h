#pragma once
// The host language runtime's objects, as the module sees them. The first attach
// binds them (sub-codes of the host's Execution 3053) and the module borrows them
// for its whole life: it never releases them. Each interface lists its operations in
// slot order; slots the module never calls are declared as reserved so that the
// order stays visible. Later code adds the operations it needs in their slots.
#include <cstdint>

#include "controls/framework/binding/HostBinding.h"
#include "foundation/host/HostObjects.h"
#include "foundation/text/HostStringService.h"

namespace qz {

class CXError;         // the module's error object
class CElementFacade;  // property facade of an element
class IOutBytes;       // out bytes the host fills (HostServices.h)
class IHostLanguageContext;  // the host's language context (proxy/LanguageContext.h)
class IHostVariableContext;  // a code context's variables (HostJsonContent.h)

// Sub-code 9. Slots 0 to 3 serve data binding (HostBinding.h): the level (2 or more
// means runtime types must be resolved), peers, binding accessors and the rewriting of
// binding texts.
class IHostRuntime : public IHostBindingRuntime {
 public:
  // Slot 4: the handle of a runtime type named by its descriptor text (UTF-8, such as
  // "+:010:13:COM:g\xC3\xA9oPosition"), resolved with the host block of the request;
  // null when the type is unknown.
  virtual void* ResolveType(const char* typeText, void* hostBlock) = 0;

 protected:
  ~IHostRuntime() = default;
};

// Sub-code 12, replaced by Execution 4878: case mapping and locale comparisons
// (IHostStringService, declared beside the text helpers that call it).

// Sub-code 15: the name texts of descriptor entries. Position 1 names a function,
// position 2 a constant, position 4 a property; their callers (function, constant and
// property naming) declare them with their arguments.
// The second argument of GetFunctionName the module always passes.
inline constexpr int32_t kFunctionNameAnyForm = -1;

class IHostDescriptorNames {
 public:
  virtual void Reserved0() = 0;  // slot 0
  // Slot 1: the name of the function at that row of the module's function table, a text
  // of the host valid until the thread's next call; null when the host has none. The
  // module passes kFunctionNameAnyForm as the second argument.
  virtual const char16_t* GetFunctionName(uint32_t row, int32_t form) = 0;
  virtual void Reserved2() = 0;  // slot 2
  virtual void Reserved3() = 0;  // slot 3
  // Slot 4: the name of a property-table row (28-byte rows) in a naming mode; the
  // answer is owned by the host, null or empty for none.
  virtual const char16_t* NameProperty(const void* propertyRow, int32_t mode) = 0;

 protected:
  ~IHostDescriptorNames() = default;
};

// The host's "VMProjet" object (GetNamedObject kind 3): the running project as the
// virtual machine sees it. Each GetNamedObject answers a new object that the caller
// releases (slot 1) once it has read what it asked for.
class IHostVmProject {
 public:
  virtual void Reserved0() = 0;  // slot 0
  virtual void Release() = 0;    // slot 1
  virtual void Reserved2() = 0;  // slot 2
  virtual void Reserved3() = 0;  // slot 3
  virtual void Reserved4() = 0;  // slot 4
  virtual void Reserved5() = 0;  // slot 5
  virtual void Reserved6() = 0;  // slot 6
  virtual void Reserved7() = 0;  // slot 7
  // Slot 8: the project value the current request's web-folder query takes.
  virtual intptr_t GetValue() = 0;
  virtual void Reserved9() = 0;  // slot 9
  // Slot 10: the project's item, owned by the host (it outlives the object).
  virtual void* GetItem() = 0;

 protected:
  ~IHostVmProject() = default;
};
inline constexpr int32_t kVmProjectKind = 3;

// A host project object, as the page engine asks it about page names, projects and
// palettes. The host's project objects answer more; these are the operations the
// module calls, in the order of this interface.
class IHostProject {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: the project's name.
  virtual const char16_t* GetName() = 0;
  // Slot 3: the project of that name reachable from this one (borrowed), or null.
  virtual IHostProject* FindProjectByName(const char16_t* name) = 0;
  // Slot 4: the parent project (borrowed), or null.
  virtual IHostProject* GetParentProject() = 0;
  // Slot 5: the project's own project object (borrowed), or null.
  virtual IHostProject* GetOwnProject() = 0;
  // Slot 6: the kind of page a name designates in the project (0 when unknown).
  virtual int32_t GetPageKind(const char16_t* name) = 0;
  // Slot 7: the palette name of the project settings (empty for none).
  virtual const char16_t* GetPaletteName() = 0;
  // Slot 8: the bytes of a file of the project (palettes): true when read.
  [[nodiscard]] virtual bool LoadFile(const char16_t* name, IOutBytes* out) = 0;
  // Slot 9: whether this project is `other` or belongs to it.
  virtual bool BelongsTo(IHostProject* other) = 0;
  // Slot 10: the language context in which the project's pages are loaded and run
  // (borrowed), or null.
  virtual IHostLanguageContext* GetLanguageContext() { return nullptr; }
  // Slot 11: the project's variables (borrowed), null when it offers none.
  virtual IHostVariableContext* GetVariables() { return nullptr; }
  // Slot 12: the bytes of an entry of the project's settings (its settings object's
  // position 5 with the entry); false when it has none.
  [[nodiscard]] virtual bool ReadSettingsEntry(int32_t /*entry*/, IOutBytes* /*out*/) { return false; }

 protected:
  ~IHostProject() = default;
};

// The host's visitor of Execution 5238: the module reports its pages and controls.
class IHostMemoryReport {
 public:
  // Slot 0: `child` hangs below `parent`; the third argument is 0.
  virtual void LinkChild(CElementFacade* parent, CElementFacade* child, int32_t zero) = 0;
  // Slot 1: a page, with the kind 23, its footprint in bytes and its name.
  virtual void ReportPage(CElementFacade* page, int32_t kind, uint32_t footprint, const char16_t* name) = 0;
  // Slot 2: a control, with the kind 24, its footprint, name and control type code.
  virtual void ReportControl(CElementFacade* control, int32_t kind, uint32_t footprint, const char16_t* name,
                             int32_t typeCode) = 0;

 protected:
  ~IHostMemoryReport() = default;
};

}  // namespace qz
