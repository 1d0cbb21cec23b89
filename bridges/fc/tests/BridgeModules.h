#pragma once
// Helpers of the bridge tests: the bridges and the stand-in DDE module loaded by path
// from the library directory, as the programs of the other languages load them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "extlang/tests/LeTestSupport.h"
#include "platform/Module.h"
#include "standins/qzde/QzdeTest.h"

namespace qz::bridge::test {

using qz::le::test::LibDir;
using qz::le::test::VmControls;

inline platform::ModuleHandle OpenLibrary(const char* file) {
  return platform::LoadModule(LibDir() + "/" + file);
}

template <typename Fn>
Fn Bind(platform::ModuleHandle module, const char* name) {
  Fn fn = platform::GetModuleFunction<Fn>(module, name);
  EXPECT_NE(fn, nullptr) << name;
  return fn;
}

// The stand-in DDE module's test controls (the module the bridge loads).
struct QzdeControls {
  platform::ModuleHandle module = OpenLibrary("libqzde.so");
  PFN_QzdeTest_Reset Reset = Bind<PFN_QzdeTest_Reset>(module, "QzdeTest_Reset");
  PFN_QzdeTest_Log LogFn = Bind<PFN_QzdeTest_Log>(module, "QzdeTest_Log");
  PFN_QzdeTest_SetStartAnswer SetStartAnswer = Bind<PFN_QzdeTest_SetStartAnswer>(module, "QzdeTest_SetStartAnswer");

  std::vector<std::string> Log() const {
    std::string text(LogFn(nullptr, 0) + 1, '\0');
    text.resize(LogFn(text.data(), text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace qz::bridge::test
