// qz240le driven through its exports, loaded by file name as a foreign program or
// the host loads it, with the stand-in virtual machine beside it.
#include <cstring>
#include <string>
#include <vector>

#include "extlang/VmInterface.h"
#include "extlang/tests/LeTestSupport.h"
#include "platform/tests/ScopedSetting.h"

namespace qz::le::test {
namespace {

std::vector<std::string> SubcodeLines(std::initializer_list<int> subcodes) {
  std::vector<std::string> lines;
  for (int s : subcodes) lines.push_back("execution:3053," + std::to_string(s));
  return lines;
}

// The host side of an attach is the stand-in module's own "Execution" (the same
// export qz240le calls when it binds the virtual machine as host), so the recording
// host is the stand-in. The attaching qz240le is the copy in vmtest/nooperation, whose
// frame no other test touches.
class AttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(VariantDir("nooperation"));
    le = LeModule::Open(VariantDir("nooperation"));
    ASSERT_TRUE(vm.module && vm.Reset);
    ASSERT_TRUE(le.Complete());
    vm.Reset();
    // Start from no frame whatever earlier tests of this process did: every test
    // detaches what it attached, and one detach at count 0 or 1 ends the frame.
    le.Execution(4875, nullptr);
  }
  VmControls vm;
  LeModule le;
};

TEST_F(AttachTest, HostSubcodeOrderDependsOnTheMainObject) {
  int mainObject = 0;
  struct Case {
    uint32_t size;
    void* main;
    std::vector<std::string> expected;
  } cases[] = {
      // Level-8 block: the main object word is not read, so 7 is asked.
      {8, &mainObject, SubcodeLines({9, 10, 12, 13, 15, 14, 17, 7, 1, 5, 2, 3, 4, 8})},
      {20, nullptr, SubcodeLines({9, 10, 12, 13, 15, 14, 17, 7, 1, 5, 2, 3, 4, 8})},
      {20, &mainObject, SubcodeLines({9, 10, 12, 13, 15, 14, 17, 1, 5, 2, 3, 4, 8})},
  };
  for (const Case& c : cases) {
    vm.Reset();
    LeAttachBlock block{c.size, vm.module, 0, 0, c.main};
    EXPECT_EQ(le.Execution(3985, &block), 1);
    EXPECT_EQ(vm.Log("execution:"), c.expected) << "size " << c.size;
    // A second attach binds nothing again.
    vm.Reset();
    EXPECT_EQ(le.Execution(3985, &block), 1);
    EXPECT_TRUE(vm.Log().empty());
    EXPECT_EQ(le.Execution(4875, nullptr), 1);
    EXPECT_EQ(le.Execution(4875, nullptr), 1);
  }
}

