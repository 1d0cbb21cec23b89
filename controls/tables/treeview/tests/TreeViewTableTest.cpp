#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/core/ByteBuffer.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace tree_view_table_test {

class CTree final : public CTreeViewTableControl {
 public:
  CTree() : CTreeViewTableControl(nullptr) { SetName(u"TVT"); }
  std::vector<int64_t> expandEvents;

 protected:
  int32_t RunTableEvent(CElement* element, int32_t event, CXError* error) override {
    (void)element;
    (void)error;
    if (event == 159) expandEvents.push_back(GetDisplayEventRow());
    return 1;
  }
};

using TreePtr = std::unique_ptr<CTree, void (*)(CElement*)>;

TreePtr MakeTree() {
  TreePtr tree(new CTree(), [](CElement* e) { e->Release(); });
  EXPECT_EQ(tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
  EXPECT_EQ(tree->AddColumn(u"CODE", kTypeEdit, -1, false), 1);
  return tree;
}

// The tree-column texts of the rows, in row order.
std::string Texts(CTree& tree) {
  std::string out;
  for (int64_t r = 0; r < tree.GetRowCount(); ++r) {
    const CValue* value = tree.GetCellValuePtr(0, r);
    out += (r ? " " : "") + (value ? TableAsText(*value) : std::string("?"));
  }
  return out;
}

// A (B (E), C), D
void Fill(CTree& tree) {
  ASSERT_EQ(tree.AddChildRowFromText(u"A\t1", -1), 0);
  ASSERT_EQ(tree.AddChildRowFromText(u"B\t2", 0), 1);
  ASSERT_EQ(tree.AddChildRowFromText(u"C\t3", 0), 2);
  ASSERT_EQ(tree.AddChildRowFromText(u"D\t4", -1), 3);
  ASSERT_EQ(tree.AddChildRowFromText(u"E\t5", 1), 2);
}

int32_t TreeErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

}  // namespace tree_view_table_test

TEST(TreeViewTableRows, ChildRowsLandInDepthFirstOrder) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  EXPECT_EQ(Texts(*tree), "A B E C D");
  struct Case {
    int64_t row;
    int64_t parent;
    int32_t level;
    int32_t kind;
    int64_t children;
  };
  const Case cases[] = {{0, -2, 0, 13, 2}, {1, 0, 1, 13, 1}, {2, 1, 2, 14, 0}, {3, 0, 1, 14, 0},
                        {4, -2, 0, 14, 0}, {5, -1, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(tree->GetParentRow(c.row), c.parent);
    EXPECT_EQ(tree->GetLevel(c.row), c.level);
    EXPECT_EQ(tree->GetRowKind(c.row), c.kind);
    EXPECT_EQ(tree->GetChildCount(c.row), c.children);
  }
  // The reserved rows pass the row check and answer no node, like other absent rows.
  EXPECT_EQ(tree->GetRowNode(0x7FFF0002), nullptr);
  EXPECT_EQ(tree->GetExpandState(0x7FFF0002), -1);
  // Child index 0 puts the new row right after its parent.
  std::vector<CValue> values{TableText("F")};
  EXPECT_EQ(tree->InsertChildRow(values, 4, 0, 5), 5);
  EXPECT_EQ(Texts(*tree), "A B E C D F");
  EXPECT_EQ(tree->GetTopLevelCount(), 2);
  EXPECT_EQ(tree->GetTopLevelRow(1), 4);
  // A row inserted by position only goes in front of a top-level row.
  EXPECT_EQ(TreeErrorOf([&] { tree->InsertRowFromText(u"X", 1, 0); }), 310178);
  EXPECT_EQ(Texts(*tree), "A B E C D F");
  EXPECT_EQ(tree->InsertRowFromText(u"Y", 4, 0), 4);
  EXPECT_EQ(Texts(*tree), "A B E C Y D F");
  EXPECT_EQ(tree->GetParentRow(4), -2);
  EXPECT_EQ(tree->GetParentRow(6), 5);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

TEST(TreeViewTableRows, DeletingANodeTakesItsSubtreeLastFirst) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  ASSERT_EQ(tree->AddChildRowFromText(u"R", -1), 0);
  ASSERT_EQ(tree->AddChildRowFromText(u"A", 0), 1);
  for (const char16_t* child : {u"A1", u"A2", u"A3"}) ASSERT_GE(tree->AddChildRowFromText(child, 1), 0);
  ASSERT_EQ(tree->AddChildRowFromText(u"S", 0), 5);
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 5);
  CXError error;
  EXPECT_TRUE(tree->DeleteRow(1, 0, &error));
  EXPECT_EQ(Texts(*tree), "R S");
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 1);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  // A move under its own descendant is refused and changes nothing.
  ASSERT_EQ(tree->AddChildRowFromText(u"T", 1), 2);
  EXPECT_EQ(TreeErrorOf([&] { tree->MoveSubtree(1, 2, true); }), 310099);
  EXPECT_EQ(TreeErrorOf([&] { tree->SwapSubtrees(0, 7); }), 310182);
  EXPECT_EQ(Texts(*tree), "R S T");
  EXPECT_EQ(tree->MoveSubtree(1, -1, false), 1);
  EXPECT_EQ(tree->GetParentRow(1), -2);
}

