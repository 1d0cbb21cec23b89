#pragma once
// The progress bar as the engine meets it: its client-state writer (the mask, the two
// display options, the value, the bounds and the displayed text) answers the AJAX
// answer's client parts and the position query (kind 16); the helper's posted value
// suspends it while it applies. Elements of the registry's row 83 are of this class.
#include <cstdint>
#include <memory>

#include "controls/rich/progress/ProgressBarControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

inline constexpr int32_t kQueryProgressPosition = 16;

class CProgressBarClientState final : public CClientState {
 public:
  explicit CProgressBarClientState(CProgressBarControl& bar);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;
  // The value's change (property 1) is not marked for the answer: on a page that
  // allows live progress (its flag bit 0), the current request is asked to send the
  // bar's progress at once, and warning 310715 is recorded on the bar when it refuses.
  // Other properties are marked as by any control.
  int32_t UpdatePosition(int32_t property, int32_t a, int32_t b) override;

 private:
  CProgressBarControl& m_bar;
};

class CProgressBarKind final : public CProgressBarControl, public ITrackedKind {
 public:
  explicit CProgressBarKind(CElement* owner) : CProgressBarControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CProgressBarClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CProgressBarClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 protected:
  void SuspendClientState(int32_t delta) override { GetClientState().m_nSuspend += delta; }
  // The painter is told; a change of the value reaches the client state too (its live
  // progress), unless a posted value is being applied.
  void NotifyPropertyChange(int32_t property) override;

 private:
  std::unique_ptr<CProgressBarClientState> m_pClientState;
};

}  // namespace qz
