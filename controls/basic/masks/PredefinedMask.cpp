/*
 * Turns a stored text into its display form according to a mask number. The constructor looks the
 * number up in a table and compiles the pattern it finds. FormatValue then lays the digits out
 * itself (21 and 75 to 77), runs the compiled expression, or copies the text unchanged. The digit
 * layouts are static and work from their arguments alone, while the pattern path depends on what
 * the constructor set up.
 */
#include "controls/basic/masks/MaskText.h"
#include "controls/basic/masks/PredefinedMask.h"

#include <algorithm>

#include "foundation/text/TextCompare.h"

namespace qz {
using masks::EqualsNoCase;
using masks::IsAsciiLetter;
using masks::IsDigit;

namespace {

// The constructor stops at the first row with its number, so a second row for the same number
// would never be used. Row 24 turns "123456789" into "123 456 789".
struct CPatternRow {
  int32_t number;
  const char16_t* pattern;
  const char16_t* replacement;
};

// The masks that rewrite the text with a regular expression.
constexpr CPatternRow kPatterns[] = {
    {1, u"^(.)(.*)", u"%A1%2"},
    {2, u"(.*)", u"%A1"},
    {18, u"(.*)", u"%A1"},
    {3, u"(.*)", u"%a1"},
    {24, u"([0-9]{3})([0-9]{3})([0-9]{3})", u"%1 %2 %3"},
    {25, u"([0-9]{3})([0-9]{3})([0-9]{3})([0-9]{5})", u"%1 %2 %3 %4"},
    {26,
     u"([0-9a-fA-F]{2})[:-]?([0-9a-fA-F]{2})[:-]?([0-9a-fA-F]{2})[:-]?([0-9a-fA-F]{2})[:-]?([0-9a-fA-F]{2})[:-]?"
     u"([0-9a-fA-F]{2})",
     u"%1:%2:%3:%4:%5:%6"},
    {30, u"(.*)", u"%1"},
    {31, u"([0-9]{4}) ?([0-9]{4}) ?([0-9]{4}) ?([0-9]{4})", u"%1 %2 %3 %4"},
    {32, u"([0-9]{4}) ?([0-9]{6}) ?([0-9]{5})", u"%1 %2 %3"},
    {33, u"([A-Z]{2}) ?([0-9]{2}) ?([0-9]{2}) ?([0-9]{2}) ?([A-Z])", u"%1 %2 %3 %4 %5"},
    {34, u"([0-9]{3})-?([0-9]{2})-?([0-9]{4})", u"%1-%2-%3"},
    {35, u"([0-9]{3})-?([0-9]{3})-?([0-9]{3})", u"%1-%2-%3"},
    {37, u"([0-9]{6}) ?([0-9]{3}) ?([0-9]{2})", u"%1 %2 %3"},
    {38, u"(X?[0-9]{7,8})-?([A-Z])", u"%1-%2"},
    {39, u"([A-Z])-?([0-9]{5})", u"%1-%2"},
    {40, u"([A-Z]{3}) ?([A-Z]{3}) ?([0-9]{2}[A-Z][0-9]{2}) ?([A-Z][0-9]{3}) ?([A-Z])", u"%1 %2 %3 %4 %5"},
    {42, u"([SFTG]) ?([0-9]{7}) ?([A-Z])", u"%1 %2 %3"},
    {49, u"([A-Z0-9]{3}) ?([A-Z0-9]{3})", u"%1 %2"},
    {50, u"([1-9][0-9]{3}) ?([A-Z]{2})", u"%1 %2"},
    {53, u"([A-Z]{1,2}[0-9]{1,2}|[A-Z]{1,2}[0-9][A-Z]) ?([0-9][A-Z]{2})", u"%1 %2"},
    {55, u"([0-9]{5})-?([0-9]{3})", u"%1-%2"},
    {57, u"([0-9]{4})-?([0-9]{3})", u"%1-%2"},
    {61, u"([0-9]{5}) ?([0-9]{5}) ?([A-Za-z0-9]{11}) ?([0-9]{2})", u"%1 %2 %3 %4"},
    {78, u"([A-Fa-f0-9]*)\\-([A-Fa-f0-9]*)\\-([A-Fa-f0-9]*)\\-([A-Fa-f0-9]*)\\-([A-Fa-f0-9]*)", u"%1%2%3%4%5"},
    {80, u"\\{?([A-Fa-f0-9\\-]*)\\}?", u"{%1}"},
};


}  // namespace

CPredefinedMask::CPredefinedMask(int32_t number) : m_nNumber(number) {
  for (const CPatternRow& row : kPatterns) {
    if (row.number != number) continue;
    // Pattern 80 escapes a hyphen inside its bracket list.
    m_regex.m_bEscapeInLists = 1;
    // The list-escape flag has to be set before this call, since it changes how the pattern is
    // read. The replacement is stored only once the pattern has compiled.
    if (m_regex.Compile(row.pattern) == 0) m_sReplacement = row.replacement;
    break;
  }
}

std::unique_ptr<CPredefinedMask> CreatePredefinedMask(int32_t number) {
  return std::make_unique<CPredefinedMask>(number);
}

// 79 and 81 have no pattern row, so the range test is what keeps them from counting as free input.
// 21 and 75 to 77 do count as free, because their layouts are not patterns.
bool CPredefinedMask::IsFreeInput() const { return !HasPattern() && (m_nNumber < 78 || m_nNumber > 81); }

// Lists the same numbers that FormatValue sends to the digit layouts; a new layout has to be added
// in both places.
bool CPredefinedMask::IsDigitLayoutMask() const { return m_nNumber == 21 || (m_nNumber >= 75 && m_nNumber <= 77); }

void CPredefinedMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  // 65001 is the UTF-8 code page; for these three masks it replaces the caller's choice before the
  // base class sees it.
  if (m_nNumber == 10 || m_nNumber == 16 || m_nNumber == 65) codePage = 65001;
  CInputMask::SetLocale(locale, flags, codePage);
}

