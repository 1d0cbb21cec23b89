// The cell-kind column: its target inside the cell, property access through the target
// or the cell control, the table's answers seen from the cell, and its saved block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/cell/CellControl.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace cell_table_column_test {

using CellColumnTest = ElementFixture;

TEST_F(CellColumnTest, PropertiesGoToTheTargetOrTheCellControl) {
  TablePtr table = MakeTable({u"A"});
  auto* column = new CCellTableColumn(table.get(), u"CELLS");
  ASSERT_GE(table->InsertColumn(column, -1), 0);
  column->Release();
  auto* cell = dynamic_cast<CContainerElement*>(column->GetCellControl());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(column->GetColumnHost(), column);
  EXPECT_EQ(std::u16string(column->GetTableName()), u"TABLE");
  EXPECT_EQ(column->GetTable(), table.get());

  // Without a target: GetCellProperty answers false, the cell control is read.
  column->SetTargetName(u"NOTHERE");
  EXPECT_EQ(column->GetTarget(), nullptr);
  CValue value;
  EXPECT_FALSE(column->GetCellProperty(kPropCaption, value));
  RequireRefOk(value.SetText(u"cell"));
  column->SetCellProperty(kPropCaption, value, 0);
  CValue read;
  column->GetCellPropertyOrText(kPropCaption, read, u"default");
  EXPECT_EQ(TableAsText(read), "cell");
  column->GetCellPropertyOrText(99999, read, u"default");
  EXPECT_EQ(TableAsText(read), "default");

  // With a target inside the cell.
  auto* edit = new CEditControl(cell);
  edit->SetName(u"SAISIE");
  cell->AddChild(edit, true);
  edit->Release();
  column->SetTargetName(u"SAISIE");
  ASSERT_EQ(column->GetTarget(), edit);
  RequireRefOk(value.SetText(u"target"));
  column->SetCellProperty(kPropCaption, value, 0);
  ASSERT_TRUE(column->GetCellProperty(kPropCaption, read));
  EXPECT_EQ(TableAsText(read), "target");
  // The pseudo property -100 is never set, and read from the cell control.
  column->SetCellProperty(kCellControlProperty, value, 0);
  EXPECT_FALSE(column->GetCellProperty(kCellControlProperty, read));
  column->GetCellPropertyOrText(kPropCaption, read, u"");
  EXPECT_EQ(TableAsText(read), "target");
  int32_t index = -1;
  EXPECT_TRUE(column->FindControlColumn(edit, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(column->FindControlColumn(cell, index));
  EXPECT_TRUE(column->HasAttributeColumn(edit, 1));
  EXPECT_EQ(column->CreateAttributeColumnFor(edit, 1, index), nullptr);
  EXPECT_FALSE(column->AcceptsInput());
}

// Before output the column takes its target's binding when it has none, and every
// other input control of the cell gets a value column of its own.
TEST_F(CellColumnTest, OutputPreparationBindsAndRegistersTheCellsOtherControls) {
  TablePtr table = MakeTable({u"A"});
  table->SetLinkRowControls(true);
  auto* column = new CCellTableColumn(table.get(), u"CELLS");
  ASSERT_GE(table->InsertColumn(column, -1), 0);
  column->Release();
  auto* cell = dynamic_cast<CContainerElement*>(column->GetCellControl());
  ASSERT_NE(cell, nullptr);
  auto* target = new CEditControl(cell);
  target->SetName(u"SAISIE");
  cell->AddChild(target, true);
  target->Release();
  ASSERT_EQ(target->ApplyBindingText(u"CLIENT.NOM", nullptr), 1);
  auto* other = new CEditControl(cell);
  other->SetName(u"AUTRE");
  other->SetAlias("AUTRE");
  cell->AddChild(other, true);
  other->Release();
  AddTestChild(cell, u"TEXTE", kTypeStatic);
  column->SetTargetName(u"SAISIE");
  column->PrepareOutput(0);
  EXPECT_EQ(column->GetBoundItem(), u"CLIENT.NOM");
  int32_t index = -1;
  auto* made = dynamic_cast<CCellAttributeColumn*>(column->FindAttributeColumn(other, 1, index));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(made->GetCellColumn(), column);
  EXPECT_EQ(made->GetTarget(), other);
  EXPECT_EQ(made->GetColumnHost(), column);
  EXPECT_EQ(table->FindAttributeColumn(target, 1, index), nullptr);
  EXPECT_EQ(table->GetColumnCount(), 3);
  // A column of the table's own is not the cell's.
  auto* outside = new CEditControl(table.get());
  outside->SetName(u"DEHORS");
  table->AddChild(outside, true);
  outside->Release();
  ASSERT_NE(table->CreateAttributeColumnFor(outside, 1, index), nullptr);
  EXPECT_EQ(column->FindAttributeColumn(outside, 1, index), nullptr);
  EXPECT_EQ(index, -1);
  table->DeleteColumn(3);
  // A second pass finds the columns it made; a column bound already keeps its item.
  column->BindToItem(u"CLIENT.VILLE");
  column->PrepareOutput(0);
  EXPECT_EQ(table->GetColumnCount(), 3);
  EXPECT_EQ(column->GetBoundItem(), u"CLIENT.VILLE");
  // The table may delete the cell-kind column first: the cell's columns keep it.
  table->DeleteColumn(1);
  EXPECT_EQ(made->GetCellColumn(), column);
  EXPECT_EQ(made->GetColumnHost(), column);
}

TEST_F(CellColumnTest, TheTargetNameIsSavedInBlock1401) {
  auto* column = new CCellTableColumn(nullptr, u"CELLS");
  column->SetTargetName(u"SAISIE");
  CSerialStream stream;
  column->SaveState(stream, CSerialOptions{});
  column->Release();
  const Bytes saved = Data(stream);
  const size_t block = saved.size() - (4 + 4 + 13 + 6);
  ASSERT_EQ(Bytes(saved.begin() + std::ptrdiff_t(block), saved.begin() + std::ptrdiff_t(block) + 4),
            Le32(kCellColumnVersion));
  for (const auto& [version, error] :
       {std::pair{1401, 0}, std::pair{1501, 0}, std::pair{1400, 310014}, std::pair{1502, 310084}}) {
    Bytes changed = saved;
    const Bytes word = Le32(uint32_t(version));
    std::copy(word.begin(), word.end(), changed.begin() + std::ptrdiff_t(block));
    auto* loaded = new CCellTableColumn(nullptr, u"X");
    CSerialStream in;
    Load(in, changed);
    EXPECT_EQ(ErrorOf([&] { loaded->LoadState(in, CSerialOptions{}); }), error) << version;
    if (error == 0) {
      EXPECT_EQ(loaded->GetTargetName(), u"SAISIE");
    }
    loaded->Release();
  }
}

// A cell's older blocks: 15002 carries the options' bit 0 after the texts; blocks
// before 15004 have no plane word, so the cell keeps its own.
TEST_F(CellColumnTest, ACellLoadsItsOlderBlocks) {
  auto* cell = new CCellControl(nullptr);
  CSerialStream stream;
  cell->SaveState(stream, CSerialOptions{});
  const uint32_t bit = (cell->GetOptions() & 1u) ^ 1u;  // the other value than a new cell's
  cell->Release();
  const Bytes saved = Data(stream);
  const Bytes version = Le32(kCellVersion);
  const auto found = std::find_end(saved.begin(), saved.end(), version.begin(), version.end());
  ASSERT_NE(found, saved.end());
  const Bytes prefix(saved.begin(), found);
  for (const int32_t old : {15001, 15002, 15003}) {
    SCOPED_TRACE(old);
    CSerialStream block;
    {
      CStateBlockWriter writer(block, old);
      block.WriteTaggedUtf8(u"FILE", true);
      block.WriteTaggedUtf8(u"ITEM", true);
      if (old == 15002) block.WriteDword(int32_t(bit));
      writer.End();
    }
    auto* loaded = new CCellControl(nullptr);
    loaded->GetPlaneState()->SetOptions(7);
    const uint32_t before = loaded->GetOptions() & 1u;
    CSerialStream in;
    Load(in, prefix << Data(block));
    (void)in.ReadDwordValue();  // the type code
    EXPECT_EQ(ErrorOf([&] { loaded->LoadState(in, CSerialOptions{}); }), 0);
    EXPECT_EQ(loaded->GetText1(), u"FILE");
    EXPECT_EQ(loaded->GetText2(), u"ITEM");
    EXPECT_EQ(loaded->GetOptions() & 1u, old == 15002 ? bit : before);
    EXPECT_EQ(loaded->GetPlaneState()->GetOptions(), 7u);
    loaded->Release();
  }
}

// A plain table's column of kind 39 is a cell-kind column, saved and loaded with its
// own block; blocks before 620 hold only the plain column's level of every column.
TEST_F(CellColumnTest, APlainTableMakesCellKindColumnsAndLoadsOlderBlocksAtTheColumnLevel) {
  TablePtr table = MakeTable({u"A"});
  ASSERT_EQ(table->AddColumn(u"CELLS", kTypeCell, -1, false), 1);
  auto* column = dynamic_cast<CCellTableColumn*>(table->GetTableColumn(1));
  ASSERT_NE(column, nullptr);
  column->SetTargetName(u"SAISIE");
  CSerialStream stream;
  table->SaveState(stream, CSerialOptions{});
  TablePtr loaded = MakeTable({});
  Load(stream, Data(stream));
  (void)stream.ReadDwordValue();  // the type code
  ASSERT_EQ(ErrorOf([&] { loaded->LoadState(stream, CSerialOptions{}); }), 0);
  ASSERT_EQ(loaded->GetColumnCount(), 2);
  auto* again = dynamic_cast<CCellTableColumn*>(loaded->GetTableColumn(1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTargetName(), u"SAISIE");

  // The table level of an older block: one cell-kind column holding the plain level.
  CSerialStream plain;
  column->CTableColumn::SaveState(plain, CSerialOptions{});
  CSerialStream name;
  name.WriteTaggedUtf8(u"", true);
  const Bytes rest = Le32(3) << Le32(0) << Le32(0) << Le32(0x2F) << Le32(0) << Le32(0) << Le32(0) << Le32(1)
                             << Le32(kTypeCell) << Data(name) << Data(plain) << Le32(0) << Le32(0);
  for (const auto& [version, loads] : {std::pair{619, true}, std::pair{620, false}}) {
    SCOPED_TRACE(version);
    const Bytes bytes = Le32(uint32_t(version)) << Le32(uint32_t(rest.size() + 4)) << rest;
    TablePtr older = MakeTable({});
    CSerialStream in;
    Load(in, bytes);
    const int32_t error = ErrorOf([&] { older->LoadTableLevel(in, CSerialOptions{}); });
    EXPECT_EQ(error == 0, loads) << error;
    if (!loads) continue;
    ASSERT_EQ(older->GetColumnCount(), 1);
    EXPECT_NE(dynamic_cast<CCellTableColumn*>(older->GetTableColumn(0)), nullptr);
  }
}

}  // namespace cell_table_column_test
}  // namespace qz::test