// Every start of the module reads its settings: a malformed one fails the first
// attach, the interpreter's start, a new LE context and the virtual machine's context,
// each time with a message that names the setting and what it accepts; with the
// setting mended or taken away the module starts.
TEST_F(AttachTest, EveryStartRefusesAMalformedSettingAndNamesIt) {
  const auto initModule = platform::GetModuleFunction<PFN_InitModule>(le.module, "InitModule");
  const auto createContext = platform::GetModuleFunction<void* (*)(LE_W)>(le.module, "LE_CreateContexteJT");
  ASSERT_TRUE(initModule && createContext);
  struct CCase {
    const char* setting;
    std::vector<std::string> refused;
    std::string good;  // taken (the default where there is one: later tests see no change)
    const char* message;
  };
  std::vector<std::string> codePages = {"0", "65536", "4242"};
  codePages.insert(codePages.end(), std::begin(platform::test::kLooseNumbers), std::end(platform::test::kLooseNumbers));
  const CCase cases[] = {
      {"QZ_ANSI_CODEPAGE", codePages, "1252", "QZ_ANSI_CODEPAGE "},
      {"QZ_MODULE_DIR", {"lib", "./vmtest"}, LibDir(), "QZ_MODULE_DIR must be an absolute directory"},
  };
  LeAttachBlock block{20, vm.module, 0, 0, nullptr};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.setting);
    platform::test::CScopedSetting setting(c.setting, nullptr);
    vm.Reset();
    for (const std::string& value : c.refused) {
      SCOPED_TRACE(value);
      setting.Set(value.c_str());
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(le.Execution(3985, &block), 0);
      EXPECT_EQ(initModule(nullptr), -1);
      EXPECT_EQ(createContext(0), nullptr);
      EXPECT_EQ(le.pGetJTContext(), nullptr);
      const std::string said = ::testing::internal::GetCapturedStderr();
      size_t count = 0;
      for (size_t at = said.find(std::string("libqz240le: ") + c.message); at != std::string::npos;
           at = said.find(std::string("libqz240le: ") + c.message, at + 1)) {
        ++count;
      }
      EXPECT_EQ(count, 4u) << said;
    }
    EXPECT_TRUE(vm.Log().empty());  // nothing reached the host
    setting.Set(c.good.c_str());
    EXPECT_EQ(le.Execution(3985, &block), 1);
    EXPECT_EQ(le.Execution(4875, nullptr), 1);
  }
  // The code page's message says what it accepts.
  platform::test::CScopedSetting codePage("QZ_ANSI_CODEPAGE", "65536");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(le.Execution(3985, &block), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "QZ_ANSI_CODEPAGE must be a whole number from 1 to 65535 (a code page)"),
            std::string::npos);
  codePage.Set("4242");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(le.Execution(3985, &block), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("QZ_ANSI_CODEPAGE names code page 4242, which the "
                                                          "system cannot convert"),
            std::string::npos);
}

TEST_F(AttachTest, FrameSurvivesTheFirstOfTwoDetaches) {
  LeAttachBlock block{20, vm.module, 0, 0, nullptr};
  vm.SetRuntimeLevel(2);  // the runtime object now asks for runtime types: 4963 needs a frame
  ASSERT_EQ(le.Execution(3985, &block), 1);
  ASSERT_EQ(le.Execution(3985, &block), 1);
  EXPECT_EQ(le.Execution(4963, nullptr), 1);
  EXPECT_EQ(le.Execution(4875, nullptr), 1);
  EXPECT_EQ(le.Execution(4963, nullptr), 1) << "frame kept after the first detach";
  EXPECT_EQ(le.Execution(4875, nullptr), 1);
  EXPECT_EQ(le.Execution(4963, nullptr), 2) << "frame destroyed by the second detach";
  vm.SetRuntimeLevel(1);
  EXPECT_EQ(le.Execution(4963, nullptr), 1) << "level 1 asks for no runtime types";
}

