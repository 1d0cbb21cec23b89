/*
 * Writes durations under a mask of J/D, H, M, S and C tokens, and reads typed texts such as "1 h
 * 30 m" back. A stored text goes through ReadStoredValue into a CDuration, and Format then walks
 * the mask token by token. In the other direction, ParseDisplayText takes the numbers from right
 * to left and lets CDuration write the result. The mask text is resolved from its name at
 * construction and again in SetLocale, where the host's locale may replace it. ParseTimeOfDay
 * stands apart and works on CDateTime.
 */
#include "controls/basic/masks/MaskText.h"
#include "controls/basic/masks/DurationMask.h"

#include <algorithm>

#include "foundation/text/TextCompare.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/Duration.h"

namespace qz {
using masks::EqualsNoCase;
using masks::IsAsciiLetter;
using masks::IsDigit;

namespace {



bool IsProjectMaskName(std::u16string_view text) { return EqualsNoCase(text, u"DureeProjetMask"); }

// kNone stands for no unit: an unknown unit word when reading, or no part written yet when
// formatting.
enum class EPart { kNone, kDays, kHours, kMinutes, kSeconds, kHundredths, kMilliseconds };

// Tokens in the order they are tried at each position.
struct CDurationToken {
  std::u16string_view text;
  EPart part;
  int digits;  // 2 or 3: padded; 1: plain digits
};
// Order matters: a longer token must come before its own beginning, or "HH" would be read as two
// "H" tokens and "CCC" as "CC" plus a literal. The match is case-sensitive, so small letters in a
// mask are literals.
constexpr CDurationToken kDurationTokens[] = {
    {u"J", EPart::kDays, 1},        {u"D", EPart::kDays, 1},          {u"HH", EPart::kHours, 2},
    {u"H", EPart::kHours, 1},       {u"MM", EPart::kMinutes, 2},      {u"M", EPart::kMinutes, 1},
    {u"SS", EPart::kSeconds, 2},    {u"S", EPart::kSeconds, 1},       {u"CCC", EPart::kMilliseconds, 3},
    {u"00C", EPart::kMilliseconds, 1}, {u"CC", EPart::kHundredths, 2},
};

// Needs pos within the mask, as compare throws beyond its end. Near the end it compares the
// shorter rest, so a half token such as a single "C" does not match and becomes a literal.
const CDurationToken* TokenAt(std::u16string_view mask, size_t pos) {
  for (const CDurationToken& token : kDurationTokens) {
    if (mask.compare(pos, token.text.size(), token.text) == 0) return &token;
  }
  return nullptr;
}

// Walks the mask as Format does, skipping a backslash with its next character, so an escaped "J"
// does not count as a day token. With exactText only that spelling of the part counts.
bool MaskHas(std::u16string_view mask, EPart part, std::u16string_view exactText = {}) {
  size_t pos = 0;
  while (pos < mask.size()) {
    if (mask[pos] == u'\\') {
      pos += 2;
      continue;
    }
    const CDurationToken* token = TokenAt(mask, pos);
    if (!token) {
      ++pos;
      continue;
    }
    if (token->part == part && (exactText.empty() || token->text == exactText)) return true;
    pos += token->text.size();
  }
  return false;
}

void AppendNumber(std::u16string& out, int64_t value, int digits) {
  // Above 100 unchanged; otherwise a negative value is 0 and two- and three-digit
  // tokens pad with zeros.
  if (value <= 100 && value < 0) value = 0;
  const std::u16string text = [&] {
    std::u16string t;
    uint64_t v = static_cast<uint64_t>(value);
    // The loop runs at least once so that 0 gives "0" and not an empty text.
    do {
      t.insert(t.begin(), static_cast<char16_t>(u'0' + v % 10));
      v /= 10;
    } while (v != 0);
    return t;
  }();
  // Numbers above 100 already have three digits, the widest padding in the token table.
  if (value <= 100 && digits > 1 && text.size() < static_cast<size_t>(digits)) {
    out.append(static_cast<size_t>(digits) - text.size(), u'0');
  }
  out += text;
}

// A saturated number of at most 9 digits' worth (larger values are cut to 999,999,999).
int64_t ReadNumberBackwards(std::u16string_view text, size_t start, size_t end) {
  int64_t value = 0;
  for (size_t i = start; i < end; ++i) {
    // Cutting at each step keeps a digit run of any length from overflowing. The caller must pass
    // digits only.
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), 999999999);
  }
  return value;
}

}  // namespace

