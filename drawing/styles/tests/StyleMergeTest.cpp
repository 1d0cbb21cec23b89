// Frame operations, element style merging, caption layout and the drawing calls of
// the frame styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/TextFrameStyle.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"

namespace qz {
namespace {

// RECT has no comparison operator of its own.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Plain colours lose 0x80 in each channel: 0xFF becomes 0x7F and 0x80 becomes 0. The two special
// values skip that sum: 0xF1000000 gives 0xF2000000, and 0xFBADC0DE stays itself.
TEST(FrameStyleTest, BorderColourGivesTheShadow) {
  struct Case {
    uint32_t border;
    uint32_t shadow;
  };
  for (const Case& c : {Case{0x808080u, 0x000000u}, Case{0xF1000000u, 0xF2000000u}, Case{0xFBADC0DEu, 0xFBADC0DEu},
                        Case{0xFFFFFFu, 0x7F7F7Fu}}) {
    CFrameStyle frame;
    frame.SetBorderColour(c.border);
    EXPECT_EQ(frame.GetShadowColour(), c.shadow) << std::hex << c.border;
  }
}

TEST(FrameStyleTest, KindsGiveWidthsAndInnerRectangles) {
  const RECT r{10, 20, 110, 220};
  RECT inner;
  CFrameStyle line(CFrameStyle::kKindTopLeftLine);
  line.SetBorderWidth(5);
  // The 5 does not survive: once the kind is set, this frame keeps a width of 1.
  line.SetKind(CFrameStyle::kKindTopLeftLine);
  EXPECT_EQ(line.GetKeptBorderWidth(), 1);
  EXPECT_EQ(line.GetBorderWidth(), 1);
  line.GetInnerRect(r, inner);
  // Only left and top move in, by the line's width of 1; right and bottom have no line.
  EXPECT_TRUE(SameRect(inner, RECT{11, 21, 110, 220}));

  CFrameStyle bordered;
  bordered.SetBorderWidth(0);
  bordered.SetKind(CFrameStyle::kKindBordered);
  // A bordered frame is at least 1 wide, even when 0 was set before the kind.
  EXPECT_EQ(bordered.GetBorderWidth(), 1);
  bordered.SetBorderWidth(3);
  bordered.GetInnerRect(r, inner);
  // All four sides move in by 3: 10 to 13, 20 to 23, 110 to 107 and 220 to 217.
  EXPECT_TRUE(SameRect(inner, RECT{13, 23, 107, 217}));

  CFrameStyle filled;
  filled.SetBorderWidth(3);
  // The default kind has no border, so the width of 3 is not reported and the inner rectangle
  // equals the outer one.
  EXPECT_EQ(filled.GetBorderWidth(), 0);
  filled.GetInnerRect(r, inner);
  EXPECT_TRUE(SameRect(inner, r));
}

// Passing true turns the bits on; the same call with false clears them. The style is handed back
// for use in an expression.
CElementStyle& Imposing(CElementStyle& style, uint32_t bits) {
  style.SetOptionBits(bits, true);
  return style;
}

TEST(ElementStyleTest, AnOverrideThatImposesNothingMakesNoCopy) {
  CElementStyle base;
  CElementStyle nothing;
  EXPECT_EQ(nothing.GetOverrideFlags(), 0u);
  EXPECT_EQ(CElementStyle::ApplyOverride(&base, nothing, nullptr), &base);
  // The held form adds a reference even when it answers the base itself, so its caller must
  // release the result in either case. The plain form leaves the count as it was.
  CElementStyle* held = CElementStyle::ApplyOverrideHeld(&base, nothing, nullptr);
  EXPECT_EQ(held, &base);
  EXPECT_EQ(base.GetRefCount(), 2);
  held->Release();
  EXPECT_EQ(base.GetRefCount(), 1);
}

TEST(ElementStyleTest, MergingTwiceMakesOneOwnedCopyAndKeepsTheBase) {
  CElementStyle base;
  base.StyleNames().AssignText("a");
  CElementStyle first;
  first.SetBackColour(0x111111u);
  first.StyleNames().AssignText("b");
  CElementStyle second;
  second.Caption().SetTextColour(0x222222u);
  // No option bit was set: the flag follows from the colour having been given a value.
  EXPECT_EQ(first.GetOverrideFlags(), uint32_t(kStyleHasBackColour));
  EXPECT_EQ(second.GetOverrideFlags(), uint32_t(kStyleHasTextColour));

  // The base is not an owned copy, so the first merge that imposes something has to copy it. The
  // next merge finds an owned style and writes into it, answering the same pointer. Callers must
  // therefore go on with the answer and not with the pointer they passed in.
  CElementStyle* step = CElementStyle::ApplyOverride(&base, first, nullptr);
  ASSERT_NE(step, &base);
  EXPECT_TRUE(step->IsOwned());
  EXPECT_EQ(CElementStyle::ApplyOverride(step, second, nullptr), step);
  EXPECT_EQ(step->GetBackColour(), 0x111111u);
  // A background imposed on the element reaches its caption too.
  EXPECT_EQ(step->Caption().GetBackColour(), 0x111111u);
  EXPECT_EQ(step->Caption().GetTextColour(), 0x222222u);
  // Names are added up, not replaced, with a space between them; the empty target below shows that
  // no leading space appears.
  EXPECT_STREQ(step->GetStyleNames().GetText(), "a b");
  EXPECT_EQ(base.GetBackColour(), kStyleColourNone);
  EXPECT_STREQ(base.GetStyleNames().GetText(), "a");
  EXPECT_EQ(step->Release(), 0);  // an owned copy deletes itself

  CElementStyle empty;
  CElementStyle::MergeOverride(empty, first);
  EXPECT_STREQ(empty.GetStyleNames().GetText(), "b");
}

TEST(ElementStyleTest, FontAndFrameBitsImposeTheirParts) {
  CElementStyle target;
  target.SetBackColour(0x0000AAu);
  // The target gets values that differ from the override's in most fields, so a field that was
  // wrongly imposed or wrongly left alone can be told apart.
  LOGFONTW& log = target.Caption().Font().KeptLogFont();
  log.lfHeight = -20;
  log.lfWeight = 700;
  log.lfItalic = 1;
  log.lfUnderline = 1;
  target.Caption().SetAlignment(2, 2);

  CElementStyle over;
  LOGFONTW font{};
  font.lfHeight = -9;
  font.lfWeight = 600;
  font.lfItalic = 2;
  font.lfUnderline = 1;
  SetFaceName(font, u"Arial");
  over.Caption().Font().SetLogFont(font, u"9pt", u"Arial, Helvetica");
  over.SetKind(CFrameStyle::kKindBordered);
  over.SetBorderColour(0x808080u);
  over.SetBorderWidth(4);
  over.SetBackColour(kStyleColourUnset);
  over.Caption().SetAlignment(1, 1);
  Imposing(over, kStyleImposesFace | kStyleImposesWeight | kStyleImposesItalic | kStyleImposesFrame |
                     kStyleImposesHAlign);

  CElementStyle::MergeOverride(target, over);
  const LOGFONTW& merged = target.Caption().Font().GetKeptLogFont();
  EXPECT_EQ(std::u16string(merged.lfFaceName), u"Arial");
  EXPECT_EQ(std::u16string(target.Caption().Font().GetFamilyText().GetText()), u"Arial, Helvetica");
  // The override's 600 is not copied: it comes out as 400 and takes away the target's 700.
  EXPECT_EQ(merged.lfWeight, 400);
  EXPECT_EQ(merged.lfItalic, 0);      // only a byte of 1 imposes
  EXPECT_EQ(merged.lfUnderline, 1);   // not imposed
  EXPECT_EQ(merged.lfHeight, -20);    // not imposed
  EXPECT_EQ(target.GetKind(), CFrameStyle::kKindBordered);
  EXPECT_EQ(target.GetBorderColour(), 0x808080u);
  // Follows from the imposed border colour, 0x80 less 0x80 in each channel.
  EXPECT_EQ(target.GetShadowColour(), 0u);
  EXPECT_EQ(target.GetKeptBorderWidth(), 4);
  // The override's background is unset, so imposing the frame must leave the target's own one, in
  // the frame and in the caption.
  EXPECT_EQ(target.GetBackColour(), 0x0000AAu);
  EXPECT_EQ(target.Caption().GetBackColour(), 0x0000AAu);
  EXPECT_EQ(target.Caption().GetHAlign(), 1);
  // Only the horizontal bit was given, so the vertical alignment keeps its 2 until the second
  // merge.
  EXPECT_EQ(target.Caption().GetVAlign(), 2);

  Imposing(over, kStyleImposesHeight | kStyleImposesVAlign);
  CElementStyle::MergeOverride(target, over);
  EXPECT_EQ(target.Caption().Font().GetKeptLogFont().lfHeight, 0);  // a size text keeps no height
  EXPECT_EQ(std::u16string(target.Caption().Font().GetSizeTextKept().GetText()), u"9pt");
  EXPECT_EQ(target.Caption().GetVAlign(), 1);
}

TEST(ElementStyleTest, ComputedBitsAreNeverStored) {
  CElementStyle style;
  // Computed bits are worked out from the fields when the flags are asked for. A stored copy could
  // disagree with the fields, so setting all bits has to drop them.
  style.SetOptionBits(0xFFFFFFFFu, true);
  EXPECT_EQ(style.GetOptionBits() & CElementStyle::kComputedBits, 0u);
  EXPECT_EQ(style.GetOverrideFlags() & CElementStyle::kComputedBits, 0u);
  style.SetBackColour(0x10u);
  EXPECT_EQ(style.GetOverrideFlags() & CElementStyle::kComputedBits, uint32_t(kStyleHasBackColour));
  style.SetOptionBits(0xFFFFFFFFu, false);
  EXPECT_EQ(style.GetOptionBits(), 0u);
}

class CaptionLayoutTest : public ::testing::Test {
 protected:
  // The host flags are shared by the whole module, so they are saved here and put back in
  // TearDown, which runs even after a failed check.
  void SetUp() override { m_flags = Module().nHostFlags; }
  void TearDown() override { Module().nHostFlags = m_flags; }
  uint32_t m_flags = 0;
};

TEST_F(CaptionLayoutTest, BesideModeMovesTheContentByTheCaptionHeight) {
  Module().nHostFlags |= kHostFlag4;
  CTextFrameStyle frame;
  frame.Caption().SetMultiLine(1);
  frame.SetLineHeight(16);
  frame.SetTextAlignment(2, 0);
  frame.SetRect(RECT{0, 0, 100, 100});
  // With no caption set yet, room for one line is kept: 100 - 16 = 84.
  EXPECT_EQ(frame.GetRect().bottom, 84);
  frame.SetCaption(nullptr, u"one\r\ntwo");
  EXPECT_EQ(frame.GetLineCount(), 2);
  EXPECT_EQ(frame.GetCaptionHeight(), 32);
  // Two lines of 16 take 32 from the bottom, so the content ends at 68 and the caption gets 68 to
  // 100.
  EXPECT_EQ(frame.GetRect().bottom, 68);
  EXPECT_TRUE(SameRect(frame.Caption().GetTextRect(), RECT{0, 68, 100, 100}));

  frame.SetCaption(nullptr, u"no break");
  EXPECT_EQ(frame.GetLineCount(), 1);

  // Inside: the frame's inner rectangle, moved in from the aligned side.
  frame.SetKind(CFrameStyle::kKindBordered);
  frame.SetLayoutMode(CTextFrameStyle::kModeInsideInset);
  frame.SetInsideInsets(0, 3, 0, 5);
  frame.SetTextAlignment(1, 0);
  // The border of 1 leaves 1,1,99,99. The insets 3 and 5 move the top to 4 and the bottom to 94,
  // and the left side, where the text is aligned, comes in by 2 more to 3.
  EXPECT_TRUE(SameRect(frame.Caption().GetTextRect(), RECT{3, 4, 99, 94}));

  // Without the host flag nothing is laid out.
  Module().nHostFlags &= ~kHostFlag4;
  frame.SetRect(RECT{0, 0, 50, 50});
  // The new rectangle has no effect on the frame: its bottom is still the 100 from before.
  EXPECT_EQ(frame.GetRect().bottom, 100);
}

using FrameDrawingTest = test::PainterFixture;

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // without scanning the line.
    if (line.rfind(head, 0) == 0) found.push_back(line);
  }
  return found;
}

