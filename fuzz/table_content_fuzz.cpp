// A table's saved content from arbitrary bytes: the first byte picks the columns (an
// edit, a number column, a check box), the rest is the content. Content that does not
// read restores fewer rows, never more than its bytes can hold; content whose every cell
// reads gives the cells the values' own reading gives (the rows may take them in
// place); what was restored is saved, and that form restores and saves to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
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

// The saved form of a value.
std::vector<uint8_t> SavedForm(CValue& value) {
  CSerialStream stream(0, 256);
  stream.SetLength(0);
  value.Save(stream);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// When the content's head and every cell read, each cell holds what the value's own
// reading gives, column after column.
void CheckAgainstOwnReading(CTableControl& table, const uint8_t* data, size_t size, int32_t columns) {
  CSerialStream stream(0, 4096);
  stream.SetLength(0);
  stream.Write(data, static_cast<uint32_t>(size));
  stream.Rewind();
  uint32_t version = 0;
  if (stream.ReadVersionHeader(11111, 11111, &version) != 0) return;
  int32_t length = 0;
  const uint32_t end = stream.ReadBlockLength(length);
  if (length != 12 || stream.Remaining() < 8) return;
  const int64_t rows = stream.ReadQwordValue();
  stream.Seek(end, kSeekFromStart);
  if (rows != table.GetRowCount() || columns == 0) return;
  std::vector<std::vector<uint8_t>> expected;
  try {
    for (int64_t i = 0; i < rows * columns; ++i) {
      if (stream.Remaining() == 0) return;
      CValue value;
      value.Load(stream);
      expected.push_back(SavedForm(value));
    }
  } catch (const CXError&) {
    return;
  }
  for (int32_t column = 0; column < columns; ++column) {
    for (int64_t row = 0; row < rows; ++row) {
      CValue& cell = (*table.GetRowCells(row))[size_t(column)].oValue;
      Check(SavedForm(cell) == expected[size_t(column * rows + row)]);
    }
  }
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
    const bool restored = table->RestoreContent();
    // Every cell takes at least two bytes.
    Check(columns == 0 ? table->GetRowCount() == 0 : uint64_t(table->GetRowCount()) * 2 * columns <= size);
    for (int64_t row = 0; row < table->GetRowCount(); ++row) {
      CTableCells* cells = table->GetRowCells(row);
      Check(cells && cells->size() == size_t(columns));
    }
    if (restored) CheckAgainstOwnReading(*table, data + 1, size - 1, columns);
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
