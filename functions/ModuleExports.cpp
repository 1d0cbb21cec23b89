// The module's exported entry points, as plain C functions. Each one is guarded: no
// exception crosses into the host.
#include <cstdint>

#include "foundation/errors/EntryGuard.h"
#include "engine/ModuleFrame.h"
#include "engine/host/PageComponent.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/PageExports.h"
#include "functions/ComponentDescriptor.h"
#include "platform/Export.h"

namespace {

constexpr int kProxyComponent = 60;
constexpr int kProxyControlProxy = 19;
constexpr int kModuleVersion = 24;

}  // namespace

// The module protocol the host drives (attach, detach, runtime types, memory report...).
QZ_EXPORT int Execution(unsigned int command, void* block) {
  return qz::GuardedEntry(0, [&] { return qz::RunModuleCommand(command, block); });
}

// The descriptor query: a descriptor value for a code.
QZ_EXPORT intptr_t InfoComposante(unsigned int code, int index) {
  return qz::GuardedEntry<intptr_t>(0, [&] { return qz::QueryComponentDescriptor(code, index); });
}

// 60: a new component object; 19: a new control proxy; anything else: null. The caller
// destroys the object through its own operation.
QZ_EXPORT void* pQueryProxy(int id) {
  return qz::GuardedEntry<void*>(nullptr, [&]() -> void* {
    if (id == kProxyComponent) return qz::CreatePageComponent();
    if (id == kProxyControlProxy) return qz::CreatePageEngineProxy();
    return nullptr;
  });
}

// The module declares no proxies.
QZ_EXPORT void DeclareProxy(void** proxy1, uint16_t* word1, void** proxy2, uint16_t* word2) {
  qz::GuardedEntry([&] {
    if (proxy1) *proxy1 = nullptr;
    if (word1) *word1 = 0;
    if (proxy2) *proxy2 = nullptr;
    if (word2) *word2 = 0;
  });
}

QZ_EXPORT int CheckVersion() {
  return qz::GuardedEntry(kModuleVersion, [] { return kModuleVersion; });
}

QZ_EXPORT int bExternalInitLibrary(void* module) {
  return qz::GuardedEntry(1, [&] { return qz::InitLibrary(module); });
}

QZ_EXPORT void ExternalTermLibrary() {
  qz::GuardedEntry([] { qz::TermLibrary(); });
}
