// The rows a widget can name (0 to 1000) bound every placement the dashboard makes:
// a free place, a move, a widget pushed aside, a widget reconciled into a stored
// arrangement. Where no such row has room, the action is refused or the widget is kept
// hidden; whatever the dashboard ends with writes an arrangement text that reads back
// and saves a block that loads again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_row_range {

using BoardPtr = std::unique_ptr<CDashboardControl, void (*)(CDashboardControl*)>;

BoardPtr Board() {
  BoardPtr board(new CDashboardControl(nullptr), [](CDashboardControl* c) { c->Release(); });
  board->SetName(u"Board");
  board->SetSize(500, 600);  // 3 columns of 160, left offset 10
  return board;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text.c_str()); }

CDashboardWidget& AddAt(CDashboardControl& board, const char16_t* name, int32_t column, int32_t row,
                        int32_t columns = 1, int32_t rows = 1, bool visible = true) {
  CDashboardWidget& widget = board.Widgets().AppendNew();
  widget.m_sPageName = name;
  widget.m_oPlacement = CDashboardPlacement{column, row, columns, rows, {}, {}};
  board.ComputeRects(widget.m_oPlacement);
  widget.m_bVisible = visible ? 1 : 0;
  return widget;
}

// Every row a widget can name is taken (rows 0 to 999 by F, row 1000 by G).
void Fill(CDashboardControl& board) {
  AddAt(board, u"F", 0, 0, 3, 1000);
  AddAt(board, u"G", 0, 1000, 3, 1);
}

// What the dashboard holds is what it can write and read again.
void ExpectKept(CDashboardControl& board) {
  const std::u16string text = board.Widgets().BuildArrangementText();
  CDashboardWidgetArray again;
  CXError error;
  EXPECT_TRUE(again.ParseArrangementText(text, &error)) << Utf8(text) << ": " << Utf8(error.GetMessage());
  CSerialStream saved;
  board.SaveState(saved, {});
  saved.Seek(0, kSeekFromStart);
  BoardPtr loaded = Board();
  try {
    (void)saved.ReadDwordValue();  // the type code, as the child list reads it
    loaded->LoadState(saved, {});
  } catch (const CXError& refused) {
    ADD_FAILURE() << "the saved block does not load: " << refused.GetId();
  }
  EXPECT_EQ(loaded->Widgets().BuildArrangementText(), text);
}

class DashboardRowRangeTest : public ElementFixture {};

