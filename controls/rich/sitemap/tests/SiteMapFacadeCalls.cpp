// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/rich/sitemap/SiteMapFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, SiteMapFacadeCalls, kTypeSiteMap,
    QZ_CALL(CSiteMapFacade, SetLevelCount, c.SetLevelCount(5)),
    QZ_CALL(CSiteMapFacade, SetLevelColumns, c.SetLevelColumns(0, 2)),
    QZ_CALL(CSiteMapFacade, SetLevelIndent, c.SetLevelIndent(1, 10)),
    QZ_CALL(CSiteMapFacade, SetLevelClass, const char16_t* names[] = {u"menu"}; c.SetLevelClass(0, names, 1)),
    QZ_CALL(CSiteMapFacade, InsertItem, CSiteMapItem node; c.InsertItem(&node, 0, -1)),
    QZ_CALL(CSiteMapFacade, RemoveItemOf, CSiteMapItem node; c.RemoveItemOf(&node)),
    QZ_CALL(CSiteMapFacade, RemoveItem, c.RemoveItem(0)),
    QZ_CALL(CSiteMapFacade, RemoveAllItems, c.RemoveAllItems()))

QZ_KIND_ROWS(CFacadeCall, SiteMapPathFacadeCalls, kTypeSiteMapPath,
    QZ_CALL(CSiteMapPathFacade, SetSeparator, c.SetSeparator(u" | ")),
    QZ_CALL(CSiteMapPathFacade, SetSeparatorImage, c.SetSeparatorImage(1)),
    QZ_CALL(CSiteMapPathFacade, SetLastLink, c.SetLastLink(1)),
    QZ_CALL(CSiteMapPathFacade, SetClassText, const char16_t* names[] = {u"lien"}; c.SetClassText(0, names, 1)),
    QZ_CALL(CSiteMapPathFacade, SelectItem, delete c.SelectItem(0, nullptr)))
// clang-format on

}  // namespace qz::test