TEST_F(FrameDrawingTest, ChevronFillsItsBoxOrNothing) {
  {
    CDrawContext context;
    context.SetDeviceContext(reinterpret_cast<void*>(0x10));
    CFrameStyle frame;
    // A box only 1 wide draws nothing, which is why three calls give two polygons.
    frame.SetRect(RECT{0, 0, 1, 10});
    DrawChevron(frame, context, 0, 0xFFu);
    frame.SetRect(RECT{0, 0, 6, 10});
    DrawChevron(frame, context, 0, 0xFFu);
    // Direction 1 has its tip on the left. The offset is added to each point: the tip at 10,5 is
    // logged as 110,205.
    frame.SetRect(RECT{10, 0, 16, 10});
    context.SetOffset(100, 200);
    DrawChevron(frame, context, 1, 0xFFu);
    // Drawing leaves the context's offset as the caller set it.
    EXPECT_EQ(context.GetX(), 100);
  }
  const std::vector<std::string> expected = {
      "Polygon brush(6,0x0000FF,255) pen(0,1,0x0000FF) 6: 6,5 1,0 0,1 4,5 0,9 1,10",
      "Polygon brush(6,0x0000FF,255) pen(0,1,0x0000FF) 6: 110,205 115,200 116,201 112,205 116,209 115,210"};
  EXPECT_EQ(Matching(Log(), "Polygon"), expected);
}

