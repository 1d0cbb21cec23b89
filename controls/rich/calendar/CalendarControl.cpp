/*
 * Keeps a calendar's selected day and displayed month, lays the month out as a grid of days, and
 * makes the cells through which program code styles single days. Dates are YYYYMMDD texts, so
 * comparing them as text orders them in time, and an empty text means no date. Choosing a day goes
 * through SelectDate, which clamps it, stores it for the current row, runs events and moves the
 * month. In a table column, BeginRowValue and EndRowValue bracket a row's turn. Weekday letters
 * and names are a cache that RefreshWeekdayLetters must renew when the first day, the letters text
 * or the locale changes.
 */
#include "controls/rich/calendar/CalendarControl.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "controls/basic/masks/DateTimeMask.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/SiteImageFile.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementHold.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/calendar/CalendarCellElement.h"
#include "controls/rich/calendar/CalendarEventHelper.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/time/Clock.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The footer's caption when the control names none.
constexpr int32_t kMsgFooterCaption = 25589;
// Flag of ApplyPendingValue: the painter hears nothing meanwhile.
constexpr int32_t kApplySuspendsPainter = 0x10000;
constexpr char16_t kArabicAlef = 0x0627;
constexpr char16_t kArabicLam = 0x0644;
// Locale kinds: whole day names over the columns; Hebrew day letters.
constexpr int32_t kLocaleKindDayNames = 34;
constexpr int32_t kLocaleKindDayNamesToo = 35;
constexpr int32_t kLocaleKindHebrew = 40;
// The Hebrew letters of the days, Sunday first.
constexpr std::array<char16_t, 7> kHebrewDayLetters = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05E9};

// The remainder in C++ keeps the sign of the dividend, so 7 is added to bring negative numbers
// into 0..6: -3 gives -3, then 4.
int32_t CalendarMod7(int32_t n) { return ((n % 7) + 7) % 7; }

std::u16string CalendarTextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return std::u16string(text.GetText(), size_t(text.GetLength()));
}

// The first six digits are year and month. A text too short to hold them matches nothing, not even
// itself.
bool IsSameMonth(std::u16string_view a, std::u16string_view b) {
  return a.size() >= 6 && b.size() >= 6 && a.substr(0, 6) == b.substr(0, 6);
}

// A text read from a saved block (310011 when it overruns).
std::u16string ReadCalendarText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  return text;
}

}  // namespace

CCalendarControl::CCalendarControl(CElement* owner) : CControl(owner, 0) {
  DateToday(m_szSelected.data());
  m_szDisplayedMonth = m_szSelected;
  // The displayed month is kept as its first day: a selection of 20240315 gives 20240301. The
  // navigation tests and the month steps rely on this.
  DateSetDayDigits(m_szDisplayedMonth.data(), 1);
  RefreshWeekdayLetters();
}

CCalendarControl::~CCalendarControl() { ReleaseCells(); }

void CCalendarControl::Detach(void* record) {
  // The destructor releases the cells again; after this call it finds an empty map and has nothing
  // to do.
  ReleaseCells();
  CControl::Detach(record);
}

void CCalendarControl::ReleaseCells() {
  // The map is emptied before the cells are let go, so a call back into the calendar meanwhile
  // cannot find a cell that is on its way out.
  auto cells = std::exchange(m_cells, {});
  for (auto& [date, cell] : cells) {
    // Release gives up just the calendar's own reference, and another holder may keep the cell. It
    // is therefore told first that its owner is going.
    cell->OnOwnerDestroyed(this);
    cell->Release();
  }
}

uint32_t CCalendarControl::GetMemoryFootprint(int32_t unused) {
  const size_t texts = m_sTitleFormat.size() + m_sWeekdayLetters.size() + m_sCaption.size() + m_sImage.size() +
                       m_sValueFormat.size();
  // An estimate: two bytes for each character of the calendar's texts, and the bare object size
  // for each cell, without the cell's tooltip text.
  return CControl::GetMemoryFootprint(unused) + uint32_t(2 * texts + m_cells.size() * sizeof(CCalendarCellElement));
}

CPainter* CCalendarControl::CreatePainter(int32_t mode) {
  if (mode != kHelperKindPainter) return nullptr;
  if (HasHostFlag4()) RefreshWeekdayLetters();
  return new CCalendarPainter(&m_paintView);
}

IPaintImage* CCalendarControl::CPaintView::LoadPaintImage(const std::u16string& name, int32_t& width,
                                                          int32_t& height) {
  width = height = 0;
  return name.empty() ? nullptr : LoadSitePaintImage(m_calendar, name, width, height);
}

CControlEventHelperBase* CCalendarControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CCalendarEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CCalendarControl::CreateDefaultEventHelper() { return new CCalendarEventHelper(*this, true); }

void CCalendarControl::PrepareOutput(int32_t argument) {
  // The letters come from the host's locale, which may have changed since they were cached, so
  // they are fetched again before the output is prepared.
  RefreshWeekdayLetters();
  CControl::PrepareOutput(argument);
}

const CElementStyle* CCalendarControl::CPaintView::GetSpecialDateStyle(const CCalendarDay& day) {
  // The static cast holds because BuildMonthGrid and GetDayInfo fill pCell from FindCell. An
  // element of another type put there would be misread.
  return day.pCell ? &static_cast<const CCalendarCellElement*>(day.pCell)->GetStyle() : nullptr;
}

CCalendarStyleSet* CCalendarControl::GetCalendarStyles() { return dynamic_cast<CCalendarStyleSet*>(GetStyleRecord()); }

