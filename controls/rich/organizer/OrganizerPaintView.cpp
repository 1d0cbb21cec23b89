// What the organizer painter reads of the organizer: the displayed period of the
// planning object as times on the painter's day-number scale, and its appointments as
// painted records.
#include <algorithm>
#include <string>

#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/time/Date.h"
#include "foundation/values/Colour.h"

namespace qz {
namespace {

constexpr int64_t kOrgPaintCellDuration = 1800000;  // half-hour cells
constexpr int32_t kOrgPaintMonthMode = 2;

// Multiplies in 64 bits because milliseconds counted over many days would overflow 32. Day number
// 2 at 01:00 gives 2 * kOrganizerMsPerDay + 3600000.
int64_t OrgPaintTime(const CDateTime& time) {
  return int64_t(DayNumberOrZero(time.m_date)) * kOrganizerMsPerDay + int64_t(time.m_nMilliseconds);
}

// Inverse of OrgPaintTime. A negative time, or a day number that has no date, gives a default
// CDateTime.
CDateTime OrgDateTimeOf(int64_t time) {
  const int64_t day = time / kOrganizerMsPerDay;
  CDate date;
  // Negative times need their own test: the division truncates toward zero, so -1 would land on
  // day 0 with a remainder that wraps when cast to uint32_t.
  if (time < 0 || !DateFromDayNumber(day, date)) return CDateTime();
  return CDateTime(date.m_nYear, date.m_nMonth, date.m_nDay, uint32_t(time - day * kOrganizerMsPerDay));
}

// Pads on the left only and never cuts: 7 at width 2 becomes "07", while 123 stays "123".
std::u16string OrgDigits(int32_t n, size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return std::u16string(text.begin(), text.end());
}

// Compares rather than subtracts, since a 64-bit difference may not fit the int32_t result.
int32_t OrgCompare(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// The planning object's month mode is the painter's month view; every other mode shows
// days with their hours.
int32_t COrganizerControl::CPaintView::GetViewMode() {
  return m_organizer.GetPlanningMode() == kOrgPaintMonthMode ? kOrganizerMonthView : kOrganizerDaysView;
}

// Joins the first day with the daily start hour and the last day with the daily end hour, so the
// hours between two days stay inside the range. Both outputs are 0 when there is no planning
// object.
void COrganizerControl::CPaintView::GetVisibleRange(int64_t& start, int64_t& end) {
  start = end = 0;
  IPlanning* planning = m_organizer.m_pPlanning;
  if (!planning) return;
  CDateTime first, last, dayStart, dayEnd;
  planning->GetPeriod(&first, &last);
  planning->GetDayRange(&dayStart, &dayEnd);
  const int64_t firstDay = OrgPaintTime(first) / kOrganizerMsPerDay;
  // A period that ends before it begins shrinks to its first day.
  const int64_t lastDay = std::max(OrgPaintTime(last) / kOrganizerMsPerDay, firstDay);
  start = firstDay * kOrganizerMsPerDay + std::clamp<int64_t>(dayStart.m_nMilliseconds, 0, kOrganizerDayEnd);
  end = lastDay * kOrganizerMsPerDay + std::clamp<int64_t>(dayEnd.m_nMilliseconds, 0, kOrganizerDayEnd);
  // A single day whose end hour is not after its start hour, such as 18:00 to 08:00, runs to the
  // end of that day instead.
  if (end <= start) end = lastDay * kOrganizerMsPerDay + kOrganizerDayEnd;
}

int32_t COrganizerControl::CPaintView::GetDisplayedDays() {
  int64_t start = 0, end = 0;
  GetVisibleRange(start, end);
  // Counts day numbers with both ends included: days 100 to 106 give 7. The empty range 0 to 0
  // still counts as one day.
  return int32_t(std::clamp<int64_t>(end / kOrganizerMsPerDay - start / kOrganizerMsPerDay + 1, 1, 366));
}

bool COrganizerControl::CPaintView::IsDayHidden(int32_t dayNumber) {
  CDate day;
  // A day number without a date counts as not hidden.
  return DateFromDayNumber(dayNumber, day) && m_organizer.IsDayHidden(day);
}

bool COrganizerControl::IsDayHidden(const CDate& day) const {
  if (!m_pPlanning || !m_pPlanning->HasHiddenDays()) return false;
  const CDateTime at(day.m_nYear, day.m_nMonth, day.m_nDay, 0);
  return m_pPlanning->IsDayShown(&at) == 0;
}

int64_t COrganizerControl::CPaintView::GetCellDuration() { return kOrgPaintCellDuration; }

// Drops seconds and takes from the mask only whether it begins with "HH": 34200000 is 570 minutes,
// shown as "09:30" with such a mask and "9:30" otherwise.
std::u16string COrganizerControl::CPaintView::FormatTime(int32_t msOfDay) {
  const int32_t minutes = msOfDay / 60000;
  const std::u16string& mask = m_organizer.GetTimeMask();
  const size_t width = mask.rfind(u"HH", 0) == 0 ? 2 : 1;
  return OrgDigits(minutes / 60, width) + u":" + OrgDigits(minutes % 60, 2);
}

std::u16string COrganizerControl::CPaintView::FormatWeekLabel(int32_t dayNumber) {
  return m_organizer.FormatWeekLabel(OrgDateTimeOf(int64_t(dayNumber) * kOrganizerMsPerDay));
}

bool COrganizerControl::CPaintView::IsInMarkedRange(int64_t time, int32_t areaKind) {
  return m_organizer.IsInMarkedRange(OrgDateTimeOf(time), areaKind == kOrganizerBand ? 2 : 1);
}

int64_t COrganizerControl::CPaintView::GetNow() {
  CDateTime now;
  now.SetNow();
  return OrgPaintTime(now);
}

void COrganizerControl::CPaintView::ListAppointments(int64_t start, int64_t end, int32_t /*flags*/,
                                                     std::vector<CPaintedAppointment>& out) {
  out.clear();
  // The keys of the last listing stay as they were until this one is whole.
  std::vector<CAppointmentKeys> keys;
  const CListedAppointments list = m_organizer.ListPeriod(OrgDateTimeOf(start), OrgDateTimeOf(end));
  out.reserve(list.size());
  // Each pKey points into this vector, so it must never reallocate while the loop runs; one slot
  // per list entry is enough.
  keys.reserve(list.size());
  for (IPlanningAppointment* appointment : list) {
    if (!appointment) continue;
    CPaintedAppointment a;
    keys.push_back(ReadAppointmentKeys(*appointment));
    keys.back().pAppointment = nullptr;  // the list holds the appointment
    a.pKey = &keys.back();
    CDateTime from, to;
    appointment->GetRange(&from, &to);
    a.nStart = OrgPaintTime(from);
    // An appointment ending before its start is given zero length.
    a.nEnd = std::max(OrgPaintTime(to), a.nStart);
    a.bAllDay = appointment->GetWord(kPlanningAllDay) != 0;
    a.bSelected = m_organizer.IsSelectedAppointment(appointment);
    const auto text = [&](int32_t which) {
      const char16_t* t = appointment->GetText(which);
      return t ? std::u16string(t) : std::u16string();
    };
    a.sTitle = text(kPlanningTitle);
    a.sContent = text(kPlanningContent);
    a.sResource = text(kPlanningResource);
    a.nColour = m_organizer.GetAppointmentColour(*appointment, false);
    out.push_back(std::move(a));
  }
  // Swapping vectors keeps their elements in place, so the pKey pointers in out now refer to
  // m_keys. They stay valid until the next listing replaces it.
  m_keys.swap(keys);
}

int32_t COrganizerControl::CPaintView::CompareAppointments(int32_t order, const CPaintedAppointment& a,
                                                           const CPaintedAppointment& b) {
  const auto* x = static_cast<const CAppointmentKeys*>(a.pKey);
  const auto* y = static_cast<const CAppointmentKeys*>(b.pKey);
  // Needs keys on both sides; a single missing one falls back to the starts.
  if (x && y) return CompareAppointmentKeys(PainterOrderFlags(order), *x, *y);
  // Appointments not listed here: by their starts.
  return OrgCompare(a.nStart, b.nStart);
}

uint32_t COrganizerControl::CPaintView::ResolveColour(uint32_t colour) { return SpecialColourToRgb(colour); }

void COrganizerControl::CPlanningColours::SetResource(std::u16string_view resource) {
  // The view need not end in a null character, so a terminated copy is made that lasts for the
  // call.
  if (IPlanning* planning = m_organizer.m_pPlanning) planning->SetColourResource(std::u16string(resource).c_str());
}

uint32_t COrganizerControl::CPlanningColours::GetDayColour(std::u16string_view date) {
  IPlanning* planning = m_organizer.m_pPlanning;
  int year = 0, month = 0, day = 0;
  // The date parts are used only after the text has been validated; bad text or no planning object
  // gives kPlanningNoColour.
  if (!planning || !ValidateDateText(date, year, month, day)) return kPlanningNoColour;
  const CDateTime at(year, month, day, 0);
  return planning->GetDateColour(&at);
}

}  // namespace qz
