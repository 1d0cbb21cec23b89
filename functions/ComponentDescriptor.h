#pragma once
// The component descriptor: the record through which the host learns the module's
// functions, constants, properties, control types and declared types
// (InfoComposante). A C record shared with the host; pointer fields are pointer-sized,
// so on x86-64 the offsets after them shift. The 32-bit check build asserts the
// 120-byte layout.
#include <cstddef>
#include <cstdint>

#include "controls/framework/registry/PropertyTable.h"
#include "functions/DeclaredTypes.h"
#include "functions/FunctionTable.h"

namespace qz {

inline constexpr uint32_t kModuleNumber = 31;
inline constexpr uint32_t kConstantCount = 488;
inline constexpr uint32_t kFirstConstantIdentifier = 363;
inline constexpr uint32_t kControlTypeListCount = 134;
inline constexpr uint32_t kTypeNameCount = 8;
inline constexpr uint32_t kDescriptionBlockSize = 31814;
inline constexpr uint32_t kTextListCount = 3;

// One constant: 26 bytes packed on 32-bit x86 (the value is pointer-sized, because it
// holds a pointer to a wide text when the flags have the value 2 bit set).
struct __attribute__((packed)) CConstantRow {
  uint32_t nIdentifier;  // 363 to 850 in order
  uint32_t nNameNumber;
  uint32_t nZero;
  uint32_t nFlags;
  uint32_t nWord81;      // 0x81
  intptr_t nValue;       // an integer, or a const char16_t* when (nFlags & 2)
  uint16_t wTag;         // low byte: module number 31
};

// An entry of a per-control-type list (24 bytes, no pointer).
struct CControlTypeListEntry {
  uint32_t nIdentifier;  // from 1009 upward
  uint32_t anZero[4];
  uint32_t nPacked;      // (31 << 16) | entry number
};

// A row of the per-control-type list table.
struct CControlTypeListRow {
  uint32_t nWord;
  uint32_t nZero;
  uint32_t nCount;
  const CControlTypeListEntry* const* ppEntries;  // nCount pointers
};

// The component factory: a new component object, as pQueryProxy 60.
using ComponentFactoryFn = void* (*)();

struct CComponentDescriptor {
  uint32_t nSize;                                       // 0: size of this record
  CComponentDescriptor* pNext;                          // 4: next descriptor of the chain
  const char16_t* const* ppSecondTexts;                 // 8: InfoComposante 27
  const char16_t* const* ppFirstTexts;                  // 12: InfoComposante 4
  const CFunctionDef* pFunctions;                       // 16: 21
  const CConstantRow* pConstants;                       // 20: 13
  const void* pTable15;                                 // 24: 15 (no table)
  const CPropertyRow* pProperties;                      // 28: 23
  const uint8_t* pCapabilityMatrix;                     // 32: 5
  const CControlTypeListRow* const* ppControlTypeLists; // 36: 25
  const char* const* ppTypeNames;                       // 40: 19
  const CDeclaredTypeDescriptor* const* ppDeclaredTypes;// 44: 17
  const uint8_t* pDescriptionBlock;                     // 48: 28
  uint32_t nZero52;                                     // 52
  ComponentFactoryFn pfnComponentFactory;               // 56
  uint32_t nModuleNumber;                               // 60: 31 (code 1)
  uint32_t nValue64;                                    // 64: 2 (code 32)
  uint32_t nValue68;                                    // 68: 1 (code 2)
  uint32_t nValue72;                                    // 72: 0 (code 3)
  uint32_t nFunctionCount;                              // 76: 362 (code 22)
  uint32_t nConstantCount;                              // 80: 488 (code 14)
  uint32_t nCount84;                                    // 84: 0 (code 16)
  uint32_t nPropertyCount;                              // 88: 137 (code 24)
  uint32_t nCapabilityTypeCount;                        // 92: 134 (code 6)
  uint32_t nControlTypeListCount;                       // 96: 134 (code 26)
  uint32_t nTypeNameCount;                              // 100: 8 (code 20)
  uint32_t nDeclaredTypeCount;                          // 104: 2 (code 18)
  uint32_t nDescriptionSize;                            // 108: 31,814 (code 29)
  uint32_t nZero112;                                    // 112
  uint32_t nValue116;                                   // 116: 16
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CConstantRow) == 26);
static_assert(offsetof(CConstantRow, nValue) == 20 && offsetof(CConstantRow, wTag) == 24);
static_assert(sizeof(CControlTypeListEntry) == 24);
static_assert(sizeof(CControlTypeListRow) == 16 && offsetof(CControlTypeListRow, ppEntries) == 12);
static_assert(sizeof(CComponentDescriptor) == 120);
static_assert(offsetof(CComponentDescriptor, pNext) == 4);
static_assert(offsetof(CComponentDescriptor, ppSecondTexts) == 8);
static_assert(offsetof(CComponentDescriptor, ppFirstTexts) == 12);
static_assert(offsetof(CComponentDescriptor, pFunctions) == 16);
static_assert(offsetof(CComponentDescriptor, pConstants) == 20);
static_assert(offsetof(CComponentDescriptor, pTable15) == 24);
static_assert(offsetof(CComponentDescriptor, pProperties) == 28);
static_assert(offsetof(CComponentDescriptor, pCapabilityMatrix) == 32);
static_assert(offsetof(CComponentDescriptor, ppControlTypeLists) == 36);
static_assert(offsetof(CComponentDescriptor, ppTypeNames) == 40);
static_assert(offsetof(CComponentDescriptor, ppDeclaredTypes) == 44);
static_assert(offsetof(CComponentDescriptor, pDescriptionBlock) == 48);
static_assert(offsetof(CComponentDescriptor, nZero52) == 52);
static_assert(offsetof(CComponentDescriptor, pfnComponentFactory) == 56);
static_assert(offsetof(CComponentDescriptor, nModuleNumber) == 60);
static_assert(offsetof(CComponentDescriptor, nFunctionCount) == 76);
static_assert(offsetof(CComponentDescriptor, nConstantCount) == 80);
static_assert(offsetof(CComponentDescriptor, nPropertyCount) == 88);
static_assert(offsetof(CComponentDescriptor, nCapabilityTypeCount) == 92);
static_assert(offsetof(CComponentDescriptor, nControlTypeListCount) == 96);
static_assert(offsetof(CComponentDescriptor, nTypeNameCount) == 100);
static_assert(offsetof(CComponentDescriptor, nDeclaredTypeCount) == 104);
static_assert(offsetof(CComponentDescriptor, nDescriptionSize) == 108);
static_assert(offsetof(CComponentDescriptor, nValue116) == 116);
#endif

// The module's descriptor; at load time it is linked in front of the descriptor chain.
extern CComponentDescriptor gstComponentDescriptor;

// The head of the descriptor chain (the module's own descriptor once loaded).
CComponentDescriptor* GetDescriptorChainHead();

// The answer of InfoComposante: a descriptor value for a code, null (0) for codes it
// does not know and for list indexes outside 0 to 2.
intptr_t QueryComponentDescriptor(unsigned int code, int index);

}  // namespace qz
