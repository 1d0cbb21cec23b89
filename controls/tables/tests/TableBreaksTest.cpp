// Breaks and row groups of the table: the break list, break columns, group boundaries,
// collapse marks, visible stepping, band heights, band events and the groups found
// again after a sort.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/tables/tests/TableOrderSupport.h"
#include "foundation/errors/XError.h"

namespace qz::test {
namespace table_breaks_test {

using TableBreaksTest = TableOrderFixture;

// The page of a table: its flags word only (bit 0: the page goes on).
class CFlagsPage final : public IPageSite {
 public:
  uint32_t GetFlagsWord() override { return flags; }
  void SetFlagsBits(uint32_t bits) override { flags |= bits; }
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 0; }
  CHostObjectHolder* GetPageHolder() override { return nullptr; }
  CElement* GetPageElement() override { return nullptr; }
  // The page's language context around its controls' own events.
  bool EnterEventContext() override {
    ++depth;
    ++entered;
    return true;
  }
  void LeaveEventContext() override { --depth; }

  uint32_t flags = 1;
  int32_t depth = 0;
  size_t entered = 0;
};

// A table that records the events of its bands as "H<break>@<row>" / "F<break>@<row>"
// (the row is the row context the event runs with). With a page, the page stops
// after the event numbered `stopAfter`.
class CBandTable final : public CTableControl {
 public:
  CBandTable() : CTableControl(nullptr) { SetName(u"TABLE"); }
  IPageSite* GetPage() override { return page; }
  std::vector<std::string> events;
  CFlagsPage* page = nullptr;
  size_t stopAfter = 0;

 protected:
  int32_t RunTableEvent(CElement* element, int32_t event, CXError* error) override {
    (void)error;
    int32_t header = 0;
    const int32_t index = FindBreakOfBand(element, header);
    // Bands by break, the table as T, its columns as C and their index.
    const std::string who = index >= 0       ? (header ? "H" : "F") + std::to_string(index)
                            : element == this ? std::string("T")
                                              : "C" + std::to_string(IndexOfColumn(element));
    events.push_back(who + "@" + std::to_string(GetDisplayEventRow()) + (event == kEventBandInit ? " init" : ""));
    // A display event runs in the page's context, entered once.
    if (page && event == kEventBandDisplay && page->depth != 1) events.push_back("outside the page's context");
    if (page && events.size() == stopAfter) page->flags = 0;
    return 1;
  }
  // Init events are recorded as the other events, whatever the page.
  int32_t RunInitEventOf(CElement* element) override { return RunTableEvent(element, kEventBandInit, nullptr); }
};

using BandTablePtr = std::unique_ptr<CBandTable, void (*)(CElement*)>;

// Columns ID, K, L; rows "id\tk\tl"; a break on K and, with `levels` 2, one on L.
BandTablePtr MakeGroupedTable(std::initializer_list<const char16_t*> rows, int32_t levels = 1) {
  BandTablePtr table(new CBandTable(), [](CElement* e) { e->Release(); });
  for (const char16_t* name : {u"ID", u"K", u"L"}) EXPECT_GE(table->AddColumn(name, kTypeEdit, -1, false), 0);
  for (const char16_t* row : rows) EXPECT_GE(table->AddRowFromText(row, 0), 0);
  for (int32_t level = 0; level < levels; ++level) {
    EXPECT_EQ(table->AddBreakAt(-1), level);
    table->SetBreakSavedColumn(level, 1 + level);
  }
  return table;
}

// The rows that are boundaries of the level, joined by ','.
std::string Boundaries(CTableControl& table, int32_t level, int32_t flags) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    if (table.IsGroupBoundary(row, level, flags)) out += (out.empty() ? "" : ",") + std::to_string(row);
  }
  return out;
}

// The group marks of every row, in hexadecimal, joined by ','.
std::string Marks(CTableControl& table) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", table.RowFlags(row) & kRowGroupMarks);
    out += (row ? "," : "") + std::string(text);
  }
  return out;
}

