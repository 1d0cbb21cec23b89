// The module search never reaches the current directory: a probe module sits in a
// scratch directory that the test makes the current one, and no relative setting,
// relative path or empty/relative entry of the linker's path finds it there. The
// whole suite also runs with LD_LIBRARY_PATH holding an empty entry (see
// platform/CMakeLists.txt), which the dynamic linker itself would read as the current
// directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Module.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

class ModuleSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qzmodsearch.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    scratch = pattern;
    fs::create_directories(scratch / "lib");
    // Any module of this system serves as the probe; it is found only under its own name.
    for (const fs::path& dir : {scratch, scratch / "lib"}) {
      fs::copy_file(fs::path(QZ_LIB_DIR) / "libqz240page.so", dir / "libqzcwdprobe.so");
    }
    previous = fs::current_path();
    fs::current_path(scratch);
    const char* ld = std::getenv("LD_LIBRARY_PATH");
    hadLibraryPath = ld != nullptr;
    if (ld) savedLibraryPath = ld;
  }
  void TearDown() override {
    SetModuleDirectory("");
    if (hadLibraryPath) {
      ::setenv("LD_LIBRARY_PATH", savedLibraryPath.c_str(), 1);
    } else {
      ::unsetenv("LD_LIBRARY_PATH");
    }
    fs::current_path(previous);
    fs::remove_all(scratch);
  }

  fs::path scratch;
  fs::path previous;
  bool hadLibraryPath = false;
  std::string savedLibraryPath;
};

TEST_F(ModuleSearchTest, CurrentDirectoryIsNeverSearched) {
  struct Case {
    const char* what;
    const char* moduleDirectory;
    const char* libraryPath;  // null: unset
  } cases[] = {
      {"no setting", "", nullptr},
      {"setting \".\"", ".", nullptr},
      {"relative setting \"lib\"", "lib", nullptr},
      {"empty linker path", "", ""},
      {"empty linker path entries", "", "::"},
      {"linker path \".\"", "", "."},
      {"relative linker path entry", "", "/nonexistent:lib:"},
  };
  for (const Case& c : cases) {
    SetModuleDirectory(c.moduleDirectory);
    if (c.libraryPath) {
      ::setenv("LD_LIBRARY_PATH", c.libraryPath, 1);
    } else {
      ::unsetenv("LD_LIBRARY_PATH");
    }
    ModuleHandle module = LoadModule("QZCWDPROBE.DLL");
    EXPECT_EQ(module, nullptr) << c.what << " loaded " << ModulePath(module);
    EXPECT_EQ(LastModuleError(), kErrorModNotFound) << c.what;
    FreeModule(module);
  }
  // Relative paths name files of the current directory: refused.
  for (const char* path : {"./libqzcwdprobe.so", "lib/libqzcwdprobe.so"}) {
    ModuleHandle module = LoadModule(path);
    EXPECT_EQ(module, nullptr) << path;
    FreeModule(module);
  }
}

TEST_F(ModuleSearchTest, AbsoluteEntriesAreSearchedByFullPath) {
  const std::string lib = (scratch / "lib").string();
  ::setenv("LD_LIBRARY_PATH", ("::relative:" + lib + "/").c_str(), 1);
  const std::vector<std::string> path = DefaultModuleSearchPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), lib) << "empty and relative entries skipped, trailing slash dropped";
  for (const std::string& dir : path) EXPECT_EQ(dir.front(), '/') << dir;

  ModuleHandle module = LoadModule("QZCWDPROBE.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ModulePath(module), lib + "/libqzcwdprobe.so");
  FreeModule(module);

  ::unsetenv("LD_LIBRARY_PATH");
  SetModuleDirectory(lib);
  module = LoadModule("QZCWDPROBE.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ModulePath(module), lib + "/libqzcwdprobe.so");
  FreeModule(module);
  module = LoadModule(lib + "/libqzcwdprobe.so");
  EXPECT_NE(module, nullptr) << "an absolute path loads as given";
  FreeModule(module);
}

}  // namespace
}  // namespace qz::platform
