#include "extlang/VmBinding.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include "extlang/AnsiText.h"
#include "extlang/LeExports.h"
#include "extlang/LeGuard.h"
#include "platform/Export.h"

namespace qz::le {
namespace {

// The fifteen entry points qz240le calls, null until bound.
struct VmEntryPoints {
  PFN_nVKEInitEx nVKEInitEx;
  PFN_VKETerm VKETerm;
  PFN_nVKEOuvreQZLA nVKEOuvreQZLA;
  PFN_nVKEInitProjet nVKEInitProjet;
  PFN_nVKESetCallbackA nVKESetCallbackA;
  PFN_nVKESetCompatibleA nVKESetCompatibleA;
  PFN_nVKESetParent nVKESetParent;
  PFN_nVKEExecuteA nVKEExecuteA;
  PFN_nVKEEvalueA nVKEEvalueA;
  PFN_nVKEEmpile nVKEEmpile;
  PFN_nVKEAppelle nVKEAppelle;
  PFN_nVKEEcritPropElemA nVKEEcritPropElemA;
  PFN_VKEReprise VKEReprise;
  PFN_nVKEGetJTContext nVKEGetJTContext;
  PFN_nVKEOperation nVKEOperation;
};

// Module-wide state, written only while loading and unloading.
platform::ModuleHandle gVmModule = nullptr;
bool gVmLoadedHere = false;
VmEntryPoints gVm{};
VmContextBlock gContext{};
VmResultArea gResult{};
VmStatusArea gStatus{};

// Looks the 85 names up in their order; answers false when a mandatory one (the
// first two) is missing. Only the used entry points are kept.
bool BindVmEntryPoints(platform::ModuleHandle module, VmEntryPoints& out) {
  VmEntryPoints bound{};
  struct Row {
    const char* name;
    void** slot;
  };
#define QZ_LE_ROW_0(name) {#name, nullptr},
#define QZ_LE_ROW_1(name) {#name, reinterpret_cast<void**>(&bound.name)},
#define QZ_LE_ROW(name, used) QZ_LE_ROW_##used(name)
  const Row rows[] = {QZ_VM_ENTRY_POINTS(QZ_LE_ROW)};
#undef QZ_LE_ROW
#undef QZ_LE_ROW_1
#undef QZ_LE_ROW_0
  static_assert(sizeof(rows) / sizeof(rows[0]) == 85);
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    void* symbol = platform::GetModuleSymbol(module, rows[i].name);
    if (i < 2 && !symbol) return false;
    if (rows[i].slot) *rows[i].slot = symbol;
  }
  out = bound;
  return true;
}

// Calls an optional entry point: 9 when the module is not loaded, 1 when the entry
// point is missing.
template <typename Fn, typename... Args>
int32_t CallVm(Fn fn, Args... args) {
  if (!gVmModule) return kVmNotLoaded;
  if (!fn) return kVmEntryMissing;
  return fn(&gContext, args...);
}

}  // namespace

// Loading and unloading may be asked for from a foreign thread (pGetJTContext) while
// the interpreter's worker starts or stops the machine: one lock keeps them apart.
std::recursive_mutex& VmLoadLock() {
  static std::recursive_mutex lock;
  return lock;
}

int32_t LoadLanguageVm() {
  std::lock_guard guard(VmLoadLock());
  if (gVmModule) return kVmOk;
  platform::ModuleHandle module = platform::LoadModule(kVmModuleName, reinterpret_cast<const void*>(&LoadLanguageVm));
  if (!module) return kVmModuleNotFound;
  gVmLoadedHere = true;
  VmEntryPoints bound{};
  if (!BindVmEntryPoints(module, bound)) {
    // Not recorded: a later load tries again from the start. The module is released
    // so that retries do not pile up references to it.
    platform::FreeModule(module);
    gVmLoadedHere = false;
    return kVmEntryMissing;
  }
  gVm = bound;
  gVmModule = module;
  gResult = VmResultArea{};
  gStatus = VmStatusArea{};
  gContext.m_wFormat = kVmBlockFormat;
  gContext.m_pResult = &gResult;
  gContext.m_pStatus = &gStatus;
  gContext.m_dwFormat2 = kVmBlockFormat2;
  VmInitParameters parameters{};
  parameters.m_dwWords[0] = 16;
  parameters.m_dwWords[1] = sizeof(VmInitParameters);
  return gVm.nVKEInitEx(&gContext, &parameters);
}

