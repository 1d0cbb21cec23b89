/*
 * Shows stored number texts through a mask text and turns displayed texts back into stored ones,
 * working on characters so that digits are not rounded; disk sizes alone go through a
 * floating-point number. SetMaskText cuts the mask at ';' into sections and derives the flags the
 * other methods read, so the mask text has to change through it. SetLocale picks separators and
 * currency symbol, then rebuilds the masks that follow system settings. FormatValue passes the
 * stored text to FormatNumber, which chooses a section by sign or zero and walks it character by
 * character; Unformat goes the other way.
 */
#include "controls/basic/masks/MaskText.h"
#include "controls/ControlServices.h"
#include "controls/basic/masks/NumericMask.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/text/TextCompare.h"

namespace qz {
using masks::EqualsNoCase;
using masks::IsAsciiLetter;
using masks::IsDigit;

namespace {

// Inside a mask text the space and the comma are fixed marks for grouping and decimals, whatever
// the locale. The characters shown come from ThousandOut and DecimalOut.
constexpr char16_t kMaskGroup = u' ';
constexpr char16_t kMaskDecimal = u',';
// Decimal counts read from settings are kept within this.
constexpr int32_t kMaxDecimals = 15;

// Both characters hold one digit. Left of the comma a missing digit is written as zero for '0' and
// skipped for '9'; right of it, '9' pads with zero and '0' writes nothing.
bool IsPosition(char16_t c) { return c == u'0' || c == u'9'; }


// The number of a setting text, bounded.
int32_t SettingNumber(const std::u16string& text, int32_t low, int32_t high) {
  // The running value is capped at 1000000 on each step, so a long digit run cannot overflow.
  // Reading stops at the first character that is not a digit, and a text without digits counts as
  // 0 before the bounds apply: "-7" with a low bound of 0 gives 0.
  int64_t value = 0;
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) ++i;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 1000000);
  return static_cast<int32_t>(std::clamp<int64_t>(negative ? -value : value, low, high));
}

// A form without "%s" comes back unchanged.
std::u16string ReplaceFirst(std::u16string_view form, std::u16string_view by) {
  std::u16string out(form);
  const size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, by);
  return out;
}

// Indexed by the locale's positive currency format, so the order matters. "%s" takes the digit
// pattern; '$' stays in the mask and becomes the currency symbol only when FormatNumber writes a
// value.
constexpr std::u16string_view kPositiveCurrency[] = {u"$%s", u"%s$", u"$ %s", u"%s $"};
constexpr std::u16string_view kNegativeCurrency[] = {
    u"($%s)", u"-$%s",  u"$-%s",  u"$%s-",   u"(%s$)", u"-%s$",   u"%s-$",  u"%s$-",
    u"-%s $", u"-$ %s", u"%s $-", u"$ %s-",  u"$ -%s", u"%s- $",  u"($ %s)", u"(%s $)"};
// '+' marks the sign's place: in a mask of one section FormatNumber writes '-' there for a
// negative value and nothing for a positive one. The parentheses of the first form likewise appear
// for negative values only.
constexpr std::u16string_view kNegativeNumber[] = {u"(%s)", u"+%s", u"+ %s", u"%s +", u"%s +"};

std::u16string_view PlacementByRegionalSetting() {
  std::u16string setting;
  GetRegionalSetting(kRegionalCurrency, u"3", setting);
  switch (SettingNumber(setting, -1, 100)) {
    case 0:
      return u"$%s";
    case 1:
      return u"%s$";
    case 2:
      return u"$ %s";
    default:
      return u"%s $";
  }
}

// A backslash hides the character after it and "%%" is a literal percent sign, so "99 %" answers
// true while "99 %%" and "99 \%" answer false.
bool HasPercent(std::u16string_view section) {
  for (size_t i = 0; i < section.size(); ++i) {
    if (section[i] == u'\\') {
      ++i;
    } else if (section[i] == u'%') {
      if (i + 1 < section.size() && section[i + 1] == u'%') {
        ++i;
      } else {
        return true;
      }
    }
  }
  return false;
}

// '(' then a digit position then ')'.
bool HasParenthesesAroundDigits(std::u16string_view section) {
  // Looks at the first '(' and the first ')' after it. Parentheses around plain text, as in "9
  // (net)", hold no digit position and so do not mark negative values.
  const size_t open = section.find(u'(');
  if (open == std::u16string_view::npos) return false;
  const size_t close = section.find(u')', open);
  if (close == std::u16string_view::npos) return false;
  for (size_t i = open; i < close; ++i) {
    if (IsPosition(section[i])) return true;
  }
  return false;
}

