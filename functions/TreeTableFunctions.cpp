// The language functions that work on the nodes of a tree-view table by path or by
// row: collapsing and expanding a node found by its path, and exchanging two nodes
// with their subtrees.
#include <algorithm>
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "functions/ListCallSupport.h"
#include "functions/ListFunctions.h"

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

}  // namespace tree_table_functions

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
  const int64_t a = NodeRow(*tree, first);
  const int64_t b = NodeRow(*tree, second);
  for (int64_t row : {a, b}) {
    if (row < 0 || !tree->GetRowNode(row)) {
      list.SetError(errors::kErrRowWithoutBranch, row + 1);
      return false;
    }
  }
  if (a == b) return true;
  try {
    tree->SwapSubtrees(a, b);
  } catch (const CXError& failure) {
    if (CXError* error = list.Error()) error->CopyFrom(failure);
    return false;
  }
  RecordRowChange(tree, std::min(a, b));
  return true;
}

}  // namespace qz
