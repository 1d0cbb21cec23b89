// The scheduler's display function and the node functions of tree-view tables.
#include "functions/SchedulerFunctions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/scheduler/SchedulerControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/PageEngine.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "functions/ListCallSupport.h"

namespace qz {
namespace scheduler_functions {

using list_args::Element;
using list_args::Int;
using list_args::Text;

// The most columns function 271 takes by name (arguments 3 to 16).
constexpr int32_t kTreeSortNamedColumns = 14;
// The two values handed to SetDisplayMode: 1 when the text is exactly -HER, 9 for other texts.
constexpr int32_t kSchedulerModeHours = 1;
constexpr int32_t kSchedulerModeDefault = 9;

// The static_cast is unchecked, so the type code test has to come first. A null element or another
// control type raises the element error here; callers just return their failure value and add no
// error of their own.
CTreeViewTableControl* TreeOf(const CListCall& list, CElement* element) {
  if (!element || element->GetTypeCode() != kTypeTreeViewTable) {
    list.Call().RaiseElementError(element, kMsgTreeViewTable);
    return nullptr;
  }
  return static_cast<CTreeViewTableControl*>(element);
}

// A row argument (1-based, -1 the current row) as a 0-based row; -1 for none.
int64_t RowArgument(CTreeViewTableControl& tree, int32_t row) {
  // The current row goes back as GetCurrentRow answers it, with no test that it holds a node. Of
  // the other values, 5 becomes 4, while 0 and -7 become -1, so a caller has to test for a
  // negative row before using the result.
  if (row == -1) return tree.GetCurrentRow();
  return row > 0 ? int64_t(row) - 1 : -1;
}

// A path's row from the top level; 310179 (-1) when none.
int64_t PathArgument(const CListCall& list, CTreeViewTableControl& tree, const char16_t* path) {
  // The -1 starts the search at the top level. AddByPath and FindValue, for which an empty path
  // means no parent, test for it before they call, because a path that finds nothing sets the
  // error here.
  const int64_t row = tree.FindRowByPath(path, -1);
  if (row < 0) list.SetError(errors::kErrNoRowForPath, NameOf(&tree));
  return row;
}

// The element of that name on the current page (null when none).
CElement* PageElementNamed(const std::u16string& name) {
  CPageEngine* engine = GetPageEngine();
  // Each step may have nothing to give: no engine, no current page or no page element ends in
  // null, which the two callers report as an unknown sort column.
  IEnginePage* page = engine ? engine->GetCurrentPage() : nullptr;
  CElement* element = page ? page->GetPageElement() : nullptr;
  return element ? element->FindElement(name.c_str(), nullptr, 0) : nullptr;
}

// ---- adding and inserting ----------------------------------------------------------------

// Adds (position < 0: last, or the sorted place) or inserts (position from 0) a node
// under the parent (-1: the top level) with the values from argument `first` (from 1).
int32_t AddNode(const CListCall& list, CTreeViewTableControl& tree, int64_t parent, int64_t position, int32_t first,
                bool insert) {
  std::vector<CValue> values;
  // The values are read before the tree is touched, so a value that cannot be read ends the call
  // with -1 and no node added.
  if (!list.ReadColumnValues(tree, first, values)) return -1;
  const int64_t row = insert ? tree.InsertChildRow(values, parent, position, 1) : tree.AddChildRow(values, parent);
  // The two operations answer failure differently: a refused insertion gives -1, a refused
  // addition 0, and the addition also sets an error when the table is file-bound. Scripts may tell
  // the cases apart, so keep both values.
  if (row < 0) {
    if (!insert && IsFileBound(tree)) list.SetError(errors::kErrNoRowAdded, NameOf(&tree));
    return insert ? -1 : 0;
  }
  RecordRowChange(&tree, row);
  // The new row goes back counted from 1: row 6 is answered as 7. The sum is made in 64 bits and
  // capped, so a very large row cannot wrap to a negative number that would read as a failure.
  return int32_t(std::min<int64_t>(row + 1, INT32_MAX));
}

// Handles functions 264 and 265 with the parent given as a row. For an addition, a parent of 0 or
// below leaves the node at the top level; for an insertion, -1 stands for the current row and the
// other values below 1 for the top level.
int32_t AddByRow(const CLanguageCall& call, void* const* arguments, bool insert) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  const int32_t given = Int(arguments, 1);
  int64_t parent = -1;
  int64_t position = -1;
  if (insert) {
    if (given == -1) {
      // The current row; without one the node goes after the last row.
      parent = tree->GetCurrentRow();
    } else if (given > 0) {
      parent = int64_t(given) - 1;
      // A positive row has to name an existing node; otherwise the error is set and nothing is
      // added, rather than the node falling back to the top level.
      if (!tree->GetRowNode(parent)) {
        list.SetError(errors::kErrNoRowForPath, NameOf(tree));
        return -1;
      }
    }
    const int32_t n = Int(arguments, 2);
    // Positions count from 1 in the language and from 0 in the table: 3 becomes 2. Zero and
    // negative positions are passed on as -1.
    position = n >= 1 ? int64_t(n) - 1 : -1;
  } else if (given > 0) {
    parent = int64_t(given) - 1;
    if (!tree->GetRowNode(parent)) {
      list.SetError(errors::kErrNoRowForPath, NameOf(tree));
      return -1;
    }
  }
  // AddNode counts arguments from 1, unlike Int and Element, which index from 0. The values
  // therefore begin at 3 after the table and parent, and at 4 when a position comes between them.
  return AddNode(list, *tree, parent, position, insert ? 4 : 3, insert);
}

// The same work as AddByRow with the parent found by its path. An empty path means the top level;
// a path that leads to no node sets the error and ends with -1 before anything is added.
int32_t AddByPath(const CLanguageCall& call, void* const* arguments, bool insert) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  const char16_t* path = Text(arguments, 1);
  int64_t parent = -1;
  if (*path) {
    parent = PathArgument(list, *tree, path);
    if (parent < 0) return -1;
  }
  int64_t position = -1;
  if (insert) {
    const int32_t n = Int(arguments, 2);
    position = n >= 1 ? int64_t(n) - 1 : -1;
  }
  return AddNode(list, *tree, parent, position, insert ? 4 : 3, insert);
}

