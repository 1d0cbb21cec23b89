#pragma once
// CSerialOptions: what steers the saving and loading of an element's state. Passed
// down to every level's SaveState and LoadState.
//
// A derived class level writes (reads) its block only when the level type code is -1
// or its own type code (see CopyForLevel); the common levels always do.
#include <cstdint>

namespace qz {

struct CSerialOptions {
  // Option bits when saving.
  static constexpr int32_t kSaveNoChildren = 0;     // the child list has the count 0
  static constexpr int32_t kSaveCloneCopy = 2;      // clones left out; the origin link follows the block
  static constexpr int32_t kSavePropertySets = 3;   // the two property sets follow the block
  // Option bits when loading.
  static constexpr int32_t kLoadSkipChildren = 0;   // the saved child list is passed over
  static constexpr int32_t kLoadLegacy = 1;         // the older control layout
  static constexpr int32_t kLoadCheckType = 2;      // a different saved type code is refused (310013)
  static constexpr int32_t kLoadCloneCopy = 3;      // the origin link follows the block: copy from it
  static constexpr int32_t kLoadPropertySets = 4;   // the two property sets follow the block

  uint32_t nBits = 0;
  // -1: every class level; T: among the derived levels only the level of type T.
  int32_t nLevelType = -1;
  // The type code written in front of a control's state; -1: its own.
  int32_t nTypeCode = -1;

  bool Has(int32_t bit) const { return (nBits >> bit) & 1u; }

  // {only bit n, -1, -1}.
  static CSerialOptions CSerialOptionsWithBit(int32_t bit) { return {1u << bit, -1, -1}; }
  // The options for a derived level of type `levelType`: the level writes (reads) its
  // block when the copy's level type code is -1.
  static CSerialOptions CopyForLevel(const CSerialOptions& options, int32_t levelType) {
    CSerialOptions copy = options;
    if (copy.nLevelType == levelType) copy.nLevelType = -1;
    return copy;
  }
};

}  // namespace qz
