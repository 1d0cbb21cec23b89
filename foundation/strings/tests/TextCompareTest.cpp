/*
 * Checks the text comparison, search, mapping and trimming functions against a recording string
 * service that the fixture installs for the length of one test. The first test looks only at the
 * calls the service received, which pins the locale and flags each function hands on. The later
 * ones look mainly at results, usually as table rows run in a loop, with Sign reducing an ordering
 * to its direction. The service keeps its call list and settings between calls, so they carry over
 * within a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/text/TextCompare.h"
#include "foundation/testing/RecordingStringService.h"

namespace qz {
namespace {

using test::CRecordingStringService;
using test::CScopedStringService;
using Calls = std::vector<std::string>;

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

class TextCompareTest : public ::testing::Test {
 protected:
  // Declared before scope_, which is given its address: members are destroyed in reverse order, so
  // the service outlives the scope that points to it.
  CRecordingStringService service_;
  CScopedStringService scope_{&service_};
};

TEST_F(TextCompareTest, FlagsAndLocalesReachTheService) {
  struct Case {
    const char* name;
    void (*call)();
    Calls expected;
  };
  // A Compare entry holds the locale, then the flags in hex. Bit 0x10000000 of the caller's flags
  // is not passed on: CompareTextsN with 0x10000001 first asks for the locale of the text and then
  // compares under 1049 with flags 1, while without the bit it compares under 1024.
  // CompareWithOptions with flags 0 must leave the list empty.
  const Case cases[] = {
      {"CompareTexts", [] { CompareTexts(u"a", u"b", 1); }, {"Compare 1024 1"}},
      {"CompareTexts locale of text", [] { CompareTexts(u"a", u"b", 0x10000003); },
       {"CompareInTextLocale 0 3"}},
      {"CompareTextsN", [] { CompareTextsN(u"abc", u"abd", 2, 1); }, {"Compare 1024 1"}},
      {"CompareTextsN locale of text", [] { CompareTextsN(u"abc", u"abd", 2, 0x10000001); },
       {"LocaleOfText 0 0", "Compare 1049 1"}},
      {"CompareTextsLocale", [] { CompareTextsLocale(u"a", 1, u"b", 1, 1); }, {"Compare 1024 20000001"}},
      {"CompareCharsLocale", [] { CompareCharsLocale(u'a', u'b', 0x10000000); },
       {"LocaleOfText 0 0", "Compare 1049 20000000"}},
      {"CompareCharsNoCase", [] { CompareCharsNoCase(u'a', u'B'); }, {"Compare 1024 3"}},
      {"CompareNarrowLoose", [] { CompareNarrowLoose("a", "b"); }, {"CompareNarrow 1024 40000003"}},
      {"MapChar", [] {
         char16_t out = 0;
         MapChar(u'a', 0x100, &out);
       }, {"MapText 1036 100"}},
      {"MapNarrowChar", [] {
         char out = 0;
         MapNarrowChar('a', &out);
       }, {"MapNarrowText 1036 2"}},
      {"MapNarrowText", [] {
         char out[4] = {};
         MapNarrowText(out, 4, "abc");
       }, {"MapNarrowText 1036 3"}},
      {"MapTextWithLocale", [] {
         char16_t out[3] = {};
         MapTextWithLocale(0x10000001, u"abc", 3, out);
       }, {"LocaleOfText 0 0", "MapText 1049 1"}},
      {"FoldCaseInPlace", [] {
         char16_t t[] = u"ab";
         FoldCaseInPlace(t);
       }, {"MapChars 0 1", "MapChars 0 1"}},
      {"CompareWithOptions through the locale", [] { CompareWithOptions(u"a", -1, u"b", -1, 0x80000008); },
       {"LocaleOfText 0 0", "Compare 1049 a0000000"}},
      {"CompareWithOptions mapped", [] { CompareWithOptions(u"a", -1, u"b", -1, 0x12); },
       {"MapChars 0 5", "MapChars 0 5"}},
      {"CompareWithOptions natural through the locale", [] { CompareWithOptions(u"x1", -1, u"y1", -1, 0x88); },
       {"LocaleOfText 0 0", "Compare 1049 20000000"}},
      {"CompareWithOptions ordinal", [] { CompareWithOptions(u"a", -1, u"b", -1, 0); }, {}},
  };
  for (const Case& c : cases) {
    // The cases share one service, so entries from the previous case would count against this one.
    service_.calls.clear();
    c.call();
    EXPECT_EQ(service_.calls, c.expected) << c.name;
  }
}

TEST_F(TextCompareTest, FallbackQuery) {
  EXPECT_EQ(QueryStringServiceFallback(), 1252);
  CScopedService<IHostStringService*> noService(ModuleServices().foundation.hostStringService, nullptr);
  EXPECT_EQ(QueryStringServiceFallback(), 0);
  // Without a host the standalone service answers the comparisons.
  EXPECT_EQ(CompareTexts(u"\u00c9t\u00e9", u"ETE", 3), 0);
}

TEST_F(TextCompareTest, CompareNatural) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // Digit runs compare by value: a9 sorts before a10 because 9 < 10, though '9' is above '1' as a
  // character. Extra leading zeros decide only when nothing else differs: a01b against a1b gives
  // -1, but in a01b2 against a1b1 the final 2 > 1 wins and gives 1.
  const Case cases[] = {
      {u"a9", u"a10", -1},     {u"a010", u"a10", -1},  // equal value: the extra zero sorts first
      {u"a10", u"a010", 1},    {u"a10", u"a10", 0},     {u"x08", u"x7", 1},
      {u"x007", u"x7", -1},    {u"10", u"9", 1},        {u"abc", u"abd", -1},
      {u"ab", u"abc", -1},     {u"a", u"a1", -1},       {u"a1", u"a", 1},
      {u"1", u"a", -1},        {u"", u"", 0},           {u"", u"a", -1},
      {u"a01b2", u"a1b1", 1},  // a later difference beats the zeros
      {u"a01b", u"a1b", -1},
      {u"\u0141", u"\u0240", 1},  // bytewise over UTF-16LE: low bytes 0x41 > 0x40
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNatural(c.a, -1, c.b, -1, 0)), c.expected)
        << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a)).size();
  }
  // Through the locale: case ignored by the service when asked.
  EXPECT_EQ(CompareNatural(u"Abc10", -1, u"abc10", -1, kStrPieces | kStrIgnoreCase), 0);
  EXPECT_NE(CompareNatural(u"Abc10", -1, u"abc10", -1, kStrPieces), 0);
  // Counted lengths stop the walk.
  EXPECT_EQ(CompareNatural(u"a10zzz", 3, u"a10", 3, 0), 0);
}

TEST_F(TextCompareTest, CompareMappingMode) {
  struct Case {
    uint32_t flags, mode;
  };
  // Bit 2 gives 4, bit 4 gives 2, 0x10 or 0x20 gives 1, and 0x40 gives 0x100, so 0x22 becomes 4 +
  // 1 = 5. Bit 0x40 displaces the 1 of 0x10: 0x50 gives 256, not 257, and 0x56 gives 256 + 4 + 2 =
  // 262.
  const Case cases[] = {{0, 0},      {2, 4},      {4, 2},       {6, 6},      {0x10, 1}, {0x20, 1},
                        {0x22, 5},   {0x50, 256}, {0x56, 262},  {0x40, 0x100}, {0x42, 0x104}, {0x109, 0}};
  for (const Case& c : cases) EXPECT_EQ(CompareMappingMode(c.flags), c.mode) << std::hex << c.flags;
}

TEST_F(TextCompareTest, CompareWithOptions) {
  struct Case {
    uint32_t flags;
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // Bit 0x1 drops white space at the ends, 0x100 inside the text too. With flags 0 the character
  // values decide: a space (0x20) sorts before 'a', 'a' (0x61) after 'A' (0x41), and a9 after a10
  // until 0x80 asks for natural order.
  const Case cases[] = {
      {0x101, u"a b", u"ab", 0},          {0x100, u" a\tb\n", u"ab", 0},
      {0x1, u" \t ab\r\n", u"ab", 0},     {0x0, u" ab", u"ab", -1},
      {0x0, u"ab", u"AB", 1},             {0x10, u"ab", u"AB", 0},  // mode 1 folds case
      {0x0, u"ab", u"abc", -1},           {0x80, u"a9", u"a10", -1},
      {0x0, u"a9", u"a10", 1},            {0x8, u"abc", u"abd", -1},
      {0x8 | 0x10, u"abc", u"ABC", 0},    {0x1, u"   ", u"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareWithOptions(c.a, -1, c.b, -1, c.flags)), c.expected) << std::hex << c.flags;
  }
  // Texts beyond the stack buffer go through the heap.
  std::u16string big1(20000, u'x');
  std::u16string big2 = big1;
  EXPECT_EQ(CompareWithOptions(big1.c_str(), -1, big2.c_str(), -1, 0x11), 0);
  // Only the last of 20000 characters differs, so a comparison that stopped early would still
  // answer 0.
  big2.back() = u'y';
  EXPECT_LT(CompareWithOptions(big1.c_str(), -1, big2.c_str(), -1, 0x11), 0);
}

TEST_F(TextCompareTest, CompareNamesByMode) {
  struct Case {
    int32_t mode;
    const char* a;
    const char* b;
    int expected;
  };
  // Mode 0 compares bytes, so 0xE9 (233) is above 'a' (97). Mode 1 ignores case, also for the
  // accented letters of code page 1252. Mode 2 accepts a first name that goes on past the second:
  // Control1 matches Control, but Contro does not. Mode 3 ignores accents as well. Mode 7 answers
  // 0 even for different names.
  const Case cases[] = {
      {0, "a", "b", -1},          {0, "\xE9", "a", 1},  // unsigned bytes
      {0, "ab", "ab", 0},         {1, "ABC", "abc", 0},
      {1, "Libell\xC9", "libell\xE9", 0}, {1, "abc", "abd", -1},
      {2, "Control1", "Control", 0}, {2, "Contro", "Control", -1},
      {3, "\xC9lan", "elan", 0},  {3, "a", "b", -1},
      {7, "a", "b", 0},           {0, nullptr, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNamesByMode(c.mode, c.a, c.b)), c.expected) << c.mode << " " << (c.a ? c.a : "");
  }
}

TEST_F(TextCompareTest, FindAndMap) {
  const char16_t* text = u"Hello W\u00f6rld";
  EXPECT_EQ(FindTextNoCase(text, u"W\u00d6RLD"), text + 6);
  EXPECT_EQ(FindTextNoCase(text, u"world"), nullptr);
  EXPECT_EQ(FindTextNoCase(text, u"Hello W\u00f6rld!"), nullptr);  // longer than the text
  EXPECT_EQ(FindTextNoCase(text, u""), text);
  const char16_t* repeated = u"aaab";
  // The match from position 0 fails at the third character, and the search must resume at position
  // 1, inside the part already matched.
  EXPECT_EQ(FindTextNoCase(repeated, u"AAB"), repeated + 1);

  char16_t folded[] = u"Stra\u00dfe \u00e9t\u00e9";
  FoldCaseInPlace(folded);
  EXPECT_EQ(std::u16string(folded), u"STRA\u00dfE \u00c9T\u00c9");

  char16_t out = 0;
  EXPECT_EQ(MapChar(u'\u00c9', 0x100, &out), 1);
  EXPECT_EQ(out, u'\u00e9');
  char narrow = 0;
  EXPECT_EQ(MapNarrowChar('\xE9', &narrow), 1);
  EXPECT_EQ(narrow, 'e');
  char buf[8] = {};
  // The result counts the terminator: three mapped characters plus one.
  EXPECT_EQ(MapNarrowText(buf, sizeof buf, "\xE9t\xE9"), 4);
  EXPECT_STREQ(buf, "ETE");
}

TEST_F(TextCompareTest, TrimWhite) {
  struct Case {
    const char16_t* in;
    const char16_t* right;
    const char16_t* both;
  };
  const Case cases[] = {
      {u"  a b \t\n", u"  a b", u"a b"}, {u"", u"", u""}, {u" \t ", u"", u""}, {u"x", u"x", u"x"}};
  for (const Case& c : cases) {
    std::u16string r(c.in);
    TrimWhiteRight(r.data());
    // The trim ends the text inside the buffer but cannot change the size of r, which stays 8 in
    // the first row, so the result is read through c_str() up to the terminator.
    EXPECT_EQ(std::u16string(r.c_str()), c.right);
    std::u16string b(c.in);
    TrimWhite(b.data());
    EXPECT_EQ(std::u16string(b.c_str()), c.both);
  }
}

}  // namespace
}  // namespace qz

#include "foundation/strings/RefString.h"

namespace qz {
namespace {

TEST_F(TextCompareTest, CompareLoose) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  const Case cases[] = {
      {u" Abc ", u"abc", 0},  {u"", u"", 0},          {u"", u"a", -1},  {u"a", u"", 1},
      {u"abc", u"abd", -1},   {u"ab", u"abc", -1},    {u"  ", u"", 0},  {u" \u00e9t\u00e9", u"ETE", 0},
      {u"\tabc", u"abc", -1},  // only U+0020 is trimmed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareLoose(CRefString(c.a), CRefString(c.b))), c.expected);
  }
}

TEST_F(TextCompareTest, MapTextInPlace) {
  CRefString a(u"abc\u00e9");
  CRefString b(a);  // shared: the mapping copies first
  EXPECT_EQ(MapTextInPlace(a, 1), 0);
  EXPECT_EQ(std::u16string(a.GetText()), u"ABC\u00c9");
  EXPECT_EQ(std::u16string(b.GetText()), u"abc\u00e9");
  EXPECT_EQ(service_.calls.back(), "MapText 1036 1");
  // A mapping that answers fewer characters cuts the string.
  service_.mapShortenBy = 2;
  // mapShortenBy takes 2 from the 4 mapped characters, so the text and the stored length must both
  // end at 2.
  EXPECT_EQ(MapTextInPlace(b, 1), 0);
  EXPECT_EQ(std::u16string(b.GetText()), u"AB");
  EXPECT_EQ(b.GetLength(), 2);
  CRefString empty;
  // The service still shortens by 2 here, which must not disturb an empty string.
  EXPECT_EQ(MapTextInPlace(empty, 1), 0);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
}  // namespace qz
