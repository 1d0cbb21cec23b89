// Readers of what the browser posts to the event helpers, and the HTML attribute and
// text writers that put such texts back into answers. Whatever the bytes: numbers are
// read exactly or refused (a model with 128-bit arithmetic decides for integers, the
// script's form and the C library's reading for reals), no field reaches
// past its length or its separator, comma fields rebuild the text, an escaped
// attribute value never closes its quotes or opens a tag, and a text checked as one
// JSON value is accepted only when it is well-formed UTF-8.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/browser/HtmlWriters.h"
#include "engine/browser/JsonCheck.h"
#include "engine/browser/PostedValues.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"
#include "foundation/time/DateTime.h"

namespace posted_values_fuzz {

// The model's arithmetic: wide enough for any 64-bit value times ten plus a digit.
__extension__ typedef unsigned __int128 Wide;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a text that is digits to its end, or false when it is anything else or
// passes limit.
bool ModelDigits(const char* text, Wide limit, Wide& out) {
  if (!IsDigit(*text)) return false;
  Wide n = 0;
  for (; IsDigit(*text); ++text) {
    n = n * 10 + static_cast<unsigned>(*text - '0');
    if (n > limit) return false;
  }
  if (*text != '\0') return false;
  out = n;
  return true;
}

void CheckIntegers(const char* text) {
  for (bool minus : {false, true}) {
    const bool negative = minus && text[0] == '-';
    const Wide limit = negative ? 2147483648u : 2147483647u;
    Wide magnitude = 0;
    const bool expected = ModelDigits(text + (negative ? 1 : 0), limit, magnitude);
    int32_t out = 12345;
    Check(qz::ParsePostedInteger(text, minus, out) == expected);
    if (expected) {
      const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      Check(out == value);
    } else {
      Check(out == 12345);
    }
  }
  // Integers within ranges: a '-' only where the range goes below 0, both ends held.
  const std::string_view whole(text);
  const int64_t ranges[][2] = {{1, 3}, {-5, 5}, {0, INT64_MAX}, {INT64_MIN, INT64_MAX}, {INT64_MIN, -1}};
  for (const auto& range : ranges) {
    const bool negative = range[0] < 0 && text[0] == '-';
    Wide magnitude = 0;
    bool expected = ModelDigits(text + (negative ? 1 : 0), Wide(INT64_MAX) + 1, magnitude);
    __extension__ __int128 value = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    expected = expected && value >= range[0] && value <= range[1];
    int64_t out = 12345;
    Check(qz::ParsePostedIntegerInRange(whole, range[0], range[1], out) == expected);
    Check(out == (expected ? static_cast<int64_t>(value) : 12345));
  }
  Wide wide = 0;
  const bool expected = ModelDigits(text, UINT64_MAX, wide);
  uint64_t out = 7;
  Check(qz::ParsePostedUInt64(text, out) == expected);
  Check(out == (expected ? static_cast<uint64_t>(wide) : 0));

  qz::CDateTime date(2000, 1, 1);
  if (qz::ParsePostedDate(text, date)) {
    Check(expected && wide <= INT64_MAX && date.ToUnixMilliseconds() == static_cast<int64_t>(wide));
  } else {
    Check(date == qz::CDateTime(2000, 1, 1));
  }
}

// A real in the script's form: '-'? digits ('.' digits)? ([eE] [+-]? digits)? and
// nothing else; when read, the value is the C library's reading of the text, finite and
// within the range.
void CheckReals(const char* text) {
  const std::string_view whole(text);
  size_t at = 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < whole.size() && IsDigit(whole[at])) ++at;
    return at > from;
  };
  if (at < whole.size() && whole[at] == '-') ++at;
  bool form = digits();
  if (form && at < whole.size() && whole[at] == '.') {
    ++at;
    form = digits();
  }
  if (form && at < whole.size() && (whole[at] == 'e' || whole[at] == 'E')) {
    ++at;
    if (at < whole.size() && (whole[at] == '+' || whole[at] == '-')) ++at;
    form = digits();
  }
  form = form && at == whole.size();
  for (const double bound : {1.0, 1e300}) {
    double out = 12345;
    const bool read = qz::ParsePostedRealInRange(whole, -bound, bound, out);
    if (!form) Check(!read);
    if (read) {
      Check(out >= -bound && out <= bound && out == std::strtod(text, nullptr));
    } else {
      // Refused although well formed: outside the range, or past what a double holds
      // (the C library then reports a range error).
      Check(out == 12345);
      errno = 0;
      const double value = form ? std::strtod(text, nullptr) : 0;
      Check(!form || errno == ERANGE || !(value >= -bound && value <= bound));
    }
  }
}

