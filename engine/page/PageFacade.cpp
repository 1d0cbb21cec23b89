// The page's facade.
#include "controls/framework/facades/ElementFacade.h"
#include "engine/page/Page.h"

namespace qz {

// Not built yet: the visual element's facade.
CElementFacade* CPage::CreateFacade() { return CVisualElement::CreateFacade(); }

}  // namespace qz
