#pragma once
// CElementMap: a CHashMap whose values are elements (any class with a Release
// operation); the map holds one reference of each and releases them all when it is
// emptied or destroyed. Keys are not owned.
#include <cstdint>

#include "foundation/containers/HashMap.h"

namespace qz {

template <class Element>
class CElementMap : public CHashMap {
 public:
  CElementMap() = default;
  ~CElementMap() override { ReleaseAll(); }

  // The element of the key, or null.
  Element* FindElement(const char* key) const {
    void** value = Find(key);
    return value ? static_cast<Element*>(*value) : nullptr;
  }
  // Adds an entry that takes over one reference of the element; no duplicate check.
  void InsertElement(const char* key, Element* element) { Insert(key, element); }

  // Releases every element, then, when entries remain counted, empties the map and
  // frees its arrays.
  void ReleaseAll() {
    int32_t cursor = 0;
    void* value = nullptr;
    const char* key = nullptr;
    int32_t index = 0;
    while (Next(cursor, &value, &key, &index)) {
      if (value) static_cast<Element*>(value)->Release();
    }
    EndIteration();
    if (Count() != 0) Reset(true);
  }
};

}  // namespace qz