// ---- deleting descendants --------------------------------------------------------------

void DeleteBelow(const CListCall& list, CTreeViewTableControl& tree, int64_t row) {
  // Callers pass -1 for a node they could not determine, so a negative row is an ordinary case
  // that deletes nothing and sets no error.
  if (row < 0) return;
  const CTreeNode* node = tree.GetRowNode(row);
  if (!node) return;
  // Descendants occupy the rows directly after their node. With the node at row 4 and three
  // descendants, last is 7 and rows 7, 6 and 5 go. The bound is taken before the first deletion
  // because the count shrinks as rows disappear; going backwards leaves the numbers of the rows
  // still to be deleted unchanged.
  const int64_t last = row + node->DescendantCount();
  int64_t deleted = 0;
  // One row at a time from the subtree's last row back to the row after the node.
  for (int64_t r = last; r > row; --r) {
    if (!tree.GetRowNode(r)) continue;
    // A refused deletion stops the loop but does not restore the rows already gone. The change is
    // therefore recorded below whenever at least one row was deleted, even after such a stop.
    if (!tree.DeleteRow(r, 0, list.Error())) break;
    ++deleted;
  }
  if (deleted > 0) RecordRowChange(&tree, row);
}

// ---- sorting -----------------------------------------------------------------------------

// The node of a sort (a row or a path): false after the error when it names none.
bool SortNode(const CListCall& list, CTreeViewTableControl& tree, bool byPath, void* const* arguments, int index) {
  // For a path, PathArgument has already set the error when the result is false. For a row, just
  // the positive values are checked against the tree; 0 and negative values pass.
  if (byPath) return PathArgument(list, tree, Text(arguments, index)) >= 0;
  const int32_t row = Int(arguments, index);
  if (row > 0 && !tree.GetRowNode(int64_t(row) - 1)) {
    list.SetError(errors::kErrRowWithoutBranch, row);
    return false;
  }
  return true;
}

