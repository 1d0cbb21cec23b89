/*
 * Checks the exact text CJsObjectWriter produces for names, strings, numbers, dates, colours and
 * nested objects. The tests drive fresh writers and compare the bytes with a literal or, for
 * escaping, with ReferenceEscape, which applies one replacement at a time and so has no chunks or
 * fast runs to get wrong. Random inputs use a fixed seed, so a failure repeats. One test covers
 * the search and replace helpers that the reference itself depends on, and the last one covers
 * object text stored in a CValue.
 */
#include "foundation/writers/JsObjectWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <string>

#include "foundation/containers/BufferSearch.h"
#include "foundation/time/DateTime.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

std::string Text(const CJsObjectWriter& w) { return std::string(w.View()); }

// The escaping as the 38 replacements of the table, one after the other over
// the whole text: the reference the one-pass escaping must match byte for byte.
std::string ReferenceEscape(const std::string& utf8) {
  CRefBuffer buffer;
  RequireRefOk(buffer.Assign(utf8.data(), static_cast<int32_t>(utf8.size())));
  auto replace = [&buffer](char byte, const std::string& by) {
    ReplaceAllBytes(buffer, &byte, 1, by.data(), static_cast<int32_t>(by.size()));
  };
  replace('\\', "\\\\");
  replace('"', "\\\"");
  replace('<', "\\u003C");
  replace('>', "\\u003E");
  static const char* const kShort[32] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         "\\b",   "\\t",   "\\n",   nullptr, "\\f",   "\\r"};
  for (int byte = 0; byte < 0x20; ++byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04X", byte);
    replace(static_cast<char>(byte), kShort[byte] ? kShort[byte] : hex);
  }
  // The line terminators of JavaScript, last: their escapes hold a backslash.
  for (const char* terminator : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    ReplaceAllBytes(buffer, terminator, 3, terminator[2] == '\xA8' ? "\\u2028" : "\\u2029", 6);
  }
  return std::string(buffer.GetText(), static_cast<size_t>(buffer.GetLength()));
}

class JsObjectWriterTest : public test::ProcessStateFixture {};

TEST_F(JsObjectWriterTest, NamePartAndCommaFollowTheNameAndLastFlag) {
  struct Case {
    const char* name;
    bool last;
    const char* expected;
  } cases[] = {
      {nullptr, true, "42"},
      {nullptr, false, "42,"},
      {"n", true, "\"n\":42"},
      {"n", false, "\"n\":42,"},
      {"a\"b<", true, "\"a\\\"b\\u003C\":42"},  // names are escaped as well
  };
  for (const Case& c : cases) {
    CJsObjectWriter w;
    w.AddIntegerMember(c.name, c.last, 42);
    EXPECT_EQ(Text(w), c.expected) << (c.name ? c.name : "(null)");
  }
}

TEST_F(JsObjectWriterTest, StringModes) {
  const char16_t* text = u"\"\\<\n\x01";
  CJsObjectWriter w;
  w.AddWideStringMember("s", false, kJsEscaped, text);
  w.AddWideStringMember("r", false, kJsRaw, text);
  w.AddWideStringMember("e", false, kJsEscaped, u"");
  w.AddWideStringMember("z", true, kJsEscaped, nullptr);
  // Raw mode adds no quotes of its own: the quote after "r": is the first character of the text. A
  // null wide text comes out as "" just like an empty one.
  EXPECT_EQ(Text(w), std::string("\"s\":\"\\\"\\\\\\u003C\\n\\u0001\",") + "\"r\":\"\\<\n\x01," +
                         "\"e\":\"\",\"z\":\"\"");
}

TEST_F(JsObjectWriterTest, ScalarMembers) {
  CJsObjectWriter w;
  w.AddIntegerMember(nullptr, false, -9223372036854775807LL - 1);
  w.WriteBoolean(nullptr, false, true);
  w.WriteBoolean(nullptr, false, false);
  w.AddRealMember(nullptr, false, 1.5);
  w.AddRealMember(nullptr, false, 1e20);
  w.AddRealMember(nullptr, false, 1.0 / 3.0);
  w.AddRealMember(nullptr, false, std::numeric_limits<double>::quiet_NaN());
  w.AddRealMember(nullptr, false, std::numeric_limits<double>::infinity());
  w.AddRealMember(nullptr, true, -std::numeric_limits<double>::infinity());
  // Reals keep six significant digits, so 1/3 gives 0.333333. NaN and both infinities become null,
  // since JSON has no number for them.
  EXPECT_EQ(Text(w), "-9223372036854775808,true,false,1.5,1e+20,0.333333,null,null,null");
}

