#pragma once
// The facade of a test kind that breaks the rule of the host entries twice, so that
// the check of the entries (HostEntryGuardTest) is seen to catch both: SetTitle is
// declared noexcept but does its work outside the guard (a failure there ends the
// host's process), CountChildren is guarded but not declared noexcept (an override
// of it could let an exception out). The compiler accepts both.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz::test {

class CUnguardedKindFacade : public CControlFacade {
 public:
  explicit CUnguardedKindFacade(CControl& control) : CControlFacade(control) {}

  virtual int32_t Rename(const char16_t* name) noexcept;  // guarded
  virtual int32_t GetWidth() noexcept { return 3; }       // calls nothing
  virtual void SetTitle(const char16_t* title) noexcept;  // unguarded body
  virtual int32_t CountChildren();                        // not noexcept
};

}  // namespace qz::test
