// qz240fc driven through its exports as a Fortran or Cobol program would, against
// qz240le, the stand-in virtual machine and the stand-in DDE module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bridges/fc/tests/BridgeModules.h"

namespace qz::bridge {
namespace {

using test::Bind;
using test::QzdeControls;
using test::VmControls;

extern "C" {
using PFN_INITORVANEFC = char* (*)(int32_t*, int32_t*, double*, float*, char*, char*, int32_t*, char*, char*,
                                   char*, char*, char*, int32_t*, char*, char*);
using PFN_Formatted = int32_t (*)(const char* format, ...);
using PFN_LongText = int32_t (*)(const char* target, const char* text, int16_t number);
using PFN_Void = void (*)();
using PFN_TESTDLL = int32_t (*)();
using PFN_LibMain = int32_t (*)(void*, uint16_t, uint16_t, char*);
using PFN_WEP = int32_t (*)(int32_t);
}

// The fifteen variables of a calling program, each followed by guard bytes.
struct CallerVariables {
  int32_t v1, v2;
  double v3;
  float v4;
  // Room for 206 characters and a NUL, the most the bridge copies from the block's text.
  char v5[207];
  char v6[10];
  // Stands directly behind V6, as char members need no alignment gap, so a terminator written past
  // the ten bytes would change it.
  char v6Guard;
  int32_t v7;
  char v8[3];
  char v8Guard;
  char v9[32], v10[32], v11[32], v12[32];
  int32_t v13;
  char v14[256];
  char v15[256];
  // Directly follows V15 and so catches a formatted command that runs past its 256 bytes.
  char guard[16];
};

// Loads the bridge, binds its exports and registers a fresh set of variables for each test. The
// bridge keeps its state in one static object and stores only addresses, so every test must
// register its own variables before it sends.
class FortranBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(test::LibDir());
    ASSERT_TRUE(vm.module && vm.Reset);
    vm.Reset();
    // The module handles and functions in this member were already bound when the fixture was
    // constructed, before SetUp.
    qzde.Reset();
    module = test::OpenLibrary("libqz240fc.so");
    ASSERT_NE(module, nullptr);
    Init = Bind<PFN_INITORVANEFC>(module, "INITORVANEFC");
    APPELQZFC = Bind<PFN_Formatted>(module, "APPELQZFC");
    APPELHS = Bind<PFN_Formatted>(module, "APPELHS");
    CALLLHS = Bind<PFN_Formatted>(module, "CALLLHS");
    CALLQZ = Bind<PFN_Formatted>(module, "CALLQZ");
    APPELDDE = Bind<PFN_Formatted>(module, "APPELDDE");
    CALLDDE = Bind<PFN_Formatted>(module, "CALLDDE");
    AFFICHETEXTELONG = Bind<PFN_LongText>(module, "AFFICHETEXTELONG");
    DISPLAYLONGTEXT = Bind<PFN_LongText>(module, "DISPLAYLONGTEXT");
    QZTERMINEFC = Bind<PFN_Void>(module, "QZTERMINEFC");
    DDETermine = Bind<PFN_Void>(module, "DDETermine");
    TESTDLL = Bind<PFN_TESTDLL>(module, "TESTDLL");
    LibMain = Bind<PFN_LibMain>(module, "LibMain");
    WEP = Bind<PFN_WEP>(module, "WEP");
    // Filling has to come before registration, because INITORVANEFC sets V13 to 0 and the fill
    // would overwrite that.
    Fill();
    ASSERT_EQ(Register(), v.v12);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and the pointer may then still be
    // null. The call stores 0 in V13, so it has to happen while the variables exist.
    if (QZTERMINEFC) QZTERMINEFC();
  }

  char* Register() {
    return Init(&v.v1, &v.v2, &v.v3, &v.v4, v.v5, v.v6, &v.v7, v.v8, v.v9, v.v10, v.v11, v.v12, &v.v13, v.v14,
                v.v15);
  }
  // Every variable holds a recognisable value.
  void Fill() {
    // The pattern is neither zero nor a plausible result, so a variable the bridge left alone can
    // be told from one it cleared.
    std::memset(&v, 0x55, sizeof v);
    v.v6Guard = v.v8Guard = '#';
    std::memset(v.guard, '#', sizeof v.guard);
    v.v1 = v.v2 = v.v7 = v.v13 = 0x55555555;
  }
  std::string Sentinels(size_t n) const { return std::string(n, '\x55'); }

