// Code page 1252, UTF-8 and iconv conversions, with the trailing marker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/strings/RefString.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace text_conversion_test {

// Takes the stored length, not the terminator, so an embedded zero or a unit too many shows up in
// the comparison.
std::u16string RefText(const CRefString& s) { return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())); }
std::string Bytes(const CRefBuffer& b) { return std::string(b.GetText(), static_cast<size_t>(b.GetLength())); }

TEST(TextConversionTest, CodePage1252Table) {
  EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
  EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081');
  EXPECT_EQ(Cp1252ToUnicode(0x9F), u'\u0178');
  EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
  EXPECT_EQ(Cp1252ToUnicode(0x41), u'A');

  uint8_t byte = 0;
  EXPECT_EQ(UnicodeToCp1252Char(u'\u20AC', &byte), 1);
  EXPECT_EQ(byte, 0x80);
  EXPECT_EQ(UnicodeToCp1252Char(u'\u0081', &byte), 0);  // undefined position
  EXPECT_EQ(UnicodeToCp1252Char(u'\u4E2D', &byte), 0);
  EXPECT_EQ(IsCodePage1252Text(u"caf\u00E9 \u20AC"), 1);
  EXPECT_EQ(IsCodePage1252Text(u"\u4E2D"), 0);

  // Every byte survives the round trip through UTF-16.
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  std::u16string wide;
  ASSERT_TRUE(MultiByteToWide(kCodePage1252, all.data(), all.size(), wide));
  std::string back;
  // Byte 0x81 widens to U+0081, which UnicodeToCp1252Char refuses to convert back, yet
  // WideToMultiByte must restore it. The loop above starts at 1, so the zero byte is not covered.
  ASSERT_TRUE(WideToMultiByte(kCodePage1252, wide.data(), wide.size(), back));
  EXPECT_EQ(back, all);
}

