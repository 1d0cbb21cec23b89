// Element identifiers made under a time scope (a page load): one clock reading for all
// of them, the counter still moving for each.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "controls/framework/element/ElementIdentifier.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/time/Clock.h"
#include "foundation/core/ModuleServices.h"

namespace qz::identifier_time_test {
namespace {

// A clock that moves one second and one tick at every reading, and counts them.
class CMovingClock final : public IClock {
 public:
  CMovingClock() = default;
  CMovingClock(const CMovingClock&) = delete;
  CMovingClock& operator=(const CMovingClock&) = delete;

  void GetLocalTime(CSystemTime& now) override { now = CSystemTime{}; }
  void GetUtcTime(CSystemTime& now) override { now = CSystemTime{}; }
  bool GetTimeZoneInfo(CTimeZoneInfo& /*info*/) override { return false; }
  uint32_t GetTickCount() override {
    ++readings;
    return tick++;
  }
  int64_t GetUtcSeconds() override {
    ++readings;
    return seconds++;
  }

  int64_t seconds = 1700000000;
  uint32_t tick = 0x1000;
  int readings = 0;

 private:
  CScopedService<IClock*> m_scope{ModuleServices().foundation.clock, this};
};

uint32_t High(uint64_t id) { return uint32_t(id >> 32); }
uint32_t Tick(uint64_t id) { return uint32_t(id) & 0xFFFFu; }

TEST(ElementIdentifierTime, AScopeReadsTheClockOnceAndKeepsIdentifiersDistinct) {
  CMovingClock clock;
  ControlServices().framework.elementIdentifierCounter.store(10);
  std::set<uint64_t> ids;
  uint64_t first = 0;
  {
    const CElementIdentifierTimeScope scope;
    EXPECT_EQ(clock.readings, 2);  // the seconds and the tick count, once
    first = NewElementIdentifier();
    ids.insert(first);
    {
      const CElementIdentifierTimeScope nested;  // keeps the outer reading
      for (int i = 0; i < 99; ++i) {
        const uint64_t id = NewElementIdentifier();
        EXPECT_EQ(High(id), High(first));
        EXPECT_EQ(Tick(id), Tick(first));
        ids.insert(id);
      }
    }
    ids.insert(NewElementIdentifier());
    EXPECT_EQ(clock.readings, 2);
  }
  EXPECT_EQ(ids.size(), 101u);
  EXPECT_EQ(uint32_t(first) >> 16, 10u);  // the counter moves as without the scope

  // Out of the scope every identifier reads the clock again.
  const uint64_t after = NewElementIdentifier();
  EXPECT_EQ(clock.readings, 4);
  EXPECT_NE(High(after), High(first));
  EXPECT_NE(Tick(after), Tick(first));
}

uint32_t Counter(uint64_t id) { return uint32_t(id) >> 16; }

// A scope takes the counter's values a run at a time: one thread alone still sees one
// value per identifier, across runs, the wrap, and the scope's end; values another
// thread takes meanwhile are never given twice.
TEST(ElementIdentifierTime, AScopesRunsOfCounterValuesKeepTheSequence) {
  CMovingClock clock;
  for (const uint16_t start : {uint16_t{0}, uint16_t{65500}}) {
    SCOPED_TRACE(start);
    ControlServices().framework.elementIdentifierCounter.store(start);
    uint16_t expected = start;
    {
      const CElementIdentifierTimeScope scope;
      for (int i = 0; i < 70; ++i) EXPECT_EQ(Counter(NewElementIdentifier()), expected++);
    }
    EXPECT_EQ(Counter(NewElementIdentifier()), expected++);
  }

  ControlServices().framework.elementIdentifierCounter.store(100);
  std::set<uint32_t> counters;
  {
    const CElementIdentifierTimeScope scope;
    counters.insert(Counter(NewElementIdentifier()));
    // Another thread makes an element while this one holds its run.
    std::thread([&] { counters.insert(Counter(NewElementIdentifier())); }).join();
    counters.insert(Counter(NewElementIdentifier()));
  }
  counters.insert(Counter(NewElementIdentifier()));
  EXPECT_EQ(counters.size(), 4u);
}

}  // namespace
}  // namespace qz::identifier_time_test