std::u16string CCalendarControl::GetFooterText() {
  if (!m_sCaption.empty()) return m_sCaption;
  std::u16string text;
  // A failed lookup gives an empty footer, whatever it may have left in the text.
  if (!GetHostMessageText(kMsgFooterCaption, text)) text.clear();
  return text;
}

bool CCalendarControl::IsDatePicker() {
  CElement* owner = GetOwner();
  // Two places depend on this: SelectDate copies a day picked in the browser into the edit field,
  // and OnDisplayedMonthChanged withholds its report in host mode 4.
  return owner && owner->GetTypeCode() == kTypeEdit;
}

// --- element by index ---

CElementFacade* CCalendarControl::GetItemByKey(const CValue& key, CXError* error) {
  DateText date{};
  // ValueToDateText accepts an empty key and gives an empty date for it, so the date is checked as
  // well. Both cases end in kErrBadDate with the key's text.
  if (!ValueToDateText(key, date) || !IsValidDateText(View(date))) {
    const std::u16string text = CalendarTextOf(key);
    if (error) error->SetError(errors::kErrBadDate, text.c_str());
    return nullptr;
  }
  // The cell is made at the first indexing, so merely reading a day's property leaves a cell in
  // the map until ReleaseCells.
  CCalendarCellElement* cell = GetOrCreateCell(View(date));
  if (!cell) return nullptr;
  CElementFacade* facade = cell->GetFacade();
  return facade;
}

CCalendarCellElement* CCalendarControl::FindCell(std::u16string_view date) const {
  const auto found = m_cells.find(date);
  return found == m_cells.end() ? nullptr : found->second;
}

CCalendarCellElement* CCalendarControl::GetOrCreateCell(std::u16string_view date) {
  if (!IsValidDateText(date)) return nullptr;
  if (CCalendarCellElement* cell = FindCell(date)) return cell;
  // The key is copied before the cell exists, so running out of memory here leaves no cell behind.
  std::u16string key(date);
  auto* cell = new CCalendarCellElement(this, date);
  try {
    m_cells.emplace(std::move(key), cell);
  } catch (...) {
    // The map did not take the cell, so nothing else would give up its reference.
    cell->Release();
    throw;
  }
  return cell;
}

void CCalendarControl::OnCellChanged(int32_t reason, CCalendarCellElement* cell) {
  if (!cell || !HasClientState()) return;
  const std::u16string_view date = cell->GetDate();
  const std::u16string_view month = GetDisplayedMonth();
  if (date.size() >= 6 && month.size() >= 6 && date.substr(4, 2) == month.substr(4, 2)) ReportCellChange(reason, cell);
}

// --- dates ---

std::u16string_view CCalendarControl::GetToday() {
  // A valid override wins over the clock and the cache.
  if (IsValidDateText(View(m_szTodayOverride))) return View(m_szTodayOverride);
  const uint32_t tick = GetClock().GetTickCount();
  // The cached day is reused for less than kTodayCacheMs, so the change of day can be noticed that
  // much late. The returned view points into a member that a later call may rewrite; copy it to
  // keep it.
  if (IsValidDateText(View(m_szTodayCache)) && tick - m_nTodayTick < kTodayCacheMs) return View(m_szTodayCache);
  DateToday(m_szTodayCache.data());
  m_nTodayTick = tick;
  return View(m_szTodayCache);
}

std::u16string_view CCalendarControl::GetDisplayedMonth() {
  // A valid override hides the stored month without changing it. Code that writes
  // m_szDisplayedMonth alters what is shown only once the override is gone.
  return IsValidDateText(View(m_szMonthOverride)) ? View(m_szMonthOverride) : View(m_szDisplayedMonth);
}

std::u16string_view CCalendarControl::GetEffectiveMinimum() {
  // A valid effective limit takes the place of the one set through property 64; otherwise that one
  // counts. The maximum works the same way with property 65.
  return IsValidDateText(View(m_szEffectiveMinimum)) ? View(m_szEffectiveMinimum) : View(m_szMinimum);
}

std::u16string_view CCalendarControl::GetEffectiveMaximum() {
  return IsValidDateText(View(m_szEffectiveMaximum)) ? View(m_szEffectiveMaximum) : View(m_szMaximum);
}

void CCalendarControl::SetRangeOverride(std::u16string_view minimum, std::u16string_view maximum) {
  // The limits of properties 64 and 65 stay as they are. Nothing is clamped here, so a selection
  // outside the new range remains until ClampSelection runs.
  DateCopy(m_szEffectiveMinimum.data(), minimum);
  DateCopy(m_szEffectiveMaximum.data(), maximum);
}

bool CCalendarControl::IsInRange(std::u16string_view date) {
  const std::u16string_view low = GetEffectiveMinimum();
  const std::u16string_view high = GetEffectiveMaximum();
  // Both limits belong to the range themselves, and a limit that is no valid date leaves its side
  // open.
  if (IsValidDateText(low) && date.compare(low) < 0) return false;
  return !(IsValidDateText(high) && date.compare(high) > 0);
}

