/*
 * Converts property changes between five 32-bit words and references with two 64-bit indexes, and
 * holds what a request has gathered for its answer: the element and property pairs, and one
 * pending list answer. The pairs are kept twice, in a vector for recording order and in a hash set
 * for finding duplicates, and both must change together. Each entry holds a reference on its
 * element until Clear.
 */
#include "engine/page/PropertyRef.h"

#include <algorithm>
#include <functional>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"

namespace qz {

namespace {

int32_t LowWord(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu); }
int32_t HighWord(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value) >> 32); }
// The low word goes through uint32_t so that a negative one does not spread its sign over the high
// half: low -1 with high 0 gives 4294967295, and only -1 in both words gives -1.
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

size_t CAccessList::CKeyHash::operator()(const CKey& key) const noexcept {
  // Mixes the property into the pointer's hash, so that the many properties of one element do not
  // all collide.
  const size_t a = std::hash<const void*>()(key.pElement);
  return a ^ (static_cast<size_t>(static_cast<uint32_t>(key.nProperty)) * 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
}

bool CAccessList::Add(CElement* element, int32_t property) {
  // The set decides first: a repeated pair answers false and takes no second reference, which
  // keeps one AddRef per entry. The element must not be null.
  if (!m_setKeys.insert(CKey{element, property}).second) return false;
  element->AddRef();
  m_tabEntries.push_back(CEntry{element, property});
  return true;
}

bool CAccessList::Contains(CElement* element, int32_t property) const {
  return m_setKeys.contains(CKey{element, property});
}

void CAccessList::Clear() {
  // Taken out first: an element told of the end of its access may record again.
  std::vector<CEntry> entries;
  entries.swap(m_tabEntries);
  // The keys go before the callbacks too, or a pair recorded again from OnAccessEnd would be
  // refused as a duplicate. Release comes last because it may destroy the element.
  m_setKeys.clear();
  for (const CEntry& entry : entries) {
    entry.pElement->OnAccessEnd(entry.nProperty);
    entry.pElement->Release();
  }
}

std::vector<CAccessList::CEntry> CAccessList::Sorted() const {
  std::vector<CEntry> sorted = m_tabEntries;
  std::stable_sort(sorted.begin(), sorted.end(), [](const CEntry& a, const CEntry& b) {
    if (a.pElement != b.pElement) return std::less<const CElement*>()(a.pElement, b.pElement);
    return a.nProperty < b.nProperty;
  });
  return sorted;
}

void CAccessList::Reserve(size_t count) {
  m_tabEntries.reserve(count);
  m_setKeys.reserve(count);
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

// Errors count as equal by their identifier alone, and controls by address.
bool CPendingListAnswer::SameAs(const CPendingListAnswer& other) const {
  return m_pControl == other.m_pControl && m_llStart == other.m_llStart && m_nCount == other.m_nCount &&
         m_llTotal == other.m_llTotal && m_llTotal2 == other.m_llTotal2 && m_bEnd == other.m_bEnd &&
         m_llFirst == other.m_llFirst && m_oError.GetId() == other.m_oError.GetId();
}

}  // namespace qz
