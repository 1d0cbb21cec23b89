// The table as a member of the table family, on the module's road with the stand-in
// host: the proxy's table object (the row element of a 1-based row), the manager's
// table operation (the row made current), and the current row's background that an
// image drawn in a row asks for.
#include <gtest/gtest.h>

#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/tests/EngineTestSupport.h"

namespace qz::test {
namespace table_family_kind_test {

class TableFamilyKindTest : public LanguageContextFixture {
 protected:
  CTableKind* ThreeRowTable() {
    CEnginePage* page = AddPage(u"PAGE_Tableau");
    auto* table = AddKind<CTableKind>(page, kTypeTable, "TABLE");
    EXPECT_EQ(table->AddColumn(u"COL_NOM", kTypeEdit, -1, false), 0);
    for (const char16_t* text : {u"un", u"deux", u"trois"}) EXPECT_GE(table->AddRowFromText(text, 0), 0);
    return table;
  }
  static intptr_t AsArgument(CElementFacade* facade) { return reinterpret_cast<intptr_t>(facade); }
};

TEST_F(TableFamilyKindTest, TheTableObjectIsTheRowOfItsArgument) {
  CTableKind* table = ThreeRowTable();
  CElementFacade* tableFacade = table->GetFacade();
  CElementFacade* row = m_proxy->CreateTableObject(AsArgument(tableFacade), 2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetElement().GetTypeCode(), 53);
  EXPECT_EQ(row->GetElement().GetOwner(), table);
  // The row element reads its row's cells: its first item is the cell of column 1.
  CXError error;
  CElementFacade* cell = row->GetElement().GetItemByIndex(1, &error);
  ASSERT_NE(cell, nullptr) << error.GetId();
  EXPECT_EQ(ValueText(&cell->GetElement(), 1), "deux");
  cell->Release();
  row->Release();
  for (intptr_t argument : {intptr_t{0}, intptr_t{4}, intptr_t{-1}}) {
    EXPECT_EQ(m_proxy->CreateTableObject(AsArgument(tableFacade), argument), nullptr) << argument;
  }
  tableFacade->Release();
}

// The row element finds its cell by the column's name; it reads and sets the row's
// colours through its cells' own data, and takes a value as the row's TAB text.
TEST_F(TableFamilyKindTest, TheTableObjectReachesItsRowsCellsAndColours) {
  CEnginePage* page = AddPage(u"PAGE_Tableau");
  auto* table = AddKind<CTableKind>(page, kTypeTable, "TABLE");
  ASSERT_EQ(table->AddColumn(u"COL_NOM", kTypeEdit, -1, false), 0);
  ASSERT_EQ(table->AddColumn(u"COL_CODE", kTypeEdit, -1, false), 1);
  for (const char16_t* text : {u"un\t1", u"deux\t2", u"trois\t3"}) ASSERT_GE(table->AddRowFromText(text, 0), 0);
  CElementFacade* tableFacade = table->GetFacade();
  CElementFacade* row = m_proxy->CreateTableObject(AsArgument(tableFacade), 2);
  ASSERT_NE(row, nullptr);
  CElementFacade* cell = row->FindChildFacade(u"COL_CODE", 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(ValueText(&cell->GetElement(), 1), "2");
  cell->Release();
  EXPECT_EQ(row->FindChildFacade(u"COL_AUTRE", 0), nullptr);

  CElement& element = row->GetElement();
  CValue colour;
  colour.SetInt(0x0000FF);
  element.SetPropertyByNumber(10, colour, 0);
  EXPECT_EQ(ValueText(&element, 10), std::to_string(0x0000FF));
  for (int32_t column : {0, 1}) EXPECT_EQ(table->GetCellData(1, column)->GetTextColour(), 0x0000FFu) << column;
  EXPECT_EQ(table->GetCellData(0, 0), nullptr);

  CValue text;
  RequireRefOk(text.SetText(u"zwei\tII"));
  element.SetPropertyByNumber(1, text, 0);
  EXPECT_EQ(table->GetRowTabText(1), u"zwei\tII");
  EXPECT_EQ(table->GetRowCount(), 3);
  row->Release();
  tableFacade->Release();
}

TEST_F(TableFamilyKindTest, TheTableOperationMakesTheRowCurrent) {
  CTableKind* table = ThreeRowTable();
  CElementFacade* tableFacade = table->GetFacade();
  IPageEngineMain* main = Manager().GetSecondInterface()->GetMain();
  CXError error;
  EXPECT_EQ(main->CallTableOperation(tableFacade, 3, &error), 1);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(table->GetCurrentRow(), 2);
  EXPECT_EQ(main->CallTableOperation(tableFacade, 7, &error), 0);
  EXPECT_FALSE(error.IsCleared());
  EXPECT_EQ(table->GetCurrentRow(), 2);
  tableFacade->Release();
}

// The current row's background: the row's style, a first cell's own colour before it,
// and the row of a running per-row event before the current row.
TEST_F(TableFamilyKindTest, TheCurrentRowGivesItsBackground) {
  CTableKind* table = ThreeRowTable();
  auto* rows = dynamic_cast<IRowBackground*>(static_cast<CElement*>(table));
  ASSERT_NE(rows, nullptr);
  uint32_t colour = 0;
  table->SetCurrentRow(-1, 2);
  EXPECT_FALSE(rows->GetCurrentRowBackColour(colour));
  table->GetRowStyle(0).SetBackColour(0x00AA00);
  table->GetRowStyle(1).SetBackColour(kColumnColourNone);
  table->SetCurrentRow(2, 2);
  ASSERT_TRUE(rows->GetCurrentRowBackColour(colour));
  EXPECT_EQ(colour, 0x00AA00u);
  table->SetCurrentRow(1, 2);
  EXPECT_FALSE(rows->GetCurrentRowBackColour(colour));
  table->GetOrCreateCellData(1, 0)->SetBackColour(0x0000BB);
  ASSERT_TRUE(rows->GetCurrentRowBackColour(colour));
  EXPECT_EQ(colour, 0x0000BBu);
  table->SetDisplayEventRow(0);
  ASSERT_TRUE(rows->GetCurrentRowBackColour(colour));
  EXPECT_EQ(colour, 0x00AA00u);
}

}  // namespace table_family_kind_test
}  // namespace qz::test
