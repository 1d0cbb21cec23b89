#include "drawing/painters/DayCountCache.h"

#include <algorithm>

namespace qz {

int32_t CDayCountCache::Count(const CDate& start, const CDate& end, const CDate& date, bool inclusive) {
  if (!start.IsValid() || !end.IsValid() || !date.IsValid()) return 0;
  if (!(m_start == start)) {
    m_valid = false;
    m_start = start;
  }
  const int64_t index = int64_t(date.GetJulianDayNumber()) - start.GetJulianDayNumber() - (inclusive ? 0 : 1);
  if (index < 0) return 0;
  if (!m_valid || index >= int64_t(m_counts.size())) {
    // The counts cover the span and the spare days, and always the asked date (a
    // date beyond the span would otherwise be rebuilt for again and again).
    const int64_t span = int64_t(end.GetJulianDayNumber()) - start.GetJulianDayNumber() + kSpareDays;
    Rebuild(int32_t(std::max(span, index + 1)));
  }
  return m_counts[size_t(index)];
}

void CDayCountCache::Rebuild(int32_t days) {
  m_counts.assign(size_t(days), 0);
  CDate day = m_start;
  int32_t running = 0;
  for (int32_t i = 0; i < days; ++i) {
    if (day.IsValid() && m_test && m_test->TestDay(day) != 0) ++running;
    m_counts[size_t(i)] = running;
    if (!day.AddDays(1)) day = CDate();
  }
  m_valid = true;
  ++m_nRebuilds;
}

}  // namespace qz