bool CCalendarControl::IsNavigationBlocked(int32_t direction) {
  const std::u16string_view month = GetDisplayedMonth();
  if (direction == kNavigatePrevious) {
    const std::u16string_view low = GetEffectiveMinimum();
    // The displayed month is its first day, so a minimum on or after it puts the whole month
    // before out of range. With 20240301 shown, a minimum of 20240301 blocks the step and 20240229
    // allows it.
    return IsValidDateText(low) && month.compare(low) <= 0;
  }
  const std::u16string_view high = GetEffectiveMaximum();
  if (!IsValidDateText(high)) return false;
  DateText next{};
  DateCopy(next.data(), month);
  // A month that cannot be moved forward counts as blocked.
  if (!DateAddMonths(next.data(), 1)) return true;
  // What counts is the first day of the next month: with March 2024 shown, a maximum of 20240331
  // blocks the step and 20240401 allows it.
  return View(next).compare(high) > 0;
}

bool CCalendarControl::ClampSelection() {
  // An empty selection stays empty and is not pulled to a limit.
  if (!IsValidDateText(View(m_szSelected))) return false;
  return DateClamp(m_szSelected.data(), GetEffectiveMinimum(), GetEffectiveMaximum());
}

bool CCalendarControl::ClampDisplayedMonth() {
  const std::u16string_view low = GetEffectiveMinimum();
  const std::u16string_view high = GetEffectiveMaximum();
  const bool lowValid = IsValidDateText(low);
  const bool highValid = IsValidDateText(high);
  if (!lowValid && !highValid) return false;
  const DateText before = m_szDisplayedMonth;
  DateText first{}, last{};
  // Limits are reduced to the first day of their month to be comparable with the displayed month.
  // A maximum of 20240315 brings a display of 20240501 back to 20240301, not to the 15th.
  if (lowValid) {
    DateCopy(first.data(), low);
    DateSetDayDigits(first.data(), 1);
  }
  if (highValid) {
    DateCopy(last.data(), high);
    DateSetDayDigits(last.data(), 1);
  }
  (void)DateClamp(m_szDisplayedMonth.data(), View(first), View(last));
  if (m_szDisplayedMonth[0]) DateSetDayDigits(m_szDisplayedMonth.data(), 1);
  // Tells the caller whether the month really moved; SetLimit and ApplyPendingValue use this to
  // decide on a repaint.
  return m_szDisplayedMonth != before;
}

// --- selection and month ---

void CCalendarControl::SelectDate(std::u16string_view date, int32_t origin, int32_t reason) {
  // An empty date clears the selection: ClampSelection leaves it empty, and MoveDisplayedMonthTo
  // does not move the month without a valid selection.
  DateCopy(m_szSelected.data(), date);
  (void)ClampSelection();
  // The row's value is its own before the page's code hears of it.
  StoreRowValue();
  // The page's code run below may let go of the calendar, while the steps after it still use its
  // members.
  CElementHold hold(*this);
  if (origin == 1 || origin == 2 || origin == 3 || origin == 7 || origin == 10) {
    CXError error;
    (void)RunEventWithMode(this, kEventDateSelected, false, &error);
  }
  // Reads the selection again instead of using the date asked for, since clamping or the event's
  // code may have changed it. Asking for 20240510 with a maximum of 20240331 leads to March 2024.
  MoveDisplayedMonthTo(View(m_szSelected), reason);
  PainterNotifyState(kPropValue, 0);
  // A date picked in the browser goes back to the edit field the calendar pops up from,
  // in the field's storage format (the calendar's value format).
  if (origin == kSelectFromBrowser && IsDatePicker() && IsValidDateText(View(m_szSelected))) {
    CValue value;
    DateTextToValue(View(m_szSelected), value, false);
    // The owner needs no null test, as IsDatePicker has just found it to be an edit field.
    GetOwner()->SetPropertyByNumber(kPropValue, value, 1);
  }
}

void CCalendarControl::SelectToday() {
  // A copy, because GetToday returns a view of a buffer that a later call can rewrite while the
  // selection and its events are under way.
  const DateText today = [&] {
    DateText t{};
    DateCopy(t.data(), GetToday());
    return t;
  }();
  // Comes before the today event, so the page's code finds the selection already made.
  SelectDate(View(today), kSelectFromBrowser, kMonthToday);
  if (IsPageFlag3Or0()) {
    CXError error;
    (void)RunEventWithMode(this, kEventToday, false, &error);
  }
}

void CCalendarControl::MoveDisplayedMonthTo(std::u16string_view date, int32_t reason) {
  if (!IsValidDateText(View(m_szSelected)) || !IsValidDateText(date) || ServesCurrentRow()) return;
  // A day in the month already shown causes neither a month event nor a repaint from here.
  if (IsSameMonth(date, View(m_szDisplayedMonth))) return;
  // Copied before the member is overwritten. Views into the member itself would give the report
  // the new month twice.
  const DateText previous = m_szDisplayedMonth;
  DateCopy(m_szDisplayedMonth.data(), date);
  DateSetDayDigits(m_szDisplayedMonth.data(), 1);
  const DateText next = m_szDisplayedMonth;
  OnDisplayedMonthChanged(reason, View(previous), View(next));
}

void CCalendarControl::BeginRowValue(int64_t row, int64_t current) {
  // While this is set, CurrentRowCell finds no storage, so a value applied for the row is not
  // written back into the table. EndRowValue has to follow to clear it.
  m_bServingRow = true;
  m_nServedRow = row;
  m_nServedCurrentRow = current;
  // The month is saved just for the rows that are not current. EndRowValue puts it back for them,
  // while the current row may move the month for good.
  m_szSavedMonth = row == current ? DateText{} : m_szDisplayedMonth;
  // The current row is the one the browser works on: what it posted for the calendar
  // applies to it.
  if (row == current) {
    if (auto* helper = dynamic_cast<CCalendarEventHelper*>(GetEventHelper())) helper->ApplyPendingInput();
  }
}

