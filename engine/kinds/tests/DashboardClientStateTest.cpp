// What the browser keeps of a dashboard, as the host asks for it (kinds 14 and 15 of
// the dashboard's information queries): the grid, the edit mode with the features in
// effect (the project's, the page's and the dashboard's switches 38, 39 and 40) and
// the allowed actions, and the widgets' first and current arrangements, which the
// configuration reader reads back as they were. The events the features stand for
// are refused while they are off.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/FeatureSwitches.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorList.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_client_state_test {

CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

// A saved switch block of the two words (the project's settings entry 30).
std::string SwitchBlock(uint32_t low, uint32_t high) {
  std::string bytes;
  for (const uint32_t v : {15101u, 24u, 15101u, 16u, 2u, low, high}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char(v >> shift & 0xFF));
  }
  return bytes;
}

// The tiles of the two widgets as the fixture places them.
const char* const kTileA =
    R"({"m_sNomFI":"A","m_sLibelle":"Ventes","m_bVisible":true,"m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,)"
    R"("m_nHauteur":1},)"
    "\r\n";
const char* const kTileB =
    R"({"m_sNomFI":"B","m_sLibelle":"Stock","m_bVisible":true,"m_nLigne":0,"m_nColonne":1,"m_nLargeur":1,)"
    R"("m_nHauteur":1})"
    "\r\n";

// The host's information query of a kind.
class CInfoQuery final : public IHostQuery {
 public:
  explicit CInfoQuery(int32_t kind) : m_nKind(kind) {}
  int32_t GetKind() override { return m_nKind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_nKind;
};

std::string Members(CDashboardKind& board, int32_t kind) {
  CInfoQuery query(kind);
  CQueryAnswer answer;
  EXPECT_EQ(board.QueryInfo(query, answer), 1);
  return TextOf(answer.oResult);
}

class DashboardClientStateTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB");
    ASSERT_NE(m_board, nullptr);
    m_board->SetSize(500, 600);
    m_board->AddWidget(u"A", u"Ventes");
    m_board->AddWidget(u"B", u"Stock");
    m_board->PrepareWidgets(nullptr);
  }
  std::string State() { return Members(*m_board, kQueryStateMembers); }
  // The project's global switches, read from its settings when first needed.
  void SetProjectSwitches(uint32_t low, uint32_t high) {
    m_project.m_settings[kProjectSwitchesEntry] = SwitchBlock(low, high);
    Manager().SetCurrentProject(&m_project);
  }
  // The browser's event with the posted widget and arrangement, through the handler.
  int32_t Post(int32_t event, const std::string& posted, CXError& error) {
    CIfacePtr<CElementFacade> facade(m_board->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) return -1;
    (void)handler->ParsePostedValue(posted.c_str(), &error);
    const int32_t answer = error.IsCleared() ? handler->HandlePosted(event, nullptr, &error) : -2;
    handler->Release();
    return answer;
  }

  CDashboardKind* m_board = nullptr;
  CTestProject m_project{u"PROJ"};
};

