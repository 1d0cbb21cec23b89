#pragma once
// The property table and the control-type capability matrix that the component
// descriptor publishes to the host. Both are built at compile time from the property
// list (PropertyList.h).
#include <cstddef>
#include <cstdint>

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
// The cells filled are those whose values are known: the page's (type 1) properties
// 0 to 3. Every byte of type 0 (a group) is 0. The type-number cells (property 2, 5 for
// each existing type) and the property-97 cells (12) of the other types, and all
// remaining cells, are data of the control types: they stay 0 until the control-type
// registry describes its kinds.
struct CCapabilityMatrix {
  uint8_t aby[kPropertyCount * kCapabilityTypeCount];
};
extern const CCapabilityMatrix gstCapabilityMatrix;

// The name under which the page's property-name table finds P; null when P has none
// there or is out of range.
const char16_t* GetPropertyListName(int32_t property);

}  // namespace qz
