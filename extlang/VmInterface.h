#pragma once
// What crosses the boundary between qz240le and the language virtual machine
// (qz240vm) and between qz240le and the host that attaches it: the context block and
// the two areas the virtual machine fills, the initialisation record, the entry-point
// names and signatures, the attach block and the host objects qz240le uses.
//
// The records keep their 32-bit field order and integer widths; pointer fields are
// pointer-sized. The context block and the result area put pointers and 64-bit values
// at odd offsets (6, 10, 34), so they are packed; on x86-64 each pointer adds four
// bytes and the offsets after it shift. The 32-bit check build asserts the 32-bit
// offsets below.
#include <cstddef>
#include <cstdint>

namespace qz::le {

#pragma pack(push, 1)

// The virtual machine's value of the last statement or function call.
struct VmResultArea {
  uint16_t m_wType;       // 0: 1 and 2 = 32-bit integer, 3 = 64-bit, 4 = double, 5 and 8 = text
  int32_t m_nValue;       // 2
  int64_t m_i64Value;     // 6
  double m_dValue;        // 14
  uint8_t m_reserved1[12];  // 22: belongs to the virtual machine
  const char* m_pszText;  // 34: NUL-terminated ANSI text, valid after the text-preparing operation
  uint8_t m_reserved2[1122];  // 38: belongs to the virtual machine
};

// The status the virtual machine leaves after a call by function number.
struct VmStatusArea {
  int32_t m_nStatus;       // 0
  uint8_t m_reserved[32];  // 4
};

// Handed to every entry point first. qz240le writes four fields; the other bytes
// belong to the virtual machine.
struct VmContextBlock {
  uint16_t m_wFormat;            // 0: 16
  uint8_t m_reserved1[4];        // 2
  VmResultArea* m_pResult;       // 6
  VmStatusArea* m_pStatus;       // 10
  uint8_t m_reserved2[12];       // 14
  uint32_t m_dwFormat2;          // 26: 20
  uint8_t m_reserved3[22];       // 30
};

#pragma pack(pop)

inline constexpr uint16_t kVmBlockFormat = 16;
inline constexpr uint32_t kVmBlockFormat2 = 20;

// The record handed to the initialisation call: word 0 = 16, word 1 = 44 (its size).
struct VmInitParameters {
  uint32_t m_dwWords[11];
};
static_assert(sizeof(VmInitParameters) == 44);
static_assert(sizeof(VmStatusArea) == 36);

#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(sizeof(VmContextBlock) == 52);
static_assert(offsetof(VmContextBlock, m_pResult) == 6);
static_assert(offsetof(VmContextBlock, m_pStatus) == 10);
static_assert(offsetof(VmContextBlock, m_dwFormat2) == 26);
static_assert(sizeof(VmResultArea) == 1160);
static_assert(offsetof(VmResultArea, m_nValue) == 2);
static_assert(offsetof(VmResultArea, m_i64Value) == 6);
static_assert(offsetof(VmResultArea, m_dValue) == 14);
static_assert(offsetof(VmResultArea, m_pszText) == 34);
#else
static_assert(sizeof(VmContextBlock) == 52 + 2 * (sizeof(void*) - 4));
static_assert(sizeof(VmResultArea) == 1160 + (sizeof(void*) - 4));
#endif

// Value types of the result area and of pushed arguments.
inline constexpr uint16_t kVmTypeInt = 1;
inline constexpr uint16_t kVmTypeInt32 = 2;
inline constexpr uint16_t kVmTypeInt64 = 3;
inline constexpr uint16_t kVmTypeDouble = 4;
inline constexpr uint16_t kVmTypeText = 5;
inline constexpr uint16_t kVmTypeText2 = 8;

// The 85 entry points qz240le looks up, in lookup order. X(name, used): `used` marks
// the fifteen that qz240le binds and calls.
#define QZ_VM_ENTRY_POINTS(X)                                                                            \
  X(nVKEInitEx, 1) X(VKETerm, 1) X(nVKEOuvreQZLA, 1) X(nVKEOuvreQZL, 0) X(nVKEOuvreQZLNumA, 0)           \
  X(nVKEOuvreQZLNum, 0) X(VKEFermeQZLNum, 0) X(nVKEOuvreQZLRes, 0) X(VKEFermeQZLRes, 0)                  \
  X(nVKEOuvreQZLEx, 0) X(nVKEInitProjet, 1) X(nVKESetCallbackA, 1) X(nVKESetCallback, 0)                 \
  X(nVKESetCompatibleA, 1) X(nVKESetCompatible, 0) X(nVKESetParent, 1) X(nVKEExecuteA, 1)                \
  X(nVKEExecute, 0) X(nVKEEvalueA, 1) X(nVKEEvalue, 0) X(nVKECompileA, 0) X(nVKECompile, 0)              \
  X(nVKEEmpile, 1) X(nVKEEmpileEx, 0) X(nVKEAppelle, 1) X(nVKEAppelleEx, 0)                              \
  X(nVKEExecuteTraitementA, 0) X(nVKEExecuteTraitement, 0) X(nVKEExecuteProcedureA, 0)                   \
  X(nVKEExecuteProcedure, 0) X(nVKEExecuteProcedureAnyA, 0) X(nVKEExecuteProcedureAny, 0)                \
  X(nVKELitVariableVK, 0) X(nVKEEcritVariableVK, 0) X(nVKELitPropElemA, 0) X(nVKELitPropElem, 0)         \
  X(nVKELitPropElemAnyA, 0) X(nVKELitPropElemAny, 0) X(nVKELitPropElemIndA, 0)                           \
  X(nVKELitPropElemInd, 0) X(nVKELitPropElemCleA, 0) X(nVKELitPropElemCle, 0)                            \
  X(nVKELitPropElemAnyIndA, 0) X(nVKELitPropElemAnyInd, 0) X(nVKELitPropElemInd2A, 0)                    \
  X(nVKELitPropElemInd2, 0) X(nVKELitPropElemAnyInd2A, 0) X(nVKELitPropElemAnyInd2, 0)                   \
  X(nVKEEcritPropElemA, 1) X(nVKEEcritPropElem, 0) X(nVKEEcritPropElemIndA, 0)                           \
  X(nVKEEcritPropElemInd, 0) X(nVKEEcritPropElemCleA, 0) X(nVKEEcritPropElemCle, 0)                      \
  X(nVKEEcritPropElemInd2A, 0) X(nVKEEcritPropElemInd2, 0) X(nVKEChampExisteA, 0)                        \
  X(nVKEChampExiste, 0) X(VKEReprise, 1) X(nVKEGetJTContext, 1) X(nVKEGetVMData, 0)                      \
  X(nVKEGetLibShop, 0) X(nVKEGetIEXE, 0) X(nVKESetJTContext, 0) X(nVKESetCallbackModuleA, 0)             \
  X(nVKESetCallbackModule, 0) X(pVKEGetContexteElement, 0) X(pVKEChercheContexteElementA, 0)             \
  X(pVKEChercheContexteElement, 0) X(pVKEModifieContexteElement, 0)                                      \
  X(pVKERestaureContexteElement, 0) X(nVKESetPECallbackA, 0) X(nVKESetPECallback, 0)                     \
  X(nVKEOperation, 1) X(nVKEGetVM, 0) X(nVKELitPropSousElemA, 0) X(nVKELitPropSousElem, 0)               \
  X(nVKEEcritPropSousElemA, 0) X(nVKEEcritPropSousElem, 0) X(nVKELitPropSousElemIndA, 0)                 \
  X(nVKELitPropSousElemInd, 0) X(nVKEEcritPropSousElemIndA, 0) X(nVKEEcritPropSousElemInd, 0)            \
  X(pVKESetCallbackElementA, 0) X(pVKESetCallbackElement, 0)

// Event callback of modes 0 and 1: (context given at registration, ANSI event text).
using VmEventCallback = void (*)(void* context, const char* event);

// Signatures of the fifteen entry points qz240le calls (C calling convention; each
// answers 0 on success unless said otherwise).
extern "C" {
using PFN_nVKEInitEx = int32_t (*)(VmContextBlock*, VmInitParameters*);
using PFN_VKETerm = int32_t (*)(VmContextBlock*);
using PFN_nVKEOuvreQZLA = int32_t (*)(VmContextBlock*, const char* path);
using PFN_nVKEInitProjet = int32_t (*)(VmContextBlock*, const char* project);
using PFN_nVKESetCallbackA = int32_t (*)(VmContextBlock*, VmEventCallback, void* context);
using PFN_nVKESetCompatibleA = int32_t (*)(VmContextBlock*, VmEventCallback, void* context);
using PFN_nVKESetParent = int32_t (*)(VmContextBlock*, intptr_t parentWindow);
using PFN_nVKEExecuteA = int32_t (*)(VmContextBlock*, const char* statement);
using PFN_nVKEEvalueA = int32_t (*)(VmContextBlock*, const char* expression);
// Value types of a push: 1 = the 32-bit integer 1 used as a flag, 2 = 32-bit integer,
// 5 = pointer to ANSI text. The value pointer points at the integer or at the text.
using PFN_nVKEEmpile = int32_t (*)(VmContextBlock*, const void* value, int32_t type);
using PFN_nVKEAppelle = int32_t (*)(VmContextBlock*, int32_t one, int32_t number, int32_t variant,
                                     int32_t count);
using PFN_nVKEEcritPropElemA = int32_t (*)(VmContextBlock*, const char* element, int32_t index);
using PFN_VKEReprise = int32_t (*)(VmContextBlock*);
// Stores the address of the virtual machine's database context (pointer-sized).
using PFN_nVKEGetJTContext = int32_t (*)(VmContextBlock*, void** context);
using PFN_nVKEOperation = int32_t (*)(VmContextBlock*, int32_t, int32_t, int32_t);

// The virtual machine's parameter entry "VK_SetParam" (parameter, value).
using PFN_VK_SetParam = int32_t (*)(int32_t parameter, int32_t value);

// A host's own "Execution" export: (3053, sub-code) answering a pointer-sized value.
using PFN_HostExecution = intptr_t (*)(unsigned int command, intptr_t subcode);
}

// The attach block given with command 3985: word 0 is the block's size in bytes; the
// host main object is read only when the size is 12 or more.
struct LeAttachBlock {
  uint32_t m_dwSize;      // 0
  void* m_hHostModule;    // 4: host module handle (a module handle of the platform layer), may be null
  uint32_t m_dwValue2;    // 8: handed to OnAttach
  uint32_t m_dwValue3;    // 12: handed to OnAttach
  void* m_pHostMain;      // 16: host main object
};
#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(sizeof(LeAttachBlock) == 20);
static_assert(offsetof(LeAttachBlock, m_pHostMain) == 16);
#endif

// Host sub-codes of command 3053 that qz240le asks for.
inline constexpr unsigned int kHostCommand = 3053;
inline constexpr intptr_t kHostRuntimeObject = 9;
inline constexpr intptr_t kHostStringService = 12;
inline constexpr intptr_t kHostMainObject = 7;
inline constexpr intptr_t kHostVersion = 8;

// The host's runtime object (sub-code 9). Only its first operation is used here.
class IHostRuntime {
 public:
  virtual int32_t GetLevel() = 0;  // slot 0: 2 or more means runtime types must be resolved

