// The table's exchange with the browser and its own state: window requests and their
// refusals, sorting and searching for the browser, the posted selection, navigation,
// changed-row tracking, the saved content, the table block's versions, the selection
// modes, the properties and the facade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/PropertyAccessors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableFacade.h"
#include "controls/tables/tests/TableOrderSupport.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/ValuePersistence.h"

namespace qz::test {
namespace table_exchange_test {

// A table that records the windows it hands to the page.
class CWindowTable final : public CTableControl {
 public:
  CWindowTable() : CTableControl(nullptr) { SetName(u"TABLE"); }
  std::vector<CTableWindow> windows;

 protected:
  void WriteTableWindow(const CTableWindow& window, CXError* /*error*/) override { windows.push_back(window); }
};

using WindowTablePtr = std::unique_ptr<CWindowTable, void (*)(CElement*)>;

// A table of `rows` rows, its first column holding "r<row>" and the second the row
// number.
WindowTablePtr MakeWindowTable(int64_t rows) {
  WindowTablePtr table(new CWindowTable(), [](CElement* e) { e->Release(); });
  EXPECT_EQ(table->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
  EXPECT_EQ(table->AddColumn(u"NUM", kTypeEdit, -1, false), 1);
  for (int64_t i = 0; i < rows; ++i) {
    const std::string text = "r" + std::to_string(i) + "\t" + std::to_string(i);
    EXPECT_EQ(table->AddRowFromText(platform::Utf8ToUtf16(text), 0), i);
  }
  return table;
}

std::string Column(CTableControl& table, int32_t column) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    CValue value;
    table.GetCellValue(value, row, column);
    out += (row ? "," : "") + TableAsText(value);
  }
  return out;
}

TEST(TableExchangeTest, WindowsAreClampedToTheRows) {
  struct Case {
    int64_t rows, start;
    int32_t count, extra;
    int64_t wantStart;
    int32_t wantCount;
  } cases[] = {
      {100, 90, 20, 0, 80, 20},  // past the end: the last 20 rows
      {100, 10, 0, 5, 0, 100},   // count 0: every row
      {5, 3, 10, 0, 0, 5},       // more than the table holds
      {100, 7, 0, 0, 0, 100},    // no count and no extra: from row 0
      {0, 0, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WindowTablePtr table = MakeWindowTable(c.rows);
    CXError error;
    ASSERT_TRUE(table->RequestWindow(&error, c.start, c.count, c.extra, -1, 0, u""));
    ASSERT_EQ(table->windows.size(), 1u);
    EXPECT_EQ(table->windows[0].nStart, c.wantStart) << c.rows << " " << c.start;
    EXPECT_EQ(table->windows[0].nCount, c.wantCount) << c.rows << " " << c.start;
    EXPECT_EQ(table->windows[0].nTotal, c.rows);
  }
  // -1, -1: the whole table.
  WindowTablePtr table = MakeWindowTable(12);
  ASSERT_TRUE(table->RequestWindow(nullptr, -1, -1, 0, -1, 0, u""));
  EXPECT_EQ(table->windows.back().nStart, 0);
  EXPECT_EQ(table->windows.back().nCount, 0);
  EXPECT_EQ(table->windows.back().nShown, 12);
}

TEST(TableExchangeTest, BadColumnsAndRefusedSearchesWriteNothing) {
  WindowTablePtr table = MakeWindowTable(10);
  const std::string before = Column(*table, 0);
  struct Case {
    int32_t column;
    const char16_t* text;
  } cases[] = {{-5, u"r3"}, {2, u"r3"}, {7, u""}, {0x7FFFFFFF, u"x"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(table->RequestWindow(nullptr, 0, 5, 0, c.column, 0, c.text)) << c.column;
  }
  // A column that cannot be sorted refuses its search.
  table->GetTableColumn(1)->SetColumnFlag(kColumnSortable, false);
  EXPECT_FALSE(table->RequestWindow(nullptr, 0, 5, 0, 1, 0, u"3"));
  EXPECT_TRUE(table->windows.empty());
  EXPECT_EQ(Column(*table, 0), before);
}

TEST(TableExchangeTest, SortingAndSearchingForTheBrowser) {
  WindowTablePtr table = MakeWindowTable(0);
  for (const char16_t* row : {u"b\t2", u"d\t4", u"a\t1", u"c\t3"}) table->AddRowFromText(row, 0);
  table->SelectExclusive(1);  // "d"
  // Operation 1 sorts descending, any other ascending; the selection follows its row.
  ASSERT_TRUE(table->RequestWindow(nullptr, 0, 4, 0, 0, 1, u""));
  EXPECT_EQ(Column(*table, 0), "d,c,b,a");
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{0});
  bool descending = false;
  EXPECT_EQ(table->GetBrowserSortColumn(descending), 0);
  EXPECT_TRUE(descending);
  ASSERT_TRUE(table->RequestWindow(nullptr, 0, 4, 0, 0, 0, u""));
  EXPECT_EQ(Column(*table, 0), "a,b,c,d");
  EXPECT_TRUE(table->IsRowChanged(3));

  // A search sorts on its column, selects the row found and centres the window on it.
  table->windows.clear();
  ASSERT_TRUE(table->RequestWindow(nullptr, 0, 1, 1, 0, 0, u"c"));
  ASSERT_EQ(table->windows.size(), 1u);
  EXPECT_EQ(table->windows[0].nFound, 2);
  EXPECT_EQ(table->windows[0].nStart, 1);
  EXPECT_EQ(table->windows[0].nCount, 3);
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{2});
  // No row found: the window starts at row 0.
  ASSERT_TRUE(table->RequestWindow(nullptr, 0, 2, 1, 0, 0, u"zz"));
  EXPECT_EQ(table->windows.back().nStart, 0);
  EXPECT_EQ(table->windows.back().nCount, 3);
}

// Numbers compare through the runtime's operators.
using TableExchangeSearchTest = TableOrderFixture;

TEST_F(TableExchangeSearchTest, BrowserSearchesGoThroughTheColumnSearch) {
  WindowTablePtr table = MakeWindowTable(0);
  auto* edit = dynamic_cast<CEditControl*>(table->GetTableColumn(1)->GetCellControl());
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->SetInputKind(1), 1);
  const struct {
    const char* name;
    int32_t number;
  } rows[] = {{"Banane", 20}, {"abricot", 5}, {"cerise", 100}, {"Brugnon", 8}};
  for (const auto& row : rows) {
    std::vector<CValue> values(2);
    values[0] = TableText(row.name);
    values[1].SetInt(row.number);
    ASSERT_GE(table->AddRowFromValues(values, 0), 0);
  }
  struct Case {
    int32_t column;
    const char16_t* text;
    int64_t found;
  } cases[] = {
      // Texts, from row 0 of the column sorted (abricot, Banane, Brugnon, cerise): the
      // first cell that starts with the text, as the comparer orders texts.
      {0, u"b", 1},
      {0, u"BR", 2},
      {0, u"Ce", 3},
      {0, u"x", -1},
      // A numeric input column (sorted 5, 8, 20, 100): the first value at least the
      // one searched, never a prefix of the digits.
      {1, u"9", 2},
      {1, u"100", 3},
      {1, u"1", 0},
      {1, u"101", -1},
  };
  for (const Case& c : cases) {
    const std::string what = platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(table->SearchFromBrowser(c.column, false, c.text), c.found) << what;
    if (c.found >= 0) {
      EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{c.found}) << what;
    }
    EXPECT_TRUE(table->GetSearchValue().IsEmpty()) << what;
  }
}

