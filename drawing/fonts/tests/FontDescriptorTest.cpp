/*
 * Checks CFontDescriptor against hand-built bytes, tables of CSS sizes and a recorded log of
 * painter calls. The helpers at the top assemble the saved layout independently of Save, so a
 * change to the format shows up even when Save and Load still agree with each other. The tests
 * without a surface cover the size arithmetic, and those with one cover the face search and the
 * life of handles and font objects. Most tables hold one input per row with the expected outcome
 * beside it.
 */
#include "drawing/fonts/FontDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/host/ModuleState.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz {
namespace {

using test::Bytes;
using test::Data;
using test::ErrorOf;
using test::Le32;
using test::Load;
using test::operator<<;
// A tagged UTF-8 text (ASCII here).
Bytes Tagged(const std::string& text) {
  Bytes bytes = {0xFF, 0xCE, 0x88, 0xF1};
  // The length covers the whole text: 4 bytes of mark, 4 of length, the characters, a zero and 4
  // closing bytes, so 13 more than the characters; "Arial" gives 18.
  bytes = bytes << Le32(uint32_t(text.size() + 13));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes << Bytes{0, 0xFE, 0xED, 0x98, 0xE1};
}
// The 28 bytes before the face: height, weight and the pitch-and-family byte set.
Bytes Head(int32_t height, int32_t weight, uint8_t italic, uint8_t pitchAndFamily) {
  return Bytes() << Le32(uint32_t(height)) << Le32(0) << Le32(0) << Le32(0) << Le32(uint32_t(weight))
                 << Bytes{italic, 0, 0, 0, 0, 0, 0, pitchAndFamily};
}
// Tag, version and the block of the two texts.
Bytes TextBlock(int32_t version, const Bytes& content) {
  // The block size counts its own four bytes, so two empty texts of one byte each give 6.
  return Bytes() << Le32(0xdb3450bb) << Le32(uint32_t(version)) << Le32(uint32_t(content.size() + 4)) << content;
}


LOGFONTW Font(const char16_t* face, int32_t height, int32_t weight = 400) {
  // Zero-initialised so that the fields not set here compare equal byte for byte between two
  // fonts.
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  SetFaceName(font, face);
  return font;
}

std::u16string Text(const CRefString& text) { return text.GetText(); }
std::u16string Face(const LOGFONTW& font) { return std::u16string(font.lfFaceName, size_t(FaceNameLength(font))); }

// An owner with a fixed code page, for the comparisons in which the owners' code pages decide.
class CodePage final : public ICodePageSource {
 public:
  explicit CodePage(uint32_t codePage) : m_codePage(codePage) {}
  uint32_t GetCodePage() override { return m_codePage; }

