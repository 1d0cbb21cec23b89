// Property dispatch by number, the protected accessors and their numbered errors, the
// state property, and element error reporting (trace texts and routing).
#include <gtest/gtest.h>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/values/Value.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace property_dispatch_test {

// A kind with property 5 implemented, property 6 throwing a module error, and
// property 137.
class CSizedElement final : public CTestElement {
 public:
  using CTestElement::CTestElement;
  // The conversion runs with this element as the one to report on, so the stored height is the
  // converted integer, not the value as given: the text "12" would be kept as 12, and GetProperty5
  // hands it back as an integer value.
  void SetProperty5(const CValue& value) override { m_height = ValueToInteger(this, true, value); }
  void GetProperty5(CValue& result) override { result.SetInt(m_height); }
  // The id raised here must come out unchanged as 310016 in the tests of the protected accessors
  // and of the facade, which tells a copied module error from the general 310017.
  void SetProperty6(const CValue& /*value*/) override { ThrowModuleError(310016, u"inner"); }
  // The counter shows whether a call by number reached this accessor. An exception alone would not
  // tell, since the accessor could have run before the throw.
  void SetProperty137(const CValue& /*value*/) override { ++m_set137; }
  int32_t m_height = 0;
  int m_set137 = 0;
};

CValue Int(int32_t n) { return CValue::CValueFromInt(n); }
CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

class PropertyDispatchTest : public ElementFixture {
 protected:
  // Gives the page's own holder the recording host. Tests that look at host calls for elements of
  // the page call this first; the others run with no host attached.
  void AttachHost() { page.m_holder.Attach(Host(), &page); }
  // The page's holder lets go of the host before the base fixture takes down the services it
  // installed, the host allocator among them.
  void TearDown() override {
    page.m_holder.Detach(false, false);
    ElementFixture::TearDown();
  }
  CTestPage page{u"P"};
  // The page holds the only reference, so this pointer lives as long as `page` does. It must stay
  // declared after `page`, whose child list the initializer uses.
  CTestElement* control = AddTestChild(&page, u"B");
};

// Property 137 has an accessor in CSizedElement and still cannot be reached by number: dispatch
// ends before 137 and leaves out 97.
TEST_F(PropertyDispatchTest, NumbersOutsideTheAccessorsThrowEverywhere) {
  CSizedElement sized(nullptr, u"S");
  CValue value;
  for (int32_t p : {97, 137, 138, -1, 1000}) {
    EXPECT_THROW(sized.GetPropertyByNumber(p, value), CXPropNomImplemente) << p;
    EXPECT_THROW(sized.SetPropertyByNumber(p, Int(1), 0), CXPropNomImplemente) << p;
  }
  EXPECT_EQ(sized.m_set137, 0);
  sized.SetProperty137(Int(1));  // reachable by its own accessor only
  EXPECT_EQ(sized.m_set137, 1);
  // Every other number reaches its accessor: the default throws, overrides answer.
  for (int32_t p = 0; p < 137; ++p) {
    // 97 was checked above and 5 is overridden by CSizedElement. The other skipped numbers are not
    // expected to throw from the getter either.
    if (p == 97 || p == 0 || p == 5 || p == 12 || p == 62) continue;
    EXPECT_THROW(sized.GetPropertyByNumber(p, value), CXPropNomImplemente) << p;
  }
  // Full round trip by number: 40 goes through ValueToInteger into m_height, and the getter writes
  // it back into `value`.
  sized.SetPropertyByNumber(5, Int(40), 0);
  sized.GetPropertyByNumber(5, value);
  int32_t height = 0;
  EXPECT_EQ(value.GetInt(height), kValueDone);
  EXPECT_EQ(height, 40);
}

