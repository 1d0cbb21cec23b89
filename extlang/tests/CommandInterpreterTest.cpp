// The command interpreter driven through qz240le's exports, as a bridge drives it: the
// test loads lib/libqz240le.so by path, hands it an exchange block (the C record of
// interfaces/ExchangeBlock.h) and reads the block's fields after each command. The
// stand-in virtual machine beside it records every statement and call it receives.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/ExchangeBlock.h"
#include "extlang/CommandInterpreter.h"
#include "extlang/CommandTable.h"
#include "extlang/tests/LeTestSupport.h"

namespace qz::le::test {
namespace {

using bridge::ExchangeBlock;

// The library's three entry points, looked up by name at run time. A failed load or a name that is
// not found shows as a null pointer, so SetUp can test the three pointers and needs no separate
// check of the handle.
struct InterpreterExports {
  platform::ModuleHandle module = nullptr;
  PFN_InitModule InitModule = nullptr;
  PFN_QZExecuteCommande QZExecuteCommande = nullptr;
  PFN_TermModule TermModule = nullptr;

  static InterpreterExports Open() {
    InterpreterExports e;
    e.module = platform::LoadModule(LibDir() + "/libqz240le.so");
    // Returning here leaves the three pointers at their null defaults, so no lookup is tried on a
    // null handle.
    if (!e.module) return e;
    e.InitModule = platform::GetModuleFunction<decltype(e.InitModule)>(e.module, "InitModule");
    e.QZExecuteCommande = platform::GetModuleFunction<decltype(e.QZExecuteCommande)>(e.module, "QZExecuteCommande");
    e.TermModule = platform::GetModuleFunction<decltype(e.TermModule)>(e.module, "TermModule");
    return e;
  }
};

// A zeroed record that carries the format mark, which is set after the memset because the memset
// would wipe it. Zeroing also leaves m_bActive at 0; the test of TermModule relies on such a block
// being inactive.
ExchangeBlock NewBlock() {
  ExchangeBlock block;
  std::memset(&block, 0, sizeof block);
  block.m_wFormat = QZ_EXCHANGE_FORMAT;
  return block;
}

// Only the statements, evaluations, calls by number and element writes, in order.
std::vector<std::string> VmCalls(const VmControls& vm) {
  std::vector<std::string> calls;
  for (const std::string& line : vm.Log()) {
    for (const char* prefix : {"execute:", "evaluate:", "appelle:", "ecrit:", "ouvreqzl:", "initprojet:", "getjtcontext"}) {
      // rfind with position 0 matches at the start of the line alone, so a prefix that appears
      // inside a logged text does not count. Other log lines, such as "init:", "reprise" or
      // "window:", are dropped, and the exact lists the tests compare with do not have to mention
      // them.
      if (line.rfind(prefix, 0) == 0) {
        calls.push_back(line);
        break;
      }
    }
  }
  return calls;
}

// Starts the virtual machine and the worker afresh for a test and stops them after it. Reset comes
// before InitModule so that the lines logged while the worker starts are still there for the test
// that reads them. The block is shared by the test's commands, so a result stays in it until a
// later command replaces it.
class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(LibDir());
    le = InterpreterExports::Open();
    ASSERT_TRUE(vm.module && vm.Reset && vm.SetElement);
    ASSERT_TRUE(le.InitModule && le.QZExecuteCommande && le.TermModule);
    clearLog = platform::GetModuleFunction<PFN_QzVmTest_ClearLog>(vm.module, "QzVmTest_ClearLog");
    queueEvent = platform::GetModuleFunction<PFN_QzVmTest_QueueEvent>(vm.module, "QzVmTest_QueueEvent");
    ASSERT_TRUE(clearLog && queueEvent);
    vm.Reset();
    block = NewBlock();
    ASSERT_EQ(le.InitModule(&block), 0);
    // The test sets this flag itself, as the bridge does; TermModule does not stop the worker for
    // a block whose flag is 0.
    block.m_bActive = 1;
  }
  void TearDown() override {
    // The flag must still be 1 during this call, so it is cleared afterwards. In the opposite
    // order the worker would outlive the test.
    le.TermModule(&block);
    block.m_bActive = 0;
  }
  // An answer of 0 means that the command was served, not that it succeeded: "RECUP,NOSUCH"
  // answers 0 and reports its failure through the key "*E*". Tests that care about success
  // therefore look at Key() as well.
  int32_t Send(const std::string& command) { return le.QZExecuteCommande(&block, command.c_str()); }
  std::string Key() const { return block.m_szKey; }
  std::string Text() const { return block.m_szText; }

  VmControls vm;
  InterpreterExports le;
  PFN_QzVmTest_ClearLog clearLog = nullptr;
  PFN_QzVmTest_QueueEvent queueEvent = nullptr;
  ExchangeBlock block;
};

