// The scheduler's display function and the node functions of tree-view tables, each
// form called through its entry stub as the virtual machine calls it, on controls made
// by their catalogue rows.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/rich/scheduler/SchedulerControl.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "functions/SchedulerFunctions.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace scheduler_functions_test {

// Calls the functions on organizers, schedulers and tree tables, then compares the number
// answered, the error left and the state of the control. A test fills a CArgs in a small function,
// Call turns it into storages for the entry stub, and Tree and Labels build a table and read it
// back as a list of paths. The functions count rows from 1, while the control's own methods count
// from 0. Steps within a test build on one another, so their order matters: a row number is right
// only for the tree the steps before have left.
class SchedulerFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture::SetUp();
    // The arguments are built by CArgs, so the machine needs the reader that goes with them. It is
    // set after the base has made its own preparations.
    m_vm.SetArgumentReader(&ReadMirroredArgument);
  }
  // This hides the base's Call, hence the qualified name inside. The arguments are a local that
  // outlives the call, so the storages taken from it stay good while the function runs.
  HostStubVmAnswer Call(uint32_t number, uint32_t form, const std::function<void(CArgs&)>& fill) {
    CArgs args;
    fill(args);
    return FunctionCallFixture::Call(number, form, args.Storages());
  }
  // A tree "TREE" with the columns LABEL and RANK: A (A1, A2 (A21)), B, C.
  CTreeViewTableControl* Tree() {
    // Seen from the functions the rows are A 1, A1 2, A2 3, A21 4, B 5 and C 6.
    auto* tree = AddKind<CTreeViewTableControl>(m_page, kTypeTreeViewTable, "TREE");
    EXPECT_GE(tree->AddColumn(u"LABEL", kTypeEdit, -1, false), 0);
    EXPECT_GE(tree->AddColumn(u"RANK", kTypeEdit, -1, false), 0);
    // A tab parts the values of the columns, and the parent -1 means the top level. The row
    // returned serves as parent for the next ones; it stays right because later rows are added
    // below it.
    const int64_t a = tree->AddChildRowFromText(u"A\t3", -1);
    (void)tree->AddChildRowFromText(u"A1\t2", a);
    const int64_t a2 = tree->AddChildRowFromText(u"A2\t1", a);
    (void)tree->AddChildRowFromText(u"A21\t9", a2);
    (void)tree->AddChildRowFromText(u"B\t1", -1);
    (void)tree->AddChildRowFromText(u"C\t2", -1);
    return tree;
  }
  static std::vector<std::string> Labels(CTreeViewTableControl& tree) {
    std::vector<std::string> texts;
    // A path is the labels from the top level down, joined by tabs, so a single list shows both
    // the order and the depth of the nodes.
    for (int64_t row = 0; row < tree.GetRowCount(); ++row) texts.push_back(platform::Utf16ToUtf8(tree.GetRowPath(row)));
    return texts;
  }
};

TEST_F(SchedulerFunctionsTest, TheSchedulerDisplayModeIsOneOnlyForTheExactKeyword) {
  auto* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCH");
  ASSERT_NE(sch, nullptr);
  struct CCase {
    const char* what;
    uint32_t form;
    const char16_t* text;
    int32_t mode;
  };
  const CCase cases[] = {
      {"\"-HER\"", 2, u"-HER", 1},
      {"lower case", 2, u"-her", 9},
      {"omitted", 1, nullptr, 9},
      {"empty", 2, u"", 9},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // 5 is neither of the expected modes, so a call that left the mode alone would be noticed.
    sch->SetDisplayMode(5);
    Call(239, c.form, [&](CArgs& a) {
      a.Element(sch);
      // A null text leaves the argument out, to fit form 1, whereas the empty text is passed and
      // also gives 9.
      if (c.text) a.Text(c.text);
    });
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(sch->GetDisplayMode(), c.mode);
  }
  // Another kind: the element error.
  auto* tree = Tree();
  Call(239, 1, [&](CArgs& a) { a.Element(tree); });
  EXPECT_EQ(ErrorId(), 310130);
}