// The two vectors run in parallel: directions[n] belongs to columns[n], and the first entry is the
// leading key. Callers must fill both to the same length, because one count is passed for both.
bool ApplyColumns(const CListCall& list, CTreeViewTableControl& tree, const std::vector<int32_t>& columns,
                  const std::vector<int32_t>& directions) {
  if (columns.empty()) return false;
  // A file-bound table takes a single sort key, so several columns are refused before the sort
  // starts. SortList avoids this error by stopping after its first column; SortNamed passes on all
  // it was given.
  if (IsFileBound(tree) && columns.size() > 1) {
    list.SetError(errors::kErrFileListSingleSortKey);
    return false;
  }
  const bool sorted = tree.SortRows(columns.data(), directions.data(), int32_t(columns.size()), 0, -1, -1);
  // The change is recorded whatever SortRows answered, and its answer still goes back to the
  // script.
  RecordWholeChange(&tree);
  return sorted;
}

// (table, row or path, first column, further columns...).
bool SortNamed(const CLanguageCall& call, void* const* arguments, bool byPath) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree || !SortNode(list, *tree, byPath, arguments, 1)) return false;
  std::vector<int32_t> columns;
  std::vector<int32_t> directions;
  // Argument positions count from 1: 1 is the table, 2 the node, and the columns begin at 3. Each
  // pass adds one column, so the limit of 14 ends the loop after position 16.
  for (int32_t position = 3; int32_t(columns.size()) < kTreeSortNamedColumns; ++position) {
    CValue value;
    if (!list.Call().GetArgument(position, value)) {
      // GetArgument answers false both at the end of the arguments and on a failure. The error
      // state tells them apart: with an error the sort is abandoned, without one the columns
      // gathered so far are used.
      if (list.HasError()) return false;
      break;
    }
    const char16_t* name = value.GetTextPtr();
    if (!name) {
      list.SetError(errors::kErrParameterNotText, position);
      return false;
    }
    int32_t index = -1;
    int32_t direction = kSortAscending;
    // Index and direction are reset for each name, so a direction does not carry over from the
    // column before. One unknown column abandons the whole sort, since the table is sorted after
    // all the names are resolved.
    if (!list.FindColumnWithDirection(*tree, name, index, direction)) return false;
    columns.push_back(index);
    directions.push_back(direction);
  }
  return ApplyColumns(list, *tree, columns, directions);
}

