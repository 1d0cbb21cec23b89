/*
 * Answers "which elements have this link value" from memory by reading a content once, sorting it
 * by link value and bisecting. The manager hands out one entry per combination of content and item
 * names, builds it on first use and makes it current. A search goes Select or SelectWithKey, then
 * FirstMatch, then NextMatch until null. Key and position live in the shared entry, so a nested
 * search over the same names overwrites them unless a cursor saves and restores them.
 */
#include "controls/lists/LookupCache.h"

#include <algorithm>

#include "controls/lists/ContentEnumerators.h"
#include "controls/lists/RowSourceBase.h"
#include "controls/lists/TreeLinkDescription.h"
#include "foundation/core/HostCallInfo.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace lookup_cache {

// The order of two values through the runtime's hooks; a pair the runtime cannot
// compare counts as equal.
int CompareValues(const CValue& a, const CValue& b) {
  const int32_t equal = CValue::IsEqual(a, b, nullptr);
  if (equal != 0) return 0;  // equal, or undecidable
  const int32_t greater = CValue::IsGreater(a, b, nullptr);
  if (greater == 1) return 1;
  // Only a 0 from IsGreater means less; other results here are undecidable and give 0.
  return greater == 0 ? -1 : 0;
}

// Folds only a to z, so "Item" equals "ITEM" but letters outside ASCII must match exactly. A null
// name equals an empty one.
bool SameName(const std::u16string& a, const char16_t* b) {
  const std::u16string other = b ? b : u"";
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = other[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// An item binding released when it leaves the scope.
struct BoundItem {
  IHostItemBinder* item = nullptr;
  ~BoundItem() {
    if (item) item->Release();
  }
};

}  // namespace lookup_cache

CLookupCache::~CLookupCache() {
  // Gives back the one reference per element that Build took over from the enumeration.
  for (auto& item : m_aItems) {
    if (item->m_pElement) item->m_pElement->Release();
  }
}

IHostContent* CLookupCache::ResolveContent(CXError* error) {
  return m_pSource ? m_pSource->ResolveContent(m_sContent.c_str(), error) : nullptr;
}

bool CLookupCache::IsFor(const char16_t* content, const char16_t* item1, const char16_t* item2) const {
  return lookup_cache::SameName(m_sContent, content) && lookup_cache::SameName(m_sItem1, item1) &&
         lookup_cache::SameName(m_sItem2, item2);
}

bool CLookupCache::Build(const char16_t* content, const char16_t* item1, const char16_t* item2, CXError* error) {
  m_sContent = content ? content : u"";
  m_sItem1 = item1 ? item1 : u"";
  m_sItem2 = item2 ? item2 : u"";
  // The calls below get an error object even when the caller passes none; the reason is then
  // dropped with it.
  CXError local;
  CXError* sink = error ? error : &local;
  IHostContent* object = ResolveContent(sink);
  if (!object) return false;
  IHostContentContext* execution = m_pLink ? m_pLink->GetExecutionContext() : nullptr;
  lookup_cache::BoundItem first;
  lookup_cache::BoundItem second;
  // From here on, built being true implies that m_pLink is not null, so the binding calls use it
  // unchecked.
  bool built = execution != nullptr;
  if (built && !m_sItem1.empty()) {
    first.item = execution->BindContentItem(object, m_sItem1.c_str(), m_pLink->GetBindingOwner(), sink);
    built = first.item != nullptr;
  }
  if (built && !m_sItem2.empty()) {
    second.item = execution->BindContentItem(object, m_sItem2.c_str(), m_pLink->GetBindingOwner(), sink);
    built = second.item != nullptr;
  }
  if (built) {
    // The enumerator lives in this inner block so that it is gone before the content is released
    // below.
    CKeyedContentEnumerator enumerator(object);
    if (!enumerator.IsAvailable()) {
      sink->SetError(errors::kErrContentNotFound, m_sContent.c_str(), m_pSource->GetControlName());
      built = false;
    }
    CHostCallInfo call(execution, sink);
    IHostContentElement* element = nullptr;
    int32_t fetched = built ? enumerator.First(&call, &element) : kFetchEnd;
    while (built && fetched != kFetchEnd) {
      // A slot without element has no children to give: passed over.
      if (fetched == kFetchElement) {
        auto item = std::make_unique<CLookupCacheItem>();
        item->m_nIndex = enumerator.Index();
        // Both values start as text, so an item without a name still leaves a typed value that can
        // be compared.
        item->m_vItem1.ResetToType(kTypeWideText);
        item->m_vItem2.ResetToType(kTypeWideText);
        if ((first.item && !first.item->Read(element, item->m_vItem1, sink)) ||
            (second.item && !second.item->Read(element, item->m_vItem2, sink))) {
          // The element is not yet owned by an item, so its reference must be given back here.
          element->Release();
          element = nullptr;
          built = false;
          break;
        }
        item->m_pElement = element;  // the enumeration's reference
        element = nullptr;
        m_aItems.push_back(std::move(item));
      }
      fetched = enumerator.Next(&call, &element);
    }
    if (element) element->Release();
  }
  object->Release();
  // After a failure the items read so far stay unsorted in m_aItems, so the entry must be
  // discarded, as FindOrCreate does.
  if (!built) return false;
  // FindFirst and Next rely on this order, which puts equal link values side by side. Link/order
  // pairs (B,2), (A,5), (B,1) at indexes 0, 1, 2 end up as indexes 1, 2, 0.
  std::stable_sort(m_aItems.begin(), m_aItems.end(), [](const auto& a, const auto& b) {
    int order = lookup_cache::CompareValues(a->m_vItem1, b->m_vItem1);
    if (order == 0) order = lookup_cache::CompareValues(a->m_vItem2, b->m_vItem2);
    if (order == 0) return a->m_nIndex < b->m_nIndex;
    return order < 0;
  });
  m_nIndex = -1;
  return true;
}

// Leaves the position alone, so FindFirst must run before Next gives matches of the new key. The
// first item's type stands for all link values.
void CLookupCache::SetKey(const CValue& value) {
  m_vKey = value;
  if (m_aItems.empty()) return;
  const uint16_t type = m_aItems.front()->m_vItem1.GetTypeWord();
  if (m_vKey.GetTypeWord() != type) (void)m_vKey.ConvertTo(type, nullptr, 0);  // unconverted: compared as it is
}

bool CLookupCache::FindFirst() {
  m_nIndex = -1;
  if (m_aItems.empty()) return false;
  if (m_vKey.IsEmpty()) m_vKey.ResetToType(kTypeWideText);
  // The first item whose link value is not below the key.
  size_t low = 0;
  size_t high = m_aItems.size();
  // Items before low are below the key, items from high on are not. For A, B, B, C and key B, high
  // goes 4, 2, 1, then low becomes 1, the first B.
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (lookup_cache::CompareValues(m_aItems[middle]->m_vItem1, m_vKey) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == m_aItems.size() || !Matches(static_cast<int64_t>(low))) return false;
  while (low > 0 && Matches(static_cast<int64_t>(low) - 1)) --low;
  m_nIndex = static_cast<int64_t>(low);
  return true;
}

bool CLookupCache::Matches(int64_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_aItems.size()) return false;
  return lookup_cache::CompareValues(m_aItems[static_cast<size_t>(index)]->m_vItem1, m_vKey) == 0;
}

