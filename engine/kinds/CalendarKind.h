#pragma once
// The calendar as the engine meets it: its client-state writer answers the host's
// value queries of the calendar (the title, the weekday names, the caption, the month
// grid's HTML, the navigation arrows, the month shown) and marks the calendar for the
// next AJAX answer when its month or one of the days shown changes; the page engine's
// public holidays flag its days. Elements of the registry's row 47 are of this class.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/rich/calendar/CalendarControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// The calendar's value query kinds.
inline constexpr int32_t kQueryCalendarTitle = 1;
inline constexpr int32_t kQueryCalendarWeekday = 2;
inline constexpr int32_t kQueryCalendarCaption = 3;
inline constexpr int32_t kQueryCalendarGrid = 4;
inline constexpr int32_t kQueryCalendarArrow = 5;
inline constexpr int32_t kQueryCalendarMonth = 6;

class CCalendarClientState final : public CClientState {
 public:
  explicit CCalendarClientState(CCalendarControl& calendar);
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;
  // The previous argument b only for the whole control (-1).
  int32_t UpdatePosition(int32_t property, int32_t a, int32_t b) override;
  // A calendar that pops up from an edit field has no row.
  IElementSite* GetCurrentRow(int32_t (&pair)[2]) override;

  // The month grid: one table row per week, one cell per day (UTF-8 HTML).
  std::string WriteMonthGrid();
  // Whether the grid writes each day as a link that calls the calendar (a "javascript:"
  // address); else as a plain text, the cell's click alone choosing the day.
  void SetDayLinks(bool links) { m_bDayLinks = links; }

 private:
  CCalendarControl& m_calendar;
  bool m_bDayLinks = false;
};

class CCalendarKind final : public CCalendarControl, public ITrackedKind {
 public:
  explicit CCalendarKind(CElement* owner) : CCalendarControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CCalendarClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CCalendarClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  bool IsHoliday(std::u16string_view date) override;

 protected:
  void ReportMonthChange(int32_t reason, std::u16string_view previous, std::u16string_view next) override;
  void ReportCellChange(int32_t reason, CCalendarCellElement* cell) override;
  bool HasClientState() override { return true; }
  bool DropsLoadedCaption() override;

 private:
  std::unique_ptr<CCalendarClientState> m_pClientState;
};

}  // namespace qz