TEST_F(JsObjectWriterTest, AddMemberQuotesAndEscapesOnlyWhenQuoted) {
  CJsObjectWriter w;
  w.AddMember("a", false, true, "x\"y", 3);
  w.AddMember("b", false, false, "f(1)", 4);
  w.AddMember("c", false, true, "", 0);
  w.AddMember("d", false, false, "", 0);
  w.AddTextMember("e", true, true, "</script>");
  EXPECT_EQ(Text(w), "\"a\":\"x\\\"y\",\"b\":f(1),\"c\":\"\",\"d\":,\"e\":\"\\u003C/script\\u003E\"");
}

TEST_F(JsObjectWriterTest, OnePassEscapingMatchesTheReplacementTable) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string utf8(static_cast<size_t>(random() % 300), '\0');
    // About one byte in four is drawn from below 0x40, where the control bytes, the quote and the
    // angle brackets lie. The rest can be anything, so the text is often malformed UTF-8, whose
    // bytes must still match the reference.
    for (char& c : utf8) c = static_cast<char>(random() % 4 == 0 ? random() % 0x40 : random() % 256);
    CJsObjectWriter w;
    w.AddEscapedMember(nullptr, true, utf8.data(), static_cast<int32_t>(utf8.size()));
    EXPECT_EQ(Text(w), "\"" + ReferenceEscape(utf8) + "\"");
  }
  // Wide texts, lone and paired surrogates included, against convert-then-escape.
  for (int round = 0; round < 200; ++round) {
    std::u16string wide(static_cast<size_t>(random() % 300), u'\0');
    for (char16_t& c : wide) {
      const unsigned pick = random() % 4;
      c = static_cast<char16_t>(pick == 0 ? random() % 0x40 : pick == 1 ? 0xD800 + random() % 0x800 : random());
    }
    CJsObjectWriter w;
    w.AddWideStringMember(nullptr, true, kJsEscaped, wide.data(), static_cast<int32_t>(wide.size()));
    EXPECT_EQ(Text(w), "\"" + ReferenceEscape(Utf8FromWideText(wide)) + "\"");
  }
}

// Mostly plain texts, where the escaping copies runs of bytes or units at
// once: one byte to escape (or one non-ASCII character) at every position of
// every length up to 40, and names on both sides of the short-name limit.
TEST_F(JsObjectWriterTest, PlainRunsWithOneSpecialCharacterAnywhere) {
  // 0x7F, 0xE9, 0x20AC and 0x2027 must come out unescaped. U+2027 is E2 80 A7 in UTF-8 and differs
  // from U+2028 only in the last byte, so a test of the first two bytes alone would fail here.
  // 0xD83D is an unpaired surrogate, as a letter or the end of the text follows it.
  static const char16_t kSpecial[] = {u'"', u'\\', u'<', u'>', u'\n', 0x1F, 0x7F, 0xE9, 0x20AC, 0xD83D, 0x2028, 0x2029, 0x2027};
  for (int length = 0; length <= 40; ++length) {
    // The round with at == length leaves the text plain, which tests a run that reaches the end.
    for (int at = 0; at <= length; ++at) {
      for (const char16_t special : kSpecial) {
        std::u16string wide(static_cast<size_t>(length), u'a');
        // Changing letters expose a block copied to the wrong offset, which a text of equal
        // letters would hide.
        for (int k = 0; k < length; ++k) wide[k] = static_cast<char16_t>(u'a' + k % 26);
        if (at < length) wide[at] = special;
        const std::string utf8 = Utf8FromWideText(wide);
        const std::string expected = "\"n\":\"" + ReferenceEscape(utf8) + "\",";
        CJsObjectWriter w;
        w.AddEscapedMember("n", false, utf8.data(), static_cast<int32_t>(utf8.size()));
        w.AddWideStringMember("n", false, kJsEscaped, wide.data(), static_cast<int32_t>(wide.size()));
        ASSERT_EQ(Text(w), expected + expected) << length << " " << at << " " << static_cast<int>(special);
      }
    }
  }
  for (const size_t nameLength : {63u, 64u, 65u, 200u}) {
    std::string name(nameLength, 'x');
    // The quote in the middle makes the escaped name one byte longer than the given one: 63
    // characters become 64, and 64 become 65.
    name[nameLength / 2] = '"';
    const std::string expected = "\"" + ReferenceEscape(name) + "\":\"v\"";
    CJsObjectWriter w;
    w.AddEscapedMember(name.c_str(), true, "v", 1);
    w.AddWideStringMember(name.c_str(), true, kJsEscaped, u"v", 1);
    EXPECT_EQ(Text(w), expected + expected) << nameLength;
  }
}

