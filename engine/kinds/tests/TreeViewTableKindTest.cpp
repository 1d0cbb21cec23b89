// A tree-view table on the production road: built through the registry on a page
// attached to the stand-in host, saved and loaded back with the page (the tree block
// travels with it), rows added under their parents by the request, one node collapsed,
// and the list part of the AJAX answer read back as a browser reads it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/lists/ListRowSource.h"
#include "controls/lists/tests/RowSourceTestSupport.h"
#include "controls/tables/column/TableColumn.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/TreeViewTableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/RegionTownShopFixture.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace tree_view_kind_test {

void FillPage(CPage* page) {
  auto* tree = AddKind<CTreeViewTableKind>(page, kTypeTreeViewTable, "ARBRE");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->AddColumn(u"COL_NOM", kTypeEdit, -1, false), 0);
  ASSERT_EQ(tree->AddColumn(u"COL_CODE", kTypeEdit, -1, false), 1);
  tree->GetTableColumn(0)->SetAlias("COL_NOM");
  tree->GetTableColumn(1)->SetAlias("COL_CODE");
  tree->SetPropertyByNumber(87, TextValue("plus <1>.png"), 0);
  tree->ExpandedImages().SetPerLevel(u"ouvert0.png\r\nouvert1.png");
}

std::unique_ptr<CPendingListAnswer> Pending(CElement* control, int64_t start, int32_t count, int64_t total) {
  const int32_t words[10] = {static_cast<int32_t>(start), 0, count, static_cast<int32_t>(total), 0, 0, 0, 1, 0, 0};
  return std::make_unique<CPendingListAnswer>(control, words, nullptr);
}

class TreeViewTableKindTest : public AjaxFixture {
 protected:
  std::string ListPart(CElement* tree, int64_t rows) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    const int32_t start = writer.GetUsed();
    const auto pending = Pending(tree, 0, static_cast<int32_t>(rows), rows);
    EXPECT_TRUE(writer.WriteListAnswer(*pending));
    return std::string(writer.View().substr(static_cast<size_t>(start)));
  }
};

}  // namespace tree_view_kind_test

using TreeViewTableKindTest = tree_view_kind_test::TreeViewTableKindTest;

