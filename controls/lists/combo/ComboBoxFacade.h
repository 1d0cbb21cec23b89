#pragma once
// CComboBoxFacade: the facade of the combo box (made by CComboBoxControl::CreateFacade):
// the control facade's operations, then the combo box's, in the host's order.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CComboBoxControl;
class CValue;

class CComboBoxFacade : public CControlFacade {
 public:
  explicit CComboBoxFacade(CComboBoxControl& combo);

  virtual int64_t AddItem(const CValue& value);
  virtual int64_t GetRowCount();
  virtual void SelectRow(int64_t row);
  virtual int64_t GetCurrentRow();
  virtual void SetComboOption(int32_t option);
  virtual int32_t GetComboOption();
  virtual void ClearRows();
  // The list part's facade with one reference (null without one).
  virtual CElementFacade* GetList();
  virtual void SetEditText(const char16_t* text);
  virtual const char16_t* GetEditText();
  virtual void SetBrowseBatch(int32_t rows);
  virtual int32_t GetBrowseBatch();
  virtual int64_t GetRowAndGroupLevel(int64_t position, int32_t* level);
  virtual void SelectFromText(const char16_t* text);
  ~CComboBoxFacade() override = default;

 private:
  CComboBoxControl& m_combo;
};

}  // namespace qz
