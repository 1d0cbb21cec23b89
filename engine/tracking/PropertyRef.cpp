#include "engine/tracking/PropertyRef.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <utility>
#include <unordered_map>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"

namespace qz {

namespace {

int32_t LowWord(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu); }
int32_t HighWord(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value) >> 32); }
int64_t JoinWords(int32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
}

}  // namespace

CPropertyRef CPropertyRef::FromChange(const CPropertyChange& change) {
  return {change.nProperty, change.anWords[0], JoinWords(change.anWords[1], change.anWords[2]),
          JoinWords(change.anWords[3], change.anWords[4])};
}

CPropertyChange CPropertyRef::ToChange() const {
  return CPropertyChange{m_nProperty, {m_nForm, LowWord(m_llIndex1), HighWord(m_llIndex1), LowWord(m_llIndex2),
                                       HighWord(m_llIndex2)}};
}

// ---- access list ----------------------------------------------------------------------------------

namespace {

constexpr int32_t kFirstBitProperty = -1;
constexpr int32_t kLastBitProperty = 136;

}  // namespace

size_t CAccessList::HashElement(const CElement* element) {
  uint64_t value = reinterpret_cast<uintptr_t>(element);
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  return static_cast<size_t>(value);
}

size_t CAccessList::FindSlot(const CElement* element) const {
  const size_t mask = m_tabSlots.size() - 1;
  size_t i = HashElement(element) & mask;
  while (m_tabSlots[i].pElement && m_tabSlots[i].pElement != element) i = (i + 1) & mask;
  return i;
}

void CAccessList::RebuildSlots(size_t size) {
  while ((m_nElements + 1) * 2 > size) size *= 2;
  std::vector<CElementSlot> old(size, CElementSlot{nullptr, {0, 0, 0}});
  old.swap(m_tabSlots);
  for (const CElementSlot& slot : old) {
    if (slot.pElement) m_tabSlots[FindSlot(slot.pElement)] = slot;
  }
}

