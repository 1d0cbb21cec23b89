/*
 * Finds the containers bearing an alias through a hash table with linear probing, and computes
 * aliases and hashes from names. Add and Remove keep the table, Probe finds the slot for both of
 * them and for lookups, and EraseSlot closes the gap a removed alias leaves. Elements sharing an
 * alias share one slot, and the placeholder alias stays outside the table. Removing a numbered
 * alias also lowers the number hint of its prefix.
 */
#include "controls/framework/element/PageAliases.h"

#include <algorithm>
#include <functional>

#include "controls/framework/element/ContainerElement.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "platform/CodePage1252.h"

namespace qz {
namespace {

// The alias mapping of names: flags 3 of the locale mapping.
constexpr uint32_t kAliasMappingFlags = 3;
constexpr uint32_t kDjb2Seed = 5381;

// "PREFIX_n" with n a decimal number from 1: the prefix and n; false otherwise.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Splits at the last underscore: "EDIT_12" gives "EDIT" and 12, "A_1_2" gives "A_1" and 2.
// "EDIT_", "EDIT_0" and "EDIT_012" are refused, so prefix, underscore and number always spell the
// alias again. The outputs are written only on success.
bool SplitNumberedAlias(const std::string& alias, std::string& prefix, int32_t& number) {
  const size_t underscore = alias.rfind('_');
  if (underscore == std::string::npos || underscore + 1 >= alias.size()) return false;
  int64_t value = 0;
  for (size_t i = underscore + 1; i < alias.size(); ++i) {
    if (alias[i] < '0' || alias[i] > '9') return false;
    value = value * 10 + (alias[i] - '0');
    // Checked at each digit, so a long run of digits cannot overflow the 64-bit value.
    if (value > INT32_MAX) return false;
  }
  if (value < 1 || alias[underscore + 1] == '0') return false;
  prefix.assign(alias, 0, underscore);
  number = static_cast<int32_t>(value);
  return true;
}

constexpr size_t kAliasTableMinSlots = 16;

bool IsPlaceholderAlias(const char* alias) { return alias[0] == '*' && alias[1] == 0; }

// Never 0, which marks a free slot.
size_t HashAlias(std::string_view alias) {
  const size_t hash = std::hash<std::string_view>{}(alias);
  return hash ? hash : 1;
}

}  // namespace

CPageAliasIndex::~CPageAliasIndex() {
  ForEachElement([](CContainerElement* element, const CPageAliasIndex* index) { element->ForgetAliasIndex(index); });
}

// The function called must not add to or remove from this index: that would move the slots and
// lists being walked.
void CPageAliasIndex::ForEachElement(void (*fn)(CContainerElement*, const CPageAliasIndex*)) const {
  auto visit = [&](const CEntry& entry) {
    if (entry.pFirst) fn(entry.pFirst, this);
    for (CContainerElement* element : entry.tabMore) fn(element, this);
  };
  visit(m_oPlaceholders);
  for (size_t i = 0; i < m_tabSlots.size(); ++i) {
    if (m_tabHashes[i]) visit(m_tabSlots[i].oEntry);
  }
}

// Needs a table that is not empty and has a free slot, or the loop would not end; Add keeps a
// quarter free. With 16 slots, a hash of 31 starts at slot 15 and goes on at slot 0.
size_t CPageAliasIndex::Probe(std::string_view alias, size_t hash) const {
  const size_t mask = m_tabHashes.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const size_t slotHash = m_tabHashes[i];
    if (!slotHash || (slotHash == hash && m_tabSlots[i].sAlias == alias)) return i;
  }
}

// Rounds up to a power of two, from 16 slots, and never shrinks. The stored hashes are used again,
// but every slot may move, so positions and entry pointers taken before are stale.
void CPageAliasIndex::Grow(size_t capacity) {
  size_t size = kAliasTableMinSlots;
  while (size < capacity) size *= 2;
  if (size <= m_tabSlots.size()) return;
  std::vector<size_t> oldHashes(size, 0);
  std::vector<CSlot> oldSlots(size);
  oldHashes.swap(m_tabHashes);
  oldSlots.swap(m_tabSlots);
  for (size_t i = 0; i < oldSlots.size(); ++i) {
    if (!oldHashes[i]) continue;
    const size_t at = Probe(oldSlots[i].sAlias, oldHashes[i]);
    m_tabHashes[at] = oldHashes[i];
    m_tabSlots[at] = std::move(oldSlots[i]);
  }
}

void CPageAliasIndex::Reserve(size_t count) {
  // Leaves the count within three quarters of the slots: 100 aliases ask for 134 and get 256.
  if (count > 0) Grow(count + count / 3 + 1);
}

void CPageAliasIndex::CatchUp(CElement* root) {
  if (!m_bBehind) return;
  // Cleared before the walk, so a CatchUp reached from within it returns at once.
  m_bBehind = false;
  EnterAliasesInIndex(root, this);
}

void CPageAliasIndex::EraseSlot(size_t i) {
  const size_t mask = m_tabHashes.size() - 1;
  m_tabHashes[i] = 0;
  m_tabSlots[i] = CSlot();
  --m_nUsedSlots;
  // Each following slot of the run moves into the hole when its home position does
  // not lie between the hole and itself.
  for (size_t j = (i + 1) & mask; m_tabHashes[j]; j = (j + 1) & mask) {
    const size_t home = m_tabHashes[j] & mask;
    // With the hole at 3, a slot at 5 stays if its home is 4 and moves if its home is 3. The
    // second form covers a run that wraps: with the hole at 14 of 16 and a slot at 1, homes 15, 0
    // and 1 stay.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    m_tabHashes[i] = m_tabHashes[j];
    m_tabSlots[i] = std::move(m_tabSlots[j]);
    m_tabHashes[j] = 0;
    m_tabSlots[j] = CSlot();
    i = j;
  }
}

