#include "functions/ObjectTextFunctions.h"

#include <string>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/host/HostServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"
#include "functions/TreeViewFunctions.h"

namespace qz {
namespace {

inline constexpr uint32_t kOtResultText79 = 0x79;
inline constexpr uint32_t kOtResultText82 = 0x82;
// "Image not loaded": the text of an image value nothing better is found for.
inline constexpr int32_t kOtMsgImageNotLoaded = 2751;
inline constexpr char16_t kOtFieldSeparator = u'\t';

void OtHandBackText(const CLanguageCall& call, const std::u16string* text, uint32_t code) {
  const char16_t* data = text ? text->c_str() : nullptr;
  call.HandBack(&data, code);
}

}  // namespace

std::u16string GetImageText(const CLanguageCall& call, const CHostImageValue* image) {
  if (image && image->pszText && *image->pszText) return image->pszText;
  if (image) {
    IVMCallHost* host = call.Host();
    CRefString made;
    COutText out(made);
    if (host && host->GetImageValueText(call.Context()->pCallHandle, image, out) != 0 && !made.IsEmpty()) {
      return std::u16string(made.GetText(), static_cast<size_t>(made.GetLength()));
    }
  }
  std::u16string text;
  if (!GetMessageText(gModuleErrorSource, kOtMsgImageNotLoaded, text)) text.clear();
  return text;
}

std::u16string BuildFieldListText(const CTableControl& table) {
  std::u16string text;
  const int32_t count = const_cast<CTableControl&>(table).GetColumnCount();
  for (int32_t index = 0; index < count; ++index) {
    if (index > 0) text += kOtFieldSeparator;
    const CTableColumn* column = table.GetTableColumn(index);
    const char16_t* name = column ? column->GetName() : nullptr;
    if (name) text += name;
  }
  return text;
}

// Function 56: a value holding an image handle has no text here (310223, the null
// text); any other value its text.
int32_t ImageValueTextFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const auto* image = *static_cast<const CHostImageValue* const*>(arguments[0]);
  if (image && image->nImageHandle != 0) {
    call.SetError(errors::kErrImageFormatUnsupported);
    OtHandBackText(call, nullptr, kOtResultText79);
    return 0;
  }
  const std::u16string text = GetImageText(call, image);
  OtHandBackText(call, &text, kOtResultText79);
  return 0;
}

// Function 90: the text converted by the calling host's conversion; the null text
// without one or when it fails.
int32_t HostConvertedText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IVMCallHost* host = call.Host();
  IHostTextConverter* converter = host ? host->GetTextConverter() : nullptr;
  const char16_t* given = *static_cast<const char16_t* const*>(arguments[0]);
  CRefString converted;
  COutText out(converted);
  if (converter && converter->Convert(given ? given : u"", out, 0) != 0) {
    const std::u16string text =
        converted.IsEmpty() ? std::u16string() : std::u16string(converted.GetText(), size_t(converted.GetLength()));
    OtHandBackText(call, &text, kOtResultText82);
    return 0;
  }
  OtHandBackText(call, nullptr, kOtResultText82);
  return 0;
}

// Function 288: a table's or tree-view table's field list; another control is 310010
// (its name and type label) and the empty text.
int32_t TableFieldListText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  const bool fits = element && HasKindFlag(element->GetTypeCode(), kKindTable);
  const CTableControl* table = fits ? element->AsTable() : nullptr;
  std::u16string text;
  if (table) {
    text = BuildFieldListText(*table);
  } else {
    CListCall(call).RaiseTypedError(element, errors::kErrTableNotAccessible);
  }
  OtHandBackText(call, &text, kOtResultText79);
  return 0;
}

}  // namespace qz