// The value's parts: sign, integer digits (leading zeros dropped, at least one) and
// decimal digits; other characters are not digits of the value.
struct CValueDigits {
  std::u16string integer;
  std::u16string decimals;
  bool hasPoint = false;
};

// "-007.50" gives integer "7" and decimals "50"; ".5" gives "0" and "5". The sign is dropped here,
// so callers must test it on the original text. Points after the first are ignored.
CValueDigits SplitValue(std::u16string_view value) {
  CValueDigits parts;
  for (char16_t c : value) {
    if (c == u'.' && !parts.hasPoint) {
      parts.hasPoint = true;
    } else if (IsDigit(c)) {
      (parts.hasPoint ? parts.decimals : parts.integer).push_back(c);
    }
  }
  const size_t first = parts.integer.find_first_not_of(u'0');
  parts.integer.erase(0, first == std::u16string::npos ? parts.integer.size() : first);
  if (parts.integer.empty()) parts.integer = u"0";
  return parts;
}

}  // namespace

// Gives a colour with red in the lowest byte. A '#' text is read up to its first character that is
// not a hexadecimal digit, eight digits at most; an unknown name gives kNoColour.
uint32_t ColourFromName(std::u16string_view name) {
  if (!name.empty() && name[0] == u'#') {
    uint32_t v = 0;
    for (size_t i = 1; i < name.size() && i <= 8; ++i) {
      const char16_t c = name[i];
      uint32_t d = 0;
      if (IsDigit(c)) d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else break;
      v = (v << 4) | d;
    }
    // Swaps the red and blue bytes: "#FF8000" is read as 0xFF8000 and returned as 0x0080FF. Bits
    // above the low 24 are dropped.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  struct CNamedColour {
    std::u16string_view french;
    std::u16string_view english;
    uint32_t colour;
  };
  // Values are already in the swapped order, which is why red is 0x0000FF.
  static constexpr CNamedColour kColours[] = {
      {u"Rouge", u"Red", 0x0000FF},          {u"RougePastel", u"PastelRed", 0x9999FF},
      {u"Vert", u"Green", 0x00FF00},         {u"VertPastel", u"PastelGreen", 0x99FF99},
      {u"Bleu", u"Blue", 0xFF0000},          {u"BleuPastel", u"PastelBlue", 0xFF9999},
      {u"Noir", u"Black", 0x000000},         {u"Blanc", u"White", 0xFFFFFF},
      {u"Jaune", u"Yellow", 0x00FFFF},       {u"JaunePastel", u"PastelYellow", 0x99FFFF},
      {u"Orange", u"Orange", 0x40C0FF},      {u"OrangePastel", u"PastelOrange", 0x47B3FF},
  };
  for (const CNamedColour& c : kColours) {
    if (EqualsNoCase(name, c.french) || EqualsNoCase(name, c.english)) return c.colour;
  }
  // Unlike the names in the table, this one must match in case.
  if (name == u"transparent") return kTransparentColour;
  return kNoColour;
}

// Moves the point two places right in the text itself, which keeps digits a floating-point product
// could lose: "1.5" gives "150" and "0.125" gives "12.5".
std::u16string MultiplyTextBy100(std::u16string_view value) {
  if (value == u"0") return std::u16string(value);
  std::u16string sign;
  if (!value.empty() && value[0] == u'-') {
    sign = u"-";
    value.remove_prefix(1);
  }
  std::u16string text(value);
  const size_t point = text.find(u'.');
  if (point == std::u16string::npos) {
    text += u"00";
  } else {
    std::u16string decimals = text.substr(point + 1);
    text.erase(point);
    // Pads to two decimals so that two digits can always move left of the point: "5" becomes "50".
    decimals.resize(std::max<size_t>(decimals.size(), 2), u'0');
    text += decimals.substr(0, 2);
    if (decimals.size() > 2) text += u'.' + decimals.substr(2);
  }
  const size_t point2 = text.find(u'.');
  const size_t integerEnd = point2 == std::u16string::npos ? text.size() : point2;
  // Moving digits left can leave zeros in front, such as "012.5" from "0.125". The last integer
  // digit is kept even when it is zero, so "0.005" ends as "0.5".
  size_t zeros = 0;
  while (zeros + 1 < integerEnd && text[zeros] == u'0') ++zeros;
  text.erase(0, zeros);
  return sign + text;
}

