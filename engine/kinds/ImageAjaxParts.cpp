// Images: the whole control as its image pair; as a table column's cells, a picture
// held in a cell is shown through an address that asks the page for it.
#include "engine/ajax/KindAjaxParts.h"

#include <string>

#include "controls/framework/element/Element.h"
#include "engine/ImageRefreshCounter.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxListKinds.h"
#include "engine/kinds/ImagePair.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

class CImageAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override { WriteImagePair(writer, element); }

  // The cell's address starts with the page's image action for the control and the
  // column and ends with a refresh number and the page's parameters.
  void PrepareColumnCells(CAjaxAnswerWriter& writer, CElement* control, CElement* column,
                          CColumnCellPrelude& prelude) const override {
    IAjaxRenderer* renderer = writer.GetRenderer();
    if (!renderer) return;
    prelude.sPrefix = platform::Utf16ToUtf8(renderer->GetPageAddress(control));
    prelude.sPrefix += "?QZ_ACTION_=IMAGE&";
    prelude.sPrefix += control->GetAlias();
    prelude.sPrefix += '&';
    prelude.sPrefix += column->GetAlias();
    prelude.sPrefix += '=';
    prelude.sSuffix = "REFRESH=" + std::to_string(NextImageRefreshNumber());
    const std::u16string pageParameters = renderer->GetPageParameters(control);
    if (!pageParameters.empty()) prelude.sSuffix += "&" + platform::Utf16ToUtf8(pageParameters);
  }
  void WriteColumnAttributes(CAjaxAnswerWriter& writer, IAjaxListColumn& column) const override {
    writer.Attribute("MODEAFFICHAGE", column.GetDisplayMode());
  }
  // An image cell is never read in place: a picture's bytes become its address.
  void WriteCellValue(CAjaxAnswerWriter& writer, IAjaxListColumn& column, int64_t row,
                      const CColumnCellPrelude& prelude) const override {
    CValue value;
    column.GetCellValue(row, value);
    CRefBuffer binary;
    if (value.GetTypeCode() == kTypeBinary && value.GetBinary(binary) < 100 && binary.GetLength() > 1) {
      std::string address = prelude.sPrefix;
      address += std::to_string(row + 1);
      address += '&';
      address += prelude.sSuffix;
      writer.WriteEscapedBytes(address.data(), static_cast<int32_t>(address.size()));
    } else {
      writer.ValueText(value);
    }
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsImage() {
  static const CImageAjaxParts parts;
  return parts;
}

}  // namespace qz