TEST(TreeViewTableRows, SortingKeepsEachChildWithItsBlock) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  const int32_t columns[] = {0};
  const int32_t directions[] = {kSortDescending};
  ASSERT_TRUE(tree->SortRows(columns, directions, 1, 0, -1, -1));
  EXPECT_EQ(Texts(*tree), "D A C B E");
  EXPECT_EQ(tree->GetParentRow(4), 3);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

TEST(TreeViewTableRows, ExpandCollapseAndTheFirstDisplayedRow) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  // Collapsing a node whose subtree holds the first displayed row moves it to the node.
  tree->SetFirstDisplayedRow(2);
  EXPECT_TRUE(tree->Collapse(1));
  EXPECT_EQ(tree->GetFirstDisplayedRow(), 1);
  EXPECT_EQ(tree->GetExpandState(1), 2);
  EXPECT_EQ(tree->NextVisibleRow(1, 0), 3);
  EXPECT_EQ(tree->PreviousVisibleRow(3, 0), 1);
  EXPECT_EQ(tree->RowToDisplayIndex(3), 2);
  EXPECT_TRUE(tree->IsRowHiddenByGroups(2));
  // Expanding a deep node expands its collapsed ancestors.
  EXPECT_TRUE(tree->Collapse(0));
  EXPECT_TRUE(tree->Expand(1));
  EXPECT_EQ(tree->GetExpandState(0), 1);
  // The toggle runs the expand event with the row as the event row.
  CXError error;
  EXPECT_TRUE(tree->Toggle(0, true, &error));
  EXPECT_EQ(tree->expandEvents, std::vector<int64_t>{0});
  EXPECT_EQ(tree->GetExpandState(0), 2);
  // The row element's properties.
  CValue value;
  tree->GetRowProperty(0, 72, value);
  EXPECT_EQ(TableAsText(value), "1");
  tree->SetRowProperty(0, 72, TableText("0"));
  EXPECT_EQ(tree->GetExpandState(0), 1);
  tree->GetRowProperty(0, 99, value);
  EXPECT_EQ(TableAsText(value), "3");
  tree->SetRowProperty(2, 87, TableText("leaf.png"));
  tree->GetRowProperty(2, 87, value);
  EXPECT_EQ(TableAsText(value), "leaf.png");
  tree->GetRowProperty(9, 99, value);
  EXPECT_EQ(TableAsText(value), "0");
}

TEST(TreeViewTableRows, PathsSeeksAndSearchesUnderAParent) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  struct PathCase {
    const char16_t* path;
    int64_t parent;
    int64_t row;
  };
  const PathCase paths[] = {{u"A", -1, 0},         {u"A\tB", -1, 1},   {u"A\tB\tE", -1, 2}, {u"A\tX", -1, -1},
                            {u"a\tb", -1, 1},      {u"B", -1, -1},     {u"B", 0, 1},        {u"D", -1, 4},
                            {u"E", 1, 2},          {u"", -1, -1}};
  for (const PathCase& c : paths) {
    EXPECT_EQ(tree->FindRowByPath(c.path, c.parent), c.row) << platform::Utf16ToUtf8(c.path);
  }
  EXPECT_EQ(tree->GetRowPath(2), u"A\tB\tE");
  // A text seek: any depth with -2, the top level with -1, a parent's children else.
  EXPECT_EQ(tree->SeekUnderParent(TableText("E"), 0, 0, 0, -2), 2);
  EXPECT_EQ(tree->SeekUnderParent(TableText("E"), 0, 0, 0, -1), -1);
  EXPECT_EQ(tree->SeekUnderParent(TableText("c"), 0, 0, 0, 0), 3);
  EXPECT_EQ(tree->SeekUnderParent(TableText("E"), 0, 0x400, 0, -1), 2);
  EXPECT_EQ(tree->SeekUnderParent(TableText("E"), 5, 0, 0, -2), -1);
  CXError error;
  EXPECT_EQ(tree->SearchColumn(TableText("B"), 0, 0, 0, &error), -1);
  EXPECT_EQ(tree->SearchColumn(TableText("D"), 0, 0, 0, &error), 4);
  EXPECT_EQ(tree->FindChildByText(u"C", 0, 1, 0), 3);
  EXPECT_EQ(tree->FindChildByText(u"C", 0, 9, 0), -1);
}

