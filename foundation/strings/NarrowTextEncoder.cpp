/*
 * Converts wide text to narrow bytes in the encoding fixed at construction.
 */
#include "foundation/strings/NarrowTextEncoder.h"

#include <new>

#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {

void CNarrowTextEncoder::Convert(const char16_t* text, int32_t n, CRefBuffer& out, int32_t& length) {
  out.Empty();
  length = 0;
  if (text == nullptr) return;
  // Any negative n, not just -1, means zero-terminated.
  if (n < 0) {
    n = 0;
    while (text[n] != 0) ++n;
  }
  if (n == 0) return;
  const int32_t code = out.SetFromWide(text, n, 0, m_bUseUtf8 ? kCodePageUtf8 : kCodePage1252);
  // Only code 100 throws; other codes fall through to the length.
  if (code == 100) throw std::bad_alloc();
  length = out.GetLength();
}

}  // namespace qz
