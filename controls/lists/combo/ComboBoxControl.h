#pragma once
// CComboBoxControl: the combo box (kind 14, "COMBO"). It owns a list box, its list
// part, made when the combo box is created and living exactly as long: the rows, their
// binding, sorting and file reading are the list's; the combo box keeps its own current
// row, its edit text, an option word, and whether its items carry keys (a key section
// in a text makes values select rows by search).
#include <cstdint>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/list/ListControl.h"

namespace qz {

inline constexpr int32_t kComboVersion = 702;
inline constexpr int32_t kComboOldestVersion = 701;
inline constexpr int32_t kComboNewestVersion = 799;

class CComboBoxControl : public CControl, public IListComboOwner {
 public:
  explicit CComboBoxControl(CElement* owner);
  ~CComboBoxControl() override;
  CComboBoxControl(const CComboBoxControl&) = delete;
  CComboBoxControl& operator=(const CComboBoxControl&) = delete;

  int32_t GetTypeCode() const override { return kTypeCombo; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t AfterCreate() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void PrepareOutput(int32_t argument) override;
  [[nodiscard]] int32_t ApplyPendingValue(int32_t flags) override;

  CListControl* GetList() const { return m_pList; }
  CListControl* AsRowList() override { return m_pList; }
  int64_t GetComboCurrentRow() const { return m_nCurrentRow; }
  bool HasKeyedItems() const { return m_bKeyedItems != 0; }
  int32_t GetComboOption() const { return m_nComboOption; }
  void SetComboOption(int32_t option) { m_nComboOption = option; }
  const std::u16string& GetEditText() const { return m_sEditText; }
  void SetEditText(const char16_t* text) { m_sEditText = text ? text : u""; }

  // Row operations.
  void SelectComboRow(int64_t row);
  void ClearComboRows();
  void DeleteComboRow(int64_t row);
  void ResetComboValue();
  // The new row, -1 on failure.
  int64_t AddComboItem(const CValue& value);
  void SelectFromText(const char16_t* text);
  // The text of the row a value designates (the record's text for a list browsing a
  // data file); empty when none.
  void GetTextForValue(const CValue& value, std::u16string& out);
  // The value the combo box shows when its pending value is applied.
  void GetValueForOutput(CValue& out);

  // IListComboOwner
  void TakeListCurrentRow() override;
  void NoteKeyedItems() override { m_bKeyedItems = 1; }

  // Properties.
  void SetProperty1(const CValue& value) override;
  void GetProperty1(CValue& result) override;
  void GetProperty14(CValue& result) override;
  void GetProperty15(CValue& result) override;
  void GetProperty21(CValue& result) override;
  void SetProperty22(const CValue& value) override;
  void GetProperty22(CValue& result) override;
  void SetProperty23(const CValue& value) override;
  void GetProperty23(CValue& result) override;
  void SetProperty24(const CValue& value) override;
  void GetProperty24(CValue& result) override;
  void SetProperty25(const CValue& value) override;
  void GetProperty25(CValue& result) override;
  void SetProperty26(const CValue& value) override;
  void GetProperty26(CValue& result) override;
  void SetProperty28(const CValue& value) override;
  void GetProperty28(CValue& result) override;
  void SetProperty29(const CValue& value) override;
  void GetProperty29(CValue& result) override;
  void SetProperty30(const CValue& value) override;
  void GetProperty30(CValue& result) override;
  void SetProperty31(const CValue& value) override;
  void GetProperty31(CValue& result) override;
  void GetProperty36(CValue& result) override;
  void SetProperty56(const CValue& value) override;
  void GetProperty56(CValue& result) override;
  void SetProperty63(const CValue& value) override;
  void GetProperty63(CValue& result) override;
  void SetProperty67(const CValue& value) override;
  void GetProperty67(CValue& result) override;

  // The binding stores the stored value of the current row for a text item, else the
  // combo box itself (its value).
  [[nodiscard]] int32_t WriteBoundValue(CXError* error) override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  void UpdateKeyedItems(const CValue& value);
  void Forward(int32_t property, const CValue& value) { m_pList->SetPropertyByNumber(property, value, 0); }
  void Read(int32_t property, CValue& result) { m_pList->GetPropertyByNumber(property, result); }

  CListControl* m_pList = nullptr;
  int32_t m_nComboOption = 0;
  std::u16string m_sEditText;
  int64_t m_nCurrentRow = -1;
  int32_t m_bKeyedItems = 0;
  int32_t m_bStoringBinding = 0;
};

}  // namespace qz
