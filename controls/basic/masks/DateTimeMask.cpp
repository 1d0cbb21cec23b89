/*
 * Turns stored dates and times into the text a mask shows, and typed text back into the stored
 * form. ParseMask cuts a mask into tokens by the row table; Parse reads a text along those tokens
 * into a set of fields, and Format writes the fields along the tokens of another mask.
 * FormatValueWithFlags goes from the storage mask to the display mask, ParseDisplayText the other
 * way. Month, weekday and marker names are loaded on first use and kept until SetLocale drops
 * them. The storage format must be set before a mask name is resolved.
 */
#include "controls/basic/masks/MaskText.h"
#include "controls/basic/masks/DateTimeMask.h"

#include <algorithm>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"
#include "foundation/time/Clock.h"
#include "foundation/time/Date.h"
#include "foundation/values/Value.h"

namespace qz {
using masks::EqualsNoCase;
using masks::IsAsciiLetter;
using masks::IsDigit;

namespace {

using K = EMaskTokenKind;

// One spelling a mask may use. Longer spellings stand before their own beginnings ("MMMM", "MMM",
// "MM", "M"), because the first match wins. caseForm matters to name tokens alone, through
// WriteName. The row's place counts too: ParseMask stores it, from 1, in the token.
struct CTokenRow {
  std::u16string_view text;
  K kind;
  uint8_t caseForm;
};

// The token table: at each position the first row whose text matches is taken. Date
// masks try rows 1 to 35, time masks rows 36 to 45, date-time masks all.
constexpr CTokenRow kTokenRows[] = {
    {u"AAAA", K::kYear4, 0},             {u"AA", K::kYear2, 0},               // 1, 2
    {u"YYYY", K::kYear4, 0},             {u"YY", K::kYear2, 0},               // 3, 4
    {u"MMMM", K::kMonthName, 0},         {u"Mmmm", K::kMonthName, 1},         // 5, 6
    {u"mmmm", K::kMonthName, 2},         {u"MMMm", K::kMonthName, 3},         // 7, 8
    {u"MMM", K::kMonthAbbreviation, 0},  {u"Mmm", K::kMonthAbbreviation, 1},  // 9, 10
    {u"mmm", K::kMonthAbbreviation, 2},  {u"MMm", K::kMonthAbbreviation, 3},  // 11, 12
    {u"MM", K::kMonth2, 0},              {u"M", K::kMonth1, 0},               // 13, 14
    {u"JJJJ", K::kWeekdayName, 0},       {u"Jjjj", K::kWeekdayName, 1},       // 15, 16
    {u"jjjj", K::kWeekdayName, 2},       {u"JJJj", K::kWeekdayName, 3},       // 17, 18
    {u"JJJ", K::kWeekdayAbbreviation, 0}, {u"Jjj", K::kWeekdayAbbreviation, 1},  // 19, 20
    {u"jjj", K::kWeekdayAbbreviation, 2}, {u"JJj", K::kWeekdayAbbreviation, 3},  // 21, 22
    {u"JJ", K::kDay2, 0},                {u"J", K::kDay1, 0},                 // 23, 24
    {u"DDDD", K::kWeekdayName, 0},       {u"Dddd", K::kWeekdayName, 1},       // 25, 26
    {u"dddd", K::kWeekdayName, 2},       {u"DDDd", K::kWeekdayName, 3},       // 27, 28
    {u"DDD", K::kWeekdayAbbreviation, 0}, {u"Ddd", K::kWeekdayAbbreviation, 1},  // 29, 30
    {u"ddd", K::kWeekdayAbbreviation, 2}, {u"DDd", K::kWeekdayAbbreviation, 3},  // 31, 32
    {u"DD", K::kDay2, 0},                {u"D", K::kDay1, 0},                 // 33, 34
    {u"L", K::kWeekdayInitial, 0},                                            // 35
    {u"HH", K::kHour2, 0},               {u"H", K::kHour1, 0},                // 36, 37
    {u"MM", K::kMinute2, 0},             {u"mm", K::kMinute2, 0},             // 38, 39
    {u"SS", K::kSecond2, 0},             {u"CCC", K::kMillisecond3, 0},       // 40, 41
    {u"CC", K::kHundredths2, 0},         {u"AM", K::kMarker, 0},              // 42, 43
    {u"AP", K::kMarker, 0},              {u"PM", K::kMarker, 0},              // 44, 45
};
// As an index from 0 this is also the first time row, "HH". A row added among the date rows shifts
// it, and may shift the range 15 to 34 that ParseMask tests; the assertion below notices only a
// changed total.
constexpr size_t kLastDateRow = 35;
constexpr size_t kRowCount = std::size(kTokenRows);
static_assert(kRowCount == 45);

// A storage format equal to one of these opens both halves of the table. Minutes are then written
// "mm", since "MM" is caught by the month's row 13 before row 38 is reached.
constexpr std::u16string_view kDateTimeStorageFormats[] = {
    u"YYYYMMDDHHmmSS",   u"YYYYMMDDHHmmSSCC", u"AAAAMMJJHHmmSSCC", u"YYYYMMDDHHmmSSCCC",
    u"AAAAMMJJHHmmSSCCC", u"YYYYMMDDHHmm",    u"AAAAMMJJHHmm",     u"AAAAMMJJHHmmSS"};

constexpr std::u16string_view kDateStorage = u"AAAAMMJJ";
// Here "MM" means minutes, because a search in the time rows starts after the month's.
constexpr std::u16string_view kTimeStorage = u"HHMMSS";

// Names longer than this are cut (they come from the locale or the system).
constexpr size_t kMaxNameChars = 64;
// Pieces are read over at most 15 characters.
constexpr size_t kMaxPieceChars = 15;



void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// Field n (from 0) of a ";"-separated list; false when the list has fewer fields.
bool ListField(std::u16string_view list, int n, std::u16string& out) {
  // For "jan;fev;mar" and n = 1 the loop leaves start at 4, the next separator is at 7, and the
  // field is "fev". When the field is missing, out keeps its old content.
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const size_t sep = list.find(u';', start);
    if (sep == std::u16string_view::npos) return false;
    start = sep + 1;
  }
  const size_t end = list.find(u';', start);
  out.assign(list.substr(start, (end == std::u16string_view::npos ? list.size() : end) - start));
  if (out.size() > kMaxNameChars) out.resize(kMaxNameChars);
  return true;
}

// Digits are collected from the last to the first and written back reversed, after the padding: 7
// with two digits gives "07". minDigits does not cut, so 123 stays "123". Twelve places hold the
// ten digits a 32-bit value can have.
void AppendNumber(std::u16string& out, uint32_t value, int minDigits) {
  char16_t digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < minDigits; ++i) out.push_back(u'0');
  while (n > 0) out.push_back(digits[--n]);
}