// Functions 259 and 260 select and deselect an appointment of an organizer or a
// scheduler by its number: a number outside 1 ... count is 310015 and changes nothing,
// deselecting another appointment than the selected one keeps the selection, and any
// other kind is refused with the element error.
TEST_F(SchedulerFunctionsTest, AppointmentsAreSelectedAndDeselectedByNumber) {
  auto* org = AddKind<COrganizerKind>(m_page, kTypeOrganizer, "ORG");
  auto* sch = AddKind<CSchedulerKind>(m_page, kTypeScheduler, "SCHA");
  // Both kinds are handled through their common base, so the same steps run on each.
  for (COrganizerControl* control : {static_cast<COrganizerControl*>(org), static_cast<COrganizerControl*>(sch)}) {
    SCOPED_TRACE(control->GetTypeCode());
    ASSERT_NE(control->GetPlanning(), nullptr);
    CDateTime start(2024, 3, 5, 9 * 3600000u);
    CDateTime end(2024, 3, 5, 10 * 3600000u);
    // The two appointments have the same day and hours, 9 to 10 o'clock in milliseconds, so
    // nothing but the number can tell them apart.
    for (int i = 0; i < 2; ++i) ASSERT_NE(control->GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0), nullptr);
    struct CStep {
      const char* what;
      uint32_t number, form;
      int32_t n;  // 0: omitted
      int32_t error;
      int32_t selected;  // the index after the call
    };
    // Each step starts from the selection the one before left. Numbers count from 1 and the index
    // from 0, so selecting 2 gives index 1, and -1 means no selection.
    const CStep steps[] = {
        {"select 2", 259, 1, 2, 0, 1},
        {"select 3 of 2", 259, 1, 3, 310015, 1},
        {"select 0", 259, 1, 0, 310015, 1},
        {"deselect 1: another", 260, 2, 1, 0, 1},
        {"deselect 3 of 2", 260, 2, 3, 310015, 1},
        {"deselect 2: the selected one", 260, 2, 2, 0, -1},
        {"select 1", 259, 1, 1, 0, 0},
        {"deselect the selected one", 260, 1, 0, 0, -1},
        {"deselect without a selection", 260, 1, 0, 0, -1},
    };
    for (const CStep& step : steps) {
      SCOPED_TRACE(step.what);
      Call(step.number, step.form, [&](CArgs& a) {
        a.Element(control);
        // Form 1 of 260 has no number. For 259 the number is always passed, so its step with 0
        // really tests the number 0.
        if (step.form != 1 || step.number == 259) a.Int(step.n);
      });
      EXPECT_EQ(ErrorId(), step.error);
      EXPECT_EQ(control->GetSelectedIndex(), step.selected);
      EXPECT_EQ(control->GetSelectedAppointment() != nullptr, step.selected >= 0);
    }
  }
  auto* tree = Tree();
  for (uint32_t number : {259u, 260u}) {
    Call(number, 1, [&](CArgs& a) {
      a.Element(tree);
      if (number == 259) a.Int(1);
    });
    EXPECT_EQ(ErrorId(), 310130) << number;
  }
}

