/*
 * Forwards the pager's settings between callers that use plain integers and UTF-16 pointers and
 * the control, which holds all of them. The methods are noexcept, so an exception leaving one
 * would end the program; their work therefore runs inside GuardedEntry. Texts are answered as
 * pointers into the control's strings, except the formatted page number, which the facade keeps
 * itself.
 */
#include "controls/rich/pager/PagerFacade.h"

#include "controls/rich/pager/PagerControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CPagerFacade::CPagerFacade(CPagerControl& pager) : CControlFacade(pager), m_pager(pager) {}

void CPagerFacade::SetListName(const char16_t* name) noexcept {
  // Null becomes an empty name, because a string view must not be built from a null pointer.
  GuardedEntry([&] { m_pager.SetListName(name ? name : u""); });
}
const char16_t* CPagerFacade::GetListName() noexcept {
  return GuardedEntry([&] { return m_pager.GetListName().c_str(); });
}
void CPagerFacade::SetPostMode(int32_t on) noexcept {
  // Any nonzero value sets the bit and the other options stay: from the initial 0x2, an argument
  // of 5 gives 0x3.
  GuardedEntry([&] { m_pager.SetOption(kPagerPostMode, on != 0); });
}
int32_t CPagerFacade::GetPostMode() noexcept {
  return GuardedEntry([&] { return (m_pager.GetOptions() & kPagerPostMode) ? 1 : 0; });
}
void CPagerFacade::SetDisplayMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_pager.SetDisplayMode(mode); });
}
int32_t CPagerFacade::GetDisplayMode() noexcept {
  return GuardedEntry([&] { return m_pager.GetDisplayMode(); });
}
void CPagerFacade::SetPageLinkCount(int32_t count) noexcept {
  GuardedEntry([&] { m_pager.SetPageLinkCount(count); });
}
int32_t CPagerFacade::GetPageLinkCount() noexcept {
  return GuardedEntry([&] { return m_pager.GetPageLinkCount(); });
}
void CPagerFacade::SetCaption(int32_t n, const char16_t* text) noexcept {
  GuardedEntry([&] { m_pager.SetCaption(n, text ? text : u""); });
}
const char16_t* CPagerFacade::GetCaption(int32_t n) noexcept {
  return GuardedEntry([&] { return m_pager.GetCaption(n).c_str(); });
}
void CPagerFacade::SetPageNumberMask(const char16_t* text) noexcept {
  GuardedEntry([&] { m_pager.SetMaskText(text ? text : u""); });
}
const char16_t* CPagerFacade::GetPageNumberMask() noexcept {
  return GuardedEntry([&] { return m_pager.GetMaskText().c_str(); });
}
void CPagerFacade::SetHideSingle(int32_t on) noexcept {
  GuardedEntry([&] { m_pager.SetOption(kPagerHideSingle, on != 0); });
}
int32_t CPagerFacade::GetHideSingle() noexcept {
  return GuardedEntry([&] { return (m_pager.GetOptions() & kPagerHideSingle) ? 1 : 0; });
}
const char16_t* CPagerFacade::FormatPageNumber(int32_t n) noexcept {
  return GuardedEntry<const char16_t*>(nullptr, [&]() -> const char16_t* {
    // The control answers a temporary string, so it is stored in the member; a pointer into the
    // temporary would dangle on return.
    m_sFormatted = m_pager.FormatPageNumber(n);
    return m_sFormatted.c_str();
  });
}

}  // namespace qz