TEST(TableExchangeTest, FilterRequestsReapplyTheFilters) {
  WindowTablePtr table = MakeWindowTable(12);
  // 31979: starts with.
  ASSERT_TRUE(table->RequestWindow(nullptr, 4, 5, 2, 0, 31979, u"r1"));
  EXPECT_EQ(Column(*table, 0), "r1,r10,r11");
  EXPECT_EQ(table->windows.back().nStart, 0);
  EXPECT_EQ(table->windows.back().nCount, 3);
  ASSERT_TRUE(table->RequestWindow(nullptr, 0, 5, 0, 0, 2, u""));
  EXPECT_EQ(table->GetRowCount(), 12);
}

TEST(TableExchangeTest, PostedSelection) {
  WindowTablePtr table = MakeWindowTable(6);
  table->SetBrowserMode(1);
  table->SetConfiguredSelectionMode(4);
  ASSERT_TRUE(table->IsTableMultiSelect());
  table->SelectExclusive(0);
  // Junk entries and rows past the end are passed over; rows not posted are unselected.
  ASSERT_TRUE(table->ApplyPostedSelection(u"3;x;1;99;-2", -1, 0, 0, nullptr));
  std::vector<int64_t> selected = table->GetSelection();
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int64_t>{1, 3}));
  // A single-selection table keeps one row.
  table->SetConfiguredSelectionMode(3);
  ASSERT_TRUE(table->ApplyPostedSelection(u"4;5", -1, 0, 0, nullptr));
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{4});
  // A table that cannot select keeps its selection.
  table->SetSelectionMode(0);
  ASSERT_TRUE(table->ApplyPostedSelection(u"2", 1000, 0, 0, nullptr));
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{4});
}

TEST(TableExchangeTest, Navigation) {
  WindowTablePtr table = MakeWindowTable(25);
  table->SetRowsPerPage(10);
  struct Case {
    int64_t row;
    const char16_t* name;
    int64_t target;
  } cases[] = {
      {0, u"tdPageSuivante", 9},
      {20, u"tdPageSuivante", 24},
      {5, u"tdPagePrecedente", 0},
      {15, u"tdPagePrecedente", 6},
      {3, u"tdSuivant", 4},
      {3, u"tdPrecedent", 2},
      {3, u"tdPremier", 0},
      {3, u"tdDernier", 24},
      {3, u"autre", -1},
      // Rows the browser posts outside the table count as its nearest end.
      {-40, u"tdPageSuivante", 9},
      {300, u"tdSuivant", 24},
      {-3, u"tdPrecedent", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->GetTableNavigationTarget(c.row, c.name), c.target) << platform::Utf16ToUtf8(c.name) << c.row;
  }
  // Without rows per page nor rows shown a page is one row: the targets stay rows.
  WindowTablePtr unpaged = MakeWindowTable(12);
  unpaged->SetPageSize(0);
  EXPECT_EQ(unpaged->GetTableNavigationTarget(11, u"tdPagePrecedente"), 11);
  EXPECT_EQ(unpaged->GetTableNavigationTarget(20, u"tdPageSuivante"), 11);
  WindowTablePtr empty = MakeWindowTable(0);
  EXPECT_EQ(empty->GetTableNavigationTarget(0, u"tdPageSuivante"), -1);

  WindowTablePtr paged = MakeWindowTable(95);
  paged->SetPageSize(10);
  paged->SetRowsPerPage(10);
  paged->UpdateDisplayedRange();
  paged->ShowLastPage();
  EXPECT_EQ(paged->GetFirstDisplayedRow(), 90);
  EXPECT_TRUE(paged->IsLastRowDisplayed());
  paged->ScrollToPageOf(37);
  EXPECT_EQ(paged->GetFirstDisplayedRow(), 30);
  EXPECT_FALSE(paged->IsLastRowDisplayed());
}