void AppendUnderscores(std::u16string& out, int n) { out.append(static_cast<size_t>(n), u'_'); }

// The value of the leading digits of a piece (saturated); `hasDigits` tells whether
// the piece begins with one.
uint32_t PieceValue(std::u16string_view piece, bool& hasDigits) {
  // Capping after each digit keeps the product inside 64 bits however long the piece is; "12a"
  // gives 12.
  uint64_t value = 0;
  size_t i = 0;
  while (i < piece.size() && IsDigit(piece[i])) {
    value = std::min<uint64_t>(value * 10 + (piece[i] - u'0'), 0xFFFFFFFFull);
    ++i;
  }
  hasDigits = i > 0;
  return static_cast<uint32_t>(value);
}

// A field value; values that do not fit stay below the unset marker.
uint16_t FieldValue(uint64_t value) { return static_cast<uint16_t>(std::min<uint64_t>(value, kFieldUnset - 1)); }

bool IsSet(uint16_t field) { return field != kFieldUnset; }

bool IsNumericToken(K kind) {
  switch (kind) {
    case K::kYear4:
    case K::kYear2:
    case K::kMonth2:
    case K::kMonth1:
    case K::kDay2:
    case K::kDay1:
    case K::kHour2:
    case K::kHour1:
    case K::kMinute2:
    case K::kSecond2:
    case K::kMillisecond3:
    case K::kHundredths2:
      return true;
    default:
      return false;
  }
}

bool IsNameToken(K kind) {
  return kind == K::kMonthName || kind == K::kMonthAbbreviation || kind == K::kWeekdayName ||
         kind == K::kWeekdayAbbreviation;
}

// The width a token takes in a typed or stored text (name tokens are measured on the
// text).
size_t TokenWidth(K kind) {
  switch (kind) {
    case K::kYear4:
      return 4;
    case K::kMillisecond3:
      return 3;
    case K::kLiteral:
    case K::kWeekdayInitial:
      return 1;
    default:
      return 2;
  }
}

bool OutsideCp1252(std::u16string_view text) {
  uint8_t byte = 0;
  for (char16_t c : text) {
    if (UnicodeToCp1252Char(c, &byte) == 0) return true;
  }
  return false;
}

}  // namespace

// --- construction and named masks ---

CDateTimeMask::CDateTimeMask(std::u16string_view maskText, bool isDate, const char16_t* storageFormat)
    : m_bDate(isDate) {
  std::u16string_view storage = BoundedLocaleText(storageFormat);
  m_sStorageFormat.assign(storage.empty() ? (isDate ? kDateStorage : kTimeStorage) : storage);
  // Kept as given, because SetLocale looks at this name again when the locale changes.
  m_sGivenMaskText.assign(maskText);
  m_parsedStorage = ParseMask(m_sStorageFormat);
  SetMaskText(ResolveMaskName(maskText));
}

bool CDateTimeMask::IsDateTimeStorageFormat(std::u16string_view format) {
  return std::find(std::begin(kDateTimeStorageFormats), std::end(kDateTimeStorageFormats), format) !=
         std::end(kDateTimeStorageFormats);
}

// Finds a 12-hour marker anywhere in the mask. "AM" followed by another M is passed over: in
// "AAMM" it is the end of the year and the start of the month.
bool CDateTimeMask::IsTwelveHourMask(std::u16string_view maskText) {
  for (size_t i = 0; i + 1 < maskText.size(); ++i) {
    const std::u16string_view two = maskText.substr(i, 2);
    if (two == u"AM" && (i + 2 >= maskText.size() || maskText[i + 2] != u'M')) return true;
    if (two == u"AP" || two == u"PM") return true;
  }
  return false;
}

