// Each of the five libraries really leaves the process at its last unload and loads
// again: nothing in it (a "unique" symbol, a registered thread-local destructor) keeps
// it mapped.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Module.h"

namespace qz::platform {
namespace {

bool IsLoaded(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(ModuleUnload, EveryLibraryUnloadsAndLoadsAgain) {
  const struct {
    const char* file;
    const char* entry;
  } libraries[] = {
      {"libqz240page.so", "Execution"}, {"libqz240le.so", "QZExecuteCommande"}, {"libqz240fc.so", "APPELQZFC"},
      {"libqz240ics.so", "APPELQZ"},    {"libqz240ijv.so", "Java_Orvane_APPELQZ"},
  };
  for (const auto& library : libraries) {
    const std::string path = std::string(QZ_LIB_DIR) + "/" + library.file;
    ASSERT_FALSE(IsLoaded(path)) << library.file;
    for (int round = 0; round < 2; ++round) {
      ModuleHandle module = LoadModule(path);
      ASSERT_NE(module, nullptr) << library.file;
      EXPECT_NE(GetModuleSymbol(module, library.entry), nullptr) << library.file;
      FreeModule(module);
      EXPECT_FALSE(IsLoaded(path)) << library.file << " stayed loaded after its last unload (round " << round << ")";
    }
  }
}

}  // namespace
}  // namespace qz::platform
