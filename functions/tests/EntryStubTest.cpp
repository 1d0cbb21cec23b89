// Entry stubs called the way the virtual machine calls them, through the stand-in
// host's call interface: built functions hand back their results, forwarding stubs hand
// the call over, the not-built route and short calls record their numbered errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/PageComponent.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/host/ModuleState.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/BuiltFunctions.h"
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
  CFunctionCallContext* GetFunctionCall() override { return nullptr; }
  int32_t IncrementCallCounter() override { return ++calls; }
  CRefString& GetSharedText() override { return sharedText; }
  CPendingText& GetPendingText() override { return pending; }

  CXError error;
  int32_t calls = 0;
  CRefString sharedText;
  CPendingText pending;
  ~CTestComponent() override = default;
};

// Argument storage the stand-in reads: the language value kept in the storage.
int32_t ReadTestArgument(void* storage, int32_t kind, void* out) {
  if (kind == kHostStubReadValue) *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  if (kind == kHostStubReadText)
    static_cast<void>(CValue::CopyAsString(*static_cast<CValue*>(storage), 0, nullptr, *static_cast<CRefString*>(out)));
  return 1;
}

// The host's descriptor names: "Fonction" and a letter of the row.
class CFunctionNames final : public IHostDescriptorNames {
 public:
  void Reserved0() override {}
  const char16_t* GetFunctionName(uint32_t row, int32_t /*form*/) override {
    m_sName = u"Fonction";
    m_sName += static_cast<char16_t>(u'A' + row % 26);
    return m_sName.c_str();
  }
  void Reserved2() override {}
  void Reserved3() override {}
  const char16_t* NameProperty(const void* /*row*/, int32_t /*mode*/) override { return nullptr; }

 private:
  std::u16string m_sName;
};

class EntryStubTest : public test::ElementFixture {
 protected:
  void SetUp() override {
    test::ElementFixture::SetUp();
    ASSERT_TRUE(m_vm.IsLoaded());
  }
  void TearDown() override {
    Module().pHostDescriptorNames = m_pBoundNames;
    test::ElementFixture::TearDown();
  }
  // The host's descriptor names are these while the test runs.
  void NameFunctions() { Module().pHostDescriptorNames = &m_oNames; }

  IHostDescriptorNames* const m_pBoundNames = Module().pHostDescriptorNames;
  CFunctionNames m_oNames;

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

// Server variables are the current request's: without a request the process
// environment is not read (RequestFunctionsTest covers the host that serves one request
// per process, whose variables are the environment).
TEST_F(EntryStubTest, ServerVariablesAreNotReadFromTheEnvironmentOutsideARequest) {
  ::setenv("HTTP_USER_AGENT", "Navigateur/1.0", 1);
  ::setenv("HTTP_QZ_TEST_ONE", "1", 1);
  HostStubVmAnswer agent = Call(119, 1, {});
  EXPECT_EQ(agent.nResultType, 0x79u);
  EXPECT_TRUE(agent.bNullText);
  int32_t first = 1;
  EXPECT_TRUE(Call(320, 2, {&first}).bNullText);
  ::unsetenv("HTTP_USER_AGENT");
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

// A stub of the test's own that takes the not-built route with an integer result.
int32_t NotBuiltProbe(CFunctionCallContext* call, CComponentObject* component, void* const*) {
  return FunctionNotBuiltYet(CLanguageCall(call, FunctionSideOf(component)), 0x08);
}

TEST_F(EntryStubTest, NotBuiltFunctionsRecordTheirNumberedError) {
  HostStubVmAnswer answer{};
  m_vm.Call(reinterpret_cast<void*>(&NotBuiltProbe), static_cast<CComponentObject*>(component), 76, nullptr, 0,
            answer);
  EXPECT_EQ(answer.nStubAnswer, 0);
  EXPECT_EQ(component->error.GetId(), errors::kErrFunctionNotFound);
  EXPECT_EQ(component->error.GetSeverity(), kSeverityError);
  EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"77"), std::u16string::npos);
  EXPECT_EQ(answer.nResultCount, 1);  // the neutral result
  EXPECT_EQ(answer.nResultType, 8u);
  EXPECT_EQ(answer.nInteger, 0);

