/*
 * Implements an ordered set of element pointers: a vector of slots in joining order, with a hash
 * index from pointer to slot beside it. Added elements wait unchecked at the end until a reading
 * call settles them, and removed ones leave null slots until Compact closes them up. Positions are
 * looked up only after settling, in the index or, when memory for it ran out, by a linear search.
 * Const calls settle and squeeze too, so readers on several threads need a common lock.
 */
#include "engine/page/ElementList.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "controls/framework/element/Element.h"

namespace qz {

namespace {
constexpr size_t kFirstKeySlots = 16;
constexpr size_t kNotListed = SIZE_MAX;
}  // namespace

// Element addresses share their low zero bits, and the mask keeps only low bits: the shifts and
// the multiplication bring the higher bits into play.
size_t CElementList::Home(const CElement* element) const {
  uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element));
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  return static_cast<size_t>(value) & (m_tabKeys.size() - 1);
}

size_t CElementList::Probe(const CElement* element) const {
  const size_t mask = m_tabKeys.size() - 1;
  size_t slot = Home(element);
  while (m_tabKeys[slot].pElement && m_tabKeys[slot].pElement != element) slot = (slot + 1) & mask;
  return slot;
}

bool CElementList::RemakeIndex(size_t count) const {
  // Nine elements need 18 keys, so 16 doubles to 32; a power of two lets Home use a mask.
  size_t size = kFirstKeySlots;
  while (size < count * 2) size *= 2;
  std::vector<CKey> keys;
  try {
    keys.assign(size, CKey{nullptr, 0});
  } catch (const std::bad_alloc&) {
    std::vector<CKey>().swap(m_tabKeys);
    return false;
  }
  keys.swap(m_tabKeys);
  // Only settled slots enter here; SettleAdded enters the rest as it checks them.
  for (size_t i = 0; i < m_nChecked; ++i) {
    CElement* element = m_tabSlots[i];
    if (!element) continue;
    m_tabKeys[Probe(element)] = CKey{element, i};
  }
  return true;
}

void CElementList::SettleAdded() const {
  const size_t count = m_tabSlots.size() - m_nHoles;  // the listed ones and the added ones
  const bool indexed = (!m_tabKeys.empty() && count * 2 <= m_tabKeys.size()) || RemakeIndex(count);
  size_t kept = m_nChecked;
  // kept never passes i, so the survivors can be moved forward in place.
  for (size_t i = m_nChecked; i < m_tabSlots.size(); ++i) {
    CElement* element = m_tabSlots[i];
    if (indexed) {
      const size_t slot = Probe(element);
      if (m_tabKeys[slot].pElement) continue;  // listed before: it stays where it is
      m_tabKeys[slot] = CKey{element, kept};
    } else if (std::find(m_tabSlots.begin(), m_tabSlots.begin() + static_cast<ptrdiff_t>(kept), element) !=
               m_tabSlots.begin() + static_cast<ptrdiff_t>(kept)) {
      continue;
    }
    m_tabSlots[kept++] = element;
  }
  m_tabSlots.erase(m_tabSlots.begin() + static_cast<ptrdiff_t>(kept), m_tabSlots.end());
  m_nChecked = kept;
}

size_t CElementList::PositionOf(const CElement* element) const {
  if (!m_tabKeys.empty()) {
    const CKey& key = m_tabKeys[Probe(element)];
    return key.pElement ? key.nPosition : kNotListed;
  }
  const auto found = std::find(m_tabSlots.begin(), m_tabSlots.end(), element);
  return found == m_tabSlots.end() ? kNotListed : static_cast<size_t>(found - m_tabSlots.begin());
}

void CElementList::EraseSlot(size_t slot) {
  const size_t mask = m_tabKeys.size() - 1;
  size_t hole = slot;
  for (size_t next = (hole + 1) & mask; m_tabKeys[next].pElement; next = (next + 1) & mask) {
    // A key stays unless the hole lies between its home slot and where it is.
    const size_t home = Home(m_tabKeys[next].pElement);
    // With a hole at 3 and a key at 5, home 4 stays and home 3 moves back. Past the end of the
    // table, with a hole at 15 and a key at 1, home 0 stays and home 15 moves.
    const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (stays) continue;
    m_tabKeys[hole] = m_tabKeys[next];
    hole = next;
  }
  m_tabKeys[hole].pElement = nullptr;
}

CElement* CElementList::operator[](size_t i) const {
  Settle();
  // i counts elements, so it matches a slot only when there are no holes.
  if (m_nHoles) Compact();
  return m_tabSlots[i];
}

CElementList::operator std::vector<CElement*>() const {
  std::vector<CElement*> copy;
  copy.reserve(size());
  for (CElement* element : *this) copy.push_back(element);
  return copy;
}

void CElementList::push_back(CElement* element) {
  // Null marks a hole and so cannot be listed.
  if (!element) return;
  m_tabSlots.push_back(element);
  m_bTypedValid = false;
}

bool CElementList::contains(CElement* element) const {
  if (!element) return false;
  Settle();
  return PositionOf(element) != kNotListed;
}

bool CElementList::erase(CElement* element) {
  if (!element) return false;
  Settle();
  size_t position = kNotListed;
  if (!m_tabKeys.empty()) {
    const size_t slot = Probe(element);
    if (!m_tabKeys[slot].pElement) return false;
    position = m_tabKeys[slot].nPosition;
    EraseSlot(slot);
  } else {
    position = PositionOf(element);
    if (position == kNotListed) return false;
  }
  // Nulling instead of erasing keeps the positions in the index right for the elements behind.
  m_tabSlots[position] = nullptr;
  ++m_nHoles;
  m_bTypedValid = false;
  // Squeezed once the holes outnumber the listed elements: each squeeze costs what
  // the removals since the last one did.
  if (m_nHoles > size()) Compact();
  return true;
}

void CElementList::clear() {
  m_tabSlots.clear();
  m_tabKeys.clear();
  m_nChecked = 0;
  m_nHoles = 0;
  m_bTypedValid = false;
}

// For settled lists only: it marks all that remain as checked.
void CElementList::Compact() const {
  size_t kept = 0;
  for (CElement* element : m_tabSlots) {
    if (!element) continue;
    if (!m_tabKeys.empty()) m_tabKeys[Probe(element)].nPosition = kept;
    m_tabSlots[kept++] = element;
  }
  m_tabSlots.resize(kept);
  m_nChecked = kept;
  m_nHoles = 0;
}

const std::vector<CElement*>& CElementList::OfType(int32_t type) const {
  if (!m_bTypedValid || m_nTyped != type) {
    // Cleared first, so that a rebuild that fails halfway is not taken as valid. One type is held
    // at a time; asking for another overwrites the answer given before.
    m_bTypedValid = false;
    m_tabTyped.clear();
    for (CElement* element : *this) {
      if (element->GetTypeCode() == type) m_tabTyped.push_back(element);
    }
    m_nTyped = type;
    m_bTypedValid = true;
  }
  return m_tabTyped;
}

}  // namespace qz
