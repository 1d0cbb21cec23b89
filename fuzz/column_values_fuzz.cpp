// The saved values of a table column read back from arbitrary bytes. Byte 0 gives the
// table's number of memory rows (0 to 15); the rest is the binary saved-values value.
// Values that restore leave every row with its two cells; saved again and restored into
// a fresh table of the same rows, they save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/tables/column/ColumnValues.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "fuzz/FuzzSupport.h"

namespace column_values_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

CTableControl* MakeTable(int32_t rows) {
  auto* table = new CTableControl(nullptr);
  Check(table->AddColumn(u"A", kTypeEdit, -1, false) == 0);
  Check(table->AddColumn(u"B", kTypeEdit, -1, false) == 1);
  for (int32_t i = 0; i < rows; ++i) Check(table->AddRowFromText(u"a\tb", 0) == i);
  return table;
}

bool SameBinary(CValue& a, CValue& b) {
  CRefBuffer x, y;
  if (a.GetBinary(x) != 0 || b.GetBinary(y) != 0) return false;
  return x.GetLength() == y.GetLength() && std::equal(x.GetText(), x.GetText() + x.GetLength(), y.GetText());
}

}  // namespace column_values_fuzz

extern "C" int QzFuzz_column_values(const uint8_t* data, size_t size) {
  using namespace column_values_fuzz;
  if (size < 1 || size > 0x10000) return 0;
  const int32_t rows = data[0] % 16;
  CRefBuffer bytes;
  RequireRefOk(bytes.AppendBytes(data + 1, static_cast<int32_t>(size - 1)));
  CValue saved;
  RequireRefOk(saved.SetBinary(bytes));
  CTableControl* table = MakeTable(rows);
  bool restored = false;
  if (fuzz::Loads([&] { restored = RestoreColumnValues(*table, 0, saved); }) && restored) {
    for (int64_t row = 0; row < rows; ++row) {
      CTableCells* cells = table->GetRowCells(row);
      Check(cells && cells->size() == 2);
    }
    CValue first, second;
    SaveColumnValues(*table, 0, first);
    CTableControl* other = MakeTable(rows);
    Check(fuzz::Loads([&] { Check(RestoreColumnValues(*other, 0, first)); }));
    SaveColumnValues(*other, 0, second);
    Check(SameBinary(first, second));
    other->Release();
  }
  table->Release();
  return 0;
}