TEST(TreeViewTableRows, ChildEnumerationCursors) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  EXPECT_EQ(tree->EnumerateChild(0, nullptr, 4096), 1);
  EXPECT_EQ(tree->EnumerateChild(0, nullptr, 4), 3);
  EXPECT_EQ(tree->EnumerateChild(0, nullptr, 4), -1);
  // A parent without a cursor goes on from the last index stored for any parent (2):
  // its child 3, which the top level does not have.
  EXPECT_EQ(tree->EnumerateChild(-1, nullptr, 4), -1);
  EXPECT_EQ(tree->EnumerateChild(-1, nullptr, 4096), 0);
  EXPECT_EQ(tree->EnumerateChild(-1, nullptr, 4), 4);
  EXPECT_EQ(tree->EnumerateChild(0, u"A", 4096), 1);
  EXPECT_EQ(TreeErrorOf([&] { tree->EnumerateChild(0, nullptr, 5); }), 310042);
  EXPECT_EQ(TreeErrorOf([&] { tree->EnumerateChild(0, u"Z", 4096); }), 310179);
  // The enumeration visits every node depth first with its path; false stops it.
  std::vector<std::u16string> seen;
  EXPECT_EQ(tree->EnumerateSubtree(-1, 0,
                                   [&](int64_t, const std::u16string& path, const std::u16string&, int32_t depth) {
                                     seen.push_back(path + u"@" + char16_t(u'0' + depth));
                                     return true;
                                   }),
            5);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"A@0", u"A\tB@1", u"A\tB\tE@2", u"A\tC@1", u"D@0"}));
  EXPECT_EQ(tree->EnumerateSubtree(-1, 0, [](int64_t, const auto&, const auto&, int32_t) { return false; }), 1);
}

TEST(TreeViewTableRows, ImagesLevelsAndBrowserOptions) {
  using namespace tree_view_table_test;
  CTreeImageList list;
  list.sDefault = u"def.png";
  list.SetPerLevel(u"l0.png\r\n\r\nl2.png");
  struct Case {
    int32_t level;
    const char16_t* image;
  };
  for (const Case& c : {Case{0, u"l0.png"}, Case{1, u"def.png"}, Case{2, u"l2.png"}, Case{3, u"def.png"},
                        Case{-1, u"def.png"}}) {
    EXPECT_EQ(list.ForLevel(c.level), c.image) << c.level;
  }
  struct PlusMinusCase {
    CTreePlusMinus block;
    const char16_t* text;
  };
  for (const PlusMinusCase& c : {PlusMinusCase{{}, u";0;1;9;10"}, PlusMinusCase{{u"pm.gif", 3, 4, 5}, u"pm.gif;3;1;4;5"}}) {
    EXPECT_EQ(c.block.ToText(), c.text);
  }
  TreePtr tree = MakeTree();
  tree->CollapsedImages().SetPerLevel(u"top+\r\nsecond+");
  tree->SetProperty87(TableText("plus.png"));
  CValue null;
  null.Data().m_wType |= kValueNullBit;
  tree->SetProperty88(null);
  CValue value;
  tree->GetProperty88(value);
  EXPECT_EQ(TableAsText(value), "");
  const auto options = tree->GetBrowserOptions();
  std::vector<std::string> names;
  for (const auto& [name, text] : options) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"COLHIERARCHIQUE", "IMAGEENROULE", "IMAGEPLUSMOINS"}));
  // New nodes take their level's images: top-level rows and their children level 0.
  Fill(*tree);
  EXPECT_EQ(tree->GetRowNode(0)->m_sCollapsedImage, u"top+");
  EXPECT_EQ(tree->GetRowNode(1)->m_sCollapsedImage, u"top+");
  EXPECT_EQ(tree->GetRowNode(2)->m_sCollapsedImage, u"second+");
  EXPECT_EQ(tree->GetRowNode(2)->m_sExpandedImage, u"NULL");
  // New nodes collapsed (property 72).
  CValue on;
  static_cast<void>(on.SetInt(1));
  tree->SetProperty72(on);
  tree->GetProperty72(value);
  EXPECT_EQ(TableAsText(value), "1");
  ASSERT_EQ(tree->AddChildRowFromText(u"G", 4), 5);
  EXPECT_EQ(tree->GetExpandState(5), 2);
}

