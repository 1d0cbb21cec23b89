/*
 * Checks how a day count is built from an IDayTest that is asked day by day, using a test that
 * marks weekends and records how often it is asked. One cache serves the whole sequence, so the
 * later checks rely on what the table before them has already counted.
 */
#include "drawing/painters/DayCountCache.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

// Marks Saturdays and Sundays and counts the days it was asked about.
class WeekendTest final : public IDayTest {
 public:
  int32_t TestDay(const CDate& day) override {
    ++asked;
    const int weekday = day.DayOfWeek();
    return weekday == 0 || weekday == 6 ? 1 : 0;
  }
  int asked = 0;
};

TEST(DayCountCacheTest, CountsMarkedDaysFromTheStart) {
  WeekendTest weekends;
  CDayCountCache cache(&weekends);
  const CDate monday(2024, 3, 4), friday(2024, 3, 8);
  const struct {
    CDate date;
    bool inclusive;
    int32_t count;
  } cases[] = {
      {CDate(2024, 3, 4), true, 0},   {CDate(2024, 3, 4), false, 0},  {CDate(2024, 3, 1), true, 0},
      {CDate(2024, 3, 9), true, 1},   {CDate(2024, 3, 10), false, 1}, {CDate(2024, 3, 10), true, 2},
      {CDate(2024, 3, 18), false, 4}, {CDate(2024, 4, 30), true, 16},
  };
  // From Monday 4 March, 18 March exclusive covers the 9th, 10th, 16th and 17th, hence 4. 30 April
  // adds the other two March weekends and four in April, hence 16.
  for (const auto& c : cases) {
    EXPECT_EQ(cache.Count(monday, friday, c.date, c.inclusive), c.count) << c.date.Word() << c.inclusive;
  }
  // Within the counts nothing is asked again; a new start rebuilds.
  const int asked = weekends.asked;
  EXPECT_EQ(cache.Count(monday, friday, CDate(2024, 3, 12), true), 2);
  EXPECT_EQ(weekends.asked, asked);
  EXPECT_EQ(cache.Count(CDate(2024, 3, 9), friday, CDate(2024, 3, 10), true), 2);
  EXPECT_GT(weekends.asked, asked);
  EXPECT_EQ(cache.Count(monday, friday, CDate(), true), 0);
}

}  // namespace
}  // namespace qz
