// The language functions that work on the nodes of a tree-view table by path or by
// row: collapsing and expanding a node found by its path, exchanging two nodes with
// their subtrees, and handing the nodes below one to a procedure of the language.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "functions/ListCallSupport.h"
#include "functions/TreeTableFunctions.h"

namespace qz {
namespace tree_table_functions {

// The control as a tree-view table; any other is the element error naming the kind.
CTreeViewTableControl* GetTreeTableControl(const CListCall& list, CElement* element) {
  if (!element || element->GetTypeCode() != kTypeTreeViewTable) {
    list.Call().RaiseElementError(element, kMsgTreeViewTable);
    return nullptr;
  }
  return static_cast<CTreeViewTableControl*>(element);
}

void CollapseOrExpandByPath(const CLanguageCall& call, void* const* arguments, bool collapse) {
  CListCall list(call);
  CTreeViewTableControl* tree = GetTreeTableControl(list, list_args::Element(arguments, 0));
  if (!tree) return;
  const int64_t row = tree->FindRowByPath(list_args::Text(arguments, 1), -1);
  if (row < 0) {
    list.SetError(errors::kErrNoRowForPath, NameOf(tree));
    return;
  }
  if (collapse) {
    // The current row may not stay hidden inside the collapsed subtree.
    const CTreeNode* node = tree->GetRowNode(row);
    const int64_t current = tree->GetCurrentRow();
    (void)tree->Collapse(row);
    if (node && current > row && current <= row + node->DescendantCount()) tree->SetCurrentRow(row, 0);
  } else {
    // The node's ancestors first, from the nearest up, so that the node shows.
    for (int64_t parent = tree->GetParentRow(row); parent >= 0; parent = tree->GetParentRow(parent)) {
      (void)tree->Expand(parent);
    }
    (void)tree->Expand(row);
  }
  RecordRowChange(tree, row);
}

// A 1-based row argument of a node exchange (-1: the current row), 0-based.
int64_t NodeRow(CTreeViewTableControl& tree, int32_t row) { return row == -1 ? tree.GetCurrentRow() : int64_t(row) - 1; }

// The row of a path from the top level; a path that finds nothing is 310179 (-1).
int64_t PathRow(const CListCall& list, CTreeViewTableControl& tree, const char16_t* path) {
  const int64_t row = tree.FindRowByPath(path, -1);
  if (row < 0) list.SetError(errors::kErrNoRowForPath, NameOf(&tree));
  return row;
}

// The two rows (0-based) exchange their nodes with their subtrees: 310182 (row + 1) for
// a negative row or one without a node, 310099 when one holds the other; the lower
// row is recorded as changed. Equal rows succeed without change.
bool ExchangeNodes(const CListCall& list, CTreeViewTableControl& tree, int64_t a, int64_t b) {
  for (int64_t row : {a, b}) {
    if (row < 0 || !tree.GetRowNode(row)) {
      list.SetError(errors::kErrRowWithoutBranch, row + 1);
      return false;
    }
  }
  if (a == b) return true;
  try {
    tree.SwapSubtrees(a, b);
  } catch (const CXError& failure) {
    if (CXError* error = list.Error()) error->CopyFrom(failure);
    return false;
  }
  RecordRowChange(&tree, std::min(a, b));
  return true;
}

// Function 324: the children of the node (-1: the top level), depth first, go to the
// procedure with the option as its parameter; each child's depth is its level in the
// tree. Answers the nodes handed over, -1 when the node cannot be had.
int32_t EnumerateNodes(const CListCall& list, CTreeViewTableControl& tree, int64_t row, void* procedure,
                       int32_t option) {
  if (row >= 0 && !tree.GetRowNode(row)) {
    list.SetError(errors::kErrRowWithoutBranch, row + 1);
    return -1;
  }
  const int32_t depth = row >= 0 ? tree.GetLevel(row) + 1 : 0;
  const int64_t visited = tree.EnumerateWithProcedure(row, procedure, CValue::CValueFromInt(option), depth, list.Error());
  return static_cast<int32_t>(std::min<int64_t>(visited, INT32_MAX));
}

// The row argument of function 324: n > 0 row n - 1, -1 the current row (none: the top
// level), 0 and other negative rows the top level.
int64_t EnumerationRow(CTreeViewTableControl& tree, int32_t row) {
  if (row > 0) return int64_t(row) - 1;
  if (row == -1) return tree.GetCurrentRow();
  return -1;
}

void* Procedure(void* const* arguments, int index) { return *static_cast<void* const*>(arguments[index]); }

int32_t EnumerateForm(const CLanguageCall& call, void* const* arguments, bool byPath, bool withOption) {
  CListCall list(call);
  CTreeViewTableControl* tree = GetTreeTableControl(list, list_args::Element(arguments, 0));
  int32_t answer = -1;
  if (tree) {
    int64_t row = -1;
    bool found = true;
    if (byPath) {
      const char16_t* path = list_args::Text(arguments, 1);
      if (*path) {
        row = PathRow(list, *tree, path);
        found = row >= 0;
      }
    } else {
      row = EnumerationRow(*tree, list_args::Int(arguments, 1));
    }
    if (found) {
      answer = EnumerateNodes(list, *tree, row, Procedure(arguments, 2), withOption ? list_args::Int(arguments, 3) : 0);
    }
  }
  HandBackInteger(call, answer);
  return 0;
}

}  // namespace tree_table_functions

// Function 279: the number of children of a row's node (1-based row), or of the node a
// path names; -1 without a tree-view table, a node or a row for the path.
int32_t TreeChildCountAtRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  int64_t count = -1;
  if (CTreeViewTableControl* tree = tree_table_functions::GetTreeTableControl(list, list_args::Element(arguments, 0))) {
    const int64_t row = int64_t(list_args::Int(arguments, 1)) - 1;
    if (row >= 0 && tree->GetRowNode(row)) count = tree->GetChildCount(row);
  }
  HandBackInteger(call, static_cast<int32_t>(std::clamp<int64_t>(count, -1, INT32_MAX)));
  return 0;
}