TEST_F(PropertyDispatchTest, CommonLevelProperties) {
  CValue value;
  control->SetPropertyByNumber(kPropName, Text(u"Renamed"), 0);
  EXPECT_EQ(std::u16string(control->GetName()), u"Renamed");
  control->GetPropertyByNumber(kPropName, value);
  EXPECT_EQ(value.GetTypeCode(), kTypeWideOwned);
  // The full name is built from the current names, page first: "P", a dot, then the new name.
  control->GetPropertyByNumber(kPropFullName, value);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"P.Renamed");
  control->GetPropertyByNumber(kPropState, value);
  // Starts at -1 so that a getter that writes nothing cannot pass for the expected state 0.
  int32_t state = -1;
  EXPECT_EQ(value.GetInt(state), kValueDone);
  EXPECT_EQ(state, 0);
}

// The Try functions turn exceptions into an answer of 0 and a numbered error. Each case runs
// twice, directly and through the facade, and both roads must agree on answer, id and message.
TEST_F(PropertyDispatchTest, ProtectedAccessorsGiveNumberedErrors) {
  CSizedElement sized(&page, u"S");
  CTestElement breakElement(nullptr, u"Brk", 65);
  // Only the owner pointer is set, without adding the cell to a child list. That is enough to
  // change the error for property 7: a type 54 element gives 310209 under this type 65 owner and
  // 310222 when the page owns it.
  CTestElement cellInBreak(&breakElement, u"Cell", 54);
  CTestElement cell(&page, u"Cell", 54);
  const struct {
    CElement* element;
    int32_t property;
    bool set;
    int32_t answer;
    int32_t error;  // 0: no error
  } cases[] = {
      {&sized, 5, true, 1, 0},
      {&sized, 35, true, 0, 310072},       // refused
      {&sized, 0, true, 0, 310072},
      {&sized, 0, false, 1, 0},            // no property is refused to the getter
      {&sized, 1, true, 0, 310021},
      {&sized, 7, true, 0, 310017},
      {&sized, 7, false, 0, 310017},
      {&cellInBreak, 7, false, 0, 310209},
      {&cell, 7, true, 0, 310222},
      {&sized, 6, true, 0, 310016},        // a module error is copied
      {&sized, 97, false, 0, 310017},
      {&sized, 500, true, 0, 310017},
  };
  for (const auto& c : cases) {
    CXError error;
    CValue value = Int(3);
    const int32_t answer = c.set ? TrySetProperty(c.element, c.property, value, 0, &error)
                                 : TryGetProperty(c.element, c.property, value, &error);
    EXPECT_EQ(answer, c.answer) << c.property;
    EXPECT_EQ(error.GetId(), c.error) << c.property;
    // The host's road through the facade answers the same, with the same error.
    CElementFacade* facade = c.element->GetFacade();
    CXError facadeError;
    CValue facadeValue = Int(3);
    const int32_t facadeAnswer = c.set ? facade->SetProperty(c.property, facadeValue, &facadeError)
                                       : facade->GetProperty(c.property, facadeValue, &facadeError);
    // GetFacade hands out a reference the caller must give back, so it is released in each round,
    // before the checks.
    facade->Release();
    EXPECT_EQ(facadeAnswer, c.answer) << "facade " << c.property;
    EXPECT_EQ(facadeError.GetId(), c.error) << "facade " << c.property;
    EXPECT_EQ(std::u16string(facadeError.GetMessage()), std::u16string(error.GetMessage())) << c.property;
  }
  CXError error;
  // The error pointer is optional: the refusal is still told by the answer 0, and no exception
  // comes out.
  EXPECT_EQ(TrySetProperty(&sized, 35, Int(1), 0, nullptr), 0);  // silently
  // A null element also answers 0 but leaves the error cleared, so the answer and not the error id
  // tells a caller that the set failed.
  EXPECT_EQ(TrySetProperty(nullptr, 5, Int(1), 0, &error), 0);
  EXPECT_TRUE(error.IsCleared());
  CXError message;
  static_cast<void>(TryGetProperty(&sized, 7, *std::make_unique<CValue>(), &message));
  // The message joins three lookups: the property's name from the loader installed by the fixture,
  // the element's name, and a kind name for type code 3, the default of CTestElement.
  EXPECT_EQ(std::u16string(message.GetMessage()), u"La propriété <TAILLE> n'est pas disponible sur le champ <S> (Libellé).");
}

