// Combo boxes: the selection of their list, the state and the options, also as a
// table column's cells.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

namespace {

class CComboAjaxParts final : public CKindAjaxParts {
 public:
  void WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const override {
    (void)property;
    auto* combo = dynamic_cast<IAjaxComboKind*>(element);
    writer.WriteListSelection(combo ? combo->GetComboList() : nullptr, true);
  }
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    (void)element;
    writer.WriteJsBoolean(".disabled", CAjaxAnswerWriter::IsInactiveState(state));
    writer.WriteStateTag(state, nullptr, 0);
  }
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    auto* combo = dynamic_cast<IAjaxComboKind*>(element);
    writer.WriteListOptions(combo ? combo->GetComboList() : nullptr, true, element);
  }
  // As a table column's cells: the header holds the options of the column's list, each
  // cell those of its row.
  void EndColumnHeader(CAjaxAnswerWriter& writer, CElement* column) const override {
    writer.AppendByte('>');
    auto* combo = dynamic_cast<IAjaxComboKind*>(column);
    writer.WriteOptionRows(combo ? combo->GetComboList() : nullptr);
    writer.Raw("</COLONNE>");
  }
  void AfterCell(CAjaxAnswerWriter& writer, CElement* column, int64_t row,
                 const CAjaxRowContext& /*context*/) const override {
    auto* combo = dynamic_cast<IAjaxComboKind*>(column);
    writer.WriteOptionRows(combo ? combo->GetComboListForRow(row) : nullptr);
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsCombo() {
  static const CComboAjaxParts parts;
  return parts;
}

}  // namespace qz
