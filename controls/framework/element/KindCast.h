#pragma once
// KindCast<I>(element): dynamic_cast<I*>(element) for the interfaces a kind adds beside
// its element classes, answered from a small per-thread table after the first cast of
// each element class.
//
// The cast across the hierarchy walks the class's whole base graph on every call, and
// the change tracking and the answer writer ask it for every control they meet. Its
// answer depends only on the class the element's pointer was made from, which the
// pointer's table of virtual functions names (a class that holds two element parts has
// a table for each): the first cast per table gives the displacement, or none, and
// later casts add it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controls/framework/element/Element.h"

namespace qz {

template <class I>
I* KindCast(CElement* element) {
  if (!element) return nullptr;
  struct CEntry {
    const void* pTable = nullptr;
    ptrdiff_t nShift = 0;
    bool bCasts = false;
  };
  static thread_local CEntry tabEntries[8];
  const void* table;
  std::memcpy(&table, static_cast<const void*>(element), sizeof table);
  const auto key = reinterpret_cast<uintptr_t>(table);
  CEntry& entry = tabEntries[(key >> 4 ^ key >> 9) & 7];
  if (entry.pTable != table) {
    I* cast = dynamic_cast<I*>(element);
    entry.pTable = table;
    entry.bCasts = cast != nullptr;
    entry.nShift = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(element) : 0;
    return cast;
  }
  return entry.bCasts ? reinterpret_cast<I*>(reinterpret_cast<char*>(element) + entry.nShift) : nullptr;
}

}  // namespace qz
