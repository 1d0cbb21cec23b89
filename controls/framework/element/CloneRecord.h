#pragma once
// CCloneRecord: marks an element loaded as a copy of another element (the clone
// root). It holds the clone root, an alias map (aliases of the elements registered
// below the root, by key) and a text. Reference counted, interlocked.
//
// The record names elements by their 64-bit identifiers, never by address, so an
// element that goes away leaves no dangling entry.
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/strings/OwnedString.h"

namespace qz {

class CElement;

class CCloneRecord {
 public:
  // One reference, for the clone root.
  CCloneRecord(CElement& root, const char16_t* text);
  CCloneRecord(const CCloneRecord&) = delete;
  CCloneRecord& operator=(const CCloneRecord&) = delete;

  // --- Operations, in order ---
  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  int32_t Release();
  // 2 for the clone root, 3 for any other element.
  int32_t GetCloneState(const CElement& element) const;
  // The record's entry for its clone root (the record itself); null for other elements.
  CCloneRecord* GetEntryFor(const CElement& element);
  // The alias the map holds for the element; null when none.
  const char* GetAliasFor(const CElement& element) const;
  const char16_t* GetText() const { return m_sText.Get(); }

  // Enters the element in the alias map under the key (a later entry replaces it).
  void EnterAlias(const char* key, const CElement& element);
  bool IsRoot(const CElement& element) const;

 private:
  ~CCloneRecord() = default;

  std::atomic<int32_t> m_nRefCount{1};
  uint64_t m_nRootId;
  COwnedString m_sText;
  std::unordered_map<std::string, uint64_t> m_mapAliases;
};

}  // namespace qz
