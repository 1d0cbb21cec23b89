#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "controls/framework/element/SavedChildren.h"
#include "engine/host/HostJsonContent.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/RecordingStringService.h"
#include "platform/TextCodec.h"
#include "standins/host/HostJsonContentStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

// Properties of the test control that fail when set.
constexpr int32_t kPropertyThrowsError = 40;
constexpr int32_t kPropertyMissing = 41;

// A control whose properties are a table the test fills; a property not in the table
// is not implemented.
class CJsonControl final : public CNamedTestControl {
 public:
  using CNamedTestControl::CNamedTestControl;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t /*notify*/) override {
    if (property == kPropertyThrowsError) {
      CXError error;
      error.SetError(310011);
      throw error;
    }
    if (property == kPropertyMissing) throw CXPropNomImplemente();
    values[property].Assign(value);
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    auto found = values.find(property);
    if (found == values.end()) throw CXPropNomImplemente();
    result.Assign(found->second);
  }
  void Allow(int32_t property) { LayoutB()[property / 32] |= 1u << (property % 32); }
  void List(int32_t property) { LayoutA()[property / 32] |= 1u << (property % 32); }
  std::string Text(int32_t property) {
    auto found = values.find(property);
    if (found == values.end()) return "<unset>";
    CRefString text;
    static_cast<void>(CValue::CopyAsString(found->second, 0, nullptr, text));
    return platform::Utf16ToUtf8(text.GetText());
  }

  std::map<int32_t, CValue> values;
};

CJsonControl* AddJsonControl(CContainerElement* parent, int32_t type, const char* alias) {
  auto* control = new CJsonControl(type, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

CValue IntValue(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

CValue TextValue(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// An attached host object of a control.
class CAttachedObject final : public IHostCountedObject {
 public:
  void AddRef() override {}
  void Release() override {}
};

class PageJsonFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_json.IsLoaded());
    m_json.Reset();
    m_nLiveBefore = m_json.LiveObjects();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
    m_page->GetContextHolder()->Attach(Host(), m_page);
  }
  void TearDown() override {
    Manager().SetCurrentProject(nullptr);
    m_page->Release();
    EXPECT_EQ(m_json.LiveObjects(), m_nLiveBefore);  // services, documents, variables
    m_json.Reset();
    EngineFixture::TearDown();
  }
  std::string Query(int32_t query) {
    CRefString text;
    if (!m_page->WriteJsonQuery(query, text)) return "<none>";
    return platform::Utf16ToUtf8(text.GetText());
  }
  int32_t Apply(const char* text, CXError* error = nullptr) {
    return m_page->ApplyPostedJson(text, nullptr, error);
  }

  standin::HostJsonClient m_json{testing::StandInHost().Handle()};
  int32_t m_nLiveBefore = 0;
  CPage* m_page = nullptr;
};

// ---- what the host places in the page ------------------------------------------------------

TEST_F(PageJsonFixture, SecuredPropertiesFollowTheTableInBothGenerations) {
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  for (int32_t p : {4, 16, 100, 125}) a->List(p);
  a->values[4] = TextValue(u"x\"y");  // text: quoted and escaped
  a->values[12] = IntValue(2);        // always written, differs from 0
  a->values[16] = IntValue(5);        // a number: unquoted
  a->values[100] = IntValue(0);       // the default: left out
  a->values[125].SetBoolean(0);       // a boolean differing from its default 1
  a->values[27] = TextValue(u"unlisted");
  CJsonControl* b = AddJsonControl(m_page, 3, "B");
  b->values[12] = IntValue(0);
  b->values[118] = IntValue(0);  // always written, differs from its default 1
  CJsonControl* c = AddJsonControl(m_page, 3, "C");
  c->values[12] = IntValue(0);
  c->values[118] = IntValue(1);  // nothing differs: no member for C
  c->List(30);
  c->values[30] = TextValue(u"");  // empty: left out

  const std::string members = R"("A":{"4":"x\"y","12":2,"16":5,"125":false},"B":{"118":0})";
  EXPECT_EQ(Query(42), "{\"m_oProprietesSecurisees\":{" + members + "}}");
  m_page->SetFormat(7153);  // generation 21: the members at the root
  EXPECT_EQ(Query(42), "{" + members + "}");
  EXPECT_EQ(Query(37), "<none>");  // not a query of the JSON exchange
}

// A text holding NUL characters is written whole, each NUL escaped.
TEST_F(PageJsonFixture, SecuredTextsKeepWhatFollowsANul) {
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  a->List(4);
  a->List(16);
  const auto withNul = [](std::u16string_view text) {
    CRefString held;
    (void)held.Assign(text.data(), static_cast<int32_t>(text.size()));
    CValue value;
    RequireRefOk(value.SetString(held));
    return value;
  };
  a->values[4] = withNul(std::u16string_view(u"a\0b\"}c", 6));
  a->values[16] = withNul(std::u16string_view(u"\0\0", 2));
  EXPECT_EQ(Query(42), R"({"m_oProprietesSecurisees":{"A":{"4":"a\u0000b\"}c","16":"\u0000\u0000"}}})");
}

