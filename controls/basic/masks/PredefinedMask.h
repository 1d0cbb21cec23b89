#pragma once
// Predefined masks, chosen by number: most rewrite the stored text with a regular
// expression and a replacement format ("%1".."%9" groups, "%A1"/"%a1" a group in upper
// or lower case); four lay the value's digits out in a fixed pattern (digit pairs,
// telephone layouts); 78 to 81 mark identifier values; other numbers leave the text as
// typed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/basic/masks/InputMask.h"
#include "foundation/regex/Regex.h"

namespace qz {

class CPredefinedMask : public CInputMask {
 public:
  explicit CPredefinedMask(int32_t number);

  bool IsFreeInput() const override;
  void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) override;
  int32_t GetPredefinedNumber() const override { return m_nNumber; }
  bool IsDigitLayoutMask() const override;
  void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) override;

  bool HasPattern() const { return m_regex.m_bCompiled != 0; }
  const std::u16string& GetReplacement() const { return m_sReplacement; }

  // The digits in pairs separated by '.' (mask 21).
  static void FormatDigitPairs(std::u16string_view stored, std::u16string& out);
  // The telephone layouts (masks 75 to 77).
  static std::u16string_view GetPhoneLayout(int32_t number, std::u16string_view stored);
  static void FormatPhoneLayout(int32_t number, std::u16string_view stored, std::u16string& out);

 private:
  int32_t m_nNumber;
  CRegex m_regex;
  std::u16string m_sReplacement;
};

std::unique_ptr<CPredefinedMask> CreatePredefinedMask(int32_t number);

}  // namespace qz
