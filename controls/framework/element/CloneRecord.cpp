/*
 * Answers questions about a clone record by comparing 64-bit element identifiers, so no element is
 * dereferenced through the record, and deletes the record when its last reference goes.
 */
#include "controls/framework/element/CloneRecord.h"

#include "controls/framework/element/Element.h"

namespace qz {

CCloneRecord::CCloneRecord(CElement& root, const char16_t* text) : m_nRootId(root.GetUniqueId()) { m_sText.Set(text); }

int32_t CCloneRecord::Release() {
  const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

bool CCloneRecord::IsRoot(const CElement& element) const { return element.GetUniqueId() == m_nRootId; }

int32_t CCloneRecord::GetCloneState(const CElement& element) const { return IsRoot(element) ? 2 : 3; }

CCloneRecord* CCloneRecord::GetEntryFor(const CElement& element) { return IsRoot(element) ? this : nullptr; }

const char* CCloneRecord::GetAliasFor(const CElement& element) const {
  const uint64_t id = element.GetUniqueId();
  // The map is keyed by alias, so an element is found by walking the entries; if two aliases name
  // it, either may answer, as the map is unordered.
  for (const auto& [alias, elementId] : m_mapAliases) {
    if (elementId == id) return alias.c_str();
  }
  return nullptr;
}

void CCloneRecord::EnterAlias(const char* key, const CElement& element) {
  m_mapAliases[key ? key : ""] = element.GetUniqueId();
}

}  // namespace qz
