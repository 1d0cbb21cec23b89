#pragma once
// TPlanningKind: the engine half that the organizer and the scheduler share. The
// control (Control) keeps its client-state writer (ClientState, made when first
// asked), answers the client-part queries from it, makes its browser-event helper
// (EventHelper) and marks itself changed whenever an appointment, the appointments
// or the period change.
#include <cstdint>
#include <memory>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostQuery.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

template <typename Control, typename ClientState, typename EventHelper>
class TPlanningKind : public Control, public ITrackedKind {
 public:
  explicit TPlanningKind(CElement* owner) : Control(owner) {}

  ClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<ClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override {
    const int32_t kind = query.GetKind();
    if (kind == kQueryStaticMembers || kind == kQueryStateMembers) {
      return AnswerFromClientState(GetClientState(), kind, answer);
    }
    return Control::QueryInfo(query, answer);
  }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override {
    return mode == kBrowserHelperMode ? new EventHelper(*this, false) : nullptr;
  }
  CControlEventHelperBase* CreateDefaultEventHelper() override { return new EventHelper(*this, true); }

 protected:
  void ReportAppointmentChange(int32_t index) override {
    if (index < 0) return;
    GetClientState().NoteChanged(index);
    MarkChanged();
  }
  void ReportAllChanged() override {
    GetClientState().NoteAllChanged();
    MarkChanged();
  }
  void ReportPeriodChange() override { ReportAllChanged(); }
  bool RequestTitleEdit(IPlanningAppointment* appointment) override {
    GetClientState().SetEditTitle(appointment);
    return true;
  }
  void ReportPlanningNotice(int32_t /*code*/) override { MarkChanged(); }

 private:
  void MarkChanged() { (void)GetClientState().CClientState::UpdatePosition(-1, -1, 0); }

  std::unique_ptr<ClientState> m_pClientState;
};

}  // namespace qz
