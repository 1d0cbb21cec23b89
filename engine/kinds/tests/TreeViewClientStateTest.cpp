// The tree-view table's state in the browser: the state text that the row refresh of an
// AJAX answer carries (and the client state answers), read back as the browser's
// scripts read it, and posted back through the tree's event helper. Records name their
// rows by their path, so the state comes back to the right rows after rows moved: rows
// added in front, the levels read again from files that changed.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "controls/lists/tests/RowSourceTestSupport.h"
#include "controls/tables/column/TableColumn.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/TreeViewClientState.h"
#include "engine/kinds/TreeViewTableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/kinds/tests/RegionTownShopFixture.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace tree_view_state_test {

using standin::data::Field;

// The rows whose node is collapsed.
std::vector<int64_t> Collapsed(CTreeViewTableControl& tree) {
  std::vector<int64_t> rows;
  for (int64_t row = 0; row < tree.GetEntryCount(); ++row) {
    if (tree.GetRowNode(row) && !tree.GetRowNode(row)->IsExpanded()) rows.push_back(row);
  }
  return rows;
}

class TreeViewStateTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_tree = AddKind<CTreeViewTableKind>(m_page, kTypeTreeViewTable, "ARBRE");
    ASSERT_NE(m_tree, nullptr);
    ASSERT_EQ(m_tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
    ASSERT_EQ(m_tree->AddColumn(u"CODE", kTypeEdit, -1, false), 1);
    m_helper.reset(m_tree->CreateEventHelper(2));
    ASSERT_NE(m_helper, nullptr);
  }
  void TearDown() override {
    m_helper.reset();
    AjaxFixture::TearDown();
  }

  // A (B (C)), D, E (F); B, the leaf D and E collapsed.
  void FillTree() {
    ASSERT_EQ(m_tree->AddChildRowFromText(u"A\t1", -1), 0);
    ASSERT_EQ(m_tree->AddChildRowFromText(u"D\t4", -1), 1);
    ASSERT_EQ(m_tree->AddChildRowFromText(u"E\t5", -1), 2);
    ASSERT_EQ(m_tree->AddChildRowFromText(u"B\t2", 0), 1);
    ASSERT_EQ(m_tree->AddChildRowFromText(u"C\t3", 1), 2);
    ASSERT_EQ(m_tree->AddChildRowFromText(u"F\t6", 4), 5);
    for (int64_t row : {1, 3, 4}) ASSERT_TRUE(m_tree->Collapse(row));
  }

  std::string StateText() {
    CKindQuery query(kQueryTableState);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(m_tree->GetClientState(), query, answer), 1);
    return TextOf(answer.oValue);
  }

  // The DATA of the tree's row refresh in an AJAX answer; "<none>" without one.
  std::string AnswerData() {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    const std::string answer = Answer({{m_tree, -1}}, renderer);
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(answer.c_str())) << answer;
    const pugi::xml_attribute data = document.child("ZAJAX").child("CHAMP").child("LIGNES").attribute("DATA");
    return data ? data.value() : "<none>";
  }

  void Post(const std::string& value) {
    CXError error;
    EXPECT_EQ(m_helper->ParsePostedValue(value.c_str(), &error), nullptr);
    EXPECT_TRUE(error.IsCleared());
    EXPECT_EQ(m_tree->Tree().CheckInvariants(), "");
  }

  CTreeViewTableKind* m_tree = nullptr;
  std::unique_ptr<CControlEventHelperBase> m_helper;
};

}  // namespace tree_view_state_test

using TreeViewStateTest = tree_view_state_test::TreeViewStateTest;

