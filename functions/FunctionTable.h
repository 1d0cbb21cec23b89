#pragma once
// The language function table the component descriptor publishes: row k describes
// function k + 1. The host's virtual machine reads it and calls functions by number.
#include <cstddef>
#include <cstdint>

namespace qz {

struct COverloadDef;  // overload rows of one function

struct CFunctionDef {
  uint32_t nNumber;     // 1 to 362, the row position + 1
  uint32_t nReserved1;  // 0
  uint32_t nReserved2;  // 0
  uint32_t nAttributes; // descriptor flags for the host
  uint32_t nKind;       // descriptor flags for the host
  uint32_t nPacked;     // overload count << 24 | module 31 << 16 | row of the overload list
  const COverloadDef* pOverloads;
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CFunctionDef) == 28);
static_assert(offsetof(CFunctionDef, nPacked) == 20);
static_assert(offsetof(CFunctionDef, pOverloads) == 24);
#endif

inline constexpr uint32_t kFunctionCount = 362;

// The rows are filled with the language functions; until then they are zero.
extern const CFunctionDef gstFunctionTable[kFunctionCount];

}  // namespace qz
