/*
 * Reads and writes an element's font one property at a time, on top of the element's whole-font
 * GetFont and SetFont. A single-property write fetches the current font, changes one part and
 * stores everything back, so the other parts survive. A size lives either as a text or as a height
 * in the font record, and the text wins when read. Unknown property numbers throw in both
 * directions.
 */
#include "controls/framework/element/FontProperties.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "drawing/fonts/FontValue.h"
#include "drawing/fonts/LogFont.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr int32_t kPropBold = 47;
constexpr int32_t kPropItalic = 48;
constexpr int32_t kPropFace = 49;
constexpr int32_t kPropUnderline = 50;
constexpr int32_t kWeightFloor = 100;
constexpr int32_t kWeightCeiling = 900;

const char16_t* TextOrNull(const CRefString& text) { return text.IsEmpty() ? nullptr : text.GetText(); }

std::u16string FaceName(const LOGFONTW& font) {
  // The search stops at the array's size, so a name that fills it without a terminator is still
  // read within bounds.
  const char16_t* end = std::find(font.lfFaceName, font.lfFaceName + kFaceNameSize, u'\0');
  return std::u16string(font.lfFaceName, end);
}

}  // namespace

int32_t FontHeightFromPoints(double points) {
  const double height = std::fabs(points * 4.0 / 3.0);
  // Written as a negated comparison so that NaN also lands here instead of reaching the integer
  // cast.
  if (!(height < 2147483647.0)) return points < 0 ? INT32_MAX : -INT32_MAX;
  double whole = std::floor(height);
  // An exact half rounds toward zero: 10 points give 13.33 and so -13, while 3.375 points give 4.5
  // and so -4. Negative points give a positive height.
  if (height - whole > 0.5) whole += 1;
  const auto rounded = static_cast<int32_t>(whole);
  return points < 0 ? rounded : -rounded;
}

void SetFontProperty(CElement& element, int32_t property, const CValue& value) {
  if (property == kPropFont) {
    void* record = nullptr;
    // A value that is not a font, or holds no record, leaves the element unchanged without an
    // error.
    if (value.GetTypeCode() != kFontValueType || const_cast<CValue&>(value).GetCountedRecord(record) != kValueDone ||
        !record) {
      return;
    }
    const auto* font = static_cast<const CFontValue*>(record);
    LOGFONTW logFont;
    font->ToLogFont(logFont);
    element.SetFont(logFont, nullptr, nullptr, CFontValue::ColourToElement(font->nColour));
    return;
  }
  LOGFONTW font{};
  CRefString size;
  CRefString face;
  element.GetFont(font, &size, &face);
  switch (property) {
    case kPropBold: {
      const int32_t weight = ValueToInteger(&element, true, value);
      // 0 and 1 act as off and on; other numbers are weights held to 100 to 900, so 50 becomes 100
      // and 1200 becomes 900.
      font.lfWeight = weight == 0   ? kFontWeightNormal
                      : weight == 1 ? kFontWeightBold
                                    : std::clamp(weight, kWeightFloor, kWeightCeiling);
      break;
    }
    case kPropItalic: font.lfItalic = value.GetAsBoolean(0) ? 1 : 0; break;
    case kPropFace: {
      CValue copy(value);
      SetFaceName(font, copy.GetTextPtr());
      // The face text is read back from the record, so both carry the same name.
      face.AssignText(FaceName(font).c_str());
      break;
    }
    case kPropUnderline: font.lfUnderline = value.GetAsBoolean(0) ? 1 : 0; break;
    case kPropFontSize:
      if (CValue::IsTextType(value.GetTypeCode())) {
        CValue copy(value);
        size.AssignText(copy.GetTextPtr());
      } else {
        font.lfHeight = FontHeightFromPoints(value.GetDouble(0));
        // Without this, the earlier size text would go back to SetFont beside the new height.
        size.Empty();
      }
      break;
    default: throw CXPropNomImplemente();
  }
  element.SetFont(font, TextOrNull(size), TextOrNull(face), CElement::kNoColour);
}

void GetFontProperty(CElement& element, int32_t property, CValue& result) {
  LOGFONTW font{};
  CRefString size;
  element.GetFont(font, &size, nullptr);
  switch (property) {
    case kPropFont: {
      CFontValue* record = CFontValue::Create();
      record->FromLogFont(font);
      uint32_t colour = CElement::kNoColour;
      element.GetTextColour(colour);
      record->nColour = CFontValue::ColourFromElement(colour);
      RequireRefOk(result.SetCountedRecord(record));
      return;
    }
    case kPropBold:
      // The two standard weights read as a boolean; others, such as 600, keep their number.
      if (font.lfWeight == kFontWeightNormal || font.lfWeight == kFontWeightBold) {
        result.SetBoolean(font.lfWeight == kFontWeightBold);
      } else {
        result.SetInt(font.lfWeight);
      }
      return;
    case kPropItalic: result.SetBoolean(font.lfItalic != 0); return;
    case kPropFace: RequireRefOk(result.SetText(FaceName(font).c_str())); return;
    case kPropUnderline: result.SetBoolean(font.lfUnderline != 0); return;
    case kPropFontSize:
      if (!size.IsEmpty()) {
        RequireRefOk(result.SetString(size));
      } else {
        // Whole-pixel heights can lose the exact size: 12 points are stored as -16 and read as 12,
        // but 10 are stored as -13 and read as 9.75.
        result.SetDouble(font.lfHeight * 72.0 / -96.0);
      }
      return;
    default: throw CXPropNomImplemente();
  }
}

}  // namespace qz
