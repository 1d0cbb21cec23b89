// The tree-view functions called as the virtual machine calls their entry stubs,
// through the stand-in host, on a tree view of a page: every form reaches its work,
// the image and path arguments in each of their kinds, and the functions' answers and
// errors as tables of cases.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controls/rich/treeview/TreeControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "functions/FunctionTable.h"
#include "functions/TreeViewFunctions.h"
#include "functions/table/Catalogue.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"

namespace qz::test {
namespace tree_view_functions_test {

// Calls tree-view functions by number and form through their entry stubs, then compares the
// answer, the error id and the nodes left in the tree. A test usually builds its tree with Add,
// picks a form by its argument kinds with FormOf, gathers arguments behind the tree element in a
// CArgs and passes them to Run. The table-driven tests mostly share one tree across their rows, so
// the rows' order matters. Enumeration also carries its position from one call to the next.
class TreeViewFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  // Created on first use, so a test that needs only another kind of control puts no tree on the
  // page. Later calls within the same test return the same control.
  CTreeControl* Tree() {
    if (!m_tree) m_tree = AddKind<CTreeControl>(m_page, kTypeTreeView, "ARBRE");
    return m_tree;
  }
  HostStubVmAnswer Run(uint32_t number, uint32_t form, const CArgs& args) { return Call(number, form, args.Storages()); }
  // The form of a function whose argument kinds are these (the low bytes after the tree).
  static uint32_t FormOf(uint32_t number, std::vector<uint32_t> kinds) {
    // Function numbers and forms both count from 1 while the tables count from 0, hence the two
    // subtractions.
    for (uint32_t form = 1; form <= catalogue::OverloadCountOf(number); ++form) {
      const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
      // The mask drops the top bit of the count byte and keeps the number of arguments.
      const uint32_t count = overload.nArgumentCount & 0x7F;
      // The tree counts as an argument but is left out of kinds, so {0x83, 0x08} looks for a form
      // of three. The check also keeps the signature reads below within the form's own arguments.
      if (count != kinds.size() + 1) continue;
      bool same = true;
      for (size_t i = 0; i < kinds.size(); ++i) same = same && (overload.pSignature[2 + i] & 0xFF) == kinds[i];
      if (same) return form;
    }
    // A method that returns a value cannot use ASSERT, so the failure is recorded and the caller
    // goes on with form 1. Errors that follow this message may only be its consequences.
    ADD_FAILURE() << "no form of " << number;
    return 1;
  }
  // Adds a path with the default images.
  void Add(const char16_t* path, int32_t flags = 0, const char16_t* hidden = u"") {
    CArgs args;
    // 7 selects the default image for both states; the image test shows it stored as "?ADEFAUT?",
    // while 0 stores an empty name.
    args.Element(Tree()).Text(path).Int(7).Int(7).Text(hidden).Int(flags);
    // ASSERT leaves only this helper: after a failed add the calling test still runs on, with a
    // node fewer than it expects.
    ASSERT_EQ(Run(141, FormOf(141, {0x83, 0x08, 0x08, 0x7A, 0x08}), args).nInteger, 1);
  }
  // Gives a null answer its own spelling, so that it cannot pass for an empty text.
  std::string Text(const HostStubVmAnswer& answer) {
    return answer.bNullText ? "<null>" : std::string(answer.szText);
  }

