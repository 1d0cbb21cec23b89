// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/panes/PaneFacades.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, TabControlFacadeCalls, kTypeTabControl,
    QZ_CALL(CTabFacade, AddPane, GiveBackFacade(c.AddPane(u"a"))),
    QZ_CALL(CTabFacade, AddPaneAt, GiveBackFacade(c.AddPaneAt(u"a", 0))),
    QZ_CALL(CTabFacade, AppendPane, c.AppendPane(nullptr)),
    QZ_CALL(CTabFacade, InsertPane, c.InsertPane(nullptr, 0)),
    QZ_CALL(CTabFacade, DeletePane, c.DeletePane(0)),
    QZ_CALL(CTabFacade, DeleteAllPanes, c.DeleteAllPanes()),
    QZ_CALL(CTabFacade, SwapPanes, c.SwapPanes(0, 1)))

QZ_KIND_ROWS(CFacadeCall, BannerFacadeCalls, kTypeBanner,
    QZ_CALL(CBannerFacade, AddItem, GiveBackFacade(c.AddItem())),
    QZ_CALL(CBannerFacade, AddItemAt, GiveBackFacade(c.AddItemAt(0))),
    QZ_CALL(CBannerFacade, AppendItem, c.AppendItem(nullptr)),
    QZ_CALL(CBannerFacade, InsertItem, c.InsertItem(nullptr, 0)),
    QZ_CALL(CBannerFacade, DeleteItem, c.DeleteItem(0)),
    QZ_CALL(CBannerFacade, DeleteAllItems, c.DeleteAllItems()),
    QZ_CALL(CBannerFacade, SwapItems, c.SwapItems(0, 1)),
    QZ_CALL(CBannerFacade, SetScrolling, c.SetScrolling(0)))

QZ_KIND_ROWS(CFacadeCall, DispFacadeCalls, kTypeDisp,
    QZ_CALL(CDispFacade, AddPane, GiveBackFacade(c.AddPane())),
    QZ_CALL(CDispFacade, AppendPane, (void)c.AppendPane(nullptr)),
    QZ_CALL(CDispFacade, CreatePaneAt, GiveBackFacade(c.CreatePaneAt(0))),
    QZ_CALL(CDispFacade, InsertPane, c.InsertPane(nullptr, 0)),
    QZ_CALL(CDispFacade, DeletePane, c.DeletePane(0)),
    QZ_CALL(CDispFacade, DeleteAllPanes, c.DeleteAllPanes()),
    QZ_CALL(CDispFacade, SwapPanes, c.SwapPanes(0, 1)),
    QZ_CALL(CDispFacade, SetPaneLayoutNumber, c.SetPaneLayoutNumber(2)),
    QZ_CALL(CDispFacade, SetOption1, c.SetOption1(2)),
    QZ_CALL(CDispFacade, SetOption2, c.SetOption2(2)),
    QZ_CALL(CDispFacade, SetOption3, c.SetOption3(2)),
    QZ_CALL(CDispFacade, SetOption4, c.SetOption4(2)),
    QZ_CALL(CDispFacade, SetOption5, c.SetOption5(2)))
// clang-format on

}  // namespace qz::test
