// The column element: its cell control by kind and the kind defaults, the properties
// it keeps, values by kind, and its saved block (619, the earlier versions and the
// compiled description's layout with its marker).
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/basic/edit/EditControl.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/text/TextConversion.h"

namespace qz::test {
namespace table_column_element_test {

using ColumnPtr = std::unique_ptr<CTableColumn, void (*)(CElement*)>;
ColumnPtr MakeColumn(int32_t kind) {
  return ColumnPtr(new CTableColumn(nullptr, u"COL", kind), [](CElement* e) { e->Release(); });
}

TEST(TableColumnElementTest, RegistryRowsMakeAnEditColumnOfType56) {
  for (int32_t row : {kTypeAttributeColumn, kTypeTableColumn}) {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(row, nullptr, false, made), 1);
    CElementRef holder(made);
    CTableColumn* column = made->AsColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetTypeCode(), 56);
    EXPECT_EQ(column->GetCellKind(), kTypeEdit);
    ASSERT_NE(column->GetCellControl(), nullptr);
    EXPECT_EQ(column->GetCellControl()->GetTypeCode(), kTypeEdit);
    EXPECT_EQ(column->GetCellControl()->GetOwner(), column);
  }
}

TEST(TableColumnElementTest, KindDefaults) {
  struct Case {
    int32_t kind;
    bool sortable;
    bool searchable;
  } cases[] = {{kTypeEdit, true, true}, {kTypeImage, false, false}, {kTypeCheckBox, true, false}};
  for (const Case& c : cases) {
    ColumnPtr column = MakeColumn(c.kind);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(column->GetCellControl()->GetTypeCode(), c.kind);
    EXPECT_EQ((column->GetColumnFlags() & kColumnSortable) != 0, c.sortable);
    EXPECT_EQ((column->GetColumnFlags() & kColumnSearchable) != 0, c.searchable);
  }
  // A change of kind replaces the cell control.
  ColumnPtr column = MakeColumn(kTypeEdit);
  column->SetCellKind(kTypeCombo);
  EXPECT_NE(dynamic_cast<CComboBoxControl*>(column->GetCellControl()), nullptr);
}

TEST(TableColumnElementTest, FilterOperatorOfProperty98) {
  struct Case {
    int32_t op;
    bool accepted;
  } cases[] = {{-1, true}, {0, true}, {31978, true}, {31989, true}, {31977, false}, {31990, false}};
  for (const Case& c : cases) {
    ColumnPtr column = MakeColumn(kTypeEdit);
    ASSERT_TRUE(column->SetFilterOperator(31980));
    CValue value;
    value.SetInt(c.op);
    column->SetPropertyByNumber(98, value, 0);
    EXPECT_EQ(column->GetFilterOperator(), c.accepted ? c.op : 31980) << c.op;
  }
}

TEST(TableColumnElementTest, TransparentColoursDropTheColumnStyle) {
  ColumnPtr column = MakeColumn(kTypeEdit);
  CValue red;
  red.SetInt(0x0000FF);
  column->SetPropertyByNumber(10, red, 0);
  ASSERT_NE(column->GetStyle(), nullptr);
  CValue none;
  none.SetInt(-1);
  column->SetPropertyByNumber(10, none, 0);
  EXPECT_EQ(column->GetStyle(), nullptr);
  uint32_t text = 0;
  uint32_t back = 0;
  column->GetTextColour(text);
  column->GetBackColour(back);
  EXPECT_EQ(text, kColumnColourNone);
  EXPECT_EQ(back, kColumnColourNone);
}

TEST(TableColumnElementTest, ValuesByKind) {
  // A numeric edit column keeps an empty text; a text goes through as text.
  ColumnPtr numeric = MakeColumn(kTypeEdit);
  auto* edit = dynamic_cast<CEditControl*>(numeric->GetCellControl());
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->SetInputKind(1), 1);
  EXPECT_TRUE(numeric->IsNumericInput());
  CValue stored;
  ASSERT_EQ(numeric->StoreCellValue(stored, TableText(""), 0), 0);
  EXPECT_TRUE(CValue::IsEmptyText(stored));

  ColumnPtr check = MakeColumn(kTypeCheckBox);
  EXPECT_EQ(check->GetValueType(), kTypeBoolean);
  ASSERT_EQ(check->StoreCellValue(stored, TableText("1"), 0), 0);
  EXPECT_EQ(stored.GetTypeCode(), kTypeBoolean);
  check->ResetToEmptyValue(stored);
  EXPECT_EQ(TableAsText(stored), "0");

  ColumnPtr text = MakeColumn(kTypeStatic);
  EXPECT_TRUE(text->IsTextInput());
  EXPECT_FALSE(text->AcceptsInput());
  text->ResetToEmptyValue(stored);
  EXPECT_TRUE(CValue::IsEmptyText(stored));
}