TEST_F(DashboardClientStateTest, TheStaticMembersDescribeTheGridAndTheFirstArrangement) {
  const std::string tiles = std::string("[") + kTileA + kTileB + "]";
  const std::string defaults =
      R"("m_bConfigPersistante":true,"m_bAutoCompacte":false,"m_eMiseEnPage":0,"m_nMargeX":10,"m_nMargeY":10,)"
      R"("m_nNbColonnes":3,)";
  const std::string cells = R"("m_nTaille1CaseX":150,"m_nTaille1CaseY":150,)";
  struct Case {
    const char* name;
    std::function<void(CDashboardKind&)> set;
    std::string members;
  } cases[] = {
      {"as made", [](CDashboardKind&) {},
       "{" + defaults + cells + R"("m_eBoutonMenuPosition":0,"m_tabConfigInitiale":)" + tiles + "}"},
      {"grid set",
       [](CDashboardKind& b) {
         b.SetPropertyByNumber(kPropCompact, Int(1), 0);
         b.m_bPersistent = 0;
         b.m_nLayoutMode = 2;
         b.SetPropertyByNumber(104, Int(4), 0);
         b.SetPropertyByNumber(105, Int(6), 0);
         b.SetPropertyByNumber(kPropColumns, Int(5), 0);
         b.SetPropertyByNumber(101, Int(120), 0);
         b.SetPropertyByNumber(102, Int(90), 0);
       },
       R"({"m_bConfigPersistante":false,"m_bAutoCompacte":true,"m_eMiseEnPage":2,"m_nMargeX":4,"m_nMargeY":6,)"
       R"("m_nNbColonnes":5,"m_nTaille1CaseX":120,"m_nTaille1CaseY":90,"m_eBoutonMenuPosition":0,)"
       R"("m_tabConfigInitiale":)" +
           tiles + "}"},
      {"columns per layout",
       [](CDashboardKind& b) {
         const CValue columns[] = {Int(2), Int(4)};
         b.KeyedValues().AddRow(-1, 2, nullptr);
         b.KeyedValues().AddRow(kPropColumns, 2, columns);
       },
       "{" + defaults + R"("m_tabNbColonnes":[2,4],)" + cells +
           R"("m_eBoutonMenuPosition":0,"m_tabConfigInitiale":)" + tiles + "}"},
      // The menu button's alias only with a position and a child of that alias.
      {"menu button",
       [](CDashboardKind& b) {
         AddKind<CControl>(&b, kTypeButton, "BTN_Menu");
         b.m_sMenuButtonAlias = u"BTN_Menu";
         b.m_nHostWord = 2;
       },
       "{" + defaults + cells + R"("m_eBoutonMenuPosition":2,"m_sBoutonMenuAlias":"BTN_Menu",)" +
           R"("m_tabConfigInitiale":)" + tiles + "}"},
      {"menu button without position",
       [](CDashboardKind& b) {
         AddKind<CControl>(&b, kTypeButton, "BTN_Menu");
         b.m_sMenuButtonAlias = u"BTN_Menu";
       },
       "{" + defaults + cells + R"("m_eBoutonMenuPosition":0,"m_tabConfigInitiale":)" + tiles + "}"},
      {"menu button missing",
       [](CDashboardKind& b) {
         b.m_sMenuButtonAlias = u"BTN_Absent";
         b.m_nHostWord = 1;
       },
       "{" + defaults + cells + R"("m_eBoutonMenuPosition":1,"m_tabConfigInitiale":)" + tiles + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB_X");
    ASSERT_NE(board, nullptr);
    board->SetSize(500, 600);
    board->AddWidget(u"A", u"Ventes");
    board->AddWidget(u"B", u"Stock");
    board->PrepareWidgets(nullptr);
    c.set(*board);
    EXPECT_EQ(Members(*board, kQueryStaticMembers), c.members);
    m_page->RemoveChild(board);
  }
}

// The first arrangement is the one the widgets had when they were first prepared; the
// current one follows the widgets.
TEST_F(DashboardClientStateTest, TheStateMembersCarryTheEditModeAndTheCurrentArrangement) {
  const std::string features = R"("m_bQOMEdition":true,"m_bQOMAjouteSupprime":true,"m_bQOMRestaureConfigInitiale":true,)";
  const std::string noActions =
      R"("m_bRedimensionne":false,"m_bDeplace":false,"m_bAjoute":false,"m_bSupprime":false,)";
  struct Case {
    const char* name;
    std::function<void(CDashboardKind&)> set;
    std::string members;
  } cases[] = {
      // Out of edit mode the allowed actions are those of a new dashboard.
      {"as made", [](CDashboardKind&) {},
       R"({"m_bEnModeEdition":false,)" + features +
           R"("m_bRedimensionne":true,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":true,)" +
           R"("m_tabConfigCourante":[)" + kTileA + kTileB + "]}"},
      {"editing, moving and adding",
       [](CDashboardKind& b) { b.SetEditMode(kDashboardMove | kDashboardAdd); },
       R"({"m_bEnModeEdition":true,)" + features +
           R"("m_bRedimensionne":false,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":false,)" +
           R"("m_tabConfigCourante":[)" + kTileA + kTileB + "]}"},
      {"edit mode left",
       [](CDashboardKind& b) {
         b.SetEditMode(kDashboardAllActions);
         b.LeaveEditMode();
       },
       R"({"m_bEnModeEdition":false,)" + features + noActions + R"("m_tabConfigCourante":[)" + kTileA + kTileB + "]}"},
      // Editing switched off on the dashboard, adding and removing on its page.
      {"features off",
       [](CDashboardKind& b) {
         b.SetStateBits(~(uint64_t{1} << kDashboardSwitchEdit));
         b.GetPage()->GetPageElement()->AsVisual()->SetStateBits(~(uint64_t{1} << kDashboardSwitchAddRemove));
         b.LeaveEditMode();
       },
       R"({"m_bEnModeEdition":false,"m_bQOMEdition":false,"m_bQOMAjouteSupprime":false,)"
       R"("m_bQOMRestaureConfigInitiale":true,)" +
           std::string(R"("m_bRedimensionne":true,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":true,)") +
           R"("m_tabConfigCourante":[)" + kTileA + kTileB + "]}"},
      // Per-layout rows: the row and the column are kept from 1 and written from 0.
      {"per-layout rows",
       [](CDashboardKind& b) {
         CDashboardWidget& widget = b.Widgets()[1];
         widget.m_oPlacement.nRow = widget.m_oPlacement.nColumn = 2;
         EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowVisible, {Int(1), Int(0)}));
         EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowRow, {Int(1), Int(3)}));
         EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowColumnSpan, {Int(2), Int(1)}));
       },
       R"({"m_bEnModeEdition":false,)" + features +
           R"("m_bRedimensionne":true,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":true,)" +
           R"("m_tabConfigCourante":[)" + kTileA +
           R"({"m_sNomFI":"B","m_sLibelle":"Stock","m_bVisible":true,"m_tabVisible":[true,false],)"
           R"("m_tabLigne":[0,2],"m_tabLargeur":[2,1],"m_nLigne":2,"m_nColonne":2,"m_nLargeur":1,"m_nHauteur":1})"
           "\r\n]}"},
      // Texts from data stay inside their strings.
      {"caption escaped",
       [](CDashboardKind& b) { b.Widgets()[0].m_sCaption = u"a\"b\\c</script>"; },
       R"({"m_bEnModeEdition":false,)" + features +
           R"("m_bRedimensionne":true,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":true,)" +
           R"("m_tabConfigCourante":[{"m_sNomFI":"A","m_sLibelle":"a\"b\\c\u003C/script\u003E","m_bVisible":true,)" +
           R"("m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,"m_nHauteur":1},)" + "\r\n" + kTileB + "]}"},
      {"no widgets", [](CDashboardKind& b) { b.RemoveAllWidgets(); },
       R"({"m_bEnModeEdition":false,)" + features +
           R"("m_bRedimensionne":true,"m_bDeplace":true,"m_bAjoute":true,"m_bSupprime":true,"m_tabConfigCourante":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB_X");
    ASSERT_NE(board, nullptr);
    board->SetSize(500, 600);
    board->AddWidget(u"A", u"Ventes");
    board->AddWidget(u"B", u"Stock");
    board->PrepareWidgets(nullptr);
    c.set(*board);
    EXPECT_EQ(Members(*board, kQueryStateMembers), c.members);
    m_page->RemoveChild(board);
    m_page->AsVisual()->SetStateBits(~uint64_t{0});
  }
}

