#pragma once
// CCalendarControl: the calendar (CAL), one month of days shown as six weeks. It keeps
// its dates as "YYYYMMDD" texts (foundation/time/Date.h): the selected date (its value),
// the displayed month (day 01), the limits that bound both, and the day cells that
// program code styles, one element per date (CCalendarCellElement). Its server painter
// is the calendar painter; its engine side (client state, holidays) lives in
// engine/kinds/CalendarKind.{h,cpp}.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "drawing/painters/CalendarPainter.h"
#include "foundation/time/Date.h"

namespace qz {

class CCalendarCellElement;
class CXError;
class IRowAttributeStorage;

inline constexpr int32_t kCalendarVersion = 13005;
inline constexpr int32_t kCalendarOldestVersion = 13001;
// A newer writer's block is read as the newest form (what it added is skipped).
inline constexpr int32_t kCalendarNewestVersion = 13099;

// Option bits.
inline constexpr uint32_t kCalendarTransient = 0x1;           // cleared at load
inline constexpr uint32_t kCalendarFooter = 0x2;              // the painter shows the footer
inline constexpr uint32_t kCalendarOtherMonthDates = 0x8;     // out-of-month cells carry their date
inline constexpr uint32_t kCalendarOtherMonthCells = 0x10;    // ... and their day-cell element
inline constexpr uint32_t kCalendarHideOtherMonth = 0x20;     // out-of-month cells stay empty
inline constexpr uint32_t kCalendarWideFooter = 0x40;
inline constexpr uint32_t kCalendarDefaultOptions = kCalendarFooter | kCalendarOtherMonthDates;

// Origins and reasons of a selection and of a month change.
inline constexpr int32_t kSelectFromBrowser = 2;
inline constexpr int32_t kSelectFromValue = 6;
inline constexpr int32_t kMonthNext = 1;
inline constexpr int32_t kMonthPrevious = 2;
inline constexpr int32_t kMonthToday = 3;
inline constexpr int32_t kMonthShown = 4;
inline constexpr int32_t kMonthFromValue = 5;

// Host events the calendar runs.
inline constexpr int32_t kEventMonthChanged = 118;
inline constexpr int32_t kEventDateSelected = 120;
inline constexpr int32_t kEventToday = 124;
inline constexpr int32_t kEventMonthChosen = 149;

// How long today's date is kept before the clock is asked again (ms).
inline constexpr uint32_t kTodayCacheMs = 10000;
// The value format that reads and writes date texts as they are.
inline constexpr std::u16string_view kPlainDateFormat = u"AAAAMMJJ";
inline constexpr std::u16string_view kDefaultTitleFormat = u"MMMM AAAA";

#define QZ_CALENDAR_PROPERTIES(X) \
  X(1, Value, GetSet, 0)          \
  X(32, StorageFormat, GetSet, 0) \
  X(34, Image, GetSet, 0)         \
  X(64, Minimum, GetSet, 0)       \
  X(65, Maximum, GetSet, 0)       \
  X(91, FirstDayOfWeek, GetSet, 0)

class CCalendarControl : public CControl {
 public:
  using DateText = std::array<char16_t, kDateTextChars>;

  explicit CCalendarControl(CElement* owner);
  ~CCalendarControl() override;