TEST(TableExchangeTest, ChangeTracking) {
  TablePtr table = MakeTable({u"A"});
  // Rows listed, then every row from 40: the listed rows from 40 go, later rows add
  // nothing.
  for (int64_t row : {45, 12, 41, 12, 7}) table->NotifyChange(1, CTableControl::kChangeOneRow, row);
  EXPECT_EQ(table->GetChangedRows(), (std::vector<int64_t>{7, 12, 41, 45}));
  table->NotifyChange(1, CTableControl::kChangeRowsFrom, 40);
  table->NotifyChange(1, CTableControl::kChangeOneRow, 50);
  EXPECT_EQ(table->GetChangedRows(), (std::vector<int64_t>{7, 12}));
  EXPECT_EQ(table->GetChangedFrom(), 40);
  EXPECT_TRUE(table->IsRowChanged(12));
  EXPECT_TRUE(table->IsRowChanged(70));
  EXPECT_FALSE(table->IsRowChanged(13));
  // Changes of the size, position, caption or look leave the rows.
  for (int32_t property : {5, 6, 18, 41, 42, 43, 52, 113, 3, 96, 39}) {
    table->NotifyChange(property, CTableControl::kChangeOneRow, 20);
  }
  EXPECT_FALSE(table->IsRowChanged(20));
  // A second row names the last changed row.
  table->NotifyChange(1, CTableControl::kChangeOneRow, 9, 33);
  EXPECT_EQ(table->GetLastChangedRow(), 33);
  // Suspended: nothing.
  table->SuspendTracking(true);
  table->NotifyChange(1, CTableControl::kChangeAllRows, -1);
  EXPECT_FALSE(table->IsAllChanged());
  table->SuspendTracking(false);
  table->NotifyChange(1, CTableControl::kChangeAllRows, -1);
  EXPECT_TRUE(table->IsAllChanged());
  EXPECT_TRUE(table->GetChangedRows().empty());
  table->ResetTracking(-1);
  EXPECT_FALSE(table->IsAllChanged());
  EXPECT_FALSE(table->IsRowChanged(7));
  EXPECT_EQ(table->GetLastChangedRow(), -1);
}

// A sort moves rows: every row is to be sent again, once per actual change of order.
TEST(TableExchangeTest, ASortChangesEveryRow) {
  TablePtr table = MakeTable({u"A", u"B"});
  for (const char16_t* row : {u"2\tx", u"1\ty", u"3\tz"}) ASSERT_GE(table->AddRowFromText(row, 0), 0);
  table->ResetTracking(-1);
  table->NotifyChange(1, CTableControl::kChangeOneRow, 1);
  ASSERT_TRUE(table->SortOnColumn(0, kSortAscending));
  EXPECT_TRUE(table->IsAllChanged());
  EXPECT_TRUE(table->GetChangedRows().empty());
  // The same sort again moves nothing.
  table->ResetTracking(-1);
  ASSERT_TRUE(table->SortOnColumn(0, kSortAscending));
  EXPECT_FALSE(table->IsAllChanged());
  // While the table reads ahead for an answer, nothing is tracked.
  table->SuspendTracking(true);
  ASSERT_TRUE(table->SortOnColumn(1, kSortDescending));
  EXPECT_FALSE(table->IsAllChanged());
  table->SuspendTracking(false);
  // The browser's sort takes the same road.
  CXError error;
  ASSERT_TRUE(table->RequestWindow(&error, 0, 3, 0, 0, 0, u""));
  EXPECT_EQ(ColumnTexts(*table, 0), "1,2,3");
  EXPECT_TRUE(table->IsAllChanged());
}

TEST(TableExchangeTest, WithBreaksAChangedRowShowsInItsNeighbours) {
  WindowTablePtr table = MakeWindowTable(6);
  table->ResetTracking(-1);
  table->NotifyChange(1, CTableControl::kChangeOneRow, 3);
  EXPECT_FALSE(table->IsRowOrNeighbourChanged(2));
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  struct Case {
    int64_t row;
    bool changed;
  } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(table->IsRowOrNeighbourChanged(c.row), c.changed) << c.row;
}

TEST(TableExchangeTest, TheRowDisplayEventRunsTheBreakEvents) {
  TablePtr table = MakeTable({u"K"});
  for (const char16_t* row : {u"x", u"x", u"y"}) table->AddRowFromText(row, 0);
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  table->SetBreakSavedColumn(0, 0);
  // Row 0 starts the group "x": the row's event, then the header band's. Row 1 is
  // inside it: the row's event only. The row context is put back.
  struct Case {
    int64_t row;
    size_t events;
  } cases[] = {{0, 2}, {1, 1}, {2, 3}};
  for (const Case& c : cases) {
    table->events.clear();
    EXPECT_TRUE(table->RunRowDisplayEvent(c.row)) << c.row;
    ASSERT_EQ(table->events.size(), c.events) << c.row;
    EXPECT_EQ(table->events[0], "19:T") << c.row;
    EXPECT_EQ(table->GetDisplayEventRow(), -1);
  }
  // The next row shown runs its display event; none after the last.
  table->events.clear();
  EXPECT_EQ(table->NextRowWithDisplay(-1), 0);
  EXPECT_EQ(table->events.front(), "19:T");
  EXPECT_EQ(table->NextRowWithDisplay(2), -1);
  // A memory table's rows are up to date: refreshing one inside answers true.
  EXPECT_TRUE(table->RefreshRow(1));
  EXPECT_FALSE(table->RefreshRow(3));
}

TEST(TableExchangeTest, SentRowsArePruned) {
  struct Case {
    std::vector<int64_t> listed;
    int64_t from;
    int64_t start, count;
    std::vector<int64_t> listedAfter;
    int64_t fromAfter;
  } cases[] = {
      {{10, 25}, 15, 0, 20, {}, 20},           // row 10 sent, every row from 15: from 20 on
      {{3, 25, 28, 29}, 30, 0, 10, {25}, 28},  // the rows just before "from" join it
      {{5, 50}, -1, 0, 10, {50}, -1},
      {{5}, -1, 10, 0, {5}, -1},  // nothing sent
  };
  for (const Case& c : cases) {
    TablePtr table = MakeTable({u"A"});
    for (int64_t row : c.listed) table->NotifyChange(1, CTableControl::kChangeOneRow, row);
    if (c.from >= 0) table->NotifyChange(1, CTableControl::kChangeRowsFrom, c.from);
    table->PruneTracking(c.start, c.count);
    EXPECT_EQ(table->GetChangedRows(), c.listedAfter) << c.start;
    EXPECT_EQ(table->GetChangedFrom(), c.fromAfter) << c.start;
  }
  // Every row changed: pruning keeps that.
  TablePtr table = MakeTable({u"A"});
  table->NotifyChange(1, CTableControl::kChangeAllRows, -1);
  table->PruneTracking(0, 100);
  EXPECT_TRUE(table->IsRowChanged(5));
}

// The bytes of the table's saved content.
Bytes ContentBytes(CTableControl& table) {
  CValue value(table.GetInitialContent());
  CSerialStream stream(0, 4096);
  EXPECT_EQ(LoadStreamFromBinaryValue(value, stream), 1);
  return Data(stream);
}

