#pragma once
// CSchedulerControl: the scheduler (SCH), an organizer whose appointments stand against
// resources: one row (or column) per resource, time along the other axis over a
// displayed range of days. The resources are a list the planning object gives (the
// scheduler's model factory of "MainModel"); a resource an appointment names that the
// list does not know is added to it. The displayed range and the place of a time in it
// are counted in milliseconds; moving an appointment to another resource runs event
// 139, and the move is taken back when program code refuses it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/time/DateTime.h"

namespace qz {

inline constexpr int32_t kSchedulerVersion = 16012;
inline constexpr int32_t kSchedulerOldestVersion = 16005;
inline constexpr int32_t kSchedulerNewestVersion = 16099;
inline constexpr int32_t kSchedulerConstant = 478;

// Event of program code: an appointment changed resource.
inline constexpr int32_t kEventAppointmentResource = 139;

// Flags of GetTimePosition: a time before the range fails instead of being clamped.
inline constexpr uint32_t kTimeBeforeRangeFails = 0x80;

inline constexpr uint32_t kSchedulerMsPerHour = 3600000u;
inline constexpr uint32_t kSchedulerMsPerDay = 86400000u;
inline constexpr uint32_t kSchedulerDayEnd = 86399000u;  // 23:59:59.000

// Modes of the scheduler's planning object that show whole days (its own mode, not the
// control's planning mode).
inline constexpr int32_t kPlanningFullDay = 2;
inline constexpr int32_t kPlanningHalfDay = 3;
// The scheduler's planning modes: resources of kind 1 or 2, of kind 3, of the others.
inline constexpr int32_t kSchedulerModeResources = 101;
inline constexpr int32_t kSchedulerModeResources3 = 102;
inline constexpr int32_t kSchedulerModeOther = 100;

// What placing a time in the displayed range needs of the planning object, read once:
// the range, the hours a day shows, the first of them (whole days start at 0), and
// whether a time close to a day's end stays in that day.
struct CSchedulerProjection {
  CDateTime oStart;
  CDateTime oEnd;
  double dHours = 24.0;
  double dFirstHour = 0.0;
  bool bKeepsDayEnd = false;
};

#define QZ_SCHEDULER_PROPERTIES(X) \
  X(74, Vertical, GetSet, 0) \
  X(75, ResourceList, Get, 0)

class CSchedulerControl : public COrganizerControl {
 public:
  explicit CSchedulerControl(CElement* owner);
  ~CSchedulerControl() override;

