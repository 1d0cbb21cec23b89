// Text comparison with option flags (see TextComparer.h).
#include "foundation/values/TextComparer.h"

#include <string>

#include "foundation/values/EscFormatting.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

bool HasEsc(const char16_t* text) {
  for (; *text != 0; ++text) {
    if (*text == kEsc) return true;
  }
  return false;
}

// The plain text of an ESC-formatted text, through UTF-8.
std::u16string PlainText(const char16_t* text) {
  CRefBuffer plain;
  StripEscFormatting(text, true, kEscPlainText, plain);
  return WideFromUtf8Text(std::string_view(plain.GetText(), static_cast<size_t>(plain.GetLength())));
}

int32_t MeasuredLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// Bits 1 and 2 trade places, bit 29 becomes bit 3, bit 0 becomes bit 4 and bit 31 stays; other
// bits are dropped. A word of 3 gives 0x14.
uint32_t CTextComparer::OptionsOfWord(int32_t optionWord) {
  // (bit of the option word, option flag it gives)
  static constexpr struct {
    uint32_t word;
    uint32_t option;
  } kMapping[] = {
      {1u << 1, 1u << 2}, {1u << 2, 1u << 1}, {1u << 29, 1u << 3}, {1u << 0, 1u << 4}, {1u << 31, 1u << 31},
  };
  const auto word = static_cast<uint32_t>(optionWord);
  uint32_t options = 0;
  for (const auto& entry : kMapping) {
    if ((word & entry.word) != 0) options |= entry.option;
  }
  return options;
}

int32_t CTextComparer::Compare(const char16_t* a, const char16_t* b, int32_t count, uint8_t flag,
                               int32_t optionWord) const {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  uint32_t options =
      m_nOptions == kOptionsPerCall ? OptionsOfWord(optionWord) : static_cast<uint32_t>(m_nOptions);
  // Both texts are stripped even when just one holds an ESC, and count then applies to the plain
  // text, not to the coded one. The nested comparer is built without kIgnoreEscFormatting, so the
  // call goes one level deep. Per-call options do not reach this branch.
  if (m_nOptions != kOptionsPerCall && (options & kIgnoreEscFormatting) != 0 && (HasEsc(a) || HasEsc(b))) {
    const std::u16string plainA = PlainText(a);
    const std::u16string plainB = PlainText(b);
    const CTextComparer plain(static_cast<int32_t>(options & ~static_cast<uint32_t>(kIgnoreEscFormatting)));
    return plain.Compare(plainA.c_str(), plainB.c_str(), count, flag, optionWord);
  }
  if ((options & kCmpLocale) != 0 && flag == 0) options |= kCmpHandOn;
  int32_t lengthA = MeasuredLength(a);
  int32_t lengthB = MeasuredLength(b);
  // A negative count keeps the whole texts, and one beyond a length leaves that length alone:
  // count 3 on "abcde" and "ab" compares "abc" with "ab".
  if (count >= 0 && count < lengthA) lengthA = count;
  if (count >= 0 && count < lengthB) lengthB = count;
  const int32_t result = CompareWithOptions(a, lengthA, b, lengthB, options);
  // Callers get only the sign, whatever size the result has.
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace qz
