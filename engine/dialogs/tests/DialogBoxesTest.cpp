/*
 * Checks the pieces that message and dialog boxes are built from: kind normalisation, the page
 * entries tried, the dialog JSON, the outcome of a built-in page call and the forwarding of
 * arguments. Fakes replace the host's JSON object, the input, the page-call runner and the
 * language call, and record what they are asked. Most tests walk a table of cases and print the
 * case on failure. JSON and entries are compared as rendered text, so a change in their order
 * fails as well as a change in content.
 */
#include "engine/dialogs/DialogBoxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dialogs/ArgumentForwarder.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// Code units from 0x80 up become '?', and null gives an empty string, so expected texts can be
// written as plain literals.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

TEST(MessageBoxKindTest, EachTypeKeepsItsKindsAndReplacesOthersByItsDefault) {
  struct Case {
    int32_t type, kind, expected;
  };
  // A kind the type does not take falls back to that type's default. Type 3 keeps 2 and 7 but
  // turns 4 and 0 into 6; type 5 keeps 1 but turns 3 into 2. Types 0 and -9 give 1, while 9 gives
  // 2, as type 5 does by default.
  const Case cases[] = {
      {3, 4, 6}, {2, 7, 7}, {5, 3, 2}, {2, 6, 6}, {2, 2, 6}, {3, 2, 2}, {3, 7, 7}, {1, 7, 1}, {-9, 2, 1},
      {4, 6, 1}, {4, 1, 1}, {5, 1, 1}, {9, 2, 2}, {9, 6, 2}, {0, 0, 1}, {3, 0, 6}, {5, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseMessageBoxKind(c.type, c.kind), c.expected) << c.type << " " << c.kind;
  }
  // 0 and 8 are the values just outside the button range; they, a negative and a large answer all
  // read as no button.
  for (const int64_t answer : {-1, 0, 8, 1 << 20}) EXPECT_EQ(MessageBoxButton(answer), 0);
  for (int64_t answer = 1; answer <= 7; ++answer) EXPECT_EQ(MessageBoxButton(answer), answer);
}

// Renders each entry as its target, "+", one character per flag (R when set, 0 when not) and a
// space, so "KelpraMessageBox+0R " has only secondFromResource set.
std::string Entries(std::span<const CBuiltInPageEntry> entries) {
  std::string out;
  for (const CBuiltInPageEntry& e : entries) {
    out += Narrow(e.target) + (e.firstFromResource ? "+R" : "+0") + (e.secondFromResource ? "R " : "0 ");
  }
  return out;
}

TEST(MessageBoxKindTest, TheProjectStyleSettingChoosesTheEntriesTried) {
  // The order matters because the first entry whose page loads is the one that runs. A styled
  // project puts two more pages in front, and both lists end with the same two entries for the
  // plain page.
  EXPECT_EQ(Entries(MessageBoxEntries(true)),
            "KelpraMessageBoxAmbiance+00 KelpraMessageBoxSkin+00 KelpraMessageBox+0R KelpraMessageBox+RR ");
  EXPECT_EQ(Entries(MessageBoxEntries(false)), "KelpraMessageBox+0R KelpraMessageBox+RR ");
  EXPECT_EQ(Entries(DialogBoxEntries()), "KELPRADialogBox+0R KELPRADialogBox+RR ");
}

