#pragma once
// The module's services: every service, hook and module-wide setting that the code of
// qz240page reaches without a path to its owner. One object per module, owned by the
// module frame: the frame fills it when the module starts (the page-engine manager is
// built) and empties it when the module ends. Code that has a path to a service's
// owner (a constructor argument, the object that uses it, the page, the manager) is
// handed the service explicitly instead; only code without one (deep foundation code)
// reads it here.
//
// Each layer keeps its fields in a section of its own, so that layers grow their
// sections without touching each other's lines. The services of the layers above the
// foundation are only declared here (no upward include). Fields are atomic: request
// threads read them while the frame or a test changes them.
//
// Tests change a field through a CScopedService, which puts the saved value back when
// it ends; nothing else writes the fields but the module frame.
#include <atomic>
#include <cstdint>
#include <utility>

namespace qz {

// ---- controls/framework: the services' types -----------------------------------------
class CContainerElement;
class CElement;
class COwnedString;
class IHostBindingRuntime;
// The name of property P (foundation of messages naming a property).
using PropertyNameLoaderFn = void (*)(COwnedString& out, int32_t property);
// Makes an element of the type under the owner (creation flag 0), with the one
// reference the caller drops; null when the type cannot be made.
using SavedChildFactory = CElement* (*)(int32_t typeCode, CContainerElement* owner);
// Builds an element of a kind with `parent` as owner, stores it (one reference) in
// `out` and answers non-zero on success.
using ControlCreatorFn = int32_t (*)(CElement** out, CElement* parent);
// As ControlCreatorFn, for the kind of a type code.
using KindCreatorFn = int32_t (*)(int32_t typeCode, CElement** out, CElement* parent);
// ---- end of controls/framework's types ------------------------------------------------

class CModuleServices {
 public:
  // ---- foundation ---------------------------------------------------------------------
  struct CFoundation {
  };
  CFoundation foundation;
  // ---- end of foundation --------------------------------------------------------------

  // ---- controls/masks -----------------------------------------------------------------
  struct CMasks {
  };
  CMasks masks;
  // ---- end of controls/masks ----------------------------------------------------------

  // ---- controls/framework -------------------------------------------------------------
  struct CFramework {
    // Host flag 4 (the module works without a host execution object): the host's
    // flags at attach. Read inline: every property change and lookup by name asks it.
    std::atomic<bool> hostFlag4{false};
    // The base added to the time of new element identifiers:
    // kElementIdentifierBaseInitialised once the library is initialised, 0 before.
    std::atomic<uint32_t> elementIdentifierBase{0};
    // The module-wide counter of element identifiers: its next value.
    std::atomic<uint16_t> elementIdentifierCounter{0};
    // The binding side of the host runtime, bound at attach; null: variable bindings
    // bind nothing.
    std::atomic<IHostBindingRuntime*> bindingRuntime{nullptr};
    // The names of properties in messages (the host's descriptor-name service); null:
    // empty names.
    std::atomic<PropertyNameLoaderFn> propertyNameLoader{nullptr};
    // What saved child lists make their children with; null: the control-type
    // registry's creators.
    std::atomic<SavedChildFactory> savedChildFactory{nullptr};
    // The page kind's creator (row 1 of the control-type registry): the page is built
    // above the controls; null: no page is made by type code.
    std::atomic<ControlCreatorFn> pageKindCreator{nullptr};
    // The creator of the kinds whose registry row names none yet (a kind built in
    // another module, a test's stand-in kind); null: such kinds cannot be made.
    std::atomic<KindCreatorFn> unbuiltKindCreator{nullptr};
  };
  CFramework framework;
  // ---- end of controls/framework ------------------------------------------------------

  // ---- engine -------------------------------------------------------------------------
  struct CEngine {
  };
  CEngine engine;
  // ---- end of engine ------------------------------------------------------------------

  // ---- extlang ------------------------------------------------------------------------
  // qz240le stands on platform and interfaces only and cannot include this header: its
  // module frame owns the services of its own (extlang/LeServices.h).
  // ---- end of extlang -----------------------------------------------------------------
};

namespace services_detail {
// Constant-initialised: usable before the frame has filled it (and during static
// initialisation), every field then holding its default.
extern constinit CModuleServices gModuleServices;
}  // namespace services_detail

// The module's one services object.
inline CModuleServices& ModuleServices() { return services_detail::gModuleServices; }

// Changes one field of the services for a scope and puts the saved value back when
// the scope ends (tests, and a caller that lends a service for the length of a call).
template <typename T>
class CScopedService {
 public:
  CScopedService(std::atomic<T>& field, T value) : m_field(field), m_saved(field.exchange(std::move(value))) {}
  ~CScopedService() { m_field.store(std::move(m_saved)); }
  CScopedService(const CScopedService&) = delete;
  CScopedService& operator=(const CScopedService&) = delete;

  // The value the field held when the scope began.
  const T& Saved() const { return m_saved; }

 private:
  std::atomic<T>& m_field;
  T m_saved;
};

}  // namespace qz