void SetContentBytes(CTableControl& table, const Bytes& bytes) {
  CRefBuffer buffer;
  RequireRefOk(buffer.Assign(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size())));
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  table.CListControl::SetProperty30(value);
}

TEST(TableExchangeTest, ContentIsSavedAndRestored) {
  TablePtr table = MakeTable({u"A", u"B"});
  table->AddRowFromText(u"un\t1", 0);
  table->AddRowFromText(u"deux\t", 0);
  table->AddRowFromText(u"\ttrois <&>", 0);
  ASSERT_TRUE(table->SaveContent());
  EXPECT_EQ(table->GetInitialContent().GetTypeWord(), 28);
  const Bytes saved = ContentBytes(*table);
  // The header 11111, then the block of the row count.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 24),
            Le32(12) << Le32(11111) << Le32(11111) << Le32(12) << Le32(3) << Le32(0));
  table->DeleteAllRows();
  table->AddRowFromText(u"autre\tligne", 0);
  ASSERT_TRUE(table->RestoreContent());
  ASSERT_EQ(table->GetRowCount(), 3);
  EXPECT_EQ(RowCells(*table, 0), "un|1");
  EXPECT_EQ(RowCells(*table, 1), "deux|");
  EXPECT_EQ(RowCells(*table, 2), "|trois <&>");
}

// The saved content is the control's value: preparing the output never reads it as the
// list's row texts.
TEST(TableExchangeTest, TheSavedContentIsNotReadAsRows) {
  TablePtr table = MakeTable({u"A", u"B"});
  table->AddRowFromText(u"un\t1", 0);
  table->AddRowFromText(u"deux\t2", 0);
  ASSERT_TRUE(table->SaveContent());
  table->PrepareOutput(0);
  ASSERT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(RowCells(*table, 0), "un|1");
  EXPECT_EQ(RowCells(*table, 1), "deux|2");
}

TEST(TableExchangeTest, ContentThatDoesNotReadRestoresNoRows) {
  TablePtr table = MakeTable({u"A", u"B"});
  for (int i = 0; i < 3; ++i) table->AddRowFromText(u"x\ty", 0);
  ASSERT_TRUE(table->SaveContent());
  const Bytes saved = ContentBytes(*table);
  struct Case {
    const char* what;
    Bytes bytes;
    bool answer;
    int64_t rows;
  } cases[] = {
      {"no header", Bytes{1, 2, 3}, true, 0},
      {"a count beyond the bytes",
       Bytes(saved.begin(), saved.begin() + 12)
           << Le32(12) << Le32(0x40000000) << Le32(0) << Bytes(saved.begin() + 24, saved.end()),
       true, 0},
      {"a negative count", Bytes(saved.begin(), saved.begin() + 12) << Le32(12) << Le32(5) << Le32(0x80000000), true,
       0},
      {"a newer format", Le32(12) << Le32(11112) << Le32(11112) << Bytes(saved.begin() + 12, saved.end()), true, 0},
      {"cut inside the cells", Bytes(saved.begin(), saved.end() - 5), false, 3},
  };
  for (const Case& c : cases) {
    SetContentBytes(*table, c.bytes);
    EXPECT_EQ(table->RestoreContent(), c.answer) << c.what;
    EXPECT_EQ(table->GetRowCount(), c.rows) << c.what;
  }
  // A value that is not bytes: an empty table.
  table->CListControl::SetProperty30(TableText("texte"));
  EXPECT_TRUE(table->RestoreContent());
  EXPECT_EQ(table->GetRowCount(), 0);
}

// The table's block replaced by one of another version.
Bytes WithTableBlock(const Bytes& saved, int32_t version, uint32_t options) {
  // The block of a table without columns: version, length and ten words.
  const size_t size = 48;
  Bytes bytes(saved.begin(), saved.end() - size);
  return bytes << Le32(uint32_t(version)) << Le32(44) << Le32(3) << Le32(0) << Le32(0) << Le32(options) << Le32(0)
               << Le32(0) << Le32(0) << Le32(0) << Le32(1) << Le32(0);
}

TEST(TableExchangeTest, TheTableBlockVersions) {
  TablePtr table = MakeTable({});
  table->SetRowsPerPage(12);
  table->SetHostValue(77);
  table->SetLinkRowControls(false);
  table->CListControl::SetProperty30(CValue());  // an empty text
  CSerialStream stream(0, 4096);
  table->SaveState(stream, CSerialOptions{});
  const Bytes saved = Data(stream);
  ASSERT_EQ(Bytes(saved.end() - 48, saved.end() - 40), Le32(621) << Le32(44));
  struct Case {
    int32_t version;
    int32_t error;
    bool bit5;
  } cases[] = {{611, 310014, false}, {700, 310084, false}, {620, 0, true}, {621, 0, false}, {613, 0, true}};
  for (const Case& c : cases) {
    TablePtr loaded = MakeTable({});
    Load(stream, WithTableBlock(saved, c.version, 0x0F));
    EXPECT_EQ(ErrorOf([&] {
                static_cast<void>(stream.ReadDwordValue());  // the type code
                loaded->LoadState(stream, CSerialOptions{});
              }),
              c.error)
        << c.version;
    if (c.error != 0) continue;
    EXPECT_EQ(loaded->LinksRowControls(), c.bit5) << c.version;
    EXPECT_TRUE(loaded->GetQuietAdd()) << c.version;
    // The empty content is bytes.
    EXPECT_EQ(loaded->GetInitialContent().GetTypeWord(), 28) << c.version;
  }
  TablePtr loaded = MakeTable({u"OLD"});
  Load(stream, saved);
  static_cast<void>(stream.ReadDwordValue());
  loaded->LoadState(stream, CSerialOptions{});
  EXPECT_EQ(loaded->GetRowsPerPage(), 12);
  EXPECT_EQ(loaded->GetHostValue(), 77);
  EXPECT_EQ(loaded->GetColumnCount(), 0);
}

