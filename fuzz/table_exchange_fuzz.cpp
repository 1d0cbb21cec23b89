// What the browser posts to a table, from arbitrary bytes: window requests (scrolling,
// sorting, searching, filtering), posted selections, the table's posted value (layout,
// column order, rows and their group states), chosen cells, navigation, change
// notifications and the state text, in the order the bytes give them; the table has
// a break on its third column. After each: every row keeps one cell per column,
// the display order names every column once, the selection holds rows of the table
// only, and the listed changed rows are sorted and distinct.
//
// With bit 7 of the first byte the table is a tree-view table whose rows form a tree,
// and two more kinds reach the tree: expanding and collapsing, and filtering, moving,
// deleting and adding rows under a parent. After each, the tree's invariants hold and
// it has one node per row. The tree writes its own state text; posted back after every
// node was collapsed, its records give each node its state again.
//
// Each operation is one byte kind, four signed bytes (start, count, extra, column), one
// byte operation index, then a text ended by a zero byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/kinds/TableClientState.h"
#include "engine/kinds/TableEvents.h"
#include "engine/kinds/TreeViewClientState.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace table_exchange_fuzz {

using namespace qz;

void CheckAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}
#define Check(ok) CheckAt((ok), __LINE__)

constexpr int32_t kOperations[] = {0, 1, 2, 31978, 31985, 32048, 7, -1};

void CheckTable(CTableControl& table) {
  const int32_t columns = table.GetColumnCount();
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    CTableCells* cells = table.GetRowCells(row);
    Check(cells && cells->size() == size_t(columns));
  }
  std::vector<int32_t> order = table.GetColumnOrder();
  std::sort(order.begin(), order.end());
  for (int32_t i = 0; i < columns; ++i) Check(order[size_t(i)] == i);
  for (int64_t row : table.GetSelection()) Check(row >= 0 && row < table.GetRowCount());
  const std::vector<int64_t>& changed = table.GetChangedRows();
  Check(std::adjacent_find(changed.begin(), changed.end(), [](int64_t a, int64_t b) { return a >= b; }) ==
        changed.end());
}

void CheckTree(CTreeViewTableControl& tree) {
  Check(tree.Tree().Size() == tree.GetEntryCount());
  Check(tree.Tree().CheckInvariants().empty());
}

// The tree's state text, posted back after every node was collapsed: each node is as
// it was.
void CheckStateRoundTrip(CTreeViewTableControl& tree, CTableEventHelper& helper) {
  const std::string text = platform::Utf16ToUtf8(CTreeViewClientState::StateText(tree));
  std::vector<uint8_t> expanded;
  for (int64_t row = 0; row < tree.GetEntryCount(); ++row) expanded.push_back(tree.GetExpandState(row) == 1);
  const size_t first = text.find(',');
  Check(first != std::string::npos);
  const size_t second = text.find(',', first + 1);
  Check(second != std::string::npos);
  tree.CollapseAll();
  CXError error;
  static_cast<void>(helper.ParsePostedValue((",," + text.substr(second + 1)).c_str(), &error));
  Check(error.IsCleared());
  for (int64_t row = 0; row < tree.GetEntryCount(); ++row) {
    Check(expanded[size_t(row)] == (tree.GetExpandState(row) == 1));
  }
}

void TreeView(CTreeViewTableControl& tree, int64_t start, int32_t count, int32_t extra) {
  switch (extra & 7) {
    case 0: static_cast<void>(tree.Expand(start)); break;
    case 1: static_cast<void>(tree.Collapse(start)); break;
    case 2: static_cast<void>(tree.Toggle(start, false, nullptr)); break;
    case 3: tree.CollapseAll(); break;
    case 4: tree.ExpandAll(); break;
    case 5: tree.CollapseBelow(start); break;
    case 6: tree.ExpandBelow(start); break;
    default:
      for (int64_t row = tree.NextVisibleRow(-1, 0), steps = 0; row >= 0 && steps <= tree.GetEntryCount(); ++steps) {
        Check(tree.RowToDisplayIndex(row) == steps);
        row = tree.NextVisibleRow(row, 0);
      }
      static_cast<void>(tree.PreviousVisibleRow(count, 0));
      break;
  }
}

void TreeRows(CTreeViewTableControl& tree, int64_t start, int32_t count, int32_t extra, int32_t column,
              const std::u16string& text) {
  CXError error;
  switch (extra & 7) {
    case 0: static_cast<void>(tree.SetColumnFilter(column & 1, text)); break;
    case 1: static_cast<void>(tree.RemoveColumnFilter(column & 1)); break;
    case 2: static_cast<void>(tree.MoveSubtree(start, count, (column & 1) != 0)); break;
    case 3: tree.SwapSubtrees(start, count); break;
    case 4: static_cast<void>(tree.DeleteRow(start, column & 1, &error)); break;
    case 5: static_cast<void>(tree.AddChildRowFromText(text, start)); break;
    case 6: {
      std::vector<CValue> values(1);
      static_cast<void>(values[0].SetText(text.c_str()));
      static_cast<void>(tree.InsertChildRow(values, start, count, 5));
      break;
    }
    default: static_cast<void>(tree.FindRowByPath(text, start)); break;
  }
}

}  // namespace table_exchange_fuzz