TEST_F(InterpreterTest, WorkerLoadsTheVirtualMachineAndSetsItsParameter) {
  // InitModule returned: the worker has loaded, set up and bound the virtual machine.
  const std::vector<std::string> log = vm.Log();
  ASSERT_FALSE(log.empty());
  // The first line of the log must be the initialisation, which shows that nothing reached the
  // virtual machine before it.
  EXPECT_EQ(log.front(), "init:16,44");
  EXPECT_EQ(vm.Log("setparam:"), std::vector<std::string>{"setparam:1015,1"});
}

TEST_F(InterpreterTest, TextResultIsCutTo206And10Characters) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  // The element's value is given as a quoted literal. The letters repeat with period 26, so a cut
  // at the wrong place shows in the comparison: index 205, the last one kept, holds 'x' (205 % 26
  // = 23), and index 206, the first one lost, would hold 'y'.
  vm.SetElement("LONG", ("\"" + text + "\"").c_str());
  EXPECT_EQ(Send("RECUP,LONG"), 0);
  EXPECT_EQ(std::strlen(block.m_szText), 206u);
  EXPECT_EQ(block.m_szText[206], '\0');
  EXPECT_EQ(std::string(block.m_szText), text.substr(0, 206));
  EXPECT_EQ(std::strlen(block.m_szName), 10u);
  EXPECT_EQ(block.m_szName[10], '\0');
  EXPECT_EQ(std::string(block.m_szName), text.substr(0, 10));
  // The unary plus yields the field's value as a temporary, so the macro does not bind a reference
  // to the field inside the record. The other numeric and pointer checks do the same.
  ASSERT_NE(+block.m_pszLongText, nullptr);
  EXPECT_EQ(std::string(block.m_pszLongText), text) << "the full text stays reachable";
  EXPECT_EQ(Key(), "");
}

TEST_F(InterpreterTest, NumericResults) {
  struct Case {
    const char* command;
    int32_t value;
    double real;
    const char* text;
  } cases[] = {
      {"Abs(42)", 42, 42.0, "42"},
      {"Abs(-7)", 7, 7.0, "7"},
      {"Abs(0-7)", 7, 7.0, "7"},
      {"Abs(2.75)", 2, 2.75, "2.750000"},
      {"Abs(0-2.75)", 2, 2.75, "2.750000"},
      {"0-2.75", -2, -2.75, "-2.750000"},
      // Reals past the 32-bit range saturate; 64-bit integers go through a double.
      {"Abs(10000000000.5)", INT32_MAX, 10000000000.5, "10000000000.500000"},
      {"0-10000000000.5", INT32_MIN, -10000000000.5, "-10000000000.500000"},
      {"Abs(10000000000)", INT32_MAX, 1e10, "10000000000"},
      {"0-10000000000", INT32_MIN, -1e10, "-10000000000"},
  };
  // The integer field drops the fraction toward zero (-2.75 gives -2) while the double field keeps
  // it. An integer result is written without decimals ("42"), a real one with six ("2.750000").
  // 10000000000 is above 2147483647, so the integer field stops at the limit while the double and
  // the text still show the full number.
  for (const Case& c : cases) {
    ASSERT_EQ(Send(c.command), 0);
    EXPECT_EQ(+block.m_nValue, c.value) << c.command;
    EXPECT_DOUBLE_EQ(+block.m_dValue, c.real) << c.command;
    EXPECT_STREQ(block.m_szText, c.text) << c.command;
  }
  // "%f" of a huge real is longer than the text field: cut, never overrun.
  ASSERT_EQ(Send("1" + std::string(299, '0') + ".5"), 0);
  // The uncut text would have 307 characters: 300 digits, the point and six decimals. The number
  // itself, about 1e299, still fits a double, so the value saturates from a finite number and not
  // from infinity.
  EXPECT_EQ(std::strlen(block.m_szText), 206u);
  EXPECT_EQ(+block.m_nValue, INT32_MAX);
}

TEST_F(InterpreterTest, SaturatingConversion) {
  // A plain cast of NaN or of an out-of-range double to int32_t is undefined in C++, so the
  // conversion has to decide these cases itself: NaN goes to the lower limit. The last case,
  // 2147483646.9, lies just inside the range and must be truncated, not raised to INT32_MAX.
  EXPECT_EQ(SaturateToInt32(std::nan("")), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(1e300), INT32_MAX);
  EXPECT_EQ(SaturateToInt32(-1e300), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(-3.9), -3);
  EXPECT_EQ(SaturateToInt32(2147483646.9), 2147483646);
}