TEST(TreeViewTableRows, LevelDescriptions) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  tree->SetProperty22(TableText("CLIENT;ID;:PARENT\tCOMMANDE;NUM;CLIENT.ID;X;Y"));
  EXPECT_FALSE(tree->IsSingleDescription());
  EXPECT_EQ(tree->GetHighestLevel(), 1);
  CTreeLevel level;
  ASSERT_TRUE(tree->ParseLevel(0, level));
  EXPECT_EQ(level.sSource, u"CLIENT");
  EXPECT_EQ(level.sItems[1], u"CLIENT:PARENT");
  ASSERT_TRUE(tree->ParseLevel(1, level));
  EXPECT_EQ(level.sItems[3], u"Y");
  EXPECT_FALSE(tree->ParseLevel(2, level));
  EXPECT_EQ(tree->GetRowSourceName(-1), u"CLIENT");
  tree->SetProperty22(TableText("@NOEUD;ID;PARENT"));
  EXPECT_TRUE(tree->IsSingleDescription());
  EXPECT_EQ(tree->GetHighestLevel(), 1000);
  ASSERT_TRUE(tree->ParseLevel(7, level));
  EXPECT_EQ(level.sSource, u"NOEUD");
  tree->SetProperty22(TableText("SEUL;ID"));
  EXPECT_FALSE(tree->ParseLevel(0, level));
}

TEST(TreeViewTableRows, ColumnsOfATreeAreCellOrLinkedColumns) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  ASSERT_EQ(tree->AddColumn(u"CEL", kTypeCell, -1, false), 2);
  EXPECT_NE(dynamic_cast<CCellTableColumn*>(tree->GetTableColumn(2)), nullptr);
  // The other kinds make linked columns: the tree's cell references are theirs.
  EXPECT_EQ(tree->GetTableColumn(0)->GetTypeCode(), 68);
  EXPECT_EQ(tree->GetTableColumn(0)->GetCellKind(), kTypeEdit);
  EXPECT_FALSE(tree->GetTableColumn(0)->IsSortable());
  EXPECT_FALSE(tree->GetTableColumn(0)->IsSearchable());
  EXPECT_TRUE(tree->SetTreeColumn(1));
  EXPECT_FALSE(tree->SetTreeColumn(3));
  EXPECT_EQ(tree->GetTreeColumn(), 1);
}

TEST(TreeViewTableRows, TheTreeBlockRoundTripsAndRefusesOtherVersions) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  ASSERT_TRUE(tree->SetTreeColumn(1));
  tree->SetProperty87(TableText("moins é.png"));
  tree->CollapsedImages().SetPerLevel(u"a\r\nb");
  tree->ExpandedImages().SetPerLevel(u"c");
  CSerialStream stream;
  tree->SaveState(stream, CSerialOptions{});
  const Bytes saved = Data(stream);
  // The tree block ends the bytes: version, length, column, four tagged texts.
  const auto findBlock = [&] {
    const Bytes version = Le32(kTreeViewVersion);
    for (size_t i = saved.size() - 8; i > 0; --i) {
      if (std::equal(version.begin(), version.end(), saved.begin() + std::ptrdiff_t(i))) return i;
    }
    return size_t(0);
  };
  const size_t block = findBlock();
  ASSERT_GT(block, 0u);
  TreePtr loaded = MakeTree();
  CSerialStream in;
  Load(in, saved);
  static_cast<void>(in.ReadDwordValue());  // the type code, as the child list reads it
  loaded->LoadState(in, CSerialOptions{});
  EXPECT_EQ(in.GetPosition(), saved.size());
  EXPECT_EQ(loaded->GetTreeColumn(), 1);
  EXPECT_EQ(loaded->CollapsedImages().sDefault, u"moins é.png");
  EXPECT_EQ(loaded->CollapsedImages().ForLevel(1), u"b");
  EXPECT_EQ(loaded->ExpandedImages().sPerLevel, u"c");
  struct Case {
    uint32_t version;
    int32_t error;
  };
  for (const Case& c : {Case{18099, 310014}, Case{18200, 310084}, Case{18100, 0}, Case{18199, 0}}) {
    Bytes changed = saved;
    const Bytes word = Le32(c.version);
    std::copy(word.begin(), word.end(), changed.begin() + std::ptrdiff_t(block));
    TreePtr other = MakeTree();
    Load(in, changed);
    static_cast<void>(in.ReadDwordValue());
    EXPECT_EQ(ErrorOf([&] { other->LoadState(in, CSerialOptions{}); }), c.error) << c.version;
    if (c.version == 18100) {
      // The oldest block holds only the tree column.
      EXPECT_EQ(other->GetTreeColumn(), 1);
      EXPECT_EQ(other->CollapsedImages().sDefault, u"");
    }
  }
  // A block cut short is refused.
  Bytes cut(saved.begin(), saved.end() - 3);
  TreePtr other = MakeTree();
  Load(in, cut);
  static_cast<void>(in.ReadDwordValue());
  EXPECT_EQ(ErrorOf([&] { other->LoadState(in, CSerialOptions{}); }), 310011);
}

}  // namespace qz::test

