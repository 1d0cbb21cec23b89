#pragma once
// COrganizerControl: the organizer (ORG), an agenda over a planning object of the
// host's "MainModel" service. The planning object holds the appointments and the
// displayed period; the organizer is the page's side of it: the selection, the
// properties, the saved state, the appointment events run for program code (with the
// change taken back when the code refuses it) and what the painter and the client
// state are told. It keeps the calendar's first day of week, weekday letters and style
// machinery; its value is the selected appointment's number.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/binding/AttributeItemList.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "controls/rich/organizer/AppointmentOrder.h"
#include "drawing/painters/OrganizerPainter.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/time/DateTime.h"

namespace qz {

class CAppointmentCopy;
class COrganizerStyleSet;
class COrganizerPlanningCallback;
class COrganizerRowSource;

inline constexpr int32_t kOrganizerVersion = 1526;
inline constexpr int32_t kOrganizerOldestVersion = 1500;
inline constexpr int32_t kOrganizerNewestVersion = 1600;
inline constexpr const char16_t* kOrganizerViewText = u"PI_KelpraVueRDV";

// Flag bits (the facade's switches; the ones the organizer itself reads).
inline constexpr uint32_t kOrganizerResize = 0x1;        // property 93
inline constexpr uint32_t kOrganizerEditable = 0x2;      // property 92; also: moves
inline constexpr uint32_t kOrganizerCreate = 0x4;        // property 94
inline constexpr uint32_t kOrganizerNoTitleEdit = 0x20;  // property 95 inverted
inline constexpr uint32_t kOrganizerShowTitles = 0x80;
inline constexpr uint32_t kOrganizerRestrictedOff = 0x400;
inline constexpr uint32_t kOrganizerDefaultFlags = 0x79F;

// Events of program code about appointments.
inline constexpr int32_t kEventAppointmentSelected = 130;
inline constexpr int32_t kEventAppointmentMoved = 131;
inline constexpr int32_t kEventAppointmentRange = 132;
inline constexpr int32_t kEventAppointmentDelete = 134;
inline constexpr int32_t kEventAppointmentCreated = 135;
inline constexpr int32_t kEventAppointmentTitle = 137;
inline constexpr int32_t kEventPeriodChanged = 138;

// Selection modes.
inline constexpr int32_t kSelectByBrowser = 1;  // dropped when event 130 refuses it
inline constexpr int32_t kSelectCreated = 3;
inline constexpr int32_t kSelectAndRedraw = 4;

// Fill modes (property 67).
inline constexpr int32_t kFillNone = 0;
inline constexpr int32_t kFillRefused = 1;
// The read-ahead word the facade's fill gives the source.
inline constexpr int32_t kOrganizerFillReadAhead = 4000;
// Read modes of a fill: the facade's, language function 261's, the page's fill.
inline constexpr int32_t kOrganizerFacadeReadMode = 1;
inline constexpr int32_t kOrganizerRefillReadMode = 9;
inline constexpr int32_t kOrganizerPageReadMode = 16;

// Attribute ids of the attribute map: 0 to 13, then the fifteenth line's.
inline constexpr int32_t kAttributeStart = 3;
inline constexpr int32_t kAttributeEnd = 4;
inline constexpr int32_t kAttributeLast = 100;

#define QZ_ORGANIZER_PROPERTIES(X)                \
  X(1, Value, GetSet, 0)                          \
  X(13, Modified, Get, 0)                         \
  X(22, SourceName, GetSet, 0)                    \
  X(23, BrowseItem, GetSet, 0)                    \
  X(24, DisplayItem, GetSet, 0)                   \
  X(67, SourceKind, GetSet, 0)                    \
  X(76, ThirdParameter, GetSet, 0)                \
  X(77, SecondTimeStart, GetSet, 0)               \
  X(78, SecondTimeEnd, GetSet, 0)                 \
  X(79, DayHeaderFormat, GetSet, 0)               \
  X(80, SecondParameter, GetSet, 0)               \
  X(81, FirstParameter, GetSet, 0)                \
  X(91, FirstDayOfWeek, Base, 0)                  \
  X(92, AppointmentsEditable, GetSet, 0)          \
  X(93, OrganizerBit0, GetSet, 0)                 \
  X(94, OrganizerBit2, GetSet, 0)                 \
  X(95, NoTitleEditOnCreate, GetSet, 0)

// Appointments a listing found, each with a reference of the list's own that goes with
// the list, however its holder's frame ends.
class CListedAppointments {
 public:
  CListedAppointments() = default;
  CListedAppointments(CListedAppointments&& other) noexcept : m_items(std::exchange(other.m_items, {})) {}
  CListedAppointments(const CListedAppointments&) = delete;
  CListedAppointments& operator=(const CListedAppointments&) = delete;
  CListedAppointments& operator=(CListedAppointments&&) = delete;
  ~CListedAppointments() {
    for (IPlanningAppointment* appointment : m_items) {
      if (appointment) appointment->Release();
    }
  }
  // The appointments themselves (a null one where the listing gave none).
  std::vector<IPlanningAppointment*>& Items() { return m_items; }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }

