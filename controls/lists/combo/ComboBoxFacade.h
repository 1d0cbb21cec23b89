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

  virtual int64_t AddItem(const CValue& value) noexcept;
  virtual int64_t GetRowCount() noexcept;
  virtual void SelectRow(int64_t row) noexcept;
  virtual int64_t GetCurrentRow() noexcept;
  virtual void SetComboOption(int32_t option) noexcept;
  virtual int32_t GetComboOption() noexcept;
  virtual void ClearRows() noexcept;
  // The list part's facade with one reference (null without one).
  virtual CElementFacade* GetList() noexcept;
  virtual void SetEditText(const char16_t* text) noexcept;
  virtual const char16_t* GetEditText() noexcept;
  virtual void SetBrowseBatch(int32_t rows) noexcept;
  virtual int32_t GetBrowseBatch() noexcept;
  virtual int64_t GetRowAndGroupLevel(int64_t position, int32_t* level) noexcept;
  virtual void SelectFromText(const char16_t* text) noexcept;
  ~CComboBoxFacade() override = default;

 private:
  CComboBoxControl& m_combo;
};

}  // namespace qz
