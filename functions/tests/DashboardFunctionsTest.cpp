// The dashboard functions called through their entry stubs on a dashboard of a page:
// each form checks its dashboard, places, sizes, counts and removes widgets, and the
// forms without a dashboard act on the widget whose page's code runs (the host's
// current code element), or report that no dashboard shows it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/dashboard/DashboardWidgetPage.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/DashboardKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/DashboardFunctions.h"
#include "functions/table/Catalogue.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_functions_test {

class DashboardFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB");
    ASSERT_NE(m_board, nullptr);
    m_board->SetSize(500, 600);
    m_board->AddWidget(u"A", u"Ventes");
    m_board->AddWidget(u"B", u"Stock");
  }
  void TearDown() override {
    m_vm.SetCodeOwner(nullptr);
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  HostStubVmAnswer Run(uint32_t number, uint32_t form, const CArgs& args) {
    return Call(number, form, args.Storages());
  }
  std::string Text() const { return platform::Utf16ToUtf8(m_board->Widgets().BuildArrangementText().c_str()); }
  // Widget n's page, a placeholder owned by the dashboard (the page that shows it is
  // not needed to find the dashboard).
  CElement* GivePage(int32_t n) {
    CElementRef page(CreateWidgetPageElement(*m_board, kWidgetPageEarlyItem, m_board->Widgets()[n].m_oPlacement.inner));
    m_board->Widgets()[n].SetPage(page.Get());
    return page.Get();
  }
  std::string ErrorText() const { return platform::Utf16ToUtf8(m_component->GetError()->GetMessage()); }

  CDashboardKind* m_board = nullptr;
};

TEST_F(DashboardFunctionsTest, EveryFormChecksItsDashboard) {
  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  for (uint32_t number = 295; number <= 335; ++number) {
    if (number > 305 && number < 335) continue;
    for (uint32_t form = 1; form <= catalogue::OverloadCountOf(number); ++form) {
      const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
      const uint32_t count = overload.nArgumentCount & 0x7F;
      if (count == 0 || (overload.pSignature[1] & 0xFF) != 0x2D) continue;
      CArgs args;
      args.Element(button);
      for (uint32_t i = 1; i < count; ++i) args.Int(1);
      Run(number, form, args);
      EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind) << number << " form " << form;
    }
  }
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
}

// 298 places widgets before the pages exist: column and row from 1 (below 1: placed
// automatically), a span of 0 keeps the current one.
TEST_F(DashboardFunctionsTest, PlacingAWidgetBeforeThePagesExist) {
  const struct {
    uint32_t form;
    const char16_t* name;  // null: by number
    std::vector<int32_t> integers;
    int32_t error;
    const char* text;
  } cases[] = {
      {2, nullptr, {2, 3, 1, 2, 0}, 0, "A,0,0,1,1,0,1.B,2,0,2,1,0,1"},
      {3, nullptr, {1, 0, 0, 0}, 0, "A,-1,-1,1,1,0,1.B,1,0,1,1,0,1"},
      {6, u"b", {3, 2, 0, 3}, 0, "A,0,0,1,1,0,1.B,2,1,1,3,0,1"},
      {10, u"Z", {}, errors::kErrNoWidgetForPage, "A,0,0,1,1,0,1.B,1,0,1,1,0,1"},
      {1, nullptr, {0}, errors::kErrIndexOutOfRange, "A,0,0,1,1,0,1.B,1,0,1,1,0,1"},
      {1, nullptr, {3}, errors::kErrIndexOutOfRange, "A,0,0,1,1,0,1.B,1,0,1,1,0,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB_P");
    board->SetSize(500, 600);
    board->AddWidget(u"A", u"");
    board->AddWidget(u"B", u"");
    CArgs args;
    args.Element(board);
    if (c.name) args.Text(c.name);
    for (int32_t n : c.integers) args.Int(n);
    Run(298, c.form, args);
    EXPECT_EQ(ErrorId(), c.error) << ErrorText();
    EXPECT_EQ(platform::Utf16ToUtf8(board->Widgets().BuildArrangementText().c_str()), c.text);
  }
  // Widget 0 names the number, the dashboard and its count.
  Run(298, 1, CArgs().Element(m_board).Int(0));
  EXPECT_NE(ErrorText().find("TDB"), std::string::npos) << ErrorText();
  // Once the pages exist, nothing changes.
  m_board->m_bPagesCreated = 1;
  Run(298, 2, CArgs().Element(m_board).Int(1).Int(3).Int(3).Int(1).Int(1));
  EXPECT_EQ(ErrorId(), errors::kErrWidgetsAlreadyPlaced);
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
}

