// The table's row styles and its style record: the record (H1 for odd row numbers, H2
// for even ones, the list part's selected-row style) holds them in the saved state;
// the table draws and answers from its own copies of them. The record's word V2 and
// colour K1 are the two layout words of the table's style set.
#include "controls/tables/table/TableControl.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/TextStyle.h"

namespace qz {

namespace {

CTableStyleRecord* TableRecordOf(IElementStyleRecord* record) { return dynamic_cast<CTableStyleRecord*>(record); }

// The record's word and colour that are the style set's layout words 0 and 1.
constexpr int32_t kLayoutWord = 2;    // V2
constexpr int32_t kLayoutColour = 1;  // K1

}  // namespace

int32_t CTableControl::GetLayoutWord(int32_t i) {
  const CTableStyleRecord* record = TableRecordOf(GetStyleRecord());
  if (!record) return 0;
  return i == 0 ? record->GetWord(kLayoutWord) : static_cast<int32_t>(record->GetColour(kLayoutColour));
}

void CTableControl::SetLayoutWord(int32_t i, int32_t word) {
  CTableStyleRecord* record = TableRecordOf(GetStyleRecord());
  if (!record) return;
  if (i == 0) {
    record->SetWord(kLayoutWord, word);
  } else {
    record->SetColour(kLayoutColour, static_cast<uint32_t>(word));
  }
}

bool CTableControl::GetStyleSetText(int32_t /*i*/, COwnedString& /*out*/) { return false; }

void CTableControl::SetStyleSetText(int32_t /*i*/, const char16_t* /*text*/) {}

bool CTableControl::HoldsBothLayoutWords() { return GetLayoutWord(0) != 0 && GetLayoutWord(1) != 0; }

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
