// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "engine/page/PageFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, PageFacadeCalls, kTypePage,
    QZ_CALL(CPageFacade, SetStyleWord, c.SetStyleWord(9)),
    QZ_CALL(CPageFacade, SetOption, (void)c.SetOption(1, 1)),
    QZ_CALL(CPageFacade, AddGroupName, c.AddGroupName(u"GR1")),
    QZ_CALL(CPageFacade, RemoveGroupName, c.RemoveGroupName(u"GR1")),
    QZ_CALL(CPageFacade, RenameGroupName, c.RenameGroupName(u"GR1", u"GR2")),
    QZ_CALL(CPageFacade, SetFlag3, c.SetFlag3()),
    QZ_CALL(CPageFacade, SetHostWord, c.SetHostWord(1)),
    QZ_CALL(CPageFacade, ApplyPostedJson, CValue value; CXError error;
            (void)c.ApplyPostedJson("{\"A\":[1,\"two\"]}", &value, &error)),
    QZ_CALL(CPageFacade, SetFrameList, c.SetFrameList(u"top,bottom")),
    QZ_CALL(CPageFacade, SetPlaneOption0, c.SetPlaneOption0(1)),
    QZ_CALL(CPageFacade, SetPlaneOption1, c.SetPlaneOption1(1)),
    QZ_CALL(CPageFacade, SetHostTextB, c.SetHostTextB(u"text")),
    QZ_CALL(CPageFacade, SetHostTextC, c.SetHostTextC(u"text")),
    QZ_CALL(CPageFacade, SetVirtualPath, c.SetVirtualPath(u"/app/page")),
    QZ_CALL(CPageFacade, BeginRequestTracking, c.BeginRequestTracking()),
    QZ_CALL(CPageFacade, EndRequestTracking, c.BeginRequestTracking(); c.EndRequestTracking()),
    QZ_CALL(CPageFacade, ClearRegisteredHostObjects, c.ClearRegisteredHostObjects()),
    QZ_CALL(CPageFacade, SetLayoutMode, c.SetLayoutMode(1)),
    QZ_CALL(CPageFacade, SetRightsPages, c.SetRightsPages(u"PAGE1,PAGE2")),
    QZ_CALL(CPageFacade, SetFlag9, c.SetFlag9(1)),
    QZ_CALL(CPageFacade, SetDeadline, CValue value; value.SetInt(60); c.SetDeadline(&value)),
    QZ_CALL(CPageFacade, SetDeadlineText1, c.SetDeadlineText1(u"late")),
    QZ_CALL(CPageFacade, SetDeadlineText2, c.SetDeadlineText2(u"later")),
    QZ_CALL(CPageFacade, SetDeadlineFlags, c.SetDeadlineFlags(1, 1)))
// clang-format on

}  // namespace qz::test