void CPredefinedMask::FormatDigitPairs(std::u16string_view stored, std::u16string& out) {
  if (stored.size() >= 2 && stored.size() <= 10) {
    bool pairs = true;
    // Text already in pairs is kept: every third character must be '.' and the others digits, so
    // "01.23.45" passes, and so does the partial "01.2".
    for (size_t i = 0; i < stored.size() && pairs; ++i) pairs = (i % 3 == 2) ? stored[i] == u'.' : IsDigit(stored[i]);
    if (pairs) {
      out.assign(stored);
      return;
    }
  }
  std::u16string digits;
  for (char16_t c : stored) {
    if (IsDigit(c)) digits.push_back(c);
  }
  out.clear();
  size_t i = 0;
  // With an odd count the first digit stands alone, so "12345" gives "1.23.45". This also keeps
  // digits[i + 1] in range in the loop below.
  if (digits.size() % 2 == 1) {
    out.push_back(digits[0]);
    i = 1;
  }
  for (; i < digits.size(); i += 2) {
    if (!out.empty()) out.push_back(u'.');
    out.push_back(digits[i]);
    out.push_back(digits[i + 1]);
  }
}

std::u16string_view CPredefinedMask::GetPhoneLayout(int32_t number, std::u16string_view stored) {
  switch (number) {
    case 75:
      return u"0CC CCC CC CC";
    case 76: {
      auto startsWith = [&](std::u16string_view prefix) {
        return stored.size() >= prefix.size() && CompareTextsN(std::u16string(stored.substr(0, prefix.size())).c_str(),
                                                               std::u16string(prefix).c_str(),
                                                               static_cast<int32_t>(prefix.size()), 1) == 0;
      };
      // The three-digit prefixes are tested first because "04" would also match them and give a
      // nine-digit layout instead of this ten-digit one.
      if (startsWith(u"047") || startsWith(u"048") || startsWith(u"049")) return u"0CCC CC CC CC";
      if (startsWith(u"02") || startsWith(u"03") || startsWith(u"04") || startsWith(u"09")) return u"0C CCC CC CC";
      return u"0CC CC CC CC";
    }
    case 77:
      return u"CCC CCC-CCCC";
    default:
      return {};
  }
}

void CPredefinedMask::FormatPhoneLayout(int32_t number, std::u16string_view stored, std::u16string& out) {
  // The stored text is the answer on every early return; the laid-out text replaces it only after
  // all digits are placed.
  out.assign(stored);
  const std::u16string_view layout = GetPhoneLayout(number, stored);
  std::u16string digits;
  for (char16_t c : stored) {
    if (IsDigit(c)) digits.push_back(c);
  }
  const size_t positions =
      static_cast<size_t>(std::count_if(layout.begin(), layout.end(), [](char16_t c) { return c == u'0' || c == u'C'; }));
  // One digit short is taken as a missing leading zero: under mask 75 "441234567" becomes
  // "0441234567", then "044 123 45 67". Mask 77 has no fixed zero, so its text stays as stored.
  if (positions == digits.size() + 1) {
    if (number == 77) return;
    digits.insert(digits.begin(), u'0');
  }
  // Equal counts keep digits[next] in range in the loop below.
  if (positions != digits.size()) return;
  std::u16string result;
  size_t next = 0;
  for (char16_t c : layout) {
    if (c == u' ' || c == u'-') {
      result.push_back(c);
    } else if (c == u'C') {
      result.push_back(digits[next++]);
    } else if (c == u'0') {
      if (digits[next] != u'0') return;
      result.push_back(digits[next++]);
    }
  }
  out = std::move(result);
}

void CPredefinedMask::FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) {
  (void)owner;
  if (m_nNumber == 21) {
    FormatDigitPairs(stored, out);
    return;
  }
  if (m_nNumber >= 75 && m_nNumber <= 77) {
    FormatPhoneLayout(m_nNumber, stored, out);
    return;
  }
  if (HasPattern()) {
    const CRefString result = m_regex.ReplaceAll(stored, m_sReplacement);
    out.assign(result.GetText(), static_cast<size_t>(result.GetLength()));
    // Mask 30 also tidies spaces: trailing ones go and longer runs shrink to one, so "a   b " ends
    // as "a b". A leading run still leaves one space.
    if (m_nNumber == 30) {
      while (!out.empty() && out.back() == u' ') out.pop_back();
      for (size_t at = out.find(u"  "); at != std::u16string::npos; at = out.find(u"  ")) out.erase(at, 1);
    }
    return;
  }
  out.assign(stored);
}

}  // namespace qz
