// The dashboard's grid and its widget records: placement, hit test, free place and
// compaction (checked against the plain rules on random arrangements), the record and
// arrangement texts, the byte form, and the edit-mode and allowed-action checks of
// the browser's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_grid {

using BoardPtr = std::unique_ptr<CDashboardControl, void (*)(CDashboardControl*)>;

BoardPtr Board(int32_t width = 500, int32_t height = 600) {
  BoardPtr board(new CDashboardControl(nullptr), [](CDashboardControl* c) { c->Release(); });
  board->SetName(u"Board");
  board->SetSize(width, height);
  return board;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text.c_str()); }
std::u16string Utf16(const std::string& text) { return platform::Utf8ToUtf16(text.c_str()); }

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::string Placement(const CDashboardPlacement& p) {
  return std::to_string(p.nColumn) + ":" + std::to_string(p.nRow) + " " + std::to_string(p.nColumnSpan) + "x" +
         std::to_string(p.nRowSpan) + " outer " + Rect(p.outer) + " inner " + Rect(p.inner);
}

CDashboardWidget& AddAt(CDashboardControl& board, const char16_t* name, int32_t column, int32_t row,
                        int32_t columns = 1, int32_t rows = 1, bool visible = true) {
  CDashboardWidget& widget = board.Widgets().AppendNew();
  widget.m_sPageName = name;
  widget.m_oPlacement = CDashboardPlacement{column, row, columns, rows, {}, {}};
  board.ComputeRects(widget.m_oPlacement);
  widget.m_bVisible = visible ? 1 : 0;
  return widget;
}

class DashboardGridTest : public ElementFixture {};

