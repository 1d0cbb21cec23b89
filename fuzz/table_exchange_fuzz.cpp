// What the browser posts to a table, from arbitrary bytes: window requests (scrolling,
// sorting, searching, filtering), posted selections, the table's posted value (layout,
// column order, rows and their group states), chosen cells, navigation, change
// notifications and the state text, in the order the bytes give them; the table has
// a break on its third column. After each: every row keeps one cell per column,
// the display order names every column once, the selection holds rows of the table
// only, and the listed changed rows are sorted and distinct.
//
// Each operation is one byte kind, four signed bytes (start, count, extra, column), one
// byte operation index, then a text ended by a zero byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "engine/kinds/TableClientState.h"
#include "engine/kinds/TableEvents.h"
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

}  // namespace table_exchange_fuzz

extern "C" int QzFuzz_table_exchange(const uint8_t* data, size_t size) {
  using namespace table_exchange_fuzz;
  if (size < 1) return 0;
  auto* table = new CTableControl(nullptr);
  try {
    Check(table->AddColumn(u"NOM", kTypeEdit, -1, false) == 0);
    Check(table->AddColumn(u"NUM", kTypeEdit, -1, false) == 1);
    Check(table->AddColumn(u"OK", kTypeCheckBox, -1, false) == 2);
    table->SetBrowserMode(data[0] & 3);
    table->SetConfiguredSelectionMode((data[0] >> 2) & 7);
    table->SetRowsPerPage((data[0] >> 5) & 7);
    for (int i = 0; i < 12; ++i) {
      const std::string text =
          "r" + std::to_string((i * 7) % 12) + "\t" + std::to_string(i) + "\t" + (i & 1 ? "1" : "0");
      static_cast<void>(table->AddRowFromText(platform::Utf8ToUtf16(text), 0));
    }
    Check(table->AddBreakAt(-1) == 0);
    table->SetBreakSavedColumn(0, 2);
    CTableEventHelper helper(*table);
    size_t at = 1;
    while (at + 6 <= size) {
      const uint8_t kind = data[at] % 7;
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
        default: {
          int64_t out = 0;
          static_cast<void>(table->QueryTableInfo(operation & 63, column, out));
          int32_t flag = 0;
          static_cast<void>(table->GetColumnEditState(column, count, flag));
          static_cast<void>(table->IsRowOrNeighbourChanged(start));
          static_cast<void>(CTableClientState::StateText(*table));
          break;
        }
      }
      CheckTable(*table);
    }
  } catch (const std::bad_alloc&) {
  }
  table->Release();
  return 0;
}

#undef Check  // the targets compile together
