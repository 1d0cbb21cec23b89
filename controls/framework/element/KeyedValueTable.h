#pragma once
// CKeyedValueTable: values kept per row key by a container (the control facade's
// SetKeyedValues fills it; the container's saved block carries it).
#include <cstdint>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

class CSerialStream;

class CKeyedValueTable {
 public:
  struct Row {
    int32_t nKey;
    std::vector<CValue> tabValues;
  };

  int32_t GetValuesPerRow() const { return m_nValuesPerRow; }
  const std::vector<Row>& GetRows() const { return m_tabRows; }
  // As a new table: one value per row and no rows.
  bool IsDefault() const { return m_nValuesPerRow == 1 && m_tabRows.empty(); }
  // Key -1: empties the table and takes the values per row (unless -1). Any other
  // key: a row of that key with the first values-per-row values (missing ones empty).
  void AddRow(int32_t key, int32_t valuesPerRow, const CValue* values);

  // Values per row, then each row's key and values, then the key -1.
  void Save(CSerialStream& stream);
  // Replaces the rows. Counts are checked against the bytes left before anything is
  // allocated (310011).
  void Load(CSerialStream& stream);

 private:
  int32_t m_nValuesPerRow = 1;
  std::vector<Row> m_tabRows;
};

}  // namespace qz