 private:
  uint32_t m_codePage;
};

using FontDescriptorTest = test::PainterFixture;

// ---------------------------------------------------------------------------
// Saved bytes
// ---------------------------------------------------------------------------

TEST_F(FontDescriptorTest, SaveWritesTheExactBytes) {
  CFontDescriptor font;
  LOGFONTW lf = Font(u"Arial", -16, 700);
  lf.lfItalic = 1;
  lf.lfPitchAndFamily = 0x22;
  font.SetLogFont(lf, u"x-large", u"Verdana, Arial");
  font.SetColour(0x00112233);
  CSerialStream s;
  font.Save(s);

  Bytes expected = Head(0, 700, 1, 0x22);  // a size text zeroes the kept height
  expected = expected << Tagged("Arial") << Le32(0x00112233)
           << TextBlock(12202, Bytes() << Tagged("x-large") << Tagged("Verdana, Arial"));
  EXPECT_EQ(Data(s), expected);

  // Empty texts: the face still tagged, the block texts one zero byte each.
  CFontDescriptor empty;
  CSerialStream e;
  empty.Save(e);
  // A descriptor that was never set saves its weight as 0; reading 0 as 400 happens only in
  // comparisons, not in the saved bytes.
  Bytes expectedEmpty = Head(0, 0, 0, 0);
  expectedEmpty = expectedEmpty << Tagged("") << Le32(0) << TextBlock(12202, Bytes{0, 0});
  EXPECT_EQ(Data(e), expectedEmpty);

  // With a note: a second block of the same version holding the narrow text.
  CSerialStream n;
  empty.SaveWithNote(n, "table");
  Bytes expectedNote = expectedEmpty;
  // The size is 4 for itself plus 6 for "table" and its terminating zero.
  expectedNote = expectedNote << Le32(12202) << Le32(4 + 6) << Bytes{'t', 'a', 'b', 'l', 'e', 0};
  EXPECT_EQ(Data(n), expectedNote);
}

TEST_F(FontDescriptorTest, LoadReadsEveryLayout) {
  // An untagged face occupies 32 bytes whatever its length; the zeros after the four copied
  // characters end the name.
  Bytes rawFace(32, 0);
  const char cp1252Face[] = "Tr\xE9s";  // "Trés" in code page 1252
  std::memcpy(rawFace.data(), cp1252Face, 4);
  const Bytes head = Head(-13, 400, 0, 0);
  // A row without the tag must leave whatever follows unread, as with the value 99. The 12250 row
  // carries three extra bytes that the end of the block has to skip, leaving just the four bytes
  // of the value 5.
  const struct {
    const char* name;
    Bytes bytes;
    std::u16string face;
    std::u16string size;
    std::u16string family;
    uint32_t unread;  // bytes left after the descriptor
  } cases[] = {
      {"current", Bytes(head) << Tagged("Arial") << Le32(7) << TextBlock(12202, Bytes() << Tagged("10pt") << Tagged("Tahoma")),
       u"Arial", u"10pt", u"Tahoma", 0},
      {"without tag, at the end", Bytes(head) << Tagged("Arial") << Le32(7), u"Arial", u"", u"", 0},
      {"without tag, data follows", Bytes(head) << Tagged("Arial") << Le32(7) << Le32(99), u"Arial", u"", u"", 4},
      {"12200: family from the face", Bytes(head) << Tagged("Arial") << Le32(7) << TextBlock(12200, Tagged("small")),
       u"Arial", u"small", u"Arial", 0},
      {"12200 without a face", Bytes(head) << Tagged("") << Le32(7) << TextBlock(12200, Bytes{0}), u"", u"", u"", 0},
      {"untagged face in code page 1252", Bytes(head) << rawFace << Le32(7), u"Tr\u00E9s", u"", u"", 0},
      {"newer writer's extra bytes skipped",
       Bytes(head) << Tagged("Arial") << Le32(7) << TextBlock(12250, Bytes{0, 0, 9, 9, 9}) << Le32(5), u"Arial", u"",
       u"", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFontDescriptor font;
    CSerialStream s;
    Load(s, c.bytes);
    font.Load(s);
    EXPECT_EQ(Face(font.GetKeptLogFont()), c.face);
    EXPECT_EQ(font.GetKeptLogFont().lfHeight, -13);
    EXPECT_EQ(font.GetColour(), 7u);
    EXPECT_EQ(Text(font.GetSizeTextKept()), c.size);
    EXPECT_EQ(Text(font.GetFamilyText()), c.family);
    // Shows that the load stopped exactly at the end of the descriptor, which data following it in
    // a larger stream depends on.
    EXPECT_EQ(s.GetLength() - s.GetPosition(), c.unread);
  }
}

TEST_F(FontDescriptorTest, SavedFontLoadsBack) {
  CFontDescriptor font;
  // The empty size text matters: a non-empty one would zero the height, and -20 would not be
  // tested.
  font.SetLogFont(Font(u"Georgia", -20, 700), u"", u"Georgia, Times New Roman");
  font.SetColour(0xFF);
  CSerialStream s;
  font.SaveWithNote(s, "n");
  // Moves back to the start, since writing left the position at the end. The note's block is left
  // unread by Load.
  s.Rewind();
  CFontDescriptor loaded;
  loaded.Load(s);
  EXPECT_TRUE(loaded.IsSameFont(font));
}

TEST_F(FontDescriptorTest, BadBytesGiveTheirErrorsAndLeaveTheDescriptor) {
  const Bytes head = Head(-13, 400, 0, 0);
  const Bytes face = Tagged("Arial");
  // Each row fails at a later point of the load. In the short block a size of 5 leaves one byte of
  // content, so the second text is an overrun even though its byte is present in the stream. The
  // row with size 4000 claims more than the stream holds.
  const struct {
    const char* name;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"truncated head", Bytes(head.begin(), head.begin() + 10), errors::kErrStreamOverrun},
      {"untagged face cut short", Bytes(head) << Bytes{'A', 'r', 0}, errors::kErrStreamOverrun},
      {"colour missing", Bytes(head) << face << Bytes{1, 2}, errors::kErrStreamOverrun},
      {"version too old", Bytes(head) << face << Le32(7) << TextBlock(12199, Bytes{0, 0}), errors::kErrVersionTooOld},
      {"version too new", Bytes(head) << face << Le32(7) << TextBlock(12300, Bytes{0, 0}), errors::kErrVersionTooNew},
      {"block shorter than its texts",
       Bytes(head) << face << Le32(7) << Le32(0xdb3450bb) << Le32(12202) << Le32(5) << Bytes{0, 0},
       errors::kErrStreamOverrun},
      {"damaged text", Bytes(head) << face << Le32(7) << TextBlock(12202, Bytes{'A', 'B', 0}), errors::kErrStreamOverrun},
      {"block past the data", Bytes(head) << face << Le32(7) << Le32(0xdb3450bb) << Le32(12202) << Le32(4000),
       errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFontDescriptor font;
    // Given values that differ from the bytes being loaded, so that a partly stored result would
    // be noticed below.
    font.SetLogFont(Font(u"Verdana", -11), u"large", nullptr);
    CSerialStream s;
    Load(s, c.bytes);
    EXPECT_EQ(ErrorOf([&] { font.Load(s); }), c.error);
    EXPECT_EQ(Face(font.GetKeptLogFont()), u"Verdana");
    EXPECT_EQ(Text(font.GetSizeTextKept()), u"large");
    // A failed read must not leave the position beyond the end of the data.
    EXPECT_LE(s.GetPosition(), s.GetLength());
  }
}

// ---------------------------------------------------------------------------
// CSS sizes
// ---------------------------------------------------------------------------

TEST(CssSizeTest, KeywordIndexes) {
  // The index is expected unclamped, hence -1 for "xxx-small" and -2 for "-5". Case matters, so
  // "Large" falls back to 2. One hyphen is skipped at most: "xlarge" is 5, but "x--large" leaves
  // "-large" and falls back to 2.
  const struct {
    const char16_t* text;
    int32_t serif;
    int32_t index;
  } cases[] = {
      {u"xx-small", 1, 0}, {u"x-small", 1, 1}, {u"small", 1, 2},  {u"medium", 1, 3}, {u"large", 0, 4},
      {u"x-large", 1, 5},  {u"xx-large", 1, 6}, {u"xxx-large", 0, 7}, {u"xxx-small", 1, -1},
      {u"smaller", 1, 2},  {u"smaller", 0, 1}, {u"larger", 1, 4},  {u"larger", 0, 3},
      {u"+1", 1, 4},       {u"+1", 0, 3},      {u"+12", 0, 3},     {u"-5", 1, -2},    {u"-1", 0, 1},
      {u"Large", 1, 2},    {u"", 1, 2},        {u"xlarge", 1, 5},  {u"x--large", 1, 2},
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    // The text is narrowed character by character for the failure message, which is enough for
    // these ASCII inputs.
    EXPECT_EQ(CssSizeKeywordIndex(c.text, c.serif), c.index) << std::string(text.begin(), text.end()) << c.serif;
  }
}

TEST(CssSizeTest, LengthsToHeights) {
  // The rows giving 12 have a missing or unaccepted unit; in "12 pt" the blank becomes part of the
  // unit. The two 1e30 rows exceed 32 bits and must stop at the smallest value rather than wrap.
  const struct {
    const char16_t* text;
    int32_t serif;
    int32_t height;
  } cases[] = {
      {u"1in", 1, -72},   {u"12pt", 1, -16},  {u"3px", 1, -3},    {u"50%", 1, -8},   {u"50%", 0, -6},
      {u"1.5em", 1, 12},  {u"2cm", 1, -56},   {u"10mm", 1, -28},  {u"1pc", 1, -16},  {u"7.5pt", 1, -10},
      {u"2.9px", 1, -2},  {u"12", 1, 12},     {u"12PT", 1, 12},   {u"1ex", 0, 12},   {u"12 pt", 1, 12},
      {u"1e30px", 1, INT32_MIN}, {u"1e30in", 1, INT32_MIN},
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(CssLengthToHeight(c.text, c.serif), c.height) << std::string(text.begin(), text.end());
  }
}

TEST_F(FontDescriptorTest, ResolvedHeightsWithoutSurface) {
  // With no surface the serif defaults apply. "medium" is index 3, 14 points, 18.67 pixels, so
  // -19; "-5" is clamped to index 0, 7 points, so -9. The heights -11 and 20 pass through
  // unchanged, as there is no size text to replace them.
  const struct {
    const char16_t* size;
    int32_t height;
    int32_t resolved;
  } cases[] = {
      {u"", 0, -16},       {u"", -11, -11},        {u"", 20, 20},    {u"x-large", 0, -32}, {u"+1", 0, -24},
      {u"-5", 0, -9},      {u"xxx-large", 0, -64}, {u"em", 0, -16},  {u"ex", 0, -16},      {u"12pt", 0, -16},
      {u"1.5em", 0, 12},   {u"oops", 0, -16},      {u"medium", 0, -19},
  };
  for (const auto& c : cases) {
    CFontDescriptor font;
    font.SetLogFont(Font(u"", c.height), c.size, nullptr);
    LOGFONTW out;
    font.ResolveLogFont(nullptr, out);
    const std::u16string size = c.size;
    EXPECT_EQ(out.lfHeight, c.resolved) << std::string(size.begin(), size.end()) << " " << c.height;
    // Neither the LOGFONTW nor the family text names a face, so each row must end at the fallback.
    EXPECT_EQ(Face(out), u"Times New Roman");
  }
}

TEST_F(FontDescriptorTest, SizeTextOfAHeight) {
  // The sign of the height is dropped, a size text wins over it, and the smallest 32-bit value
  // checks that the negation is done in 64 bits.
  const struct {
    const char16_t* size;
    int32_t height;
    const char16_t* text;
  } cases[] = {{u"", -13, u"13px"}, {u"", 13, u"13px"}, {u"", 0, u"12pt"}, {u"large", -13, u"large"},
               {u"", INT32_MIN, u"2147483648px"}};
  for (const auto& c : cases) {
    CFontDescriptor font;
    font.SetLogFont(Font(u"Arial", c.height), c.size, nullptr);
    EXPECT_EQ(Text(font.GetSizeText()), c.text);
  }
}

// ---------------------------------------------------------------------------
// Faces through the painter service
// ---------------------------------------------------------------------------

TEST_F(FontDescriptorTest, FamilyListSelectsTheFirstInstalledFace) {
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{4, 4}, 0, 0);
  ASSERT_NE(surface, nullptr);
  // Clears the recorded calls so that the comparison below sees just those made by the resolution.
  test::StandInPainter().Reset();
  CFontDescriptor font;
  // The blanks around the first name must be trimmed, and the empty field between the two commas
  // must cause no painter call.
  font.SetLogFont(Font(u"", 0), nullptr, u" NoSuchFace ,, Arial, Verdana");
  LOGFONTW out;
  font.ResolveLogFont(surface, out);
  EXPECT_EQ(Face(out), u"Arial");
  EXPECT_EQ(out.lfHeight, -13);  // sans-serif: 10 points
  // The first probe reads back another face, so it is rejected. Arial reads back as itself and
  // ends the search, so Verdana does not appear. Metrics are asked for the matched face only, and
  // 0x20 marks it as sans-serif. Both probes use height 12, not the kept 0.
  const std::vector<std::string> expected = {
      "CreateFontObject",         "FontSetLogFont NoSuchFace 12", "FontGetFaceName Times New Roman",
      "FontSetLogFont Arial 12",  "FontGetFaceName Arial",        "FontGetTextMetrics 0x20",
      "ReleaseFont",
  };
  EXPECT_EQ(Log(), expected);

  // A serif face keeps the serif defaults; no face matched keeps the last one tried.
  font.SetLogFont(Font(u"", 0), u"larger", u"Georgia");
  font.ResolveLogFont(surface, out);
  // The kept face is empty here, so Georgia can only have come from the family text.
  EXPECT_EQ(Face(out), u"Georgia");
  // "larger" is 3 + 1 = 4 with serif, the table gives 18 points, and 18 × 96 / 72 is 24.
  EXPECT_EQ(out.lfHeight, -24);  // serif: larger is 18 points
  font.SetLogFont(Font(u"", 0), nullptr, u"Missing1, Missing2");
  font.ResolveLogFont(surface, out);
  // The fallback face is not used, because the last name tried still fills the face field. With
  // nothing matched, the serif default of 12 points gives -16.
  EXPECT_EQ(Face(out), u"Missing2");
  EXPECT_EQ(out.lfHeight, -16);
  surface->Release();
}

TEST_F(FontDescriptorTest, FontObjectAndHandle) {
  CDrawContext context;
  context.SetDeviceContext(reinterpret_cast<void*>(0x10));
  CFontDescriptor font;
  font.SetLogFont(Font(u"Tahoma", -12), nullptr, nullptr);
  // Counted relative to a baseline, so handles alive elsewhere in the process do not disturb the
  // checks.
  const int32_t liveBefore = LiveFontHandles();
  HFONT first = font.CreateFont(context);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Face(first->logFont), u"Tahoma");
  EXPECT_EQ(font.CreateFont(context), first);  // unchanged: the cached handle
  // The new height changes the resolved font, so the next call must replace the handle. After
  // that, first points to a deleted object and must not be read.
  font.SetLogFont(Font(u"Tahoma", -14), nullptr, nullptr);
  HFONT second = font.CreateFont(context);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->logFont.lfHeight, -14);
  // One more than before, not two: the old handle was deleted when the second was made.
  EXPECT_EQ(LiveFontHandles(), liveBefore + 1);
  font.ClearFont();
  EXPECT_EQ(LiveFontHandles(), liveBefore);

  // ClearFont emptied the family text but kept the LOGFONTW, so Tahoma now comes from the kept
  // face without any search.
  IPaintFontObject* object = font.CreateFontObject(context.GetSurface());
  ASSERT_NE(object, nullptr);
  char16_t face[32];
  object->GetFaceName(face, 32);
  EXPECT_EQ(std::u16string(face), u"Tahoma");
  // The caller owns the returned object and has to release it.
  object->Release();
  EXPECT_EQ(font.CreateFontObject(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Setting, getting and comparing
// ---------------------------------------------------------------------------

TEST_F(FontDescriptorTest, SetAndGetTheFont) {
  CFontDescriptor font;
  // The null face text makes the family text take over Arial, and "12pt" zeroes the -16.
  font.SetLogFont(Font(u"Arial", -16), u"12pt", nullptr);
  EXPECT_EQ(font.GetKeptLogFont().lfHeight, 0);
  EXPECT_EQ(Text(font.GetFamilyText()), u"Arial");
  LOGFONTW out;
  CRefString size, face;
  font.GetLogFont(&out, &size, &face);
  EXPECT_EQ(Text(size), u"12pt");
  EXPECT_EQ(Text(face), u"Arial");

  // A face text wins over the LOGFONTW's face; empty texts clear.
  font.SetLogFont(Font(u"Arial", -16), u"", u"Verdana, Arial");
  font.GetLogFont(nullptr, &size, &face);
  EXPECT_TRUE(size.IsEmpty());
  EXPECT_EQ(Text(face), u"Verdana, Arial");
  EXPECT_EQ(font.GetKeptLogFont().lfHeight, -16);
  // With both the face text and the LOGFONTW's face empty, the earlier family text has to be
  // cleared rather than kept.
  font.SetLogFont(Font(u"", -16), nullptr, nullptr);
  font.GetLogFont(nullptr, nullptr, &face);
  EXPECT_TRUE(face.IsEmpty());

  // An unchanged text keeps its block.
  font.SetLogFont(Font(u"", 0), u"large", u"Tahoma");
  // Comparing the address, not the characters, proves that setting an equal text did not reassign
  // it.
  const char16_t* block = font.GetFamilyText().GetText();
  font.SetLogFont(Font(u"", 0), u"large", u"Tahoma");
  EXPECT_EQ(font.GetFamilyText().GetText(), block);

  // The copy is compared before ClearFont runs on the original, which would make their texts
  // differ.
  CFontDescriptor copy;
  copy.CopyFrom(font);
  EXPECT_TRUE(copy.IsSameFont(font));
  font.ClearFont();
  EXPECT_TRUE(font.GetSizeTextKept().IsEmpty());
  EXPECT_TRUE(font.GetFamilyText().IsEmpty());
}

TEST_F(FontDescriptorTest, SameFont) {
  CodePage west(1252), east(1250);
  CFontDescriptor a(&west);
  // The weight of 0 is deliberate: the rows that set 400 then depend on the two being treated as
  // equal.
  a.SetLogFont(Font(u"Arial", -16, 0), u"x-large", u"Arial");
  // Each change is applied to a fresh copy of the first font, so a row isolates one difference.
  // The loose row alters case and surrounding blanks in the two texts but keeps the LOGFONTW face
  // as "Arial", since that field is compared exactly.
  const struct {
    const char* name;
    std::function<void(CFontDescriptor&)> change;
    bool same;
  } cases[] = {
      {"weight 0 reads as 400", [](CFontDescriptor& b) { b.SetLogFont(Font(u"Arial", -16, 400), u"x-large", u"Arial"); }, true},
      {"texts compared loosely", [](CFontDescriptor& b) { b.SetLogFont(Font(u"Arial", -16), u" X-LARGE ", u"arial"); }, true},
      {"bold", [](CFontDescriptor& b) { b.SetLogFont(Font(u"Arial", -16, 700), u"x-large", u"Arial"); }, false},
      {"size text", [](CFontDescriptor& b) { b.SetLogFont(Font(u"Arial", -16), u"large", u"Arial"); }, false},
      {"colour", [](CFontDescriptor& b) { b.SetColour(1); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shares the owner of the first font, so the code page cannot influence these rows.
    CFontDescriptor b(&west);
    b.CopyFrom(a);
    c.change(b);
    EXPECT_EQ(a.IsSameFont(b), c.same);
  }
  CFontDescriptor other(&east);
  other.CopyFrom(a);
  // All copied fields are equal; the code pages 1252 and 1250 alone make the difference.
  EXPECT_FALSE(a.IsSameFont(other));
  CFontDescriptor ownerless;
  ownerless.CopyFrom(a);
  EXPECT_TRUE(a.IsSameFont(ownerless));  // no owner: code page 1252
  // Set last because the flag turns off the code-page comparison that the check against the 1250
  // owner above relies on.
  Module().nHostFlags = kHostFlag4;
  EXPECT_TRUE(a.IsSameFont(other));
}

}  // namespace
}  // namespace qz