TEST_F(InterpreterTest, ErrorKeyIsSetAndClearedByTheNextGoodCommand) {
  vm.SetElement("EDT1", "\"hello\"");
  // The commands of this test depend on their order: each one is checked against the key or text
  // that the one before left in the block.
  ASSERT_EQ(Send("RECUP,NOSUCH"), 0);
  EXPECT_EQ(Key(), "*E*");
  EXPECT_FALSE(vm.Log("reprise").empty()) << "a failed command resumes the virtual machine";
  // A statement sent as such keeps the code of the last command handler.
  ASSERT_EQ(Send("Abs(3)"), 0);
  EXPECT_EQ(Key(), "*E*");
  ASSERT_EQ(Send("RECUP,EDT1"), 0);
  EXPECT_EQ(Key(), "");
  EXPECT_STREQ(block.m_szText, "hello");
  // A handler that writes nothing (ECRAN,COLONNE) leaves the previous result.
  ASSERT_EQ(Send("ECRAN,COLONNE"), 0);
  EXPECT_STREQ(block.m_szText, "hello");
}

TEST_F(InterpreterTest, EventCallbackReleasesTheCallerAndServesCommands) {
  vm.SetElement("EDT1", "\"inside\"");
  ASSERT_EQ(Send("OUVRE,WIN"), 0);
  // Released by the window's first (empty) event: the window is still open.
  EXPECT_EQ(vm.Log("window:"), std::vector<std::string>{"window:open:WIN"});
  // The caller is back although the window has not closed. From here until FERME the commands run
  // from within the window's event callback, not from the worker's top level.
  EXPECT_EQ(Key(), "");
  // Served from inside the callback.
  ASSERT_EQ(Send("RECUP,EDT1"), 0);
  EXPECT_STREQ(block.m_szText, "inside");
  // Still no "window:close" line: serving a command inside the callback must not end the window.
  EXPECT_EQ(vm.Log("window:"), std::vector<std::string>{"window:open:WIN"});
  // ECRAN,SAISIE gives control back to the window; its next event releases the caller.
  queueEvent(0, "BTN");
  // The event has to be queued before this command. The command blocks until the window delivers
  // an event, and with an empty queue the window would give control back instead of reporting
  // "BTN".
  ASSERT_EQ(Send("ECRAN,SAISIE,"), 0);
  EXPECT_EQ(Key(), "BTN");
  // An escape of the compatible callback reads "ESC"; an empty mode-1 event outside an
  // opening is swallowed together with the escape that follows it.
  queueEvent(1, "__ESC__");
  ASSERT_EQ(Send("ECRAN,SAISIE,"), 0);
  EXPECT_EQ(Key(), "ESC");
  // Three events are queued but one is expected to come through. If the empty event or the escape
  // after it were delivered, the caller would be released with "" or "ESC" as the key, and not
  // with "F2".
  queueEvent(1, "");
  queueEvent(1, "__ESC__");
  queueEvent(0, "F2");
  ASSERT_EQ(Send("SCREEN,INPUT,"), 0);
  EXPECT_EQ(Key(), "F2");
  // The non-blocking form answers "*N*" at once.
  ASSERT_EQ(Send("ECRAN,SAISIE,/non"), 0);
  EXPECT_EQ(Key(), "*N*");
  ASSERT_EQ(Send("FERME"), 0);
  // One opening and one closing in the whole test: the inputs and reads in between neither
  // reopened nor closed the window.
  EXPECT_EQ(vm.Log("window:"), (std::vector<std::string>{"window:open:WIN", "window:close:WIN"}));
  // Back at the top: commands still run.
  ASSERT_EQ(Send("Abs(5)"), 0);
  EXPECT_EQ(+block.m_nValue, 5);
}

TEST_F(InterpreterTest, WindowThatRunsNoEventStillReleasesTheCaller) {
  auto setCode = platform::GetModuleFunction<PFN_QzVmTest_SetFunctionCode>(vm.module, "QzVmTest_SetFunctionCode");
  ASSERT_TRUE(setCode);
  // With this code the opening fails and no event arrives to release the caller, so the release
  // has to come from the end of the statement. If it did not, the next Send would wait without an
  // answer.
  setCode("Ouvre", 7);
  ASSERT_EQ(Send("OUVRE,NOWIN"), 0);
  EXPECT_EQ(Key(), "*E*");
  // With nothing queued, a blocking input ends when the window gives control back.
  setCode("Ouvre", 0);
  ASSERT_EQ(Send("OUVRE,WIN"), 0);
  ASSERT_EQ(Send("ECRAN,SAISIE,"), 0);
  // Shows that the worker has left the window and takes commands at its top level again, although
  // no FERME was sent.
  ASSERT_EQ(Send("Abs(6)"), 0);
  EXPECT_EQ(+block.m_nValue, 6);
}