  int32_t GetTypeCode() const override { return kTypeScheduler; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t AfterCreate() override;
  // Also hands the resource list the scheduler's two callback interfaces.
  void Refresh(int32_t first, int32_t second) override;
  void Detach(void* record) override;
  void SetFirstDayOfWeek(int32_t n) override;
  CElementFacade* CreateFacade() override;
  // Kind 1: the scheduler's painter.
  CPainter* CreatePainter(int32_t mode) override;

  QZ_KIND_ACCESSORS(QZ_SCHEDULER_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- resources ---
  IResourceList* GetResources() const { return m_pResources; }
  int32_t GetResourceCount() const { return m_pResources ? m_pResources->GetCount() : 0; }
  int32_t GetResourceKind() const { return m_pResources ? m_pResources->GetKind() : 0; }
  // The control's planning mode, from its resources' kind.
  int32_t GetPlanningMode() const override {
    const int32_t kind = GetResourceKind();
    return kind == 1 || kind == 2 ? kSchedulerModeResources : (kind == 3 ? kSchedulerModeResources3 : kSchedulerModeOther);
  }
  // The planning object shows whole days (full-day or half-day mode), or half days.
  bool ShowsWholeDays() const {
    const int32_t mode = GetPlanningObjectMode();
    return mode == kPlanningFullDay || mode == kPlanningHalfDay;
  }
  bool IsHalfDayMode() const { return GetPlanningObjectMode() == kPlanningHalfDay; }
  // Text `kind` (0 name, 1 caption, 2 third text) of a resource; empty when absent.
  std::u16string GetResourceText(int32_t index, int32_t kind) const;
  // The index of a resource by name (its key section when it has one); -1 when none.
  int32_t FindResource(const char16_t* name) const;
  // Adds a resource at the end; its index (-1 without a list).
  int32_t AddResource(const char16_t* name);
  // The appointment's resource joins the list when the list does not know it.
  void AdoptResource(IPlanningAppointment& appointment);
  // The resource of the appointment last selected by program code (-1 none).
  int32_t GetResourceWord() const { return m_nResourceWord; }

  // --- the displayed range and the time geometry ---
  // The planning object's range, read once and kept until the first day of the week
  // changes or the control is redrawn.
  void GetDisplayedRange(CDateTime& start, CDateTime& end);
  // The hours a displayed day shows: 24 in full-day or half-day mode, else the day
  // range widened to whole hours, at least 1.
  double GetDisplayedHours();
  // The first day the view shows.
  CDateTime GetFirstDisplayedDay();
  // Where a time lies in a range (the displayed range without one): the whole days from
  // the range's first date and the fraction of the displayed hours. False when the time
  // lies before the range and the flags ask so (kTimeBeforeRangeFails), or after it with
  // any flag.
  bool GetTimePosition(const CDateTime* rangeStart, const CDateTime* rangeEnd, const CDateTime& at, uint32_t flags,
                       int32_t& day, double& fraction);
  // The projection of the displayed range, kept with the range: made on first use,
  // dropped when the range is (the first day of the week changes, the control is
  // redrawn, the displayed start is applied, the period changes). While appointments
  // are drawn the projection the drawing started with stays; a change that came in
  // meanwhile drops it when the drawing ends.
  const CSchedulerProjection& GetProjection();
  bool HasProjection() const { return m_bProjectionCached != 0; }
  // Where a time lies by a projection (see GetTimePosition).
  static bool ProjectTime(const CSchedulerProjection& projection, const CDateTime& at, uint32_t flags, int32_t& day,
                          double& fraction);
  // The painter's notices around the drawing of the appointments.
  void BeginAppointmentDrawing();
  void EndAppointmentDrawing();
  // The displayed start becomes the date (on a page with flag 3 the current range's
  // start); a negative reason leaves a refresh pending.
  void SetDisplayedStart(const CDateTime& date, int32_t reason);
  const CDateTime& GetDisplayedStart() const { return m_oDisplayedStart; }
  bool IsRefreshPending() const { return m_bRefreshPending != 0; }
  // A range chosen in the browser: reason 1 when it starts before 01:00, else 2.
  void ApplyChosenStart(const CDateTime& start);

  // --- changes ---
  // Moves the appointment to a new start keeping its duration and, with a resource
  // text, to that resource; a resource change runs event 139, then event 131 decides.
  // Refused, the appointment is put back. Answers whether it moved.
  bool MoveAppointmentTo(IPlanningAppointment* appointment, const CDateTime& start,
                         const std::u16string* resource) override;
  // Adds an appointment from "YYYYMMDD..." texts completed to 17 digits, on a resource.
  IPlanningAppointment* AddAppointmentFromTexts(const char16_t* start, const char16_t* end, const char16_t* resource);
  void ShowNow() override;
  // A resource's size across the resources as the painter lays them out.
  int32_t GetLayoutResourceSize();

  // --- words the facade gets and sets ---
  // Size word 1 is the resource headers' size, 2 a resource's size, 3 the size of an
  // hour, 4 the graduation in pixels (at least 1).
  int32_t GetSizeWord(int32_t n) const { return n >= 1 && n <= 4 ? m_sizeWords[size_t(n - 1)] : 0; }
  void SetSizeWord(int32_t n, int32_t value);
  int32_t GetOptionWordB() const { return m_nOptionB; }
  void SetOptionWordB(int32_t value) { m_nOptionB = value; }
  int32_t GetOptionWordC() const { return m_nOptionC; }
  void SetOptionWordC(int32_t value) { m_nOptionC = value; }
  // The display mode (function 239: 1 "-HER", else 9).
  int32_t GetDisplayMode() const { return m_nDisplayMode; }
  void SetDisplayMode(int32_t mode);
  // The first visible time the browser or program code asked for; the client state
  // takes it once (TakeFirstVisible answers false when none is pending).
  void SetFirstVisibleTime(const CDateTime& at);
  bool TakeFirstVisible(CDateTime& out);
  const CDateTime& GetFirstVisibleTime() const { return m_oFirstVisible; }
  void SetFirstVisibleResource(int32_t resource) { m_nFirstVisibleResource = resource; }
  int32_t TakeFirstVisibleResource() {
    const int32_t n = m_nFirstVisibleResource;
    m_nFirstVisibleResource = -1;
    return n;
  }
  // --- what the planning object and the resource list tell the scheduler ---
  void OnPlanningPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d) override;
  void OnPlanningStateChange(int32_t flags) override;
  void OnPlanningPainterState76() override;
  void OnPlanningRangeReset(const CDateTime* date) override;
  // A new period start (kind, date, flag): shown from there, or the planning object's
  // period that holds it.
  void OnResourcePeriodStart(int32_t kind, const CDateTime* date, int32_t flag);
  // The view's first visible time becomes noon of the first displayed day.
  void OnResourceTwelveHours();

  // The marked range on a resource (-3: any resource; -1 matches none).
  void SetMarkedResourceRange(const CDateTime& start, const CDateTime& end, int32_t resource);
  using COrganizerControl::IsInMarkedRange;
  bool IsInMarkedRange(const CDateTime& dateTime, int32_t resource, int32_t mode) const;

 protected:
  IPlanningFactory* GetModelFactory(CXError* error) override;
  void OnAppointmentResource(IPlanningAppointment& appointment) override { AdoptResource(appointment); }
  void OnSelectedByProgram(IPlanningAppointment* appointment) override;
  bool IsRestrictedView() override;
  void DropCachedRange();
  void Redraw() override;
  // The display mode is the listing mode (1 or 9).
  int32_t GetListingMode() override { return m_nDisplayMode == 1 ? 1 : 9; }

 private:
  void ReleaseResources();

  IResourceList* m_pResources = nullptr;  // one reference
  int32_t m_nOptionB = 0;
  std::array<int32_t, 4> m_sizeWords = {80, 20, 80, 20};
  int32_t m_bRefreshPending = 0;
  int32_t m_nResourceWord = -1;
  CDateTime m_oDisplayedStart;
  CDateTime m_oCachedStart;
  CDateTime m_oCachedEnd;
  int32_t m_bRangeCached = 0;
  CSchedulerProjection m_projection;
  int32_t m_bProjectionCached = 0;
  int32_t m_bProjectionStale = 0;
  int32_t m_nAppointmentDrawing = 0;
  int32_t m_nMarkedResource = -1;
  int32_t m_nOptionC = 1;
  int32_t m_nDisplayMode = 9;
  CDateTime m_oFirstVisible;
  int32_t m_bFirstVisibleChanged = 0;
  int32_t m_nFirstVisibleResource = -1;
  std::unique_ptr<class CSchedulerPaintView> m_pPaintView;
  std::unique_ptr<class CSchedulerResourceCallbacks> m_pResourceCallbacks;
};

}  // namespace qz