// (column list, row or path): up to 16 TAB-separated column designations; the table is
// the first column's.
bool SortList(const CLanguageCall& call, void* const* arguments, bool byPath) {
  CListCall list(call);
  std::vector<std::u16string> fields;
  std::u16string_view rest = Text(arguments, 0);
  // Splits at the tabs, keeping empty fields: two names with a tab between them give two fields,
  // and a tab at the end gives an empty last one. Fields past the limit are dropped without an
  // error. Even a text without a tab yields one field, which is why fields[0] can be read below.
  while (int32_t(fields.size()) < kMaxSortKeys) {
    const size_t tab = rest.find(u'\t');
    fields.emplace_back(rest.substr(0, tab));
    if (tab == std::u16string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  // The sign is cut from a copy because the page lookup needs the bare name. The entry in fields
  // keeps its sign, which FindColumnWithDirection receives later to settle the direction.
  std::u16string first = fields[0];
  int32_t direction = kSortAscending;
  if (!first.empty() && (first[0] == u'+' || first[0] == u'-')) {
    direction = first[0] == u'-' ? kSortDescending : kSortAscending;
    first.erase(0, 1);
  }
  CElement* element = PageElementNamed(first);
  if (!element) {
    list.SetError(errors::kErrSortColumnUnknown, first, u"?");
    return false;
  }
  // The whole text names a tree-view table: it is sorted on all its columns.
  if (fields.size() == 1 && element->GetTypeCode() == kTypeTreeViewTable) {
    auto* tree = static_cast<CTreeViewTableControl*>(element);
    if (!SortNode(list, *tree, byPath, arguments, 1)) return false;
    (void)list.SortTable(*tree, true, direction);
    RecordWholeChange(tree);
    return true;
  }
  // The first name must lead to a column that belongs to a table. Any other element, including a
  // table named along with further fields, leaves table null or fails in TreeOf, and nothing is
  // sorted.
  CTableColumn* column = element->AsColumn();
  CTableControl* table = column ? column->GetTable() : nullptr;
  if (!table) {
    list.SetError(errors::kErrSortColumnUnknown, first, u"?");
    return false;
  }
  CTreeViewTableControl* tree = TreeOf(list, table);
  if (!tree || !SortNode(list, *tree, byPath, arguments, 1)) return false;
  std::vector<int32_t> columns;
  std::vector<int32_t> directions;
  for (const std::u16string& field : fields) {
    int32_t index = -1;
    int32_t fieldDirection = kSortAscending;
    // Every field, the first included, is looked up in the table of the first column, so the
    // columns of one list cannot come from different tables.
    if (!list.FindColumnWithDirection(*tree, field.c_str(), index, fieldDirection)) return false;
    columns.push_back(index);
    directions.push_back(fieldDirection);
    if (IsFileBound(*tree)) break;  // only the first column of a file-browsed table
  }
  return ApplyColumns(list, *tree, columns, directions);
}

// (table, row or path[, flag]): every column, ascending; a false flag cancels the sort.
bool SortAll(const CLanguageCall& call, void* const* arguments, bool byPath, bool withFlag) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree || !SortNode(list, *tree, byPath, arguments, 1)) return false;
  // In the forms without a flag the sort counts as switched on, and argument 2 is not read because
  // those forms do not have it.
  const bool flag = withFlag ? Int(arguments, 2) != 0 : true;
  (void)list.SortTable(*tree, flag, kSortAscending);
  RecordWholeChange(tree);
  // True means that the table and the node were accepted. SortTable's own answer is discarded, so
  // it does not show in the result.
  return true;
}

// (table designation, row or path, flag): "+" or "-" and the name of a tree-view table.
bool SortDesignated(const CLanguageCall& call, void* const* arguments, bool byPath) {
  CListCall list(call);
  std::u16string name = Text(arguments, 0);
  int32_t direction = kSortAscending;
  // A leading sign sets the direction and is removed before the name is looked up: -NODES means
  // the table NODES in descending order, NODES alone ascending order.
  if (!name.empty() && (name[0] == u'+' || name[0] == u'-')) {
    direction = name[0] == u'-' ? kSortDescending : kSortAscending;
    name.erase(0, 1);
  }
  CElement* element = PageElementNamed(name);
  if (!element) {
    list.SetError(errors::kErrSortColumnUnknown, name, u"?");
    return false;
  }
  // The name may belong to any element of the page, so TreeOf still has to check its type; it
  // raises the error itself when the element is not a tree-view table.
  CTreeViewTableControl* tree = TreeOf(list, element);
  if (!tree || !SortNode(list, *tree, byPath, arguments, 1)) return false;
  (void)list.SortTable(*tree, Int(arguments, 2) != 0, direction);
  RecordWholeChange(tree);
  return true;
}

// ---- searching ---------------------------------------------------------------------------

