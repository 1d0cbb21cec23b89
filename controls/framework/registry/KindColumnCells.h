#pragma once
// What a kind does as the cells of a table column: the column keeps the generic rules
// (storing, converting to the wanted type, the attribute snapshots); what differs by
// the kind of its cell control is an object of the kind's own files, named by the
// column-cells column of its catalogue row and found from the column's kind (a cell
// column asks its target's kind, an attribute column its target's). Every operation
// has the plain text cells' answer as its default.
#include <cstdint>
#include <string>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class CElement;
class CValue;

// How the browser's scripts take a cell in a table's client state.
enum class EClientCellKind : int32_t { kText = 0, kImage = 8, kHtml = 14 };

// The column's options that a kind's cells set when a column takes the kind; the column
// applies them to itself.
struct CColumnDefaults {
  bool bSortable = true;
  bool bSearchable = true;
  // The two integers an image column sets, when set.
  bool bImageIntegers = false;
  int32_t nImageA = -1;
  int32_t nImageB = -1;
};

class CKindColumnCells {
 public:
  // When a column takes the kind: the column's options (into `column`) and its cell
  // control's that differ from a new one's.
  virtual void ApplyColumnDefaults(CColumnDefaults& column, CElement* control) const;
  // The type a cell's value is kept as (a wide text by default); `control` is the
  // column's control of the kind, null when the kind could not be made.
  virtual uint16_t ValueType(CElement* control) const;
  // The empty value of a cell (an empty text by default).
  virtual void EmptyValue(CElement* control, CValue& out) const;
  // The displayed form of a stored value into `out` (`shown`: room the column keeps
  // for a text it makes). False: the value shows as it is stored.
  virtual bool ConvertForDisplay(CElement* control, const CValue& stored, CValue& out, std::u16string& shown) const;
  // A value the browser posted for the row (-1: none given), made what the cell keeps
  // (`browserRows`: the column's table shows its rows in the browser); a non-zero
  // answer is the error.
  virtual int32_t ConvertPostedInput(bool browserRows, CElement* control, CValue& value, int64_t row) const;
  // Whether a file or memo reference given for a cell is kept as the content it
  // stands for.
  virtual bool KeepsReferencedContent() const;
  // Whether an empty text given for a cell is kept as it is rather than read as a
  // value of the cell's type.
  virtual bool KeepsEmptyText(CElement* control) const;
  // Whether the control takes text as it is typed.
  virtual bool TakesPlainText(CElement* control) const;
  // Whether the property (a number the answer may replace by the one that holds the
  // value) of a control of the kind is the value a column keeps for it per row.
  virtual bool IsValueAttribute(CElement* control, int32_t& property) const;
  // How the browser takes a cell of the kind.
  virtual EClientCellKind ClientCellKind() const;
  // A row's own value is about to be set on the control (`row` the row shown,
  // `current` the table's current row), and the control's own value is back after it.
  virtual void BeforeRowValue(CElement* /*control*/, int64_t /*row*/, int64_t /*current*/) const {}
  virtual void AfterRowValue(CElement* /*control*/, int64_t /*row*/, int64_t /*current*/) const {}

 protected:
  ~CKindColumnCells() = default;
};

// Cells whose value is on or off: kept as a boolean, false when empty, any value shown
// as on unless it reads as 0 or is an empty text (the check box and the switch).
class COnOffColumnCells : public CKindColumnCells {
 public:
  uint16_t ValueType(CElement* control) const override;
  void EmptyValue(CElement* control, CValue& out) const override;
  bool ConvertForDisplay(CElement* control, const CValue& stored, CValue& out, std::u16string& shown) const override;

 protected:
  ~COnOffColumnCells() = default;
};

// The cells of a type code: the object its catalogue row names, the plain text cells
// for rows that name none and for codes without a row.
const CKindColumnCells& ColumnCellsOfKind(int32_t typeCode);

// The objects the rows name (the optional last column), each defined in its kind's
// files; the shared rules (Plain, OnOff, Number, Container) in KindColumnCells.cpp.
#define QZ_DECLARE_COLUMN_CELLS(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, \
                                IMAGE, CLICK, ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                      \
  __VA_OPT__(const CKindColumnCells& ColumnCells##__VA_ARGS__();)
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_COLUMN_CELLS)
#undef QZ_DECLARE_COLUMN_CELLS
const CKindColumnCells& ColumnCellsPlain();
const CKindColumnCells& ColumnCellsOnOff();
const CKindColumnCells& ColumnCellsNumber();
const CKindColumnCells& ColumnCellsContainer();

}  // namespace qz
