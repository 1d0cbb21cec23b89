// Arbitrary mask texts and posted texts through every date, time, duration and
// relative-duration mask: each text is written as a stored value and read back as a
// typed one, and the mask text also serves as a host-supplied caption. Nothing may
// crash, hang or read outside its texts.
//
// Input: a selector byte (bits 0-1 storage form, bit 2 a locale object, bits 3-4
// code page, bit 5 the XP insert numbering), then the mask text up to the first 0x00
// byte, then the posted text. Bytes stand for Latin-1 characters; 0xF0 to 0xFF stand
// for characters outside code page 1252.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/basic/masks/DateTimeMask.h"
#include "controls/basic/masks/DurationMask.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/basic/masks/RelativeDurationMask.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/core/SystemVersion.h"
#include "foundation/time/Clock.h"
#include "foundation/time/Duration.h"

namespace masks_fuzz {

using namespace qz;

class CFuzzClock final : public IClock {
 public:
  void GetLocalTime(CSystemTime& now) override { now = {2024, 2, 4, 29, 13, 45, 30, 250}; }
  void GetUtcTime(CSystemTime& now) override { now = {2024, 2, 4, 29, 12, 45, 30, 250}; }
  bool GetTimeZoneInfo(CTimeZoneInfo&) override { return false; }
  uint32_t GetTickCount() override { return 0; }
};

// A locale whose texts are the fuzzer's: the mask text is every caption, the short
// date and time masks and the duration mask; the posted text the name lists.
class CFuzzLocale final : public IHostLocale {
 public:
  std::u16string mask;
  std::u16string posted;
  int32_t AddRef() override { return 2; }
  int32_t Release() override { return 1; }
  int32_t GetVersion() override { return 7; }
  bool GetDateSettings(CLocaleDateSettings& out) override {
    out = {mask.c_str(), posted.c_str(), posted.c_str()};
    return true;
  }
  bool GetTimeSettings(CLocaleTimeSettings& out) override {
    out = {mask.c_str(), posted.c_str(), nullptr};
    return true;
  }
  bool GetNumberSettings(CLocaleNumberSettings&) override { return false; }
  bool GetCurrencySettings(CLocaleCurrencySettings&) override { return false; }
  const char16_t* GetDurationMask() override { return mask.c_str(); }
  const char16_t* GetRelativeCaption(int32_t) override { return mask.c_str(); }
  const char16_t* GetDiskUnits() override { return nullptr; }
  bool DateNamesFollowSystem() override { return false; }
  bool TimeFollowsSystem() override { return false; }
  bool NumbersFollowSystem() override { return false; }
  bool CurrencyFollowsSystem() override { return false; }
  bool UsesNarrowGroupSpace() override { return false; }
  int32_t GetProfileSetting(const char16_t*, const char16_t*, char16_t* buffer, int32_t capacity) override {
    // Answers more than it writes, as a careless host might.
    size_t n = 0;
    for (; n < mask.size() && n + 1 < static_cast<size_t>(capacity); ++n) buffer[n] = mask[n];
    buffer[n] = 0;
    return static_cast<int32_t>(mask.size());
  }
  int32_t GetSystemDateName(int32_t, int32_t, char16_t*, int32_t) override { return 0; }
};

std::u16string Widen(const uint8_t* data, size_t size) {
  std::u16string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    out.push_back(b >= 0xF0 ? static_cast<char16_t>(0x4E00 + (b - 0xF0)) : static_cast<char16_t>(b));
  }
  return out;
}

const char16_t* const kStorage[] = {nullptr, u"AAAAMMJJHHmmSS", u"YYYYMMDDHHmmSSCCC", u"HHMMSSCCC"};
const int32_t kCodePages[] = {1252, 936, 1256, 950};

}  // namespace masks_fuzz

extern "C" int QzFuzz_masks(const uint8_t* data, size_t size) {
  using namespace masks_fuzz;
  static CFuzzClock clock;
  CScopedService<IClock*> clockScope(ModuleServices().foundation.clock, &clock);
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  size_t split = 1;
  while (split < size && data[split] != 0) ++split;
  const std::u16string maskText = Widen(data + 1, split - 1);
  const std::u16string posted = split < size ? Widen(data + split + 1, size - split - 1) : std::u16string();
  const char16_t* storage = kStorage[selector & 3];
  const int32_t codePage = kCodePages[(selector >> 3) & 3];
  CScopedService<uint32_t> version(ModuleServices().foundation.windowsVersion,
                                   (selector & 0x20) ? PackWindowsVersion(5, 1) : PackWindowsVersion(10, 0));
  CFuzzLocale locale;
  locale.mask = maskText;
  locale.posted = posted;
  IHostLocale* useLocale = (selector & 4) ? &locale : nullptr;
  // The computer's settings are the fuzzer's too (read afresh for every input).
  ResetRegionalSettingsForTesting();
  const CScopedService<IHostLocale*> system(ModuleServices().masks.systemLocale,
                                            (selector & 0x80) ? &locale : nullptr);
  std::u16string out;

  for (bool isDate : {true, false}) {
    CDateTimeMask mask(maskText, isDate, storage);
    if (useLocale) mask.SetLocale(useLocale, 0, codePage);
    mask.FormatValue(posted, out, nullptr);
    mask.FormatValueWithFlags(posted, out, kFormatSystemAbbreviation);
    mask.ParseDisplayText(posted, out);
    mask.ParseDisplayText(out, out);
  }
  CDurationMask duration(maskText, (selector & 0x40) ? std::u16string_view(maskText) : std::u16string_view());
  if (useLocale) duration.SetLocale(useLocale, 0, codePage);
  duration.FormatValue(posted, out, nullptr);
  CDurationMask::ParseDisplayText(posted, out);
  CDuration parsed;
  CDurationMask::ReadStoredValue(maskText, posted, parsed);
  CDurationMask::Format(maskText, parsed, out);
  uint32_t ms = 0;
  (void)ParseTimeOfDay(posted, ms);

  CRelativeDurationMask relative(maskText, storage);
  if (useLocale) relative.SetLocale(useLocale, 0, codePage);
  relative.FormatValue(posted, out, nullptr);
  return 0;
}