// (column, value[, generic[, parent row or path[, start]]]).
int32_t FindValue(const CLanguageCall& call, void* const* arguments, int32_t count, bool byPath) {
  CListCall list(call);
  CElement* element = Element(arguments, 0);
  CTableColumn* column = element ? element->AsColumn() : nullptr;
  CTableControl* table = column ? column->GetTable() : nullptr;
  // An element that is not a column of a table ends the search with -1 and no error; a column of
  // another kind of table gets the error from TreeOf.
  if (!table) return -1;
  CTreeViewTableControl* tree = TreeOf(list, table);
  if (!tree) return -1;
  const CValue& value = list_args::Value(arguments, 1);
  // The count says how many arguments the form has, and those beyond it must not be read. The
  // generic flag counts as set when it is absent.
  const bool generic = count >= 3 ? Int(arguments, 2) != 0 : true;
  int64_t parent = -1;
  bool hasParent = false;
  if (count >= 4) {
    if (byPath) {
      const char16_t* path = Text(arguments, 3);
      // An empty path leaves hasParent false, so the search is not tied to a parent, whereas a
      // path that leads nowhere fails.
      if (*path) {
        parent = PathArgument(list, *tree, path);
        if (parent < 0) return -1;
        hasParent = true;
      }
    } else {
      const int32_t row = Int(arguments, 3);
      if (row > 0 || row == -1) {
        parent = RowArgument(*tree, row);
        // With -1 and no current row, RowArgument gives -1 as well; the search then runs without a
        // parent, as it does for row 0.
        hasParent = parent >= 0;
      }
    }
  }
  int64_t from = 0;
  if (count >= 5) {
    const int32_t start = Int(arguments, 4);
    // The start counts from 1: 5 begins at row 4, and 1 or less begins at row 0.
    from = start > 1 ? int64_t(start) - 1 : 0;
  }
  int32_t flags = generic ? 0 : kTreeSeekWhole;
  // Parent -1 is passed both ways, so this flag is what frees the search from a parent.
  // TreeFindValue2, for example, searches from row 0 with this flag alone, as generic is set and
  // kTreeSeekWhole stays out.
  if (!hasParent) flags |= kTreeSeekAnyParent;
  const int64_t found = tree->SeekUnderParent(value, tree->IndexOfColumn(column), flags, from, parent);
  return found < 0 ? -1 : int32_t(std::min<int64_t>(found + 1, INT32_MAX));
}

// ---- walking and moving ----------------------------------------------------------------

int32_t Walk(const CLanguageCall& call, void* const* arguments, bool byPath, bool keyword) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  // An unknown keyword becomes -1 and is passed on as the option; it is not rejected here.
  const int32_t option = keyword ? TreeWalkKeyword(Text(arguments, 2)) : Int(arguments, 2);
  int64_t parent = -1;
  const char16_t* path = nullptr;
  if (byPath) {
    path = Text(arguments, 1);
    // An empty path is turned into a null pointer, so the call goes out with parent -1 and no
    // path. A real path also leaves parent at -1, and EnumerateChild resolves it.
    if (!*path) path = nullptr;
  } else {
    const int32_t row = Int(arguments, 1);
    parent = row == 0 ? -1 : RowArgument(*tree, row);
  }
  int64_t child = -1;
  try {
    child = tree->EnumerateChild(parent, path, option);
  } catch (const CXError& failure) {
    // EnumerateChild reports failure by throwing. The CXError is copied into the call's error,
    // when there is one, and the script gets -1; other exception types pass through.
    if (CXError* error = list.Error()) error->CopyFrom(failure);
    return -1;
  }
  return child < 0 ? -1 : int32_t(std::min<int64_t>(child + 1, INT32_MAX));
}

