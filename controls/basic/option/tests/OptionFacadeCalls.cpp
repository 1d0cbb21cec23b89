// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/basic/option/OptionFacades.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, CheckBoxFacadeCalls, kTypeCheckBox,
    QZ_CALL(COptionListFacade, MoveOption, (void)c.MoveOption(1, 2)),
    QZ_CALL(CCheckBoxFacade, SetOptionCount, c.SetOptionCount(4)),
    QZ_CALL(CCheckBoxFacade, RemoveOption, (void)c.RemoveOption(1)),
    QZ_CALL(CCheckBoxFacade, InsertNewOption, GiveBackFacade(c.InsertNewOption(1))))

QZ_KIND_ROWS(CFacadeCall, RadioFacadeCalls, kTypeRadio,
    QZ_CALL(
        CRadioButtonFacade, LoadAsCheckBox, CByteBuffer own; {
          const AllocationSweep::Spare spare;
          (void)c.SaveAsCheckBox(&own);
        } CXError error;
        (void)c.LoadAsCheckBox(&own, &error)))
// clang-format on

}  // namespace qz::test
