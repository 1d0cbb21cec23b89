// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, HtmlStaticFacadeCalls, kTypeHtmlStatic,
    QZ_CALL(CHtmlStaticFacade, AddItem, GiveBackFacade(c.AddItem())),
    QZ_CALL(
        CHtmlStaticFacade, RemoveItem, CElementFacade* item = nullptr; {
          const AllocationSweep::Spare spare;
          item = c.AddItem();
        } c.RemoveItem(item)),  // it takes the reference AddItem gave
    QZ_CALL(CHtmlStaticFacade, RenumberItems, c.RenumberItems()))
// clang-format on

}  // namespace qz::test