TEST_F(FrameDrawingTest, TopLeftLineFrameDrawsOnlyItsTopAndLeft) {
  {
    CDrawContext context;
    context.SetDeviceContext(reinterpret_cast<void*>(0x10));
    CFrameStyle frame(CFrameStyle::kKindTopLeftLine);
    frame.SetBackColour(0x00FF00u);
    frame.SetBorderColour(0x0000FFu);
    frame.SetRect(RECT{2, 3, 12, 23});
    // This call fills the background and draws the line; DrawFrame adds just the second line. The
    // fill is logged as position and size, 10 by 20, and the line by its points, which end one
    // short of the right and bottom edges: 11 and 22.
    frame.DrawBorderOnly(context);
    frame.DrawFrame(context);  // no fill while drawing the frame
  }
  const std::vector<std::string> expected = {"FillRect brush(6,0x00FF00,255) 0 2,3,10,20",
                                             "Polyline pen(0,1,0x0000FF) 3: 2,22 2,3 11,3",
                                             "Polyline pen(0,1,0x0000FF) 3: 2,22 2,3 11,3"};
  std::vector<std::string> drawn = Matching(Log(), "FillRect");
  // Lines are gathered after the fills, so the comparison checks what was drawn but not whether
  // the fill came before the line.
  for (const std::string& line : Matching(Log(), "Polyline")) drawn.push_back(line);
  EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace qz
