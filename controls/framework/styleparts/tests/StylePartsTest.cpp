/*
 * Checks the wrappers that carry numbered properties to style records, then three smaller helpers:
 * the dashboard widget accessor, the saved form of an integer multiset and the test for .svg
 * names. The fixture puts one recording control on a page; a style part test builds wrappers over
 * that control and local style records, writes through them, and reads back the record, the
 * wrapper or the control. The flag bits given to a wrapper decide whether a colour is normalised
 * and whether it reaches the control. The control's counters show when wrappers and tracked
 * entries go away.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/styleparts/SmallControlHelpers.h"
#include "controls/framework/styleparts/StylePartWrappers.h"
#include "drawing/fonts/FontValue.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/TextStyle.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"

namespace qz::test {
namespace {

// A control that records what its wrappers tell it.
class CStyledControl final : public CTestControl, public IStylePartHost, public IStyleSetAccess {
 public:
  explicit CStyledControl(CElement* owner) : CTestControl(owner, u"CTRL", 33) {}
  void OnStylePartUpdate() override { ++updates; }
  bool IsEntryTracking() override { return tracking; }
  // Packs both arguments into one number, so that a test can compare the calls and their order at
  // once: entry 4 made gives 104, entry 4 gone gives 4. Entries must stay below 100 for the two to
  // be told apart.
  void OnStyleEntryTracked(int32_t made, int32_t entry) override { tracked.push_back(made * 100 + entry); }
  void GetPartIdentifierText(int32_t n, COwnedString& out) override {
    out.Set(u"part ");
    out.AppendInt(n);
  }
  // The index must be 0 or 1, here and in the text methods below: both arrays hold two elements
  // and the index is used as it comes.
  int32_t GetLayoutWord(int32_t i) override { return words[i]; }
  void SetLayoutWord(int32_t i, int32_t word) override { words[i] = word; }
  bool GetStyleSetText(int32_t i, COwnedString& out) override {
    // An empty text counts as no text, so an entry that was never set and one set to null or an
    // empty text look the same to the caller.
    if (texts[i].empty()) return false;
    out.Set(texts[i].c_str());
    return true;
  }
  void SetStyleSetText(int32_t i, const char16_t* text) override { texts[i] = text ? text : u""; }

  int updates = 0;
  bool tracking = true;
  std::vector<int32_t> tracked;
  int32_t words[2] = {0, 0};
  std::u16string texts[2];
};

class StylePartsTest : public ElementFixture {
 protected:
  // The creation reference is released once the page has the child, so the raw pointer used by the
  // tests stays good only while the page keeps the control.
  void SetUp() override {
    ElementFixture::SetUp();
    control = new CStyledControl(&page);
    page.AddChild(control, true);
    control->Release();
  }
  static CValue Int(int32_t n) {
    CValue value;
    value.SetInt(n);
    return value;
  }
  // The status is dropped, so n starts at 0 to have a defined value even if the conversion fails.
  static int32_t IntOf(const CValue& value) {
    int32_t n = 0;
    static_cast<void>(value.GetInt(n));
    return n;
  }
  CTestPage page{u"PAGE"};
  CStyledControl* control = nullptr;
};

TEST_F(StylePartsTest, ColoursAreNormalisedAndReachTheControlWithFlagBit0) {
  CTextFrameStyle caption;
  struct Case {
    uint32_t flags;
    int32_t given;
    uint32_t stored;
    uint32_t control;  // the control's text colour after the call
  };
  // Bit 0x2 turns 0xFF000000 and -1 (0xFFFFFFFF) into 0xFF000001 and leaves 0x123456 alone;
  // without it 0xFF000000 is stored as given. Only the last row has bit 0x1, so only there does
  // the control's own colour move away from 0.
  const Case cases[] = {
      {0x2, int32_t(0xFF000000u), 0xFF000001u, 0},
      {0x2, -1, 0xFF000001u, 0},
      {0x0, int32_t(0xFF000000u), 0xFF000000u, 0},
      {0x2, 0x123456, 0x123456u, 0},
      {0x1, 0x00FF00, 0x00FF00u, 0x00FF00u},
  };
  for (const Case& c : cases) {
    // Puts the control's colour back to 0, so that a colour left by an earlier row cannot satisfy
    // this one.
    CValue reset = Int(0);
    control->SetProperty10(reset);
    CElementRef wrapper(new CCaptionPartWrapper(control, c.flags, &caption));
    wrapper->SetPropertyByNumber(10, Int(c.given), 1);
    EXPECT_EQ(caption.Caption().GetTextColour(), c.stored) << c.given;
    CValue read;
    control->GetProperty10(read);
    EXPECT_EQ(uint32_t(IntOf(read)), c.control) << c.given;
  }
  // The control is held while the wrapper lives and told when it goes.
  EXPECT_EQ(control->updates, 5);
}

TEST_F(StylePartsTest, OpacityAndAlignmentsByKind) {
  CFrameStyle border;
  CElementRef wrapper(new CBorderPartWrapper(control, 0, &border));
  // Opacity is held to 0..100: 120 reads back as 100, -4 as 0, and 55 is kept.
  const std::pair<int32_t, int32_t> opacities[] = {{120, 100}, {-4, 0}, {55, 55}};
  for (const auto& [given, read] : opacities) {
    wrapper->SetPropertyByNumber(52, Int(given), 1);
    CValue value;
    wrapper->GetPropertyByNumber(52, value);
    EXPECT_EQ(IntOf(value), read) << given;
  }
  EXPECT_THROW(wrapper->SetPropertyByNumber(53, Int(1), 1), CXPropNomImplemente);
  // A border part's text colour only goes to the control, with flag bit 0.
  wrapper->SetPropertyByNumber(10, Int(0x111111), 1);
  // The wrapper was made with flags 0, so the write is accepted without an exception and the
  // control still reads 0.
  CValue read;
  control->GetProperty10(read);
  EXPECT_EQ(IntOf(read), 0);

  CTextStyle look;
  // The first argument is the vertical alignment and the second the horizontal one: property 53
  // replaces the 8 by 2 and must leave the 7 alone.
  look.SetAlignment(7, 8);
  CElementRef appearance(new CAppearancePartWrapper(control, 0, &look));
  appearance->SetPropertyByNumber(53, Int(2), 1);
  EXPECT_EQ(look.GetHAlign(), 2);
  EXPECT_EQ(look.GetVAlign(), 7);
  EXPECT_THROW(appearance->SetPropertyByNumber(52, Int(10), 1), CXPropNomImplemente);

  CElementStyle record;
  CElementRef tracked(new CTrackedFramePartWrapper(control, 0, &record, nullptr));
  // Property 54 writes the vertical alignment and also notes in the option bits that it was given.
  tracked->SetPropertyByNumber(54, Int(1), 1);
  EXPECT_EQ(record.Caption().GetVAlign(), 1);
  EXPECT_EQ(record.GetOptionBits() & CTrackedFramePartWrapper::kOptionVAlign, CTrackedFramePartWrapper::kOptionVAlign);
  // An alignment of -1 means none given, so the horizontal option bit must be clear afterwards.
  tracked->SetPropertyByNumber(53, Int(-1), 1);
  EXPECT_EQ(record.GetOptionBits() & CTrackedFramePartWrapper::kOptionHAlign, 0u);
}

TEST_F(StylePartsTest, TrackedFrameNotesFontPartsAndItsOwnBorder) {
  CElementStyle reference;
  reference.SetKind(CFrameStyle::kKindBordered);
  // Both records start with the same kind and border colour, so the border checks at the end begin
  // from equal borders.
  reference.SetBorderColour(0x000000);
  CElementStyle record;
  record.SetKind(CFrameStyle::kKindBordered);
  record.SetBorderColour(0x000000);
  CElementRef element(new CTrackedFramePartWrapper(control, 0, &record, &reference));
  auto* wrapper = static_cast<CStylePartWrapper*>(element.Get());
  struct Case {
    int32_t property;
    const char16_t* text;  // null: the integer 12
    uint32_t bit;
  };
  // Each property owns one bit: face 0x1, 47 0x2, 48 0x4, 50 0x8 and 51 0x20. An empty face name
  // counts as not given and leaves its bit clear.
  const Case cases[] = {{47, nullptr, 0x2}, {48, nullptr, 0x4}, {49, u"Arial", 0x1},
                        {49, u"", 0},       {50, nullptr, 0x8}, {51, nullptr, 0x20}};
  for (const Case& c : cases) {
    // Clears all six low bits first, so that the comparison shows just the bit this row's property
    // sets.
    record.SetOptionBits(0x3F, false);
    CValue value;
    if (c.text) {
      RequireRefOk(value.SetText(c.text));
    } else {
      value.SetInt(12);
    }
    wrapper->SetPropertyByNumber(c.property, value, 1);
    EXPECT_EQ(record.GetOptionBits() & 0x3F, c.bit) << c.property;
  }
  // Starts with every bit set, to show that a property 46 value that is no font (here the integer
  // 0) clears them all.
  record.SetOptionBits(0x3F, true);
  wrapper->SetPropertyByNumber(46, Int(0), 1);
  EXPECT_EQ(record.GetOptionBits() & 0x3F, 0u);

  // Bit 128: set while the border differs from the reference's.
  wrapper->SetBorderWidth(3);
  EXPECT_EQ(record.GetOptionBits() & 0x80, 0x80u);
  // Width 1 matches the reference, whose width was never set here, so the difference bit goes away
  // again.
  wrapper->SetBorderWidth(1);
  EXPECT_EQ(record.GetOptionBits() & 0x80, 0u);
  wrapper->SetBorderColour(0x0000FF);
  EXPECT_EQ(record.GetOptionBits() & 0x80, 0x80u);
  // The bit clears although the kind itself now differs from the reference's: a filled frame is
  // not compared as a border, and its inset reads 0.
  wrapper->SetBorderKind(CFrameStyle::kKindFilled);
  EXPECT_EQ(record.GetOptionBits() & 0x80, 0u);
  EXPECT_EQ(wrapper->GetBorderInset(), 0);
}

// Property 46 carries the whole font through a wrapper: the part's font takes face,
// size and style, the tracked frame notes which attributes were given, and the part
// answers the same font back, also through its single font properties.
TEST_F(StylePartsTest, TheWholeFontGoesThroughAStylePartWrapper) {
  CElementStyle reference;
  CElementStyle record;
  CElementRef element(new CTrackedFramePartWrapper(control, 0, &record, &reference));
  auto* wrapper = static_cast<CStylePartWrapper*>(element.Get());
  CFontValue* font = CFontValue::Create();
  const std::u16string face = u"Verdana";
  // copy writes no terminator, so the zero after the last character is stored separately.
  face.copy(font->szFace, face.size());
  font->szFace[face.size()] = 0;
  font->nStyle = kFontStyleBold | kFontStyleItalic;
  font->nSize = 15;
  font->nColour = kFontValueColourNotSet;
  CValue whole;
  ASSERT_EQ(whole.SetCountedRecord(font), kValueDone);
  record.SetOptionBits(0x3F, false);
  wrapper->SetPropertyByNumber(46, whole, 1);
  using Bits = CTrackedFramePartWrapper;
  // The mask covers all six font bits, so a bit noted for an attribute that was not given would
  // fail here too.
  EXPECT_EQ(record.GetOptionBits() & 0x3F, Bits::kFontFace | Bits::kFontBold | Bits::kFontItalic | Bits::kFontSize);

  CValue back;
  wrapper->GetPropertyByNumber(46, back);
  ASSERT_EQ(back.GetTypeCode(), kFontValueType);
  void* read = nullptr;
  // The record comes back as an untyped pointer; the type code check above is what makes the cast
  // below valid.
  ASSERT_EQ(back.GetCountedRecord(read), kValueDone);
  const auto* readFont = static_cast<const CFontValue*>(read);
  EXPECT_EQ(std::u16string(readFont->szFace), face);
  EXPECT_EQ(readFont->nSize, 15);
  // Underline is in the mask although it was not given, so a stray underline would fail; other
  // style bits are ignored.
  EXPECT_EQ(readFont->nStyle & (kFontStyleBold | kFontStyleItalic | kFontStyleUnderline),
            kFontStyleBold | kFontStyleItalic);
  CValue bold;
  wrapper->GetPropertyByNumber(47, bold);
  EXPECT_EQ(bold.GetAsBoolean(0), 1);
  CValue faceName;
  wrapper->GetPropertyByNumber(49, faceName);
  EXPECT_EQ(std::u16string(faceName.GetTextPtr()), face);
}

TEST_F(StylePartsTest, StyleSetTextsWordsAndEntries) {
  // The control is passed twice, once as the host told about updates and once as the store of the
  // style set's words and texts.
  CElementRef element(new CStyleSetPartWrapper(control, 0x2, control));
  auto* wrapper = static_cast<CStylePartWrapper*>(element.Get());
  EXPECT_EQ(wrapper->SetStyleSetText(1, u"deux"), 0);
  // Index 5 is outside the two texts: the wrapper must answer 4 instead of 0 and not pass the
  // index to the control's array.
  EXPECT_EQ(wrapper->SetStyleSetText(5, u"x"), 4);
  COwnedString text;
  // Entry 0 was never set, so the control itself answers false, yet the wrapper answers true with
  // an empty text. Only an index out of range, such as 2 below, gives false.
  EXPECT_TRUE(wrapper->GetStyleSetText(0, text));
  EXPECT_EQ(text.Length(), 0);
  EXPECT_TRUE(wrapper->GetStyleSetText(1, text));
  EXPECT_TRUE(text.Equals(u"deux"));
  EXPECT_FALSE(wrapper->GetStyleSetText(2, text));
  // Flag 0x2 normalises the second word as it does a colour, from 0xFF000000 to 0xFF000001, while
  // the first word comes back as 4.
  wrapper->SetStyleSetWords(4, 0xFF000000u);
  int32_t second = 0;
  EXPECT_EQ(wrapper->GetStyleSetWords(second), 4);
  EXPECT_EQ(uint32_t(second), 0xFF000001u);
  // A style set has neither font nor text colour, so these properties throw instead of being
  // ignored.
  EXPECT_THROW(wrapper->SetPropertyByNumber(47, Int(1), 1), CXPropNomImplemente);
  EXPECT_THROW(wrapper->SetPropertyByNumber(10, Int(1), 1), CXPropNomImplemente);

  // Entries tell the control when they come and go; indexed parts name their part.
  CElementStyle entry;
  {
    CStylePartVisitor visitor(control);
    visitor.MakeStyleEntryPart(0, &entry, 4);
    visitor.MakeIndexedPart(0, 2);  // replaces the entry wrapper
    // 104 is entry 4 being made (1 * 100 + 4) and 4 is the same entry going (0 * 100 + 4). The
    // indexed part that replaced it adds nothing to the list.
    EXPECT_EQ(control->tracked, (std::vector<int32_t>{104, 4}));
    const char16_t* texts[] = {u"x y"};
    CRefBuffer identifier;
    visitor.GetWrapper()->GetIdentifier(texts, 1, identifier);
    EXPECT_GT(identifier.GetLength(), 0);
    CElementFacade* facade = visitor.TakeFacade();
    ASSERT_NE(facade, nullptr);
    // The test gives back the reference it took, and one other is still left on the facade.
    EXPECT_EQ(facade->Release(), 1);
  }
  // The entry wrapper and the indexed wrapper are gone. The style set wrapper made at the top is
  // still alive, so it is not counted yet.
  EXPECT_EQ(control->updates, 2);
}

TEST_F(StylePartsTest, PicturesAndCursorsNeedFlagBit0) {
  CFrameStyle border;
  CElementRef plain(new CBorderPartWrapper(control, 0, &border));
  CValue value;
  plain->GetPropertyByNumber(34, value);
  EXPECT_TRUE(CValue::IsEmptyText(value));
  CValue alias;
  plain->GetPropertyByNumber(35, alias);
  EXPECT_EQ(alias.GetTypeCode(), kTypeNarrowText);
  // 33 is the number the control was constructed with: the wrapper answers with its control's type
  // code, and the enclosing element below is the control's as well.
  EXPECT_EQ(plain->GetTypeCode(), 33);
  EXPECT_EQ(plain->FindEnclosing(0), control->FindEnclosing(0));
}

// A widget and a dashboard of cells 100 x 50 from x = 10.
class CTestWidget final : public IDashboardWidget, public IDashboardLayout {
 public:
  // The counts are only recorded and nothing is deleted at 0, because the widget lives on the
  // test's stack.
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  void SetDisplayWord(int32_t word) override { display = word; }
  void SetCaptionText(const CValue& value) override { caption = value; }
  void GetCaptionText(CValue& result) override { result = caption; }
  int32_t GetWidthWord() override { return width; }
  int32_t GetHeightWord() override { return height; }
  bool IsShown() override { return shown; }
  void SetShown(bool on) override { shown = on; }
  int32_t GetGridColumn() override { return column; }
  int32_t GetGridRow() override { return row; }
  void SetGridColumn(int32_t value) override { column = value; }
  void SetGridRow(int32_t value) override { row = value; }
  void SetSecondText(const CValue& value) override { second = value; }
  void GetSecondText(CValue& result) override { result = second; }
  void AddKeyedValue(int32_t key, int32_t, const CValue*) override { keys.push_back(key); }

  int32_t GetCellWidth() override { return 100; }
  int32_t GetCellHeight() override { return 50; }
  int32_t GetOriginX() override { return 10; }
  void ResizeWidget(IDashboardWidget&, int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  void PlaceWidget(IDashboardWidget&) override { ++placed; }
  // Keeps only the coordinate of the direction that moved, so the list holds one number per move.
  void MoveWidget(IDashboardWidget&, int32_t left, int32_t top, bool horizontal) override {
    moves.push_back(horizontal ? left : top);
  }

  int refs = 0;
  int32_t display = 0;
  CValue caption;
  CValue second;
  int32_t width = 200;
  int32_t height = 100;
  bool shown = true;
  // -1 in either field means that the widget has no grid position yet.
  int32_t column = -1;
  int32_t row = -1;
  int placed = 0;
  std::vector<int32_t> moves;
  std::vector<int32_t> keys;
};

TEST(DashboardWidgetAccessorTest, GridPositionsSizesAndUnhandledProperties) {
  CTestWidget widget;
  // Made with one reference of its own and never deleted by hand: the last Release below ends it.
  auto* accessor = new CDashboardWidgetAccessor(widget, widget);
  EXPECT_EQ(widget.refs, 1);
  CValue value;
  value.SetInt(3);
  EXPECT_TRUE(accessor->SetProperty(41, value));  // no grid position yet: stored, placed
  // The property counts columns from 1 and the widget from 0, so 3 is stored as 2 and reads back
  // as 3.
  EXPECT_EQ(widget.column, 2);
  EXPECT_EQ(widget.placed, 1);
  CValue read;
  EXPECT_TRUE(accessor->GetProperty(41, read));
  int32_t n = 0;
  static_cast<void>(read.GetInt(n));
  EXPECT_EQ(n, 3);
  // With column 2 already stored, a row of 0 completes the position, so the next writes move the
  // widget instead of placing it.
  widget.row = 0;
  EXPECT_TRUE(accessor->SetProperty(41, value));  // positioned: moved
  EXPECT_TRUE(accessor->SetProperty(42, value));
  // Column 2 lies at 10 + 2 * 100 = 210. Row 2 lies at 2 * 50 = 100, with no origin added
  // vertically.
  EXPECT_EQ(widget.moves, (std::vector<int32_t>{210, 100}));
  value.SetInt(2);
  // Sizes are given in cells: property 6 makes the width 2 * 100 = 200 and leaves the height, and
  // property 5 below makes the height 4 * 50 = 200.
  EXPECT_TRUE(accessor->SetProperty(6, value));
  EXPECT_EQ(widget.width, 200);
  EXPECT_EQ(widget.height, 100);
  value.SetInt(4);
  EXPECT_TRUE(accessor->SetProperty(5, value));
  EXPECT_EQ(widget.height, 200);
  // False tells the caller that the accessor does not handle the property, for writing and for
  // reading alike.
  EXPECT_FALSE(accessor->SetProperty(10, value));
  EXPECT_FALSE(accessor->GetProperty(10, read));
  accessor->AddKeyedValue(7, 0, nullptr);
  EXPECT_EQ(widget.keys, std::vector<int32_t>{7});
  EXPECT_EQ(accessor->AddRef(), 2);
  EXPECT_EQ(accessor->Release(), 1);
  // The count reaches 0 here, and the accessor must then give back the reference it took on the
  // widget.
  EXPECT_EQ(accessor->Release(), 0);
  EXPECT_EQ(widget.refs, 0);
}

TEST(IntMultisetTest, SavedFormCopyAndBadCounts) {
  const std::multiset<int32_t> set{5, -1, 5, 3};
  CSerialStream stream(0, 64);
  SaveIntMultiset(stream, &set);
  // The saved form is the count, then the values in ascending order with duplicates repeated, in
  // 32-bit little-endian words.
  EXPECT_EQ(Data(stream), Le32(4) << Le32(uint32_t(-1)) << Le32(3) << Le32(5) << Le32(5));
  stream.Rewind();
  // The 9 must vanish: loading replaces what the set held and does not add to it. The copy below
  // is checked the same way with 1.
  std::multiset<int32_t> loaded{9};
  LoadIntMultiset(stream, loaded);
  EXPECT_EQ(loaded, set);
  CSerialStream none(0, 16);
  SaveIntMultiset(none, nullptr);
  EXPECT_EQ(Data(none), Le32(0));
  std::multiset<int32_t> copy{1};
  CopyIntMultiset(copy, set);
  EXPECT_EQ(copy, set);
  // Three bad counts: 2 with just one value following, a negative one, and 0x40000000, whose size
  // of 4 bytes each is 2^32 and would wrap to 0 in 32 bits. All must end in the overrun error.
  for (const Bytes& bad : {Le32(2) << Le32(1), Le32(uint32_t(-1)), Le32(0x40000000)}) {
    Load(stream, bad);
    EXPECT_EQ(ErrorOf([&] { LoadIntMultiset(stream, loaded); }), errors::kErrStreamOverrun);
  }
}

TEST(SvgFileNameTest, ExtensionWithoutCase) {
  // The limit is on the whole name: 256 letters and ".svg" make 260 characters and pass, while 257
  // letters make 261 and fail.
  const std::u16string longName = std::u16string(257, u'a') + u".svg";
  const std::u16string limit = std::u16string(256, u'a') + u".svg";
  const std::pair<std::u16string, bool> cases[] = {
      {u"logo.svg", true},  {u"LOGO.SVG", true}, {u"a.SvG", true}, {u".svg", true},
      {u"logo.svgz", false}, {u"logo.png", false}, {u"svg", false}, {u"", false},
      {limit, true},        {longName, false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsSvgFileName(name.c_str()), expected) << name.size();
  EXPECT_FALSE(IsSvgFileName(nullptr));
}

}  // namespace
}  // namespace qz::test
