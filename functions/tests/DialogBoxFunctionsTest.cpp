// Boxes of page code (functions 345 and 346) and the message boxes (183 to 185, 358),
// called as the virtual machine calls their entry stubs and shown through the stand-in
// host's dialog service, which answers as the test sets it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/dialogs/DialogBoxes.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/values/ValueArray.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostDialogStub.h"

namespace qz::test {
namespace dialog_box_functions_test {

// Storages that hold an array of values (a `const CValueArray*`): the call interface
// tells them as arrays; every other storage holds a CValue.
std::set<void*>& ArrayStorages() {
  static std::set<void*> storages;
  return storages;
}
int32_t ReadArgumentOrArray(void* storage, int32_t kind, void* out) {
  const bool array = ArrayStorages().count(storage) != 0;
  if (kind == kHostStubReadArray) {
    if (!array) return 0;
    *static_cast<const CValueArray**>(out) = *static_cast<const CValueArray* const*>(storage);
    return 1;
  }
  return array ? 0 : ReadValueArgument(storage, kind, out);
}

CValue Text(const char16_t* text) {
  CValue value;
  EXPECT_EQ(value.SetText(text), 0);
  return value;
}

class DialogBoxFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    ASSERT_TRUE(m_dialogs.IsLoaded());
    Reset();
  }
  // A host whose dialog pages can be called, reading arrays of values.
  void Reset() {
    testing::StandInHost().Reset();
    m_vm.SetArgumentReader(&ReadArgumentOrArray);
    m_dialogs.SetAnswer("CanCallPage", 0);
  }
  void TearDown() override {
    ArrayStorages().clear();
    for (IDialogCallback* callback : m_callbacks) callback->Release();
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  IDialogCallback* Procedure(const char* name, bool valid = true) {
    m_callbacks.push_back(static_cast<IDialogCallback*>(m_dialogs.NewCallback(name, valid)));
    return m_callbacks.back();
  }
  const CValueArray** Labels(std::vector<const char16_t*> labels) {
    m_arrays.push_back(std::make_unique<CValueArray>());
    for (const char16_t* label : labels) m_arrays.back()->AddCopy(Text(label));
    m_arrayPointers.push_back(std::make_unique<const CValueArray*>(m_arrays.back().get()));
    ArrayStorages().insert(m_arrayPointers.back().get());
    return m_arrayPointers.back().get();
  }
  size_t Runs() const { return testing::StandInHost().CallsNamed("Dialog.Run").size(); }
  std::vector<intptr_t> Callbacks() const {
    std::vector<intptr_t> answers;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Dialog.Callback")) {
      answers.push_back(call.anArgs[0]);
    }
    return answers;
  }

  standin::HostDialogClient m_dialogs{testing::StandInHost().Handle()};
  std::vector<IDialogCallback*> m_callbacks;
  std::vector<std::unique_ptr<CValueArray>> m_arrays;
  std::vector<std::unique_ptr<const CValueArray*>> m_arrayPointers;
};

constexpr const char* kYesNo = R"("tabBouton":[{"lib":"Oui","val":1},{"lib":"Non","val":2}])";