 private:
  std::vector<IPlanningAppointment*> m_items;
};

class COrganizerControl : public CCalendarControl {
 public:
  using ViewRecord = std::array<int32_t, 5>;

  explicit COrganizerControl(CElement* owner);
  ~COrganizerControl() override;

  int32_t GetTypeCode() const override { return kTypeOrganizer; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t AfterCreate() override;
  void Detach(void* record) override;
  void PrepareOutput(int32_t argument) override;
  // Also hands the planning object the control's callback interfaces.
  void Refresh(int32_t first, int32_t second) override;
  CPainter* CreatePainter(int32_t mode) override;
  // The organizer's helper is the engine's (it reads posted JSON).
  CControlEventHelperBase* CreateEventHelper(int32_t /*mode*/) override { return nullptr; }
  CControlEventHelperBase* CreateDefaultEventHelper() override { return CVisualElement::CreateDefaultEventHelper(); }
  int32_t ApplyPendingValue(int32_t /*flags*/) override { return 0; }
  void SetFirstDayOfWeek(int32_t n) override;
  CElementFacade* CreateFacade() override;
  bool IsSelectedDate(std::u16string_view /*date*/) override { return false; }
  // A day-header format that writes weekday names in capitals ("JJj") has them in
  // capitals in the weekday header too.
  std::u16string GetWeekdayNameFormat() override;
  std::u16string GetShortWeekdayNameFormat() override;

  QZ_KIND_ACCESSORS(QZ_ORGANIZER_PROPERTIES)
  void SetBackColour(uint32_t colour) override;

  // The organizer's level only: the calendar's block is not written.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- the planning object ---
  IPlanning* GetPlanning() const { return m_pPlanning; }
  IPlanningFactory* GetFactory() const { return m_pFactory; }
  int32_t GetCount() const { return m_pPlanning ? m_pPlanning->GetCount() : 0; }
  IPlanningAppointment* GetAt(int32_t index) const { return m_pPlanning ? m_pPlanning->GetAt(index) : nullptr; }
  int32_t IndexOf(IPlanningAppointment* appointment) const;
  // The planning object's own mode, and the control's planning mode (the organizer's is
  // the planning object's: 2 the month).
  int32_t GetPlanningObjectMode() const { return m_pPlanning ? m_pPlanning->GetMode() : 1; }
  virtual int32_t GetPlanningMode() const { return GetPlanningObjectMode(); }

  // --- orders and colours ---
  int32_t CompareAppointments(uint32_t flags, IPlanningAppointment& a, IPlanningAppointment& b);
  int32_t CompareForDisplay(IPlanningAppointment& a, IPlanningAppointment& b);
  static int32_t CompareSortKeys(IPlanningAppointment& a, IPlanningAppointment& b);
  uint32_t GetAppointmentColour(IPlanningAppointment& appointment, bool option);
  uint32_t GetCategoryColour(const char16_t* category, bool option);
  // The appointments of [start, end] sorted for display, each held by the list.
  CListedAppointments ListPeriod(const CDateTime& start, const CDateTime& end);
  virtual bool IsRestrictedView();

  // --- selection ---
  int32_t GetSelectedIndex() const { return m_nSelected; }
  IPlanningAppointment* GetSelectedAppointment() const { return m_pSelected; }
  bool IsSelectedAppointment(IPlanningAppointment* appointment) const {
    return appointment && appointment == m_pSelected;
  }
  // Moves the selection to the appointment at the index (-1: none). Mode 1 runs
  // event 130 first and leaves the selection when the code refuses it; mode 4 redraws.
  void SelectAppointment(IPlanningAppointment* appointment, int32_t index, int32_t mode);
  void ClearSelection();
  void RemoveAppointment(int32_t index);
  void ClearAppointments();
  // n - 1 within 0 .. count - 1, else 310015 (n, name, count) into the error.
  bool CheckIndex(int32_t n, CXError* error);
  // The language value of appointment n (1-based; 310015 outside), a reference for the
  // caller; null when none.
  IPlanningValue* GetAppointmentByNumber(int32_t n, CXError* error);
  // The index of the appointment a language value wraps: -1 for a value that wraps
  // none (no error), and 310232 when the planning object cannot place it.
  int32_t IndexOfValue(IPlanningValue* value, CXError* error);
  // Indexed access of the language: a number n names appointment n (310015 outside
  // 1 .. count); an appointment value the language holds names the appointment it
  // wraps, found again in the planning object (310232 when it cannot be placed;
  // nothing, with no error, for a value that wraps none). `out` receives the
  // appointment as a language value (an element reference); false when there is none.
  bool GetAppointmentItem(const CValue& key, CValue& out, CXError* error);

  // --- changes of the browser and of program code ---
  bool IsAppointmentEditable(IPlanningAppointment* appointment);
  bool CanMoveAppointment(IPlanningAppointment* appointment);
  bool CanResizeAppointment(IPlanningAppointment* appointment);
  bool CanCreateAppointment() { return TestState0() && (m_nFlags & kOrganizerCreate); }
  bool CanRenameAppointment(IPlanningAppointment* appointment) {
    return IsAppointmentEditable(appointment) && !(m_nFlags & kOrganizerNoTitleEdit);
  }
  // Event 131 decides; refused, the old range comes back. Answers whether it moved.
  bool MoveAppointment(IPlanningAppointment* appointment, const CDateTime& start);
  // The browser's move, with the resource it names (the scheduler's; none here).
  virtual bool MoveAppointmentTo(IPlanningAppointment* appointment, const CDateTime& start,
                                 const std::u16string* /*resource*/) {
    return MoveAppointment(appointment, start);
  }
  // Event 132 decides; refused, the old range comes back.
  bool ChangeAppointmentRange(IPlanningAppointment* appointment, const CDateTime& start, const CDateTime& end);
  // Added, selected and reported (event 135); removed again when refused.
  IPlanningAppointment* CreateAppointment(bool allDay, const std::u16string& title, const CDateTime& start,
                                          const CDateTime& end, uint32_t colour,
                                          const std::u16string* resource = nullptr);
  // Event 137 decides; refused, the old title comes back.
  bool RenameAppointment(IPlanningAppointment* appointment, const std::u16string& title);
  // Event 134 decides; accepted, the selected appointment goes.
  bool DeleteSelectedAppointment();
  // The period holding the date becomes the displayed one.
  void SetFirstDate(const CDateTime& date, int32_t mode);
  bool IsCreating() const { return m_bCreating != 0; }

  // --- navigation and texts ---
  void ShowPreviousPeriod();
  void ShowNextPeriod();
  // The period holding the current time becomes the displayed one.
  virtual void ShowNow();
  int32_t GetWeekNumber(const CDateTime& date);
  std::u16string FormatWeekLabel(const CDateTime& date);
  int32_t GetTimeScaleSize();
  int32_t GetTimeScaleSizeWord() const { return m_nTimeScaleSize; }
  const std::u16string& GetTimeMask() const { return m_sLocaleTimeMask.empty() ? m_sTimeMask : m_sLocaleTimeMask; }
  const std::u16string& GetLocaleTimeMask() const { return m_sLocaleTimeMask; }
  void SetLocaleTimeMask(std::u16string mask) { m_sLocaleTimeMask = std::move(mask); }
  void RefreshTimeMask();
  int32_t GetDayRowHeight();
  // The height of a header row of the painter (the style set's word, else 20), the days
  // the view shows, and whether a week row stands above the day headers.
  int32_t GetHeaderRowHeight();
  int32_t GetDisplayedDayCount() { return m_organizerPaintView.GetDisplayedDays(); }
  // Whether the planning object leaves the day out of its view.
  bool IsDayHidden(const CDate& day) const;
  // The planning object's week-label flag (its flag 86): whole periods labelled by
  // months and weeks, no day marked as today, none left out.
  bool GetPlanningFlag86() const { return m_pPlanning && m_pPlanning->GetWeekLabelFlag() != 0; }
  bool HasWeekTitleLine() { return m_organizerPaintView.CheckPlanningLevel(); }
  // The control as the organizer painter reads it (the scheduler's days are drawn with
  // the organizer's cells).
  IOrganizerPaintedControl& OrganizerPaintView() { return m_organizerPaintView; }
  bool HasAllDayZone();
  bool IsInMarkedRange(const CDateTime& dateTime, int32_t mode) const;
  void SetMarkedRange(const CDateTime& start, const CDateTime& end, int32_t mode);

  // --- fill from the bound source ---
  int32_t GetFillMode() const { return m_pAttributes->m_nFillMode; }
  CAttributeItemList& Attributes() { return *m_pAttributes; }
  // Reads the bound source into the planning object, one appointment per record (the
  // appointments of the previous fill go); the read mode goes to the source's open.
  // 310163 when the start or the end item is not named; the source's failure wrapped
  // with 310136 when the page runs events.
  bool FillFromBoundData(CXError* error, int32_t readMode = kOrganizerFacadeReadMode);
  // A fill in a fill mode (nothing in mode 0, nor at design time for a control without
  // page and owner), the data context told where the read starts (with the read mode)
  // and ends.
  bool RefillAppointments(int32_t readMode, CXError* error);
  // The page fills its elements: a control with a fill mode whose source is not open
  // yet is filled.
  void FillFromBinding() override;
  void ReleaseBoundRow(IPlanningAppointment& appointment);
  // The source state back to closed, with the read-ahead word of the next fill.
  void ResetBoundSource(int32_t readAhead);
  // The appointment's record takes its attributes (nothing for an unbound appointment);
  // a failure is reported to the host. False when a write failed.
  bool WriteBackBoundRow(IPlanningAppointment& appointment);
  // The end of a change the code may refuse: accepted, the appointment's record takes
  // it; refused, the appointment gets its copy back and is reported changed again.
  // Answers `accepted`.
  bool SettleAppointmentChange(IPlanningAppointment& appointment, CAppointmentCopy& copy, int32_t index, bool accepted);
  // A record added to the bound source for an appointment made in the browser (nothing
  // when the source is not open); a failure is reported to the host.
  bool AddBoundRow(IPlanningAppointment& appointment);
  // The appointment's record deleted from the bound source (nothing for an unbound
  // appointment); a failure is reported to the host.
  bool DeleteBoundRow(IPlanningAppointment& appointment);
  COrganizerRowSource* GetBoundSource() const { return m_pRowSource.get(); }

  uint32_t GetFlags() const { return m_nFlags; }
  void SetFlags(uint32_t flags) { m_nFlags = flags; }
  int32_t GetOptionWordA() const { return m_nOptionA; }
  int32_t GetViewKind() const { return m_nViewKind; }
  const std::vector<ViewRecord>& GetViewRecords() const { return m_views; }
  // Words the facade sets (the option word, the view kind and the third period word
  // redraw).
  void SetOptionWordA(int32_t value) {
    m_nOptionA = value;
    Redraw();
  }
  void SetViewKind(int32_t kind) {
    m_nViewKind = kind;
    Redraw();
  }
  int32_t GetThirdPeriodWord() const { return m_periodWords[2]; }
  void SetThirdPeriodWord(int32_t value) {
    m_periodWords[2] = value;
    Redraw();
  }
  void SetTimeScaleSizeWord(int32_t size) { m_nTimeScaleSize = size; }
  void SetViewRecords(std::vector<ViewRecord> records) { m_views = std::move(records); }
  std::array<int32_t, 2>& FacadeWords() { return m_facadeWords; }
  const std::u16string& GetDayHeaderFormat() const { return m_sDayHeaderFormat; }
  COrganizerStyleSet* GetOrganizerStyles();

  // --- what the planning object tells the control (OrganizerCallbacks.cpp) ---
  // Change n (0 to 23) of an item: the notification code it stands for, -1 for none.
  static int32_t PlanningNoticeCode(int32_t change);
  void OnPlanningItemChanged(int32_t change, void* item);
  void OnPlanningRedraw() { Redraw(); }
  void OnPlanningAppointmentRemoved(IPlanningAppointment* appointment, int32_t index, int32_t flags);
  void OnPlanningRefreshRequest();
  void OnPlanningFirstDayOfWeek(int32_t day);
  void OnPlanningDisplayedMonth(const CDateTime* date);
  void OnPlanningReset();
  // The period the planning object shows moved (the scheduler applies its own range).
  virtual void OnPlanningPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d);
  virtual void OnPlanningStateChange(int32_t flags);
  virtual void OnPlanningPainterState76() { PainterNotifyState(76, 0); }
  // The two display words go back to 0 (the date: where the planning object's range
  // starts again, for the scheduler).
  virtual void OnPlanningRangeReset(const CDateTime* date);
  int32_t GetDisplayWord(int32_t which) const { return which == 0 || which == 1 ? m_displayWords[size_t(which)] : 0; }
  bool AreCallbacksRegistered() const { return m_bCallbacksRegistered; }

