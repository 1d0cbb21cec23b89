/*
 * Passes the item operations of the HTML static on to the control's item list, each inside
 * GuardedEntry because the methods are noexcept.
 */
#include "controls/basic/static/StaticFacades.h"

#include "controls/basic/static/StaticControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CStaticFacade::CStaticFacade(CControl& control) : CControlFacade(control) {}

CHtmlStaticFacade::CHtmlStaticFacade(CHtmlStaticControl& control) : CStaticFacade(control), m_control(control) {}

CElementFacade* CHtmlStaticFacade::AddItem() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_control.Items().AddItem(); });
}

void CHtmlStaticFacade::RemoveItem(CElementFacade* item) noexcept {
  GuardedEntry([&] {
    if (item == nullptr) return;
    // Has a guard of its own, so that an error in the removal ends here and the Release below
    // still gives the caller's reference back.
    GuardedEntry([&] { m_control.Items().RemoveItem(item); });
    item->Release();
  });
}

CElementFacade* CHtmlStaticFacade::GetItemFacade(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_control.Items().GetItemFacade(index); });
}

void CHtmlStaticFacade::RenumberItems() noexcept {
  GuardedEntry([&] { m_control.Items().Renumber(); });
}

}  // namespace qz