CDurationMask::CDurationMask(std::u16string_view maskText, std::u16string_view storageFormat)
    : m_sMaskText(ResolveMaskName(maskText)), m_sStorageFormat(storageFormat), m_sGivenMaskText(maskText) {}

std::u16string CDurationMask::ResolveMaskName(std::u16string_view maskText) {
  if (IsProjectMaskName(maskText) || EqualsNoCase(maskText, u"UseDatePickerDurationMask")) {
    return std::u16string(kProjectDurationMask);
  }
  return std::u16string(maskText);
}

void CDurationMask::SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) {
  CInputMask::SetLocale(locale, flags, codePage);
  // The given text is tested because m_sMaskText no longer holds the name once resolved.
  // UseDatePickerDurationMask therefore keeps the built-in mask. A null answer from the locale
  // leaves the current text, an empty one brings back the built-in mask.
  if (IsProjectMaskName(m_sGivenMaskText) && m_pLocale) {
    if (const char16_t* mask = m_pLocale->GetDurationMask()) {
      const std::u16string_view text = BoundedLocaleText(mask);
      m_sMaskText.assign(text.empty() ? kProjectDurationMask : text);
    }
  }
  // Resolved once more, since the locale's answer may itself be a mask name.
  m_sMaskText = ResolveMaskName(m_sMaskText);
}

void CDurationMask::FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) {
  (void)owner;
  CDuration duration;
  ReadStoredValue(m_sStorageFormat, stored, duration);
  Format(IsProjectMaskName(m_sMaskText) ? kProjectDurationMask : std::u16string_view(m_sMaskText), duration, out);
}

void CDurationMask::ReadStoredValue(std::u16string_view storageFormat, std::u16string_view stored, CDuration& out) {
  out = CDuration();
  std::u16string text(stored);
  // Short texts are filled with zeros on the left to ten digits, with the sign kept in front:
  // "-130" becomes "-0000000130" and an empty text ten zeros.
  if (text.size() < 10) {
    const bool negative = !text.empty() && text[0] == u'-';
    std::erase(text, u'-');
    text.insert(text.begin(), 10 - std::min<size_t>(text.size(), 10), u'0');
    if (negative) text.insert(text.begin(), u'-');
  }
  if (storageFormat.empty()) {
    // A nonzero answer means failure, and an unreadable text then counts as a zero duration.
    if (out.SetFromDigits(text) != 0) out = CDuration();
    return;
  }
  const bool negative = !text.empty() && text[0] == u'-';
  std::u16string format(storageFormat);
  // The sign takes a place in the text, so the format gets a matching one in front.
  if (negative && format[0] != u'+') format.insert(format.begin(), u'+');
  if (out.SetFromMaskedText(text, format) != 0) {
    out = CDuration();
    return;
  }
  // The reader takes the sign only when the '-' stands right before the digits it
  // reads; a short text padded with zeros keeps its sign all the same.
  if (negative && out.m_nMilliseconds > 0) out.m_nMilliseconds = -out.m_nMilliseconds;
}