IRowAttributeStorage* CCalendarControl::CurrentRowCell(int32_t& index, int64_t& row) {
  index = -1;
  row = -1;
  // Returning null switches LoadRowValue and StoreRowValue off. That is needed while a row is
  // being served and while the designed value is applied, since neither belongs in the current
  // row's cell.
  if (m_bServingRow || m_bOwnValueOnly) return nullptr;
  IRowAttributeStorage* storage = nullptr;
  // The nearest ancestor that offers row storage is taken; an owner that gives none is passed
  // over.
  for (CElement* owner = GetOwner(); owner && !storage; owner = owner->GetOwner()) {
    if (auto* rows = dynamic_cast<IRowStorageOwner*>(owner)) storage = rows->GetRowStorage();
  }
  if (!storage) return nullptr;
  // The value may be kept as the column's value attribute or as a plain attribute for the value
  // property, so the second is looked up when the first is missing.
  if (!storage->FindValueAttribute(this, index) && !storage->FindAttribute(this, kPropValue, index)) return nullptr;
  row = storage->GetCurrentRow();
  // The index and the row count just when the result is not null; a table without a current row
  // gives null.
  return index >= 0 && row >= 0 ? storage : nullptr;
}

void CCalendarControl::LoadRowValue() {
  int32_t index = -1;
  int64_t row = -1;
  IRowAttributeStorage* storage = CurrentRowCell(index, row);
  if (!storage) return;
  // A row whose cell holds nothing, or nothing that reads as a date, shows the
  // calendar's own value (as the row's value applied to the calendar would leave it).
  DateText date{};
  const CValue* stored = storage->GetValue(index, row);
  if (!stored || stored->IsEmpty() || !ValueToDateText(*stored, date)) return;
  // Written directly and not through SelectDate, because reading a row's value must not run events
  // or move the month.
  m_szSelected = date;
}

void CCalendarControl::StoreRowValue() {
  int32_t index = -1;
  int64_t row = -1;
  IRowAttributeStorage* storage = CurrentRowCell(index, row);
  if (!storage) return;
  CValue value;
  // Written in the calendar's value format, which ValueToDateText uses again when LoadRowValue
  // reads the cell. An empty selection is stored as the empty text.
  DateTextToValue(View(m_szSelected), value, false);
  storage->SetValue(index, row, value);
}

void CCalendarControl::EndRowValue() {
  // Showing another row's value may have moved the month, so it is put back, without events or a
  // report. Without a preceding BeginRowValue nothing is restored.
  if (m_bServingRow && m_nServedRow != m_nServedCurrentRow) m_szDisplayedMonth = m_szSavedMonth;
  m_bServingRow = false;
  m_nServedRow = m_nServedCurrentRow = -1;
  m_szSavedMonth = DateText{};
}

void CCalendarControl::SetDisplayedMonth(std::u16string_view date) {
  if (!IsValidDateText(date)) return;
  const DateText previous = m_szDisplayedMonth;
  // Unlike MoveDisplayedMonthTo, this goes on to report the month even when it is the one already
  // shown.
  StoreDisplayedMonth(date);
  const DateText next = m_szDisplayedMonth;
  OnDisplayedMonthChanged(kMonthShown, View(previous), View(next));
}

void CCalendarControl::StoreDisplayedMonth(std::u16string_view date) {
  // The quiet way to set the month: no events, no repaint and no clamping to the limits.
  if (!IsValidDateText(date)) return;
  DateCopy(m_szDisplayedMonth.data(), date);
  DateSetDayDigits(m_szDisplayedMonth.data(), 1);
}

void CCalendarControl::StepDisplayedMonth(int32_t reason) {
  DateText moved = m_szDisplayedMonth;
  // Reasons other than kMonthPrevious step forward. The step is tried on a copy, so a failed one
  // leaves the month alone. Since the day is 1, no step can land on a day that the target month
  // lacks.
  if (!DateAddMonths(moved.data(), reason == kMonthPrevious ? -1 : 1) || !IsValidDateText(View(moved))) return;
  const DateText previous = m_szDisplayedMonth;
  m_szDisplayedMonth = moved;
  OnDisplayedMonthChanged(reason, View(previous), View(moved));
}

void CCalendarControl::OnDisplayedMonthChanged(int32_t reason, std::u16string_view previous,
                                               std::u16string_view next) {
  (void)ClampDisplayedMonth();
  CElementHold hold(*this);
  // An event that moves the month again comes back here. Its move is clamped and kept but starts
  // no second round of events, so the page's code cannot recurse without end.
  if (m_nMonthChangeGuard) return;
  // Clears the flag on each way out, also when an event throws. Left set, it would silence later
  // month changes.
  struct CGuard {
    int32_t& flag;
    explicit CGuard(int32_t& f) : flag(f) { flag = 1; }
    ~CGuard() { flag = 0; }
  } guard(m_nMonthChangeGuard);
  const bool designer = HasHostFlag4();
  // Host mode 4 runs no events; the painter is told of the new month all the same.
  if (!designer) {
    CXError error;
    if (reason == 1 || reason == 2 || reason == 3 || reason == 4 || reason == 6) {
      (void)RunEventWithMode(this, kEventMonthChosen, false, &error);
    }
    (void)RunEventWithMode(this, kEventMonthChanged, false, &error);
  }
  if (!(designer && IsDatePicker())) ReportMonthChange(reason, previous, next);
  PainterNotify(1, 0);
}

// --- grid ---

