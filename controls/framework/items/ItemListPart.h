#pragma once
// TItemListPart: the part of an element that owns a list of item elements (the
// option-list controls' options, the pane lists' panes, a menu option's
// sub-options). The tree-wide operations go to the element itself (Base), then to
// each item: the owner is the element, a search goes on into the items, a walk
// visits them.
#include <cstdint>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/visit/ElementVisitHelper.h"

namespace qz {

// How a list's items stand in the tree.
struct ItemListShape {
  // The items are children of the tree themselves (collected, counted and found by
  // number before their own descendants); else only their subtrees are.
  bool bItemsInTree = false;
  // The walk kind under which VisitChildren reaches the items.
  int32_t nVisitKind = 0;
  // The walk's answer is the last visit's (else 2 unless a visit stopped it with 0).
  bool bVisitAnswersLast = true;
};

// The flags an item is searched with: itself when the children are searched, its own
// children and their subtrees when the descendants are.
inline int32_t ItemSearchFlags(int32_t flags) {
  int32_t itemFlags = 0;
  if (flags & kFindChildren) itemFlags |= kFindSelf;
  if (flags & kFindDescendants) itemFlags |= kFindChildren | kFindDescendants;
  return itemFlags;
}

template <typename Base, typename Item, ItemListShape Shape>
class TItemListPart : public Base {
 public:
  using Base::Base;

  void SetOwner(CElement* owner) override {
    Base::SetOwner(owner);
    for (Item* item : m_tabItems) item->SetOwner(this);
  }
  void Refresh(int32_t first, int32_t second) override {
    Base::Refresh(first, second);
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->Refresh(first, second);
    }
  }
  void CreateHelpers(int32_t argument) override {
    Base::CreateHelpers(argument);
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->CreateHelpers(argument);
    }
  }
  void PrepareOutput(int32_t argument) override {
    Base::PrepareOutput(argument);
    PrepareItemsOutput(argument);
  }
  // The page going away: the element forgets it, then each item and what it holds.
  void ForgetPage(CElement* page) override {
    Base::ForgetPage(page);
    for (Item* item : m_tabItems) item->ForgetPage(page);
  }
  void Detach(void* record) override {
    Base::Detach(record);
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->Detach(record);
    }
  }
  void CollectChildren(std::vector<CElement*>& out, int32_t argument) override {
    Base::CollectChildren(out, argument);
    for (Item* item : m_tabItems) {
      CContainerElement* container = item->AsContainer();
      if (!container) continue;
      if constexpr (Shape.bItemsInTree) out.push_back(item);
      container->CollectChildren(out, argument);
    }
  }
  int32_t CountDescendants() override {
    int32_t count = Base::CountDescendants();
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) count += kOwnCount + container->CountDescendants();
    }
    return count;
  }
  CElement* GetDescendant(int32_t n) override {
    if (n < 0) return nullptr;
    const int32_t own = Base::CountDescendants();
    if (n < own) return Base::GetDescendant(n);
    n -= own;
    for (Item* item : m_tabItems) {
      CContainerElement* container = item->AsContainer();
      if (!container) continue;
      if constexpr (Shape.bItemsInTree) {
        if (n == 0) return item;
        --n;
      }
      const int32_t below = container->CountDescendants();
      if (n < below) return container->GetDescendant(n);
      n -= below;
    }
    return nullptr;
  }
  void AddIfMatching(const char16_t* groupName, std::vector<CElement*>& out) override {
    Base::AddIfMatching(groupName, out);
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->AddIfMatching(groupName, out);
    }
  }
  // The element (without kFindUpward), then each item with ItemSearchFlags; nothing
  // found and kFindUpward: the element again with flags 15.
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override {
    if (CElement* found = Base::FindElement(name, alias, flags & ~kFindUpward)) return found;
    if (const int32_t itemFlags = ItemSearchFlags(flags); itemFlags != 0) {
      for (Item* item : m_tabItems) {
        if (CElement* found = item->FindElement(name, alias, itemFlags)) return found;
      }
    }
    if (flags & kFindUpward) return Base::FindElement(name, alias, 15);
    return nullptr;
  }
  // Each item in turn while the visitor goes on. A visitor may change the list: the
  // walk goes over the items as they stood.
  int32_t VisitChildren(CElementVisitHelper& helper, int32_t context) override {
    if (!helper.HasKind(Shape.nVisitKind)) return 2;
    std::vector<Item*> items = m_tabItems;
    for (Item* item : items) item->AddRef();
    int32_t answer = 2;
    for (Item* item : items) {
      if (answer != 0) {
        const int32_t visited = helper.Visit(item, context, false);
        if (Shape.bVisitAnswersLast || visited == 0) answer = visited;
      }
      item->Release();
    }
    return answer;
  }

 protected:
  // Each item's PrepareOutput.
  void PrepareItemsOutput(int32_t argument) {
    for (Item* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->PrepareOutput(argument);
    }
  }

  std::vector<Item*> m_tabItems;

 private:
  static constexpr int32_t kOwnCount = Shape.bItemsInTree ? 1 : 0;
};

}  // namespace qz
