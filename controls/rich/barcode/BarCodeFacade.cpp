/*
 * Lets outside callers read and change the parameter words of a bar-code control, with each body
 * run inside GuardedEntry, as the noexcept signatures need. What follows a change depends on the
 * word: a new kind or extension word sets the control's value again through ReapplyValue, a new
 * flags word just rebuilds the picture, and the two options are stored with no further step.
 */
#include "controls/rich/barcode/BarCodeFacade.h"

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/barcode/BarCodeControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CBarCodeFacade::CBarCodeFacade(CBarCodeControl& barCode) : CImageFacade(barCode), m_barCode(barCode) {}

int32_t CBarCodeFacade::GetKindWord() noexcept {
  return GuardedEntry([&] { return m_barCode.Parameters().GetKind(); });
}
void CBarCodeFacade::SetKindWord(int32_t kind) noexcept {
  GuardedEntry([&] {
    m_barCode.Parameters().SetKind(kind);
    m_barCode.ReapplyValue();
  });
}

uint32_t CBarCodeFacade::GetFlagsWord() noexcept {
  return GuardedEntry([&] { return m_barCode.Parameters().GetFlags(); });
}
void CBarCodeFacade::SetFlagsWord(uint32_t flags) noexcept {
  GuardedEntry([&] {
    m_barCode.Parameters().SetFlags(flags);
    (void)m_barCode.RebuildPicture(nullptr);
  });
}

const char16_t* CBarCodeFacade::GetText() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&]() -> const char16_t* {
    // Has to come before the text is read: making the model is what hands it the pending value.
    if (HasHostFlag4()) m_barCode.EnsureModel();
    const char16_t* text = m_barCode.Parameters().GetText().GetText();
    // A null text is turned into the empty one, which is also the guard's fallback.
    return text ? text : u"";
  });
}

void CBarCodeFacade::SetFirstOption(int32_t value) noexcept {
  GuardedEntry([&] { m_barCode.Parameters().m_nFirstOption = value; });
}
void CBarCodeFacade::SetSecondOption(int32_t value) noexcept {
  GuardedEntry([&] { m_barCode.Parameters().m_nSecondOption = value; });
}
int32_t CBarCodeFacade::GetFirstOption() noexcept {
  return GuardedEntry([&] { return m_barCode.Parameters().m_nFirstOption; });
}
int32_t CBarCodeFacade::GetSecondOption() noexcept {
  return GuardedEntry([&] { return m_barCode.Parameters().m_nSecondOption; });
}

intptr_t CBarCodeFacade::GetExtensionWord() noexcept {
  return GuardedEntry([&] { return m_barCode.Parameters().m_nExtension; });
}
void CBarCodeFacade::SetExtensionWord(intptr_t word) noexcept {
  GuardedEntry([&] {
    m_barCode.Parameters().m_nExtension = word;
    m_barCode.ReapplyValue();
  });
}

}  // namespace qz
