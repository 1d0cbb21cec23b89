/*
 * Checks the system clock against zones chosen through the TZ variable, and the switch between it
 * and a test clock. A guard object sets the variable for one scope and restores it, so a zone must
 * be in place before the clock is read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/time/Clock.h"
#include "foundation/testing/TestClock.h"

namespace qz {
namespace {

// Sets the TZ variable for the test's duration and restores it afterwards.
class CZoneSetting {
 public:
  explicit CZoneSetting(const char* zone) {
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    // The text is copied at once, because the setenv below may invalidate the pointer getenv
    // returned.
    if (m_had) m_old = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed variable.
    tzset();
  }
  ~CZoneSetting() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

// In the first zone M3.5.0 means the last Sunday of March, so month 3 and week 5. Without a
// "/hour" part the change comes at 02:00, while "/3" moves it to 03:00. POSIX offsets count as UTC
// minus local, as the bias does: "-1" gives -60 minutes.
TEST(SystemClock, DerivesRecurringZoneRules) {
  struct Case {
    const char* tz;
    int32_t bias, daylightBias;
    uint16_t daylightMonth, daylightWeek, daylightHour, standardMonth, standardWeek, standardHour;
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", -60, -60, 3, 5, 2, 10, 5, 3},
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60, 3, 2, 2, 11, 1, 2},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, 10, 1, 2, 4, 1, 3},  // southern hemisphere
      {"JST-9", -540, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    CZoneSetting zone(c.tz);
    CTimeZoneInfo info{};
    ASSERT_TRUE(GetSystemClock().GetTimeZoneInfo(info));
    EXPECT_EQ(info.bias, c.bias);
    EXPECT_EQ(info.standardBias, 0);
    EXPECT_EQ(info.daylightBias, c.daylightBias);
    EXPECT_EQ(info.daylightDate.wMonth, c.daylightMonth);
    EXPECT_EQ(info.daylightDate.wDay, c.daylightWeek);
    EXPECT_EQ(info.daylightDate.wHour, c.daylightHour);
    EXPECT_EQ(info.standardDate.wMonth, c.standardMonth);
    EXPECT_EQ(info.standardDate.wDay, c.standardWeek);
    EXPECT_EQ(info.standardDate.wHour, c.standardHour);
    // A zone without daylight time has month 0, and its transition weekdays are not checked.
    if (c.daylightMonth != 0) {
      EXPECT_EQ(info.daylightDate.wDayOfWeek, 0);  // Sunday
      EXPECT_EQ(info.standardDate.wDayOfWeek, 0);
    }
  }
}

TEST(SystemClock, LocalAndUtcTimesAgreeWithTheZone) {
  CZoneSetting zone("JST-9");
  CSystemTime local{};
  CSystemTime utc{};
  // UTC is read first, so a minute passing between the reads gives 541 and not 539.
  GetSystemClock().GetUtcTime(utc);
  GetSystemClock().GetLocalTime(local);
  EXPECT_GE(utc.wYear, 2024);
  EXPECT_LE(local.wMonth, 12);
  // Nine hours apart (allowing for a change of minute between the two reads).
  const int utcMinutes = utc.wHour * 60 + utc.wMinute;
  const int localMinutes = local.wHour * 60 + local.wMinute;
  // Wraps a difference across midnight: local 00:30 and UTC 15:30 give -900, which becomes 540.
  const int apart = ((localMinutes - utcMinutes) % 1440 + 1440) % 1440;
  EXPECT_TRUE(apart == 540 || apart == 541) << apart;
}

TEST(SystemClock, TestClockIsInstalledAndRemoved) {
  {
    // The inner scope ends the test clock's life, after which GetClock must return the system
    // clock again.
    test::CFixedClock clock;
    EXPECT_EQ(&GetClock(), &clock);
    CTimeZoneInfo info{};
    clock.zoneReadable = false;
    EXPECT_FALSE(GetClock().GetTimeZoneInfo(info));
  }
  EXPECT_EQ(&GetClock(), &GetSystemClock());
}

}  // namespace
}  // namespace qz