  // Runs an appointment event for program code with the appointment as its argument;
  // answers the code's integer when a result is wanted and it returned one, else 1.
  int32_t RunAppointmentEvent(int32_t event, bool wantsResult, int32_t index);

 protected:
  // The client-state writer hears of changes (the engine's side).
  virtual void ReportAppointmentChange(int32_t /*index*/) {}
  virtual void ReportAllChanged() {}
  virtual void ReportPeriodChange() {}
  // Asks the browser to let the user type the new appointment's title.
  virtual bool RequestTitleEdit(IPlanningAppointment* /*appointment*/) { return true; }
  virtual void Redraw();
  // The model factory of "MainModel" the control's planning object comes from.
  virtual IPlanningFactory* GetModelFactory(CXError* error) { return AcquirePlanningFactory(false, error); }
  // An appointment given a resource before it is reported (the scheduler adopts it).
  virtual void OnAppointmentResource(IPlanningAppointment& /*appointment*/) {}
  // The appointment program code selected (mode 4).
  virtual void OnSelectedByProgram(IPlanningAppointment* /*appointment*/) {}
  // The page engine's compatibility word (0: the newest behaviour).
  virtual int32_t GetCompatibilityWord() { return 0; }
  // The client-state writer hears of a notification code of the planning object.
  virtual void ReportPlanningNotice(int32_t /*code*/) {}
  // The planning object's listing mode of the displayed appointments: 9 lists the
  // all-day band with them, 1 does not (the month view).
  virtual int32_t GetListingMode() { return m_pPlanning && m_pPlanning->GetMode() == 2 ? 1 : 9; }