// Writes the parts from the first nonzero one on and adds a unit when the mask has no text of its
// own. Under "H:MM", 90 minutes give "1:30 m", 45 minutes "45 m" and zero an empty text.
void CDurationMask::Format(std::u16string_view mask, const CDuration& duration, std::u16string& out) {
  out.clear();
  const int64_t d = duration.m_nMilliseconds;
  const bool negative = d < 0;
  // Magnitudes; the sign is put in front at the end.
  auto magnitude = [](int64_t v) { return v < 0 ? -v : v; };
  // Division and remainder round toward zero and keep the sign, so each part of a negative
  // duration is made positive by itself: -90 minutes give 1 and 30.
  int64_t days = magnitude(d / kMillisPerDay);
  int64_t hours = magnitude((d % kMillisPerDay) / kMillisPerHour);
  // Without a day token the days move into the hours, so 1 day 2 hours shows as 26 hours.
  if (!MaskHas(mask, EPart::kDays)) {
    hours += days * 24;
    days = 0;
  }
  const int64_t minutes = magnitude((d % kMillisPerHour) / kMillisPerMinute);
  const int64_t seconds = magnitude((d % kMillisPerMinute) / kMillisPerSecond);
  const int64_t millis = magnitude(d % kMillisPerSecond);
  const bool hasPlainMillis = MaskHas(mask, EPart::kMilliseconds, u"00C");

  size_t pos = 0;
  // An optional '+' and a number in front of the mask limit how many parts are written. Under
  // "+1H:MM:SS", 3 hours 5 minutes give "3 h". No number, or 0, means five.
  if (pos < mask.size() && mask[pos] == u'+') ++pos;
  int64_t largest = 0;
  bool hasNumber = false;
  while (pos < mask.size() && IsDigit(mask[pos])) {
    largest = std::min<int64_t>(largest * 10 + (mask[pos] - u'0'), 1000000);
    hasNumber = true;
    ++pos;
  }
  if (!hasNumber || largest < 1) largest = 5;

  int64_t count = 0;
  bool partWritten = false;
  bool unitText = false;
  EPart lastPart = EPart::kNone;
  auto writeLiteral = [&](char16_t c) {
    // A literal belongs to the part before it and is dropped with it. Separators also go once the
    // limit is reached, as no part can follow them.
    if (!partWritten) return;
    if ((c == u'\'' || c == u'.' || c == u':') && count >= largest) return;
    out.push_back(c);
    if (c != u'\'' && c != u'.' && c != u':') unitText = true;
  };
  while (pos < mask.size()) {
    if (mask[pos] == u'\\') {
      // A backslash is a literal that takes the next character along.
      writeLiteral(u'\\');
      pos += std::min<size_t>(2, mask.size() - pos);
      continue;
    }
    const CDurationToken* token = TokenAt(mask, pos);
    if (!token) {
      writeLiteral(mask[pos]);
      ++pos;
      continue;
    }
    pos += token->text.size();
    bool write = false;
    int64_t value = 0;
    switch (token->part) {
      case EPart::kDays:
        write = days >= 1;
        value = days;
        // Text after an earlier part must not suppress the unit of a later one, so the flag starts
        // again here and at the hours.
        unitText = false;
        break;
      case EPart::kHours:
        write = (days >= 1 || hours >= 1) && count < largest;
        value = hours;
        unitText = false;
        break;
      case EPart::kMinutes:
        // Zero minutes are still written below a larger part: one hour under "H:MM" gives "1:00
        // m".
        write = (days >= 1 || hours >= 1 || minutes >= 1) && count < largest;
        value = minutes;
        break;
      case EPart::kSeconds:
        // Zero seconds are normally written, so "MM:SS" shows zero as "00 s". With a "00C" token
        // they are left out unless they or a larger part are nonzero, and the milliseconds stand
        // alone.
        write = hasPlainMillis ? (days >= 1 || hours >= 1 || minutes >= 1 || seconds >= 1) && count < largest
                               : count < largest;
        value = seconds;
        break;
      case EPart::kHundredths:
        write = count < largest;
        value = (millis + 5) / 10;
        break;
      case EPart::kMilliseconds:
        write = count < largest;
        value = millis;
        break;
      case EPart::kNone:
        break;
    }
    if (!write) {
      partWritten = false;
      continue;
    }
    AppendNumber(out, value, token->digits);
    partWritten = true;
    ++count;
    lastPart = token->part;
  }
  if (!unitText) {
    switch (lastPart) {
      case EPart::kHours:
        out += u" h";
        break;
      case EPart::kMinutes:
        out += u" m";
        break;
      case EPart::kSeconds:
        out += u" s";
        break;
      case EPart::kHundredths:
        out += u" cs";
        break;
      case EPart::kMilliseconds:
        out += u" ms";
        break;
      default:
        break;
    }
  }
  if (negative) out.insert(out.begin(), u'-');
}