// A date-time storage format outweighs m_bDate: a mask made for a date still gets the time rows
// when its value is stored with a time.
EMaskRows CDateTimeMask::RowsTried() const {
  if (IsDateTimeStorageFormat(m_sStorageFormat)) return EMaskRows::kAll;
  return m_bDate ? EMaskRows::kDate : EMaskRows::kTime;
}

// Takes the first matching row at each position and moves on by the row's length: "MMM AAAA" gives
// row 9, a literal space and row 1. A character that no row matches becomes a literal, so no mask
// is refused, and each token consumes at least one character, which ends the loop.
CParsedMask CDateTimeMask::ParseMask(std::u16string_view maskText, EMaskRows rows) {
  const size_t first = rows == EMaskRows::kTime ? kLastDateRow : 0;
  const size_t last = rows == EMaskRows::kDate ? kLastDateRow : kRowCount;
  CParsedMask parsed;
  parsed.length = maskText.size();
  parsed.twelveHour = IsTwelveHourMask(maskText);
  size_t pos = 0;
  while (pos < maskText.size()) {
    CMaskToken token;
    size_t length = 1;
    for (size_t r = first; r < last; ++r) {
      const CTokenRow& row = kTokenRows[r];
      if (maskText.compare(pos, row.text.size(), row.text) != 0) continue;
      if (row.kind == K::kWeekdayInitial) {
        // "L" is a token alone, or before '|', ' ' or the end.
        const size_t after = pos + 1;
        if (!(maskText.size() == 1 || after == maskText.size() || maskText[after] == u'|' ||
              maskText[after] == u' ')) {
          // Anywhere else "L" matches none of the remaining rows and ends as a literal.
          continue;
        }
      }
      token.kind = row.kind;
      token.caseForm = row.caseForm;
      token.row = static_cast<uint8_t>(r + 1);
      length = row.text.size();
      break;
    }
    if (token.kind == K::kLiteral) token.literal = maskText[pos];
    pos += length;
    // The character after the token, 0 at the end of the mask; Parse uses it to find where a typed
    // name stops.
    token.next = pos < maskText.size() ? maskText[pos] : 0;
    if (token.kind == K::kMonthName || token.kind == K::kMonthAbbreviation) parsed.hasMonthName = true;
    // Rows 15 to 34 are the weekday names and the day numbers. ParseDisplayText takes the first of
    // the month when a mask has none of them.
    if (token.row >= 15 && token.row <= 34) parsed.hasDayToken = true;
    parsed.tokens.push_back(token);
  }
  return parsed;
}

void CDateTimeMask::SetMaskText(std::u16string text) {
  m_sMaskText = std::move(text);
  m_parsedMask = ParseMask(m_sMaskText);
}

std::u16string CDateTimeMask::ResolveMaskName(std::u16string_view maskText) {
  if (EqualsNoCase(maskText, u"UseSystemMask") || EqualsNoCase(maskText, u"UseDatePickerDateMask") ||
      EqualsNoCase(maskText, u"UseDatePickerDateTimeMask")) {
    if (!m_bDate) return GetSystemTimeMask();
    std::u16string mask = GetSystemDateMask();
    if (IsDateTimeStorageFormat(m_sStorageFormat)) {
      std::u16string time = GetSystemTimeMask();
      // With date rows in play "MM" would be the month, so minutes become small letters. That also
      // spoils the marker, which the next line restores: "HH:MM AM" becomes "HH:mm Am", then
      // "HH:mm AM".
      ReplaceAll(time, u"M", u"m");
      ReplaceAll(time, u"Am", u"AM");
      mask += u' ';
      mask += time;
    }
    return mask;
  }
  if (EqualsNoCase(maskText, u"UseDatePickerTimeMask")) return GetSystemTimeMask();
  if (maskText == u"UseDateHTML5DateMask") return u"AAAA-MM-JJ";
  if (maskText == u"UseDateHTML5DateTimeMask") return u"AAAA-MM-JJTHH:mmZ";
  if (maskText == u"UseDateHTML5HeureMask") return u"HH:MM:SS";
  return std::u16string(maskText);
}

// The locale's own short date mask comes first, unless the locale follows the system or the mask
// is empty. Otherwise the regional format is rewritten in the mask's letters: "dd/MM/yyyy" becomes
// "JJ/MM/AAAA".
std::u16string CDateTimeMask::GetSystemDateMask() {
  if (m_pLocale && !m_pLocale->DateNamesFollowSystem()) {
    CLocaleDateSettings settings{};
    if (m_pLocale->GetDateSettings(settings)) {
      const std::u16string_view mask = BoundedLocaleText(settings.pszShortDateMask);
      if (!mask.empty()) return std::u16string(mask);
    }
  }
  std::u16string mask;
  GetRegionalSetting(kRegionalShortDate, u"dd/MM/yyyy", mask);
  ReplaceAll(mask, u"d", u"J");
  ReplaceAll(mask, u"yyyy", u"AAAA");
  ReplaceAll(mask, u"yy", u"AA");
  return mask;
}

