#pragma once
// The font description that the painter service and the system's font layer take:
// the 92-byte LOGFONTW record (face names in UTF-16), and MulDiv, the scaling with
// rounding that every size conversion of the fonts uses.
#include <cstddef>
#include <cstdint>

namespace qz {

inline constexpr int32_t kFaceNameSize = 32;  // characters, with the terminating zero

struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[kFaceNameSize];
};
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

inline constexpr int32_t kFontWeightNormal = 400;
inline constexpr int32_t kFontWeightBold = 700;
// Family classes: the high four bits of the pitch-and-family byte.
inline constexpr uint8_t kFamilyRoman = 0x10;
inline constexpr uint8_t kFamilySwiss = 0x20;
inline constexpr uint8_t kFamilyModern = 0x30;

// number × numerator / denominator computed in 64 bits, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Copies a face name into a face field: at most kFaceNameSize - 1 characters, always
// terminated, the rest of the field zeroed.
void SetFaceName(LOGFONTW& font, const char16_t* face, int32_t length = -1);
// Length of the face field's text (it may lack its terminator).
int32_t FaceNameLength(const LOGFONTW& font);

}  // namespace qz
