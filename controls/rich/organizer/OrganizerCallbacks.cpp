/*
 * Carries the planning object's reports into the organizer control and turns them into repaints,
 * selection updates and events of program code. COrganizerPlanningCallback holds no logic beyond a
 * default colour and passes each report to the control. Refresh registers that object, after which
 * the planning object may call at any moment, also from inside a change the control itself is
 * making. The handlers therefore compare before they set, and the two that run the period event
 * share m_bPeriodEventRunning so that the event's code cannot start it again.
 */
#include "controls/rich/organizer/OrganizerCallbacks.h"

#include <array>
#include <memory>

#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/time/DateTime.h"

namespace qz {

namespace {

// The notification code of each change the planning object reports (-1: none).
constexpr std::array<int32_t, 24> kOrgPlanningNoticeCodes = {4,  39, 34, -1, -1, 75, 17, 11, -1, -1, 63, -1,
                                                             -1, -1, -1, -1, 2,  -1, -1, -1, -1, -1, 14, 1};

// Flags of the planning object's state notification and of a refresh request.
constexpr int32_t kOrgStateBoth = 3;
// Bit 30 of m_nFlags lies outside the fourteen bits that SaveState writes and LoadState keeps, so
// it is not part of the saved state.
constexpr uint32_t kOrgNoRefreshEvent = 0x40000000u;
// The planning object removed the appointment together with its record.
constexpr int32_t kOrgRemovedWithRow = 0x1;

}  // namespace

// ---- the interface -----------------------------------------------------------------------

void COrganizerPlanningCallback::OnItemChanged(int32_t change, void* item) { m_control.OnPlanningItemChanged(change, item); }

uint32_t COrganizerPlanningCallback::GetAppointmentColour(IPlanningAppointment* appointment) {
  // Without an appointment there is no colour word or category to look at, so the default
  // appointment colour is answered directly.
  return appointment ? m_control.GetAppointmentColour(*appointment, false) : 0xFF000001u;
}

void COrganizerPlanningCallback::OnAppointmentRemoved(IPlanningAppointment* appointment, int32_t index,
                                                      int32_t flags) {
  m_control.OnPlanningAppointmentRemoved(appointment, index, flags);
}

void COrganizerPlanningCallback::OnRedraw() { m_control.OnPlanningRedraw(); }

void COrganizerPlanningCallback::OnPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d) {
  m_control.OnPlanningPeriodChanged(a, b, c, d);
}

void COrganizerPlanningCallback::OnRefreshRequest() { m_control.OnPlanningRefreshRequest(); }

void COrganizerPlanningCallback::OnStateChange(int32_t flags) { m_control.OnPlanningStateChange(flags); }

void COrganizerPlanningCallback::OnPainterNotification() { m_control.PainterNotify(1, 0); }

void COrganizerPlanningCallback::OnFirstDayOfWeek(int32_t day) { m_control.OnPlanningFirstDayOfWeek(day); }

void COrganizerPlanningCallback::OnPainterState76() { m_control.OnPlanningPainterState76(); }

void COrganizerPlanningCallback::OnDisplayedMonth(const CDateTime* date) { m_control.OnPlanningDisplayedMonth(date); }

void COrganizerPlanningCallback::OnPainterNotification2() { m_control.PainterNotify(1, 0); }

void COrganizerPlanningCallback::OnReset() { m_control.OnPlanningReset(); }

void COrganizerPlanningCallback::OnDisplayWordsReset(const CDateTime* date) { m_control.OnPlanningRangeReset(date); }

int32_t COrganizerPlanningCallback::GetDisplayWord(int32_t which) { return m_control.GetDisplayWord(which); }

// ---- the control's side ------------------------------------------------------------------

void COrganizerControl::Refresh(int32_t first, int32_t second) {
  CCalendarControl::Refresh(first, second);
  if (!m_pPlanning) return;
  if (!m_pCallback) m_pCallback = std::make_unique<COrganizerPlanningCallback>(*this);
  // The same object serves both interfaces, hence the pointer is passed twice. It is made on the
  // first refresh and reused on later ones; Detach and ReleasePlanning take the registration back.
  m_pPlanning->RegisterCallbacks(m_pCallback.get(), m_pCallback.get());
  m_bCallbacksRegistered = true;
}

int32_t COrganizerControl::PlanningNoticeCode(int32_t change) {
  // The range is checked before the cast to size_t, so a negative change cannot index the table.
  // Change 0 gives 4, change 5 gives 75, while 3 and 24 both give -1, the first from the table and
  // the second from this test.
  if (change < 0 || change >= int32_t(kOrgPlanningNoticeCodes.size())) return -1;
  return kOrgPlanningNoticeCodes[size_t(change)];
}

