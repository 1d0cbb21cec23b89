#pragma once
// The pane-list kinds as the engine meets them: the tab control (row 44), the banner
// (row 122) with its client-state writer, the navigation control (row 117) and the
// DISP control (row 126).
#include <cstdint>
#include <memory>

#include "controls/rich/panes/NavDispControls.h"
#include "controls/rich/panes/PaneListControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// The banner's value query kind: whether it scrolls.
inline constexpr int32_t kQueryBannerScrolling = 43;

// What the browser keeps of a banner: "m_bDefilementActive" (its set-up), then
// "m_tabPlans", one {"m_bVisible"} per item (its state).
class CBannerClientState final : public CClientState {
 public:
  explicit CBannerClientState(CBannerControl& banner) : CClientState(&banner), m_banner(banner) {}
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

 private:
  CBannerControl& m_banner;
};

class CTabKind final : public CTabControl, public ITrackedKind {
 public:
  explicit CTabKind(CElement* owner) : CTabControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CBannerKind final : public CBannerControl, public ITrackedKind {
 public:
  explicit CBannerKind(CElement* owner) : CBannerControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  CBannerClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CBannerClientState>(*this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CBannerClientState> m_pClientState;
};

class CNavKind final : public CNavControl, public ITrackedKind {
 public:
  explicit CNavKind(CElement* owner) : CNavControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CDispKind final : public CDispControl, public ITrackedKind {
 public:
  explicit CDispKind(CElement* owner) : CDispControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

}  // namespace qz