// The inverse of MultiplyTextBy100, used when a percent text is read back: "1250" gives "12.5" and
// "-12.5" gives "-0.125". Trailing zeros of the decimals are dropped, and an empty text gives "0".
std::u16string DivideTextBy100(std::u16string_view value) {
  std::u16string sign;
  if (!value.empty() && value[0] == u'-') {
    sign = u"-";
    value.remove_prefix(1);
  }
  std::u16string integer(value);
  std::u16string decimals;
  const size_t point = integer.find(u'.');
  if (point != std::u16string::npos) {
    decimals = integer.substr(point + 1);
    integer.erase(point);
  }
  // Three digits are needed: two move behind the point and one stays in front. "5" becomes "005",
  // then "0" and "05", so "0.05".
  if (integer.size() < 3) integer.insert(0, 3 - integer.size(), u'0');
  decimals = integer.substr(integer.size() - 2) + decimals;
  integer.erase(integer.size() - 2);
  const size_t first = integer.find_first_not_of(u'0');
  integer.erase(0, first == std::u16string::npos ? integer.size() - 1 : first);
  while (!decimals.empty() && decimals.back() == u'0') decimals.pop_back();
  return sign + integer + (decimals.empty() ? u"" : u"." + decimals);
}

// --- construction ---

CNumericMask::CNumericMask(std::u16string_view maskText) : m_overrides(GetNumericOverrides()) {
  // Set before the mask name is resolved, because a floating mask replaces the decimal separator
  // with '.' there. No locale is held yet, so a system mask built now uses the computer's regional
  // settings.
  m_cThousand = m_overrides.cThousand;
  m_cDecimal = m_overrides.cDecimal;
  m_sCurrency = m_overrides.sCurrency;
  ResolveMaskName(maskText);
}

