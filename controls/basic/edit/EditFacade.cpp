/*
 * Forwards the host's calls on an edit control to CEditControl, each inside GuardedEntry so that
 * no exception crosses to the host. Most switches are bits of the control's single options word: a
 * setter reads the word, changes its bit through WithOption and writes the whole word back, while
 * a getter reduces the bit to 1 or 0. The visibility calls put a source without state in place of
 * a null one, so the control's code gets a valid reference either way.
 */
#include "controls/basic/edit/EditFacade.h"

#include "controls/basic/edit/EditControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

namespace {

// Any nonzero value switches the bit on, and the other bits stay. With options 5 and bit 2, on
// gives 7; with options 5 and bit 4, off gives 1.
uint32_t WithOption(uint32_t options, uint32_t bit, int32_t on) { return on ? options | bit : options & ~bit; }

// A source that answers no state.
class CNoItemState final : public IItemStateSource {
 public:
  // The out parameter is not filled, so the answer must be checked before the state is read.
  bool GetItemState(int64_t /*key*/, CItemState& /*out*/) override { return false; }
  bool GetCurrentItemState(CItemState& /*out*/) override { return false; }
};

}  // namespace

int32_t CEditVisibilityAccess::IsItemVisible(IItemStateSource* source, int64_t key, int32_t item, int32_t* separator) {
  // Zeroed before the guarded part, so a call that throws still leaves a defined separator beside
  // its answer 0.
  if (separator) *separator = 0;
  return GuardedEntry<int32_t>(0, [&]() -> int32_t {
    // Lives on the stack for this call only, so no reference to it may be kept afterwards.
    CNoItemState none;
    bool before = false;
    const bool visible = m_edit.ItemVisibility().IsItemVisible(source ? *source : none, key, item, before);
    if (separator) *separator = before ? 1 : 0;
    return visible ? 1 : 0;
  });
}

int32_t CEditVisibilityAccess::GetStateJson(IItemStateSource* source, CValue& value) {
  // A call that throws answers kModeUnused, the fallback given here.
  return GuardedEntry<int32_t>(CItemVisibility::kModeUnused, [&] {
    CNoItemState none;
    return m_edit.ItemVisibility().GetStateJson(source ? *source : none, value);
  });
}

CEditFacadeHead::CEditFacadeHead(CEditControl& edit) : CControlFacade(edit), m_edit(edit) {}

CEditFacade::CEditFacade(CEditControl& edit)
    : TExtendedControlGroup<CEditFacadeHead>(edit, edit), m_second(*this, edit) {}

int32_t CEditFacadeHead::SetInputKind(int32_t kind) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_edit.SetInputKind(kind); });
}
int32_t CEditFacadeHead::GetEffectiveInputKind() noexcept {
  return GuardedEntry([&] { return m_edit.GetEffectiveInputKind(); });
}
int32_t CEditFacadeHead::IsTokenInput() noexcept {
  // The masked bit is turned into exactly 1 or 0, so the host does not depend on the bit's
  // position.
  return GuardedEntry([&] { return (m_edit.GetOptions() & kEditTokenInput) ? 1 : 0; });
}

int32_t CEditFacade::IsEmptyShownBlank() noexcept {
  return GuardedEntry([&] { return (m_edit.GetOptions() & kEditEmptyShownBlank) ? 1 : 0; });
}
void CEditFacade::SetEmptyShownBlank(int32_t on) noexcept {
  GuardedEntry([&] { m_edit.SetOptions(WithOption(m_edit.GetOptions(), kEditEmptyShownBlank, on)); });
}

void CEditFacade::EnableCurrency(int32_t on) noexcept {
  // This switch goes through SetCurrencyLink instead of flipping the option bit here as the other
  // switches do; IsCurrencyOn reads the bit kEditCurrencyLink.
  GuardedEntry([&] { m_edit.SetCurrencyLink(on != 0); });
}
int32_t CEditFacade::IsCurrencyOn() noexcept {
  return GuardedEntry([&] { return (m_edit.GetOptions() & kEditCurrencyLink) ? 1 : 0; });
}
CEditCurrencyFacade* CEditFacade::GetCurrencyFacade() noexcept {
  return GuardedEntry<CEditCurrencyFacade*>(nullptr, [&]() -> CEditCurrencyFacade* {
    // The option decides, not the object: with the option off the answer is null even if the
    // control still has a link. A facade that is returned carries one reference, which the caller
    // gives back with Release; null carries none.
    CEditCurrency* link = (m_edit.GetOptions() & kEditCurrencyLink) ? m_edit.GetCurrency() : nullptr;
    return link ? link->GetFacade() : nullptr;
  });
}

void CEditFacade::SetEmptyNumberIsNull(int32_t on) noexcept {
  GuardedEntry([&] { m_edit.SetOptions(WithOption(m_edit.GetOptions(), kEditEmptyNumberIsNull, on)); });
}
int32_t CEditFacade::IsEmptyNumberIsNull() noexcept {
  return GuardedEntry([&] { return (m_edit.GetOptions() & kEditEmptyNumberIsNull) ? 1 : 0; });
}

void CEditFacade::CreateMask(const CValue* maskValue) noexcept {
  GuardedEntry([&] {
    // A null mask value is ignored and leaves the control's mask as it is; it does not remove it.
    if (maskValue) m_edit.CreateMask(*maskValue, false);
  });
}
void CEditFacade::GetMaskValue(CValue& out) noexcept {
  GuardedEntry([&] { out.Assign(m_edit.GetMaskValue()); });
}

void CEditFacade::SetMultiLine(int32_t on) noexcept {
  GuardedEntry([&] { m_edit.SetOptions(WithOption(m_edit.GetOptions(), kEditMultiLine, on)); });
}
void CEditFacade::SetModeWord(int32_t word) noexcept {
  GuardedEntry([&] { m_edit.SetModeWord(word); });
}
int32_t CEditFacade::GetModeWord() noexcept {
  return GuardedEntry([&] { return m_edit.GetModeWord(); });
}

CElementFacade* CEditFacade::GetCalendarFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    // The popup is asked for through CreateCalendarPopup, so this is more than a plain read. When
    // the control gives no popup the host gets null.
    CElement* popup = m_edit.CreateCalendarPopup();
    return popup ? popup->GetFacade() : nullptr;
  });
}

void CEditFacade::SetAssistedInput(int32_t on) noexcept {
  GuardedEntry([&] { m_edit.SetOptions(WithOption(m_edit.GetOptions(), kEditAssistedInput, on)); });
}
int32_t CEditFacade::IsAssistedInput() noexcept {
  return GuardedEntry([&] { return (m_edit.GetOptions() & kEditAssistedInput) ? 1 : 0; });
}

void CEditFacade::SetTypedText(const char16_t* text) noexcept {
  // A null pointer is passed on as an empty text, so the control still receives the call.
  GuardedEntry([&] { m_edit.ReceiveTypedText(text ? text : u""); });
}

}  // namespace qz