TEST(DialogJsonTest, InputKindsComeFromTheLowByteOfTheTypeCode) {
  struct Case {
    uint32_t code;
    int32_t kind;
  };
  // The last rows show the masking: 0x10A has low byte 10 and gives 4 like code 10, and 0x301 has
  // low byte 1 and gives 5 like code 1. Codes with no kind of their own, such as 27 and 255, give
  // 0.
  const Case cases[] = {{1, 5},   {10, 4},  {2, 1},   {9, 1},   {11, 1},   {15, 1},     {16, 0}, {24, 2}, {26, 2},
                        {128, 2}, {25, 3},  {129, 3}, {0, 0},   {27, 0},   {0x10A, 4},  {0x301, 5}, {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(DialogInputKind(c.code), c.kind) << c.code;
}

// Renders what it receives as JSON text, members in the order set.
class CJsonText final : public IHostJsonBuilder {
 public:
  explicit CJsonText(bool array = false) : m_array(array) {}
  void SetText(const char16_t* member, const char16_t* text) override { Add(member, "\"" + Narrow(text) + "\""); }
  void SetInteger(const char16_t* member, int64_t value) override { Add(member, std::to_string(value)); }
  IHostJsonBuilder* AddObject(const char16_t* member) override { return AddChild(member, false); }
  IHostJsonBuilder* AddArray(const char16_t* member) override { return AddChild(member, true); }
  // Writes the value's type code rather than its content. The returned child is kept alive but not
  // linked into the text, so it only serves as a non-null place for "valeur".
  IHostJsonBuilder* SetValue(const char16_t* member, const CValue& value) override {
    m_children.push_back(std::make_unique<CJsonText>());
    m_parts.push_back({Key(member) + "<value of type " + std::to_string(value.GetTypeCode()) + ">", nullptr});
    return m_children.back().get();
  }
  // Children are rendered here and not when they are added, so members set on a child after
  // AddObject or AddArray returned it still appear.
  std::string Text() const {
    std::string out = m_array ? "[" : "{";
    for (size_t i = 0; i < m_parts.size(); ++i) {
      out += (i ? "," : "") + m_parts[i].first + (m_parts[i].second ? m_parts[i].second->Text() : "");
    }
    return out + (m_array ? "]" : "}");
  }

 private:
  // A null member stands for an array element, which has no key in JSON.
  std::string Key(const char16_t* member) const { return member ? "\"" + Narrow(member) + "\":" : ""; }
  void Add(const char16_t* member, const std::string& value) { m_parts.push_back({Key(member) + value, nullptr}); }
  // The parent's part points at the child. Holding children by unique_ptr keeps that pointer and
  // the returned one valid when m_children grows.
  IHostJsonBuilder* AddChild(const char16_t* member, bool array) {
    m_children.push_back(std::make_unique<CJsonText>(array));
    m_parts.push_back({Key(member), m_children.back().get()});
    return m_children.back().get();
  }
  bool m_array;
  std::vector<std::pair<std::string, const CJsonText*>> m_parts;
  std::vector<std::unique_ptr<CJsonText>> m_children;
};

// The value read is the integer 42 whatever the type code given, so the rendered "<value of type
// 8>" comes from the value and not from the input's code.
class CFakeInput final : public IDialogInput {
 public:
  explicit CFakeInput(uint32_t code) : m_code(code) {}
  uint32_t GetTypeCode() override { return m_code; }
  bool ReadValue(CValue& out) override {
    out = CValue::CValueFromInt(42);
    return true;
  }
  bool WriteValue(const CValue&) override { return true; }

 private:
  uint32_t m_code;
};

// The button indexes here count from 0, while the JSON counts from 1: default 0 becomes
// boutonParDefaut 1 and cancel 1 becomes boutonAnnulation 2.
CDialogBoxDescription Description() {
  CDialogBoxDescription d;
  d.title = CRefString(u"Titre");
  d.message = CRefString(u"Continuer ?");
  d.image = CRefString(u"warn.png");
  d.type = 3;
  d.defaultButton = 0;
  d.cancelButton = 1;
  d.buttons = {{CRefString(u"&Oui"), 1}, {CRefString(u"&&N&on&"), 2}};
  return d;
}

TEST(DialogJsonTest, MembersInOrderWithButtonTextsWithoutAmpersands) {
  CJsonText json;
  // Starts non-null so that the last check proves WriteDialogJson resets the place when the
  // description has no input.
  IHostJsonBuilder* valeur = &json;
  ASSERT_TRUE(WriteDialogJson(Description(), u"label", json, &valeur));
  // Every ampersand is dropped, doubled ones included: "&&N&on&" becomes "Non".
  EXPECT_EQ(json.Text(),
            "{\"titre\":\"Titre\",\"message\":\"Continuer ?\",\"boutonParDefaut\":1,\"boutonAnnulation\":2,"
            "\"type\":3,\"image\":\"warn.png\",\"tabBouton\":[{\"lib\":\"Oui\",\"val\":1},{\"lib\":\"Non\",\"val\":2}]}");
  EXPECT_EQ(valeur, nullptr);
}

TEST(DialogJsonTest, TheInputGivesItsKindItsLabelAndItsValue) {
  struct Case {
    uint32_t code;
    bool place;
    const char* saisie;
  };
  // Code 1 (kind 5) is the row that carries the optional label; code 10 gets none although a label
  // is passed. With `place` false the caller passes no pointer, and the "valeur" member is left
  // out.
  const Case cases[] = {
      {1, true, "\"saisie\":{\"type\":5,\"libelleOptionnel\":\"label\",\"valeur\":<value of type 8>}"},
      {10, true, "\"saisie\":{\"type\":4,\"valeur\":<value of type 8>}"},
      {10, false, "\"saisie\":{\"type\":4}"},
      {200, false, "\"saisie\":{\"type\":0}"},
  };
  for (const Case& c : cases) {
    CDialogBoxDescription d = Description();
    CFakeInput input(c.code);
    d.input = &input;
    CJsonText json;
    IHostJsonBuilder* valeur = nullptr;
    ASSERT_TRUE(WriteDialogJson(d, u"label", json, c.place ? &valeur : nullptr));
    const std::string text = json.Text();
    // Compares from "saisie" to the end of the text, the added brace closing the outer object.
    // This also proves that the input is the last member.
    EXPECT_EQ(text.substr(text.find("\"saisie\"")), std::string(c.saisie) + "}") << c.code;
    EXPECT_EQ(valeur != nullptr, c.place);
  }
}

// A page-call runner whose answers each case sets.
class CFakeRunner final : public IPageCallRunner {
 public:
  Callable callable = Callable::kYes;
  bool succeeds = true;
  int32_t status = 0;
  bool hasResult = true;
  bool warns = true;
  bool setsError = false;
  int32_t warnings = 0;
  int32_t startStatus = 0;
  CXError error;

  Callable CanCall(const char16_t*) override { return callable; }
  bool RunEntries(std::span<const CBuiltInPageEntry>, int32_t& outStatus, int64_t& result,
                  bool& outHasResult) override {
    // Keeps the status as it was on entry, before it is overwritten, so a test can check what
    // RunBuiltInPageCall starts from.
    startStatus = outStatus;
    outStatus = status;
    // Set even for cases that fail or have no result, so an expected answer of 0 proves that this
    // 6 was ignored.
    result = 6;
    outHasResult = hasResult;
    if (setsError) error.SetError(errors::kErrFunctionNotFound, u"x");
    return succeeds;
  }
  bool ReportsAsWarning() override { return warns; }
  void TurnErrorIntoWarning() override { ++warnings; }
  CXError& Error() override { return error; }
  const char16_t* FunctionName() override { return u"Info"; }
};

TEST(BuiltInPageCallTest, TheAnswerCountsOnlyAfterACleanRunWithAResult) {
  struct Case {
    const char* what;
    void (*set)(CFakeRunner&);
    int64_t answer;
    bool answered;
    int32_t warnings;
  };
  // Each row spoils one condition of a good run. Statuses 2 and 4 turn the error into a warning,
  // once and only if the runner reports warnings. An error left behind voids the answer even
  // though the run succeeded with status 0.
  const Case cases[] = {
      {"clean", [](CFakeRunner&) {}, 6, true, 0},
      {"failed run", [](CFakeRunner& r) { r.succeeds = false; }, 0, false, 0},
      {"status 2 warns", [](CFakeRunner& r) { r.status = 2; }, 0, false, 1},
      {"status 4 warns", [](CFakeRunner& r) { r.status = 4; }, 0, false, 1},
      {"status 4, no warnings", [](CFakeRunner& r) { r.status = 4, r.warns = false; }, 0, false, 0},
      {"error left", [](CFakeRunner& r) { r.setsError = true; }, 0, false, 0},
      {"no result", [](CFakeRunner& r) { r.hasResult = false; }, 0, false, 0},
  };
  for (const Case& c : cases) {
    CFakeRunner runner;
    c.set(runner);
    // Starts as the opposite of the expected value, so the check fails if the call leaves it
    // unset.
    bool answered = !c.answered;
    EXPECT_EQ(RunBuiltInPageCall(runner, DialogBoxEntries(), kDialogBoxCallName, kDialogBoxCallName, answered),
              c.answer)
        << c.what;
    EXPECT_EQ(answered, c.answered) << c.what;
    EXPECT_EQ(runner.warnings, c.warnings) << c.what;
    // 7 is the status for "nothing ran"; it must be in place before the entries are tried, so that
    // a runner which starts no page need not set it.
    EXPECT_EQ(runner.startStatus, 7) << c.what;
  }
}

TEST(BuiltInPageCallTest, ATargetThatCannotBeCalledRecords310118Or310188) {
  CFakeRunner notCallable;
  notCallable.callable = IPageCallRunner::Callable::kExistsNotCallable;
  bool answered = true;
  EXPECT_EQ(RunBuiltInPageCall(notCallable, MessageBoxEntries(false), kMessageBoxCallName, kMessageBoxCallName,
                               answered),
            0);
  EXPECT_FALSE(answered);
  // The two refusals differ in error and text: a page that exists but cannot be called is named in
  // the message, while for a missing one only the calling function is named.
  EXPECT_EQ(notCallable.error.GetId(), errors::kErrPageNotCallable);
  EXPECT_EQ(Narrow(notCallable.error.GetMessage()), "Info : impossible d'appeler <KelpraMessageBox>.");

  CFakeRunner missing;
  missing.callable = IPageCallRunner::Callable::kNotFound;
  EXPECT_EQ(RunBuiltInPageCall(missing, MessageBoxEntries(false), kMessageBoxCallName, kMessageBoxCallName, answered),
            0);
  EXPECT_EQ(missing.error.GetId(), errors::kErrFunctionNotFound);
  EXPECT_EQ(Narrow(missing.error.GetMessage()), "Info : fonction introuvable.");
}

// ---- Argument forwarder ----

class CFakeCall final : public ILanguageCallArguments {
 public:
  explicit CFakeCall(std::vector<int32_t> controlTypes) : types(std::move(controlTypes)) {}
  bool HasArgument(int32_t index) override { return index >= 0 && size_t(index) < types.size(); }
  int32_t LastArgument() override { return int32_t(types.size()) - 1; }
  // The value encodes the request as index * 100 + form. The index is recorded even when it is out
  // of range, so `read` shows which requests got through the forwarder.
  bool ReadArgument(int32_t index, int32_t form, CValue& out) override {
    out = CValue::CValueFromInt(index * 100 + form);
    read.push_back(index);
    return HasArgument(index);
  }
  bool CallElementIsOnPage(const CElement*) override { return onPage; }
  int32_t ArgumentControlType(int32_t index, const CElement*) override { return types[size_t(index)]; }
  void ForwardByReference(int32_t index) override { forwarded.push_back(index); }

  std::vector<int32_t> types;  // per argument: its element's control type on the page, or -1
  bool onPage = false;
  std::vector<int32_t> forwarded;
  std::vector<int32_t> read;
};

TEST(ArgumentForwarderTest, PushForwardsEveryArgumentFromThePageLeftElseOnlyValueControls) {
  CFakeCall call({7, -1, 9, 8, 77, 1, 68});
  CArgumentForwarder forwarder(call, 1);
  forwarder.Push(nullptr);
  // Forwarding starts at index 1, so argument 0 is left out in both runs. With the element not on
  // the page, only control types 9, 77 and 68 (indexes 2, 4 and 6) pass.
  EXPECT_EQ(call.forwarded, (std::vector<int32_t>{2, 4, 6}));
  // The fake appends to this list, so it must be emptied before the second run.
  call.forwarded.clear();
  call.onPage = true;
  forwarder.Push(nullptr);
  EXPECT_EQ(call.forwarded, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(ArgumentForwarderTest, CountAndReadStartAtTheFirstIndex) {
  CFakeCall call(std::vector<int32_t>(5, -1));
  CArgumentForwarder forwarder(call, 2);
  // With first index 2, arguments 2 to 4 of the five remain, hence a count of 3.
  EXPECT_EQ(forwarder.Count(), 3);
  CValue value;
  // Read counts from 1 relative to the first index: Read(1) asks for argument 2 and Read(3) for
  // argument 4. Read(4) asks for argument 5, which does not exist, and Read(0) is refused without
  // asking the call, so no 1 appears in `read`.
  EXPECT_TRUE(forwarder.Read(1, 0, value));
  EXPECT_TRUE(forwarder.Read(3, 0, value));
  EXPECT_FALSE(forwarder.Read(4, 0, value));
  EXPECT_FALSE(forwarder.Read(0, 0, value));
  EXPECT_EQ(call.read, (std::vector<int32_t>{2, 4, 5}));
  EXPECT_FALSE(forwarder.SharedHook());

  CFakeCall many(std::vector<int32_t>(400, -1));
  // 399 arguments follow index 1, but the count is capped at 256.
  EXPECT_EQ(CArgumentForwarder(many, 1).Count(), 256);
}

}  // namespace
}  // namespace qz
