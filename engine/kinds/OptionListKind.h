#pragma once
// Check boxes, radio buttons and switches as the engine meets them: the option-list
// controls with the answers that change tracking and the AJAX answer writer ask of
// them (their items, the items' checks and states, the radio's columns). Elements of
// the registry's rows 5, 6 and 132 are of these classes (CreateCheckBox, CreateRadio,
// CreateSwitch).
#include <cstdint>
#include <memory>

#include "controls/basic/option/OptionListControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// The items' answers of a check box or a radio button.
template <typename Control>
class COptionItemsKind : public Control, public ITrackedKind, public IAjaxItemsKind {
 public:
  explicit COptionItemsKind(CElement* owner) : Control(owner) {}

  // IAjaxItemsKind
  int32_t GetItemCount() override { return this->GetOptionCount(); }
  bool IsItemChecked(int32_t item) override {
    CCheckBoxOption* option = this->GetCheckOption(item);
    return option && option->GetCheckState() == CCheckBoxOption::kChecked;
  }
  int32_t GetItemState(int32_t item) override {
    CCheckBoxOption* option = this->GetCheckOption(item);
    return option ? option->GetState() : 0;
  }
  CElement* GetItem(int32_t item) override { return this->GetOption(item); }
  int32_t GetColumnCount() override { return this->CCheckBoxControl::GetColumnCount(); }
};

class CCheckBoxKind final : public COptionItemsKind<CCheckBoxControl> {
 public:
  explicit CCheckBoxKind(CElement* owner) : COptionItemsKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CRadioKind final : public COptionItemsKind<CRadioButtonControl> {
 public:
  explicit CRadioKind(CElement* owner) : COptionItemsKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CSwitchKind final : public CSwitchControl, public ITrackedKind {
 public:
  explicit CSwitchKind(CElement* owner) : CSwitchControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  // The basic browser-state writer, made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CClientState>(this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CClientState> m_pClientState;
};

}  // namespace qz