void UnloadLanguageVm() {
  std::lock_guard guard(VmLoadLock());
  if (!gVmModule) return;
  gVm.VKETerm(&gContext);
  if (gVmLoadedHere) platform::FreeModule(gVmModule);
  gVmModule = nullptr;
  gVmLoadedHere = false;
  gVm = VmEntryPoints{};
  gResult = VmResultArea{};
  gStatus = VmStatusArea{};
}

bool IsVmLoaded() { return gVmModule != nullptr; }
platform::ModuleHandle VmModule() { return gVmModule; }

int32_t VmOpenLibrary(const char* path) { return CallVm(gVm.nVKEOuvreQZLA, path); }
int32_t VmInitProject(const char* project) { return CallVm(gVm.nVKEInitProjet, project); }
int32_t VmSetEventCallback(VmEventCallback callback, void* context) {
  return CallVm(gVm.nVKESetCallbackA, callback, context);
}
int32_t VmSetCompatibleCallback(VmEventCallback callback, void* context) {
  return CallVm(gVm.nVKESetCompatibleA, callback, context);
}
int32_t VmSetNoParent() { return CallVm(gVm.nVKESetParent, intptr_t{0}); }
int32_t VmExecute(const char* statement) { return CallVm(gVm.nVKEExecuteA, statement); }

int32_t VmExecuteFormatted(const char* format, ...) {
  if (!gVmModule) return kVmNotLoaded;
  std::string statement;
  va_list arguments;
  va_start(arguments, format);
  bool ok = FormatAnsi(statement, format, arguments);
  va_end(arguments);
  if (!ok || statement.empty()) return kVmFormatEmpty;
  return CallVm(gVm.nVKEExecuteA, statement.c_str());
}

int32_t VmEvaluate(const char* expression) { return CallVm(gVm.nVKEEvalueA, expression); }
int32_t VmPush(const void* value, int32_t type) { return CallVm(gVm.nVKEEmpile, value, type); }
int32_t VmCallFunction(int32_t number, int32_t variant, int32_t count) {
  return CallVm(gVm.nVKEAppelle, int32_t{1}, number, variant, count);
}
int32_t VmWriteElement(const char* element) { return CallVm(gVm.nVKEEcritPropElemA, element, int32_t{-1}); }
int32_t VmGetDatabaseContext(void** context) { return CallVm(gVm.nVKEGetJTContext, context); }

int32_t VmResume() {
  if (!gVm.VKEReprise) return kVmEntryMissing;
  return gVm.VKEReprise(&gContext);
}

int32_t VmPrepareText() { return CallVm(gVm.nVKEOperation, int32_t{5}, int32_t{5}, int32_t{0}); }
int32_t VmLastStatus() { return gStatus.m_nStatus; }

VmContextBlock& GetVmContextBlock() { return gContext; }
VmResultArea& GetVmResultArea() { return gResult; }

}  // namespace qz::le

// Return-value getters: the value of the last statement or call, from the result
// area; 0 (or null) while the virtual machine is not loaded.
using namespace qz::le;

QZ_EXPORT uint16_t wGetTypeValeurRetour() {
  return Guarded<uint16_t>([&] { return IsVmLoaded() ? GetVmResultArea().m_wType : 0; });
}

QZ_EXPORT int32_t nGetValeurRetour() {
  return Guarded<int32_t>([&] { return IsVmLoaded() ? GetVmResultArea().m_nValue : 0; });
}

QZ_EXPORT int32_t bGetValeurRetour() {
  return Guarded<int32_t>([] { return nGetValeurRetour(); });
}

QZ_EXPORT int64_t i64GetValeurRetour() {
  return Guarded<int64_t>([&] { return IsVmLoaded() ? GetVmResultArea().m_i64Value : 0; });
}

QZ_EXPORT double dGetValeurRetour() {
  return Guarded<double>([&] { return IsVmLoaded() ? GetVmResultArea().m_dValue : 0.0; });
}

QZ_EXPORT const char* pszGetValeurRetour() {
  return Guarded<const char*>(
      [&]() -> const char* {
        if (!IsVmLoaded() || VmPrepareText() != kVmOk) return nullptr;
        return GetVmResultArea().m_pszText;
      },
      [] { return nullptr; });
}
