/*
 * Steps through and searches the occurrences of a repeating appointment. NextOccurrence checks the
 * preconditions and the limit, then hands the search to NextByPeriod for daily to yearly series or
 * to NextByRule for series driven by a CScheduledTimeRule. Periods are computed from the start,
 * while rule series move with Advance from one match to the next. The end date is tested on the
 * result in NextOccurrence; the count is tested there for periods but inside NextByRule for rules.
 */
#include "foundation/time/Recurrence.h"

namespace qz {

void CRecurrence::CopyFrom(const CRecurrence& other) {
  if (this == &other) return;
  m_bActive = other.m_bActive;
  m_nKind = other.m_nKind;
  m_nReserved1 = other.m_nReserved1;
  m_nLimitKind = other.m_nLimitKind;
  m_endDate = other.m_endDate;
  m_nCount = other.m_nCount;
  // A deep copy: later changes to one recurrence's rule do not reach the other.
  m_rule = other.m_rule ? std::make_unique<CScheduledTimeRule>(*other.m_rule) : nullptr;
  for (int i = 0; i < 5; ++i) m_texts[i] = other.m_texts[i];
  m_nReserved2 = other.m_nReserved2;
}

int32_t CRecurrence::EffectiveLimit() const {
  switch (m_nLimitKind) {
    case kRecurLimitCount:
      return kRecurLimitCount;
    case kRecurLimitEndDate:
      return kRecurLimitEndDate;
    case kRecurLimitAutomatic:
      if (m_endDate.IsSet()) return kRecurLimitEndDate;
      if (m_nCount > 0) return kRecurLimitCount;
      return -1;
    default:
      return -1;
  }
}

bool CRecurrence::Advance(CDateTime& when) const {
  switch (m_nKind) {
    case kRecurDaily:
    case kRecurWeekly: {
      // The step is made on a copy, so `when` stays as it was if the step fails.
      CDate date = when.m_date;
      if (!date.AddDays(m_nKind == kRecurDaily ? 1 : 7)) return false;
      when.m_date = date;
      return true;
    }
    case kRecurMonthly: {
      CDate date = when.m_date;
      if (!date.AddMonths(1)) return false;
      when.m_date = date;
      return true;
    }
    case kRecurYearly: {
      CDate date = when.m_date;
      if (!date.NextYear()) return false;
      when.m_date = date;
      return true;
    }
    case kRecurByRule: {
      if (!m_rule) return false;
      const bool wholeDays = !m_rule->HasTimeOfDay();
      CDateTime from = when;
      if (wholeDays) {
        // FindNext accepts its own start, so the search begins one day on, and at midnight because
        // a rule without a time skips a day it enters later than 00:00. The time of day is put
        // back afterwards.
        from.m_nMilliseconds = 0;
        from.m_nSubMillis = 0;
        CDate date = from.m_date;
        if (!date.AddDays(1)) return false;
        from.m_date = date;
      } else if (!from.AddMilliseconds(kMillisPerMinute)) {
        return false;
      }
      CDateTime found;
      if (!m_rule->FindNext(from, found)) return false;
      if (wholeDays) {
        found.m_nMilliseconds = when.m_nMilliseconds;
        found.m_nSubMillis = 0;
      }
      // A search that does not move forward (a time-zone fold) ends the series
      // rather than looping on the same instant.
      if (found.Compare(when) <= 0) return false;
      when = found;
      return true;
    }
    default:
      return false;
  }
}

bool CRecurrence::NextByPeriod(const CDateTime& start, const CDateTime& target, CDateTime& out,
                               int64_t& index) const {
  // Occurrence k is start + k periods, computed from the start each time, so a
  // monthly series on the 31st keeps the 31st wherever the month has one.
  auto occurrence = [&](int64_t k, CDateTime& at) {
    at = start;
    CDate date = start.m_date;
    bool ok = false;
    switch (m_nKind) {
      case kRecurDaily:
        ok = date.AddDays(k);
        break;
      case kRecurWeekly:
        ok = date.AddDays(7 * k);
        break;
      case kRecurMonthly:
        ok = k <= INT32_MAX && date.AddMonths(static_cast<int32_t>(k));
        break;
      default:
        // A year is 12 months here, so k is bounded by INT32_MAX / 12 to keep 12 * k within 32
        // bits.
        ok = k <= INT32_MAX / 12 && date.AddMonths(static_cast<int32_t>(12 * k));
        break;
    }
    at.m_date = date;
    return ok;
  };
  // An estimate of k that is never past the answer, then at most a few steps.
  int64_t k = 0;
  if (m_nKind == kRecurDaily || m_nKind == kRecurWeekly) {
    const int64_t days = static_cast<int64_t>(DayNumberOrZero(target.m_date)) - DayNumberOrZero(start.m_date);
    // Weekly from January 1st 10:00 to January 20th 09:00: 19 days give k = 2, January 15th, which
    // is too early, and the loop settles on k = 3, January 22nd.
    k = days > 0 ? days / (m_nKind == kRecurDaily ? 1 : 7) : 0;
  } else {
    const int64_t months = (static_cast<int64_t>(target.m_date.m_nYear) * 12 + target.m_date.m_nMonth) -
                           (static_cast<int64_t>(start.m_date.m_nYear) * 12 + start.m_date.m_nMonth);
    const int64_t per = m_nKind == kRecurMonthly ? 1 : 12;
    // One period less than the month count suggests, so the loop starts before the answer. From
    // January 5th to March 3rd, months is 2, k starts at 1 (February 5th) and ends at 2 (March
    // 5th).
    k = months / per - 1;
    if (k < 0) k = 0;
  }
  CDateTime at;
  for (;;) {
    if (!occurrence(k, at)) return false;
    if (at.Compare(target) >= 0) break;
    ++k;
  }
  out = at;
  index = k;
  return true;
}

bool CRecurrence::NextByRule(const CDateTime& start, const CDateTime& target, CDateTime& out) const {
  if (!m_rule) return false;
  const bool wholeDays = !m_rule->HasTimeOfDay();
  if (EffectiveLimit() == kRecurLimitCount) {
    // The series holds m_nCount occurrences from the start: walk at most that many.
    if (m_nCount <= 0) return false;
    CDateTime at = start;
    if (!m_rule->Matches(at) && !Advance(at)) return false;
    // i is the number of the occurrence in `at`, the first being 1. With m_nCount = 3, two
    // advances are allowed and a third fails.
    for (int32_t i = 1; at.Compare(target) < 0; ++i) {
      if (i >= m_nCount || !Advance(at)) return false;
    }
    out = at;
    return true;
  }
  CDateTime at = wholeDays ? start : target;
  if (wholeDays && at.m_date.Word() < target.m_date.Word()) {
    // Occurrences of a whole-day rule keep the start's time of day: the first one
    // not before target lies on target's date or later.
    at.m_date = target.m_date;
  }
  // `at` can still be before target here, when the start's time of day is earlier than the
  // target's on the same date.
  while (!(at.Compare(target) >= 0 && m_rule->Matches(at))) {
    if (!Advance(at)) {
      out = at;
      return false;
    }
  }
  out = at;
  return true;
}

bool CRecurrence::NextOccurrence(const CDateTime& start, const CDateTime& target, CDateTime& out) const {
  if (m_bActive == 0 || !start.IsSet()) return false;
  const int32_t limit = EffectiveLimit();
  if (limit == kRecurLimitEndDate && !m_endDate.IsSet()) return false;
  if (start.Compare(target) > 0) return false;
  if (m_nKind >= kRecurDaily && m_nKind <= kRecurYearly) {
    int64_t index = 0;
    if (!NextByPeriod(start, target, out, index)) return false;
    // index starts at 0, so a count of 3 admits 0, 1 and 2.
    if (limit == kRecurLimitCount && index >= m_nCount) return false;
  } else if (m_nKind == kRecurByRule) {
    if (!NextByRule(start, target, out)) return false;
  } else {
    return false;
  }
  if (limit == kRecurLimitEndDate && out.Compare(m_endDate) > 0) return false;
  return true;
}

}  // namespace qz