// The node of the source moves with its subtree: with the flag as the destination's
// first child, else after the destination's subtree (-1: the top level).
int32_t Transfer(const CListCall& list, CTreeViewTableControl& tree, int64_t source, int64_t target, bool asChild) {
  if (source < 0 || !tree.GetRowNode(source)) {
    // The error names the row as the script counts it, hence the added 1: an invalid source 4 is
    // reported as row 5.
    list.SetError(errors::kErrRowWithoutBranch, source + 1);
    return -1;
  }
  if (target != -1 && (target < 0 || !tree.GetRowNode(target))) {
    list.SetError(errors::kErrRowWithoutBranch, target + 1);
    return -1;
  }
  // Moving a node onto itself changes nothing and records nothing; the answer is its own row
  // counted from 1.
  if (source == target) return int32_t(std::min<int64_t>(source + 1, INT32_MAX));
  int64_t moved = -1;
  try {
    if (asChild && target >= 0) {
      // It becomes the destination's last child; the children before it then go round
      // after it, each keeping its order, so that it comes first.
      moved = tree.MoveSubtree(source, target, true);
      // The parent is read again from the moved node, because taking the subtree out of its old
      // place may have shifted the destination's row.
      const int64_t parent = tree.GetParentRow(moved);
      const int64_t count = parent >= 0 ? tree.GetChildCount(parent) : 0;
      // With children A, B and C and the moved node X, the order starts as A B C X. Each pass
      // takes the first child behind the last: B C X A, C X A B, X A B C. That is count - 1
      // passes, three here, and one more would put X last. The child rows are asked for again on
      // each pass because every move shifts them.
      for (int64_t n = 0; n + 1 < count; ++n) {
        (void)tree.MoveSubtree(tree.GetChildRow(parent, 0), tree.GetChildRow(parent, count - 1), false);
      }
      // The rotation has changed the row of the moved node, so the row answered to the script is
      // looked up again as the first child.
      if (count > 1) moved = tree.GetChildRow(parent, 0);
    } else {
      moved = tree.MoveSubtree(source, target, false);
    }
  } catch (const CXError& failure) {
    if (CXError* error = list.Error()) error->CopyFrom(failure);
    return -1;
  }
  if (moved < 0) return -1;
  // The change is recorded at the upper of the two places: source 8 and target 3 record row 3. At
  // the top level target is -1, so the source row is used in its stead.
  RecordRowChange(&tree, std::min(source, target < 0 ? source : target));
  return int32_t(std::min<int64_t>(moved + 1, INT32_MAX));
}

// Reads the source and the destination, each as a row or as a path, and leaves the move to
// Transfer. Paths that find nothing end here with their error; a source row without a node is
// refused in Transfer.
int32_t TransferForm(const CLanguageCall& call, void* const* arguments, bool sourcePath, bool targetPath) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  int64_t source = -1;
  if (sourcePath) {
    source = PathArgument(list, *tree, Text(arguments, 1));
    if (source < 0) return -1;
  } else {
    source = RowArgument(*tree, Int(arguments, 1));
  }
  int64_t target = -1;
  if (targetPath) {
    target = PathArgument(list, *tree, Text(arguments, 2));
    if (target < 0) return -1;
  } else {
    const int32_t given = Int(arguments, 2);
    // For the destination -1 is the top level, while for the source it is the current row. That is
    // why this argument does not go through RowArgument.
    if (given == -1) {
      target = -1;  // the top level
    } else if (given <= 0) {
      list.SetError(errors::kErrRowWithoutBranch, given + 1);
      return -1;
    } else {
      target = int64_t(given) - 1;
    }
  }
  return Transfer(list, *tree, source, target, Int(arguments, 3) != 0);
}

}  // namespace scheduler_functions

using namespace scheduler_functions;

int32_t TreeWalkKeyword(const char16_t* text) {
  const std::u16string_view given = text ? text : u"";
  if (given == u"+") return kTreeEnumNextChild;
  constexpr std::u16string_view kFirst = u"premier";
  // The lengths are compared first, so the loop cannot read past the end of kFirst. Only A to Z
  // are folded to lower case, which suffices because the keyword has no accented letters: PREMIER
  // matches, premie does not.
  if (given.size() != kFirst.size()) return -1;
  for (size_t i = 0; i < given.size(); ++i) {
    const char16_t c = given[i] >= u'A' && given[i] <= u'Z' ? char16_t(given[i] - u'A' + u'a') : given[i];
    if (c != kFirst[i]) return -1;
  }
  return kTreeEnumFirstChild;
}

