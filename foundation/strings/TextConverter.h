#pragma once
// CTextConverter: a conversion result kept on the stack. Results that fit the
// inline storage (252 bytes of narrow text, 254 characters of wide text, the
// terminator included) stay there; longer ones go to a CRefBuffer / CRefString.
// Each conversion answers 0, or 105 when the input cannot be converted (an
// unknown code page); an empty input gives an empty result.
#include <cstdint>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CTextConverter {
 public:
  static constexpr int32_t kNarrowInline = 252;
  static constexpr int32_t kWideInline = 254;

  CTextConverter() = default;
  CTextConverter(const CTextConverter&) = delete;
  CTextConverter& operator=(const CTextConverter&) = delete;

  // A wide text of n characters (-1: zero-terminated) into a narrow text in the
  // code page (65001 = UTF-8).
  [[nodiscard]] int32_t FromWide(const char16_t* text, int32_t n, uint32_t codePage);
  // A zero-terminated narrow text in the code page into a wide text.
  [[nodiscard]] int32_t FromNarrow(const char* text, uint32_t codePage);
  // A zero-terminated narrow text in the code page into UTF-8.
  int32_t NarrowToUtf8(const char* text, uint32_t codePage);
  // A copy of a zero-terminated narrow text.
  [[nodiscard]] int32_t CopyNarrow(const char* text);

  // The narrow result (zero-terminated, never null) and its length in bytes.
  const char* Narrow() const;
  int32_t NarrowLength() const { return m_narrowLength; }
  // The wide result (zero-terminated, never null) and its length in characters.
  const char16_t* Wide() const;
  int32_t WideLength() const { return m_wideLength; }

 private:
  [[nodiscard]] int32_t SetNarrow(const char* bytes, size_t n);
  [[nodiscard]] int32_t SetWide(const char16_t* text, size_t n);

  char m_narrowInline[kNarrowInline] = {};
  char16_t m_wideInline[kWideInline] = {};
  CRefBuffer m_narrow;  // used when the narrow result does not fit inline
  CRefString m_wide;    // used when the wide result does not fit inline
  int32_t m_narrowLength = 0;
  int32_t m_wideLength = 0;
};

}  // namespace qz
