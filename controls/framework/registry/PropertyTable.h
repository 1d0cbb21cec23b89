#pragma once
// The property table and the control-type capability matrix that the component
// descriptor publishes to the host. The property table is built at compile time from
// the property list (PropertyList.h); the matrix from the kind catalogue and the kinds'
// property tables (KindProperties.h) when the module loads.
#include <cstddef>
#include <cstdint>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/registry/PropertyList.h"

namespace qz {

inline constexpr uint32_t kPropertyCount = kPropertyNumberCount;
inline constexpr uint32_t kCapabilityTypeCount = 134;

// Row P describes property P: seven 32-bit words.
struct CPropertyRow {
  uint32_t nNameIdentifier;  // 851 + P: the host names the property for it
  uint32_t nZero1;
  uint32_t nZero2;
  uint32_t nFlags;
  uint32_t nWord80;          // 0x80
  uint32_t nDeclaredType;    // host descriptor type code of the value
  uint32_t nPacked;          // P | 0x1F0000
};
static_assert(sizeof(CPropertyRow) == 28);

inline constexpr uint32_t kFirstPropertyNameIdentifier = 851;
inline constexpr uint32_t kPropertyPackedTag = 0x1F0000;

extern const CPropertyRow gstPropertyTable[kPropertyCount];

// Property-major: the byte of property P for control type T is at P * 134 + T. Four
// flag bits per byte that only the host interprets.
//
// A column per kind: every byte of type 0 (a group) is 0; property 2 is 5 for the
// kinds the language names by a type constant; property 97 is 12 for the kinds that
// stand alone (both from the catalogue); then the cells of the kind's property table,
// the one its catalogue row names.
struct CCapabilityMatrix {
  uint8_t aby[kPropertyCount * kCapabilityTypeCount];
};
extern const CCapabilityMatrix gstCapabilityMatrix;

// Writes the cells of a kind's table into the kind's column (a cell 0 leaves the byte
// as it is; types outside the matrix change nothing).
void AddKindCells(CCapabilityMatrix& matrix, int32_t type, KindPropertyTable table);

// The name under which the page's property-name table finds P; null when P has none
// there or is out of range.
const char16_t* GetPropertyListName(int32_t property);

}  // namespace qz
