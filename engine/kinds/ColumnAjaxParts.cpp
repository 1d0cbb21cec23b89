// Table columns: the caption parts name the table in AJAX mode 1 and the column.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/writers/XmlWriter.h"

namespace qz {

namespace {

class CColumnAjaxParts final : public CKindAjaxParts {
 public:
  const char* CaptionAttribute(CAjaxAnswerWriter& writer, CElement* element, std::string& value) const override {
    CElement* table = element->GetOwner();
    auto* column = dynamic_cast<IAjaxColumnOwner*>(element);
    if (column && column->GetColumnTable()) table = column->GetColumnTable();
    auto* tracked = table ? dynamic_cast<ITrackedKind*>(table) : nullptr;
    if (!tracked || tracked->GetAjaxModeWord() != 1) return nullptr;
    // The aliases are module texts of any content: escaped into the value.
    CXmlWriter scratch(writer.IsUtf8Output(), writer.SourceCodePage(), writer.EscapesLineEnds());
    const int32_t header = scratch.GetUsed();
    scratch.WriteEscapedNarrow(table->GetAlias());
    value.assign(scratch.GetData() + header, static_cast<size_t>(scratch.GetUsed() - header));
    value += ';';
    value += std::to_string(column ? column->GetColumnIndex() : 0);
    return "TABLE_AJAX";
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsColumn() {
  static const CColumnAjaxParts parts;
  return parts;
}

}  // namespace qz
