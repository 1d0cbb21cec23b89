#pragma once
// The scheduler as the engine meets it: the organizer's client state with what only the
// scheduler has (the first visible time and resource, the graduation, the title lines,
// the display mode and the resources, each appointment written with its resource and
// skipped when no resource bears it), and the organizer's browser-event helper reading
// the resource an appointment is moved or created on and the first visible time.
// Elements of the registry's row 80 are of this class.
#include <cstdint>
#include <string>

#include "controls/rich/scheduler/SchedulerControl.h"
#include "engine/kinds/OrganizerKind.h"

namespace qz {

class CSchedulerClientState final : public CAgendaClientState {
 public:
  explicit CSchedulerClientState(CSchedulerControl& scheduler);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  int32_t GetAppointmentKind(IPlanningAppointment& appointment, int32_t& resource) override;
  void GetViewRange(CDateTime& start, CDateTime& end) override;
  // Vertical: the hour column's width down the side (144 pixels when the planning shows
  // no hours) under the resource headers; otherwise the resource headers' width beside
  // the header rows.
  void GetTitleSizes(int32_t& minimumSide, int32_t& topHeight, int32_t& sideWidth) override;

  // Resources across, time downwards (a resource list of kind 1).
  bool IsVertical() const { return m_scheduler.GetResourceKind() == 1; }
  // Pixels of an hour: the time-scale size when set, else 60 when the time mask shows
  // minutes, else 48.
  int32_t GetHourHeight();

 private:
  CSchedulerControl& m_scheduler;
};

// The scheduler's browser-event helper.
class CSchedulerEventHelper final : public CAgendaEventHelper {
 public:
  CSchedulerEventHelper(CSchedulerControl& scheduler, bool ownedByHandler)
      : CAgendaEventHelper(scheduler, ownedByHandler), m_scheduler(scheduler) {}

 protected:
  // "m_nRessource": a resource index the list has, else refused.
  bool ReadResource(std::u16string& resource, bool& given) override;
  void ApplySecondDate(const CDateTime& date) override { m_scheduler.SetFirstVisibleTime(date); }

 private:
  CSchedulerControl& m_scheduler;
};

class CSchedulerKind final : public TPlanningKind<CSchedulerControl, CSchedulerClientState, CSchedulerEventHelper> {
 public:
  using TPlanningKind::TPlanningKind;
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  // A new period drops the cached range before all is written again.
  void ReportPeriodChange() override {
    DropCachedRange();
    TPlanningKind::ReportPeriodChange();
  }
};

}  // namespace qz