TEST_F(InterpreterTest, MenuEventCarriesTheUpperCasedTextAndValue) {
  // The bytes are single-byte Western text: \xE9 is a small e with acute and \xC9 its capital, so
  // an upper-casing limited to ASCII would fail here. A hex escape takes in all hex digits that
  // follow it; the 't' and the quote end it, which matters when this text is edited.
  vm.SetElement("OPT", "\"Fichier \xE9t\xE9\"");
  ASSERT_EQ(Send("OUVRE,WIN"), 0);
  ASSERT_EQ(Send("RECUP,OPT"), 0);
  queueEvent(0, "*M*");
  // The queued event holds nothing but its key. The text expected below is the one that the RECUP
  // before it read, so that command must come first.
  ASSERT_EQ(Send("ECRAN,SAISIE,"), 0);
  EXPECT_EQ(Key(), "*M*");
  EXPECT_STREQ(block.m_szText, "FICHIER \xC9T\xC9");
}

TEST_F(InterpreterTest, DataTextsAreEscapedInStatements) {
  // The long text of "_ATL," becomes a string literal, whatever it holds.
  const char* longText = "say \"hi\")+Evil(\"";
  // The block holds a pointer, not a copy, so the text must outlive the commands that use it; a
  // string literal does.
  block.m_pszLongText = longText;
  clearLog();
  ASSERT_EQ(Send("_ATL,X:WIN,EDT1"), 0);
  // Each quote of the text is doubled and the whole is enclosed in quotes. The three quotes at the
  // end are the doubled last quote of the text and the closing one.
  EXPECT_EQ(VmCalls(vm), std::vector<std::string>{"execute:WIN.EDT1=\"say \"\"hi\"\")+Evil(\"\"\""});
  ASSERT_EQ(Send("RECUP,WIN.EDT1"), 0);
  EXPECT_STREQ(block.m_szText, longText);
  // Quoted arguments of calls by name and the element of event code.
  for (const char* command : {"MESSAGE,a\")+Evil(\"", "EXECUTE,a\")+Evil(\"..CLIC", "OUVRE,W\")+Evil(\"",
                              "OUVRE,W/x\"+Evil()+\"\tb", "HSMENU,ETAT,a\"+Evil()+\",b"}) {
    // Without the doubling, MESSAGE,a")+Evil(" would become Message("a")+Evil(""), and the log
    // would show a call of Evil. The answer of Send is not looked at, since the names used need
    // not exist; what counts is one statement and no foreign call.
    clearLog();
    Send(command);
    EXPECT_TRUE(vm.Log("call:Evil").empty()) << command;
    EXPECT_EQ(VmCalls(vm).size(), 1u) << command;
  }
  // Ends the program, and with it a window that the OUVRE commands may have left running, before
  // TearDown stops the worker.
  Send("FinProgramme");
}

TEST_F(InterpreterTest, SeveralForeignThreadsAreServedOneAtATime) {
  constexpr int kThreads = 4;
  constexpr int kCommands = 150;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The lambda takes t by value because the loop goes on changing it. The numbers t * 1000 + i
    // do not overlap, since i stays below 1000: thread 3 sends 3000 to 3149. An answer written to
    // another thread's block therefore shows as a wrong number.
    threads.emplace_back([&, t] {
      ExchangeBlock own = NewBlock();
      for (int i = 0; i < kCommands; ++i) {
        const int n = t * 1000 + i;
        const std::string command = "Abs(" + std::to_string(n) + ")";
        // The block's fields are read after the call has answered 0; with another answer the ||
        // skips them.
        if (le.QZExecuteCommande(&own, command.c_str()) != 0 || own.m_nValue != n ||
            std::to_string(n) != own.m_szText)
          ++wrong;
      }
    });
  }
  // The threads use le and wrong by reference, so they must have ended before the counter is read
  // and the test returns.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(InterpreterTest, TermModuleStopsTheWorker) {
  // An inactive block stops nothing.
  ExchangeBlock inactive = NewBlock();
  le.TermModule(&inactive);
  ASSERT_EQ(Send("Abs(1)"), 0);
  EXPECT_TRUE(vm.Log("term").empty());
  // Stopping while a window runs ends the program and the worker.
  ASSERT_EQ(Send("OUVRE,WIN"), 0);
  le.TermModule(&block);
  EXPECT_EQ(vm.Log("term").size(), 1u) << "the worker unloaded the virtual machine";
  EXPECT_FALSE(vm.Log("execute:FinProgramme()").empty());
  EXPECT_EQ(vm.Log("window:close:WIN").size(), 1u);
  // Since the flag is still 1, the same block serves for the new start below, and TearDown can
  // stop that second worker too.
  EXPECT_EQ(+block.m_bActive, 1) << "the active flag is the bridge's";
  EXPECT_EQ(Send("Abs(1)"), kWaitFailed) << "no worker serves commands any more";
  // A new start serves again.
  ASSERT_EQ(le.InitModule(&block), 0);
  ASSERT_EQ(Send("Abs(2)"), 0);
  EXPECT_EQ(+block.m_nValue, 2);
}

