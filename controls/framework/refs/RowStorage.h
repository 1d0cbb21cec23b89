#pragma once
// What sub-element references ask of the list-like controls that own them: the row
// attribute storage of a looper or table (per-row values of the controls repeated in
// each row) and the cells of a table. The controls implement these interfaces; a
// reference reaches them through its owner chain.
#include <cstdint>

namespace qz {

class CElement;
class CValue;
class CCellData;

class IRowAttributeStorage {
 public:
  virtual const char16_t* GetName() = 0;
  virtual int64_t GetCurrentRow() = 0;
  // True when the row is not the one the storage has loaded.
  virtual bool RowChanged(int64_t row) = 0;
  // The control's value column, when the storage keeps one.
  virtual bool FindValueAttribute(CElement* control, int32_t& index) = 0;
  // The attribute descriptor of the control's property (borrowed), or null.
  virtual CElement* FindAttribute(CElement* control, int32_t property, int32_t& index) = 0;
  virtual void CreateAttribute(CElement* control, int32_t property, int32_t& index) = 0;
  virtual void SetValue(int32_t index, int64_t row, const CValue& value) = 0;
  // The stored value (borrowed), or null.
  virtual const CValue* GetValue(int32_t index, int64_t row) = 0;

 protected:
  ~IRowAttributeStorage() = default;
};

// The row-storage cast of a looper or table.
class IRowStorageOwner {
 public:
  virtual IRowAttributeStorage* GetRowStorage() = 0;

 protected:
  ~IRowStorageOwner() = default;
};

// Column kind 14 of list columns: a column holding a list in every row.
inline constexpr int32_t kListColumnKindList = 14;

// A table (or tree-view table) as its cell references use it.
class ICellTable {
 public:
  virtual int32_t GetColumnCount() = 0;
  // The columns a row's index reaches (ROW[i], 1-based).
  virtual int32_t GetIndexedColumnCount() { return GetColumnCount(); }
  // The column element (borrowed), or null.
  virtual CElement* GetColumn(int32_t column) = 0;
  virtual int32_t GetColumnKind(int32_t column) = 0;
  virtual bool IsPendingRow(int64_t row) = 0;
  // The table's row query (argument 128: make the pending row, 1: the current row).
  virtual int64_t RunRowQuery(int32_t argument) = 0;
  virtual bool IsValidRow(int64_t row, int32_t mode) = 0;
  virtual void SetCellValue(int64_t row, int32_t column, const CValue& value) = 0;
  // The kept value of the cell (borrowed), or null.
  virtual const CValue* GetCellValue(int64_t row, int32_t column) = 0;
  virtual void SetDisplayedValue(int64_t row, int32_t column, const CValue& value) = 0;
  virtual void GetDisplayedValue(int64_t row, int32_t column, CValue& value) = 0;
  virtual void SetCellColours(int64_t row, int32_t column, int32_t property, uint32_t colour) = 0;
  // The effective cell data's colour of property 10 or 11; false when there is none.
  virtual bool GetCellColour(int64_t row, int32_t column, int32_t property, uint32_t& colour) = 0;
  virtual int32_t GetCellAlignment(int64_t row, int32_t column, bool vertical) = 0;
  virtual void SelectCell(int64_t row, int32_t column, bool select) = 0;
  virtual bool IsCellSelected(int64_t row, int32_t column) = 0;
  virtual void SetCellProperty63(int64_t row, int32_t column, const CValue& value) = 0;
  virtual const CValue* GetCellProperty63(int64_t row, int32_t column) = 0;
  // Tree-view tables: node expansion (72) and the row operations of 87 and 88.
  virtual void SetRowProperty(int64_t /*row*/, int32_t /*property*/, const CValue& /*value*/) {}
  virtual void GetRowProperty(int64_t /*row*/, int32_t /*property*/, CValue& /*value*/) {}
  // The cell's own data (per-cell style and properties, borrowed), null when none.
  virtual CCellData* GetCellDataOf(int64_t /*row*/, int32_t /*column*/) { return nullptr; }

 protected:
  ~ICellTable() = default;
};

}  // namespace qz
