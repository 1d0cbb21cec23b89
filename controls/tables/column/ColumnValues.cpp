// Saved values of a column's memory rows (ColumnValues.h).
#include "controls/tables/column/ColumnValues.h"

#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValuePersistence.h"

namespace qz {

namespace {

// The fewest bytes a saved value takes (the older unframed form of an empty value).
constexpr uint64_t kSmallestSavedValue = 2;

}  // namespace

void SaveColumnValues(CTableControl& table, int32_t column, CValue& out) {
  CSerialStream stream;
  stream.WriteVersionHeader(kColumnValuesVersion, kColumnValuesVersion);
  const int64_t rows = table.GetEntryCount();
  const uint32_t outer = stream.BeginBlock();
  stream.WriteQword(rows);
  const uint32_t inner = stream.BeginBlock();
  for (int64_t row = 0; row < rows; ++row) {
    const CValue* cell = table.GetCellValuePtr(column, row);
    CValue value;
    if (cell) value = *cell;
    value.Save(stream);
  }
  stream.EndBlock(inner);
  stream.EndBlock(outer);
  if (!stream.IsCoded()) stream.Encode();
  CRefBuffer bytes;
  RequireRefOk(bytes.AppendBytes(stream.GetData(), static_cast<int32_t>(stream.GetLength())));
  RequireRefOk(out.SetBinary(bytes));
}

bool RestoreColumnValues(CTableControl& table, int32_t column, const CValue& saved) {
  CValue copy(saved);
  CSerialStream stream;
  if (LoadStreamFromBinaryValue(copy, stream) == 0) return false;
  uint32_t version = 0;
  if (stream.ReadVersionHeader(kColumnValuesVersion, kColumnValuesVersion, &version) != 0) return false;
  CStateBlockReader outer(stream, LengthOnlyBlock{int32_t(version)});
  const int64_t count = stream.ReadQwordValue();
  CStateBlockReader inner(stream, LengthOnlyBlock{int32_t(version)});
  if (count < 0 || uint64_t(count) > inner.Remaining() / kSmallestSavedValue) {
    ThrowModuleError(errors::kErrStreamOverrun, count, uint64_t(inner.Remaining()));
  }
  const int64_t rows = std::min(count, table.GetEntryCount());
  for (int64_t row = 0; row < rows; ++row) {
    CValue value;
    value.Load(stream);
    if (CTableCell* cell = table.GetCellPtr(column, row)) cell->oValue = value;
  }
  inner.End();
  outer.End();
  return true;
}

}  // namespace qz