  CTreeControl* m_tree = nullptr;
};

TEST_F(TreeViewFunctionsTest, EveryFormReachesItsWorkAndChecksTheTree) {
  // A real control of the wrong kind, so the refusal must come from the check of the kind and not
  // from an absent element.
  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  for (uint32_t number : {141u, 142u, 143u, 144u, 145u, 146u, 147u, 148u, 149u, 150u, 151u, 152u, 153u, 154u, 155u,
                          156u, 157u, 158u, 159u, 160u, 161u, 175u}) {
    for (uint32_t form = 1; form <= catalogue::OverloadCountOf(number); ++form) {
      const uint32_t count = gstFunctionTable[number - 1].pOverloads[form - 1].nArgumentCount & 0x7F;
      CArgs args;
      args.Element(button);
      // The remaining arguments are all null. Expecting the tree error alone requires each form to
      // check its first argument before it complains about the others.
      for (uint32_t i = 1; i < count; ++i) args.Object(nullptr);
      Run(number, form, args);
      EXPECT_EQ(ErrorId(), errors::kErrNotATreeView) << number << " form " << form;
    }
  }
}

TEST_F(TreeViewFunctionsTest, ImagesAsNumbersOrValues) {
  // An image uses either its number or its text, depending on the kind at its position: 0x08 reads
  // first or second, 0x1E reads firstText or secondText. firstOther gives the first image a
  // differing second text, which makes the value multilingual.
  struct CCase {
    const char* what;
    std::vector<uint32_t> kinds;
    int32_t first;
    const char16_t* firstText;
    const char16_t* firstOther;
    int32_t second;
    const char16_t* secondText;
    int32_t answer;
    int32_t error;
    std::u16string collapsed;
    std::u16string expanded;
  };
  const CCase cases[] = {
      {"7 and 0", {0x83, 0x08, 0x08}, 7, nullptr, nullptr, 0, nullptr, 1, 0, u"?ADEFAUT?", u""},
      {"absent images", {0x83}, 0, nullptr, nullptr, 0, nullptr, 1, 0, u"?ADEFAUT?", u"?ADEFAUT?"},
      {"number and value", {0x83, 0x08, 0x1E}, 0, nullptr, nullptr, 0, u"o.gif", 1, 0, u"", u"o.gif"},
      {"two values", {0x83, 0x1E, 0x1E}, 0, u"c.gif", nullptr, 0, u"o.gif", 1, 0, u"c.gif", u"o.gif"},
      {"value and number", {0x83, 0x1E, 0x08}, 0, u"c.gif", nullptr, 7, nullptr, 1, 0, u"c.gif", u"?ADEFAUT?"},
      {"image 3", {0x83, 0x08, 0x08}, 3, nullptr, nullptr, 0, nullptr, 0, errors::kErrBadImageValue, u"", u""},
      {"a multilingual value", {0x83, 0x1E, 0x1E}, 0, u"c.gif", u"c_en.gif", 0, u"o.gif", 0,
       errors::kErrMultilingualImageName, u"", u""},
      {"an ESC in a value", {0x83, 0x1E, 0x1E}, 0, u"c\x1b.gif", nullptr, 0, u"o.gif", 0, errors::kErrBadImageNameChar,
       u"", u""},
  };
  int n = 0;
  for (const CCase& c : cases) {
    // Each row gets its own path (Na, Nb, and so on), so a node added by an earlier row cannot
    // hide that a refused one was wrongly added.
    const std::u16string path = u"N" + std::u16string(1, char16_t(u'a' + n++));
    CArgs args;
    args.Element(Tree()).Text(path.c_str());
    for (size_t i = 1; i < c.kinds.size(); ++i) {
      // kinds[0] is the path, already given above, so index 1 is the collapsed image and index 2
      // the expanded one.
      const bool first = i == 1;
      if (c.kinds[i] == 0x1E) {
        args.Image(first ? c.firstText : c.secondText, first ? c.firstOther : nullptr);
      } else {
        args.Int(first ? c.first : c.second);
      }
    }
    EXPECT_EQ(Run(141, FormOf(141, c.kinds), args).nInteger, c.answer) << c.what;
    EXPECT_EQ(ErrorId(), c.error) << c.what;
    const CTreeViewNode* node = Tree()->Nodes().FindNodeByPath(path);
    // A refused image must leave no node behind, not merely answer 0.
    ASSERT_EQ(node != nullptr, c.answer == 1) << c.what;
    if (node) {
      EXPECT_EQ(node->m_sCollapsedImage, c.collapsed) << c.what;
      EXPECT_EQ(node->m_sExpandedImage, c.expanded) << c.what;
    }
  }
}

TEST_F(TreeViewFunctionsTest, PathsGivenAsZeroOrAsText) {
  // The starting tree has four nodes, two of them at the root: counting recursively gives 4, and
  // counting from 0 without descending gives 2.
  Add(u"A\tB");
  Add(u"A\tC");
  Add(u"D");
  struct CCase {
    const char* what;
    uint32_t number;
    std::vector<uint32_t> kinds;
    std::function<void(CArgs&)> fill;
    int32_t integer;
    int32_t error;
  };
  // Rows run in order on one tree and build on each other. Copying A\tB to 0 puts a B at the root;
  // the move takes that B under D, which is why D\tB is then a leaf. After D becomes E, the same
  // node is selected as E\tB. A row inserted or moved here can change the answers of those after
  // it.
  const CCase cases[] = {
      {"count the root recursively", 152, {}, [](CArgs&) {}, 4, 0},
      {"count with 0", 152, {0x08, 0x08}, [](CArgs& a) { a.Int(0).Int(1); }, 2, 0},
      {"count a node", 152, {0x83}, [](CArgs& a) { a.Text(u"A"); }, 2, 0},
      {"count a missing node", 152, {0x83}, [](CArgs& a) { a.Text(u"Q"); }, -1, 0},
      {"count with 1 in place of a path", 152, {0x08}, [](CArgs& a) { a.Int(1); }, -1, errors::kErrPathMustBeText},
      {"copy to 0", 142, {0x83, 0x08}, [](CArgs& a) { a.Text(u"A\tB"); a.Int(0); }, 1, 0},
      {"copy to 2", 142, {0x83, 0x08}, [](CArgs& a) { a.Text(u"D"); a.Int(2); }, 0, errors::kErrPathMustBeText},
      {"copy into itself", 142, {0x83, 0x83}, [](CArgs& a) { a.Text(u"A"); a.Text(u"A\tC"); }, 0,
       errors::kErrBranchSwapWithOwn},
      {"move under D", 143, {0x83, 0x83}, [](CArgs& a) { a.Text(u"B"); a.Text(u"D"); }, 1, 0},
      {"node kind of a parent", 158, {0x83}, [](CArgs& a) { a.Text(u"A"); }, 13, 0},
      {"node kind of a leaf", 158, {0x83}, [](CArgs& a) { a.Text(u"D\tB"); }, 14, 0},
      {"node kind of nothing", 158, {0x83}, [](CArgs& a) { a.Text(u"Q"); }, -1, 0},
      {"state of a collapsed node", 148, {0x83}, [](CArgs& a) { a.Text(u"A"); }, 2, 0},
      {"expand one", 144, {0x83}, [](CArgs& a) { a.Text(u"A\tC"); }, 1, 0},
      {"state once expanded", 148, {0x83}, [](CArgs& a) { a.Text(u"A\tC"); }, 1, 0},
      {"expand nothing", 144, {0x83}, [](CArgs& a) { a.Text(u""); }, 0, 0},
      {"collapse one", 146, {0x83}, [](CArgs& a) { a.Text(u"A"); }, 1, 0},
      {"sort descending", 159, {0x08, 0x08}, [](CArgs& a) { a.Int(0).Int(9); }, 1, 0},
      {"modify with 3 in place of the text", 151, {0x83, 0x08}, [](CArgs& a) { a.Text(u"D"); a.Int(3); }, 0,
       errors::kErrNewTextNotText},
      {"modify the text", 151, {0x83, 0x83}, [](CArgs& a) { a.Text(u"D"); a.Text(u"E"); }, 1, 0},
      {"insert before A", 149, {0x83, 0x83, 0x08, 0x08, 0x7A, 0x08},
       [](CArgs& a) { a.Text(u"A").Text(u"Z").Int(0).Int(0).Text(u"").Int(5); }, 1, 0},
      {"select by path", 161, {0x83}, [](CArgs& a) { a.Text(u"E\tB"); }, 1, 0},
      {"delete a node", 156, {0x83}, [](CArgs& a) { a.Text(u"A\tC"); }, 1, 0},
      {"delete a missing node", 155, {0x83}, [](CArgs& a) { a.Text(u"A\tC"); }, 0, 0},
  };
  for (const CCase& c : cases) {
    CArgs args;
    args.Element(Tree());
    c.fill(args);
    EXPECT_EQ(Run(c.number, c.kinds.empty() ? FormOf(c.number, {}) : FormOf(c.number, c.kinds), args).nInteger,
              c.integer)
        << c.what;
    // Rows expecting 0 follow rows that fail, so an error must not linger into the next successful
    // call.
    EXPECT_EQ(ErrorId(), c.error) << c.what;
  }
  // Sorted descending (D, A), D renamed E, Z inserted before A.
  std::vector<std::u16string> texts;
  for (const CTreeViewNode* child : Tree()->Nodes().Root().Children()) texts.push_back(child->Text());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"E", u"Z", u"A"}));
  // Copying, moving, inserting and deleting must all keep the collection's count equal to a full
  // walk from the root.
  EXPECT_EQ(Tree()->Nodes().Count(), Tree()->Nodes().Root().CountDescendants(true));
  // The selection followed the rename of D to E.
  CArgs selected;
  // Reads back the path set by the "select by path" row; the two deletions after it, one of which
  // finds nothing, must leave the selection alone.
  selected.Element(Tree());
  EXPECT_EQ(Text(Run(160, 1, selected)), "E\tB");
}

