// The bridge core against the real qz240le and the stand-in virtual machine: the core
// loads qz240le by its Windows name, found through the module-directory setting (the
// test program lives in bin/, the modules in lib/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bridges/core/BridgeCore.h"
#include "platform/Settings.h"
#include "extlang/tests/LeTestSupport.h"

namespace qz::bridge {
namespace {

using qz::le::test::LibDir;
using qz::le::test::VmControls;

// Each test gets its own core, which has loaded nothing yet, beside a handle on the virtual
// machine module whose log shows what qz240le passed on.
class BridgeCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core loads its module by name on the first command, so the directory has to be set
    // before a test sends anything.
    platform::SetModuleDirectory(LibDir());
    vm = VmControls::Open(LibDir());
    ASSERT_TRUE(vm.module && vm.Reset);
    vm.Reset();
  }
  void TearDown() override {
    // Stops the interpreter this test started, so that the next test sees an init of its own in
    // the log.
    core.TerminateBridge();
    platform::SetModuleDirectory("");
  }
  VmControls vm;
  CBridgeCore core;
};

TEST_F(BridgeCoreTest, BlockStartsInactiveWithItsFormatWord) {
  // The unary plus yields a copy of the field, so the macro's reference parameter does not bind to
  // the field inside the block.
  EXPECT_EQ(+core.Block().m_wFormat, 2);
  EXPECT_EQ(+core.Block().m_bActive, 0);
  core.TerminateBridge();  // before any command: nothing
  EXPECT_TRUE(vm.Log().empty());
}

TEST_F(BridgeCoreTest, FirstCommandStartsQz240leAndResultsComeBack) {
  // The 0 is the wait result of the call; that the command worked shows only in the block's values
  // below.
  EXPECT_EQ(core.SendCommand("Abs(%d)", -42), 0);
  const ExchangeBlock& block = core.Block();
  EXPECT_EQ(+block.m_bActive, 1);
  EXPECT_EQ(+block.m_nValue, 42);
  EXPECT_DOUBLE_EQ(+block.m_dValue, 42.0);
  EXPECT_STREQ(block.m_szText, "42");
  EXPECT_EQ(vm.Log("init").size(), 1u);
  // A second command reuses the running interpreter.
  EXPECT_EQ(core.SendCommand("%s", "Abs(7)"), 0);
  EXPECT_EQ(+block.m_nValue, 7);
  EXPECT_EQ(vm.Log("init").size(), 1u);
}

TEST_F(BridgeCoreTest, LongCommandIsCutTo255Characters) {
  // With its two quotes the command has 302 characters; the cut keeps the opening quote and 254 of
  // the x's, and the closing quote is lost.
  const std::string text(300, 'x');
  core.SendCommand("\"%s\"", text.c_str());
  const std::vector<std::string> executed = vm.Log("execute:");
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].size(), std::strlen("execute:") + 255);
  // A "%" inside an argument reaches qz240le unchanged.
  vm.Reset();
  core.SendCommand("%s", "MESSAGE,100%");
  // The log holds the command as the virtual machine receives it, after qz240le has translated it.
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:Message(\"100%\")"});
}

TEST_F(BridgeCoreTest, LongTextTravelsByPointer) {
  const std::string longText(5000, 'L');
  EXPECT_EQ(core.DisplayLongText("X:WIN,EDT1", longText.c_str(), -2), 0);
  // Compares addresses, not contents: the block holds the caller's own pointer, so the text must
  // stay alive during the call.
  EXPECT_EQ(+core.Block().m_pszLongText, longText.c_str());
  EXPECT_EQ(+core.Block().m_nValue, -2) << "the number widened with its sign; the assignment writes no value";
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:WIN.EDT1=\"" + longText + "\""});
}

TEST_F(BridgeCoreTest, TerminateStopsAndALaterCommandStartsAgain) {
  core.SendCommand("Abs(1)");
  core.TerminateBridge();
  EXPECT_EQ(+core.Block().m_bActive, 0);
  EXPECT_EQ(vm.Log("term").size(), 1u);
  EXPECT_EQ(core.SendCommand("Abs(2)"), 0);
  EXPECT_EQ(+core.Block().m_nValue, 2);
  // The log was not reset in between, so it counts both starts.
  EXPECT_EQ(vm.Log("init").size(), 2u);
}

TEST(BridgeCoreDeathTest, MissingModuleShowsTheMessageAndExitsWithFailure) {
  // The threadsafe style runs the test program anew for the child process instead of only forking
  // it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CBridgeCore core("QZNOSUCHMODULE.DLL");
        core.SendCommand("BEEP");
      },
      ::testing::ExitedWithCode(kLoadFailureExitCode), "loadlibrary sur la DLL QZ240LE.DLL");
}

TEST(BridgeCoreDeathTest, AMalformedModuleDirectoryShowsItsMessageAndExitsWithFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable is set inside the child, so the other tests keep their environment.
  EXPECT_EXIT(
      {
        ::setenv(platform::kModuleDirectorySetting, "lib", 1);
        CBridgeCore core;
        core.SendCommand("BEEP");
      },
      ::testing::ExitedWithCode(kLoadFailureExitCode), "QZ_MODULE_DIR must be an absolute directory");
}

TEST(BridgeCoreDeathTest, MissingExportShowsTheMessageAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The directory must be valid here, or the load would fail first and the process would exit
  // instead of aborting.
  platform::SetModuleDirectory(LibDir());
  // The virtual machine's module loads but has none of the four exports.
  EXPECT_DEATH(
      {
        CBridgeCore core("qz240vm.dll");
        core.SendCommand("BEEP");
      },
      "liens avec la DLL Orvane");
  platform::SetModuleDirectory("");
}

}  // namespace
}  // namespace qz::bridge
