#pragma once
// The interfaces an organizer (or a scheduler) hands its planning object: what the
// planning object tells the control, and the two display words it asks with its style.
// The control owns the object; the planning object holds it between the control's
// refresh and its detach. Every report goes to the control's own operations.
#include <atomic>
#include <cstdint>

#include "foundation/host/PlanningModel.h"

namespace qz {

class COrganizerControl;

class COrganizerPlanningCallback final : public IPlanningCallback, public IPlanningStyleCallback {
 public:
  explicit COrganizerPlanningCallback(COrganizerControl& control) : m_control(control) {}
  virtual ~COrganizerPlanningCallback() = default;

  // Counted for the host's sake; the control ends it.
  void AddRef() override { m_nRefs.fetch_add(1); }
  void Release() override { m_nRefs.fetch_sub(1); }
  int32_t GetConstant() override { return 1; }
  void OnItemChanged(int32_t change, void* item) override;
  uint32_t GetAppointmentColour(IPlanningAppointment* appointment) override;
  void OnAppointmentRemoved(IPlanningAppointment* appointment, int32_t index, int32_t flags) override;
  void OnRedraw() override;
  void OnPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d) override;
  void OnRefreshRequest() override;
  void OnStateChange(int32_t flags) override;
  void OnPainterNotification() override;
  void OnFirstDayOfWeek(int32_t day) override;
  void OnPainterState76() override;
  void OnDisplayedMonth(const CDateTime* date) override;
  void OnPainterNotification2() override;
  void OnReset() override;
  void Empty39() override {}
  void Empty40() override {}
  void OnDisplayWordsReset(const CDateTime* date) override;

  int32_t GetDisplayWord(int32_t which) override;

 private:
  COrganizerControl& m_control;
  std::atomic<int32_t> m_nRefs{1};
};

}  // namespace qz