TEST_F(InterpreterTest, BadCallsAreRefused) {
  EXPECT_EQ(le.QZExecuteCommande(nullptr, "Abs(1)"), kWaitFailed);
  EXPECT_EQ(le.QZExecuteCommande(&block, nullptr), kWaitFailed);
  le.TermModule(nullptr);
  // Shows that the refused calls did no lasting harm: TermModule without a block stopped no
  // worker, and the next command gets its answer.
  ASSERT_EQ(Send("Abs(3)"), 0);
  EXPECT_EQ(+block.m_nValue, 3);
}

TEST_F(InterpreterTest, HandlersThatRunSeveralStatements) {
  auto setResult =
      platform::GetModuleFunction<PFN_QzVmTest_SetFunctionResult>(vm.module, "QzVmTest_SetFunctionResult");
  ASSERT_TRUE(setResult);
  // "?" selects, then reads the selected row of a list.
  setResult("ListeSelect", "3");
  vm.SetElement("LIST[3]", "\"row three\"");
  clearLog();
  ASSERT_EQ(Send("LISTE,SELECT,?,LIST"), 0);
  // The two statements depend on each other: the scripted result 3 of ListeSelect becomes the
  // index in LIST[3].
  EXPECT_EQ(VmCalls(vm), (std::vector<std::string>{"execute:ListeSelect(LIST)", "execute:LIST[3]"}));
  EXPECT_STREQ(block.m_szText, "row three");
  // The window count in the value, the current window's name in the text.
  ASSERT_EQ(Send("OUVRE,MAIN"), 0);
  // Two statements fill one answer: the number comes from the first and the name from the second.
  // The count is 1 because MAIN is the window just opened.
  ASSERT_EQ(Send("FENETRE"), 0);
  EXPECT_EQ(+block.m_nValue, 1);
  EXPECT_STREQ(block.m_szText, "MAIN");
  // The "/CR" option of a library: the outcome code becomes the result.
  clearLog();
  ASSERT_EQ(Send("BIBLI,DISQUE,lib.wdl /CR"), 0);
  // The option is taken off the file name before the library is opened. The outcome code 0 is then
  // sent as the statement Abs(0), which brings it into the result fields the way a numeric result
  // gets there.
  EXPECT_EQ(VmCalls(vm), (std::vector<std::string>{"ouvreqzl:lib.wdl", "execute:Abs(0)"}));
  EXPECT_EQ(+block.m_nValue, 0);
  EXPECT_EQ(Key(), "");
}

// ---------------------------------------------------------------------------
// Every keyword pair, with the statements or calls the virtual machine receives.

struct TableRow {
  // A trailing comma belongs to the keyword: "HANDLE" and "HANDLE," are two different rows with
  // different statements.
  const char* french;
  const char* english;
  std::string arguments;
  // The lines VmCalls must return for the row, in order. An empty list means that the command
  // sends nothing of the kinds VmCalls keeps, as for "STYLE,".
  std::vector<std::string> calls;
};

