// Rows and cells of the table: TAB texts, per-cell style, the pending row written on
// leaving, posted rows, modified marks, filters, deletion and the known row count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/XError.h"

namespace qz::test {
namespace table_rows_test {

// Each text is split at its TABs and fitted to the column count: missing texts give empty values,
// and texts beyond the last column are dropped. With trimming, "A  " becomes "A", but a no-break
// space at the end (U+00A0, bytes C2 A0 in UTF-8) is kept and also protects the plain space before
// it. In new cases, don't put a hex digit right after \xA0, since the escape would take it in.
TEST(TableRowsTest, ValuesFromTabTexts) {
  struct Case {
    int columns;
    bool trimming;
    const char16_t* text;
    const char* cells;
  } cases[] = {
      {3, false, u"A\t\tC", "A||C"},
      {4, false, u"A\t\tC", "A||C|"},
      {4, false, u"A\tB\tC\tD\tE", "A|B|C|D"},
      {2, false, u"", "|"},
      {2, true, u"A  \tB ", "A|B"},
      {2, true, u"A \xA0\tB\t", "A \xC2\xA0|B"},
      {2, false, u"A  \tB ", "A  |B "},
  };
  for (const Case& c : cases) {
    TablePtr table = MakeTable({u"C1"});
    // The loop starts at 1 because MakeTable has already given the table its first column.
    for (int i = 1; i < c.columns; ++i) table->AddColumn(u"Cn", kTypeEdit, -1, false);
    table->SetTrimming(c.trimming);
    std::vector<CValue> values;
    table->ValuesFromText(c.text, values);
    std::string joined;
    // Bars stand only between values, so the joined text also checks their number: "A||C|" has
    // three bars and therefore four values, the last one empty.
    for (size_t i = 0; i < values.size(); ++i) joined += (i ? "|" : "") + TableAsText(values[i]);
    EXPECT_EQ(joined, c.cells) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(TableRowsTest, RowsAreAddedInsertedModifiedAndDeleted) {
  TablePtr table = MakeTable({u"A", u"B"});
  EXPECT_EQ(table->AddRowFromText(u"1\tun", 0), 0);
  EXPECT_EQ(table->AddRowFromText(u"3\ttrois", 0), 1);
  EXPECT_EQ(table->InsertRowFromText(u"2\tdeux", 1, 0), 1);
  // An insert position below 0 is taken as 0, so the rows are now zero, un, deux, trois.
  EXPECT_EQ(table->InsertRowFromText(u"0\tzero", -5, 0), 0);
  EXPECT_EQ(table->ModifyRowFromText(u"9\tneuf", 3), 3);
  // Modifying a row that doesn't exist answers -1 and adds nothing; the valid indexes here are 0
  // to 3.
  EXPECT_EQ(table->ModifyRowFromText(u"x", 9), -1);
  EXPECT_EQ(RowCells(*table, 0), "0|zero");
  EXPECT_EQ(RowCells(*table, 2), "2|deux");
  EXPECT_EQ(RowCells(*table, 3), "9|neuf");
  EXPECT_EQ(platform::Utf16ToUtf8(table->GetRowTabText(1)), "1\tun");
  EXPECT_TRUE(table->IsModified());
  // Deleting the selected row of a single-selection table selects the row that takes
  // its place; the last row's deletion selects the new last row.
  table->SelectExclusive(1);
  EXPECT_TRUE(table->DeleteRow(1, 0, nullptr));
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{1});
  EXPECT_EQ(RowCells(*table, 1), "2|deux");
  table->SelectExclusive(2);
  EXPECT_TRUE(table->DeleteRow(2, 0, nullptr));
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{1});
  EXPECT_FALSE(table->DeleteRow(5, 0, nullptr));
  // An empty row is deleted by DeleteRowIfEmpty; a filled one stays.
  const int64_t empty = table->AddRowFromText(u"", 0);
  EXPECT_FALSE(table->DeleteRowIfEmpty(empty));
  EXPECT_TRUE(table->DeleteRowIfEmpty(0));
  EXPECT_EQ(table->GetRowCount(), 2);
}

// The fallback works separately for each colour, so one effective style can take its text colour
// from the cell and its background from the column or the row.
TEST(TableRowsTest, ACellWithoutColoursFallsBackToTheColumnThenTheRow) {
  TablePtr table = MakeTable({u"A"});
  ASSERT_EQ(table->AddRowFromText(u"x", 0), 0);
  table->GetRowStyle(0).SetTextColour(0x111111);
  table->GetRowStyle(0).SetBackColour(0x222222);
  CTextStyle scratch;
  // No cell data, no column style: the row style (null when asked for).
  EXPECT_EQ(table->GetEffectiveCellData(0, 0, true, scratch), nullptr);
  // The addresses are compared: with nothing to merge, the answer is the row's own style and not a
  // copy in scratch, so a change made through it would change the row.
  EXPECT_EQ(table->GetEffectiveCellData(0, 0, false, scratch), &table->GetRowStyle(0));

  CCellData* data = table->GetOrCreateCellData(0, 0);
  ASSERT_NE(data, nullptr);
  // New cell data starts without a background colour, and this is what lets the row's 0x222222
  // show through below.
  EXPECT_TRUE(IsNoColour(data->GetBackColour()));
  data->SetTextColour(0x0000FF);
  const CTextStyle* style = table->GetEffectiveCellData(0, 0, false, scratch);
  EXPECT_EQ(style->GetTextColour(), 0x0000FFu);
  EXPECT_EQ(style->GetBackColour(), 0x222222u);
  table->GetTableColumn(0)->EnsureStyle().SetBackColour(0x333333);
  style = table->GetEffectiveCellData(0, 0, false, scratch);
  // The column's background now wins over the row's, because the cell still has none of its own.
  EXPECT_EQ(style->GetBackColour(), 0x333333u);
  // An index outside the table gives null and creates no cell data, so callers must check the
  // result.
  EXPECT_EQ(table->GetOrCreateCellData(-1, 0), nullptr);
  EXPECT_EQ(table->GetOrCreateCellData(0, 4), nullptr);
}

// A table that browses a data file and writes rows when they are left.
TablePtr BrowsingTable() {
  TablePtr table = MakeTable({u"NOM", u"VILLE"});
  table->SetSourceName(u"CLIENT");
  table->SetSourceKind(kSourceBrowsedFile);
  table->SetWriteRowOnLeave(true);
  return table;
}

// An added row can be read from the table at once, but it stays pending and unwritten until
// LeaveRow is called on it.
TEST(TableRowsTest, ThePendingRowIsWrittenOnlyWhenLeft) {
  TablePtr table = BrowsingTable();
  const int64_t row = table->AddRowFromText(u"Ann\tParis", 0);
  ASSERT_EQ(row, 0);
  EXPECT_TRUE(table->IsPendingRow(row));
  EXPECT_EQ(RowCells(*table, row), "Ann|Paris");
  EXPECT_TRUE(table->writes.empty());
  CXError error;
  EXPECT_TRUE(table->LeaveRow(row, &error));
  EXPECT_EQ(table->writes, std::vector<std::string>{"add 0"});
  EXPECT_FALSE(table->HasPendingRow());
  // The whole list is compared, so adding the row has left no event in it; the single entry comes
  // with the leaving.
  EXPECT_EQ(table->events, std::vector<std::string>{"18:T"});
}

// A write that fails answers false, keeps the user's row and leaves the error.
TEST(TableRowsTest, AFailedWriteKeepsTheRowAndTheError) {
  TablePtr table = BrowsingTable();
  const int64_t row = table->AddRowFromText(u"Ann\tParis", 0);
  // A non-zero writeError makes the test table's write fail, and the same number must come out as
  // the error's id.
  table->writeError = 310068;
  CXError error;
  EXPECT_FALSE(table->LeaveRow(row, &error));
  EXPECT_EQ(error.GetId(), 310068);
  EXPECT_TRUE(table->IsPendingRow(row));
  EXPECT_EQ(RowCells(*table, row), "Ann|Paris");
  // The next leave writes it.
  table->writeError = 0;
  CXError again;
  EXPECT_TRUE(table->LeaveRow(row, &again));
  // The failed attempt is recorded as well, so one failure and one success make two entries.
  EXPECT_EQ(table->writes.size(), 2u);
}

// A browser-side table whose first two columns take input.
TablePtr InputTable() {
  TablePtr table = MakeTable({u"A", u"B", u"C"});
  table->SetBrowserMode(1);
  table->AddRowFromText(u"a\tb\tc", 0);
  table->AddRowFromText(u"d\te\tf", 0);
  return table;
}

// Each posted text is compared with the cell's present text. Against "a|b|c" only "B!" differs, so
// there is one modification event, and it comes before the event for leaving the row.
TEST(TableRowsTest, PostedRowsRunTheModificationEventOnlyForChangedCells) {
  TablePtr table = InputTable();
  const std::vector<std::string> texts = {"a", "B!", "c"};
  ASSERT_TRUE(table->ApplyPostedRow(0, 3, 1, &texts, nullptr));
  EXPECT_EQ(table->events, (std::vector<std::string>{"47:1", "18:T"}));
  EXPECT_EQ(RowCells(*table, 0), "a|B!|c");
  EXPECT_TRUE(table->IsCellModified(0, 1));
  EXPECT_EQ(table->GetPostedRowAnswer(), "0;1");
  // The same texts again: no modification event, the row is still left.
  table->events.clear();
  ASSERT_TRUE(table->ApplyPostedRow(0, 3, 1, &texts, nullptr));
  EXPECT_EQ(table->events, std::vector<std::string>{"18:T"});
  // Invalid UTF-8 comes in with replacement characters.
  const std::vector<std::string> broken = {"\xC3", "x\xFFy"};
  ASSERT_TRUE(table->ApplyPostedRow(1, 2, 1, &broken, nullptr));
  // The lone lead byte C3 and the byte FF each become U+FFFD, which is EF BF BD in UTF-8. The
  // count of 2 covers only the first two columns, so "f" stays.
  EXPECT_EQ(RowCells(*table, 1), "\xEF\xBF\xBD|x\xEF\xBF\xBDy|f");
}

// A refused post must change nothing: the answer is false, row 0 keeps its cells and no event
// runs. The table has rows 0 and 1, so row 3 lies beyond even the input row that follows them.
TEST(TableRowsTest, PostedRowsThatTheTableCannotTake) {
  const std::vector<std::string> two = {"x", "y"};
  struct Case {
    const char* what;
    int64_t row;
    int32_t count;
    const std::vector<std::string>* texts;
    int32_t state;
  } cases[] = {
      {"row below 0", -1, 2, &two, 0},
      {"row past the input row", 3, 2, &two, 0},
      {"count 0 with texts", 0, 0, &two, 0},
      {"count above the columns", 0, 4, &two, 0},
      {"fewer texts than the count", 0, 3, &two, 0},
      {"no texts and no row clicks", 0, 0, nullptr, 0},
      {"a read-only table", 0, 2, &two, 1},
  };
  for (const Case& c : cases) {
    TablePtr table = InputTable();
    CValue state;
    state.SetInt(c.state);
    // Property 12 gets 1 only in the read-only case; the others set 0, so their refusal comes from
    // the row, the count or the texts.
    table->SetPropertyByNumber(12, state, 0);
    EXPECT_FALSE(table->ApplyPostedRow(c.row, c.count, 1, c.texts, nullptr)) << c.what;
    EXPECT_EQ(RowCells(*table, 0), "a|b|c") << c.what;
    EXPECT_TRUE(table->events.empty()) << c.what;
  }
}

// A combo cell is posted as the zero-based index of a list row, written as text: "1" gives "non".
// An index outside the list, a text that is no number or a number too large for 64 bits blanks the
// cell, but the row as a whole is still accepted.
TEST(TableRowsTest, APostedComboRowIsCheckedAgainstTheComboList) {
  TablePtr table = MakeTable({u"A"});
  ASSERT_EQ(table->AddColumn(u"CHOIX", kTypeCombo, -1, false), 1);
  table->SetBrowserMode(1);
  auto* combo = dynamic_cast<CComboBoxControl*>(table->GetTableColumn(1)->GetCellControl());
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(combo->GetList(), nullptr);
  ASSERT_EQ(combo->GetList()->AppendItem(u"oui", 0), 0);
  ASSERT_EQ(combo->GetList()->AppendItem(u"non", 0), 1);
  table->AddRowFromText(u"a\t", 0);
  struct Case {
    const char* posted;
    const char* cell;
  } cases[] = {{"1", "non"}, {"7", ""}, {"-1", ""}, {"x", ""}, {"99999999999999999999", ""}};
  // The cases share one table and their order matters: "7" comes after "non" was stored, so its
  // empty result shows that the old choice is cleared and not just left alone.
  for (const Case& c : cases) {
    const std::vector<std::string> texts = {"a", c.posted};
    ASSERT_TRUE(table->ApplyPostedRow(0, 2, 1, &texts, nullptr)) << c.posted;
    // The cell keeps the combo's value; it shows the combo's row text.
    CValue shown;
    table->GetCellValue(shown, 0, 1);
    EXPECT_EQ(TableAsText(shown), std::string(c.cell)) << c.posted;
  }
}

TEST(TableRowsTest, ModifiedMarks) {
  TablePtr table = MakeTable({u"A", u"B"});
  table->AddRowFromText(u"1\t2", 0);
  table->AddRowFromText(u"3\t4", 0);
  table->MarkCellModified(1, 1);
  table->MarkCellModified(1, 1);
  table->MarkCellModified(0, 0);
  table->MarkCellModified(5, 0);  // no such cell
  // Marking the same cell twice counts once and the cell outside the table is ignored, which
  // leaves (1, 1) and (0, 0).
  EXPECT_EQ(table->GetModifiedCellCount(), 2u);
  table->UnmarkCellModified(1, 1);
  EXPECT_FALSE(table->IsCellModified(1, 1));
  // A selected row counts as modified.
  table->SelectExclusive(1);
  EXPECT_TRUE(table->IsCellModified(1, 1));
  // Inserting in front moves the marks with their rows.
  table->InsertRowFromText(u"x\ty", 0, 0);
  // The mark set on row 0 is now on row 1. GetCellPtr takes the column first, unlike
  // MarkCellModified, and the flag is read directly so that a selected row can't make the check
  // pass.
  EXPECT_TRUE(table->GetCellPtr(0, 1)->nModified);
  table->ClearModifiedMarks();
  EXPECT_EQ(table->GetModifiedCellCount(), 0u);
  EXPECT_FALSE(table->GetCellPtr(0, 1)->nModified);
}

TEST(TableRowsTest, FiltersHideRowsAndGiveThemBackInOrder) {
  TablePtr table = MakeTable({u"NOM"});
  for (const char16_t* name : {u"Anne", u"Bob", u"Anna", u"Carl"}) table->AddRowFromText(name, 0);
  ASSERT_TRUE(table->SetColumnFilter(0, u"An"));
  EXPECT_TRUE(table->IsFiltered());
  EXPECT_EQ(table->GetRowCount(), 2);
  // Under a filter, row numbers count only the rows that show: Anna was added third but is row 1
  // here, after Anne.
  EXPECT_EQ(RowCells(*table, 1), "Anna");
  // A row deleted while filtered is gone for good; one added shows.
  EXPECT_TRUE(table->DeleteRow(0, 0, nullptr));
  // Zoe doesn't match "An", yet the row is accepted while the filter is on and keeps its place at
  // the end once the filter is removed.
  table->AddRowFromText(u"Zoe", 0);
  ASSERT_TRUE(table->RemoveColumnFilter(0));
  EXPECT_FALSE(table->IsFiltered());
  std::string all;
  for (int64_t row = 0; row < table->GetRowCount(); ++row) all += RowCells(*table, row) + ";";
  EXPECT_EQ(all, "Bob;Anna;Carl;Zoe;");
}

TEST(TableRowsTest, TheKnownRowCountReadsAheadInSteps) {
  TablePtr table = MakeTable({u"A"});
  bool exact = false;
  EXPECT_EQ(table->GetKnownRowCount(10, exact), 0);
  EXPECT_TRUE(exact);
  table->fileRows = 100;
  table->lastRead = 19;
  table->SetBrowseState(19, false, 0);
  // The 19 rows already read cover the 10 asked for, so the answer comes without reading and is
  // not exact, as the file may hold more.
  EXPECT_EQ(table->GetKnownRowCount(10, exact), 19);
  EXPECT_FALSE(exact);
  EXPECT_TRUE(table->reads.empty());
  // Reading goes on in steps of 32 until the request is covered: 19 + 32 = 51 is short of 70, and
  // 51 + 32 = 83 is enough.
  EXPECT_EQ(table->GetKnownRowCount(70, exact), 83);
  EXPECT_FALSE(exact);
  EXPECT_EQ(table->reads, (std::vector<int32_t>{32, 32}));
  // Here the end of the file comes before the 500 rows asked for, so the count stops at 100 and
  // becomes exact.
  EXPECT_EQ(table->GetKnownRowCount(500, exact), 100);
  EXPECT_TRUE(exact);
}

TEST(TableRowsTest, PropertyEntryMapChains) {
  CPropertyEntryMap map(3);
  for (int32_t key = 0; key < 40; ++key) {
    CValue value;
    value.SetInt(key * 10);
    map.Set(key, value);
  }
  EXPECT_EQ(map.GetCount(), 40);
  EXPECT_TRUE(map.Remove(7));
  EXPECT_FALSE(map.Remove(7));
  EXPECT_EQ(map.Find(7), nullptr);
  CValue again;
  again.SetInt(-1);
  map.Set(-4, again);
  // Keys 6 and 8 check that removing 7 did not lose its neighbours, and -4 that a negative key is
  // stored like the others.
  for (int32_t key : {0, 6, 8, 39, -4}) {
    const CValue* found = map.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(TableAsText(*found), key == -4 ? "-1" : std::to_string(key * 10));
  }
  CCellData data;
  CValue stored;
  // New cell data has no stored value to give; setting property 63 is what makes GetStoredValue
  // succeed.
  EXPECT_FALSE(data.GetStoredValue(stored));
  data.Properties().Set(63, again);
  EXPECT_TRUE(data.GetStoredValue(stored));
}

}  // namespace table_rows_test
}  // namespace qz::test
