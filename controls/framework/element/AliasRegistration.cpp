// RegisterNames: how an element of a page gets its alias, the name under which the
// browser and the AJAX answers address it, unique in its page.
#include <cstring>
#include <string>

#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {
namespace {

constexpr uint32_t kPageFlagRealias = 0x8;  // the page's flags word bit 3
constexpr const char* kAliasPlaceholder = "*";
constexpr const char* kCounterPrefix = "ALIAS";
constexpr const char* kPrefixWithoutCode = "OBJ";

bool IsInPageTree(CElement* element, CElement* pageElement) {
  for (CElement* e = element; e; e = e->GetOwner()) {
    if (e == pageElement) return true;
  }
  return false;
}

}  // namespace

// The element the page's search (no name, the alias, flags 14) finds: the page itself
// first, then an element below it; null when none. With an alias index the index
// answers, each hit checked against the tree.
CElement* CContainerElement::FindAliasInPage(const std::string& alias, IPageSite* page) {
  CElement* pageElement = page->GetPageElement();
  if (!pageElement) return nullptr;
  CPageAliasIndex* index = PageAliasIndexOf(page);
  if (!index) return pageElement->FindElement(nullptr, alias.c_str(), kFindSelf | kFindChildren | kFindDescendants);
  index->CatchUp(pageElement);
  if (alias == pageElement->GetAlias()) return pageElement;
  return index->FindIf(alias.c_str(), [&](CContainerElement* element) {
    return element != pageElement && alias == element->GetAlias() && IsInPageTree(element, pageElement);
  });
}

// A hit on the page itself counts as taken, except for a second-kind internal page
// whose enclosing element is that page.
bool CContainerElement::IsAliasFree(const std::string& alias, IPageSite* page) {
  CElement* hit = FindAliasInPage(alias, page);
  if (!hit) return true;
  CElement* pageElement = page->GetPageElement();
  return hit == pageElement && GetTypeCode() == kTypeInternalPageContent && FindEnclosing(0) == pageElement;
}

std::string CContainerElement::ComputeAliasFromName(const char16_t* name, IPageSite* page, bool* knownFree) {
  if (knownFree) *knownFree = false;
  std::string alias = CleanAliasFromName(name);
  if (!alias.empty()) return alias;
  const char* code = GetControlTypeDef(GetTypeCode()).m_pszCode;
  std::string prefix = code ? code : kPrefixWithoutCode;
  if (!m_pOwner) return prefix + "_" + std::to_string(HashAliasName(name));
  if (!page) return prefix + "_1";
  // The smallest number the page does not find; the index remembers below which
  // number every one is taken.
  CPageAliasIndex* index = PageAliasIndexOf(page);
  int32_t n = index ? index->GetNumberHint(prefix) : 1;
  std::string candidate = prefix + "_" + std::to_string(n);
  while (FindAliasInPage(candidate, page)) {
    if (n == INT32_MAX) break;
    candidate = prefix + "_" + std::to_string(++n);
  }
  if (index) index->SetNumberHint(prefix, n);
  // The page finds nothing under it, so the registration need not search again.
  if (knownFree) *knownFree = true;
  return candidate;
}

bool CContainerElement::IsComputedAliasFree(const char16_t* name, IPageSite* page, std::string& computed) {
  bool knownFree = false;
  computed = ComputeAliasFromName(name, page, &knownFree);
  return knownFree || IsAliasFree(computed, page);
}

void CContainerElement::EnterInCloneAliasMap(const char* key) {
  for (CElement* element = m_pOwner; element; element = element->GetOwner()) {
    CContainerElement* container = element->AsContainer();
    CCloneRecord* record = container ? container->GetCloneRecord() : nullptr;
    if (record && record->IsRoot(*container)) {
      record->EnterAlias(key, *this);
      return;
    }
  }
}

void CContainerElement::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  if (mode == 1) return;
  // The texts may be this element's own alias, which changes below.
  const std::string key = keyAlias ? keyAlias : "";
  const std::string wanted = wantedAlias ? wantedAlias : "";
  const char16_t* name = GetName();
  if (!m_pOwner) {
    SetAlias(ComputeAliasFromName(name, page, nullptr).c_str());
    return;
  }
  if (!page) return;
  IPageAliases* aliases = page->GetAliases();
  const int32_t aliasMode = aliases ? aliases->GetAliasMode() : 0;
  if (name && *name && (aliasMode != 0 || (page->GetFlagsWord() & kPageFlagRealias) || m_sAlias.GetLength() == 0)) {
    SetAlias(kAliasPlaceholder);
    std::string chosen;
    if (!wanted.empty() && IsAliasFree(wanted, page)) {
      chosen = wanted;
    } else if (std::string computed; aliasMode == 0 && IsComputedAliasFree(name, page, computed)) {
      chosen = computed;
    } else {
      int32_t localCounter = 0;  // a page without an alias service keeps no counter
      for (;;) {
        const int32_t counter = aliases ? aliases->TakeAliasCounter() : localCounter++;
        chosen = kCounterPrefix + std::to_string(counter);
        if (IsAliasFree(chosen, page)) break;
      }
    }
    SetAlias(chosen.c_str());
  }
  if (aliasMode == 1 && aliases) {
    aliases->EnterInAliasMap(key.c_str(), this);
  } else if (aliasMode == 2) {
    EnterInCloneAliasMap(key.c_str());
  }
  if (mode != 0) {
    for (CElement* child : m_tabChildren) {
      if (CContainerElement* container = child->AsContainer()) {
        container->RegisterNames(2, container->GetAlias(), container->GetAlias(), page);
      }
    }
  }
}

void CContainerElement::RegisterSubElement(int32_t mode, IPageSite* page) {
  // RegisterNames copies the texts before the alias changes.
  RegisterNames(mode, GetAlias(), GetAlias(), page);
}

}  // namespace qz