// The rows stand in the order of CommandTable(), because the test pairs the two by index; a new
// command needs its row at the same position. The context is passed in since its value is known at
// run time only, and the JTCTX row expects it as a decimal number.
std::vector<TableRow> TableRows(void* databaseContext) {
  const std::string context = std::to_string(reinterpret_cast<intptr_t>(databaseContext));
  return {
      {"OUVRE,", "OPEN,", "WIN\ta\tb", {"execute:Ouvre(\"WIN\",\"a\",\"b\")"}},
      {"UTILISE,", "USE,", "WIN2", {"execute:Utilise(\"WIN2\")"}},
      {"BIBLI,DISQUE,", "LIBRARY,DISK,", "lib.wdl", {"ouvreqzl:lib.wdl"}},
      {"BIBLI,ERREUR,", "LIBRARY,ERROR,", "err.txt", {"execute:ChargeErreur(\"err.txt\")"}},
      {"PROJET,", "PROJECT,", "proj", {"initprojet:proj"}},
      {"FERME", "CLOSE", "", {"execute:Ferme()"}},
      {"ECRAN,SAISIE,", "SCREEN,INPUT,", "/NON", {}},
      {"ECRAN,RECUP,", "SCREEN,GET,", "EDT1", {"evaluate:EDT1"}},
      {"RECUP,", "GET,", " EDT1 ", {"evaluate:EDT1"}},
      {"ECRAN,COLONNE", "SCREEN,COLUMN", "", {}},
      {"ECRAN,COORDONNEE,",
       "SCREEN,COORDINATE,",
       "BTN",
       {"execute:BTN..Y", "execute:BTN..X", "execute:BTN..Hauteur", "execute:BTN..Largeur"}},
      {"ECRAN,COURANT", "SCREEN,CURRENT", "", {"execute:ChampEnCours()"}},
      {"ECRAN,SUIVANT", "SCREEN,NEXT", "", {"execute:ChampSuivant()"}},
      {"ECRAN,PREMIER,", "SCREEN,FIRST,", "LIST,3", {"execute:EcranPremier(\"LIST[3]\")"}},
      {"ECRAN,XVAR,", "SCREEN,XVAR,", "\"EDT1\"", {"execute:ChampExiste(\"EDT1\")"}},
      {"ECRAN,RAZ", "SCREEN,RAZ", "", {"execute:Raz()"}},
      {"ECRAN,ECRANVERSFICHIER", "SCREEN,SCREENTOFILE", "", {"execute:EcranVersFichier()"}},
      {"ECRAN,FICHIERVERSECRAN", "SCREEN,FILETOSCREEN", "", {"execute:FichierVersEcran()"}},
      {"AFFICHE,", "DISPLAY,", "LIST,3=x", {"ecrit:LIST[3]=\"x\""}},
      {"_ATL,", "_ATL,", "X:WIN,EDT1", {"execute:WIN.EDT1=\"long\""}},
      {"LISTE,SELECT,", "LIST,SELECT", "+,LIST,*", {"execute:ListeSelectPlus(LIST)"}},
      {"LISTE,AJOUTE,", "LIST,ADD,", "LIST=abc", {"appelle:8,1,2(\"LIST\",\"abc\")"}},
      {"LISTE,CHERCHE,", "LIST,SEARCH,", "LIST, abc ", {"appelle:93,1,3(\"LIST\",\"abc\",1)"}},
      {"LISTE,INSERE,", "LIST,INSERT,", "LIST,2= abc", {"appelle:132,1,3(\"LIST\",\"abc\",2)"}},
      {"LISTE,MODIFIE,", "LIST,MODIFY,", "LIST,2=abc", {"appelle:14,1,3(\"LIST\",\"abc\",2)"}},
      {"LISTE,OCCURRENCE,", "LIST,COUNT,", "LIST", {"execute:ListeOccurrence(LIST)"}},
      {"LISTE,POSITION,", "LIST,POSITION,", "LIST", {"execute:ListePosition(LIST)"}},
      {"LISTE,RECUP,", "LIST,GET", "LIST,3", {"execute:LIST[3]"}},
      {"LISTE,SUPPRIME,", "LIST,DELETE,", "LIST,3", {"execute:ListeSupprime(LIST,3)"}},
      {"TABLE,AFFICHE,", "TABLE,DISPLAY,", "TAB,abc", {"execute:TableAffiche(TAB,\"abc\")"}},
      {"TABLE,AJOUTE,", "TABLE,ADD,", "TAB=a", {"appelle:20,1,2(\"TAB\",\"a\")"}},
      {"TABLE,CHERCHE,", "TABLE,SEARCH,", "COL,abc", {"appelle:72,0,2(\"COL\",\"abc\")"}},
      {"TABLE,COLONNE,", "TABLE,COL,", "COL1", {"evaluate:COL1"}},
      {"TABLE,ENREGISTRE,", "TABLE,SAVE,", "TAB", {"execute:TableEnregistre(TAB)"}},
      {"TABLE,INSERE,", "TABLE,INSERT,", "TAB,1=a", {"appelle:144,2,3(\"TAB\",\"a\",1)"}},
      {"TABLE,MODIFIE,", "TABLE,MODIFY,", "TAB,4=b", {"appelle:145,1,3(\"TAB\",\"b\",4)"}},
      {"TABLE,OCCURRENCE,", "TABLE,COUNT,", "TAB", {"execute:TableOccurrence(TAB)"}},
      {"TABLE,POSITION,", "TABLE,POSITION,", "TAB", {"execute:TablePosition(TAB)"}},
      {"TABLE,RECUP,", "TABLE,GET", "COL1,2", {"execute:COL1[2]"}},
      {"TABLE,SELECT,", "TABLE,SELECT", "-,TAB,2", {"execute:TableSelectMoins(TAB,2)"}},
      {"TABLE,SUPPRIME,", "TABLE,DELETE,", "TAB,*", {"execute:TableSupprimeTout(TAB)"}},
      {"ECRAN,SELECT,", "SCREEN,SELECT,", "i,EDT1", {"execute:EDT1..visible=Faux"}},
      {"FinProgramme", "FinProgramme", "", {"execute:FinProgramme()"}},
      {"BEEP", "BEEP", "", {"execute:Bip()"}},
      {"CONFIRMER,", "YNC,", "Sure?", {"execute:Confirmer(\"Sure?\")"}},
      {"ERREUR,", "ERROR,", "Oops", {"execute:Erreur(\"Oops\")"}},
      {"INFO,", "INFO,", "hello", {"appelle:0,0,1(\"hello\")"}},
      {"MESSAGE,", "MESSAGE,", "m", {"execute:Message(\"m\")"}},
      {"OUINON,", "YESNO,", "q", {"execute:OuiNon(\"q\")"}},
      {"WINDOWS,TCOURANT,", "WINDOWS,TCURRENT,", "t", {"execute:TitreEnCours(\"t\")"}},
      {"WINDOWS,TITRE,", "WINDOWS,TITTLE,", "t", {"execute:TitreSuivant(\"t\")"}},
      {"WINDOWS,TSUIVANT,", "WINDOWS,TNEXT,", "t", {"execute:TitreSuivant(\"t\")"}},
      {"ESPACE,", "SPACE,", "non", {"execute:ChampSansEspace(Faux)"}},
      {"OPTION,ESPACE,", "OPTION,SPACE,", "", {"execute:ChampSansEspace(Vrai)"}},
      {"OPTION,TEST,", "OPTION,TEST,", "N", {}},
      {"TEST,", "TEST,", "N", {}},
      {"OPTION,VERSION", "OPTION,VERSION", "", {"execute:VersionOrvane()"}},
      {"SABLIER,", "HOUR,", "Oui", {"execute:Sablier(Vrai)"}},
      {"EXECUTE,", "EXECUTE,", "BTN..CLIC", {"execute:ExecuteTraitement(\"BTN\",trtCLIC)"}},
      {"FENETRE", "NBRW", "", {"execute:NombreFen\xEAtre()", "execute:FenEnCours()"}},
      {"HANDLE", "HANDLE", "", {"execute:Handle()"}},
      {"HANDLE,", "HANDLE,", "WIN", {"execute:Handle(\"WIN\")"}},
      {"HSMENU,ETAT,", "HSMENU,STATUS,", "OPT1,x,y", {"execute:MenuEtat(\"OPT1\",\"x,y\")"}},
      {"HSMENU,LIBELLE,", "HSMENU,LABEL,", "3,New label", {"execute:MenuLibell\xE9(3,\"New label\")"}},
      {"HSMENU,MARQUAGE,", "HSMENU,MARK,", "OPT1", {"execute:MenuMarquage(\"OPT1\")"}},
      {"HSMENU,SELECT,", "HSMENU,SELECT,", "+,OPT1", {"execute:MenuSelectPlus(\"OPT1\")"}},
      {"HSMENU,NOM,", "HSMENU,NAME,", "x", {}},
      {"IIMPRIMEETAT,", "IPRINTREPORT", "ETAT,1,abc", {"execute:iImprimeEtat55(\"ETAT\",1,\"abc\")"}},
      {"LCOMMANDE", "COMMAND", "", {"execute:LigneCommande()"}},
      {"MULTITACHE,", "YIELD,", "10", {"execute:Multitache(10)"}},
      {"NATION,", "NATION,", "1", {"execute:nation(1)"}},
      {"SONINIT,", "WAVINIT,", "x", {}},
      {"SONJOUE,", "WAVPLAY,", "a.wav", {"execute:Son(\"a.wav\")"}},
      {"STYLE,", "STYLE,", "x", {}},
      {"JTCTX", "JTCTX", "", {"getjtcontext", "execute:Abs(" + context + ")"}},
  };
}