TEST_F(SchedulerFunctionsTest, NodesAreAddedInsertedQueriedAndWalked) {
  CTreeViewTableControl* tree = Tree();
  // 264 under A2 by row, and under B by path; 265 as A's first child; top level.
  EXPECT_EQ(Call(264, 1, [&](CArgs& a) { a.Element(tree).Int(3).Text(u"A22").Text(u"5"); }).nInteger, 5);
  // A22 has just moved B from row 5 to row 6, so its first child is row 7.
  EXPECT_EQ(Call(264, 2, [&](CArgs& a) { a.Element(tree).Text(u"B").Text(u"B1"); }).nInteger, 7);
  // The first 1 is the row of A and the second the place among its children, so A0 goes before A1
  // and becomes row 2.
  EXPECT_EQ(Call(265, 1, [&](CArgs& a) { a.Element(tree).Int(1).Int(1).Text(u"A0"); }).nInteger, 2);
  // The empty path is the top level. Z takes row 1 and moves every other row down by one.
  EXPECT_EQ(Call(265, 2, [&](CArgs& a) { a.Element(tree).Text(u"").Int(1).Text(u"Z"); }).nInteger, 1);
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"Z", "A", "A\tA0", "A\tA1", "A\tA2", "A\tA2\tA21", "A\tA2\tA22",
                                                     "B", "B\tB1", "C"}));
  // A parent that is not there.
  EXPECT_EQ(Call(264, 2, [&](CArgs& a) { a.Element(tree).Text(u"Q").Text(u"x"); }).nInteger, -1);
  EXPECT_EQ(ErrorId(), 310179);
  EXPECT_EQ(Call(264, 1, [&](CArgs& a) { a.Element(tree).Int(40).Text(u"x"); }).nInteger, -1);
  EXPECT_EQ(ErrorId(), 310179);

  // Kind, expansion and parent of a node, by row, path or the current row.
  tree->SetCurrentRow(4, 0);  // A2
  struct CQuery {
    const char* what;
    uint32_t number, form;
    // The queries differ in number and type of arguments, so each brings its own filler.
    std::function<void(CArgs&)> fill;
    int32_t answer;
  };
  // The rows are now Z 1, A 2, A0 3, A1 4, A2 5, A21 6, A22 7, B 8, B1 9 and C 10. Index 4 above
  // is row 5, A2, whose parent is row 2. A node with children is kind 13, a leaf 14; a top-level
  // node has parent 0, and -1 is left for no node.
  const CQuery queries[] = {
      {"kind of the current row", 269, 1, [&](CArgs& a) { a.Element(tree); }, 13},
      {"kind of a leaf", 269, 2, [&](CArgs& a) { a.Element(tree).Int(1); }, 14},
      {"kind by path", 269, 3, [&](CArgs& a) { a.Element(tree).Text(u"B"); }, 13},
      {"kind of no node", 269, 2, [&](CArgs& a) { a.Element(tree).Int(99); }, -1},
      {"expansion", 270, 2, [&](CArgs& a) { a.Element(tree).Int(2); }, 1},
      {"parent of a top-level node", 273, 2, [&](CArgs& a) { a.Element(tree).Int(1); }, 0},
      {"parent of the current row", 273, 1, [&](CArgs& a) { a.Element(tree); }, 2},
      {"parent of no node", 273, 2, [&](CArgs& a) { a.Element(tree).Int(99); }, -1},
  };
  for (const CQuery& q : queries) {
    SCOPED_TRACE(q.what);
    EXPECT_EQ(Call(q.number, q.form, q.fill).nInteger, q.answer);
  }
  (void)tree->Collapse(1);
  // Collapse was given index 1, which is row 2, A. The answer goes from 1 for expanded to 2 for
  // collapsed.
  EXPECT_EQ(Call(270, 3, [&](CArgs& a) { a.Element(tree).Text(u"A"); }).nInteger, 2);

  // The children of A: "Premier" then "+" until none; the keyword without case.
  const std::vector<std::pair<const char16_t*, int32_t>> walk = {
      {u"Premier", 3}, {u"+", 4}, {u"+", 5}, {u"+", -1}, {u"premier", 3}};
  // The position in the walk is kept between calls, so "+" goes on from the last answer, and the
  // first keyword starts again even after the end. A is collapsed here, and its children still
  // keep rows 3 to 5.
  for (const auto& step : walk) {
    const char16_t* keyword = step.first;
    EXPECT_EQ(Call(274, 3, [&](CArgs& a) { a.Element(tree).Int(2).Text(keyword); }).nInteger, step.second)
        << platform::Utf16ToUtf8(keyword);
  }
  EXPECT_EQ(Call(274, 4, [&](CArgs& a) { a.Element(tree).Text(u"B").Text(u"PREMIER"); }).nInteger, 9);
  // Row 0 stands for the top level, whose first node is Z in row 1.
  EXPECT_EQ(Call(274, 1, [&](CArgs& a) { a.Element(tree).Int(0).Int(4096); }).nInteger, 1);  // the top level
  // An unknown keyword is an error of its own, though the node exists; the call after it has a
  // good keyword and a missing node.
  EXPECT_EQ(Call(274, 3, [&](CArgs& a) { a.Element(tree).Int(2).Text(u"suivant"); }).nInteger, -1);
  EXPECT_EQ(ErrorId(), 310042);
  EXPECT_EQ(Call(274, 4, [&](CArgs& a) { a.Element(tree).Text(u"Q").Text(u"+"); }).nInteger, -1);
  EXPECT_EQ(ErrorId(), 310179);
}

