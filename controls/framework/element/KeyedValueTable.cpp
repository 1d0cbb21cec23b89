/*
 * Keeps rows of values under integer keys, and writes them to a stream and reads them back. The
 * rows all have the table's current width, because the width changes only where the rows are
 * cleared. The key -1 ends the saved rows, so in AddRow it resets the table instead of naming a
 * row.
 */
#include "foundation/errors/ErrorTable.h"
#include "controls/framework/element/KeyedValueTable.h"

#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

constexpr int32_t kEndOfRows = -1;
// The smallest saved value: its type word alone.
constexpr uint32_t kSmallestSavedValue = 2;

}  // namespace

void CKeyedValueTable::AddRow(int32_t key, int32_t valuesPerRow, const CValue* values) {
  if (key == kEndOfRows) {
    m_tabRows.clear();
    // A negative width empties the table too but leaves the former width in force.
    if (valuesPerRow != -1 && valuesPerRow >= 0) m_nValuesPerRow = valuesPerRow;
    return;
  }
  Row row{key, std::vector<CValue>(static_cast<size_t>(m_nValuesPerRow))};
  if (values) {
    // The array must hold m_nValuesPerRow values; the valuesPerRow argument counts only with the
    // key -1.
    for (int32_t i = 0; i < m_nValuesPerRow; ++i) row.tabValues[static_cast<size_t>(i)] = values[i];
  }
  m_tabRows.push_back(std::move(row));
}

void CKeyedValueTable::Save(CSerialStream& stream) {
  stream.WriteDword(m_nValuesPerRow);
  for (Row& row : m_tabRows) {
    stream.WriteDword(row.nKey);
    for (CValue& value : row.tabValues) value.Save(stream);
  }
  stream.WriteDword(kEndOfRows);
}

void CKeyedValueTable::Load(CSerialStream& stream) {
  const int32_t perRow = stream.ReadDwordValue();
  if (perRow < 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(perRow), int64_t(stream.Remaining()));
  m_tabRows.clear();
  m_nValuesPerRow = perRow;
  while (true) {
    const int32_t key = stream.ReadDwordValue();
    if (key == kEndOfRows) break;
    // Each row's values take at least their type words: checked before the row is
    // made (a table without rows may announce any width).
    stream.DecodeCheck(0);
    // A width of 1000 needs at least 2000 bytes left; the product is taken in 64 bits, so it
    // cannot wrap.
    if (uint64_t(perRow) * kSmallestSavedValue > stream.Remaining()) {
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(perRow), int64_t(stream.Remaining()));
    }
    Row row{key, std::vector<CValue>(static_cast<size_t>(perRow))};
    for (CValue& value : row.tabValues) value.Load(stream);
    m_tabRows.push_back(std::move(row));
  }
}

}  // namespace qz