  VmControls vm;
  QzdeControls qzde;
  CallerVariables v;
  platform::ModuleHandle module = nullptr;
  PFN_INITORVANEFC Init = nullptr;
  PFN_Formatted APPELQZFC = nullptr, APPELHS = nullptr, CALLLHS = nullptr, CALLQZ = nullptr, APPELDDE = nullptr,
                CALLDDE = nullptr;
  PFN_LongText AFFICHETEXTELONG = nullptr, DISPLAYLONGTEXT = nullptr;
  PFN_Void QZTERMINEFC = nullptr, DDETermine = nullptr;
  PFN_TESTDLL TESTDLL = nullptr;
  PFN_LibMain LibMain = nullptr;
  PFN_WEP WEP = nullptr;
};

TEST_F(FortranBridgeTest, FirstCommandClearsAndFillsAllFifteenVariables) {
  // The zero written by registration makes the next command with results clear the outputs first.
  EXPECT_EQ(v.v13, 0);
  EXPECT_EQ(APPELHS("Abs(%d)", -42), 0);
  EXPECT_EQ(v.v1, 42);
  EXPECT_EQ(v.v2, 42);
  EXPECT_EQ(v.v3, 42.0);
  EXPECT_EQ(v.v4, 42.0f);
  EXPECT_STREQ(v.v5, "42");
  EXPECT_EQ(std::string(v.v6, 10), std::string(10, '\0')) << "an integer result leaves the name empty";
  EXPECT_EQ(v.v7, 0);
  EXPECT_EQ(std::string(v.v8, 3), std::string(3, '\0'));
  for (const char* text : {v.v9, v.v10, v.v11, v.v12}) {
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], '\x55') << "only the first byte is cleared";
  }
  // The clearing sets V13 to 1, which keeps the later commands from clearing again.
  EXPECT_EQ(v.v13, 1);
  EXPECT_STREQ(v.v14, "Abs(-42)");
  EXPECT_STREQ(v.v15, "Abs(-42)");
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:Abs(-42)"});

  // Later commands overwrite the results but clear nothing else again.
  v.v7 = 9;
  // V7 and V9 are written only by the clearing, so values put there by the program must survive
  // the second command.
  v.v9[0] = 'k';
  EXPECT_EQ(CALLLHS("%s", "\"Bonjour tout le monde\""), 0);
  EXPECT_EQ(v.v7, 9);
  EXPECT_EQ(v.v9[0], 'k');
  EXPECT_STREQ(v.v5, "Bonjour tout le monde");
  // The name holds the first ten bytes of the text result; they fill V6 completely and leave no
  // room for a NUL.
  EXPECT_EQ(std::string(v.v6, 10), "Bonjour to");
  EXPECT_EQ(v.v6Guard, '#') << "the name gets no terminator";

  // A real result; the floating-point conversion of the C rules.
  EXPECT_EQ(APPELHS("%.2f*2", 1.25), 0);
  EXPECT_STREQ(v.v15, "1.25*2");
  EXPECT_EQ(v.v3, 2.5);
  EXPECT_EQ(v.v4, 2.5f);
  // The integer variables receive the block's integer value beside the real one: 2 for a result of
  // 2.5.
  EXPECT_EQ(v.v1, 2);

  // An error sets the key; the next good command clears it.
  APPELHS("RECUP,%s", "NOSUCH");
  // A three-character key fills V8 without a NUL, so it is compared by length, not as a C string.
  EXPECT_EQ(std::string(v.v8, 3), "*E*");
  EXPECT_EQ(v.v8Guard, '#');
  APPELHS("RECUP,Abs(1)");  // a handler that succeeds clears the key
  EXPECT_EQ(v.v8[0], '\0');
}

