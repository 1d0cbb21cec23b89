// Date, time, duration and colour text readers on arbitrary UTF-16 input: no read
// past the text, no overflow, and every accepted value is a valid one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/values/Colour.h"
#include "foundation/time/Date.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/Duration.h"

using namespace qz;

extern "C" int QzFuzz_date_colour_text(const uint8_t* data, size_t size) {
  // The first byte picks how the rest splits into a text and a mask.
  if (size == 0) return 0;
  const size_t split = data[0] % 32;
  std::u16string units((size - 1) / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data + 1, units.size() * 2);
  const std::u16string_view all(units);
  const std::u16string_view text = all.substr(0, all.size() > split ? all.size() - split : all.size());
  const std::u16string_view mask = all.substr(text.size());

  CDate date;
  if (date.SetFromText(text) && date.m_nYear != 0 && !date.IsValid()) std::abort();
  int y = 0, m = 0, d = 0;
  if (ValidateDateText(text, y, m, d) && !CDate(y, m, d).IsValid()) std::abort();
  IsValidDateText(text);
  IsValidDateTimeText(text);

  CDateTime t;
  if (t.SetFromText(text) == 0 && (!t.m_date.IsValid() || t.m_nMilliseconds >= 86400000u)) {
    if (t.m_date.m_nYear != 0) std::abort();
  }
  t.SetTimeFromText(text);
  char16_t digits[kDateTimeDigitsChars];
  t.FormatDigits(digits);

  CDuration duration;
  if (duration.SetFromDigits(text) == 0) {
    char16_t out[kDurationTextChars];
    duration.Format(out);
  }
  static_cast<void>(duration.SetFromMaskedText(text, mask));
  char16_t out[kDurationTextChars];
  duration.Format(out);

  uint32_t colour = 0;
  double alpha = 0;
  if (ParseCssColour(text, colour, alpha) && (colour > 0x00FFFFFFu || !((alpha >= 0 && alpha <= 1) || alpha == -1))) {
    std::abort();
  }
  ColourIndexOfText(text, 3);
  char16_t buf[kDateTextChars] = {};
  DateCopy(buf, text);
  static_cast<void>(DateAddDays(buf, static_cast<int64_t>(data[0]) - 128));
  return 0;
}
