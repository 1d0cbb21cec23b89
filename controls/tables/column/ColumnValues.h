#pragma once
// The saved values of a column: the cells of a table's memory rows in that column, kept
// as one binary value that the column saves with its own state.
//
// Form: version header 11211 (oldest reader 11211), then a block holding the 64-bit row
// count and an inner block holding each row's cell value in row order (CValue saved
// form). The stream is encoded before its bytes become the binary value.
#include <cstdint>

namespace qz {

class CTableControl;
class CValue;

inline constexpr int32_t kColumnValuesVersion = 11211;

// The cells of the column, every memory row in order, as binary content (type 28).
void SaveColumnValues(CTableControl& table, int32_t column, CValue& out);
// Puts saved values back into the rows: as many as both the saved form and the table
// have rows (the rest is passed over). A value that is not binary content, or whose
// header is refused, restores nothing (false). Counts are checked against the bytes
// left (310011).
bool RestoreColumnValues(CTableControl& table, int32_t column, const CValue& saved);

}  // namespace qz
