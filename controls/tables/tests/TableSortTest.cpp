// The table's order: comparing cells, sorting on one or several keys (the previous
// sort column as second key), the remembered sort and its text, the place of a new
// row under stored keys, and the searches by value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/tables/tests/TableOrderSupport.h"
#include "foundation/containers/SortByCallbacks.h"
#include "foundation/errors/XError.h"

namespace qz::test {
namespace table_sort_test {

using TableSortTest = TableOrderFixture;

CValue NullValue() {
  CValue value = TableInt(0);
  value.Data().m_wType |= kValueNullBit;
  return value;
}

TEST_F(TableSortTest, CompareCellsByKindOfValue) {
  TablePtr table = MakeTable({u"C"});
  const struct Case {
    const char* name;
    CValue a;
    CValue b;
    int32_t answer;
  } cases[] = {
      {"two NULLs", NullValue(), NullValue(), 0},
      {"texts without case", TableText("abc"), TableText("ABC"), 0},
      {"texts in order", TableText("abc"), TableText("abd"), -1},
      {"numbers through the runtime", TableInt(7), TableInt(5), 1},
      {"equal numbers", TableInt(5), TableInt(5), 0},
      // The runtime refuses: the texts "" and "5" decide.
      {"NULL before a number", NullValue(), TableInt(5), -1},
      {"number after NULL", TableInt(5), NullValue(), 1},
      // A number and a text: "5" against "abc" as texts.
      {"number against text", TableInt(5), TableText("abc"), -1},
      {"text against number", TableText("abc"), TableInt(5), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(table->CompareCells(c.a, c.b, 0, 1, 0), c.answer) << c.name;
}

TEST_F(TableSortTest, CodeUnitOrderOption) {
  for (bool codeUnits : {false, true}) {
    TablePtr table = MakeFilledTable({u"C"}, {u"a", u"B", u"c"});
    if (codeUnits) table->SetCompareByCodeUnit(true);
    ASSERT_TRUE(table->SortOnColumn(0, kSortAscending));
    EXPECT_EQ(ColumnTexts(*table, 0), codeUnits ? "B,a,c" : "a,B,c");
  }
}

TEST_F(TableSortTest, SortKeysAndThePreviousColumn) {
  // Columns: ID, K, V. Each case sorts, in turn, on the (column, direction) pairs.
  const struct Case {
    std::vector<std::pair<int32_t, int32_t>> sorts;
    const char* ids;
    int32_t sortColumn;
    const char* sortText;
  } cases[] = {
      {{{1, kSortAscending}}, "2,4,1,3", 1, "K"},
      {{{1, kSortDescending}}, "1,3,2,4", 1, "-K"},
      {{{2, kSortAscending}}, "4,1,2,3", 2, "V"},
      // V first, then K: rows equal on K keep the order of V.
      {{{2, kSortAscending}, {1, kSortAscending}}, "4,2,1,3", 1, "K"},
      {{{2, kSortDescending}, {1, kSortAscending}}, "2,4,3,1", 1, "K"},
      {{{1, kSortAscending}, {2, kSortDescending}}, "3,2,1,4", 2, "-V"},
  };
  for (const Case& c : cases) {
    TablePtr table = MakeFilledTable({u"ID", u"K", u"V"}, {u"1\tb\t2", u"2\ta\t3", u"3\tb\t4", u"4\ta\t1"});
    for (const auto& [column, direction] : c.sorts) ASSERT_TRUE(table->SortOnColumn(column, direction));
    EXPECT_EQ(ColumnTexts(*table, 0), c.ids) << c.sortText;
    EXPECT_EQ(table->GetSortColumn(), c.sortColumn);
    EXPECT_EQ(table->GetSortText(), platform::Utf8ToUtf16(c.sortText));
  }
}

TEST_F(TableSortTest, SameSortAgainAndUnsortableColumns) {
  TablePtr table = MakeFilledTable({u"ID", u"K"}, {u"1\tb", u"2\ta", u"3\tc"});
  EXPECT_EQ(table->GetSortText(), u"");
  ASSERT_TRUE(table->SortOnColumn(1, kSortAscending));
  ASSERT_EQ(ColumnTexts(*table, 0), "2,1,3");
  // The same sort again does nothing: rows moved by hand stay where they are.
  ASSERT_EQ(table->SwapRows(0, 2), 1);
  EXPECT_TRUE(table->SortOnColumn(1, kSortAscending));
  EXPECT_EQ(ColumnTexts(*table, 0), "3,1,2");
  // A column that does not sort, or no column: false, nothing changes.
  table->GetTableColumn(0)->SetColumnFlag(kColumnSortable, false);
  for (int32_t column : {0, -1, 2, 99}) {
    EXPECT_FALSE(table->SortOnColumn(column, kSortDescending)) << column;
    EXPECT_EQ(ColumnTexts(*table, 0), "3,1,2");
    EXPECT_EQ(table->GetSortColumn(), 1);
  }
}

TEST_F(TableSortTest, SortColumnFollowsColumnChanges) {
  TablePtr table = MakeFilledTable({u"ID", u"K", u"V"}, {u"1\tb\t2", u"2\ta\t3"});
  ASSERT_TRUE(table->SortByColumns({1, 2}, {kSortDescending, kSortAscending}, true));
  table->SwapColumns(0, 1);
  EXPECT_EQ(table->GetSortColumn(), 0);
  EXPECT_EQ(table->GetSortText(), u"-K\tV");
  table->SwapColumns(2, 0);
  EXPECT_EQ(table->GetSortColumn(), 2);
  EXPECT_EQ(table->GetSortText(), u"-K\tV");
  table->DeleteColumn(0);
  EXPECT_EQ(table->GetSortColumn(), 1);
  EXPECT_FALSE(table->HasStoredSortSpec());
  EXPECT_EQ(table->GetSortText(), u"-K");
  table->DeleteColumn(1);
  EXPECT_EQ(table->GetSortColumn(), -1);
  EXPECT_EQ(table->GetSortText(), u"");
}

TEST_F(TableSortTest, EqualRowsAreLeftAsTheCallbackSortLeavesThem) {
  // Many rows on few keys: the order of equal rows is the callback sort's, not the
  // order they had (the sort is not stable).
  std::vector<int32_t> keys;
  TablePtr table = MakeTable({u"ID", u"K"});
  for (int32_t i = 0; i < 60; ++i) {
    keys.push_back((i * 7) % 3);
    const std::u16string row = platform::Utf8ToUtf16(std::to_string(i) + "\t" + std::to_string(keys.back()));
    ASSERT_GE(table->AddRowFromText(row, 0), 0);
  }
  struct Expected {
    std::vector<int32_t> keys;
    std::vector<int32_t> ids;
  } expected{keys, {}};
  for (int32_t i = 0; i < 60; ++i) expected.ids.push_back(i);
  SortByCallbacks(
      &expected, 60,
      [](void* context, int32_t i, int32_t j) {
        const auto& e = *static_cast<Expected*>(context);
        return e.keys[size_t(i)] < e.keys[size_t(j)] ? -1 : (e.keys[size_t(i)] > e.keys[size_t(j)] ? 1 : 0);
      },
      [](void* context, int32_t i, int32_t j) {
        auto& e = *static_cast<Expected*>(context);
        std::swap(e.keys[size_t(i)], e.keys[size_t(j)]);
        std::swap(e.ids[size_t(i)], e.ids[size_t(j)]);
      });
  std::string ids;
  for (size_t i = 0; i < expected.ids.size(); ++i) ids += (i ? "," : "") + std::to_string(expected.ids[i]);
  ASSERT_TRUE(table->SortOnColumn(1, kSortAscending));
  EXPECT_EQ(ColumnTexts(*table, 0), ids);
  bool stable = true;
  for (size_t i = 1; i < expected.ids.size(); ++i) {
    if (expected.keys[i] == expected.keys[i - 1] && expected.ids[i] < expected.ids[i - 1]) stable = false;
  }
  EXPECT_FALSE(stable) << "the case no longer shows the order of equal rows";
}

TEST_F(TableSortTest, SelectionAndCurrentRowFollowTheirRows) {
  TablePtr table = MakeFilledTable({u"ID", u"K"}, {u"1\tc", u"2\ta", u"3\td", u"4\tb"});
  table->SetOption(kListMultiSelect, true);
  table->AddToSelection(0);
  table->AddToSelection(3);
  table->SetCurrentRow(2, 2);
  ASSERT_TRUE(table->SortOnColumn(1, kSortAscending));
  ASSERT_EQ(ColumnTexts(*table, 0), "2,4,1,3");
  EXPECT_TRUE(table->IsSelected(1));  // row "4"
  EXPECT_TRUE(table->IsSelected(2));  // row "1"
  EXPECT_EQ(table->GetSelectionCount(), 2);
  EXPECT_EQ(table->GetCurrentRow(), 2);  // the first selected: row "1"
  table->ClearSelection();
  EXPECT_EQ(table->GetCurrentRow(), 3);  // row "3"
  // One selected row of a single-selection table.
  table->SetOption(kListMultiSelect, false);
  table->SelectExclusive(0);  // row "2"
  ASSERT_TRUE(table->SortOnColumn(1, kSortDescending));
  ASSERT_EQ(ColumnTexts(*table, 0), "3,1,4,2");
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{3});
  EXPECT_EQ(table->RowFlags(3) & kRowSelected, kRowSelected);
  EXPECT_EQ(table->RowFlags(0) & kRowSelected, 0u);
}

TEST_F(TableSortTest, StoredKeysPlaceNewRows) {
  TablePtr table = MakeTable({u"ID", u"K", u"V"});
  std::vector<CValue> none;
  table->ValuesFromText(u"x\ty\tz", none);
  EXPECT_EQ(table->FindSortedPosition(CTableSortSpec(), none), 0);
  for (const char16_t* row : {u"1\tb\t2", u"2\ta\t3", u"3\tb\t1", u"4\tc\t1"}) table->AddRowFromText(row, 0);
  ASSERT_TRUE(table->SortByColumns({1, 2}, {kSortAscending, kSortDescending}, true));
  ASSERT_EQ(ColumnTexts(*table, 0), "2,1,3,4");
  EXPECT_TRUE(table->HasStoredSortSpec());
  EXPECT_EQ(table->GetSortText(), u"K\t-V");
  // Rows a, b/2, b/1, c: each new row goes in front of the first row not below it.
  const struct Case {
    const char16_t* row;
    int64_t position;
  } cases[] = {
      {u"first\t0\t0", 0},    // before every row
      {u"between\tb\t1", 3},  // equal to row 3 ("b", 1): in front of it
      {u"middle\tbb\t9", 5},  // strictly between two adjacent rows
      {u"last\tz\t0", 7},     // after every row
  };
  for (const Case& c : cases) {
    std::vector<CValue> values;
    table->ValuesFromText(c.row, values);
    EXPECT_EQ(table->FindSortedPosition(table->GetSortSpec(), values), c.position) << platform::Utf16ToUtf8(c.row);
    EXPECT_EQ(table->AddRowFromText(c.row, 0), c.position);
  }
  EXPECT_EQ(ColumnTexts(*table, 0), "first,2,1,between,3,middle,4,last");
  // Appended unsorted on request; a plain sort drops the stored keys.
  EXPECT_EQ(table->AddRowFromText(u"end\ta\t0", kRowAddAppendUnsorted), 8);
  ASSERT_TRUE(table->SortOnColumn(0, kSortAscending));
  EXPECT_FALSE(table->HasStoredSortSpec());
  EXPECT_EQ(table->AddRowFromText(u"0\ta\t0", 0), 9);
}

TEST_F(TableSortTest, SnapshotReappliesTheSort) {
  TablePtr table = MakeFilledTable({u"ID", u"K"}, {u"1\tb", u"2\ta", u"3\tc"});
  EXPECT_EQ(table->SnapshotSort(), nullptr);
  ASSERT_TRUE(table->SortOnColumn(1, kSortDescending));
  std::unique_ptr<CTableSortSpec> snapshot = table->SnapshotSort();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->tabColumns, std::vector<int32_t>{1});
  EXPECT_EQ(snapshot->tabDirections, std::vector<int32_t>{kSortDescending});
  ASSERT_EQ(table->SwapRows(0, 2), 1);
  table->ApplySortSnapshot(std::move(snapshot));
  EXPECT_EQ(ColumnTexts(*table, 0), "3,1,2");
}

TEST_F(TableSortTest, SearchColumnByMode) {
  TablePtr table = MakeFilledTable({u"NAME"}, {u"MARTIN", u"  DUPONT", u"durand", u"LEBLANC", u"ZOLA"});
  const struct Case {
    const char* text;
    int32_t flags;
    int64_t start;
    int64_t row;
  } cases[] = {
      {"DU", 0, 0, 1},          // starts with, leading spaces skipped
      {"du", 0, 0, 1},          // without case
      {"DU", 0, 2, 2},          // from a later row
      {"DU", 1, 0, -1},         // whole text
      {"dupont", 1, 0, 1},      //
      {"  dupont", 1, 0, 1},    // the searched text's leading spaces go too
      {"du", 4, 0, 2},          // case-sensitive
      {"DUR", 4, 0, -1},        //
      {"N", 2 | 0x20, 0, 4},    // first cell >= "N"
      {"E", 2, 0, 1},           // first cell <= "E"
      {"BLA", 0x10000, 0, 3},   // contains
      {"pon", 0x10000, 0, 1},   // contains, without case
      {"xyz", 0x10000, 0, -1},  //
      {"", 0x10000, 3, 3},      // the empty text is in every cell
      {"DU", 0x2000, 0, 1},     // ignored flag
      {"DU", 0, 5, -1},         // start past the last row
      {"DU", 0, -1, -1},        // bad start row
  };
  for (const Case& c : cases) {
    CXError error;
    EXPECT_EQ(table->SearchColumn(TableText(c.text), 0, c.flags, c.start, &error), c.row)
        << c.text << " flags " << c.flags << " from " << c.start;
    EXPECT_TRUE(error.IsCleared());
  }
  CXError error;
  EXPECT_EQ(table->SearchColumn(TableText("DU"), 1, 0, 0, &error), -1);
  EXPECT_EQ(table->SearchColumn(TableText("DU"), -1, 0, 0, &error), -1);
}

TEST_F(TableSortTest, SeekOrderedAndNumericSearches) {
  TablePtr table = MakeTable({u"N"});
  for (int32_t n : {5, 10, 15, 10}) {
    ASSERT_GE(table->AddRowFromText(u"", 0), 0);
    table->GetCellPtr(0, table->GetRowCount() - 1)->oValue = TableInt(n);
  }
  const struct Case {
    int32_t value;
    int32_t type;
    int64_t start;
    int64_t row;
  } cases[] = {
      {7, 2, 0, 1},  {7, 0, 0, 1},  {10, 4, 0, 1}, {16, 2, 0, -1}, {10, 1, 0, 1},
      {10, 1, 2, 3}, {7, 1, 0, -1}, {7, 9, 2, 2},  {7, 2, 4, -1},  {7, 2, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->SeekOrdered(TableInt(c.value), 0, c.type, c.start), c.row)
        << c.value << " type " << c.type << " from " << c.start;
  }
  // A number searched in a column goes the ordered way.
  CXError error;
  EXPECT_EQ(table->SearchColumn(TableInt(12), 0, 0, 0, &error), 2);
  EXPECT_EQ(table->SearchColumn(TableInt(10), 0, 1, 2, &error), 3);
}

TEST_F(TableSortTest, FindValueOverTheVisibleColumns) {
  TablePtr table = MakeFilledTable({u"A", u"B"}, {u"ALPHA\tone", u"BETA\ttwo", u"gamma\tTHREE", u"DELTA\t  four"});
  const struct Case {
    const char* text;
    int32_t mode;
    int64_t start;
    int64_t row;
  } cases[] = {
      {"be", 0, 0, 1},     {"TWO", 0, 0, 1}, {"fo", 0, 0, 3},        {"three", 1, 0, 2}, {"thr", 1, 0, -1},
      {"GAM", 4, 0, -1},   {"gam", 4, 0, 2}, {"HRE", 0x10000, 0, 2}, {"p", 2, 0, 1},     {"x", 0, 0, -1},
      {"ALPHA", 0, 1, -1}, {"any", 3, 2, 2}, {"be", 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->FindValue(TableText(c.text), c.mode, c.start), c.row) << c.text << " mode " << c.mode;
  }
  // A hidden column is not searched.
  table->GetTableColumn(1)->SetVisible(false, true);
  EXPECT_EQ(table->FindValue(TableText("TWO"), 0, 0), -1);
}

TEST_F(TableSortTest, ContainsOnABrowsedFileIsRefused) {
  TablePtr table = MakeTable({u"NAME"});
  table->SetName(u"CUSTOMERS");
  table->SetSourceKind(kSourceBrowsedFile);
  CXError error;
  EXPECT_EQ(table->SearchColumn(TableText("DU"), 0, 0x10000, 0, &error), -1);
  EXPECT_EQ(error.GetId(), 310168);
  EXPECT_EQ(table->FindValue(TableText("DU"), 0, 0), -1);
}

// A browsed file sorts through its keys, which only its data file knows: without one
// no column sorts (the sort through the file is in the records' tests).
TEST_F(TableSortTest, BrowsedFileWithoutItsFileDoesNotSort) {
  TablePtr table = MakeTable({u"NAME", u"CITY"});
  table->GetTableColumn(0)->BindToItem(u"CUSTOMER.NAME");
  table->SetSourceKind(kSourceBrowsedFile);
  table->SetBrowseItem(u"NAME");
  EXPECT_FALSE(table->IsColumnSortable(0));
  EXPECT_FALSE(table->SortOnColumn(0, kSortDescending));
  EXPECT_EQ(table->GetBrowseItem(), u"NAME");
  EXPECT_EQ(table->GetSortColumn(), -1);
  EXPECT_EQ(table->SortByItemName(u"NAME", kSortAscending), 0);
  EXPECT_EQ(table->SortByItemName(u"NOTHING", kSortAscending), -1);
}

}  // namespace table_sort_test
}  // namespace qz::test
