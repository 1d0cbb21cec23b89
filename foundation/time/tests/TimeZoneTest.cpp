#include "foundation/time/TimeZone.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/time/DateTime.h"
#include "foundation/testing/DateTimeText.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

using test::At;
using test::Text;

// Central Europe: UTC+1, daylight time (UTC+2) from the last Sunday of March
// 02:00 to the last Sunday of October 03:00.
constexpr CTimeZoneInfo kNorthern{-60, {0, 10, 0, 5, 3, 0, 0, 0}, 0, {0, 3, 0, 5, 2, 0, 0, 0}, -60};
// Eastern Australia: UTC+10, daylight time (UTC+11) from the first Sunday of
// October 02:00 to the first Sunday of April 03:00.
constexpr CTimeZoneInfo kSouthern{-600, {0, 4, 0, 1, 3, 0, 0, 0}, 0, {0, 10, 0, 1, 2, 0, 0, 0}, -60};

class TimeZoneTest : public test::ProcessStateFixture {};

TEST_F(TimeZoneTest, UtcToLocalInBothHemispheres) {
  const struct {
    const char* name;
    CTimeZoneInfo zone;
    const char16_t* utc;
    const char16_t* local;
    const char16_t* back;  // local time read back as UTC (null: the same as utc)
  } cases[] = {
      {"north winter", kNorthern, u"202401151200", u"202401151300", nullptr},
      {"north summer", kNorthern, u"202407011200", u"202407011400", nullptr},
      {"north before spring change", kNorthern, u"202403310059", u"202403310159", nullptr},
      {"north at spring change", kNorthern, u"202403310100", u"202403310300", nullptr},
      {"north before autumn change", kNorthern, u"202410270059", u"202410270259", nullptr},
      // 02:00 local comes twice (00:00 UTC in daylight time, 01:00 UTC in standard
      // time): read back, it is the first.
      {"north at autumn change", kNorthern, u"202410270100", u"202410270200", u"202410270000"},
      {"north new year", kNorthern, u"202412312330", u"202501010030", nullptr},
      {"south summer", kSouthern, u"202401150000", u"202401151100", nullptr},
      {"south winter", kSouthern, u"202407010000", u"202407011000", nullptr},
      {"south before autumn change", kSouthern, u"202404061559", u"202404070259", nullptr},
      // 02:00 local on 7 April comes at 15:00 UTC (UTC+11) and at 16:00 UTC (UTC+10).
      {"south at autumn change", kSouthern, u"202404061600", u"202404070200", u"202404061500"},
      {"south before spring change", kSouthern, u"202410051559", u"202410060159", nullptr},
      {"south at spring change", kSouthern, u"202410051600", u"202410060300", nullptr},
      {"south new year", kSouthern, u"202412311330", u"202501010030", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clock().zone = c.zone;
    CDateTime local;
    ASSERT_TRUE(UtcToLocalDateTime(At(c.utc), local));
    EXPECT_EQ(Text(local), c.local);
    // The hour repeated when daylight time ends maps back to its first instant.
    CDateTime back;
    ASSERT_TRUE(LocalToUtcDateTime(local, back));
    EXPECT_EQ(Text(back), c.back != nullptr ? c.back : c.utc);
  }
}

TEST_F(TimeZoneTest, SystemTimesAndUnusableZones) {
  Clock().zone = kNorthern;
  CSystemTime local{};
  ASSERT_TRUE(UtcToLocalTime(CSystemTime{2024, 7, 0, 1, 22, 30, 15, 500}, local));
  EXPECT_EQ(local.wDay, 2);
  EXPECT_EQ(local.wHour, 0);
  EXPECT_EQ(local.wMinute, 30);
  EXPECT_EQ(local.wSecond, 15);
  EXPECT_EQ(local.wMilliseconds, 500);
  EXPECT_EQ(local.wDayOfWeek, 2);  // Tuesday
  EXPECT_FALSE(UtcToLocalTime(CSystemTime{2024, 13, 0, 1, 0, 0, 0, 0}, local));

  CTimeZoneInfo noDaylight = kNorthern;
  noDaylight.daylightDate.wMonth = 0;
  Clock().zone = noDaylight;
  CDateTime out;
  ASSERT_TRUE(UtcToLocalDateTime(At(u"202407011200"), out));
  EXPECT_EQ(Text(out), u"202407011300");

  CTimeZoneInfo badWeek = kNorthern;
  badWeek.standardDate.wDay = 6;
  Clock().zone = badWeek;
  EXPECT_FALSE(UtcToLocalDateTime(At(u"202407011200"), out));
  CTimeZoneInfo noStandard = kNorthern;
  noStandard.standardDate.wMonth = 0;
  Clock().zone = noStandard;
  EXPECT_FALSE(UtcToLocalDateTime(At(u"202407011200"), out));

  Clock().zone = kNorthern;
  Clock().zoneReadable = false;
  EXPECT_FALSE(UtcToLocalDateTime(At(u"202407011200"), out));
}

TEST_F(TimeZoneTest, LocalTimesAroundTheChanges) {
  Clock().zone = kNorthern;
  CDateTime utc;
  // 02:30 on the spring day does not exist: read as standard time.
  ASSERT_TRUE(LocalToUtcDateTime(At(u"202403310230"), utc));
  EXPECT_EQ(Text(utc), u"202403310130");
  // 02:30 on the autumn day happens twice: the first (daylight) one.
  ASSERT_TRUE(LocalToUtcDateTime(At(u"202410270230"), utc));
  EXPECT_EQ(Text(utc), u"202410270030");
}

}  // namespace
}  // namespace qz