// Covers the two ways an accessor can fail, a module error (310016) and a property not implemented
// (310017). The same CXError object serves both calls, so the second error must replace the first.
TEST_F(PropertyDispatchTest, FacadeEntriesNeverLetAnythingThrough) {
  CSizedElement sized(nullptr, u"S");
  CElementFacade* facade = sized.GetFacade();
  CXError error;
  EXPECT_EQ(facade->SetProperty(6, Int(1), &error), 0);
  EXPECT_EQ(error.GetId(), 310016);
  CValue value;
  EXPECT_EQ(facade->GetProperty(42, value, &error), 0);
  EXPECT_EQ(error.GetId(), 310017);
  EXPECT_EQ(facade->GetProperty(5, value, nullptr), 1);
  facade->Release();
}

TEST_F(PropertyDispatchTest, ChangesAreRecordedOncePerNotifiedCallWhileThePageTracks) {
  // A change is recorded only in run modes 1 and 2, and only with a nonzero notify argument.
  const struct {
    int32_t runMode;
    int32_t notify;
    size_t recorded;
  } cases[] = {{1, 1, 1}, {2, 1, 1}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}};
  for (const auto& c : cases) {
    page.changes.clear();
    page.m_runMode = c.runMode;
    // The value is 1 in every round. The second case therefore sets the state it already has and
    // is still recorded: recording follows the call, not a difference in value.
    control->SetPropertyByNumber(kPropState, Int(1), c.notify);
    ASSERT_EQ(page.changes.size(), c.recorded) << c.runMode << " " << c.notify;
    if (c.recorded) {
      EXPECT_EQ(page.changes[0].first, control);
      EXPECT_EQ(page.changes[0].second, kPropState);
    }
  }
  // Host flag 4 and the untracked kinds record nothing.
  page.changes.clear();
  page.m_runMode = 1;
  ControlServices().framework.hostFlag4.store(true);
  control->SetPropertyByNumber(kPropState, Int(1), 1);
  // The fixture does not reset this flag. Left on, it would also hide what the type 58 check below
  // is meant to show.
  ControlServices().framework.hostFlag4.store(false);
  control->m_type = 58;
  control->SetPropertyByNumber(kPropState, Int(1), 1);
  EXPECT_TRUE(page.changes.empty());
}

TEST_F(PropertyDispatchTest, StateProperty) {
  AttachHost();
  page.m_flags = 1;  // warnings stay warnings
  // 0x4002: warning 310610, made visible, then state 2 hides it.
  control->SetVisible(false, false);
  // 0x4002 is the bit 0x4000 together with state 2. Only the 2 is stored, and the warning is
  // reported at severity 0x10001.
  control->SetPropertyByNumber(kPropState, Int(0x4002), 0);
  auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], 310610);
  EXPECT_EQ(warnings[0].anArgs[1], 0x10001);
  EXPECT_EQ(control->GetState(), 2);
  EXPECT_FALSE(control->IsVisible());

  // A tab pane is not made visible.
  CTestElement* pane = AddTestChild(&page, u"Pane", 49);
  // Both elements are hidden before their set, so being visible afterwards can only come from the
  // 0x4000 bit. With state 0 in the low part, nothing hides the control again.
  pane->SetVisible(false, false);
  pane->SetPropertyByNumber(kPropState, Int(0x4000), 0);
  EXPECT_FALSE(pane->IsVisible());
  control->SetVisible(false, false);
  control->SetPropertyByNumber(kPropState, Int(0x4000), 0);
  EXPECT_TRUE(control->IsVisible());
  EXPECT_EQ(control->GetState(), 0);

  // 7, 5 and 100: warning 310618, nothing changes.
  testing::StandInHost().Reset();
  // The state is 0 from the step before, so a rejected value that was stored all the same would
  // show in the last check. The calls are recorded in order, which makes the first text the one
  // for 7.
  for (int32_t bad : {7, 5, 100}) control->SetPropertyByNumber(kPropState, Int(bad), 0);
  warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 3u);
  for (const auto& w : warnings) EXPECT_EQ(w.anArgs[0], 310618);
  EXPECT_EQ(std::string(warnings[0].szText), "<P.B> : Valeur d'état invalide : 7.");
  EXPECT_EQ(control->GetState(), 0);
}