namespace qz::test {

// What the row source reads the levels through: names per level, nodes added under
// their parents.
TEST(TreeViewTableRows, TheLinkDescriptionAddsNodesUnderTheirParents) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  tree->SetProperty22(TableText("CLIENT;NOM;ID;REF;X\tCOMMANDE;NUM;LIB;CLIENT;Y"));
  ITreeLinkDescription& link = *tree->GetLinkDescription();
  EXPECT_FALSE(link.IsRecursive());
  EXPECT_EQ(link.GetLevelCount(), 1);
  std::u16string file;
  std::u16string display;
  std::u16string parent;
  EXPECT_EQ(link.GetLevelNames(1, &file, nullptr, &display, nullptr, &parent), 1);
  EXPECT_EQ(file, u"COMMANDE");
  EXPECT_EQ(display, u"LIB");
  EXPECT_EQ(parent, u"Y");
  EXPECT_EQ(link.GetLevelNames(2, &file, nullptr, nullptr, nullptr, nullptr), 0);
  CValue a[] = {TableText("A")};
  CValue b[] = {TableText("B")};
  CValue c[] = {TableText("C")};
  EXPECT_EQ(link.AddNode(-1, a, 1, 7, nullptr), 0);
  EXPECT_EQ(link.AddNode(-1, c, 1, -1, nullptr), 1);
  EXPECT_EQ(link.AddNode(0, b, 1, -1, nullptr), 1);
  EXPECT_EQ(Texts(*tree), "A B C");
  EXPECT_EQ(tree->GetParentRow(1), 0);
  EXPECT_EQ(tree->GetRowEntry(0)->nPosition, 7);
  EXPECT_EQ(link.AddNode(9, b, 1, -1, nullptr), -1);
  EXPECT_TRUE(link.HasTreeColumn());
}

}  // namespace qz::test

namespace qz::test {

// The table's own deletion of a parent row (not the tree's) keeps the tree sound: the
// children move up in place.
TEST(TreeViewTableRows, TheTablesOwnDeletionLiftsTheChildren) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  CXError error;
  ASSERT_TRUE(tree->CTableControl::DeleteRow(1, 0, &error));
  EXPECT_EQ(Texts(*tree), "A E C D");
  EXPECT_EQ(tree->GetParentRow(1), 0);
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 2);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  tree->DeleteAllRows();
  EXPECT_EQ(tree->Tree().Size(), 0);
}

}  // namespace qz::test

namespace qz::test {

TEST(TreeViewTableFilters, AShownRowBringsItsAncestorsAndTheTreeSurvivesTheFilter) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);  // A (B (E), C), D
  ASSERT_TRUE(tree->SetColumnFilter(0, u"E"));
  EXPECT_EQ(Texts(*tree), "A B E");
  EXPECT_EQ(tree->GetParentRow(2), 1);
  EXPECT_EQ(tree->GetLevel(2), 2);
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 2);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  // Collapsing under the filter hides the shown subtree and is remembered.
  EXPECT_TRUE(tree->Collapse(1));
  EXPECT_EQ(tree->NextVisibleRow(1, 0), -1);
  EXPECT_EQ(tree->RowToDisplayIndex(2), 2);
  ASSERT_TRUE(tree->SetColumnFilter(0, u"C"));
  EXPECT_EQ(Texts(*tree), "A C");
  EXPECT_EQ(tree->GetParentRow(1), 0);
  ASSERT_TRUE(tree->RemoveColumnFilter(0));
  EXPECT_EQ(Texts(*tree), "A B E C D");
  EXPECT_EQ(tree->GetExpandState(1), 2);
  EXPECT_EQ(tree->GetParentRow(2), 1);
  EXPECT_EQ(tree->GetParentRow(3), 0);
  EXPECT_EQ(tree->GetParentRow(4), -2);
  EXPECT_EQ(tree->NextVisibleRow(1, 0), 3);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  // A filter no row passes shows nothing, and gives every row back afterwards.
  ASSERT_TRUE(tree->SetColumnFilter(0, u"Z"));
  EXPECT_EQ(tree->GetRowCount(), 0);
  EXPECT_EQ(tree->Tree().Size(), 0);
  ASSERT_TRUE(tree->RemoveColumnFilter(0));
  EXPECT_EQ(Texts(*tree), "A B E C D");
}