// The project's global switches count too: off there, a feature is off everywhere.
TEST_F(DashboardClientStateTest, TheProjectsSwitchesTurnFeaturesOff) {
  SetProjectSwitches(0xFFFFFFFFu, ~(1u << (kDashboardSwitchRestore - 32)));
  const std::string state = State();
  EXPECT_NE(state.find(R"("m_bQOMEdition":true,"m_bQOMAjouteSupprime":true,"m_bQOMRestaureConfigInitiale":false,)"),
            std::string::npos)
      << state;
  EXPECT_EQ(m_project.m_anSettingsReads, std::vector<int32_t>{kProjectSwitchesEntry});
}

// What the dashboard writes as its current arrangement, the browser posts back: read by
// the configuration reader, it gives the same widgets.
TEST_F(DashboardClientStateTest, TheConfigurationReaderReadsBackTheWrittenArrangement) {
  CDashboardWidget& widget = m_board->Widgets()[1];
  EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowVisible, {Int(1), Int(0), Int(1)}));
  EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowRow, {Int(1), Int(3), Int(2)}));
  EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowColumn, {Int(2), Int(1), Int(1)}));
  EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowColumnSpan, {Int(2), Int(1), Int(1)}));
  EXPECT_TRUE(widget.AddPerStateRow(kWidgetRowRowSpan, {Int(1), Int(1), Int(3)}));
  m_board->Widgets()[0].m_bVisible = 0;
  const std::string state = State();
  const std::string member = R"("m_tabConfigCourante":)";
  const size_t at = state.find(member);
  ASSERT_NE(at, std::string::npos);
  const std::string document = state.substr(at + member.size(), state.size() - at - member.size() - 1);
  CDashboardWidgetArray read;
  CXError error;
  ASSERT_TRUE(ReadArrangementDocument(BrowserServicesOf(*m_board), document.c_str(), read, &error))
      << error.GetId() << " " << document;
  EXPECT_EQ(platform::Utf16ToUtf8(read.BuildArrangementText().c_str()),
            platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()));
  EXPECT_EQ(platform::Utf16ToUtf8(read.BuildArrangementText().c_str()),
            "A,0,0,1,1,0,0.B,1|2|1|1,0|1|3|2,1|2|1|1,1|1|1|3,0,1|1|0|1");
  EXPECT_EQ(read[1].m_sCaption, u"Stock");
}

