// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/menu/MenuFacades.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, MenuFacadeCalls, kTypeMenu,
    QZ_CALL(CMenuFacade, SetOrientation, c.SetOrientation(1)),
    QZ_CALL(CMenuFacade, SetOptionCaptionMode, c.SetOptionCaptionMode(3)))

QZ_KIND_ROWS(CFacadeCall, MenuOptionFacadeCalls, kTypeMenuOption,
    QZ_CALL(CMenuOptionFacade, SetCaptionText, c.SetCaptionText(u"a")),
    QZ_CALL(CMenuOptionFacade, SetSeparator, c.SetSeparator(1)),
    QZ_CALL(CMenuOptionFacade, SetSelected, c.SetSelected(1)),
    QZ_CALL(CMenuOptionFacade, RunSelection, CXError error; (void)c.RunSelection(&error)),
    QZ_CALL(CMenuOptionFacade, SetSubMenuAllowed, c.SetSubMenuAllowed(0)),
    QZ_CALL(CMenuOptionFacade, InsertOption, c.InsertOption(nullptr, 0)),
    QZ_CALL(CMenuOptionFacade, CreateOption, GiveBackFacade(c.CreateOption(u"a", -1, 1))),
    QZ_CALL(CMenuOptionFacade, RemoveOption, c.RemoveOption(0)),
    QZ_CALL(CMenuOptionFacade, SetOrientation, c.SetOrientation(0)),
    QZ_CALL(CMenuOptionFacade, SetItemHeight, c.SetItemHeight(5)),
    QZ_CALL(CMenuOptionFacade, SetItemWidth, c.SetItemWidth(5)))
// clang-format on

}  // namespace qz::test
