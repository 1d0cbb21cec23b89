/*
 * Checks the narrow text class CAnsiString and the free functions that convert, format and measure
 * ANSI text. Conversions are tested mainly as round trips: ToWide fills a WideText holder and
 * ToNarrow turns that text back into bytes. The cases share two pieces of module state, the code
 * page in LeServices() and the string service set through ModuleExecution. The fixture resets both
 * after each case, so the cases do not depend on their order. Expected bytes and code points are
 * written out for code page 1252 unless a case stores another one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "extlang/AnsiText.h"
#include "extlang/LeServices.h"
#include "extlang/ModuleFrame.h"
#include "foundation/testing/FailingNew.h"

namespace qz::le {
namespace {

class AnsiTextTest : public ::testing::Test {
 protected:
  // The comparison case registers a service that lives on its own stack. Clearing the registration
  // here keeps a later case from calling through a pointer to a destroyed object.
  void TearDown() override { ModuleExecution(kCmdStringService, nullptr); }
  // The code page of the test (1252 until it changes it); the one before comes back.
  CScopedService<uint32_t> m_codePage{LeServices().ansiCodePage, kCodePage1252};
};

TEST_F(AnsiTextTest, ToWideOfNullAndEmpty) {
  WideText holder;
  EXPECT_EQ(ToWide(holder, nullptr), nullptr);
  const char16_t* empty = ToWide(holder, "");
  // Null stays null, but an empty text must give a real pointer to a terminator. The assertion
  // stops the case before the next line reads through it.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], u'\0');
  EXPECT_TRUE(ToNarrow(nullptr).empty());
}

TEST_F(AnsiTextTest, CodePage1252BothWays) {
  WideText holder;
  // Euro, e acute, o-e ligature, the undefined byte 0x81 and y diaeresis.
  const char* ansi = "\x80 \xE9\x9C\x81\xFF";
  // 0x80 becomes U+20AC and 0x9C becomes U+0153, while the undefined 0x81 passes through as
  // U+0081. That makes the way back below lossless.
  EXPECT_EQ(std::u16string(ToWide(holder, ansi)), u"\u20AC \u00E9\u0153\u0081\u00FF");
  EXPECT_EQ(ToNarrow(holder.Get()), ansi);
  // Characters the code page lacks become "?"; a surrogate pair is one character.
  EXPECT_EQ(ToNarrow(u"a\u4E2Db\U0001F600c"), "a?b?c");
}

TEST_F(AnsiTextTest, LongTextsSurviveBothConversions) {
  // The lengths sit on both sides of 1024 and of 10240, and the last one no longer fits a 16-bit
  // count.
  for (size_t length : {1024u, 1025u, 10240u, 10241u, 70000u}) {
    std::string ansi;
    // Even positions get bytes from 0xE0 to 0xEE and odd ones get letters. In code page 1252 all
    // of these have a code point equal to the byte, which the last-character check relies on: for
    // length 1025 the last index is 1024, so the byte is 0xE0 and the character U+00E0.
    for (size_t i = 0; i < length; ++i) ansi.push_back(static_cast<char>(i % 2 ? 'a' + i % 26 : 0xE0 + i % 16));
    WideText holder;
    const char16_t* wide = ToWide(holder, ansi.c_str());
    ASSERT_EQ(holder.Length(), length);
    // The step through unsigned char matters where char is signed: 0xE0 would otherwise widen to
    // 0xFFE0.
    EXPECT_EQ(wide[length - 1], static_cast<char16_t>(static_cast<unsigned char>(ansi.back())));
    EXPECT_EQ(ToNarrow(wide), ansi) << length;
    CAnsiString narrow;
    ToNarrow(wide, narrow);
    EXPECT_EQ(narrow.Length(), length);
  }
}

TEST_F(AnsiTextTest, OtherCodePages) {
  LeServices().ansiCodePage.store(kCodePageUtf8);
  WideText holder;
  EXPECT_EQ(std::u16string(ToWide(holder, "caf\xC3\xA9 \xF0\x9F\x98\x80")), u"caf\u00E9 \U0001F600");
  EXPECT_EQ(ToNarrow(holder.Get()), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // Broken UTF-8 gives replacement characters and never reads past the end.
  EXPECT_EQ(std::u16string(ToWide(holder, "a\xC3")), u"a\uFFFD");
  // After 0xE0 a valid second byte starts at 0xA0, so 0x80 cannot continue it. Each of the three
  // bytes gives its own U+FFFD, and the z survives.
  EXPECT_EQ(std::u16string(ToWide(holder, "\xE0\x80\x80z")), u"\uFFFD\uFFFD\uFFFDz");
  // The platform codec's rule: a cut sequence never swallows the byte that cut it,
  // and a lone surrogate is written as U+FFFD.
  EXPECT_EQ(std::u16string(ToWide(holder, "x\xE2" "A")), u"x\uFFFDA");
  EXPECT_EQ(ToNarrow(std::u16string{u'a', 0xD800, u'b'}.c_str()), "a\xEF\xBF\xBD" "b");
  // Any other code page goes through iconv.
  LeServices().ansiCodePage.store(1251);
  EXPECT_EQ(std::u16string(ToWide(holder, "\xC0\xE1")), u"\u0410\u0431");
  EXPECT_EQ(ToNarrow(u"\u0410\u0431\u00E9"), "\xC0\xE1?");
}

TEST_F(AnsiTextTest, AssignAndAppend) {
  CAnsiString s("abc");
  const char* before = s.Text();
  s = "xyz";  // same length: copied in place
  EXPECT_EQ(s.Text(), before);
  EXPECT_STREQ(s, "xyz");
  s = s.Text();  // the same pointer does nothing
  EXPECT_STREQ(s, "xyz");
  s = "";
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.Text(), "");

  s.AssignAtMost("hello", 3);
  EXPECT_STREQ(s, "hel");
  // The limit is only an upper bound: copying ends at the NUL after two characters although five
  // are allowed.
  s.AssignAtMost("hi\0there", 5);
  EXPECT_STREQ(s, "hi");
  s.AssignExactly("abcdef", 4);
  EXPECT_STREQ(s, "abcd");
  s.AppendBytes("ef\0", 3);  // a NUL as the last byte is not appended
  EXPECT_STREQ(s, "abcdef");
  EXPECT_EQ(s.Length(), 6u);
  s.AppendDot();
  EXPECT_STREQ(s, "abcdef.");
  CAnsiString empty;
  empty.AppendDot();
  EXPECT_STREQ(empty, ".");
  CAnsiString appended;
  appended.AppendBytes("xy", 2);
  EXPECT_STREQ(appended, "xy");
  EXPECT_STREQ(appended.Concat("z"), "xyz");
  CAnsiString copy = appended;
  EXPECT_NE(copy.Text(), appended.Text());
}

// The operations that answer nothing throw a copy they could not allocate, and the
// text stays as it was: never a silently kept or emptied text.
TEST_F(AnsiTextTest, RefusedCopiesAreThrownAndKeepTheText) {
  // The table is built before a failure is armed, so its own allocations do not use up the one
  // meant to fail.
  const std::vector<std::function<void(CAnsiString&)>> changes = {
      [](CAnsiString& s) { s = "a longer text"; },
      [](CAnsiString& s) { s = CAnsiString("copied"); },
      [](CAnsiString& s) { s.Append(" more"); },
      [](CAnsiString& s) { s.MakeUpper(); },
      [](CAnsiString& s) { s.ReplaceAll("old", "newer"); },
      [](CAnsiString& s) { s.SetDot(); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    CAnsiString s("old text");
    bool thrown = false;
    // Armed only after the starting text exists, so the first allocation made by the change itself
    // is the one refused.
    qz::test::FailNthAllocation(1);
    try {
      changes[i](s);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    EXPECT_TRUE(qz::test::DisarmAllocationFailure()) << "change " << i;
    EXPECT_TRUE(thrown) << "change " << i;
    EXPECT_STREQ(s.Text(), "old text") << "change " << i;
  }
}

TEST_F(AnsiTextTest, TrimUpperAndSubstrings) {
  struct TrimCase {
    const char* in;
    const char* out;
  } trims[] = {{"  a b \t\n", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}};
  for (const TrimCase& c : trims) {
    CAnsiString s(c.in);
    s.Trim();
    EXPECT_STREQ(s, c.out) << "[" << c.in << "]";
  }
  CAnsiString upper("caf\xE9 \xFF\x9Cz");
  // Upper case is not a fixed distance from lower case here: 0xE9 goes to 0xC9, but 0xFF goes to
  // 0x9F and 0x9C to 0x8C.
  upper.MakeUpper();
  EXPECT_STREQ(upper, "CAF\xC9 \x9F\x8CZ");

  CAnsiString s("abcdef");
  EXPECT_STREQ(s.Mid(2), "cdef");
  EXPECT_STREQ(s.Mid(2, 2), "cd");
  // A count past the end is cut to what is left, and a start past the end, as in the next line,
  // gives an empty text.
  EXPECT_STREQ(s.Mid(4, 100), "ef");
  EXPECT_STREQ(s.Mid(10), "");
  EXPECT_STREQ(s.Left(3), "abc");
  EXPECT_EQ(s.LastChar(), 'f');
  EXPECT_EQ(s.Find('c'), 2);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(CAnsiString("a,b,c").ReverseFind(','), 3);
  EXPECT_EQ(CAnsiString().Find('a'), -1);
  EXPECT_EQ(s.Find("de"), 3);
  EXPECT_EQ(s.Find("ab", 1), -1);
  EXPECT_EQ(s.Find("ab", 99), -1);
  EXPECT_EQ(CAnsiString("123abc").ToInt64(), 123);
  EXPECT_EQ(CAnsiString("9876543210123").ToInt64(), 9876543210123LL);
  EXPECT_EQ(CAnsiString("x1").ToInt64(), 0);
}

TEST_F(AnsiTextTest, ReplaceAllAndTokens) {
  // Matches are taken from the left without overlap, so "aaaa" with "aa" replaced by "b" gives
  // "bb". An empty search text changes nothing.
  struct ReplaceCase {
    const char* text;
    const char* search;
    const char* with;
    const char* out;
  } replaces[] = {
      {"a,b,c", ",", "[", "a[b[c"}, {"aaaa", "aa", "b", "bb"}, {"abc", "", "x", "abc"},
      {"abc", "z", "x", "abc"},     {"abab", "ab", "", ""},   {"x", "x", "\"\"", "\"\""},
  };
  for (const ReplaceCase& c : replaces) {
    CAnsiString s(c.text);
    s.ReplaceAll(c.search, c.with);
    EXPECT_STREQ(s, c.out) << c.text << " / " << c.search;
  }
  std::string big(3000, ',');
  CAnsiString many(big.c_str());
  many.ReplaceAll(",", "<>");
  EXPECT_EQ(many.Length(), 6000u);

  CAnsiString out("unchanged");
  // Token numbers start at 0, so "a,b" has only 0 and 1. A missing token answers false and leaves
  // the output alone, whereas an empty token, as before the comma in ",a", answers true.
  EXPECT_FALSE(CAnsiString("a,b").Token(",", 2, out));
  EXPECT_STREQ(out, "unchanged");
  EXPECT_TRUE(CAnsiString("a,b").Token(",", 1, out));
  EXPECT_STREQ(out, "b");
  EXPECT_TRUE(CAnsiString(",a").Token(",", 0, out));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(CAnsiString("a::b::c").Token("::", 2, out));
  EXPECT_STREQ(out, "c");
}

TEST_F(AnsiTextTest, FormatSizesItsBlock) {
  CAnsiString s;
  EXPECT_TRUE(s.Format("%s..Etat=%d", "EDT1", 3));
  EXPECT_STREQ(s, "EDT1..Etat=3");
  std::string longArg(20000, 'q');
  EXPECT_TRUE(s.Format("[%s]", longArg.c_str()));
  EXPECT_EQ(s.Length(), 20002u);
  EXPECT_TRUE(s.Format("%.600f", 1e300));
  // 1e300 has 301 digits before the point; with the point and 600 decimals the text is 902
  // characters long.
  EXPECT_GT(s.Length(), 900u);
  // Windows size prefixes are understood; wide texts are refused and leave the text.
  std::string out;
  auto viaFormatAnsi = [&out](const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool ok = FormatAnsi(out, format, arguments);
    va_end(arguments);
    return ok;
  };
  // The first value does not fit in 32 bits, so reading %I64d as a plain int would show up in the
  // text.
  EXPECT_TRUE(viaFormatAnsi("%I64d/%I32d/%Id", static_cast<long long>(-12345678901LL), 7, 8));
  EXPECT_EQ(out, "-12345678901/7/8");
  out = "kept";
  EXPECT_FALSE(viaFormatAnsi("%S", u"wide"));
  EXPECT_FALSE(viaFormatAnsi("%ls", u"wide"));
  EXPECT_FALSE(viaFormatAnsi("%n", nullptr));
  EXPECT_EQ(out, "kept");
}

TEST_F(AnsiTextTest, EstimateFormattedLength) {
  const char* nullText = nullptr;
  EXPECT_GE(EstimateFormattedLength("%f", 1.5), 512u);
  EXPECT_GE(EstimateFormattedLength("%d", 1), 32u);
  EXPECT_EQ(EstimateFormattedLength("%s", nullText), 6u);
  EXPECT_EQ(EstimateFormattedLength("ab%%c"), 4u);
  EXPECT_EQ(EstimateFormattedLength("%s", "hello"), 5u);
  // A width raises the estimate to at least that many characters, and a precision, as in the next
  // line, caps it: "hello" counts 10 with %10s and 2 with %.2s.
  EXPECT_EQ(EstimateFormattedLength("%10s", "hello"), 10u);
  EXPECT_EQ(EstimateFormattedLength("%.2s", "hello"), 2u);
  EXPECT_EQ(EstimateFormattedLength("%s", ""), 1u);
  EXPECT_EQ(EstimateFormattedLength("%S", u"wide"), 4u);
  EXPECT_EQ(EstimateFormattedLength("%hs", "abc"), 3u);
  EXPECT_EQ(EstimateFormattedLength("%c%C", 'a', 'b'), 4u);
  // 32 for the number plus 2 for the prefix that # adds.
  EXPECT_EQ(EstimateFormattedLength("%#x", 1), 34u);
  // The width comes from the argument list and exceeds the usual 32 for an integer, so 40 wins.
  EXPECT_EQ(EstimateFormattedLength("%*d", 40, 1), 40u);
  EXPECT_EQ(EstimateFormattedLength("%n", nullptr), 0u);
  // A 64-bit argument is consumed as one: the text after it is still read right.
  EXPECT_EQ(EstimateFormattedLength("%I64d%s", 1LL, "abc"), 35u);
  EXPECT_EQ(EstimateFormattedLength("%lld%s", 1LL, "abc"), 35u);
  EXPECT_EQ(EstimateFormattedLength("%d%s", 1, "abc"), 35u);
}

// A string service that records its calls and compares exactly.
class RecordingStringService final : public IHostStringService {
 public:
  intptr_t Fallback() override { return 0; }
  uint32_t LocaleOfText(const char16_t*) override { return 0; }
  int32_t CompareInTextLocale(uint32_t, const char16_t*, int32_t, const char16_t*, int32_t) override { return 0; }
  void Reserved3() override {}
  int32_t Compare(uint32_t, uint32_t, const char16_t*, int32_t, const char16_t*, int32_t) override { return 0; }
  int32_t CompareNarrow(uint32_t locale, uint32_t flags, const char* a, int32_t la, const char* b,
                        int32_t lb) override {
    calls.push_back({locale, flags, la, lb});
    // Reading both texts up to their NUL fits the length of -1 that the case expects. The answer
    // tells only equal from different, not which text sorts first.
    return std::string(a) == b ? 0 : 1;
  }
  struct Call {
    uint32_t locale, flags;
    int32_t la, lb;
  };
  std::vector<Call> calls;
};

TEST_F(AnsiTextTest, TextEqualsUsesTheStringServiceSetBy4878) {
  // Without a service: ignoring case and accents.
  EXPECT_TRUE(CAnsiString::TextEquals("Gris\xE9", "GRISE"));
  EXPECT_FALSE(CAnsiString::TextEquals("abc", "abd"));
  EXPECT_TRUE(CAnsiString::TextEquals("", ""));
  EXPECT_TRUE(CAnsiString::TextEquals(nullptr, ""));
  EXPECT_FALSE(CAnsiString::TextEquals("", "x"));

  RecordingStringService service;
  ASSERT_EQ(ModuleExecution(kCmdStringService, &service), 1);
  // These texts differ only in case, which the comparison without a service ignores; the false
  // answer shows that the registered service now decides.
  EXPECT_FALSE(CAnsiString::TextEquals("abc", "ABC"));
  EXPECT_TRUE(CAnsiString::TextEquals("abc", "abc"));
  EXPECT_FALSE(CAnsiString::TextEquals("", "abc"));  // an empty a never reaches the service
  // Three comparisons ran but only two reached the service. The assertion also guards the indexing
  // below.
  ASSERT_EQ(service.calls.size(), 2u);
  EXPECT_EQ(service.calls[0].locale, 0x400u);
  EXPECT_EQ(service.calls[0].flags, 0x40000003u);
  EXPECT_EQ(service.calls[0].la, -1);
  EXPECT_EQ(service.calls[0].lb, -1);
}

}  // namespace
}  // namespace qz::le
