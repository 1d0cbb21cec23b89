#pragma once
// CDayCountCache: running counts of marked days from a start date, for the organizer
// control (how many hidden days fall before a date). The control's day test decides
// which days are marked.
#include <cstdint>
#include <vector>

#include "foundation/time/Date.h"

namespace qz {

class IDayTest {
 public:
  // Non-zero when the day is marked.
  virtual int32_t TestDay(const CDate& day) = 0;

 protected:
  ~IDayTest() = default;
};

class CDayCountCache {
 public:
  // The extra days counted beyond the end date when the counts are rebuilt.
  static constexpr int32_t kSpareDays = 15;

  explicit CDayCountCache(IDayTest* test) : m_test(test) {}

  // The number of marked days from start to the date (to the day before it unless
  // `inclusive`); 0 before the start or for invalid dates.
  int32_t Count(const CDate& start, const CDate& end, const CDate& date, bool inclusive);
  void Invalidate() { m_valid = false; }
  // How many times the counts were built.
  int32_t GetRebuildCount() const { return m_nRebuilds; }

 private:
  void Rebuild(int32_t days);

  IDayTest* m_test;
  CDate m_start;
  bool m_valid = false;
  std::vector<int32_t> m_counts;
  int32_t m_nRebuilds = 0;
};

}  // namespace qz