// ---- 239 ---------------------------------------------------------------------------------

namespace {

void SetSchedulerDisplay(const CLanguageCall& call, CElement* element, const char16_t* text) {
  // dynamic_cast gives null for a null element as well as for another control type, so both reach
  // the error below, which names the scheduler type.
  auto* scheduler = dynamic_cast<CSchedulerControl*>(element);
  if (!scheduler) {
    call.RaiseElementError(element, GetControlTypeDef(kTypeScheduler).m_nNameMessage);
    return;
  }
  const std::u16string_view mode = text ? text : u"";
  scheduler->SetDisplayMode(mode == u"-HER" ? kSchedulerModeHours : kSchedulerModeDefault);
}

}  // namespace

int32_t SchedulerDisplayDefault(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // This form has no second argument, so a fixed text is passed instead of reading arguments[1].
  SetSchedulerDisplay(call, Element(arguments, 0), u"");
  return 0;
}
int32_t SchedulerDisplayText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  SetSchedulerDisplay(call, Element(arguments, 0), Text(arguments, 1));
  return 0;
}

// ---- 264 to 274, 282 ---------------------------------------------------------------------

int32_t TreeAddNodeByRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The script's result travels through HandBackInteger, and the stub itself returns 0 even when
  // the worker answered -1. The booleans pick the form, so they must agree with the signature each
  // stub is registered under in kSchedulerStubs.
  HandBackInteger(call, AddByRow(call, arguments, false));
  return 0;
}
int32_t TreeAddNodeByPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, AddByPath(call, arguments, false));
  return 0;
}
int32_t TreeInsertNodeByRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, AddByRow(call, arguments, true));
  return 0;
}
int32_t TreeInsertNodeByPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, AddByPath(call, arguments, true));
  return 0;
}

int32_t TreeDeleteBelowRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0))) {
    const int32_t row = Int(arguments, 1);
    // Rows go on counted from 0: 3 becomes 2. Nothing is handed back to the script, so a row
    // without a node passes silently.
    DeleteBelow(list, *tree, row > 0 ? int64_t(row) - 1 : -1);
  }
  return 0;
}
int32_t TreeDeleteBelowText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  if (CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0))) {
    CValue text;
    RequireRefOk(text.SetText(Text(arguments, 1)));
    // The text is a node's own text, not a path: it is compared whole in the tree column, below
    // any parent, from row 0. When nothing matches, the negative row makes DeleteBelow do nothing,
    // without an error.
    const int64_t row = tree->SeekUnderParent(text, tree->GetTreeColumn(), kTreeSeekWhole | kTreeSeekAnyParent, 0, -1);
    DeleteBelow(list, *tree, row);
  }
  return 0;
}

namespace {

// Serves functions 269 and 270. Form 1 takes the current row, 2 a row argument and 3 a path; kind
// chooses between the node's kind and its expansion state. With no row to ask about, the answer is
// -1.
int32_t NodeQuery(const CLanguageCall& call, void* const* arguments, int form, bool kind) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  int64_t row = tree->GetCurrentRow();
  if (form == 2) row = RowArgument(*tree, Int(arguments, 1));
  if (form == 3) {
    row = PathArgument(list, *tree, Text(arguments, 1));
    if (row < 0) return -1;
  }
  if (row < 0) return -1;
  return kind ? tree->GetRowKind(row) : tree->GetExpandState(row);
}

int32_t ParentQuery(const CLanguageCall& call, void* const* arguments, bool withRow) {
  CListCall list(call);
  CTreeViewTableControl* tree = TreeOf(list, Element(arguments, 0));
  if (!tree) return -1;
  const int64_t row = withRow ? RowArgument(*tree, Int(arguments, 1)) : tree->GetCurrentRow();
  if (row < 0 || !tree->GetRowNode(row)) return -1;
  const int64_t parent = tree->GetParentRow(row);
  // GetParentRow marks a top-level node with -2, which must be caught before the test for negative
  // values. The script can then tell 0, no parent above, from -1, no such node; a parent at row 0
  // is answered as 1.
  if (parent == -2) return 0;  // a top-level node
  return parent < 0 ? -1 : int32_t(std::min<int64_t>(parent + 1, INT32_MAX));
}

}  // namespace