// Place on the default grid (3 columns of 150 + 10, board 500 wide: left offset 10)
// and in the other layout modes.
TEST_F(DashboardGridTest, PlacementFollowsTheGridAndItsLayoutMode) {
  struct Case {
    int32_t width, layout, index, w, h, mode;
    bool placed;
    const char* expected;  // column:row spans outer inner
  } cases[] = {
      {500, 0, 4, 160, 160, 0, true, "1:1 1x1 outer 170,160,330,320 inner 175,165,325,315"},
      {500, 0, 2, 320, 160, 0, false, ""},  // two cells wide at the last column
      {500, 0, 2, 320, 160, 1, true, "2:0 1x1 outer 330,0,490,160 inner 335,5,485,155"},
      {500, 0, 0, 1000, 161, 0, true, "0:0 3x2 outer 10,0,490,320 inner 15,5,485,315"},
      {900, 2, 1, 300, 150, 0, true, "1:0 1x1 outer 300,0,600,150 inner 305,5,595,145"},
      {1000, 1, 5, 160, 160, 0, true, "5:0 1x1 outer 800,0,960,160 inner 805,5,955,155"},
      {1000, 1, 6, 160, 160, 0, true, "0:1 1x1 outer 0,160,160,320 inner 5,165,155,315"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    BoardPtr board = Board(c.width);
    board->m_nLayoutMode = c.layout;
    CDashboardPlacement p;
    ASSERT_EQ(board->Place(c.index, c.w, c.h, p, c.mode), c.placed);
    if (c.placed) {
      EXPECT_EQ(Placement(p), c.expected);
    }
  }
  BoardPtr wide = Board(1000);
  wide->m_nLayoutMode = 1;
  EXPECT_EQ(wide->GetEffectiveColumns(), 6);
  BoardPtr stretched = Board(900);
  stretched->m_nLayoutMode = 2;
  int32_t w = 0, h = 0;
  stretched->GetCellSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
}

TEST_F(DashboardGridTest, HitTestFindsTheCellUnderAPoint) {
  BoardPtr board = Board();  // left offset 10
  struct Case {
    int32_t x, y, column, row;
  } cases[] = {{9, 50, -1, -1}, {10, 0, 0, 0}, {175, 330, 1, 2}, {489, 0, 2, 0}, {490, 0, -1, -1}, {-1, 5, -1, -1}};
  for (const Case& c : cases) {
    int32_t column = 7, row = 7;
    EXPECT_EQ(board->HitTest(c.x, c.y, column, row), c.column >= 0) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

// --- The plain rules, cell by cell, as the reference of the grid's answers ---

CDashboardPlacement PlainFindFreePlace(CDashboardControl& board, const CDashboardWidgetArray& list, int64_t width,
                                       int64_t height, const RECT* excluded) {
  CDashboardPlacement candidate;
  for (int64_t index = 0;; ++index) {
    if (!board.Place(index, width, height, candidate, 0)) continue;
    if (list.FirstMeeting(candidate.outer, nullptr) >= 0) continue;
    if (excluded && RectsMeet(candidate.outer, *excluded)) continue;
    return candidate;
  }
}

void PlainCompact(CDashboardControl& board, CDashboardWidgetArray& list) {
  int32_t w, h;
  board.GetCellSize(w, h);
  const int32_t n = board.GetEffectiveColumns();
  bool any = false;
  for (;;) {
    const CDashboardPlacement c = PlainFindFreePlace(board, list, w, h, nullptr);
    std::vector<CDashboardWidget*> order;
    list.ForEach([&](int32_t, CDashboardWidget& widget) { return order.push_back(&widget), true; }, 1);
    std::stable_sort(order.begin(), order.end(), [](const CDashboardWidget* a, const CDashboardWidget* b) {
      return a->m_oPlacement.nRow != b->m_oPlacement.nRow ? a->m_oPlacement.nRow < b->m_oPlacement.nRow
                                                          : a->m_oPlacement.nColumn < b->m_oPlacement.nColumn;
    });
    bool moved = false;
    for (CDashboardWidget* widget : order) {
      const CDashboardPlacement& p = widget->m_oPlacement;
      if (p.nRow < c.nRow || (p.nRow == c.nRow && p.nColumn < c.nColumn)) continue;
      CDashboardPlacement candidate;
      if (!board.Place(c.nColumn + int64_t(c.nRow) * n, p.outer.right - p.outer.left, p.outer.bottom - p.outer.top,
                       candidate, 0)) {
        continue;
      }
      if (list.FirstMeeting(candidate.outer, nullptr) >= 0) continue;
      if (Placement(candidate) == Placement(p)) continue;  // a widget that would stay as it is does not move
      widget->m_oPlacement = candidate;
      moved = any = true;
      break;
    }
    if (!moved) break;
  }
  if (any) {
    list.ForEach([&](int32_t, CDashboardWidget& widget) {
      if (widget.m_oPlacement.HasCell()) board.ComputeRects(widget.m_oPlacement);
      return true;
    }, 1);
  }
}

std::string Arrangement(const CDashboardWidgetArray& list) {
  std::string text;
  for (int32_t i = 0; i < list.GetCount(); ++i) text += Placement(list[i].m_oPlacement) + "\n";
  return text;
}

// Random arrangements (overlaps, hidden widgets, widgets without a cell, rectangles
// set apart from their cell, spacing of odd sizes and wider than a short cell, every
// layout mode, grids of more than 64 columns, free places far below the first rows):
// the grid's free place and compaction give what the rules give, widget by widget.
TEST_F(DashboardGridTest, FreePlaceAndCompactionGiveWhatThePlainRulesGive) {
  std::mt19937 random(20261217);
  for (int32_t round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    const bool wide = round % 4 == 3, deep = round % 4 == 2;
    BoardPtr board = Board(wide ? 10000 + int32_t(random() % 10000) : 400 + int32_t(random() % 900));
    board->m_nLayoutMode = wide ? 1 : int32_t(random() % 3);
    board->m_nSpacingX = int32_t(random() % 13);
    board->m_nSpacingY = int32_t(random() % 13);
    board->m_nColumnCount = 2 + int32_t(random() % 4);
    if (round % 5 == 0) {
      // Short cells: in layout mode 2 the spacing can leave whole cells out of a widget.
      board->m_nCellHeight = 3 + int32_t(random() % 6);
      board->m_nSpacingY = int32_t(random() % 26);
    }
    const int32_t n = board->GetEffectiveColumns();
    if (deep) {
      // A wall of whole rows with gaps of one row (no place for a block two rows
      // high), down past the search's first rows.
      const int32_t depth = 60 + int32_t(random() % 140);
      for (int32_t row = 0, gap = 0; row < depth; ++row) {
        gap = !gap && random() % 4 == 0;
        if (!gap) AddAt(*board, u"R", 0, row, n, 1);
      }
    }
    const int32_t count = 1 + int32_t(random() % 40);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t columns = 1 + int32_t(random() % 3), rows = 1 + int32_t(random() % 3);
      const int32_t column = int32_t(random() % (wide ? n : 5)), row = int32_t(random() % (deep ? 200 : 25));
      CDashboardWidget& widget = AddAt(*board, u"W", column, row, columns, rows, random() % 5 != 0);
      if (random() % 6 == 0) widget.m_oPlacement.nColumn = -1;
      if (random() % 13 == 0) {
        widget.m_oPlacement.inner.left += int32_t(random() % 7) - 3;
        widget.m_oPlacement.inner.bottom += int32_t(random() % 7) - 3;
      }
    }
    int32_t w, h;
    board->GetCellSize(w, h);
    const int64_t width = int64_t(w) * (1 + random() % 3), height = int64_t(h) * ((deep ? 2 : 1) + random() % 3);
    const RECT excluded{0, h, w * 2, h * 3};
    for (const RECT* ex : {static_cast<const RECT*>(nullptr), &excluded}) {
      EXPECT_EQ(Placement(board->FindFreePlace(width, height, ex)),
                Placement(PlainFindFreePlace(*board, board->Widgets(), width, height, ex)));
    }
    if (deep) continue;  // the plain compaction of a wall takes minutes
    CDashboardWidgetArray plain;
    plain.CopyAllFrom(board->Widgets());
    PlainCompact(*board, plain);
    board->Compact();
    EXPECT_EQ(Arrangement(board->Widgets()), Arrangement(plain));
  }
}

TEST_F(DashboardGridTest, CompactionPacksWidgetsUpward) {
  BoardPtr board = Board();
  AddAt(*board, u"A", 0, 2);
  AddAt(*board, u"B", 1, 3, 2, 1);
  AddAt(*board, u"C", 0, 0, 1, 1, false);
  EXPECT_TRUE(board->Compact());
  EXPECT_EQ(Utf8(board->Widgets().BuildArrangementText()), "A,0,0,1,1,0,1.B,1,0,2,1,0,1.C,0,0,1,1,0,0");
  EXPECT_FALSE(board->Compact());
  // In layout mode 2 a vertical spacing beyond the cell height leaves the widgets'
  // inner rectangles empty: they take no cell. The packing ends (it used to move the
  // first widget onto its own place for ever).
  // A widget whose rectangles were left at another cell leaves that cell when it moves
  // to its own: the packing goes back to it.
  BoardPtr stale = Board();
  CDashboardWidget& s = AddAt(*stale, u"S", 1, 0);
  CDashboardPlacement first{0, 0, 1, 1, {}, {}};
  stale->ComputeRects(first);
  s.m_oPlacement.inner = first.inner;
  s.m_oPlacement.outer = first.outer;
  AddAt(*stale, u"T", 0, 1);
  EXPECT_TRUE(stale->Compact());
  EXPECT_EQ(Utf8(stale->Widgets().BuildArrangementText()), "S,0,0,1,1,0,1.T,1,0,1,1,0,1");
  BoardPtr flat = Board(900);
  flat->m_nLayoutMode = 2;
  flat->m_nCellHeight = 5;
  flat->m_nSpacingY = 20;
  AddAt(*flat, u"A", 0, 0);
  AddAt(*flat, u"B", 2, 3);
  EXPECT_TRUE(flat->Compact());
  EXPECT_EQ(Utf8(flat->Widgets().BuildArrangementText()), "A,0,0,1,1,0,1.B,0,0,1,1,0,1");
  EXPECT_FALSE(flat->Compact());
}

// --- Texts ---

TEST_F(DashboardGridTest, RecordTextsAreWrittenAndReadField_by_field) {
  struct Case {
    const char* text;
    int32_t failedField;  // 0: read
    const char* written;  // what the record read writes back
  } cases[] = {
      {"Sales,1,0,2,1,0,1", 0, "Sales,1,0,2,1,0,1"},
      {"Sales,0|1|2|3,0,1,1,0,1", 0, "Sales,0|1|2|3,0,1,1,0,1"},
      {"Sales,0|1|2,0|1,1,1,0,1", 0, "Sales,0|1|2,0,1,1,0,1"},  // a row of another length is left out
      {"Sales,0|5,0,1,1,0,1|0", 0, "Sales,0,0,1,1,0,1"},      // a one-value row is not written
      {"Sales,-1,-1,1,1,6,0", 0, "Sales,-1,-1,1,1,6,0"},        // not placed yet
      {" Sales , 2,x,1,1,0,1", 0, " Sales ,2,0,1,1,0,1"},       // C rules: blanks, 0 without digits
      {"Sales,1,0,0,1,0,1", 4, nullptr},
      {"Sales,1,0,1001,1,0,1", 4, nullptr},
      {"Sales,1001,0,1,1,0,1", 2, nullptr},
      {"Sales,1,-2,1,1,0,1", 3, nullptr},
      {"Sales,1,0,1,1,-1,1", 6, nullptr},
      {"Sales,1,0,1,1,0,2", 7, nullptr},
      {"Sales,1|2000,0,1,1,0,1", 2, nullptr},
      {"Sales,99999999999999999999,0,1,1,0,1", 2, nullptr},
      {"Sales,1,0,1,1,0", 7, nullptr},
      {"", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CDashboardWidgetArray list;
    CDashboardWidget& record = list.AppendNew();
    CXError error;
    EXPECT_EQ(record.ParseRecordText(Utf16(c.text), &error), c.failedField == 0);
    if (c.failedField == 0) {
      EXPECT_EQ(Utf8(record.BuildRecordText()), c.written);
    } else {
      EXPECT_EQ(error.GetId(), errors::kErrBadLayoutField);
      EXPECT_NE(Utf8(error.GetMessage()).find(std::to_string(c.failedField)), std::string::npos)
          << Utf8(error.GetMessage());
    }
  }
}

TEST_F(DashboardGridTest, ArrangementTextsJoinRecordsAndStopAtTheFirstBadOne) {
  CDashboardWidgetArray list;
  CXError error;
  ASSERT_TRUE(list.ParseArrangementText(u"A,0,0,1,1,0,1.B,1,0,1,1,0,1", &error));
  EXPECT_EQ(Utf8(list.BuildArrangementText()), "A,0,0,1,1,0,1.B,1,0,1,1,0,1");
  EXPECT_FALSE(list.ParseArrangementText(u"A,0,0,1,1,0,1.B,1,0,0,1,0,1.C,0,1,1,1,0,1", &error));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(DashboardWidgetKey(0x12, 0xABCDEF), u"0000000000000012" u"0000000000abcdef");
}

// The configuration reader, as the host's JSON walk drives it: the same ranges as the
// text, the column and row rows stored plus one.
TEST_F(DashboardGridTest, TheConfigurationReaderAppliesTheTextsRanges) {
  using Kind = CDashboardConfigReader::Kind;
  using E = CDashboardConfigReader::Element;
  CDashboardWidgetArray list;
  CXError error;
  CDashboardConfigReader reader(list, &error);
  ASSERT_EQ(reader.EnterArray(), CDashboardConfigReader::kEnter);
  ASSERT_EQ(reader.EnterObject(), CDashboardConfigReader::kEnter);
  EXPECT_EQ(reader.Member(u"m_sNomFI", Kind::Text, 0, 0, u"Sales"), 1);
  EXPECT_EQ(reader.Member(u"m_nColonne", Kind::Integer, 2, 0, u""), 1);
  EXPECT_EQ(reader.Member(u"m_sAlias", Kind::Object, 0, 0, u""), 1);
  EXPECT_EQ(reader.ArrayMember(u"m_tabLigne", {E{Kind::Integer, 0}, E{Kind::Real, 2}}), 1);
  EXPECT_EQ(reader.ArrayMember(u"m_tabVisible", {E{Kind::Boolean, 1}, E{Kind::Boolean, 0}}), 1);
  EXPECT_EQ(Utf8(list[0].BuildRecordText()), "Sales,2,-1|1|3,1,1,0,1|1|0");
  struct Refusal {
    const char16_t* name;
    Kind kind;
    int64_t n;
    bool rangeError;
  } refusals[] = {
      {u"m_nLigne", Kind::Integer, 1001, true},        {u"m_nLargeur", Kind::Integer, 0, true},
      {u"m_nHauteur", Kind::Integer, int64_t(1) << 40, true}, {u"m_bVisible", Kind::Integer, 2, true},
      {u"m_nColonne", Kind::Text, 0, false},           {u"m_nInconnu", Kind::Integer, 1, false},
      {u"m_nLigne", Kind::Array, 0, false},            {u"m_tabLigne", Kind::Integer, 1, false},
  };
  for (const Refusal& r : refusals) {
    CXError refused;
    CDashboardConfigReader one(list, &refused);
    ASSERT_EQ(one.EnterArray(), 2);
    ASSERT_EQ(one.EnterObject(), 2);
    EXPECT_EQ(one.Member(r.name, r.kind, r.n, 0, u""), CDashboardConfigReader::kStop) << Utf8(r.name);
    EXPECT_EQ(refused.GetId() == errors::kErrBadLayoutField, r.rangeError) << Utf8(r.name);
  }
  CDashboardConfigReader arrays(list, &error);
  ASSERT_EQ(arrays.EnterArray(), 2);
  ASSERT_EQ(arrays.EnterObject(), 2);
  EXPECT_EQ(arrays.ArrayMember(u"m_tabLargeur", {E{Kind::Integer, 0}}), CDashboardConfigReader::kStop);
  EXPECT_EQ(arrays.ArrayMember(u"m_tabColonne", {E{Kind::Integer, 1000}}), CDashboardConfigReader::kStop);
  EXPECT_EQ(arrays.ArrayMember(u"m_tabVisible", {E{Kind::Integer, 1}}), CDashboardConfigReader::kStop);
  EXPECT_EQ(arrays.ArrayMember(u"m_tabHauteur", std::vector<E>(1001, E{Kind::Integer, 1})),
            CDashboardConfigReader::kStop);
  EXPECT_EQ(arrays.ArrayMember(u"m_tabHauteur", {}), CDashboardConfigReader::kStop);
}

// --- Byte form ---

std::vector<uint8_t> Saved(CDashboardControl& board) {
  CSerialStream stream;
  board.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// Loads bytes as the child list does (the type code first); the error raised, 0 when none.
int32_t Load(CDashboardControl& board, const std::vector<uint8_t>& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, kSeekFromStart);
  try {
    (void)stream.ReadDwordValue();
    board.LoadState(stream, {});
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

TEST_F(DashboardGridTest, TheSavedBlockReadsBackAndRefusesWhatNoRoadAccepts) {
  BoardPtr board = Board();
  CDashboardWidget& a = AddAt(*board, u"Sales", 1, 0, 2, 1);
  a.m_sCaption = u"Ventes";
  CValue v;
  v.SetInt(7);
  a.m_tabParameters.push_back(v);
  ASSERT_TRUE(a.AddPerStateRow(kWidgetRowColumn, std::vector<CValue>(3, v)));
  AddAt(*board, u"Stock", 0, 1, 1, 1, false);
  board->m_nColumnCount = 4;
  board->m_sMenuButtonAlias = u"MENU";
  const std::vector<uint8_t> bytes = Saved(*board);
  BoardPtr back = Board();
  ASSERT_EQ(Load(*back, bytes), 0);
  EXPECT_EQ(Saved(*back), bytes);
  EXPECT_EQ(Utf8(back->Widgets().BuildArrangementText()), "Sales,1|7|7|7,0,2,1,0,1.Stock,0,1,1,1,0,0");
  EXPECT_EQ(back->Widgets()[0].m_sCaption, u"Ventes");
  EXPECT_EQ(back->m_nColumnCount, 4);
  EXPECT_EQ(back->m_sMenuButtonAlias, u"MENU");

  EXPECT_EQ(Load(*back, std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)), errors::kErrStreamOverrun);

  // Numbers no road in accepts are refused in the bytes too (a saved block is outside
  // input), and so are grid sizes placements divide by.
  struct Bad {
    int32_t field;  // 1 to 6; 0: the cell width
    int32_t value;
  } bads[] = {{1, 1001}, {2, -2}, {3, 0}, {4, 5000}, {6, 2}, {0, 0}};
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.field);
    BoardPtr source = Board();
    CDashboardWidget& widget = AddAt(*source, u"Sales", 0, 0);
    if (bad.field) {
      widget.SetField(bad.field, bad.value);
    } else {
      source->m_nCellWidth = bad.value;
    }
    BoardPtr refused = Board();
    EXPECT_EQ(Load(*refused, Saved(*source)), errors::kErrStreamOverrun);
    EXPECT_EQ(refused->Widgets().GetCount(), 0);
  }
}

// --- Edit mode and the allowed actions ---

TEST_F(DashboardGridTest, UserActionsNeedEditModeAndTheirAllowedAction) {
  struct Case {
    int32_t event;
    bool edit;
    uint32_t allowed;
    const char* posted;  // for 19 and 20: the arrangement posted
    bool done;
  } cases[] = {
      {17, false, kDashboardAllActions, nullptr, false},
      {17, true, kDashboardAllActions & ~kDashboardAdd, nullptr, false},
      {17, true, kDashboardAdd, nullptr, true},
      {18, true, kDashboardMove, nullptr, false},
      {18, true, kDashboardDelete, nullptr, true},
      {19, true, kDashboardMove, "A,1,0,1,1,0,1.B,2,2,1,1,0,1", true},
      {19, false, kDashboardMove, "A,1,0,1,1,0,1.B,2,2,1,1,0,1", false},
      {19, true, kDashboardResize, "A,1,0,1,1,0,1.B,2,2,1,1,0,1", false},
      {19, true, kDashboardMove, "A,0,0,2,1,0,1.B,2,2,1,1,0,1", false},  // a resize posted as a move
      {20, true, kDashboardResize, "A,0,0,2,1,0,1.B,2,2,1,1,0,1", true},
      {20, true, kDashboardResize, "A,0,1,2,1,0,1.B,2,2,1,1,0,1", false},
      {20, true, kDashboardResize, "A,0,0,2,1,0,1", false},  // another count
      {21, false, kDashboardAllActions, nullptr, false},
      {21, true, 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + (c.posted ? c.posted : ""));
    BoardPtr board = Board();
    AddAt(*board, u"A", 0, 0);
    AddAt(*board, u"B", 2, 2, 1, 1, c.event != 17);
    board->InitialArrangement().CopyAllFrom(board->Widgets());
    const std::string before = Utf8(board->Widgets().BuildArrangementText());
    if (c.edit) board->SetEditMode(c.allowed);
    std::unique_ptr<CDashboardWidgetArray> posted;
    if (c.posted) {
      posted = std::make_unique<CDashboardWidgetArray>();
      ASSERT_TRUE(posted->ParseArrangementText(Utf16(c.posted), nullptr));
    }
    CXError error;
    EXPECT_EQ(board->ProcessUserEvent(c.event, c.event == 17 ? 1 : 0, posted.get(), &error), c.done ? 0 : 1);
    if (!c.done) {
      EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
      EXPECT_EQ(Utf8(board->Widgets().BuildArrangementText()), before);
    } else if (c.posted) {
      EXPECT_EQ(Utf8(board->Widgets().BuildArrangementText()), c.posted);
    }
  }
}

// A posted move or resize keeps every visible widget's cell inside the grid's columns
// and its block off the cells of the others (a span past the last column covers the
// columns left of its cell, as the placement clips it); one that does not is refused
// with 310193 and the arrangement stays as it was.
TEST_F(DashboardGridTest, PostedArrangementsStayInsideTheGridAndOffOtherWidgets) {
  struct Case {
    int32_t event;
    const char* posted;
    bool done;
  } cases[] = {
      {19, "A,1,0,1,1,0,1.B,2,2,1,1,0,1", true},
      {19, "A,0,2,1,1,0,1.B,0,0,1,1,0,1", true},   // two widgets change places
      {19, "A,0,0,1,1,0,1.B,99,2,1,1,0,1", false},  // column 99 of 3
      {19, "A,0,0,1,1,0,1.B,3,0,1,1,0,1", false},
      {19, "A,0,0,1,1,0,1.B,0,0,1,1,0,1", false},   // onto A
      {20, "A,0,0,2,2,0,1.B,1,1,1,1,0,1", false},   // A grows over B
      {20, "A,0,0,1,1,0,1.B,2,2,2,1,0,1", true},    // past the last column: clipped there
      {20, "A,0,0,1,1,0,1.B,1,0,4,1,0,1", true},    // as the module sends a wide widget
      {20, "A,2,0,1,1,0,1.B,1,0,4,1,0,1", false},   // A in the columns B covers
      {20, "A,0,0,3,1,0,1.B,2,2,1,1,0,1", true},
      {19, "A,0,0,1,1,0,1.B,1,0,1,1,0,1.C,1,0,1,1,0,1", true},  // C is hidden: its cell is free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + " " + c.posted);
    BoardPtr board = Board();
    AddAt(*board, u"A", 0, 0);
    AddAt(*board, u"B", 2, 2);
    if (std::strstr(c.posted, "C,")) AddAt(*board, u"C", 1, 0, 1, 1, false);
    const std::string before = Utf8(board->Widgets().BuildArrangementText());
    board->SetEditMode(kDashboardAllActions);
    CDashboardWidgetArray posted;
    ASSERT_TRUE(posted.ParseArrangementText(Utf16(c.posted), nullptr));
    CXError error;
    EXPECT_EQ(board->ProcessUserEvent(c.event, 0, &posted, &error), c.done ? 0 : 1);
    if (c.done) {
      EXPECT_TRUE(error.IsCleared());
      EXPECT_NE(Utf8(board->Widgets().BuildArrangementText()), before);
    } else {
      EXPECT_EQ(error.GetId(), errors::kErrBadDashboardLayout);
      EXPECT_EQ(Utf8(board->Widgets().BuildArrangementText()), before);
    }
  }
}

// The size in pixels gives spans of whole cells, the first one 150 wide and every
// further one 160 (the spacing between). The widget keeps them even where they reach
// past the last column (its rectangles stop there), and a size never gives a span
// below 1, so none of them is reported as a corrected size.
TEST_F(DashboardGridTest, SizeInPixelsGivesSpansKeptPastTheLastColumn) {
  struct Case {
    int32_t column, width, height;
    const char* spans;  // columns x rows taken
  } cases[] = {
      {-1, 500, 100, "4x1"},  // no cell yet: the spans as computed
      {-1, 150, 150, "1x1"}, {-1, 151, 151, "2x2"},
      {-1, 310, 310, "2x2"}, {-1, 311, 311, "3x3"},
      {0, 500, 100, "4x1"},  // 4 columns kept where 3 are left
      {0, 470, 100, "3x1"},  {2, 151, 100, "2x1"},
      {1, -5, -5, "1x1"},    {-1, 2000000000, 100, "1000x1"},  // held at the largest span
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    BoardPtr board = Board();
    AddAt(*board, u"A", c.column, c.column < 0 ? -1 : 0);
    CXError error;
    ASSERT_TRUE(board->SetWidgetSizePixels(0, c.width, c.height, 1, &error));
    const CDashboardPlacement& p = board->Widgets()[0].m_oPlacement;
    EXPECT_EQ(std::to_string(p.nColumnSpan) + "x" + std::to_string(p.nRowSpan), c.spans);
    EXPECT_EQ(error.GetId(), 0);
  }
}

}  // namespace dashboard_grid
}  // namespace qz::test
