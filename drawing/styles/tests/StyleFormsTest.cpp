// Saved forms of the frame, text, captioned-frame and element styles and of the
// record body: the bytes written, the older forms read, and bad input refused.
#include <gtest/gtest.h>

#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/TextStyle.h"
#include "drawing/styles/tests/StyleBytes.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

using test::Bytes;
using test::Data;
using test::ErrorOf;
using test::Le32;
using test::operator<<;

// Takes any style with a const Save. The stream is new each time, so the bytes begin with the
// style's own first word and can be patched by offset.
template <class T>
Bytes Saved(const T& style) {
  CSerialStream stream;
  style.Save(stream);
  return Data(stream);
}

TEST(StyleFormsTest, FrameStyleGoldenBytes) {
  CFrameStyle frame(CFrameStyle::kKindBordered);
  // This sets the shadow as well, hence the 0 in the expected bytes where a default frame has
  // 0xF3000000.
  frame.SetBorderColour(0x808080u);
  frame.SetBackColour(0x123456u);
  frame.StyleNames().AssignText("a b");
  // The block length counts itself: a zero word, "a b" with its null, opacity and flag take 16
  // bytes, and the length word makes 20.
  EXPECT_EQ(Saved(frame), test::FrameBytes(2, 0x123456u, 0x808080u, 0, 1, "a b"));
  EXPECT_EQ(Saved(CFrameStyle()), test::DefaultFrameBytes());
}

TEST(StyleFormsTest, TextStyleGoldenBytesByEffect) {
  CTextStyle plain;
  EXPECT_EQ(Saved(plain), test::TextBytes(0xFF000000u, 0, 0, 0, 0));

  CTextStyle effect;
  // The vertical alignment comes first here, but the saved form has the horizontal one first, so
  // (2, 1) is expected as 1, 2.
  effect.SetAlignment(2, 1);
  effect.SetMultiLine(1);
  effect.SetEffect(3, 0x808080u, 0);
  Bytes expected = test::TextBytes(0xFF000000u, 1, 2, 0, 1) << Le32(3) << Le32(0x808080u) << Le32(0);
  // 601 is 0x0259 with its low byte first, so 0x5A in byte 0 makes it 602. Save chooses that
  // version, with three more words, once an effect is set.
  expected[0] = 0x5A;  // 602
  EXPECT_EQ(Saved(effect), expected);
}

TEST(StyleFormsTest, TextFrameAndElementStyleGoldenBytes) {
  CTextFrameStyle frame;
  EXPECT_EQ(Saved(frame), test::TextFrameBytes(test::DefaultFrameBytes(), test::TextBytes(0xFF000000u, 0, 0, 0, 0)));

  CElementStyle element;
  // The computed bits are passed in on purpose: the saved option word must still be 0x380.
  element.SetOptionBits(0x380 | CElementStyle::kComputedBits, true);
  // The caption of an element style starts with the text colour 0xFF000000, where a plain text
  // style has 0.
  const Bytes textFrame =
      test::TextFrameBytes(test::DefaultFrameBytes(), test::TextBytes(0xFF000000u, 0, 0, 0xFF000000u, 0));
  EXPECT_EQ(Saved(element), test::ElementBytes(textFrame, 0x380));

  int32_t quad[4] = {3, int32_t(0xFF000001u), 0, 80};
  CSerialStream stream;
  SaveQuad(stream, quad);
  // The 20 is the size of everything after the first word: itself and the four words of the quad.
  EXPECT_EQ(Data(stream), Le32(180) << Le32(20) << Le32(3) << Le32(0xFF000001u) << Le32(0) << Le32(80));
}

TEST(StyleFormsTest, RecordBodyGoldenBytes) {
  CStyleRecord record;
  record.SetExtraWord(7);
  record.Frame().SetOpacity(40);
  // The opacity of 40 is saved twice, in the frame's own block and again in the record body,
  // followed by the extra word.
  const Bytes textFrame = test::TextFrameBytes(test::FrameBytes(1, 0xFF000000u, 0xF1000000u, 0xF3000000u, 1, "", 40),
                                               test::TextBytes(0xFF000000u, 0, 0, 0, 0));
  EXPECT_EQ(Saved(record), test::BodyBytes(textFrame, 40, 7));
}