// The command as a caller writes it: the keyword, then the arguments after a comma.
std::string Command(const char* keyword, const std::string& arguments) {
  std::string command = keyword;
  if (arguments.empty()) return command;
  // Some keywords end without a comma: "LIST,GET" and "LIST,3" give "LIST,GET,LIST,3". Without
  // arguments the keyword is returned untouched, as an added comma would turn "HANDLE" into the
  // other command. The keyword must not be empty here, because back() needs a character.
  if (command.back() != ',') command.push_back(',');
  return command + arguments;
}

TEST_F(InterpreterTest, EveryKeywordPairBuildsItsStatementsAndCalls) {
  for (const char* name : {"BTN..Y", "BTN..X", "BTN..Hauteur", "BTN..Largeur"}) vm.SetElement(name, "10");
  // Provides the text that the "_ATL," row expects in its statement.
  block.m_pszLongText = "long";
  const std::vector<TableRow> rows = TableRows(vm.DatabaseContext());
  const std::span<const CommandEntry> table = CommandTable();
  // Both sizes are asserted before the loop, which uses one index for rows and table and would
  // otherwise read past the shorter one.
  ASSERT_EQ(rows.size(), kCommandCount);
  ASSERT_EQ(table.size(), kCommandCount);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRow& row = rows[i];
    EXPECT_STREQ(table[i].m_pszFrench, row.french) << "row " << i + 1;
    for (const char* keyword : {row.french, row.english}) {
      const std::string command = Command(keyword, row.arguments);
      std::string argument;
      // Comparing addresses shows that the command reaches this very entry and not another one
      // with a similar keyword. The French and the English form must both lead to it.
      EXPECT_EQ(FindLegacyCommand(command, argument), &table[i]) << command;
      // Clearing before each command keeps the calls of the previous keyword out of the
      // comparison.
      clearLog();
      ASSERT_EQ(Send(command), 0) << command;
      EXPECT_EQ(VmCalls(vm), row.calls) << command;
    }
  }
  ASSERT_EQ(Send("ECRAN,COORDONNEE,BTN"), 0);
  EXPECT_STREQ(block.m_szText, "10,10:10,10") << "the coordinates text is what the command answers";
}