// A page of a given description format, for the table's older description layouts.
class CFormatPage final : public IPageSite {
 public:
  explicit CFormatPage(uint32_t format) : m_format(format) {}
  uint32_t GetFlagsWord() override { return 1; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 0; }
  uint32_t GetPageFormat() override { return m_format; }
  CHostObjectHolder* GetPageHolder() override { return nullptr; }
  CElement* GetPageElement() override { return nullptr; }

 private:
  uint32_t m_format;
};

class CPagedTable final : public CTableControl {
 public:
  CPagedTable() : CTableControl(nullptr) {}
  IPageSite* GetPage() override { return page; }
  IPageSite* page = nullptr;
};

// The table's level in the compiled description's layout: three words a, b, c in front
// (a gives option bit 3, b bit 4), then the options as the page's format and the block's
// version amend them (bit 0 forced below 614 unless the page is older than format 7024,
// bit 1 dropped below 615 on pages older than 7114, bit 2 dropped below 618).
TEST(TableExchangeTest, TheDescriptionLayoutsOptionBits) {
  const struct Case {
    int32_t version;
    uint32_t format;  // 0: no page
    uint32_t options;
    uint32_t ab;  // a and b
    uint32_t expected;  // bits 0 to 4 of the options
  } cases[] = {
      {613, 7100, 0x0, 0, 0x1},  {613, 7000, 0x2, 0, 0x0},  {613, 0, 0x2, 0, 0x3},   {614, 7000, 0x3, 0, 0x1},
      {614, 7200, 0x2, 0, 0x2},  {615, 7000, 0x2, 0, 0x2},  {617, 7000, 0x4, 0, 0x0}, {618, 7000, 0x4, 0, 0x4},
      {620, 7200, 0x18, 0, 0x0}, {620, 7200, 0x0, 1, 0x18},
  };
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version << " " << c.format << " " << c.options);
    // Selection mode, a, b, c, rows per page, browser mode, options, filter operator,
    // header groups, host value, no columns; the quiet flag from 617, breaks from 619.
    Bytes rest = Le32(3) << Le32(c.ab) << Le32(c.ab) << Le32(1) << Le32(7) << Le32(0) << Le32(c.options) << Le32(0)
                         << Le32(0) << Le32(5) << Le32(0);
    if (c.version >= 617) rest = rest << Le32(1);
    if (c.version >= 619) rest = rest << Le32(0);
    const Bytes bytes = Le32(uint32_t(c.version)) << Le32(uint32_t(rest.size() + 4)) << rest;
    CElementRef made(new CPagedTable());
    auto* table = static_cast<CPagedTable*>(made.Get());
    CFormatPage page(c.format);
    if (c.format) table->page = &page;
    CSerialStream stream(0, 4096);
    Load(stream, bytes);
    ASSERT_EQ(ErrorOf([&] { table->LoadTableLevel(stream, legacy); }), 0);
    EXPECT_EQ(uint32_t(table->GetTableOptions()) & 0x1F, c.expected);
    EXPECT_EQ(table->GetRowsPerPage(), 7);
    EXPECT_EQ(table->GetHostValue(), 5);
    EXPECT_EQ(table->GetQuietAdd(), c.version >= 617);
    EXPECT_TRUE((table->GetOptions() & kListTableBit) != 0);  // c bit 0
    table->page = nullptr;
  }
}

// A described table: the list's description level, then the table's. The table family
// keeps the windowed-browsing bit whatever its browser mode, and the content of
// descriptions before 617 (618 for a content that is not bytes) is the empty bytes.
TEST(TableExchangeTest, ADescribedTableKeepsItsWindowedBitAndEmptiesOldContents) {
  const auto text = [](const char* t) {
    Bytes b(t, t + std::strlen(t));
    b.push_back(0);
    return b;
  };
  CValue words = TableText("un");
  CValue bytes;
  CRefBuffer two;
  ASSERT_EQ(two.AssignBinary("xy", 2), 0);
  RequireRefOk(bytes.SetBinary(two));
  const struct Case {
    int32_t version;
    const CValue* content;
    uint32_t windowed;
    int32_t browserMode;
    uint16_t type;  // of the content loaded (0: a text)
    int32_t length;
  } cases[] = {
      {616, &words, 1, 0, 28, 0}, {617, &words, 0, 0, 28, 0},  {617, &bytes, 1, 1, 28, 2},
      {618, &words, 0, 1, 0, 2}, {618, &bytes, 1, 2, 28, 2},
  };
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version << " " << c.windowed << " " << c.browserMode);
    CSerialStream content;
    CValue(*c.content).Save(content);
    Bytes list = Le32(uint32_t(c.version)) << Le32(0) << Le32(1) << Le32(0) << Data(content) << text("FILE")
                                            << text("KEY") << Le32(1) << text("NAME") << text("") << Le32(0)
                                            << Le32(c.windowed) << Le32(0);
    CSerialStream filter;
    CValue().Save(filter);
    list = list << Data(filter) << Le32(0) << Le32(100) << Le32(1) << Le32(0) << Le32(-1);
    const Bytes rest = Le32(3) << Le32(0) << Le32(0) << Le32(1) << Le32(0) << Le32(uint32_t(c.browserMode))
                               << Le32(0x2F) << Le32(0) << Le32(0) << Le32(0) << Le32(0) << Le32(0) << Le32(0);
    const Bytes table = Le32(620) << Le32(uint32_t(rest.size() + 4)) << rest;
    TablePtr loaded = MakeTable({});
    CSerialStream in;
    Load(in, list << table);
    ASSERT_EQ(ErrorOf([&] {
                loaded->LoadListLevel(in, true);
                loaded->LoadTableLevel(in, legacy);
              }),
              0);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ((loaded->GetOptions() & kListWindowed) != 0, c.windowed != 0);
    EXPECT_EQ(loaded->GetBrowserMode(), c.browserMode);
    CValue loadedContent(loaded->GetInitialContent());
    if (c.type == 28) {
      EXPECT_EQ(loadedContent.GetTypeCode(), c.type);
      CRefBuffer held;
      ASSERT_EQ(loadedContent.GetBinary(held), 0);
      EXPECT_EQ(held.GetLength(), c.length);
    } else {
      EXPECT_TRUE(CValue::IsTextType(loadedContent.GetTypeCode()));
      EXPECT_EQ(TableAsText(loadedContent), "un");
    }
  }
}