TEST_F(DialogBoxFunctionsTest, AListBoxIsCompletedAndShownAsTheBuiltInDialogPage) {
  const char16_t* message = u"Continuer ?";
  m_dialogs.SetAnswer("Answer", 2);
  // Without buttons: the two of the question, the first by default, the last cancels.
  const CValueArray** none = Labels({});
  EXPECT_EQ(Call(345, 2, {&message, none}).nInteger, 2);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(m_dialogs.LastJson(), std::string(R"({"titre":"PROJET","message":"Continuer ?","boutonParDefaut":1,)") +
                                      R"("boutonAnnulation":2,"type":3,"image":"",)" + kYesNo + "}");
  const auto runs = testing::StandInHost().CallsNamed("Dialog.Run");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_STREQ(runs[0].szText, "KELPRADialogBox+0R KELPRADialogBox+RR");

  // Default and cancel buttons are held within the buttons; the marker gives the type or
  // the image.
  const CValueArray** three = Labels({u"Un", u"Deux", u"Trois"});
  const struct {
    int32_t defaultButton, cancelButton;
    const char16_t* marker;
    const char* expected;
  } cases[] = {
      {0, -1, u"@2", R"("boutonParDefaut":1,"boutonAnnulation":3,"type":2,"image":"")"},
      {9, 2, u"@1", R"("boutonParDefaut":3,"boutonAnnulation":2,"type":1,"image":"")"},
      {2, 0, u"@3", R"("boutonParDefaut":2,"boutonAnnulation":1,"type":3,"image":"")"},
      {-4, 7, u"attention.png", R"("boutonParDefaut":1,"boutonAnnulation":3,"type":0,"image":"attention.png")"},
      {1, -1, u"@4", R"("boutonParDefaut":1,"boutonAnnulation":3,"type":0,"image":"@4")"},
  };
  for (const auto& c : cases) {
    int32_t defaultButton = c.defaultButton, cancelButton = c.cancelButton;
    const char16_t* marker = c.marker;
    EXPECT_EQ(Call(345, 5, {&message, three, &defaultButton, &cancelButton, &marker}).nInteger, 2);
    const std::string json = m_dialogs.LastJson();
    EXPECT_NE(json.find(c.expected), std::string::npos) << json;
    EXPECT_NE(json.find(R"([{"lib":"Un","val":1},{"lib":"Deux","val":2},{"lib":"Trois","val":3}])"),
              std::string::npos)
        << json;
  }
  // The forms with fewer arguments take the defaults: first button, last cancels, "@3".
  int32_t second = 2;
  Call(345, 3, {&message, three, &second});
  EXPECT_NE(m_dialogs.LastJson().find(R"("boutonParDefaut":2,"boutonAnnulation":3,"type":3)"), std::string::npos);
  Call(345, 4, {&message, three, &second, &second});
  EXPECT_NE(m_dialogs.LastJson().find(R"("boutonParDefaut":2,"boutonAnnulation":2,"type":3)"), std::string::npos);
}

TEST_F(DialogBoxFunctionsTest, TheMessageAndTheLabelsAreFormattedWithTheFurtherArguments) {
  const char16_t* message = u"Bonjour %1, %2 messages";
  const CValueArray** labels = Labels({u"Lire %1", u"Plus\r\ntard"});
  int32_t one = 1, minusOne = -1;
  const char16_t* marker = u"@3";
  CValue name = Text(u"Paul");
  CValue count = CValue::CValueFromInt(3);
  Call(345, 5, {&message, labels, &one, &minusOne, &marker, &name, &count});
  EXPECT_EQ(ErrorId(), 0);
  const std::string json = m_dialogs.LastJson();
  EXPECT_NE(json.find(R"("message":"Bonjour Paul, 3 messages")"), std::string::npos) << json;
  // A label formatted on two lines is shown on one.
  EXPECT_NE(json.find(R"([{"lib":"Lire Paul","val":1},{"lib":"Plus tard","val":2}])"), std::string::npos) << json;
  // The runtime's function 81 formats each text: the message, then each label.
  const auto formats = testing::StandInHost().CallsNamed("Exec.CallRuntimeFunction");
  ASSERT_EQ(formats.size(), 3u);
  for (const HostStubCall& call : formats) {
    EXPECT_EQ(call.anArgs[0], 0);
    EXPECT_EQ(call.anArgs[1], 81);
    EXPECT_EQ(call.anArgs[3], 3);  // the text and two parameters
  }
  EXPECT_STREQ(formats[0].szText, "[Bonjour %1, %2 messages][Paul][3]");
}

TEST_F(DialogBoxFunctionsTest, AGivenDescriptionIsShownAsItStandsWithItsParameters) {
  CDialogBoxDescription description;
  description.message = CRefString(u"Fichier %1 ?");
  description.title = CRefString(u"ignoré");  // the call's title replaces it
  description.type = 2;
  description.AddButton(CRefString(u"&Garder"));
  description.AddButton(CRefString(u"Effacer"));
  description.cancelButton = 1;
  const CDialogBoxDescription* given = &description;
  CValue file = Text(u"a.txt");
  m_dialogs.SetAnswer("Answer", 1);
  EXPECT_EQ(Call(345, 1, {&given, &file}).nInteger, 1);
  EXPECT_EQ(m_dialogs.LastJson(),
            R"({"titre":"PROJET","message":"Fichier a.txt ?","boutonParDefaut":1,"boutonAnnulation":2,"type":2,)"
            R"("image":"","tabBouton":[{"lib":"Garder","val":1},{"lib":"Effacer","val":2}]})");
  // The given description is not changed by the call.
  EXPECT_EQ(std::u16string(description.message.GetText()), u"Fichier %1 ?");

  // With a procedure (346 form 1) the parameters start after it, and the procedure is
  // called back with the answer; a null procedure is allowed.
  m_dialogs.SetAnswer("Answer", 2);
  IDialogCallback* procedure = Procedure("Choisi");
  EXPECT_EQ(Call(346, 1, {&given, &procedure, &file}).nInteger, 2);
  EXPECT_NE(m_dialogs.LastJson().find(R"("message":"Fichier a.txt ?")"), std::string::npos);
  EXPECT_EQ(Callbacks(), std::vector<intptr_t>{2});
  IDialogCallback* none = nullptr;
  EXPECT_EQ(Call(346, 1, {&given, &none}).nInteger, 2);
  EXPECT_EQ(Callbacks(), std::vector<intptr_t>{2});
  EXPECT_EQ(description.callback, nullptr);
}