// Same order of sources as the date mask. Capital M is minutes in a time mask, so "h:mm tt"
// becomes "H:MM AM", whose marker makes it a 12-hour mask.
std::u16string CDateTimeMask::GetSystemTimeMask() {
  if (m_pLocale && !m_pLocale->TimeFollowsSystem()) {
    CLocaleTimeSettings settings{};
    if (m_pLocale->GetTimeSettings(settings)) {
      const std::u16string_view mask = BoundedLocaleText(settings.pszTimeMask);
      if (!mask.empty()) return std::u16string(mask);
    }
  }
  std::u16string mask;
  GetRegionalSetting(kRegionalTimeFormat, u"HH:mm:ss", mask);
  ReplaceAll(mask, u"m", u"M");
  ReplaceAll(mask, u"s", u"S");
  ReplaceAll(mask, u"tt", u"AM");
  ReplaceAll(mask, u"h", u"H");
  return mask;
}

void CDateTimeMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  CInputMask::SetLocale(locale, flags, codePage);
  // Names cached under the former locale may no longer fit, and a mask given as the system mask
  // has to be looked up again. The lookup reads the locale, so the base class takes the new one
  // first.
  ForgetNames();
  if (EqualsNoCase(m_sGivenMaskText, kUseSystemMask)) SetMaskText(ResolveMaskName(m_sGivenMaskText));
}

int32_t CDateTimeMask::GetMaskText(std::u16string& out) const {
  out = m_sMaskText;
  return 1;
}

// Takes over just the year of each bound, read as AAAAMMJJ: "20240315" gives 2024. A bound that is
// null, empty or not convertible to text leaves the earlier year in place.
void CDateTimeMask::SetRange(const CValue* lower, const CValue* upper) {
  CParsedMask storage = ParseMask(kDateStorage);
  auto yearOf = [&](const CValue* value, int& year) {
    if (!value || value->GetTypeCode() == kTypeEmpty) return;
    CRefString text;
    if (value->GetAsString(text, nullptr) != 0) return;
    CMaskDateFields fields;
    Parse(std::u16string_view(text.GetText(), static_cast<size_t>(text.GetLength())), storage, fields);
    if (IsSet(fields.wYear)) year = fields.wYear;
  };
  yearOf(lower, m_nLowerYear);
  yearOf(upper, m_nUpperYear);
}

// --- names ---

char16_t CDateTimeMask::MapCharToUpper(char16_t c) {
  char16_t out = c;
  return MapChar(c, 1, &out) > 0 ? out : c;
}

char16_t CDateTimeMask::MapCharToLower(char16_t c) {
  char16_t out = c;
  return MapChar(c, 0x100, &out) > 0 ? out : c;
}

void CDateTimeMask::ForgetNames() { m_names = CNameCache(); }

// Fills the cache once. A list in the locale's settings serves the whole set of names, and fields
// it lacks stay empty, for which the name getters answer false. Without a list each name is asked
// of the system's locale, if one was acquired, and failing that is taken from the module's
// messages.
void CDateTimeMask::LoadNames() {
  if (m_names.loaded) return;
  m_names.loaded = true;
  CLocaleDateSettings date{};
  const bool ownNames = m_pLocale && !m_pLocale->DateNamesFollowSystem() && m_pLocale->GetDateSettings(date);
  const std::u16string_view monthList = ownNames ? BoundedLocaleText(date.pszMonthNames) : std::u16string_view();
  const std::u16string_view dayList = ownNames ? BoundedLocaleText(date.pszWeekdayNames) : std::u16string_view();
  // The system's names when the element's settings follow the system (or it has none).
  IHostLocale* system = ownNames ? nullptr : AcquireSystemLocale();
  auto systemName = [&](int32_t kind, int32_t index, std::u16string& out) {
    if (!system) return false;
    char16_t buffer[kMaxNameChars + 1] = {};
    const int32_t n = system->GetSystemDateName(kind, index, buffer, static_cast<int32_t>(std::size(buffer)));
    if (n <= 0) return false;
    out.assign(buffer, std::min<size_t>(static_cast<size_t>(n), kMaxNameChars));
    out.resize(std::u16string_view(out.c_str()).size());  // up to a zero the host left inside
    return !out.empty();
  };
  auto message = [](int32_t number, std::u16string& out) {
    if (!GetMessageText(gModuleErrorSource, number, out)) out.clear();
    if (out.size() > kMaxNameChars) out.resize(kMaxNameChars);
  };
  for (int m = 1; m <= 12; ++m) {
    if (!monthList.empty()) {
      ListField(monthList, m - 1, m_names.months[m]);
    } else if (systemName(kSystemMonthName, m, m_names.months[m])) {
      // Remembered because MonthNameFor uses the system's abbreviation just for a month whose full
      // name came from the system.
      m_names.monthsFromSystem[m] = true;
      systemName(kSystemMonthAbbreviation, m, m_names.systemAbbreviations[m]);
    } else {
      message(28191 + m, m_names.months[m]);
    }
  }
  // Day 0 is the last field of the list, so day 1 reads field 0 and day 0 field 6. The messages
  // run the same way: 28204 to 28209 for days 1 to 6, 28210 for day 0.
  for (int d = 0; d < 7; ++d) {
    if (!dayList.empty()) {
      ListField(dayList, d == 0 ? 6 : d - 1, m_names.weekdays[d]);
    } else if (!systemName(kSystemWeekdayName, d, m_names.weekdays[d])) {
      message(d == 0 ? 28210 : 28203 + d, m_names.weekdays[d]);
    }
  }
  if (system) system->Release();
  m_names.morning = u"AM";
  m_names.afternoon = u"PM";
  CLocaleTimeSettings time{};
  if (m_pLocale && m_pLocale->GetTimeSettings(time)) {
    const std::u16string_view morning = BoundedLocaleText(time.pszMorningMarker);
    const std::u16string_view afternoon = BoundedLocaleText(time.pszAfternoonMarker);
    if (!morning.empty()) m_names.morning.assign(morning.substr(0, kMaxNameChars));
    if (!afternoon.empty()) m_names.afternoon.assign(afternoon.substr(0, kMaxNameChars));
  }
}

