#pragma once
// What data bindings ask of the host language runtime: the binding accessor it makes
// for a link (variables bound by name, values moved between a variable and an
// element), the host peers of controls, and the rewrite of a binding text when a data
// source is renamed. The module borrows the runtime; the engine installs it at attach
// (null before, and then variable bindings bind nothing).
#include <cstdint>

#include "foundation/strings/OwnedString.h"

namespace qz {

class CElement;
class CItemLink;
class CXError;
class IElementObject;
class IHostExecution;
class IHostSourceResolver;

// The host binding accessor of one link.
class IHostBindingAccessor {
 public:
  virtual void Release() = 0;
  [[nodiscard]] virtual bool BindVariable(const char16_t* name, intptr_t& handle, CXError* error) = 0;
  [[nodiscard]] virtual bool BindItem(IHostExecution* context, const char16_t* source, const char16_t* item,
                                      intptr_t& handle, CXError* error) = 0;
  virtual void Unbind() = 0;
  // The bound variable into the link's owner.
  [[nodiscard]] virtual bool LoadVariable(CXError* error, int32_t zero) = 0;
  [[nodiscard]] virtual bool LoadIntoElement(IHostExecution* context, IElementObject* element, CXError* error,
                                             int32_t zero) = 0;
  [[nodiscard]] virtual bool StoreVariable(CXError* error, int32_t zero) = 0;
  [[nodiscard]] virtual bool StoreFromElement(IHostExecution* context, IElementObject* element, CXError* error,
                                              int32_t zero) = 0;
  [[nodiscard]] virtual bool LoadOccurrence(int32_t i, IElementObject* occurrence, CXError* error, int32_t zero) = 0;
  [[nodiscard]] virtual bool StoreOccurrence(int32_t i, IElementObject* occurrence, CXError* error, int32_t zero) = 0;
  // The binding text with the data source old renamed to new: a text of the host,
  // valid until the thread's next call into it; null when the host has none.
  virtual const char16_t* RewriteBindingText(const char16_t* text, const char16_t* oldSource,
                                             const char16_t* newSource) = 0;

 protected:
  ~IHostBindingAccessor() = default;
};

// The binding side of the host runtime: its first four slots (the engine's view of
// the runtime object, IHostRuntime, goes on after them).
class IHostBindingRuntime {
 public:
  virtual int32_t GetLevel() = 0;  // slot 0
  // Slot 1: the host peer of a control's state-holder interface (one reference), or null.
  virtual IElementObject* CreatePeer(IElementObject* object) = 0;
  // Slot 2: the accessor of a link (one reference, dropped with Release), or null.
  virtual IHostBindingAccessor* CreateAccessor(CItemLink* link) = 0;
  // Slot 3: as the accessor's rewrite; asked instead of it when the level is above 2.
  virtual const char16_t* RewriteBindingText(const char16_t* text, const char16_t* oldSource,
                                             const char16_t* newSource) = 0;

 protected:
  ~IHostBindingRuntime() = default;
};

void SetBindingRuntime(IHostBindingRuntime* runtime);
IHostBindingRuntime* GetBindingRuntime();

// A source found by the name resolver.
class IHostSource {
 public:
  virtual const char16_t* GetName() = 0;

 protected:
  ~IHostSource() = default;
};

// The name resolver of the elements' context: data-source names as the page designer
// wrote them to the real source names.
class IHostSourceResolver {
 public:
  virtual IHostSource* FindSource(const char16_t* name) = 0;

 protected:
  ~IHostSourceResolver() = default;
};

// The resolver of the element's page (IPageSite::GetSourceResolver); null for an
// element without a page or a page that has none.
IHostSourceResolver* GetSourceResolver(CElement* element);

}  // namespace qz
