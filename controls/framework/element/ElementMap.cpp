/*
 * Every map entry stands for one counted reference: Add takes it, and RemoveKey, ReleaseElement
 * and ReleaseAll give it back, so entries and references must change together. The name index sits
 * on top and sends names through NameKey both when adding and when finding, which is what makes
 * its lookups ignore case. Lookups hand out the stored pointer without a new reference.
 */
#include "controls/framework/element/ElementMap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/element/Element.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// A malloc'd copy of the key, which the key-owning map frees.
const char* OwnedKey(const char* key) {
  const size_t n = std::strlen(key);
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, key, n + 1);
  return copy;
}

// The key of a name: case folded, in UTF-8.
std::string NameKey(const char16_t* name) {
  std::u16string folded(name ? name : u"");
  FoldCaseInPlace(folded.data());
  return Utf8FromWideText(folded);
}

}  // namespace

void CElementNameMap::Add(const char* key, CElement* element) {
  if (!key || !element) return;
  if (void** slot = Find(key)) {
    // The new reference comes before the old one is released: adding the same element again under
    // its key must not let its count reach zero in between.
    element->AddRef();
    auto* old = static_cast<CElement*>(*slot);
    *slot = element;
    old->Release();
    return;
  }
  // The map's reference is taken once the entry is in: a map that cannot grow holds
  // neither the key nor the element.
  const char* owned = OwnedKey(key);
  try {
    Insert(owned, element);
  } catch (...) {
    std::free(const_cast<char*>(owned));
    throw;
  }
  element->AddRef();
}

CElement* CElementNameMap::Lookup(const char* key) const {
  if (!key) return nullptr;
  void** slot = Find(key);
  return slot ? static_cast<CElement*>(*slot) : nullptr;
}

bool CElementNameMap::RemoveKey(const char* key) {
  CElement* element = Lookup(key);
  // The element is fetched before the removal, since afterwards the entry no longer leads to it.
  if (!element || !Remove(key)) return false;
  element->Release();
  return true;
}

void CElementNameMap::ReleaseElement(const CElement* element) {
  if (!element || Count() == 0) return;
  // Matching keys are copied first and removed after the walk, so the map does not change under
  // the cursor. The walk compares stored pointers, not names, so it also finds an element renamed
  // since it was added.
  std::vector<std::string> keys;
  int32_t cursor = 0;
  void* value = nullptr;
  const char* key = nullptr;
  int32_t index = 0;
  while (Next(cursor, &value, &key, &index)) {
    if (value == element && key) keys.emplace_back(key);
  }
  EndIteration();
  for (const std::string& found : keys) (void)RemoveKey(found.c_str());
}

void CElementNameMap::ReleaseAll() {
  if (Count() == 0) return;
  int32_t cursor = 0;
  void* value = nullptr;
  const char* key = nullptr;
  int32_t index = 0;
  while (Next(cursor, &value, &key, &index)) static_cast<CElement*>(value)->Release();
  EndIteration();
  if (Count() > 0) {
    DisposeAllKeys();
    Reset(true);
  }
}

void CElementNameIndex::Add(CElement* element) {
  if (!element) return;
  m_map.Add(NameKey(element->GetName()).c_str(), element);
}

CElement* CElementNameIndex::Find(const char16_t* name) const {
  if (!name || !*name) return nullptr;
  return m_map.Lookup(NameKey(name).c_str());
}

}  // namespace qz