void CheckFields(const std::string& text) {
  const char* base = text.c_str();
  const auto size = static_cast<int32_t>(text.size());
  for (int32_t length : {size, size / 2, size + 3}) {
    for (int32_t n = 0; n < 5; ++n) {
      const char* field = nullptr;
      int32_t fieldLength = -1;
      if (!qz::GetPipeField(n, base, length, field, fieldLength)) continue;
      Check(fieldLength > 0 && field >= base && field + fieldLength <= base + std::min(length, size));
      for (int32_t i = 0; i < fieldLength; ++i) Check(field[i] != '|' && field[i] != '\0');
    }
  }
  // Comma fields joined by commas give back the text up to its first NUL.
  std::string rebuilt;
  const char* cursor = base;
  qz::CRefBuffer part;
  bool more = true;
  while (more) {
    more = qz::TakeUpToComma(cursor, part);
    rebuilt.append(part.GetText(), static_cast<size_t>(part.GetLength()));
    if (more) rebuilt.push_back(',');
  }
  Check(rebuilt == std::string(base));
  Check(cursor == nullptr);
}

void CheckAttribute(const char* text) {
  qz::CRefBuffer buffer;
  qz::AppendAttribute(buffer, "title", text);
  const std::string out(buffer.GetText(), static_cast<size_t>(buffer.GetLength()));
  Check(out.compare(0, 8, " title=\"") == 0 && out.back() == '"');
  const std::string value = out.substr(8, out.size() - 9);
  Check(value.find_first_of("\"<>") == std::string::npos);
  // A valid UTF-8 value reads back whole once the entities are undone.
  if (qz::IsValidUtf8(text, std::strlen(text))) {
    std::string decoded;
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] != '&') {
        decoded.push_back(value[i]);
        continue;
      }
      static const std::pair<const char*, char> kEntities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'},
                                                               {"&gt;", '>'}};
      bool known = false;
      for (const auto& [entity, c] : kEntities) {
        if (value.compare(i, std::strlen(entity), entity) == 0) {
          decoded.push_back(c);
          i += std::strlen(entity) - 1;
          known = true;
          break;
        }
      }
      Check(known);
    }
    Check(decoded == text);
  }

  for (bool lineBreaks : {false, true}) {
    for (bool spaces : {false, true}) {
      qz::CRefBuffer html;
      qz::AppendHtmlText(html, text, lineBreaks, spaces);
      std::string written(html.GetText(), static_cast<size_t>(html.GetLength()));
      for (size_t at; (at = written.find("<br />")) != std::string::npos;) written.erase(at, 6);
      Check(written.find_first_of("\"<>") == std::string::npos);
    }
  }
}

}  // namespace posted_values_fuzz

extern "C" int QzFuzz_posted_values(const uint8_t* data, size_t size) {
  using namespace posted_values_fuzz;
  if (size > 4096) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(bytes.c_str());  // up to the first NUL, as the readers see it
  CheckIntegers(text.c_str());
  CheckReals(text.c_str());
  CheckFields(bytes);
  CheckAttribute(text.c_str());
  if (qz::IsSingleJsonValue(bytes.data(), bytes.size())) Check(qz::IsValidUtf8(bytes.data(), bytes.size()));
  return 0;
}