TEST(StyleFormsTest, FrameStyleOlderFormsAndVersionLimits) {
  CSerialStream stream;
  // An unversioned writer: the first word is the kind.
  test::Load(stream, Le32(2) << Le32(0x10u) << Le32(0x20u) << Le32(0x30u) << Le32(3) << Le32(0xAB));
  CFrameStyle frame;
  frame.Load(stream);
  EXPECT_EQ(frame.GetKind(), 2);
  EXPECT_EQ(frame.GetBackColour(), 0x10u);
  EXPECT_EQ(frame.GetShadowColour(), 0x30u);
  EXPECT_EQ(frame.GetKeptBorderWidth(), 3);
  // Five words were taken; the 0xAB behind them was left alone.
  EXPECT_EQ(stream.GetPosition(), 20u);

  // 605 with a sub-block that is skipped; names in code page 1252 before 607.
  const Bytes sub = Le32(1) << Le32(99) << Le32(8) << Le32(0xDEAD);
  // Nothing follows the opacity of 55, so the frame flag has to keep its default of 1.
  const Bytes tail = sub << Bytes{0xE9, 0} << Le32(55);
  test::Load(stream, Le32(606) << Le32(1) << Le32(0) << Le32(0) << Le32(0) << Le32(1) << Le32(uint32_t(tail.size() + 4))
                                << tail << Le32(0x77));
  CFrameStyle old;
  old.Load(stream);
  // Byte 0xE9 of code page 1252 is U+00E9, which takes the two bytes C3 A9 in UTF-8.
  EXPECT_STREQ(old.GetStyleNames().GetText(), "\xC3\xA9");
  EXPECT_EQ(old.GetOpacity(), 55);
  EXPECT_EQ(old.GetFrameFlag(), 1);
  EXPECT_EQ(stream.ReadDwordValue(), 0x77);

  struct Case {
    uint32_t firstWord;
    int32_t error;
  };
  // None of these words may pass for the kind of an unversioned frame, as the 2 above did.
  for (const Case& c : {Case{17, errors::kErrVersionTooOld}, Case{599, errors::kErrVersionTooOld}, Case{702, errors::kErrVersionTooNew},
                        Case{0x7FFFFFFF, errors::kErrVersionTooNew}}) {
    // The forty spare bytes are more than the unversioned form needs, so a short stream cannot be
    // the cause of the error.
    test::Load(stream, Le32(c.firstWord) << Bytes(40, 0));
    EXPECT_EQ(ErrorOf([&] { CFrameStyle().Load(stream); }), c.error) << c.firstWord;
  }
  // A block that claims less than its fields take.
  Bytes shortBlock = test::DefaultFrameBytes();
  // Byte 24, after six words, is the low byte of the block length. The default block counts 17
  // bytes including that word; 8 leaves room for a single word of fields.
  shortBlock[24] = 8;
  test::Load(stream, shortBlock);
  EXPECT_EQ(ErrorOf([&] { CFrameStyle().Load(stream); }), errors::kErrStreamOverrun);
}

TEST(StyleFormsTest, TextAndTextFrameOlderForms) {
  CSerialStream stream;
  // No version word (a first word of 600 or less): no multi-line word, no effect.
  test::Load(stream, Le32(0x112233u) << Le32(0) << Le32(1) << Le32(2) << test::FontBytes(0x445566u) << Le32(0x99));
  CTextStyle text;
  // The effect and the multi-line word are set beforehand to show how Load treats what the old
  // form lacks: the effect goes back to 0, the multi-line word keeps its 1.
  text.SetEffect(4, 1, 2);
  text.SetMultiLine(1);
  int32_t caption = 5;
  text.Load(stream, &caption);
  // 0x112233 is 1122867, which is above the newest version 605, so it is read as the back colour.
  EXPECT_EQ(text.GetBackColour(), 0x112233u);
  EXPECT_EQ(text.GetHAlign(), 1);
  EXPECT_EQ(text.GetVAlign(), 2);
  EXPECT_EQ(text.GetTextColour(), 0x445566u);
  EXPECT_EQ(text.GetEffect(), 0);
  EXPECT_EQ(text.GetMultiLine(), 1);
  // The 5 is overwritten: -1 tells the caller that the form had no caption word, as distinct from
  // a stored 0.
  EXPECT_EQ(caption, -1);
  EXPECT_EQ(stream.ReadDwordValue(), 0x99);

  // 603 carries the caption word.
  Bytes v603 = test::TextBytes(1, 0, 0, 0, 1) << Le32(0) << Le32(0) << Le32(0) << Le32(7);
  // 0x5B in the low byte makes the version 603.
  v603[0] = 0x5B;
  test::Load(stream, v603);
  text.Load(stream, &caption);
  // The stored 7 arrives as 1: the caption word is reduced to a yes or no.
  EXPECT_EQ(caption, 1);

  // A captioned frame of 601 (no version word): five words, no padding block;
  // negative mode and line height are clamped.
  CTextFrameStyle frame;
  // Padding is set first so that the 0 expected below shows that Load clears it.
  frame.SetPadding(1, 2, 3, 4);
  test::Load(stream, test::DefaultFrameBytes() << Le32(0) << test::TextBytes(0, 0, 0, 0, 0) << Le32(0xFFFFFFF0u)
                                               << Le32(1) << Le32(2) << Le32(3) << Le32(4));
  frame.Load(stream);
  // Without a version word, the 0 behind the frame bytes is the caption flag itself.
  EXPECT_EQ(frame.HasCaption(), 0);
  // The stored 0xFFFFFFF0 is -16.
  EXPECT_EQ(frame.GetLayoutMode(), 0);
  EXPECT_EQ(frame.GetInsideInsets()[3], 4);
  EXPECT_EQ(frame.GetPadding()[0], 0);
  EXPECT_EQ(stream.Remaining(), 0u);

  test::Load(stream, test::DefaultFrameBytes() << Le32(603) << Le32(1) << test::TextBytes(0, 0, 0, 0, 0)
                                               << Bytes(20, 0) << Le32(9) << Le32(0xFFFFFF00u));
  frame.Load(stream);
  EXPECT_EQ(frame.GetLayoutWord(), 9);
  // The stored 0xFFFFFF00 is -256; negative line heights become -1, not 0 as the mode does.
  EXPECT_EQ(frame.GetKeptLineHeight(), -1);
}