TEST_F(SchedulerFunctionsTest, DescendantsAreDeletedAndSubtreesTransferred) {
  CTreeViewTableControl* tree = Tree();
  // 266 on A: its two levels of descendants go, A stays without children.
  Call(266, 1, [&](CArgs& a) { a.Element(tree).Int(1); });
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"A", "B", "C"}));
  // Having lost its children, A is a leaf again and its kind goes from 13 to 14.
  EXPECT_EQ(tree->GetRowKind(0), 14);
  Call(266, 2, [&](CArgs& a) { a.Element(tree).Text(u"B"); });  // no children: nothing
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"A", "B", "C"}));

  // A fresh tree for the moves, since the first has lost A's descendants. It gets its own name, as
  // Tree calls each one "TREE".
  CTreeViewTableControl* other = Tree();
  other->SetName(u"TREE2");
  struct CMove {
    const char* what;
    uint32_t form;
    std::function<void(CArgs&)> fill;
    // The answer is the row where the node ends up, or -1 when the move is refused.
    int32_t answer, error;
    std::vector<std::string> rows;
  };
  // The moves add up. C from row 6 becomes A's first child, row 2. A2 goes to the top level with
  // A21: the four rows left come first, so it lands on row 5. A node cannot go under its own
  // descendant, but naming the same row as source and target is no error and answers that row.
  const CMove moves[] = {
      {"C as A's first child", 1, [&](CArgs& a) { a.Element(other).Int(6).Int(1).Int(1); }, 2, 0,
       {"A", "A\tC", "A\tA1", "A\tA2", "A\tA2\tA21", "B"}},
      {"B after A's subtree (no flag): stays", 3, [&](CArgs& a) { a.Element(other).Int(6).Text(u"A").Int(0); }, 6, 0,
       {"A", "A\tC", "A\tA1", "A\tA2", "A\tA2\tA21", "B"}},
      {"A2 to the top level", 2, [&](CArgs& a) { a.Element(other).Text(u"A\tA2").Int(-1).Int(0); }, 5, 0,
       {"A", "A\tC", "A\tA1", "B", "A2", "A2\tA21"}},
      {"A into its own child: 310099", 4, [&](CArgs& a) { a.Element(other).Text(u"A").Text(u"A\tC").Int(1); }, -1,
       310099, {"A", "A\tC", "A\tA1", "B", "A2", "A2\tA21"}},
      {"a row without node: 310182", 1, [&](CArgs& a) { a.Element(other).Int(50).Int(1).Int(0); }, -1, 310182,
       {"A", "A\tC", "A\tA1", "B", "A2", "A2\tA21"}},
      {"the same row: unchanged", 1, [&](CArgs& a) { a.Element(other).Int(4).Int(4).Int(1); }, 4, 0,
       {"A", "A\tC", "A\tA1", "B", "A2", "A2\tA21"}},
  };
  for (const CMove& m : moves) {
    SCOPED_TRACE(m.what);
    EXPECT_EQ(Call(282, m.form, m.fill).nInteger, m.answer);
    EXPECT_EQ(ErrorId(), m.error);
    // The rows are compared after refusals too, so a move that failed halfway would show.
    EXPECT_EQ(Labels(*other), m.rows);
    // An empty text means that the tree found nothing broken in its own links.
    EXPECT_EQ(other->Tree().CheckInvariants(), "");
  }
}