TEST_F(DashboardRowRangeTest, NoPlacementGoesBelowTheLastRowAWidgetCanName) {
  struct Case {
    const char* name;
    std::function<bool(CDashboardControl&, CXError&)> act;  // the action's answer
    bool answer;
    const char* after;  // the arrangement text after it
    int32_t error;      // the error written (0: none)
  } cases[] = {
      // The stored text names two of three widgets and fills every row: the third one,
      // reconciled, would land at row 1001; it keeps its cell, hidden (flag 4).
      {"reconciled",
       [](CDashboardControl& b, CXError& e) {
         for (const char16_t* name : {u"A", u"B", u"C"}) b.AddWidget(name, name);
         return b.SetArrangementText(u"A,0,1,1000,1000,0,1.B,0,0,5,1000,0,1", &e);
       },
       true, "A,0,1,1000,1000,0,1.B,0,0,5,1000,0,1.C,2,0,1,1,4,0", 0},
      // The last row still takes a widget, also one that reaches below it.
      {"last row",
       [](CDashboardControl& b, CXError&) {
         AddAt(b, u"F", 0, 0, 3, 1000);
         int32_t w, h;
         b.GetCellSize(w, h);
         const CDashboardPlacement p = b.FindFreePlace(int64_t(w) * 2, int64_t(h) * 5);
         return p.nColumn == 0 && p.nRow == 1000 && p.nRowSpan == 5;
       },
       true, "F,0,0,3,1000,0,1", 0},
      {"added", [](CDashboardControl& b, CXError&) { Fill(b); return b.AddWidget(u"H", u"H") >= 0; }, false,
       "F,0,0,3,1000,0,1.G,0,1000,3,1,0,1", 0},
      // Shown again by the user (event 17): refused, the widget stays hidden.
      {"shown",
       [](CDashboardControl& b, CXError& e) {
         Fill(b);
         AddAt(b, u"H", 0, 0, 1, 1, false);
         b.SetEditMode(kDashboardAllActions);
         return b.ProcessUserEvent(kDashboardEventShow, 2, nullptr, &e) == 0;
       },
       false, "F,0,0,3,1000,0,1.G,0,1000,3,1,0,1.H,0,0,1,1,0,0", errors::kErrOperationImpossible},
      // Placed without a cell (the language added it hidden, an arrangement shows it):
      // hidden again.
      {"re-placed",
       [](CDashboardControl& b, CXError& e) {
         Fill(b);
         AddAt(b, u"H", -1, -1);
         CDashboardWidgetArray list;
         list.CopyAllFrom(b.Widgets());
         return b.ApplyConfiguration(list, 0x8002, &e);
       },
       true, "F,0,0,3,1000,0,1.G,0,1000,3,1,0,1.H,-1,-1,1,1,4,0", 0},
      // Dragged to a point below row 1000.
      {"moved",
       [](CDashboardControl& b, CXError&) {
         CDashboardWidget& a = AddAt(b, u"A", 0, 0);
         return b.MoveWidget(a, 20, 160 * 1001 + 5);
       },
       false, "A,0,0,1,1,0,1", 0},
      // Pushed aside where no row has room: nothing moves.
      {"pushed",
       [](CDashboardControl& b, CXError&) {
         Fill(b);
         CDashboardWidget& a = AddAt(b, u"A", 0, 0);
         b.m_bPushMode = 1;
         return b.MoveWidgetTo(a, 500, 1, 160, 160);
       },
       false, "F,0,0,3,1000,0,1.G,0,1000,3,1,0,1.A,0,0,1,1,0,1", 0},
      // A cell count that changes leaves a widget beyond the columns: with no room it
      // is hidden, not placed below the rows.
      {"refitted",
       [](CDashboardControl& b, CXError&) {
         b.m_nColumnCount = 4;
         b.SetSize(660, 600);
         Fill(b);
         AddAt(b, u"H", 3, 0);
         CValue three;
         three.SetInt(3);
         b.SetPropertyByNumber(100, three, 0);
         return b.Widgets()[2].IsVisible();
       },
       false, "F,0,0,3,1000,0,1.G,0,1000,3,1,0,1.H,3,0,1,1,4,0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardPtr board = Board();
    CXError error;
    EXPECT_EQ(c.act(*board, error), c.answer);
    EXPECT_EQ(Utf8(board->Widgets().BuildArrangementText()), c.after);
    EXPECT_EQ(error.GetId(), c.error) << Utf8(error.GetMessage());
    ExpectKept(*board);
  }
  // Place answers no cell below the last row, and spans never exceed what a text holds.
  BoardPtr board = Board();
  CDashboardPlacement p;
  EXPECT_TRUE(board->Place(3 * 1000 + 2, 160, 160, p, 0));
  EXPECT_FALSE(board->Place(3 * 1001, 160, 160, p, 0));
  board->m_nLayoutMode = 1;
  board->SetSize(2000000, 600);
  ASSERT_EQ(board->GetEffectiveColumns(), kWidgetMaxCell + 1);
  ASSERT_TRUE(board->Place(0, int64_t(160) * 5000, int64_t(160) * 5000, p, 1));
  EXPECT_EQ(p.nColumnSpan, kWidgetMaxSpan);
  EXPECT_EQ(p.nRowSpan, kWidgetMaxSpan);
}

}  // namespace dashboard_row_range
}  // namespace qz::test