void CCalendarControl::GetFirstCellDate(DateText& date, int32_t& offset) {
  DateCopy(date.data(), GetDisplayedMonth());
  const int32_t a = CalendarMod7(DateDayOfWeek(View(date)) - m_nFirstDay);
  // A month that begins in the first column still gets a full week of the month before. With weeks
  // from Monday, March 2024 begins on a Friday: a is 4, the offset -3, and the first cell is four
  // days earlier, 26 February. April 2024 begins on a Monday: the offset is -6 and the first cell
  // 25 March.
  offset = a == 0 ? -6 : 1 - a;
  if (!DateAddDays(date.data(), offset - 1)) date[0] = 0;
}

int32_t CCalendarControl::BuildMonthGrid(CCalendarDay (&days)[kCalendarCells]) {
  // The selected day marked is the current row's.
  LoadRowValue();
  const int32_t f = m_nFirstDay;
  DateText shown{};
  DateCopy(shown.data(), GetDisplayedMonth());
  DateSetDayDigits(shown.data(), 1);
  const std::u16string_view d = View(shown);
  // Weekdays count from Sunday as 0. With weeks from Monday (f is 1), Sunday falls in column 6 and
  // Saturday in column 5.
  const int32_t sundayColumn = CalendarMod7(-f);
  const int32_t saturdayColumn = CalendarMod7(6 - f);
  int32_t lead = CalendarMod7(DateDayOfWeek(d) - f);
  // Lead is the cell of the month's first day. Zero becomes 7, so that the grid opens with days of
  // the month before, as in GetFirstCellDate.
  if (lead == 0) lead = 7;
  // March 2024 with weeks from Monday has a lead of 4, so its 31 days fill cells 4 to 34.
  const int32_t last = DateDaysInMonth(d) - 1 + lead;
  // Added to a date's day number, this gives the date's cell: 15 March 2024 lies 14 days after the
  // first, so it is cell 4 + 14 = 18.
  const int32_t offset = lead - DateDayNumber(d);
  const std::u16string_view low = GetEffectiveMinimum();
  const std::u16string_view high = GetEffectiveMaximum();
  // A missing limit becomes the extreme of the 64-bit range, so the comparison below excludes no
  // cell on that side.
  const int64_t lowCell = IsValidDateText(low) ? int64_t(offset) + DateDayNumber(low) : INT64_MIN;
  const int64_t highCell = IsValidDateText(high) ? int64_t(offset) + DateDayNumber(high) : INT64_MAX;
  const int64_t todayCell = int64_t(offset) + DateDayNumber(GetToday());
  DateText previous = shown, next = shown;
  (void)DateAddMonths(previous.data(), -1);
  (void)DateAddMonths(next.data(), 1);
  const int32_t previousLength = DateDaysInMonth(View(previous));
  const bool hideOthers = (m_nOptions & kCalendarHideOtherMonth) != 0;
  const bool inactive = TestState4() || TestState1Or5() != 0;
  for (int32_t row = 0; row < kCalendarRows; ++row) {
    for (int32_t column = 0; column < kCalendarColumns; ++column) {
      const int32_t n = 7 * row + column;
      CCalendarDay& day = days[n];
      day = CCalendarDay{};
      day.nFlags = row % 2 ? kDayOddRow : kDayEvenRow;
      if (column == sundayColumn) {
        day.nFlags |= kDaySunday;
      } else if (column == saturdayColumn) {
        day.nFlags |= kDaySaturday;
      }
      DateText date{};
      bool withDate = true, withCell = true;
      if (n < lead || n > last) {
        day.nFlags |= kDayOtherMonth;
        // With other months hidden, the date stays empty, and with it the day's number, date text
        // and cell.
        if (!hideOthers) {
          const bool before = n < lead;
          // For March 2024 with a lead of 4, cell 0 gives 29 + 1 - 4 + 0 = 26, for 26 February,
          // and cell 35 gives 35 - 34 = 1, for 1 April.
          day.nDay = before ? previousLength + 1 - lead + n : n - last;
          date = before ? previous : next;
          DateSetDayDigits(date.data(), day.nDay);
        }
        // Two separate options decide whether a day of another month carries its date and whether
        // it shows the look of its own cell.
        withDate = (m_nOptions & kCalendarOtherMonthDates) != 0;
        withCell = (m_nOptions & kCalendarOtherMonthCells) != 0;
      } else {
        day.nDay = n - lead + 1;
        date = shown;
        DateSetDayDigits(date.data(), day.nDay);
      }
      if (date[0]) {
        if (withDate) DateCopy(day.szDate, View(date));
        if (withCell) day.pCell = FindCell(View(date));
      }
      if (n < lowCell || n > highCell) {
        day.nFlags |= kDayOutOfRange;
        // Cleared before the holiday test, so a day outside the limits is not marked as a holiday.
        day.szDate[0] = 0;
      }
      if (n == todayCell) day.nFlags |= kDayToday;
      if (day.szDate[0] && IsHoliday(TerminatedView(day.szDate))) day.nFlags |= kDayHoliday;
      // Comes after the holiday test, which needs the date: an inactive calendar keeps its holiday
      // marks but gives out no dates.
      if (inactive) day.szDate[0] = 0;
    }
  }
  if (IsValidDateText(View(m_szSelected))) {
    const int64_t selected = int64_t(DateDayNumber(View(m_szSelected))) + offset;
    // The selected day can lie far from the month shown, so its cell number is checked before it
    // is used as an index. A day of a neighbouring month that falls in the grid is marked too.
    if (selected >= 0 && selected < kCalendarCells) days[selected].nFlags |= kDaySelected;
  }
  return kCalendarRows;
}