TEST_F(TableBreaksTest, GroupBoundaries) {
  const struct Case {
    std::vector<const char16_t*> rows;
    int32_t levels;
    int32_t level;
    const char* headers;
    const char* footers;
  } cases[] = {
      {{u"1\tA\tx", u"2\tA\tx", u"3\tB\tx", u"4\tB\tx", u"5\tB\tx"}, 1, 0, "0,2", "1,4"},
      {{u"1\tA\tx"}, 1, 0, "0", "0"},
      {{u"1\tA\tx", u"2\tA\ty", u"3\tA\ty", u"4\tB\ty"}, 2, 0, "0,3", "2,3"},
      // A change of the level-0 value starts a level-1 group too (row 3, L equal).
      {{u"1\tA\tx", u"2\tA\ty", u"3\tA\ty", u"4\tB\ty"}, 2, 1, "0,1,3", "0,2,3"},
      // Texts compare as the column compares them: without case.
      {{u"1\ta\tx", u"2\tA\tx", u"3\tb\tx"}, 1, 0, "0,2", "1,2"},
  };
  for (const Case& c : cases) {
    BandTablePtr table = MakeGroupedTable({}, c.levels);
    for (const char16_t* row : c.rows) ASSERT_GE(table->AddRowFromText(row, 0), 0);
    EXPECT_EQ(Boundaries(*table, c.level, kBoundaryHeader), c.headers) << c.rows.size() << " rows, level " << c.level;
    EXPECT_EQ(Boundaries(*table, c.level, 0), c.footers) << c.rows.size() << " rows, level " << c.level;
  }
}

TEST_F(TableBreaksTest, BandsOutOfSightAndUnresolvedColumns) {
  BandTablePtr table = MakeGroupedTable({u"1\tA\tx", u"2\tA\tx", u"3\tB\tx"});
  // A band that is not visible is no boundary, unless the band need not be visible.
  table->GetBand(0, false)->AsContainer()->SetVisible(false, true);
  EXPECT_EQ(Boundaries(*table, 0, 0), "");
  EXPECT_EQ(Boundaries(*table, 0, kBoundaryAnyBand), "1,2");
  EXPECT_EQ(Boundaries(*table, 0, kBoundaryHeader), "0,2");
  // A break without a column: row 0 and the last row only.
  table->SetBreakSavedColumn(0, 7);
  EXPECT_EQ(table->GetBreakColumn(0), -1);
  EXPECT_EQ(Boundaries(*table, 0, kBoundaryHeader), "0");
  EXPECT_EQ(Boundaries(*table, 0, kBoundaryAnyBand), "2");
}

TEST_F(TableBreaksTest, BreakColumnsResolved) {
  BandTablePtr table = MakeGroupedTable({u"1\tA\tx"}, 2);
  table->GetTableColumn(2)->BindToItem(u"ORDERS.CITY");
  ASSERT_EQ(table->AddBreakAt(-1), 2);
  table->SetBreakText(0, u"CITY");    // the column bound to the item
  table->SetBreakText(1, u"REGION");  // no column: an automatic attribute column
  table->SetBreakSavedColumn(2, 0);   // by saved index
  ASSERT_EQ(table->AddBreakAt(-1), 3);
  table->SetBreakSavedColumn(3, 42);  // unresolved
  table->ResolveBreakColumns();
  EXPECT_EQ(table->GetBreakColumn(0), 2);
  const int32_t region = table->GetBreakColumn(1);
  ASSERT_TRUE(table->IsValidColumnIndex(region));
  EXPECT_EQ(std::u16string(table->GetTableColumn(region)->GetName()), u"ATT_REGION");
  EXPECT_TRUE(table->GetTableColumn(region)->IsAutomatic());
  EXPECT_EQ(table->GetBreakColumn(2), 0);
  EXPECT_EQ(table->GetBreakColumn(3), -1);
  // Resolving again finds the column made the first time.
  table->ResolveBreakColumns();
  EXPECT_EQ(table->GetBreakColumn(1), region);
  EXPECT_EQ(table->GetColumnCount(), region + 1);
}