TEST_F(TreeViewFunctionsTest, TextsEnumerationAndSearches) {
  Add(u"A\tB", 0, u"vb");
  Add(u"A\tC");
  Add(u"D", 0, u"vd");
  CArgs text;
  // The path is written in lower case while the node is A\tB: the lookup ignores case, and the
  // answer keeps the node's own spelling.
  text.Element(Tree()).Text(u"a\tb");
  EXPECT_EQ(Text(Run(154, 1, text)), "B");
  // Enumeration: the first child, the next, then null; a number in place of a path.
  const struct {
    uint32_t form;
    std::function<void(CArgs&)> fill;
    const char* answer;
    int32_t error;
  } steps[] = {
      {1, [](CArgs& a) { a.Text(u"A").Int(4096); }, "B", 0},
      {1, [](CArgs& a) { a.Text(u"A").Int(4); }, "C", 0},
      {1, [](CArgs& a) { a.Text(u"A").Int(4); }, "<null>", 0},
      {2, [](CArgs& a) { a.Int(0).Int(4096); }, "A", 0},
      {2, [](CArgs& a) { a.Int(1).Int(4); }, "<null>", errors::kErrPathMustBeText},
      {1, [](CArgs& a) { a.Text(u"A").Int(4); }, "D", errors::kErrBranchGone},
  };
  // The position survives between calls. Code 4096 starts on a branch and 4 continues it. After
  // the start at the root answers A, the refused number does not disturb the position, so the last
  // step, though it names A, continues at the root with D and reports kErrBranchGone.
  for (const auto& step : steps) {
    CArgs args;
    args.Element(Tree());
    step.fill(args);
    EXPECT_EQ(Text(Run(153, step.form, args)), step.answer);
    EXPECT_EQ(ErrorId(), step.error);
  }
  // Searches by hidden value with each code.
  const struct {
    const char16_t* value;
    int32_t code;
    const char* found;
    int32_t error;
  } searches[] = {
      {u"vb", 27, "A\tB\x1bIvb\x1bI", 0},  {u"vb", 14, "A\tB\x1bIvb\x1bI", 0},
      {u"vb", 25, "<null>", 0},               {u"vd", 25, "D\x1bIvd\x1bI", 0},
      {u"vd", 13, "<null>", 0},               {u"vb", 99, "<null>", errors::kErrUnknownSearchMode},
  };
  for (const auto& s : searches) {
    CArgs args;
    args.Element(Tree()).Text(s.value).Text(u"").Int(s.code);
    EXPECT_EQ(Text(Run(175, 3, args)), s.found) << s.code;
    EXPECT_EQ(ErrorId(), s.error) << s.code;
  }
  CArgs missing;
  // An unknown starting path is an error here, whereas function 152 answers -1 for one without
  // setting any error.
  missing.Element(Tree()).Text(u"vb").Text(u"Q");
  EXPECT_EQ(Text(Run(175, 2, missing)), "<null>");
  EXPECT_EQ(ErrorId(), errors::kErrPathMustBeText);
  CArgs all;
  all.Element(Tree());
  EXPECT_EQ(Run(157, 1, all).nInteger, 1);
  EXPECT_EQ(Tree()->Nodes().Count(), 0);
}

