/*
 * Extends the organizer control with resources: appointments are sorted into named rows, and their
 * times are projected onto a day and a fraction of that day within the displayed range. The
 * painter pulls its data through a view object, while the planning object and the resource list
 * push changes in through callbacks, which move the displayed start and redraw. Range and
 * projection are cached, so code that changes the period calls DropCachedRange before reading them
 * again. The resource list is fetched in AfterCreate, gets its callbacks in Refresh, and must lose
 * them before it is released.
 */
#include "controls/rich/scheduler/SchedulerControl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementHold.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/organizer/AppointmentCopy.h"
#include "drawing/painters/SchedulerPainter.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/Clock.h"
#include "foundation/values/EscFormatting.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

namespace {

// The language value of the resource list, as an element reference the host holds.
class CSchResourceListValue final : public IValueObject {
 public:
  // Takes over the caller's reference without adding one; the count of this wrapper starts at 1
  // for its maker.
  explicit CSchResourceListValue(IPlanningValue* value) : m_pValue(value) {}
  void AddRef() override { m_nRefs.fetch_add(1); }
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last
  // reference. The wrapped value is released exactly once, just before the wrapper goes.
  void Release() override {
    if (m_nRefs.fetch_sub(1) == 1) {
      m_pValue->Release();
      delete this;
    }
  }

 private:
  // Private, so the object can't live on the stack or be deleted from outside; Release is the way
  // it ends.
  ~CSchResourceListValue() = default;
  IPlanningValue* m_pValue;  // one reference
  std::atomic<int32_t> m_nRefs{1};
};

// A resource text as the list names it: its key section when it has one.
std::u16string SchResourceName(const char16_t* text) {
  // A null text counts as an empty name, so callers may pass on what GetText returns without a
  // check.
  if (!text) return {};
  CRefString key;
  if (ExtractEscKeySectionText(text, key) && key.GetText()) return std::u16string(key.GetText(), size_t(key.GetLength()));
  return text;
}

// Hours of a time of day.
double SchHoursOf(uint32_t ms) { return double(ms) / double(kSchedulerMsPerHour); }

// The planning object's state notification that a refresh was done.
constexpr int32_t kSchStateRefreshed = 4096;
// The mode in which the planning object is asked for the period holding a date.
constexpr int32_t kSchShowPeriodOption = 0x40000002;

// The style of the resource headers.
constexpr int32_t kSchResourceHeaderStyle = 13;

// A time as the painter counts it: milliseconds from day number 0.
int64_t SchPaintTime(const CDateTime& t) { return int64_t(t.GetDayNumber()) * kSchedulerMsPerDay + t.m_nMilliseconds; }

// A number in at least `width` digits.
std::u16string SchDigits(int32_t n, size_t width) {
  std::u16string digits;
  for (const char c : std::to_string(n)) digits.push_back(char16_t(c));
  // Pads but never cuts: 5 in width 2 gives "05", while 123 in width 2 stays "123".
  if (digits.size() < width) digits.insert(0, width - digits.size(), u'0');
  return digits;
}

// A date-time text completed with "0" digits, or cut, to 17 digits.
std::u16string SchSeventeenDigits(const char16_t* text) {
  std::u16string digits = text ? text : u"";
  // resize does both jobs: "20240115" gets nine zeros and so means the start of that day, and a
  // longer text loses its tail. A null text becomes 17 zeros, which is left to the caller's
  // validity check.
  digits.resize(17, u'0');
  return digits;
}

}  // namespace