void CCalendarControl::GetDayInfo(CCalendarDay& day, std::u16string_view date) {
  day = CCalendarDay{};
  if (!IsValidDateText(date)) return;
  DateText shown{};
  DateCopy(shown.data(), GetDisplayedMonth());
  DateSetDayDigits(shown.data(), 1);
  DateText next = shown;
  (void)DateAddMonths(next.data(), 1);
  const int32_t dayOfMonth = ReadDecimalDigits(date, 6, 2);
  int32_t lead = CalendarMod7(DateDayOfWeek(View(shown)) - m_nFirstDay);
  if (lead == 0) lead = 7;
  day.nDay = dayOfMonth;
  // For a day of the month shown, this is the parity of its grid row: 15 March 2024 with a lead of
  // 4 gives 18 / 7 = 2, an even row, as in BuildMonthGrid.
  day.nFlags = ((dayOfMonth + lead - 1) / 7) % 2 ? kDayOddRow : kDayEvenRow;
  // The month shown runs from its first day up to, but not including, the first day of the next.
  if (date.compare(View(shown)) < 0 || date.compare(View(next)) >= 0) day.nFlags |= kDayOtherMonth;
  if (!IsInRange(date)) day.nFlags |= kDayOutOfRange;
  const int32_t weekday = DateDayOfWeek(date);
  if (IsSundayColumn(weekday)) {
    day.nFlags |= kDaySunday;
  } else if (IsSaturdayColumn(weekday)) {
    day.nFlags |= kDaySaturday;
  }
  if (!IsWorkingDay(weekday)) day.nFlags |= kDayNotWorking;
  if (date == GetToday()) day.nFlags |= kDayToday;
  if (IsSelectedDate(date)) day.nFlags |= kDaySelected;
  if (IsHoliday(date)) day.nFlags |= kDayHoliday;
  day.pCell = FindCell(date);
  DateCopy(day.szDate, date);
}

std::u16string CCalendarControl::GetWeekdayName(int32_t column) {
  if (column < 0 || column > 6) return {};
  // Whole names, when the locale of the last refresh shows them, are kept with the
  // letters: no host call per name.
  if (!m_aNames[0].empty()) return m_aNames[size_t(CalendarMod7(column + m_nFirstDay))];
  // Letters are kept by column, already rotated by RefreshWeekdayLetters, whereas the names above
  // are kept by weekday and need the first day added. Zero means that no letter was found.
  if (m_aLetters[size_t(column)] == 0) return {};
  return std::u16string(1, m_aLetters[size_t(column)]);
}

std::u16string CCalendarControl::FormatDate(std::u16string_view date, std::u16string_view mask) {
  if (!IsValidDateText(date)) return {};
  CDateTimeMask format(mask, true);
  ApplyLocale(format, 0);
  std::u16string out;
  format.FormatValue(date, out, this);
  return out;
}

void CCalendarControl::RefreshWeekdayLetters() {
  std::array<char16_t, 7> letters{};
  // Cleared first, so that names from an earlier locale do not outlast a change to one that shows
  // letters.
  for (std::u16string& name : m_aNames) name.clear();
  {
    const CIfacePtr<IHostLocale> locale(GetLocale());
    if (locale && (locale->GetKind() == kLocaleKindDayNames || locale->GetKind() == kLocaleKindDayNamesToo)) {
      CDateTimeMask names(u"L", true);
      ApplyLocale(names, 0);
      for (int32_t w = 0; w < 7; ++w) {
        if (!names.GetWeekdayName(w, m_aNames[size_t(w)]) || m_aNames[size_t(w)].empty()) {
          // All seven names or none: GetWeekdayName looks at the first name alone to decide
          // whether names are in use, so a partial set would leave empty headings.
          for (std::u16string& name : m_aNames) name.clear();
          break;
        }
      }
    }
  }
  // The program's own seven letters win over the locale's. They are given with Sunday first,
  // whatever day the week starts on.
  if (m_sWeekdayLetters.size() == 7) {
    std::copy(m_sWeekdayLetters.begin(), m_sWeekdayLetters.end(), letters.begin());
  } else {
    CDateTimeMask names(u"JJJJ", true);
    ApplyLocale(names, 0);
    const CIfacePtr<IHostLocale> locale(GetLocale());
    const bool hebrew = locale && locale->GetKind() == kLocaleKindHebrew;
    const bool keepCase = !locale || locale->KeepsDayNameCase();
    for (int32_t w = 0; w < 7; ++w) {
      std::u16string name;
      const bool named = names.GetWeekdayName(w, name) && !name.empty();
      // Arabic day names begin with the article, alef and lam. Their first letter would be the
      // same in each column, so the one after the article is taken.
      if (named && name.size() >= 3 && name[0] == kArabicAlef && name[1] == kArabicLam) {
        letters[size_t(w)] = name[2];
      } else if (hebrew) {
        letters[size_t(w)] = kHebrewDayLetters[size_t(w)];
      } else if (named) {
        letters[size_t(w)] = keepCase ? name[0] : CDateTimeMask::MapCharToUpper(name[0]);
      }
    }
  }
  // Turns the order by weekday into the order by column. With a first day of 1, column 0 takes
  // Monday's letter and column 6 Sunday's. The first day must lie in 0..6, or the index could turn
  // negative.
  for (int32_t c = 0; c < 7; ++c) m_aLetters[size_t(c)] = letters[size_t((c + m_nFirstDay) % 7)];
}

