/*
 * Derives a pane's name and alias from its owner, both numbered by one shared position lookup.
 */
#include "controls/framework/items/PaneNaming.h"

#include "controls/framework/element/ContainerElement.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

int32_t PanePositionOf(const CElement* pane) {
  CElement* owner = pane ? pane->GetOwner() : nullptr;
  if (!owner) return 0;
  if (auto* panes = dynamic_cast<IPaneOwner*>(owner)) return panes->GetPanePosition(pane);
  CContainerElement* container = owner->AsContainer();
  if (!container) return 0;
  int32_t position = 0;
  for (int32_t i = 0; i < container->GetChildCount(); ++i) {
    CElement* child = container->GetChild(i);
    // Siblings of another type do not count: after one pane and one child of another kind, the
    // next pane has position 2.
    if (child->GetTypeCode() != pane->GetTypeCode()) continue;
    ++position;
    if (child == pane) return position;
  }
  return 0;
}

void PaneNameFor(const CElement* pane, COwnedString& out) {
  // The qualified call bypasses virtual dispatch; CNamedPane::GetName calls this function, so a
  // virtual call would recurse.
  const char16_t* own = pane->CElement::GetName();
  CElement* owner = pane->GetOwner();
  out.Set(own);
  if (!owner) return;
  const bool plain = out.Length() > 0 && out.FindChar(u'[') < 0 && out.FindChar(u']') < 0;
  // A pane named like its owner, TAB, falls through and becomes TAB[1] when it comes first.
  if (plain && !out.EqualsIgnoreCaseText(owner->GetName())) return;
  out.Set(owner->GetName());
  out.AppendChar(u'[');
  out.AppendInt(PanePositionOf(pane));
  out.AppendChar(u']');
}

std::string PaneAliasFor(const CElement* pane) {
  CElement* owner = pane->GetOwner();
  const char* alias = owner ? owner->GetAlias() : nullptr;
  if (!alias || !*alias) return {};
  return std::string(alias) + "_" + std::to_string(PanePositionOf(pane));
}

}  // namespace qz
