/*
 * Gives check box and radio options their naming, value conversion, colours and saved form. An
 * option looks up its owner by a cast at each call, so an owner without the needed interface means
 * fallback colours and no notifications. Colours are kept by the owner, while state and text stay
 * in the option. Saving goes from the base class outwards, each class here adding its own block,
 * and loading has to follow the same order.
 */
#include "controls/framework/items/ChoiceOptions.h"

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/items/ItemState.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

// The cast gives null for a missing owner too, so past the position test m_pOwner is known to be
// set. The option at position 2 of an owner named "Choice" is "Choice[3]".
void CChoiceItem::GetFullName(COwnedString& out) {
  const auto* list = dynamic_cast<const IOptionListOwner*>(m_pOwner);
  const int32_t position = list ? list->GetOptionPosition(this) : -1;
  if (position < 0) {
    CCaptionedElement::GetFullName(out);
    return;
  }
  m_pOwner->GetFullName(out);
  out.AppendChar(u'[');
  out.AppendInt(position + 1);
  out.AppendChar(u']');
}

void CChoiceItem::SetProperty3(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) >= kValueFirstError) return;
  SetCaptionText(text.GetText() ? text.GetText() : u"");
}

CElementFacade* CCheckBoxOption::CreateFacade() {
  auto* facade = new CControlFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

IChoiceOwner* CCheckBoxOption::ChoiceOwner() const { return dynamic_cast<IChoiceOwner*>(m_pOwner); }

// Text is judged by its first character alone: "Non" gives 2 and "Oui" gives 1. Other text, such
// as "2", goes on to the integer conversion, where anything but zero means checked, so the number
// 2 gives kChecked although kUnchecked is itself 2. A value that cannot be converted gives 0.
int32_t CCheckBoxOption::StateFromValue(const CValue& value) {
  if (CValue::IsTextType(value.GetTypeCode())) {
    CRefString text;
    if (CValue::CopyAsString(value, 0, nullptr, text) < kValueFirstError && text.GetText()) {
      switch (text.GetText()[0]) {
        case u'0':
        case u'N':
        case u'n':
          return kUnchecked;
        case u'1':
        case u'O':
        case u'o':
          return kChecked;
        default:
          break;
      }
    }
  }
  int32_t integer = 0;
  if (value.GetSmallInt(integer) != kValueDone) {
    CValue copy(value);
    if (copy.ConvertTo(kTypeInt32, nullptr, 0) >= kValueFirstError || copy.GetSmallInt(integer) != kValueDone) {
      return 0;
    }
  }
  return integer == 0 ? kUnchecked : kChecked;
}

void CCheckBoxOption::SetProperty1(const CValue& value) {
  const int32_t state = StateFromValue(value);
  if (state != 0) m_nCheckState = state;
}

// The initial state 3 reads as false, just as kUnchecked does.
void CCheckBoxOption::GetProperty1(CValue& result) { result.SetBoolean(m_nCheckState == kChecked); }

// The value is converted even without an owner, but the colour is then dropped, since the option
// has no field for it.
void CCheckBoxOption::SetProperty10(const CValue& value) {
  IChoiceOwner* owner = ChoiceOwner();
  const auto fallback = owner ? static_cast<int32_t>(owner->GetDefaultOptionTextColour()) : -3;
  const int32_t colour = ValueToIntegerOrDefault(this, true, value, fallback, -2);
  if (owner) owner->SetOptionTextColour(static_cast<uint32_t>(colour));
}

void CCheckBoxOption::SetProperty11(const CValue& value) {
  IChoiceOwner* owner = ChoiceOwner();
  const auto fallback = owner ? static_cast<int32_t>(owner->GetDefaultOptionBackColour()) : -3;
  const int32_t colour = ValueToIntegerOrDefault(this, true, value, fallback, -2);
  if (owner) owner->SetOptionBackColour(static_cast<uint32_t>(colour));
}

void CCheckBoxOption::GetTextColour(uint32_t& colour) {
  IChoiceOwner* owner = ChoiceOwner();
  colour = owner ? owner->GetOptionTextColour() : kNoColour;
}

void CCheckBoxOption::GetBackColour(uint32_t& colour) {
  IChoiceOwner* owner = ChoiceOwner();
  colour = owner ? owner->GetOptionBackColour() : kNoColour;
}

void CCheckBoxOption::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCaptionedElement::SaveState(stream, options);
  // At a level other than -1 the block is left out; LoadState makes the same test, so the two must
  // change together.
  if (CSerialOptions::CopyForLevel(options, kTypeCheckBoxOption).nLevelType != -1) return;
  CStateBlockWriter block(stream, kVersion);
  WriteItemText(stream, m_sOptionText.GetText());
  block.End();
}