TEST_F(TableBreaksTest, BreakListAndBadIndexes) {
  BandTablePtr table = MakeGroupedTable({u"1\tA\tx"}, 0);
  EXPECT_FALSE(table->HasBreaks());
  for (int32_t position : {-1, 0, 99}) ASSERT_GE(table->AddBreakAt(position), 0);
  // Added at the end, in front, then at the end (99 is past the end).
  table->SetBreakText(0, u"second");
  table->SetBreakText(1, u"first");
  table->SetBreakText(2, u"third");
  EXPECT_TRUE(table->SwapBreaks(0, 1));
  EXPECT_EQ(std::u16string(table->GetBreakText(0)), u"first");
  EXPECT_EQ(table->GetBreakCount(), 3);

  // A break made elsewhere: its bands come under the table.
  auto* pair = new CBreakPair(nullptr);
  EXPECT_EQ(table->InsertBreak(1, pair), 1);
  EXPECT_EQ(pair->Header()->GetOwner(), table.get());
  int32_t header = -1;
  EXPECT_EQ(table->FindBreakOfBand(pair->Footer(), header), 1);
  EXPECT_EQ(header, 0);
  EXPECT_EQ(table->FindBreakOfElement(pair->Header(), header), 1);
  EXPECT_EQ(header, 1);
  EXPECT_TRUE(table->RemoveBreak(1));
  EXPECT_EQ(pair->Header()->GetOwner(), nullptr);
  EXPECT_EQ(table->FindBreakOfBand(pair->Header(), header), -1);
  pair->Release();

  for (int32_t bad : {-1, 3, 1000}) {
    EXPECT_EQ(table->GetBreak(bad), nullptr);
    EXPECT_EQ(table->GetBreakText(bad), nullptr);
    EXPECT_EQ(table->GetBreakColumn(bad), -1);
    EXPECT_EQ(table->GetBreakSavedColumn(bad), -1);
    EXPECT_EQ(table->GetBand(bad, true), nullptr);
    EXPECT_EQ(table->GetBandHeight(bad, true), 0);
    EXPECT_FALSE(table->IsGroupBoundary(0, bad, kBoundaryHeader));
    EXPECT_FALSE(table->RemoveBreak(bad));
    EXPECT_FALSE(table->SwapBreaks(0, bad));
    table->SetBreakText(bad, u"x");
    table->SetBandHeight(bad, true, 5);
  }
  for (int64_t row : {-1, 1, 99}) {
    EXPECT_FALSE(table->IsGroupBoundary(row, 0, kBoundaryHeader)) << row;
    EXPECT_EQ(table->GetGroupState(row, 0), 0);
    table->SetGroupState(row, 0, 1, 0);
  }
  EXPECT_EQ(table->FindBreakOfBand(table.get(), header), -1);
  EXPECT_EQ(table->GetBreakCount(), 3);
}

