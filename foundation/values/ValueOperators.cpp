// Binding of the runtime's operator hooks by name.
#include "foundation/values/ValueOperators.h"

#include <atomic>

#include "foundation/errors/EntryGuard.h"
#include "platform/Module.h"

namespace qz {

// The position of a name is the OperatorHook value that finds its pointer in g_hooks, so names and
// enumerators must keep the same order: nEgaliteEx is entry 7, which is OperatorHook::Equal.
const char* const kOperatorHookNames[kOperatorHookCount] = {
    "bCanCompareEx",         "wAjouteEx",          "wSoustraitEx",          "wMultiplieEx",
    "wDiviseEx",             "wModuloEx",          "nComparaisonEx",        "nEgaliteEx",
    "nSuperieurEx",          "nInferieurEx",       "nPresqueEgalEx",        "nSoupleEgalEx",
    "nCommenceParEx",        "nCommenceParSoupleEx", "nCommenceParTresSoupleEx", "nContientEx",
    "nContientSoupleEx",     "nContientTresSoupleEx", "nTermineParEx",      "nTermineParSoupleEx",
    "nTermineParTresSoupleEx", "nETLogiqueEx",     "nOULogiqueEx",          "nNONLogiqueEx",
    "nNegationEx",           "nAdditionEx",        "nSoustractionEx",       "nMultiplicationEx",
    "nDivisionEx",           "nModuloEx",
};

namespace {

// Bound once at start-up, read on every comparison.
std::atomic<OperatorHookFn> g_hooks[kOperatorHookCount];

int BindOperatorHooks(void* runtimeModule, int version, int oldestVersion) {
  // Version 2 must lie between oldestVersion and version, both ends included: 3 with oldest 2
  // binds, 3 with oldest 3 does not.
  if (version < kOperatorInterfaceVersion || oldestVersion > kOperatorInterfaceVersion) return 0;
  for (int32_t i = 0; i < kOperatorHookCount; ++i) {
    auto hook = platform::GetModuleFunction<OperatorHookFn>(runtimeModule, kOperatorHookNames[i]);
    if (!hook) return 0;
    // Release pairs with the acquire load in BoundOperatorHook, so a thread that sees the pointer
    // also sees what the binding thread wrote before it.
    g_hooks[i].store(hook, std::memory_order_release);
  }
  return 1;
}

}  // namespace

OperatorHookFn BoundOperatorHook(OperatorHook hook) {
  const auto index = static_cast<int32_t>(hook);
  // A cast can give the enum a number outside the table; 30, one past ModuloOp, answers null just
  // as an unbound slot does.
  if (index < 0 || index >= kOperatorHookCount) return nullptr;
  return g_hooks[index].load(std::memory_order_acquire);
}

void UnbindOperatorHooks() {
  for (auto& hook : g_hooks) hook.store(nullptr, std::memory_order_release);
}

}  // namespace qz

QZ_EXPORT int bInitVKCalcFromVM(void* runtimeModule, int version, int oldestVersion) {
  return qz::GuardedEntry(0, [&] {
    if (!runtimeModule) return 0;
    return qz::BindOperatorHooks(runtimeModule, version, oldestVersion);
  });
}