TEST_F(JsObjectWriterTest, LongTextsCrossTheChunksAndGrowTheBuffer) {
  // Each '<' becomes six bytes, so about 600,000 bytes are written and the capacity has to double
  // from 32,768 to at least 1,048,576.
  std::u16string wide(100000, u'<');
  wide[4095] = 0xD83D;  // a pair split across two chunks
  wide[4096] = 0xDE00;
  CJsObjectWriter w;
  w.AddRefStringMember(nullptr, true, kJsEscaped, CRefString(wide.data(), static_cast<int32_t>(wide.size())));
  EXPECT_EQ(Text(w), "\"" + ReferenceEscape(Utf8FromWideText(wide)) + "\"");
  EXPECT_GE(w.GetCapacity(), w.GetUsed());
  EXPECT_EQ(w.GetCapacity() % CWriteBuffer::kInitialCapacity, 0);
  // A line terminator across two chunks of UTF-8, at each of its three bytes.
  for (const int at : {4093, 4094, 4095}) {
    std::string utf8(10000, 'a');
    // At 4093 all three bytes lie before offset 4096, at 4094 two of them do, and at 4095 only
    // one.
    utf8.replace(static_cast<size_t>(at), 3, "\xE2\x80\xA9");
    CJsObjectWriter t;
    t.AddEscapedMember(nullptr, true, utf8.data(), static_cast<int32_t>(utf8.size()));
    EXPECT_EQ(Text(t), "\"" + ReferenceEscape(utf8) + "\"") << at;
    // The comparison with the reference alone would also pass if both left the terminator
    // unescaped.
    EXPECT_NE(Text(t).find("\\u2029"), std::string::npos) << at;
  }
}

TEST_F(JsObjectWriterTest, AWriterThatCannotGrowThrowsInsteadOfTruncating) {
  CJsObjectWriter w;
  w.SetGrowable(false);
  std::string big(40000, 'a');
  EXPECT_THROW(w.AddTextMember("x", true, true, big.c_str()), std::bad_alloc);
  EXPECT_EQ(w.GetCapacity(), CWriteBuffer::kInitialCapacity);
  // Small writes still succeed within the capacity.
  CJsObjectWriter v;
  v.SetGrowable(false);
  EXPECT_TRUE(v.AppendText("{}"));
  EXPECT_EQ(Text(v), "{}");
}

TEST_F(JsObjectWriterTest, Colours) {
  // The low byte is red: 0x00336699 gives #996633. With keepQuiet the whole member, name and comma
  // included, is left out where "transparent" would be written; 0xFBADC0DE writes nothing even
  // without it.
  struct Case {
    uint32_t colour;
    int32_t alpha;
    bool keepQuiet;
    const char* expected;
  } cases[] = {
      {0x000000FF, 0xFF, false, "\"c\":\"#FF0000\","},
      {0x00336699, 0xFF, false, "\"c\":\"#996633\","},
      {0x000000FF, 128, false, "\"c\":\"rgba(255,0,0,128)\","},
      {0xFF000000, 0xFF, false, "\"c\":\"transparent\","},
      {0xFFFFFFFF, 0xFF, false, "\"c\":\"transparent\","},
      {0xFF000000, 0xFF, true, ""},
      {0xFBADC0DE, 0xFF, false, ""},
  };
  for (const Case& c : cases) {
    CJsObjectWriter w;
    w.AddColourMember("c", false, 0, c.keepQuiet, c.colour, c.alpha);
    EXPECT_EQ(Text(w), c.expected) << std::hex << c.colour;
  }
  char out[22];
  EXPECT_FALSE(FormatCssColour(0x01000000, out, 0xFF));
}

TEST_F(JsObjectWriterTest, DatesAsMillisecondsOfTheWallClock) {
  CJsObjectWriter w;
  w.AddDateMember("d", false, CDateTime(1970, 1, 2));
  // The last argument counts milliseconds into the day: 86,399,999 is one short of midnight, hence
  // -1. No time zone offset is applied.
  w.AddDateMember(nullptr, true, CDateTime(1969, 12, 31, 86399999));
  EXPECT_EQ(Text(w), "\"d\":new Date(86400000),new Date(-1)");
}