void CCalendarControl::SetFirstDayOfWeek(int32_t n) {
  m_nFirstDay = std::clamp(n, 0, 6);
  RefreshWeekdayLetters();
  PainterNotify(1, 0);
}

void CCalendarControl::SetWeekdayLettersText(std::u16string_view text) {
  // A text of another length is not kept; it brings back the letters of the locale.
  if (text.size() == 7) {
    m_sWeekdayLetters.assign(text);
  } else {
    m_sWeekdayLetters.clear();
  }
  RefreshWeekdayLetters();
}

// --- values ---

bool CCalendarControl::ValueToDateText(const CValue& value, DateText& out) {
  out = DateText{};
  const std::u16string text = CalendarTextOf(value);
  // An empty text succeeds with an empty date, which is how a selection or a limit is cleared.
  // False is left for text that cannot be read as a date.
  if (text.empty()) return true;
  const uint16_t type = uint16_t(value.GetTypeCode());
  std::u16string candidate = text;
  // The mask is used just when a format other than the plain one is set and the value is not of
  // the two fixed types. Otherwise the text is tried as a date directly.
  if (type != kTypeFixedWide8 && type != kTypeFixedNarrow8 && !m_sValueFormat.empty() &&
      m_sValueFormat != kPlainDateFormat) {
    CDateTimeMask format(m_sValueFormat, true);
    ApplyLocale(format, 0);
    std::u16string stored;
    format.ParseDisplayText(text, stored);
    candidate = stored;
  }
  if (candidate.size() <= 8 && IsValidDateText(candidate)) {
    DateCopy(out.data(), candidate);
    return true;
  }
  // The last attempt, for values whose text did not pass as a date: the value's own conversion,
  // done on a copy because the argument must stay unchanged.
  CValue converted(value);
  if (converted.ConvertTo(kTypeFixedWide8, nullptr, 0) == kValueDone) {
    const std::u16string date = CalendarTextOf(converted);
    if (date.size() <= 8 && IsValidDateText(date)) {
      DateCopy(out.data(), date);
      return true;
    }
  }
  return false;
}

void CCalendarControl::DateTextToValue(std::u16string_view date, CValue& value, bool ansi) {
  // No valid date gives an empty text and no error, so a cleared selection reads back as empty.
  if (!IsValidDateText(date)) {
    if (ansi) {
      ResetTextValue(*this, value);
    } else {
      RequireRefOk(value.SetText110(u""));
    }
    return;
  }
  std::u16string text(date);
  if (!m_sValueFormat.empty() && m_sValueFormat != kPlainDateFormat) {
    CDateTimeMask format(m_sValueFormat, true);
    ApplyLocale(format, 0);
    text.clear();
    format.FormatValue(date, text, this);
  }
  RequireRefOk(value.SetText(text.c_str()));
  if (ansi) ConvertTextValueToAnsi(*this, value);
}

void CCalendarControl::SetValueToday() {
  CValue today;
  (void)today.SetDateText(std::u16string(GetToday()).c_str());
  // Set as a property value, so today is clamped to the limits and passes through SelectDate like
  // a date from program code.
  SetProperty1(today);
}

int32_t CCalendarControl::ApplyPendingValue(int32_t flags) {
  CPainter* painter = (flags & kApplySuspendsPainter) ? GetPainter() : nullptr;
  // The earlier state is remembered, so a painter that was already suspended stays so afterwards.
  const bool wasSuspended = painter && painter->IsSuspended();
  if (painter) painter->SetSuspended(true);
  // A destructor puts the state back, so the painter does not stay suspended when applying the
  // value throws.
  struct CResume {
    CPainter* painter;
    bool was;
    ~CResume() {
      if (painter) painter->SetSuspended(was);
    }
  } resume{painter, wasSuspended};
  // The designed value is the calendar's own: no row takes it.
  const CScopedRestore ownValue(&m_bOwnValueOnly);
  m_bOwnValueOnly = true;
  // Emptied first, so that a missing date after the base class has run means the design gave none;
  // today is then selected.
  m_szSelected = DateText{};
  const int32_t applied = CControl::ApplyPendingValue(flags);
  if (!IsValidDateText(View(m_szSelected))) SetValueToday();
  // Noted before the release, which leaves the map empty. Looks given to single days are lost
  // here, and the calendar has to be drawn anew without them.
  const bool released = !m_cells.empty();
  ReleaseCells();
  const bool moved = ClampDisplayedMonth();
  if (released || moved) PainterNotify(1, 0);
  return applied;
}

// --- properties ---

void CCalendarControl::SetProperty1(const CValue& value) {
  DateText date{};
  // A value that reads as no date is ignored and the selection stays, while an empty value clears
  // it.
  if (!ValueToDateText(value, date)) return;
  SelectDate(View(date), kSelectFromValue, kMonthFromValue);
}
void CCalendarControl::GetProperty1(CValue& result) {
  // The selection may still be another row's, so the current row's value is fetched before it is
  // given out.
  LoadRowValue();
  DateTextToValue(View(m_szSelected), result, true);
}

void CCalendarControl::SetProperty32(const CValue& value) { m_sValueFormat = CalendarTextOf(value); }
void CCalendarControl::GetProperty32(CValue& result) { RequireRefOk(result.SetText(m_sValueFormat.c_str())); }

