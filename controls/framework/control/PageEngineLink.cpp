/*
 * Looks up the manager's link or request holder through a page, answering null without one; the
 * element forms pass on the element's page, so they share that null check.
 */
#include "controls/framework/control/PageEngineLink.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"

namespace qz {

IPageEngineLink* PageEngineLinkOf(IPageSite* page) { return page ? page->GetPageEngineLink() : nullptr; }

IPageEngineLink* PageEngineLinkOf(CElement& element) { return PageEngineLinkOf(element.GetPage()); }

IRequestHolder* RequestHolderOf(IPageSite* page) { return page ? page->GetRequestHolder() : nullptr; }

IRequestHolder* RequestHolderOf(CElement& element) { return RequestHolderOf(element.GetPage()); }

}  // namespace qz
