// A table's saved content from arbitrary bytes: the first byte picks the columns (an
// edit, a number column, a check box), the rest is the content. Content that does not
// read restores fewer rows, never more than its bytes can hold; what was restored is
// saved, and that form restores and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValuePersistence.h"

namespace table_content_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

void SetContent(CTableControl& table, const uint8_t* data, size_t size) {
  CRefBuffer buffer;
  RequireRefOk(buffer.Assign(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)));
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  table.CListControl::SetProperty30(value);
}

std::vector<uint8_t> Content(CTableControl& table) {
  CValue value(table.GetInitialContent());
  CSerialStream stream(0, 4096);
  Check(LoadStreamFromBinaryValue(value, stream) == 1);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

}  // namespace table_content_fuzz

extern "C" int QzFuzz_table_content(const uint8_t* data, size_t size) {
  using namespace table_content_fuzz;
  if (size < 1) return 0;
  auto* table = new CTableControl(nullptr);
  try {
    static constexpr int32_t kKinds[] = {kTypeEdit, kTypeCheckBox, kTypeStatic};
    const int32_t columns = data[0] % 4;
    for (int32_t i = 0; i < columns; ++i)
      Check(table->AddColumn(u"C", kKinds[(data[0] >> (2 + i)) % 3], -1, false) == i);
    SetContent(*table, data + 1, size - 1);
    static_cast<void>(table->RestoreContent());
    // Every cell takes at least two bytes.
    Check(columns == 0 ? table->GetRowCount() == 0 : uint64_t(table->GetRowCount()) * 2 * columns <= size);
    for (int64_t row = 0; row < table->GetRowCount(); ++row) {
      CTableCells* cells = table->GetRowCells(row);
      Check(cells && cells->size() == size_t(columns));
    }
    static_cast<void>(table->SaveContent());
    const std::vector<uint8_t> first = Content(*table);
    const int64_t rows = table->GetRowCount();
    Check(table->RestoreContent());
    Check(table->GetRowCount() == rows);
    Check(table->SaveContent());
    Check(Content(*table) == first);
  } catch (const std::bad_alloc&) {
  }
  table->Release();
  return 0;
}
