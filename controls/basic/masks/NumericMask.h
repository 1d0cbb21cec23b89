#pragma once
// Numeric and currency masks: a digit mask such as "999 999,99" with group and
// decimal positions, sign and currency places, percent, up to three sections
// (positive;negative;zero) each with an optional colour, the disk-size form, and the
// system masks built from the regional settings or the element's locale object.
// Stored values are plain number texts ("-1234.5"); Unformat turns a typed text back
// into one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/basic/masks/InputMask.h"

namespace qz {

// Option bits.
inline constexpr uint32_t kNumericSystemMask = 1;
inline constexpr uint32_t kNumericCurrencyPlacement = 2;
inline constexpr uint32_t kNumericFloating = 4;
inline constexpr uint32_t kNumericFloatingRange = 8;

// SetLocale flags given by the edit control.
inline constexpr uint32_t kLocaleFlagCurrencyLink = 1;
inline constexpr uint32_t kLocaleFlagCurrencyKind = 2;

// Colours.
inline constexpr uint32_t kNoColour = 0xFBADC0DE;
inline constexpr uint32_t kTransparentColour = 0xFFFFFFFF;

// The text written for a value too large for its mask.
inline constexpr std::u16string_view kOverflowText = u"+++++";
// The warning the owning control reports then.
// The message whose ';'-separated fields are the disk-size units.
inline constexpr int32_t kDiskUnitsMessage = 25202;

// Value types a mask suits (the language's type codes).
inline constexpr int32_t kValueTypeInt32 = 8;
inline constexpr int32_t kValueTypeInt64 = 9;
inline constexpr int32_t kValueTypeReal = 12;

// The colour of a name ("Rouge", "Red", "#RRGGBB", "transparent"), 0x00BBGGRR.
uint32_t ColourFromName(std::u16string_view name);
// Number texts multiplied or divided by 100 as texts.
std::u16string MultiplyTextBy100(std::u16string_view value);
std::u16string DivideTextBy100(std::u16string_view value);

class CNumericMask : public CInputMask {
 public:
  explicit CNumericMask(std::u16string_view maskText);

  bool IsFreeInput() const override { return m_sMaskText.empty(); }
  void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) override;
  void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) override;
  bool AcceptsSign() const override;
  void GetInputPattern(std::u16string& out) const override;
  CNumericMask* AsNumericMask() override { return this; }

  // Writes a value text under the mask; answers false when it did not fit (the out
  // text is then the overflow text).
  bool FormatNumber(std::u16string_view value, std::u16string& out) const;
  uint32_t GetColourForValue(std::u16string_view stored) const;
  void Unformat(std::u16string_view display, std::u16string& out) const;
  int32_t GetDecimalCount(bool range) const;
  int32_t GetValueType() const;

  const std::u16string& MaskText() const { return m_sMaskText; }
  uint32_t GetOptions() const { return m_nOptions; }
  char16_t GetThousandSeparator() const { return m_cThousand; }
  char16_t GetDecimalSeparator() const { return m_cDecimal; }
  const std::u16string& GetCurrencySymbol() const { return m_sCurrency; }
  // The symbol an edit's currency link gives (the name of its input currency), at
  // most kMaxCurrencySymbolChars characters; a later SetLocale with the link flag
  // keeps it.
  void SetCurrencySymbol(std::u16string_view symbol) { m_sCurrency.assign(symbol.substr(0, kMaxCurrencySymbolChars)); }

 private:
  struct CSection {
    std::u16string text;  // without its colour
    uint32_t colour = kNoColour;
  };
  void ResolveMaskName(std::u16string_view maskText);
  void BuildSystemMask(bool placement, bool money);
  std::u16string BuildDigitMask(int32_t integerDigits, int32_t decimals) const;
  std::u16string BuildNumberMaskFromLocale(int32_t decimals, int32_t negativeFormat) const;
  std::u16string BuildCurrencyMaskFromLocale(const CLocaleCurrencySettings& currency) const;
  void SetMaskText(std::u16string text);
  size_t GetSection(std::u16string_view value) const;
  bool IsNegative(std::u16string_view value) const;
  void FormatDiskSize(std::u16string_view value, std::u16string& out) const;
  char16_t DecimalOut() const;
  char16_t ThousandOut() const;

  std::u16string m_sMaskText;
  char16_t m_cThousand;
  char16_t m_cDecimal;
  std::u16string m_sCurrency;
  uint32_t m_nOptions = 0;
  int32_t m_nIntegerDigits = -1;
  CNumericOverrides m_overrides;
  // The mask text read once: its sections and what the writing asks of them.
  std::vector<CSection> m_sections;
  bool m_bParenNegative = false;
  bool m_bPercent = false;
};

}  // namespace qz
