#include "engine/PageEngineProxy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/framework/registry/PropertyTable.h"
#include "engine/PageComponent.h"
#include "engine/proxy/LanguageContext.h"
#include "engine/proxy/ProxyHolidays.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {

class PageEngineProxyTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_proxy = CreatePageEngineProxy();
    ASSERT_NE(m_proxy, nullptr);
    m_context = m_lang.New();
  }
  void TearDown() override {
    m_lang.Free(m_context);
    m_proxy->DestroyProxy();
    EngineFixture::TearDown();
  }
  standin::HostLanguageClient m_lang{testing::StandInHost().Handle()};
  IHostLanguageContext* m_context = nullptr;
  CPageEngineProxy* m_proxy = nullptr;
};

class CRecordingNaming final : public IHostDescriptorNames {
 public:
  void Reserved0() override {}
  const char16_t* GetFunctionName(uint32_t /*row*/) override { return nullptr; }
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

TEST_F(PageEngineProxyTest, PropertyNamesAskTheNamingModeOfTheVmType) {
  CRefString name(u"old");
  SetHostPropertyNaming(nullptr);
  EXPECT_EQ(m_proxy->GetPropertyName(3, 2, &name), 0);
  EXPECT_EQ(name.GetLength(), 0);

  CRecordingNaming naming;
  SetHostPropertyNaming(&naming);
  struct Case {
    int32_t property, vmType, mode, answer;
  };
  const Case cases[] = {{3, 2, 1, 1}, {3, 35, 2, 1}, {3, 7, 0, 1}, {136, 0, 0, 1}, {137, 2, -1, 0}, {-1, 2, -1, 0}};
  for (const Case& c : cases) {
    naming.m_nMode = -1;
    EXPECT_EQ(m_proxy->GetPropertyName(c.property, c.vmType, &name), c.answer) << c.property << " " << c.vmType;
    EXPECT_EQ(naming.m_nMode, c.mode);
    if (c.answer) {
      EXPECT_EQ(naming.m_pRow, &gstPropertyTable[c.property]);
      EXPECT_EQ(std::u16string(name.GetText()), u"Libellé");
    }
  }
  naming.m_pszAnswer = u"";
  EXPECT_EQ(m_proxy->GetPropertyName(3, 2, &name), 0);
  SetHostPropertyNaming(nullptr);
}

TEST_F(PageEngineProxyTest, FindElementByNameInThePagesOrBelowAParent) {
  CEnginePage* page = AddPage(u"PAGE_Main");
  CTestElement* edit = AddTestChild(page, u"SAI_Name");
  CElementFacade* facade = page->GetFacade();
  EXPECT_EQ(m_proxy->FindElement(u"", facade), nullptr);
  EXPECT_EQ(m_proxy->FindElement(nullptr, nullptr), nullptr);
  EXPECT_EQ(m_proxy->FindElement(u"PAGE_Main", nullptr), page);
  EXPECT_EQ(m_proxy->FindElement(u"SAI_Name", facade), edit);
  EXPECT_EQ(m_proxy->FindElement(u"PAGE_Other", nullptr), nullptr);
  facade->Release();
}

TEST_F(PageEngineProxyTest, HolidaysAreAddedOnceAndCleared) {
  m_proxy->ClearHolidays();
  EXPECT_TRUE(AreHolidaysDefined());
  EXPECT_EQ(m_proxy->SetHolidays(u"0101\r\n0501\r\n1225"), 1);
  EXPECT_EQ(ManagerHolidays().Count(), 3);
  m_proxy->SetHolidays(u"0101\r\n0501\r\n1225");
  EXPECT_EQ(ManagerHolidays().Count(), 3);
  m_proxy->SetHolidays(u"0714\r\n\r\n");  // the empty lines are patterns too (once)
  EXPECT_EQ(ManagerHolidays().Count(), 5);
  m_proxy->ClearHolidays();
  EXPECT_EQ(ManagerHolidays().Count(), 0);
  SetHolidaysDefined(false);
}

TEST_F(PageEngineProxyTest, ComponentWordAndPageCodeAlreadyRunning) {
  CXError error;
  EXPECT_EQ(m_proxy->SetComponentWord(m_context, 9, &error), 0);  // no component
  auto* component = static_cast<CPageComponent*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  m_lang.SetAnswer(m_context, "FindComponent", reinterpret_cast<intptr_t>(static_cast<CComponentObject*>(component)));
  EXPECT_EQ(m_proxy->SetComponentWord(m_context, 9, &error), 1);
  EXPECT_EQ(component->m_anWordsA[2], 9);
  EXPECT_EQ(component->m_anWordsA[0], 0);

  m_lang.SetAnswer(m_context, "IsPageCallRunning", 1);
  CValue value;
  EXPECT_EQ(m_proxy->RunPageCode(u"PAGE_X", 1, m_context, &value, &error), kRunPageCodeNotRun);
  EXPECT_EQ(error.GetId(), kErrorPageCallRunning);
  component->Destroy();
}

TEST_F(PageEngineProxyTest, ManagerReferenceAndRawAnswer) {
  const int32_t refs = Manager().GetRefCount();
  IPageEngineMain* main = m_proxy->GetManager();
  EXPECT_EQ(main, Manager().GetMainInterface());
  EXPECT_EQ(Manager().GetRefCount(), refs + 1);
  m_proxy->ReleaseManager();
  EXPECT_EQ(Manager().GetRefCount(), refs);

  CXError error;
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
  Manager().GetMainInterface()->SetPendingLoadMode(0);
  m_proxy->OpenPageByName(u"PAGE_A", 0, nullptr, &error);
  EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 0);
}

class CAliasedElement final : public CTestElement {
 public:
  CAliasedElement(CElement* owner, const char16_t* name, int32_t type, const char* alias)
      : CTestElement(owner, name, type), m_pszAlias(alias) {}
  const char* GetAlias() const override { return m_pszAlias; }
  const char* m_pszAlias;
};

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
  m_lang.AddObject(m_context, u"Ghost", nullptr);

  struct Case {
    const char16_t* text;
    int32_t answer;
    std::u16string result;
    int32_t error;
  };
  const Case cases[] = {
      {u"Form.field", 1, u"A12", 0},
      {u"Form.blank", 0, u"Form.blank", kErrorMemberWithoutIdentifier},
      {u"plain", 1, u"plain", 0},
      {u"Ghost.x", 0, u"Ghost.x", kErrorOwnerWithoutElement},
      {u"ZR.my field", 1, u"_z7_r5" + Mapped(u"my field"), 0},
      {u"Other obj.my field", 1, Mapped(u"Other obj") + u"_" + Mapped(u"my field"), 0},
  };
  for (const Case& c : cases) {
    CValue value;
    value.SetText(c.text);
    CXError error;
    EXPECT_EQ(m_proxy->GetHtmlIdentifier(&value, m_context, &error), c.answer) << std::string(c.text, c.text + 3);
    EXPECT_EQ(std::u16string(value.GetTextPtr()), c.result);
    EXPECT_EQ(error.IsCleared() ? 0 : error.GetId(), c.error);
  }
  EXPECT_EQ(m_lang.MemberReleases(m_context), 2);
}

}  // namespace
}  // namespace qz::test