// Leaves at least one section, even for an empty text, so other methods may read the first one
// without a test. "9;[Red]-9" gives "9" without a colour and "-9" in red. The full text, brackets
// included, stays in m_sMaskText.
void CNumericMask::SetMaskText(std::u16string text) {
  m_sMaskText = std::move(text);
  m_sections.clear();
  size_t start = 0;
  while (true) {
    const size_t end = m_sMaskText.find(u';', start);
    CSection section;
    std::u16string raw = m_sMaskText.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    // A colour name between brackets is removed from the section.
    const size_t open = raw.find(u'[');
    const size_t close = open == std::u16string::npos ? std::u16string::npos : raw.find(u']', open);
    if (close != std::u16string::npos) {
      section.colour = ColourFromName(std::u16string_view(raw).substr(open + 1, close - open - 1));
      raw.erase(open, close - open + 1);
    }
    section.text = std::move(raw);
    m_sections.push_back(std::move(section));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  // Parentheses are looked for where negative values are shown: in the second section, or in the
  // only one.
  const std::u16string& negative = m_sections.size() > 1 ? m_sections[1].text : m_sections[0].text;
  m_bParenNegative = HasParenthesesAroundDigits(negative);
  m_bPercent = false;
  // One flag serves the whole mask: a percent sign in one section also scales a value laid out
  // through another.
  for (const CSection& s : m_sections) m_bPercent = m_bPercent || HasPercent(s.text);
}

void CNumericMask::ResolveMaskName(std::u16string_view maskText) {
  if (maskText == u"MoneySystemMask") {
    m_nOptions = kNumericSystemMask;
    BuildSystemMask(false, true);
  } else if (maskText == u"MoneySystemMask$") {
    m_nOptions = kNumericSystemMask | kNumericCurrencyPlacement;
    BuildSystemMask(true, true);
  } else if (maskText == u"NumSystemMask") {
    m_nOptions = kNumericSystemMask;
    BuildSystemMask(false, false);
  } else if (maskText == u"UseNumFloatRange" || maskText == u"UseNumFloat") {
    // The empty mask text makes FormatNumber return the value as stored. The floating option keeps
    // SetLocale and the overrides from replacing the '.' set here.
    m_nOptions = kNumericFloating | kNumericFloatingRange;
    m_cDecimal = u'.';
    SetMaskText(std::u16string());
  } else {
    SetMaskText(std::u16string(maskText));
  }
}

// Builds a grouped pattern with a place for the sign. -1 and 17 give the full 17 positions; 20
// gives two nines followed by six groups of three.
std::u16string CNumericMask::BuildDigitMask(int32_t n, int32_t decimals) const {
  std::u16string mask;
  if (n < 18) {
    mask = u"+99 999 999 999 999 999";
  } else {
    mask = u"+";
    mask.append(static_cast<size_t>(n % 3), u'9');
    for (int32_t i = 0; i < n / 3; ++i) mask += u" 999";
  }
  if (n != -1 && n <= 16) {
    // Nines are removed from the left and at least one stays. For n = 5, twelve go and "99 999"
    // remains behind the '+' and some spaces; those spaces write nothing, since no digit comes
    // before them.
    int32_t remove = 17 - std::max(n, 1);
    for (size_t i = 0; i < mask.size() && remove > 0;) {
      if (mask[i] == u'9') {
        mask.erase(i, 1);
        --remove;
      } else {
        ++i;
      }
    }
  }
  if (decimals > 0) mask += kMaskDecimal;
  mask.append(static_cast<size_t>(decimals), u'9');
  return mask;
}

std::u16string CNumericMask::BuildNumberMaskFromLocale(int32_t decimals, int32_t negativeFormat) const {
  std::u16string digits = u"99 999 999 999 999 999";
  if (decimals > 0) digits += kMaskDecimal;
  digits.append(static_cast<size_t>(decimals), u'9');
  // A format number outside the table falls back to a leading sign instead of indexing past its
  // end.
  const std::u16string_view form =
      negativeFormat >= 0 && negativeFormat <= 4 ? kNegativeNumber[negativeFormat] : std::u16string_view(u"+%s");
  return ReplaceFirst(form, digits);
}

std::u16string CNumericMask::BuildCurrencyMaskFromLocale(const CLocaleCurrencySettings& currency) const {
  const int32_t decimals = std::clamp(currency.nDecimals, 0, kMaxDecimals);
  std::u16string digits = u"99 999 999 999 999 999";
  if (decimals > 0) digits += kMaskDecimal;
  digits.append(static_cast<size_t>(decimals), u'9');
  const std::u16string_view positiveForm = currency.nPositiveFormat >= 0 && currency.nPositiveFormat <= 3
                                               ? kPositiveCurrency[currency.nPositiveFormat]
                                               : std::u16string_view(u"$ %s");
  const std::u16string_view negativeForm = currency.nNegativeFormat >= 0 && currency.nNegativeFormat <= 15
                                               ? kNegativeCurrency[currency.nNegativeFormat]
                                               : kNegativeCurrency[1];
  const std::u16string positive = ReplaceFirst(positiveForm, digits);
  std::u16string negative = ReplaceFirst(negativeForm, digits);
  // Compares the two forms without signs, parentheses and spaces. "%s $" and "-%s $" then match
  // and one section is enough; "$%s" and "-%s$" differ in the symbol's place and need two.
  auto stripped = [](std::u16string text) {
    std::erase_if(text, [](char16_t c) { return c == u'-' || c == u')' || c == u'(' || c == u' '; });
    return text;
  };
  if (stripped(positive) == stripped(negative)) {
    // The negative form serves both signs, since its '+' or parentheses appear only for negative
    // values. Its spacing therefore applies to positive values too.
    std::replace(negative.begin(), negative.end(), u'-', u'+');
    return negative;
  }
  return positive + u';' + negative;
}

// Uses the locale's own settings unless it follows the system for this kind of number or cannot
// supply them; the computer's regional settings then decide.
void CNumericMask::BuildSystemMask(bool placement, bool money) {
  if (m_pLocale && !(money ? m_pLocale->CurrencyFollowsSystem() : m_pLocale->NumbersFollowSystem())) {
    CLocaleCurrencySettings currency{};
    CLocaleNumberSettings numbers{};
    const bool hasCurrency = m_pLocale->GetCurrencySettings(currency);
    if (placement && hasCurrency) {
      SetMaskText(BuildCurrencyMaskFromLocale(currency));
      return;
    }
    if (m_pLocale->GetNumberSettings(numbers)) {
      // A money mask without symbol placement takes its decimal count from the currency settings
      // but its negative form from the number settings.
      const int32_t decimals = std::clamp(money && hasCurrency ? currency.nDecimals : numbers.nDecimals, 0, kMaxDecimals);
      SetMaskText(BuildNumberMaskFromLocale(decimals, numbers.nNegativeFormat));
      return;
    }
  }
  std::u16string setting;
  GetRegionalSetting(money ? kRegionalCurrDigits : kRegionalDigits, u"0", setting);
  const int32_t decimals = SettingNumber(setting, 0, kMaxDecimals);
  std::u16string mask = BuildDigitMask(m_nIntegerDigits, decimals);
  if (placement) {
    GetRegionalSetting(kRegionalNegCurr, u"8", setting);
    // An empty text would read as 0 below and select parentheses, so it is replaced by the default
    // first.
    if (setting.empty()) setting = u"8";
    const std::u16string_view form = PlacementByRegionalSetting();
    if (SettingNumber(setting, -1000000, 1000000) != 0) {
      mask = ReplaceFirst(form, mask);
    } else {
      // Setting 0 shows negative values in parentheses, which needs two sections and no '+',
      // because in a mask with sections '+' is written literally. With the form "$%s" the result
      // is "$" and the digits, then ';' and "$(" digits ")".
      std::u16string plain = mask;
      std::erase(plain, u'+');
      const std::u16string parenthesised = u"(" + plain + u")";
      mask = ReplaceFirst(form, plain) + u';' + ReplaceFirst(form, parenthesised);
    }
  }
  SetMaskText(std::move(mask));
}

void CNumericMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  // Must come first: BuildSystemMask below reads the stored locale, and the base keeps the
  // reference to it.
  CInputMask::SetLocale(locale, flags, codePage);
  CLocaleNumberSettings numbers{};
  // Without number settings the separators, the symbol and the mask text stay as they were.
  if (!locale || !locale->GetNumberSettings(numbers)) return;
  const bool floating = (m_nOptions & kNumericFloating) != 0;
  // Takes a fresh copy of the overrides; DecimalOut and ThousandOut read this copy, so an override
  // made later shows only after the next SetLocale.
  m_overrides = GetNumericOverrides();
  const bool money = (flags & kLocaleFlagCurrencyKind) != 0 || m_sMaskText.find(u'$') != std::u16string::npos ||
                     (flags & kLocaleFlagCurrencyLink) != 0;
  auto processWide = [&]() {
    if (floating) return;
    m_cThousand = m_overrides.cThousand;
    m_cDecimal = m_overrides.cDecimal;
  };
  if (money) {
    CLocaleCurrencySettings currency{};
    if (locale->CurrencyFollowsSystem() || !locale->GetCurrencySettings(currency)) {
      processWide();
      // With the currency link flag the locale's symbol is not taken and the present one stays.
      if ((flags & kLocaleFlagCurrencyLink) == 0) {
        std::u16string symbol;
        GetRegionalSetting(kRegionalCurrencySymbol, m_overrides.sCurrency, symbol);
        m_sCurrency = symbol.substr(0, kMaxCurrencySymbolChars);
      }
    } else {
      if (!floating) {
        m_cThousand = currency.cGroupSeparator;
        m_cDecimal = currency.cDecimalSeparator;
      }
      if ((flags & kLocaleFlagCurrencyLink) == 0) {
        m_sCurrency.assign(BoundedLocaleText(currency.pszSymbol).substr(0, kMaxCurrencySymbolChars));
      }
    }
  } else if (locale->NumbersFollowSystem()) {
    processWide();
  } else if (!floating) {
    m_cThousand = numbers.cGroupSeparator;
    m_cDecimal = numbers.cDecimalSeparator;
    // A plain space becomes U+FFA0 when the locale asks for the narrow group space. Other
    // separators are left alone.
    if (m_cThousand == u' ' && locale->UsesNarrowGroupSpace()) m_cThousand = u'\uFFA0';
  }
  // Applied after the locale's values so that an explicit override wins over them. Floating masks
  // keep their own separators but still take the currency override.
  if (!floating) {
    if (m_overrides.bThousandSet) m_cThousand = m_overrides.cThousand;
    if (m_overrides.bDecimalSet) m_cDecimal = m_overrides.cDecimal;
  }
  if (m_overrides.bCurrencySet) m_sCurrency = m_overrides.sCurrency;
  if (m_nOptions & kNumericSystemMask) {
    BuildSystemMask((flags & kLocaleFlagCurrencyLink) != 0 || (m_nOptions & kNumericCurrencyPlacement) != 0, money);
  }
  if (m_cThousand == 0) m_cThousand = u' ';
}

