/*
 * Exercises the page engine proxy the way a host calls it and checks both its answers and what
 * they leave behind in the manager. The fixture supplies the proxy, a language context and a stub
 * whose answers the tests script. Small recording classes stand in for the host's naming, route
 * sink and message component, so that a test can check what the proxy passed to them. Where a test
 * changes shared state that a later step relies on, it resets that state itself.
 */
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/host/PageEngineProxy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/framework/registry/PropertyTable.h"
#include "engine/host/PageComponent.h"
#include "engine/dialogs/BuiltInPagesResource.h"
#include "engine/host/LanguageContext.h"
#include "engine/routes/UrlRoutes.h"
#include "engine/routes/tests/RouteFileBuilder.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/host/ModuleState.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {

class PageEngineProxyTest : public LanguageContextFixture {};

// Remembers the row and mode of the last NameProperty call and gives a settable answer. A mode of
// -1 means that it has not been asked since the last reset.
class CRecordingNaming final : public IHostDescriptorNames {
 public:
  void Reserved0() override {}
  const char16_t* GetFunctionName(uint32_t /*row*/, int32_t /*form*/) override { return nullptr; }
  void Reserved2() override {}
  void Reserved3() override {}
  const char16_t* NameProperty(const void* row, int32_t mode) override {
    m_pRow = row;
    m_nMode = mode;
    return m_pszAnswer;
  }
  const void* m_pRow = nullptr;
  int32_t m_nMode = -1;
  const char16_t* m_pszAnswer = u"Libellé";
};

TEST_F(PageEngineProxyTest, VersionCountAndCapabilityQueries) {
  EXPECT_STREQ(m_proxy->GetVersionText(), "24.0.89.0");
  EXPECT_EQ(m_proxy->GetPropertyCount(), 137);
  // The page's property 0 has its capability byte filled.
  const uint8_t cell = gstCapabilityMatrix.aby[0 * 134 + 1];
  struct Case {
    int32_t type, property, testKind, flag;
    int32_t expected;
  };
  // Test kind 0 reads bit 2 whatever the flag; test kind 5 reads bit 1 with the flag and bit 4
  // without it. The remaining rows lie just outside the ranges, property 137 and type 134 among
  // them, or ask type 0, and must answer 0.
  const Case cases[] = {
      {1, 0, 0, 0, (cell & 2) ? 1 : 0},  {1, 0, 0, 1, (cell & 2) ? 1 : 0}, {1, 0, 5, 1, (cell & 1) ? 1 : 0},
      {1, 0, 5, 0, (cell & 4) ? 1 : 0},  {1, 137, 0, 0, 0},                {134, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0},                  {1, -1, 0, 0, 0},                 {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_proxy->HasProperty(c.type, c.property, c.testKind, c.flag), c.expected)
        << c.type << " " << c.property << " " << c.testKind << " " << c.flag;
  }
}

