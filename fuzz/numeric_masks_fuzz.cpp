// Arbitrary mask texts and values through the numeric and predefined masks: the value
// is formatted, its colour asked for, the display text unformatted and formatted
// again, and every predefined mask number rewrites the value. Nothing may crash or
// read outside its texts.
//
// Input: a selector byte (bit 0 a locale object, bits 1-2 the SetLocale flags, bit 3
// overridden separators), a predefined-mask number byte, then the mask text up to
// the first 0x00 byte, then the value. Bytes stand for Latin-1 characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/framework/element/HostLocale.h"
#include "controls/basic/masks/NumericMask.h"
#include "controls/basic/masks/PredefinedMask.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace numeric_masks_fuzz {

using namespace qz;

// A locale whose settings come from the input.
class CFuzzLocale final : public IHostLocale {
 public:
  std::u16string text;
  uint8_t byte = 0;
  int32_t AddRef() override { return 2; }
  int32_t Release() override { return 1; }
  int32_t GetVersion() override { return 7; }
  bool GetDateSettings(CLocaleDateSettings&) override { return false; }
  bool GetTimeSettings(CLocaleTimeSettings&) override { return false; }
  bool GetNumberSettings(CLocaleNumberSettings& out) override {
    out = {static_cast<int32_t>(byte) - 100, static_cast<char16_t>(byte & 1 ? 0 : ' '), u'.', byte % 7};
    return true;
  }
  bool GetCurrencySettings(CLocaleCurrencySettings& out) override {
    out = {text.c_str(), 1000000 - byte, u',', u'.', byte % 5, byte % 19};
    return true;
  }
  const char16_t* GetDurationMask() override { return nullptr; }
  const char16_t* GetRelativeCaption(int32_t) override { return nullptr; }
  const char16_t* GetDiskUnits() override { return text.c_str(); }
  bool DateNamesFollowSystem() override { return false; }
  bool TimeFollowsSystem() override { return false; }
  bool NumbersFollowSystem() override { return byte & 2; }
  bool CurrencyFollowsSystem() override { return byte & 4; }
  bool UsesNarrowGroupSpace() override { return byte & 8; }
  int32_t GetProfileSetting(const char16_t*, const char16_t*, char16_t* buffer, int32_t capacity) override {
    size_t n = 0;
    for (; n < text.size() && n + 1 < static_cast<size_t>(capacity); ++n) buffer[n] = text[n];
    buffer[n] = 0;
    return static_cast<int32_t>(n);
  }
  int32_t GetSystemDateName(int32_t, int32_t, char16_t*, int32_t) override { return 0; }
};

std::u16string Widen(const uint8_t* data, size_t size) { return std::u16string(data, data + size); }

}  // namespace numeric_masks_fuzz

extern "C" int QzFuzz_numeric_masks(const uint8_t* data, size_t size) {
  using namespace numeric_masks_fuzz;
  if (size < 2) return 0;
  const uint8_t selector = data[0];
  const int32_t number = data[1];
  size_t split = 2;
  while (split < size && data[split] != 0) ++split;
  const std::u16string maskText = Widen(data + 2, split - 2);
  const std::u16string value = split < size ? Widen(data + split + 1, size - split - 1) : std::u16string();
  CFuzzLocale locale;
  locale.text = value;
  locale.byte = static_cast<uint8_t>(value.empty() ? 0 : value[0]);
  ResetRegionalSettingsForTesting();
  CControlServices::CMasks& services = ControlServices().masks;
  const CScopedService<IHostLocale*> system(ModuleServices().masks.systemLocale, (selector & 16) ? &locale : nullptr);
  const CScopedService<std::shared_ptr<const CNumericOverrides>> overrides(services.numericOverrides, nullptr);
  if (selector & 8) {
    OverrideNumericSeparator(services.numericOverrides, kOverrideDecimal, maskText);
    OverrideNumericSeparator(services.numericOverrides, kOverrideThousand, value);
    OverrideNumericSeparator(services.numericOverrides, kOverrideCurrency, value);
  }
  std::u16string out;
  std::u16string back;
  {
    CNumericMask mask(maskText);
    if (selector & 1) mask.SetLocale(&locale, (selector >> 1) & 3, 1252);
    mask.FormatValue(value, out, nullptr);
    (void)mask.GetColourForValue(value);
    mask.Unformat(out, back);
    mask.FormatValue(back, out, nullptr);
    mask.Unformat(value, back);
    mask.GetInputPattern(out);
    (void)mask.GetValueType();
    (void)mask.GetDecimalCount(true);
    (void)ColourFromName(maskText);
    (void)MultiplyTextBy100(value);
    (void)DivideTextBy100(value);
  }
  {
    CPredefinedMask predefined(number);
    predefined.FormatValue(value, out, nullptr);
  }
  return 0;
}