int32_t TreeChildCountAtPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CListCall list(call);
  int64_t count = -1;
  if (CTreeViewTableControl* tree = tree_table_functions::GetTreeTableControl(list, list_args::Element(arguments, 0))) {
    const int64_t row = tree->FindRowByPath(list_args::Text(arguments, 1), -1);
    if (row >= 0 && tree->GetRowNode(row)) count = tree->GetChildCount(row);
  }
  HandBackInteger(call, static_cast<int32_t>(std::clamp<int64_t>(count, -1, INT32_MAX)));
  return 0;
}

int32_t TreeCollapseByPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  tree_table_functions::CollapseOrExpandByPath(call, arguments, true);
  return 0;
}

int32_t TreeExpandByPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  tree_table_functions::CollapseOrExpandByPath(call, arguments, false);
  return 0;
}

bool MoveTreeNode(const CListCall& list, CElement* element, int32_t first, int32_t second) {
  using namespace tree_table_functions;
  CTreeViewTableControl* tree = GetTreeTableControl(list, element);
  if (!tree) return false;
  return ExchangeNodes(list, *tree, NodeRow(*tree, first), NodeRow(*tree, second));
}

// Function 284: the exchange with each node by row (1-based, -1 the current row) or
// by path. A path that finds nothing is 310179 when the other node is a row; with two
// paths, nothing happens unless both are found.
int32_t TreeExchangeRows(const CLanguageCall& call, void* const* arguments, uint32_t) {
  static_cast<void>(
      MoveTreeNode(CListCall(call), list_args::Element(arguments, 0), list_args::Int(arguments, 1), list_args::Int(arguments, 2)));
  return 0;
}

// The exchange of a node found by path (argument `path`) with a node by row (argument
// `row`): the path's node comes first, as the call's arguments are given to the exchange.
int32_t TreeExchangePathWithRow(const CLanguageCall& call, void* const* arguments, int32_t path, int32_t row) {
  using namespace tree_table_functions;
  CListCall list(call);
  CTreeViewTableControl* tree = GetTreeTableControl(list, list_args::Element(arguments, 0));
  if (!tree) return 0;
  const int64_t first = PathRow(list, *tree, list_args::Text(arguments, path));
  if (first >= 0) static_cast<void>(ExchangeNodes(list, *tree, first, NodeRow(*tree, list_args::Int(arguments, row))));
  return 0;
}

int32_t TreeExchangePathRow(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return TreeExchangePathWithRow(call, arguments, 1, 2);
}

int32_t TreeExchangeRowPath(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return TreeExchangePathWithRow(call, arguments, 2, 1);
}

int32_t TreeExchangePaths(const CLanguageCall& call, void* const* arguments, uint32_t) {
  using namespace tree_table_functions;
  CListCall list(call);
  CTreeViewTableControl* tree = GetTreeTableControl(list, list_args::Element(arguments, 0));
  if (!tree) return 0;
  const int64_t first = tree->FindRowByPath(list_args::Text(arguments, 1), -1);
  const int64_t second = tree->FindRowByPath(list_args::Text(arguments, 2), -1);
  if (first >= 0 && second >= 0) static_cast<void>(ExchangeNodes(list, *tree, first, second));
  return 0;
}

// Function 324: (table, path, procedure [, option]) and (table, row, procedure [, option]).
int32_t TreeEnumeratePath4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return tree_table_functions::EnumerateForm(call, arguments, true, true);
}
int32_t TreeEnumeratePath3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return tree_table_functions::EnumerateForm(call, arguments, true, false);
}
int32_t TreeEnumerateRow4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return tree_table_functions::EnumerateForm(call, arguments, false, true);
}
int32_t TreeEnumerateRow3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return tree_table_functions::EnumerateForm(call, arguments, false, false);
}

}  // namespace qz