TEST_F(TableBreaksTest, CollapseMarksAndStepping) {
  BandTablePtr table = MakeGroupedTable({u"0\tA", u"1\tA", u"2\tB", u"3\tB", u"4\tB", u"5\tC"});
  table->SetBandHeight(0, true, 20);
  table->SetGroupState(3, 0, 1, 0);  // not the start of a group: nothing
  EXPECT_EQ(Marks(*table), "0,0,0,0,0,0");
  table->SetGroupState(2, 0, 1, 0);
  EXPECT_EQ(Marks(*table), "0,0,1400,400,2400,0");
  const struct Step {
    bool forward;
    int64_t from;
    int32_t flags;
    int64_t to;
  } steps[] = {
      // With flags 2 or 4, every collapsed row is passed over.
      {true, 2, 2, 5},
      {true, 1, 2, 5},
      {true, 2, 4, 5},
      {false, 5, 2, 1},
      {true, 5, 2, 6},
      {true, 5, 2 | 0x10, -1},
      {false, 0, 2, -1},
      // Without flags: the first row stands for its group (its header has a height),
      // the inner row and the last row (no footer height) are passed over.
      {true, 1, 0, 2},
      {true, 2, 0, 5},
      {false, 5, 0, 2},
      {true, 0, 0, 1},
  };
  for (const Step& s : steps) {
    const int64_t to = s.forward ? table->NextVisibleRow(s.from, s.flags) : table->PreviousVisibleRow(s.from, s.flags);
    EXPECT_EQ(to, s.to) << (s.forward ? "next" : "previous") << " from " << s.from << " flags " << s.flags;
  }
  const struct RowState {
    int64_t row;
    int32_t state;
    bool hidden;
    int32_t infoHidden, infoCollapsed, infoLevel;
  } rows[] = {
      {1, 0, false, 0, 0, 0}, {2, 1, false, 0, 1, 0}, {3, 1, true, 0, 1, 0},
      {4, 1, true, 0, 1, 0},  {5, 0, false, 0, 0, 0},
  };
  for (const RowState& r : rows) {
    EXPECT_EQ(table->GetGroupState(r.row, 0), r.state) << r.row;
    EXPECT_EQ(table->IsRowHiddenByGroups(r.row), r.hidden) << r.row;
    int32_t hidden = -1, collapsed = -1, third = -1, level = -1;
    table->GetRowGroupInfo(r.row, hidden, collapsed, third, level);
    EXPECT_EQ(hidden, r.infoHidden) << r.row;
    EXPECT_EQ(collapsed, r.infoCollapsed) << r.row;
    EXPECT_EQ(third, 0);
    EXPECT_EQ(level, r.infoLevel) << r.row;
  }
  // The header's height stands for the collapsed group.
  EXPECT_EQ(table->GetCollapsedGroupHeight(2), 20);
  EXPECT_EQ(table->GetCollapsedGroupHeight(4), 0);
  EXPECT_EQ(table->GetHeaderHeightAbove(2), 20);
  EXPECT_EQ(table->GetHeaderHeightAbove(3), 0);
  table->ToggleGroup(2, 0);
  EXPECT_EQ(Marks(*table), "0,0,0,0,0,0");
  EXPECT_EQ(table->NextVisibleRow(2, 0), 3);
  table->CollapseAllGroups();
  EXPECT_EQ(Marks(*table), "1400,2400,1400,400,2400,3400");
  EXPECT_FALSE(table->IsRowHiddenByGroups(5));  // a group of one row shows its header
  table->ExpandAllGroups();
  EXPECT_EQ(Marks(*table), "0,0,0,0,0,0");
}

TEST_F(TableBreaksTest, LevelsOfNestedGroups) {
  BandTablePtr table = MakeGroupedTable({u"0\tA\tx", u"1\tA\tx", u"2\tA\ty", u"3\tB\ty"}, 2);
  table->SetGroupState(0, 1, 1, 0);  // rows 0-1
  EXPECT_EQ(Marks(*table), "1400,2400,0,0");
  EXPECT_EQ(table->GetFirstCollapsedLevel(0), 1);
  table->SetGroupState(0, 0, 1, 0);  // rows 0-2
  EXPECT_EQ(Marks(*table), "1400,2400,2400,0");
  EXPECT_EQ(table->GetFirstCollapsedLevel(1), 0);
  EXPECT_EQ(table->GetGroupState(0, 1), 1);
  // Expanding level 1 keeps the marks that level 0 still holds.
  table->SetGroupState(0, 1, 0, 0);
  EXPECT_EQ(Marks(*table), "1400,2400,2400,0");
  EXPECT_EQ(table->GetFirstCollapsedLevel(0), 0);
  table->ExpandGroupsAt(0);
  EXPECT_EQ(Marks(*table), "0,0,0,0");
  EXPECT_EQ(table->GetFirstCollapsedLevel(0), -1);
  // Collapsing at every level, deepest first.
  table->CollapseGroupsAt(0);
  EXPECT_EQ(Marks(*table), "1400,2400,2400,0");
  EXPECT_EQ(table->GetFirstCollapsedLevel(0), 0);
}

