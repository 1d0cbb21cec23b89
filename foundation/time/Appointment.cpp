/*
 * Works out when an appointment takes place from its stored start, end, duration and recurrence.
 * GetOccurrence does the central calculation; GetStart, GetEnd, GetDisplayRange, Overlaps and
 * IsMultiDay all start from its result. The setters change only the stored period, so the
 * occurrence is computed anew on each request. The duration mode decides whether the end is taken
 * as stored, derived from the duration or asked of a resolver.
 */
#include "foundation/time/Appointment.h"

#include "foundation/text/TextCompare.h"

namespace qz {
namespace {

constexpr uint32_t kDayLastSecond = 86399000;  // 23:59:59.000

void SetTimeOfDay(CDateTime& t, uint32_t ms) {
  t.m_nMilliseconds = ms;
  t.m_nSubMillis = 0;
}

// a + (b - c), a left as it is when the difference cannot be taken.
void AddDifference(CDateTime& a, const CDateTime& b, const CDateTime& c) {
  CDuration length;
  if (length.SetBetween(b, c) == 0) a.AddDuration(length);
}

}  // namespace

void CAppointment::CopyFrom(const CAppointment& other) {
  if (this == &other) return;
  m_start = other.m_start;
  m_end = other.m_end;
  m_occurrenceStart = other.m_occurrenceStart;
  m_occurrenceEnd = other.m_occurrenceEnd;
  // The rule is cloned because each appointment owns its own; changing one copy leaves the other
  // alone.
  m_recurrence = other.m_recurrence ? std::make_unique<CRecurrence>(*other.m_recurrence) : nullptr;
  m_resource = other.m_resource;
  m_bAllDay = other.m_bAllDay;
  m_duration = other.m_duration;
  m_nDurationMode = other.m_nDurationMode;
  m_bPoint = other.m_bPoint;
  m_minimumEnd = other.m_minimumEnd;
  // The hook runs last, so an override finds the fields of this class already copied.
  CopyHook(other);
}

// Leaves m_duration alone, so in modes other than kDurationFromEnd the occurrence still takes its
// length from the earlier duration.
void CAppointment::SetRange(const CDateTime& start, const CDateTime& end) {
  m_start = start;
  m_end = end;
}

void CAppointment::SetRangeAndDuration(const CDateTime& start, const CDateTime& end, IDurationResolver* resolver) {
  m_start = start;
  m_end = end;
  CDuration difference;
  static_cast<void>(difference.SetBetween(end, start));  // an invalid date gives the zero length
  if (m_nDurationMode == kDurationStored) {
    m_duration = difference;
  } else if (resolver != nullptr) {
    // The resolver starts from the plain difference. When it answers false, m_duration keeps its
    // former value.
    CDuration computed = difference;
    if (resolver->ComputeDuration(start, end, m_nDurationMode, ResourceIndex(), computed)) m_duration = computed;
  } else {
    m_duration = difference;
    // Without a resolver a computed length cannot be obtained, so the mode changes to the stored
    // one and the plain difference becomes the length.
    m_nDurationMode = kDurationStored;
  }
}

void CAppointment::SetStart(const CDateTime& start) {
  CDuration length;
  // The length has to be measured before m_start is overwritten. A period of 09:00 to 10:00 moved
  // to 14:00 then ends at 15:00; if no length can be taken, the end stays where it was.
  const bool keepLength = m_nDurationMode == kDurationFromEnd && m_end.IsSet() && length.SetBetween(m_end, m_start) == 0;
  m_start = start;
  if (m_nDurationMode == kDurationFromEnd && keepLength) {
    m_end = start;
    m_end.AddDuration(length);
  }
}

int32_t CAppointment::ResourceIndex() const {
  const char16_t* text = m_resource.GetText();
  if (text[0] == 0) return 0;
  if (text[0] < u'0' || text[0] > u'9') return -1;
  int64_t value = 0;
  for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Stopping here keeps the 64-bit value from overflowing on long texts: "3000000000" gives
    // INT32_MAX. Digits followed by other text count up to the first non-digit, so "12b" gives 12.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

void CAppointment::GetOccurrence(CDateTime& start, CDateTime& end, IDurationResolver* resolver) const {
  start = m_start;
  end = m_end;
  // A point returns before the all-day rounding and so keeps its time of day.
  if (m_bPoint != 0) {
    end = start;
    return;
  }
  if (m_end.Compare(m_start) < 0) end = m_start;
  if (m_nDurationMode != kDurationFromEnd) {
    if (m_nDurationMode == kDurationStored || resolver == nullptr || IsFixedLength()) {
      end = m_start;
      end.AddMilliseconds(m_duration.m_nMilliseconds);
    } else {
      static_cast<void>(
          resolver->ComputeEnd(m_start, m_duration, m_nDurationMode, ResourceIndex(), end));  // else the stored end
    }
    // The minimum end applies only in the duration modes; a stored end is not moved by it.
    if (m_minimumEnd.IsSet() && end.Compare(m_minimumEnd) < 0) end = m_minimumEnd;
  }
  // If the rule finds no further occurrence, the period computed so far stands.
  if (m_recurrence && m_recurrence->m_bActive != 0 && m_recurrence->m_nKind == kRecurByRule && !PlacesOccurrence()) {
    CDateTime next;
    if (m_recurrence->NextOccurrence(m_start, m_start, next)) {
      start = next;
      end = next;
      AddDifference(end, m_end, m_start);
    }
  }
  // Rounding comes last so that it acts on the dates the recurrence has chosen.
  if (m_bAllDay != 0) {
    SetTimeOfDay(start, 0);
    SetTimeOfDay(end, kDayLastSecond);
  }
}

// The returned reference is to a member that the next GetStart or GetEnd rewrites. No resolver is
// used here, so both members are filled from stored values alone.
const CDateTime& CAppointment::GetStart() {
  GetOccurrence(m_occurrenceStart, m_occurrenceEnd, nullptr);
  return m_occurrenceStart;
}

const CDateTime& CAppointment::GetEnd(IDurationResolver* resolver) {
  GetOccurrence(m_occurrenceStart, m_occurrenceEnd, resolver);
  return m_occurrenceEnd;
}

void CAppointment::GetDisplayRange(CDateTime& start, CDateTime& end, const CDuration& step,
                                   IDurationResolver* resolver) const {
  GetOccurrence(start, end, resolver);
  if (m_bAllDay != 0) return;
  // On a grid of whole days, an end at noon or later fills its day, and an earlier one falls back
  // to that day's midnight. For 09:00 to 10:00 on one day both ends become 00:00, and the last
  // step below then widens the range to one grid step.
  if (step.m_nMilliseconds >= kMillisPerDay) {
    const bool afternoon = end.m_nMilliseconds >= 12 * kMillisPerHour;
    SetTimeOfDay(start, 0);
    SetTimeOfDay(end, afternoon ? kDayLastSecond : 0);
  } else if (step.m_nMilliseconds == 12 * kMillisPerHour && step.m_nSubMillis == 0) {
    start.RoundDownToStep(step);
    // Rounding 23:59:59 down to twelve hours would land on noon and lose half a day, so the end is
    // moved to midnight for the rounding and moved back afterwards.
    end.DayEndToNextMidnight();
    end.RoundDownToStep(step);
    end.MidnightToPreviousDayEnd();
  }
  // The shown range is never empty or reversed; it gets at least one step.
  if (end.Compare(start) <= 0) {
    end = start;
    end.AddDuration(step);
  }
}

bool CAppointment::Overlaps(const CAppointment& other) const {
  CDateTime start;
  CDateTime end;
  CDateTime otherStart;
  CDateTime otherEnd;
  GetOccurrence(start, end, nullptr);
  other.GetOccurrence(otherStart, otherEnd, nullptr);
  return otherEnd.Compare(start) >= 0 && end.Compare(otherStart) >= 0;
}

bool CAppointment::IsMultiDay(IDurationResolver* resolver) const {
  CDateTime start;
  CDateTime end;
  GetOccurrence(start, end, resolver);
  if (end.m_date.Word() <= start.m_date.Word()) return false;
  // All-day ends sit at 23:59:59, so a later end date already means several days and the midnight
  // test is not needed.
  if (m_bAllDay != 0) return true;
  // Ending exactly at the midnight that closes the start's day stays on one day.
  CDate nextDay = start.m_date;
  const bool closesDay = nextDay.AddDays(1) && end.m_date == nextDay && end.m_nMilliseconds == 0 && end.m_nSubMillis == 0;
  return !closesDay;
}

bool CAppointment::HasSameResource(const CRefString& text, IResourceNameResolver* names) const {
  // Starting from the raw texts lets the comparison work without a resolver.
  CRefString mine = m_resource;
  CRefString theirs = text;
  if (names != nullptr) {
    names->ResolveResourceName(m_resource, mine);
    names->ResolveResourceName(text, theirs);
  }
  return CompareTexts(mine.GetText(), theirs.GetText(), kStrIgnoreCase | kStrIgnoreAccents) == 0;
}

}  // namespace qz
