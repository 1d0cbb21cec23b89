// Entry stubs called the way the virtual machine calls them, through the stand-in
// host's call interface: built functions hand back their results, forwarding stubs hand
// the call over, the not-built route and short calls record their numbered errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "engine/PageComponent.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/FunctionTable.h"
#include "functions/LanguageCall.h"
#include "standins/host/HostVmCallStub.h"

namespace qz {
namespace {

// A component with the function side the stubs use.
class CTestComponent final : public CComponentObject, public IFunctionComponent {
 public:
  int32_t GetKind() override { return 8; }
  int32_t GetVersion() override { return 2; }
  int32_t GetModuleNumber() override { return 31; }
  CXError* GetCallError() override { return &error; }
  CFunctionCallContext* GetCurrentCall() override { return nullptr; }
  int32_t IncrementCallCounter() override { return ++calls; }

  CXError error;
  int32_t calls = 0;
  ~CTestComponent() override = default;
};

// Argument storage the stand-in reads: the language value kept in the storage.
int32_t ReadTestArgument(void* storage, int32_t kind, void* out) {
  if (kind == kHostStubReadValue) *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  if (kind == kHostStubReadText) CValue::CopyAsString(*static_cast<CValue*>(storage), 0, nullptr, *static_cast<CRefString*>(out));
  return 1;
}

void NameFunctions(CRefString& out, uint32_t row) {
  out.AssignText(u"Fonction");
  out.AppendText(std::u16string(1, static_cast<char16_t>(u'A' + row % 26)).c_str());
}

class EntryStubTest : public test::ElementFixture {
 protected:
  void SetUp() override {
    test::ElementFixture::SetUp();
    ASSERT_TRUE(m_vm.IsLoaded());
  }
  void TearDown() override {
    SetFunctionNameLoader(nullptr);
    test::ElementFixture::TearDown();
  }

  // Calls form `form` of function `number` with the given argument storages.
  HostStubVmAnswer Call(uint32_t number, uint32_t form, std::vector<void*> arguments) {
    const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
    HostStubVmAnswer answer{};
    void* stub = reinterpret_cast<void*>(overload.pfnStub);
    m_vm.Call(stub, static_cast<CComponentObject*>(component), number - 1, arguments.empty() ? nullptr : arguments.data(),
              static_cast<uint32_t>(arguments.size()), answer);
    return answer;
  }

  standin::HostVmCallClient m_vm{testing::StandInHost().Handle()};
  CTestComponent* component = new CTestComponent();

 public:
  ~EntryStubTest() override { component->Destroy(); }
};

TEST_F(EntryStubTest, BuiltFunctionsHandBackTheirResults) {
  const char16_t* text = u"abc";
  EXPECT_EQ(std::string(Call(73, 1, {&text}).szText), "\x1BVabc\x1BV");
  EXPECT_EQ(std::string(Call(167, 1, {&text}).szText), "\x1B" "Iabc\x1BI");
  HostStubVmAnswer yes = Call(85, 1, {});
  EXPECT_EQ(yes.nResultType, 1u);
  EXPECT_EQ(yes.nInteger, 1);
  for (int64_t expected = 1; expected <= 3; ++expected) EXPECT_EQ(Call(66, 1, {}).nInteger, expected);
  EXPECT_EQ(yes.nResultCount, 1);
  EXPECT_TRUE(component->error.IsCleared());
}

TEST_F(EntryStubTest, ServerVariablesComeFromTheEnvironment) {
  ::setenv("HTTP_USER_AGENT", "Navigateur/1.0", 1);
  HostStubVmAnswer agent = Call(119, 1, {});
  EXPECT_EQ(agent.nResultType, 0x79u);
  EXPECT_EQ(std::string(agent.szText), "Navigateur/1.0");
  ::unsetenv("HTTP_USER_AGENT");
  EXPECT_TRUE(Call(119, 1, {}).bNullText);

  ::setenv("HTTP_QZ_TEST_ONE", "1", 1);
  std::vector<std::string> entries;
  for (int32_t n = 1;; ++n) {
    HostStubVmAnswer answer = Call(320, 2, {&n});
    if (answer.bNullText) break;
    entries.push_back(answer.szText);
  }
  EXPECT_NE(std::find(entries.begin(), entries.end(), "QZ_TEST_ONE=1"), entries.end());
  int32_t zero = 0;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(std::string(Call(320, 2, {&zero}).szText), entries.front());
  ::unsetenv("HTTP_QZ_TEST_ONE");
}

TEST_F(EntryStubTest, ForwardingStubsHandTheCallOver) {
  const struct {
    uint32_t number, form, module, position;
  } cases[] = {{25, 1, 0, 169}, {38, 3, 61, 7}, {291, 1, 5, 13}, {245, 1, 70, 11}, {181, 2, 61, 27}};
  for (const auto& c : cases) {
    component->error.Clear();
    std::vector<void*> arguments(gstFunctionTable[c.number - 1].pOverloads[c.form - 1].nArgumentCount & 0x7F, nullptr);
    for (int twice = 0; twice < 2; ++twice) {
      HostStubVmAnswer answer = Call(c.number, c.form, arguments);
      EXPECT_EQ(answer.nStubAnswer, 1) << c.number;
      EXPECT_EQ(answer.nModuleNumber, c.module) << c.number;
      EXPECT_EQ(answer.nFunctionPosition, c.position) << c.number;
      EXPECT_EQ(answer.nResultCount, 0);
      EXPECT_EQ(component->error.GetSeverity(), kForwardedCallState);
    }
  }
}

TEST_F(EntryStubTest, DoNothingStubsAcceptTheirArguments) {
  const char16_t* text = u"x";
  int32_t flag = 1;
  for (HostStubVmAnswer answer : {Call(9, 1, {}), Call(9, 2, {&text}), Call(130, 1, {&flag})}) {
    EXPECT_EQ(answer.nStubAnswer, 0);
    EXPECT_EQ(answer.nResultCount, 0);
  }
  EXPECT_TRUE(component->error.IsCleared());
}

TEST_F(EntryStubTest, NotBuiltFunctionsRecordTheirNumberedError) {
  int32_t row = 1;
  int element = 0;
  HostStubVmAnswer answer = Call(7, 2, {&element, &row});  // (39, 08) -> 08
  EXPECT_EQ(answer.nStubAnswer, 0);
  EXPECT_EQ(component->error.GetId(), kErrFunctionNotBuilt);
  EXPECT_EQ(component->error.GetSeverity(), kSeverityError);
  EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"7"), std::u16string::npos);
  EXPECT_EQ(answer.nResultCount, 1);  // the neutral result
  EXPECT_EQ(answer.nResultType, 8u);
  EXPECT_EQ(answer.nInteger, 0);

