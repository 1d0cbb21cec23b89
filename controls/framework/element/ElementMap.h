#pragma once
// CElementNameMap: a hash map from 8-bit keys (copies owned by the map) to elements, each
// held with one reference that ReleaseAll gives back. CElementNameIndex: elements by
// name (compared without case), in the least form the element lookups need.
#include <cstdint>

#include "foundation/containers/HashMap.h"

namespace qz {

class CElement;

class CElementNameMap : public CKeyOwningHashMap {
 public:
  CElementNameMap() = default;
  ~CElementNameMap() override { ReleaseAll(); }

  // Takes a reference on the element; replaces (and releases) an element already under
  // that key.
  void Add(const char* key, CElement* element);
  // The element under the key (no reference), or null.
  CElement* Lookup(const char* key) const;
  // Removes the key's entry and releases its element; false when absent.
  bool RemoveKey(const char* key);
  // Releases every element and empties the map.
  void ReleaseAll();
  // Removes and releases every entry that maps to the element.
  void ReleaseElement(const CElement* element);
};

class CElementNameIndex {
 public:
  void Add(CElement* element);
  CElement* Find(const char16_t* name) const;
  void Clear() { m_map.ReleaseAll(); }
  // Forgets the element under every name it is indexed by.
  void Forget(const CElement* element) { m_map.ReleaseElement(element); }
  int32_t Count() const { return m_map.Count(); }

 private:
  CElementNameMap m_map;
};

}  // namespace qz
