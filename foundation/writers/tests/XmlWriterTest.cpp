/*
 * Checks, byte by byte, what CXmlWriter appends for narrow, wide and CDATA input, and what
 * CTextConverter returns for code page conversions. The writer tests share one path: build a
 * writer with an output encoding, a source code page and a line-end flag, write into it, then
 * compare what follows the XML declaration. Tables of cases pin the escapes, the dropped
 * characters and the replacement of ill-formed input. A sweep over text lengths then compares
 * whole writes with the same text written in pieces, so that block copying cannot change a result.
 * The last test reuses one converter for successive conversions, so each result has to replace the
 * one before.
 */
#include "foundation/writers/XmlWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/TextConverter.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// The lengths of these two texts, 39 and 44 bytes, are also the offsets at which Body cuts. A
// change to a declaration has to change both places.
constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr char kLatinDeclaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";

// What the writer added after its declaration.
std::string Body(const CXmlWriter& w) {
  const std::string all(w.View());
  // The cut is by length alone and does not look at the declaration. Output shorter than the
  // offset would make substr throw, and output of exactly that length gives an empty body.
  return all.substr(w.IsUtf8Output() ? 39 : 44);
}

class XmlWriterTest : public test::ProcessStateFixture {};

TEST_F(XmlWriterTest, DeclarationIsAllTheNewWriterHolds) {
  CXmlWriter utf8(true, kCodePageUtf8, false);
  EXPECT_EQ(utf8.View(), kUtf8Declaration);
  EXPECT_EQ(utf8.GetUsed(), 39);
  CXmlWriter latin(false, kCodePage1252, false);
  EXPECT_EQ(latin.View(), kLatinDeclaration);
  EXPECT_EQ(latin.GetUsed(), 44);
  EXPECT_EQ(utf8.GetCapacity(), 32768);
}

TEST_F(XmlWriterTest, EscapingTable) {
  struct Case {
    std::string in;
    // When set, a line feed becomes &#xa; and a carriage return &#xd;, so an XML reader's line-end
    // normalisation cannot alter them. When clear, both bytes pass as they are.
    bool lineEnds;
    std::string out;
  } cases[] = {
      {"<&\"'>", false, "&lt;&amp;&quot;&apos;&gt;"},
      {"a\tb", false, "a\tb"},
      {"a\x07" "b\x0B\x0C\x1F", false, "ab"},
      {std::string("a\0b", 3), false, "ab"},  // NUL is no XML character either
      {"a\nb\rc", false, "a\nb\rc"},
      {"a\nb\rc", true, "a&#xa;b&#xd;c"},
      {"\xC3\xA9<", false, "\xC3\xA9&lt;"},
      // A lead byte announcing three bytes never takes the "<" along unescaped
      // (the cut sequence itself is no UTF-8: it becomes U+FFFD).
      {"\xE2<a", false, "\xEF\xBF\xBD&lt;a"},
  };
  for (const Case& c : cases) {
    CXmlWriter w(true, kCodePageUtf8, c.lineEnds);
    // The size is passed explicitly, so the NUL in the middle of the three-byte case reaches the
    // writer instead of ending the text after "a".
    EXPECT_EQ(w.WriteEscapedBytes(c.in.data(), static_cast<int32_t>(c.in.size())), 1);
    EXPECT_EQ(Body(w), c.out) << c.in;
  }
}

// A "]]>" in the data is split between its brackets and the ">": the first section ends after "]]"
// and a second one opens with ">". So "a]]>b" gives sections holding "a]]" and ">b", which a
// parser joins back to the same text. The search has to see the data after dropped characters are
// gone, or "]]", a control byte and ">" would close the section early. Empty data writes no
// section at all, yet still returns 1.
TEST_F(XmlWriterTest, CDataSectionsCannotBeClosedByTheData) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a<b>&", "<![CDATA[a<b>&]]>"},
      {"x\x01y\tz", "<![CDATA[xy\tz]]>"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
      {"]]\x02>", "<![CDATA[]]]]><![CDATA[>]]>"},  // the control byte goes first
      {"]>]>", "<![CDATA[]>]>]]>"},
      {"]]", "<![CDATA[]]]]>"},
  };
  for (const Case& c : cases) {
    CXmlWriter w(true, kCodePageUtf8, false);
    EXPECT_EQ(w.WriteCData(c.in.data(), static_cast<int32_t>(c.in.size())), 1);
    EXPECT_EQ(Body(w), c.out) << c.in;
  }
}

