#pragma once
// Lookup caches of memory content for the linked reading of a tree-view table. Memory
// content has no data context to filter, so the children of a parent value are found
// in a cache: for a content and two item names (the link item and the order item)
// every element is read once, its two values kept with it, and the entries sorted by
// link value, then order value, then enumeration index. A key is then found by
// bisection and its matches walked in order.
//
// Caches live in the row source's manager until Clear (after each fill and at the
// row source's end); an entry is not rebuilt when its content changes meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

class CRowSourceBase;
class CXError;
class IHostContent;
class IHostContentElement;
class ITreeLinkDescription;

// One element of a cache.
struct CLookupCacheItem {
  int64_t m_nIndex = 0;  // the element's place in the enumeration
  CValue m_vItem1;       // link value
  CValue m_vItem2;       // order value
  IHostContentElement* m_pElement = nullptr;  // one reference
};

class CLookupCache {
 public:
  CLookupCache(CRowSourceBase* source, ITreeLinkDescription* link) : m_pSource(source), m_pLink(link) {}
  ~CLookupCache();
  CLookupCache(const CLookupCache&) = delete;
  CLookupCache& operator=(const CLookupCache&) = delete;

  // Reads every element of the content (item2 may be empty: no order value) and
  // sorts them; false with the reason in `error` when the content or an element
  // cannot be read.
  [[nodiscard]] bool Build(const char16_t* content, const char16_t* item1, const char16_t* item2, CXError* error);
  // The key searched for, converted to the type of the link values.
  void SetKey(const CValue& value);
  // Puts the current match on the first item whose link value equals the key;
  // false (no current match) when none does.
  bool FindFirst();
  bool Matches(int64_t index) const;
  // The element of the current match (borrowed), null when none.
  IHostContentElement* Current() const;
  // The next match after the current one (it becomes current); null at the end.
  IHostContentElement* Next();
  // An item of the current match's element; false when there is none or the item
  // cannot be read.
  bool ReadItemOfCurrent(CValue& value, const char16_t* item, CXError* error);
  // The content (one reference for the caller), null when it cannot be found.
  IHostContent* ResolveContent(CXError* error);

  // True when the names are this cache's (compared without case).
  bool IsFor(const char16_t* content, const char16_t* item1, const char16_t* item2) const;
  const std::u16string& GetContentName() const { return m_sContent; }
  size_t Size() const { return m_aItems.size(); }
  const CLookupCacheItem& Item(size_t i) const { return *m_aItems[i]; }
  int64_t GetIndex() const { return m_nIndex; }
  const CValue& GetKey() const { return m_vKey; }
  void Restore(int64_t index, const CValue& key) {
    m_nIndex = index;
    m_vKey = key;
  }

 private:
  CRowSourceBase* m_pSource;
  ITreeLinkDescription* m_pLink;
  std::u16string m_sContent;
  std::u16string m_sItem1;
  std::u16string m_sItem2;
  std::vector<std::unique_ptr<CLookupCacheItem>> m_aItems;
  int64_t m_nIndex = -1;
  CValue m_vKey;
};

// The state of a cache saved with a tree level, given back when the level is left.
struct CLookupCacheCursor {
  CLookupCache* m_pEntry = nullptr;
  int64_t m_nIndex = -1;
  CValue m_vKey;
};

class CLookupCacheManager {
 public:
  CLookupCacheManager() = default;
  ~CLookupCacheManager() { Clear(); }
  CLookupCacheManager(const CLookupCacheManager&) = delete;
  CLookupCacheManager& operator=(const CLookupCacheManager&) = delete;

  void Attach(ITreeLinkDescription* link, CRowSourceBase* source) {
    m_pLink = link;
    m_pSource = source;
  }
  void Clear();
  // The entry of the names becomes current, searching the empty text.
  [[nodiscard]] bool Select(const char16_t* content, const char16_t* item1, const char16_t* item2, CXError* error);
  // The entry of the names becomes current, searching the key.
  [[nodiscard]] bool SelectWithKey(const char16_t* content, const char16_t* item1, const CValue& key,
                                   const char16_t* item2, CXError* error);
  CLookupCache* FindOrCreate(const char16_t* content, const char16_t* item1, const char16_t* item2, CXError* error);
  // The first (next) element of the current entry whose link value is the key (one
  // reference for the caller); null at the end.
  IHostContentElement* FirstMatch();
  IHostContentElement* NextMatch();
  // The current entry's state (null without current entry).
  std::unique_ptr<CLookupCacheCursor> NewCursor() const;
  // Gives the cursor's entry back its state and makes it current.
  void RestoreCursor(const CLookupCacheCursor& cursor);
  CLookupCache* GetCurrent() const { return m_pCurrent; }
  size_t EntryCount() const { return m_aEntries.size(); }

 private:
  ITreeLinkDescription* m_pLink = nullptr;
  CRowSourceBase* m_pSource = nullptr;
  std::vector<std::unique_ptr<CLookupCache>> m_aEntries;
  CLookupCache* m_pCurrent = nullptr;
};

}  // namespace qz
