/*
 * Fills, grows and empties the alias table. A new entry is appended to the dense array, then its
 * number is put in the index by linear probing, and the index doubles once it would be more than
 * half full. The element's reference is taken last.
 */
#include "engine/page/AliasCache.h"

#include <cstring>

#include "controls/framework/element/Element.h"

namespace qz {

namespace {

constexpr size_t kFirstIndexSize = 16;



}  // namespace




void CAliasCache::Add(const char* key, CElement* element) {
  if (!key || !element) return;
  const size_t length = std::strlen(key);
  const uint64_t hash = HashKey(key, length);
  const ptrdiff_t found = FindEntry(key, length, hash);
  if (found >= 0) {
    CEntry& entry = m_tabEntries[static_cast<size_t>(found)];
    // Taken before the old one is released: if both are the same element, its count cannot drop to
    // zero in between.
    element->AddRef();
    CElement* old = entry.pElement;
    entry.pElement = element;
    ReleaseElement(old);
    return;
  }
  // The entry's reference is taken once the entry is in and indexed: a failed
  // growth leaves the cache and the element as they were.
  m_tabEntries.push_back(CEntry{hash, element, std::string(key, length)});
  try {
    // With 16 slots the ninth entry gives 18 > 16, and the index grows to 32.
    if (m_tabEntries.size() * 2 > m_tabIndex.size()) {
      RebuildIndex(m_tabIndex.empty() ? kFirstIndexSize : m_tabIndex.size() * 2);
    } else {
      IndexEntry(m_tabEntries.size() - 1);
    }
  } catch (...) {
    m_tabEntries.pop_back();
    throw;
  }
  element->AddRef();
}

void CAliasCache::RebuildIndex(size_t size) {
  if (size < kFirstIndexSize) size = kFirstIndexSize;
  while (m_tabEntries.size() * 2 > size) size *= 2;
  m_tabIndex.assign(size, 0);
  for (size_t i = 0; i < m_tabEntries.size(); ++i) IndexEntry(i);
}

void CAliasCache::IndexEntry(size_t entry) {
  const uint64_t hash = m_tabEntries[entry].nHash;
  const size_t mask = m_tabIndex.size() - 1;
  size_t i = hash & mask;
  while (m_tabIndex[i]) i = (i + 1) & mask;
  m_tabIndex[i] = (hash & alias_cache_detail::kTagMask) | (entry + 1);
}

void CAliasCache::ReleaseAll() {
  std::vector<CEntry> entries;
  // Emptied before any release, so a Release that reaches this cache finds no entries.
  entries.swap(m_tabEntries);
  m_tabIndex.clear();
  for (const CEntry& entry : entries) ReleaseElement(entry.pElement);
}

void CAliasCache::ReleaseElement(CElement* element) { element->Release(); }

}  // namespace qz