int32_t TreeKindCurrent(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 1, true));
  return 0;
}
int32_t TreeKindRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 2, true));
  return 0;
}
int32_t TreeKindPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 3, true));
  return 0;
}
int32_t TreeExpansionCurrent(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 1, false));
  return 0;
}
int32_t TreeExpansionRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 2, false));
  return 0;
}
int32_t TreeExpansionPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, NodeQuery(call, arguments, 3, false));
  return 0;
}

int32_t TreeSortNamedRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The sort stubs hand back a boolean; their last arguments choose between row and path and, for
  // SortAll, whether a flag argument is present.
  HandBackBoolean(call, SortNamed(call, arguments, false));
  return 0;
}
int32_t TreeSortListRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortList(call, arguments, false));
  return 0;
}
int32_t TreeSortAllRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortAll(call, arguments, false, false));
  return 0;
}
int32_t TreeSortAllRowFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortAll(call, arguments, false, true));
  return 0;
}
int32_t TreeSortTableRowFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortDesignated(call, arguments, false));
  return 0;
}
int32_t TreeSortNamedPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortNamed(call, arguments, true));
  return 0;
}
int32_t TreeSortListPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortList(call, arguments, true));
  return 0;
}
int32_t TreeSortAllPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortAll(call, arguments, true, false));
  return 0;
}
int32_t TreeSortAllPathFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortAll(call, arguments, true, true));
  return 0;
}
int32_t TreeSortTablePathFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackBoolean(call, SortDesignated(call, arguments, true));
  return 0;
}

int32_t TreeFindValue2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The number is the count of arguments this form has. It must match the registered signature,
  // because FindValue reads up to that many entries.
  HandBackInteger(call, FindValue(call, arguments, 2, false));
  return 0;
}
int32_t TreeFindValue3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, FindValue(call, arguments, 3, false));
  return 0;
}
int32_t TreeFindValueRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, FindValue(call, arguments, 4, false));
  return 0;
}
int32_t TreeFindValueRowFrom(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, FindValue(call, arguments, 5, false));
  return 0;
}
int32_t TreeFindValuePath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, FindValue(call, arguments, 4, true));
  return 0;
}
int32_t TreeFindValuePathFrom(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, FindValue(call, arguments, 5, true));
  return 0;
}

int32_t TreeParentCurrent(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, ParentQuery(call, arguments, false));
  return 0;
}
int32_t TreeParentRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, ParentQuery(call, arguments, true));
  return 0;
}

int32_t TreeWalkRowOption(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The first boolean says that the parent is a path, the second that the option is a keyword
  // rather than a number.
  HandBackInteger(call, Walk(call, arguments, false, false));
  return 0;
}
int32_t TreeWalkPathOption(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, Walk(call, arguments, true, false));
  return 0;
}
int32_t TreeWalkRowKeyword(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, Walk(call, arguments, false, true));
  return 0;
}
int32_t TreeWalkPathKeyword(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, Walk(call, arguments, true, true));
  return 0;
}

int32_t TreeTransferRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, TransferForm(call, arguments, false, false));
  return 0;
}
int32_t TreeTransferPathRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The booleans stand in argument order, source before destination; swapping them would read a
  // path as a row.
  HandBackInteger(call, TransferForm(call, arguments, true, false));
  return 0;
}
int32_t TreeTransferRowPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, TransferForm(call, arguments, false, true));
  return 0;
}
int32_t TreeTransferPaths(const CLanguageCall& call, void* const* arguments, uint32_t) {
  HandBackInteger(call, TransferForm(call, arguments, true, true));
  return 0;
}

}  // namespace qz