// CALLQZ formats into V15 and sends from there, so V15 is the only registered variable that
// changes.
TEST_F(FortranBridgeTest, CallqzSendsButCopiesNothing) {
  EXPECT_EQ(CALLQZ("Abs(%d)", -5), 0);
  EXPECT_STREQ(v.v15, "Abs(-5)");
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:Abs(-5)"});
  EXPECT_EQ(v.v1, 0x55555555);
  EXPECT_EQ(v.v2, 0x55555555);
  EXPECT_EQ(v.v7, 0x55555555);
  EXPECT_EQ(v.v13, 0) << "as registration left it";
  EXPECT_EQ(std::string(v.v5, sizeof v.v5), Sentinels(sizeof v.v5));
  EXPECT_EQ(std::string(v.v6, 10), Sentinels(10));
  EXPECT_EQ(std::string(v.v8, 3), Sentinels(3));
  EXPECT_EQ(std::string(v.v12, sizeof v.v12), Sentinels(sizeof v.v12));
  // V14 belongs to the commands with results, which copy V15 into it before sending.
  EXPECT_EQ(std::string(v.v14, sizeof v.v14), Sentinels(sizeof v.v14));
}

TEST_F(FortranBridgeTest, QzterminefcStopsQz240leWhicheverCallStartedIt) {
  QZTERMINEFC();  // before any command: nothing
  EXPECT_TRUE(vm.Log().empty());

  CALLQZ("Abs(1)");  // V13 stays as registered
  QZTERMINEFC();
  // The core decides by its own block whether to stop qz240le, not by V13, which is still 0 after
  // CALLQZ.
  EXPECT_EQ(vm.Log("term").size(), 1u) << "qz240le is stopped after CALLQZ too";
  EXPECT_EQ(v.v13, 0);

  APPELQZFC("Abs(2)");
  EXPECT_EQ(v.v13, 1);
  QZTERMINEFC();
  QZTERMINEFC();  // once per start
  // The second call in a row finds the block inactive and adds no entry, so two starts match two
  // stops.
  EXPECT_EQ(vm.Log("term").size(), 2u);
  EXPECT_EQ(vm.Log("init").size(), 2u);
  EXPECT_EQ(v.v13, 0);
}

TEST_F(FortranBridgeTest, FormattedTextsAreBoundedAndNeverFormattedAgain) {
  // A "%" inside an argument reaches qz240le unchanged, through both formatters.
  APPELQZFC("%s", "\"100%d%%\"");
  // The formatted command is sent as the argument of "%s", so the percent signs in it are not read
  // as directives again.
  EXPECT_STREQ(v.v5, "100%d%%");
  APPELHS("%s", "\"50%s\"");
  EXPECT_STREQ(v.v5, "50%s");
  EXPECT_EQ(vm.Log("execute:"), (std::vector<std::string>{"execute:\"100%d%%\"", "execute:\"50%s\""}));

  // A 1,024-character result fills V15 with 255 characters and goes no further.
  const std::string text(1024, 'x');
  // Covers both formatters and both ways of sending; each must stop at 255 characters and leave
  // the guard untouched.
  for (PFN_Formatted send : {APPELQZFC, APPELHS, CALLQZ}) {
    vm.Reset();
    std::memset(v.guard, '#', sizeof v.guard);
    send("%s", text.c_str());
    EXPECT_EQ(std::string(v.v15), text.substr(0, 255));
    EXPECT_EQ(std::string(v.guard, sizeof v.guard), std::string(sizeof v.guard, '#'));
    EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:" + text.substr(0, 255)});
  }
  // The Windows formatter has no floating point.
  APPELQZFC("Abs(%f)", 1.5);
  // The unknown type "f" is written as itself and the "%" is dropped; the argument 1.5 is never
  // fetched.
  EXPECT_STREQ(v.v15, "Abs(f)");
}

TEST_F(FortranBridgeTest, LongTextIsAssignedByPointerAndReadBackCut) {
  const std::string longText(5000, 'L');
  EXPECT_EQ(AFFICHETEXTELONG("X:WIN,EDT1", longText.c_str(), -3), 0);
  // The log shows all 5000 characters, which would not fit the 256-byte command buffer.
  EXPECT_EQ(vm.Log("execute:"), std::vector<std::string>{"execute:WIN.EDT1=\"" + longText + "\""});
  EXPECT_EQ(DISPLAYLONGTEXT("X:WIN,EDT2", "court", 1), 0);
  APPELHS("RECUP,WIN.EDT1");
  // The way back goes through the block's text field, so only 206 of the 5000 characters reach V5.
  EXPECT_EQ(std::string(v.v5), longText.substr(0, 206));
  APPELHS("RECUP,WIN.EDT2");
  EXPECT_STREQ(v.v5, "court");
}