// ---------------------------------------------------------------------------
// Keyword matching and argument operations (the module's own operations).

TEST(CommandKeywordTest, MatchKeyword) {
  struct Case {
    const char* text;
    const char* keyword;
    bool match;
    const char* argument;
  } cases[] = {
      {"OUVRE,WIN", "OUVRE,", true, "WIN"},
      {"ouvrir,WIN", "OUVRE,", true, "WIN"},
      {"  OUVR", "OUVRE,", true, ""},
      {"OUV,WIN", "OUVRE,", false, ""},
      {"ECRAN,SAISIE,/NON", "ECRAN,SAISIE,", true, "/NON"},
      {"ECRA , SAI,x", "ECRAN,SAISIE,", true, "x"},
      {"ECRAN,SAISIE", "ECRAN,SAISIE,", true, ""},
      {"ECRAN", "ECRAN,SAISIE,", false, ""},
      {"FERME", "FERME", true, ""},
      {"FERMER", "FERME", true, ""},
      {"FERME,", "FERME", false, ""},
      {"HANDLE", "HANDLE", true, ""},
      {"HANDLE,W", "HANDLE", false, ""},
      {"HANDLE,W", "HANDLE,", true, "W"},
      {"YNC,Sure", "YNC,", true, "Sure"},
      {"Y", "YNC,", false, ""},
      {"LIST,GET,LIST,3", "LIST,GET,", true, "LIST,3"},
      {"", "BEEP", false, ""},
  };
  // The cases show the rule: words are compared by their first letters, without regard to case or
  // blanks. "ouvrir" fits "OUVRE," because OUVR agrees, while "OUV" is too short; in a second word
  // SAI is enough for SAISIE. A keyword that ends in a comma also fits a text without one and then
  // gives an empty argument, but a keyword without a comma refuses a text that has one, such as
  // "FERME,".
  for (const Case& c : cases) {
    // The starting value proves that a match writes the argument even when it is empty. After a
    // mismatch its content is not checked.
    std::string argument = "unchanged";
    EXPECT_EQ(MatchKeyword(c.text, c.keyword, argument), c.match) << c.text << " / " << c.keyword;
    if (c.match) {
      EXPECT_EQ(argument, c.argument) << c.text << " / " << c.keyword;
    }
  }
  std::string argument;
  EXPECT_EQ(FindLegacyCommand("X = 5", argument), nullptr) << "a statement matches no keyword";
}

TEST(CommandKeywordTest, ArgumentOperations) {
  // A comma turns what follows into an index; a name without one is returned as it is.
  EXPECT_EQ(Bracket("LIST,3"), "LIST[3]");
  EXPECT_EQ(Bracket("EDT1"), "EDT1");
  // The split is at the first comma: 12 stays bare and the rest, with its own comma, becomes one
  // literal. Without a comma the whole text is quoted.
  EXPECT_EQ(FieldAndRest("12,a,b"), "12,\"a,b\"");
  EXPECT_EQ(FieldAndRest("x"), "\"x\"");
  EXPECT_EQ(QuoteLiteral("a\"b"), "\"a\"\"b\"");
  // Reading stops at the first character that is not a digit, which lets an argument such as
  // "2=abc" give its row number. No digits give 0, and a number too large stops at the upper
  // limit.
  EXPECT_EQ(ToInteger("42=x"), 42);
  EXPECT_EQ(ToInteger("x"), 0);
  EXPECT_EQ(ToInteger("99999999999"), INT32_MAX);
  struct Strip {
    const char* text;
    bool flag;
    const char* rest;
  } strips[] = {{"\"WIN/CR", true, "\"WIN"}, {"\"WIN/cr ", true, "\"WIN"}, {"\"WIN/CR\"", false, "\"WIN\""},
                {"WIN", false, "WIN"}, {"lib.wdl /CR", true, "lib.wdl"}};
  // The option counts at the very end, in either case and with blanks after it; in the third text
  // a closing quote follows, so nothing is removed. In "lib.wdl /CR" the blank before the option
  // goes too.
  for (const Strip& s : strips) {
    std::string text = s.text;
    EXPECT_EQ(StripCrOption(text), s.flag) << s.text;
    EXPECT_EQ(text, s.rest) << s.text;
  }
}

}  // namespace
}  // namespace qz::le::test
