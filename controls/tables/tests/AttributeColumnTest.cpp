// Attribute columns: value types by property, posted values by property and target
// (state words, visibility, colours, range pairs, images), field spans and the saved
// attribute block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/SavedBytes.h"

namespace qz {
// The colour text (foundation/values/Colour.h, whose constants clash with the column's).
[[nodiscard]] bool ColourToValueText(uint32_t colour, CRefString& text);
}  // namespace qz

namespace qz::test {
namespace attribute_column_test {

// The control an attribute column points at, reduced to what the conversions ask of it: a type
// code, a state word and a background colour, each chosen by the test case.
class CFakeTarget final : public CContainerElement {
 public:
  CFakeTarget(int32_t kind, int32_t mode) : CContainerElement(nullptr), m_nKind(kind) {
    // The state word is fixed at construction, so a case that needs another state needs another
    // target.
    m_nMode = mode;
    SetName(u"TARGET");
  }
  int32_t GetTypeCode() const override { return m_nKind; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void GetBackColour(uint32_t& colour) override { colour = back; }
  // Starts as no colour; a case that expects a background to be picked up sets it before
  // converting.
  uint32_t back = kColumnColourNone;

 private:
  int32_t m_nKind;
};

using AttributeTest = ElementFixture;

// Takes over the reference that new gives and ends it with Release, since elements are reference
// counted and must not be deleted directly.
template <typename T>
std::unique_ptr<T, void (*)(CElement*)> Held(T* element) {
  return {element, [](CElement* e) { e->Release(); }};
}

CValue Int(int32_t n) {
  CValue v;
  v.SetInt(n);
  return v;
}

// The answer depends on the property first and on the value second: property 51 leaves the text
// "12" a wide text but makes the integer 12 a double, while property 48 answers boolean even for
// an integer.
TEST_F(AttributeTest, ValueTypesFollowTheTargetProperty) {
  auto target = Held(new CFakeTarget(kTypeEdit, 1));
  auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  CValue boolean;
  boolean.SetBoolean(1);
  EXPECT_EQ(column->GetAttributeValueType(TableText("x")), kTypeWideText);  // no target: the value's
  EXPECT_EQ(column->GetAttributeValueType(CValue()), kTypeWideOwned);
  // Set only after the two checks above, which need a column without a target.
  column->SetTarget(target.get());
  struct Case {
    int32_t property;
    CValue value;
    uint16_t type;
  } cases[] = {
      {47, boolean, kTypeBoolean},   {47, TableText("1"), kTypeInt32},     {89, TableText("3"), kTypeInt32},
      {90, Int(1), kTypeInt32},      {48, Int(1), kTypeBoolean},           {50, Int(0), kTypeBoolean},
      {49, Int(1), kTypeWideOwned},  {51, TableText("12"), kTypeWideText}, {51, Int(12), kTypeDouble},
      {18, boolean, kTypeWideOwned},
  };
  for (const Case& c : cases) {
    // One column serves all the cases, so the type has to follow the current property and keep
    // nothing from the one before.
    column->SetProperty(c.property);
    EXPECT_EQ(column->GetAttributeValueType(c.value), c.type) << c.property;
  }
}

// What is stored depends on the target's state as much as on the posted value. For property 12, a
// posted 0 is stored as 1 in state 2, as 4 in state 3 and as 0 in state 5; in state 1 it is not
// handled at all.
TEST_F(AttributeTest, StateAndVisibilityAreNormalisedByTheTargetStateWord) {
  struct Case {
    int32_t property, state;
    CValue value;
    int32_t handled;
    int32_t stored;
  } cases[] = {
      {12, 2, Int(0), 1, 1}, {12, 2, Int(3), 1, 3}, {12, 3, Int(0), 1, 4}, {12, 3, Int(1), 1, 4},
      {12, 3, Int(2), 1, 2}, {12, 4, Int(7), 1, 2}, {12, 5, Int(0), 1, 0}, {12, 1, Int(0), 0, -1},
      {18, 4, Int(1), 1, 0}, {18, 2, Int(1), 1, 1}, {18, 2, Int(0), 1, 0}, {18, 1, Int(1), 0, -1},
  };
  for (const Case& c : cases) {
    auto target = Held(new CFakeTarget(kTypeButton, c.state));
    auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
    column->SetTarget(target.get());
    column->SetProperty(c.property);
    CValue out;
    uint16_t wanted = 0;
    EXPECT_EQ(column->ConvertAttributeInput(out, c.value, 0, wanted), c.handled) << c.property << "/" << c.state;
    // Stays -1 when the conversion declines, which is what the table lists for those cases; out is
    // read only after a handled conversion.
    int32_t stored = -1;
    if (c.handled) {
      ASSERT_EQ(out.GetInt(stored), kValueDone);
    }
    EXPECT_EQ(stored, c.stored) << c.property << "/" << c.state;
  }
}

// A colour may be posted as an integer or as the text of a whole number: 0x0000FF and "255" give
// the same stored text. 0x01000000 is one above the largest RGB value, 0xFFFFFF, and is declined
// like a name or a fraction.
TEST_F(AttributeTest, PostedColoursAreRefusedWhenTheyDoNotParse) {
  CRefString red;
  // The expected text comes from the colour conversion itself, so the cases do not depend on how a
  // colour is written.
  ASSERT_TRUE(ColourToValueText(0x0000FF, red));
  const std::string redText = platform::Utf16ToUtf8(red.GetText());
  struct Case {
    const char* what;
    int32_t property;
    bool automatic;
    uint32_t back;
    CValue value;
    int32_t handled;
    std::string text;
  } cases[] = {
      {"integer", 10, false, kColumnColourNone, Int(0x0000FF), 1, redText},
      {"number text", 10, false, kColumnColourNone, TableText("255"), 1, redText},
      {"not a whole number", 10, false, kColumnColourNone, TableText("12.5"), 0, ""},
      {"a name", 10, false, kColumnColourNone, TableText("red"), 0, ""},
      {"beyond RGB", 10, false, kColumnColourNone, Int(0x01000000), 0, ""},
      {"no colour, automatic", 11, true, kColumnColourNone, Int(-1), 1, "transparent"},
      {"empty: the target's background", 11, false, 0x0000FF, TableText(""), 1, redText},
      {"empty without background", 123, false, kColumnColourNone, TableText(""), 1, "transparent"},
  };
  for (const Case& c : cases) {
    auto target = Held(new CFakeTarget(kTypeEdit, 1));
    // An empty text for property 11 resolves to this colour at conversion time. With 0x0000FF it
    // gives the text of red; in the case where the target has none, the result is "transparent".
    target->back = c.back;
    auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
    column->SetTarget(target.get());
    column->SetProperty(c.property);
    // With this bit on, the case for property 11 accepts -1 and stores "transparent".
    column->SetOptionBits(kAttributeAutomatic, c.automatic);
    CValue out;
    uint16_t wanted = 0;
    EXPECT_EQ(column->ConvertAttributeInput(out, c.value, 0, wanted), c.handled) << c.what;
    if (c.handled) {
      EXPECT_EQ(TableAsText(out), c.text) << c.what;
    }
  }
}

// Lets the table make the attribute columns itself, with the table as owner. The range test needs
// that, because a column reaches its sibling's cell through the table.
class CAttributeCreator final : public IAttributeColumnCreator {
 public:
  CTableColumn* Create(CTableControl& table, const char16_t* name) override {
    return new CTableAttributeColumn(&table, name);
  }
};

// Converting on one column has two results: its own field comes back in out, and the other field
// is written straight into the sibling's cell of the same row. A third field is dropped, so
// "1,2,3" gives 1 and 2.
TEST_F(AttributeTest, RangePairsSplitBetweenTheTwoColumnsOfTheTarget) {
  TablePtr table = MakeTable({u"A"});
  auto slider = Held(new CFakeTarget(72, 1));
  CAttributeCreator creator;
  int32_t lowIndex = -1, highIndex = -1;
  auto* low = static_cast<CAttributeColumn*>(table->AddAttributeColumn(u"LOW", creator, false, u"", lowIndex));
  auto* high = static_cast<CAttributeColumn*>(table->AddAttributeColumn(u"HIGH", creator, false, u"", highIndex));
  ASSERT_TRUE(low && high);
  low->SetTarget(slider.get());
  // Property 89 takes the first field and 90 the second; both columns must share the target to
  // form a pair.
  low->SetProperty(89);
  high->SetTarget(slider.get());
  high->SetProperty(90);
  // The sibling's field needs a cell to go to, so the table must have a row before the
  // conversions.
  table->AddRowFromText(u"a", 0);
  struct Case {
    const char* posted;
    const char* own;
    const char* sibling;
  } cases[] = {{"3,7", "3", "7"}, {"3", "3", ""}, {",9", "", "9"}, {"", "", ""}, {"1,2,3", "1", "2"}};
  // All cases work on the same row, so their order matters: "3" comes after "3,7" and must blank
  // the 7 left in the sibling's cell.
  for (const Case& c : cases) {
    CValue out;
    uint16_t wanted = 0;
    ASSERT_EQ(low->ConvertAttributeInput(out, TableText(c.posted), 0, wanted), 1) << c.posted;
    EXPECT_EQ(TableAsText(out), c.own) << c.posted;
    EXPECT_EQ(TableAsText(*table->GetCellValuePtr(highIndex, 0)), c.sibling) << c.posted;
  }
  // Without a row nothing is handled; the high column hands the low field to its sibling.
  CValue out;
  uint16_t wanted = 0;
  EXPECT_EQ(low->ConvertAttributeInput(out, TableText("1,2"), -1, wanted), 0);
  ASSERT_EQ(high->ConvertAttributeInput(out, TableText("4,8"), 0, wanted), 1);
  EXPECT_EQ(TableAsText(out), "8");
  EXPECT_EQ(TableAsText(*table->GetCellValuePtr(lowIndex, 0)), "4");
  // The loop left "2" in the high cell, and the high field of "4,8" came back in out, so the test
  // stores 8 itself before the pair is joined from both cells.
  ASSERT_TRUE(static_cast<ITableColumnHost&>(*table).SetCellValue(highIndex, 0, Int(8)));
  std::u16string text;
  ASSERT_TRUE(low->RangePairText(0, text));
  EXPECT_EQ(text, u"4,8");
}

TEST_F(AttributeTest, ImagesGoThroughTheImageRulesAndListsWantARowNumber) {
  auto edit = Held(new CFakeTarget(kTypeEdit, 1));
  auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  column->SetTarget(edit.get());
  column->SetProperty(34);
  CValue out;
  uint16_t wanted = 0;
  EXPECT_EQ(column->ConvertAttributeInput(out, TableText("a.png"), 0, wanted), 0);  // not an image
  auto image = Held(new CImageControl(nullptr));
  column->SetTarget(image.get());
  EXPECT_EQ(column->ConvertAttributeInput(out, TableText("a.png"), 0, wanted), 1);
  EXPECT_EQ(TableAsText(out), "a.png");
  auto combo = Held(new CFakeTarget(kTypeCombo, 1));
  column->SetTarget(combo.get());
  // Property 1 is declined for both targets that follow, but wanted then tells the caller which
  // type to supply: 9 for the combo, a boolean for the check box.
  column->SetProperty(1);
  EXPECT_EQ(column->ConvertAttributeInput(out, Int(2), 0, wanted), 0);
  EXPECT_EQ(wanted, 9);
  auto check = Held(new CFakeTarget(5, 1));
  column->SetTarget(check.get());
  EXPECT_EQ(column->ConvertAttributeInput(out, Int(1), -1, wanted), 0);
  EXPECT_EQ(wanted, kTypeBoolean);
}

// A file or memo reference set by the page becomes the binary content it holds or its
// provider gives; one without content is not handled.
TEST_F(AttributeTest, AFileReferenceBecomesItsBinaryContent) {
  auto image = Held(new CImageControl(nullptr));
  image->SetImageKind(kImageKindStored);
  auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  column->SetTarget(image.get());
  column->SetProperty(34);
  struct Case {
    const char* what;
    const char* content;  // null: the reference holds none
    int32_t handled;
  } cases[] = {{"held content", "PNGDATA", 1}, {"no content", nullptr, 0}};
  for (const Case& c : cases) {
    auto* descriptor = new CImageDescriptor();
    if (c.content) {
      CRefBuffer bytes;
      // The length is passed without the terminating zero: "PNGDATA" is 7 bytes, and the same 7
      // must come back.
      RequireRefOk(bytes.Assign(c.content, static_cast<int32_t>(std::strlen(c.content))));
      descriptor->SetContent(bytes);
    }
    CValue reference;
    RequireRefOk(reference.SetObject(descriptor));
    // The value is still used below, so it has to hold its own reference to the descriptor once
    // this one is given up.
    descriptor->Release();
    CValue out;
    uint16_t wanted = 0;
    EXPECT_EQ(column->ConvertAttributeInput(out, reference, 0, wanted), c.handled) << c.what;
    if (!c.handled) continue;
    ASSERT_EQ(out.GetTypeCode(), kTypeBinary) << c.what;
    CRefBuffer got;
    ASSERT_EQ(out.GetBinary(got), kValueDone);
    EXPECT_EQ(std::string(got.GetText(), size_t(got.GetLength())), c.content) << c.what;
  }
  // The column's own conversion answers the same: an empty binary value without content.
  CValue none;
  RequireRefOk(none.SetText(u"not a reference"));
  // The argument is rewritten in place even when the answer is false: the text is gone afterwards,
  // so a caller that still needs it must keep a copy.
  EXPECT_FALSE(column->LoadBinaryContent(none));
  EXPECT_EQ(none.GetTypeCode(), kTypeBinary);
}

// Fields count from 0, and a length of -1 means the whole text. Length 4 cuts "ab,cd" to "ab,c",
// so field 1 starts at 3 with one character; length 2 ends before the separator, so there is no
// field 1. An empty text has one empty field, and a trailing separator opens an empty last one.
TEST_F(AttributeTest, FieldSpans) {
  struct Case {
    int32_t n;
    const char16_t* text;
    int32_t length;
    bool found;
    int32_t start, count;
  } cases[] = {
      {0, u"ab,cd", -1, true, 0, 2}, {1, u"ab,cd", -1, true, 3, 2}, {2, u"ab,cd", -1, false, 0, 0},
      {1, u"ab,cd", 4, true, 3, 1},  {1, u"ab,cd", 2, false, 0, 0}, {0, u"", -1, true, 0, 0},
      {1, u"ab,", -1, true, 3, 0},   {-1, u"ab", -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t start = 0, count = 0;
    EXPECT_EQ(FindFieldSpan(c.n, c.text, c.length, u",", start, count), c.found) << c.n;
    // The span is compared only for a field that was found.
    if (c.found) {
      EXPECT_EQ(std::make_pair(start, count), std::make_pair(c.start, c.count)) << c.n;
    }
  }
}

TEST_F(AttributeTest, TheAttributeBlockRoundTripsAndRefusesOtherVersions) {
  auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  column->SetTargetName(u"BOUTON");
  column->SetProperty(18);
  CSerialStream stream;
  column->SaveState(stream, CSerialOptions{});
  Bytes saved = Data(stream);
  auto loaded = Held(new CTableAttributeColumn(nullptr, u"X"));
  CSerialStream in;
  Load(in, saved);
  loaded->LoadState(in, CSerialOptions{});
  // Loading must use up exactly the bytes that were saved; stopping short or running over would
  // misplace whatever is read next from the stream.
  EXPECT_EQ(in.GetPosition(), saved.size());
  EXPECT_EQ(loaded->GetTargetName(), u"BOUTON");
  EXPECT_EQ(loaded->GetProperty(), 18);
  // The attribute block is the last one: its version word sits before its length.
  const size_t block = saved.size() - (4 + 4 + 13 + 6 + 4);
  ASSERT_EQ(Bytes(saved.begin() + std::ptrdiff_t(block), saved.begin() + std::ptrdiff_t(block) + 4),
            Le32(kAttributeVersion));
  // 1099 still loads and 1100 does not, so the upper limit lies between them; a version too low
  // and one too high raise different errors.
  for (const auto& [version, error] : {std::pair{999, 310014}, std::pair{1100, 310084}, std::pair{1099, 0}}) {
    // Each version is patched into a fresh copy and loaded into a new column, so a failed load
    // leaves nothing behind for the next case.
    Bytes changed = saved;
    const Bytes word = Le32(uint32_t(version));
    std::copy(word.begin(), word.end(), changed.begin() + std::ptrdiff_t(block));
    auto other = Held(new CTableAttributeColumn(nullptr, u"X"));
    Load(in, changed);
    EXPECT_EQ(ErrorOf([&] { other->LoadState(in, CSerialOptions{}); }), error) << version;
  }
  // A column without a target name (made by a looper's facade) reads back too.
  auto unnamed = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  CSerialStream out;
  unnamed->SaveState(out, CSerialOptions{});
  Load(in, Data(out));
  auto back = Held(new CTableAttributeColumn(nullptr, u"X"));
  // The empty name must survive as an empty name, without an error from the reader.
  EXPECT_EQ(ErrorOf([&] { back->LoadState(in, CSerialOptions{}); }), 0);
  EXPECT_EQ(back->GetTargetName(), u"");
}

}  // namespace attribute_column_test
}  // namespace qz::test
