#pragma once
// Dates and times in tests written as digit texts: "YYYYMMDD", "YYYYMMDDHHMM",
// "YYYYMMDDHHMMSS" or with milliseconds.
#include <gtest/gtest.h>

#include <string>

#include "foundation/time/DateTime.h"

namespace qz::test {

inline CDateTime At(const char16_t* text) {
  CDateTime t;
  EXPECT_EQ(t.SetFromText(text), 0) << "bad test date";
  return t;
}

// YYYYMMDDHHMM, then SS and mmm only when not zero.
inline std::u16string Text(const CDateTime& t) {
  char16_t out[kDateTimeDigitsChars];
  t.FormatDigits(out);
  std::u16string s(out);
  if (s.substr(14) == u"000") s.resize(14);
  if (s.size() == 14 && s.substr(12) == u"00") s.resize(12);
  return s;
}

}  // namespace qz::test