// Every path writes only characters of XML 1.0: U+FFFE and U+FFFF are dropped
// like the control characters, and bytes that are no UTF-8 become U+FFFD by the
// platform codec's rule (one per maximal ill-formed subpart).
TEST_F(XmlWriterTest, OnlyXmlCharactersInEveryPath) {
  enum Path { kBytes, kCData, kWide };
  struct Case {
    Path path;
    bool utf8;
    std::u16string wide;  // for kWide
    std::string in;       // for kBytes and kCData
    std::string out;
  } cases[] = {
      {kBytes, true, u"", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF", "ab"},
      {kBytes, true, u"", "\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC"},  // allowed
      {kBytes, true, u"", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF"},
      {kBytes, true, u"", "\xED\xA0\x80" "a", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "a"},  // an encoded surrogate: one per byte
      {kBytes, true, u"", "\x80\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {kBytes, true, u"", "\xE0\x80\xAF<", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&lt;"},  // overlong: one per byte
      {kBytes, true, u"", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF: one per byte
      {kBytes, true, u"", "x\xEF\xBF", "x\xEF\xBF\xBD"},       // cut at the end
      {kBytes, false, u"", "\xEF\xBF\xBE\x80", "\xEF\xBF\xBE\x80"},  // code page 1252 characters
      {kCData, true, u"", "a\xEF\xBF\xBF" "b", "<![CDATA[ab]]>"},
      {kCData, true, u"", "]]\xEF\xBF\xBE>", "<![CDATA[]]]]><![CDATA[>]]>"},  // dropped first
      {kCData, true, u"", "]]\x80>", "<![CDATA[]]\xEF\xBF\xBD>]]>"},
      {kCData, false, u"", "\xFF\xFE", "<![CDATA[\xFF\xFE]]>"},
      {kWide, true, u"a\uFFFE" "b\uFFFF", "", "ab"},
      {kWide, false, u"a\uFFFE" "b\uFFFF", "", "ab"},
      {kWide, true, u"\uFFFD\U0001FFFE", "", "\xEF\xBF\xBD\xF0\x9F\xBF\xBE"},
      {kWide, true, std::u16string{char16_t{0xD800}, u'a', char16_t{0xDC00}}, "", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
      {kWide, true, u"\x01\x1F\t", "", "\t"},
  };
  for (const Case& c : cases) {
    // The source code page matches the output here, so the byte cases need no conversion. That is
    // why EF BF BE is one forbidden character in the UTF-8 rows but three ordinary characters, all
    // kept, in the code page 1252 row.
    CXmlWriter w(c.utf8, c.utf8 ? kCodePageUtf8 : kCodePage1252, false);
    switch (c.path) {
      case kBytes:
        EXPECT_EQ(w.WriteEscapedBytes(c.in.data(), static_cast<int32_t>(c.in.size())), 1);
        break;
      case kCData:
        EXPECT_EQ(w.WriteCData(c.in.data(), static_cast<int32_t>(c.in.size())), 1);
        break;
      case kWide:
        EXPECT_EQ(w.WriteEscapedText(c.wide.data(), static_cast<int32_t>(c.wide.size())), 1);
        break;
    }
    EXPECT_EQ(Body(w), c.out) << c.path << " " << c.in;
  }
  // The same rule through the narrow entries and WriteWithoutControls.
  CXmlWriter w(true, kCodePageUtf8, false);
  w.WriteEscapedNarrow("1\xEF\xBF\xBF" "2");
  w.WriteEscapedCString("3\xEF\xBF\xBE" "4\x85");
  // The count of 6 covers "5", the three bytes of U+FFFF, the control byte and a lone lead byte.
  // Only "5" and one U+FFFD for the cut sequence remain.
  w.WriteWithoutControls("5\xEF\xBF\xBF\x02\xC3", 6);
  EXPECT_EQ(Body(w), "1234\xEF\xBF\xBD" "5\xEF\xBF\xBD");
}

TEST_F(XmlWriterTest, NarrowAndWideTextsInBothOutputs) {
  CXmlWriter utf8(true, kCodePage1252, false);
  utf8.WriteEscapedNarrow("\xE9\x80<");
  // The character above U+FFFF is a surrogate pair in the input and has to come out as one
  // four-byte sequence, not as two three-byte ones.
  utf8.WriteEscapedText(u"\u00E9\u4E00&\U0001F600");
  utf8.WriteEscapedText(u"");
  EXPECT_EQ(Body(utf8), "\xC3\xA9\xE2\x82\xAC&lt;\xC3\xA9\xE4\xB8\x80&amp;\xF0\x9F\x98\x80");

  CXmlWriter latin(false, kCodePage1252, false);
  latin.WriteEscapedNarrow("\xE9<");
  // Code page 1252 has the euro sign at 0x80 but nothing for U+4E00, which becomes "?".
  latin.WriteEscapedText(u"\u00E9\u20AC\u4E00'");
  EXPECT_EQ(Body(latin), "\xE9&lt;\xE9\x80?&apos;");

  CXmlWriter same(true, kCodePageUtf8, false);
  same.WriteEscapedNarrow("\xC3\xA9");
  same.WriteEscapedCString("a&b");
  EXPECT_EQ(Body(same), "\xC3\xA9" "a&amp;b");
}

// The writers copy runs of plain ASCII in blocks of 8 units (wide) or 16 bytes;
// a character that needs work at any place of a text of any length around those
// sizes must come out as when it is written alone, between the runs around it.
TEST_F(XmlWriterTest, BlockCopiesMatchCharacterByCharacterWriting) {
  // The lone high surrogate at the end stays unpaired, because the fill after it is plain "b".
  const std::u16string wideSpecials[] = {u"&",    u"<",      u">",      u"\"",     u"'",          u"\n",    u"\x01",
                                         u"\x7F", u"\u00E9", u"\u20AC", u"\uFFFE", u"\U0001F600", u"\xD800"};
  const std::string byteSpecials[] = {"&", "<", ">", "\"", "'", "\n", "\x01", "\x7F", "\xC3\xA9", "\xE9", "\xFF"};
  for (const bool utf8 : {true, false}) {
    for (const bool lineEnds : {false, true}) {
      // These helpers supply the expected values too, so the sweep proves only that position and
      // length do not matter. What each character turns into is pinned by the other tests.
      auto wideAlone = [&](const std::u16string& text) {
        CXmlWriter w(utf8, kCodePage1252, lineEnds);
        w.WriteEscapedText(text.data(), static_cast<int32_t>(text.size()));
        return Body(w);
      };
      auto bytesAlone = [&](const std::string& text) {
        CXmlWriter w(utf8, kCodePage1252, lineEnds);
        w.WriteEscapedBytes(text.data(), static_cast<int32_t>(text.size()));
        return Body(w);
      };
      auto narrowAlone = [&](const std::string& text) {
        CXmlWriter w(utf8, kCodePage1252, lineEnds);
        w.WriteEscapedNarrow(text.c_str());
        return Body(w);
      };
      // Lengths up to 40 span five wide blocks of 8 and two byte blocks of 16 with a remainder. At
      // length 17 and place 16, for example, the special character comes right after one full byte
      // block.
      for (int length = 1; length <= 40; ++length) {
        for (int at = 0; at < length; ++at) {
          const std::u16string before(static_cast<size_t>(at), u'a');
          const std::u16string after(static_cast<size_t>(length - at - 1), u'b');
          for (const std::u16string& special : wideSpecials) {
            EXPECT_EQ(wideAlone(before + special + after), wideAlone(before) + wideAlone(special) + wideAlone(after))
                << "wide, length " << length << " at " << at << " utf8 " << utf8;
          }
          const std::string narrowBefore(static_cast<size_t>(at), 'a');
          const std::string narrowAfter(static_cast<size_t>(length - at - 1), 'b');
          for (const std::string& special : byteSpecials) {
            const std::string text = narrowBefore + special + narrowAfter;
            EXPECT_EQ(bytesAlone(text), bytesAlone(narrowBefore) + bytesAlone(special) + bytesAlone(narrowAfter))
                << "bytes, length " << length << " at " << at << " utf8 " << utf8;
            EXPECT_EQ(narrowAlone(text), narrowAlone(narrowBefore) + narrowAlone(special) + narrowAlone(narrowAfter))
                << "narrow, length " << length << " at " << at << " utf8 " << utf8;
          }
        }
      }
    }
  }
  // A plain text is copied as it stands, whatever its length.
  for (int length = 0; length <= 70; ++length) {
    std::u16string wide;
    std::string narrow;
    for (int i = 0; i < length; ++i) {
      // 7 and 95 have no common factor, so the step visits printable ASCII without a repeat within
      // 70 characters. The apostrophe comes at index 1, "<" at 4, "&" at 28, the quote at 41 and
      // ">" at 45, so texts of 46 or more hold all five escaped characters.
      wide += static_cast<char16_t>(u' ' + (i * 7) % 95);
      narrow += static_cast<char>(' ' + (i * 7) % 95);
    }
    std::string expected;
    for (char c : narrow) {
      switch (c) {
        case '&': expected += "&amp;"; break;
        case '<': expected += "&lt;"; break;
        case '>': expected += "&gt;"; break;
        case '"': expected += "&quot;"; break;
        case '\'': expected += "&apos;"; break;
        default: expected += c;
      }
    }
    CXmlWriter w(true, kCodePage1252, false);
    w.WriteEscapedText(wide.data(), static_cast<int32_t>(wide.size()));
    w.WriteEscapedBytes(narrow.data(), static_cast<int32_t>(narrow.size()));
    // Both calls append to the same writer, so the wide and the byte path each have to produce the
    // expected text once.
    EXPECT_EQ(Body(w), expected + expected) << length;
  }
}

TEST_F(XmlWriterTest, TextConverterKeepsShortResultsInline) {
  CTextConverter converter;
  // A length of -1 reads up to the terminator, and 0 reports success. Each accented letter takes
  // two bytes in UTF-8, so three characters give a length of 5.
  EXPECT_EQ(converter.FromWide(u"\u00E9t\u00E9", -1, kCodePageUtf8), 0);
  EXPECT_STREQ(converter.Narrow(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(converter.NarrowLength(), 5);
  const std::string longText(1000, 'x');
  EXPECT_EQ(converter.CopyNarrow(longText.c_str()), 0);
  EXPECT_EQ(converter.Narrow(), longText);
  EXPECT_EQ(converter.FromNarrow("\x80", kCodePage1252), 0);
  EXPECT_EQ(std::u16string(converter.Wide()), u"\u20AC");
  EXPECT_EQ(converter.NarrowToUtf8("\xE9", kCodePage1252), 0);
  EXPECT_STREQ(converter.Narrow(), "\xC3\xA9");
  // Empty input is a success and has to leave an empty text, not the result of the conversion
  // before it.
  EXPECT_EQ(converter.FromWide(u"", -1, kCodePage1252), 0);
  EXPECT_STREQ(converter.Narrow(), "");
  // A code page the converter does not know is reported through a nonzero return value.
  EXPECT_EQ(converter.FromWide(u"a", -1, 987654), 105);
}

}  // namespace
}  // namespace qz
