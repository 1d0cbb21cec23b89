// Loading, binding and the wrappers, through the module's own operations (the static
// twin of qz240le in this test program). The test program's directory holds no
// virtual machine, so the module-directory setting chooses the stand-in variant.
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>

#include "extlang/ModuleFrame.h"
#include "extlang/VmBinding.h"
#include "extlang/tests/LeTestSupport.h"

namespace qz::le::test {
namespace {

class VmBindingTest : public ::testing::Test {
 protected:
  void SetUp() override { UnloadLanguageVm(); }
  // The binding goes first, while vm still holds the module, and the module handle is released
  // last. In a test that never opened the controls, vm.module is still null here.
  void TearDown() override {
    UnloadLanguageVm();
    platform::SetModuleDirectory("");
    platform::FreeModule(vm.module);
  }
  // Opens the test controls of the stand-in in lib/ and clears its log.
  void OpenControls() {
    vm = VmControls::Open(LibDir());
    ASSERT_TRUE(vm.module && vm.Reset);
    vm.Reset();
  }
  // The controls come from lib/ whatever directory is given. When dir names a variant, vm
  // therefore speaks to another module than the one bound.
  void LoadFrom(const std::string& dir) {
    OpenControls();
    platform::SetModuleDirectory(dir);
    ASSERT_EQ(LoadLanguageVm(), kVmOk);
  }
  VmControls vm;
};

TEST_F(VmBindingTest, WrappersAnswer9BeforeLoading) {
  OpenControls();
  void* context = nullptr;
  int32_t one = 1;
  // The captured variables are held by reference; they are declared before the table and outlive
  // the loop that makes the calls.
  const std::pair<const char*, std::function<int32_t()>> wrappers[] = {
      {"VmOpenLibrary", [] { return VmOpenLibrary("lib"); }},
      {"VmInitProject", [] { return VmInitProject("p"); }},
      {"VmSetEventCallback", [] { return VmSetEventCallback(nullptr, nullptr); }},
      {"VmSetCompatibleCallback", [] { return VmSetCompatibleCallback(nullptr, nullptr); }},
      {"VmSetNoParent", [] { return VmSetNoParent(); }},
      {"VmExecute", [] { return VmExecute("Bip()"); }},
      {"VmExecuteFormatted", [] { return VmExecuteFormatted("%s", "Bip()"); }},
      {"VmEvaluate", [] { return VmEvaluate("1"); }},
      {"VmPush", [&] { return VmPush(&one, 2); }},
      {"VmCallFunction", [] { return VmCallFunction(8, 1, 0); }},
      {"VmWriteElement", [] { return VmWriteElement("EDT1"); }},
      {"VmGetDatabaseContext", [&] { return VmGetDatabaseContext(&context); }},
      {"VmPrepareText", [] { return VmPrepareText(); }},
  };
  for (const auto& [name, call] : wrappers) EXPECT_EQ(call(), kVmNotLoaded) << name;
  EXPECT_EQ(VmLastStatus(), 0);
  EXPECT_TRUE(vm.Log().empty()) << "nothing reached the virtual machine";
  // Without any result the getters answer with empty values: type 0 and a null text.
  EXPECT_EQ(wGetTypeValeurRetour(), 0);
  EXPECT_EQ(pszGetValeurRetour(), nullptr);
}

TEST_F(VmBindingTest, LoadCodes) {
  if (StandinVmLoaded()) GTEST_SKIP() << "a stand-in is loaded in this process already; run this test alone";
  platform::SetModuleDirectory(VariantDir("absent"));
  EXPECT_EQ(LoadLanguageVm(), kVmModuleNotFound);
  EXPECT_FALSE(IsVmLoaded());

  platform::SetModuleDirectory(VariantDir("noterm"));
  EXPECT_EQ(LoadLanguageVm(), kVmEntryMissing);
  EXPECT_FALSE(IsVmLoaded());
  EXPECT_EQ(LoadLanguageVm(), kVmEntryMissing) << "a failed binding is tried again from the start";
  EXPECT_EQ(VmExecute("Bip()"), kVmNotLoaded);

  OpenControls();
  platform::SetModuleDirectory(LibDir());
  EXPECT_EQ(LoadLanguageVm(), kVmOk);
  EXPECT_TRUE(IsVmLoaded());
  EXPECT_EQ(platform::ModulePath(VmModule()), LibDir() + "/libqz240vm.so");
  EXPECT_EQ(LoadLanguageVm(), kVmOk);
  // LoadLanguageVm succeeded twice since the log was cleared, yet only the first call initialised
  // the virtual machine.
  EXPECT_EQ(vm.Log("init"), std::vector<std::string>{"init:16,44"}) << "one load, one initialisation";

  const VmContextBlock& block = GetVmContextBlock();
  // Packed fields are read by value: gtest would bind references to them.
  const uint16_t format = block.m_wFormat;
  const uint32_t format2 = block.m_dwFormat2;
  const VmResultArea* result = block.m_pResult;
  const VmStatusArea* status = block.m_pStatus;
  EXPECT_EQ(format, 16);
  EXPECT_EQ(format2, 20u);
  EXPECT_EQ(result, &GetVmResultArea());
  EXPECT_NE(status, nullptr);

  // The controls keep the module loaded after this, so the log can still be read for the
  // termination entry.
  UnloadLanguageVm();
  EXPECT_FALSE(IsVmLoaded());
  EXPECT_EQ(vm.Log("term").size(), 1u);
  EXPECT_EQ(VmExecute("Bip()"), kVmNotLoaded);
}

TEST_F(VmBindingTest, InitialisationCodeIsTheLoadResult) {
  OpenControls();
  // Has to be set before the load, because the initialisation runs inside LoadLanguageVm.
  vm.SetInitCode(7);
  platform::SetModuleDirectory(LibDir());
  EXPECT_EQ(LoadLanguageVm(), 7);
  // An initialisation code other than kVmOk does not undo the binding, so a caller cannot take
  // such a result to mean that nothing is loaded.
  EXPECT_TRUE(IsVmLoaded());
}

TEST_F(VmBindingTest, ModuleIsNeverTakenFromTheCurrentDirectory) {
  // The current directory holds a virtual machine, but neither the module's directory
  // nor the setting does.
  if (StandinVmLoaded()) GTEST_SKIP() << "a stand-in is loaded in this process already; run this test alone";
  std::string cwd(4096, '\0');
  ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
  ASSERT_EQ(::chdir(LibDir().c_str()), 0);
  platform::SetModuleDirectory(VariantDir("absent"));
  // This check is not fatal, so the old current directory is restored below even when it fails.
  EXPECT_EQ(LoadLanguageVm(), kVmModuleNotFound);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(VmBindingTest, FormattedStatements) {
  LoadFrom(LibDir());
  EXPECT_EQ(VmExecuteFormatted("%s", ""), kVmFormatEmpty);
  // A precision of 0 prints nothing from a non-empty argument: it is the formatted text that must
  // not be empty, not the arguments.
  EXPECT_EQ(VmExecuteFormatted("%.0s", "Bip()"), kVmFormatEmpty);
  EXPECT_TRUE(vm.Log("execute:").empty()) << "an empty statement never reaches the virtual machine";

  EXPECT_EQ(VmExecuteFormatted("Abs(%d)", -7), kVmOk);
  EXPECT_EQ(wGetTypeValeurRetour(), kVmTypeInt32);
  EXPECT_EQ(nGetValeurRetour(), 7);

  // A statement longer than 10,240 characters arrives whole.
  std::string longText(12000, 'x');
  longText[11999] = 'z';
  EXPECT_EQ(VmExecuteFormatted("%s=\"%s\"", "EDT1", longText.c_str()), kVmOk);
  ASSERT_EQ(VmEvaluate("EDT1"), kVmOk);
  ASSERT_NE(pszGetValeurRetour(), nullptr);
  EXPECT_EQ(std::string(pszGetValeurRetour()), longText);
}

TEST_F(VmBindingTest, StatementsCallsAndElementWrites) {
  LoadFrom(LibDir());
  vm.SetElement("EDT1..Y", "12");
  EXPECT_EQ(VmExecute("EDT1..Y"), kVmOk);
  EXPECT_EQ(nGetValeurRetour(), 12);
  EXPECT_NE(VmEvaluate("NOSUCH"), kVmOk) << "an unknown element fails";
  EXPECT_EQ(VmResume(), kVmOk);

  const char* list = "LIST";
  const char* value = "x";
  int32_t index = 3;
  // Pushing leaves no log entry of its own. The values appear, in the order pushed, in the entry
  // of the call that takes them, and the call's last argument gives their number. Texts are pushed
  // by their characters, the integer by its address.
  EXPECT_EQ(VmPush(list, kVmTypeText), kVmOk);
  EXPECT_EQ(VmPush(value, kVmTypeText), kVmOk);
  EXPECT_EQ(VmPush(&index, kVmTypeInt32), kVmOk);
  vm.SetCallStatus(0);
  EXPECT_EQ(VmCallFunction(14, 1, 3), kVmOk);
  EXPECT_EQ(VmLastStatus(), 0);
  EXPECT_EQ(VmPush(list, kVmTypeText), kVmOk);
  // The call itself still returns kVmOk; the status of 33 is seen only through VmLastStatus.
  vm.SetCallStatus(33);
  EXPECT_EQ(VmCallFunction(93, 1, 1), kVmOk);
  EXPECT_EQ(VmLastStatus(), 33);

  // The element write takes its value from this push, so the push has to come directly before it.
  EXPECT_EQ(VmPush("hello", kVmTypeText), kVmOk);
  EXPECT_EQ(VmWriteElement("LIST[3]"), kVmOk);
  EXPECT_EQ(VmEvaluate("LIST[3]"), kVmOk);
  // Reading the result as text makes the getter call the virtual machine once more, which is the
  // "operation:5,5,0" entry expected after the evaluation. The integer getter above adds no entry.
  EXPECT_STREQ(pszGetValeurRetour(), "hello");

  EXPECT_EQ(VmExecute("ExecuteTraitement(\"BTN\",trtCLIC)"), kVmOk);
  EXPECT_EQ(VmOpenLibrary("/x/app.qzl"), kVmOk);
  EXPECT_EQ(VmInitProject("PROJ"), kVmOk);
  EXPECT_EQ(VmSetNoParent(), kVmOk);
  void* context = nullptr;
  EXPECT_EQ(VmGetDatabaseContext(&context), kVmOk);
  EXPECT_EQ(context, vm.DatabaseContext());

  // The whole log is compared, so an additional call, a missing one or a changed order fails the
  // test.
  const std::vector<std::string> expected = {
      "execute:EDT1..Y",
      "evaluate:NOSUCH",
      "reprise",
      "appelle:14,1,3(\"LIST\",\"x\",3)",
      "appelle:93,1,1(\"LIST\")",
      "ecrit:LIST[3]=\"hello\"",
      "evaluate:LIST[3]",
      "operation:5,5,0",
      "execute:ExecuteTraitement(\"BTN\",trtCLIC)",
      "call:ExecuteTraitement(\"BTN\",trtCLIC)",
      "ouvreqzl:/x/app.qzl",
      "initprojet:PROJ",
      "setparent:0",
      "getjtcontext",
  };
  std::vector<std::string> log = vm.Log();
  ASSERT_GE(log.size(), 1u);
  log.erase(log.begin());  // "init:16,44"
  EXPECT_EQ(log, expected);
}

TEST_F(VmBindingTest, MissingOptionalEntryPointAnswers1) {
  // This second handle keeps the variant loaded until the binding has been dropped at the end of
  // the test.
  VmControls variant = VmControls::Open(VariantDir("nooperation"));
  LoadFrom(VariantDir("nooperation"));
  EXPECT_EQ(VmEvaluate("\"abc\""), kVmOk);
  // Loading succeeds without this entry point, unlike the one missing from "noterm". The cost
  // shows only here: the text cannot be prepared, so the getter gives null although "abc" was
  // evaluated.
  EXPECT_EQ(VmPrepareText(), kVmEntryMissing);
  EXPECT_EQ(pszGetValeurRetour(), nullptr);
  UnloadLanguageVm();
  platform::FreeModule(variant.module);
}

TEST_F(VmBindingTest, VirtualMachineBoundAsHostGivesTheStringService) {
  LoadFrom(LibDir());
  ASSERT_EQ(BindVmAsHost(VmModule()), 1);
  EXPECT_EQ(vm.Log("execution:"), (std::vector<std::string>{"execution:3053,9", "execution:3053,10",
                                                           "execution:3053,12", "execution:3053,13",
                                                           "execution:3053,15", "execution:3053,14",
                                                           "execution:3053,17"}));
  ASSERT_NE(GetHostStringService(), nullptr);
  EXPECT_EQ(BindVmAsHost(VmModule()), 1) << "a present frame answers 1 at once";
  // Still seven entries: the second binding sent the host no further commands.
  EXPECT_EQ(vm.Log("execution:").size(), 7u);
  // The frame goes with a detach; the string service is dropped before the module goes.
  EXPECT_EQ(ModuleExecution(kCmdDetach, nullptr), 1);
  EXPECT_EQ(GetModuleFrame(), nullptr);
  ModuleExecution(kCmdStringService, nullptr);
}


// The stand-in runs a window's events through the registered callbacks; a statement
// run from inside a callback can close the window.
TEST_F(VmBindingTest, WindowEventsReachTheCallbacks) {
  LoadFrom(LibDir());
  // VmControls has no member for this function, so it is looked up here.
  PFN_QzVmTest_QueueEvent queue = platform::GetModuleFunction<PFN_QzVmTest_QueueEvent>(vm.module, "QzVmTest_QueueEvent");
  ASSERT_NE(queue, nullptr);
  struct Seen {
    std::vector<std::string> events;
  } seen;
  auto callback = [](void* context, const char* event) {
    auto* s = static_cast<Seen*>(context);
    s->events.push_back(event);
    // Runs a statement while the outer VmExecute is still busy with the window, so the wrapper has
    // to bear being entered again from a callback.
    if (std::string(event) == "CLOSE") VmExecute("Ferme()");
  };
  ASSERT_EQ(VmSetEventCallback(callback, &seen), kVmOk);
  ASSERT_EQ(VmSetCompatibleCallback(callback, &seen), kVmOk);
  queue(0, "BTN");
  queue(1, "__ESC__");
  queue(0, "CLOSE");
  queue(0, "AFTER");
  EXPECT_EQ(VmExecute("Ouvre(\"WIN\",\"a\")"), kVmOk);
  // The leading empty event was not queued; it comes with the opening of the window. "AFTER" is
  // missing because the close during "CLOSE" ended the delivery, and everything arrived before
  // VmExecute returned.
  EXPECT_EQ(seen.events, (std::vector<std::string>{"", "BTN", "__ESC__", "CLOSE"}));
  EXPECT_EQ(VmExecute("NombreFen\xEAtre()"), kVmOk);
  EXPECT_EQ(nGetValeurRetour(), 0);
  EXPECT_EQ(vm.Log("window:"), (std::vector<std::string>{"window:open:WIN", "window:close:WIN"}));
  // The callbacks hold a pointer to seen, a local variable, so they are taken back before it goes
  // out of scope.
  VmSetEventCallback(nullptr, nullptr);
  VmSetCompatibleCallback(nullptr, nullptr);
}

}  // namespace
}  // namespace qz::le::test
