#pragma once
// What a table column asks of the table that owns it. The table implements it; the
// columns reach it through their owner, so that a column never names the table class
// for the calls it makes back.
#include <cstdint>

namespace qz {

class CElement;
class CValue;
class CTableColumn;

class ITableColumnHost {
 public:
  // 1. Whether an attribute column of the control's property exists.
  virtual bool HasAttributeColumn(CElement* control, int32_t property) = 0;
  // 2. The attribute column (borrowed) and its index; null and -1 when absent.
  virtual CTableColumn* FindAttributeColumn(CElement* control, int32_t property, int32_t& index) = 0;
  // 3. A new automatic attribute column for the control's property (borrowed).
  virtual CTableColumn* CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) = 0;
  // 4. Whether the control's binding names the table's source.
  virtual bool IsBoundToTableSource(CElement* control) = 0;
  // 5. The table's name.
  virtual const char16_t* GetTableName() = 0;
  // 6. A new empty row (flags 1); -1 when none was added.
  virtual int64_t AddEmptyRow() = 0;
  // 7.
  virtual bool IsInputPlaceholderRow(int64_t row) = 0;
  // 8. No operation.
  virtual int32_t Reserved8() { return 0; }
  // 9. and 10. A cell of the row.
  virtual bool SetCellValue(int32_t column, int64_t row, const CValue& value) = 0;
  virtual const CValue* GetCellValuePtr(int32_t column, int64_t row) = 0;
  // 11. and 12. The table as an element.
  virtual CElement* GetTable() = 0;
  virtual CElement* GetTable2() { return GetTable(); }
  // 13. The control's binding given to the column (flag 1 only, on a bound table).
  virtual bool CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) = 0;

 protected:
  ~ITableColumnHost() = default;
};

// A break band of a table: the controls it holds reach the table through the band's
// own column host, which answers the band as the host element.
class IBandColumnHost {
 public:
  virtual ITableColumnHost& BandColumnHost() = 0;

 protected:
  ~IBandColumnHost() = default;
};

}  // namespace qz
