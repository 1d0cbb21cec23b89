#pragma once
// The module's services: the process's facts that the code of qz240page reaches
// without a path to an owner (the host's allocator, string service, message texts and
// clock, the system locale, the codec's limits). One object per module, owned by the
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
// it ends; nothing else writes the fields but the module frame and the language
// functions that change a module-wide setting.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/core/Allocation.h"
#include "foundation/core/SystemVersion.h"
#include "platform/ScopedService.h"

namespace qz {

// ---- foundation: the services' types --------------------------------------------------
class IClock;
class IHostAllocator;
class IHostStringService;
class IRandomSource;
class CScramblerKeySetting;
// The host's message callback (foundation/errors/MessageTexts.h): writes the text of a
// message into the buffer and answers its length in characters, 0 when it has no such
// message. A text that does not fit answers the length it needs; the module then calls
// again with a buffer of that capacity.
using HostMessageCallback = int32_t (*)(int32_t number, char16_t* buffer, int32_t capacity);
// The largest plain size a compressed block may announce unless the host configures
// another (foundation/serial/CodecSettings.h): 64 MiB, far above any saved page state,
// far below what a forged header could make the module allocate.
inline constexpr uint32_t kDefaultMaxPlainSize = 64u * 1024u * 1024u;
// ---- end of foundation's types --------------------------------------------------------

// ---- engine: the services' types ------------------------------------------------------
// The largest image file a client state embeds as a data URL unless the host configures
// another (engine/browser/HtmlWriters.h): 1 MiB.
inline constexpr uint32_t kDefaultDataUrlMaxBytes = 1024 * 1024;
// The longest address, in UTF-8 bytes, matched against URL routes unless the host
// configures another (engine/routes/UrlRoutes.h).
inline constexpr int32_t kDefaultRouteAddressMax = 2048;
// ---- end of engine's types ------------------------------------------------------------

// ---- controls/basic/masks: the services' types ----------------------------------------
class IHostLocale;
// ---- end of controls/basic/masks' types -----------------------------------------------

class CModuleServices {
 public:
  // ---- foundation ---------------------------------------------------------------------
  struct CFoundation {
    // The host's memory service, bound at the first attach and kept for the module's
    // life; null: the process-heap allocator (standalone use).
    std::atomic<IHostAllocator*> hostAllocator{nullptr};
    // The host's string service, bound at attach and replaced by the host's
    // replacement command; null: the module's standalone service.
    std::atomic<IHostStringService*> hostStringService{nullptr};
    // The host's message callback (CommandeComposante 2); null: the built-in texts.
    std::atomic<HostMessageCallback> hostMessageCallback{nullptr};
    // The clock; null: the C library's.
    std::atomic<IClock*> clock{nullptr};
    // The source of unpredictable bytes; null: the operating system's.
    std::atomic<IRandomSource*> randomSource{nullptr};
    // The Windows version the module reports (PackWindowsVersion).
    std::atomic<uint32_t> windowsVersion{PackWindowsVersion(kDefaultWindowsMajor, kDefaultWindowsMinor)};
    // Asked before every allocation of the throwing helpers (allocation-failure
    // tests); null: none.
    std::atomic<AllocationProbe> allocationProbe{nullptr};
    // The scrambler key of coded streams that are given none (the host's
    // configuration); null: such a stream cannot be scrambled.
    std::atomic<std::shared_ptr<const CScramblerKeySetting>> defaultScramblerKey;
    // The largest plain size a compressed block may announce; a larger one is refused
    // before anything is allocated for it.
    std::atomic<uint32_t> maxPlainSize{kDefaultMaxPlainSize};
  };
  CFoundation foundation;
  // ---- end of foundation --------------------------------------------------------------

  // ---- controls/basic/masks -----------------------------------------------------------
  struct CMasks {
    // The computer's locale object, through which the masks read the regional settings
    // and the system's weekday and month names. Borrowed: whoever installs it keeps it
    // alive while it is installed. Null: nothing is read, every setting is the caller's
    // default.
    std::atomic<IHostLocale*> systemLocale{nullptr};
  };
  CMasks masks;
  // ---- end of controls/basic/masks ----------------------------------------------------

  // ---- controls ----------------------------------------------------------------------
  // The controls' module-wide settings, creators and hooks are the controls' own
  // (controls/ControlServices.h).
  // ---- end of controls ---------------------------------------------------------------

  // ---- engine -------------------------------------------------------------------------
  // The page-engine manager, its request holder and its palettes are the engine's
  // (engine/PageEngine.h): the manager's pages reach them through the side it hands
  // them, the module's entry points through GetPageEngine. The host's settings of the
  // engine, read at the first attach, are here.
  struct CEngine {
    // The largest image file a client state embeds as a data URL.
    std::atomic<uint32_t> dataUrlMaxBytes{kDefaultDataUrlMaxBytes};
    // The longest address matched against URL routes (UTF-8 bytes).
    std::atomic<int32_t> routeAddressMax{kDefaultRouteAddressMax};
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

// Tests change a field for a scope through platform::CScopedService (one definition
// for both modules' services objects).
using platform::CScopedService;

}  // namespace qz
