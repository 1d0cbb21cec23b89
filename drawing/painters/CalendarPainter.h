#pragma once
// The calendar painter: a month sheet of a calendar control. A title bar with the month
// and two navigation buttons, a row of weekday names, six weeks of seven days, and a
// footer that names today when the control shows it. Each part takes its style from
// the control's calendar style set, a day's style merged from the base day style and
// the styles of its flags.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "drawing/painters/PaintedControls.h"
#include "drawing/painters/Painter.h"
#include "drawing/styles/ElementStyle.h"
#include "foundation/time/Date.h"

namespace qz {

class CCalendarStyleSet;
class CDrawContext;
class IPaintImage;

// A style the painter composed for one part: an owned copy, released however the
// drawing ends.
struct CReleaseComposedStyle {
  void operator()(CElementStyle* style) const { style->Release(); }
};
using CComposedStyle = std::unique_ptr<CElementStyle, CReleaseComposedStyle>;

inline constexpr int32_t kCalendarCells = 42;
inline constexpr int32_t kCalendarRows = 6;
inline constexpr int32_t kCalendarColumns = 7;

// Flags of a day.
inline constexpr uint32_t kDayEvenRow = 0x1;  // rows 0, 2, 4
inline constexpr uint32_t kDayOddRow = 0x2;   // rows 1, 3, 5
inline constexpr uint32_t kDayOtherMonth = 0x4;
inline constexpr uint32_t kDayOutOfRange = 0x8;
inline constexpr uint32_t kDaySunday = 0x10;
inline constexpr uint32_t kDaySaturday = 0x20;
inline constexpr uint32_t kDayToday = 0x40;
inline constexpr uint32_t kDaySelected = 0x80;
inline constexpr uint32_t kDayHoliday = 0x100;
inline constexpr uint32_t kDayOtherHoliday = 0x1000;
inline constexpr uint32_t kDayNotWorking = 0x2000;

// One day of the grid: its flags, its day of the month (-1 when the cell shows
// nothing), its day-cell element (null when none) and its date (empty when the day
// cannot be chosen).
struct CCalendarDay {
  uint32_t nFlags = 0;
  int32_t nDay = -1;
  void* pCell = nullptr;
  char16_t szDate[kDateTextChars] = {};
};

// The background colours a control gives some dates (0xFF000000 or -1: none for that
// date).
class ICalendarDayColours {
 public:
  virtual uint32_t GetDayColour(std::u16string_view date) = 0;

 protected:
  ~ICalendarDayColours() = default;
};

// Navigation directions of IsNavigationBlocked.
inline constexpr int32_t kNavigatePrevious = 2;
inline constexpr int32_t kNavigateNext = 1;

// What the calendar painter reads of its control.
class ICalendarPaintedControl : public IPaintedControl {
 public:
  // The control's option bits (0x2 footer, 0x20 other-month days hidden, 0x40 wider
  // footer).
  virtual uint32_t GetPaintOptions() = 0;
  virtual int32_t GetFirstDayOfWeek() const = 0;
  // The month shown, day 01.
  virtual std::u16string_view GetDisplayedMonth() = 0;
  virtual std::u16string_view GetToday() = 0;
  virtual bool IsNavigationBlocked(int32_t direction) = 0;
  virtual void GetDayInfo(CCalendarDay& day, std::u16string_view date) = 0;
  virtual std::u16string GetWeekdayName(int32_t column) = 0;
  virtual std::u16string FormatDate(std::u16string_view date, std::u16string_view mask) = 0;
  // The mask of the long (full) or short weekday names.
  virtual std::u16string GetWeekdayNameFormat(bool full) = 0;
  virtual std::u16string GetFooterText() = 0;
  // The mask of the month's title ("" when the control has none of its own).
  virtual std::u16string GetTitleFormat() { return std::u16string(); }
  // Whether the control or an owner is in state 1 or 5 (the footer is then greyed).
  virtual bool TestState1Or5() { return false; }
  // Whether the control draws no month sheet: neither title, weekday header nor days.
  virtual bool SuppressesGrid() { return false; }
  // The style program code gave the day (its day-cell's), null when none.
  virtual const CElementStyle* GetSpecialDateStyle(const CCalendarDay& /*day*/) { return nullptr; }
  virtual CCalendarStyleSet* GetCalendarStyles() = 0;
  // 0xFF000000 or -1 when none.
  virtual uint32_t GetBackgroundColour() = 0;
  // The background image's name ("" when none).
  virtual std::u16string GetBackgroundImageName() { return std::u16string(); }
  // The image of the control's site a name gives, with its size (a reference for the
  // caller); null when there is none.
  virtual IPaintImage* LoadPaintImage(const std::u16string& /*name*/, int32_t& width, int32_t& height) {
    width = height = 0;
    return nullptr;
  }