TEST_F(TableBreaksTest, CollapsedGroupsFoundAgainAfterASort) {
  BandTablePtr table = MakeGroupedTable({u"1\tB\t1", u"2\tA\t2", u"3\tB\t3", u"4\tA\t4"});
  ASSERT_TRUE(table->SortOnColumn(1, kSortAscending));
  ASSERT_EQ(ColumnTexts(*table, 0), "2,4,1,3");
  table->SetGroupState(2, 0, 1, 0);
  ASSERT_EQ(Marks(*table), "0,0,1400,2400");
  const struct Case {
    int32_t column;
    int32_t direction;
    const char* ids;
    const char* marks;
  } cases[] = {
      // The group of B moves to the top and keeps its state.
      {1, kSortDescending, "1,3,2,4", "1400,2400,0,0"},
      // Sorting on L keeps the groups (K first, in the order the rows have).
      {2, kSortDescending, "3,1,4,2", "1400,2400,0,0"},
      {2, kSortAscending, "1,3,2,4", "1400,2400,0,0"},
      {1, kSortAscending, "2,4,1,3", "0,0,1400,2400"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(table->SortOnColumn(c.column, c.direction));
    EXPECT_EQ(ColumnTexts(*table, 0), c.ids) << c.column << "/" << c.direction;
    EXPECT_EQ(Marks(*table), c.marks) << c.column << "/" << c.direction;
    EXPECT_EQ(table->GetGroupState(c.marks[0] == '0' ? 2 : 0, 0), 1);
  }
  // A break without a column cannot group the sort: nothing moves.
  table->SetBreakSavedColumn(0, 9);
  EXPECT_FALSE(table->SortOnColumn(2, kSortDescending));
  EXPECT_EQ(ColumnTexts(*table, 0), "2,4,1,3");
}

TEST_F(TableBreaksTest, BandEventsAroundTheRows) {
  const struct Case {
    std::vector<const char16_t*> rows;
    int32_t levels;
    const char* events;
  } cases[] = {
      {{u"1\tA\tx", u"2\tA\tx", u"3\tB\tx"}, 1, "H0@0 F0@1 H0@2 F0@2"},
      {{u"1\tA\tx", u"2\tA\ty", u"3\tB\ty"}, 2, "H0@0 H1@0 F1@0 H1@1 F1@1 F0@1 H0@2 H1@2 F1@2 F0@2"},
      {{u"1\tA\tx"}, 1, "H0@0 F0@0"},
  };
  for (const Case& c : cases) {
    BandTablePtr table = MakeGroupedTable({}, c.levels);
    for (const char16_t* row : c.rows) ASSERT_GE(table->AddRowFromText(row, 0), 0);
    CXError error;
    for (int64_t row = 0; row < table->GetRowCount(); ++row) EXPECT_TRUE(table->RunBreakEvents(row, &error));
    EXPECT_TRUE(table->RunPendingFooters(&error));
    EXPECT_TRUE(table->RunPendingFooters(&error));  // once only
    std::string events;
    for (const std::string& e : table->events) events += (events.empty() ? "" : " ") + e;
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(table->GetDisplayEventRow(), -1);
  }
  // Init events in break order; an invisible footer shows no display event.
  BandTablePtr table = MakeGroupedTable({u"1\tA\tx"}, 2);
  table->GetBand(0, false)->AsContainer()->SetVisible(false, true);
  CXError error;
  EXPECT_EQ(table->RunInitEvent(), 1);
  EXPECT_TRUE(table->RunBreakEvents(0, &error));
  EXPECT_TRUE(table->RunPendingFooters(&error));
  std::string events;
  for (const std::string& e : table->events) events += (events.empty() ? "" : " ") + e;
  // The bands' init events, then the table's, then its columns'.
  EXPECT_EQ(events,
            "H0@-1 init F0@-1 init H1@-1 init F1@-1 init T@-1 init C0@-1 init C1@-1 init C2@-1 init H0@0 H1@0 F1@0");
}

TEST_F(TableBreaksTest, PageStopEndsBandEvents) {
  const struct Case {
    size_t stopAfter;  // 0: the page goes on
    const char* events;
  } cases[] = {
      {0, "H0@0 H1@0 F1@0 F0@0"},
      {1, "H0@0"},
      {3, "H0@0 H1@0 F1@0"},
      {4, "H0@0 H1@0 F1@0 F0@0"},
  };
  for (const Case& c : cases) {
    BandTablePtr table = MakeGroupedTable({u"1\tA\tx"}, 2);
    CFlagsPage page;
    table->page = &page;
    table->stopAfter = c.stopAfter;
    table->SetDisplayEventRow(5);
    CXError error;
    bool going = table->RunBreakEvents(0, &error);
    if (going) going = table->RunPendingFooters(&error);
    EXPECT_EQ(going, c.stopAfter == 0) << c.stopAfter;
    std::string events;
    for (const std::string& e : table->events) events += (events.empty() ? "" : " ") + e;
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(table->GetDisplayEventRow(), 5);  // the row context is put back
    // Each event entered the page's context and left it, a stopping one included.
    EXPECT_EQ(page.entered, table->events.size());
    EXPECT_EQ(page.depth, 0);
    table->page = nullptr;
  }
  {
    // A stop during the init events ends them there: the table's own does not run.
    BandTablePtr table = MakeGroupedTable({u"1\tA\tx"}, 2);
    CFlagsPage page;
    table->page = &page;
    table->stopAfter = 2;
    EXPECT_EQ(table->RunInitEvent(), 0);
    EXPECT_EQ(table->events, (std::vector<std::string>{"H0@-1 init", "F0@-1 init"}));
    table->page = nullptr;
  }
  // With the page's bit 3 a sort leaves the remembered column, and breaks stay as they are.
  BandTablePtr table = MakeGroupedTable({u"2\tA\tx", u"1\tB\tx"});
  CFlagsPage page;
  page.flags = 0x9;
  table->page = &page;
  table->SetBreakText(0, u"REGION");
  table->ResolveBreakColumns();
  EXPECT_EQ(table->GetColumnCount(), 3);
  const int32_t key = 0;
  const int32_t way = kSortAscending;
  ASSERT_TRUE(table->SortRows(&key, &way, 1, 0, -1, -1));
  EXPECT_EQ(ColumnTexts(*table, 0), "1,2");
  EXPECT_EQ(table->GetSortColumn(), -1);
  table->page = nullptr;
}

TEST_F(TableBreaksTest, BandHeights) {
  BandTablePtr table = MakeGroupedTable({u"0\tA\tx", u"1\tA\ty", u"2\tB\ty"}, 2);
  table->SetBandHeight(0, true, 20);
  table->SetBandHeight(0, false, 10);
  table->SetBandHeight(1, true, 5);
  table->SetBandHeight(1, false, 3);
  EXPECT_EQ(table->GetBandHeightOf(0, true), 20);
  EXPECT_EQ(table->GetHeaderHeightAbove(0), 25);
  EXPECT_EQ(table->GetHeaderHeightAbove(1), 5);
  EXPECT_EQ(table->GetHeaderHeightAbove(2), 25);
  // Row 0 alone collapsed at level 1: it shows the headers of levels 0 and 1, and no
  // footer (its level-0 group goes on).
  table->SetGroupState(0, 1, 1, 0);
  EXPECT_EQ(table->GetCollapsedGroupHeight(0), 25);
  EXPECT_EQ(table->GetCollapsedGroupHeight(1), 0);
  table->ExpandAllGroups();
  table->SetGroupState(1, 1, 1, 0);  // row 1 alone, level 1: it ends the level-0 group
  EXPECT_EQ(table->GetCollapsedGroupHeight(1), 5 + 10);
  table->GetBand(0, true)->AsContainer()->SetVisible(false, true);
  EXPECT_EQ(table->GetBandHeight(0, true), 0);
  EXPECT_EQ(table->GetHeaderHeightAbove(0), 5);
}

}  // namespace table_breaks_test
}  // namespace qz::test
