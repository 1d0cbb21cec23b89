// The edit control's drop-down entries, assistance options and tokens, called as the
// virtual machine calls their entry stubs.
#include <gtest/gtest.h>

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/lists/list/ListControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/host/HostTokenValue.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace edit_functions_test {

// The client is made at the first call and is never deleted, so it lives until the process ends.
// Whatever a test switches on it stays switched for the tests that follow.
standin::HostKitClient& HostKit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

class EditFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  // The given options are added to those the new control already has, so a call without options
  // gives a field with its starting settings.
  CEditControl* Edit(const char* alias, uint32_t options = 0) {
    auto* edit = AddKind<CEditControl>(m_page, kTypeEdit, alias);
    edit->SetOptions(edit->GetOptions() | options);
    return edit;
  }
  // The values are joined in list order with a line break between them. Captions are not part of
  // the text.
  std::u16string Tokens(CEditControl* edit) const { return edit->GetTokens().JoinedText(); }
};

TEST_F(EditFunctionsTest, TokensAreAddedInsertedAndRemovedByPosition) {
  CEditControl* edit = Edit("JETONS", kEditTokenInput);
  // Call takes the address of each argument's storage, so the element needs a variable declared as
  // CElement*. The address of edit would be that of a pointer of another type.
  CElement* control = edit;
  const char16_t *a = u"a", *b = u"b", *c = u"c", *label = u"Label";
  // An add answers the position of the new token counted from 1, while At counts from 0: the token
  // answered as 2 is read back with At(1).
  EXPECT_EQ(Call(352, 1, {&control, &a}).nInteger, 1);
  EXPECT_EQ(Call(352, 2, {&control, &b, &label}).nInteger, 2);
  EXPECT_EQ(edit->GetTokens().At(1).sCaption, u"Label");
  // A value already there is refused.
  EXPECT_EQ(Call(352, 1, {&control, &a}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrTextAlreadyPresent);
  EXPECT_EQ(Tokens(edit), u"a\r\nb");

  // The rows build on each other, so their order matters. Positions count from 1: 2 puts the value
  // before the token that was second, and 0 puts it at the front, answered as 1. A position past
  // the end appends, so 99 on four tokens answers 5, but a negative one is refused.
  const struct {
    int32_t position;
    const char16_t* value;
    int64_t answer;
    int32_t error;
    const char16_t* after;
  } inserts[] = {
      {0, u"front", 1, 0, u"front\r\na\r\nb"},
      {2, u"second", 2, 0, u"front\r\nsecond\r\na\r\nb"},
      {99, u"end", 5, 0, u"front\r\nsecond\r\na\r\nb\r\nend"},
      {-1, u"refused", 0, errors::kErrIndexOutOfRange, u"front\r\nsecond\r\na\r\nb\r\nend"},
  };
  // The row is copied so that its members are not const and their addresses can go into the void
  // pointers of the argument list.
  for (auto i : inserts) {
    EXPECT_EQ(Call(353, 1, {&control, const_cast<int32_t*>(&i.position), &i.value}).nInteger, i.answer) << i.position;
    // The duplicate refused above had set an error, so the 0 expected for the first row also shows
    // that a successful call no longer reports it.
    EXPECT_EQ(ErrorId(), i.error) << i.position;
    EXPECT_EQ(Tokens(edit), i.after) << i.position;
  }
  int32_t third = 3;
  // Placed third among five tokens, c comes between second and a, which makes the six counted
  // next.
  EXPECT_EQ(Call(353, 2, {&control, &third, &c, &label}).nInteger, 3);
  EXPECT_EQ(Call(354, 1, {&control}).nInteger, 6);

  int32_t first = 1, beyond = 99;
  const char16_t* unknown = u"zz";
  // Form 1 removes by value, form 2 by position from 1. Unlike an insert, a removal past the end
  // is refused rather than brought back to the last token. Taking out b and then the first token,
  // front, leaves four.
  EXPECT_EQ(Call(355, 1, {&control, &unknown}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrTokenRefused);
  EXPECT_EQ(Call(355, 1, {&control, &b}).nInteger, 1);
  EXPECT_EQ(Call(355, 2, {&control, &beyond}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrBadTokenIndex);
  EXPECT_EQ(Call(355, 2, {&control, &first}).nInteger, 1);
  EXPECT_EQ(Tokens(edit), u"second\r\nc\r\na\r\nend");
  Call(356, 1, {&control});
  EXPECT_EQ(Call(354, 1, {&control}).nInteger, 0);
}

TEST_F(EditFunctionsTest, TokenFunctionsNeedAFieldInTokenInput) {
  CElement* plain = Edit("SIMPLE");
  const char16_t* a = u"a";
  int32_t one = 1;
  const struct {
    uint32_t function, form;
    std::vector<void*> arguments;
  } cases[] = {
      {352, 1, {&plain, &a}}, {353, 1, {&plain, const_cast<int32_t*>(&one), &a}}, {354, 1, {&plain}},
      {355, 1, {&plain, &a}}, {355, 2, {&plain, const_cast<int32_t*>(&one)}},        {356, 1, {&plain}},
  };
  // A count of 0 is also what 354 answers for an emptied list, so the error is what tells the
  // refusal apart.
  for (auto c : cases) {
    EXPECT_EQ(Call(c.function, c.form, c.arguments).nInteger, 0) << c.function;
    EXPECT_EQ(ErrorId(), errors::kErrTokenInputOff) << c.function;
  }
}

TEST_F(EditFunctionsTest, AssistanceOptionsAndDropDownEntries) {
  CEditControl* edit = Edit("SAISIE");
  CElement* control = edit;
  // The option is the index of one of the five words. A value the option does not accept gives the
  // same error as a text, although it is an integer; an option past 4 has an error of its own.
  const struct {
    int32_t option, value;
    int32_t error;
  } cases[] = {
      {0, 31980, 0}, {0, 0, 0},  {0, 31977, errors::kErrParameterNotInteger}, {1, 1, 0},
      {1, 2, errors::kErrParameterNotInteger},   {2, 7, 0},  {2, -1, errors::kErrParameterNotInteger},
      {3, 250, 0},   {4, 0, 0},  {5, 0, errors::kErrBadParameterValue},
  };
  // The starting words are read from the control, so the test does not depend on its defaults.
  int32_t expected[5];
  edit->GetAssistedInputWordsOf(expected);
  for (auto c : cases) {
    CValue value = CValue::CValueFromInt(c.value);
    Call(294, 1, {&control, const_cast<int32_t*>(&c.option), &value});
    EXPECT_EQ(ErrorId(), c.error) << c.option << " " << c.value;
    // Only an accepted row changes the expectation. Such a row must have an option from 0 to 4, or
    // this would write past the array; option 5 is refused and never gets here.
    if (c.error == 0) expected[c.option] = c.value;
    int32_t words[5];
    edit->GetAssistedInputWordsOf(words);
    // All five words are compared, so a call that also changed another option's word would fail.
    // After 31980 and then 0, the refused 31977 must leave word 0 at 0.
    EXPECT_EQ(std::vector<int32_t>(words, words + 5), std::vector<int32_t>(expected, expected + 5));
  }
  CValue text;
  ASSERT_EQ(text.SetText(u"abc"), 0);
  int32_t two = 2;
  Call(294, 1, {&control, &two, &text});
  EXPECT_EQ(ErrorId(), errors::kErrParameterNotInteger);

  // Another kind of control is the element error naming the edit control.
  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  CElement* other = button;
  const char16_t* entry = u"first";
  // The failure answer is -1 because 0 is a valid one: the first entry added below answers 0.
  EXPECT_EQ(Call(292, 1, {&other, &entry}).nInteger, -1);
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
  Call(293, 1, {&other});
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);

  const int64_t first = Call(292, 1, {&control, &entry}).nInteger;
  // This has to stop the test when there is no list, since the pointer is followed just below.
  ASSERT_NE(edit->PeekDropDownList(), nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(edit->PeekDropDownList()->GetRowCount(), 1);
  // Clearing removes the rows but keeps the list itself, which is still read afterwards.
  Call(293, 1, {&control});
  EXPECT_EQ(edit->PeekDropDownList()->GetRowCount(), 0);
}

// A field in assisted input takes its drop-down entries, filter operator and case rule
// from its data file: 292, 293 and options 0 and 4 of 294 are refused with 310191 and
// change nothing; the other options still apply.
TEST_F(EditFunctionsTest, AFieldInAssistedInputRefusesTheStrictForms) {
  CEditControl* edit = Edit("ASSISTE", kEditAssistedInput);
  CElement* control = edit;
  const char16_t* entry = u"first";
  EXPECT_EQ(Call(292, 1, {&control, &entry}).nInteger, -1);
  EXPECT_EQ(ErrorId(), errors::kErrControlBeingEdited);
  // No list at all, rather than an empty one, shows that the refused call did not even create it.
  EXPECT_EQ(edit->PeekDropDownList(), nullptr);
  Call(293, 1, {&control});
  EXPECT_EQ(ErrorId(), errors::kErrControlBeingEdited);
  int32_t before[5];
  edit->GetAssistedInputWordsOf(before);
  const struct {
    int32_t option, value, error;
  } cases[] = {{0, 31980, errors::kErrControlBeingEdited}, {4, 0, errors::kErrControlBeingEdited}, {2, 3, 0}};
  for (auto c : cases) {
    CValue value = CValue::CValueFromInt(c.value);
    Call(294, 1, {&control, const_cast<int32_t*>(&c.option), &value});
    EXPECT_EQ(ErrorId(), c.error) << c.option;
    int32_t words[5];
    edit->GetAssistedInputWordsOf(words);
    // A refused option is compared with the words read before the loop. This works because each
    // option occurs once in the table; a second row for option 2 would need the value stored by
    // the first.
    EXPECT_EQ(words[c.option], c.error == 0 ? c.value : before[c.option]) << c.option;
  }
}

// The language's token structures, as the stand-in host makes them.
class TokenObjects {
 public:
  using NewFn = void* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
  // Each token's reference is given back here, so the pointers handed out by New are borrowed and
  // must not be used once this object is gone.
  ~TokenObjects() {
    for (IHostTokenValue* token : m_tokens) token->Release();
  }
  IHostTokenValue* New(const char16_t* value, const char16_t* caption, const char16_t* html = u"",
                       const char16_t* tooltip = u"") {
    // The export is looked up once and kept for later calls. It returns an untyped pointer, and
    // the cast below is right only if that pointer was an IHostTokenValue* when the host returned
    // it.
    static const auto make = platform::GetModuleFunction<NewFn>(testing::StandInHost().Handle(), "HostToken_New");
    m_tokens.push_back(static_cast<IHostTokenValue*>(make(value, caption, html, tooltip)));
    return m_tokens.back();
  }

 private:
  std::vector<IHostTokenValue*> m_tokens;
};

TEST_F(EditFunctionsTest, TokenStructuresAreAddedAtTheEndOrAtAPosition) {
  CEditControl* edit = Edit("JETONS", kEditTokenInput);
  CElement* control = edit;
  TokenObjects made;
  IHostTokenValue* paris = made.New(u"75", u"Paris", u"<b>Paris</b>", u"Capitale");
  IHostTokenValue* lyon = made.New(u"69", u"Lyon");
  IHostTokenValue* labelOnly = made.New(u"", u"Sans valeur");
  IHostTokenValue* empty = made.New(u"", u"");
  EXPECT_EQ(Call(352, 3, {&control, &paris}).nInteger, 1);
  // This refers to the token inside the list, so it is read before the inserts below put another
  // token at index 0.
  const CEditToken& first = edit->GetTokens().At(0);
  EXPECT_EQ(first.sCaption, u"Paris");
  EXPECT_EQ(first.sHtmlCaption, u"<b>Paris</b>");
  EXPECT_EQ(first.sTooltip, u"Capitale");

  // Again each row starts from the list the previous one left. A token with a caption but no value
  // is accepted, and its empty value shows as the line break ending the joined text; one with
  // neither is ignored with an error. Position 9 on two tokens appends and answers 3.
  const struct {
    uint32_t function;
    int32_t position;
    IHostTokenValue* token;
    int64_t answer;
    int32_t error;
    const char16_t* after;
  } cases[] = {
      {353, 0, lyon, 1, 0, u"69\r\n75"},
      {352, 0, paris, 0, errors::kErrTextAlreadyPresent, u"69\r\n75"},  // the list's own check
      {352, 0, empty, 0, errors::kErrOperationIgnored, u"69\r\n75"},
      {353, 9, labelOnly, 3, 0, u"69\r\n75\r\n"},
      {353, -1, lyon, 0, errors::kErrIndexOutOfRange, u"69\r\n75\r\n"},
  };
  for (auto c : cases) {
    // Function 352 takes no position, so that column is unused in its rows.
    const HostStubVmAnswer answer = c.function == 352 ? Call(352, 3, {&control, &c.token})
                                                      : Call(353, 3, {&control, &c.position, &c.token});
    EXPECT_EQ(answer.nInteger, c.answer) << c.function << " " << c.position;
    EXPECT_EQ(ErrorId(), c.error) << c.function << " " << c.position;
    EXPECT_EQ(Tokens(edit), c.after) << c.function << " " << c.position;
  }

  // The main model makes the language's tokens: without it nothing is added.
  HostKit().SetPlanningAvailable(false);
  EXPECT_EQ(Call(352, 3, {&control, &lyon}).nInteger, 0);
  HostKit().SetPlanningAvailable(true);
  EXPECT_EQ(edit->GetTokens().Count(), 3);
  // A field that is not in token input refuses the structures as it refuses values.
  CElement* plain = Edit("SIMPLE");
  int32_t one = 1;
  // The structure and the position are both acceptable here, so the refusal can only come from the
  // field.
  EXPECT_EQ(Call(353, 3, {&plain, &one, &lyon}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrTokenInputOff);
}

}  // namespace edit_functions_test
}  // namespace qz::test
