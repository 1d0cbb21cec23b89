#pragma once
// The repetition of an appointment: daily, weekly, monthly, yearly or by a
// scheduled-time rule, limited by an end date or a number of occurrences.
#include <cstdint>
#include <memory>

#include "foundation/time/DateTime.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/ScheduledTimeRule.h"

namespace qz {

enum ERecurrenceKind : int32_t {
  kRecurDaily = 0,
  kRecurWeekly = 1,
  kRecurMonthly = 2,
  kRecurYearly = 3,
  kRecurByRule = 4,
};

enum ERecurrenceLimit : int32_t {
  kRecurLimitAutomatic = 0,  // the end date when one is set, else the count when one is set
  kRecurLimitCount = 1,
  kRecurLimitEndDate = 2,
};

class CRecurrence {
 public:
  int32_t m_bActive = 0;
  int32_t m_nKind = kRecurDaily;
  int32_t m_nReserved1 = 0;  // copied as it is
  int32_t m_nLimitKind = kRecurLimitAutomatic;
  CDateTime m_endDate;       // last allowed occurrence
  int32_t m_nCount = 0;      // number of occurrences
  std::unique_ptr<CScheduledTimeRule> m_rule;  // the rule of kind 4, owned
  CRefString m_texts[5];     // copied as they are
  int32_t m_nReserved2 = 0;  // copied as it is

  CRecurrence() = default;
  CRecurrence(const CRecurrence& other) { CopyFrom(other); }
  CRecurrence& operator=(const CRecurrence& other) {
    CopyFrom(other);
    return *this;
  }

  // Every field; the rule as a fresh copy (or none).
  void CopyFrom(const CRecurrence& other);

  // Moves `when` to the next occurrence after it: one day, seven days, one month,
  // one year, or the rule's next instant (a rule without hours and minutes keeps
  // the time of day). False for an unknown kind or when the rule finds nothing.
  bool Advance(CDateTime& when) const;

  // The first occurrence of the series that starts at `start` which is not before
  // `target`. False when the recurrence is not active, start is empty or after
  // target, the limit is the end date and none is set, the occurrence lies after
  // the end date, or the series has ended before target (count limit). Monthly and
  // yearly series count from the start (start + k months), and no kind steps one
  // occurrence at a time from a start far in the past.
  bool NextOccurrence(const CDateTime& start, const CDateTime& target, CDateTime& out) const;

  // The limit that applies: kRecurLimitEndDate, kRecurLimitCount or -1 for none.
  int32_t EffectiveLimit() const;

 private:
  bool NextByPeriod(const CDateTime& start, const CDateTime& target, CDateTime& out, int64_t& index) const;
  bool NextByRule(const CDateTime& start, const CDateTime& target, CDateTime& out) const;
};

}  // namespace qz
