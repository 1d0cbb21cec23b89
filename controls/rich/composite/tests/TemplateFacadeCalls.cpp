// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/composite/CompositeFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TemplateFacadeCalls, kTypeTemplate,
    QZ_CALL(CControlTemplateFacade, SetUnnamed, c.SetUnnamed(1)),
    QZ_CALL(CControlTemplateFacade, LoadFromBytes, CByteBuffer bytes; c.SaveToBytes(&bytes); (void)c.LoadFromBytes(&bytes)))
// clang-format on

}  // namespace qz::test
