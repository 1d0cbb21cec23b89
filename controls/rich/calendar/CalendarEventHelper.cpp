/*
 * Turns the calendar's browser events into calls on the calendar control. Texts posted by the
 * browser are read from request parameters, checked as dates and only then widened and handed on,
 * so a refused text leaves the calendar unchanged. Events not handled here go to the base class.
 */
#include "controls/rich/calendar/CalendarEventHelper.h"

#include "controls/framework/browser/BrowserServices.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/time/Date.h"

namespace qz {

CCalendarEventHelper::CCalendarEventHelper(CCalendarControl& calendar, bool ownedByHandler)
    : CControlEventHelper(&calendar, ownedByHandler), m_calendar(calendar) {}

bool CCalendarEventHelper::IsValidPostedDate(const std::string& text) {
  if (text.size() != 8) return false;
  std::u16string wide;
  for (char c : text) {
    // The range test comes before the cast, so each character pushed is a plain ASCII digit and
    // widens to the same digit.
    if (c < '0' || c > '9') return false;
    wide.push_back(char16_t(c));
  }
  return IsValidDateText(wide);
}

bool CCalendarEventHelper::ReadPosted(const char* suffix, std::string& out) {
  const std::string name = std::string(m_calendar.GetAlias()) + suffix;
  CRefBuffer value;
  if (!BrowserServicesOf(m_calendar).GetRequestParameter(name.c_str(), value, nullptr)) return false;
  out.assign(value.GetText(), size_t(value.GetLength()));
  return true;
}

bool CCalendarEventHelper::RefuseDate(const std::string& posted, CXError* error) {
  if (IsValidPostedDate(posted)) return false;
  // The error object is optional: ApplyPendingInput passes null, and the text is then refused
  // silently.
  if (error) error->SetError(errors::kErrBadDate, ShownPosted(posted).c_str());
  return true;
}

int32_t CCalendarEventHelper::ShowPostedMonth(bool notify, CXError* error) {
  std::string posted;
  // An absent parameter stops here before RefuseDate runs, so it is refused without an error being
  // set.
  if (!ReadPosted("_MOIS", posted) || RefuseDate(posted, error)) return kEventRefused;
  const std::u16string date(posted.begin(), posted.end());
  if (notify) {
    m_calendar.SetDisplayedMonth(date);
  } else {
    m_calendar.StoreDisplayedMonth(date);
  }
  return kEventGoOn;
}

int32_t CCalendarEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  switch (event) {
    case kCalendarEventDay: {
      std::string posted;
      if (!ReadPosted("_JOUR", posted) || RefuseDate(posted, error)) return kEventRefused;
      // The direction of the move: after, on or before the first day of the month shown.
      const std::u16string date(posted.begin(), posted.end());
      // Both texts are year, month, day in fixed width, so comparing them as text orders them by
      // time: "20240315" against "20240301" gives a positive order and kMonthNext.
      const int32_t order = std::u16string_view(date).compare(m_calendar.GetDisplayedMonth());
      const int32_t reason = order > 0 ? kMonthNext : order == 0 ? 0 : kMonthPrevious;
      m_calendar.SelectDate(date, kSelectFromBrowser, reason);
      return kEventGoOn;
    }
    case kCalendarEventToday: m_calendar.SelectToday(); return kEventGoOn;
    case kCalendarEventPrevious:
    case kCalendarEventNext:
      // During an AJAX exchange the browser posts the month to show; otherwise the month is
      // stepped here.
      if (IsAjax()) return ShowPostedMonth(true, error);
      m_calendar.StepDisplayedMonth(event == kCalendarEventPrevious ? kMonthPrevious : kMonthNext);
      return kEventGoOn;
    case kCalendarEventMonth: return IsAjax() ? ShowPostedMonth(false, error) : kEventRefused;
    default: return CControlEventHelper::ProcessEvent(event, data, error);
  }
}

}  // namespace qz
