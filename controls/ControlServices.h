#pragma once
// The controls' module-wide settings, creators and hooks: what the element tree, the
// registry and the masks reach without a path to an owner. One object per module,
// filled by the module frame at attach (and by tests through CScopedService); the
// services of the process itself stay in the module's services
// (foundation/core/ModuleServices.h). Fields are atomic: request threads read them while
// the frame or a test changes them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ScopedService.h"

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

// ---- controls/basic/masks: the services' types ----------------------------------------
struct CNumericOverrides;
// How an owning control hears of a value that did not fit its mask
// (controls/basic/masks/NumericMask.h).
using MaskWarningReporter = void (*)(CElement* owner, int32_t error, std::u16string_view value,
                                     std::u16string_view mask, std::u16string_view shown);
// ---- end of controls/basic/masks' types -----------------------------------------------

class CControlServices {
 public:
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

  // ---- controls/basic/masks -----------------------------------------------------------
  struct CMasks {
    // The numeric overrides set by the language (OverrideNumericSeparator); null: none
    // set, the defaults hold.
    std::atomic<std::shared_ptr<const CNumericOverrides>> numericOverrides;
    // Hears of a value too wide for its mask (the edit control's, installed by the
    // module frame); null: nobody is told.
    std::atomic<MaskWarningReporter> maskWarningReporter{nullptr};
  };
  CMasks masks;
  // ---- end of controls/basic/masks ----------------------------------------------------
};

namespace services_detail {
// Constant-initialised: usable before the frame has filled it, every field then holding
// its default.
extern constinit CControlServices gControlServices;
}  // namespace services_detail

// The module's one controls' services object.
inline CControlServices& ControlServices() { return services_detail::gControlServices; }

using platform::CScopedService;

}  // namespace qz