// What the painter asks of a scheduler.
class CSchedulerPaintView final : public ISchedulerPaintedControl {
 public:
  // Settings are read from the control at the moment the painter asks, so a changed setting needs
  // no update here. The one state of its own is m_keys. The control owns this view, which makes
  // the plain reference sufficient.
  explicit CSchedulerPaintView(CSchedulerControl& scheduler) : m_scheduler(scheduler) {}
  virtual ~CSchedulerPaintView() = default;
  int32_t GetInnerWidth() override { return m_scheduler.GetInnerWidth(); }
  int32_t GetInnerHeight() override { return m_scheduler.GetInnerHeight(); }
  bool TestState4() override { return m_scheduler.TestState4() != 0; }
  bool IsVertical() override { return m_scheduler.GetResourceKind() == 1; }
  int32_t GetResourceCount() override { return m_scheduler.GetResourceCount(); }
  int32_t GetOwnResourceSize(int32_t /*index*/) override { return -1; }
  // SetSizeWord allows 0 for this word, but the painter is given at least 1.
  int32_t GetMinimumResourceSize() override { return std::max(1, m_scheduler.GetSizeWord(2)); }
  bool FitsResources() override { return !m_scheduler.IsPageFlag3(); }
  int32_t GetResourceHeaderSize() override { return m_scheduler.GetSizeWord(1); }
  int32_t GetHeaderHeight() override { return 2 * m_scheduler.GetDayRowHeight(); }
  int32_t GetHoursPerDay() override { return std::max(1, int32_t(std::ceil(m_scheduler.GetDisplayedHours()))); }
  int32_t GetUnitSize() override { return std::max(1, m_scheduler.GetSizeWord(3)); }
  bool ShowsTimes() override { return !m_scheduler.ShowsWholeDays(); }
  bool IsHalfDay() override { return m_scheduler.IsHalfDayMode(); }
  int32_t GetDisplayedDayCount() override {
    CDateTime start;
    CDateTime end;
    m_scheduler.GetDisplayedRange(start, end);
    // Both end days count: day numbers 100 to 106 make 7 days, and a range within one day makes 1.
    // The limit also covers an end before the start.
    return std::max(1, end.GetDayNumber() - start.GetDayNumber() + 1);
  }
  int32_t GetFirstResourceOffset() override { return 0; }
  uint32_t GetAreaColour() override { return 0xFFFFFFu; }
  uint32_t GetLineColour() override { return 0xC0C0C0u; }
  uint32_t GetResourceColour(int32_t /*index*/) override { return 0xFF000000u; }
  uint32_t GetHeaderColour() override { return 0xE0E0E0u; }
  // One resource row at a time, each in the control's order.
  int32_t CompareBars(int32_t order, const CSchedulerBar& a, const CSchedulerBar& b) override {
    // The resource decides first, so bars of different rows never mix; the requested order applies
    // only among bars of the same row.
    if (a.nResource != b.nResource) return a.nResource < b.nResource ? -1 : 1;
    const auto* x = static_cast<const CAppointmentKeys*>(a.pKey);
    const auto* y = static_cast<const CAppointmentKeys*>(b.pKey);
    // Without both keys the control's order can't be worked out, so the base class compares the
    // bars themselves.
    if (!x || !y) return ISchedulerPaintedControl::CompareBars(order, a, b);
    return CompareAppointmentKeys(PainterOrderFlags(order), *x, *y);
  }
  void ListBars(std::vector<CSchedulerBar>& out) override {
    out.clear();
    // One projection for every appointment of the drawing.
    const CSchedulerProjection projection = m_scheduler.GetProjection();
    const CListedAppointments list = m_scheduler.ListPeriod(projection.oStart, projection.oEnd);
    // The bars point at their keys: room for all of them before the first. The keys of
    // the last listing stay as they were until this one is whole.
    std::vector<CAppointmentKeys> keys;
    keys.reserve(list.size());
    for (IPlanningAppointment* appointment : list) {
      keys.push_back(ReadAppointmentKeys(*appointment));
      // The keys live on in m_keys after the list has gone, so a pointer left in them would have
      // nothing to keep its appointment alive.
      keys.back().pAppointment = nullptr;  // the list holds the appointment
      CDateTime from;
      CDateTime to;
      appointment->GetRange(&from, &to);
      CSchedulerBar bar;
      bar.nResource = m_scheduler.FindResource(appointment->GetText(kPlanningResource));
      bar.nColour = m_scheduler.GetAppointmentColour(*appointment, false) & 0xFFFFFFu;
      bar.nStart = SchPaintTime(from);
      // An end before the start is raised to the start, so the painter never gets a negative
      // length. Such a bar then has no duration and, unless it is an all-day one, becomes a
      // milestone.
      bar.nEnd = std::max(SchPaintTime(to), bar.nStart);
      bar.bAllDay = appointment->GetWord(kPlanningAllDay) != 0;
      // An appointment without duration is a point in time: a milestone.
      bar.bMilestone = !bar.bAllDay && bar.nEnd == bar.nStart;
      const char16_t* image = appointment->GetText(kPlanningImage);
      bar.bImage = image && *image;
      bar.pKey = &keys.back();
      // With flags 0 ProjectTime clips a time outside the range to the nearest end and doesn't
      // fail, so an appointment that runs past the range is still listed. What leaves one out is a
      // resource that the list doesn't know, for which FindResource gives -1.
      if (bar.nResource >= 0 &&
          CSchedulerControl::ProjectTime(projection, from, 0, bar.nStartDay, bar.dStartFraction) &&
          CSchedulerControl::ProjectTime(projection, to, 0, bar.nEndDay, bar.dEndFraction)) {
        out.push_back(bar);
      }
    }
    // Swapping vectors keeps their buffers, so the pKey pointers in the bars stay valid. They hold
    // until the next listing, which replaces these keys; bars must not be compared after that.
    m_keys.swap(keys);
  }

  bool IsWeekLabelFlag() override { return m_scheduler.GetPlanningFlag86(); }
  std::u16string GetLabelMask() override { return m_scheduler.GetDayHeaderFormat(); }
  int32_t GetHeaderRowHeight() override { return m_scheduler.GetDayRowHeight(); }
  int32_t GetTimeScaleSize() override { return m_scheduler.GetTimeScaleSize(); }
  bool HasBand() override { return m_scheduler.HasAllDayZone(); }
  int32_t GetBandHeight() override { return m_scheduler.GetDayRowHeight(); }
  void GetWorkingDay(int32_t& startMs, int32_t& endMs) override {
    // The whole day, up to its last millisecond, stands when there is no planning object to ask.
    startMs = 0;
    endMs = int32_t(kSchedulerMsPerDay) - 1;
    if (IPlanning* planning = m_scheduler.GetPlanning()) {
      CDateTime dayStart;
      CDateTime dayEnd;
      planning->GetDayRange(&dayStart, &dayEnd);
      startMs = int32_t(dayStart.m_nMilliseconds);
      endMs = int32_t(dayEnd.m_nMilliseconds);
    }
  }
  CElementStyle* GetHourLabelStyle() override {
    COrganizerStyleSet* styles = m_scheduler.GetOrganizerStyles();
    return styles ? &styles->O(1) : nullptr;
  }
  std::u16string FormatHourLabel(int32_t msOfDay) override {
    const int32_t minutes = msOfDay / 60000;
    // A mask that begins with "HH" asks for two hour digits. For 30600000 ms, which is 510
    // minutes, the label is "08:30" with such a mask and "8:30" otherwise.
    const bool wide = m_scheduler.GetTimeMask().rfind(u"HH", 0) == 0;
    return SchDigits(minutes / 60, wide ? 2 : 1) + u":" + SchDigits(minutes % 60, 2);
  }
  bool CentresHourLabels() override {
    COrganizerStyleSet* styles = m_scheduler.GetOrganizerStyles();
    return styles && styles->GetW(6) != 0;
  }
  std::u16string FormatDayLabel(int32_t day, const std::u16string& mask) override {
    CDateTime date = m_scheduler.GetFirstDisplayedDay();
    date.m_nMilliseconds = 0;
    date.m_nSubMillis = 0;
    // The day is an offset from the first displayed day, not a day number: offset 3 from 30
    // January gives 2 February. A date that can't be reached gives an empty label.
    if (!date.AddMilliseconds(int64_t(day) * kSchedulerMsPerDay)) return {};
    const CRefString& text = date.GetDateText();
    return m_scheduler.FormatDate(std::u16string_view(text.GetText(), size_t(text.GetLength())), mask);
  }
  std::u16string GetResourceCaption(int32_t index) override {
    // The caption, else the name.
    std::u16string caption = m_scheduler.GetResourceText(index, 1);
    return caption.empty() ? m_scheduler.GetResourceText(index, 0) : caption;
  }
  CElementStyle* GetResourceHeaderStyle() override {
    COrganizerStyleSet* styles = m_scheduler.GetOrganizerStyles();
    return styles ? &styles->S(kSchResourceHeaderStyle) : nullptr;
  }
  IOrganizerPaintedControl* GetOrganizerView() override { return &m_scheduler.OrganizerPaintView(); }
  int32_t GetFirstDisplayedDay() override { return m_scheduler.GetFirstDisplayedDay().GetDayNumber(); }
  std::u16string GetResourceName(int32_t index) override { return m_scheduler.GetResourceText(index, 0); }
  // The painter has to call this and the next method in pairs. Between them the projection stays
  // the same, so bars and other parts of one drawing agree on where a time lies.
  void BeforeDrawingAppointments() override { m_scheduler.BeginAppointmentDrawing(); }
  void AfterDrawingAppointments() override { m_scheduler.EndAppointmentDrawing(); }
  uint32_t GetPartColour(int32_t part) override {
    COrganizerStyleSet* styles = m_scheduler.GetOrganizerStyles();
    if (!styles) return 0xFFFFFFFFu;
    // Colours have 24 bits here. A larger value, such as 0xFF000000, is turned into the same
    // 0xFFFFFFFF that a missing style set gives, so the painter has one value to test for.
    const uint32_t colour = styles->S(part).GetBackColour();
    return colour <= 0xFFFFFFu ? colour : 0xFFFFFFFFu;
  }

