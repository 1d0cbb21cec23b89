// The whole content of a table as the control's value (bytes) and back: the version
// header 11111, a block holding the row count (64-bit), then for each column in column
// order the saved values of its cells, row after row, one value per cell.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/ValuePersistence.h"

namespace qz {

namespace {

constexpr uint32_t kContentVersion = 11111;
constexpr uint32_t kContentInitialSize = 65536;
// The shortest saved value is its two-byte empty form.
constexpr uint64_t kSmallestSavedCell = 2;
// A saved text of about fifteen characters.
constexpr uint64_t kUsualSavedCell = 44;

// One column's cells in the rows of the content.
struct CContentColumnCells final : IColumnCells {
  explicit CContentColumnCells(std::vector<CTableCells*>& rows) : tabRows(rows) {}
  CValue* CellOf(int64_t row) override {
    CTableCells* cells = tabRows[size_t(row)];
    return cells && nColumn < cells->size() ? &(*cells)[nColumn].oValue : nullptr;
  }
  std::vector<CTableCells*>& tabRows;
  size_t nColumn = 0;
};

}  // namespace

void CTableControl::PrepareOutput(int32_t argument) {
  if (GetInitialContent().GetTypeWord() == kTypeBinary) {
    CControl::PrepareOutput(argument);
    UpdateDisplayedRange();
    ResolveBreakColumns();
    return;
  }
  CListControl::PrepareOutput(argument);
  ResolveBreakColumns();
}

bool CTableControl::SaveContent() {
  const int64_t rows = GetEntryCount();
  const int32_t columns = GetColumnCount();
  // Reserved for the usual cell (a short text).
  const uint64_t estimate = uint64_t(rows) * kUsualSavedCell * uint64_t(std::max(columns, 1)) + 64;
  CSerialStream stream(0, static_cast<uint32_t>(std::clamp<uint64_t>(estimate, kContentInitialSize, 0x40000000u)));
  stream.WriteVersionHeader(kContentVersion, kContentVersion);
  const uint32_t block = stream.BeginBlock();
  stream.WriteQword(rows);
  stream.EndBlock(block);
  // Each column writes its values of every row; a row without cells (added by the
  // list's own operations) saves empty cells.
  std::vector<CTableCells*> rowCells(static_cast<size_t>(rows));
  for (int64_t row = 0; row < rows; ++row) rowCells[size_t(row)] = GetRowCells(row);
  CContentColumnCells cells(rowCells);
  bool ok = true;
  for (int32_t column = 0; column < columns; ++column) {
    cells.nColumn = size_t(column);
    if (!m_tabColumns[size_t(column)]->WriteColumnValues(stream, cells, rows)) ok = false;
  }
  const uint32_t length = stream.EncodeAndRewind();
  CRefBuffer bytes;
  RequireRefOk(bytes.Assign(reinterpret_cast<const char*>(stream.GetData()), static_cast<int32_t>(length)));
  CValue value;
  RequireRefOk(value.SetBinary(bytes));
  CListControl::SetProperty30(value);
  return ok;
}

bool CTableControl::RestoreContent() {
  CValue value(GetInitialContent());
  uint32_t size = 0;
  if (value.GetTypeWord() == kTypeBinary) static_cast<void>(value.Data().GetDataSize(&size));
  CSerialStream stream(0, std::max(size, kContentInitialSize));
  int64_t rows = 0;
  bool readable = LoadStreamFromBinaryValue(value, stream) == 1;
  value.Clear();
  uint32_t version = 0;
  if (readable) readable = stream.ReadVersionHeader(kContentVersion, kContentVersion, &version) == 0;
  if (readable) {
    int32_t length = 0;
    const uint32_t end = stream.ReadBlockLength(length);
    readable = length == 12 && stream.Remaining() >= 8;
    if (readable) {
      rows = stream.ReadQwordValue();
      stream.Seek(end, kSeekFromStart);
    }
  }
  const int32_t columns = GetColumnCount();
  // Every cell takes at least its empty form: a count the bytes left cannot hold is
  // refused before any row is added. A table without columns has nothing to hold.
  if (!readable || rows < 0 || columns == 0 ||
      static_cast<uint64_t>(rows) > stream.Remaining() / (kSmallestSavedCell * static_cast<uint64_t>(columns))) {
    rows = 0;
  }
  DeleteAllRows();
  if (!readable) return true;
  std::vector<CValue> empties(static_cast<size_t>(columns));
  for (int32_t i = 0; i < columns; ++i) m_tabColumns[size_t(i)]->ResetToEmptyValue(empties[size_t(i)]);
  // The rows' cells, kept at hand for the column-by-column reading below.
  std::vector<CTableCells*> rowCells;
  try {
    rowCells.reserve(static_cast<size_t>(rows));
    const std::u16string text = ValuesToText(empties);
    for (int64_t row = 0; row < rows; ++row) {
      auto cells = std::make_unique<CTableCells>(static_cast<size_t>(columns));
      const int64_t at = InsertItemAt(text, GetEntryCount(), 0);
      if (at < 0) throw std::bad_alloc();
      rowCells.push_back(cells.get());
      MutableRowEntry(at)->pStyles = cells.release();
    }
  } catch (const std::bad_alloc&) {
    DeleteAllRows();
    return false;
  }
  // Each column reads its values back; from a value that does not read on, the cells
  // keep their column's empty value.
  CContentColumnCells cells(rowCells);
  bool ok = true;
  for (int32_t column = 0; column < columns; ++column) {
    cells.nColumn = size_t(column);
    if (ok) {
      ok = m_tabColumns[size_t(column)]->ReadColumnValues(stream, cells, rows);
    } else {
      for (int64_t row = 0; row < rows; ++row) *cells.CellOf(row) = empties[size_t(column)];
    }
  }
  m_bModified = 1;
  return ok;
}

}  // namespace qz
