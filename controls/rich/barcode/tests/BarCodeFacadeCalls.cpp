// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/barcode/BarCodeFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, BarCodeFacadeCalls, kTypeBarCode,
    QZ_CALL(CBarCodeFacade, SetKindWord, c.SetKindWord(2)),
    QZ_CALL(CBarCodeFacade, SetFlagsWord, c.SetFlagsWord(0x12800000u)),
    QZ_CALL(CBarCodeFacade, SetFirstOption, c.SetFirstOption(1)),
    QZ_CALL(CBarCodeFacade, SetSecondOption, c.SetSecondOption(1)),
    QZ_CALL(CBarCodeFacade, SetExtensionWord, c.SetExtensionWord(1)))
// clang-format on

}  // namespace qz::test