void COrganizerControl::OnPlanningItemChanged(int32_t change, void* item) {
  const int32_t code = PlanningNoticeCode(change);
  if (code == -1) return;
  // The item is compared, never read: an appointment of the planning object gives its
  // index, anything else -1.
  const int32_t index = IndexOf(static_cast<IPlanningAppointment*>(item));
  PainterNotifyEx(code, index);
  ReportPlanningNotice(code);
}

void COrganizerControl::OnPlanningAppointmentRemoved(IPlanningAppointment* appointment, int32_t /*index*/,
                                                     int32_t flags) {
  // The held references go first, while the pointer can still be compared. The remaining selection
  // then looks up its index again, since a removal in front of it shifts it: index 5 becomes 4
  // when entry 2 goes.
  if (appointment && appointment == m_pSelected) ClearSelection();
  if (appointment && appointment == m_pPending) DropReference(m_pPending);
  if (m_pSelected) m_nSelected = IndexOf(m_pSelected);
  if (appointment && (flags & kOrgRemovedWithRow)) (void)DeleteBoundRow(*appointment);
  // Done after DeleteBoundRow, because ReleaseBoundRow clears the row number and row object that
  // tie the appointment to its record.
  if (appointment) ReleaseBoundRow(*appointment);
  ReportAllChanged();
  PainterNotify(1, 0);
}

void COrganizerControl::OnPlanningPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d) {
  (void)a, (void)b, (void)c, (void)d;
  ReportPeriodChange();
  PainterNotify(1, 0);
  // The period event of program code, unless its own code moved the period.
  if (m_bPeriodEventRunning) return;
  // The flag is cleared on both ways out. If an exception left it set, neither this handler nor
  // OnPlanningRefreshRequest would run the period event again.
  m_bPeriodEventRunning = true;
  try {
    (void)RunAppointmentEvent(kEventPeriodChanged, false, -1);
  } catch (...) {
    m_bPeriodEventRunning = false;
    throw;
  }
  m_bPeriodEventRunning = false;
}

void COrganizerControl::OnPlanningRefreshRequest() {
  PainterNotify(1, 0);
  // The repaint above happens in any case; these conditions hold back just the event.
  if (!GetHostContext() || IsPageFlag3() || (m_nFlags & kOrgNoRefreshEvent)) return;
  if (m_bPeriodEventRunning) return;
  m_bPeriodEventRunning = true;
  try {
    (void)RunAppointmentEvent(kEventPeriodChanged, false, -1);
  } catch (...) {
    m_bPeriodEventRunning = false;
    throw;
  }
  m_bPeriodEventRunning = false;
}

void COrganizerControl::OnPlanningStateChange(int32_t flags) {
  // Both bits together are answered with one general notification instead of the two separate
  // ones. A value of 1 sends state 77 and a value of 2 sends state 78.
  if (flags == kOrgStateBoth) {
    PainterNotify(1, 0);
    return;
  }
  if (flags & 1) PainterNotifyState(77, 0);
  if (flags & 2) PainterNotifyState(78, 0);
}

void COrganizerControl::OnPlanningFirstDayOfWeek(int32_t day) {
  if (day < 1 || day > 7) return;
  // The planning object counts Monday 1 ... Sunday 7, the calendar Sunday 0.
  const int32_t n = day == 7 ? 0 : day;
  // SetFirstDayOfWeek hands the day on to the planning object, which may report it again. Setting
  // it only when it differs ends that exchange after one round.
  if (n != GetFirstDayOfWeek()) SetFirstDayOfWeek(n);
}

void COrganizerControl::OnPlanningDisplayedMonth(const CDateTime* date) {
  if (!date || !date->m_date.IsValid()) return;
  CDateTime day = *date;
  SetDisplayedMonth(std::u16string_view(day.GetDateText().GetText(), size_t(day.GetDateText().GetLength())));
}

void COrganizerControl::OnPlanningReset() {
  // With a null appointment the selection event is not run, so program code cannot refuse this
  // change.
  SelectAppointment(nullptr, -1, 2);
  DropReference(m_pPending);
  for (int32_t i = 0, n = GetCount(); i < n; ++i) {
    // The appointments still listed lose their row number and row object, so none of them points
    // at a record from before the reset.
    if (IPlanningAppointment* appointment = GetAt(i)) ReleaseBoundRow(*appointment);
  }
  ReportAllChanged();
}

void COrganizerControl::OnPlanningRangeReset(const CDateTime* /*date*/) {
  m_displayWords = {0, 0};
  PainterNotify(1, 0);
}

}  // namespace qz
