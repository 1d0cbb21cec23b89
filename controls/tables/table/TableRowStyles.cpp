// The table's row styles and its style record: the record (H1 for odd row numbers, H2
// for even ones, the list part's selected-row style) holds them in the saved state;
// the table draws and answers from its own copies of them.
#include "controls/tables/table/TableControl.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/TextStyle.h"

namespace qz {

namespace {

CTableStyleRecord* TableRecordOf(IElementStyleRecord* record) { return dynamic_cast<CTableStyleRecord*>(record); }

}  // namespace

void CTableControl::CreateStyleSet() {
  CListControl::CreateStyleSet();
  TakeRowStylesFromRecord();
}

void CTableControl::TakeRowStylesFromRecord() {
  const CTableStyleRecord* record = TableRecordOf(GetStyleRecord());
  if (!record) return;
  m_oRowStyleOdd.CopyFrom(record->OddRows());
  m_oRowStyleEven.CopyFrom(record->EvenRows());
  m_oSelectedRowStyle.CopyFrom(record->Rows().Selected());
}

void CTableControl::PutRowStylesIntoRecord() {
  CTableStyleRecord* record = TableRecordOf(GetStyleRecord());
  if (!record) return;
  record->OddRows().CopyFrom(m_oRowStyleOdd);
  record->EvenRows().CopyFrom(m_oRowStyleEven);
  record->Rows().Selected().CopyFrom(m_oSelectedRowStyle);
}

}  // namespace qz