 private:
  CSchedulerControl& m_scheduler;
  std::vector<CAppointmentKeys> m_keys;  // of the last listing, the bars' keys
};

// The scheduler's two interfaces handed to its resource list.
class CSchedulerResourceCallbacks final : public IResourceCallback, public IResourceViewCallback {
 public:
  explicit CSchedulerResourceCallbacks(CSchedulerControl& scheduler) : m_scheduler(scheduler) {}
  virtual ~CSchedulerResourceCallbacks() = default;
  // Counted for the host's sake; the scheduler ends it.
  void AddRef() override { m_nRefs.fetch_add(1); }
  void Release() override { m_nRefs.fetch_sub(1); }
  void OnRedraw() override { m_scheduler.OnPlanningRedraw(); }
  void OnPeriodStart(int32_t kind, const CDateTime* date, int32_t flag) override {
    m_scheduler.OnResourcePeriodStart(kind, date, flag);
  }
  // The four zeros carry no meaning: OnPlanningPeriodChanged ignores its arguments and reads the
  // period itself.
  void OnPeriodChanged() override { m_scheduler.OnPlanningPeriodChanged(0, 0, 0, 0); }
  void GetFirstDisplayedDay(CDateTime* day) override {
    if (day) *day = m_scheduler.GetFirstDisplayedDay();
  }
  void RequestTwelveHourPosition() override { m_scheduler.OnResourceTwelveHours(); }
  int32_t IsHoliday(const CDateTime* date) override {
    // A missing or invalid date counts as no holiday and never reaches the text conversion.
    if (!date || !date->m_date.IsValid()) return 0;
    CDateTime day = *date;
    const CRefString& text = day.GetDateText();
    return m_scheduler.IsHoliday(std::u16string_view(text.GetText(), size_t(text.GetLength()))) ? 1 : 0;
  }

 private:
  CSchedulerControl& m_scheduler;
  std::atomic<int32_t> m_nRefs{1};
};

// Gives the displayed start a real date from the beginning, because GetDisplayedRange answers with
// it while there is no planning object.
CSchedulerControl::CSchedulerControl(CElement* owner) : COrganizerControl(owner) { m_oDisplayedStart.SetNow(); }

CPainter* CSchedulerControl::CreatePainter(int32_t mode) {
  if (mode != kHelperKindPainter) return nullptr;
  // The view is made at the first need and then shared by the painters made here. They therefore
  // share its keys too: a listing for one painter ends the keys of the bars listed for another.
  if (!m_pPaintView) m_pPaintView = std::make_unique<CSchedulerPaintView>(*this);
  return new CSchedulerPainter(m_pPaintView.get());
}

int32_t CSchedulerControl::GetLayoutResourceSize() {
  // The size is worked out by a temporary painter over the same view, so layout and drawing use
  // one calculation. Layout may ask before a painter exists, hence the view is made here as well.
  if (!m_pPaintView) m_pPaintView = std::make_unique<CSchedulerPaintView>(*this);
  CSchedulerPainter painter(m_pPaintView.get());
  return painter.GetDefaultResourceSize();
}

CSchedulerControl::~CSchedulerControl() { ReleaseResources(); }

// The callbacks refer to this control, so the list must forget them before the reference is given
// up; others may keep the list alive longer. The pointer is cleared, which makes a second call
// harmless.
void CSchedulerControl::ReleaseResources() {
  if (m_pResources) {
    m_pResources->UnregisterCallbacks();
    m_pResources->Release();
    m_pResources = nullptr;
  }
}

IPlanningFactory* CSchedulerControl::GetModelFactory(CXError* error) { return AcquirePlanningFactory(true, error); }

// The base runs first, and only then is the planning object asked for its list. A list from an
// earlier creation is let go before the new one is stored. Without a planning object m_pResources
// stays null, and the resource methods answer with -1 or an empty text.
int32_t CSchedulerControl::AfterCreate() {
  const int32_t made = COrganizerControl::AfterCreate();
  ReleaseResources();
  if (IPlanning* planning = GetPlanning()) m_pResources = planning->GetResourceList();
  return made;
}

