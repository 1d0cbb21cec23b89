// The header grid of a table loaded from arbitrary bytes. Byte 0 gives the table's
// number of columns (0 to 7); the rest is the grid's saved block. A block that loads
// leaves a grid of whole levels whose spans stay inside it; saved again, that form
// loads into a fresh table and saves to the same bytes. Then the spans set by the
// remaining bytes (position, level, count pairs) keep every span inside the grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace header_groups_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

CTableControl* MakeTable(int32_t columns) {
  auto* table = new CTableControl(nullptr);
  for (int32_t i = 0; i < columns; ++i) Check(table->AddColumn(u"C", kTypeEdit, -1, false) == i);
  return table;
}

void CheckSpans(CHeaderGroupStore& store) {
  const int32_t levels = store.GetLevelCount();
  const int32_t columns = store.GetColumnCount();
  for (int32_t l = 0; l < levels; ++l) {
    for (int32_t j = 0; j < columns; ++j) {
      CHeaderCell* cell = store.GetCellAt(j, l);
      Check(cell && cell->GetLevel() == l && store.PositionOf(cell) == j);
      const int32_t width = cell->GetColumnSpan();
      const int32_t height = cell->GetLevelSpan();
      Check(width >= 1 && j + width <= columns);
      Check(height >= 1 && l + height <= levels);
    }
  }
}

}  // namespace header_groups_fuzz

extern "C" int QzFuzz_header_groups(const uint8_t* data, size_t size) {
  using namespace header_groups_fuzz;
  if (size < 1 || size > 0x10000) return 0;
  const int32_t columns = data[0] % 8;
  CTableControl* table = MakeTable(columns);
  CHeaderGroupStore* store = table->GetHeaderGroups(true);
  CByteBuffer bytes;
  bytes.Assign(data + 1, static_cast<int32_t>(size - 1));
  if (store->LoadFromBuffer(bytes) == 1 && store->GetColumnCount() == columns) {
    CheckSpans(*store);
    CByteBuffer first, second;
    Check(store->SaveToBuffer(first) == 1);
    CTableControl* other = MakeTable(columns);
    CHeaderGroupStore* again = other->GetHeaderGroups(true);
    Check(again->LoadFromBuffer(first) == 1);
    Check(again->SaveToBuffer(second) == 1);
    CTableControl* third = MakeTable(columns);
    CHeaderGroupStore* last = third->GetHeaderGroups(true);
    Check(last->LoadFromBuffer(second) == 1);
    CByteBuffer final;
    Check(last->SaveToBuffer(final) == 1);
    Check(fuzz::SameBytes(second, final));
    third->Release();
    other->Release();
  }
  // Spans set on a small grid stay inside it.
  if (store->GetLevelCount() == 0 || store->GetLevelCount() > 8) store->SetLevelCount(1 + data[0] / 32);
  for (size_t at = 1; at + 3 <= size && at < 64; at += 3) {
    CHeaderCell* cell = store->GetCellAt(data[at] % 8, data[at + 1] % 8);
    if (!cell) continue;
    const int32_t count = static_cast<int8_t>(data[at + 2]);
    if (count & 1) {
      cell->SetColumnSpan(count / 2);
    } else {
      cell->SetLevelSpan(count / 2);
    }
    CheckSpans(*store);
  }
  table->Release();
  return 0;
}
