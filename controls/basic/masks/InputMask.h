#pragma once
// The base of every input mask: a mask turns the stored text of a value (the digit
// texts a control keeps) into the text the browser shows and reads typed texts back.
// Beside it live the module-wide defaults every mask reads: the regional settings of
// the computer's locale object (cached per key for the life of the process) and the
// three numeric overrides, both kept in the module's services.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/framework/element/HostLocale.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz {

class CElement;
class CValue;
class CDateTimeMask;
class CNumericMask;

inline constexpr int32_t kDefaultMaskCodePage = 1252;

class CInputMask {
 public:
  CInputMask() = default;
  CInputMask(const CInputMask&) = delete;
  CInputMask& operator=(const CInputMask&) = delete;

  // Slot 1: releases the locale object.
  virtual ~CInputMask();
  // Slot 2: true when the mask leaves the text as typed.
  virtual bool IsFreeInput() const { return false; }
  // Slot 3: the display form of a stored value text.
  virtual void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) = 0;
  // Slot 4: bounds of the accepted values (the caller keeps both values).
  virtual void SetRange(const CValue* lower, const CValue* upper);
  // Slot 5: the predefined-mask number.
  virtual int32_t GetPredefinedNumber() const { return 0; }
  // Slot 6: true for the masks that rebuild the text from its digits.
  virtual bool IsDigitLayoutMask() const { return false; }
  // Slot 7: keeps the code page and a reference to the locale object (releasing the
  // previous one); derived masks then read their defaults again.
  virtual void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage);
  // Slot 8: true when the mask can show a negative value.
  virtual bool AcceptsSign() const { return false; }
  // Slot 9: the mask reduced to its digit pattern; the base writes nothing.
  virtual void GetInputPattern(std::u16string& out) const { (void)out; }
  // Slot 10: the resolved mask text; the base writes nothing and answers 0.
  virtual int32_t GetMaskText(std::u16string& out) const {
    (void)out;
    return 0;
  }
  // Slots 11 and 12.
  virtual CDateTimeMask* AsDateTimeMask() { return nullptr; }
  virtual CNumericMask* AsNumericMask() { return nullptr; }

  IHostLocale* GetLocale() const { return m_pLocale; }
  int32_t GetCodePage() const { return m_nCodePage; }

 protected:
  IHostLocale* m_pLocale = nullptr;
  int32_t m_nCodePage = kDefaultMaskCodePage;
};

// Indexes of the regional-settings cache.
enum ERegionalSetting : int32_t {
  kRegionalCurrDigits = 0,  // "iCurrDigits"
  kRegionalCurrency = 1,    // "iCurrency"
  kRegionalDigits = 2,      // "iDigits"
  kRegionalCurrencySymbol = 3,  // "sCurrency"
  kRegionalDecimal = 4,     // "sDecimal"
  kRegionalShortDate = 5,   // "sShortDate"
  kRegionalThousand = 6,    // "sThousand"
  kRegionalTimeFormat = 7,  // "sTimeFormat"
  kRegionalNegCurr = 8,     // "iNegCurr"
};
inline constexpr int32_t kRegionalSettingCount = 9;
// A cached setting holds at most this many characters (the read takes no more).
inline constexpr int32_t kRegionalSettingMaxChars = 15;

// The computer's locale object (ModuleServices().masks.systemLocale) as a counted
// reference the caller releases, or null.
IHostLocale* AcquireSystemLocale();

// The setting of the index (0..8): the cached text, else the system's (the default
// when it has none), cached when it holds 1 to 15 characters. An index outside 0..8
// gives the default. Safe from any thread.
void GetRegionalSetting(int32_t index, std::u16string_view defaultText, std::u16string& out);
// Forgets every cached setting (tests; the process-state fixture).
void ResetRegionalSettingsForTesting();

// The module-wide numeric overrides.
inline constexpr int32_t kOverrideDecimal = 0;
inline constexpr int32_t kOverrideThousand = 1;
inline constexpr int32_t kOverrideCurrency = 2;
inline constexpr int32_t kMaxCurrencySymbolChars = 31;

struct CNumericOverrides {
  char16_t cDecimal = u',';
  bool bDecimalSet = false;
  char16_t cThousand = u' ';
  bool bThousandSet = false;
  std::u16string sCurrency = std::u16string(1, u'\u20AC');
  bool bCurrencySet = false;
};
using NumericOverridesField = std::atomic<std::shared_ptr<const CNumericOverrides>>;
// Overrides one setting in `overrides` (the module's: ControlServices().masks
// .numericOverrides), keeping the others: kind 0 sets the decimal separator to the
// text's first character, kind 1 the thousand separator, kind 2 the currency symbol
// (at most 31 characters); the kind's flag becomes true for good. Other kinds are
// ignored (the caller refuses them). Safe against concurrent callers.
void OverrideNumericSeparator(NumericOverridesField& overrides, int32_t kind, std::u16string_view text);
// A consistent copy of the module's three overrides and their flags (the defaults
// while none is set).
CNumericOverrides GetNumericOverrides();

// A text from a locale object as a view of at most kMaxLocaleTextChars characters
// (empty for null).
std::u16string_view BoundedLocaleText(const char16_t* text);

}  // namespace qz
