#pragma once
// How an AJAX answer writes a kind's parts. The answer writer keeps the generic rules
// (which part a property number makes, the value formats, escaping); what differs by
// kind is an object of the kind's own file (engine/kinds/), named by the AJAX column of
// its catalogue row; a kind class may also answer another through
// IAjaxPartsKind::GetAjaxParts. Every operation has the generic part as its default.
// The same object writes the cells of a table column whose cells are of the kind: the
// list writer finds it from the column's kind.
#include <cstdint>
#include <string>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class CAjaxAnswerWriter;
class CElement;
class IAjaxListColumn;
struct CAjaxRowContext;

// What a column kind's parts make once per list part for the column's cells (the image
// column's address: a cell's is the prefix, its row number, "&" and the suffix).
struct CColumnCellPrelude {
  std::string sPrefix;
  std::string sSuffix;
};

class CKindAjaxParts {
 public:
  // Property 1: the value in the kind's value format, or the image refresh of the
  // image kinds.
  virtual void WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const;
  // Property 12 in the state: "readOnly"/"disabled" statements and the state tag.
  virtual void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const;
  // Property -1, the whole element: nothing beyond the element's other parts.
  virtual void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const;
  // Whether the whole-element part already carries the displayed value (property 21),
  // whose own part is then left out.
  virtual bool WholeCarriesText(CElement* element) const;
  // The attribute of the caption parts (3, 96): its name (null: none) and value, the
  // value already escaped for an XML attribute.
  virtual const char* CaptionAttribute(CAjaxAnswerWriter& writer, CElement* element, std::string& value) const;
  // Whether the written height and width leave out margins, borders and paddings.
  virtual bool SizeLeavesOutSides() const;
  // After the displayed value's part.
  virtual void AfterText(CAjaxAnswerWriter& writer, CElement* element) const;
  // The assisted-input part (property 63): the value as text.
  virtual void WriteAssistedRows(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const;

  // --- As the kind of a table column's cells (the list part) ---
  // Once per list part, while the column's header is written: what its cells share.
  virtual void PrepareColumnCells(CAjaxAnswerWriter& writer, CElement* control, CElement* column,
                                  CColumnCellPrelude& prelude) const;
  // The column header's attributes after the common ones.
  virtual void WriteColumnAttributes(CAjaxAnswerWriter& writer, IAjaxListColumn& column) const;
  // The end of the column's header: " />" unless the header holds something.
  virtual void EndColumnHeader(CAjaxAnswerWriter& writer, CElement* column) const;
  // Whether the cells carry a value (a cell control's cells carry only its code).
  virtual bool CellsCarryValue() const;
  // A cell's value as text (may throw CXError or CXPropNomImplemente): the value the
  // column keeps, read in place, else the one it produces.
  virtual void WriteCellValue(CAjaxAnswerWriter& writer, IAjaxListColumn& column, int64_t row,
                              const CColumnCellPrelude& prelude) const;
  // After a cell's value, inside the cell.
  virtual void AfterCell(CAjaxAnswerWriter& writer, CElement* column, int64_t row,
                         const CAjaxRowContext& context) const;

 protected:
  ~CKindAjaxParts() = default;
};

// The parts the catalogue row of the type code names (the generic parts for codes
// without a row).
const CKindAjaxParts& AjaxPartsOfKind(int32_t typeCode);
// The parts of an element: its kind's answer when it offers one, else its row's.
const CKindAjaxParts& AjaxPartsOf(CElement* element);

// The parts the catalogue names, each defined in its kind's file.
#define QZ_DECLARE_AJAX_PARTS(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, \
                              IMAGE, CLICK, ATTACHED, ORDER, REFRESH, PART, ...)                                     \
  const CKindAjaxParts& AjaxParts##PART();
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_AJAX_PARTS)
#undef QZ_DECLARE_AJAX_PARTS

}  // namespace qz
