// Every overload of every language function called through its entry stub the way the
// virtual machine calls it, with the arguments its signature declares: a stub forwards,
// does nothing, or runs its work and hands back exactly one result of its result code
// (none when the overload has no result). Nothing takes the not-built route but the
// functions listed below. Then the functions whose work is the host's request or
// runtime: what each hands over (its argument, or the fixed value of an absent one) is
// read back from the stand-in host's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/BuiltFunctions.h"
#include "functions/FunctionTable.h"
#include "functions/table/Catalogue.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace every_overload {

// The functions with a form that still takes the not-built route (error 310188). Each
// helper's landing removes its own; the list ends empty.
const std::set<uint32_t> kStillNotBuilt = {56, 81, 90, 288, 362};

// The message and dialog boxes record the same error when the host can run no dialog
// page, which the stand-in host answers unless a test gives it one (their own tests do).
const std::set<uint32_t> kBoxFunctions = {183, 184, 185, 345, 346, 358};

// The forms over device contexts of functions 60 and 64: this system has no device
// contexts (README, "What the system does not do"), so they stay on the not-built route.
const std::set<uint32_t> kDeviceContextFunctions = {60, 64};

bool MayTakeNotBuiltRoute(uint32_t number) {
  return kStillNotBuilt.count(number) != 0 || kDeviceContextFunctions.count(number) != 0;
}

// Argument codes whose storage the stub passes by address as a language value.
bool IsValueArgument(uint32_t code) { return code == 0x1F || code == 0x49; }

// The storages of one call: a language value where the stub passes a value's address,
// otherwise eight zero bytes (0, false, the null text, no control, no object).
class CArgumentStorages {
 public:
  explicit CArgumentStorages(const uint32_t* argumentWords, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (IsValueArgument(argumentWords[i] & 0xFF)) {
        m_pointers.push_back(&m_values.emplace_back());
      } else {
        m_pointers.push_back(&m_words.emplace_back(0));
      }
    }
  }
  std::vector<void*> Pointers() const { return m_pointers; }

 private:
  std::deque<CValue> m_values;
  std::deque<int64_t> m_words;
  std::vector<void*> m_pointers;
};

// Values are read where they are values; any other position has no value to give.
std::set<const void*>& ValueStorages() {
  static std::set<const void*> storages;
  return storages;
}

int32_t ReadOnlyValues(void* storage, int32_t kind, void* out) {
  if (kind != kHostStubReadValue || ValueStorages().count(storage) == 0) return 0;
  *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  return 1;
}

class EveryOverloadTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture::SetUp();
    m_vm.SetArgumentReader(&ReadOnlyValues);
  }
  void TearDown() override {
    ValueStorages().clear();
    FunctionCallFixture::TearDown();
  }

  // Calls the overload with the declared arguments of its signature.
  HostStubVmAnswer CallDeclared(uint32_t number, uint32_t form) {
    const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
    const uint32_t count = overload.nArgumentCount & 0x7F;
    CArgumentStorages storages(overload.pSignature + 1, count);
    const std::vector<void*> pointers = storages.Pointers();
    for (uint32_t i = 0; i < count; ++i) {
      if (IsValueArgument(overload.pSignature[1 + i] & 0xFF)) ValueStorages().insert(pointers[i]);
    }
    HostStubVmAnswer answer = Call(number, form, pointers);
    ValueStorages().clear();
    return answer;
  }

  std::vector<std::string> RequestLog() const { return m_web.Log(m_request); }
};

TEST_F(EveryOverloadTest, EveryOverloadRunsItsStubAndHandsBackItsResult) {
  using catalogue::StubKind;
  std::set<uint32_t> notBuilt;
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    const CFunctionDef& row = gstFunctionTable[number - 1];
    const uint32_t forms = row.nPacked >> 24;
    for (uint32_t form = 1; form <= forms; ++form) {
      SCOPED_TRACE("function " + std::to_string(number) + " form " + std::to_string(form));
      const COverloadDef& overload = row.pOverloads[form - 1];
      const int32_t stub = catalogue::StubOf(number, form);
      if (stub < 0) {
        EXPECT_EQ(overload.pfnStub, nullptr);  // function 182
        continue;
      }
      const HostStubVmAnswer answer = CallDeclared(number, form);
      const catalogue::StubLine& line = catalogue::kStubLines[stub];
      if (line.eKind == StubKind::Forward) {
        EXPECT_EQ(answer.nStubAnswer, 1);
        EXPECT_EQ(answer.nModuleNumber, line.nFirst);
        EXPECT_EQ(answer.nFunctionPosition, line.nSecond);
        continue;
      }
      EXPECT_EQ(answer.nStubAnswer, 0);
      if (ErrorId() == errors::kErrFunctionNotFound) notBuilt.insert(number);
      // The declared arguments are all there: never the short-call error.
      EXPECT_NE(ErrorId(), errors::kErrArgumentNotText);
      const uint32_t resultCode = overload.pSignature[0] & 0xFF;
      if (line.eKind == StubKind::Nothing || resultCode == 0) {
        EXPECT_EQ(answer.nResultCount, 0);
      } else {
        EXPECT_EQ(answer.nResultCount, 1);
        EXPECT_EQ(answer.nResultType, resultCode);
      }
    }
  }
  std::set<uint32_t> unexpected;
  for (uint32_t number : notBuilt) {
    if (!MayTakeNotBuiltRoute(number) && kBoxFunctions.count(number) == 0) unexpected.insert(number);
  }
  std::string list;
  for (uint32_t number : unexpected) list += " " + std::to_string(number);
  EXPECT_TRUE(unexpected.empty()) << "functions taking the not-built route:" << list;
}

