#pragma once
// The combo box as the engine meets it: the list it shows. CreateCombo makes one; the
// catalogue's row 14 is to name it.
#include <cstdint>

#include "controls/lists/combo/ComboBoxControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CComboKind final : public CComboBoxControl, public ITrackedKind, public IAjaxComboKind {
 public:
  explicit CComboKind(CElement* owner) : CComboBoxControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // IAjaxComboKind: the list part (built by the registry's row 7, so it answers the
  // list's questions itself).
  IAjaxListKind* GetComboList() override { return dynamic_cast<IAjaxListKind*>(GetList()); }
};

int32_t CreateCombo(CElement** out, CElement* parent);

}  // namespace qz
