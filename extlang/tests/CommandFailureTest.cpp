// Commands under memory pressure: an allocation failure placed at every allocation of
// a command (the sweep N = 1, 2, ... until the command no longer meets a failure) never
// ends the process, never runs an earlier command again, and never reports success
// with an earlier command's data: a failed command answers the error key with the
// block's value fields cleared. The program replaces operator new (FailingNew.h), which
// the loaded libqz240le.so and the stand-in virtual machine allocate through.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "extlang/CommandInterpreter.h"
#include "extlang/tests/LeTestSupport.h"
#include "foundation/testing/FailingNew.h"
#include "interfaces/ExchangeBlock.h"

namespace qz::le::test {
namespace {

using bridge::ExchangeBlock;

// Far above the allocations any one command here makes: the sweep must end before.
constexpr uint64_t kSweepLimit = 2000;
// Names and values longer than a short-string buffer, so that they are allocated.
constexpr const char* kOld = "the old value of the field";
constexpr const char* kNew = "the new value of the field";
constexpr const char* kStale = "the result of the command before";

class CommandFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(LibDir());
    module = platform::LoadModule(LibDir() + "/libqz240le.so");
    ASSERT_TRUE(vm.module && module);
    InitModule = platform::GetModuleFunction<decltype(InitModule)>(module, "InitModule");
    Execute = platform::GetModuleFunction<decltype(Execute)>(module, "QZExecuteCommande");
    TermModule = platform::GetModuleFunction<decltype(TermModule)>(module, "TermModule");
    clearLog = platform::GetModuleFunction<PFN_QzVmTest_ClearLog>(vm.module, "QzVmTest_ClearLog");
    ASSERT_TRUE(InitModule && Execute && TermModule && clearLog);
    vm.Reset();
    std::memset(&block, 0, sizeof block);
    block.m_wFormat = QZ_EXCHANGE_FORMAT;
    ASSERT_EQ(InitModule(&block), 0);
    block.m_bActive = 1;
    vm.SetElement("OTHER_ELEMENT_NAME", (std::string("\"") + kStale + "\"").c_str());
  }
  void TearDown() override {
    qz::test::DisarmAllocationFailure();
    TermModule(&block);
    block.m_bActive = 0;
  }

  // Takes the text as it stands: the test itself allocates nothing while a failure is armed.
  int32_t Send(const char* command) { return Execute(&block, command); }

  // A successful command leaves a result that a later failure must not show again.
  void LeaveStaleResult() {
    ASSERT_EQ(Send("RECUP,OTHER_ELEMENT_NAME"), 0);
    ASSERT_STREQ(block.m_szText, kStale);
    ASSERT_STREQ(block.m_szKey, "");
    clearLog();
  }

  // The block after a failed command: the error key and nothing else.
  void ExpectFailureCleared(const char* what) {
    EXPECT_STREQ(block.m_szKey, "*E*") << what;
    EXPECT_EQ(+block.m_nValue, 0) << what;
    EXPECT_EQ(+block.m_dValue, 0.0) << what;
    EXPECT_STREQ(block.m_szText, "") << what;
    EXPECT_STREQ(block.m_szName, "") << what;
  }