 private:
  void ClearAppointmentsKeepingPlanning();
  void ReportError(const CXError& error);
  void ReleasePlanning();
  void DropReference(IPlanningAppointment*& reference);
  void Hold(IPlanningAppointment*& reference, IPlanningAppointment* appointment);
  void SetFlag(uint32_t bit, bool on) { m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit); }
  // Language value of the appointment at the index (null, 310641 warned, when none).
  IPlanningValue* MakeValue(int32_t index, CXError* error);

  // The planning object's colour provider as the painters read it (OrganizerPaintView.cpp).
  class CPlanningColours final : public IPlanningDayColours {
   public:
    explicit CPlanningColours(COrganizerControl& organizer) : m_organizer(organizer) {}
    void SetResource(std::u16string_view resource) override;
    uint32_t GetDayColour(std::u16string_view date) override;

   private:
    COrganizerControl& m_organizer;
  };

  // What the organizer painter reads of the control (OrganizerPaintView.cpp).
  class CPaintView final : public IOrganizerPaintedControl {
   public:
    explicit CPaintView(COrganizerControl& organizer) : m_organizer(organizer) {}
    int32_t GetInnerWidth() override { return Calendar().GetInnerWidth(); }
    int32_t GetInnerHeight() override { return Calendar().GetInnerHeight(); }
    bool TestState4() override { return Calendar().TestState4(); }
    uint32_t GetPaintOptions() override { return Calendar().GetPaintOptions(); }
    int32_t GetFirstDayOfWeek() const override { return m_organizer.GetFirstDayOfWeek(); }
    std::u16string_view GetDisplayedMonth() override { return Calendar().GetDisplayedMonth(); }
    std::u16string_view GetToday() override { return Calendar().GetToday(); }
    bool IsNavigationBlocked(int32_t direction) override { return Calendar().IsNavigationBlocked(direction); }
    void GetDayInfo(CCalendarDay& day, std::u16string_view date) override { Calendar().GetDayInfo(day, date); }
    std::u16string GetWeekdayName(int32_t column) override { return Calendar().GetWeekdayName(column); }
    std::u16string FormatDate(std::u16string_view date, std::u16string_view mask) override {
      return Calendar().FormatDate(date, mask);
    }
    std::u16string GetFooterText() override { return Calendar().GetFooterText(); }
    std::u16string GetWeekdayNameFormat(bool full) override { return Calendar().GetWeekdayNameFormat(full); }
    CCalendarStyleSet* GetCalendarStyles() override { return Calendar().GetCalendarStyles(); }
    uint32_t GetBackgroundColour() override { return Calendar().GetBackgroundColour(); }

    int32_t GetViewMode() override;
    void GetVisibleRange(int64_t& start, int64_t& end) override;
    int32_t GetDisplayedDays() override;
    bool IsDayHidden(int32_t dayNumber) override;
    int64_t GetCellDuration() override;
    int32_t GetTimeScaleSize() override { return m_organizer.GetTimeScaleSize(); }
    bool HasBand() override { return m_organizer.HasAllDayZone(); }
    bool IsMixed() override { return !m_organizer.HasAllDayZone(); }
    int32_t GetBandHeight() override { return -1; }
    int32_t GetBandLineCount() override { return 1; }
    bool IsNavigationShown() override { return true; }
    int32_t GetNavigationMode() override { return 1; }
    bool CheckPlanningLevel() override { return false; }
    bool IsWeekLabelFlag() override { return m_organizer.GetPlanningFlag86(); }
    bool IsCascade() override { return false; }
    bool ShowsTitles() override { return (m_organizer.m_nFlags & kOrganizerShowTitles) != 0; }
    bool ExpandsOccurrences() override { return false; }
    uint32_t GetOrganizerOptions() override { return m_organizer.m_nFlags; }
    std::u16string FormatTime(int32_t msOfDay) override;
    std::u16string FormatWeekLabel(int32_t dayNumber) override;
    std::u16string GetHeaderMask() override { return m_organizer.m_sDayHeaderFormat; }
    bool IsWorkingTime(int64_t /*time*/) override { return true; }
    bool IsInMarkedRange(int64_t time, int32_t areaKind) override;
    int64_t GetNow() override;
    COrganizerStyleSet* GetOrganizerStyles() override { return m_organizer.GetOrganizerStyles(); }
    void ListAppointments(int64_t start, int64_t end, int32_t flags, std::vector<CPaintedAppointment>& out) override;
    int32_t CompareAppointments(int32_t order, const CPaintedAppointment& a, const CPaintedAppointment& b) override;
    uint32_t ResolveColour(uint32_t colour) override;
    bool MayGoOnDrawing() override { return true; }
    IPlanningDayColours* GetPlanningColours() override { return m_organizer.m_pPlanning ? &m_colours : nullptr; }

   private:
    ICalendarPaintedControl& Calendar() { return m_organizer.PaintView(); }
    COrganizerControl& m_organizer;
    CPlanningColours m_colours{m_organizer};
    // What the orders read of the appointments of the last listing (the painted
    // appointments point at theirs).
    std::vector<CAppointmentKeys> m_keys;
  };
  CPaintView m_organizerPaintView{*this};

  int32_t m_nSelected = -1;
  IPlanningFactory* m_pFactory = nullptr;  // one reference
  IPlanning* m_pPlanning = nullptr;        // one reference
  int32_t m_nOptionA = 1;
  int32_t m_nViewKind = 2;
  int32_t m_nTimeScaleSize = 0;
  uint32_t m_nFlags = kOrganizerDefaultFlags;
  std::vector<ViewRecord> m_views;
  CDateTime m_oMarkedStart;
  CDateTime m_oMarkedEnd;
  int32_t m_nMarkedMode = 1;
  std::u16string m_sTimeMask = u"H:MM";
  std::u16string m_sLocaleTimeMask;
  std::u16string m_sDayHeaderFormat;
  IPlanningAppointment* m_pSelected = nullptr;  // one reference each
  IPlanningAppointment* m_pPending = nullptr;
  int32_t m_bCreating = 0;
  std::unique_ptr<CAttributeItemList> m_pAttributes;
  std::unique_ptr<COrganizerRowSource> m_pRowSource;
  std::array<int32_t, 4> m_periodWords = {0, 0, 34, 0};
  std::array<int32_t, 2> m_facadeWords = {-1, 7};
  std::array<int32_t, 2> m_displayWords = {0, 0};
  std::unique_ptr<COrganizerPlanningCallback> m_pCallback;
  bool m_bCallbacksRegistered = false;
  bool m_bPeriodEventRunning = false;
};

}  // namespace qz