IHostContentElement* CLookupCache::Current() const {
  if (m_nIndex < 0 || static_cast<size_t>(m_nIndex) >= m_aItems.size()) return nullptr;
  return m_aItems[static_cast<size_t>(m_nIndex)]->m_pElement;
}

IHostContentElement* CLookupCache::Next() {
  // Without the check for a negative position, a call with no current match would test item 0 and
  // could start a walk there. Matches are neighbours, so the first mismatch ends the walk.
  if (m_nIndex < 0 || !Matches(m_nIndex + 1)) {
    m_nIndex = -1;
    return nullptr;
  }
  ++m_nIndex;
  return Current();
}

bool CLookupCache::ReadItemOfCurrent(CValue& value, const char16_t* item, CXError* error) {
  IHostContentElement* element = Current();
  IHostContentContext* execution = m_pLink ? m_pLink->GetExecutionContext() : nullptr;
  if (!element || !execution) return false;
  IHostContent* object = ResolveContent(error);
  if (!object) return false;
  // The item is bound anew on each call and released on return; the content is needed only for the
  // binding.
  lookup_cache::BoundItem bound{execution->BindContentItem(object, item, m_pLink->GetBindingOwner(), error)};
  object->Release();
  return bound.item && bound.item->Read(element, value, error);
}

