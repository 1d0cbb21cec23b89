// A tree-view table on the production road: built through the registry on a page
// attached to the stand-in host, saved and loaded back with the page (the tree block
// travels with it), rows added under their parents by the request, one node collapsed,
// and the list part of the AJAX answer read back as a browser reads it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/TreeViewTableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"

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
}

}  // namespace qz::test