TEST(TextConversionTest, Utf8Validity) {
  struct Case {
    const char* bytes;
    int valid;
  };
  // 0xC3 0x28 lacks its continuation byte, 0xC0 0x80 is an overlong zero, 0xED 0xA0 0x80 encodes
  // the surrogate U+D800, 0xF4 0x90 0x80 0x80 lies past U+10FFFF, and 0xE2 0x82 ends one byte
  // short.
  const Case cases[] = {
      {"plain", 1},         {"\xC3\x28", 0},         {"\xC0\x80", 0},     {"\xED\xA0\x80", 0},
      {"\xF4\x90\x80\x80", 0},         {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x98\x80", 1},
      {"\xE2\x82", 0},      {"\xF8\x88\x80\x80\x80", 0}, {"\x80", 0},     {"caf\xC3\xA9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  EXPECT_EQ(IsValidUtf8(static_cast<const char*>(nullptr)), 0);

  // The length comes from the lead byte alone and does not vouch for the sequence: 0xF8 answers 5,
  // though IsValidUtf8 rejects such a sequence above.
  const std::pair<uint8_t, int> lengths[] = {{0x41, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4},
                                             {0xF8, 5}, {0xFC, 6}, {0xFE, 1}, {0xFF, 1}};
  for (auto [lead, length] : lengths) EXPECT_EQ(Utf8SequenceLength(lead), length) << int(lead);
}

TEST(TextConversionTest, Utf8BothWays) {
  EXPECT_EQ(WideFromUtf8Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  // Invalid input becomes U+FFFD by the platform codec's rule (its table of
  // cases is platform/tests/TextCodecTest.cpp).
  EXPECT_EQ(WideFromUtf8Text("a\xC3(b"), u"a\uFFFD(b");
  EXPECT_EQ(WideFromUtf8Text("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(Utf8FromWideText(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8FromWideText(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  // Code page 1252: one '?' per character it lacks, a surrogate pair included.
  std::string narrow;
  // The length 4 counts UTF-16 units: a, two surrogates and b. The pair yields one '?', so three
  // bytes come out.
  ASSERT_TRUE(WideToMultiByte(kCodePage1252, u"a\U0001F600b", 4, narrow));
  EXPECT_EQ(narrow, "a?b");
}

TEST(TextConversionTest, OtherCodePagesThroughIconv) {
  std::u16string wide;
  ASSERT_TRUE(MultiByteToWide(1251, "\xC0\xE1", 2, wide));
  EXPECT_EQ(wide, u"\u0410\u0431");
  ASSERT_TRUE(MultiByteToWide(932, "\x82\xA0", 2, wide));
  EXPECT_EQ(wide, u"\u3042");
  ASSERT_TRUE(MultiByteToWide(28591, "\xE9", 1, wide));
  EXPECT_EQ(wide, u"\u00E9");
  std::string narrow;
  ASSERT_TRUE(WideToMultiByte(1251, u"\u0416\u4E2Dz", 3, narrow));
  EXPECT_EQ(narrow, "\xC6?z");
  EXPECT_FALSE(MultiByteToWide(4242, "x", 1, wide));

  // The result is a block from the C heap that the caller releases with std::free. The length -1
  // means the input runs to its terminator.
  char16_t* text = WideFromCodePage("\xC0", -1, 1251);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"\u0410");
  std::free(text);
  EXPECT_EQ(WideFromCodePage(nullptr, -1, 1252), nullptr);
}

TEST(TextConversionTest, CharsetToCodePage) {
  // Charset 77 has no code page here and answers 0, while 65001 is passed through unchanged.
  const std::pair<uint32_t, uint32_t> rows[] = {{0, 1252},   {255, 1252}, {2, 42},    {128, 932},
                                                {204, 1251}, {238, 1250}, {65001, 65001}, {77, 0}};
  for (auto [charset, codePage] : rows) EXPECT_EQ(CharsetToCodePage(charset), codePage) << charset;
}

class RefConversionTest : public test::ProcessStateFixture {};

TEST_F(RefConversionTest, MarkerSurvivesTheRoundTrip) {
  CRefString text(u"ab\u20AC\uFFFF");
  text.SetFlags(kRefFlagMarker);
  CRefBuffer buffer;
  // A trailing U+FFFF with the flag set becomes the single byte 0xFF in code page 1252. That byte
  // alone would read as an ordinary letter, so the flag has to travel with the buffer for the way
  // back to restore U+FFFF.
  ASSERT_EQ(buffer.SetFromRefString(text, kCodePage1252), 0);
  EXPECT_EQ(Bytes(buffer), "ab\x80\xFF");
  EXPECT_EQ(buffer.GetFlags(), 1u);

  CRefString back;
  ASSERT_EQ(back.SetFromRefBuffer(buffer, kCodePage1252), 0);
  EXPECT_EQ(RefText(back), RefText(text));
  EXPECT_EQ(back.GetFlags(), 1u);

  // UTF-8 converts the marker as an ordinary character and sets no flag.
  CRefBuffer utf8;
  ASSERT_EQ(utf8.SetFromRefString(text, kCodePageUtf8), 0);
  EXPECT_EQ(Bytes(utf8), "ab\xE2\x82\xAC\xEF\xBF\xBF");
  EXPECT_EQ(utf8.GetFlags(), 0u);

  // Only the marker.
  CRefString lone(u"\uFFFF");
  lone.SetFlags(kRefFlagMarker);
  ASSERT_EQ(buffer.SetFromRefString(lone, kCodePage1252), 0);
  EXPECT_EQ(Bytes(buffer), "\xFF");
  EXPECT_EQ(buffer.GetFlags(), 1u);
}

TEST_F(RefConversionTest, SetFromBytesAndWide) {
  CRefString s(u"old");
  ASSERT_EQ(s.SetFromBytes("caf\xE9", -1, 5, kCodePage1252), 0);
  EXPECT_EQ(RefText(s), u"caf\u00E9");
  // Four converted characters, the 5 extra asked for in the call, and one more unit: 10.
  EXPECT_EQ(s.GetCapacity(), 4 + 5 + 1);
  ASSERT_EQ(s.SetFromBytes("", -1, 0, kCodePage1252), 0);
  EXPECT_TRUE(s.IsEmpty());
  ASSERT_EQ(s.SetFromBytes(nullptr, 3, 0, kCodePageUtf8), 0);
  EXPECT_TRUE(s.IsEmpty());
  // An unknown code page answers an error and leaves the string empty; the next call shows that it
  // can still be filled.
  EXPECT_EQ(s.SetFromBytes("x", 1, 0, 4242), kRefConversionFailed);
  EXPECT_TRUE(s.IsEmpty());
  ASSERT_EQ(s.SetFromBytes("\xD0\x96", 2, 0, kCodePageUtf8), 0);
  EXPECT_EQ(RefText(s), u"\u0416");

  CRefBuffer b;
  ASSERT_EQ(b.SetFromWide(u"\u0416", -1, 0, 1251), 0);
  EXPECT_EQ(Bytes(b), "\xC6");
  EXPECT_EQ(b.SetFromWide(u"x", 1, 0, 4242), kRefConversionFailed);

  EXPECT_EQ(Bytes(Utf8FromWide(u"\u00E9")), "\xC3\xA9");
  EXPECT_EQ(RefText(RefStringFromUtf8("\xC3\xA9")), u"\u00E9");
  EXPECT_EQ(Bytes(Utf8FromRefString(CRefString(u"\u20AC"))), "\xE2\x82\xAC");
  CRefBuffer cp1252("\x80\xE9");
  // 0x80 grows to three bytes and 0xE9 to two, so two bytes of input become five.
  EXPECT_EQ(Bytes(Utf8FromCodePage1252(cp1252)), "\xE2\x82\xAC\xC3\xA9");
}

TEST_F(RefConversionTest, Environment) {
  setenv("QZ_STR_TEST_VALUE", "caf\xC3\xA9", 1);
  setenv("QZ_STR_TEST_EMPTY", "", 1);
  unsetenv("QZ_STR_TEST_MISSING");
  CRefString s(u"before");
  // Missing and empty differ: a missing variable answers false and leaves s alone, while one set
  // to an empty text answers true and empties it.
  EXPECT_FALSE(s.SetFromEnvironment(u"QZ_STR_TEST_MISSING"));
  EXPECT_EQ(RefText(s), u"before");
  EXPECT_TRUE(s.SetFromEnvironment(u"QZ_STR_TEST_EMPTY"));
  EXPECT_TRUE(s.IsEmpty());
  const char16_t* names[] = {u"QZ_STR_TEST_MISSING", u"QZ_STR_TEST_VALUE"};
  // Answers the index of the first name that is set, here 1. With a count of 1, as below, the
  // second name is out of reach and the answer is -1.
  EXPECT_EQ(FirstEnvironmentVariable(s, names, 2), 1);
  EXPECT_EQ(RefText(s), u"caf\u00E9");
  EXPECT_EQ(FirstEnvironmentVariable(s, names, 1), -1);
}

}  // namespace text_conversion_test
}  // namespace qz
