// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/social/SocialNetworkFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, SocialNetworkFacadeCalls, kTypeSocialNetwork,
    QZ_CALL(CSocialNetworkFacade, SetKind, c.SetKind(4)),
    QZ_CALL(CSocialNetworkFacade, SetMode, c.SetMode(3)),
    QZ_CALL(CSocialNetworkFacade, SetSource, c.SetSource(3)),
    QZ_CALL(CSocialNetworkFacade, SetPlaceholderForms, c.SetPlaceholderForms(1)))
// clang-format on

}  // namespace qz::test