TEST_F(TreeViewStateTest, TheStateTextTravelsWithTheAnswerAndComesBackWhole) {
  using namespace tree_view_state_test;
  ASSERT_NO_FATAL_FAILURE(FillTree());
  // A server-paged tree keeps no state in the browser.
  EXPECT_EQ(AnswerData(), "<none>");
  m_tree->SetBrowserMode(2);
  // The collapsed nodes, each with its path as its token: "A TAB B", "D", "E".
  const std::string text = ",2;0;1,1..1.QQlC;3..1.RA==;4..1.RQ==";
  EXPECT_EQ(StateText(), text);
  EXPECT_EQ(AnswerData(), text);

  // The browser expanded everything, then sends the text back: the same state, the
  // selection left alone.
  m_tree->ExpandAll();
  m_tree->SelectExclusive(5);
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{});
  Post(text);
  EXPECT_EQ(Collapsed(*m_tree), (std::vector<int64_t>{1, 3, 4}));
  EXPECT_EQ(m_tree->GetRowCount(), 4);  // A, B, D, E shown
  EXPECT_EQ(m_tree->GetSelection(), std::vector<int64_t>{5});
  EXPECT_EQ(StateText(), text);

  // The records are the whole state: a node they leave out is expanded, also one that
  // stands under a collapsed node; an empty list expands every node.
  Post(",,1..1.QQlC");
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{1});
  Post(",,0..1.QQ==;1..1.QQlC;4..1.RQ==");
  EXPECT_EQ(Collapsed(*m_tree), (std::vector<int64_t>{0, 1, 4}));
  Post(",,");
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{});
  // A posted value without the rows' field leaves the nodes as they are.
  ASSERT_TRUE(m_tree->Collapse(4));
  Post(",");
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{4});
}

TEST_F(TreeViewStateTest, RecordsFindTheirRowsByPathAfterRowsMoved) {
  using namespace tree_view_state_test;
  ASSERT_NO_FATAL_FAILURE(FillTree());
  m_tree->SetBrowserMode(1);
  const std::string text = StateText();
  // A new first row: every row moves down by one.
  std::vector<CValue> values(2);
  RequireRefOk(values[0].SetText(u"Z"));
  ASSERT_EQ(m_tree->InsertChildRow(values, -1, 0, 5), 0);
  m_tree->ExpandAll();
  Post(text);
  EXPECT_EQ(Collapsed(*m_tree), (std::vector<int64_t>{2, 4, 5}));

  // Two rows with the same path: the record's number tells which.
  ASSERT_TRUE(m_tree->DeleteRow(0, 0, nullptr));
  ASSERT_EQ(m_tree->AddChildRowFromText(u"X", -1), 6);
  ASSERT_EQ(m_tree->AddChildRowFromText(u"x1", 6), 7);
  ASSERT_EQ(m_tree->AddChildRowFromText(u"X", -1), 8);
  ASSERT_EQ(m_tree->AddChildRowFromText(u"x2", 8), 9);
  Post(",,8..1.WA==");
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{8});
  // A number that names another path: the first row of the path.
  Post(",,3..1.WA==");
  EXPECT_EQ(Collapsed(*m_tree), std::vector<int64_t>{6});
}

// Records read as their parts allow: an empty record passed over, a fifth part left
// aside. A record whose row or break number is not exactly one of the tree's, or whose
// token names no row, refuses the whole post with 310015: every node stays as it was.
TEST_F(TreeViewStateTest, ABadRecordRefusesThePostAndChangesNothing) {
  using namespace tree_view_state_test;
  ASSERT_NO_FATAL_FAILURE(FillTree());
  const std::vector<std::pair<std::string, std::vector<int64_t>>> taken = {
      {",,1..1.QQlC", {1}},       // the record as written
      {",,1..1.", {1}},           // no token: the number names the row
      {",,1..1", {1}},            // three parts
      {",,;;1..1.QQlC;;", {1}},   // empty records
      {",,1..1.QQlC.more", {1}},  // a fifth part
      {",,1..0.QQlC", {}},        // not collapsed
  };
  for (const auto& [posted, collapsed] : taken) {
    m_tree->CollapseAll();
    Post(posted);
    EXPECT_EQ(Collapsed(*m_tree), collapsed) << posted;
  }
  std::vector<std::string> refused = {
      ",,x..1.QQlC",                     // no number
      ",,99999999999999999999..1.QQlC",  // a number too long
      ",,6..1.",                         // past the rows
      ",,1..1.%%%%",                     // a token of no row
      ",,1..1.QQlCCQ==",                 // a path of no row
      ",,1..1.\xff\xfe",                 // bytes outside base64
      ",,....;...;..;.",                 // separators only
      ",,1.5.1.QQlC",                    // a level past the breaks
  };
  for (const char* number : kLooseNumbers) {
    refused.push_back(std::string(",,") + number + "..1.;1..1.QQlC");
    refused.push_back(std::string(",,1.") + number + ".1.QQlC");
  }
  for (const std::string& posted : refused) {
    SCOPED_TRACE(posted);
    m_tree->CollapseAll();
    const std::vector<int64_t> before = Collapsed(*m_tree);
    EXPECT_EQ(PostAsHost(m_tree, posted.c_str()), errors::kErrIndexOutOfRange);
    EXPECT_EQ(Collapsed(*m_tree), before);
    EXPECT_EQ(m_tree->Tree().CheckInvariants(), "");
  }
}

}  // namespace qz::test