std::u16string CDateTimeMask::GetMorningMarker() {
  LoadNames();
  return m_names.morning;
}

std::u16string CDateTimeMask::GetAfternoonMarker() {
  LoadNames();
  return m_names.afternoon;
}

bool CDateTimeMask::GetWeekdayName(int weekday, std::u16string& out) {
  out.clear();
  if (weekday < 0 || weekday > 6) return false;
  LoadNames();
  out = m_names.weekdays[weekday];
  return !out.empty();
}

// Without the system's abbreviation, a short name is the first three characters of the full one.
// Names beginning with "jui" keep four, or "juin" and "juillet" would both read "jui". A
// four-letter name such as "mars" stays whole when the system's abbreviation was asked for but is
// not available, and becomes "mar" when it was not asked for.
bool CDateTimeMask::MonthNameFor(int month, bool abbreviated, bool systemAbbreviation, std::u16string& out) {
  out.clear();
  if (month < 1 || month > 12) return false;
  LoadNames();
  const std::u16string& full = m_names.months[month];
  if (!abbreviated) {
    out = full;
    return !out.empty();
  }
  if (systemAbbreviation && m_names.monthsFromSystem[month] && !m_names.systemAbbreviations[month].empty()) {
    out = m_names.systemAbbreviations[month];
    return true;
  }
  size_t cut = 3;
  if (full.size() >= 3 && EqualsNoCase(std::u16string_view(full).substr(0, 3), u"jui")) {
    cut = 4;
  } else if (systemAbbreviation && full.size() == 4) {
    cut = 4;  // asked for the system's abbreviation but it was not used
  }
  out = full.substr(0, std::min(cut, full.size()));
  return !out.empty();
}

bool CDateTimeMask::GetMonthName(int month, bool abbreviated, bool systemAbbreviation, std::u16string& out) {
  return MonthNameFor(month, abbreviated, systemAbbreviation, out);
}

void CDateTimeMask::WriteName(std::u16string_view name, uint8_t caseForm, bool isWeekday, std::u16string& out) const {
  if (name.empty()) return;
  // For these code pages a capitalised weekday name with characters outside code page 1252 loses
  // its first two: a three-character name keeps just its last. Only the view moves, so the cached
  // name stays whole.
  if (caseForm == kNameCapitalised && isWeekday && name.size() >= 3 &&
      (m_nCodePage == 936 || m_nCodePage == 950 || m_nCodePage == 1256) && OutsideCp1252(name)) {
    name.remove_prefix(2);
  }
  const size_t start = out.size();
  out.append(name);
  switch (caseForm) {
    case kNameCapitalised:
      out[start] = MapCharToUpper(out[start]);
      break;
    case kNameSmall:
      out[start] = MapCharToLower(out[start]);
      break;
    case kNameUpper:
      for (size_t i = start; i < out.size(); ++i) out[i] = MapCharToUpper(out[i]);
      break;
    default:
      break;
  }
}

// Writes each month the way Format would and compares the result, so that reading accepts what
// writing produces. Gives 1 to 12, or -1 when no month matches; on equal spellings the earlier
// month wins.
int CDateTimeMask::FindMonthByName(std::u16string_view text, bool abbreviated, uint8_t caseForm,
                                   bool systemAbbreviation, bool ignoreCase) {
  std::u16string name;
  std::u16string shown;
  for (int m = 1; m <= 12; ++m) {
    if (!MonthNameFor(m, abbreviated, systemAbbreviation, name)) continue;
    shown.clear();
    WriteName(name, caseForm, false, shown);
    if (ignoreCase ? EqualsNoCase(shown, text) : shown == text) return m;
  }
  return -1;
}

// --- writing ---