  int32_t GetTypeCode() const override { return kTypeCalendar; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // calendar[date]: the facade of the day cell of the date (310129 for no date).
  CElementFacade* GetItemByKey(const CValue& key, CXError* error) override;
  CElementFacade* CreateFacade() override;
  // Kind 1: the calendar painter.
  CPainter* CreatePainter(int32_t mode) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  void PrepareOutput(int32_t argument) override;
  int32_t ApplyPendingValue(int32_t flags) override;
  void Detach(void* record) override;

  QZ_KIND_ACCESSORS(QZ_CALENDAR_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- the calendar's own operations ---
  virtual void SetFirstDayOfWeek(int32_t n);
  virtual bool IsSelectedDate(std::u16string_view date) { return date == View(m_szSelected); }
  std::u16string_view GetDisplayedMonth();
  bool IsNavigationBlocked(int32_t direction);
  // The masks of the long and short weekday names the painters write in the weekday
  // header of controls built on the calendar.
  virtual std::u16string GetWeekdayNameFormat() { return u"JJJJ"; }
  virtual std::u16string GetShortWeekdayNameFormat() { return u"JJJ"; }
  virtual bool IsWorkingDay(int32_t /*weekday*/) { return true; }
  virtual bool IsSundayColumn(int32_t weekday) { return weekday == 0; }
  virtual bool IsSaturdayColumn(int32_t weekday) { return weekday == 6; }
  // A public holiday of the page engine's list (none at this level).
  virtual bool IsHoliday(std::u16string_view /*date*/) { return false; }

  // Selection and month.
  void SelectDate(std::u16string_view date, int32_t origin, int32_t reason);
  void SelectToday();
  void MoveDisplayedMonthTo(std::u16string_view date, int32_t reason);
  void SetDisplayedMonth(std::u16string_view date);
  // The displayed month stored as it is, without any report (a month the browser shows).
  void StoreDisplayedMonth(std::u16string_view date);
  void OnDisplayedMonthChanged(int32_t reason, std::u16string_view previous, std::u16string_view next);
  // One month back (kMonthPrevious) or forward (kMonthNext), then the report.
  void StepDisplayedMonth(int32_t reason);
  bool ClampSelection();
  bool ClampDisplayedMonth();
  std::u16string_view GetEffectiveMinimum();
  std::u16string_view GetEffectiveMaximum();
  std::u16string_view GetToday();
  bool IsInRange(std::u16string_view date);
  void SetRangeOverride(std::u16string_view minimum, std::u16string_view maximum);
  void SetTodayOverride(std::u16string_view date) { DateCopy(m_szTodayOverride.data(), date); }
  void SetMonthOverride(std::u16string_view date) { DateCopy(m_szMonthOverride.data(), date); }
  void SetSelectedDate(std::u16string_view date) { DateCopy(m_szSelected.data(), date); }
  std::u16string_view GetSelectedDate() const { return View(m_szSelected); }
  std::u16string_view GetMinimum() const { return View(m_szMinimum); }
  std::u16string_view GetMaximum() const { return View(m_szMaximum); }

  // The grid.
  void GetFirstCellDate(DateText& date, int32_t& offset);
  void GetDayInfo(CCalendarDay& day, std::u16string_view date);
  int32_t BuildMonthGrid(CCalendarDay (&days)[kCalendarCells]);
  std::u16string GetWeekdayName(int32_t column);
  std::u16string FormatDate(std::u16string_view date, std::u16string_view mask);
  void RefreshWeekdayLetters();

  // A row of a table or looper shown through the calendar: the row served and the
  // current row, until the calendar's own value is back. The current row's month stays
  // the one the browser shows; another row's value moves the month only while it is
  // shown.
  void BeginRowValue(int64_t row, int64_t current);
  void EndRowValue();
  bool ServesCurrentRow() const { return m_bServingRow && m_nServedRow == m_nServedCurrentRow; }
  // A calendar repeated in the rows of a looper or table keeps one value per row, in its
  // value column: outside the display of a row, its value is the current row's. Load
  // takes the current row's value as the selected date; Store puts the selected date
  // into the current row. Neither does anything without a current row or a value
  // column, or while a row is shown through the calendar.
  void LoadRowValue();
  void StoreRowValue();

  // Day cells.
  CCalendarCellElement* GetOrCreateCell(std::u16string_view date);
  CCalendarCellElement* FindCell(std::u16string_view date) const;
  int32_t GetCellCount() const { return int32_t(m_cells.size()); }
  void OnCellChanged(int32_t reason, CCalendarCellElement* cell);

  // Values and dates.
  bool ValueToDateText(const CValue& value, DateText& out);
  void DateTextToValue(std::u16string_view date, CValue& value, bool ansi);
  void SetValueToday();

  // Settings.
  uint32_t GetOptions() const { return m_nOptions; }
  void SetOptions(uint32_t options) {
    m_nOptions = options;
    PainterNotify(1, 0);
  }
  int32_t GetFirstDayOfWeek() const { return m_nFirstDay; }
  const std::u16string& GetTitleFormat() const { return m_sTitleFormat; }
  void SetTitleFormat(std::u16string_view text) { m_sTitleFormat.assign(text); }
  const std::u16string& GetCaption() const { return m_sCaption; }
  void SetCaption(std::u16string_view text) { m_sCaption.assign(text); }
  const std::u16string& GetWeekdayLettersText() const { return m_sWeekdayLetters; }
  // The letters over the columns, column 0 the first day of the week.
  const std::array<char16_t, 7>& GetWeekdayLetters() const { return m_aLetters; }
  // Kept only when exactly seven characters long.
  void SetWeekdayLettersText(std::u16string_view text);
  const std::u16string& GetValueFormat() const { return m_sValueFormat; }
  const std::u16string& GetImage() const { return m_sImage; }

  // The caption, or the module's message when there is none.
  std::u16string GetFooterText();
  CCalendarStyleSet* GetCalendarStyles();
  ICalendarPaintedControl& PaintView() { return m_paintView; }

 protected:
  // Hooks of the engine side: the client-state writer takes a month change and a
  // changed cell; the page engine's setting word may drop a loaded caption.
  virtual void ReportMonthChange(int32_t /*reason*/, std::u16string_view /*previous*/, std::u16string_view /*next*/) {}
  virtual void ReportCellChange(int32_t /*reason*/, CCalendarCellElement* /*cell*/) {}
  virtual bool HasClientState() { return false; }
  virtual bool DropsLoadedCaption() { return false; }

  static std::u16string_view View(const DateText& date) { return TerminatedView(date.data()); }
  bool IsDatePicker();

 private:
  void ReleaseCells();
  // The value column and current row of the rows that repeat the calendar (see
  // LoadRowValue); null when none applies.
  IRowAttributeStorage* CurrentRowCell(int32_t& index, int64_t& row);

  uint32_t m_nOptions = kCalendarDefaultOptions;
  DateText m_szMinimum{};
  DateText m_szMaximum{};
  std::u16string m_sTitleFormat{kDefaultTitleFormat};
  std::u16string m_sWeekdayLetters;  // empty, or exactly seven letters
  std::u16string m_sCaption;
  DateText m_szSelected{};
  std::map<std::u16string, CCalendarCellElement*, std::less<>> m_cells;  // one reference each
  DateText m_szDisplayedMonth{};
  DateText m_szTodayCache{};
  uint32_t m_nTodayTick = 0;
  std::array<char16_t, 7> m_aLetters{};
  // The whole day names (weekday 0 Sunday) when the locale shows them, else empty.
  std::array<std::u16string, 7> m_aNames{};
  std::u16string m_sImage;
  int32_t m_nFirstDay = 1;
  std::u16string m_sValueFormat{kPlainDateFormat};
  DateText m_szTodayOverride{};
  DateText m_szMonthOverride{};
  DateText m_szEffectiveMinimum{};
  DateText m_szEffectiveMaximum{};
  int32_t m_nMonthChangeGuard = 0;
  bool m_bServingRow = false;
  // Set while the pending value is applied: the calendar's own value, not a row's.
  bool m_bOwnValueOnly = false;
  int64_t m_nServedRow = -1;
  int64_t m_nServedCurrentRow = -1;
  DateText m_szSavedMonth{};  // the month kept while another row is shown

  // What the calendar painter reads of the control.
  class CPaintView final : public ICalendarPaintedControl {
   public:
    explicit CPaintView(CCalendarControl& calendar) : m_calendar(calendar) {}
    int32_t GetInnerWidth() override { return m_calendar.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_calendar.GetInnerHeight(); }
    bool TestState4() override { return m_calendar.TestState4() != 0; }
    uint32_t GetPaintOptions() override { return m_calendar.m_nOptions; }
    int32_t GetFirstDayOfWeek() const override { return m_calendar.m_nFirstDay; }
    std::u16string_view GetDisplayedMonth() override { return m_calendar.GetDisplayedMonth(); }
    std::u16string_view GetToday() override { return m_calendar.GetToday(); }
    bool IsNavigationBlocked(int32_t direction) override { return m_calendar.IsNavigationBlocked(direction); }
    void GetDayInfo(CCalendarDay& day, std::u16string_view date) override { m_calendar.GetDayInfo(day, date); }
    std::u16string GetWeekdayName(int32_t column) override { return m_calendar.GetWeekdayName(column); }
    std::u16string FormatDate(std::u16string_view date, std::u16string_view mask) override {
      return m_calendar.FormatDate(date, mask);
    }
    std::u16string GetWeekdayNameFormat(bool full) override {
      return full ? m_calendar.GetWeekdayNameFormat() : m_calendar.GetShortWeekdayNameFormat();
    }
    std::u16string GetFooterText() override { return m_calendar.GetFooterText(); }
    std::u16string GetTitleFormat() override { return m_calendar.m_sTitleFormat; }
    bool TestState1Or5() override { return m_calendar.TestState1Or5() != 0; }
    const CElementStyle* GetSpecialDateStyle(const CCalendarDay& day) override;
    CCalendarStyleSet* GetCalendarStyles() override { return m_calendar.GetCalendarStyles(); }
    uint32_t GetBackgroundColour() override { return m_calendar.m_nBackColour; }
    std::u16string GetBackgroundImageName() override { return m_calendar.m_sImage; }
    IPaintImage* LoadPaintImage(const std::u16string& name, int32_t& width, int32_t& height) override;

   private:
    CCalendarControl& m_calendar;
  };
  CPaintView m_paintView{*this};
};

}  // namespace qz
