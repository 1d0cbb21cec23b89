// The table's columns: the display order through insertions, deletions and moves, the
// names of attribute columns, what a change of the columns does to the rows, and the
// span queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace table_columns_test {

// Three columns shown in the order {2, 0, 1}.
TablePtr TableShownAs201() {
  TablePtr table = MakeTable({u"A", u"B", u"C"});
  EXPECT_TRUE(table->MoveColumn(0, 2));
  EXPECT_EQ(table->GetColumnOrder(), (std::vector<int32_t>{2, 0, 1}));
  return table;
}

TEST(TableColumnsTest, InsertAndDeleteKeepTheDisplayOrderAPermutation) {
  TablePtr table = TableShownAs201();
  CTableColumn* inserted = table->CreateColumn(u"N", kTypeEdit);
  EXPECT_EQ(table->InsertColumn(inserted, 1), 1);
  inserted->Release();
  EXPECT_EQ(table->GetColumnOrder(), (std::vector<int32_t>{3, 1, 0, 2}));
  EXPECT_EQ(table->GetDisplayPosition(1), 1);
  EXPECT_EQ(table->IndexOfColumn(inserted), 1);

  TablePtr other = TableShownAs201();
  other->DeleteColumn(1);
  EXPECT_EQ(other->GetColumnOrder(), (std::vector<int32_t>{1, 0}));
  other->DeleteColumn(7);  // ignored
  EXPECT_EQ(other->GetColumnCount(), 2);
}

TEST(TableColumnsTest, MovesFollowTheMoveModes) {
  TablePtr table = MakeTable({u"A", u"B", u"C"});
  // A column that is not movable is never moved, and a refusal changes nothing.
  table->GetTableColumn(2)->SetColumnFlag(kColumnMovable, false);
  EXPECT_EQ(table->GetTableColumn(2)->GetMoveMode(), 3);
  EXPECT_FALSE(table->MoveColumn(0, 2));
  EXPECT_EQ(table->GetColumnOrder(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(table->GetTableColumn(1)->GetMoveMode(), 4);
  // The moved column takes the place column's position; the count places it last.
  EXPECT_TRUE(table->MoveColumn(3, 0));
  EXPECT_EQ(table->GetColumnOrder(), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_FALSE(table->MoveColumn(0, 9));
}

TEST(TableColumnsTest, AttributeColumnNamesAreMadeUnique) {
  TablePtr table = MakeTable({u"A"});
  CElementRef holder(new CTestElement(nullptr, u"SAI", kTypeEdit));
  auto& control = *static_cast<CTestElement*>(holder.Get());
  control.SetAlias("SAI");
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    int32_t index = -1;
    CTableColumn* column = table->CreateAttributeColumnFor(&control, 27, index);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(index, i + 1);
    names.push_back(platform::Utf16ToUtf8(column->GetName()));
    EXPECT_TRUE(column->IsAutomatic());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ATT_SAI_27", "ATT_SAI_27_0", "ATT_SAI_27_1"}));
  int32_t found = -1;
  EXPECT_EQ(table->FindAttributeColumn(&control, 27, found), table->GetTableColumn(1));
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(table->HasAttributeColumn(&control, 28));
  // Automatic columns are not saved.
  EXPECT_EQ(table->GetColumnCount(), 4);
  EXPECT_EQ(table->GetSavedColumnCount(), 1);

  TablePtr byItem = MakeTable({u"ATT_PRIX", u"ATT_PRIX2"});
  int32_t index = -1;
  CTableColumn* made = byItem->AddAttributeColumnByName(u"PRIX", index);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(made->GetName()), "ATT_PRIX3");
  EXPECT_EQ(platform::Utf16ToUtf8(made->GetBoundItem()), "PRIX");
}

// An attribute column keeps the rows and gives each an empty cell; a column added by
// kind empties a filled table.
TEST(TableColumnsTest, ColumnChangesAndTheRows) {
  TablePtr table = MakeTable({u"A", u"B"});
  ASSERT_EQ(table->AddRowFromText(u"a\tb", 0), 0);
  ASSERT_EQ(table->AddRowFromText(u"c\td", 0), 1);
  int32_t index = -1;
  ASSERT_NE(table->AddPlainAttributeColumn(u"ATT", u"ATT", index), nullptr);
  EXPECT_EQ(RowCells(*table, 1), "c|d|<empty>");

  // A creator that builds no column leaves the rows as they were.
  struct CNoColumn final : IAttributeColumnCreator {
    CTableColumn* Create(CTableControl&, const char16_t*) override { return nullptr; }
  } none;
  EXPECT_EQ(table->AddAttributeColumn(u"X", none, true, u"X", index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(table->GetRowCells(0)->size(), 3u);

  EXPECT_EQ(table->AddColumn(u"C", kTypeEdit, -1, false), 3);
  EXPECT_EQ(table->GetRowCount(), 0);
}

TEST(TableColumnsTest, SwappingColumnsCarriesTheirCells) {
  TablePtr table = MakeTable({u"A", u"B", u"C"});
  ASSERT_EQ(table->AddRowFromText(u"1\t2\t3", 0), 0);
  table->MarkCellModified(0, 0);
  CTableColumn* first = table->GetTableColumn(0);
  table->SwapColumns(0, 2);
  EXPECT_EQ(table->GetTableColumn(2), first);
  EXPECT_EQ(RowCells(*table, 0), "3|2|1");
  EXPECT_TRUE(table->GetCellPtr(2, 0)->nModified);
  EXPECT_EQ(table->GetColumnOrder(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(TableColumnsTest, LookupsAndSpans) {
  TablePtr table = MakeTable({u"NOM", u"PRIX", u"QTE"});
  table->SetSourceName(u"PRODUIT");
  table->GetTableColumn(1)->BindToItem(u"PRODUIT.PRIX");
  EXPECT_EQ(table->FindColumnIndexByName(u"QTE"), 2);
  EXPECT_EQ(table->FindColumnIndexByName(u""), -1);
  EXPECT_EQ(table->FindColumnByBoundItem(u"PRIX", false), 1);
  EXPECT_EQ(table->FindColumnByBoundItem(u"", false), -1);
  EXPECT_EQ(table->FindColumnByItemName(u"PRODUIT.PRIX"), 1);
  EXPECT_EQ(table->FindColumnByItemName(u"AUTRE.QTE"), -1);

  table->GetTableColumn(1)->SetVisible(false, true);
  EXPECT_EQ(table->GetVisibleColumnCount(), 2);
  EXPECT_TRUE(table->IsLastVisibleColumn(table->GetTableColumn(2)));
  EXPECT_FALSE(table->IsLastVisibleColumn(table->GetTableColumn(0)));
  EXPECT_EQ(table->GetSpanWidth(1), 0);
  EXPECT_EQ(table->GetSpanWidth(0), 1);
  // In a browser-side mode each resizable column counts twice, but for the last.
  EXPECT_EQ(table->GetDisplayColumnCount(), 2);
  table->SetBrowserMode(2);
  EXPECT_EQ(table->GetDisplayColumnCount(), 3);
  EXPECT_EQ(table->GetSpanWidth(0), 2);
  EXPECT_EQ(table->GetResizableLastColumn(), 2);
}

}  // namespace table_columns_test
}  // namespace qz::test