const CPageAliasIndex::CEntry* CPageAliasIndex::FindEntry(const char* alias) const {
  if (!alias || !*alias) return nullptr;
  // The placeholders' entry is returned even when it holds no element.
  if (IsPlaceholderAlias(alias)) return &m_oPlaceholders;
  if (m_tabSlots.empty()) return nullptr;
  const std::string_view key(alias);
  const size_t at = Probe(key, HashAlias(key));
  return m_tabHashes[at] ? &m_tabSlots[at].oEntry : nullptr;
}

void CPageAliasIndex::Add(CContainerElement* element, const char* alias) {
  if (!element || !alias || !*alias) return;
  CEntry* entry = &m_oPlaceholders;
  if (!IsPlaceholderAlias(alias)) {
    // Grown before probing, since growing moves the slots. Of 16 slots 12 may be used; the 13th
    // alias doubles them. An empty table asks for 0 and gets the minimum.
    if ((m_nUsedSlots + 1) * 4 > m_tabSlots.size() * 3) Grow(m_tabSlots.size() * 2);
    const std::string_view key(alias);
    const size_t hash = HashAlias(key);
    const size_t at = Probe(key, hash);
    if (!m_tabHashes[at]) {
      m_tabHashes[at] = hash;
      m_tabSlots[at].sAlias.assign(key);
      ++m_nUsedSlots;
    }
    entry = &m_tabSlots[at].oEntry;
  }
  if (!entry->pFirst) {
    entry->pFirst = element;
  } else {
    // No check for an element already entered: each Add needs its own Remove.
    entry->tabMore.push_back(element);
  }
  ++m_nEntries;
}

// The alias must be the one the element was entered under; a pair not found changes nothing.
void CPageAliasIndex::Remove(CContainerElement* element, const char* alias) {
  if (!element || !alias || !*alias) return;
  const bool placeholder = IsPlaceholderAlias(alias);
  size_t at = 0;
  if (!placeholder) {
    if (m_tabSlots.empty()) return;
    const std::string_view key(alias);
    at = Probe(key, HashAlias(key));
    if (!m_tabHashes[at]) return;
  }
  CEntry& entry = placeholder ? m_oPlaceholders : m_tabSlots[at].oEntry;
  if (entry.pFirst == element) {
    entry.pFirst = nullptr;
    if (!entry.tabMore.empty()) {
      // The last of the others takes the first place, so the order of entry is not kept: A, B, C
      // without A becomes C, B.
      entry.pFirst = entry.tabMore.back();
      entry.tabMore.pop_back();
    }
  } else {
    auto more = std::find(entry.tabMore.begin(), entry.tabMore.end(), element);
    if (more == entry.tabMore.end()) return;
    entry.tabMore.erase(more);
  }
  --m_nEntries;
  if (placeholder || !entry.IsEmpty()) return;
  // A numbered alias that leaves may be the smallest free number of its prefix.
  std::string prefix;
  int32_t number = 0;
  if (SplitNumberedAlias(m_tabSlots[at].sAlias, prefix, number)) {
    auto hint = m_mapNumberHints.find(prefix);
    // With a hint of 5, "EDIT_3" leaving lowers it to 3. A prefix without a hint already starts at
    // 1.
    if (hint != m_mapNumberHints.end() && number < hint->second) hint->second = number;
  }
  // Comes last: it clears the alias read above and may put another alias in this slot.
  EraseSlot(at);
}

int32_t CPageAliasIndex::GetNumberHint(const std::string& prefix) const {
  auto found = m_mapNumberHints.find(prefix);
  return found == m_mapNumberHints.end() ? 1 : found->second;
}

void CPageAliasIndex::SetNumberHint(const std::string& prefix, int32_t number) { m_mapNumberHints[prefix] = number; }

// If the mapping leaves the text unchanged, "2nd row-3" gives "nd_row3": whatever precedes the
// first letter is dropped, spaces become underscores and other characters vanish.
std::string CleanAliasFromName(const char16_t* name) {
  std::string alias;
  if (!name || !*name) return alias;
  CRefString mapped(name);
  static_cast<void>(MapTextInPlace(mapped, kAliasMappingFlags));
  std::string narrow;
  narrow.reserve(static_cast<size_t>(mapped.GetLength()));
  for (const char16_t* c = mapped.GetText(); *c; ++c) {
    unsigned char byte = 0;
    if (!platform::Utf16ToCp1252Byte(*c, &byte)) return alias;  // outside code page 1252
    narrow.push_back(static_cast<char>(byte));
  }
  bool started = false;
  for (char c : narrow) {
    const auto u = static_cast<unsigned char>(c);
    if (!started) {
      if (!IsAsciiLetter(u)) continue;
      started = true;
    }
    if (IsAsciiLetter(u) || IsAsciiDigit(u) || c == '_') {
      alias.push_back(c);
    } else if (IsAsciiSpace(u)) {
      alias.push_back('_');
    }
  }
  return alias;
}

int32_t HashAliasName(const char16_t* name) {
  uint32_t hash = kDjb2Seed;
  // Unsigned arithmetic wraps at 32 bits, so the result may be negative once cast. "a" gives 5381
  // x 33 + 97 = 177670; a null or empty name gives the seed.
  for (const char16_t* c = name; c && *c; ++c) hash = hash * 33 + *c;
  return static_cast<int32_t>(hash);
}

}  // namespace qz
