/*
 * Carries the host's calls on a combo box to its control. Each operation runs its work in a lambda
 * handed to GuardedEntry; the methods are noexcept, so an exception that got past the guard would
 * end the process. The facade keeps a reference to the control and no state of its own, and calls
 * about rows or batches go on to the combo's list after a null test.
 */
#include "controls/lists/combo/ComboBoxFacade.h"

#include "controls/lists/combo/ComboBoxControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CComboBoxFacade::CComboBoxFacade(CComboBoxControl& combo) : CControlFacade(combo), m_combo(combo) {}

int64_t CComboBoxFacade::AddItem(const CValue& value) noexcept {
  // The guard's -1 is the same answer AddComboItem gives for a failed add, so the host has one
  // value to test.
  return GuardedEntry<int64_t>(-1, [&] { return m_combo.AddComboItem(value); });
}
int64_t CComboBoxFacade::GetRowCount() noexcept {
  return GuardedEntry([&] { return m_combo.GetList() ? m_combo.GetList()->GetRowCount() : 0; });
}
void CComboBoxFacade::SelectRow(int64_t row) noexcept {
  GuardedEntry([&] { m_combo.SelectComboRow(row); });
}
int64_t CComboBoxFacade::GetCurrentRow() noexcept {
  return GuardedEntry([&] { return m_combo.GetComboCurrentRow(); });
}
void CComboBoxFacade::SetComboOption(int32_t option) noexcept {
  GuardedEntry([&] { m_combo.SetComboOption(option); });
}
int32_t CComboBoxFacade::GetComboOption() noexcept {
  return GuardedEntry([&] { return m_combo.GetComboOption(); });
}
void CComboBoxFacade::ClearRows() noexcept {
  GuardedEntry([&] { m_combo.ClearComboRows(); });
}
CElementFacade* CComboBoxFacade::GetList() noexcept {
  return GuardedEntry([&] { return m_combo.GetList() ? m_combo.GetList()->GetFacade() : nullptr; });
}
void CComboBoxFacade::SetEditText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_combo.SetEditText(text); });
}
const char16_t* CComboBoxFacade::GetEditText() noexcept {
  // The pointer leads into the combo's own string: it holds until the edit text next changes.
  return GuardedEntry([&] { return m_combo.GetEditText().c_str(); });
}
void CComboBoxFacade::SetBrowseBatch(int32_t rows) noexcept {
  GuardedEntry([&] {
    if (m_combo.GetList()) m_combo.GetList()->SetBrowseBatch(rows);
  });
}
int32_t CComboBoxFacade::GetBrowseBatch() noexcept {
  return GuardedEntry([&]() -> int32_t {
    CListControl* list = m_combo.GetList();
    return list && list->GetSourceKind() == kSourceBrowsedFile ? list->GetBrowseBatch() : 0;
  });
}
int64_t CComboBoxFacade::GetRowAndGroupLevel(int64_t position, int32_t* level) noexcept {
  return GuardedEntry([&]() -> int64_t {
    // Set before the position is judged, so the caller reads -1 there whatever the result.
    // Positions count from 0: with 3 rows, 2 answers 2 and 3 answers -1.
    if (level) *level = -1;
    CListControl* list = m_combo.GetList();
    return list && position >= 0 && position < list->GetRowCount() ? position : -1;
  });
}
void CComboBoxFacade::SelectFromText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_combo.SelectFromText(text); });
}

}  // namespace qz