// --- questions about the mask ---

bool CNumericMask::AcceptsSign() const {
  return m_bPercent || m_bParenNegative || m_sections.size() > 1 || m_sMaskText.find(u'-') != std::u16string::npos;
}

// Prefers the negative section because it shows whether a sign is possible. Any sign or
// parenthesis is folded into one leading '+': "(99 999)" gives "+99 999", and "99 %" gives "99".
void CNumericMask::GetInputPattern(std::u16string& out) const {
  if (m_sMaskText == u"DiskSize") {
    out = u"99 999 999 999 999 999";
    return;
  }
  out = m_sections.size() > 1 ? m_sections[1].text : m_sections[0].text;
  if (m_bPercent) std::erase(out, u'%');
  if (out.find_first_of(u"-+()") != std::u16string::npos) {
    std::erase_if(out, [](char16_t c) { return c == u'(' || c == u')' || c == u'-' || c == u'+'; });
    out.insert(out.begin(), u'+');
  }
  const size_t first = out.find_first_not_of(u' ');
  const size_t last = out.find_last_not_of(u' ');
  out = first == std::u16string::npos ? std::u16string() : out.substr(first, last - first + 1);
}

// Parentheses count only when the mask itself shows negative values that way, and both must be
// present.
bool CNumericMask::IsNegative(std::u16string_view value) const {
  if (value.find(u'-') != std::u16string_view::npos) return true;
  return m_bParenNegative && value.find(u'(') != std::u16string_view::npos &&
         value.find(u')') != std::u16string_view::npos;
}

