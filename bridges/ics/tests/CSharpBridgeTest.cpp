// qz240ics driven through its exports as a C# program would, against qz240le and the
// stand-in virtual machine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bridges/fc/tests/BridgeModules.h"

namespace qz::bridge {
namespace {

using test::Bind;
using test::VmControls;

extern "C" {
using PFN_APPELQZ = int32_t (*)(const char*);
using PFN_Int = int32_t (*)();
using PFN_Double = double (*)();
using PFN_Float = float (*)();
using PFN_Text = const char* (*)();
using PFN_LongText = int32_t (*)(const char*, const char*, int16_t);
using PFN_Void = void (*)();
}

// Binds the exports by name for each test. The bridge core is a static object inside the library,
// so teardown stops it through its own export; otherwise one test's state could reach the next.
class CSharpBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(test::LibDir());
    ASSERT_TRUE(vm.module && vm.Reset);
    vm.Reset();
    module = test::OpenLibrary("libqz240ics.so");
    ASSERT_NE(module, nullptr);
    APPELQZ = Bind<PFN_APPELQZ>(module, "APPELQZ");
    QZEntier = Bind<PFN_Int>(module, "QZEntier");
    QZIndice = Bind<PFN_Int>(module, "QZIndice");
    QZLong = Bind<PFN_Int>(module, "QZLong");
    QZReelD = Bind<PFN_Double>(module, "QZReelD");
    QZReel = Bind<PFN_Float>(module, "QZReel");
    QZChaine = Bind<PFN_Text>(module, "QZChaine");
    QZNom = Bind<PFN_Text>(module, "QZNom");
    QZTouche = Bind<PFN_Text>(module, "QZTouche");
    QZTexteLong = Bind<PFN_Text>(module, "QZTexteLong");
    AfficheTexteLong = Bind<PFN_LongText>(module, "AfficheTexteLong");
    QZTermine = Bind<PFN_Void>(module, "QZTermine");
  }
  void TearDown() override {
    // TearDown also runs when an assertion ended SetUp early, and the pointer is then still null.
    if (QZTermine) QZTermine();
  }

  VmControls vm;
  platform::ModuleHandle module = nullptr;
  PFN_APPELQZ APPELQZ = nullptr;
  PFN_Int QZEntier = nullptr, QZIndice = nullptr, QZLong = nullptr;
  PFN_Double QZReelD = nullptr;
  PFN_Float QZReel = nullptr;
  PFN_Text QZChaine = nullptr, QZNom = nullptr, QZTouche = nullptr, QZTexteLong = nullptr;
  PFN_LongText AfficheTexteLong = nullptr;
  PFN_Void QZTermine = nullptr;
};

TEST_F(CSharpBridgeTest, GettersReadTheBlockAsTheLastCommandLeftIt) {
  QZTermine();  // before any command: nothing
  EXPECT_EQ(QZEntier(), 0);
  EXPECT_STREQ(QZChaine(), "");
  EXPECT_EQ(QZTexteLong(), nullptr);
  EXPECT_TRUE(vm.Log().empty());

  // One command fills the integer, real and text fields together, so each getter gives its own
  // view of the same result.
  EXPECT_EQ(APPELQZ("0-42"), 0);
  EXPECT_EQ(QZEntier(), -42);
  EXPECT_EQ(QZIndice(), -42);
  EXPECT_EQ(QZLong(), -42);
  EXPECT_EQ(QZReelD(), -42.0);
  EXPECT_STREQ(QZChaine(), "-42");

  APPELQZ("0.1");
  EXPECT_EQ(QZReelD(), 0.1);
  // The float getter narrows the double field, which gives the float nearest to 0.1; the integer
  // field holds 0.
  EXPECT_EQ(QZReel(), 0.1f);
  EXPECT_EQ(QZEntier(), 0);

  // Each hex escape ends where it should because neither the space nor the 'r' that follows is a
  // hex digit.
  const std::string text = "Caf\xE9 au lait avec un texte de plus de dix caract\xE8res";
  APPELQZ(("\"" + text + "\"").c_str());
  EXPECT_EQ(std::string(QZChaine()), text);
  // The name field takes the first ten bytes, here up to "au la", while the other two getters give
  // the whole text.
  EXPECT_EQ(std::string(QZNom()), text.substr(0, 10));
  ASSERT_NE(QZTexteLong(), nullptr);
  EXPECT_EQ(std::string(QZTexteLong()), text);

  APPELQZ("RECUP,NOSUCH");
  EXPECT_STREQ(QZTouche(), "*E*");
  // A RECUP that succeeds clears the error key left by the one before.
  APPELQZ("RECUP,Abs(3)");
  EXPECT_STREQ(QZTouche(), "");
}

TEST_F(CSharpBridgeTest, TerminatedBridgeLoadsAFreshLanguageModule) {
  // The error code of a failed command stays with the module: a statement sent next
  // reports the error again.
  APPELQZ("RECUP,NOSUCH");
  APPELQZ("Abs(3)");
  // Shows that the error is really held before the stop; without this, the empty key at the end
  // would prove nothing.
  ASSERT_STREQ(QZTouche(), "*E*");
  QZTermine();
  const std::string le = test::LibDir() + "/libqz240le.so";
  // RTLD_NOLOAD gives a handle only if the module is already loaded and never loads it. A handle
  // obtained this way counts as a reference, hence the dlclose below.
  void* still = ::dlopen(le.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "qz240le stayed loaded after the bridge unloaded it";
  if (still) ::dlclose(still);
  // Loaded again, the module starts from nothing.
  ASSERT_EQ(APPELQZ("Abs(3)"), 0);
  EXPECT_STREQ(QZTouche(), "");
  EXPECT_EQ(QZEntier(), 3);
}

TEST_F(CSharpBridgeTest, CommandTextIsSentAsData) {
  // Used as a format, this text would consume arguments and shrink "%%" to "%"; it has to come
  // back unchanged.
  APPELQZ("\"100%s%d%%\"");
  EXPECT_STREQ(QZChaine(), "100%s%d%%");
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:\"100%s%d%%\""});
  APPELQZ(nullptr);  // a null command is an empty one
}

TEST_F(CSharpBridgeTest, LongTextAndStop) {
  const std::string longText(3000, 'z');
  EXPECT_EQ(AfficheTexteLong("X:WIN,EDT1", longText.c_str(), 4), 0);
  EXPECT_EQ(QZEntier(), 4) << "the number stays in the integer field";
  APPELQZ("RECUP,WIN.EDT1");
  // The text field holds only the first 206 of the 3000 characters; the long-text pointer gives
  // them all.
  EXPECT_EQ(std::string(QZChaine()), longText.substr(0, 206));
  EXPECT_EQ(std::string(QZTexteLong()), longText);
  QZTermine();
  EXPECT_EQ(vm.Log("term").size(), 1u);
  APPELQZ("Abs(1)");
  EXPECT_EQ(vm.Log("init").size(), 2u) << "a later command starts qz240le again";
}

}  // namespace
}  // namespace qz::bridge