TEST(TreeViewTableFilters, RowsAddedMovedAndDeletedUnderAFilterKeepTheirPlaces) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  ASSERT_TRUE(tree->SetColumnFilter(0, u"E"));  // A B E shown
  // Added under the filter: last child, then first child of A.
  EXPECT_EQ(tree->AddChildRowFromText(u"F", 0), 3);
  std::vector<CValue> values{TableText("X")};
  EXPECT_EQ(tree->InsertChildRow(values, 0, 0, 5), 1);
  EXPECT_EQ(Texts(*tree), "A X B E F");
  ASSERT_TRUE(tree->RemoveColumnFilter(0));
  // The hidden C keeps following B, the sibling it followed.
  EXPECT_EQ(Texts(*tree), "A X B E C F D");
  EXPECT_EQ(tree->GetParentRow(1), 0);
  EXPECT_EQ(tree->GetParentRow(5), 0);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");

  // Moved under the filter: E becomes the last top-level row, after the hidden D.
  ASSERT_TRUE(tree->SetColumnFilter(0, u"E"));
  EXPECT_EQ(Texts(*tree), "A B E");
  EXPECT_EQ(tree->MoveSubtree(2, -1, false), 2);
  EXPECT_EQ(tree->GetParentRow(2), -2);
  ASSERT_TRUE(tree->RemoveColumnFilter(0));
  EXPECT_EQ(Texts(*tree), "A X B C F D E");
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");

  // Deleted under the filter: C goes, and its hidden child G with it.
  std::vector<CValue> child{TableText("G")};
  ASSERT_EQ(tree->InsertChildRow(child, 3, -1, 5), 4);  // G under C
  ASSERT_TRUE(tree->SetColumnFilter(0, u"C"));
  EXPECT_EQ(Texts(*tree), "A C");
  CXError error;
  EXPECT_TRUE(tree->DeleteRow(1, 0, &error));
  EXPECT_EQ(Texts(*tree), "A");
  ASSERT_TRUE(tree->RemoveColumnFilter(0));
  EXPECT_EQ(Texts(*tree), "A X B F D E");
  EXPECT_EQ(tree->GetRowNode(0)->DescendantCount(), 3);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

TEST(TreeViewTableStyle, ThePlusMinusBlockTravelsWithTheStyleAndTableDescriptions) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  // Without a style record the defaults answer; setting the block makes the record.
  EXPECT_EQ(tree->GetPlusMinus().ToText(), u";0;1;9;10");
  tree->SetPlusMinus(CTreePlusMinus{u"pm.gif", 3, 4, 5});
  auto* style = dynamic_cast<CTreeViewTableStyleRecord*>(tree->GetStyleRecord());
  ASSERT_NE(style, nullptr);
  style->SetWord(3, 7);
  CSerialStream stream;
  tree->SaveState(stream, CSerialOptions{});
  TreePtr loaded = MakeTree();
  loaded->CreateStyleSet();
  CSerialStream in;
  Load(in, Data(stream));
  static_cast<void>(in.ReadDwordValue());
  loaded->LoadState(in, CSerialOptions{});
  EXPECT_EQ(loaded->GetPlusMinus().ToText(), u"pm.gif;3;1;4;5");

  // As a table description: type code 9, a table style a plain table reads.
  CByteBuffer description;
  tree->SaveTableDescription(description);
  ASSERT_GE(description.GetSize(), 4);
  EXPECT_EQ(description.GetData()[0], kTypeTable);
  EXPECT_EQ(tree->GetStyleRecord(), style);  // the tree's own record is back
  TablePtr table = MakeTable({});
  table->CreateStyleSet();
  table->LoadFromBufferAs(description, kTypeTable, nullptr);
  EXPECT_EQ(table->GetColumnCount(), 2);
  auto* tableStyle = dynamic_cast<CTableStyleRecord*>(table->GetStyleRecord());
  ASSERT_NE(tableStyle, nullptr);
  EXPECT_EQ(tableStyle->GetWord(3), 7);
  // Read back by a tree: the table part of the style comes in, the tree's block stays.
  TreePtr other(new CTree(), [](CElement* e) { e->Release(); });
  other->SetPlusMinus(CTreePlusMinus{u"own.gif"});
  other->LoadTableDescription(description, nullptr);
  EXPECT_EQ(other->GetColumnCount(), 2);
  auto* otherStyle = dynamic_cast<CTreeViewTableStyleRecord*>(other->GetStyleRecord());
  ASSERT_NE(otherStyle, nullptr);
  EXPECT_EQ(otherStyle->GetWord(3), 7);
  EXPECT_EQ(other->GetPlusMinus().sImage, u"own.gif");
  // A tree's own saved state is not a table description.
  CByteBuffer own;
  tree->SaveToBuffer(own);
  EXPECT_EQ(ErrorOf([&] { other->LoadTableDescription(own, nullptr); }), errors::kErrSavedTypeMismatch);
  EXPECT_EQ(other->GetStyleRecord(), otherStyle);
}

}  // namespace qz::test