// The trace text has optional parts. Property 10 with a text value adds "..COULEUR = 'red'", an
// integer value is written without quotes, and property -1 with a null value leaves only the
// element's full name. The page's flags word stays 0 here, so the texts are read from the error
// sink.
TEST_F(PropertyDispatchTest, TraceTextNamesElementPropertyAndValue) {
  AttachHost();
  CValue red = Text(u"red");
  ReportControlError(control, true, 10, &red, 310630, u"red");
  ReportControlError(control, true, -1, nullptr, 310618, 9);
  CValue number = Int(12);
  ReportControlError(control, true, 5, &number, 310618, 12);
  const auto errors = Calls("Exec.ReportError");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(std::string(errors[0].szText), "<P.B>..COULEUR = 'red' : La valeur <red> ne commence pas par un chiffre.");
  EXPECT_EQ(std::string(errors[1].szText), "<P.B> : Valeur d'état invalide : 9.");
  EXPECT_EQ(std::string(errors[2].szText), "<P.B>..HAUTEUR = 12 : Valeur d'état invalide : 12.");
}

TEST_F(PropertyDispatchTest, ReportsAreRoutedByPageAndWarningFlag) {
  // Without a page, a warning-flagged report goes to the warning sink.
  CTestElement loose(nullptr, u"L");
  // An element without a page has no holder of its own to report through, so the default holder
  // needs the host. The base TearDown detaches it again.
  DefaultHostObjectHolder().Attach(Host(), nullptr);
  RaiseControlError(&loose, true, 310618, 1);
  EXPECT_EQ(Calls("Exec.ReportWarning").size(), 1u);
  EXPECT_EQ(Calls("Exec.ReportError").size(), 0u);

  // With a page whose flags word lacks bit 0: the element is described, then the error
  // sink gets the error and the description, which is released.
  AttachHost();
  // The list below is compared whole, so calls recorded by the first part and by attaching must be
  // dropped first.
  testing::StandInHost().Reset();
  RaiseControlError(control, true, 310618, 1);
  std::vector<std::string> names;
  for (const HostStubCall& call : testing::StandInHost().Calls()) names.emplace_back(call.szName);
  // The order matters: the host is asked before the costlier description is requested, and the
  // description is released only after the report that uses it.
  EXPECT_EQ(names, (std::vector<std::string>{"Exec.WantsReports", "Exec.DescribeElement", "Exec.ReportError",
                                             "Exec.Description.Release"}));
  EXPECT_EQ(std::string(Calls("Exec.DescribeElement").at(0).szText), "P.B");

  // A host that wants no reports, and a null element, receive nothing.
  testing::StandInHost().Reset();
  m_exec.SetAnswer("WantsReports", 0);
  RaiseControlError(control, false, 310618, 1);
  RaiseControlError(nullptr, false, 310618, 1);
  EXPECT_EQ(Calls("Exec.ReportError").size(), 0u);
  EXPECT_EQ(Calls("Exec.ReportWarning").size(), 0u);
}