// Only the last word is read as a unit; each number further left takes the next larger one. In "1
// h 30 m", 30 becomes minutes and 1 hours, whatever stands between them.
void CDurationMask::ParseDisplayText(std::u16string_view typed, std::u16string& out) {
  // The last word of letters names the unit of the last number.
  size_t end = typed.size();
  while (end > 0 && !IsAsciiLetter(typed[end - 1])) --end;
  size_t start = end;
  while (start > 0 && IsAsciiLetter(typed[start - 1])) --start;
  const std::u16string_view word = typed.substr(start, end - start);
  EPart unit = EPart::kNone;
  if (EqualsNoCase(word, u"j") || EqualsNoCase(word, u"d")) unit = EPart::kDays;
  else if (EqualsNoCase(word, u"h")) unit = EPart::kHours;
  else if (EqualsNoCase(word, u"m")) unit = EPart::kMinutes;
  else if (EqualsNoCase(word, u"s")) unit = EPart::kSeconds;
  else if (EqualsNoCase(word, u"cs")) unit = EPart::kHundredths;
  else if (EqualsNoCase(word, u"ms")) unit = EPart::kMilliseconds;
  // Without a known unit word, out keeps its former content.
  if (unit == EPart::kNone) return;

  CDuration duration;
  size_t pos = typed.size();
  while (pos > 0) {
    if (!IsDigit(typed[pos - 1])) {
      --pos;
      continue;
    }
    const size_t numberEnd = pos;
    while (pos > 0 && IsDigit(typed[pos - 1])) --pos;
    const int64_t n = ReadNumberBackwards(typed, pos, numberEnd);
    // A zero sets nothing but still uses up its unit, so in "1 h 0 m" the 1 is read as hours.
    if (n >= 1) {
      switch (unit) {
        case EPart::kDays: {
          // Replaces the days and keeps the time below them. With n cut to nine digits the product
          // fits in 64 bits.
          const int64_t rest = duration.m_nMilliseconds % kMillisPerDay;
          duration.m_nMilliseconds = n * kMillisPerDay + rest;
          break;
        }
        case EPart::kHours:
          duration.SetHours(n);
          break;
        case EPart::kMinutes:
          duration.SetMinutes(n);
          break;
        case EPart::kSeconds:
          duration.SetSeconds(n);
          break;
        case EPart::kHundredths:
          duration.SetMilliseconds(n * 10);
          break;
        case EPart::kMilliseconds:
          duration.SetMilliseconds(n);
          break;
        case EPart::kNone:
          break;
      }
    }
    switch (unit) {
      case EPart::kHundredths:
      case EPart::kMilliseconds:
        unit = EPart::kSeconds;
        break;
      case EPart::kSeconds:
        unit = EPart::kMinutes;
        break;
      case EPart::kMinutes:
        unit = EPart::kHours;
        break;
      default:
        // Days are the largest unit, so further numbers to the left replace the days again.
        unit = EPart::kDays;
        break;
    }
  }
  // The sign counts only as the very first character and applies to the whole duration.
  if (!typed.empty() && typed[0] == u'-') duration.m_nMilliseconds = -duration.m_nMilliseconds;
  char16_t buffer[kDurationTextChars];
  const int n = duration.Format(buffer);
  out.assign(buffer, static_cast<size_t>(n));
}

bool ParseTimeOfDay(std::u16string_view text, uint32_t& milliseconds) {
  CDateTime time;
  // Here 0 means failure, unlike the CDuration readers above; milliseconds is then left untouched.
  if (time.SetTimeFromCheckedText(text) == 0) return false;
  milliseconds = time.m_nMilliseconds;
  return true;
}

}  // namespace qz