extern "C" int QzFuzz_table_exchange(const uint8_t* data, size_t size) {
  using namespace table_exchange_fuzz;
  if (size < 1) return 0;
  const bool treeForm = (data[0] & 0x80) != 0;
  CTreeViewTableControl* tree = treeForm ? new CTreeViewTableControl(nullptr) : nullptr;
  CTableControl* table = tree ? tree : new CTableControl(nullptr);
  try {
    Check(table->AddColumn(u"NOM", kTypeEdit, -1, false) == 0);
    Check(table->AddColumn(u"NUM", kTypeEdit, -1, false) == 1);
    Check(table->AddColumn(u"OK", kTypeCheckBox, -1, false) == 2);
    table->SetBrowserMode(data[0] & 3);
    table->SetConfiguredSelectionMode((data[0] >> 2) & 7);
    table->SetRowsPerPage((data[0] >> 5) & (treeForm ? 3 : 7));
    for (int i = 0; i < 12; ++i) {
      const std::string text =
          "r" + std::to_string((i * 7) % 12) + "\t" + std::to_string(i) + "\t" + (i & 1 ? "1" : "0");
      if (tree) {
        // Top-level rows every third row, each with two children under it or its child.
        const int64_t parent = i % 3 == 0 ? -1 : tree->GetTopLevelRow(tree->GetTopLevelCount() - 1) + (i % 3 == 2);
        static_cast<void>(tree->AddChildRowFromText(platform::Utf8ToUtf16(text), parent));
      } else {
        static_cast<void>(table->AddRowFromText(platform::Utf8ToUtf16(text), 0));
      }
    }
    if (!tree) {
      Check(table->AddBreakAt(-1) == 0);
      table->SetBreakSavedColumn(0, 2);
    }
    std::unique_ptr<CTableEventHelper> events(tree ? new CTreeViewEventHelper(*tree) : new CTableEventHelper(*table));
    CTableEventHelper& helper = *events;
    size_t at = 1;
    while (at + 6 <= size) {
      const uint8_t kind = data[at] % (tree ? 9 : 7);
      const int64_t start = static_cast<int8_t>(data[at + 1]);
      const int32_t count = static_cast<int8_t>(data[at + 2]);
      const int32_t extra = static_cast<int8_t>(data[at + 3]);
      const int32_t column = static_cast<int8_t>(data[at + 4]);
      const int32_t operation = kOperations[data[at + 5] % (sizeof kOperations / sizeof kOperations[0])];
      at += 6;
      size_t end = at;
      while (end < size && data[end] != 0) ++end;
      const std::string text(reinterpret_cast<const char*>(data + at), end - at);
      at = end + 1;
      const std::u16string wide = platform::Utf8ToUtf16(text);
      CXError error;
      switch (kind) {
        case 0: static_cast<void>(table->RequestWindow(&error, start, count, extra, column, operation, wide)); break;
        case 1: static_cast<void>(table->ApplyPostedSelection(wide, column, start, count, &error)); break;
        case 2: static_cast<void>(helper.ParsePostedValue(text.c_str(), &error)); break;
        case 3: {
          CValue cell;
          static_cast<void>(cell.SetInt64((start << 32) | static_cast<uint32_t>(count)));
          static_cast<void>(helper.ProcessEvent(kTableEventCellChosen, &cell, &error));
          break;
        }
        case 4: {
          const int64_t target = table->GetTableNavigationTarget(start, wide);
          Check(target >= -1 && target < std::max<int64_t>(table->GetRowCount(), 1));
          table->ShowLastPage();
          table->ScrollToPageOf(start);
          break;
        }
        case 5:
          table->NotifyChange(column, extra & 3, start, count);
          table->PruneTracking(start, count);
          break;
        case 7:
        case 8:
          // Refused tree operations (310099, 310182, 310178) raise; the tree stays sound.
          try {
            if (kind == 7) TreeView(*tree, start, count, extra);
            else TreeRows(*tree, start, count, extra, column, wide);
          } catch (const CXError&) {
          }
          break;
        default: {
          int64_t out = 0;
          static_cast<void>(table->QueryTableInfo(operation & 63, column, out));
          int32_t flag = 0;
          static_cast<void>(table->GetColumnEditState(column, count, flag));
          static_cast<void>(table->IsRowOrNeighbourChanged(start));
          if (tree) {
            CheckStateRoundTrip(*tree, helper);
          } else {
            static_cast<void>(CTableClientState::StateText(*table));
          }
          break;
        }
      }
      CheckTable(*table);
      if (tree) CheckTree(*tree);
    }
  } catch (const std::bad_alloc&) {
  }
  table->Release();
  return 0;
}

#undef Check  // the targets compile together