TEST_F(PageJsonFixture, ControlGroupsListTheirMembersInOrder) {
  EXPECT_EQ(Query(47), "[]");
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  CJsonControl* b = AddJsonControl(m_page, 14, "B\"Q");
  a->SetGroups(u"G1,Other");
  b->SetGroups(u"g1");
  m_page->AddGroupName(u"G1");
  m_page->AddGroupName(u"Empty");
  EXPECT_EQ(Query(47), R"([{"m_sNom":"G1","m_tabMembres":[{"m_sAlias":"A","m_eIDObjet":2},)"
                       R"({"m_sAlias":"B\"Q","m_eIDObjet":14}]},{"m_sNom":"Empty","m_tabMembres":[]}])");
}

// Each group's members are found through an index of the elements' group names, not
// by a walk over every element for every group (quadratic: a 350 KB state took 4.9 s).
// The text comparisons are counted: a sort and a search per group, not groups times
// elements.
// The bound on comparisons holds at any size; the sanitizers' run takes a third of it.
TEST_F(PageJsonFixture, ControlGroupsOfALargePageCostComparisonsLinearInThePage) {
#ifdef QZ_SANITIZER_TEST_SIZES
  constexpr int kControls = 1000;
#else
  constexpr int kControls = 3000;
#endif
  constexpr int kGroups = 200;
  for (int g = 0; g < kGroups; ++g) m_page->AddGroupName((u"G" + platform::Utf8ToUtf16(std::to_string(g))).c_str());
  m_page->AddGroupName(u"All");
  m_page->AddGroupName(u"ete");
  std::string every;
  for (int i = 0; i < kControls; ++i) {
    const std::string alias = "C" + std::to_string(i);
    const std::u16string own = u"G" + platform::Utf8ToUtf16(std::to_string(i % kGroups));
    // The group that every control names (twice, in other cases) lists each control once.
    AddJsonControl(m_page, 2, alias.c_str())->SetGroups((own + u",all,\u00c9t\u00e9,ALL").c_str());
    every += std::string(i ? "," : "") + R"({"m_sAlias":")" + alias + R"(","m_eIDObjet":2})";
  }
  std::string json;
  size_t comparisons = 0;
  {
    CRecordingStringService service;
    CScopedStringService scope(&service);
    json = Query(47);
    for (const std::string& call : service.calls) comparisons += call.rfind("Compare", 0) == 0 ? 1 : 0;
  }
  // About n log n for the n group names of the elements (four each): a walk per
  // group would make kGroups * kControls * 4.
  EXPECT_LT(comparisons, size_t(kControls) * 4 * 24);
  EXPECT_NE(json.find(R"({"m_sNom":"G7","m_tabMembres":[{"m_sAlias":"C7","m_eIDObjet":2},)"
                      R"({"m_sAlias":"C207","m_eIDObjet":2},)"),
            std::string::npos);
  EXPECT_NE(json.find(R"({"m_sNom":"All","m_tabMembres":[)" + every + "]}"), std::string::npos);
  EXPECT_NE(json.find(R"({"m_sNom":"ete","m_tabMembres":[)" + every + "]}"), std::string::npos);
}

TEST_F(PageJsonFixture, HostAttachedListAsksTheHostAboutEachObject) {
  EXPECT_EQ(Query(41), "<none>");  // no object attached yet
  CAttachedObject object;
  CJsonControl* edit = AddJsonControl(m_page, 5, "E");
  CJsonControl* other = AddJsonControl(m_page, 2, "O");  // a type without a number
  CJsonControl* check = AddJsonControl(m_page, 92, "K");
  AddJsonControl(m_page, 55, "N");                       // nothing attached
  static_cast<void>(edit->SetAttachedObject(&object));
  static_cast<void>(other->SetAttachedObject(&object));
  static_cast<void>(check->SetAttachedObject(&object));
  m_exec.SetAnswer("QueryFlag", 1);
  EXPECT_EQ(Query(41), R"({"E":[47],"K":[162]})");
  const auto calls = Calls("Exec.QueryFlag");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].anArgs[1], 47 + 0xD0000);
  EXPECT_EQ(calls[1].anArgs[1], 162 + 0xD0000);
  m_exec.SetAnswer("QueryFlag", 0);
  EXPECT_EQ(Query(41), "{}");
  for (CJsonControl* control : {edit, other, check}) static_cast<void>(control->SetAttachedObject(nullptr));
}

// ---- posted state --------------------------------------------------------------------------

