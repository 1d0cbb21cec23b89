// Dashboards on the production road: made by their catalogue row on a page attached to
// the stand-in host, the arrangement the browser posts with events 19 and 20 read by
// the dashboard's handler through the host's JSON service, applied only in edit mode
// and within the allowed actions, and the user's arrangement kept in the host's
// setting store under the dashboard's key and found again by the next visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorList.h"
#include "platform/TextCodec.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace dashboard_kind_test {

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

std::string Text(const CDashboardControl& board) {
  return platform::Utf16ToUtf8(const_cast<CDashboardControl&>(board).Widgets().BuildArrangementText().c_str());
}

// Two widgets side by side, B one cell wide at column 1.
const char* const kMovedB =
    R"([{"m_sNomFI":"A","m_sLibelle":"Ventes","m_bVisible":true,"m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,"m_nHauteur":1},)"
    R"({"m_sNomFI":"B","m_sLibelle":"Stock","m_bVisible":1,"m_sAlias":"PAGE_B","m_tabLigne":[0,2],)"
    R"("m_nLigne":2,"m_nColonne":2,"m_nLargeur":1,"m_nHauteur":1}])";

class DashboardKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
    m_board = MakeBoard("TDB");
    ASSERT_NE(m_board, nullptr);
  }
  void TearDown() override {
    Kit().Reset();
    AjaxFixture::TearDown();
  }
  CDashboardKind* MakeBoard(const char* alias) {
    CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, alias);
    if (!board) return nullptr;
    board->SetSize(500, 600);
    board->AddWidget(u"A", u"Ventes");
    board->AddWidget(u"B", u"Stock");
    return board;
  }
  // The host's road: the posted text handed to the dashboard's handler, then the event.
  int32_t Post(CDashboardKind& board, int32_t event, const std::string& posted, CXError& error) {
    CIfacePtr<CElementFacade> facade(board.GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    if (!handler) return -1;
    const char* left = handler->ParsePostedValue(posted.c_str(), &error);
    EXPECT_TRUE(posted.empty() ? left == posted.c_str() : left == nullptr);
    const int32_t answer = error.IsCleared() ? handler->HandlePosted(event, nullptr, &error) : -2;
    handler->Release();
    return answer;
  }

  CDashboardKind* m_board = nullptr;
};

TEST_F(DashboardKindTest, APostedArrangementMovesAWidgetOnlyWhenTheUserMayMoveIt) {
  m_board->PrepareWidgets(nullptr);
  ASSERT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  struct Case {
    bool edit;
    uint32_t allowed;
    int32_t answer;
  } cases[] = {
      {false, kDashboardAllActions, 1},
      {true, kDashboardAllActions & ~kDashboardMove, 1},
      {true, kDashboardMove, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    if (c.edit) m_board->SetEditMode(c.allowed);
    CXError error;
    EXPECT_EQ(Post(*m_board, kDashboardEventMoved, std::string("1,1,") + kMovedB, error), c.answer);
    if (c.answer) {
      EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
      EXPECT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
    }
  }
  EXPECT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,2,2|1|3,1,1,0,1");
  const CDashboardPlacement& b = m_board->Widgets()[1].m_oPlacement;
  EXPECT_EQ(b.outer.left, 330);  // the rectangles follow the posted cell
  EXPECT_EQ(b.outer.top, 320);
}

// The posted document gets the text's ranges: a number out of range is refused with
// the reader's error and changes nothing; so are documents of another shape.
TEST_F(DashboardKindTest, APostedArrangementOutOfRangeIsRefusedWithTheReadersError) {
  m_board->PrepareWidgets(nullptr);
  m_board->SetEditMode(kDashboardAllActions);
  const std::string prefix =
      R"([{"m_sNomFI":"A","m_bVisible":1,"m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,"m_nHauteur":1},{"m_sNomFI":"B",)";
  struct Case {
    const char* widget;
    int32_t error;
  } cases[] = {
      {R"("m_nLigne":2147483647,"m_nColonne":2,"m_nLargeur":1,"m_nHauteur":1}])", errors::kErrBadLayoutField},
      {R"("m_nLigne":0,"m_nColonne":1001,"m_nLargeur":1,"m_nHauteur":1}])", errors::kErrBadLayoutField},
      {R"("m_nLigne":0,"m_nColonne":1,"m_nLargeur":100000,"m_nHauteur":1}])", errors::kErrBadLayoutField},
      {R"("m_nLigne":0,"m_nColonne":1,"m_nLargeur":1,"m_nHauteur":-5}])", errors::kErrBadLayoutField},
      {R"("m_nLigne":0,"m_nColonne":1,"m_nLargeur":1,"m_nHauteur":1,"m_bVisible":7}])", errors::kErrBadLayoutField},
      {R"("m_tabColonne":[1,2147483647],"m_nLigne":0,"m_nColonne":1,"m_nLargeur":1,"m_nHauteur":1}])",
       errors::kErrBadLayoutField},
      {R"("m_nLigne":"0","m_nColonne":1,"m_nLargeur":1,"m_nHauteur":1}])", errors::kErrInvalidValue},
      {R"("m_nPiege":0}])", errors::kErrInvalidValue},
      {R"("m_nLigne":0)", errors::kErrInvalidValue},  // not JSON
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    CXError error;
    Post(*m_board, kDashboardEventResized, "1,1," + prefix + c.widget, error);
    EXPECT_EQ(error.GetId(), c.error) << platform::Utf16ToUtf8(error.GetMessage());
    EXPECT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  }
}

TEST_F(DashboardKindTest, TheArrangementSurvivesASaveAndReloadUnderItsKey) {
  const std::vector<uint8_t> designed = SavedControl(*m_board);
  m_board->PrepareWidgets(nullptr);
  m_board->SetEditMode(kDashboardMove);
  CXError error;
  ASSERT_EQ(Post(*m_board, kDashboardEventMoved, std::string("1,1,") + kMovedB, error), 0);
  const std::string key = platform::Utf16ToUtf8(m_board->GetWidgetKey().c_str());
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(Kit().SettingLifetime(key.c_str()), kDashboardStoreLifetime);

  // The next visit: the dashboard as designed, loaded from its saved state.
  CDashboardKind* next = MakeBoard("TDB2");
  ASSERT_EQ(LoadControl(*next, designed), 0);
  EXPECT_EQ(platform::Utf16ToUtf8(next->GetWidgetKey().c_str()), key);
  EXPECT_EQ(Text(*next), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  next->PrepareWidgets(nullptr);
  EXPECT_EQ(Text(*next), "A,0,0,1,1,0,1.B,2,2|1|3,1,1,0,1");
  // Its initial arrangement is the designed one; restoring it forgets the stored one.
  next->SetEditMode(kDashboardAllActions);
  EXPECT_EQ(Post(*next, kDashboardEventRestore, "", error), 0);
  EXPECT_EQ(Text(*next), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  EXPECT_EQ(Kit().SettingLifetime(key.c_str()), -1);

  // A stored arrangement that names other pages is not taken.
  m_board->StoreArrangement();
  next->Widgets()[1].m_sPageName = u"C";
  CDashboardKind* other = MakeBoard("TDB3");
  ASSERT_EQ(LoadControl(*other, SavedControl(*next)), 0);
  other->PrepareWidgets(nullptr);
  EXPECT_EQ(Text(*other), "A,0,0,1,1,0,1.C,1,0,1,1,0,1");
}

}  // namespace dashboard_kind_test
}  // namespace qz::test
