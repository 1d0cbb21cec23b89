#pragma once
// The language function table the component descriptor publishes: row k describes
// function k + 1. The host's virtual machine reads it, picks an overload and calls the
// overload's entry stub. Rows, overload records and signature records are C records
// shared with the host; pointer fields are pointer-sized, so on x86-64 the offsets after
// them shift. The 32-bit check build asserts the documented layouts.
#include <cstddef>
#include <cstdint>

#include "engine/host/FunctionComponent.h"  // kFunctionCount

namespace qz {

class CComponentObject;
struct CFunctionCallContext;

// An entry stub: called by the host with the call context, the component object and one
// pointer per declared argument. Answers 0 when it handled the call, 1 when it forwarded it.
using EntryStubFn = int32_t (*)(CFunctionCallContext* call, CComponentObject* component, void* const* arguments);

// One overload: 20 bytes on 32-bit x86.
struct COverloadDef {
  EntryStubFn pfnStub;          // null in the six overloads of function 182
  uint32_t nReserved1;          // 0
  uint32_t nReserved2;          // 0
  const uint32_t* pSignature;   // result word, argument words, [component words], 0
  uint32_t nArgumentCount;      // n, or 0x80 + n when further arguments may follow
};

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
static_assert(sizeof(COverloadDef) == 20);
static_assert(offsetof(COverloadDef, pSignature) == 12);
static_assert(offsetof(COverloadDef, nArgumentCount) == 16);
#endif

// Overloads counted row by row (the two alias rows count the lists they share).
inline constexpr uint32_t kOverloadCount = 846;
// Overload records in memory: the alias rows add none of their own.
inline constexpr uint32_t kOverloadRecordCount = 842;
inline constexpr uint32_t kFurtherArgumentOverloadCount = 57;
inline constexpr uint32_t kSignatureCount = 407;
inline constexpr uint32_t kEntryStubCount = 665;

// Argument count flag of an overload that accepts further arguments.
inline constexpr uint32_t kFurtherArguments = 0x80;
// Result type code whose high half counts component words after the arguments.
inline constexpr uint32_t kResultStructure = 0x8B;

// Packed word fields.
inline constexpr uint32_t OverloadCountOf(uint32_t packed) { return packed >> 24; }
inline constexpr uint32_t ModuleOf(uint32_t packed) { return (packed >> 16) & 0xFF; }
inline constexpr uint32_t ListRowOf(uint32_t packed) { return packed & 0xFFFF; }

extern const CFunctionDef gstFunctionTable[kFunctionCount];
extern const COverloadDef gstOverloadTable[kOverloadRecordCount];

// The distinct entry stubs, in catalogue order (stub ids of the catalogue).
extern const EntryStubFn gstEntryStubs[kEntryStubCount];

}  // namespace qz