TEST_F(PageJsonFixture, PostedSecuredProperties) {
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  for (int32_t p : {0, 4, 12, 16, 30, kPropertyThrowsError, kPropertyMissing}) a->Allow(p);
  const struct {
    const char* json;
    int32_t answer;
    int32_t property;   // checked afterwards on A
    const char* value;  // its text, "<unset>" when never set
  } cases[] = {
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"4":"new"}}})", 1, 4, "new"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"0":"zero"}}})", 1, 0, "zero"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{" +12x":7}}})", 1, 12, "7"},  // read as the runtime reads integers
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"00":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"x":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"137":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"-4":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"99999999999999999999":1}}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"17":"not allowed"}}})", 1, 17, "<unset>"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"16":null}}})", 0, 16, "<unset>"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"16":[1]}}})", 0, 16, "<unset>"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"40":1}}})", 0, -1, ""},  // CXError from the setter
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"41":1}}})", 0, -1, ""},  // CXPropNomImplemente
      {R"({"M_OPROPRIETESSECURISEES":{"A":7}})", 0, -1, ""},
      {R"({"M_OPROPRIETESSECURISEES":{"NOBODY":{"4":"x"},"A\u0000Z":{"4":"nul"},"A":{"16":2.5}}})", 1, 4, "new"},
      {R"({"m_oProprietesSecurisees":{"A":{"4":"lower case section"}}})", 1, 4, "new"},
      {R"({"OTHER":{"A":{"4":"unknown section"}},"M_OPROPRIETESSECURISEES":{"A":{"30":true}}})", 1, 30, "1"},
      {R"({"A":{"4":"names at the root"}})", 1, 4, "new"},  // this generation wants sections
      {"", 1, 4, "new"},
      {"not json", 0, 4, "new"},
      {"[1,2]", 0, 4, "new"},
      {R"({"M_OPROPRIETESSECURISEES":{"A":{"4":"trailing"}}} x)", 0, 4, "new"},
  };
  for (const auto& c : cases) {
    CXError error;
    EXPECT_EQ(Apply(c.json, &error), c.answer) << c.json;
    if (c.property >= 0) {
      EXPECT_EQ(a->Text(c.property), c.value) << c.json;
    }
  }
  EXPECT_EQ(a->Text(16), "2.5");
  CXError error;
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"A":{"40":1}}})", &error), 0);
  EXPECT_EQ(error.GetId(), 310011);  // the setter's error reaches the caller's object
  EXPECT_EQ(Apply(nullptr), 1);
  // A text that is no JSON object is refused with its numbered error.
  for (const char* unreadable : {"not json", "[1,2]", "{\"A\":", R"({"M_OPROPRIETESSECURISEES":{}} x)"}) {
    CXError refused;
    EXPECT_EQ(Apply(unreadable, &refused), 0) << unreadable;
    EXPECT_EQ(refused.GetId(), errors::kErrInvalidValue) << unreadable;
    EXPECT_NE(std::u16string(refused.GetMessage()), u"") << unreadable;
  }
}

// The sets the host gave while the description was applied stay with the page's
// elements when the page's saved state is restored into it between requests.
TEST_F(PageJsonFixture, WhatTheBrowserMaySetSurvivesASaveAndRestore) {
  ControlServices().framework.savedChildFactory.store([](int32_t type, CContainerElement*) -> CElement* { return new CJsonControl(type, ""); });
  AddJsonControl(m_page, 2, "A");
  CJsonControl* box = AddJsonControl(m_page, 3, "BOX");
  AddJsonControl(box, 2, "INNER");
  uint32_t setA[5] = {};
  uint32_t setB[5] = {};
  setA[0] = 1u << 16;
  setB[0] = 1u << 4;
  ASSERT_NE(m_page->SetElementPropertySets("A", setA, setB), nullptr);
  ASSERT_NE(m_page->SetElementPropertySets("INNER", setA, setB), nullptr);
  CByteBuffer saved;
  m_page->SaveToBuffer(saved);
  m_page->LoadFromBuffer(saved.GetData(), size_t(saved.GetSize()), false, nullptr);
  ControlServices().framework.savedChildFactory.store(nullptr);

  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"A":{"4":"a"},"INNER":{"4":"inner"},"BOX":{"4":"box"}}})"), 1);
  auto* a = static_cast<CJsonControl*>(m_page->FindElementByName("A", false));
  auto* inner = static_cast<CJsonControl*>(m_page->FindElementByName("INNER", false));
  auto* restoredBox = static_cast<CJsonControl*>(m_page->FindElementByName("BOX", false));
  ASSERT_TRUE(a && inner && restoredBox);
  EXPECT_EQ(a->Text(4), "a");
  EXPECT_EQ(inner->Text(4), "inner");
  EXPECT_EQ(restoredBox->Text(4), "<unset>");  // never allowed
  EXPECT_EQ(a->LayoutA()[0], 1u << 16);
}