bool CAccessList::Add(CElement* element, int32_t property) {
  if (!element) return false;
  // The room of the entry first: once the element is keyed, nothing fails before its
  // entry and reference are in.
  if (m_tabEntries.size() == m_tabEntries.capacity())
    m_tabEntries.reserve(std::max<size_t>(16, 2 * m_tabEntries.size()));
  if (property < kFirstBitProperty || property > kLastBitProperty) {
    for (const COddKey& key : m_tabOddKeys) {
      if (key.pElement == element && key.nProperty == property) return false;
    }
    m_tabOddKeys.push_back({element, property});
  } else {
    if ((m_nElements + 1) * 2 > m_tabSlots.size()) RebuildSlots(m_tabSlots.empty() ? 64 : m_tabSlots.size() * 2);
    CElementSlot& slot = m_tabSlots[FindSlot(element)];
    if (!slot.pElement) {
      slot.pElement = element;
      ++m_nElements;
    }
    const auto bit = static_cast<uint32_t>(property - kFirstBitProperty);
    uint64_t& word = slot.anBits[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if (word & mask) return false;
    word |= mask;
  }
  m_tabEntries.push_back(CEntry{element, property});
  element->AddRef();
  return true;
}

bool CAccessList::Contains(CElement* element, int32_t property) const {
  if (!element) return false;
  if (property < kFirstBitProperty || property > kLastBitProperty) {
    for (const COddKey& key : m_tabOddKeys) {
      if (key.pElement == element && key.nProperty == property) return true;
    }
    return false;
  }
  if (m_tabSlots.empty()) return false;
  const CElementSlot& slot = m_tabSlots[FindSlot(element)];
  const auto bit = static_cast<uint32_t>(property - kFirstBitProperty);
  return slot.pElement && (slot.anBits[bit / 64] >> (bit % 64)) & 1u;
}

void CAccessList::Clear() {
  // Taken out first: an element told of the end of its access may record again.
  std::vector<CEntry> entries;
  entries.swap(m_tabEntries);
  // The slots stay for the next request, emptied in place, unless a large request grew
  // them.
  constexpr size_t kKeptSlots = 256;
  constexpr size_t kFewElements = 8;
  if (m_tabSlots.size() > kKeptSlots) {
    std::vector<CElementSlot>().swap(m_tabSlots);
  } else if (m_nElements <= kFewElements) {
    // A few elements: their slots are found first, then emptied (emptying one while
    // looking for the others would cut their probe chains).
    std::array<size_t, kFewElements> used{};
    size_t count = 0;
    for (const CEntry& entry : entries) {
      if (count == m_nElements) break;
      if (entry.nProperty < kFirstBitProperty || entry.nProperty > kLastBitProperty) continue;
      const size_t slot = FindSlot(entry.pElement);
      if (std::find(used.begin(), used.begin() + count, slot) == used.begin() + count) used[count++] = slot;
    }
    for (size_t i = 0; i < count; ++i) m_tabSlots[used[i]] = CElementSlot{nullptr, {0, 0, 0}};
  } else {
    std::fill(m_tabSlots.begin(), m_tabSlots.end(), CElementSlot{nullptr, {0, 0, 0}});
  }
  m_nElements = 0;
  m_tabOddKeys.clear();
  for (const CEntry& entry : entries) {
    entry.pElement->OnAccessEnd(entry.nProperty);
    entry.pElement->Release();
  }
  // So do the entries' room, unless something was recorded meanwhile.
  constexpr size_t kKeptEntries = 1024;
  if (m_tabEntries.capacity() == 0 && entries.capacity() <= kKeptEntries) {
    entries.clear();
    m_tabEntries.swap(entries);
  }
}

namespace {

struct CKeyed {
  uint64_t nId;
  CAccessList::CEntry oEntry;
};

// Sorts the pairs on (identifier, property), keeping the recording order of equal
// keys. The list is answered once per request and can hold every control of a large
// page: a sort by comparisons costs more per pair as the page grows, so the keys are
// packed into one word (identifier and property, each less its smallest value) and
// sorted by digits, a pass over the pairs per 11 bits that vary. Pairs whose keys do
// not fit one word (identifiers far apart, from a damaged saved state) fall back to
// a stable sort by comparisons.
void SortKeyed(std::vector<CKeyed>& keyed) {
  const auto less = [](const CKeyed& a, const CKeyed& b) {
    if (a.nId != b.nId) return a.nId < b.nId;
    return a.oEntry.nProperty < b.oEntry.nProperty;
  };
  if (std::is_sorted(keyed.begin(), keyed.end(), less)) return;
  if (keyed.size() < 64) {
    std::stable_sort(keyed.begin(), keyed.end(), less);
    return;
  }
  uint64_t minId = UINT64_MAX, maxId = 0;
  int32_t minProperty = INT32_MAX, maxProperty = INT32_MIN;
  for (const CKeyed& item : keyed) {
    minId = std::min(minId, item.nId);
    maxId = std::max(maxId, item.nId);
    minProperty = std::min(minProperty, item.oEntry.nProperty);
    maxProperty = std::max(maxProperty, item.oEntry.nProperty);
  }
  const auto propertyBits =
      static_cast<int>(std::bit_width(static_cast<uint64_t>(int64_t{maxProperty} - int64_t{minProperty})));
  const auto idBits = static_cast<int>(std::bit_width(maxId - minId));
  if (propertyBits + idBits > 64) {
    std::stable_sort(keyed.begin(), keyed.end(), less);
    return;
  }
  struct CRadix {
    uint64_t nKey;
    uint32_t nIndex;
  };
  const size_t count = keyed.size();
  std::vector<CRadix> items(count);
  std::vector<CRadix> spare(count);
  for (size_t i = 0; i < count; ++i) {
    const auto property = static_cast<uint64_t>(int64_t{keyed[i].oEntry.nProperty} - int64_t{minProperty});
    const uint64_t id = keyed[i].nId - minId;
    items[i] = CRadix{propertyBits == 0 ? id : (id << propertyBits) | property, static_cast<uint32_t>(i)};
  }
  constexpr int kDigitBits = 11;
  constexpr size_t kDigits = size_t{1} << kDigitBits;
  std::vector<uint32_t> counts(kDigits);
  for (int shift = 0; shift < propertyBits + idBits; shift += kDigitBits) {
    std::fill(counts.begin(), counts.end(), 0u);
    for (const CRadix& item : items) ++counts[(item.nKey >> shift) & (kDigits - 1)];
    if (counts[(items[0].nKey >> shift) & (kDigits - 1)] == count) continue;  // one digit: in order
    uint32_t start = 0;
    for (uint32_t& slot : counts) start += std::exchange(slot, start);
    for (const CRadix& item : items) spare[counts[(item.nKey >> shift) & (kDigits - 1)]++] = item;
    items.swap(spare);
  }
  std::vector<CKeyed> sorted;
  sorted.reserve(count);
  for (const CRadix& item : items) sorted.push_back(keyed[item.nIndex]);
  keyed.swap(sorted);
}

}  // namespace

std::vector<CAccessList::CEntry> CAccessList::Sorted() const {
  // By element identifier, never by address, so that one request on one page writes
  // the same answer bytes whatever the allocator did. Within an element, by property
  // number (each pair is present once). Identifiers are unique on a sound page, so the
  // pairs sort on the identifier and the property alone; elements that share an
  // identifier (a damaged saved state) are found next to each other afterwards and
  // then kept apart in the order of their first recording.
  // A request that recorded one pair (the usual post) is in order as it stands.
  if (m_tabEntries.size() <= 1) return m_tabEntries;
  std::vector<CKeyed> keyed;
  keyed.reserve(m_tabEntries.size());
  for (const CEntry& entry : m_tabEntries) keyed.push_back(CKeyed{entry.pElement->GetUniqueId(), entry});
  SortKeyed(keyed);
  bool shared = false;
  for (size_t i = 1; i < keyed.size() && !shared; ++i) {
    shared = keyed[i].nId == keyed[i - 1].nId && keyed[i].oEntry.pElement != keyed[i - 1].oEntry.pElement;
  }
  std::vector<CEntry> sorted;
  sorted.reserve(keyed.size());
  if (!shared) {
    for (const CKeyed& item : keyed) sorted.push_back(item.oEntry);
    return sorted;
  }
  struct CKeyedFirst {
    uint64_t nId;
    size_t nFirst;
    CEntry oEntry;
  };
  std::unordered_map<const CElement*, size_t> first;
  first.reserve(m_tabEntries.size());
  std::vector<CKeyedFirst> apart;
  apart.reserve(m_tabEntries.size());
  for (size_t i = 0; i < m_tabEntries.size(); ++i) {
    const CEntry& entry = m_tabEntries[i];
    const size_t recorded = first.emplace(entry.pElement, i).first->second;
    apart.push_back(CKeyedFirst{entry.pElement->GetUniqueId(), recorded, entry});
  }
  std::sort(apart.begin(), apart.end(), [](const CKeyedFirst& a, const CKeyedFirst& b) {
    if (a.nId != b.nId) return a.nId < b.nId;
    if (a.nFirst != b.nFirst) return a.nFirst < b.nFirst;
    return a.oEntry.nProperty < b.oEntry.nProperty;
  });
  for (const CKeyedFirst& item : apart) sorted.push_back(item.oEntry);
  return sorted;
}

void CAccessList::Reserve(size_t count) {
  m_tabEntries.reserve(count);
}

// ---- pending list answer ---------------------------------------------------------------------------

CPendingListAnswer::CPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error)
    : m_pControl(control),
      m_llStart(JoinWords(words[0], words[1])),
      m_nCount(words[2]),
      m_llTotal(JoinWords(words[3], words[4])),
      m_llTotal2(JoinWords(words[5], words[6])),
      m_bEnd(words[7]),
      m_llFirst(JoinWords(words[8], words[9])) {
  if (m_pControl) m_pControl->AddRef();
  if (error && !error->IsCleared()) m_oError = *error;
}

CPendingListAnswer::~CPendingListAnswer() {
  if (m_pControl) m_pControl->Release();
}

bool CPendingListAnswer::SameAs(const CPendingListAnswer& other) const {
  return m_pControl == other.m_pControl && m_llStart == other.m_llStart && m_nCount == other.m_nCount &&
         m_llTotal == other.m_llTotal && m_llTotal2 == other.m_llTotal2 && m_bEnd == other.m_bEnd &&
         m_llFirst == other.m_llFirst && m_oError.GetId() == other.m_oError.GetId();
}

}  // namespace qz