TEST(StyleFormsTest, ElementStyleOlderTagsClearTheFrameBit) {
  const Bytes kindOne = test::TextFrameBytes(test::DefaultFrameBytes(), test::TextBytes(0, 0, 0, 0, 0));
  const Bytes unsetBorder =
      test::TextFrameBytes(test::FrameBytes(2, 0, 0xFBADC0DEu, 0, 1), test::TextBytes(0, 0, 0, 0, 0));
  struct Case {
    int32_t tag;
    const Bytes* frame;
    uint32_t bits;
  };
  // The bits go in as 0x30380 and the older tags may clear 0x80: 13202 does so for both frames,
  // 13203 only for the frame with the border colour 0xFBADC0DE, and 13204 for neither.
  for (const Case& c : {Case{13202, &kindOne, 0x30300}, Case{13203, &kindOne, 0x30380},
                        Case{13203, &unsetBorder, 0x30300}, Case{13204, &unsetBorder, 0x30380},
                        Case{13202, &unsetBorder, 0x30300}}) {
    CSerialStream stream;
    test::Load(stream, test::ElementBytes(*c.frame, 0x380 | 0x30000, c.tag));
    CElementStyle style;
    style.Load(stream);
    EXPECT_EQ(style.GetOptionBits(), c.bits) << c.tag;
  }
}

TEST(StyleFormsTest, RecordBodyVersions) {
  const Bytes textFrame = test::TextFrameBytes(test::DefaultFrameBytes(), test::TextBytes(0, 0, 0, 0, 0));
  CSerialStream stream;

  // 7001: no block, no opacity, no extra word.
  test::Load(stream, Le32(7001) << Bytes{0} << textFrame << Le32(0xAAAA) << Le32(0x55));
  CStyleRecord record;
  record.SetExtraWord(9);
  EXPECT_EQ(record.LoadBody(stream), 7001);
  EXPECT_EQ(record.Frame().GetOpacity(), 100);
  // A body without an extra word leaves the 9 set before, so a record that is loaded again can
  // keep an old value.
  EXPECT_EQ(record.GetExtraWord(), 9);
  EXPECT_EQ(stream.ReadDwordValue(), 0x55);

  // First words outside 7000..8000 start an unversioned body (the empty text).
  for (uint32_t word : {6999u, 9000u}) {
    test::Load(stream, Le32(word));
    // Four bytes are too few for a body, so the load still fails; the point is that the word is
    // not judged as a version.
    EXPECT_NE(ErrorOf([&] { CStyleRecord().LoadBody(stream); }), errors::kErrVersionTooNew);
  }
  test::Load(stream, Bytes{0} << textFrame);
  // The empty text's 0 and the first bytes of 610 read as the word 0x00026200, or 156160. That is
  // outside 7000..8000, so the body counts as unversioned and 7000 is answered.
  EXPECT_EQ(CStyleRecord().LoadBody(stream), 7000);
  EXPECT_EQ(stream.Remaining(), 0u);

  // The opacity is clamped when it differs.
  Bytes body = test::BodyBytes(textFrame, 250, 3);
  test::Load(stream, body);
  EXPECT_EQ(record.LoadBody(stream), 7004);
  EXPECT_EQ(record.Frame().GetOpacity(), 100);
  body = test::BodyBytes(textFrame, -5, 3);
  test::Load(stream, body);
  record.LoadBody(stream);
  // The frame bytes hold 100, so the 0 comes from the record's own word, -5 raised to the lower
  // limit.
  EXPECT_EQ(record.Frame().GetOpacity(), 0);
  EXPECT_EQ(record.GetExtraWord(), 3);

  // 8000 is still inside the version range, so it is refused as too new and not read as an
  // unversioned body.
  for (uint32_t word : {7102u, 8000u}) {
    test::Load(stream, Le32(word) << body);
    EXPECT_EQ(ErrorOf([&] { CStyleRecord().LoadBody(stream); }), errors::kErrVersionTooNew) << word;
  }
}

TEST(StyleFormsTest, TruncatedFormsRaiseOverrunEverywhere) {
  CElementStyle element;
  element.StyleNames().AssignText("x");
  const Bytes full = Saved(element);
  CSerialStream stream;
  // Tries each proper prefix, from no bytes to one byte short. The name "x" puts a non-empty text
  // among the places where the cut can fall.
  for (size_t n = 0; n < full.size(); ++n) {
    test::Load(stream, Bytes(full.begin(), full.begin() + ptrdiff_t(n)));
    CElementStyle target;
    const int32_t error = ErrorOf([&] { target.Load(stream); });
    EXPECT_EQ(error, errors::kErrStreamOverrun) << n;
  }
}

}  // namespace
}  // namespace qz