TEST_F(SchedulerFunctionsTest, NodesAreSortedAndSearched) {
  CTreeViewTableControl* tree = Tree();
  // By RANK descending, each sibling group with its subtree.
  EXPECT_EQ(Call(271, 1, [&](CArgs& a) { a.Element(tree).Int(-1).Text(u"-RANK"); }).nInteger, 1);
  // At the top level the ranks are A 3, C 2, B 1, and under A they are A1 2, A2 1. A21 has rank 9
  // but stays under A2, since nodes are compared with their siblings alone.
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"A", "A\tA1", "A\tA2", "A\tA2\tA21", "C", "B"}));
  // A column no table has: 310028.
  EXPECT_EQ(Call(271, 6, [&](CArgs& a) { a.Element(tree).Text(u"A").Text(u"NOPE"); }).nInteger, 0);
  EXPECT_EQ(ErrorId(), 310028);
  // All columns ascending; by the table's name, descending.
  EXPECT_EQ(Call(271, 3, [&](CArgs& a) { a.Element(tree).Int(-1); }).nInteger, 1);
  // A comes first although its rank 3 is the highest, so LABEL decides before RANK.
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"A", "A\tA1", "A\tA2", "A\tA2\tA21", "B", "C"}));
  // A designation no page element bears.
  EXPECT_EQ(Call(271, 5, [&](CArgs& a) { a.Text(u"-NOWHERE").Int(-1).Int(1); }).nInteger, 0);
  EXPECT_EQ(ErrorId(), 310035);
  // The sort that found no table left the order as it was.
  EXPECT_EQ(Labels(*tree), (std::vector<std::string>{"A", "A\tA1", "A\tA2", "A\tA2\tA21", "B", "C"}));

  // 272: a value in the LABEL column, anywhere or among a node's children.
  CElement* label = tree->GetTableColumn(0);
  CValue a21;
  RequireRefOk(a21.SetText(u"A21"));
  // After the last sort A21 is row 4, below A, A1 and A2.
  EXPECT_EQ(Call(272, 1, [&](CArgs& a) { a.Element(label).Value(a21); }).nInteger, 4);
  EXPECT_EQ(Call(272, 5, [&](CArgs& a) { a.Element(label).Value(a21).Int(1).Text(u"A\tA2"); }).nInteger, 4);
  // A21 is a grandchild of A, and the search among a node's children does not go deeper.
  EXPECT_EQ(Call(272, 3, [&](CArgs& a) { a.Element(label).Value(a21).Int(1).Int(1); }).nInteger, -1);  // under A
  EXPECT_EQ(Call(272, 5, [&](CArgs& a) { a.Element(label).Value(a21).Int(1).Text(u"B"); }).nInteger, -1);
  // A parent that is not there answers -1 like a value not found; the error tells the two apart.
  EXPECT_EQ(Call(272, 5, [&](CArgs& a) { a.Element(label).Value(a21).Int(1).Text(u"Q"); }).nInteger, -1);
  EXPECT_EQ(ErrorId(), 310179);
  // Not a column: -1 without error.
  EXPECT_EQ(Call(272, 1, [&](CArgs& a) { a.Element(tree).Value(a21); }).nInteger, -1);
}

}  // namespace scheduler_functions_test
}  // namespace qz::test