 protected:
  ~IHostRuntime() = default;
};

// The host's string service (sub-code 12, replaceable with Execution 4878), in the
// order of its interface. qz240le calls only the narrow comparison (slot 5).
// Comparison answers are negative, 0 when equal, or positive; a length of -1 means
// NUL-terminated.
class IHostStringService {
 public:
  virtual intptr_t Fallback() = 0;                                   // slot 0
  virtual uint32_t LocaleOfText(const char16_t* text) = 0;           // slot 1
  virtual int32_t CompareInTextLocale(uint32_t flags, const char16_t* text1, int32_t length1,
                                      const char16_t* text2, int32_t length2) = 0;  // slot 2
  virtual void Reserved3() = 0;                                      // slot 3
  virtual int32_t Compare(uint32_t locale, uint32_t flags, const char16_t* text1, int32_t length1,
                          const char16_t* text2, int32_t length2) = 0;  // slot 4
  virtual int32_t CompareNarrow(uint32_t locale, uint32_t flags, const char* text1, int32_t length1,
                                const char* text2, int32_t length2) = 0;  // slot 5

 protected:
  ~IHostStringService() = default;
};

// Locale and flags of the loose narrow comparison (ignore case and accents).
inline constexpr uint32_t kLooseCompareLocale = 0x400;
inline constexpr uint32_t kLooseCompareFlags = 0x40000003;

}  // namespace qz::le
