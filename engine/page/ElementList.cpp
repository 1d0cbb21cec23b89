#include "engine/page/ElementList.h"

#include "controls/framework/element/Element.h"

namespace qz {

namespace {
constexpr size_t kFirstKeySlots = 16;
}  // namespace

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
  while (m_tabKeys[slot] && m_tabKeys[slot] != element) slot = (slot + 1) & mask;
  return slot;
}

void CElementList::ReserveOne() {
  if ((m_nKeys + 1) * 2 <= m_tabKeys.size()) return;
  std::vector<CElement*> keys(m_tabKeys.empty() ? kFirstKeySlots : m_tabKeys.size() * 2, nullptr);
  std::vector<size_t> positions(keys.size(), 0);
  keys.swap(m_tabKeys);
  positions.swap(m_tabPositions);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!keys[i]) continue;
    const size_t slot = Probe(keys[i]);
    m_tabKeys[slot] = keys[i];
    m_tabPositions[slot] = positions[i];
  }
}

void CElementList::EraseSlot(size_t slot) {
  const size_t mask = m_tabKeys.size() - 1;
  size_t hole = slot;
  for (size_t next = (hole + 1) & mask; m_tabKeys[next]; next = (next + 1) & mask) {
    // A key stays unless the hole lies between its home slot and where it is.
    const size_t home = Home(m_tabKeys[next]);
    const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (stays) continue;
    m_tabKeys[hole] = m_tabKeys[next];
    m_tabPositions[hole] = m_tabPositions[next];
    hole = next;
  }
  m_tabKeys[hole] = nullptr;
  --m_nKeys;
}

CElement* CElementList::operator[](size_t i) const {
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
  if (!element || contains(element)) return;
  ReserveOne();
  m_tabSlots.push_back(element);
  const size_t slot = Probe(element);
  m_tabKeys[slot] = element;
  m_tabPositions[slot] = m_tabSlots.size() - 1;
  ++m_nKeys;
  m_bTypedValid = false;
}

bool CElementList::erase(CElement* element) {
  if (!element || !contains(element)) return false;
  const size_t slot = Probe(element);
  m_tabSlots[m_tabPositions[slot]] = nullptr;
  EraseSlot(slot);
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
  m_tabPositions.clear();
  m_nKeys = 0;
  m_nHoles = 0;
  m_bTypedValid = false;
}

void CElementList::Compact() const {
  size_t kept = 0;
  for (CElement* element : m_tabSlots) {
    if (!element) continue;
    m_tabPositions[Probe(element)] = kept;
    m_tabSlots[kept++] = element;
  }
  m_tabSlots.resize(kept);
  m_nHoles = 0;
}

const std::vector<CElement*>& CElementList::OfType(int32_t type) const {
  if (!m_bTypedValid || m_nTyped != type) {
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