 protected:
  ~ICalendarPaintedControl() = default;
};

class CCalendarPainter : public CPainter {
 public:
  explicit CCalendarPainter(ICalendarPaintedControl* control);
  ~CCalendarPainter() override;

  // Geometry (inner box of the control); the organizer lays its month sheet out in
  // its own areas.
  virtual int32_t GetRowHeight();
  virtual RECT GetTitleRect();
  virtual RECT GetGridRect();
  virtual RECT GetWeekdayHeaderRect();
  // Kinds 2 (previous-month button) and 3 (next-month button).
  virtual RECT GetPartRect(int32_t kind);
  virtual RECT GetTitleTextRect();
  RECT GetFooterRect(int32_t captionWidth);
  // The cell at (row, column) with the remainder pixels of the calendar.
  RECT GetCellRect(int32_t row, int32_t column);
  // The cell of a date: mode 1 the displayed month only, mode 2 also the months before
  // and after. False for an invalid date or one outside those months or rows.
  bool GetDateCellRect(std::u16string_view date, int32_t mode, RECT& out);
  // The date of a cell's day index (1 - lead + 7 row + column).
  void GetCellDate(int32_t index, char16_t (&out)[kDateTextChars]);
  bool HasGridLines();
  // The label of a weekday header column that many pixels wide, drawn with that style.
  std::u16string WeekdayHeaderLabel(int32_t column, int32_t width, CElementStyle& style);

  // Whether day numbers are centred in their cells (the organizer's month view keeps
  // its style's alignment).
  virtual bool CentresDayNumbers() { return true; }
  // 2 when the control or an owner is greyed (state 4), else 0.
  virtual int32_t GetPartState(int32_t kind);
  virtual bool IsGridSuppressed() { return m_pCalendar->SuppressesGrid(); }
  // The background colours of dates; none for the calendar.
  virtual ICalendarDayColours* GetDayColourProvider() { return nullptr; }

  // The button images are loaded again on the next paint.
  void Reset() override { m_bButtonsLoaded = false; }
  void Paint(CDrawContext& target) override;

 protected:
  // Whether the grid's remainder pixels widen some columns and rows (the calendar's).
  virtual bool AddsRemainderPixels() { return true; }
  // The day-label source: whether day numbers stay plain, and a hook on a day's style
  // before the merge.
  virtual bool KeepsDayNumbersPlain() { return true; }
  // Whether a wide enough weekday header names the days by the control's weekday-name
  // masks in place of its weekday letters (the calendar keeps its letters).
  virtual bool NamesWeekdaysByMask() { return false; }
  virtual void AdjustDayStyle(CElementStyle& /*style*/) {}
  void DrawWeekdayHeader(CDrawContext& target, CCalendarStyleSet& styles);
  void DrawDays(CDrawContext& target, CCalendarStyleSet& styles);
  // The style of a day: S1, the hook, then the styles of its row and flags in order,
  // the special-date style among them; a text colour left unset takes the defaults.
  CComposedStyle DayStyle(CCalendarStyleSet& styles, int32_t row, uint32_t flags,
                          const CElementStyle* special = nullptr);

 private:
  // Day index of cell 0 (1 minus the lead, which is 1..7).
  int32_t Lead();
  void DrawTitle(CDrawContext& target, CCalendarStyleSet& styles);
  void DrawFooter(CDrawContext& target, CCalendarStyleSet& styles);
  // S1 overridden by Sk.
  static CComposedStyle PartStyle(CCalendarStyleSet& styles, int32_t member);
  // The style drawn over the rectangle with the text, greyed as asked; the text centred
  // when `centre`, else aligned as its style says. A text colour left unset takes the
  // process's default text colour.
  void DrawPart(CDrawContext& target, CElementStyle& style, const RECT& rect, const std::u16string& text, bool greyed,
                bool centre = true);
  void DrawCellBorder(CDrawContext& target, const RECT& cell, bool lastColumn, bool lastRow, uint32_t colour);

  // A navigation button's image: the frames it holds side by side (1 to 5).
  struct CButtonImage {
    IPaintImage* pImage = nullptr;  // one reference
    int32_t nFrames = 1;
  };
  void LoadButtonImages(CCalendarStyleSet& styles);
  void ReleaseButtonImages();
  void DrawBackgroundImage(CDrawContext& target, CCalendarStyleSet& styles);
  // The button's image into its part rectangle; false without image.
  bool DrawButtonImage(CDrawContext& target, CCalendarStyleSet& styles, const CButtonImage& button, const RECT& part);

  ICalendarPaintedControl* m_pCalendar;
  CButtonImage m_previous;  // T2
  CButtonImage m_next;      // T1
  bool m_bButtonsLoaded = false;
  IPaintImage* m_pBackground = nullptr;  // one reference
  std::u16string m_sBackgroundName;
};

}  // namespace qz