  SetFunctionNameLoader(&NameFunctions);
  component->error.Clear();
  Call(17, 1, {&element});
  EXPECT_EQ(component->error.GetId(), kErrFunctionNotBuilt);
  EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"FonctionQ"), std::u16string::npos);
}

TEST_F(EntryStubTest, ShortCallsReadNoArgument) {
  // Fewer arguments than declared: 310009 with the first missing position.
  HostStubVmAnswer answer = Call(73, 1, {});
  EXPECT_EQ(component->error.GetId(), kErrArgumentNotText);
  EXPECT_EQ(answer.nResultType, 0x82u);
  EXPECT_TRUE(answer.bNullText);
  const char16_t* text = u"t";
  component->error.Clear();
  Call(153, 1, {&text, nullptr, &text});  // a missing storage in the middle
  EXPECT_EQ(component->error.GetId(), kErrArgumentNotText);
  EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"2"), std::u16string::npos);
}

TEST_F(EntryStubTest, AliasesRunTheStubsOfTheirFunctions) {
  for (uint32_t form = 1; form <= 3; ++form) {
    EXPECT_EQ(gstFunctionTable[251].pOverloads[form - 1].pfnStub, gstFunctionTable[77].pOverloads[form - 1].pfnStub);
  }
  EXPECT_EQ(gstFunctionTable[252].pOverloads[0].pfnStub, gstFunctionTable[52].pOverloads[0].pfnStub);
}

// A stub of the test's own: builds the answer lines of its call (text, then the
// arguments from position 2) and hands them back.
int32_t AnswerLinesProbe(CFunctionCallContext* call, CComponentObject* component, void* const* arguments) {
  const CLanguageCall languageCall(call, FunctionSideOf(component));
  CRefString lines;
  const bool read = languageCall.BuildAnswerLines(*static_cast<const char16_t* const*>(arguments[0]), lines);
  const char16_t* text = lines.IsEmpty() ? nullptr : lines.GetText();
  languageCall.HandBack(&text, 0x82);
  return read ? 0 : 2;
}

TEST_F(EntryStubTest, ArgumentReaderReadsLinesUntilOneIsMissing) {
  m_vm.SetArgumentReader(&ReadTestArgument);
  const char16_t* first = u"total";
  CValue two = CValue::CValueFromInt(2);
  CValue three = CValue::CValueFromString(CRefString(u"trois"));
  std::vector<void*> arguments = {&first, &two, &three};
  HostStubVmAnswer answer{};
  m_vm.Call(reinterpret_cast<void*>(&AnswerLinesProbe), static_cast<CComponentObject*>(component), 0,
            arguments.data(), 3, answer);
  EXPECT_EQ(answer.nStubAnswer, 0);
  EXPECT_EQ(std::string(answer.szText), "total\r\n2\r\ntrois");  // no trailing line end
  EXPECT_TRUE(component->error.IsCleared());
  // Position 4 does not exist: the reader asked for it once and stopped.
  EXPECT_EQ(Calls("VM.GetArgumentValue").size(), 3u);

  // A call without further arguments answers the text alone.
  m_vm.Call(reinterpret_cast<void*>(&AnswerLinesProbe), static_cast<CComponentObject*>(component), 0,
            arguments.data(), 1, answer);
  EXPECT_EQ(std::string(answer.szText), "total");
}

TEST_F(EntryStubTest, ElementErrorsNameTheExpectedKind) {
  auto* button = new test::CTestElement(nullptr, u"BOUTON1", 5);
  CFunctionCallContext call{nullptr, 31, 63, 0, nullptr, nullptr};
  SetFunctionNameLoader(&NameFunctions);
  CLanguageCall languageCall(&call, component);
  languageCall.RaiseElementError(button, kMsgMap);
  EXPECT_EQ(component->error.GetId(), kErrWrongElementKind);
  const std::u16string message = component->error.GetMessage();
  EXPECT_NE(message.find(u"FonctionL"), std::u16string::npos);  // the name of row 63
  EXPECT_NE(message.find(u"BOUTON1"), std::u16string::npos);
  button->Release();

  component->error.Clear();
  languageCall.RaiseElementError(nullptr, kMsgCalendar);
  EXPECT_EQ(component->error.GetId(), kErrWrongElementKind);
}

}  // namespace
}  // namespace qz
