// The order numbering of the page's controls: each control with an order key gets a
// number; tables and loopers number their own controls from 0, internal pages and
// dashboards continue the numbering of the level that holds them.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "engine/page/PageKinds.h"

namespace qz {

namespace {

constexpr int32_t kOrderOptionSuppressed = 6;
constexpr int32_t kOrderStepAfterColumns = 10000;

struct COrderEntry {
  IOrderedKind* pKind;
  int32_t nKey;
  int32_t nGroup;  // the group the element opened, -1 when none
};

struct COrderGroup {
  IOrderedKind* pColumns;  // the kind holding the group's column list, null when none
  std::vector<COrderEntry> entries;
};

void NumberOrderGroup(std::vector<COrderGroup>& groups, size_t index, int32_t& number, int32_t depth) {
  // Groups nest as the tree does; the walk never visits a group twice.
  if (depth > static_cast<int32_t>(groups.size())) return;
  std::vector<COrderEntry> entries = groups[index].entries;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const COrderEntry& a, const COrderEntry& b) { return a.nKey < b.nKey; });
  IOrderedKind* columns = groups[index].pColumns;
  for (const COrderEntry& entry : entries) {
    entry.pKind->SetOrderNumber(number, columns);
    if (entry.nGroup < 0) {
      ++number;
      continue;
    }
    COrderGroup& inner = groups[static_cast<size_t>(entry.nGroup)];
    if (inner.pColumns) {
      int32_t count = 0;
      NumberOrderGroup(groups, static_cast<size_t>(entry.nGroup), count, depth + 1);
      inner.pColumns->SetOrderedCount(count);
      number += kOrderStepAfterColumns;
    } else {
      NumberOrderGroup(groups, static_cast<size_t>(entry.nGroup), number, depth + 1);
    }
  }
}

}  // namespace

void CPage::PrepareOrder() {
  if (HasOption(kOrderOptionSuppressed) || !m_bOrderDirty) return;
  m_bOrderDirty = 0;
  std::vector<COrderGroup> groups(1, COrderGroup{nullptr, {}});
  std::unordered_map<const CElement*, int32_t> groupOf{{this, 0}};
  std::vector<CElement*> elements;
  CollectChildren(elements, 0);
  for (CElement* element : elements) {
    if (element == this || !element->AsContainer()) continue;
    auto* kind = dynamic_cast<IOrderedKind*>(element);
    int32_t opened = -1;
    const EKindOrderGroup groupKind = OrderGroupOfKind(element->GetTypeCode());
    if (groupKind != EKindOrderGroup::kNone) {
      opened = static_cast<int32_t>(groups.size());
      groups.push_back({groupKind == EKindOrderGroup::kWithColumns ? kind : nullptr, {}});
      groupOf.emplace(element, opened);
      if (element->GetTypeCode() == kTypeDashboard && kind) kind->ResetLayout();
    }
    const int32_t key = kind ? kind->GetOrderKey() : -1;
    if (key == -1) continue;
    int32_t holder = 0;
    for (CElement* owner = element->GetOwner(); owner; owner = owner->GetOwner()) {
      const auto found = groupOf.find(owner);
      if (found != groupOf.end()) {
        holder = found->second;
        break;
      }
    }
    groups[static_cast<size_t>(holder)].entries.push_back({kind, key, opened});
  }
  int32_t number = 1;
  NumberOrderGroup(groups, 0, number, 0);
}

}  // namespace qz