// No stub that calls is left without its work, apart from the listed functions.
TEST_F(EveryOverloadTest, EveryCallingStubHasItsWork) {
  std::set<int32_t> built;
  for (const CBuiltStub& row : kBuiltStubs) built.insert(catalogue::StubOf(row.nFunction, row.nForm));
  std::string missing;
  for (uint32_t number = 1; number <= kFunctionCount; ++number) {
    if (kStillNotBuilt.count(number) != 0) continue;
    for (uint32_t form = 1; form <= catalogue::OverloadCountOf(catalogue::kFunctionLines[number - 1].nListOf); ++form) {
      // A form of 60 or 64 over a device context (its first argument) has no work here.
      const uint32_t first = gstFunctionTable[number - 1].pOverloads[form - 1].pSignature[1] & 0xFF;
      if (kDeviceContextFunctions.count(number) != 0 && (first == 0x0E || first == 0x42)) continue;
      const int32_t stub = catalogue::StubOf(number, form);
      if (stub < 0 || catalogue::kStubLines[stub].eKind != catalogue::StubKind::Call) continue;
      if (built.count(stub) == 0) missing += " " + std::to_string(number) + "/" + std::to_string(form);
    }
  }
  EXPECT_EQ(missing, "");
}

// The functions whose work is a query or a setting of the current request: what each
// hands over and what it gives back; outside a request each answers its neutral result
// and asks nothing.
TEST_F(EveryOverloadTest, RequestFunctionsHandOverTheirArgumentsAndAnswers) {
  IWebRequest* request = static_cast<IWebRequest*>(m_request);
  m_web.SetAnswer(m_request, "QueryInteger", 42);
  m_web.SetAnswer(m_request, "QueryIntegerPlain", 7);
  m_web.SetAnswer(m_request, "SetBooleanSetting", 1);
  m_web.SetText(m_request, "QueryText", u"texte");
  m_web.SetText(m_request, "QueryBuffer", u"tampon");
  m_web.SetParameter(m_request, "ZONE", "12");
  const char16_t* converted = u"\u00e9t\u00e9";
  int32_t five = 5;
  int32_t on = 1;
  int32_t two = 2;
  int32_t codePage = 65001;
  const struct {
    uint32_t number;
    std::vector<void*> arguments;
    const char* logged;  // the request's log line, null: none
    uint32_t resultType;
    int64_t integer;
    const char* text;  // a text result, null: an integer one
  } cases[] = {
      {92, {&five}, "QueryInteger 5", 0x08, 42, nullptr},
      {93, {}, "QueryIntegerPlain", 0x08, 7, nullptr},
      {106, {}, "QueryText", 0x7E, 0, "texte"},
      {128, {}, "QueryText", 0x79, 0, "texte"},
      {134, {}, nullptr, 0x08, 12, nullptr},
      {188, {&on}, "SetBooleanSetting 1", 0x01, 1, nullptr},
      {190, {}, "QueryBuffer 0", 0x13, 0, "tampon"},
      {327, {&two}, "SetMode 2", 0, 0, nullptr},
      {359, {&converted, &codePage}, "ConvertText \xC3\xA9t\xC3\xA9 65001", 0x13, 0, "\xC3\xA9t\xC3\xA9"},
  };
  for (const bool inRequest : {true, false}) {
    // Functions 92, 93, 190, 327 and 359 read the request the manager holds directly.
    Manager().GetRequestHolder()->SetCurrentRequest(inRequest ? request : nullptr);
    m_web.SetThreadRequest(inRequest ? m_request : nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE("function " + std::to_string(c.number) + (inRequest ? " in a request" : " outside"));
      m_web.ResetRequest(m_request);
      m_web.SetParameter(m_request, "ZONE", "12");
      const HostStubVmAnswer answer = Call(c.number, 1, c.arguments);
      EXPECT_EQ(ErrorId(), 0);
      const std::vector<std::string> log = RequestLog();
      if (inRequest && c.logged) {
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(c.logged)), log.end());
      } else {
        EXPECT_TRUE(c.logged == nullptr || std::find(log.begin(), log.end(), std::string(c.logged)) == log.end());
      }
      EXPECT_EQ(answer.nResultCount, c.resultType ? 1 : 0);
      if (c.resultType == 0) continue;
      EXPECT_EQ(answer.nResultType, c.resultType);
      if (c.text) {
        EXPECT_EQ(std::string(answer.szText), inRequest ? c.text : "");
        EXPECT_EQ(answer.bNullText != 0, !inRequest);
      } else {
        EXPECT_EQ(answer.nInteger, inRequest ? c.integer : c.number == 134 ? -1 : 0);
      }
    }
  }
  // Function 134 without the parameter, and with a number beyond the integer's range.
  Manager().GetRequestHolder()->SetCurrentRequest(request);
  m_web.SetThreadRequest(m_request);
  m_web.ResetRequest(m_request);
  EXPECT_EQ(Call(134, 1, {}).nInteger, -1);
  m_web.SetParameter(m_request, "ZONE", "99999999999");
  EXPECT_EQ(Call(134, 1, {}).nInteger, INT32_MAX);
  // Function 327 refuses a mode above 2, negative ones included, and asks nothing.
  for (int32_t mode : {3, -1}) {
    m_web.ResetRequest(m_request);
    Call(327, 1, {&mode});
    EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
    EXPECT_TRUE(RequestLog().empty());
  }
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

}  // namespace every_overload
}  // namespace qz::test