TEST_F(TreeViewTableKindTest, ATreeViewTableOnAPageThroughTheRequestRoad) {
  using namespace tree_view_kind_test;
  CElementRef page(StableLoadedPage(u"PAGE_Arbre", FillPage));
  auto* loaded = static_cast<CPage*>(page.Get());
  auto* tree = dynamic_cast<CTreeViewTableKind*>(loaded->FindElementByName("ARBRE", false));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetTypeCode(), kTypeTreeViewTable);
  ASSERT_EQ(tree->GetColumnCount(), 2);
  EXPECT_EQ(tree->CollapsedImages().sDefault, u"plus <1>.png");
  EXPECT_EQ(tree->ExpandedImages().ForLevel(1), u"ouvert1.png");
  // The plus/minus image is the style's: saved with the page.
  tree->SetPlusMinus(CTreePlusMinus{u"pm.gif"});
  const std::vector<uint8_t> before = SavedPage(*loaded);

  // The request: A (B (C)), D; B collapsed.
  ASSERT_EQ(tree->AddChildRowFromText(u"A\t1", -1), 0);
  ASSERT_EQ(tree->AddChildRowFromText(u"D\t4", -1), 1);
  ASSERT_EQ(tree->AddChildRowFromText(u"B\t2", 0), 1);
  ASSERT_EQ(tree->AddChildRowFromText(u"C & <c>\t3", 1), 2);
  ASSERT_TRUE(tree->Collapse(1));
  EXPECT_EQ(tree->GetRowCount(), 3);  // the rows shown: C is hidden

  // The row element reaches the node's properties.
  CElementRef row(tree->MakeTableObject(2));
  ASSERT_NE(row.Get(), nullptr);
  EXPECT_EQ(row->GetTypeCode(), 66);
  CValue value;
  row->GetPropertyByNumber(72, value);
  EXPECT_EQ(TextOf(value), "1");
  row->GetPropertyByNumber(99, value);
  EXPECT_EQ(TextOf(value), "1");
  // Its cells are the tree's own cell references, which the registry builds too.
  CXError missing;
  CElementFacade* cell = row->GetItemByIndex(2, &missing);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetElement().GetTypeCode(), kTypeTreeTableCellRef);
  cell->GetElement().GetPropertyByNumber(72, value);  // whether B is expanded
  EXPECT_EQ(TextOf(value), "0");
  cell->GetElement().SetPropertyByNumber(72, TextValue("1"), 0);
  EXPECT_EQ(tree->GetRowCount(), 4);  // C shown again
  cell->GetElement().SetPropertyByNumber(72, TextValue("0"), 0);
  EXPECT_EQ(tree->GetRowCount(), 3);
  cell->Release();
  CElement* made = nullptr;
  ASSERT_TRUE(CreateControl(kTypeTreeTableCellRef, nullptr, false, made));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTypeCode(), kTypeTreeTableCellRef);
  made->Release();

  const std::string answer = ListPart(tree, 3);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(answer.c_str())) << answer;
  const pugi::xml_node list = doc.child("LISTE");
  EXPECT_EQ(std::string(list.attribute("TYPE").value()), "35");
  EXPECT_EQ(std::string(list.attribute("COLHIERARCHIQUE").value()), "0");
  EXPECT_EQ(std::string(list.attribute("IMAGEENROULE").value()), "plus <1>.png");
  EXPECT_TRUE(list.attribute("IMAGEDEROULE").empty());
  EXPECT_EQ(std::string(list.attribute("IMAGEPLUSMOINS").value()), "pm.gif;0;1;9;10");
  std::vector<std::string> rows;
  for (pugi::xml_node line : list.child("LIGNES").children("LIGNE")) {
    std::string text = std::string(line.attribute("NUMERO").value()) + ":" + line.child("COLONNE").text().get();
    if (!line.attribute("PROFONDEUR").empty()) text += " depth " + std::string(line.attribute("PROFONDEUR").value());
    if (!line.attribute("FEUILLE").empty()) text += " leaf";
    if (!line.attribute("DEROULE").empty()) text += " open";
    if (!line.attribute("NBENROULEES").empty()) text += " folded " + std::string(line.attribute("NBENROULEES").value());
    if (!line.attribute("IMAGEENROULEDEROULE").empty()) text += " " + std::string(line.attribute("IMAGEENROULEDEROULE").value());
    rows.push_back(text);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"0:A open ouvert0.png", "1:B depth 1 folded 1 plus <1>.png", "3:D leaf ouvert0.png"}));

  // Rows are the request's: the saved page is the same as before them.
  EXPECT_EQ(SavedPage(*loaded), before);

  // A cell whose row has no node any more (the rows gone) reads it as not expanded.
  CElementRef first(tree->MakeTableObject(1));
  ASSERT_NE(first.Get(), nullptr);
  CElementFacade* firstCell = first->GetItemByIndex(2, &missing);
  ASSERT_NE(firstCell, nullptr);
  firstCell->GetElement().GetPropertyByNumber(72, value);
  EXPECT_EQ(TextOf(value), "1");  // A is expanded
  tree->DeleteAllRows();
  firstCell->GetElement().GetPropertyByNumber(72, value);
  EXPECT_EQ(TextOf(value), "0");
  firstCell->Release();
}

}  // namespace qz::test

namespace qz::test {
namespace tree_view_levels_test {

using standin::data::Field;

// Regions, their towns, the towns' shops: one file per level, each ordered by name.
class TreeViewTableLevelsTest : public RegionTownShopPageFixture {
 protected:

  // The tree: its tree column, a column bound to each of the two first levels' files.
  CTreeViewTableKind* Tree(int32_t pageSize, int32_t sourceKind = kSourceCopiedFile) {
    auto* tree = AddKind<CTreeViewTableKind>(m_page, kTypeTreeViewTable, "ARBRE");
    EXPECT_EQ(tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
    EXPECT_EQ(tree->AddColumn(u"CODE", kTypeEdit, -1, false), 1);
    EXPECT_EQ(tree->AddColumn(u"TID", kTypeEdit, -1, false), 2);
    tree->GetTableColumn(1)->BindToItem(u"REGION.CODE");
    tree->GetTableColumn(2)->BindToItem(u"TOWN.ID");
    tree->SetPageSize(pageSize);
    tree->SetSourceKind(sourceKind);
    CValue levels;
    RequireRefOk(levels.SetText(kRegionTownShopLevels));
    tree->SetPropertyByNumber(22, levels, 0);
    return tree;
  }
  // Each row as "<dots for the level><cells joined by |>".
  static std::vector<std::string> Rows(CTreeViewTableControl& tree) {
    std::vector<std::string> rows;
    for (int64_t row = 0; row < tree.GetRowCount(); ++row) {
      std::string text(static_cast<size_t>(std::max(tree.GetLevel(row), 0)), '.');
      for (int32_t column = 0; column < tree.GetColumnCount(); ++column) {
        CValue value;
        tree.GetCellValue(value, row, column);
        CRefString cell;
        if (column) text += "|";
        if (!value.IsEmpty() && CValue::CopyAsString(value, 0, nullptr, cell) == kValueDone && !cell.IsEmpty())
          text += platform::Utf16ToUtf8(cell.GetText());
      }
      rows.push_back(text);
    }
    return rows;
  }
  // The names of a file's records, in the order of an item.
  std::vector<std::string> Names(const char16_t* file, size_t nameField) {
    std::vector<std::string> names;
    for (bool ok = m_context.ReadFirst(file, u"NAME"); ok; ok = m_context.ReadNext(file, u"NAME")) {
      names.push_back(m_context.Buffer(file)[nameField].bytes);
    }
    return names;
  }
};

}  // namespace tree_view_levels_test

using TreeViewTableLevelsTest = tree_view_levels_test::TreeViewTableLevelsTest;

// The levels are read depth first, each record under its parent's row, each column
// from its own level's file (an empty text for a column of another level's file); a
// row written back or deleted goes to the file of its level, its descendants' records
// going with it.
TEST_F(TreeViewTableLevelsTest, EachLevelIsReadFromAndWrittenToItsOwnFile) {
  CTreeViewTableKind* tree = Tree(0);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  EXPECT_TRUE(error.IsCleared());
  const std::vector<std::string> read = {"East|E|",   "North|N|",   ".Arras||3", "..Quay||", ".Lille||1",  "..Bloom||",
                                         "..Zest||", "South|S|",   ".Arles||4", "..Mill||", ".Nice||2"};
  EXPECT_EQ(Rows(*tree), read);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");

  // Lille becomes Lens: its town record changes, no other file's.
  const int64_t lille = 4;
  ASSERT_TRUE(tree->SetCellValue(0, lille, TextValue("Lens")));
  tree->SelectExclusive(lille);
  tree->WriteCurrentRow();
  EXPECT_EQ(tree->GetCurrentContent(), u"TOWN");  // the row source is on the town level
  EXPECT_EQ(Names(u"TOWN", 2), (std::vector<std::string>{"Arles", "Arras", "Lens", "Nice"}));
  EXPECT_EQ(Names(u"REGION", 1), (std::vector<std::string>{"East", "North", "South"}));
  EXPECT_EQ(Names(u"SHOP", 2), (std::vector<std::string>{"Bloom", "Mill", "Quay", "Zest"}));

  // Deleting Lens deletes its shops' records and its own, last first.
  ASSERT_TRUE(tree->DeleteRow(lille, 0, &error)) << platform::Utf16ToUtf8(error.GetMessage());
  EXPECT_EQ(Names(u"TOWN", 2), (std::vector<std::string>{"Arles", "Arras", "Nice"}));
  EXPECT_EQ(Names(u"SHOP", 2), (std::vector<std::string>{"Mill", "Quay"}));
  EXPECT_EQ(Rows(*tree), (std::vector<std::string>{"East|E|", "North|N|", ".Arras||3", "..Quay||", "South|S|",
                                                   ".Arles||4", "..Mill||", ".Nice||2"}));
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

// With a first page of three rows the first reading pauses; asking for the row count
// goes on from where it stopped, and the tree ends as a whole reading makes it. A tree
// told to browse its file reads it as a copy.
TEST_F(TreeViewTableLevelsTest, APausedReadingGoesOnInLaterBatches) {
  CTreeViewTableKind* tree = Tree(3, kSourceBrowsedFile);
  EXPECT_EQ(tree->GetSourceKind(), kSourceCopiedFile);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(tree->GetRowCount(), 4);
  ASSERT_EQ(tree->ComputeRowCount(-1), 11);
  const std::vector<std::string> rows = Rows(*tree);
  EXPECT_EQ(rows.back(), ".Nice||2");
  EXPECT_EQ(rows[6], "..Zest||");
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

// A tree adds no records: a row added under a parent, or at the top, is a row of the
// tree only, and the table's write of it is refused (310186) without touching a file.
// A row read from a level is written back to its own file.
TEST_F(TreeViewTableLevelsTest, ATreesNewRowIsNeverAddedToAFile) {
  CTreeViewTableKind* tree = Tree(0);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  ASSERT_TRUE(error.IsCleared());
  const int64_t lille = 4;
  tree->SelectExclusive(lille);
  EXPECT_EQ(tree->GetEditRow(false), -1);  // a tree has no record row to edit
  for (const int64_t parent : {lille, int64_t{-1}}) {
    const int64_t row = tree->AddChildRowFromText(u"Anvil\t\t", parent);
    ASSERT_GE(row, 0);
    tree->SelectExclusive(row);
    try {
      tree->WriteCurrentRow();
      ADD_FAILURE() << "a new row of the tree was written under " << parent;
    } catch (const CXError& failure) {
      EXPECT_EQ(failure.GetId(), errors::kErrHierarchicalTableAdd);
    }
  }
  EXPECT_EQ(Names(u"SHOP", 2), (std::vector<std::string>{"Bloom", "Mill", "Quay", "Zest"}));
  EXPECT_EQ(Names(u"TOWN", 2), (std::vector<std::string>{"Arles", "Arras", "Lille", "Nice"}));
  EXPECT_EQ(Names(u"REGION", 1), (std::vector<std::string>{"East", "North", "South"}));
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

// With one file at every level ("@"), a row written back keeps its parent's key in its
// link item; the parent's record, read from the same file first, does not leak into
// the row's own.
TEST_F(TreeViewTableLevelsTest, ARecursiveLinkKeepsTheParentsKeyOfAWrittenRow) {
  ASSERT_TRUE(m_context.CreateFile(
      u"FAMILY", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"PARENT", Field::kInteger, true}}));
  for (auto [id, name, parent] : {std::tuple{1, "Ann", 0}, std::tuple{2, "Bob", 1}}) {
    ASSERT_TRUE(m_context.SetBuffer(u"FAMILY", {Field::Integer(id), Field::Text(name), Field::Integer(parent)}));
    ASSERT_NE(m_context.Add(u"FAMILY"), 0);
  }
  auto* tree = AddKind<CTreeViewTableKind>(m_page, kTypeTreeViewTable, "FAMILLE");
  ASSERT_EQ(tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
  ASSERT_EQ(tree->AddColumn(u"ID", kTypeEdit, -1, false), 1);
  tree->GetTableColumn(1)->BindToItem(u"FAMILY.ID");
  tree->SetSourceKind(kSourceCopiedFile);
  CValue levels;
  RequireRefOk(levels.SetText(u"@FAMILY;NAME;NAME;PARENT;ID"));
  tree->SetPropertyByNumber(22, levels, 0);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  ASSERT_EQ(Rows(*tree), (std::vector<std::string>{"Ann|1", ".Bob|2"}));
  for (auto [row, name] : {std::pair{int64_t{1}, "Rob"}, std::pair{int64_t{0}, "Amy"}}) {
    ASSERT_TRUE(tree->SetCellValue(0, row, TextValue(name)));
    tree->SelectExclusive(row);
    tree->WriteCurrentRow();
  }
  std::vector<std::string> records;
  for (bool ok = m_context.ReadFirst(u"FAMILY", u"ID"); ok; ok = m_context.ReadNext(u"FAMILY", u"ID")) {
    const auto fields = m_context.Buffer(u"FAMILY");
    records.push_back(std::to_string(fields[0].integer) + fields[1].bytes + std::to_string(fields[2].integer));
  }
  EXPECT_EQ(records, (std::vector<std::string>{"1Amy0", "2Rob1"}));
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  EXPECT_EQ(Rows(*tree), (std::vector<std::string>{"Amy|1", ".Rob|2"}));
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

// A new source kind releases the rows and their nodes with them; rows added after a
// reading (by position, or at the end) are top-level rows: the reading leaves no
// parent in the insertion context.
TEST_F(TreeViewTableLevelsTest, NodesFollowTheRowsAfterAReadingAndANewSourceKind) {
  CTreeViewTableKind* tree = Tree(0);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  ASSERT_EQ(tree->GetRowCount(), 11);
  EXPECT_EQ(tree->InsertRowFromText(u"Zone", 0, 0), 0);
  EXPECT_EQ(tree->GetParentRow(0), -2);
  const int64_t last = tree->AddRowFromText(u"Last", 0);
  EXPECT_EQ(last, 12);
  EXPECT_EQ(tree->GetParentRow(last), -2);
  EXPECT_EQ(tree->GetTopLevelCount(), 5);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");

  tree->SetSourceKind(kSourceInMemory);
  EXPECT_EQ(tree->GetRowCount(), 0);
  EXPECT_EQ(tree->Tree().Size(), 0);
  EXPECT_EQ(tree->GetRowNode(0), nullptr);
  EXPECT_EQ(tree->GetTopLevelCount(), 0);
  ASSERT_EQ(tree->AddChildRowFromText(u"A", -1), 0);
  ASSERT_EQ(tree->AddChildRowFromText(u"B", 0), 1);
  EXPECT_EQ(tree->GetLevel(1), 1);
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 1);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

}  // namespace qz::test