// One object serves both callback interfaces, so it is passed twice. It is made once and
// registered again on each refresh, which also restores the link after a Detach.
void CSchedulerControl::Refresh(int32_t first, int32_t second) {
  COrganizerControl::Refresh(first, second);
  if (!m_pResources) return;
  if (!m_pResourceCallbacks) m_pResourceCallbacks = std::make_unique<CSchedulerResourceCallbacks>(*this);
  m_pResources->RegisterCallbacks(m_pResourceCallbacks.get(), m_pResourceCallbacks.get());
}

// The list stops calling in before the base takes the control apart. The reference to the list is
// kept, so a later Refresh can register again.
void CSchedulerControl::Detach(void* record) {
  if (m_pResources) m_pResources->UnregisterCallbacks();
  COrganizerControl::Detach(record);
}

// The cached range may depend on where weeks begin, so it is read afresh after the change.
void CSchedulerControl::SetFirstDayOfWeek(int32_t n) {
  COrganizerControl::SetFirstDayOfWeek(n);
  DropCachedRange();
}

// The caches are dropped before the base draws; afterwards the drawing would still use the old
// range.
void CSchedulerControl::Redraw() {
  DropCachedRange();
  COrganizerControl::Redraw();
}

// The flag overrides the base: when it is set, the view counts as unrestricted whatever the base
// would answer.
bool CSchedulerControl::IsRestrictedView() {
  if (GetFlags() & kOrganizerRestrictedOff) return false;
  return COrganizerControl::IsRestrictedView();
}

// ---- resources -------------------------------------------------------------------------