// A warning does not mean that the conversion failed. "-5" gives -5 yet warns with 310630 because
// it does not begin with a digit, while "abc" and an empty value give 0 with 310629.
TEST_F(PropertyDispatchTest, ValueToIntegerWarnsOnTextsThatAreNotPlainNumbers) {
  AttachHost();
  page.m_flags = 1;
  const struct {
    CValue value;
    int32_t integer;
    int32_t warning;  // 0: none
  } cases[] = {
      {Text(u"-5"), -5, 310630}, {Text(u"12"), 12, 0}, {Text(u"abc"), 0, 310629},
      {Int(7), 7, 0},            {CValue(), 0, 310629},
  };
  for (const auto& c : cases) {
    testing::StandInHost().Reset();
    EXPECT_EQ(ValueToInteger(control, true, c.value), c.integer);
    const auto warnings = Calls("Exec.ReportWarning");
    if (c.warning == 0) {
      EXPECT_TRUE(warnings.empty()) << c.integer;
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.integer;
      EXPECT_EQ(warnings[0].anArgs[0], c.warning);
    }
  }
  // Without warnings wanted nothing is reported.
  testing::StandInHost().Reset();
  m_exec.SetAnswer("AcceptsWarnings1", 0);
  // The host's refusal silences the report only; the result is the same -5 as in the table.
  EXPECT_EQ(ValueToInteger(control, true, Text(u"-5")), -5);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
  // Defaults.
  EXPECT_EQ(ValueToIntegerOrDefault(control, true, Int(-3), 100, 200), 100);
  // -3 selects the first default and -2 the second, while other integers such as 4 pass through.
  // With the first default used in the next check, -3 is kept as an ordinary value.
  EXPECT_EQ(ValueToIntegerOrDefault(control, true, Int(-2), 100, 200), 200);
  EXPECT_EQ(ValueToIntegerOrDefault(control, true, Int(-3), static_cast<int32_t>(0xFBADC0DE), 200), -3);
  EXPECT_EQ(ValueToIntegerOrDefault(control, true, Int(4), 100, 200), 4);
}

// The severity picks which question the host is asked before the report. 0x10001 and 0x10005 share
// one gate, 0x10002 and 0x10006 another; 0x10003 and plain 3 differ only in the 0x10000 bit and
// still ask different gates. Once let through, each of them ends in ReportWarning.
TEST_F(PropertyDispatchTest, ErrorsGoThroughTheGateOfTheirSeverity) {
  const struct {
    int32_t severity;
    const char* gate;
  } cases[] = {{0x10001, "Exec.AcceptsWarnings1"}, {0x10005, "Exec.AcceptsWarnings1"},
               {0x10002, "Exec.AcceptsWarnings2"}, {0x10006, "Exec.AcceptsWarnings2"},
               {0x10003, "Exec.AcceptsWarnings3"}, {3, "Exec.AcceptsOtherReports"}};
  for (const auto& c : cases) {
    testing::StandInHost().Reset();
    CXError error;
    error.SetError(310618, 1);
    error.SetSeverity(c.severity);
    DispatchErrorByKind(Host(), error);
    EXPECT_EQ(Calls(c.gate).size(), 1u) << c.severity;
    EXPECT_EQ(Calls("Exec.ReportWarning").size(), 1u) << c.severity;
  }
  testing::StandInHost().Reset();
  m_exec.SetAnswer("AcceptsWarnings2", 0);
  CXError closed;
  closed.SetError(310618, 1);
  closed.SetSeverity(0x10002);
  DispatchErrorByKind(Host(), closed);
  // A null host is accepted and nothing is sent.
  DispatchErrorByKind(nullptr, closed);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());

  // AcceptsWarnings2 still answers 0 here, so this warning getting through shows that it does not
  // depend on that gate.
  RaiseListenerError(Host(), 310610);
  ASSERT_EQ(Calls("Exec.ReportWarning").size(), 1u);
}

// The same call throws or returns according to the host's answer alone; 310225 is the error number
// the caller supplies for the refusal.
TEST_F(PropertyDispatchTest, ForbiddenProperties) {
  AttachHost();
  m_exec.SetAnswer("IsPropertyAllowed", 0);
  EXPECT_THROW(CheckPropertyAllowed(control, 5, 310225), CXError);
  m_exec.SetAnswer("IsPropertyAllowed", 1);
  EXPECT_NO_THROW(CheckPropertyAllowed(control, 5, 310225));
}

}  // namespace property_dispatch_test
}  // namespace qz::test
