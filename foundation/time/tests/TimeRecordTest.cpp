// Calendar helpers, the time record and the version test.
#include <gtest/gtest.h>

#include "foundation/core/ModuleServices.h"
#include "foundation/core/SystemVersion.h"
#include "foundation/time/TimeRecord.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

TEST(TimeRecordTest, CalendarHelpers) {
  // A century year is a leap year only when 400 divides it, hence 28 days in 1900 but 29 in 2000.
  EXPECT_EQ(DaysInMonthGregorian(1900, 2), 28);
  EXPECT_EQ(DaysInMonthGregorian(2000, 2), 29);
  EXPECT_EQ(DaysInMonthGregorian(2024, 4), 30);
  EXPECT_EQ(DaysInMonthGregorian(2024, 0), -1);
  EXPECT_EQ(DaysInMonthGregorian(2024, 13), -1);
  EXPECT_TRUE(IsGregorianLeapYear(2024));
  EXPECT_FALSE(IsGregorianLeapYear(2100));
  EXPECT_EQ(SystemTimeToUnixSeconds(CSystemTime{1970, 1, 4, 1, 0, 0, 0, 0}), 0);
  // The third field is the weekday. 1 March 2000 was a Wednesday, yet 0 is passed, so the result
  // must come from the date alone: 11017 days * 86400 + 45015 seconds = 951913815.
  EXPECT_EQ(SystemTimeToUnixSeconds(CSystemTime{2000, 3, 0, 1, 12, 30, 15, 0}), 951913815);
}

TEST(TimeRecordTest, RecordFromDateAndEmpty) {
  CTimeRecord record;
  // m_year counts from 1900, so the empty record holds year 0.
  EXPECT_EQ(record.m_year, -1900);
  EXPECT_EQ(record.m_dayOfWeek, -1);
  record.SetFromDateTime(2024, 2, 29, 13 * 3600000 + 5 * 60000 + 7 * 1000 + 250);
  CSystemTime time = record.ToSystemTime();
  EXPECT_EQ(time.wYear, 2024);
  EXPECT_EQ(time.wMonth, 2);
  EXPECT_EQ(time.wDay, 29);
  EXPECT_EQ(time.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(time.wHour, 13);
  EXPECT_EQ(time.wMinute, 5);
  EXPECT_EQ(time.wSecond, 7);
  EXPECT_EQ(time.wMilliseconds, 250);
  // Month 0 and day 0 are read as 1 January; m_month is zero-based, m_dayOfMonth is not.
  record.SetFromDateTime(1999, 0, 0, 0);
  EXPECT_EQ(record.m_month, 0);
  EXPECT_EQ(record.m_dayOfMonth, 1);
  record.SetFromTime(-1);
  EXPECT_EQ(record.m_dayOfYear, -1);
  // Midnight UTC on 1 January 1971 is still 1970 in zones west of Greenwich, so 70 must pass as
  // well as 71.
  record.SetFromTime(86400 * 365);
  EXPECT_GE(record.m_year, 70);
}

class SystemVersionTest : public test::ProcessStateFixture {};

TEST_F(SystemVersionTest, VersionRule) {
  EXPECT_TRUE(IsWindowsVersionAtLeast(6, 2));  // 10.0: 0 < 2 but 10 >= 7
  EXPECT_TRUE(IsWindowsVersionAtLeast(10, 0));
  EXPECT_FALSE(IsWindowsVersionAtLeast(10, 1));
  CScopedService<uint32_t> version(ModuleServices().foundation.windowsVersion, PackWindowsVersion(6, 1));
  // The majors are equal, so the minor decides: 1 < 2.
  EXPECT_FALSE(IsWindowsVersionAtLeast(6, 2));
  EXPECT_TRUE(IsWindowsVersionAtLeast(6, 1));
}

}  // namespace
}  // namespace qz