// The published capability matrix as a host asks it: a column per kind of the
// catalogue. Property 2 (type number) answers for the 73 kinds the language names,
// property 97 for the 71 kinds that stand alone, a group answers nothing, and the
// page's cells 7, 15, 5, 15 of properties 0 to 3 give their bits.
TEST_F(PageEngineProxyTest, CapabilityMatrixAnswersEveryKindOfTheCatalogue) {
  // Cell 5 has the "read" (test kind 5 with the flag) and "other" bits; cell 12 the
  // "other" bit only.
  int32_t typeNumberKinds = 0;
  int32_t property97Kinds = 0;
  // Answers are 0 or 1, so adding them up counts the kinds that have the capability.
  for (int32_t type = 0; type < 134; ++type) {
    const int32_t typeNumber = m_proxy->HasProperty(type, 2, 5, 1);
    // Cell 5 is 1 + 4: both flags of test kind 5 answer alike, and test kind 0, which needs bit 2,
    // answers nothing.
    EXPECT_EQ(m_proxy->HasProperty(type, 2, 5, 0), typeNumber) << type;
    EXPECT_EQ(m_proxy->HasProperty(type, 2, 0, 0), 0) << type;
    typeNumberKinds += typeNumber;
    const int32_t other97 = m_proxy->HasProperty(type, 97, 5, 0);
    // Cell 12 is 8 + 4, which lacks bit 1, so the question with the flag gets 0 for every kind.
    EXPECT_EQ(m_proxy->HasProperty(type, 97, 5, 1), 0) << type;
    property97Kinds += other97;
    // Type 0 has to stay empty over all 137 properties, whichever test kind and flag are used.
    if (type == 0) {
      for (int32_t property = 0; property <= 136; ++property) {
        for (int32_t testKind : {0, 5}) {
          EXPECT_EQ(m_proxy->HasProperty(0, property, testKind, 1), 0) << property;
          EXPECT_EQ(m_proxy->HasProperty(0, property, testKind, 0), 0) << property;
        }
      }
    }
  }
  EXPECT_EQ(typeNumberKinds, 73);
  EXPECT_EQ(property97Kinds, 71);
  struct Case {
    int32_t type, property, testKind, flag;
    int32_t expected;
  };
  // The page rows follow from the cell bits: 7 and 15 contain 1, 2 and 4 and answer all three
  // questions, while 5 lacks bit 2, so property 2 gives 0 for test kind 0 but 1 for test kind 5.
  const Case cases[] = {
      // Kinds of every family answer for their type number, not only the page.
      {kTypeEdit, 2, 5, 1, 1},
      {kTypeTable, 2, 5, 1, 1},
      {kTypeTabPane, 2, 5, 1, 1},
      {kTypeCheckBoxOption, 2, 5, 1, 0},
      {kTypeRowCellRef, 2, 5, 1, 0},
      {24, 2, 5, 1, 0},
      {kTypeEdit, 97, 5, 0, 1},
      {kTypeTabPane, 97, 5, 0, 0},
      {kTypeGroup, 97, 5, 0, 1},
      // The page: 7 (0), 15 (1), 5 (2), 15 (3).
      {kTypePage, 0, 0, 0, 1},
      {kTypePage, 0, 5, 1, 1},
      {kTypePage, 0, 5, 0, 1},
      {kTypePage, 1, 0, 0, 1},
      {kTypePage, 2, 0, 0, 0},
      {kTypePage, 2, 5, 1, 1},
      {kTypePage, 3, 0, 0, 1},
      {kTypePage, 4, 5, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_proxy->HasProperty(c.type, c.property, c.testKind, c.flag), c.expected)
        << c.type << " " << c.property << " " << c.testKind << " " << c.flag;
  }
}

TEST_F(PageEngineProxyTest, PropertyNamesAskTheNamingModeOfTheVmType) {
  // The names come from the host's descriptor names in the module's state.
  ModuleState& module = Module();
  // Kept so that the module's own binding can be put back at the end; the local naming object must
  // not stay bound once it is gone.
  IHostDescriptorNames* const bound = module.pHostDescriptorNames;
  CRefString name(u"old");
  module.pHostDescriptorNames = nullptr;
  // With no naming bound the call answers 0 and also empties the name, so the caller is not left
  // with "old".
  EXPECT_EQ(m_proxy->GetPropertyName(3, 2, &name), 0);
  EXPECT_EQ(name.GetLength(), 0);

  CRecordingNaming naming;
  module.pHostDescriptorNames = &naming;
  struct Case {
    int32_t property, vmType, mode, answer;
  };
  // Type 2 asks for mode 1, type 35 for mode 2, and the others tried here for mode 0. Property 136
  // is the last one; 137 and -1 are turned down before the naming is asked, so the mode stays -1.
  const Case cases[] = {{3, 2, 1, 1}, {3, 35, 2, 1}, {3, 7, 0, 1}, {136, 0, 0, 1}, {137, 2, -1, 0}, {-1, 2, -1, 0}};
  for (const Case& c : cases) {
    naming.m_nMode = -1;
    EXPECT_EQ(m_proxy->GetPropertyName(c.property, c.vmType, &name), c.answer) << c.property << " " << c.vmType;
    EXPECT_EQ(naming.m_nMode, c.mode);
    if (c.answer) {
      // The row handed over must be the table entry itself, compared by address.
      EXPECT_EQ(naming.m_pRow, &gstPropertyTable[c.property]);
      EXPECT_EQ(std::u16string(name.GetText()), u"Libellé");
    }
  }
  // An empty name from the host counts as no name, although the property exists.
  naming.m_pszAnswer = u"";
  EXPECT_EQ(m_proxy->GetPropertyName(3, 2, &name), 0);
  module.pHostDescriptorNames = bound;
}