namespace qz::test {
namespace tree_view_state_levels_test {

using standin::data::Field;

// Regions, their towns and the towns' shops, one file per level.
class TreeViewStateLevelsTest : public RegionTownShopPageFixture {};

}  // namespace tree_view_state_levels_test

using TreeViewStateLevelsTest = tree_view_state_levels_test::TreeViewStateLevelsTest;

// The levels read again after a region was added in front: the records of the text
// written before find North and Lille at their new rows.
TEST_F(TreeViewStateLevelsTest, TheStateComesBackAfterTheLevelsAreReadAgain) {
  auto* tree = AddKind<CTreeViewTableKind>(m_page, kTypeTreeViewTable, "ARBRE");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
  tree->SetPageSize(0);
  tree->SetSourceKind(kSourceCopiedFile);
  tree->SetBrowserMode(2);
  CValue levels;
  RequireRefOk(levels.SetText(kRegionTownShopLevels));
  tree->SetPropertyByNumber(22, levels, 0);
  CXError error;
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  ASSERT_TRUE(error.IsCleared());
  // East, North (Arras (Quay), Lille (Bloom, Zest)), South (Arles (Mill), Nice).
  ASSERT_EQ(tree->GetEntryCount(), 11);
  ASSERT_EQ(tree->GetRowPath(4), u"North\tLille");
  ASSERT_TRUE(tree->Collapse(4));
  ASSERT_TRUE(tree->Collapse(1));
  CKindQuery query(kQueryTableState);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(tree->GetClientState(), query, answer), 1);
  const std::string text = TextOf(answer.oValue);
  EXPECT_EQ(text, ",1;0,1..1.Tm9ydGg=;4..1.Tm9ydGgJTGlsbGU=");

  ASSERT_TRUE(m_context.SetBuffer(u"REGION", {Field::Text("M"), Field::Text("Mid")}));
  ASSERT_NE(m_context.Add(u"REGION"), 0);
  static_cast<CListControl*>(tree)->Refresh(0, &error);
  ASSERT_TRUE(error.IsCleared());
  ASSERT_EQ(tree->GetEntryCount(), 12);
  EXPECT_EQ(tree_view_state_test::Collapsed(*tree), std::vector<int64_t>{});

  std::unique_ptr<CControlEventHelperBase> helper(tree->CreateEventHelper(2));
  // Rows read from files are named by their token only.
  EXPECT_EQ(helper->ParsePostedValue(",,2..1.", &error), nullptr);
  EXPECT_EQ(tree_view_state_test::Collapsed(*tree), std::vector<int64_t>{});
  EXPECT_EQ(helper->ParsePostedValue(text.c_str(), &error), nullptr);
  EXPECT_EQ(tree_view_state_test::Collapsed(*tree), (std::vector<int64_t>{2, 5}));
  EXPECT_EQ(tree->GetRowPath(5), u"North\tLille");
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

}  // namespace qz::test