TEST_F(JsObjectWriterTest, ObjectsAndScopes) {
  struct Describer : IJsObjectDescriber {
    bool DescribeMembers(int32_t mode, CJsObjectWriter& writer) override {
      seenMode = mode;
      if (!write) return false;
      writer.AddIntegerMember("a", false, 1);
      writer.AddMemberName("o");
      // The opening brace is appended by hand, and the scope supplies the closing one when the
      // inner block ends, so members written inside the block land in the nested object.
      writer.AppendByte('{');
      {
        CJsObjectScope scope(writer, true);
        writer.AddTextMember("t", true, true, "v");
      }
      return true;
    }
    bool write = true;
    int32_t seenMode = 0;
  } describer;
  CJsObjectWriter w;
  EXPECT_TRUE(w.WriteObject(describer, false));
  EXPECT_EQ(describer.seenMode, 1);
  EXPECT_EQ(Text(w), "{\"a\":1,\"o\":{\"t\":\"v\"}}");
  CJsObjectWriter bare;
  describer.write = false;
  // A describer that answers false must leave no trace in the text, not even the opening brace.
  EXPECT_FALSE(bare.WriteObject(describer, true));
  EXPECT_EQ(Text(bare), "");
}

TEST_F(JsObjectWriterTest, NumbersIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // scripts/setup.sh installs de_DE.UTF-8.
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr)
      << "no locale with a decimal comma is installed (scripts/setup.sh generates de_DE.UTF-8)";
  // Unless the decimal point really is a comma here, the check of 2.5 would prove nothing.
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  CJsObjectWriter w;
  w.AddRealMember(nullptr, true, 2.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(Text(w), "2.5");
}

TEST_F(JsObjectWriterTest, FindAndReplaceBytes) {
  CRefBuffer buffer("abcabcab");
  // The matches are at 0, 3 and 6, so a search from 1 finds 3 and one from 7 finds none. An empty
  // needle is answered with -1, not with the start position.
  EXPECT_EQ(FindBytes(buffer, "ab", 2, 0), 0);
  EXPECT_EQ(FindBytes(buffer, "ab", 2, 1), 3);
  EXPECT_EQ(FindBytes(buffer, "ab", 2, 7), -1);
  EXPECT_EQ(FindBytes(buffer, "ab", 0, 0), -1);
  EXPECT_EQ(ReplaceAllBytes(buffer, "ab", 2, "X", 1), 3);
  EXPECT_EQ(std::string(buffer.GetText()), "XcXcX");
  CRefBuffer overlapping("aaaa");
  // Scanning resumes behind each match, so "aaaa" holds two pairs, not three.
  EXPECT_EQ(ReplaceAllBytes(overlapping, "aa", 2, "b", 1), 2);
  EXPECT_EQ(std::string(overlapping.GetText()), "bb");
  CRefBuffer untouched("xyz");
  const char* before = untouched.GetText();
  EXPECT_EQ(ReplaceAllBytes(untouched, "q", 1, "r", 1), 0);
  // With no match the text keeps its address, so a pointer taken before the call still points at
  // it.
  EXPECT_EQ(untouched.GetText(), before);
  CRefBuffer gone("aa");
  ReplaceAllBytes(gone, "a", 1, "", 0);
  EXPECT_TRUE(gone.IsEmpty());
}

}  // namespace
}  // namespace qz

#include "foundation/values/Value.h"

namespace qz {
namespace {

TEST_F(JsObjectWriterTest, ValuesAsMembersAndAsResults) {
  CJsObjectWriter w;
  w.AddValueTextMember("v", true, kJsEscaped, CValue::CValueFromString(CRefString(u"a<\"b")));
  EXPECT_EQ(Text(w), "\"v\":\"a\\u003C\\\"b\"");

  struct Describer : IJsObjectDescriber {
    bool DescribeMembers(int32_t, CJsObjectWriter& writer) override {
      if (write) writer.AddIntegerMember("n", true, 1);
      return write;
    }
    bool write = true;
  } describer;
  CValue result;
  EXPECT_TRUE(WriteJsObjectValue(describer, false, result));
  EXPECT_EQ(result.GetTypeCode(), 19);
  CRefBuffer text;
  ASSERT_EQ(result.GetBuffer(text), 0);
  EXPECT_STREQ(text.GetText(), "{\"n\":1}");
  describer.write = false;
  // result still holds the object from the first call, so this also shows that a refused
  // description clears it.
  EXPECT_FALSE(WriteJsObjectValue(describer, false, result));
  EXPECT_TRUE(result.IsEmpty());
}

}  // namespace
}  // namespace qz
