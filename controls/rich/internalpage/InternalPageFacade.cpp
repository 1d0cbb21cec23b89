/*
 * Passes calls from the host to the internal page control and turns its flags into integers and
 * back. The methods are noexcept, so their work runs inside GuardedEntry: an exception that got
 * past it would end the process.
 */
#include "controls/rich/internalpage/InternalPageFacade.h"

#include "controls/rich/internalpage/InternalPageControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CInternalPageFacade::CInternalPageFacade(CInternalPageControl& control) : CControlFacade(control), m_page(control) {}

void CInternalPageFacade::SetDescription(int32_t on) noexcept {
  GuardedEntry([&] { m_page.SetDescription(on != 0); });
}
int32_t CInternalPageFacade::IsDescription() noexcept {
  return GuardedEntry([&] { return m_page.IsDescription() ? 1 : 0; });
}

// Set the description flag before the name: the control loads the named page at once while that
// flag is off.
void CInternalPageFacade::SetPageName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_page.SetPageName(name); });
}

const char16_t* CInternalPageFacade::GetPageName() noexcept {
  // The pointer is into the control's own string, so it lasts only until the name changes or the
  // control goes.
  return GuardedEntry<const char16_t*>(u"", [&] { return m_page.GetPageName().c_str(); });
}
void CInternalPageFacade::SetOwnDataContext(int32_t on) noexcept {
  GuardedEntry([&] { m_page.SetOwnDataContext(on != 0); });
}
int32_t CInternalPageFacade::HasOwnDataContext() noexcept {
  return GuardedEntry([&] { return m_page.HasOwnDataContext() ? 1 : 0; });
}

CElementFacade* CInternalPageFacade::GetHostedPageFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* page = m_page.GetHostedPage();
    return page ? page->GetFacade() : nullptr;
  });
}

}  // namespace qz