TEST(TableExchangeTest, SelectionModes) {
  struct Case {
    int32_t posted, configured;
  } mapped[] = {{0, 5}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}};
  for (const Case& c : mapped) {
    TablePtr table = MakeTable({u"A"});
    table->SetConfiguredSelectionMode(c.posted);
    EXPECT_EQ(table->GetSelectionMode(), c.configured) << c.posted;
  }
  // The mode as the table answers it, by its state.
  struct Answer {
    int32_t mode, state, options, browser, answer;
  } answers[] = {{3, 0, 0, 0, 3}, {3, 1, 0, 0, 1}, {4, 1, 0, 0, 2},    {5, 1, 0, 0, 0},
                 {2, 1, 0, 0, 2}, {3, 5, 0, 0, 0}, {4, 1, 0x10, 0, 3}, {4, 1, 0x10, 1, 2}};
  for (const Answer& a : answers) {
    TablePtr table = MakeTable({u"A"});
    table->SetSelectionMode(a.mode);
    table->SetTableOptions(a.options);
    table->SetBrowserMode(a.browser);
    table->SetPropertyByNumber(12, CValue::CValueFromInt(a.state), 0);
    EXPECT_EQ(table->GetAnsweredSelectionMode(), a.answer) << a.mode << " " << a.state;
  }
}

TEST(TableExchangeTest, Properties) {
  TablePtr table = MakeTable({u"A", u"B", u"C"});
  table->AddRowFromText(u"x\ty\tz", 0);
  // The colour codes of the caption.
  table->SetPropertyByNumber(3, TableText("Titre"), 0);
  table->GetSelectedRowStyle().SetTextColour(0x123456);
  table->SetPropertyByNumber(3,
                             TableText("\x1F"
                                       "B"),
                             0);
  EXPECT_EQ(table->GetSelectedRowStyle().GetTextColour(), kColumnColourNone);
  EXPECT_EQ(table->GetSelectedRowStyle().GetBackColour(), kColumnColourNone);
  table->SetPropertyByNumber(3,
                             TableText("\x1F"
                                       "C"),
                             0);
  CValue caption;
  table->GetPropertyByNumber(3, caption);
  EXPECT_EQ(TableAsText(caption), "Titre");

  // -3 as background drops every cell's own style.
  table->GetOrCreateCellData(0, 1)->SetBackColour(0x00FF00);
  table->SetPropertyByNumber(11, CValue::CValueFromInt(-3), 0);
  EXPECT_EQ(table->GetCellData(0, 1), nullptr);
  // A background written in pairs is read back; different row backgrounds read as none.
  table->SetPropertyByNumber(11, CValue::CValueFromInt(0x0000FF), 0);
  CValue back;
  table->GetPropertyByNumber(11, back);
  EXPECT_EQ(TableAsText(back), std::to_string(0x0000FF));
  table->GetRowStyle(1).SetBackColour(0x111111);
  table->GetPropertyByNumber(11, back);
  EXPECT_EQ(TableAsText(back), std::to_string(int32_t(kColumnColourNone)));

  // P24 binds the fields in order and leaves the columns without a field.
  table->GetTableColumn(2)->BindToItem(u"GARDE");
  table->SetPropertyByNumber(24, TableText("A|B"), 0);
  EXPECT_EQ(platform::Utf16ToUtf8(table->GetTableColumn(0)->GetBoundItem()), "A");
  EXPECT_EQ(platform::Utf16ToUtf8(table->GetTableColumn(1)->GetBoundItem()), "B");
  EXPECT_EQ(platform::Utf16ToUtf8(table->GetTableColumn(2)->GetBoundItem()), "GARDE");
  CValue items;
  table->GetPropertyByNumber(24, items);
  EXPECT_EQ(TableAsText(items), "A|B|GARDE");

  // P37: rows per page; 0 is ignored on a bound table.
  table->SetPropertyByNumber(37, CValue::CValueFromInt(15), 0);
  table->SetPropertyByNumber(37, CValue::CValueFromInt(0), 0);
  CValue rows;
  table->GetPropertyByNumber(37, rows);
  EXPECT_EQ(TableAsText(rows), "0");
  table->SetRowsPerPage(15);
  table->SetSourceName(u"FICHIER");
  table->SetPropertyByNumber(37, CValue::CValueFromInt(0), 0);
  table->GetPropertyByNumber(37, rows);
  EXPECT_EQ(TableAsText(rows), "15");

  // P13 and the properties the table does not have.
  table->SetPropertyByNumber(13, CValue::CValueFromInt(0), 0);
  EXPECT_FALSE(table->IsModified());
  CValue unused;
  EXPECT_THROW(table->GetPropertyByNumber(21, unused), CXPropNomImplemente);
  EXPECT_THROW(table->GetPropertyByNumber(31, unused), CXPropNomImplemente);
  EXPECT_THROW(table->GetPropertyByNumber(30, unused), CXPropNomImplemente);
}

TEST(TableExchangeTest, TheEntryTable) {
  TablePtr table = MakeTable({});
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* rows = table->GetPropertyTable(count, stride);
  ASSERT_EQ(count, 27);
  ASSERT_EQ(stride, 6);
  // (18, 3) stands seventh, (44, 1) last.
  EXPECT_EQ(rows[6 * 3], 18);
  EXPECT_EQ(rows[6 * 3 + 2], 3);
  EXPECT_EQ(rows[26 * 3], 44);
  EXPECT_EQ(rows[26 * 3 + 1], 0xFFFF);
}

