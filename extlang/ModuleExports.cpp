// Entry points of qz240le that belong to the module protocol and to the virtual
// machine's binding. Every export is guarded (LeGuard.h): no exception leaves the module.
#include "extlang/LeExports.h"
#include "extlang/LeGuard.h"
#include "extlang/LeSettings.h"
#include "extlang/ModuleFrame.h"
#include "extlang/VmBinding.h"
#include "platform/Export.h"

using namespace qz::le;

QZ_EXPORT int Execution(unsigned int command, void* block) {
  return Guarded<int>([&] { return ModuleExecution(command, block); });
}

// The virtual machine's database context, loading the virtual machine on demand;
// null when it cannot be loaded or gives no context.
QZ_EXPORT void* pGetJTContext() {
  return Guarded<void*>([&]() -> void* {
    if (!ConfigureLeSettings() || LoadLanguageVm() != kVmOk) return nullptr;
    void* context = nullptr;
    if (VmGetDatabaseContext(&context) != kVmOk) return nullptr;
    return context;
  });
}
