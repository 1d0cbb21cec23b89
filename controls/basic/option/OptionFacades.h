#pragma once
// The facades of the option-list controls (made by their CreateFacade overrides). Each
// starts with the control facade's operations and appends the option list's
// (positions in comments, going on from the control facade's 117). An option's facade
// is answered with one reference, given back through that facade's Release.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CByteBuffer;
class CCheckBoxControl;
class COptionListControl;
class CRadioButtonControl;
class CSwitchControl;
class CXError;

// The operations every option-list facade has.
class COptionListFacade : public CControlFacade {
 public:
  explicit COptionListFacade(COptionListControl& control);

  // The facade of the option at a 0-based position; null outside the list.
  virtual CElementFacade* GetOption(int32_t index) noexcept;  // 117
  // Exchanges two options when both positions are valid and different: 1, else 0.
  virtual int32_t MoveOption(int32_t from, int32_t to) noexcept;  // 118
  ~COptionListFacade() override = default;

  COptionListControl& GetOptionList() const { return m_list; }

 private:
  COptionListControl& m_list;
};

// The switch's facade: only the list's common operations.
class CSwitchFacade : public COptionListFacade {
 public:
  explicit CSwitchFacade(CSwitchControl& control);
};

class CCheckBoxFacade : public COptionListFacade {
 public:
  explicit CCheckBoxFacade(CCheckBoxControl& control);

  // Releases every option, then makes n new ones (a negative n makes none).
  virtual void SetOptionCount(int32_t n) noexcept;  // 119
  // The option leaves the list (no owner, the list's reference released): 1, else 0.
  virtual int32_t RemoveOption(int32_t index) noexcept;  // 120
  // A new option at that position (clamped to the list); its facade with one reference.
  virtual CElementFacade* InsertNewOption(int32_t index) noexcept;  // 121
  // The element behind the facade joins the list at that position, with a reference,
  // owned by this control. An element that is not an option of this kind is refused.
  virtual int32_t InsertOption(CElementFacade* option, int32_t index) noexcept;  // 122
};

class CRadioButtonFacade : public CCheckBoxFacade {
 public:
  explicit CRadioButtonFacade(CRadioButtonControl& control);

  // The first option whose state is 1, -1 when none.
  virtual int32_t GetSelectedIndex() noexcept;  // 123
  // Loads the control from a check box's saved form; a pending value that is not an
  // integer between 1 and the option count then becomes 1. 1 when it loaded; 0 with
  // the error in the error object (a refused buffer leaves the options as they were).
  virtual int32_t LoadAsCheckBox(const CByteBuffer* buffer, CXError* error) noexcept;  // 124
  // Saves the control in the check box's form (type code 5, check items).
  virtual int32_t SaveAsCheckBox(CByteBuffer* buffer) noexcept;  // 125

  CRadioButtonControl& GetRadio() const;
};

}  // namespace qz