// Each event needs its feature: 17 and 18 adding and removing (40), 19 and 20 editing
// (38), 21 restoring (39). A feature switched off refuses its events with 310165 and
// leaves the widgets as they are.
TEST_F(DashboardClientStateTest, AnEventWhoseFeatureIsOffIsRefused) {
  m_board->SetEditMode(kDashboardAllActions);
  const std::string before = platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str());
  const std::string moveB =
      R"(1,1,[{"m_sNomFI":"A","m_bVisible":1,"m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,"m_nHauteur":1},)"
      R"({"m_sNomFI":"B","m_bVisible":1,"m_nLigne":1,"m_nColonne":2,"m_nLargeur":1,"m_nHauteur":1}])";
  const struct {
    int32_t event;
    int32_t feature;
    std::string posted;
  } cases[] = {
      {kDashboardEventShow, kDashboardSwitchAddRemove, "1,1"},
      {kDashboardEventRemove, kDashboardSwitchAddRemove, "1,1"},
      {kDashboardEventMoved, kDashboardSwitchEdit, moveB},
      {kDashboardEventResized, kDashboardSwitchEdit, moveB},
      {kDashboardEventRestore, kDashboardSwitchRestore, "-1,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(DashboardEventSwitch(c.event), c.feature);
    m_board->SetStateBits(~(uint64_t{1} << c.feature));
    CXError error;
    EXPECT_EQ(Post(c.event, c.posted, error), kEventRefused);
    EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
    EXPECT_EQ(platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()), before);
  }
  // With every feature on, the move goes through.
  m_board->SetStateBits(~uint64_t{0});
  CXError error;
  EXPECT_EQ(Post(kDashboardEventMoved, moveB, error), kEventGoOn) << error.GetId();
  EXPECT_EQ(platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()), "A,0,0,1,1,0,1.B,2,1,1,1,0,1");
}

// A widget sized wider than the columns left of its cell keeps its spans (its
// rectangles stop at the last column), and the module sends them so. The browser posts
// that arrangement back with another widget moved, and it is taken; one whose widgets
// truly overlap, or whose cell lies beyond the last column, is still refused (310193).
TEST_F(DashboardClientStateTest, TheArrangementTheModuleSentComesBackWithAMove) {
  m_board->SetEditMode(kDashboardAllActions);
  CXError sized;
  ASSERT_TRUE(m_board->SetWidgetSizePixels(1, 500, 100, 0, &sized));  // B: 4 columns from column 1 of 3
  const std::string sent = platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str());
  ASSERT_EQ(sent, "A,0,0,1,1,0,1.B,1,0,4,1,0,1");
  const std::string state = State();
  const std::string member = R"("m_tabConfigCourante":)";
  const size_t at = state.find(member);
  ASSERT_NE(at, std::string::npos);
  const std::string document = state.substr(at + member.size(), state.size() - at - member.size() - 1);
  const std::string cellOfA = R"("m_nLigne":0,"m_nColonne":0)";
  ASSERT_NE(document.find(cellOfA), std::string::npos) << document;
  const struct {
    const char* what;
    const char* cell;  // A's, posted
    int32_t error;
    const char* text;
  } cases[] = {
      {"onto B's second column", R"("m_nLigne":0,"m_nColonne":2)", errors::kErrBadDashboardLayout, sent.c_str()},
      {"beyond the last column", R"("m_nLigne":1,"m_nColonne":3)", errors::kErrBadDashboardLayout, sent.c_str()},
      {"a row down", R"("m_nLigne":1,"m_nColonne":0)", 0, "A,0,1,1,1,0,1.B,1,0,4,1,0,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string posted = document;
    posted.replace(posted.find(cellOfA), cellOfA.size(), c.cell);
    CXError error;
    const int32_t answer = Post(kDashboardEventMoved, "0,1," + posted, error);
    EXPECT_EQ(error.GetId(), c.error) << platform::Utf16ToUtf8(error.GetMessage());
    EXPECT_EQ(answer == kEventGoOn, c.error == 0);
    EXPECT_EQ(platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()), c.text);
  }
}

// The host's value query (kind 0) runs the dashboard's events 3, 4 and 5 in that order.
TEST_F(DashboardClientStateTest, TheValueQueryRunsTheDashboardsEvents) {
  const size_t before = testing::StandInHost().CallsNamed("Exec.RunEventCode").size();
  CInfoQuery query(kQueryDisplayedValue);
  CQueryAnswer answer;
  EXPECT_EQ(m_board->QueryInfo(query, answer), 1);
  const std::vector<HostStubCall> calls = testing::StandInHost().CallsNamed("Exec.RunEventCode");
  std::vector<intptr_t> ran;
  for (size_t i = before; i < calls.size(); ++i) {
    if (calls[i].anArgs[1] == intptr_t(m_board->GetUniqueId())) ran.push_back(calls[i].anArgs[2] & 0xFFFF);
  }
  EXPECT_EQ(ran, (std::vector<intptr_t>{3, 4, 5}));
}

}  // namespace dashboard_client_state_test
}  // namespace qz::test