namespace qz::test {

TEST(TreeViewTableStyle, PreOutputReducesEveryImageToItsResourcePath) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  tree->SetPlusMinus(CTreePlusMinus{u"C:\\site\\img\\pm.gif"});
  tree->SetProperty87(TableText("C:\\site\\img\\plus.png"));
  tree->CollapsedImages().SetPerLevel(u"C:\\a\\l0.png\r\n\r\nrel/l2.png");
  tree->ExpandedImages().SetPerLevel(u"D:\\b\\open.png");
  tree->PrepareOutput(0);
  // Without a page that knows the web folder an absolute path keeps its file name;
  // relative paths and empty lines stay.
  EXPECT_EQ(tree->GetPlusMinus().sImage, u"pm.gif");
  EXPECT_EQ(tree->CollapsedImages().sDefault, u"plus.png");
  EXPECT_EQ(tree->CollapsedImages().sPerLevel, u"l0.png\r\n\r\nrel/l2.png");
  EXPECT_EQ(tree->ExpandedImages().ForLevel(0), u"open.png");
}

TEST(TreeViewTableStyle, RowIndexReachesSavedColumnsAndTheBindingIsNotTheTrees) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  CElementRef row(tree->MakeTableObject(3));
  ASSERT_NE(row.Get(), nullptr);
  for (int32_t index : {0, 3, -1}) {
    CXError error;
    EXPECT_EQ(row->GetItemByIndex(index, &error), nullptr);
    EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing) << index;
    EXPECT_NE(std::u16string(error.GetMessage()).find(u"TVT[3]"), std::u16string::npos);
  }
  CXError error;
  CElementFacade* cell = row->GetItemByIndex(2, &error);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetElement().GetTypeCode(), 67);
  // The cell reaches the row's node: its property 72 says expanded, so false collapses.
  CValue on;
  on.SetBoolean(0);
  cell->GetElement().SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(tree->GetExpandState(2), 2);  // E has no children: it only loses its bit
  cell->Release();
  CElementRef parentRow(tree->MakeTableObject(1));
  CElementFacade* parentCell = parentRow->GetItemByIndex(1, &error);
  ASSERT_NE(parentCell, nullptr);
  parentCell->GetElement().SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(tree->GetExpandState(0), 2);
  parentCell->Release();
  EXPECT_THROW(tree->SetProperty20(TableText("FILE.ITEM")), CXPropNomImplemente);
  CValue value;
  EXPECT_THROW(tree->GetProperty20(value), CXPropNomImplemente);
}

}  // namespace qz::test

namespace qz::test {

TEST(TreeViewTableStyle, TheFootprintCountsImagesAndNodes) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  const uint32_t empty = tree->GetMemoryFootprint(0);
  tree->SetProperty87(TableText("abc"));
  EXPECT_EQ(tree->GetMemoryFootprint(0), empty + 6);
  // A row adds the list's and table's share, its node and its node's two images.
  TablePtr table = MakeTable({u"NOM", u"CODE"});
  const uint32_t tableEmpty = table->GetMemoryFootprint(0);
  ASSERT_EQ(table->AddRowFromText(u"A\t1", 0), 0);
  const uint32_t tableRow = table->GetMemoryFootprint(0) - tableEmpty;
  const uint32_t before = tree->GetMemoryFootprint(0);
  ASSERT_EQ(tree->AddChildRowFromText(u"A\t1", -1), 0);
  EXPECT_EQ(tree->GetMemoryFootprint(0) - before, tableRow + sizeof(CTreeNode) + 2 * 4 + 2);
}

}  // namespace qz::test