TEST_F(DialogBoxFunctionsTest, AQuestionWithAProcedureCallsItBackWithTheAnswer) {
  const char16_t* message = u"Enregistrer %1 ?";
  IDialogCallback* procedure = Procedure("Reponse");
  CValue file = Text(u"devis");
  m_dialogs.SetAnswer("Answer", 0);
  // Message and procedure only: yes (1) and no (0), type 1; parameters from the third.
  EXPECT_EQ(Call(346, 2, {&message, &procedure, &file}).nInteger, 0);
  EXPECT_EQ(m_dialogs.LastJson(), R"({"titre":"PROJET","message":"Enregistrer devis ?","boutonParDefaut":1,)"
                                  R"("boutonAnnulation":2,"type":1,"image":"",)"
                                  R"("tabBouton":[{"lib":"Oui","val":1},{"lib":"Non","val":0}]})");
  EXPECT_EQ(Callbacks(), std::vector<intptr_t>{0});

  // An array third: its labels, then default, cancel and marker; parameters from the
  // seventh.
  const CValueArray** labels = Labels({u"Garder %1", u"Jeter", u"Attendre"});
  CValue defaultButton = CValue::CValueFromInt(2), cancelButton = CValue::CValueFromInt(1);
  CValue marker = Text(u"@2");
  m_dialogs.SetAnswer("Answer", 3);
  EXPECT_EQ(Call(346, 2, {&message, &procedure, labels, &defaultButton, &cancelButton, &marker, &file}).nInteger, 3);
  EXPECT_EQ(m_dialogs.LastJson(), R"({"titre":"PROJET","message":"Enregistrer devis ?","boutonParDefaut":2,)"
                                  R"("boutonAnnulation":1,"type":2,"image":"","tabBouton":[{"lib":"Garder devis","val":1},)"
                                  R"({"lib":"Jeter","val":2},{"lib":"Attendre","val":3}]})");
  EXPECT_EQ(Callbacks(), (std::vector<intptr_t>{0, 3}));
  // An array alone takes the defaults: first button, last cancels, "@1"; an empty one
  // the two buttons of the question.
  Call(346, 2, {&message, &procedure, labels});
  EXPECT_NE(m_dialogs.LastJson().find(R"("boutonParDefaut":1,"boutonAnnulation":3,"type":1)"), std::string::npos);
  Call(346, 2, {&message, &procedure, Labels({})});
  EXPECT_NE(m_dialogs.LastJson().find(R"([{"lib":"Oui","val":1},{"lib":"Non","val":0}])"), std::string::npos);
}

