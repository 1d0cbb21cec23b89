#pragma once
// The calendar's browser-event helper: a day clicked (its date posted under the
// calendar's alias followed by "_JOUR"), today, the previous and next month, and a
// month the browser shows (posted under the alias followed by "_MOIS" during AJAX
// exchanges). A posted text that is not a valid date is refused with error 310129 and
// changes nothing.
#include <cstdint>
#include <string>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

class CCalendarControl;

// Browser events of the calendar.
inline constexpr int32_t kCalendarEventDay = 0;
inline constexpr int32_t kCalendarEventToday = 2;
inline constexpr int32_t kCalendarEventPrevious = 3;
inline constexpr int32_t kCalendarEventNext = 4;
inline constexpr int32_t kCalendarEventMonth = 6;

class CCalendarEventHelper final : public CControlEventHelper {
 public:
  CCalendarEventHelper(CCalendarControl& calendar, bool ownedByHandler);
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;

  // What the browser posted for the calendar in this request, applied before the
  // current row of a table or looper is shown through it: the month the browser shows
  // (posted under "_MOIS" during AJAX exchanges), kept without a report. Nothing when
  // it posted none.
  void ApplyPendingInput() {
    if (IsAjax()) (void)ShowPostedMonth(false, nullptr);
  }

  // Exactly eight digits: year 1..9999, month 1..12, day 1..the month's length.
  static bool IsValidPostedDate(const std::string& text);

 private:
  // The request parameter named the calendar's alias followed by the suffix.
  bool ReadPosted(const char* suffix, std::string& out);
  // The month posted under "_MOIS": shown with a report (notify) or stored silently;
  // 1 when absent or no date (error 310129 for a text that is no date).
  int32_t ShowPostedMonth(bool notify, CXError* error);
  // Whether a posted date is refused: error 310129 with the text when it is not a
  // valid date text.
  bool RefuseDate(const std::string& posted, CXError* error);

  CCalendarControl& m_calendar;
};

}  // namespace qz