namespace qz::test {

// Rows inserted every way the table and the tree insert them (under a parent at a
// child index, by position in front of a top-level row, appended, added by the row
// source under a parent), deleted, moved and exchanged at random: after each change
// the nodes keep the depth-first order and counts, there is a node per row, and each
// row's cells stay with the row its label names, under the parent recorded for it.
// The saved content holds the cells only: restored, the rows come back in bulk, each
// a top-level row with its node, the tree relinked.
TEST(TreeViewTableRows, RestoredContentRowsGetTopLevelNodes) {
  using namespace tree_view_table_test;
  TreePtr tree = MakeTree();
  Fill(*tree);
  ASSERT_TRUE(tree->SaveContent());
  ASSERT_TRUE(tree->RestoreContent());
  EXPECT_EQ(Texts(*tree), "A B E C D");
  EXPECT_EQ(tree->Tree().Size(), 5);
  EXPECT_EQ(tree->GetTopLevelCount(), 5);
  EXPECT_EQ(tree->GetParentRow(2), -2);
  EXPECT_EQ(tree->NextVisibleRow(3, 0), 4);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  ASSERT_EQ(tree->AddChildRowFromText(u"F", 1), 2);
  EXPECT_EQ(tree->GetParentRow(2), 1);
  EXPECT_EQ(tree->Tree().CheckInvariants(), "");
}

TEST(TreeViewTableRows, RandomInsertionsKeepNodesCountsAndCellsTogether) {
  using namespace tree_view_table_test;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TreePtr tree = MakeTree();
    ITreeLinkDescription& link = *tree->GetLinkDescription();
    std::map<std::string, std::string> parentOf;  // label -> parent label ("" top level)
    int label = 0;
    const auto labelOf = [&](int64_t row) {
      return row < 0 ? std::string() : TableAsText(*tree->GetCellValuePtr(0, row));
    };
    const auto pick = [&](int64_t count) { return int64_t(random() % uint32_t(count)); };
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE(step);
      const int64_t rows = tree->GetRowCount();
      const std::string name = "n" + std::to_string(label++);
      const std::u16string text(name.begin(), name.end());
      const int64_t row = rows ? pick(rows) : -1;
      switch (random() % 8) {
        case 0:
        case 1: {  // under a parent (or the top level), at a child index
          const int64_t parent = rows && random() % 4 ? row : -1;
          const int64_t children = parent < 0 ? tree->GetTopLevelCount() : tree->GetChildCount(parent);
          const int64_t n = int64_t(random() % uint32_t(children + 2)) - 1;
          std::vector<CValue> values{TableText(name.c_str())};
          ASSERT_GE(tree->InsertChildRow(values, parent, n, 5), 0);
          parentOf[name] = labelOf(parent);
          break;
        }
        case 2: {  // by position: in front of a top-level row only
          const int64_t at = rows ? pick(rows + 1) : 0;
          const bool top = at == rows || tree->GetParentRow(at) == -2;
          if (top) {
            ASSERT_EQ(tree->InsertRowFromText(text, at, 0), at);
            parentOf[name] = "";
          } else {
            EXPECT_EQ(TreeErrorOf([&] { tree->InsertRowFromText(text, at, 0); }), 310178);
          }
          break;
        }
        case 3:  // appended
          ASSERT_EQ(tree->AddRowFromText(text, 0), rows);
          parentOf[name] = "";
          break;
        case 4: {  // the row source's node under a parent
          CValue values[] = {TableText(name.c_str())};
          ASSERT_GE(link.AddNode(row, values, 1, -1, nullptr), 0);
          parentOf[name] = labelOf(row);
          break;
        }
        case 5:
          if (rows) {
            CXError error;
            ASSERT_TRUE(tree->DeleteRow(row, 0, &error));
          }
          break;
        case 6:
          if (rows) {
            const int64_t target = random() % 5 ? pick(rows) : -1;
            const bool asChild = random() % 2;
            const std::string moved = labelOf(row);
            const std::string targetLabel = labelOf(target);
            const std::string newParent =
                target < 0 ? "" : asChild ? targetLabel : labelOf(std::max<int64_t>(tree->GetParentRow(target), -1));
            if (TreeErrorOf([&] { tree->MoveSubtree(row, target, asChild); }) == 0 && target != row)
              parentOf[moved] = newParent;
          }
          break;
        default:
          if (rows) {
            const int64_t other = pick(rows);
            const std::string a = labelOf(row);
            const std::string b = labelOf(other);
            if (TreeErrorOf([&] { tree->SwapSubtrees(row, other); }) == 0) std::swap(parentOf[a], parentOf[b]);
          }
          break;
      }
      ASSERT_EQ(tree->Tree().CheckInvariants(), "");
      ASSERT_EQ(tree->Tree().Size(), tree->GetRowCount());
      for (int64_t r = 0; r < tree->GetRowCount(); ++r) {
        ASSERT_EQ(parentOf[labelOf(r)], labelOf(std::max<int64_t>(tree->GetParentRow(r), -1))) << "row " << r;
      }
    }
  }
}

}  // namespace qz::test
