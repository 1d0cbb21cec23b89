#pragma once
// The naming rule that tab panes, DISP panes, banner items and navigation items share:
// an item keeps its own name only when that name is plain (not empty, no "[" or "]")
// and differs from its owner's name; otherwise it is called after its owner with its
// 1-based position in brackets ("TAB[2]"). Its alias likewise follows the owner's
// ("A12_2").
#include <cstdint>
#include <string>

namespace qz {

class CContainerElement;
class CElement;
class COwnedString;

// What an owning control answers for the position of one of its panes or items.
class IPaneOwner {
 public:
  // The 1-based position of the pane among the owner's panes; 0 when it is not one.
  virtual int32_t GetPanePosition(const CElement* pane) = 0;

 protected:
  ~IPaneOwner() = default;
};

// The pane's 1-based position: through the owner's IPaneOwner when it has one, else
// among the owner's children of the pane's own kind; 0 without owner.
int32_t PanePositionOf(const CElement* pane);

// The name the rule gives the pane (its own name when it keeps it).
void PaneNameFor(const CElement* pane, COwnedString& out);

// The alias the rule gives the pane: the owner's alias, "_", the position; empty when
// the owner has no alias.
std::string PaneAliasFor(const CElement* pane);

}  // namespace qz