TEST_F(PageJsonFixture, OlderGenerationsPostNamesAtTheRoot) {
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  a->Allow(4);
  m_page->SetFormat(7153);
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"A":{"4":"section"}},"A":{"4":"root"}})"), 1);
  EXPECT_EQ(a->Text(4), "root");  // the section name is an unknown element here
  EXPECT_EQ(Apply(R"({"A":{"999":1}})"), 0);
}

TEST_F(PageJsonFixture, TheBrowserSetsOnlyWhatTheElementsOwnSetAllows) {
  // The page itself: its own set rules too, so the HTML header cannot be posted
  // unless the page lists it.
  const int32_t refs = m_page->GetRefCount();
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"PAGE":{"85":"<script>x</script>"}}})"), 1);
  EXPECT_EQ(m_page->Settings().m_sHtmlHeader, u"");
  EXPECT_EQ(m_page->GetRefCount(), refs);  // finding the page by name holds no reference on it
  m_page->LayoutB()[85 / 32] |= 1u << (85 % 32);
  CValue header;
  bool settable = true;
  try {
    m_page->GetPropertyByNumber(85, header);
  } catch (...) {
    settable = false;  // the page's property slots are not all built yet
  }
  if (settable) {
    EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"PAGE":{"85":"<b>head</b>"}}})"), 1);
    m_page->GetPropertyByNumber(85, header);
    EXPECT_STREQ(platform::Utf16ToUtf8(header.GetTextPtr()).c_str(), "<b>head</b>");
  }

  // An element inside a container: its own set, never the container's wider one.
  CJsonControl* cell = AddJsonControl(m_page, 3, "CELL");
  CJsonControl* inner = AddJsonControl(cell, 2, "INNER");
  cell->Allow(4);
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"INNER":{"4":"wider"}}})"), 1);
  EXPECT_EQ(inner->Text(4), "<unset>");
  inner->Allow(4);
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"INNER":{"4":"own"}}})"), 1);
  EXPECT_EQ(inner->Text(4), "own");
}

TEST_F(PageJsonFixture, ProjectAndPageVariables) {
  CTestProject project(u"PROJ");
  project.m_pVariables = static_cast<IHostVariableContext*>(m_json.VariableContext(0));
  Manager().SetCurrentProject(&project);
  AddJsonControl(m_page, 2, "A");
  m_json.SetVariable(0, "G.v1", true, true);
  m_json.SetVariable(0, "G.v2", true, false);
  m_json.SetVariable(0, "G.ro", false, true);  // refuses sets
  m_json.SetVariable(1, "pv", true, true);
  const char* posted =
      R"({"M_OVARIABLESPROJET":{"G":{"v1":"text","v2":12,"ro":"no","unknown":1},"H":{"v1":"other group"}},)"
      R"("M_OVARIABLESPAGE":{"A":{"pv":true,"nope":1},"NOBODY":{"pv":"x"}}})";

  EXPECT_EQ(Apply(posted), 1);
  std::string text;
  EXPECT_EQ(m_json.GetVariable(0, "G.v1", &text), 1);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(m_json.GetVariable(0, "G.v2", &text), 1);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(text.size(), 2u);
  EXPECT_EQ(m_json.GetVariable(0, "G.ro"), 0);
  EXPECT_EQ(m_json.GetVariable(1, "pv", &text), 1);
  EXPECT_EQ(text, "true");
  EXPECT_EQ(m_page->GetSyncVariableCount(), 0u);  // only AJAX answers synchronise

  m_page->SetPageMode(4);
  EXPECT_EQ(Apply(posted), 1);
  EXPECT_EQ(m_page->GetSyncVariableCount(), 3u);  // G.v1, G.ro and pv ask for it
  EXPECT_EQ(Apply(posted), 1);
  EXPECT_EQ(m_page->GetSyncVariableCount(), 3u);

  // Without a project, project variables are unknown.
  Manager().SetCurrentProject(nullptr);
  EXPECT_EQ(Apply(R"({"M_OVARIABLESPROJET":{"G":{"v1":"again"}}})"), 1);
  EXPECT_EQ(m_json.GetVariable(0, "G.v1", &text), 3);
  EXPECT_EQ(text, "text");
}

TEST_F(PageJsonFixture, WithoutTheHostsServiceNothingIsApplied) {
  CJsonControl* a = AddJsonControl(m_page, 2, "A");
  a->Allow(4);
  m_json.SetAvailable(false);
  EXPECT_EQ(Apply(R"({"M_OPROPRIETESSECURISEES":{"A":{"4":"x"}}})"), 0);
  EXPECT_EQ(a->Text(4), "<unset>");
}

}  // namespace
}  // namespace qz::test
