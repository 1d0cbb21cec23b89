// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/lists/combo/ComboBoxFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ComboFacadeCalls, kTypeCombo,
    QZ_CALL(CComboBoxFacade, AddItem, const CValue item = HostText(u"item"); (void)c.AddItem(item)),
    QZ_CALL(CComboBoxFacade, SelectRow, c.SelectRow(0)),
    QZ_CALL(CComboBoxFacade, SetComboOption, c.SetComboOption(1)),
    QZ_CALL(CComboBoxFacade, ClearRows, c.ClearRows()),
    QZ_CALL(CComboBoxFacade, SetEditText, c.SetEditText(u"typed")),
    QZ_CALL(CComboBoxFacade, SetBrowseBatch, c.SetBrowseBatch(5)),
    QZ_CALL(CComboBoxFacade, SelectFromText, c.SelectFromText(u"item")))
// clang-format on

}  // namespace qz::test