// What each kind's cells are comes from its catalogue row, also for kinds not built
// (a cell column's target or an attribute column's may be of any kind).
TEST(TableColumnElementTest, CellsOfEachKindFromItsCatalogueRow) {
  struct Case {
    int32_t kind;
    uint16_t valueType;
    uint8_t emptyType;  // the empty value's type; an empty text for the text types
    EClientCellKind client;
  } cases[] = {
      {kTypeStatic, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
      {kTypeEdit, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
      {kTypeCheckBox, kTypeBoolean, kTypeBoolean, EClientCellKind::kText},
      {kTypeSwitch, kTypeBoolean, kTypeBoolean, EClientCellKind::kText},
      {kTypeCombo, kTypeInt64, kTypeWideText, EClientCellKind::kText},
      {kTypeImage, kTypeWideOwned, kTypeWideText, EClientCellKind::kImage},
      {kTypeImageMap, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
      {kTypeHtmlText, kTypeWideOwned, kTypeWideText, EClientCellKind::kHtml},
      {kTypeHtmlStatic, kTypeWideOwned, kTypeWideText, EClientCellKind::kHtml},
      {kTypeCell, 31, kTypeWideText, EClientCellKind::kText},
      {kTypeInternalPage, 31, kTypeWideText, EClientCellKind::kText},
      {kTypeCellEx, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
      {kTypeProgressBar, kTypeDouble, kTypeDouble, EClientCellKind::kText},
      {kTypeRating, kTypeDouble, kTypeDouble, EClientCellKind::kText},
      {kTypeSlider, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
      {-1, kTypeWideOwned, kTypeWideText, EClientCellKind::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CKindColumnCells& cells = ColumnCellsOfKind(c.kind);
    EXPECT_EQ(cells.ValueType(nullptr), c.valueType);
    CValue empty;
    cells.EmptyValue(nullptr, empty);
    if (c.emptyType == kTypeWideText) {
      EXPECT_TRUE(CValue::IsEmptyText(empty));
    } else {
      EXPECT_EQ(empty.GetTypeCode(), c.emptyType);
    }
    EXPECT_EQ(cells.ClientCellKind(), c.client);
  }
  // The switch's cells show on or off like the check box's.
  ColumnPtr onOff = MakeColumn(kTypeSwitch);
  CValue shown;
  ASSERT_TRUE(onOff->ConvertForDisplay(TableText("x"), shown));
  EXPECT_EQ(shown.GetTypeCode(), kTypeBoolean);
  EXPECT_EQ(TableAsText(shown), "1");
}

// --- Saved block ---

Bytes Saved(CTableColumn& column) {
  CSerialStream stream(0, 4096);
  column.SaveState(stream, CSerialOptions{});
  return Data(stream);
}

void LoadInto(CTableColumn& column, const Bytes& bytes, bool legacy = false) {
  CSerialStream stream(0, 4096);
  Load(stream, bytes);
  CSerialOptions options;
  if (legacy) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  column.LoadState(stream, options);
}

TEST(TableColumnElementTest, BlockRoundTripByteForByte) {
  ColumnPtr column = MakeColumn(kTypeEdit);
  column->SetCaptionText(u"Prix");
  CValue width;
  width.SetInt(140);
  column->SetPropertyByNumber(6, width, 0);
  column->BindToItem(u"PRODUIT.PRIX");
  column->SetPropertyByNumber(131, TableText("Titre é"), 0);
  column->SetPropertyByNumber(
      98,
      [] {
        CValue v;
        v.SetInt(31979);
        return v;
      }(),
      0);
  CValue colour;
  colour.SetInt(0x00FF00);
  column->SetPropertyByNumber(11, colour, 0);
  const Bytes saved = Saved(*column);

  ColumnPtr loaded = MakeColumn(kTypeStatic);
  LoadInto(*loaded, saved);
  EXPECT_EQ(Saved(*loaded), saved);
  EXPECT_EQ(loaded->GetCellKind(), kTypeEdit);
  EXPECT_EQ(loaded->GetWidth(), 140);
  EXPECT_EQ(platform::Utf16ToUtf8(loaded->GetBoundItem()), "PRODUIT.PRIX");
  EXPECT_EQ(platform::Utf16ToUtf8(loaded->GetTooltipTitle()), "Titre é");
  EXPECT_EQ(loaded->GetFilterOperator(), 31979);
  ASSERT_NE(loaded->GetStyle(), nullptr);
  EXPECT_EQ(loaded->GetStyle()->GetBackColour(), 0x00FF00u);
}

// The column block alone, as an earlier version wrote it (the tooltip from 618 on).
Bytes ColumnBlock(int32_t version, bool withTooltip, const char16_t* tooltip = u"bulle") {
  ColumnPtr source = MakeColumn(kTypeEdit);
  CSerialStream cell(0, 1024);
  source->GetCellControl()->SaveState(cell, CSerialOptions{});
  CSerialStream stream(0, 4096);
  stream.WriteDword(version);
  const uint32_t lengthAt = stream.BeginBlock();
  stream.WriteDword(kTypeEdit);
  stream.Write(cell.GetData(), cell.GetLength());
  stream.WriteDword(withTooltip && !*tooltip ? 100 : 77);
  stream.WriteTaggedUtf8(u"", true);
  stream.WriteDword(6);
  stream.WriteTaggedUtf8(u"", true);
  stream.WriteDword(0);
  stream.WriteDword(-1);
  stream.WriteDword(0);
  stream.WriteDword(-1);
  stream.WriteDword(0x33);
  CValue().Save(stream);
  if (withTooltip) stream.WriteTaggedUtf8(tooltip, true);
  stream.EndBlock(lengthAt);
  return Data(stream);
}

// The column level of a saved column: its caption level first.
Bytes CaptionLevel() {
  ColumnPtr source = MakeColumn(kTypeEdit);
  const Bytes whole = Saved(*source);
  const Bytes block = ColumnBlock(619, true, u"");
  // The caption level is what precedes the column block (same kind, same defaults).
  return Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(block.size()));
}

TEST(TableColumnElementTest, EarlierVersionsAndRefusals) {
  struct Case {
    int32_t version;
    bool tooltip;
    int32_t error;
    const char* title;
  } cases[] = {
      {618, true, 0, "bulle"},
      {617, false, 0, ""},
      {606, false, errors::kErrVersionTooOld, ""},
      {700, false, errors::kErrVersionTooNew, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ColumnPtr column = MakeColumn(kTypeStatic);
    const int32_t error = ErrorOf([&] { LoadInto(*column, CaptionLevel() << ColumnBlock(c.version, c.tooltip)); });
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(column->GetWidth(), 77);
      EXPECT_EQ(platform::Utf16ToUtf8(column->GetTooltipTitle()), c.title);
    } else {
      EXPECT_EQ(column->GetCellKind(), kTypeStatic);
    }
  }
  // A block cut short is refused and leaves the column as it was.
  Bytes cut = CaptionLevel() << ColumnBlock(619, true);
  cut.resize(cut.size() - 3);
  ColumnPtr column = MakeColumn(kTypeStatic);
  EXPECT_EQ(ErrorOf([&] { LoadInto(*column, cut); }), errors::kErrStreamOverrun);
  EXPECT_EQ(column->GetCellKind(), kTypeStatic);
  EXPECT_EQ(column->GetWidth(), 100);
}

// The earlier control level of an edit: the version word, the length, the style record
// an edit saves (it reads it first), then the level's fields.
Bytes LegacyEditLevel() {
  CElement* made = nullptr;
  EXPECT_EQ(CreateControl(kTypeEdit, nullptr, false, made), 1);
  CElementRef edit(made);
  CSerialStream style(0, 0);
  if (IElementStyleRecord* record = made ? dynamic_cast<CVisualElement&>(*made).GetStyleRecord() : nullptr) {
    record->SaveState(style);
  }
  const Bytes level(std::begin(kLegacyControl606), std::end(kLegacyControl606));
  uint32_t length = 0;
  std::memcpy(&length, level.data() + 4, 4);
  return Bytes(level.begin(), level.begin() + 4) << Le32(length + style.GetLength()) << Data(style)
                                                 << Bytes(level.begin() + 8, level.end());
}

// The compiled description's column: 607 has no length and ends its fixed part with the
// marker; 608 has a length and the sort and search words.
Bytes LegacyColumn(int32_t version, uint32_t marker) {
  CSerialStream stream(0, 4096);
  stream.WriteDword(version);
  uint32_t lengthAt = 0;
  if (version >= 608) lengthAt = stream.BeginBlock();
  stream.WriteTextInMode(u"COL_ANCIENNE", kTextModeTaggedOrZero, kCodePage1252);
  stream.WriteQword(int64_t{42});
  // An edit cell control in its earlier layout (version 7508, a text edit).
  stream.WriteDword(kTypeEdit);
  stream.WriteDword(kTypeEdit);
  const Bytes level = LegacyEditLevel();
  stream.Write(level.data(), static_cast<uint32_t>(level.size()));
  stream.WriteDword(7508);
  for (int i = 0; i < 3; ++i) stream.WriteDword(0);  // maximum length, A, kind
  stream.WriteWord(16);
  for (int i = 0; i < 6; ++i) stream.WriteDword(0);  // C D B E F, mask is a number
  stream.WriteText("");                              // mask
  stream.WriteDword(0);
  stream.WriteDword(0);
  const uint32_t editLength = stream.BeginBlock();
  stream.WriteDword(0);
  stream.WriteText("");
  stream.WriteDword(0);
  stream.WriteDword(2);
  stream.WriteDword(15001);  // the item-visibility block: its mode, then a pair of words
  stream.WriteDword(16);
  stream.WriteDword(2);
  stream.WriteDword(-1);
  stream.WriteDword(-1);
  stream.EndBlock(editLength);
  stream.WriteDword(55);  // width
  CValue caption = TableText("Libellé");
  caption.Save(stream);
  stream.WriteDword(1);  // a: bound
  stream.WriteTextCp(u"FICHE.NOM", kCodePage1252);
  stream.WriteDword(1);  // visible
  stream.WriteDword(1);  // b
  stream.WriteDword(1);  // link kind
  stream.WriteTextCp(u"LIEN", kCodePage1252);
  stream.WriteTextCp(u"", kCodePage1252);  // below 616: an attribute column's target
  stream.WriteText("COL_ANC");             // alias
  stream.WriteDword(0);                    // below 616: an attribute column's property
  if (version < 608) {
    stream.WriteQword(int64_t{0});
    stream.WriteDword(static_cast<int32_t>(marker));
  } else {
    stream.WriteDword(0);  // c: not sortable
    stream.WriteDword(1);  // d
    stream.WriteDword(2);  // link options
  }
  if (version >= 608) stream.EndBlock(lengthAt);
  return Data(stream);
}

TEST(TableColumnElementTest, CompiledDescriptionLayout) {
  ColumnPtr old = MakeColumn(kTypeStatic);
  ASSERT_EQ(ErrorOf([&] { LoadInto(*old, LegacyColumn(607, kColumnLegacyMarker), true); }), 0);
  EXPECT_EQ(old->GetCellKind(), kTypeEdit);
  EXPECT_EQ(old->GetWidth(), 55);
  EXPECT_EQ(platform::Utf16ToUtf8(old->GetBoundItem()), "FICHE.NOM");
  EXPECT_EQ(platform::Utf16ToUtf8(old->GetLinkTarget()), "LIEN");
  EXPECT_STREQ(old->GetAlias(), "COL_ANC");
  // Below 608 sort and search keep the current bits.
  EXPECT_EQ(old->GetColumnFlags() & 0x3C, kColumnBound | kColumnKeptOption | kColumnSortable | kColumnSearchable);

  // A wrong marker refuses the block, and the column keeps its name and identifier.
  ColumnPtr refused = MakeColumn(kTypeStatic);
  const uint64_t identifier = refused->GetUniqueId();
  EXPECT_EQ(ErrorOf([&] { LoadInto(*refused, LegacyColumn(607, 0x12345678u), true); }), errors::kErrVersionTooOld);
  EXPECT_EQ(refused->GetCellKind(), kTypeStatic);
  EXPECT_EQ(platform::Utf16ToUtf8(refused->GetName()), "COL");
  EXPECT_EQ(refused->GetUniqueId(), identifier);

  ColumnPtr newer = MakeColumn(kTypeStatic);
  ASSERT_EQ(ErrorOf([&] { LoadInto(*newer, LegacyColumn(608, 0), true); }), 0);
  EXPECT_EQ(newer->GetColumnFlags() & 0x3C, kColumnBound | kColumnKeptOption | kColumnSearchable);
  EXPECT_EQ(newer->GetLinkOptions(), 2u);
}

}  // namespace table_column_element_test
}  // namespace qz::test
