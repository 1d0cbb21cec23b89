#include "foundation/time/Duration.h"

#include "foundation/time/Date.h"
#include "foundation/time/DateTime.h"

namespace qz {
namespace {

// The largest day count whose milliseconds fit a signed 64-bit number.
constexpr int64_t kMaxDays = INT64_MAX / kMillisPerDay - 10;  // room for HHMMSSmmm

bool IsDurationDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Digits of an unsigned number into out (no terminator); answers the count.
int WriteNumber(char16_t* out, uint64_t value) {
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// The day count of a run of digits, false when it exceeds what a duration can hold.
bool ReadDays(std::u16string_view digits, int64_t& days) {
  days = 0;
  for (char16_t c : digits) {
    if (!IsDurationDigit(c)) break;
    days = days * 10 + (c - u'0');
    if (days > kMaxDays) return false;
  }
  return true;
}

}  // namespace

void CDuration::SetHours(int64_t h) {
  const int64_t days = m_nMilliseconds / kMillisPerDay;
  m_nMilliseconds = days * kMillisPerDay + h * kMillisPerHour + m_nMilliseconds % kMillisPerHour;
}

void CDuration::SetMinutes(int64_t m) {
  const int64_t hours = m_nMilliseconds / kMillisPerHour;
  m_nMilliseconds = hours * kMillisPerHour + m * kMillisPerMinute + m_nMilliseconds % kMillisPerMinute;
}

void CDuration::SetSeconds(int64_t s) {
  const int64_t minutes = m_nMilliseconds / kMillisPerMinute;
  m_nMilliseconds = minutes * kMillisPerMinute + s * kMillisPerSecond + m_nMilliseconds % kMillisPerSecond;
}

void CDuration::SetMilliseconds(int64_t ms) {
  m_nMilliseconds = m_nMilliseconds / kMillisPerSecond * kMillisPerSecond + ms;
}

int CDuration::Format(char16_t* out) const {
  const int64_t v = m_nMilliseconds;
  int n = 0;
  if (v < 0) out[n++] = u'-';
  // Each part is the truncated part of the signed value, written without its sign.
  n += WriteNumber(out + n, Magnitude(v / kMillisPerDay));
  WriteDecimalDigits(out + n, static_cast<uint32_t>(Magnitude(v / kMillisPerHour % 24)), 2);
  WriteDecimalDigits(out + n + 2, static_cast<uint32_t>(Magnitude(v / kMillisPerMinute % 60)), 2);
  WriteDecimalDigits(out + n + 4, static_cast<uint32_t>(Magnitude(v / kMillisPerSecond % 60)), 2);
  WriteDecimalDigits(out + n + 6, static_cast<uint32_t>(Magnitude(v % 1000)), 3);
  n += 9;
  out[n] = 0;
  return n;
}

int CDuration::SetFromDigits(std::u16string_view text) {
  bool negative = false;
  if (!text.empty()) {
    const char16_t c = text[0];
    if (c == u'+' || c == u'-' || c == u'\xFF0B' || c == u'\xFF0D') {
      negative = c == u'-' || c == u'\xFF0D';
      text.remove_prefix(1);
    }
  }
  const size_t length = text.size();
  if (length < 10) return kErrTooFewDurationDigits;
  int64_t days = 0;
  // A day count beyond what 64 bits of milliseconds hold is refused like a short text.
  if (!ReadDays(text.substr(0, length - 9), days)) return kErrTooFewDurationDigits;
  const int64_t hours = ReadDecimalDigits(text, length - 9, 2);
  const int64_t minutes = ReadDecimalDigits(text, length - 7, 2);
  const int64_t seconds = ReadDecimalDigits(text, length - 5, 2);
  const int64_t millis = ReadDecimalDigits(text, length - 3, 3);
  const int64_t total = days * kMillisPerDay + hours * kMillisPerHour + minutes * kMillisPerMinute +
                        seconds * kMillisPerSecond + millis;
  m_nMilliseconds = negative ? -total : total;
  m_nSubMillis = 0;
  return 0;
}

int CDuration::SetFromMaskedText(std::u16string_view text, std::u16string_view mask) {
  int64_t days = 0;
  int64_t hours = 0;
  int64_t minutes = 0;
  int64_t seconds = 0;
  int64_t millis = 0;
  bool negative = false;
  size_t m = mask.size();  // both read from their ends: m and t are one past
  size_t t = text.size();
  auto maskEndsWith = [&](std::u16string_view field) {
    return m >= field.size() && mask.substr(m - field.size(), field.size()) == field;
  };
  // Takes `count` text characters ending at t as a number when the mask ends with
  // `field` and enough text remains.
  auto take = [&](std::u16string_view field, int64_t& into, int64_t scale) {
    const size_t count = field.size();
    if (!maskEndsWith(field) || t < count) return false;
    into = static_cast<int64_t>(ReadDecimalDigits(text, t - count, count)) * scale;
    m -= count;
    t -= count;
    return true;
  };
  while (m > 0) {
    if (take(u"LLL", millis, 1) || take(u"LL", millis, 10) || take(u"L", millis, 100) ||
        take(u"SS", seconds, 1) || take(u"MM", minutes, 1) || take(u"HH", hours, 1)) {
      continue;
    }
    const char16_t c = mask[m - 1];
    --m;
    if (c == u'J') {
      size_t start = t;
      while (start > 0 && IsDurationDigit(text[start - 1])) --start;
      if (!ReadDays(text.substr(start, t - start), days)) days = kMaxDays;
      t = start;
    } else if (c == u'+') {
      if (t > 0 && text[t - 1] == u'-') {
        negative = true;
        --t;
      }
    } else if (t > 0) {
      --t;
    }
  }
  // Hours, minutes and seconds are at most two digits each, so only the days can
  // approach the limit of the 64-bit count.
  const int64_t total = days * kMillisPerDay + hours * kMillisPerHour + minutes * kMillisPerMinute +
                        seconds * kMillisPerSecond + millis;
  m_nMilliseconds = negative ? -total : total;
  m_nSubMillis = 0;
  return 0;
}

int CDuration::SetBetween(const CDateTime& a, const CDateTime& b) {
  int64_t ms = 0;
  const int answer = CDateTime::DiffMilliseconds(a, b, ms);
  if (answer != 0) return answer;
  int64_t sub = static_cast<int64_t>(a.m_nSubMillis) - static_cast<int64_t>(b.m_nSubMillis);
  if (sub < 0) {
    sub += 1000000;
    --ms;
  }
  m_nMilliseconds = ms;
  m_nSubMillis = static_cast<uint32_t>(sub);
  return 0;
}

}  // namespace qz
