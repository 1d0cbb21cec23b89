/*
 * Exercises the text helpers by feeding them short literals and comparing the results exactly:
 * HTML entities, slugs, percent encoding, splitting, path parts, ESC formatting and URL parts. The
 * tests share one fixture type but no data, and the library's buffers pass through the Str
 * overloads to be compared as standard strings. Most tests walk a table of inputs and expected
 * outputs, then check empty, null or reused outputs separately. The ESC helpers are tried first on
 * plain buffers and later through CValue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/values/EscFormatting.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/NameText.h"
#include "foundation/strings/NarrowTextEncoder.h"
#include "foundation/strings/PercentEncoding.h"
#include "foundation/core/QZUnknown.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/containers/TextList.h"
#include "foundation/containers/TextSplit.h"
#include "foundation/strings/UrlParts.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// Both overloads copy by the stored length and not up to a terminator, so a zero character inside
// a result takes part in the comparison.
std::string Str(const CRefBuffer& b) { return std::string(b.GetText(), static_cast<size_t>(b.GetLength())); }
std::u16string Str(const CRefString& s) { return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())); }

class TextUtilitiesTest : public test::ProcessStateFixture {};

TEST_F(TextUtilitiesTest, HtmlEntities) {
  // Covers named entities, numeric ones and bytes copied as they are. Byte 0x85 gives &#8230;, the
  // Unicode number of the Windows-1252 ellipsis, and not &#133;.
  struct Case {
    uint8_t byte;
    const char* entity;
  } cases[] = {
      {'"', "&quot;"}, {'&', "&amp;"},     {'\'', "&#39;"},     {'<', "&lt;"},       {'>', "&gt;"},
      {0x7F, "&trade;"}, {0x80, "&euro;"}, {0xB0, "&deg;"},     {0xE9, "&eacute;"},  {0xF9, "&ugrave;"},
      {0x85, "&#8230;"}, {0xC0, "&#192;"}, {0xFF, "&#255;"},    {'a', "a"},          {'\n', "\n"},
  };
  for (const Case& c : cases) {
    char out[16];
    // The returned length leaves out the terminator that EXPECT_STREQ relies on.
    EXPECT_EQ(HtmlEntityOfByte(c.byte, out), static_cast<int32_t>(std::strlen(c.entity)));
    EXPECT_STREQ(out, c.entity) << int(c.byte);
  }
  EXPECT_EQ(HtmlEncodedLength("\x85"), 7);
  EXPECT_EQ(HtmlEncodedLength("a<'"), 1 + 4 + 5);
  EXPECT_EQ(HtmlEncodedLength(""), 0);
}

TEST_F(TextUtilitiesTest, HtmlEncodeUtf8CharKeepsOnlyRealContinuationBytes) {
  // Each call must move the cursor on by one whole character. The loop ends only when the cursor
  // lands exactly on the terminating zero, so a call that stepped past it would read beyond the
  // text.
  auto encode = [](const char* text, bool lineBreaks) {
    CRefBuffer out;
    const char* cursor = text;
    while (*cursor != 0) HtmlEncodeUtf8Char(cursor, out, lineBreaks);
    return Str(out);
  };
  EXPECT_EQ(encode("a\nb\"<&>", true), "a<br />b&quot;&lt;&amp;&gt;");
  EXPECT_EQ(encode("a\r\v", false), "a\r\v");
  EXPECT_EQ(encode("\xC3\xA9t\xC3\xA9", false), "\xC3\xA9t\xC3\xA9");
  // 0xE2 announces two continuation bytes, but "<" lies outside 0x80..0xBF. The lead byte is
  // copied alone and "<" is escaped as a character of its own.
  EXPECT_EQ(encode("\xE2<b", false), "\xE2&lt;b");  // a broken sequence takes no "<" along
  EXPECT_EQ(encode("\xF0\x9F", false), "\xF0\x9F");  // and stops at the terminator
  // The scheme is matched without regard to case, and nothing needs to follow the two slashes.
  EXPECT_TRUE(IsHttpUrl(u"HTTPS://x"));
  EXPECT_TRUE(IsHttpUrl(u"http://"));
  EXPECT_FALSE(IsHttpUrl(u"ftp://x"));
  EXPECT_FALSE(IsHttpUrl(u"http:/"));
  EXPECT_FALSE(IsHttpUrl(nullptr));
}

TEST_F(TextUtilitiesTest, SlugsAndIdentifierNames) {
  CRefBuffer out;
  MakeSlug("Ma page: \xE9t\xE9 2024", out);
  EXPECT_EQ(Str(out), "Ma-page-ete-2024");
  // "+" becomes "_", "<" becomes "P", ">" becomes "S" and "_" becomes "-". The whole run between
  // "e" and "f" leaves a single "X".
  MakeSlug("a+b<c>d_e\x01\"%&'*./:?\\|f", out);
  EXPECT_EQ(Str(out), "a_bPcSd-eXf");
  // A slug is cut at 260 characters. The empty input after it must also clear the 260 left in the
  // buffer.
  MakeSlug(std::string(300, 'z').c_str(), out);
  EXPECT_EQ(out.GetLength(), 260);
  MakeSlug("", out);
  EXPECT_TRUE(out.IsEmpty());

  // A leading digit gets an "X" in front, a dot vanishes, and "(", ")" and "=" each turn into
  // their own "X", so "f(x)=y" gives "fXxXXy". Accents are dropped, while U+4E00 is kept as UTF-8.
  struct Case {
    const char16_t* text;
    const char* name;
  } cases[] = {
      {u"1st item", "X1st-item"}, {u"a.b", "ab"},           {u"<a>", "PaS"},      {u"f(x)=y", "fXxXXy"},
      {u"\u0085z", "Xz"},         {u"\u00e9t\u00e9", "ete"}, {u"\u4E00", "\xE4\xB8\x80"}, {u"", ""},
  };
  for (const Case& c : cases) {
    IdentifierName(c.text, static_cast<int32_t>(std::char_traits<char16_t>::length(c.text)), out);
    EXPECT_EQ(Str(out), c.name);
  }
  // The length argument decides, not the terminator: zero characters of "abc" give an empty name.
  IdentifierName(u"abc", 0, out);
  EXPECT_TRUE(out.IsEmpty());
  const char16_t* texts[] = {u"1a", u"b c", u"d"};
  // Each text is converted by itself. The space inside "b c" becomes "-", so a space in the result
  // only separates names.
  JoinAsIdentifiers(out, texts, 3);
  EXPECT_EQ(Str(out), "X1a b-c d");

  CRefBuffer list;
  AppendWithSpace(list, CRefBuffer("one"));
  // An empty piece adds no separator, otherwise "one" and "two" would end up two spaces apart.
  AppendWithSpace(list, CRefBuffer());
  AppendWithSpace(list, CRefBuffer("two"));
  EXPECT_EQ(Str(list), "one two");
  CRefBuffer numbered;
  SetDefaultNumberedName(numbered, "IMG", 12);
  EXPECT_EQ(Str(numbered), "IMG_12");
  // A buffer that already holds a name is left alone, so the second call does not change "IMG_12".
  SetDefaultNumberedName(numbered, "X", 1);
  EXPECT_EQ(Str(numbered), "IMG_12");
}

TEST_F(TextUtilitiesTest, PercentEncoding) {
  // The inputs are std::string so that the three-byte "a\0b" keeps its zero. In the "#" rows, a
  // "#" with a "/" or "." after it is encoded, while the last one in "a#b/c#d" stays. "%" passes
  // unchanged unless an option asks for it.
  struct Case {
    std::string in;
    uint32_t options;
    std::string out;
  } cases[] = {
      {"a b\x80\x1F~", 0, "a%20b%80%1F~"},
      {"\"&',:<>@\\%", 0, "\"&',:<>@\\%"},
      {"\"&',:<>@\\%", kUrlEncodeReserved, "%22%26%27%2C%3A%3C%3E%40%5C%25"},
      {"%", kUrlEncodePercent, "%25"},
      {"a#b/c#d", 0, "a%23b/c#d"},
      {"#.", 0, "%23."},
      {"a+b", 0, "a%2Bb"},
      {"a+b", kUrlEncodeKeepPlus, "a+b"},
      {"a+b+", kUrlEncodePlusAsFFFF, "a%EE%BF%BFb%EE%BF%BF"},
      {std::string("a\0b", 3), 0, "a%00b"},
  };
  for (const Case& c : cases) {
    CRefBuffer out;
    PercentEncodeBytes(out, c.in.data(), static_cast<int32_t>(c.in.size()), c.options);
    EXPECT_EQ(Str(out), c.out) << c.in;
  }
  CNarrowTextEncoder utf8(true);
  // The old content shows that the output is replaced, not appended to.
  CRefBuffer out("stale");
  UrlEncodeText(out, u"\u00e9 x", utf8, 0);
  EXPECT_EQ(Str(out), "%C3%A9%20x");
  CNarrowTextEncoder latin(false);
  UrlEncodeText(out, u"\u00e9", latin, 0);
  EXPECT_EQ(Str(out), "%E9");
  UrlEncodeText(out, u"", latin, 0);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(TextUtilitiesTest, SplittingTexts) {
  struct Recorder : IPieceCallback {
    int OnPiece(int32_t index, const char16_t* piece, int32_t length) override {
      pieces.emplace_back(piece, static_cast<size_t>(length));
      // Returning 0 stops the split. With stopAfter at 2, index 0 gives 1 < 2 and goes on, index 1
      // gives 2 < 2 and stops, and SplitText then returns 0.
      return index + 1 < stopAfter ? 1 : 0;
    }
    std::vector<std::u16string> pieces;
    int32_t stopAfter = 100;
  };
  Recorder all;
  // The separator matches only as a whole: in "b,, c" the first comma has no space after it, so it
  // stays in the piece "b,".
  EXPECT_EQ(SplitText(u"a, b,, c", u", ", all), 1);
  EXPECT_EQ(all.pieces, (std::vector<std::u16string>{u"a", u"b,", u"c"}));
  Recorder stopped;
  stopped.stopAfter = 2;
  EXPECT_EQ(SplitText(u"1;2;3", u";", stopped), 0);
  EXPECT_EQ(stopped.pieces.size(), 2u);
  Recorder whole;
  EXPECT_EQ(SplitText(u"x;y", u"", whole), 1);
  EXPECT_EQ(whole.pieces, (std::vector<std::u16string>{u"x;y"}));
  EXPECT_EQ(SplitText(nullptr, u";", whole), 1);

  // The whole piece must match, so "twofold" does not count. A match ends the walk, which is why
  // the result is 0 when the name is found.
  CMatchesNamePiece match("two", 3);
  EXPECT_EQ(ForEachOccurrence("one two three", " ", match), 0);
  EXPECT_EQ(ForEachOccurrence("one twofold", " ", match), 1);

  CIntListCollector collector;
  // The values come out sorted, and "x", -2 and 0 are dropped.
  SplitText(u"5, 3,x,-2,0, 12", u",", collector);
  ASSERT_NE(collector.Values(), nullptr);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < collector.Values()->Count(); ++i)
    values.push_back(*static_cast<int32_t*>(collector.Values()->At(i)));
  EXPECT_EQ(values, (std::vector<int32_t>{3, 5, 12}));
  int32_t single = 0;
  // Given a target integer, the collector stores the number there and creates no list.
  CIntListCollector one(&single);
  SplitText(u"0,7", u",", one);
  EXPECT_EQ(single, 7);
  EXPECT_EQ(one.Values(), nullptr);

  CTextList list;
  EXPECT_EQ(list.Split(u"a|bb||c", u"|"), 1);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(std::u16string(list.At(1)), u"bb");
  EXPECT_EQ(std::u16string(list.At(2)), u"");
  EXPECT_EQ(list.Split(u"", u"|"), 1);
  EXPECT_EQ(list.Count(), 0);
  // The capacity of 4 outlives the empty split. It grows through 14 and 24, and the 25th entry
  // takes it to 34.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(list.Add(u"t"));
  EXPECT_EQ(list.Capacity(), 34);  // 4, then steps of 10
}

TEST_F(TextUtilitiesTest, PathParts) {
  // Only the last dot after the last slash starts an extension, so "dir.v2/file" has none. A path
  // of 260 characters is still split, while one of 261 empties all four parts.
  struct Case {
    std::u16string path;
    std::u16string drive;
    std::u16string directory;
    std::u16string name;
    std::u16string extension;
  } cases[] = {
      {u"C:\\dir\\sub\\file.tar.gz", u"C:", u"\\dir\\sub\\", u"file.tar", u".gz"},
      {u"\\\\server\\share\\dir/f.txt", u"\\\\server\\share", u"\\dir/", u"f", u".txt"},
      {u"//server/share", u"//server/share", u"", u"", u""},
      {u"name", u"", u"", u"name", u""},
      {u"dir.v2/file", u"", u"dir.v2/", u"file", u""},
      {std::u16string(261, u'a'), u"", u"", u"", u""},
      {std::u16string(260, u'a'), u"", u"", std::u16string(260, u'a'), u""},
  };
  for (const Case& c : cases) {
    // The "?" values prove that a missing part is written as empty and not skipped.
    CRefString drive(u"?"), directory(u"?"), name(u"?"), extension(u"?");
    SplitPathParts(c.path.c_str(), &drive, &directory, &name, &extension);
    EXPECT_EQ(Str(drive), c.drive);
    EXPECT_EQ(Str(directory), c.directory);
    EXPECT_EQ(Str(name), c.name);
    EXPECT_EQ(Str(extension), c.extension);
  }
  CRefString folder;
  CRefString name;
  // The folder is drive and directory together, and an unwanted part may be passed as null.
  SplitPath(u"C:\\a\\b.txt", &folder, &name, nullptr);
  EXPECT_EQ(Str(folder), u"C:\\a\\");
  EXPECT_EQ(Str(name), u"b");
}

TEST_F(TextUtilitiesTest, EscFormatting) {
  // Kept apart because a hex escape takes in every hex digit that follows: "\x1BE" in one literal
  // would be read as a single, longer escape.
  const std::string esc = "\x1B";
  // With options 0 a removed command leaves one ESC between the texts around it, and with
  // kEscPlainText nothing remains. The text of a V section survives both ways, that of a K section
  // neither.
  struct Case {
    std::string in;
    uint32_t options;
    std::string out;
  } cases[] = {
      {"ab" + esc + "R(255,0,0)cd", kEscPlainText, "abcd"},
      {"ab" + esc + "R(255,0,0)cd", 0, "ab" + esc + "cd"},
      {"ab" + esc + "E(B,RGB(1,2,3))", 0, "ab" + esc},  // a command at the end leaves an ESC
      // Every plain run is separated from what comes before it.
      {esc + "Vvalue" + esc + "Vtext", 0, "value" + esc + "text"},
      {esc + "Vvalue" + esc + "Vtext", kEscPlainText, "valuetext"},
      {"x" + esc + "Kkey\\z" + esc + "Ky", 0, "x" + esc + "y"},
      {"x" + esc + "Qy", kEscPlainText, "xy"},  // unknown letter
      {"a" + esc + "B12]b", 0, "a" + esc + "12" + esc + "b"},
      {"a" + esc + "B12[3]b", 0, "a" + esc + "12,3" + esc + "b"},
      {"a" + esc + "BNpic[]b", 0, "a" + esc + "pic" + esc + "b"},
      {"a" + esc + "B12[3]b", kEscPlainText, "ab"},
      {"a" + esc + "C(\x1E" + "n" + esc + "FRGB(1,2,3)m\x1E)b", kEscPlainText, "anmb"},
      {"a" + esc + "X+12b" + esc + "Y7c" + esc + "TJd" + esc + "A(arg)e", kEscPlainText, "abcde"},
      {"a" + esc, 0, "a"},
      {"a" + esc + "C(", 0, "a" + esc + "("},
  };
  for (const Case& c : cases) {
    CRefBuffer out;
    StripEscFormattingBytes(c.in.data(), static_cast<int32_t>(c.in.size()), c.options, out);
    EXPECT_EQ(Str(out), c.out) << c.in;
  }
  CRefBuffer out;
  StripEscFormatting(u"\u00e9\u001BR(1)x", true, kEscPlainText, out);
  EXPECT_EQ(Str(out), "\xC3\xA9x");
  EXPECT_EQ(EscColourOfLetter('r', 7), 0x000080u);
  // A letter without a colour returns the second argument.
  EXPECT_EQ(EscColourOfLetter('?', 7), 7u);
}

TEST_F(TextUtilitiesTest, EscSections) {
  CRefString out;
  EXPECT_FALSE(ExtractEscKeySectionText(u"abc\u001BKonly one", out));
  EXPECT_FALSE(GetEscVSection(u"none", out));
  EXPECT_TRUE(GetEscVSection(u"a\u001BVvalue\u001BVb", out));
  EXPECT_EQ(Str(out), u"value");
  const std::u16string key(u"a\\b\0c\nd\\n", 9);
  CRefString encoded;
  // A backslash is written as \z, a zero as \0 and a line feed as \n. The key's own backslash
  // followed by "n" thus becomes \zn and cannot be read back as a line feed.
  EncodeEscKeySection(key.data(), static_cast<int32_t>(key.size()), encoded);
  EXPECT_EQ(Str(encoded), u"\u001BKa\\zb\\0c\\nd\\zn\u001BK");
  // The encoded section holds no real zero, so c_str() passes the text whole and the key comes
  // back unchanged.
  EXPECT_TRUE(ExtractEscKeySectionText((u"item" + Str(encoded) + u"rest").c_str(), out));
  EXPECT_EQ(Str(out), key);
}

TEST_F(TextUtilitiesTest, UrlPartsShareTextsAndHoldTheObject) {
  struct Object : CQZUnknown {};
  // The test owns the first reference until the final Release, so the counts below are one more
  // than the number of parts holding the object.
  auto* object = new Object;
  {
    CUrlParts parts;
    parts.SetFromName(CRefString(u"site.page"));
    EXPECT_EQ(Str(*parts.GetFirstPairA()), u"page");
    EXPECT_EQ(Str(*parts.GetSecondPairB()), u"site.page");
    parts.SetObject(object);
    EXPECT_EQ(object->GetRefCount(), 2);
    CUrlParts copy;
    copy.CopyFromAccessors(parts);
    EXPECT_EQ(object->GetRefCount(), 3);
    EXPECT_EQ(Str(*copy.GetText()), u"site.page");
    // Setting a name drops the held object, so the count falls from 3 to 2. Without a dot, the
    // whole name becomes the first text.
    copy.SetFromName(CRefString(u"plain"));
    EXPECT_EQ(Str(*copy.GetFirstPairA()), u"plain");
    EXPECT_EQ(object->GetRefCount(), 2);

    struct Provider : IUrlPartsProvider {
      int32_t FillUrlParts(void*, CTextPair& first, CTextPair& second, CQZUnknown*& out) override {
        first.SetFromUtf8AndJoin("\xC3\xA9t\xC3\xA9", CRefString(u"fr"));
        second.Set(CRefString(u"x"), CRefString());
        out = nullptr;
        return 9;
      }
    } provider;
    // Fill takes over the provider's results: the returned 9 becomes the number, and the null
    // object replaces the held one, whose reference is released.
    parts.Fill(nullptr, provider);
    EXPECT_EQ(parts.GetNumber(), 9);
    EXPECT_EQ(Str(*parts.GetFirstPairB()), u"\u00e9t\u00e9.fr");
    EXPECT_EQ(parts.GetObject(), nullptr);
    EXPECT_EQ(object->GetRefCount(), 1);
    // Held again so that the end of the block shows the destructor giving the reference back.
    parts.SetObject(object);
  }
  EXPECT_EQ(object->GetRefCount(), 1);
  object->Release();
}

}  // namespace
}  // namespace qz

#include "foundation/values/Value.h"

namespace qz {
namespace {

TEST_F(TextUtilitiesTest, EscFormattingOfValues) {
  CValue value = CValue::CValueFromString(CRefString(u"ab\u001BR(1)c\u00e9"));
  StripEscFormattingFromValue(value, kEscPlainText);
  CRefString text;
  ASSERT_EQ(value.GetString(text), 0);
  EXPECT_EQ(Str(text), u"abc\u00e9");
  CValue plain = CValue::CValueFromString(CRefString(u"no escape"));
  // A text without ESC must come through unchanged, even with options 0.
  StripEscFormattingFromValue(plain, 0);
  // Asserted because text still holds the previous result, which a failed read could leave to be
  // compared.
  ASSERT_EQ(plain.GetString(text), 0);
  EXPECT_EQ(Str(text), u"no escape");

  CValue narrow;
  // Passing false gives single-byte text, so U+00E9 ends up as the one byte 0xE9 and the result is
  // read as a buffer.
  StripEscFormatting(u"x\u001BTJ\u00e9", false, narrow, kEscPlainText);
  EXPECT_EQ(narrow.GetTypeCode(), 19);
  CRefBuffer bytes;
  ASSERT_EQ(narrow.GetBuffer(bytes), 0);
  EXPECT_EQ(Str(bytes), "x\xE9");

  CValue key;
  EXPECT_FALSE(ExtractEscKeySection(u"none", key));
  EXPECT_TRUE(ExtractEscKeySection(u"\u001BKa\\nb\u001BK", key));
  ASSERT_EQ(key.GetString(text), 0);
  EXPECT_EQ(Str(text), u"a\nb");
  CValue section;
  EXPECT_TRUE(GetEscVSection(u"\u001BVv\u001BV", section));
  ASSERT_EQ(section.GetString(text), 0);
  EXPECT_EQ(Str(text), u"v");
}

}  // namespace
}  // namespace qz