// The sign is tested before zero, so "-0" takes the second section. Zero is matched as text: "0"
// and "0." count, "0.00" does not. A section the mask lacks falls back to the first.
size_t CNumericMask::GetSection(std::u16string_view value) const {
  if (m_sections.size() < 2) return 0;
  size_t index = 0;
  if (IsNegative(value)) {
    index = 1;
  } else if (value.empty() || value == u"0" || value == u"0.") {
    index = 2;
  }
  return index < m_sections.size() ? index : 0;
}

// A mask of one section gives no colour. The leading '+' is removed so that "+0" is still
// recognised as zero.
uint32_t CNumericMask::GetColourForValue(std::u16string_view stored) const {
  if (m_sections.size() < 2) return kNoColour;
  if (!stored.empty() && stored[0] == u'+') stored.remove_prefix(1);
  return m_sections[GetSection(stored)].colour;
}

int32_t CNumericMask::GetDecimalCount(bool range) const {
  // -1 tells the caller that the number of decimals is not fixed.
  if (range && (m_nOptions & kNumericFloatingRange)) return -1;
  const std::u16string& section = m_sections[0].text;
  const size_t point = section.find(kMaskDecimal);
  if (point == std::u16string::npos) return 0;
  return static_cast<int32_t>(std::count_if(section.begin() + static_cast<std::ptrdiff_t>(point), section.end(), IsPosition));
}

int32_t CNumericMask::GetValueType() const {
  if (m_sMaskText == u"DiskSize") return kValueTypeInt64;
  if (m_nOptions & kNumericFloatingRange) return kValueTypeReal;
  const std::u16string& section = m_sections[0].text;
  const size_t point = section.find(kMaskDecimal);
  const bool decimals = point != std::u16string::npos &&
                        std::any_of(section.begin() + static_cast<std::ptrdiff_t>(point), section.end(), IsPosition);
  // A percent mask stores a hundredth of what it shows, so 12 % is 0.12 and needs a real type even
  // without decimals in the mask.
  if (decimals || HasPercent(section) || (m_nOptions & kNumericSystemMask)) return kValueTypeReal;
  const auto integerEnd = point == std::u16string::npos ? section.end() : section.begin() + static_cast<std::ptrdiff_t>(point);
  // Nine digits reach 999 999 999, which fits 32 bits; ten could pass 2 147 483 647.
  return std::count_if(section.begin(), integerEnd, IsPosition) > 9 ? kValueTypeInt64 : kValueTypeInt32;
}

char16_t CNumericMask::DecimalOut() const {
  return m_overrides.bDecimalSet && !(m_nOptions & kNumericFloating) ? m_overrides.cDecimal : m_cDecimal;
}

char16_t CNumericMask::ThousandOut() const {
  return m_overrides.bThousandSet && !(m_nOptions & kNumericFloating) ? m_overrides.cThousand : m_cThousand;
}

// --- writing ---

void CNumericMask::FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) {
  if (!stored.empty() && stored[0] == u'+') stored.remove_prefix(1);
  // On false, out already holds the overflow text, so the caller has something to show. The
  // mismatch is reported only when there is an owner and a reporter is installed.
  if (!FormatNumber(stored, out) && owner) {
    if (MaskWarningReporter reporter = ControlServices().masks.maskWarningReporter.load()) reporter(owner, errors::kWarnMaskMismatch, stored, m_sMaskText, out);
  }
}

