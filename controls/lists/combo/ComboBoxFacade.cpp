#include "controls/lists/combo/ComboBoxFacade.h"

#include "controls/lists/combo/ComboBoxControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CComboBoxFacade::CComboBoxFacade(CComboBoxControl& combo) : CControlFacade(combo), m_combo(combo) {}

int64_t CComboBoxFacade::AddItem(const CValue& value) {
  return GuardedEntry<int64_t>(-1, [&] { return m_combo.AddComboItem(value); });
}
int64_t CComboBoxFacade::GetRowCount() { return m_combo.GetList() ? m_combo.GetList()->GetRowCount() : 0; }
void CComboBoxFacade::SelectRow(int64_t row) {
  GuardedEntry([&] { m_combo.SelectComboRow(row); });
}
int64_t CComboBoxFacade::GetCurrentRow() { return m_combo.GetComboCurrentRow(); }
void CComboBoxFacade::SetComboOption(int32_t option) { m_combo.SetComboOption(option); }
int32_t CComboBoxFacade::GetComboOption() { return m_combo.GetComboOption(); }
void CComboBoxFacade::ClearRows() {
  GuardedEntry([&] { m_combo.ClearComboRows(); });
}
CElementFacade* CComboBoxFacade::GetList() { return m_combo.GetList() ? m_combo.GetList()->GetFacade() : nullptr; }
void CComboBoxFacade::SetEditText(const char16_t* text) {
  GuardedEntry([&] { m_combo.SetEditText(text); });
}
const char16_t* CComboBoxFacade::GetEditText() { return m_combo.GetEditText().c_str(); }
void CComboBoxFacade::SetBrowseBatch(int32_t rows) {
  if (m_combo.GetList()) m_combo.GetList()->SetBrowseBatch(rows);
}
int32_t CComboBoxFacade::GetBrowseBatch() {
  CListControl* list = m_combo.GetList();
  return list && list->GetSourceKind() == kSourceBrowsedFile ? list->GetBrowseBatch() : 0;
}
int64_t CComboBoxFacade::GetRowAndGroupLevel(int64_t position, int32_t* level) {
  if (level) *level = -1;
  CListControl* list = m_combo.GetList();
  return list && position >= 0 && position < list->GetRowCount() ? position : -1;
}
void CComboBoxFacade::SelectFromText(const char16_t* text) {
  GuardedEntry([&] { m_combo.SelectFromText(text); });
}

}  // namespace qz