void CCheckBoxOption::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The legacy layout replaces the whole sequence, base class part included, so this test comes
  // before the base load.
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacy(stream);
    return;
  }
  CCaptionedElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeCheckBoxOption).nLevelType != -1) return;
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  ReadItemText(stream, m_sOptionText, kTextModeTaggedOrZero);
  block.End();
}

void CCheckBoxOption::LoadLegacy(CSerialStream& stream) {
  // The owner's code page; 1252 for all owners this module makes.
  const uint32_t codePage = kCodePage1252;
  COwnedString caption;
  ReadOlderCaption(stream, caption, codePage);
  const int32_t version = stream.ReadBoundedInt(kOldestVersion, kNewestVersion);
  // ApplyState and SetVisible are virtual, so a radio option already notifies its owner here,
  // before its text and caption are loaded.
  ApplyState(stream.ReadDwordValue());
  // Read only to move past it: the order of the reads is what keeps the stream aligned.
  stream.ReadDwordValue();
  SetVisible(stream.ReadDwordValue() != 0, true);
  ReadItemText(stream, m_sOptionText, 0, codePage);
  stream.ReadDwordValue();
  stream.ReadDwordValue();  // the block length of this layout, not checked
  // Later versions of the layout carry the caption a second time, in full.
  if (version > 12) {
    COwnedString full;
    ReadOlderCaption(stream, full, codePage);
    if (full.Length() > 0) caption.Set(full.GetText());
  }
  SetCaptionText(caption.GetText());
}

// --- Radio options ---

void CRadioButtonOption::SetProperty1(const CValue& /*value*/) { PropertyNotImplemented(); }

// The base runs first so that the owner finds the new state when it is notified.
void CRadioButtonOption::ApplyState(int32_t state) {
  CCheckBoxOption::ApplyState(state);
  if (IChoiceOwner* owner = ChoiceOwner()) owner->OnChoiceChanged(this);
}

void CRadioButtonOption::SetVisible(bool visible, bool keep) {
  CCheckBoxOption::SetVisible(visible, keep);
  if (IChoiceOwner* owner = ChoiceOwner()) owner->OnChoiceChanged(this);
}

void CRadioButtonOption::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCheckBoxOption::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeRadioOption).nLevelType != -1) return;
  // The block is empty, but LoadState expects its frame and version.
  CStateBlockWriter block(stream, kRadioVersion);
  block.End();
}

void CRadioButtonOption::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CCheckBoxOption::LoadState(stream, options);
  // The base load has then read the legacy layout, for which no radio block is read.
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  if (CSerialOptions::CopyForLevel(options, kTypeRadioOption).nLevelType != -1) return;
  CStateBlockReader block(stream, kRadioVersion, kRadioLastVersion);
  block.End();
}

int32_t CreateCheckBoxOption(CElement** out, CElement* parent) {
  *out = new CCheckBoxOption(parent);
  return 1;
}

int32_t CreateRadioButtonOption(CElement** out, CElement* parent) {
  *out = new CRadioButtonOption(parent);
  return 1;
}

}  // namespace qz
