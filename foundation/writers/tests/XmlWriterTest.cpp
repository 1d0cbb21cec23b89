#include "foundation/writers/XmlWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/TextConverter.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr char kLatinDeclaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";

// What the writer added after its declaration.
std::string Body(const CXmlWriter& w) {
  const std::string all(w.View());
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
      // A lead byte announcing three bytes never takes the "<" along unescaped.
      {"\xE2<a", false, "\xE2&lt;a"},
  };
  for (const Case& c : cases) {
    CXmlWriter w(true, kCodePageUtf8, c.lineEnds);
    EXPECT_EQ(w.WriteEscapedBytes(c.in.data(), static_cast<int32_t>(c.in.size())), 1);
    EXPECT_EQ(Body(w), c.out) << c.in;
  }
}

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

TEST_F(XmlWriterTest, NarrowAndWideTextsInBothOutputs) {
  CXmlWriter utf8(true, kCodePage1252, false);
  utf8.WriteEscapedNarrow("\xE9\x80<");
  utf8.WriteEscapedText(u"\u00E9\u4E00&\U0001F600");
  utf8.WriteEscapedText(u"");
  EXPECT_EQ(Body(utf8), "\xC3\xA9\xE2\x82\xAC&lt;\xC3\xA9\xE4\xB8\x80&amp;\xF0\x9F\x98\x80");

  CXmlWriter latin(false, kCodePage1252, false);
  latin.WriteEscapedNarrow("\xE9<");
  latin.WriteEscapedText(u"\u00E9\u20AC\u4E00'");
  EXPECT_EQ(Body(latin), "\xE9&lt;\xE9\x80?&apos;");

  CXmlWriter same(true, kCodePageUtf8, false);
  same.WriteEscapedNarrow("\xC3\xA9");
  same.WriteEscapedCString("a&b");
  EXPECT_EQ(Body(same), "\xC3\xA9" "a&amp;b");
}

TEST_F(XmlWriterTest, TextConverterKeepsShortResultsInline) {
  CTextConverter converter;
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
  EXPECT_EQ(converter.FromWide(u"", -1, kCodePage1252), 0);
  EXPECT_STREQ(converter.Narrow(), "");
  EXPECT_EQ(converter.FromWide(u"a", -1, 987654), 105);
}

}  // namespace
}  // namespace qz