// Function 150 hands each node to a procedure through the host until it answers false.
TEST_F(TreeViewFunctionsTest, ExportHandsTheNodesToAProcedure) {
  Add(u"A\tB", 0, u"h");
  Add(u"A\tC");
  Add(u"D");
  standin::HostExecutionClient exec(testing::StandInHost().Handle());
  ASSERT_TRUE(exec.IsLoaded());
  int procedure = 0;
  // The log may already hold pushes from earlier calls, so only the entries past this size are
  // examined.
  const size_t pushedBefore = Calls("Exec.PushArgument").size();
  CArgs args;
  args.Element(Tree()).Int(0).Object(&procedure).Int(7).Int(1);
  EXPECT_EQ(Run(150, 6, args).nInteger, 4);
  const auto pushed = Calls("Exec.PushArgument");
  // Five arguments for each of four nodes: the tree's name, the parent path, the node's text, its
  // level and the caller's value 7.
  ASSERT_EQ(pushed.size() - pushedBefore, 20u);
  std::vector<std::string> parents, texts;
  std::vector<intptr_t> levels;
  for (size_t i = pushedBefore; i < pushed.size(); i += 5) {
    EXPECT_STREQ(pushed[i].szText, "ARBRE");
    parents.push_back(pushed[i + 1].szText);
    texts.push_back(pushed[i + 2].szText);
    levels.push_back(pushed[i + 3].anArgs[1]);
    EXPECT_EQ(pushed[i + 4].anArgs[1], 7);
  }
  // Parent paths end with a tab so that a node's text can be appended directly; nodes at the root
  // get an empty one.
  EXPECT_EQ(parents, (std::vector<std::string>{"", "A\t", "A\t", ""}));
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B\x1bIh\x1bI", "C", "D"}));
  EXPECT_EQ(levels, (std::vector<intptr_t>{1, 2, 2, 1}));
  // The second call answers false: the walk stops there, that node counted.
  exec.SetAnswer("CallProcedure.Count", 0);
  exec.SetAnswer("CallProcedure.ZeroAt", 2);
  CArgs stopped;
  stopped.Element(Tree()).Text(u"").Object(&procedure);
  EXPECT_EQ(Run(150, 1, stopped).nInteger, 2);
  // Removes the stop, so that later procedure calls are not cut short by this setting.
  exec.SetAnswer("CallProcedure.ZeroAt", 0);
}

}  // namespace tree_view_functions_test
}  // namespace qz::test
