// Dashboards on the production road: made by their catalogue row on a page attached to
// the stand-in host, the arrangement the browser posts with events 19 and 20 read by
// the dashboard's handler through the host's JSON service, applied only in edit mode
// and within the allowed actions, and the user's arrangement kept in the host's
// setting store under the dashboard's key and found again by the next visit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/testing/AllocationSweep.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "platform/TextCodec.h"
#include "standins/host/HostJsonContentStub.h"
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

// The widget (from −1, none, to the last) and the change flag (0 or 1) are read whole:
// a field that is not exactly one of them refuses the post with 310192 (the field's
// number from 1), and nothing moves or changes.
TEST_F(DashboardKindTest, ALooseWidgetOrFlagRefusesThePost) {
  m_board->PrepareWidgets(nullptr);
  m_board->SetEditMode(kDashboardAllActions);
  std::vector<std::string> widgets(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  widgets.insert(widgets.end(), {"2", "-2", "", "x"});
  for (const std::string& widget : widgets) {
    for (const bool asFlag : {false, true}) {
      if (widget == "-1" && !asFlag) continue;  // the widget's "none"
      const std::string posted = (asFlag ? "1," + widget : widget + ",1") + "," + kMovedB;
      SCOPED_TRACE(posted);
      CXError error;
      EXPECT_EQ(Post(*m_board, kDashboardEventMoved, posted, error), -2);
      EXPECT_EQ(error.GetId(), errors::kErrBadLayoutField);
      EXPECT_NE(platform::Utf16ToUtf8(error.GetMessage()).find(asFlag ? " 2 " : " 1 "), std::string::npos)
          << platform::Utf16ToUtf8(error.GetMessage());
      EXPECT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
    }
  }
  CXError error;
  EXPECT_EQ(Post(*m_board, kDashboardEventMoved, std::string("1,1,") + kMovedB, error), 0);
  EXPECT_EQ(Text(*m_board), "A,0,0,1,1,0,1.B,2,2|1|3,1,1,0,1");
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

namespace qz::test {

// The arrangement a browser posts to a dashboard, read by the dashboard's handler
// through the host's JSON service and applied with event 19, with each allocation of
// the road failing in turn (the module's and the host's): nothing escapes to the host,
// no parsed value of the host is left behind, and the widgets are either as they were
// or as posted, never a mix.
namespace dashboard_posted_sweep {

using dashboard_kind_test::Kit;

int SweptHostAllocation(uint32_t /*bytes*/) { return AllocationSweep::ShouldFail() ? kAllocOutOfMemory : 0; }

// The check's own text (made and freed within a run, under AllocationSweep::Spare).
std::string Text(CDashboardControl& board) {
  return platform::Utf16ToUtf8(board.Widgets().BuildArrangementText().c_str());
}

// Widget B one row lower and a per-layout row of its lines.
const char* const kPosted =
    R"(1,1,[{"m_sNomFI":"A","m_sLibelle":"Ventes","m_bVisible":true,"m_nLigne":0,"m_nColonne":0,"m_nLargeur":1,"m_nHauteur":1},)"
    R"({"m_sNomFI":"B","m_sLibelle":"Stock","m_bVisible":1,"m_sAlias":"PAGE_B","m_tabLigne":[0,2],)"
    R"("m_nLigne":1,"m_nColonne":1,"m_nLargeur":1,"m_nHauteur":1}])";

class DashboardPostedSweepTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    ASSERT_TRUE(m_json.IsLoaded());
    Kit().Reset();
  }
  void TearDown() override {
    testing::StandInHost().SetAllocationProbe(nullptr);
    Kit().Reset();
    AjaxFixture::TearDown();
  }
  standin::HostJsonClient m_json{testing::StandInHost().Handle()};
};

TEST_F(DashboardPostedSweepTest, APostedArrangementIsAppliedWholeOrNotAtAll) {
  CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB");
  ASSERT_NE(board, nullptr);
  board->SetSize(500, 600);
  board->AddWidget(u"A", u"Ventes");
  board->AddWidget(u"B", u"Stock");
  board->PrepareWidgets(nullptr);
  board->SetEditMode(kDashboardMove);
  const std::string before = Text(*board);
  ASSERT_EQ(before, "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  const std::string moved = "A,0,0,1,1,0,1.B,1,1|1|3,1,1,0,1";
  {
    // One post outside the sweep: the facade and the handler's helper are made once
    // and kept by the dashboard, and what the host makes once for the process (its
    // conversion settings, on the first number read) is made here, not counted as a
    // block a swept run left behind.
    CIfacePtr<CElementFacade> facade(board->GetFacade());
    auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
    ASSERT_NE(handler, nullptr);
    CXError error;
    (void)handler->ParsePostedValue(kPosted, &error);
    EXPECT_EQ(handler->HandlePosted(kDashboardEventMoved, nullptr, &error), 0);
    EXPECT_TRUE(error.IsCleared());
    handler->Release();
    EXPECT_EQ(Text(*board), moved);
    EXPECT_TRUE(board->SetArrangementText(platform::Utf8ToUtf16(before), nullptr));
    Kit().Reset();
    ASSERT_EQ(Text(*board), before);
  }
  const int32_t jsonObjects = m_json.LiveObjects();
  testing::StandInHost().SetAllocationProbe(&SweptHostAllocation);
  int64_t applied = 0;
  const int64_t runs = RunAllocationSweep([&](int64_t n) {
    std::optional<AllocationSweep::Spare> spare(std::in_place);
    CIfacePtr<CElementFacade> facade(board->GetFacade());
    auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
    ASSERT_NE(handler, nullptr);
    spare.reset();
    CXError error;
    int32_t answer = -1;
    try {
      (void)handler->ParsePostedValue(kPosted, &error);
      if (error.IsCleared()) answer = handler->HandlePosted(kDashboardEventMoved, nullptr, &error);
    } catch (...) {
      const AllocationSweep::Spare reporting;
      ADD_FAILURE() << "an exception reached the host when allocation " << n << " failed";
    }
    const AllocationSweep::Spare checking;
    const std::string after = Text(*board);
    if (after == moved) {
      ++applied;
    } else {
      EXPECT_EQ(after, before) << "allocation " << n;
      EXPECT_NE(answer, 0) << "allocation " << n;
      EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory) << "allocation " << n;
    }
    handler->Release();
    facade.Reset();
    // The widgets as they were, and no arrangement stored by an applied run.
    EXPECT_TRUE(board->SetArrangementText(platform::Utf8ToUtf16(before), nullptr));
    Kit().Reset();
    EXPECT_EQ(m_json.LiveObjects(), jsonObjects) << "allocation " << n;
  });
  EXPECT_GT(runs, 10);
  EXPECT_GE(applied, 1);
}

}  // namespace dashboard_posted_sweep
}  // namespace qz::test