// Units come from the locale, else from the message text, as up to six names split at ';'. Missing
// names stay empty. 1536 is divided once and shows 1.50 with the second name.
void CNumericMask::FormatDiskSize(std::u16string_view value, std::u16string& out) const {
  std::u16string units;
  const char16_t* localeUnits = m_pLocale ? m_pLocale->GetDiskUnits() : nullptr;
  if (localeUnits && *localeUnits) {
    units.assign(BoundedLocaleText(localeUnits));
  } else if (!GetMessageText(gModuleErrorSource, kDiskUnitsMessage, units)) {
    units.clear();
  }
  std::vector<std::u16string> fields(6);
  size_t start = 0;
  for (size_t i = 0; i < fields.size() && start <= units.size(); ++i) {
    const size_t end = std::min(units.find(u';', start), units.size());
    fields[i] = units.substr(start, end - start);
    start = end + 1;
  }
  std::string narrow;
  // Limits the text to 64 characters and turns those outside ASCII into '?', where strtod stops
  // reading.
  for (char16_t c : value.substr(0, 64)) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  double number = std::strtod(narrow.c_str(), nullptr);
  if (!std::isfinite(number)) number = 0;
  char buffer[96];
  if (std::fabs(number) < 1024) {
    std::u16string& unit = fields[0];
    // A "(s)" ending becomes "s" from 2 upwards and disappears below that.
    if (unit.size() >= 3 && unit.ends_with(u"(s)")) unit.replace(unit.size() - 3, 3, number >= 2 ? u"s" : u"");
    std::snprintf(buffer, sizeof buffer, "%d ", static_cast<int>(number));
    out.assign(buffer, buffer + std::char_traits<char>::length(buffer));
    out += unit;
    return;
  }
  size_t field = 0;
  while (field < 4 && std::fabs(number) >= 1024) {
    number /= 1024;
    ++field;
  }
  // The sixth name is used only if it exists; otherwise the number stays in the fifth unit,
  // however large.
  if (std::fabs(number) >= 1024 && !fields[5].empty()) {
    number /= 1024;
    field = 5;
  }
  const int n = std::snprintf(buffer, sizeof buffer, "%#.2f ", number);
  out.clear();
  // snprintf returns the length it wanted to write, which for a huge number can exceed the buffer,
  // so the loop is bounded by both.
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) {
    out.push_back(buffer[i] == '.' ? DecimalOut() : static_cast<char16_t>(buffer[i]));
  }
  out += fields[field];
}

