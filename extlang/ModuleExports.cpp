// Entry points of qz240le that belong to the module protocol and to the virtual
// machine's binding. Every export catches everything: no exception leaves the module.
#include "extlang/LeExports.h"
#include "extlang/ModuleFrame.h"
#include "extlang/VmBinding.h"
#include "platform/Export.h"

using namespace qz::le;

QZ_EXPORT int Execution(unsigned int command, void* block) {
  try {
    return ModuleExecution(command, block);
  } catch (...) {
    return 0;
  }
}

// The virtual machine's database context, loading the virtual machine on demand;
// null when it cannot be loaded or gives no context.
QZ_EXPORT void* pGetJTContext() {
  try {
    if (LoadLanguageVm() != kVmOk) return nullptr;
    void* context = nullptr;
    if (VmGetDatabaseContext(&context) != kVmOk) return nullptr;
    return context;
  } catch (...) {
    return nullptr;
  }
}
