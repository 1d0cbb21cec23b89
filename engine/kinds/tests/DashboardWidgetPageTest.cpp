// A dashboard's widget pages on the production road: a page holding a dashboard whose
// widgets show another page, opened through the page-engine proxy with the stand-in
// host. Each widget gets an internal page owned by the dashboard; its caption and
// visibility are its widget record's; the user's removal runs the dashboard's event
// first, whose code can refuse it; showing a widget again makes a new page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/PropertyAccessors.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/dashboard/DashboardWidgetPage.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorList.h"
#include "platform/TextCodec.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace dashboard_widget_page_test {

constexpr intptr_t kEventWord = 0xD0000;

std::vector<uint8_t> Saved(CPage& page) {
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text.c_str()); }

// The host's information query of a kind.
class CHostQueryOfKind final : public IHostQuery {
 public:
  explicit CHostQueryOfKind(int32_t kind) : m_nKind(kind) {}
  int32_t GetKind() override { return m_nKind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_nKind;
};

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

TEST(DashboardPagePart, AProjectPagePathGivesItsFileNameAlone) {
  const struct {
    const char16_t* name;
    const char16_t* part;
  } cases[] = {
      {u"C:\\Pages\\Sales.qze", u"Sales"},
      {u"C:\\Pages\\Sales.QZE", u"Sales"},
      {u"PAGE_H", u"PAGE_H"},
      {u"Sales.qze", u"Sales.qze"},              // no directory: the name as it is
      {u"C:\\Pages\\Sales.qzx", u"C:\\Pages\\Sales.qzx"},  // not a project page
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(DashboardPagePart(c.name)), Utf8(c.part)) << Utf8(c.name);
  const std::u16string longPath = u"C:\\" + std::u16string(300, u'd') + u".qze";
  EXPECT_EQ(DashboardPagePart(longPath), u"");
}

class DashboardWidgetPageRoad : public LanguageContextFixture {
 protected:
  void SetUp() override {
    LanguageContextFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
  }
  void TearDown() override {
    Kit().Reset();
    LanguageContextFixture::TearDown();
  }
  // The outer page: a dashboard whose two widgets show PAGE_H.
  static std::vector<uint8_t> OuterDescription() {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_O");
    if (auto* board = AddKind<CDashboardKind>(&page, kTypeDashboard, "TDB")) {
      board->SetSize(500, 600);
      board->AddWidget(u"PAGE_H", u"Ventes");
      board->AddWidget(u"PAGE_H", u"Stock");
    }
    return Saved(page);
  }
  // The shown page: one description element holding an edit field.
  static std::vector<uint8_t> HostedDescription() {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_H");
    CElement* content = nullptr;
    EXPECT_EQ(CreateControl(kTypeInternalPageContent, &page, false, content), 1);
    if (content) {
      content->SetName(u"CONTENT_H");
      if (CVisualElement* visual = content->AsVisual()) visual->SetSize(400, 200);
      page.AddChild(content, true);
      content->Release();
      static_cast<void>(AddKind<CControl>(content->AsContainer(), kTypeEdit, "INNER_EDT"));
    }
    return Saved(page);
  }
  CDashboardKind* Open() {
    const std::vector<uint8_t> outer = OuterDescription();
    const std::vector<uint8_t> hosted = HostedDescription();
    m_lang.QueueDescription(m_context, outer.data(), outer.size());
    m_lang.SetDescription(m_context, hosted.data(), hosted.size());
    CXError error;
    m_facade = m_proxy->OpenPageByName(u"PAGE_O", 65541, &m_project, &error);
    EXPECT_TRUE(error.IsCleared()) << error.GetId();
    if (!m_facade) return nullptr;
    auto& page = dynamic_cast<CPage&>(m_facade->GetElement());
    auto* board = dynamic_cast<CDashboardKind*>(page.FindElementByName("TDB", false));
    // The host prepares the first output: the widget pages are made.
    EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).PrepareOutputPasses(0, 0, 0), 1);
    return board;
  }
  void Close() {
    if (!m_facade) return;
    EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).Close(), 1);
    m_facade->Release();
    m_facade = nullptr;
  }
  // The browser's event on a widget, through the dashboard's handler.
  int32_t Post(CDashboardKind& board, int32_t event, int32_t widget, CXError& error) {
    CIfacePtr<CElementFacade> facade(board.GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) return -1;
    const std::string posted = std::to_string(widget) + ",1";
    (void)handler->ParsePostedValue(posted.c_str(), &error);
    const int32_t answer = handler->HandlePosted(event, nullptr, &error);
    handler->Release();
    return answer;
  }
  // The host's calls of that name since the mark.
  std::vector<HostStubCall> CallsSinceMark(const char* name) const {
    const std::vector<HostStubCall> all = testing::StandInHost().Calls();
    std::vector<HostStubCall> named;
    for (size_t i = m_nMark; i < all.size(); ++i) {
      if (std::string(all[i].szName) == name) named.push_back(all[i]);
    }
    return named;
  }
  void Mark() { m_nMark = testing::StandInHost().CallCount(); }
  // The events of the element that ran since the mark, in order (by its element object:
  // two widget pages showing one page may share an identifier).
  std::vector<intptr_t> EventsOf(CElement& element) const {
    std::vector<intptr_t> ran;
    for (const HostStubCall& call : CallsSinceMark("Exec.RunEventCode")) {
      if (call.anArgs[0] == reinterpret_cast<intptr_t>(element.GetElementObject())) {
        ran.push_back(call.anArgs[2] - kEventWord);
      }
    }
    return ran;
  }
  static std::string ArrangementText(CDashboardKind& board) { return Utf8(board.Widgets().BuildArrangementText()); }

  CElementFacade* m_facade = nullptr;
  size_t m_nMark = 0;
};

