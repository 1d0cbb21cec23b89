// The whole content of a table as the control's value (bytes) and back: the version
// header 11111, a block holding the row count (64-bit), then for each column in column
// order the saved values of its cells, row after row, one value per cell.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/CodecSettings.h"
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
// The version header and the block of the row count.
constexpr uint64_t kContentHeadSize = 24;
// Restored rows take their blocks from chunks of about this size.
constexpr size_t kRowChunkBytes = 32768;
// What a restore may build, by the bytes of the content: rows whose cells are small
// or empty cost far more in memory than their saved form (a compressed state of a few
// kilobytes can hold a million of them). Every saved cell takes at least ten bytes in
// the form the rows read in place, and the rows of such cells at most about ten bytes
// per byte of them; beyond twelve, or beyond twice the largest expanded state, the
// content is refused before any row is made. A small content's rows are always
// allowed their few kilobytes: a few rows cost more than their bytes (each has its
// blocks), and what a table saves must restore.
constexpr uint64_t kRowBytesPerContentByte = 12;
constexpr uint64_t kRowBytesAlwaysAllowed = 65536;
// A row made by the general reading takes its cells' block and its own text.
constexpr uint64_t kRowAllocationOverhead = 32;

bool WithinRestoreBudget(uint64_t rowBytes, uint64_t contentBytes) {
  const uint64_t limit = 2 * uint64_t{CCodecSettings::GetMaxPlainSize()};
  return rowBytes <= std::min(std::max(kRowBytesPerContentByte * contentBytes, kRowBytesAlwaysAllowed), limit);
}

// A saved value in its framed form (ValuePersistence.cpp): marker word, length of
// what follows (int32), header size, type word, payload.
constexpr uint16_t kSavedValueMarker = 0x8001;
constexpr uint32_t kSavedValueFrame = 6;  // marker and length
constexpr uint16_t kSavedHeaderSize = 4;
constexpr uint32_t kSavedHeaderEnd = kSavedValueFrame + kSavedHeaderSize;