TEST_F(PageEngineProxyTest, FindElementByNameInThePagesOrBelowAParent) {
  CEnginePage* page = AddPage(u"PAGE_Main");
  CTestElement* edit = AddTestChild(page, u"SAI_Name");
  // The facade serves as the parent in the searches below and is released at the end of the test.
  CElementFacade* facade = page->GetFacade();
  // An empty name finds nothing even below a valid parent, and a null name is accepted and finds
  // nothing.
  EXPECT_EQ(m_proxy->FindElement(u"", facade), nullptr);
  EXPECT_EQ(m_proxy->FindElement(nullptr, nullptr), nullptr);
  // Without a parent the name is looked up among the pages; with the facade it is looked up below
  // that page.
  EXPECT_EQ(m_proxy->FindElement(u"PAGE_Main", nullptr), page);
  EXPECT_EQ(m_proxy->FindElement(u"SAI_Name", facade), edit);
  EXPECT_EQ(m_proxy->FindElement(u"PAGE_Other", nullptr), nullptr);
  facade->Release();
}

TEST_F(PageEngineProxyTest, HolidaysGoToTheManagersListOnceAndAreCleared) {
  CHolidayList& holidays = Manager().Holidays();
  EXPECT_FALSE(Manager().AreHolidaysDefined());
  EXPECT_EQ(m_proxy->SetHolidays(u"0101\r\n0501\r\n1225"), 1);
  EXPECT_EQ(holidays.Count(), 3);
  // The pattern "0501" holds month and day only, so it matches 1 May of 2026 without naming a
  // year.
  EXPECT_TRUE(holidays.IsHoliday(u"20260501"));
  static_cast<void>(m_proxy->SetHolidays(u"0101\r\n0501\r\n1225"));
  EXPECT_EQ(holidays.Count(), 3);
  // The text splits into "0714" and two empty lines; the second empty line equals the first, so
  // the count goes from 3 to 5, not 6.
  static_cast<void>(m_proxy->SetHolidays(u"0714\r\n\r\n"));  // the empty lines are patterns too (once)
  EXPECT_EQ(holidays.Count(), 5);
  EXPECT_EQ(m_proxy->ClearHolidays(), 1);
  EXPECT_EQ(holidays.Count(), 0);
  // The flag sets a list the host has cleared apart from one it never touched, although both are
  // empty.
  EXPECT_TRUE(Manager().AreHolidaysDefined());
  EXPECT_FALSE(holidays.IsHoliday(u"20260501"));
}

TEST_F(PageEngineProxyTest, ComponentWordAndPageCodeAlreadyRunning) {
  CXError error;
  EXPECT_EQ(m_proxy->SetComponentWord(m_context, 9, &error), 0);  // no component
  auto* component = static_cast<CPageComponent*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  // The pointer is first converted to the base class and only then to a number, because the
  // receiver reads it back as that base and the two addresses may differ.
  m_lang.SetAnswer(m_context, "FindComponent", reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(component)));
  EXPECT_EQ(m_proxy->SetComponentWord(m_context, 9, &error), 1);
  // The value goes to word 2 of the group; word 0 is checked to show that its neighbour is left
  // alone.
  EXPECT_EQ(component->m_anWordsA[2], 9);
  EXPECT_EQ(component->m_anWordsA[0], 0);

  // With a page call reported as running, the proxy has to refuse and explain why in the error
  // instead of running the code.
  m_lang.SetAnswer(m_context, "IsPageCallRunning", 1);
  CValue value;
  EXPECT_EQ(m_proxy->RunPageCode(u"PAGE_X", 1, m_context, &value, &error), kRunPageCodeNotRun);
  EXPECT_EQ(error.GetId(), errors::kErrPageCallRunning);
  component->Destroy();
}

TEST_F(PageEngineProxyTest, ManagerReferenceAndRawAnswer) {
  const int32_t refs = Manager().GetRefCount();
  IPageEngineMain* main = m_proxy->GetManager();
  EXPECT_EQ(main, Manager().GetMainInterface());
  // GetManager takes a reference for the host, which ReleaseManager gives back; the counts are
  // compared with the starting value, so other holders do not matter.
  EXPECT_EQ(Manager().GetRefCount(), refs + 1);
  m_proxy->ReleaseManager();
  EXPECT_EQ(Manager().GetRefCount(), refs);

  CXError error;
  // A null text still sends an answer, with an empty body, and the character set is joined to the
  // content type.
  EXPECT_EQ(m_proxy->SendRawAnswer(nullptr, "text/plain", "utf-8", 0, &error), 1);
  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].sContentType, "text/plain; charset=utf-8");
  EXPECT_EQ(Answers()[0].sBody, "");
}