void CDateTimeMask::Format(const CMaskDateFields& f, const CParsedMask& mask, std::u16string& out, uint32_t flags) {
  // Appends one piece per token. An unset number shows as underscores, which Parse later reads as
  // unset; a missing weekday name writes nothing.
  out.clear();
  const bool twelve = mask.twelveHour;
  std::u16string name;
  // Hour 0 gives 12, 15 gives 3, 12 stays 12. Values above 23 are written unchanged, as is any
  // hour when the mask has no marker.
  auto hour12 = [&](uint16_t h) -> uint32_t {
    if (!twelve) return h;
    if (h == 0) return 12;
    return h > 12 && h <= 23 ? h - 12u : h;
  };
  for (const CMaskToken& t : mask.tokens) {
    switch (t.kind) {
      case K::kLiteral:
        out.push_back(t.literal);
        break;
      case K::kDay1:
        IsSet(f.wDay) ? AppendNumber(out, f.wDay, 1) : AppendUnderscores(out, 1);
        break;
      case K::kMonth1:
        IsSet(f.wMonth) ? AppendNumber(out, f.wMonth, 1) : AppendUnderscores(out, 1);
        break;
      case K::kHour1:
        IsSet(f.wHour) ? AppendNumber(out, hour12(f.wHour), 1) : AppendUnderscores(out, 1);
        break;
      case K::kDay2:
        IsSet(f.wDay) ? AppendNumber(out, f.wDay, 2) : AppendUnderscores(out, 2);
        break;
      case K::kMonth2:
        IsSet(f.wMonth) ? AppendNumber(out, f.wMonth, 2) : AppendUnderscores(out, 2);
        break;
      case K::kMinute2:
        IsSet(f.wMinute) ? AppendNumber(out, f.wMinute, 2) : AppendUnderscores(out, 2);
        break;
      case K::kHour2:
        IsSet(f.wHour) ? AppendNumber(out, hour12(f.wHour), 2) : AppendUnderscores(out, 2);
        break;
      case K::kSecond2:
        IsSet(f.wSecond) ? AppendNumber(out, f.wSecond, 2) : AppendUnderscores(out, 2);
        break;
      case K::kHundredths2:
        // Hundredths are cut, not rounded: 347 milliseconds give "34".
        IsSet(f.wMillisecond) ? AppendNumber(out, f.wMillisecond / 10u, 2) : AppendUnderscores(out, 2);
        break;
      case K::kMillisecond3:
        IsSet(f.wMillisecond) ? AppendNumber(out, f.wMillisecond, 3) : AppendUnderscores(out, 3);
        break;
      case K::kYear4:
        IsSet(f.wYear) ? AppendNumber(out, f.wYear, 4) : AppendUnderscores(out, 4);
        break;
      case K::kYear2:
        if (IsSet(f.wYear)) {
          // The year in two or more digits without its first two: 2024 gives "24".
          std::u16string year;
          // Two digits at least, because append throws when its start lies past the end of the
          // string; year 5 gives "05" and so adds nothing.
          AppendNumber(year, f.wYear, 2);
          out.append(year, 2, std::u16string::npos);
        } else {
          AppendUnderscores(out, 2);
        }
        break;
      case K::kMarker:
        if (!IsSet(f.wHour)) {
          AppendUnderscores(out, 2);
        } else {
          LoadNames();
          out += f.wHour < 12 ? m_names.morning : m_names.afternoon;
        }
        break;
      case K::kMonthName:
      case K::kMonthAbbreviation:
        if (!IsSet(f.wMonth)) {
          AppendUnderscores(out, 2);
        } else if (MonthNameFor(f.wMonth, t.kind == K::kMonthAbbreviation, (flags & kFormatSystemAbbreviation) != 0,
                                name)) {
          WriteName(name, t.caseForm, false, out);
        }
        break;
      case K::kWeekdayName:
      case K::kWeekdayAbbreviation:
        if (IsSet(f.wWeekday) && GetWeekdayName(f.wWeekday, name)) {
          if (t.kind == K::kWeekdayAbbreviation && name.size() > 3) name.resize(3);
          WriteName(name, t.caseForm, true, out);
        }
        break;
      case K::kWeekdayInitial:
        if (IsSet(f.wWeekday) && GetWeekdayName(f.wWeekday, name)) out.push_back(MapCharToUpper(name[0]));
        break;
    }
  }
}

void CDateTimeMask::Format(const CMaskDateFields& fields, std::u16string_view maskText, std::u16string& out,
                           uint32_t flags) {
  Format(fields, ParseMask(maskText), out, flags);
}

// --- reading ---