TEST_F(AttachTest, ProtocolAnswers) {
  struct Case {
    unsigned int command;
    int expected;
  } cases[] = {{4879, 1}, {5684, 1}, {5864, 1}, {5238, 0}, {1234, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(le.Execution(c.command, nullptr), c.expected) << c.command;
  // An attach without a host binds nothing and still succeeds; its detach ends it.
  LeAttachBlock noHost{20, nullptr, 0, 0, nullptr};
  EXPECT_EQ(le.Execution(3985, &noHost), 1);
  EXPECT_TRUE(vm.Log("execution:").empty());
  EXPECT_EQ(le.Execution(5238, nullptr), 0);
  EXPECT_EQ(le.Execution(4875, nullptr), 1);
}

TEST_F(AttachTest, HostWithoutExecutionRefusesTheAttachAndALaterAttachRetries) {
  platform::ModuleHandle noExecution = platform::LoadModule(LibDir() + "/libqz240ics.so");
  ASSERT_NE(noExecution, nullptr);
  ASSERT_EQ(platform::GetModuleSymbol(noExecution, "Execution"), nullptr);
  LeAttachBlock bad{20, noExecution, 0, 0, nullptr};
  EXPECT_EQ(le.Execution(3985, &bad), 0);
  LeAttachBlock good{20, vm.module, 0, 0, nullptr};
  EXPECT_EQ(le.Execution(3985, &good), 1);
  EXPECT_EQ(vm.Log("execution:3053,9").size(), 1u) << "the failed attach left no frame behind";
  EXPECT_EQ(le.Execution(4875, nullptr), 1);
  platform::FreeModule(noExecution);
}

TEST(LeExports, ResolveTypesBeforeAnyAttachAnswers1) {
  // The copy beside no virtual machine: nothing else attaches it.
  LeModule le = LeModule::Open(VariantDir("absent"));
  ASSERT_TRUE(le.Complete());
  EXPECT_EQ(le.Execution(4963, nullptr), 1);
}

TEST(LeExports, GettersAnswerZeroWithoutTheVirtualMachine) {
  if (StandinVmLoaded()) GTEST_SKIP() << "a stand-in is loaded in this process already; run this test alone";
  for (const char* variant : {"absent", "noterm"}) {
    LeModule le = LeModule::Open(VariantDir(variant));
    ASSERT_TRUE(le.Complete()) << variant;
    EXPECT_EQ(le.pGetJTContext(), nullptr) << variant;
    EXPECT_EQ(le.wGetTypeValeurRetour(), 0) << variant;
    EXPECT_EQ(le.nGetValeurRetour(), 0);
    EXPECT_EQ(le.bGetValeurRetour(), 0);
    EXPECT_EQ(le.i64GetValeurRetour(), 0);
    EXPECT_EQ(le.dGetValeurRetour(), 0.0);
    EXPECT_EQ(le.pszGetValeurRetour(), nullptr);
  }
}

TEST(LeExports, ResultsOfEveryTypeThroughTheGetters) {
  LeModule le = LeModule::Open(LibDir());
  VmControls vm = VmControls::Open(LibDir());
  ASSERT_TRUE(le.Complete());
  ASSERT_TRUE(vm.module && vm.Evaluate && vm.DatabaseContext);
  void* context = le.pGetJTContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context, vm.DatabaseContext());
  EXPECT_EQ(le.pGetJTContext(), context) << "a second call does not load again";

  ASSERT_EQ(vm.Evaluate("42"), 0);
  EXPECT_EQ(le.wGetTypeValeurRetour(), kVmTypeInt32);
  EXPECT_EQ(le.nGetValeurRetour(), 42);
  EXPECT_EQ(le.bGetValeurRetour(), 42);
  ASSERT_NE(le.pszGetValeurRetour(), nullptr);
  EXPECT_STREQ(le.pszGetValeurRetour(), "42");

  ASSERT_EQ(vm.Evaluate("-12345678901"), 0);
  EXPECT_EQ(le.wGetTypeValeurRetour(), kVmTypeInt64);
  EXPECT_EQ(le.i64GetValeurRetour(), -12345678901LL);

  ASSERT_EQ(vm.Evaluate("2.5"), 0);
  EXPECT_EQ(le.wGetTypeValeurRetour(), kVmTypeDouble);
  EXPECT_DOUBLE_EQ(le.dGetValeurRetour(), 2.5);

  ASSERT_EQ(vm.Evaluate("\"caf\xE9 \"\"noir\"\"\""), 0);
  EXPECT_EQ(le.wGetTypeValeurRetour(), kVmTypeText);
  ASSERT_NE(le.pszGetValeurRetour(), nullptr);
  EXPECT_STREQ(le.pszGetValeurRetour(), "caf\xE9 \"noir\"");
}

TEST(LeExports, WithoutTheTextOperationTheTextGetterAnswersNull) {
  LeModule le = LeModule::Open(VariantDir("nooperation"));
  VmControls vm = VmControls::Open(VariantDir("nooperation"));
  ASSERT_TRUE(le.Complete());
  ASSERT_TRUE(vm.module && vm.Evaluate);
  ASSERT_NE(le.pGetJTContext(), nullptr) << "a missing optional entry point does not fail the binding";
  ASSERT_EQ(vm.Evaluate("\"abc\""), 0);
  EXPECT_EQ(le.wGetTypeValeurRetour(), kVmTypeText);
  EXPECT_EQ(le.pszGetValeurRetour(), nullptr);
}

}  // namespace
}  // namespace qz::le::test