TEST_F(DashboardWidgetPageRoad, EachWidgetShowsItsPageInAWidgetPageOwnedByTheDashboard) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->ArePagesCreated());
  ASSERT_EQ(board->Widgets().GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* page = dynamic_cast<CDashboardWidgetPage*>(board->Widgets()[i].GetPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsPlaceholder());
    EXPECT_EQ(page->GetTypeCode(), kTypeInternalPage);
    EXPECT_EQ(page->GetOwner(), board);
    EXPECT_NE(page->GetHostedPage(), nullptr);
    EXPECT_NE(page->FindInside(u"INNER_EDT"), nullptr);
    // Placed on its widget's inner rectangle.
    const RECT& inner = board->Widgets()[i].m_oPlacement.inner;
    EXPECT_EQ(page->GetX(), inner.left);
    EXPECT_EQ(page->GetWidth(), inner.right - inner.left);
  }
  EXPECT_EQ(board->GetChildCount(), 2);

  // The facade of item n is widget n's page.
  CXError error;
  CIfacePtr<CElementFacade> item(board->GetItemByIndex(2, &error));
  ASSERT_TRUE(item);
  EXPECT_EQ(&item->GetElement(), board->Widgets()[1].GetPage());
  EXPECT_EQ(board->GetItemByIndex(3, &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing);

  // Its dotted name is the dashboard's followed by the page name.
  auto& page = *static_cast<CDashboardWidgetPage*>(board->Widgets()[0].GetPage());
  COwnedString boardName, pageName;
  board->GetFullName(boardName);
  page.GetFullName(pageName);
  EXPECT_EQ(Utf8(pageName.Get()), Utf8(boardName.Get()) + ".PAGE_H");

  // Name, caption and visibility are the widget record's; place and size are not the
  // element's to set.
  EXPECT_EQ(ValueText(&page, 0), "PAGE_H");
  EXPECT_EQ(ValueText(&page, 3), "Ventes");
  page.SetPropertyByNumber(3, Text(u"Chiffres"), 0);
  EXPECT_EQ(Utf8(board->Widgets()[0].m_sCaption), "Chiffres");
  CValue value;
  page.GetPropertyByNumber(18, value);
  EXPECT_TRUE(value.GetAsBoolean(0));
  for (int32_t property : {5, 6, 41, 42, 96}) {
    SCOPED_TRACE(property);
    EXPECT_THROW(page.SetPropertyByNumber(property, Text(u"10"), 0), CXPropNomImplemente);
  }
  Close();
}

TEST_F(DashboardWidgetPageRoad, ARemovalTheEventRefusesChangesNothingAndOneItAcceptsTakesThePageAway) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  board->SetEditMode(kDashboardAllActions);
  CElementRef page(board->Widgets()[1].GetPage());
  ASSERT_TRUE(page);
  page->AddRef();
  const std::string before = ArrangementText(*board);
  const std::string key = Utf8(board->GetWidgetKey());

  // The event's code answers false: the widget and its page stay, nothing is stored.
  m_exec.SetAnswer("EventResult", 0);
  Mark();
  CXError error;
  EXPECT_EQ(Post(*board, kDashboardEventRemove, 1, error), 1);
  EXPECT_EQ(EventsOf(*board), std::vector<intptr_t>{kDashboardEventWidgetRemoving});
  // The host was told which widget the event is about.
  ASSERT_EQ(CallsSinceMark("Exec.SetCurrentWidget").size(), 1u);
  EXPECT_EQ(ArrangementText(*board), before);
  EXPECT_EQ(board->Widgets()[1].GetPage(), page.Get());
  EXPECT_EQ(page->GetOwner(), board);
  EXPECT_EQ(Kit().SettingLifetime(key.c_str()), -1);

  // Without that answer the widget goes: invisible, its page out of the dashboard.
  m_exec.SetAnswer("EventResult", INTPTR_MIN);
  EXPECT_EQ(Post(*board, kDashboardEventRemove, 1, error), 0);
  EXPECT_FALSE(board->Widgets()[1].IsVisible());
  EXPECT_EQ(board->Widgets()[1].GetPage(), nullptr);
  EXPECT_EQ(page->GetOwner(), nullptr);
  EXPECT_EQ(board->GetChildCount(), 1);
  CValue visible;
  page->GetPropertyByNumber(18, visible);
  EXPECT_FALSE(visible.GetAsBoolean(1));
  EXPECT_EQ(Kit().SettingLifetime(key.c_str()), kDashboardStoreLifetime);

  // Shown again: a new page, event 194 on the dashboard and 198 on the page.
  Mark();
  EXPECT_EQ(Post(*board, kDashboardEventShow, 1, error), 0);
  CElement* shown = board->Widgets()[1].GetPage();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, page.Get());
  EXPECT_TRUE(board->Widgets()[1].IsVisible());
  EXPECT_EQ(EventsOf(*board), std::vector<intptr_t>{kDashboardEventWidgetShown});
  const std::vector<intptr_t> pageEvents = EventsOf(*shown);
  ASSERT_FALSE(pageEvents.empty());
  EXPECT_EQ(pageEvents.back(), kDashboardEventWidgetRefresh);
  Close();
}

