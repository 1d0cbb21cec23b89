#pragma once
// The module's two declared types (the uploaded file and the scheduled server task),
// as the component descriptor publishes them to the host.
#include <cstddef>
#include <cstdint>

namespace qz {

// A declared-type descriptor: 34 words on 32-bit x86, pointer fields pointer-sized.
struct CDeclaredTypeDescriptor {
  uint32_t nIdentifier;           // 0: 988 or 991
  uint32_t anReserved1[2];        // 1, 2
  const char* pszTypeName;        // 3: UTF-8 type name
  uint32_t nFlags;                // 4
  uint32_t nKind1;                // 5: 0x81
  uint32_t nKind2;                // 6: 2
  const void* pfnCopy;            // 7: copy a value of the type into another
  const void* pfnStoreIdentifier; // 8: keep the run-time identifier the host gives
  uint32_t anReserved9[2];        // 9, 10
  const void* pCreators;          // 11: creator rows
  uint32_t nCreatorCount;         // 12
  uint32_t anReserved13[6];       // 13 to 18
  uint32_t nPropertyCount;        // 19
  const void* pProperties;        // 20: property rows
  uint32_t anReserved21[6];       // 21 to 26
  const void* pfnCommonHook;      // 27
  uint32_t anReserved28[4];       // 28 to 31
  const void* pfnReset;           // 32
  uint32_t nReserved33;           // 33
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CDeclaredTypeDescriptor) == 34 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pszTypeName) == 3 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pCreators) == 11 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pProperties) == 20 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pfnCommonHook) == 27 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pfnReset) == 32 * 4);
#endif

inline constexpr uint32_t kDeclaredTypeCount = 2;

// The declared-type list: the uploaded file, then the scheduled server task.
extern const CDeclaredTypeDescriptor* const gstDeclaredTypes[kDeclaredTypeCount];

}  // namespace qz
