#pragma once
// CAliasCache: the page's elements by 8-bit alias, each held with one reference until
// it leaves the cache. Every lookup of an element by name goes through it, so it keeps
// its entries in one dense array and finds them through a compact open-addressing
// index of (hash tag, entry number) words that stays in the first-level cache.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qz {

class CElement;

class CAliasCache {
 public:
  CAliasCache() = default;
  CAliasCache(const CAliasCache&) = delete;
  CAliasCache& operator=(const CAliasCache&) = delete;
  ~CAliasCache() { ReleaseAll(); }

  // The element under the key (no reference taken), null when none.
  inline CElement* Lookup(const char* key) const;
  // Takes a reference on the element; an element already under the key is released
  // and replaced.
  void Add(const char* key, CElement* element);
  // Removes (and releases) every entry whose element the predicate names. The removed
  // entries are listed before the cache changes, so that a failure to list them leaves
  // the cache and every reference as they were; what follows allocates nothing.
  template <typename Fn>
  void RemoveIf(Fn&& fn) {
    std::vector<size_t> gone;
    for (size_t i = 0; i < m_tabEntries.size(); ++i) {
      if (fn(m_tabEntries[i].pElement)) gone.push_back(i);
    }
    if (gone.empty()) return;
    std::vector<CElement*> released;
    released.reserve(gone.size());
    size_t kept = 0;
    size_t next = 0;
    for (size_t i = 0; i < m_tabEntries.size(); ++i) {
      if (next < gone.size() && gone[next] == i) {
        released.push_back(m_tabEntries[i].pElement);
        ++next;
      } else {
        if (kept != i) m_tabEntries[kept] = std::move(m_tabEntries[i]);
        ++kept;
      }
    }
    m_tabEntries.erase(m_tabEntries.begin() + static_cast<ptrdiff_t>(kept), m_tabEntries.end());
    RebuildIndex(m_tabIndex.size());  // the same size: no allocation
    for (CElement* element : released) ReleaseElement(element);
  }
  void ReleaseAll();
  size_t Count() const { return m_tabEntries.size(); }

  static inline uint64_t HashKey(const char* key, size_t length);

 private:
  struct CEntry {
    uint64_t nHash;
    CElement* pElement;
    std::string sKey;
  };
  // The entry number of the key, -1 when absent.
  inline ptrdiff_t FindEntry(const char* key, size_t length, uint64_t hash) const;
  void RebuildIndex(size_t size);
  void IndexEntry(size_t entry);
  static void ReleaseElement(CElement* element);

  std::vector<CEntry> m_tabEntries;
  // A power of two in size, at most half full: 0 free, else the hash's upper half and
  // the entry number plus one.
  std::vector<uint64_t> m_tabIndex;
};

namespace alias_cache_detail {
inline constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;
inline uint64_t MixWord(uint64_t value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  return value;
}

inline uint64_t Load64(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}
inline uint64_t Load32(const char* at) {
  uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

// The last 1 to 8 bytes of a key of `length` bytes (length >= 1) in one word, read
// with loads that stay inside the key: a key is read without a loop over its bytes.
inline uint64_t TailWord(const char* key, size_t length, size_t at) {
  const size_t rest = length - at;  // 1 to 8
  if (length >= 8) return Load64(key + length - 8);  // overlaps the words before: fine for a hash and a compare
  if (rest >= 4) return Load32(key + at) | (Load32(key + at + rest - 4) << 32);
  return static_cast<unsigned char>(key[at]) | (uint64_t{static_cast<unsigned char>(key[at + rest / 2])} << 8) |
         (uint64_t{static_cast<unsigned char>(key[at + rest - 1])} << 16);
}

// Aliases are short: whole words compared inline beat a call of memcmp.
inline bool SameBytes(const char* a, const char* b, size_t length) {
  if (length == 0) return true;
  size_t at = 0;
  for (; at + 8 < length; at += 8) {
    if (Load64(a + at) != Load64(b + at)) return false;
  }
  return TailWord(a, length, at) == TailWord(b, length, at);
}
}  // namespace alias_cache_detail

inline uint64_t CAliasCache::HashKey(const char* key, size_t length) {
  using namespace alias_cache_detail;
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  if (length == 0) return MixWord(hash);
  size_t at = 0;
  for (; at + 8 < length; at += 8) hash = (hash ^ MixWord(Load64(key + at))) * 0x9E3779B97F4A7C15ull;
  return MixWord(hash ^ TailWord(key, length, at));
}

inline ptrdiff_t CAliasCache::FindEntry(const char* key, size_t length, uint64_t hash) const {
  if (m_tabIndex.empty()) return -1;
  const size_t mask = m_tabIndex.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t word = m_tabIndex[i];
    if (!word) return -1;
    if ((word & alias_cache_detail::kTagMask) != (hash & alias_cache_detail::kTagMask)) continue;
    const size_t entry = static_cast<size_t>(word & ~alias_cache_detail::kTagMask) - 1;
    const CEntry& candidate = m_tabEntries[entry];
    if (candidate.nHash == hash && candidate.sKey.size() == length && alias_cache_detail::SameBytes(candidate.sKey.data(), key, length)) {
      return static_cast<ptrdiff_t>(entry);
    }
  }
}

inline CElement* CAliasCache::Lookup(const char* key) const {
  if (!key || m_tabEntries.empty()) return nullptr;
  const size_t length = std::strlen(key);
  const ptrdiff_t entry = FindEntry(key, length, HashKey(key, length));
  return entry < 0 ? nullptr : m_tabEntries[static_cast<size_t>(entry)].pElement;
}

}  // namespace qz
