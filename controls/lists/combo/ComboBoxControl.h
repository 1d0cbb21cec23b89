#pragma once
// CComboBoxControl: the combo box (kind 14, "COMBO"). It owns a list box, its list
// part, made when the combo box is created and living exactly as long: the rows, their
// binding, sorting and file reading are the list's; the combo box keeps its own current
// row, its edit text, an option word, and whether its items carry keys (a key section
// in a text makes values select rows by search).
#include <cstdint>
#include <string>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/list/ListControl.h"

namespace qz {

inline constexpr int32_t kComboVersion = 702;
inline constexpr int32_t kComboOldestVersion = 701;
inline constexpr int32_t kComboNewestVersion = 799;

// The properties CComboBoxControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_COMBO_PROPERTIES(X)           \
  X(1, Value, GetSet, 15)                \
  X(14, Occurrence, Get, 15)             \
  X(15, Empty, Get, 15)                  \
  X(21, DisplayedValue, Get, 15)         \
  X(22, SourceName, Forward, 15)         \
  X(23, BrowseItem, Forward, 15)         \
  X(24, DisplayItem, Forward, 15)        \
  X(25, StoredItem, Forward, 15)         \
  X(26, MemorySource, GetSet, 15)        \
  X(28, FilterValue, GetSet, 15)         \
  X(29, NoBrowseProcedures, Forward, 15) \
  X(30, InitialContent, Forward, 15)     \
  X(31, Sorted, Forward, 15)             \
  X(36, CurrentValue, Get, 15)           \
  X(56, CompareOptions, Forward, 15)     \
  X(63, Content, GetSet, 15)             \
  X(67, SourceKind, GetSet, 15)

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
  QZ_KIND_ACCESSORS(QZ_COMBO_PROPERTIES)

  // The binding stores the stored value of the current row for a text item, else the
  // combo box itself (its value).
  [[nodiscard]] int32_t WriteBoundValue(CXError* error) override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  void UpdateKeyedItems(const CValue& value);
  void Forward(int32_t property, const CValue& value) { m_pList->SetPropertyByNumber(property, value, 0); }
  void Read(int32_t property, CValue& result) { m_pList->GetPropertyByNumber(property, result); }
  // The accessors of the rows the list answers alone (Forward in the table).
  void ForwardSet(int32_t property, const CValue& value) {
    if (m_pList) Forward(property, value);
  }
  void ForwardGet(int32_t property, CValue& result) {
    if (m_pList) Read(property, result);
  }

  CListControl* m_pList = nullptr;
  int32_t m_nComboOption = 0;
  std::u16string m_sEditText;
  int64_t m_nCurrentRow = -1;
  int32_t m_bKeyedItems = 0;
  int32_t m_bStoringBinding = 0;
};

}  // namespace qz
