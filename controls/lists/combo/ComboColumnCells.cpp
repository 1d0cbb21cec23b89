// The combo box as the cells of a table column (KindColumnCells.h): a cell keeps the
// stored value of a row of the combo's list and shows that row's text.
#include <string>

#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/lists/list/ListColumnCells.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

CListControl* ListOf(CElement* control) {
  auto* combo = dynamic_cast<CComboBoxControl*>(control);
  return combo ? combo->GetList() : nullptr;
}

// A row number as the browser posts it: decimal digits only; -1 for anything else,
// a number that does not fit included.
int64_t PostedRowNumber(const CValue& value) {
  int64_t number = 0;
  if (!CValue::IsTextType(value.GetTypeCode())) return value.GetInt64Widened(number) == 0 ? number : -1;
  CRefString copy;
  if (CValue::CopyAsString(value, 0, nullptr, copy) != 0 || !copy.GetText()) return -1;
  const std::u16string_view text(copy.GetText());
  if (text.empty() || text.size() > 18) return -1;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    number = number * 10 + (c - u'0');
  }
  return number;
}

class CComboColumnCells final : public CListColumnCells {
 public:
  // A column's combo reads its whole list at once.
  void ApplyColumnDefaults(CColumnDefaults& /*column*/, CElement* control) const override {
    if (CListControl* list = ListOf(control)) list->SetOption(kListWindowed, false);
  }

  uint16_t ValueType(CElement* /*control*/) const override { return kTypeInt64; }

  bool ConvertForDisplay(CElement* control, const CValue& stored, CValue& out,
                         std::u16string& /*shown*/) const override {
    CListControl* list = ListOf(control);
    if (!list) return false;
    const int64_t row = list->ValueToRow(stored);
    if (row < 0) return false;
    list->GetRowDisplayValue(out, row, 0);
    return true;
  }

  // The browser posts the row of the combo's list: a row it does not hold gives an
  // empty value, never a read outside the list.
  int32_t ConvertPostedInput(bool browserRows, CElement* control, CValue& value, int64_t row) const override {
    CListControl* list = ListOf(control);
    if (row < 0 || !browserRows || !list) return 0;
    const int64_t chosen = PostedRowNumber(value);
    if (chosen < 0 || chosen >= list->GetRowCount()) {
      value.Clear();
      return 0;
    }
    CValue stored;
    list->GetRowStoredValue(chosen, false, stored);
    value = stored;
    return 0;
  }
};

}  // namespace

const CKindColumnCells& ColumnCellsCombo() {
  static const CComboColumnCells cells;
  return cells;
}

}  // namespace qz