// A widget added with its page's size: hidden, placed nowhere, its spans those of the
// page's description (400 x 200 on cells of 160).
TEST_F(DashboardWidgetPageRoad, AWidgetAddedHiddenTakesItsPagesSize) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  CXError error;
  const std::vector<CValue> parameters{Text(u"p1")};
  EXPECT_EQ(board->AddWidgetSizedToPage(u"PAGE_H", parameters, u"Plus", &error), 2);
  EXPECT_EQ(ArrangementText(*board).substr(ArrangementText(*board).rfind('.') + 1), "PAGE_H,-1,-1,3,2,2,0");
  EXPECT_EQ(board->Widgets()[2].m_tabParameters.size(), 1u);
  EXPECT_EQ(board->Widgets()[2].GetPage(), nullptr);
  EXPECT_EQ(board->AddWidgetSizedToPage(u"", parameters, u"", &error), -1);
  Close();
}

// Refreshes asked by page name run event 198 on the pages that show it when the next
// answer is prepared, once.
TEST_F(DashboardWidgetPageRoad, RefreshesRunWhenTheNextAnswerIsPrepared) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  CElement* first = board->Widgets()[0].GetPage();
  CElement* second = board->Widgets()[1].GetPage();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(board->MarkForRefresh(1, nullptr));
  Mark();
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).PrepareOutputPasses(0, 0, 0), 1);
  EXPECT_EQ(EventsOf(*first), std::vector<intptr_t>{});
  EXPECT_EQ(EventsOf(*second), std::vector<intptr_t>{kDashboardEventWidgetRefresh});
  board->MarkForRefreshByName(u"page_h");
  Mark();
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).PrepareOutputPasses(0, 0, 0), 1);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).PrepareOutputPasses(0, 0, 0), 1);
  EXPECT_EQ(EventsOf(*first), std::vector<intptr_t>{kDashboardEventWidgetRefresh});
  EXPECT_EQ(EventsOf(*second), std::vector<intptr_t>{kDashboardEventWidgetRefresh});
  Close();
}

// Each widget page is named after its dashboard, its widget and the page it shows, and
// registered in the page under an alias of its own; the dashboard's state gives the
// browser that alias for each widget that shows a page.
TEST_F(DashboardWidgetPageRoad, TheStateGivesTheAliasOfEachWidgetsPage) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  std::vector<std::string> aliases;
  for (int32_t i = 0; i < 2; ++i) {
    CElement* page = board->Widgets()[i].GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Utf8(page->GetName()), "TDB_" + std::to_string(i) + "_PAGE_H");
    ASSERT_NE(page->GetAlias(), nullptr);
    aliases.emplace_back(page->GetAlias());
    EXPECT_FALSE(aliases.back().empty());
  }
  EXPECT_NE(aliases[0], aliases[1]);
  CHostQueryOfKind query(kQueryStateMembers);
  CQueryAnswer answer;
  ASSERT_EQ(board->QueryInfo(query, answer), 1);
  const std::string state = TextOf(answer.oResult);
  for (const std::string& alias : aliases) {
    EXPECT_NE(state.find(R"("m_sAlias":")" + alias + R"(")"), std::string::npos) << state;
  }
  // A widget taken away by its code shows no page, and no alias.
  board->Widgets()[1].GetPage()->SetPropertyByNumber(18, Text(u"0"), 0);
  ASSERT_EQ(board->QueryInfo(query, answer), 1);
  EXPECT_EQ(TextOf(answer.oResult).find(R"("m_sAlias":")" + aliases[1]), std::string::npos);
  Close();
}

TEST_F(DashboardWidgetPageRoad, ThePagesVisibilityIsTheWidgets) {
  CDashboardKind* board = Open();
  ASSERT_NE(board, nullptr);
  CElementRef page(board->Widgets()[0].GetPage());
  ASSERT_TRUE(page);
  page->AddRef();
  page->SetPropertyByNumber(18, Text(u"0"), 0);
  EXPECT_FALSE(board->Widgets()[0].IsVisible());
  EXPECT_NE(board->Widgets()[0].m_nFlags & kWidgetHiddenByCode, 0u);
  EXPECT_EQ(board->Widgets()[0].GetPage(), nullptr);
  EXPECT_EQ(board->CountVisibleWidgets(), 1);
  Close();
}

}  // namespace dashboard_widget_page_test
}  // namespace qz::test