  NameFunctions();
  component->error.Clear();
  m_vm.Call(reinterpret_cast<void*>(&NotBuiltProbe), static_cast<CComponentObject*>(component), 33, nullptr, 0,
            answer);  // row 33
  EXPECT_EQ(component->error.GetId(), errors::kErrFunctionNotFound);
  EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"FonctionH"), std::u16string::npos);
}

TEST_F(EntryStubTest, ShortCallsReadNoArgument) {
  // Fewer arguments than declared: 310009 with the first missing position.
  HostStubVmAnswer answer = Call(73, 1, {});
  EXPECT_EQ(component->error.GetId(), errors::kErrArgumentNotText);
  EXPECT_EQ(answer.nResultType, 0x82u);
  EXPECT_TRUE(answer.bNullText);
  const char16_t* text = u"t";
  component->error.Clear();
  Call(153, 1, {&text, nullptr, &text});  // a missing storage in the middle
  EXPECT_EQ(component->error.GetId(), errors::kErrArgumentNotText);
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

TEST_F(EntryStubTest, ComponentKeepsTheTextsItIsGiven) {
  CRefString given(u"suivi");
  char16_t* text = given.GetBuffer();
  Call(186, 1, {&text});
  EXPECT_EQ(component->sharedText.GetBuffer(), text);  // shared, not copied
  EXPECT_EQ(given.GetRefCount(), 2);

  const struct {
    const char16_t* text;
    int32_t mode;
    bool kept;
  } cases[] = {{u"tache", 1, true}, {u"tache", 3, true}, {u"tache", 0, false}, {u"tache", 4, false}, {u"", 2, false}};
  for (const auto& c : cases) {
    CRefString pending(c.text);
    char16_t* data = pending.GetBuffer();
    int32_t mode = c.mode;
    component->pending.oText.AssignText(u"avant");
    Call(343, 1, {&data, &mode});
    EXPECT_EQ(!component->pending.oText.IsEmpty(), c.kept) << c.mode;
    EXPECT_EQ(component->pending.nMode, c.kept ? c.mode : 0);
  }
  EXPECT_TRUE(component->error.IsCleared());
}

TEST_F(EntryStubTest, ControlsOfTheWrongKindAnswerTheirErrors) {
  auto* button = new test::CTestElement(nullptr, u"BOUTON1", 5);
  const char16_t* path = u"A";
  // Tree-view functions: 310101 with the control's name and the neutral result.
  const struct {
    uint32_t number;
    uint32_t resultType;
  } treeCases[] = {{144, 1}, {146, 1}, {148, 8}, {154, 0x79}, {155, 1}, {158, 8}, {161, 1}};
  for (const auto& c : treeCases) {
    component->error.Clear();
    HostStubVmAnswer answer = Call(c.number, 1, {&button, &path});
    EXPECT_EQ(component->error.GetId(), errors::kErrNotATreeView) << c.number;
    EXPECT_NE(std::u16string(component->error.GetMessage()).find(u"BOUTON1"), std::u16string::npos);
    EXPECT_EQ(answer.nResultType, c.resultType);
    EXPECT_EQ(answer.nInteger, 0);
  }
  // Calendar functions: the element error naming the calendar kind.
  for (uint32_t number : {198u, 199u}) {
    component->error.Clear();
    HostStubVmAnswer answer = Call(number, 1, {&button});
    EXPECT_EQ(component->error.GetId(), errors::kErrWrongElementKind) << number;
    EXPECT_EQ(answer.nResultCount, 1);
  }
  // Function 193: a control that is no tab pane's gives the empty text.
  HostStubVmAnswer pane = Call(193, 1, {&button});
  EXPECT_TRUE(pane.bNullText);
  button->Release();
}

// Function 193 names the tab pane (kind 49) that holds a control; the tab control
// (kind 44) holding one is no tab pane.
TEST_F(EntryStubTest, EnclosingTabPaneIsTheTabPaneKind) {
  for (const int32_t container : {kTypeTabPane, kTypeTabControl}) {
    auto* holder = new test::CTestControl(nullptr, u"VOLET1", container);
    auto* edit = new test::CTestControl(holder, u"SAISIE1", kTypeEdit);
    HostStubVmAnswer answer = Call(193, 1, {&edit});
    if (container == kTypeTabPane) {
      EXPECT_FALSE(answer.bNullText);
      EXPECT_STREQ(answer.szText, "VOLET1");
    } else {
      EXPECT_TRUE(answer.bNullText);
    }
    edit->Release();
    holder->Release();
  }
}

// A component object without the function side.
class CBareComponent final : public CComponentObject {
 public:
  int32_t GetKind() override { return 8; }
  int32_t GetVersion() override { return 2; }
  int32_t GetModuleNumber() override { return 31; }
};

TEST_F(EntryStubTest, StubsStandAComponentWithoutFunctionSide) {
  auto* bare = new CBareComponent();
  const char16_t* text = u"abc";
  HostStubVmAnswer answer{};
  const auto call = [&](uint32_t number, std::vector<void*> arguments) {
    m_vm.Call(reinterpret_cast<void*>(gstFunctionTable[number - 1].pOverloads[0].pfnStub), bare, number - 1,
              arguments.data(), static_cast<uint32_t>(arguments.size()), answer);
  };
  call(73, {&text});
  EXPECT_EQ(std::string(answer.szText), "\x1BVabc\x1BV");
  call(73, {});
  EXPECT_TRUE(answer.bNullText);  // short call: the neutral result, nowhere to record the error
  call(2, {});
  EXPECT_EQ(answer.nStubAnswer, 0);
  call(27, {});
  EXPECT_EQ(answer.nStubAnswer, 1);
  EXPECT_EQ(answer.nModuleNumber, 0u);
  bare->Destroy();
}

TEST_F(EntryStubTest, ElementErrorsNameTheExpectedKind) {
  auto* button = new test::CTestElement(nullptr, u"BOUTON1", 5);
  CFunctionCallContext call{nullptr, 31, 63, 0, nullptr, nullptr};
  NameFunctions();
  CLanguageCall languageCall(&call, component);
  languageCall.RaiseElementError(button, kMsgMap);
  EXPECT_EQ(component->error.GetId(), errors::kErrWrongElementKind);
  const std::u16string message = component->error.GetMessage();
  EXPECT_NE(message.find(u"FonctionL"), std::u16string::npos);  // the name of row 63
  EXPECT_NE(message.find(u"BOUTON1"), std::u16string::npos);
  button->Release();

  component->error.Clear();
  languageCall.RaiseElementError(nullptr, kMsgCalendar);
  EXPECT_EQ(component->error.GetId(), errors::kErrWrongElementKind);
}

// The checks of the joined stub table refuse a row that reaches a forwarding stub, a
// form its function lacks, and a stub that two rows reach (the same form twice, or an
// alias that uses another function's list: 252 uses the list of 78).
constexpr CBuiltStub kForwarded[] = {{25, 1, &AnswerTrue}};
constexpr CBuiltStub kNoSuchForm[] = {{85, 2, &AnswerTrue}};
constexpr CBuiltStub kSameForm[] = {{73, 1, &WrapInEscV}, {73, 1, &WrapInEscI}};
constexpr CBuiltStub kThroughAlias[] = {{78, 1, &AnswerTrue}, {252, 1, &AnswerTrue}};
constexpr CBuiltStub kDistinct[] = {{73, 1, &WrapInEscV}, {167, 1, &WrapInEscI}};
static_assert(!built_stubs::EveryStubIsACall(built_stubs::Join(kForwarded)));
static_assert(!built_stubs::EveryStubIsACall(built_stubs::Join(kNoSuchForm)));
static_assert(!built_stubs::EveryStubOnce(built_stubs::Join(kSameForm)));
static_assert(!built_stubs::EveryStubOnce(built_stubs::Join(kThroughAlias)));
static_assert(built_stubs::EveryStubIsACall(built_stubs::Join(kDistinct)) &&
              built_stubs::EveryStubOnce(built_stubs::Join(kDistinct)));

}  // namespace
}  // namespace qz
