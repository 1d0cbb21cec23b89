// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/basic/button/ButtonFacades.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, LinkFacadeCalls, kTypeLink,
    QZ_CALL(CLinkFacade, SetValueIsAddress, c.SetValueIsAddress(1)),
    QZ_CALL(CLinkFacade, SetAddressPrefix, c.SetAddressPrefix(1, u"https://")))
// clang-format on

}  // namespace qz::test
