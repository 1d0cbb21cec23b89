/*
 * Provides the rounding scale function and the bounded face-name handling that the other font code
 * builds on.
 */
#include "drawing/fonts/LogFont.h"

#include <cstring>
#include <limits>

namespace qz {

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(number) * numerator;
  int64_t magnitude = product < 0 ? -product : product;
  const int64_t divisor = denominator < 0 ? -int64_t(denominator) : int64_t(denominator);
  // Adding half the divisor to the unsigned magnitude rounds halves away from zero for both signs:
  // 96 × 10 / 72 is (960 + 36) / 72 = 13.
  magnitude = (magnitude + divisor / 2) / divisor;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min()) return -1;
  return int32_t(result);
}

void SetFaceName(LOGFONTW& font, const char16_t* face, int32_t length) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  if (!face) return;
  // A negative length means up to the terminator; the last character is left zero.
  for (int32_t i = 0; i < kFaceNameSize - 1 && (length < 0 || i < length) && face[i] != 0; ++i) {
    font.lfFaceName[i] = face[i];
  }
}

int32_t FaceNameLength(const LOGFONTW& font) {
  int32_t n = 0;
  while (n < kFaceNameSize && font.lfFaceName[n] != 0) ++n;
  return n;
}

}  // namespace qz
