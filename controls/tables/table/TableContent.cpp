// The whole content of a table as the control's value (bytes) and back: the version
// header 11111, a block holding the row count (64-bit), then for each column in column
// order the saved values of its cells, row after row, one value per cell.
#include <memory>
#include <string>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/ValuePersistence.h"

namespace qz {

namespace {

constexpr uint32_t kContentVersion = 11111;
constexpr uint32_t kContentInitialSize = 65536;
// The shortest saved value is its two-byte empty form.
constexpr uint64_t kSmallestSavedCell = 2;

}  // namespace

void CTableControl::PrepareOutput(int32_t argument) {
  if (GetInitialContent().GetTypeWord() == kTypeBinary) {
    CControl::PrepareOutput(argument);
    UpdateDisplayedRange();
    return;
  }
  CListControl::PrepareOutput(argument);
}

bool CTableControl::SaveContent() {
  // The buffer is reserved, the data starts empty.
  CSerialStream stream(kContentInitialSize, kContentInitialSize);
  stream.SetLength(0);
  stream.WriteVersionHeader(kContentVersion, kContentVersion);
  const int64_t rows = GetEntryCount();
  const uint32_t block = stream.BeginBlock();
  stream.WriteQword(rows);
  stream.EndBlock(block);
  bool ok = true;
  for (int32_t column = 0; column < GetColumnCount(); ++column) {
    for (int64_t row = 0; row < rows; ++row) {
      CTableCell* cell = GetCellPtr(column, row);
      if (cell) {
        cell->oValue.Save(stream);
      } else {
        // A row without cells (added by the list's own operations) saves empty cells.
        CValue empty;
        empty.Save(stream);
        ok = false;
      }
    }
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
  CSerialStream stream(0, kContentInitialSize);
  int64_t rows = 0;
  bool readable = LoadStreamFromBinaryValue(value, stream) == 1;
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
  try {
    std::vector<CValue> empties(static_cast<size_t>(columns));
    for (int32_t i = 0; i < columns; ++i) m_tabColumns[size_t(i)]->ResetToEmptyValue(empties[size_t(i)]);
    const std::u16string text = ValuesToText(empties);
    for (int64_t row = 0; row < rows; ++row) {
      auto cells = std::make_unique<CTableCells>(static_cast<size_t>(columns));
      for (int32_t i = 0; i < columns; ++i) (*cells)[size_t(i)].oValue = empties[size_t(i)];
      const int64_t at = InsertItemAt(text, GetEntryCount(), 0);
      if (at < 0) throw std::bad_alloc();
      MutableRowEntry(at)->pStyles = cells.release();
    }
  } catch (const std::bad_alloc&) {
    DeleteAllRows();
    return false;
  }
  bool ok = true;
  for (int32_t column = 0; column < columns && ok; ++column) {
    for (int64_t row = 0; row < rows; ++row) {
      CTableCell* cell = GetCellPtr(column, row);
      if (stream.Remaining() == 0) {
        ok = false;
        break;
      }
      try {
        cell->oValue.Load(stream);
      } catch (const CXError&) {
        // A cut or damaged value: the cells read so far stay, the rest are empty.
        ok = false;
        break;
      }
    }
  }
  m_bModified = 1;
  return ok;
}

}  // namespace qz