TEST(TableExchangeTest, TheFacade) {
  TablePtr table = MakeTable({u"A", u"B"});
  auto* facade = dynamic_cast<CTableFacade*>(table->GetFacade());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetColumnCount(), 2);
  EXPECT_EQ(facade->AddRowFromText(u"1\t2", 0), 0);
  CValue values[2] = {TableText("3"), TableText("4")};
  EXPECT_EQ(facade->AddRowFromValueArray(values, 2, 0), 1);
  EXPECT_EQ(facade->AddRowFromValueArray(nullptr, 2, 0), -1);
  EXPECT_EQ(facade->GetTableRowCount(), 2);
  EXPECT_EQ(facade->SaveContent(), 1);
  EXPECT_EQ(facade->DeleteTableRow(0), 1);
  EXPECT_EQ(facade->RestoreContent(), 1);
  EXPECT_EQ(RowCells(*table, 1), "3|4");
  facade->SetSelectionMode(1);
  EXPECT_EQ(facade->GetSelectionMode(), 3);
  facade->SetTableOption1(1);
  EXPECT_EQ(facade->GetTableOption1(), 1);
  facade->SetRowsPerPage(20);
  EXPECT_EQ(facade->GetRowsPerPage(), 20);
  // Printing needs the runtime's procedures: without them, false and the error.
  CXError error;
  EXPECT_EQ(facade->Print(0, &error), 0);
  EXPECT_EQ(error.GetId(), 310230);
  EXPECT_FALSE(table->IsPrinting());
  EXPECT_FALSE(table->PrintForHost(nullptr, nullptr));
  facade->Release();
}

// Each option operation of the facade sets and reads its own bit of the options word,
// and only that bit.
TEST(TableExchangeTest, TheFacadesOptionOperationsEachOwnTheirBit) {
  struct CCase {
    const char* name;
    int32_t bit;
    void (CTableFacade::*set)(int32_t) noexcept;
    int32_t (CTableFacade::*get)() noexcept;
  };
  const CCase cases[] = {
      {"host option 0", 0x1, &CTableFacade::SetTableOption0, &CTableFacade::GetTableOption0},
      {"host option 1", 0x2, &CTableFacade::SetTableOption1, &CTableFacade::GetTableOption1},
      {"input row shown", kTableInputRow, &CTableFacade::SetInputRowShown, &CTableFacade::GetInputRowShown},
      {"write on leave", kTableWriteOnLeave, &CTableFacade::SetWriteRowOnLeave, &CTableFacade::GetWriteRowOnLeave},
      {"code units", kTableCompareByCodeUnit, &CTableFacade::SetCompareByCodeUnit,
       &CTableFacade::GetCompareByCodeUnit},
      {"row controls", kTableLinkRowControls, &CTableFacade::SetLinkRowControls, &CTableFacade::GetLinkRowControls},
  };
  for (const CCase& c : cases) {
    TablePtr table = MakeTable({u"A"});
    auto* facade = dynamic_cast<CTableFacade*>(table->GetFacade());
    ASSERT_NE(facade, nullptr);
    table->SetTableOptions(0);
    (facade->*c.set)(1);
    EXPECT_EQ(table->GetTableOptions(), c.bit) << c.name;
    EXPECT_EQ((facade->*c.get)(), 1) << c.name;
    table->SetTableOptions(~0);
    (facade->*c.set)(0);
    EXPECT_EQ(table->GetTableOptions(), ~c.bit) << c.name;
    EXPECT_EQ((facade->*c.get)(), 0) << c.name;
    facade->Release();
  }
}

TEST(TableExchangeTest, TheFacadeReachesBreaksGridAndSnapshots) {
  TablePtr table = MakeTable({u"A", u"B"});
  for (const char16_t* row : {u"x\t1", u"x\t2", u"y\t3"}) table->AddRowFromText(row, 0);
  auto* facade = dynamic_cast<CTableFacade*>(table->GetFacade());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->AddBreakAtEnd(), 0);
  EXPECT_EQ(facade->AddBreakAt(0), 0);
  EXPECT_EQ(facade->GetBreakCount(), 2);
  facade->SetBreakColumnName(1, u"B");
  EXPECT_EQ(std::u16string(facade->GetBreakColumnName(1)), u"B");
  EXPECT_EQ(std::u16string(facade->GetBreakColumnName(7)), u"");
  facade->SetBreakSavedColumn(0, 0);
  EXPECT_EQ(facade->GetBreakSavedColumn(0), 0);
  EXPECT_EQ(facade->GetBreakSavedColumn(-1), -1);
  facade->SetBreakHeaderHeight(0, 30);
  facade->SetBreakFooterHeight(0, 12);
  EXPECT_EQ(facade->GetBreakHeaderHeight(0), 30);
  EXPECT_EQ(facade->GetBreakFooterHeight(0), 12);
  // The bands' facades, each handed with a reference.
  CElementFacade* header = facade->GetBreakHeaderFacade(0);
  CElementFacade* footer = facade->GetBreakFooterFacade(0);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  EXPECT_NE(header, footer);
  header->Release();
  footer->Release();
  EXPECT_EQ(facade->GetBreakFooterFacade(5), nullptr);
  facade->SwapBreaks(0, 1);
  EXPECT_EQ(std::u16string(facade->GetBreakColumnName(0)), u"B");
  facade->RemoveBreak(0);
  facade->RemoveBreak(9);
  EXPECT_EQ(facade->GetBreakCount(), 1);
  // The break on column A, at 1-based rows: "x" from 1 to 2, "y" at 3.
  struct Case {
    int64_t row;
    int32_t header, footer;
  } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0, 0, 0}, {4, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(facade->IsGroupHeaderBoundary(0, c.row), c.header) << c.row;
    EXPECT_EQ(facade->IsGroupFooterBoundary(0, c.row), c.footer) << c.row;
  }
  EXPECT_EQ(facade->IsGroupHeaderBoundary(3, 1), 0);
  static_cast<void>(facade->IsGroupHeaderBoundary(0, 3));
  EXPECT_EQ(facade->GetLastGroupRow(), 3);

  // The header grid: made on demand, handed with a reference.
  EXPECT_EQ(facade->GetHeaderGroupsUsed(), 0);
  facade->SetHeaderGroupsUsed(1);
  EXPECT_EQ(facade->GetHeaderGroupsUsed(), 1);
  IHeaderGroupStore* grid = facade->GetHeaderGroups();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid, table->GetHeaderGroups(false));
  EXPECT_EQ(grid->GetColumnCount(), 2);
  grid->Release();

  // Edit snapshots: none without the table's flag; restored once.
  EXPECT_EQ(facade->TakeEditSnapshots(0), 0);
  EXPECT_EQ(facade->RestoreEditSnapshots(), 0);
  table->SetSnapshotFlag(true);
  EXPECT_EQ(facade->TakeEditSnapshots(0), 1);
  EXPECT_EQ(facade->RestoreEditSnapshots(), 1);
  EXPECT_EQ(facade->RestoreEditSnapshots(), 0);
  facade->Release();
}

