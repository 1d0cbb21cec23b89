/*
 * Converts fonts between a LOGFONTW and the reference-counted record that the language runtime
 * holds. The runtime destroys or releases a record through the operations table that the
 * constructor installs, so every new record carries a valid pointer to it. Colour travels
 * separately through the two static functions, since a LOGFONTW has none.
 */
#include "drawing/fonts/FontValue.h"

#include <atomic>
#include <cstring>
#include <type_traits>

#include "foundation/values/Colour.h"

namespace qz {
namespace {

void DestroyFontValue(void* record) { delete static_cast<CFontValue*>(record); }

void ReleaseFontValue(void* record) {
  auto* value = static_cast<CFontValue*>(record);
  if (!value) return;
  // The result is the count before the decrement, so 1 means the last reference. A record fresh
  // from Create has count 0, and releasing it deletes it as well.
  if (std::atomic_ref<int32_t>(value->nRefCount).fetch_sub(1) <= 1) delete value;
}

constexpr CFontValueOps kFontValueOps = {&DestroyFontValue, &ReleaseFontValue};

}  // namespace

static_assert(std::is_standard_layout_v<CFontValue>);

CFontValue::CFontValue()
    : pOps(&kFontValueOps),
      nRefCount(0),
      szFace{u'A', u'r', u'i', u'a', u'l'},
      nStyle(kFontStyleNew),
      nSize(12),
      nAngle(0),
      nColour(kFontValueColourNotSet),
      nRecordSize(int32_t(sizeof(CFontValue))),
      nCharSet(1),
      anReserved{} {}

CFontValue* CFontValue::Create() { return new CFontValue(); }

void CFontValue::ToLogFont(LOGFONTW& out) const {
  std::memset(&out, 0, sizeof out);
  out.lfHeight = -MulDiv(nSize, 96, 72);
  out.lfWidth = 0;
  // Degrees to tenths of a degree, multiplied in 64 bits to avoid signed overflow.
  out.lfEscapement = out.lfOrientation = int32_t(int64_t(nAngle) * 10);
  out.lfWeight = (nStyle & kFontStyleBold) ? kFontWeightBold : kFontWeightNormal;
  out.lfItalic = (nStyle & kFontStyleItalic) ? 1 : 0;
  out.lfUnderline = (nStyle & kFontStyleUnderline) ? 1 : 0;
  out.lfStrikeOut = (nStyle & kFontStyleStrikeOut) ? 1 : 0;
  out.lfCharSet = uint8_t(nCharSet & 0xFF);
  SetFaceName(out, szFace, kFaceNameSize);
}

void CFontValue::FromLogFont(const LOGFONTW& font) {
  std::memcpy(szFace, font.lfFaceName, sizeof szFace);
  // A face that fills the source field loses its last character here to keep the record
  // terminated.
  szFace[kFaceNameSize - 1] = 0;
  // Starts from zero, so kFontStyleNew disappears once a record has been filled from a font.
  uint32_t style = 0;
  if (font.lfUnderline) style |= kFontStyleUnderline;
  if (font.lfStrikeOut) style |= kFontStyleStrikeOut;
  if (font.lfItalic) style |= kFontStyleItalic;
  if (font.lfWeight >= kFontWeightBold) style |= kFontStyleBold;
  nStyle = style;
  // Rounded to whole points: -16 gives 12, and -13 gives 9.75, so 10.
  nSize = -MulDiv(font.lfHeight, 72, 96);
  nCharSet = (nCharSet & ~0xFFu) | font.lfCharSet;
  // Whole degrees only: 455 tenths become 45.
  nAngle = font.lfOrientation / 10;
}

int32_t CFontValue::ColourFromElement(uint32_t textColour) {
  if (textColour == kColourUnset) return kFontValueColourNotSet;
  if (textColour == kColourTransparent || textColour == kColourNone || textColour == kColourTransparentAlt)
    return kFontValueNoColour;
  return int32_t(textColour > 0xFFFFFFu ? 0xFFFFFFu : textColour);
}

uint32_t CFontValue::ColourToElement(int32_t colour) {
  return colour == kFontValueColourNotSet ? kColourUnset : uint32_t(colour);
}

}  // namespace qz
