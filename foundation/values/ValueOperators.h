#pragma once
// The language runtime's operator hooks, bound by name by the export
// bInitVKCalcFromVM (runtime module handle, version, oldest accepted version).
//
// Every hook takes two operands as (payload address, full type word), a context
// and two words that this module always passes as 0; its answer is the runtime's.
// The module calls nEgaliteEx and nSuperieurEx (CValue::IsEqual, IsGreater) and
// nInferieurEx (value ordering); the others are bound for the runtime's callers.
#include <cstdint>

#include "platform/Export.h"

namespace qz {

using OperatorHookFn = int32_t (*)(const void* payloadA, int32_t typeA, const void* payloadB, int32_t typeB,
                                   void* context, int32_t reserved1, int32_t reserved2);

// The hooks in binding order.
enum class OperatorHook : int32_t {
  CanCompare, Add, Subtract, Multiply, Divide, Modulo, Compare, Equal, Greater, Less,
  AlmostEqual, LooseEqual, StartsWith, StartsWithLoose, StartsWithVeryLoose, Contains,
  ContainsLoose, ContainsVeryLoose, EndsWith, EndsWithLoose, EndsWithVeryLoose, LogicalAnd,
  LogicalOr, LogicalNot, Negation, Addition, Subtraction, Multiplication, Division, ModuloOp,
};
inline constexpr int32_t kOperatorHookCount = 30;
// The version of the operator interface this module speaks.
inline constexpr int32_t kOperatorInterfaceVersion = 2;

// The exported names, in binding order.
extern const char* const kOperatorHookNames[kOperatorHookCount];

// The bound hook (null until bound).
OperatorHookFn BoundOperatorHook(OperatorHook hook);
// Forgets every bound hook (test fixtures).
void UnbindOperatorHooks();

}  // namespace qz

// 0 when the version is below 2 or the oldest accepted version above 2; otherwise
// binds the 30 hooks in order and answers 0 at the first missing name (the hooks
// found before it stay bound), 1 when all are bound.
QZ_EXPORT int bInitVKCalcFromVM(void* runtimeModule, int version, int oldestVersion);