TEST(TableExchangeTest, GridAndBreaksAreSavedWithTheTable) {
  TablePtr table = MakeTable({u"A", u"B"});
  table->SetHeaderGroupsUsed(true);
  CHeaderGroupStore& grid = *table->GetHeaderGroups(true);
  grid.SetLevelCount(2);
  IHeaderCell* top = grid.GetCell(1, 0);
  ASSERT_NE(top, nullptr);
  top->SetCaption(u"Haut");
  top->Release();
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  table->SetBreakSavedColumn(0, 1);
  table->SetBreakText(0, u"B");
  CSerialStream stream(0, 4096);
  table->SaveState(stream, CSerialOptions{});
  const Bytes saved = Data(stream);

  TablePtr loaded = MakeTable({u"OLD"});
  ASSERT_EQ(loaded->AddBreakAt(-1), 0);
  Load(stream, saved);
  static_cast<void>(stream.ReadDwordValue());  // the type code
  loaded->LoadState(stream, CSerialOptions{});
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_TRUE(loaded->UsesHeaderGroups());
  CHeaderGroupStore* again = loaded->GetHeaderGroups(false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetLevelCount(), 2);
  IHeaderCell* loadedTop = again->GetCell(1, 0);
  ASSERT_NE(loadedTop, nullptr);
  EXPECT_EQ(std::u16string(loadedTop->GetCaption()), u"Haut");
  loadedTop->Release();
  EXPECT_EQ(loaded->GetBreakCount(), 1);
  EXPECT_EQ(loaded->GetBreakSavedColumn(0), 1);
  EXPECT_EQ(std::u16string(loaded->GetBreakText(0)), u"B");

  // A grid that loads without levels is let go, and the flag with it.
  TablePtr other = MakeTable({u"A", u"B"});
  other->SetHeaderGroupsUsed(true);
  other->GetHeaderGroups(true)->SetLevelCount(0);
  CSerialStream otherStream(0, 4096);
  other->SaveState(otherStream, CSerialOptions{});
  Bytes bytes = Data(otherStream);
  TablePtr dropped = MakeTable({});
  Load(otherStream, bytes);
  static_cast<void>(otherStream.ReadDwordValue());
  dropped->LoadState(otherStream, CSerialOptions{});
  EXPECT_EQ(dropped->GetColumnCount(), 2);
  EXPECT_FALSE(dropped->UsesHeaderGroups());
  EXPECT_EQ(dropped->GetHeaderGroups(false), nullptr);
  // Without the flag no grid is written, nor read back.
  TablePtr plain = MakeTable({u"A"});
  plain->GetHeaderGroups(true);
  CSerialStream plainStream(0, 4096);
  plain->SaveState(plainStream, CSerialOptions{});
  TablePtr plainLoaded = MakeTable({});
  Load(plainStream, Data(plainStream));
  static_cast<void>(plainStream.ReadDwordValue());
  plainLoaded->LoadState(plainStream, CSerialOptions{});
  EXPECT_FALSE(plainLoaded->UsesHeaderGroups());
  EXPECT_EQ(plainLoaded->GetHeaderGroups(false), nullptr);
}

// A host query of a kind and sub-kind.
class CTableQuery final : public IHostQuery {
 public:
  CTableQuery(int32_t kind, int32_t sub) : m_kind(kind), m_sub(sub) {}
  int32_t GetKind() override { return m_kind; }
  int32_t GetSubKind() override { return m_sub; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_kind;
  int32_t m_sub;
};

TEST(TableExchangeTest, QueriesOfTheHost) {
  TablePtr table = MakeTable({u"A", u"B"});
  // 36 with the sub-kinds 1 to 5: every column runs the event of the sub-kind.
  struct Case {
    int32_t sub;
    std::vector<std::string> events;
  } cases[] = {{1, {"13:0", "13:1"}}, {3, {"16:0", "16:1"}}, {5, {"18:0", "18:1"}}};
  for (const Case& c : cases) {
    table->events.clear();
    CTableQuery query(36, c.sub);
    CQueryAnswer answer;
    EXPECT_EQ(table->QueryInfo(query, answer), 1) << c.sub;
    EXPECT_EQ(table->events, c.events) << c.sub;
  }
  table->events.clear();
  CTableQuery display(32, 0);
  CQueryAnswer answer;
  EXPECT_EQ(table->QueryInfo(display, answer), 1);
  int64_t columns = 0;
  ASSERT_EQ(answer.oResult.GetInt64Widened(columns), 0);
  EXPECT_EQ(columns, 2);
  EXPECT_TRUE(table->events.empty());
}

TEST(TableExchangeTest, TheWritersQueries) {
  TablePtr table = MakeTable({u"A", u"B"});
  table->SetBrowserMode(2);
  table->GetTableColumn(0)->SetColumnFlag(kColumnResizable, true);
  table->GetTableColumn(1)->SetColumnFlag(kColumnResizable, true);
  struct Case {
    int32_t query, column;
    bool answered;
    int64_t value;
  } cases[] = {{30, 0, true, 2}, {30, 1, true, 1}, {30, 9, true, 0},  {31, 1, true, 1}, {32, 0, true, 3},
               {33, 0, true, 1}, {34, 0, true, 1}, {26, 0, false, 0}, {99, 0, false, 0}};
  for (const Case& c : cases) {
    int64_t out = -99;
    EXPECT_EQ(table->QueryTableInfo(c.query, c.column, out), c.answered) << c.query;
    if (c.answered) {
      EXPECT_EQ(out, c.value) << c.query << " " << c.column;
    }
  }
  int32_t flag = 0;
  EXPECT_EQ(table->GetColumnEditState(0, 1, flag), 1);
  table->SetColumnFilter(0, u"x");
  EXPECT_EQ(table->GetColumnEditState(0, 1, flag), 17);
  EXPECT_EQ(table->GetColumnEditState(7, 1, flag), 0);
}

}  // namespace table_exchange_test
}  // namespace qz::test
