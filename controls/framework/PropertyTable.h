#pragma once
// The property table and the control-type capability matrix that the component
// descriptor publishes to the host.
#include <cstddef>
#include <cstdint>

namespace qz {

inline constexpr uint32_t kPropertyCount = 137;
inline constexpr uint32_t kCapabilityTypeCount = 134;

// Row P describes property P: seven 32-bit words.
struct CPropertyRow {
  uint32_t nNameIdentifier;  // 851 + P
  uint32_t nZero1;
  uint32_t nZero2;
  uint32_t nFlags;
  uint32_t nWord80;          // 0x80
  uint32_t nDeclaredType;    // host descriptor type code of the value
  uint32_t nPacked;          // P | 0x1F0000
};
static_assert(sizeof(CPropertyRow) == 28);

// Rows are filled with the property numbering; until then they are zero.
extern const CPropertyRow gstPropertyTable[kPropertyCount];

// Property-major: the byte of property P for control type T is at P * 134 + T. Flag
// bits for the host; zero until the control types are described.
extern const uint8_t gabyCapabilityMatrix[kPropertyCount * kCapabilityTypeCount];

}  // namespace qz