TEST_F(FortranBridgeTest, DdeConversationStartsOnceAndEnds) {
  // The start of a conversation passes V9, V10, V11 and V5, in this order, so they are set before
  // the first command.
  std::strcpy(v.v9, "serveur");
  std::strcpy(v.v10, "sujet");
  std::strcpy(v.v11, "item");
  std::strcpy(v.v5, "texte");
  v.v1 = 77;
  EXPECT_EQ(APPELDDE("ENVOIE,%s %d%%", "a", 5), 0);
  EXPECT_EQ(v.v1, 0);
  EXPECT_STREQ(v.v15, "ENVOIE,a 5%");
  EXPECT_EQ(CALLDDE("%s", "SECOND"), 0);
  DDETermine();
  DDETermine();  // no conversation: nothing
  // One INITIALISE precedes the first command only; the second finds the conversation open and is
  // forwarded directly.
  EXPECT_EQ(qzde.Log(), (std::vector<std::string>{"INITIALISE\tserveur\tsujet\titem\ttexte", "ENVOIE,a 5%", "SECOND",
                                                  "TERMINE"}));
  // A new conversation starts at the next forwarded command.
  APPELDDE("TROIS");
  // Four entries from the first conversation, then a new INITIALISE and the command itself.
  EXPECT_EQ(qzde.Log().size(), 6u);
  EXPECT_EQ(qzde.Log()[4].substr(0, 10), "INITIALISE");
  DDETermine();
  EXPECT_TRUE(vm.Log().empty()) << "DDE commands never reach qz240le";
}

TEST_F(FortranBridgeTest, FailedDdeStartAnswersItsCodeAndIsRetried) {
  qzde.SetStartAnswer(7);
  // A start answer other than 0 is returned as it is and stored in V1, and the command is not
  // forwarded.
  EXPECT_EQ(APPELDDE("UN"), 7);
  EXPECT_EQ(v.v1, 7);
  EXPECT_EQ(qzde.Log().size(), 1u) << "the command is not sent without a conversation";
  qzde.SetStartAnswer(0);
  EXPECT_EQ(APPELDDE("DEUX"), 0);
  // The failed start, the repeated start and the command. The retry happens because the
  // conversation word is still 0 after the failure.
  EXPECT_EQ(qzde.Log().size(), 3u);
  EXPECT_EQ(qzde.Log()[1].substr(0, 10), "INITIALISE");
  EXPECT_EQ(qzde.Log()[2], "DEUX");
  // TearDown stops only qz240le. Without this call the open conversation would stay in the
  // bridge's static state and reach the next test.
  DDETermine();
}

TEST_F(FortranBridgeTest, TestRoutinesOfTheOldLibraryInterface) {
  EXPECT_EQ(LibMain(nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(WEP(0), 1);
  v.v1 = 5;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(TESTDLL(), 1);
  EXPECT_EQ(TESTDLL(), 1);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  // The message box text appears on stderr here, with the caption in brackets. V1 is shown first
  // and then counted up, so two calls show 5 and 6 and leave 7.
  EXPECT_NE(shown.find("[test cobol] 5\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[test cobol] 6\n"), std::string::npos) << shown;
  EXPECT_EQ(v.v1, 7);
}

// SetUp has already registered variables, so registering fifteen nulls brings back the state
// before any registration. The bridge then uses its own two buffers for the command and skips
// every result it cannot store.
TEST_F(FortranBridgeTest, CommandsBeforeRegistrationStillRun) {
  // A program that sends before it registers its variables gets no results, not a crash.
  EXPECT_EQ(Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(APPELHS("Abs(%d)", -8), 0);
  EXPECT_EQ(CALLQZ("Abs(%d)", -9), 0);
  EXPECT_EQ(APPELDDE("UN"), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(TESTDLL(), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(vm.Log("execute:"), (std::vector<std::string>{"execute:Abs(-8)", "execute:Abs(-9)"}));
  // With null texts the start is logged as the bare word, without the tab-separated fields.
  EXPECT_EQ(qzde.Log(), (std::vector<std::string>{"INITIALISE", "UN"}));
  DDETermine();
}

}  // namespace
}  // namespace qz::bridge