TEST_F(PageEngineProxyTest, OpenPageByNameStoresThePendingLoadMode) {
  CXError error;
  // Without a project there is no language context to load the page from: no page,
  // and the mode waits for the next load.
  EXPECT_EQ(m_proxy->OpenPageByName(u"PAGE_A", 65543, nullptr, &error), nullptr);
  EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 65543);
  // Cleared by hand, so that the next check shows that opening with mode 0 leaves nothing pending.
  Manager().GetMainInterface()->SetPendingLoadMode(0);
  m_proxy->OpenPageByName(u"PAGE_A", 0, nullptr, &error);
  EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 0);
}

// Keeps the route name and the group spans a match hands over.
class CSpanSink final : public IUrlRouteSink {
 public:
  void Reset() override { text.clear(); }
  // Copies exactly four characters, so it fits only route names at least that long, such as
  // "shop".
  void SetRouteName(const char16_t* name, int32_t) override { text += std::string(name, name + 4); }
  void SetGroupCount(int32_t count) override { text += " " + std::to_string(count); }
  void SetGroupSpan(int32_t, int32_t start, int32_t length) override {
    text += " " + std::to_string(start) + "+" + std::to_string(length);
  }
  void SetGroupName(int32_t, const char16_t*) override {}
  void SetOptions(uint32_t, uint32_t, uint32_t) override {}
  void Reserved6() override {}
  void SetSeparatorCount(int32_t count) override { text += " /" + std::to_string(count); }
  std::string text;
};