int32_t CDateTimeMask::Parse(std::u16string_view text, const CParsedMask& mask, CMaskDateFields& f) {
  // Gives 0 when a number is expected and none stands there, or when the text ends early without a
  // day or an hour; otherwise 1. The fields read so far stay in f even then: FormatValueWithFlags
  // and ParseDisplayText work from the fields, not from the result.
  f = CMaskDateFields();
  size_t pos = 0;
  bool early = false;
  std::u16string morning;
  std::u16string afternoon;
  auto markers = [&]() {
    if (morning.empty()) {
      morning = GetMorningMarker();
      afternoon = GetAfternoonMarker();
    }
  };
  for (const CMaskToken& t : mask.tokens) {
    // pos does not pass the end of the text, since a token is taken only when its width fits; the
    // subtraction therefore cannot wrap.
    const size_t left = text.size() - pos;
    size_t width = TokenWidth(t.kind);
    if (IsNameToken(t.kind)) {
      // A name runs to the character that follows its token in the mask or, if the mask ends or
      // the text lacks that character, to the next digit. With "J MMMM AAAA" and "3 MARS 2024" it
      // stops at the space at 6 and is 4 wide.
      size_t end = t.next != 0 ? text.find(t.next, pos) : std::u16string_view::npos;
      if (end == std::u16string_view::npos) {
        end = pos;
        while (end < text.size() && !IsDigit(text[end])) ++end;
      }
      width = end - pos;
    }
    const bool oneOrTwo = t.kind == K::kDay1 || t.kind == K::kMonth1 || t.kind == K::kHour1;
    // "J", "M" and "H" take one or two characters.
    if (oneOrTwo ? left < 1 : left < width) {
      early = true;
      break;
    }
    if (oneOrTwo) width = std::min<size_t>(2, left);
    if (t.kind == K::kLiteral) {
      // Literals are skipped without being compared, so "2024/03/15" can be read with
      // "AAAA-MM-JJ".
      pos += 1;
      continue;
    }
    std::u16string piece(text.substr(pos, std::min(width, kMaxPieceChars)));
    // In "3/12" the piece is first "3/"; the value is the "3" alone.
    if (oneOrTwo && piece.size() > 1 && !IsDigit(piece[1])) {
      piece.resize(1);
      width = 1;
    }
    const bool unset = !piece.empty() && piece[0] == u'_';
    // A year with its last digit still to be typed counts as ending in 0: "202_" is 2020.
    if (t.kind == K::kYear4 && piece.size() == 4 && piece[2] != u'_' && piece[3] == u'_') piece[3] = u'0';
    bool hasDigits = false;
    uint32_t value = PieceValue(piece, hasDigits);
    if (IsNumericToken(t.kind) && !unset && !hasDigits) {
      // Not a number where one is expected: only a 12-hour mask's marker passes.
      markers();
      if (!(mask.twelveHour && (EqualsNoCase(piece, morning) || EqualsNoCase(piece, afternoon)))) return 0;
      pos += width;
      continue;
    }
    if (t.kind == K::kDay1 && !unset) {
      // A day without a fixed width can run into the next number. With "JMMAAAA" and "3032024" the
      // piece is "30", but text and mask are both 7 long, so the day is one digit: 3, then "03"
      // and "2024". With "15032024" the lengths differ and the day is 15. A mask with a month name
      // and a space after the day skips this test.
      if (!(mask.hasMonthName && t.next == u' ')) {
        if (value >= 10 || piece[0] == u'0') {
          if (IsAsciiLetter(t.next) && text.size() == mask.length) width = 1;
        } else {
          width = 1;
        }
        if (width == 1 && piece.size() > 1) value = static_cast<uint32_t>(piece[0] - u'0');
      }
    }
    if (t.kind == K::kMonth1 && !unset && value < 10 && piece[0] != u'0') width = 1;
    switch (t.kind) {
      case K::kDay1:
      case K::kDay2:
        if (!unset) f.wDay = FieldValue(value);
        break;
      case K::kMonth1:
      case K::kMonth2:
        if (!unset) f.wMonth = FieldValue(value);
        break;
      case K::kYear4:
        if (!unset) f.wYear = FieldValue(value);
        break;
      case K::kYear2:
        // Two-digit years belong to the 2000s: "24" is 2024 and "99" is 2099.
        if (!unset) f.wYear = FieldValue(2000ull + value);
        break;
      case K::kMonthName:
      case K::kMonthAbbreviation: {
        const bool abbreviated = t.kind == K::kMonthAbbreviation;
        // Tried in turn: the spelling Format would write, the same with the system's abbreviation,
        // then the short name in any case.
        int month = FindMonthByName(piece, abbreviated, t.caseForm, false, false);
        if (month < 0) month = FindMonthByName(piece, abbreviated, t.caseForm, true, false);
        if (month < 0) month = FindMonthByName(piece, true, kNameAsGiven, false, true);
        if (month > 0) {
          f.wMonth = static_cast<uint16_t>(month);
        } else if (!unset) {
          // Digits in place of a name are the month's number. Text with neither gives 0, which
          // becomes unset below once the whole mask has been read.
          f.wMonth = FieldValue(value);
        }
        break;
      }
      case K::kHour1:
      case K::kHour2:
        if (!unset) {
          // An afternoon marker that stands before the hour has already left 12 in the field, so 3
          // becomes 15.
          f.wHour = mask.twelveHour && IsSet(f.wHour) ? FieldValue(uint64_t{f.wHour} + value) : FieldValue(value);
        }
        break;
      case K::kMinute2:
        if (!unset) f.wMinute = FieldValue(value);
        break;
      case K::kSecond2:
        if (!unset) f.wSecond = FieldValue(value);
        break;
      case K::kHundredths2:
        if (!unset) f.wMillisecond = FieldValue(uint64_t{value} * 10);
        break;
      case K::kMillisecond3:
        if (!unset) f.wMillisecond = FieldValue(value);
        break;
      case K::kMarker:
        markers();
        if (EqualsNoCase(piece, afternoon)) {
          // After the hour, the afternoon marker turns 3 into 15 and keeps 12; before it, 12 is
          // left as a base for the hour to come. The morning marker turns 12 into 0.
          f.wHour = !IsSet(f.wHour) || f.wHour == 12 ? 12 : FieldValue(uint64_t{f.wHour} + 12);
        } else if (EqualsNoCase(piece, morning)) {
          if (f.wHour == 12) f.wHour = 0;
        }
        break;
      default:
        break;  // weekday names and initials are read over
    }
    pos += width;
  }
  if (early) {
    // Hour and minute suffice for a time: "12:30" under "HH:MM:SS" gets 0 seconds. Month and year
    // are not filled in from the clock on this path.
    if (IsSet(f.wHour) && IsSet(f.wMinute) && !IsSet(f.wSecond)) f.wSecond = 0;
    return IsSet(f.wDay) || IsSet(f.wHour) ? 1 : 0;
  }
  // A day of 0 is no day. In a date-time value whose month and year are 0 too, such as
  // "00000000123000", the whole date is unset and the time is kept.
  if (f.wDay == 0) {
    f.wDay = kFieldUnset;
    if (f.wMonth == 0 && f.wYear == 0 && IsDateTimeStorageFormat(m_sStorageFormat)) {
      f.wMonth = kFieldUnset;
      f.wYear = kFieldUnset;
    }
  }
  if (f.wMonth == 0) f.wMonth = kFieldUnset;
  if (IsSet(f.wDay) && (!IsSet(f.wMonth) || !IsSet(f.wYear))) {
    // A date typed without month or year is completed from the local wall clock, the
    // clock of every date the page exchanges with the browser.
    CSystemTime now{};
    GetClock().GetLocalTime(now);
    // A day and month without a year take the current year; a day alone takes the current month
    // and year. A missing month beside a typed year stays unset.
    if (!IsSet(f.wMonth) && !IsSet(f.wYear)) {
      f.wMonth = now.wMonth;
      f.wYear = now.wYear;
    } else if (!IsSet(f.wYear)) {
      f.wYear = now.wYear;
    }
  }
  // Smaller units default to 0, so that a known hour is not stored with underscores after it.
  if (IsSet(f.wHour)) {
    if (!IsSet(f.wMinute)) f.wMinute = 0;
    if (!IsSet(f.wSecond)) f.wSecond = 0;
  }
  if (IsSet(f.wMinute) && IsSet(f.wSecond) && !IsSet(f.wMillisecond)) f.wMillisecond = 0;
  return 1;
}

