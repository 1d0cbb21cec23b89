// The dashboard's facade as the host calls it: the cells and hit tests of the grid, the
// widget items that change one widget, widgets added and removed, and the settings
// behind it. Null pointers and bad indexes answer the failure value.
#include <gtest/gtest.h>

#include <string>

#include "controls/rich/dashboard/DashboardFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_facade_test {

class DashboardFacadeTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB");
    ASSERT_NE(m_board, nullptr);
    m_board->SetSize(500, 600);
    m_board->AddWidget(u"A", u"Ventes");
    m_board->AddWidget(u"B", u"Stock");
    m_facade.Reset(m_board->GetFacade());
    m_dash = dynamic_cast<CDashboardFacade*>(m_facade.Get());
    ASSERT_NE(m_dash, nullptr);
  }
  std::string Text() const { return platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()); }

  CDashboardKind* m_board = nullptr;
  CIfacePtr<CElementFacade> m_facade;
  CDashboardFacade* m_dash = nullptr;
};

// The default grid: 3 columns of 160 x 160 centred in 500 pixels (left offset 10); A's
// inner rectangle is (15, 5, 165, 155).
TEST_F(DashboardFacadeTest, CellsAndHitTestsOfTheGrid) {
  RECT cell{};
  EXPECT_EQ(m_dash->GetCellRect(4, &cell), 1);
  EXPECT_EQ(cell.left, 175);
  EXPECT_EQ(cell.top, 165);
  EXPECT_EQ(cell.right, 325);
  const struct {
    int32_t x, y;
    int32_t answer, column, row, zone;
  } cases[] = {
      {100, 100, 1, 0, 0, 1},    // inside A
      {15, 80, 1, 0, 0, 10},     // A's left edge
      {164, 80, 1, 0, 0, 11},    // A's right edge
      {100, 5, 1, 0, 0, 12},     // A's top edge
      {100, 154, 1, 0, 0, 15},   // A's bottom edge
      {165, 155, 1, 0, 0, 17},   // A's bottom-right corner
      {169, 80, 1, 0, 0, -1},    // the spacing beside A: A's cell, on none of A's zones
      {400, 500, 0, -1, -1, -2},  // a cell no widget covers
      {5, 100, 0, -1, -1, -2},   // left of the grid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    int32_t column = 9, row = 9, zone = 9;
    EXPECT_EQ(m_dash->HitTestZone(c.x, c.y, &column, &row, &zone), c.answer);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(m_dash->HitTest(c.x, c.y, &column, &row), c.answer);
  }
  int32_t column = 0, row = 0;
  EXPECT_EQ(m_dash->HitTestZone(100, 100, &column, &row, nullptr), 0);
  EXPECT_EQ(m_dash->FindFreePosition(2, 1, &column, &row), 1);
  EXPECT_EQ(column, 0);  // the first place two cells wide is below A and B
  EXPECT_EQ(row, 1);
  int32_t width = 0, height = 0;
  m_dash->GetUsedSize(&width, &height);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 160);
}

TEST_F(DashboardFacadeTest, ItemsChangeOneWidgetAndWidgetsComeAndGo) {
  EXPECT_EQ(m_dash->GetWidgetItem(2), nullptr);
  CDashboardWidgetItem* item = m_dash->GetWidgetItem(1);
  ASSERT_NE(item, nullptr);
  CValue two;
  two.SetInt(2);
  CValue one;
  one.SetInt(1);
  CValue caption;
  ASSERT_EQ(caption.SetText(u"Chiffres"), kValueDone);
  EXPECT_EQ(item->SetPropertyValue(6, &two), 1);  // two cells wide
  EXPECT_EQ(item->SetPropertyValue(3, &caption), 1);
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,0,2,1,0,1");
  EXPECT_EQ(platform::Utf16ToUtf8(m_board->Widgets()[1].m_sCaption.c_str()), "Chiffres");
  EXPECT_EQ(item->SetPropertyValue(42, &two), 1);  // row 2 from 1
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,1,2,1,0,1");
  EXPECT_EQ(item->SetPropertyValue(77, &one), 0);
  EXPECT_EQ(item->SetPropertyValue(3, nullptr), 0);
  item->Release();

  // An empty widget goes to the first free cell; widgets move in the list and go.
  EXPECT_EQ(m_dash->AddEmptyWidget(), 2);
  EXPECT_EQ(m_dash->GetWidgetCount(), 3);
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,1,2,1,0,1.,1,0,1,1,0,1");
  m_dash->MoveWidgetInList(2, 0);
  m_dash->MoveWidgetInList(0, 7);
  EXPECT_EQ(Text(), ",1,0,1,1,0,1.A,0,0,1,1,0,1.B,1,1,2,1,0,1");
  m_dash->RemoveWidget(0);
  m_dash->RemoveWidget(5);
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,1,2,1,0,1");
  EXPECT_EQ(m_dash->AddWidget(nullptr), -1);
}

TEST_F(DashboardFacadeTest, SettingsBehindTheFacade) {
  m_dash->EnterEditMode(5);
  EXPECT_TRUE(m_board->IsEditMode());
  EXPECT_EQ(m_board->GetAllowedActions(), 5u);
  m_dash->LeaveEditMode();
  EXPECT_FALSE(m_board->IsEditMode());
  EXPECT_EQ(m_board->GetAllowedActions(), 0u);
  m_dash->SetPersistent(0);
  EXPECT_EQ(m_dash->GetPersistent(), 0);
  m_dash->SetLayoutMode(2);
  m_dash->SetLayoutMode(7);
  EXPECT_EQ(m_dash->GetLayoutMode(), 2);
  m_dash->SetHostWord(42);
  EXPECT_EQ(m_dash->GetHostWord(), 42);
  m_dash->SetMenuButtonAlias(u"BTN_MENU");
  EXPECT_EQ(platform::Utf16ToUtf8(m_dash->GetMenuButtonAlias()), "BTN_MENU");
  m_dash->SetMenuButtonAlias(nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(m_dash->GetMenuButtonAlias()), "");
  m_dash->SetPlaneOption1(1);
  EXPECT_EQ(m_dash->GetPlaneOption1(), 1);
  EXPECT_EQ(m_dash->GetPlaneOption0(), 0);
  m_dash->SetPlaneOption1(0);
  EXPECT_EQ(m_dash->GetPlaneOption1(), 0);
}

}  // namespace dashboard_facade_test
}  // namespace qz::test
