// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/facades/ExtendedControlFacade.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, FrameworkFacadeCalls, CKindRows<CFacadeCall>::kEveryKind,
    QZ_CALL(CElementFacade, SetName, c.SetName(u"RENAMED")),
    QZ_CALL(CElementFacade, SetUniqueId, c.SetUniqueId(7, 0)),
    QZ_CALL(CElementFacade, SetMargins, const int32_t box[4] = {1, 2, 3, 4}; (void)c.SetMargins(box, box, box)),
    QZ_CALL(CControlFacade, SetOption0, c.SetOption0(1)),
    QZ_CALL(CControlFacade, SetOption1, c.SetOption1(1)),
    QZ_CALL(CControlFacade, SetGroups, c.SetGroups(u"GR1,GR2")),
    QZ_CALL(CControlFacade, SetExtra, c.SetExtra(3)),
    QZ_CALL(CControlFacade, SetKeyedValues, CValue values[2]; values[0].SetInt(1);
            RequireRefOk(values[1].SetText(u"value")); c.SetKeyedValues(4, 2, values)),
    QZ_CALL(CControlFacade, SetDynamicCaption, c.SetDynamicCaption(1)),
    QZ_CALL(CExtendedControlFacade, SetPosition, c.SetPosition(5, 6)),
    QZ_CALL(CExtendedControlFacade, SetSize, c.SetSize(50, 20)),
    QZ_CALL(CExtendedControlFacade, SetBorderWord, c.SetBorderWord(1, 2, 0)),
    QZ_CALL(CExtendedControlFacade, SetStyleWord, c.SetStyleWord(9)),
    QZ_CALL(CExtendedControlFacade, SetNumberListText, c.SetNumberListText(u"1,2,3")),
    QZ_CALL(CExtendedControlFacade, SetSecondNumberList, c.SetSecondNumberList(u"4,5")),
    // The element's own bytes, saved by the host before the operation.
    QZ_CALL(
        CExtendedControlFacade, LoadFromBuffer, CByteBuffer own; {
          // The spare lasts only to the end of this inner block, before the error object is made
          // and the load runs. The allocations of the save are thereby kept apart from those of
          // the operation being swept. The buffer is declared outside the block because the load
          // still reads it.
          const AllocationSweep::Spare spare;
          // The bytes come from the same element that loads them, so the row suits whatever kind
          // it is called on without a stored sample for each.
          c.SaveToBuffer(&own);
        } CXError error;
        c.LoadFromBuffer(&own, &error)),
    QZ_CALL(
        CExtendedControlFacade, LoadStyleFromBuffer, CByteBuffer own; {
          // Split as in the LoadFromBuffer row: moving the load into this block would put it under
          // the spare too, and its own allocations would no longer be the ones swept.
          const AllocationSweep::Spare spare;
          // The saver has to be the partner of the loader in this row, so the style bytes are made
          // by SaveStyleToBuffer and not by SaveToBuffer.
          c.SaveStyleToBuffer(&own);
        } CXError error;
        c.LoadStyleFromBuffer(&own, &error)),
    QZ_CALL(CExtendedControlFacade, RegisterNamesAgain, c.RegisterNamesAgain(1)),
    QZ_CALL(CExtendedControlFacade, SetBindingFlag, c.SetBindingFlag(2, 1)),
    QZ_CALL(CExtendedControlFacade, SetBindingName, c.SetBindingName(u"FILE.ITEM")),
    QZ_CALL(CExtendedControlFacade, MarkPropertyModified, c.MarkPropertyModified(1)))
// clang-format on

}  // namespace qz::test