// ---------------------------------------------------------------------------

void CLookupCacheManager::Clear() {
  // Destroys the entries, so pointers from FindOrCreate and cursors taken earlier must not be used
  // afterwards.
  m_aEntries.clear();
  m_pCurrent = nullptr;
}

CLookupCache* CLookupCacheManager::FindOrCreate(const char16_t* content, const char16_t* item1, const char16_t* item2,
                                                CXError* error) {
  for (auto& entry : m_aEntries) {
    if (entry->IsFor(content, item1, item2)) return entry.get();
  }
  auto entry = std::make_unique<CLookupCache>(m_pSource, m_pLink);
  // A failed entry is not stored, so the next request for the same names tries to build it again.
  if (!entry->Build(content, item1, item2, error)) return nullptr;
  // Entries are held by pointer, so their addresses stay valid for m_pCurrent and cursors when the
  // vector grows.
  m_aEntries.push_back(std::move(entry));
  return m_aEntries.back().get();
}

bool CLookupCacheManager::Select(const char16_t* content, const char16_t* item1, const char16_t* item2,
                                 CXError* error) {
  CValue empty;
  empty.ResetToType(kTypeWideText);
  return SelectWithKey(content, item1, empty, item2, error);
}

bool CLookupCacheManager::SelectWithKey(const char16_t* content, const char16_t* item1, const CValue& key,
                                        const char16_t* item2, CXError* error) {
  CLookupCache* entry = FindOrCreate(content, item1, item2, error);
  // On failure the previously current entry stays current with its key and position.
  if (!entry) return false;
  m_pCurrent = entry;
  entry->SetKey(key);
  return true;
}

IHostContentElement* CLookupCacheManager::FirstMatch() {
  if (!m_pCurrent || !m_pCurrent->FindFirst()) return nullptr;
  IHostContentElement* element = m_pCurrent->Current();
  // The entry keeps its own reference, so the caller's element outlives a Clear.
  if (element) element->AddRef();
  return element;
}

IHostContentElement* CLookupCacheManager::NextMatch() {
  IHostContentElement* element = m_pCurrent ? m_pCurrent->Next() : nullptr;
  if (element) element->AddRef();
  return element;
}

std::unique_ptr<CLookupCacheCursor> CLookupCacheManager::NewCursor() const {
  if (!m_pCurrent) return nullptr;
  auto cursor = std::make_unique<CLookupCacheCursor>();
  cursor->m_pEntry = m_pCurrent;
  cursor->m_nIndex = m_pCurrent->GetIndex();
  cursor->m_vKey = m_pCurrent->GetKey();
  return cursor;
}

void CLookupCacheManager::RestoreCursor(const CLookupCacheCursor& cursor) {
  if (!cursor.m_pEntry) return;
  // Brings back key and position together, so NextMatch continues the outer walk where it stopped.
  cursor.m_pEntry->Restore(cursor.m_nIndex, cursor.m_vKey);
  m_pCurrent = cursor.m_pEntry;
}

}  // namespace qz
