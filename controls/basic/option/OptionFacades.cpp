/*
 * Passes facade calls on to the option-list control behind them, turning bool answers into 1 or 0
 * and elements into their facades. The calls are noexcept, so an exception leaving one would end
 * the program; each body therefore runs inside GuardedEntry, mostly with null or 0 given as its
 * fallback.
 */
#include "controls/basic/option/OptionFacades.h"

#include "controls/basic/option/OptionListControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

// --- COptionListFacade ---

COptionListFacade::COptionListFacade(COptionListControl& control) : CControlFacade(control), m_list(control) {}

CElementFacade* COptionListFacade::GetOption(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* option = m_list.GetOption(index);
    return option ? option->GetFacade() : nullptr;
  });
}

int32_t COptionListFacade::MoveOption(int32_t from, int32_t to) noexcept {
  return GuardedEntry([&] { return m_list.MoveOption(from, to) ? 1 : 0; });
}

CSwitchFacade::CSwitchFacade(CSwitchControl& control) : COptionListFacade(control) {}

// --- CCheckBoxFacade ---

CCheckBoxFacade::CCheckBoxFacade(CCheckBoxControl& control) : COptionListFacade(control) {}

void CCheckBoxFacade::SetOptionCount(int32_t n) noexcept {
  GuardedEntry([&] {
    // SetOptionCount alone keeps the options already there: going from 3 to 5 would make two.
    // Emptying the list first makes all five new.
    GetOptionList().SetOptionCount(0);
    GetOptionList().SetOptionCount(n);
  });
}

int32_t CCheckBoxFacade::RemoveOption(int32_t index) noexcept {
  return GuardedEntry(0, [&] { return GetOptionList().RemoveOption(index) ? 1 : 0; });
}

CElementFacade* CCheckBoxFacade::InsertNewOption(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* option = GetOptionList().InsertNewOption(index);
    return option ? option->GetFacade() : nullptr;
  });
}

int32_t CCheckBoxFacade::InsertOption(CElementFacade* option, int32_t index) noexcept {
  // A null facade is answered with 0 before its element is asked for. The list itself refuses an
  // element of another type or one that already has an owner.
  return GuardedEntry(0, [&] { return option && GetOptionList().InsertOption(&option->GetElement(), index) ? 1 : 0; });
}

// --- CRadioButtonFacade ---

CRadioButtonFacade::CRadioButtonFacade(CRadioButtonControl& control) : CCheckBoxFacade(control) {}

// The cast holds because the constructor takes nothing but a radio button control.
CRadioButtonControl& CRadioButtonFacade::GetRadio() const { return static_cast<CRadioButtonControl&>(GetOptionList()); }

int32_t CRadioButtonFacade::GetSelectedIndex() noexcept {
  return GuardedEntry([&] { return GetRadio().GetSelectedIndex(); });
}

int32_t CRadioButtonFacade::LoadAsCheckBox(const CByteBuffer* buffer, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] {
    // Without a buffer nothing is loaded and this code puts nothing in the error object, so a
    // caller can get 0 with no error to read.
    if (!buffer) return 0;
    GetRadio().LoadAsCheckBox(*buffer);
    return 1;
  });
}

int32_t CRadioButtonFacade::SaveAsCheckBox(CByteBuffer* buffer) noexcept {
  return GuardedEntry(0, [&] {
    if (!buffer) return 0;
    // The check box type code given here is what makes SaveCheckBlock save the options with the
    // check item's level.
    GetRadio().SaveToBufferWithOptions(*buffer, CSerialOptions{0, kTypeCheckBox, kTypeCheckBox});
    return 1;
  });
}

}  // namespace qz