TEST_F(DialogBoxFunctionsTest, RefusedProceduresAndBoxesThatCannotBeShown) {
  const char16_t* message = u"Continuer ?";
  CDialogBoxDescription description;
  const CDialogBoxDescription* given = &description;
  IDialogCallback* invalid = Procedure("Perdue", false);
  IDialogCallback* none = nullptr;
  EXPECT_EQ(Call(346, 2, {&message, &invalid}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrInvalidObject);
  EXPECT_EQ(Call(346, 2, {&message, &none}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrInvalidObject);
  EXPECT_EQ(Call(346, 1, {&given, &invalid}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrInvalidObject);
  EXPECT_EQ(Runs(), 0u);
  EXPECT_TRUE(testing::StandInHost().CallsNamed("Dialog.Callback").empty());

  // A page the host cannot call, or does not know: the function names it, the answer is
  // 0 and no procedure is called back.
  IDialogCallback* procedure = Procedure("Jamais");
  const struct {
    intptr_t callable;
    int32_t error;
  } cases[] = {{1, errors::kErrPageNotCallable}, {2, errors::kErrFunctionNotFound}};
  for (const auto& c : cases) {
    m_dialogs.SetAnswer("CanCallPage", c.callable);
    EXPECT_EQ(Call(346, 2, {&message, &procedure}).nInteger, 0);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(Call(345, 2, {&message, Labels({u"A"})}).nInteger, 0);
    EXPECT_EQ(ErrorId(), c.error);
  }
  EXPECT_EQ(Runs(), 0u);
  // A run that ends without a value answers 0 and calls nothing back.
  m_dialogs.SetAnswer("CanCallPage", 0);
  m_dialogs.SetAnswer("HasResult", 0);
  EXPECT_EQ(Call(346, 2, {&message, &procedure}).nInteger, 0);
  EXPECT_EQ(Runs(), 1u);
  EXPECT_TRUE(Callbacks().empty());
}

TEST_F(DialogBoxFunctionsTest, TheTitleIsTheComponentsTextElseThePagesElseTheExecutionsName) {
  const char16_t* message = u"?";
  const CValueArray** labels = Labels({u"OK"});
  Manager().SetCurrentPage(m_page);
  m_page->Settings().m_sTitle = u"Commande";
  Call(345, 2, {&message, labels});
  EXPECT_EQ(m_dialogs.LastJson().rfind(R"({"titre":"Commande",)", 0), 0u) << m_dialogs.LastJson();
  m_component->GetSharedText().AssignText(u"Attention");
  Call(345, 2, {&message, labels});
  EXPECT_EQ(m_dialogs.LastJson().rfind(R"({"titre":"Attention",)", 0), 0u) << m_dialogs.LastJson();
}

TEST_F(DialogBoxFunctionsTest, MessageBoxesRunTheMessageBoxPageAndReadItsAnswer) {
  const char16_t* question = u"Continuer ?";
  CValue extra = Text(u"ligne 2");
  int32_t no = 0, yes = 1;
  // Each function: its type and default button pushed to the page, then the answer read
  // by its rule.
  const struct {
    uint32_t function, form;
    std::vector<void*> arguments;
    intptr_t pressed;
    int64_t result;
    intptr_t type, kind;
  } cases[] = {
      {183, 2, {&question}, 6, 1, 2, 6},
      {183, 2, {&question}, 7, 0, 2, 6},
      {183, 1, {&no, &question}, 6, 1, 2, 7},
      {184, 2, {&question}, 1, 1, 5, 1},
      {184, 1, {&no, &question}, 2, 0, 5, 2},
      {185, 1, {&question}, 6, 1, 3, 6},
      {185, 1, {&question}, 7, 0, 3, 6},
      {185, 1, {&question}, 2, 2, 3, 6},
      {185, 2, {&no, &question}, 9, 2, 3, 7},  // an answer outside 1 to 7 counts as none
      {185, 2, {&yes, &question, &extra}, 6, 1, 3, 6},
  };
  for (const auto& c : cases) {
    Reset();
    m_dialogs.SetAnswer("Answer", c.pressed);
    EXPECT_EQ(Call(c.function, c.form, c.arguments).nInteger, c.result) << c.function << " " << c.pressed;
    EXPECT_EQ(ErrorId(), 0);
    const auto runs = testing::StandInHost().CallsNamed("Dialog.Run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_STREQ(runs[0].szText, "KelpraMessageBox+0R KelpraMessageBox+RR");
    const auto integers = testing::StandInHost().CallsNamed("Dialog.PushInteger");
    ASSERT_EQ(integers.size(), 2u);
    EXPECT_EQ(integers[0].anArgs[0], c.type) << c.function;
    EXPECT_EQ(integers[1].anArgs[0], c.kind) << c.function;
  }
  // The further arguments follow the text, one per line; the project's style setting
  // tries the ambiance and skin pages first.
  Reset();
  m_dialogs.SetAnswer("Styled", 1);
  Call(358, 1, {&question, &extra});
  const auto texts = testing::StandInHost().CallsNamed("Dialog.PushText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(texts[1].szText, "Continuer ?\r\nligne 2");
  EXPECT_STREQ(testing::StandInHost().CallsNamed("Dialog.Run")[0].szText,
               "KelpraMessageBoxAmbiance+00 KelpraMessageBoxSkin+00 KelpraMessageBox+0R KelpraMessageBox+RR");
}

}  // namespace dialog_box_functions_test
}  // namespace qz::test