uint16_t Word(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
uint32_t Dword(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The characters of a framed wide text whose payload takes `length` bytes after the
// frame, as the value's own reading counts them (the last unit is the terminator).
uint32_t SavedTextCharacters(uint32_t length) {
  const uint32_t payload = length - kSavedHeaderSize;
  return payload < 4 ? 0 : (payload - 2) / 2;
}

// Whether every saved cell is one that the rows can take in place: the framed form
// with the usual header, holding a wide text (type word 16) or the empty value, each
// lying within the bytes. `starts` receives where each column's values begin, and
// `textRoom` the room their texts take in the rows.
bool ScanTextCells(const uint8_t* data, size_t size, int64_t rows, int32_t columns, std::vector<size_t>& starts,
                   uint64_t& textRoom) {
  size_t at = 0;
  textRoom = 0;
  for (int32_t column = 0; column < columns; ++column) {
    starts[size_t(column)] = at;
    for (int64_t row = 0; row < rows; ++row) {
      if (size - at < kSavedHeaderEnd) return false;
      const uint8_t* frame = data + at;
      if ((Word(frame) & kSavedValueMarker) != kSavedValueMarker) return false;
      const uint32_t length = Dword(frame + 2);
      if (length < kSavedHeaderSize || length > size - at - kSavedValueFrame) return false;
      if (Word(frame + kSavedValueFrame) != kSavedHeaderSize) return false;
      const uint16_t type = Word(frame + kSavedValueFrame + 2);
      if (type != kTypeWideText && type != kTypeEmpty) return false;
      if (type == kTypeWideText) textRoom += CValue::HeldTextRoom(SavedTextCharacters(length));
      at += kSavedValueFrame + length;
    }
  }
  return true;
}

// The version header and the row count at the start of the content: false when they
// cannot be read. The position is left after the count's block.
bool ReadContentHead(CSerialStream& stream, int64_t& rows) {
  uint32_t version = 0;
  if (stream.ReadVersionHeader(kContentVersion, kContentVersion, &version) != 0) return false;
  int32_t length = 0;
  const uint32_t end = stream.ReadBlockLength(length);
  if (length != 12 || stream.Remaining() < 8) return false;
  rows = stream.ReadQwordValue();
  stream.Seek(end, kSeekFromStart);
  return true;
}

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

namespace {

// The units of the text before its first zero unit (all `length` when it has none),
// four units at a time: every saved text is read through this once per save.
uint32_t UnitsBeforeZero(const char16_t* text, uint32_t length) {
  constexpr uint64_t kLow = 0x0001000100010001u;
  constexpr uint64_t kHigh = 0x8000800080008000u;
  uint32_t at = 0;
  for (; length - at >= 4; at += 4) {
    uint64_t four;
    std::memcpy(&four, text + at, sizeof four);
    // Nonzero exactly when one of the four units is zero.
    if (((four - kLow) & ~four & kHigh) != 0) break;
  }
  while (at < length && text[at] != 0) ++at;
  return at;
}

// The saved form of a cell that is a wide text or empty, as the value's own saving
// writes it; 0 when the cell needs that saving. `units` receives the text's units
// (up to its first zero unit, where the saved text ends).
uint64_t SavedCellSize(const CValue& value, const char16_t*& text, uint32_t& units) {
  if (value.IsEmpty()) {
    units = 0;
    return kSavedHeaderEnd;
  }
  uint32_t length = 0;
  if (!value.ViewWideText(text, length)) return 0;
  units = UnitsBeforeZero(text, length);
  return kSavedHeaderEnd + uint64_t{units} * 2 + 2;
}

uint8_t* PutWord(uint8_t* at, uint16_t value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}
uint8_t* PutDword(uint8_t* at, uint32_t value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

}  // namespace

std::optional<bool> CTableControl::SaveContentInPlace() {
  const int64_t rows = GetEntryCount();
  const auto columns = static_cast<size_t>(GetColumnCount());
  if (columns == 0) return std::nullopt;
  // The size of each column's values first, so that they can be written where they go.
  std::vector<uint64_t> starts(columns + 1, 0);
  const char16_t* text = nullptr;
  uint32_t units = 0;
  for (int64_t row = 0; row < rows; ++row) {
    CTableCells* cells = GetRowCells(row);
    if (!cells || cells->size() < columns) return std::nullopt;
    for (size_t column = 0; column < columns; ++column) {
      const uint64_t size = SavedCellSize((*cells)[column].oValue, text, units);
      if (size == 0) return std::nullopt;
      starts[column + 1] += size;
    }
  }
  starts[0] = kContentHeadSize;
  for (size_t column = 1; column <= columns; ++column) starts[column] += starts[column - 1];
  if (starts[columns] > kRefMaxUnits) return std::nullopt;
  // The bytes of the last save are written over when only the table holds them and
  // they have the room (a table saved again and again reuses one buffer).
  CRefBuffer bytes;
  const auto total = static_cast<int32_t>(starts[columns]);
  CValue& kept = MutableInitialContent();
  if (kept.GetTypeWord() == kTypeBinary && kept.GetBinary(bytes) == kValueDone && bytes.GetRefCount() == 2 &&
      bytes.GetCapacity() >= total) {
    kept.Clear();
  } else {
    bytes.Empty();
  }
  RequireRefOk(bytes.SetSize(total));
  auto* out = reinterpret_cast<uint8_t*>(bytes.GetBuffer());
  // The head as the stream writes it: the version header, the block of the count.
  uint8_t* at = PutDword(out, CSerialStream::kVersionHeaderSize);
  at = PutDword(at, kContentVersion);
  at = PutDword(at, kContentVersion);
  at = PutDword(at, 12);
  const auto count = static_cast<uint64_t>(rows);
  std::memcpy(at, &count, sizeof count);
  std::vector<uint8_t*> put(columns);
  for (size_t column = 0; column < columns; ++column) put[column] = out + starts[column];
  for (int64_t row = 0; row < rows; ++row) {
    CTableCells& cells = *GetRowCells(row);
    for (size_t column = 0; column < columns; ++column) {
      const CValue& value = cells[column].oValue;
      const uint64_t size = SavedCellSize(value, text, units);
      uint8_t* frame = PutWord(put[column], kSavedValueMarker);
      frame = PutDword(frame, static_cast<uint32_t>(size - kSavedValueFrame));
      frame = PutWord(frame, kSavedHeaderSize);
      frame = PutWord(frame, value.GetTypeWord());
      if (!value.IsEmpty()) {
        if (units) std::memcpy(frame, text, size_t{units} * 2);
        PutWord(frame + size_t{units} * 2, 0);
      }
      put[column] += size;
    }
  }
  CValue value;
  RequireRefOk(value.SetBinary(bytes));
  CListControl::SetProperty30(value);
  return true;
}

bool CTableControl::SaveContent() {
  if (const std::optional<bool> done = SaveContentInPlace()) return *done;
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

std::optional<bool> CTableControl::RestoreContentInPlace(const CValue& value) {
  const void* address = nullptr;
  uint32_t size = 0;
  static_cast<void>(const_cast<CValue&>(value).Data().GetDataAddress(&address));
  static_cast<void>(const_cast<CValue&>(value).Data().GetDataSize(&size));
  const auto* bytes = static_cast<const uint8_t*>(address);
  const int32_t columns = GetColumnCount();
  if (!bytes || columns == 0) return std::nullopt;
  // The head is read from a stream of its own, the cells where they lie.
  CSerialStream head(0, 64);
  head.Write(bytes, std::min<uint32_t>(size, 64));
  head.Rewind();
  int64_t rows = 0;
  if (!ReadContentHead(head, rows)) return std::nullopt;
  const uint32_t start = head.GetPosition();
  const uint8_t* data = bytes + start;
  const size_t left = size - start;
  if (rows < 0 || static_cast<uint64_t>(rows) > left / (kSmallestSavedCell * static_cast<uint64_t>(columns))) {
    return std::nullopt;
  }
  std::vector<size_t> starts(static_cast<size_t>(columns));
  uint64_t textRoom = 0;
  if (!ScanTextCells(data, left, rows, columns, starts, textRoom)) return std::nullopt;
  DeleteAllRows();
  const uint64_t rowBytes =
      uint64_t(rows) * (sizeof(CListRowEntry) + CTableCells::BlockSize(static_cast<size_t>(columns), 0)) + textRoom;
  if (!WithinRestoreBudget(rowBytes, size)) return false;
  std::vector<CValue> empties(static_cast<size_t>(columns));
  for (int32_t i = 0; i < columns; ++i) m_tabColumns[size_t(i)]->ResetToEmptyValue(empties[size_t(i)]);
  // Every row takes the one text of the empty values (shared, not a copy per row).
  char16_t* const shared = NewSharedRowText(ValuesToText(empties));
  const struct CSharedHold {
    char16_t* pText;
    ~CSharedHold() { ReleaseSharedRowText(pText); }
  } sharedHold{shared};
  try {
    if (!shared) throw std::bad_alloc();
    ReserveRows(static_cast<size_t>(rows));
    // Row by row, one reading point per column: each row's cells and texts take one
    // block, and the blocks of neighbouring rows one chunk.
    std::vector<const uint8_t*> at(static_cast<size_t>(columns));
    for (size_t c = 0; c < at.size(); ++c) at[c] = data + starts[c];
    std::vector<size_t> rooms;
    for (int64_t row = 0; row < rows;) {
      // The next rows, as many as fill a chunk, take their blocks from it.
      std::vector<const uint8_t*> ahead(at);
      rooms.clear();
      size_t chunkBytes = 0;
      do {
        size_t room = 0;
        for (const uint8_t*& frame : ahead) {
          const uint32_t length = Dword(frame + 2);
          if (Word(frame + kSavedValueFrame + 2) == kTypeWideText) {
            room += CValue::HeldTextRoom(SavedTextCharacters(length));
          }
          frame += kSavedValueFrame + length;
        }
        rooms.push_back(room);
        chunkBytes += CTableCells::BlockSize(static_cast<size_t>(columns), room);
      } while (row + int64_t(rooms.size()) < rows && chunkBytes < kRowChunkBytes);
      CTableCellsChunk* chunk = CTableCellsChunk::Create(chunkBytes);
      const struct CMakerHold {
        CTableCellsChunk* pChunk;
        ~CMakerHold() { pChunk->Release(); }
      } hold{chunk};
      uint8_t* block = chunk->GetRoom();
      for (const size_t room : rooms) {
        std::unique_ptr<CTableCells> cells = CTableCells::Create(static_cast<size_t>(columns), room, chunk, block);
        block += CTableCells::BlockSize(static_cast<size_t>(columns), room);
        uint8_t* place = cells->GetTextRoom();
        for (size_t c = 0; c < at.size(); ++c) {
          const uint8_t* frame = at[c];
          const uint32_t length = Dword(frame + 2);
          if (Word(frame + kSavedValueFrame + 2) == kTypeWideText) {
            const uint32_t characters = SavedTextCharacters(length);
            (*cells)[c].oValue.SetHeldText(place, frame + kSavedHeaderEnd, characters);
            place += CValue::HeldTextRoom(characters);
          }
          at[c] = frame + kSavedValueFrame + length;
        }
        const int64_t position = AppendSharedTextRow(shared, 0);
        if (position < 0) throw std::bad_alloc();
        MutableRowEntry(position)->pStyles = cells.release();
        ++row;
      }
    }
  } catch (const std::bad_alloc&) {
    DeleteAllRows();
    return false;
  }
  // What a column does after reading its values back (ReadColumnValues).
  for (CTableColumn* column : m_tabColumns) column->SelectCurrentInCombo();
  m_bModified = 1;
  return true;
}

bool CTableControl::RestoreContent() {
  CValue value(GetInitialContent());
  if (value.GetTypeWord() == kTypeBinary) {
    if (const std::optional<bool> done = RestoreContentInPlace(value)) return *done;
  }
  uint32_t size = 0;
  if (value.GetTypeWord() == kTypeBinary) static_cast<void>(value.Data().GetDataSize(&size));
  CSerialStream stream(0, std::max(size, kContentInitialSize));
  int64_t rows = 0;
  bool readable = LoadStreamFromBinaryValue(value, stream) == 1;
  value.Clear();
  if (readable) readable = ReadContentHead(stream, rows);
  const int32_t columns = GetColumnCount();
  // Every cell takes at least its empty form: a count the bytes left cannot hold is
  // refused before any row is added. A table without columns has nothing to hold.
  if (!readable || rows < 0 || columns == 0 ||
      static_cast<uint64_t>(rows) > stream.Remaining() / (kSmallestSavedCell * static_cast<uint64_t>(columns))) {
    rows = 0;
  }
  DeleteAllRows();
  if (!readable) return true;
  const uint64_t rowBytes = uint64_t(rows) * (sizeof(CListRowEntry) + sizeof(CTableCells*) + kRowAllocationOverhead +
                                              CTableCells::BlockSize(static_cast<size_t>(columns), 0) +
                                              (static_cast<uint64_t>(columns) + 1) * sizeof(char16_t));
  if (!WithinRestoreBudget(rowBytes, stream.GetLength())) return false;
  std::vector<CValue> empties(static_cast<size_t>(columns));
  for (int32_t i = 0; i < columns; ++i) m_tabColumns[size_t(i)]->ResetToEmptyValue(empties[size_t(i)]);
  // The rows' cells, kept at hand for the column-by-column reading below.
  std::vector<CTableCells*> rowCells;
  try {
    rowCells.reserve(static_cast<size_t>(rows));
    const std::u16string text = ValuesToText(empties);
    for (int64_t row = 0; row < rows; ++row) {
      std::unique_ptr<CTableCells> cells = CTableCells::Create(static_cast<size_t>(columns));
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