int32_t CDateTimeMask::Parse(std::u16string_view text, std::u16string_view maskText, CMaskDateFields& fields) {
  return Parse(text, ParseMask(maskText), fields);
}

// --- the mask's operations ---

void CDateTimeMask::FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) {
  (void)owner;
  FormatValueWithFlags(stored, out, 0);
}

int32_t CDateTimeMask::FormatValueWithFlags(std::u16string_view stored, std::u16string& out, uint32_t flags) {
  CMaskDateFields f;
  Parse(stored, m_sStorageFormat.empty() ? m_parsedMask : m_parsedStorage, f);
  // For "00000000" Parse has unset the day and month but left the year at 0; unset as well, it
  // shows as underscores and not as "0000".
  if (!IsSet(f.wDay) && !IsSet(f.wMonth) && f.wYear == 0) f.wYear = kFieldUnset;
  if (m_bDate) {
    f.wWeekday = kFieldUnset;
    // The weekday is worked out from the date, and stays unset when the date is incomplete or
    // invalid.
    if (IsSet(f.wYear) && IsSet(f.wMonth) && IsSet(f.wDay)) {
      const CDate date(f.wYear, f.wMonth, f.wDay);
      if (f.wMonth <= 12 && f.wDay <= 31 && date.IsValid()) f.wWeekday = static_cast<uint16_t>(date.DayOfWeek());
    }
  }
  Format(f, m_parsedMask, out, flags);
  return 1;
}

void CDateTimeMask::ParseDisplayText(std::u16string_view display, std::u16string& out) {
  // out stays empty when a needed field is missing, so a half-typed date stores nothing.
  CMaskDateFields f;
  Parse(display, m_parsedMask, f);
  out.clear();
  if (m_bDate || IsDateTimeStorageFormat(m_sStorageFormat)) {
    // A mask such as "MM/AAAA" has no place for the day, so the first is taken: "03/2024" is
    // stored as "20240301".
    if (!IsSet(f.wDay) && !m_parsedMask.hasDayToken) f.wDay = 1;
    if (!IsSet(f.wYear) || !IsSet(f.wMonth) || !IsSet(f.wDay)) return;
    Format(f, m_parsedStorage, out);
    if (out.size() > kMaxDateStorageChars) out.resize(kMaxDateStorageChars);
    return;
  }
  // Only hour and minute are required of a time; "12:30" is stored as "123000" under HHMMSS.
  if (!IsSet(f.wHour) || !IsSet(f.wMinute)) return;
  if (!IsSet(f.wSecond)) f.wSecond = 0;
  if (!IsSet(f.wMillisecond)) f.wMillisecond = 0;
  Format(f, m_parsedStorage, out);
  if (out.size() > kMaxTimeStorageChars) out.resize(kMaxTimeStorageChars);
}

}  // namespace qz
