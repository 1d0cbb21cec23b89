#pragma once
// The page's side of aliases, as the elements use it when they register: the page's
// alias mode and alias counter, its alias map, and the alias index.
//
// The alias index lets a page answer "does an element of this page bear alias A?"
// without searching its whole tree. It holds every container of the page's tree that
// bears an alias (the page included): an element enters it when its alias changes
// (CContainerElement::SetAlias) or when its subtree joins the page (AddChild), and
// leaves it when its alias changes again, when its subtree leaves the page, or when it
// is destroyed. A hit is checked against the tree (the element must still be the page
// or below it), so the index answers exactly what the page's search would answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qz {

class CContainerElement;
class CElement;

class CPageAliasIndex {
 public:
  CPageAliasIndex() = default;
  CPageAliasIndex(const CPageAliasIndex&) = delete;
  CPageAliasIndex& operator=(const CPageAliasIndex&) = delete;
  // Every element still entered forgets this index.
  ~CPageAliasIndex();

  void Add(CContainerElement* element, const char* alias);
  void Remove(CContainerElement* element, const char* alias);
  // Calls fn for each element entered under the alias until it answers true (the
  // caller checks each against the tree); answers that element, null when none.
  template <typename Fn>
  CContainerElement* FindIf(const char* alias, Fn&& fn) const {
    const CEntry* entry = FindEntry(alias);
    if (!entry) return nullptr;
    if (entry->pFirst && fn(entry->pFirst)) return entry->pFirst;
    for (CContainerElement* element : entry->tabMore) {
      if (fn(element)) return element;
    }
    return nullptr;
  }
  // The smallest number from which "prefix_n" may be free: every smaller number is
  // known taken. Numbers become free again when an alias of that form leaves.
  int32_t GetNumberHint(const std::string& prefix) const;
  void SetNumberHint(const std::string& prefix, int32_t number);
  size_t Size() const { return m_nEntries; }
  // Room for that many aliases (a page that knows its element count after loading).
  void Reserve(size_t count);
  // A load wrote aliases straight into the elements it made: the tree holds elements
  // the index has not entered. Whoever consults the index calls CatchUp first, which
  // enters every element of the tree from root down that is not entered yet.
  void MarkBehind() { m_bBehind = true; }
  void CatchUp(CElement* root);

 private:
  // The elements bearing one alias: nearly always one, kept without an allocation.
  struct CEntry {
    CContainerElement* pFirst = nullptr;
    std::vector<CContainerElement*> tabMore;
    bool IsEmpty() const { return !pFirst && tabMore.empty(); }
  };
  // One slot of the open-addressing table: an alias (short aliases stay inside the
  // string, without an allocation) with its elements.
  struct CSlot {
    std::string sAlias;
    CEntry oEntry;
  };
  const CEntry* FindEntry(const char* alias) const;
  // The slot holding the alias, or the free slot where it would go.
  size_t Probe(std::string_view alias, size_t hash) const;
  void Grow(size_t capacity);
  // Empties slot i and moves the slots after it back (linear probing without markers).
  void EraseSlot(size_t i);
  void ForEachElement(void (*fn)(CContainerElement*, const CPageAliasIndex*)) const;

  // Linear probing over a power-of-two number of slots, at most 3/4 used. The aliases'
  // hashes (never 0; 0 marks a free slot) lie apart from the slots, so that a probe
  // reads a compact array and touches a slot only when the hash matches.
  std::vector<size_t> m_tabHashes;
  std::vector<CSlot> m_tabSlots;
  size_t m_nUsedSlots = 0;
  // The placeholder alias "*" an element bears while it registers, kept apart.
  CEntry m_oPlaceholders;
  std::unordered_map<std::string, int32_t> m_mapNumberHints;
  size_t m_nEntries = 0;
  bool m_bBehind = false;
};

// A map alias mode 1 enters elements in: what an internal page registers the names of
// the elements it shows in.
class IAliasMap {
 public:
  // The element registered under the key (its alias before it registered).
  virtual void EnterAlias(const char* key, CElement* element) = 0;

 protected:
  ~IAliasMap() = default;
};

class IPageAliases {
 public:
  // 0: aliases from names; 1: the page's alias map; 2: the clone records' alias maps.
  virtual int32_t GetAliasMode() = 0;
  // The alias counter's value; the counter is then incremented.
  virtual int32_t TakeAliasCounter() = 0;
  // Alias mode 1: enters the element in the page's alias map under the key.
  virtual void EnterInAliasMap(const char* key, CElement* element) = 0;
  // The page's alias index; null: registration searches the page's tree.
  virtual CPageAliasIndex* GetAliasIndex() { return nullptr; }
  // The elements the page has registered under the alias (alias mode 1), in the
  // order of registration; a page that keeps no alias map adds none.
  virtual void CollectRegistered(const char* /*alias*/, std::vector<CElement*>& /*out*/) {}
  // Swaps the page's alias mode and its alias map (null: none) with the ones given;
  // false, with nothing swapped, from a page that keeps no alias map.
  virtual bool SwapAliasRegistration(int32_t& /*mode*/, IAliasMap*& /*map*/) { return false; }

 protected:
  ~IPageAliases() = default;
};

// For its lifetime, the page registers aliases in the mode given and enters them in the
// map given; its own mode and map come back at the end.
class CAliasRegistrationScope {
 public:
  CAliasRegistrationScope(IPageAliases* aliases, int32_t mode, IAliasMap* map)
      : m_pAliases(aliases), m_nMode(mode), m_pMap(map) {
    if (m_pAliases && !m_pAliases->SwapAliasRegistration(m_nMode, m_pMap)) m_pAliases = nullptr;
  }
  ~CAliasRegistrationScope() {
    if (m_pAliases) m_pAliases->SwapAliasRegistration(m_nMode, m_pMap);
  }
  // Whether the page took the mode and the map.
  bool Taken() const { return m_pAliases != nullptr; }
  CAliasRegistrationScope(const CAliasRegistrationScope&) = delete;
  CAliasRegistrationScope& operator=(const CAliasRegistrationScope&) = delete;

 private:
  IPageAliases* m_pAliases;
  int32_t m_nMode;
  IAliasMap* m_pMap;
};

// The alias computed from a name (the algorithm of RegisterNames): the name mapped
// and, when every character exists in code page 1252, cleaned to ASCII letters,
// digits and "_" from its first letter on. Empty when nothing remains or a character
// is outside code page 1252.
std::string CleanAliasFromName(const char16_t* name);
// The 32-bit djb2 hash of a name's UTF-16 units (seed 5381, hash x 33 + unit).
int32_t HashAliasName(const char16_t* name);

}  // namespace qz
