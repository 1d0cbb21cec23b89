/*
 * Both searches climb the owner chain until something is found or the chain ends; the control
 * search starts at the owner, the context search at the element itself.
 */
#include "controls/framework/control/ElementOwners.h"

#include "controls/framework/control/Control.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostObjectHolder.h"

namespace qz {

CElementFacade* GetParentControlFacade(CElement& element) {
  for (CElement* owner = element.GetOwner(); owner; owner = owner->GetOwner()) {
    if (owner->AsControl()) return owner->GetFacade();
  }
  return nullptr;
}

IHostCountedObject* FindResourceContext(CElement& element) {
  if (!HasHostFlag4()) return nullptr;
  for (CElement* next = &element; next; next = next->GetOwner()) {
    if (CVisualElement* visual = next->AsVisual()) {
      // A visual element without a context does not end the search.
      if (IHostCountedObject* context = visual->GetResourceContext()) return context;
    }
  }
  return nullptr;
}

}  // namespace qz
