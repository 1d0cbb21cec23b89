#include "controls/ControlServices.h"
#include "controls/basic/masks/InputMask.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace qz {

CInputMask::~CInputMask() {
  if (m_pLocale) m_pLocale->Release();
}

void CInputMask::SetRange(const CValue* lower, const CValue* upper) {
  (void)lower;
  (void)upper;
}

void CInputMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  (void)flags;
  m_nCodePage = codePage;
  // Referenced before the old one is released, so setting the same object again
  // keeps exactly one reference.
  if (locale) locale->AddRef();
  if (m_pLocale) m_pLocale->Release();
  m_pLocale = locale;
}

std::u16string_view BoundedLocaleText(const char16_t* text) {
  if (!text) return {};
  size_t n = 0;
  while (n < static_cast<size_t>(kMaxLocaleTextChars) && text[n] != 0) ++n;
  return {text, n};
}

namespace {

constexpr std::array<const char16_t*, kRegionalSettingCount> kRegionalKeys = {
    u"iCurrDigits", u"iCurrency", u"iDigits", u"sCurrency", u"sDecimal",
    u"sShortDate",  u"sThousand", u"sTimeFormat", u"iNegCurr"};

// The host calls from several threads: one lock guards the cache.
struct CRegionalState {
  std::mutex lock;
  std::array<std::u16string, kRegionalSettingCount> cached;
  std::array<bool, kRegionalSettingCount> isCached{};
};

CRegionalState& State() {
  static CRegionalState* state = new CRegionalState;  // lives to the end of the process
  return *state;
}

}  // namespace

IHostLocale* AcquireSystemLocale() {
  IHostLocale* locale = ModuleServices().masks.systemLocale.load();
  if (locale) locale->AddRef();
  return locale;
}

void GetRegionalSetting(int32_t index, std::u16string_view defaultText, std::u16string& out) {
  if (index < 0 || index >= kRegionalSettingCount) {
    out.assign(defaultText);
    return;
  }
  CRegionalState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.isCached[index]) {
      out = s.cached[index];
      return;
    }
  }
  // A buffer of 16 characters: at most 15 are read, the default text included.
  std::array<char16_t, kRegionalSettingMaxChars + 1> buffer{};
  const size_t defaultChars = std::min(defaultText.size(), static_cast<size_t>(kRegionalSettingMaxChars));
  std::u16string defaultCopy(defaultText.substr(0, defaultChars));
  size_t length = 0;
  if (IHostLocale* system = AcquireSystemLocale()) {
    const int32_t n = system->GetProfileSetting(kRegionalKeys[index], defaultCopy.c_str(), buffer.data(),
                                                static_cast<int32_t>(buffer.size()));
    system->Release();
    length = n < 0 ? 0 : std::min(static_cast<size_t>(n), static_cast<size_t>(kRegionalSettingMaxChars));
    buffer[length] = 0;
    // A host that answers more than it wrote is read up to its zero only.
    size_t real = 0;
    while (real < length && buffer[real] != 0) ++real;
    length = real;
  } else {
    std::copy(defaultCopy.begin(), defaultCopy.end(), buffer.begin());
    length = defaultCopy.size();
  }
  out.assign(buffer.data(), length);
  if (length == 0) return;  // an empty answer is read again next time
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.isCached[index]) {
    s.cached[index] = out;
    s.isCached[index] = true;
  } else {
    out = s.cached[index];  // another thread cached it first: one answer for all
  }
}

void ResetRegionalSettingsForTesting() {
  CRegionalState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (int32_t i = 0; i < kRegionalSettingCount; ++i) {
    s.cached[i].clear();
    s.isCached[i] = false;
  }
}

void OverrideNumericSeparator(NumericOverridesField& overrides, int32_t kind, std::u16string_view text) {
  if (kind != kOverrideDecimal && kind != kOverrideThousand && kind != kOverrideCurrency) return;
  // A new copy replaces the old one only if no other caller replaced it meanwhile:
  // concurrent overrides of different kinds all stay.
  std::shared_ptr<const CNumericOverrides> current = overrides.load();
  std::shared_ptr<const CNumericOverrides> next;
  do {
    auto changed = std::make_shared<CNumericOverrides>(current ? *current : CNumericOverrides{});
    switch (kind) {
      case kOverrideDecimal:
        changed->cDecimal = text.empty() ? u'\0' : text[0];
        changed->bDecimalSet = true;
        break;
      case kOverrideThousand:
        changed->cThousand = text.empty() ? u'\0' : text[0];
        changed->bThousandSet = true;
        break;
      default:
        changed->sCurrency.assign(text.substr(0, kMaxCurrencySymbolChars));
        changed->bCurrencySet = true;
        break;
    }
    next = std::move(changed);
  } while (!overrides.compare_exchange_weak(current, next));
}

CNumericOverrides GetNumericOverrides() {
  const std::shared_ptr<const CNumericOverrides> overrides = ControlServices().masks.numericOverrides.load();
  return overrides ? *overrides : CNumericOverrides{};
}

}  // namespace qz