TEST_F(PageEngineProxyTest, RoutesMatchThroughTheManagerAndTheProxy) {
  const std::vector<uint8_t> file =
      test::RouteFile('/', {{"shop", {{3, 0, "category", {}}}, "/shop/([a-z]+)"}});
  IPageEngineMain* main = Manager().GetMainInterface();
  struct Case {
    const char16_t* address;
    int32_t answer;
    const char* sink;
  };
  // In "/shop/hats" the group starts after the six characters of "/shop/" and is four long, hence
  // 6+4, and the address has two separators. The extra "/1" keeps the second address from
  // matching.
  const Case cases[] = {{u"/shop/hats", 1, "shop 1 6+4 /2"}, {u"/shop/hats/1", 0, ""}};
  for (const Case& c : cases) {
    // Both ways in must give the same answer and the same sink calls.
    for (const bool throughProxy : {false, true}) {
      CSpanSink sink;
      // The old text shows that the sink is reset even when no route matches, as the second case
      // expects an empty string.
      sink.text = "stale";
      CXError error;
      const int32_t answer =
          throughProxy ? m_proxy->MatchUrlRoute(file.data(), uint32_t(file.size()), c.address, &sink, &error)
                       : main->MatchUrlRoute(file.data(), uint32_t(file.size()), c.address, &sink, &error);
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(sink.text, c.sink);
      EXPECT_TRUE(error.IsCleared());
    }
  }
  // A damaged file: 310142 through the manager too.
  CSpanSink sink;
  CXError error;
  // Only the first 7 bytes of the file are offered, which is enough to make it unreadable as a
  // route file.
  EXPECT_EQ(main->MatchUrlRoute(file.data(), 7, u"/shop/hats", &sink, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrBadRouteFile);
}

// A host component whose message loader fails while `failures` lasts.
class CMessageComponent final : public IBuiltInMessageComponent {
 public:
  const CXError* RegisterMessageResource(const CBuiltInPageSource& source) override {
    registered.push_back(std::string(source.pszType) + " " + std::to_string(source.nId));
    if (failures > 0) {
      --failures;
      failure.SetError(310107);
      // The error returned belongs to the component and changes with the next failure, so a caller
      // that wants to keep it has to copy it.
      return &failure;
    }
    return nullptr;
  }
  intptr_t ShowMessage(int32_t kind, const char16_t* name, const char16_t* text, int32_t option) override {
    shown.push_back(std::to_string(kind) + " " + std::string(name, name + 3) + " " +
                    std::string(text, text + 2) + " " + std::to_string(option));
    // A recognisable answer, so the test can tell that the proxy passes the component's result
    // back.
    return 6;
  }
  // One failure by default: the first registration fails and later ones succeed.
  int failures = 1;
  CXError failure;
  std::vector<std::string> registered;
  std::vector<std::string> shown;
};

TEST_F(PageEngineProxyTest, BuiltInMessagesRegisterTheResourceOnceItSucceeds) {
  CMessageComponent component;
  CXError error;
  // The failed registration stops the call before a message is shown, and the answer is 0.
  EXPECT_EQ(m_proxy->ShowBuiltInMessage(u"MSG", u"hi", &component, &error), 0);
  EXPECT_EQ(error.GetId(), 310107);  // the loader's error is copied
  EXPECT_TRUE(component.shown.empty());
  error.Clear();
  EXPECT_EQ(m_proxy->ShowBuiltInMessage(u"MSG", u"hi", &component, &error), 6);  // tried again
  EXPECT_EQ(m_proxy->ShowBuiltInMessage(u"MSG", u"yo", &component, &error), 6);  // registered once
  // Two entries for three calls: the failed attempt and the one that worked; the third call finds
  // the resource registered.
  EXPECT_EQ(component.registered, (std::vector<std::string>{"BIN 6949", "BIN 6949"}));
  EXPECT_EQ(component.shown, (std::vector<std::string>{"20 MSG hi 1", "20 MSG yo 1"}));
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(m_proxy->ShowBuiltInMessage(u"MSG", u"hi", nullptr, &error), 0);
}

// Gives an element a fixed alias, so the identifiers expected below can be written out in full.
class CAliasedElement final : public CTestElement {
 public:
  CAliasedElement(CElement* owner, const char16_t* name, int32_t type, const char* alias)
      : CTestElement(owner, name, type), m_pszAlias(alias) {}
  const char* GetAlias() const override { return m_pszAlias; }
  const char* m_pszAlias;
};

// Builds the expected text with the same mapping function and then turns spaces into underscores,
// so the cases do not repeat the mapping rules by hand.
std::u16string Mapped(const char16_t* text) {
  CRefString out(text);
  (void)MapTextInPlace(out, 7);
  std::u16string s(out.GetText());
  for (char16_t& c : s)
    if (c == u' ') c = u'_';
  return s;
}

TEST_F(PageEngineProxyTest, HtmlIdentifiers) {
  CEnginePage* page = AddPage(u"PAGE_Main");
  // The tree is page, ZONE, CELL, ZR. Each element is released after being added, which leaves its
  // parent to keep it alive for the later steps.
  auto* zone = new CAliasedElement(page, u"ZONE", 31, "z7");
  page->AddChild(zone, true);
  zone->Release();
  auto* cell = new CAliasedElement(zone, u"CELL", 3, "c2");
  zone->AddChild(cell, true);
  cell->Release();
  auto* looper = new CAliasedElement(cell, u"ZR", 90, "r5");
  cell->AddChild(looper, true);
  looper->Release();

  m_lang.AddMember(m_context, u"Form", u"field", u"A12");
  m_lang.AddMember(m_context, u"Form", u"blank", u"");
  m_lang.AddObject(m_context, u"ZR", looper);
  // The name is known to the context but has no element behind it, which is the case that must
  // give kErrNoSuchElement.
  m_lang.AddObject(m_context, u"Ghost", nullptr);

  struct Case {
    const char16_t* text;
    int32_t answer;
    std::u16string result;
    int32_t error;
  };
  // A known member gives its own identifier, and a name without a dot stays as it is. For ZR the
  // aliases of ZONE and ZR form the prefix "_z7_r5", without the cell's "c2". An unknown object
  // has both halves mapped and joined by an underscore.
  const Case cases[] = {
      {u"Form.field", 1, u"A12", 0},
      {u"Form.blank", 0, u"Form.blank", errors::kErrEmptyIdentifier},
      {u"plain", 1, u"plain", 0},
      {u"Ghost.x", 0, u"Ghost.x", errors::kErrNoSuchElement},
      {u"ZR.my field", 1, u"_z7_r5" + Mapped(u"my field"), 0},
      {u"Other obj.my field", 1, Mapped(u"Other obj") + u"_" + Mapped(u"my field"), 0},
  };
  for (const Case& c : cases) {
    CValue value;
    RequireRefOk(value.SetText(c.text));
    CXError error;
    EXPECT_EQ(m_proxy->GetHtmlIdentifier(&value, m_context, &error), c.answer) << std::string(c.text, c.text + 3);
    // In the failing cases the expected result is the input, so a refused value must be left
    // unchanged.
    EXPECT_EQ(std::u16string(value.GetTextPtr()), c.result);
    EXPECT_EQ(error.IsCleared() ? 0 : error.GetId(), c.error);
  }
  // Form.field and Form.blank each fetch a member, and both must be released, including the one
  // whose empty identifier ends in an error.
  EXPECT_EQ(m_lang.MemberReleases(m_context), 2);
}

}  // namespace
}  // namespace qz::test
