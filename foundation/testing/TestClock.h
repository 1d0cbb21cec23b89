#pragma once
// A fixed clock for tests: the module's clock while it lives; the clock it replaced
// comes back when it goes. Its time does not move: a sleep is recorded, not slept.
#include <cstdint>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/time/Clock.h"

namespace qz::test {

class CFixedClock final : public IClock {
 public:
  CFixedClock() = default;
  CFixedClock(const CFixedClock&) = delete;
  CFixedClock& operator=(const CFixedClock&) = delete;

  void GetLocalTime(CSystemTime& now) override { now = local; }
  void GetUtcTime(CSystemTime& now) override { now = utc; }
  bool GetTimeZoneInfo(CTimeZoneInfo& info) override {
    info = zone;
    return zoneReadable;
  }
  uint32_t GetTickCount() override { return tick; }
  void Sleep(int64_t milliseconds) override { sleeps.push_back(milliseconds); }

  CSystemTime local{2024, 2, 4, 29, 13, 45, 30, 250};
  CSystemTime utc{2024, 2, 4, 29, 12, 45, 30, 250};
  CTimeZoneInfo zone{-60, {0, 10, 0, 5, 3, 0, 0, 0}, 0, {0, 3, 0, 5, 2, 0, 0, 0}, -60};
  bool zoneReadable = true;
  uint32_t tick = 123456;
  std::vector<int64_t> sleeps;  // the milliseconds of each sleep asked for, in order

 private:
  // Last: the clock is the module's once its fields are set, and no longer before they go.
  CScopedService<IClock*> m_scope{ModuleServices().foundation.clock, this};
};

}  // namespace qz::test
