// Binding of the runtime's conversion hooks and value factory by name.
#include "foundation/values/ValueHooks.h"

#include <atomic>

#include "foundation/errors/EntryGuard.h"
#include "foundation/text/TextConversion.h"
#include "platform/Module.h"

namespace qz {
namespace {

// Bound once at start-up and read on every conversion: relaxed loads of what a
// release store published.
std::atomic<ConversionHookFn> g_conversionHook{nullptr};
std::atomic<EndConversionFn> g_endConversion{nullptr};
std::atomic<IValueFactory*> g_valueFactory{nullptr};

int BindConversionHooks(void* runtimeModule, int version, int oldestVersion) {
  if (version < kConversionInterfaceVersion || oldestVersion > kConversionInterfaceVersion) return 0;
  auto hook = platform::GetModuleFunction<ConversionHookFn>(runtimeModule, "nConversionDepassementExt");
  if (!hook) return 0;
  g_conversionHook.store(hook, std::memory_order_release);
  auto end = platform::GetModuleFunction<EndConversionFn>(runtimeModule, "FinConversion");
  if (!end) return 0;
  g_endConversion.store(end, std::memory_order_release);
  auto queryProxy = platform::GetModuleFunction<RuntimeQueryProxyFn>(runtimeModule, "pQueryProxy");
  if (!queryProxy) return 0;
  g_valueFactory.store(static_cast<IValueFactory*>(queryProxy(kValueFactoryProxy)), std::memory_order_release);
  return 1;
}

}  // namespace

ConversionHookFn BoundConversionHook() { return g_conversionHook.load(std::memory_order_acquire); }
EndConversionFn BoundEndConversion() { return g_endConversion.load(std::memory_order_acquire); }
IValueFactory* BoundValueFactory() { return g_valueFactory.load(std::memory_order_acquire); }

void UnbindConversionHooks() {
  g_conversionHook.store(nullptr, std::memory_order_release);
  g_endConversion.store(nullptr, std::memory_order_release);
  g_valueFactory.store(nullptr, std::memory_order_release);
}

// The host string service does not tell its code page through any operation the
// module binds yet; the runtime's texts are in code page 1252.
uint32_t HostTextCodePage() { return kCodePage1252; }

}  // namespace qz

QZ_EXPORT int bInitVKConvFromVM(void* runtimeModule, int version, int oldestVersion) {
  return qz::GuardedEntry(0, [&] {
    if (!runtimeModule) return 0;
    return qz::BindConversionHooks(runtimeModule, version, oldestVersion);
  });
}
