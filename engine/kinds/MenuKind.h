#pragma once
// The menu as the engine meets it (row 18): its client-state writer, which answers the
// host's query for the popups of its options.
#include <cstdint>
#include <memory>

#include "controls/rich/menu/MenuControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// The menu's value query kind: the popups of its options.
inline constexpr int32_t kQueryMenuPopups = 22;

// What the browser keeps of a menu: no members of its own; the value kind 22 gives,
// for each popup-menu option that names a popup, depth first, the option's alias as a
// member name and {"m_sPopup": the popup's name, "m_ePosition": its position},
// separated by commas and without braces around the whole.
class CMenuClientState final : public CClientState {
 public:
  explicit CMenuClientState(CMenuControl& menu) : CClientState(&menu), m_menu(menu) {}
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

 private:
  CMenuControl& m_menu;
};

class CMenuKind final : public CMenuControl, public ITrackedKind {
 public:
  explicit CMenuKind(CElement* owner) : CMenuControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  CMenuClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CMenuClientState>(*this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CMenuClientState> m_pClientState;
};

}  // namespace qz