std::u16string CSchedulerControl::GetResourceText(int32_t index, int32_t kind) const {
  const char16_t* text = m_pResources ? m_pResources->GetText(index, kind) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

// The result is -1 both for an unknown name and without a list, and callers treat the two alike.
// The name is reduced to its key section first, the form in which AddResource stores it.
int32_t CSchedulerControl::FindResource(const char16_t* name) const {
  if (!m_pResources) return -1;
  const std::u16string wanted = SchResourceName(name);
  return m_pResources->IndexOf(wanted.c_str());
}

int32_t CSchedulerControl::AddResource(const char16_t* name) {
  if (!m_pResources) return -1;
  const std::u16string text = SchResourceName(name);
  return m_pResources->Add(text.c_str());
}

// Looks before it adds, so an appointment with a known resource leaves the list as it is, and one
// with a new resource gets a row. Call it after the appointment's resource text has been set,
// since it reads the name from there.
void CSchedulerControl::AdoptResource(IPlanningAppointment& appointment) {
  const std::u16string name = SchResourceName(appointment.GetText(kPlanningResource));
  if (m_pResources && m_pResources->IndexOf(name.c_str()) < 0) m_pResources->Add(name.c_str());
}

// Keeps the row of the selected appointment; -1 stands for no selection and also for a resource
// that is not in the list.
void CSchedulerControl::OnSelectedByProgram(IPlanningAppointment* appointment) {
  m_nResourceWord = appointment ? FindResource(appointment->GetText(kPlanningResource)) : -1;
}

// ---- the displayed range ---------------------------------------------------------------

void CSchedulerControl::GetDisplayedRange(CDateTime& start, CDateTime& end) {
  // Without a planning object the range shrinks to the displayed start at both ends, and nothing
  // is cached, so a planning object that arrives later is used at once.
  IPlanning* planning = GetPlanning();
  if (!planning) {
    start = m_oDisplayedStart;
    end = m_oDisplayedStart;
    return;
  }
  if (!m_bRangeCached) {
    CDateTime from;
    CDateTime to;
    planning->GetPeriod(&from, &to);
    // With this page flag and a plain week number the range begins with the month: a period from
    // 13 May is shown from 1 May. Only the start moves.
    if (IsPageFlag3() && planning->IsPlainWeekNumber()) from.m_date = CDate(from.m_date.m_nYear, from.m_date.m_nMonth, 1);
    CDateTime dayStart;
    CDateTime dayEnd;
    planning->GetDayRange(&dayStart, &dayEnd);
    // The start takes its time of day from the day range, while the end keeps the time the period
    // gave. ProjectTime compares against both, so these times decide what counts as outside.
    from.m_nMilliseconds = dayStart.m_nMilliseconds;
    from.m_nSubMillis = 0;
    // Whole days override the times just set, so that appointments outside the working hours still
    // fall into the range.
    if (ShowsWholeDays()) {
      from.m_nMilliseconds = 0;
      to.m_nMilliseconds = kSchedulerDayEnd;
      to.m_nSubMillis = 0;
    }
    m_oCachedStart = from;
    m_oCachedEnd = to;
    m_bRangeCached = 1;
  }
  start = m_oCachedStart;
  end = m_oCachedEnd;
}

double CSchedulerControl::GetDisplayedHours() {
  IPlanning* planning = GetPlanning();
  if (!planning) return 24.0;
  if (ShowsWholeDays()) return 24.0;
  CDateTime dayStart;
  CDateTime dayEnd;
  planning->GetDayRange(&dayStart, &dayEnd);
  // The start is cut down to its hour and the end raised to the next one: 08:30 to 17:15 counts as
  // 08:00 to 18:00, which is 10 hours. An end already on the hour stays.
  const uint32_t from = dayStart.m_nMilliseconds / kSchedulerMsPerHour * kSchedulerMsPerHour;
  uint32_t to = dayEnd.m_nMilliseconds;
  if (to % kSchedulerMsPerHour != 0) to = (to / kSchedulerMsPerHour + 1) * kSchedulerMsPerHour;
  // Whole days x 24 + hours + minutes / 60 + seconds / 3600 of the difference.
  const int64_t span = int64_t(to) - int64_t(from);
  // A day range that ends at or before its start still gives one hour, because the result is used
  // as a divisor.
  if (span <= 0) return 1.0;
  const int64_t seconds = span / 1000;
  const double hours = double(seconds / 86400) * 24.0 + double((seconds % 86400) / 3600) +
                       double((seconds % 3600) / 60) / 60.0 + double(seconds % 60) / 3600.0;
  return std::max(hours, 1.0);
}

// With page flag 3 the first day is the start of the displayed range; otherwise it is the
// separately kept start, which can lie later in the range.
CDateTime CSchedulerControl::GetFirstDisplayedDay() {
  if (IsPageFlag3()) {
    CDateTime start;
    CDateTime end;
    GetDisplayedRange(start, end);
    return start;
  }
  return m_oDisplayedStart;
}

bool CSchedulerControl::GetTimePosition(const CDateTime* rangeStart, const CDateTime* rangeEnd, const CDateTime& at,
                                        uint32_t flags, int32_t& day, double& fraction) {
  // Both ends are needed for a range of the caller's; if one is missing, the cached projection is
  // used and the other is ignored.
  if (!rangeStart || !rangeEnd) return ProjectTime(GetProjection(), at, flags, day, fraction);
  // A range of the caller's: the rest is read afresh.
  CSchedulerProjection projection;
  projection.oStart = *rangeStart;
  projection.oEnd = *rangeEnd;
  projection.dHours = GetDisplayedHours();
  projection.dFirstHour = projection.dHours < 24.0 ? std::floor(SchHoursOf(rangeStart->m_nMilliseconds)) : 0.0;
  IPlanning* planning = GetPlanning();
  projection.bKeepsDayEnd = planning && planning->GetOption();
  return ProjectTime(projection, at, flags, day, fraction);
}

const CSchedulerProjection& CSchedulerControl::GetProjection() {
  // The projection is built in a local object and stored only when complete, so an exception on
  // the way leaves no half-filled cache. A fresh one also clears the stale mark.
  if (!m_bProjectionCached) {
    CSchedulerProjection projection;
    GetDisplayedRange(projection.oStart, projection.oEnd);
    projection.dHours = GetDisplayedHours();
    // The range's first hour, truncated like the displayed hours, unless whole days show.
    projection.dFirstHour =
        projection.dHours < 24.0 ? std::floor(SchHoursOf(projection.oStart.m_nMilliseconds)) : 0.0;
    IPlanning* planning = GetPlanning();
    projection.bKeepsDayEnd = planning && planning->GetOption();
    m_projection = projection;
    m_bProjectionCached = 1;
    m_bProjectionStale = 0;
  }
  return m_projection;
}

bool CSchedulerControl::ProjectTime(const CSchedulerProjection& projection, const CDateTime& at, uint32_t flags,
                                    int32_t& day, double& fraction) {
  // The scheduler's range always carries the day range's times: nothing replaces them.
  CDateTime time = at;
  // Without flags a time outside the range is moved to the nearer end. Before the start only
  // kTimeBeforeRangeFails makes it fail; after the end a flag of whatever kind does.
  if (time.Compare(projection.oStart) < 0) {
    if (flags & kTimeBeforeRangeFails) return false;
    time = projection.oStart;
  } else if (time.Compare(projection.oEnd) > 0) {
    if (flags != 0) return false;
    time = projection.oEnd;
  }
  const double hours = projection.dHours > 0.0 ? projection.dHours : 1.0;
  // The fraction is the part of the displayed hours that has passed. With a first hour of 8 and 10
  // hours shown, 13:00 gives (13 - 8) / 10 = 0.5, and 07:00 is held at 0.
  fraction = std::clamp((SchHoursOf(time.m_nMilliseconds) - projection.dFirstHour) / hours, 0.0, 1.0);
  day = time.GetDayNumber() - projection.oStart.GetDayNumber();
  // A time at the very end of a day becomes the start of the next one. With 08:00 to 18:00 shown,
  // this begins at 17:54, and 18:00 on day 2 gives day 3 with fraction 0. The resulting day can
  // therefore lie one past the last displayed day. With bKeepsDayEnd it stays at the day's right
  // end.
  if (fraction >= 0.99 && !projection.bKeepsDayEnd) {
    ++day;
    fraction = 0.0;
  }
  return true;
}

// The range is dropped at once, but the projection only when no drawing runs. During a drawing the
// two can therefore differ, which is intended: range readers see the new period while the drawing
// finishes with the old one.
void CSchedulerControl::DropCachedRange() {
  m_bRangeCached = 0;
  // A drawing keeps the projection it started with until it ends.
  if (m_nAppointmentDrawing > 0) {
    m_bProjectionStale = 1;
  } else {
    m_bProjectionCached = 0;
  }
}

// Counts, so that drawings may nest. Fetching the projection here fixes it before the first bar;
// otherwise a change during the drawing could reach the later ones.
void CSchedulerControl::BeginAppointmentDrawing() {
  ++m_nAppointmentDrawing;
  (void)GetProjection();
}

void CSchedulerControl::EndAppointmentDrawing() {
  // An end without a beginning is ignored, and after two beginnings the first end only lowers the
  // count to 1. Only the outermost end goes on to drop a stale projection.
  if (m_nAppointmentDrawing == 0 || --m_nAppointmentDrawing > 0) return;
  if (m_bProjectionStale) {
    m_bProjectionCached = 0;
    m_bProjectionStale = 0;
  }
}

// With page flag 3 the given date is not used: the start follows the displayed range, which is
// read afresh for this. A negative reason also marks a refresh as pending, until
// OnPlanningStateChange or OnPlanningPainterState76 clears the mark.
void CSchedulerControl::SetDisplayedStart(const CDateTime& date, int32_t reason) {
  if (IsPageFlag3()) {
    CDateTime start;
    CDateTime end;
    DropCachedRange();
    GetDisplayedRange(start, end);
    m_oDisplayedStart = start;
  } else {
    m_oDisplayedStart = date;
  }
  if (reason < 0) m_bRefreshPending = 1;
  DropCachedRange();
}

// A start within the first hour of the day is passed on with reason 1, a later one with 2.
// SetDisplayedStart looks only at the sign, so neither marks a refresh as pending.
void CSchedulerControl::ApplyChosenStart(const CDateTime& start) {
  SetDisplayedStart(start, start.m_nMilliseconds < kSchedulerMsPerHour ? 1 : 2);
}

void CSchedulerControl::ShowNow() {
  CDateTime start;
  CDateTime end;
  GetDisplayedRange(start, end);
  CDateTime now;
  now.SetNow();
  // Taking over the range's time of day makes this a comparison of days. At 07:10, with the range
  // starting today at 08:00, the unchanged time would count as before the range and move the
  // period needlessly.
  now.m_nMilliseconds = start.m_nMilliseconds;
  now.m_nSubMillis = 0;
  if ((now.Compare(start) < 0 || now.Compare(end) > 0) && GetPlanning()) {
    GetPlanning()->ShowPeriod(&now, 1);
    DropCachedRange();
  }
  SetDisplayedStart(now, 1);
  Redraw();
}

// ---- what the planning object and the resource list tell ---------------------------------

void CSchedulerControl::OnPlanningPeriodChanged(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {
  // The caches must go first, or the old period's start would be read and applied again.
  DropCachedRange();
  CDateTime start;
  CDateTime end;
  GetDisplayedRange(start, end);
  ApplyChosenStart(start);
  ReportPeriodChange();
  Redraw();
}

void CSchedulerControl::OnPlanningStateChange(int32_t flags) {
  // Compared as a whole value, not as a bit: a notification that carries further bits takes the
  // path below. That path sets the present start again, which under page flag 3 fetches it from
  // the range.
  if (flags == kSchStateRefreshed) {
    m_bRefreshPending = 0;
    return;
  }
  SetDisplayedStart(m_oDisplayedStart, 1);
  ReportAllChanged();
}

void CSchedulerControl::OnPlanningPainterState76() {
  COrganizerControl::OnPlanningPainterState76();
  m_bRefreshPending = 0;
}

void CSchedulerControl::OnPlanningRangeReset(const CDateTime* date) {
  COrganizerControl::OnPlanningRangeReset(date);
  if (!date) return;
  CDateTime start;
  CDateTime end;
  GetDisplayedRange(start, end);
  const CDateTime first = GetFirstDisplayedDay();
  // Goes on only for a date inside the range but before the first displayed day. Under page flag 3
  // the first day is the range's start, so no date meets both conditions and the method ends here.
  if (date->Compare(start) < 0 || date->Compare(first) >= 0) return;
  // The range starts again before the first displayed day: the day before it is shown.
  CDateTime before = first;
  if (!before.AddMilliseconds(-int64_t(kSchedulerMsPerDay))) return;
  ApplyChosenStart(before);
  ReportPeriodChange();
  Redraw();
}

void CSchedulerControl::OnResourcePeriodStart(int32_t kind, const CDateTime* date, int32_t flag) {
  if (!date) return;
  CDateTime at = *date;
  // For kind 0 without the flag the day after the given one is meant: 5 May leads to 6 May. If
  // that day can't be formed, the display stays as it is.
  if (kind == 0 && flag == 0 && !at.AddMilliseconds(int64_t(kSchedulerMsPerDay))) return;
  CDateTime start;
  CDateTime end;
  GetDisplayedRange(start, end);
  // Inside the range it is enough to move the start. Outside it the planning object must first
  // show the period with the date, and the cached range is dropped so that the new one is read.
  // Kind 4 changes the period but leaves the displayed start alone.
  if (at.Compare(start) >= 0 && at.Compare(end) <= 0) {
    SetDisplayedStart(at, 1);
  } else {
    if (IPlanning* planning = GetPlanning()) planning->ShowPeriod(&at, kSchShowPeriodOption);
    DropCachedRange();
    if (kind != 4) SetDisplayedStart(at, 1);
  }
  Redraw();
  RefreshTimeMask();
}

void CSchedulerControl::OnResourceTwelveHours() {
  if (HasHostFlag4()) return;
  CDateTime noon = GetFirstDisplayedDay();
  noon.m_nMilliseconds = 0;
  noon.m_nSubMillis = 0;
  // The date was set to midnight, so half a day more gives 12:00 on the first displayed day,
  // whatever time that day carried before.
  if (!noon.AddMilliseconds(int64_t(kSchedulerMsPerDay / 2))) return;
  SetFirstVisibleTime(noon);
  ReportAllChanged();
}

// ---- changes ---------------------------------------------------------------------------

bool CSchedulerControl::MoveAppointmentTo(IPlanningAppointment* appointment, const CDateTime& start,
                                          const std::u16string* resource) {
  if (!appointment) return false;
  if (IsRestrictedView()) {
    // The master is fetched only to learn whether there is one, and its reference is given back at
    // once. The base moves the time alone: it gets no resource, so a wish for another row is not
    // carried out here.
    if (IPlanningAppointment* master = appointment->GetMaster()) {
      // A repeated appointment moves through its series.
      master->Release();
      return COrganizerControl::MoveAppointmentTo(appointment, start, nullptr);
    }
  }
  CDateTime oldStart;
  CDateTime oldEnd;
  appointment->GetRange(&oldStart, &oldEnd);
  const std::u16string present = SchResourceName(appointment->GetText(kPlanningResource));
  const std::u16string wanted = resource ? SchResourceName(resource->c_str()) : present;
  // Names are compared in folded form, so two spellings that fold alike count as the same resource
  // and don't raise the resource event.
  const bool resourceChanged = FoldResource(wanted.c_str()) != FoldResource(present.c_str());
  if (start == oldStart && !resourceChanged) return false;
  int64_t length = 0;
  // The duration is kept: 09:00 to 10:30 moved to 14:00 ends at 15:30. If the difference can't be
  // formed, the length counts as 0.
  if (CDateTime::DiffMilliseconds(oldEnd, oldStart, length) != 0) length = 0;
  CDateTime end = start;
  if (!end.AddMilliseconds(length)) return false;

  // The events below run the host's handlers, which may let go of the control or the appointment.
  // The hold and the extra reference keep both alive until the last use.
  const CElementHold hold(*this);
  appointment->AddRef();
  // Must be taken before SetRange: SettleAppointmentChange gets this copy of the old state
  // together with the decision of the events.
  CAppointmentCopy copy(*appointment);
  appointment->SetRange(&start, &end);
  const int32_t index = IndexOf(appointment);
  bool accepted = true;
  if (resourceChanged) {
    // The new name and its row are in place before the event, so a handler already finds the
    // appointment on its new resource.
    appointment->SetText(kPlanningResource, wanted.c_str());
    AdoptResource(*appointment);
    ReportAppointmentChange(index);
    accepted = RunAppointmentEvent(kEventAppointmentResource, true, GetSelectedIndex()) != 0;
  } else {
    ReportAppointmentChange(index);
  }
  // A refused change of resource also ends the move, and the second event is not raised. Settling
  // and redrawing follow in either case.
  if (accepted) accepted = RunAppointmentEvent(kEventAppointmentMoved, true, index) != 0;
  (void)SettleAppointmentChange(*appointment, copy, index, accepted);
  Redraw();
  appointment->Release();
  return accepted;
}

IPlanningAppointment* CSchedulerControl::AddAppointmentFromTexts(const char16_t* start, const char16_t* end,
                                                                 const char16_t* resource) {
  IPlanning* planning = GetPlanning();
  if (!planning) return nullptr;
  CDateTime from;
  CDateTime to;
  const std::u16string a = SchSeventeenDigits(start);
  const std::u16string b = SchSeventeenDigits(end);
  // Both texts must be valid and convertible, and the end may equal the start but not precede it.
  // The tests come before Add, so bad input leaves the planning object untouched.
  if (!IsValidDateTimeText(a) || !IsValidDateTimeText(b) || from.SetFromText(a) != 0 || to.SetFromText(b) != 0 ||
      to.Compare(from) < 0) {
    return nullptr;
  }
  IPlanningAppointment* made = planning->Add(0, &from, &to, 0xFF000001u, 0, 0, 0, 0);
  if (!made) return nullptr;
  made->SetText(kPlanningResource, SchResourceName(resource).c_str());
  // Comes after SetText, because it takes the name from the appointment.
  AdoptResource(*made);
  ReportAllChanged();
  Redraw();
  return made;
}

// Words are numbered from 1 but stored from 0, so word 3 is m_sizeWords[2]. Other numbers are
// ignored.
void CSchedulerControl::SetSizeWord(int32_t n, int32_t value) {
  switch (n) {
    case 1:
      m_sizeWords[0] = value;
      if (GetResourceKind() != 1) PainterNotifyState(75, 0);
      break;
    case 2:
      m_sizeWords[1] = std::max(value, 0);
      break;
    case 3: {
      // The limit is applied before the comparison, so -5 on a stored 0 is no change and causes no
      // redraw.
      const int32_t next = std::max(value, 0);
      const bool changed = next != m_sizeWords[2];
      m_sizeWords[2] = next;
      if (changed) Redraw();
      break;
    }
    case 4:
      m_sizeWords[3] = value <= 0 ? 1 : value;
      break;
    default:
      break;
  }
}

void CSchedulerControl::SetDisplayMode(int32_t mode) {
  m_nDisplayMode = mode;
  ReportAllChanged();
  Redraw();
}

void CSchedulerControl::SetFirstVisibleTime(const CDateTime& at) {
  m_oFirstVisible = at;
  m_bFirstVisibleChanged = 1;
}

// The output is filled either way; the result only tells whether a new time was set since the last
// call. Taking clears that mark, so one change is reported once. Until a time has been set, the
// first displayed day stands in.
bool CSchedulerControl::TakeFirstVisible(CDateTime& out) {
  out = m_oFirstVisible.IsSet() ? m_oFirstVisible : GetFirstDisplayedDay();
  const bool changed = m_bFirstVisibleChanged != 0;
  m_bFirstVisibleChanged = 0;
  return changed;
}

void CSchedulerControl::SetMarkedResourceRange(const CDateTime& start, const CDateTime& end, int32_t resource) {
  SetMarkedRange(start, end, 1);
  m_nMarkedResource = resource;
}

bool CSchedulerControl::IsInMarkedRange(const CDateTime& dateTime, int32_t resource, int32_t mode) const {
  // A marked resource of -3 matches every resource and -1 matches none; another value, say 2, lets
  // only resource 2 through to the test of the time.
  if (m_nMarkedResource != -3 && (m_nMarkedResource == -1 || resource != m_nMarkedResource)) return false;
  return COrganizerControl::IsInMarkedRange(dateTime, mode);
}

// ---- properties ------------------------------------------------------------------------

void CSchedulerControl::SetProperty74(const CValue& value) {
  const int32_t on = ValueToInteger(this, true, value) != 0 ? 1 : 0;
  // The two states are compared as true or false, so a switch already in the wanted state is not
  // set again and the list has nothing to react to.
  if (m_pResources && (m_pResources->GetSwitch() != 0) != (on != 0)) m_pResources->SetSwitch(on);
}
void CSchedulerControl::GetProperty74(CValue& result) { result.SetBoolean(GetResourceKind() == 1); }

void CSchedulerControl::GetProperty75(CValue& result) {
  IPlanningFactory* factory = GetFactory();
  // Without a factory or a resource list the property is empty, which is not an error; a factory
  // that fails to make the value is one.
  if (!factory || !m_pResources) {
    result.Clear();
    return;
  }
  IPlanningValue* made = factory->MakeResourceListValue(m_pResources);
  if (!made) {
    const char16_t* text = factory->GetErrorText();
    ThrowModuleError(errors::kWarnNoAppointmentAtIndex, text ? text : u"");
  }
  auto* value = new CSchResourceListValue(made);
  const int32_t set = result.SetElementRef(value);
  // The wrapper's first reference is given up before the outcome is checked, so a failure can
  // throw without leaking the wrapper.
  value->Release();
  RequireRefOk(set);
}

// ---- saved state -----------------------------------------------------------------------

void CSchedulerControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  COrganizerControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeScheduler)) return;
  CPlanningBytes bytes;
  CXError error;
  // The resource bytes are fetched before the scheduler's block is opened, so a failing list
  // leaves no half-written block. A failure without an error number is reported as a stream
  // overrun, since there is no better reason to pass on.
  if (m_pResources && !m_pResources->Save(&bytes, &error)) {
    if (error.GetId() == 0) ThrowModuleError(errors::kErrStreamOverrun);
    throw _CXErrorModule31(error);
  }
  // Gives the bytes back to the list that made them when the method ends, also when a write to the
  // stream throws.
  struct CFree {
    IResourceList* list;
    CPlanningBytes& bytes;
    ~CFree() {
      if (list && bytes.pData) list->FreeData(bytes.pData);
    }
  } freeBytes{m_pResources, bytes};
  // The order of the writes is the file format. It has to match what LoadState reads from version
  // 16012 on: a skipped word, four sizes, a skipped word, the mask, the counted resource bytes,
  // two options and four more bytes.
  CRichBlockWriter block(stream, kSchedulerVersion);
  stream.WriteDword(0);
  for (int32_t word : m_sizeWords) stream.WriteDword(word);
  stream.WriteDword(kSchedulerConstant);
  stream.WriteTaggedUtf8(GetLocaleTimeMask().c_str(), true);
  stream.WriteDword(int32_t(bytes.nSize));
  if (bytes.nSize) stream.Write(bytes.pData, bytes.nSize);
  stream.WriteDword(m_nOptionC);
  stream.WriteDword(m_nOptionB);
  const float constant = float(kSchedulerConstant);
  stream.Write(&constant, sizeof(constant));
  block.End();
}

void CSchedulerControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  COrganizerControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeScheduler)) return;
  CRichBlockReader block(stream, kSchedulerOldestVersion, kSchedulerNewestVersion);
  const int32_t v = block.Version();
  // Everything is read first; the control and its resource list take it at the end.
  bool hasOld1 = false;
  int32_t old1 = 0;
  // From version 16009 on the resource bytes replace three single values. Version 16008 still has
  // all three of them and the mask but no bytes; version 16005 has only this first one.
  if (v < 16009) {
    old1 = stream.ReadDwordValue();
    hasOld1 = true;
  }
  (void)stream.ReadDwordValue();
  std::array<int32_t, 4> sizes{};
  for (int32_t& word : sizes) word = stream.ReadDwordValue();
  (void)stream.ReadDwordValue();
  bool hasOld2 = false;
  int32_t old2 = 0;
  if (v >= 16006 && v <= 16008) {
    old2 = stream.ReadDwordValue();
    hasOld2 = true;
  }
  bool hasOldRange = false;
  int32_t oldRange = 0;
  if (v >= 16007 && v <= 16008) {
    oldRange = stream.ReadDwordValue();
    hasOldRange = true;
  }
  bool hasMask = false;
  std::u16string mask;
  if (v >= 16008) {
    if (!stream.ReadText(mask, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
    hasMask = true;
  }
  std::vector<uint8_t> resourceBytes;
  const bool hasBuffer = v >= 16009;
  if (hasBuffer) {
    const uint32_t size = uint32_t(stream.ReadDwordValue());
    // The size is checked against what the block still holds before memory is taken for it. A
    // negative number turns into a huge unsigned one and fails here as well.
    if (size > block.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
    resourceBytes.resize(size);
    if (size) stream.Read(resourceBytes.data(), size);
  }
  // An option that the stream is too old to contain keeps its present value. Option B is the
  // exception: before version 16011 it becomes 1 when the compatibility word is 0.
  int32_t optionC = m_nOptionC;
  if (v >= 16010) optionC = stream.ReadDwordValue();
  int32_t optionB = m_nOptionB;
  if (v >= 16011) {
    optionB = stream.ReadDwordValue();
  } else if (GetCompatibilityWord() == 0) {
    optionB = 1;
  }
  if (v >= 16012) {
    // These are the bytes of the float that SaveState writes last; the value is read only to move
    // past it.
    uint8_t skipped[4];
    stream.Read(skipped, sizeof(skipped));
  }
  block.End();

  if (m_pResources) {
    if (hasBuffer) {
      CXError error;
      // The one step of taking over that reports failure comes first, so when it throws, the size
      // words, mask and options are still the old ones.
      if (!m_pResources->Load(resourceBytes.data(), uint32_t(resourceBytes.size()), &error)) {
        if (error.GetId() == 0) ThrowModuleError(errors::kErrStreamOverrun);
        throw _CXErrorModule31(error);
      }
    }
    if (hasOld1) m_pResources->SetOldValue1(old1);
    if (hasOld2) m_pResources->SetOldValue2(old2);
    if (hasOldRange) {
      // The old range value is handed over with the first displayed day, which the list gets as
      // its date.
      const CDateTime first = GetFirstDisplayedDay();
      m_pResources->SetOldRange(oldRange, &first);
    }
  }
  m_sizeWords = sizes;
  if (hasMask) SetLocaleTimeMask(mask);
  m_nOptionC = optionC;
  m_nOptionB = optionB;
  // The loaded state may show another period, so the range is read anew before the change is
  // reported.
  DropCachedRange();
  ReportAllChanged();
}

// Joins the organizer's properties and the scheduler's into one table, so the scheduler kind
// answers for both levels. The macro is needed only for the next line and is removed after it.
#define QZ_SCHEDULER_TABLE(X) QZ_ORGANIZER_PROPERTIES(X) QZ_SCHEDULER_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(Scheduler, QZ_SCHEDULER_TABLE)
#undef QZ_SCHEDULER_TABLE

}  // namespace qz
