#pragma once
// qz240le's services: the module-wide settings that its code reads without a path to
// their owner, in one object that the module frame (extlang/ModuleFrame.cpp) owns.
// The module stands on platform and interfaces only, so this is its own object, built
// like qz240page's (foundation/core/ModuleServices.h). Fields are atomic: the host's
// thread and the command worker read them. Tests change a field through a
// platform::CScopedService, which puts the saved value back when it ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ScopedService.h"

namespace qz::le {

// The analysis the self-test opens and its password.
struct CSelfTestAnalysis {
  std::string path;
  std::string password;
};

class CLeServices {
 public:
  // The ANSI code page of the foreign programs (AnsiText.h); 0: 1252.
  std::atomic<uint32_t> ansiCodePage{0};
  // The self-test's analysis (LeContext.h); null: the defaults.
  std::atomic<std::shared_ptr<const CSelfTestAnalysis>> selfTestAnalysis;
};

namespace services_detail {
// Constant-initialised: every field holds its default before anything runs.
extern constinit CLeServices gLeServices;
}  // namespace services_detail

// The module's one services object.
inline CLeServices& LeServices() { return services_detail::gLeServices; }

using platform::CScopedService;

}  // namespace qz::le