  // Log lines since the last clear that contain the text.
  size_t LogLinesWith(const std::string& text) const {
    const std::vector<std::string> log = vm.Log();
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  VmControls vm;
  platform::ModuleHandle module = nullptr;
  int32_t (*InitModule)(void*) = nullptr;
  int32_t (*Execute)(ExchangeBlock*, const char*) = nullptr;
  void (*TermModule)(ExchangeBlock*) = nullptr;
  PFN_QzVmTest_ClearLog clearLog = nullptr;
  ExchangeBlock block;
};

TEST_F(CommandFailureTest, CommandWhoseCopyFailsAnswersAnErrorAndRunsNothing) {
  vm.SetElement("CUSTOMER_NAME_FIELD", "\"a fresh value, longer than any short text\"");
  LeaveStaleResult();
  // The first allocation of the call is the copy of the command text (a text of
  // another length than the previous one, so the copy needs a new block).
  qz::test::FailNthAllocation(1);
  const int32_t answer = Send("RECUP,CUSTOMER_NAME_FIELD");
  ASSERT_TRUE(qz::test::DisarmAllocationFailure());
  EXPECT_EQ(answer, kWaitFailed);
  ExpectFailureCleared("copy failed");
  EXPECT_EQ(LogLinesWith("OTHER_ELEMENT_NAME"), 0u) << "the previous command ran again";
  EXPECT_EQ(LogLinesWith("CUSTOMER_NAME_FIELD"), 0u);
  // The interpreter goes on serving.
  ASSERT_EQ(Send("RECUP,CUSTOMER_NAME_FIELD"), 0);
  EXPECT_STREQ(block.m_szText, "a fresh value, longer than any short text");
  EXPECT_STREQ(block.m_szKey, "");
}

TEST_F(CommandFailureTest, SweepOverOneCommand) {
  vm.SetElement("CUSTOMER_NAME_FIELD", "\"a fresh value, longer than any short text\"");
  uint64_t n = 1;
  for (; n < kSweepLimit; ++n) {
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    LeaveStaleResult();
    qz::test::FailNthAllocation(n);
    Send("RECUP,CUSTOMER_NAME_FIELD");
    const bool failed = qz::test::DisarmAllocationFailure();
    EXPECT_EQ(LogLinesWith("OTHER_ELEMENT_NAME"), 0u) << "the previous command ran again";
    EXPECT_LE(LogLinesWith("CUSTOMER_NAME_FIELD"), 1u) << "the command ran twice";
    if (!failed) {
      EXPECT_STREQ(block.m_szKey, "");
      EXPECT_STREQ(block.m_szText, "a fresh value, longer than any short text");
      break;
    }
    if (std::strcmp(block.m_szKey, "*E*") == 0) {
      ExpectFailureCleared("reported failure");
    } else {
      // A failure the command absorbed (the virtual machine's text preparation gives an
      // empty text): never the earlier result.
      EXPECT_STRNE(block.m_szText, kStale);
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 1u) << "the command allocates";
  EXPECT_LT(n, kSweepLimit);
  RecordProperty("allocations_swept", static_cast<int>(n - 1));
}

TEST_F(CommandFailureTest, SweepOverAWriteThenReadPair) {
  uint64_t n = 1;
  for (; n < kSweepLimit; ++n) {
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    ASSERT_EQ(Send("AFFICHE,CUSTOMER_NAME_FIELD,the old value of the field"), 0);
    LeaveStaleResult();
    qz::test::FailNthAllocation(n);
    Send("AFFICHE,CUSTOMER_NAME_FIELD,the new value of the field");
    const bool writeFailed = std::strcmp(block.m_szKey, "*E*") == 0;
    if (writeFailed) ExpectFailureCleared("write failed");
    Send("RECUP,CUSTOMER_NAME_FIELD");
    const bool failed = qz::test::DisarmAllocationFailure();
    EXPECT_EQ(LogLinesWith("OTHER_ELEMENT_NAME"), 0u) << "an earlier command ran again";
    EXPECT_LE(LogLinesWith("ecrit:"), 1u) << "the write ran twice";
    const std::string read = block.m_szText;
    if (std::strcmp(block.m_szKey, "*E*") == 0) {
      ExpectFailureCleared("read failed");
    } else if (!writeFailed) {
      // A write reported done is what the read sees (or an empty text, when the text
      // preparation of the read met the failure).
      EXPECT_TRUE(read == kNew || (failed && read.empty())) << read;
    } else {
      EXPECT_TRUE(read == kOld || read == kNew || read.empty()) << read;
    }
    if (!failed) {
      EXPECT_FALSE(writeFailed);
      EXPECT_EQ(read, kNew);
      break;
    }
    if (HasFailure()) break;
  }
  EXPECT_LT(n, kSweepLimit);
  RecordProperty("allocations_swept", static_cast<int>(n - 1));
}

}  // namespace
}  // namespace qz::le::test
