#pragma once
// A text comparison with a fixed set of option flags, or with options derived
// from the option word of each call.
#include <cstdint>

namespace qz {

class CTextComparer {
 public:
  // The options come from each call.
  static constexpr int32_t kOptionsPerCall = -1;
  // The texts are compared without their ESC formatting (list item texts).
  static constexpr int32_t kIgnoreEscFormatting = 0x1000000;

  explicit CTextComparer(int32_t options = kOptionsPerCall) : m_nOptions(options) {}

  // Compares the first `count` characters of each text (the whole texts when
  // count is negative or beyond the length) with CompareWithOptions. The flag
  // byte 0 hands a locale comparison on (option 0x80000000). Answers -1, 0, 1.
  // Null texts count as empty.
  int32_t Compare(const char16_t* a, const char16_t* b, int32_t count, uint8_t flag, int32_t optionWord) const;

  // The CompareWithOptions flags of a per-call option word.
  static uint32_t OptionsOfWord(int32_t optionWord);

  int32_t m_nOptions;
};

}  // namespace qz