bool CNumericMask::FormatNumber(std::u16string_view value, std::u16string& out) const {
  out.clear();
  if (value == kOverflowText) {
    out.assign(value);
    return true;
  }
  const size_t sectionIndex = GetSection(value);
  const std::u16string& section = m_sections[sectionIndex].text;
  // An empty section means no layout: the value is shown as stored. Floating masks take this path.
  if (section.empty()) {
    out.assign(value);
    return true;
  }
  const bool negative = IsNegative(value);
  if (sectionIndex == 2) {
    // The zero section is written as it stands.
    const size_t dollar = section.find(u'$');
    // If the first '$' is doubled, the dollar signs of this section are all written literally.
    const bool doubled = dollar != std::u16string::npos && dollar + 1 < section.size() && section[dollar + 1] == u'$';
    for (char16_t c : section) {
      if (c == u'$' && dollar != std::u16string::npos && !doubled) {
        out += m_sCurrency;
      } else {
        out.push_back(c == kMaskDecimal ? DecimalOut() : c);
      }
    }
    return true;
  }
  // Declared outside the block because value becomes a view of it and is read until the end.
  std::u16string scaled;
  if (m_bPercent) {
    scaled = MultiplyTextBy100(value);
    value = scaled;
  }
  // Must come before the positions are counted: this mask name holds none, so a number would be
  // taken as too long.
  if (m_sMaskText == u"DiskSize") {
    FormatDiskSize(value, out);
    return true;
  }
  const CValueDigits digits = SplitValue(value.empty() ? std::u16string_view(u"0") : value);
  const size_t decimalAt = section.find(kMaskDecimal);
  const size_t integerEnd = decimalAt == std::u16string::npos ? section.size() : decimalAt;
  const size_t positions = static_cast<size_t>(
      std::count_if(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(integerEnd), IsPosition));
  // Too many integer digits are never cut, as that would show a wrong number. The overflow text is
  // shortened to the number of positions, with at least one character.
  if (digits.integer.size() > positions) {
    out.assign(kOverflowText.substr(0, std::clamp<size_t>(positions, 1, kOverflowText.size())));
    return false;
  }

  // Positions to pass before the first digit. 1234 under "+99 999 999" has 8 positions and 4
  // digits, so four nines are skipped and the first space writes nothing; the next space follows
  // the 1 and gives the separator between 1 and 234.
  size_t leading = positions - digits.integer.size();
  size_t integerIndex = 0;
  size_t decimalIndex = 0;
  bool positionSeen = false;
  bool digitWritten = false;
  bool afterDecimal = false;
  bool decimalsEmpty = false;
  bool signWritten = false;
  const bool sections = m_sections.size() > 1;
  // Tells whether only signs, parentheses and spaces remain. For a positive value those write
  // nothing, so a space before them would be left hanging at the end.
  auto restIsTrailer = [&](size_t from) {
    for (size_t j = from; j < section.size(); ++j) {
      const char16_t c = section[j];
      if (c != u' ' && c != u')' && c != u'-' && c != u'+') return false;
    }
    return true;
  };
  auto positionFollows = [&](size_t from) {
    return std::any_of(section.begin() + static_cast<std::ptrdiff_t>(from), section.end(), IsPosition);
  };
  for (size_t i = 0; i < section.size(); ++i) {
    const char16_t c = section[i];
    const char16_t next = i + 1 < section.size() ? section[i + 1] : 0;
    if (IsPosition(c)) {
      positionSeen = true;
      if (!afterDecimal) {
        if (leading > 0) {
          --leading;
          if (c == u'0') {
            out.push_back(u'0');
            digitWritten = true;
          }
        } else if (integerIndex < digits.integer.size()) {
          out.push_back(digits.integer[integerIndex++]);
          digitWritten = true;
        }
      } else if (decimalIndex < digits.decimals.size()) {
        // Decimals beyond the mask's positions are cut, not rounded: "1.239" under "9,99" shows 1
        // and 23.
        out.push_back(digits.decimals[decimalIndex++]);
      } else if (c == u'9' && !decimalsEmpty) {
        out.push_back(u'0');
      }
      continue;
    }
    if (c == kMaskDecimal && !afterDecimal && i == decimalAt) {
      afterDecimal = true;
      // A value without decimals drops the decimal sign when '0' follows the comma: "1" shows as 1
      // under "9,00" but with two zeros under "9,99".
      if (next == u'0' && digits.decimals.empty()) {
        decimalsEmpty = true;
      } else {
        out.push_back(DecimalOut());
      }
      continue;
    }
    if (c == kMaskGroup || c == u'.') {
      // A point with digit positions after it groups like a space; after the last position it is
      // plain text.
      if (c == u'.' && !positionFollows(i + 1)) {
        out.push_back(u'.');
        continue;
      }
      if (positionSeen && digitWritten && !(restIsTrailer(i + 1) && !negative)) {
        // After the last '9' a space only sets off what follows, such as a currency symbol, so it
        // stays a plain space instead of the thousand separator.
        const bool nineFollows = section.find(u'9', i + 1) != std::u16string::npos;
        out.push_back(nineFollows ? ThousandOut() : u' ');
      }
      continue;
    }
    switch (c) {
      case u'+':
        // With several sections the choice of section already tells the sign, so '+' is plain
        // text. In a single section it is the sign's place.
        if (sections) {
          out.push_back(u'+');
        } else if (negative) {
          out.push_back(u'-');
          signWritten = true;
        }
        break;
      case u'-':
        // A doubled minus is one literal '-', shown whatever the sign; a single one appears for
        // negative values only.
        if (next == u'-') {
          out.push_back(u'-');
          ++i;
        } else if (negative) {
          out.push_back(u'-');
          signWritten = true;
        }
        break;
      case u'(':
      case u')':
        if (!m_bParenNegative) {
          out.push_back(c);
        } else if (negative) {
          out.push_back(c);
          signWritten = true;
        }
        break;
      case u'$':
        if (next == u'$') {
          out.push_back(u'$');
          ++i;
        } else {
          out += m_sCurrency;
        }
        break;
      case u'%':
        out.push_back(u'%');
        if (next == u'%') ++i;
        break;
      case u'\\':
        out.push_back(c);
        // The escaped character is copied without its mask meaning, and the backslash is written
        // with it.
        if (next != 0) {
          out.push_back(next);
          ++i;
        }
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  // A mask without a place for the sign must not hide it: -5 under "99" shows as "-5".
  if (negative && !signWritten) out.insert(out.begin(), u'-');
  return true;
}

// Keeps digits and the mask's current decimal sign, written as '.'; grouping and symbols fall
// away. With a comma as decimal sign, "-1 234,5 $" gives "-1234.5".
void CNumericMask::Unformat(std::u16string_view display, std::u16string& out) const {
  out.clear();
  const char16_t decimal = DecimalOut();
  for (char16_t c : display) {
    if (IsDigit(c)) {
      out.push_back(c);
    } else if (c == decimal) {
      out.push_back(u'.');
    }
  }
  const bool negative = display.find(u'-') != std::u16string_view::npos ||
                        (m_bParenNegative && display.find(u'(') != std::u16string_view::npos &&
                         display.find(u')') != std::u16string_view::npos);
  // Added before the division, because DivideTextBy100 expects the minus in front and carries it
  // over. "-12,5 %" becomes "-12.5" and then "-0.125".
  if (negative) out.insert(out.begin(), u'-');
  if (m_bPercent) out = DivideTextBy100(out);
}

}  // namespace qz
