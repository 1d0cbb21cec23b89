#pragma once
// Helpers of the qz240le tests: the stand-in virtual machine's test controls, and
// copies of libqz240le.so loaded by path.
//
// lib/libqz240le.so finds lib/libqz240vm.so in its own directory. The copies under
// lib/vmtest/<variant>/ find the variant beside them: "noterm" (no VKETerm),
// "nooperation" (no nVKEOperation) and "absent" (no module). Copies stay loaded for the
// whole process: the stand-in keeps pointers to their context blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "extlang/LeExports.h"
#include "platform/Module.h"
#include "standins/qz240vm/QzVmTest.h"

namespace qz::le::test {

inline std::string LibDir() { return QZ_LIB_DIR; }
inline std::string VariantDir(const char* variant) { return LibDir() + "/vmtest/" + variant; }

// True when some stand-in virtual machine is loaded in this process already: a module
// asked for by bare name is then found among the loaded ones (as on Windows), so a
// test of the "module not found" answer cannot run in this process. CTest runs every
// test in a process of its own.
inline bool StandinVmLoaded() {
  void* handle = ::dlopen("libqz240vm.so", RTLD_LAZY | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

// The test controls of the stand-in module in a directory (the same handle qz240le
// gets when it loads that file).
struct VmControls {
  platform::ModuleHandle module = nullptr;
  PFN_QzVmTest_Reset Reset = nullptr;
  PFN_QzVmTest_Log LogFn = nullptr;
  PFN_QzVmTest_SetElement SetElement = nullptr;
  PFN_QzVmTest_SetFunctionResult SetFunctionResult = nullptr;
  PFN_QzVmTest_SetFunctionCode SetFunctionCode = nullptr;
  PFN_QzVmTest_SetCallStatus SetCallStatus = nullptr;
  PFN_QzVmTest_SetInitCode SetInitCode = nullptr;
  PFN_QzVmTest_SetRuntimeLevel SetRuntimeLevel = nullptr;
  PFN_QzVmTest_Evaluate Evaluate = nullptr;
  PFN_QzVmTest_DatabaseContext DatabaseContext = nullptr;

  static VmControls Open(const std::string& dir) {
    VmControls c;
    c.module = platform::LoadModule(dir + "/libqz240vm.so");
    if (!c.module) return c;
    auto get = [&](auto& fn, const char* name) {
      fn = platform::GetModuleFunction<std::remove_reference_t<decltype(fn)>>(c.module, name);
    };
    get(c.Reset, "QzVmTest_Reset");
    get(c.LogFn, "QzVmTest_Log");
    get(c.SetElement, "QzVmTest_SetElement");
    get(c.SetFunctionResult, "QzVmTest_SetFunctionResult");
    get(c.SetFunctionCode, "QzVmTest_SetFunctionCode");
    get(c.SetCallStatus, "QzVmTest_SetCallStatus");
    get(c.SetInitCode, "QzVmTest_SetInitCode");
    get(c.SetRuntimeLevel, "QzVmTest_SetRuntimeLevel");
    get(c.Evaluate, "QzVmTest_Evaluate");
    get(c.DatabaseContext, "QzVmTest_DatabaseContext");
    return c;
  }

  // The log, one entry per line.
  std::vector<std::string> Log() const {
    std::string text(LogFn(nullptr, 0) + 1, '\0');
    text.resize(LogFn(text.data(), text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Only the log lines that start with the prefix.
  std::vector<std::string> Log(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

// A copy of qz240le loaded by path, with its exports.
struct LeModule {
  platform::ModuleHandle module = nullptr;
  PFN_Execution Execution = nullptr;
  PFN_pGetJTContext pGetJTContext = nullptr;
  PFN_wGetTypeValeurRetour wGetTypeValeurRetour = nullptr;
  PFN_nGetValeurRetour nGetValeurRetour = nullptr;
  PFN_bGetValeurRetour bGetValeurRetour = nullptr;
  PFN_i64GetValeurRetour i64GetValeurRetour = nullptr;
  PFN_dGetValeurRetour dGetValeurRetour = nullptr;
  PFN_pszGetValeurRetour pszGetValeurRetour = nullptr;

  static LeModule Open(const std::string& dir) {
    LeModule m;
    m.module = platform::LoadModule(dir + "/libqz240le.so");
    if (!m.module) return m;
    auto get = [&](auto& fn, const char* name) {
      fn = platform::GetModuleFunction<std::remove_reference_t<decltype(fn)>>(m.module, name);
    };
    get(m.Execution, "Execution");
    get(m.pGetJTContext, "pGetJTContext");
    get(m.wGetTypeValeurRetour, "wGetTypeValeurRetour");
    get(m.nGetValeurRetour, "nGetValeurRetour");
    get(m.bGetValeurRetour, "bGetValeurRetour");
    get(m.i64GetValeurRetour, "i64GetValeurRetour");
    get(m.dGetValeurRetour, "dGetValeurRetour");
    get(m.pszGetValeurRetour, "pszGetValeurRetour");
    return m;
  }

  bool Complete() const {
    return module && Execution && pGetJTContext && wGetTypeValeurRetour && nGetValeurRetour && bGetValeurRetour &&
           i64GetValeurRetour && dGetValeurRetour && pszGetValeurRetour;
  }
};

}  // namespace qz::le::test