void CCalendarControl::SetProperty34(const CValue& value) {
  CRefString text;
  RequireRefOk(ValueToText(*this, value, 1252, text));
  m_sImage.assign(text.GetText(), size_t(text.GetLength()));
  PainterNotifyState(kPropImage, 0);
}
void CCalendarControl::GetProperty34(CValue& result) {
  RequireRefOk(result.SetText(m_sImage.c_str()));
  ConvertTextValueToAnsi(*this, result);
}

namespace {

// A limit of property 64 or 65: 310128 when the value gives no date (nothing changed).
void SetLimit(CCalendarControl& calendar, const CValue& value, CCalendarControl::DateText& limit, int32_t property) {
  CCalendarControl::DateText date{};
  if (!calendar.ValueToDateText(value, date)) {
    const std::u16string text = CalendarTextOf(value);
    ThrowModuleError(errors::kErrBadParameter, text.c_str());
  }
  // Stored after the check, so a refused value leaves the old limit in place. An empty value gives
  // an empty date and so removes the limit.
  limit = date;
  // Both clamps read the limits, so they must follow the store. With 20240510 selected and its
  // month shown, a new maximum of 20240331 moves the selection to that day and the display to
  // 20240301.
  if (calendar.ClampSelection()) calendar.PainterNotifyState(kPropValue, 0);
  if (calendar.ClampDisplayedMonth()) calendar.PainterNotify(1, 0);
  calendar.PainterNotifyState(property, 0);
}

}  // namespace

void CCalendarControl::SetProperty64(const CValue& value) { SetLimit(*this, value, m_szMinimum, kPropMinimum); }
void CCalendarControl::GetProperty64(CValue& result) { DateTextToValue(View(m_szMinimum), result, false); }
void CCalendarControl::SetProperty65(const CValue& value) { SetLimit(*this, value, m_szMaximum, kPropMaximum); }
void CCalendarControl::GetProperty65(CValue& result) { DateTextToValue(View(m_szMaximum), result, false); }

void CCalendarControl::SetProperty91(const CValue& value) {
  const int32_t n = ValueToInteger(this, true, value);
  // A number outside 0..6 is ignored here, whereas SetFirstDayOfWeek called directly holds it to
  // the range and would turn 9 into 6.
  if (n < 0 || n > 6) return;
  SetFirstDayOfWeek(n);
}
void CCalendarControl::GetProperty91(CValue& result) { result.SetInt(m_nFirstDay); }

// --- saved state ---

void CCalendarControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // LoadState makes the same test, so the block is read back under the condition on which it was
  // written.
  if (!OwnsLevel(options, kTypeCalendar)) return;
  CRichBlockWriter block(stream, kCalendarVersion);
  // The order of these writes is the saved format, and LoadState reads in the same order. A new
  // field belongs at the end under a higher version, like the first day, the value format and the
  // image.
  stream.WriteDword(int32_t(m_nOptions));
  stream.WriteTaggedUtf8(m_szMinimum.data(), true);
  stream.WriteTaggedUtf8(m_szMaximum.data(), true);
  stream.WriteTaggedUtf8(m_sTitleFormat.c_str(), true);
  stream.WriteTaggedUtf8(m_sWeekdayLetters.c_str(), true);
  stream.WriteTaggedUtf8(m_sCaption.c_str(), true);
  stream.WriteDword(m_nFirstDay);
  stream.WriteTaggedUtf8(m_sValueFormat.c_str(), true);
  stream.WriteTaggedUtf8(m_sImage.c_str(), true);
  block.End();
}

void CCalendarControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeCalendar)) return;
  CRichBlockReader block(stream, kCalendarOldestVersion, kCalendarNewestVersion);
  const int32_t version = block.Version();
  // SaveState writes the options word whole, so the transient bits are dropped here.
  const uint32_t loadedOptions = uint32_t(stream.ReadDwordValue()) & ~kCalendarTransient;
  const std::u16string minimum = ReadCalendarText(stream);
  const std::u16string maximum = ReadCalendarText(stream);
  std::u16string title = ReadCalendarText(stream);
  std::u16string letters = ReadCalendarText(stream);
  std::u16string caption = ReadCalendarText(stream);
  // Fields that an older block lacks keep the control's present values: a block of version 13003
  // brings the first day but neither the value format nor the image.
  int32_t firstDay = m_nFirstDay;
  std::u16string valueFormat = m_sValueFormat;
  std::u16string image = m_sImage;
  if (version >= 13003) firstDay = stream.ReadDwordValue();
  if (version >= 13004) valueFormat = ReadCalendarText(stream);
  if (version >= 13005) image = ReadCalendarText(stream);
  block.End();
  // Taken only once the whole block has read. A first day outside 0..6 would index
  // the weekday letters out of their table: it is held to the range as the setter does.
  m_nOptions = loadedOptions;
  DateCopy(m_szMinimum.data(), minimum);
  DateCopy(m_szMaximum.data(), maximum);
  m_sTitleFormat = std::move(title);
  // The same rule as in SetWeekdayLettersText: seven letters or none.
  m_sWeekdayLetters = letters.size() == 7 ? std::move(letters) : std::u16string();
  m_sCaption = DropsLoadedCaption() ? std::u16string() : std::move(caption);
  m_nFirstDay = std::clamp(firstDay, 0, 6);
  m_sValueFormat = std::move(valueFormat);
  m_sImage = std::move(image);
  // Comes last, because it works from the letters text and the first day taken above.
  RefreshWeekdayLetters();
}

QZ_KIND_PROPERTY_TABLE(Calendar, QZ_CALENDAR_PROPERTIES)

}  // namespace qz