TEST_F(DashboardFunctionsTest, EditModeCountsTextAndRemovals) {
  // 299: 2 sets the allowed actions alone; other values enter edit mode with their low
  // three bits; 0 leaves it.
  Run(299, 1, CArgs().Element(m_board).Int(2));
  EXPECT_FALSE(m_board->IsEditMode());
  EXPECT_EQ(Run(299, 2, CArgs().Element(m_board)).nInteger, 0);
  Run(299, 1, CArgs().Element(m_board).Int(13));
  EXPECT_TRUE(m_board->IsEditMode());
  EXPECT_EQ(Run(299, 2, CArgs().Element(m_board)).nInteger, 5);
  Run(299, 1, CArgs().Element(m_board).Int(0));
  EXPECT_FALSE(m_board->IsEditMode());
  EXPECT_EQ(m_board->GetAllowedActions(), 0u);

  // 300: every widget, the visible ones, or 310042.
  m_board->Widgets()[1].m_bVisible = 0;
  EXPECT_EQ(Run(300, 1, CArgs().Element(m_board).Int(1)).nInteger, 2);
  EXPECT_EQ(Run(300, 1, CArgs().Element(m_board).Int(4)).nInteger, 1);
  EXPECT_EQ(Run(300, 1, CArgs().Element(m_board).Int(2)).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
  m_board->Widgets()[1].m_bVisible = 1;

  // 301 and 297: the arrangement as text, and back.
  EXPECT_STREQ(Run(301, 1, CArgs().Element(m_board)).szText, "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  EXPECT_EQ(Run(297, 1, CArgs().Element(m_board).Text(u"A,0,1,1,1,0,1.B,0,0,1,1,0,1")).nInteger, 1);
  EXPECT_EQ(Text(), "A,0,1,1,1,0,1.B,0,0,1,1,0,1");
  EXPECT_EQ(Run(297, 1, CArgs().Element(m_board).Text(u"B,0,1,1,1,0,1.A,0,0,1,1,0,1")).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrBadDashboardLayout);
  EXPECT_EQ(Run(297, 1, CArgs().Element(m_board).Text(u"A,0,0,0,1,0,1")).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrBadLayoutField);
  EXPECT_EQ(Text(), "A,0,1,1,1,0,1.B,0,0,1,1,0,1");

  // 295 with a bad number; 302 removes one widget, 303 every one.
  Run(295, 3, CArgs().Element(m_board).Int(3));
  EXPECT_EQ(ErrorId(), errors::kErrIndexOutOfRange);
  Run(302, 1, CArgs().Element(m_board).Int(1));
  EXPECT_EQ(Text(), "B,0,0,1,1,0,1");
  Run(303, 1, CArgs().Element(m_board));
  EXPECT_EQ(m_board->Widgets().GetCount(), 0);
}

// 304 and 305 by number: cells (spans, column and row from 1) or pixels (mode bit 0);
// the widgets met move aside unless mode bit 1 is set. 335 answers the place.
TEST_F(DashboardFunctionsTest, SizesAndCellsAndThePlaceOfAWidget) {
  const struct {
    uint32_t number;
    int32_t a, b, mode;
    int32_t error;
    const char* text;
    int32_t cells;  // B's outer rectangle, in cells from A's left edge to its right edge
  } cases[] = {
      // B two cells wide at column 1 of 3: A stays, nothing met.
      {304, 2, 1, 0, 0, "A,0,0,1,1,0,1.B,1,0,2,1,0,1", 3},
      // 500 x 100 pixels: 1 + ceil((500 - 150) / 160) = 4 columns, one row. B keeps
      // its spans; its rectangles stop at the last of the two columns left.
      {304, 500, 100, 1, 0, "A,0,0,1,1,0,1.B,1,0,4,1,0,1", 3},
      // A span of 0 is raised to 1 and reported.
      {304, 0, 2, 0, errors::kErrWidgetSizeCorrected, "A,0,0,1,1,0,1.B,1,0,1,2,0,1", 2},
      // B onto A's cell: A moves aside to the first free place (B still counts where
      // it stood).
      {305, 1, 1, 0, 0, "A,2,0,1,1,0,1.B,0,0,1,1,0,1", -1},
      // The same with mode bit 1: A stays under B.
      {305, 1, 1, 2, 0, "A,0,0,1,1,0,1.B,0,0,1,1,0,1", 1},
      // A column beyond the grid becomes the last that fits, reported.
      {305, 9, 2, 0, errors::kErrWidgetColumnCorrected, "A,0,0,1,1,0,1.B,2,1,1,1,0,1", 3},
      // Pixels: (330, 170) is column 2, row 1.
      {305, 330, 170, 1, 0, "A,0,0,1,1,0,1.B,2,1,1,1,0,1", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.a) + "," + std::to_string(c.b));
    CDashboardKind* board = AddKind<CDashboardKind>(m_page, kTypeDashboard, "TDB_S");
    board->SetSize(500, 600);
    board->AddWidget(u"A", u"");
    board->AddWidget(u"B", u"");
    Run(c.number, 4, CArgs().Element(board).Int(2).Int(c.a).Int(c.b).Int(c.mode));
    EXPECT_EQ(ErrorId(), c.error) << ErrorText();
    EXPECT_EQ(platform::Utf16ToUtf8(board->Widgets().BuildArrangementText().c_str()), c.text);
    const RECT& a = board->Widgets()[0].m_oPlacement.outer;
    const RECT& b = board->Widgets()[1].m_oPlacement.outer;
    if (c.cells > 0) {
      EXPECT_EQ(b.right - a.left, c.cells * (a.right - a.left));
    }
  }
  // 335: column and row from 1, or the outer rectangle's corner in pixels.
  Run(305, 3, CArgs().Element(m_board).Int(2).Int(3).Int(1));
  EXPECT_STREQ(Run(335, 3, CArgs().Element(m_board).Int(2)).szText, "3|1");
  const RECT& outer = m_board->Widgets()[1].m_oPlacement.outer;
  const HostStubVmAnswer pixels = Run(335, 4, CArgs().Element(m_board).Int(2).Int(1));
  EXPECT_EQ(pixels.nResultType, kResultStructure);
  EXPECT_EQ(std::string(pixels.szText), std::to_string(outer.left) + "|" + std::to_string(outer.top));
  EXPECT_STREQ(Run(335, 3, CArgs().Element(m_board).Int(3)).szText, "-1|-1");
}

// Without a dashboard argument the functions act on the widget whose page's code runs.
TEST_F(DashboardFunctionsTest, TheRunningWidgetPagesDashboardAndWidget) {
  // From the page itself: no dashboard shows it.
  CIfacePtr<CElementFacade> pageFacade(m_page->GetFacade());
  m_vm.SetCodeOwner(pageFacade.Get());
  Run(304, 1, CArgs().Int(2).Int(1));
  EXPECT_EQ(ErrorId(), errors::kErrNoDashboard);
  EXPECT_NE(ErrorText().find("F304"), std::string::npos) << ErrorText();
  EXPECT_STREQ(Run(335, 1, CArgs()).szText, "-1|-1");
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");

  // From widget B's page: B changes.
  CIfacePtr<CElementFacade> widgetFacade(GivePage(1)->GetFacade());
  m_vm.SetCodeOwner(widgetFacade.Get());
  Run(304, 1, CArgs().Int(2).Int(1));
  EXPECT_EQ(ErrorId(), 0);
  Run(305, 2, CArgs().Int(1).Int(2).Int(0));
  EXPECT_EQ(Text(), "A,0,0,1,1,0,1.B,0,1,2,1,0,1");
  EXPECT_STREQ(Run(335, 1, CArgs()).szText, "1|2");
  EXPECT_STREQ(Run(335, 2, CArgs().Int(1)).szText,
               (std::to_string(m_board->Widgets()[1].m_oPlacement.outer.left) + "|" +
                std::to_string(m_board->Widgets()[1].m_oPlacement.outer.top))
                   .c_str());
}

}  // namespace dashboard_functions_test
}  // namespace qz::test
