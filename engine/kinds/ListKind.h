#pragma once
// The list box as the engine meets it: the list control with the answers that change
// tracking and the AJAX answer writer ask of it (its rows' texts and its selection).
// Elements of the registry's row 7 are of this class (CreateList).
#include <cstdint>
#include <vector>

#include "controls/lists/list/ListControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CListKind final : public CListControl, public ITrackedKind, public IAjaxListKind {
 public:
  explicit CListKind(CElement* owner) : CListControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  using CListControl::GetRowText;

  // IAjaxListKind: the texts the browser shows, and the selected rows in the order
  // in which they were selected.
  int64_t GetRowCount() override { return CListControl::GetRowCount(); }
  void GetRowText(int64_t row, CValue& text) override { GetRowShownText(text, row); }
  void GetSelectedRows(std::vector<int64_t>& rows) override { rows = GetSelection(); }
};

}  // namespace qz
