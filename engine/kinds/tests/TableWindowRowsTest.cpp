// Tables and loopers bound to a browsed file over the stand-in's SQLite database, on a
// page through the request road: they hold only their shown page (and one row more)
// of the file's 100,000 records, paging reads at most that many records, the AJAX
// answer's rows are the window's, a posted cell value is written to its record, the
// selection, collapsed groups, modified marks and unwritten cells outlive the window
// moving away, the client state carries the page without reading the file, and added
// and deleted rows reach the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "controls/tables/table/TableFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/ClientState.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/TableClientState.h"
#include "engine/kinds/TableEvents.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/TreeViewTableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/PageKinds.h"
#include "foundation/strings/RefBuffer.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace table_window_rows_test {

constexpr int64_t kRecords = 100000;
constexpr int32_t kPage = 20;
constexpr int64_t kRunRecords = 100;

std::string CellText(CTableControl& table, int32_t column, int64_t row) {
  const CValue* value = table.GetCellValuePtr(column, row);
  return value ? TextOf(*value) : "<none>";
}

// One file of 100,000 customers (ID 1.., NAME "N<ID>") for every test of the suite:
// the data context outlives the page, whose tables hold it until they go.
class TableWindowRowsTest : public AjaxFixture {
 protected:
  static void SetUpTestSuite() {
    using standin::data::Field;
    s_data = new standin::CStandinDataContext();
    ASSERT_TRUE(s_data->CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    s_data->BeginBulk();
    for (int64_t i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE(s_data->SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(s_data->Add(u"CUSTOMER"), 0);
    }
    s_data->EndBulk();
    // A small file the tests add to and delete from.
    ASSERT_TRUE(s_data->CreateFile(u"SCRATCH", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    for (int64_t i = 1; i <= 50; ++i) {
      ASSERT_TRUE(s_data->SetBuffer(u"SCRATCH", {Field::Integer(i), Field::Text("S" + std::to_string(i))}));
      ASSERT_NE(s_data->Add(u"SCRATCH"), 0);
    }
    // Runs of five records share their NAME ("G0" for IDs 1 to 5, ...): a break on it
    // makes groups of five rows.
    ASSERT_TRUE(s_data->CreateFile(u"GROUPED", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}}));
    s_data->BeginBulk();
    for (int64_t i = 1; i <= 2000; ++i) {
      ASSERT_TRUE(s_data->SetBuffer(u"GROUPED", {Field::Integer(i), Field::Text("G" + std::to_string((i - 1) / 5))}));
      ASSERT_NE(s_data->Add(u"GROUPED"), 0);
    }
    s_data->EndBulk();
    // Runs of seven records ("G0" for IDs 1 to 7, ...): groups that a page of twenty
    // rows cuts at its top and bottom.
    ASSERT_TRUE(s_data->CreateFile(u"RUNS", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}}));
    for (int64_t i = 1; i <= kRunRecords; ++i) {
      ASSERT_TRUE(s_data->SetBuffer(u"RUNS", {Field::Integer(i), Field::Text("G" + std::to_string((i - 1) / 7))}));
      ASSERT_NE(s_data->Add(u"RUNS"), 0);
    }
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }
  void SetUp() override {
    AjaxFixture::SetUp();
    Manager().GetSecondInterface()->SetDefaultDataContext(s_data);
  }
  void TearDown() override {
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    AjaxFixture::TearDown();
  }

  // Records read since the last ClearCalls.
  static size_t Reads() {
    size_t count = 0;
    for (const std::string& call : s_data->Calls()) {
      for (const char* read : {"ReadFirst(", "ReadNext(", "ReadLast(", "ReadPrevious("}) {
        if (call.rfind(read, 0) == 0) ++count;
      }
    }
    return count;
  }

  // A table (or looper) of the kind with the columns NAME and ID bound to the file,
  // browsing it by ID, a page at a time.
  // With `inPlace` false (option bit 2 cleared, as for a table whose rows the browser
  // scrolls) the rows count from the file's first record; in place (the table's
  // default) they count from the window's first record.
  template <typename Kind>
  Kind* Bind(int32_t type, const char* alias, const std::u16string& file = u"CUSTOMER", bool inPlace = true) {
    auto* table = AddKind<Kind>(m_page, type, alias);
    EXPECT_NE(table, nullptr);
    if (!table) return nullptr;
    EXPECT_EQ(table->AddColumn(u"NAME", kTypeEdit, -1, false), 0);
    EXPECT_EQ(table->AddColumn(u"ID", kTypeEdit, -1, false), 1);
    table->GetTableColumn(0)->BindToItem((file + u".NAME").c_str());
    table->GetTableColumn(1)->BindToItem((file + u".ID").c_str());
    table->SetPageSize(kPage);
    table->SetSourceName(file.c_str());
    table->SetBrowseItem(u"ID");
    table->SetSourceKind(kSourceBrowsedFile);
    table->SetOption(kListWindowed, inPlace);
    s_data->ClearCalls();
    static_cast<CListControl*>(table)->Refresh(2, nullptr);
    return table;
  }

  // The rows of the table's pending AJAX list answer: each row's number and the text
  // of its first cell.
  std::vector<std::pair<int64_t, std::string>> AnswerRows() {
    std::vector<std::pair<int64_t, std::string>> rows;
    CPendingListAnswer* pending = m_page->GetPendingListAnswer();
    EXPECT_NE(pending, nullptr);
    if (!pending) return rows;
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    const int32_t start = writer.GetUsed();
    EXPECT_TRUE(writer.WriteListAnswer(*pending));
    const std::string part(writer.View().substr(static_cast<size_t>(start)));
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(part.data(), part.size())) << part;
    for (pugi::xml_node row : document.child("LISTE").child("LIGNES").children("LIGNE")) {
      rows.emplace_back(row.attribute("NUMERO").as_llong(), row.child("COLONNE").text().get());
    }
    return rows;
  }

  // Pages down `pages` times: each move reads no more than a page and one row.
  static void PageDownReadingPages(CTableFacade& facade, int pages) {
    for (int page = 1; page <= pages; ++page) {
      s_data->ClearCalls();
      ASSERT_EQ(facade.PageDown(), 1);
      EXPECT_LE(Reads(), size_t(kPage + 1)) << page;
    }
  }

  // A table browsing the RUNS file (in place unless told), with a break on its NAME
  // column.
  CTableKind* BindRuns(const char* alias, bool inPlace = true) {
    auto* table = Bind<CTableKind>(kTypeTable, alias, u"RUNS", inPlace);
    if (!table) return nullptr;
    EXPECT_EQ(table->BrowsesInPlace(), inPlace);
    EXPECT_EQ(table->AddBreakAt(-1), 0);
    table->SetBreakSavedColumn(0, 0);
    return table;
  }

  static standin::CStandinDataContext* s_data;
};

standin::CStandinDataContext* TableWindowRowsTest::s_data = nullptr;

// Paging through 100,000 records reads a page (and one row more) each time and keeps
// no memory rows; the end is counted by skipping and its page read backwards; the
// browser's window of rows is answered from the records in the window. The rows count
// from the file's first record (the table does not browse in place).
TEST_F(TableWindowRowsTest, ATablePagesThroughAFileReadingOnlyItsPage) {
  auto* table = Bind<CTableKind>(kTypeTable, "FILETABLE", u"CUSTOMER", false);
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->BrowsesInPlace());
  EXPECT_LE(Reads(), size_t(kPage + 2));
  EXPECT_TRUE(table->KeepsRowsInWindow());
  EXPECT_EQ(CellText(*table, 0, 0), "N1");
  EXPECT_EQ(CellText(*table, 1, 0), "1");
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 50));
  EXPECT_EQ(table->GetFirstDisplayedRow(), 50 * kPage);
  EXPECT_EQ(CellText(*table, 0, 1000), "N1001");
  EXPECT_EQ(CellText(*table, 1, 1019), "1020");
  EXPECT_EQ(table->GetEntryCount(), 0);  // no memory rows

  // The browser asks for the shown rows: they are read already.
  s_data->ClearCalls();
  CXError error;
  ASSERT_EQ(facade->RequestWindow(1000, kPage, 0, -1, 0, u"", &error), 1);
  EXPECT_EQ(Reads(), 0u);
  std::vector<std::pair<int64_t, std::string>> rows = AnswerRows();
  ASSERT_EQ(rows.size(), size_t(kPage));
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{1000, "N1001"}));
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{1019, "N1020"}));
  // Rows further on are read together, a page of them.
  s_data->ClearCalls();
  ASSERT_EQ(facade->RequestWindow(5000, 10, 0, -1, 0, u"", &error), 1);
  rows = AnswerRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{5000, "N5001"}));
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{5009, "N5010"}));
  EXPECT_LE(Reads(), size_t(kPage + 1));
  // A larger answer grows the window; paging on reads a page again.
  ASSERT_EQ(facade->RequestWindow(1000, 3 * kPage, 0, -1, 0, u"", &error), 1);
  EXPECT_EQ(AnswerRows().size(), size_t(3 * kPage));
  s_data->ClearCalls();
  ASSERT_EQ(facade->PageDown(), 1);
  EXPECT_LE(Reads(), size_t(kPage + 1));
  EXPECT_EQ(CellText(*table, 0, 1020), "N1021");

  // The end: counted by skipping, the last page read backwards.
  s_data->ClearCalls();
  EXPECT_EQ(table->ComputeRowCount(-1), kRecords);
  EXPECT_EQ(table->ScrollToEnd(), 1);
  EXPECT_LE(Reads(), size_t(kPage + 1));
  EXPECT_EQ(CellText(*table, 0, kRecords - 1), "N100000");
  EXPECT_EQ(CellText(*table, 1, kRecords - kPage), std::to_string(kRecords - kPage + 1));
}

// Browsing in place (the table's default), paging moves the window through the file:
// the first displayed row stays 0 and the rows count from the window's first record,
// each page reads at most a page and one row more, the browser's rows are numbered
// from the window, and the last page is read backwards from the last record without
// counting the file.
TEST_F(TableWindowRowsTest, ATableBrowsingInPlacePagesItsWindowThroughTheFile) {
  auto* table = Bind<CTableKind>(kTypeTable, "INPLACE");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->BrowsesInPlace());
  EXPECT_LE(Reads(), size_t(kPage + 1));
  EXPECT_TRUE(table->IsAtTop());
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 50));
  EXPECT_EQ(table->GetFirstDisplayedRow(), 0);
  EXPECT_FALSE(table->IsAtTop());
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{0});  // the page's first row
  EXPECT_EQ(CellText(*table, 0, 0), "N1001");
  EXPECT_EQ(CellText(*table, 1, kPage - 1), "1020");
  EXPECT_EQ(table->GetEntryCount(), 0);

  // The browser's rows are the window's, numbered from it: read already.
  s_data->ClearCalls();
  CXError error;
  ASSERT_EQ(facade->RequestWindow(0, kPage, 0, -1, 0, u"", &error), 1);
  EXPECT_EQ(Reads(), 0u);
  std::vector<std::pair<int64_t, std::string>> rows = AnswerRows();
  ASSERT_EQ(rows.size(), size_t(kPage));
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{0, "N1001"}));
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{kPage - 1, "N1020"}));
  // Rows past the window are not known before the window moves there: a request for
  // them answers the last rows known (the page and one row more).
  ASSERT_EQ(facade->RequestWindow(5000, 10, 0, -1, 0, u"", &error), 1);
  rows = AnswerRows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{kPage, "N1021"}));
  EXPECT_LE(Reads(), 1u);

  // Up a page and back to the top.
  s_data->ClearCalls();
  ASSERT_EQ(facade->PageUp(), 1);
  EXPECT_LE(Reads(), size_t(kPage + 1));
  EXPECT_EQ(CellText(*table, 0, 0), "N981");
  ASSERT_EQ(table->ScrollToTop(), 1);
  EXPECT_TRUE(table->IsAtTop());
  EXPECT_EQ(CellText(*table, 0, 0), "N1");

  // The end: the last page read backwards, without counting the file.
  s_data->ClearCalls();
  EXPECT_EQ(table->ScrollToEnd(), 1);
  EXPECT_LE(Reads(), size_t(kPage + 1));
  EXPECT_EQ(CellText(*table, 0, kPage - 1), "N100000");
  EXPECT_EQ(CellText(*table, 1, 0), std::to_string(kRecords - kPage + 1));
  EXPECT_EQ(table->GetRowCount(), kPage);
  EXPECT_EQ(facade->PageDown(), 0);
  // The top is read again from the file's first record.
  ASSERT_EQ(table->ScrollToTop(), 1);
  EXPECT_EQ(CellText(*table, 0, 0), "N1");
}

// The browser selects a shown row and posts its cells: the window's cell takes the
// value, and leaving the row writes it to that row's record (no other record changes).
TEST_F(TableWindowRowsTest, APostedCellIsWrittenToItsRecord) {
  auto* table = Bind<CTableKind>(kTypeTable, "EDITED");
  ASSERT_NE(table, nullptr);
  table->SetBrowserMode(2);
  table->SetWriteRowOnLeave(true);
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  const auto pageThree = [&] {
    const int32_t moves = table->GetFirstDisplayedRow() == 0 ? 0 : 1;
    ASSERT_EQ(table->ScrollToTop(), moves);
    for (int page = 1; page <= 3; ++page) ASSERT_EQ(facade->PageDown(), 1);
  };
  pageThree();
  const int64_t row = 3 * kPage + 5;  // record 66
  CXError error;
  ASSERT_EQ(facade->ApplyPostedSelection(u"65", -1, 0, 0, &error), 1);
  ASSERT_EQ(table->GetSelection(), std::vector<int64_t>{row});
  s_data->ClearCalls();
  const std::vector<std::string> posted = {"Zoé", "66"};
  ASSERT_EQ(facade->ApplyPostedRow(row, 2, 1, &posted, &error), 1) << platform::Utf16ToUtf8(error.GetMessage());
  EXPECT_EQ(Reads(), 0u);
  EXPECT_EQ(CellText(*table, 0, row), "Zoé");
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 66));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "Zoé");
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 65));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "N65");
  // Read again from the file once the window went away and came back.
  ASSERT_EQ(table->ScrollToEnd(), 1);
  pageThree();
  EXPECT_EQ(CellText(*table, 0, row), "Zoé");
  // A row posted while another row is selected is written to its own record.
  ASSERT_EQ(facade->ApplyPostedSelection(u"64", -1, 0, 0, &error), 1);
  const std::vector<std::string> back = {"N66", "66"};
  ASSERT_EQ(facade->ApplyPostedRow(row, 2, 1, &back, &error), 1);
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 66));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "N66");
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 65));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "N65");
}

// Selected rows stay selected (their records marked in the row source) while the
// window moves away and back; a column swap follows in the window's cells.
// (Counted from the file's first record: in place, rows that leave the top of the
// window leave the selection, as a list's do.)
TEST_F(TableWindowRowsTest, SelectionAndColumnsFollowTheWindow) {
  auto* table = Bind<CTableKind>(kTypeTable, "PICKED", u"CUSTOMER", false);
  ASSERT_NE(table, nullptr);
  table->SetOption(kListMultiSelect, true);
  ASSERT_TRUE(table->IsMultiSelect());
  table->SelectExclusive(3);
  table->AddToSelection(7);
  table->ScrollToRow(4000);
  EXPECT_EQ(CellText(*table, 0, 4000), "N4001");
  EXPECT_EQ(table->GetSelection(), (std::vector<int64_t>{3, 7}));
  table->ScrollToRow(0);
  EXPECT_TRUE(table->IsSelected(3));
  EXPECT_TRUE(table->IsSelected(7));
  EXPECT_FALSE(table->IsSelected(4));

  table->SwapColumns(0, 1);
  EXPECT_EQ(CellText(*table, 0, 2), "3");
  EXPECT_EQ(CellText(*table, 1, 2), "N3");
  table->ScrollToRow(4000);
  EXPECT_EQ(CellText(*table, 0, 4000), "4001");
}

// Collapsed row groups of a browsed file keep their marks while the window pages away
// and back: the rows' records stay beside the window (and only theirs), whether the
// group was collapsed in the window or outside it; expanding lets them go. (Counted
// from the file's first record, so that a group away from the window has a row.)
TEST_F(TableWindowRowsTest, CollapsedGroupsComeBackWithTheirRecords) {
  auto* table = Bind<CTableKind>(kTypeTable, "GROUPS", u"GROUPED", false);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  table->SetBreakSavedColumn(0, 0);
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  const auto expectCollapsed = [&](int64_t first) {
    EXPECT_EQ(table->GetGroupState(first, 0), 1) << first;
    EXPECT_EQ(table->RowFlags(first) & kRowGroupMarks, kRowGroupCollapsed | kRowGroupFirst) << first;
    for (int64_t row = first + 1; row < first + 4; ++row) {
      EXPECT_EQ(table->RowFlags(row) & kRowGroupMarks, kRowGroupCollapsed) << row;
      EXPECT_TRUE(table->IsRowHiddenByGroups(row)) << row;
    }
    EXPECT_EQ(table->RowFlags(first + 4) & kRowGroupMarks, kRowGroupCollapsed | kRowGroupLast) << first;
    EXPECT_EQ(table->RowFlags(first + 5) & kRowGroupMarks, 0u) << first;
    EXPECT_EQ(CellText(*table, 0, first + 2), "G" + std::to_string(first / 5));
  };
  EXPECT_EQ(table->ComputeRowCount(-1), 2000);  // counted by skipping
  table->SetGroupState(10, 0, 1, 0);  // rows 10 to 14, shown
  table->SetGroupState(600, 0, 1, 0);  // rows 600 to 604, away from the window
  expectCollapsed(10);
  EXPECT_EQ(table->GetKeptRowCount(), 10);

  PageDownReadingPages(*facade.Get(), 40);
  table->ScrollToRow(600);
  EXPECT_EQ(table->GetFirstDisplayedRow(), 600);
  expectCollapsed(600);
  ASSERT_EQ(table->ScrollToTop(), 1);
  expectCollapsed(10);
  EXPECT_EQ(table->GetGroupState(15, 0), 0);

  // Expanded: the rows show again and their records go back to the file.
  table->SetGroupState(10, 0, 0, 0);
  EXPECT_EQ(table->GetKeptRowCount(), 5);
  EXPECT_FALSE(table->IsRowHiddenByGroups(12));
  table->ScrollToRow(1000);
  ASSERT_EQ(table->ScrollToTop(), 1);
  EXPECT_EQ(table->RowFlags(12) & kRowGroupMarks, 0u);
  expectCollapsed(600);
}

// Cells the browser posted (marked modified) and cells the program set are not read
// again from the file while they are not written: the window pages away and back and
// they are still there, only their rows kept beside the window. A written row's
// record is let go once nothing else holds it; a row whose marks are cleared keeps its
// record while its cells are not written.
TEST_F(TableWindowRowsTest, UnwrittenCellsAndModifiedMarksOutliveTheWindow) {
  auto* table = Bind<CTableKind>(kTypeTable, "UNWRITTEN");
  ASSERT_NE(table, nullptr);
  table->SetBrowserMode(2);
  table->SetWriteRowOnLeave(false);
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  CXError error;
  ASSERT_EQ(facade->ApplyPostedSelection(u"5", -1, 0, 0, &error), 1);
  const std::vector<std::string> posted = {"Posted", "6"};
  ASSERT_EQ(facade->ApplyPostedRow(5, 2, 1, &posted, &error), 1) << platform::Utf16ToUtf8(error.GetMessage());
  ASSERT_TRUE(table->SetCellValue(int32_t{0}, int64_t{7}, TextValue("Typed")));
  const auto modified = [&](int64_t row, int32_t column) {
    const CTableCell* cell = table->GetCellPtr(column, row);
    return cell && cell->nModified != 0;
  };
  EXPECT_TRUE(modified(5, 0));
  EXPECT_FALSE(modified(5, 1));
  EXPECT_EQ(table->GetKeptRowCount(), 2);
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 6));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "N6");

  PageDownReadingPages(*facade.Get(), 30);
  EXPECT_EQ(CellText(*table, 0, 30 * kPage), "N601");
  ASSERT_EQ(table->ScrollToTop(), 1);
  EXPECT_EQ(CellText(*table, 0, 5), "Posted");
  EXPECT_TRUE(modified(5, 0));
  EXPECT_EQ(CellText(*table, 0, 7), "Typed");
  EXPECT_FALSE(modified(7, 0));
  EXPECT_EQ(CellText(*table, 0, 6), "N7");
  // Outside the window too, and after the file is read again.
  table->ScrollToRow(5000);
  EXPECT_EQ(CellText(*table, 0, 7), "Typed");
  table->RefreshFromFile();
  EXPECT_EQ(table->GetKeptRowCount(), 2);
  EXPECT_EQ(CellText(*table, 0, 7), "Typed");
  EXPECT_EQ(CellText(*table, 0, 5), "Posted");
  EXPECT_TRUE(modified(5, 0));

  // Written: the record holds the cells, the row goes back to the file.
  table->WriteRow(7);
  ASSERT_TRUE(s_data->Read(u"CUSTOMER", 8));
  EXPECT_EQ(s_data->Buffer(u"CUSTOMER").at(1).bytes, "Typed");
  EXPECT_EQ(table->GetKeptRowCount(), 1);
  // The marks acknowledged: the posted row is still not written, so it stays.
  table->ClearModifiedMarks();
  EXPECT_EQ(table->GetKeptRowCount(), 1);
  ASSERT_EQ(table->ScrollToTop(), 1);
  EXPECT_FALSE(modified(5, 0));
  EXPECT_EQ(CellText(*table, 0, 5), "Posted");
  EXPECT_EQ(CellText(*table, 0, 7), "Typed");
  // The file as the other tests know it.
  ASSERT_TRUE(table->SetCellValue(int32_t{0}, int64_t{7}, TextValue("N8")));
  table->WriteRow(7);
  EXPECT_EQ(table->GetKeptRowCount(), 1);
}

// In client mode 2 the client state of a table over the 100,000 records carries the
// displayed page, read already: asking for it reads no record, wherever the page is.
TEST_F(TableWindowRowsTest, TheClientStateCarriesThePageWithoutReadingTheFile) {
  auto* table = Bind<CTableKind>(kTypeTable, "CLIENTROWS");
  ASSERT_NE(table, nullptr);
  table->SetBrowserMode(2);
  const auto stateText = [&] {
    s_data->ClearCalls();
    CKindQuery query(kQueryStateMembers);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(table->GetClientState(), query, answer), 1);
    CRefBuffer bytes;
    EXPECT_EQ(answer.oValue.GetBuffer(bytes), 0);
    EXPECT_LE(Reads(), size_t(kPage + 1));
    return std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
  };
  const auto rowsIn = [](const std::string& text) {
    size_t rows = 0;
    for (size_t at = text.find("m_tabCellules"); at != std::string::npos; at = text.find("m_tabCellules", at + 1)) ++rows;
    return rows;
  };
  std::string text = stateText();
  EXPECT_EQ(rowsIn(text), size_t(kPage));
  EXPECT_NE(text.find("\"N1\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"N20\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"N21\""), std::string::npos) << text;
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  PageDownReadingPages(*facade.Get(), 50);
  text = stateText();
  EXPECT_EQ(rowsIn(text), size_t(kPage));
  EXPECT_NE(text.find("\"N1001\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"N1020\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"N1000\""), std::string::npos) << text;
  // The last page.
  ASSERT_EQ(table->ScrollToEnd(), 1);
  text = stateText();
  EXPECT_EQ(rowsIn(text), size_t(kPage));
  EXPECT_NE(text.find("\"N100000\""), std::string::npos);
}

// A looper over the file pages the same way; a tree-view table, whose nodes need every
// row, keeps memory rows.
TEST_F(TableWindowRowsTest, ALooperPagesThroughTheWindowATreeViewTableDoesNot) {
  auto* looper = Bind<CLooperKind>(kTypeLooper, "BOUCLE");
  ASSERT_NE(looper, nullptr);
  EXPECT_TRUE(looper->KeepsRowsInWindow());
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(looper->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 10));
  // In place: the window moved, the first displayed row is still its first.
  EXPECT_EQ(looper->GetFirstDisplayedRow(), 0);
  EXPECT_EQ(CellText(*looper, 0, 0), "N201");
  EXPECT_EQ(looper->GetEntryCount(), 0);

  auto* tree = Bind<CTreeViewTableKind>(kTypeTreeViewTable, "ARBRE", u"SCRATCH");
  ASSERT_NE(tree, nullptr);
  // A tree reads its rows level by level into memory (none here: the file is bound
  // without levels), never through the window.
  EXPECT_FALSE(tree->KeepsRowsInWindow());
}

// A row added through the table reaches the file when it is left and is then shown
// from the window, selected; a deleted row's record leaves the file and the next
// record takes its row. Counted from the file's first record, the new record is row
// 50; in place the window starts at it, so it is the first row.
TEST_F(TableWindowRowsTest, AddedAndDeletedRowsReachTheFile) {
  const struct {
    bool inPlace;
    const char* text;
    int64_t id;
    int64_t row;           // the new record's row
    const char* deleted;   // the record of row 5, deleted
    const char* nextRow5;  // the record that takes row 5
  } cases[] = {{false, "Sam\t51", 51, 50, "6", "S7"}, {true, "Tom\t52", 52, 0, "7", "S8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inPlace);
    auto* table = Bind<CTableKind>(kTypeTable, c.inPlace ? "INPLACEWRITE" : "WRITING", u"SCRATCH", c.inPlace);
    ASSERT_NE(table, nullptr);
    table->SetWriteRowOnLeave(true);
    const std::string name = std::string(c.text).substr(0, 3);
    const int64_t pending = table->AddRowFromText(platform::Utf8ToUtf16(c.text), 0);
    ASSERT_TRUE(table->IsPendingRow(pending));
    EXPECT_FALSE(s_data->Read(u"SCRATCH", c.id));
    CXError error;
    ASSERT_TRUE(table->LeaveRow(pending, &error)) << platform::Utf16ToUtf8(error.GetMessage());
    EXPECT_FALSE(table->HasPendingRow());
    ASSERT_TRUE(s_data->Read(u"SCRATCH", c.id));
    EXPECT_EQ(s_data->Buffer(u"SCRATCH").at(1).bytes, name);
    ASSERT_EQ(table->GetSelection(), std::vector<int64_t>{c.row});
    EXPECT_EQ(CellText(*table, 0, c.row), name);
    EXPECT_TRUE(table->KeepsRowsInWindow());

    table->ScrollToTop();
    // A cell changed and not written (no write when left) stays with its record, which
    // moves up a row when a row above goes.
    table->SetWriteRowOnLeave(false);
    const std::string edited = CellText(*table, 0, 10);
    const std::string below = CellText(*table, 0, 11);
    ASSERT_TRUE(table->SetCellValue(int32_t{0}, int64_t{10}, TextValue("Unwritten")));
    ASSERT_TRUE(table->DeleteRow(5, 0, &error)) << platform::Utf16ToUtf8(error.GetMessage());
    EXPECT_FALSE(s_data->Read(u"SCRATCH", std::stoll(c.deleted)));
    EXPECT_EQ(CellText(*table, 0, 5), c.nextRow5);
    EXPECT_EQ(CellText(*table, 0, 9), "Unwritten");
    EXPECT_EQ(CellText(*table, 0, 10), below);
    EXPECT_EQ(table->GetKeptRowCount(), 1);
    ASSERT_TRUE(s_data->Read(u"SCRATCH", std::stoll(edited.substr(1))));
    EXPECT_EQ(s_data->Buffer(u"SCRATCH").at(1).bytes, edited);
    if (c.inPlace) {
      // The last page ends on the new record.
      EXPECT_EQ(table->ScrollToEnd(), 1);
      EXPECT_EQ(CellText(*table, 0, kPage - 1), name);
    } else {
      EXPECT_EQ(table->ComputeRowCount(-1), 50);
    }
  }
}

// Refreshed in place after records went from the file, the first row of the page
// whose record can still be read becomes the window's start: the rows before it are
// deleted rows, so the selection and the current row move up with their records. When
// no record of the page is left, the window goes back to the file's top.
TEST_F(TableWindowRowsTest, ARefreshInPlaceStartsAtTheFirstRecordLeftOfThePage) {
  using standin::data::Field;
  ASSERT_TRUE(s_data->CreateFile(u"SHRINKING", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  for (int64_t i = 1; i <= 100; ++i) {
    ASSERT_TRUE(s_data->SetBuffer(u"SHRINKING", {Field::Integer(i), Field::Text("R" + std::to_string(i))}));
    ASSERT_NE(s_data->Add(u"SHRINKING"), 0);
  }
  auto* table = Bind<CTableKind>(kTypeTable, "SHRINK", u"SHRINKING");
  ASSERT_NE(table, nullptr);
  table->SetOption(kListMultiSelect, true);
  ASSERT_EQ(table->PageDown(), 1);  // R21..R40
  table->SelectExclusive(3);        // R24
  table->AddToSelection(1);         // R22, whose record goes
  table->SetCurrentRow(3, 2);
  const auto remove = [&](int64_t id) {
    ASSERT_TRUE(s_data->Read(u"SHRINKING", id));
    ASSERT_TRUE(s_data->Delete(u"SHRINKING"));
  };
  remove(21);
  remove(22);
  s_data->ClearCalls();
  table->RefreshFromFile();
  EXPECT_LE(Reads(), size_t(3 * kPage));
  EXPECT_EQ(CellText(*table, 0, 0), "R23");
  EXPECT_EQ(CellText(*table, 0, kPage - 1), "R42");
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{1});  // R24
  EXPECT_EQ(table->GetCurrentRow(), 1);
  // The records above the window (R1..R20) are still read on the way up.
  ASSERT_EQ(table->PageUp(), 1);
  EXPECT_EQ(CellText(*table, 0, 0), "R1");
  EXPECT_EQ(CellText(*table, 0, kPage - 1), "R20");

  // No record of the page left: the top of the file.
  ASSERT_EQ(table->PageDown(), 1);
  ASSERT_EQ(CellText(*table, 0, 0), "R23");
  for (int64_t id = 23; id <= 42; ++id) remove(id);
  table->RefreshFromFile();
  EXPECT_EQ(CellText(*table, 0, 0), "R1");
  EXPECT_TRUE(table->IsAtTop());
}

// Browsing in place, the rows count from the window's first record, but the groups
// are the file's: row 0 starts a group only when the window holds the file's first
// record (else it is compared with the record above the window), and a group at the
// window's bottom runs on into the records below it, which are read into the window.
// Records 1 to 7 are G0, 8 to 14 G1, 15 to 21 G2 and so on.
TEST_F(TableWindowRowsTest, GroupBoundariesAcrossTheWindowsEdges) {
  auto* table = BindRuns("RUNBOUNDS");
  ASSERT_NE(table, nullptr);
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  const int32_t header = kBoundaryHeader | kBoundaryAnyBand;
  const int32_t footer = kBoundaryAnyBand;
  const struct {
    const char* page;  // where the window is: "top", "second" (records 21..40), "last"
    int64_t row;
    int32_t flags;
    bool boundary;
  } cases[] = {
      {"top", 0, header, true},      // record 1, the file's first
      {"top", 13, footer, true},     // record 14 ends G1
      {"top", 14, header, true},     // record 15 starts G2
      {"top", 19, footer, false},    // record 20: G2 goes on to record 21
      {"top", 20, footer, true},     // record 21, the row after the window
      {"second", 0, header, false},  // record 21: G2 started above the window
      {"second", 0, footer, true},
      {"second", 1, header, true},    // record 22 starts G3
      {"second", 19, footer, false},  // record 40: G5 ends at record 42, below the window
      {"second", 21, footer, true},   // record 42, read into the window
      {"second", 22, header, true},   // record 43 starts G6
      {"last", 0, header, false},     // record 81: G11 started at record 78
      {"last", 3, footer, true},      // record 84 ends G11
      {"last", 18, header, true},     // record 99 starts G14
      {"last", 19, footer, true},     // record 100, the file's last
      {"last", 20, header, false},    // no record
      {"top", 0, header, true},       // read again from the file's first record
  };
  std::string at = "top";
  for (const auto& c : cases) {
    if (at != c.page) {
      at = c.page;
      if (at == "last") {
        ASSERT_EQ(table->ScrollToEnd(), 1);
      } else {
        table->ScrollToTop();
        EXPECT_TRUE(table->IsAtTop());
        if (at == "second") {
          ASSERT_EQ(facade->PageDown(), 1);
        }
      }
    }
    EXPECT_EQ(table->IsGroupBoundary(c.row, 0, c.flags), c.boundary) << c.page << " " << c.row << " " << c.flags;
  }
  // The bounds of a group cut by the window: backwards to row 0 at most, forwards to
  // the group's last record.
  ASSERT_EQ(table->ScrollToTop(), 0);
  ASSERT_EQ(facade->PageDown(), 1);
  EXPECT_EQ(CellText(*table, 1, 0), "21");
  EXPECT_EQ(table->GetGroupBounds(0, 0, true), 0);
  EXPECT_EQ(table->GetGroupBounds(0, 0, false), 0);
  EXPECT_EQ(table->GetGroupBounds(0, 19, true), 15);
  EXPECT_EQ(table->GetGroupBounds(0, 19, false), 21);
  EXPECT_EQ(CellText(*table, 1, 21), "42");
  EXPECT_EQ(table->GetGroupStartLevel(0), -1);
  EXPECT_EQ(table->GetGroupStartLevel(1), 0);

  // Counted from the file's first record (not in place), the rows are counted ahead in
  // batches: the last row counted so far is not the file's last, and its group goes on.
  auto* counted = Bind<CTableKind>(kTypeTable, "RUNCOUNTED", u"RUNS", false);
  ASSERT_NE(counted, nullptr);
  ASSERT_EQ(counted->AddBreakAt(-1), 0);
  counted->SetBreakSavedColumn(0, 0);
  ASSERT_TRUE(counted->HasRecordsLeft());
  const int64_t last = counted->GetRowCount() - 1;
  ASSERT_NE((last + 1) % 7, 0) << "the last row counted ends its group";
  EXPECT_FALSE(counted->IsGroupBoundary(last, 0, footer));
  EXPECT_EQ(counted->GetGroupBounds(0, last, false), last / 7 * 7 + 6);
}

// A group collapsed in place that runs on below the window is marked to its last
// record; its rows keep their marks while the window pages past them and back, the
// stepping over collapsed rows reads on below the window, a row that starts no group
// (a group that started above the window) collapses nothing, and expanding clears the
// marks of every row of the group, in the window or not.
TEST_F(TableWindowRowsTest, AGroupCollapsedInPlacePastTheWindowsBottom) {
  auto* table = BindRuns("RUNFOLDS");
  ASSERT_NE(table, nullptr);
  CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
  ASSERT_NE(facade.Get(), nullptr);
  ASSERT_EQ(facade->PageDown(), 1);  // records 21 to 40
  const auto marks = [&](int64_t row) { return table->RowFlags(row) & kRowGroupMarks; };
  const auto expectMarks = [&](const std::vector<std::pair<int64_t, uint32_t>>& rows) {
    for (const auto& [row, expected] : rows) EXPECT_EQ(marks(row), expected) << "row " << row;
  };
  constexpr uint32_t kIn = kRowGroupCollapsed;
  constexpr uint32_t kFirst = kRowGroupCollapsed | kRowGroupFirst;
  constexpr uint32_t kLast = kRowGroupCollapsed | kRowGroupLast;

  // Row 0 (record 21) ends G2, which started above the window: nothing to collapse.
  table->SetGroupState(0, 0, 1, 0);
  EXPECT_EQ(marks(0), 0u);
  EXPECT_EQ(table->GetKeptRowCount(), 0);

  // G5: records 36 to 42, rows 15 to 21.
  s_data->ClearCalls();
  table->SetGroupState(15, 0, 1, 0);
  EXPECT_LE(Reads(), 8u);
  expectMarks({{14, 0}, {15, kFirst}, {16, kIn}, {19, kIn}, {20, kIn}, {21, kLast}, {22, 0}});
  EXPECT_EQ(table->GetKeptRowCount(), 7);
  EXPECT_EQ(table->GetGroupState(15, 0), 1);
  EXPECT_FALSE(table->IsRowHiddenByGroups(15));
  EXPECT_TRUE(table->IsRowHiddenByGroups(16));
  EXPECT_TRUE(table->IsRowHiddenByGroups(21));
  // Stepping over the collapsed rows goes on below the window, to record 43.
  const struct {
    int64_t from;
    int32_t flags;
    int64_t next;
  } steps[] = {{14, kStepSkipMarked, 22}, {14, kStepSkipMarked | kStepStopAtEnd, 22}, {15, kStepSkipMarked, 22},
               {22, kStepSkipMarked, 23}, {23, kStepSkipMarked, 24}};
  for (const auto& step : steps) {
    EXPECT_EQ(table->NextVisibleRow(step.from, step.flags), step.next) << step.from << " " << step.flags;
  }
  EXPECT_EQ(CellText(*table, 1, 22), "43");
  EXPECT_EQ(table->PreviousVisibleRow(22, kStepSkipMarked), 14);

  // The next page starts with the group's last two records, still collapsed.
  ASSERT_EQ(facade->PageDown(), 1);
  EXPECT_EQ(CellText(*table, 1, 0), "41");
  expectMarks({{0, kIn}, {1, kLast}, {2, 0}});
  EXPECT_EQ(table->GetGroupState(0, 0), 1);
  EXPECT_FALSE(table->IsGroupBoundary(0, 0, kBoundaryHeader | kBoundaryAnyBand));
  EXPECT_TRUE(table->IsRowHiddenByGroups(0));
  EXPECT_TRUE(table->IsRowHiddenByGroups(1));
  EXPECT_EQ(table->NextVisibleRow(-1, kStepSkipMarked), 2);
  // Pages away and back.
  ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 2));
  ASSERT_EQ(facade->PageUp(), 1);
  ASSERT_EQ(facade->PageUp(), 1);
  ASSERT_EQ(facade->PageUp(), 1);
  EXPECT_EQ(CellText(*table, 1, 0), "21");
  expectMarks({{14, 0}, {15, kFirst}, {16, kIn}, {20, kIn}});
  // Rows past the one after the window are read when asked for, here by the stepping.
  EXPECT_EQ(table->NextVisibleRow(14, kStepSkipMarked), 22);
  expectMarks({{21, kLast}, {22, 0}});

  // Expanded from its first row: every row of the group shows again, and its records
  // go back to the file.
  table->ToggleGroup(15, 0);
  expectMarks({{15, 0}, {16, 0}, {20, 0}, {21, 0}});
  EXPECT_EQ(table->GetKeptRowCount(), 0);
  ASSERT_EQ(facade->PageDown(), 1);
  expectMarks({{0, 0}, {1, 0}});
  EXPECT_FALSE(table->IsRowHiddenByGroups(1));
}

// Sorted again (the file read in another order), a table browsing its file through a
// window collapses the groups the window holds again over their bounds in the new
// order; a group whose records are away from the window shows expanded, its records
// let go, and no row is left hidden or marked as a group's bound that is none. Rows
// are given from the first displayed one: in place it is row 0, counted from the
// file's first record it is the page's. Records 99 and 100 are G14, 92 to 98 G13, 8
// to 14 G1.
TEST_F(TableWindowRowsTest, ASortCollapsesTheWindowsGroupsAgain) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace);
    auto* table = BindRuns(inPlace ? "RUNSORTS" : "RUNSORTS2", inPlace);
    ASSERT_NE(table, nullptr);
    table->GetTableColumn(1)->SetColumnFlag(kColumnSortable, true);
    table->SetWriteRowOnLeave(false);
    CIfacePtr<CTableFacade> facade(dynamic_cast<CTableFacade*>(table->GetFacade()));
    ASSERT_NE(facade.Get(), nullptr);
    const auto at = [&](int64_t row) { return table->GetFirstDisplayedRow() + row; };
    const auto record = [&](int64_t row) { return CellText(*table, 1, at(row)); };
    constexpr uint32_t kIn = kRowGroupCollapsed;
    constexpr uint32_t kFirst = kRowGroupCollapsed | kRowGroupFirst;
    constexpr uint32_t kLast = kRowGroupCollapsed | kRowGroupLast;
    // The marks of the rows from `row` on, and whether each is hidden.
    const auto expectRows = [&](int64_t row, const std::vector<uint32_t>& expected) {
      for (uint32_t mark : expected) {
        EXPECT_EQ(table->RowFlags(at(row)) & kRowGroupMarks, mark) << "row " << row << " record " << record(row);
        EXPECT_EQ(table->IsRowHiddenByGroups(at(row)), mark == kIn || mark == kLast) << "row " << row;
        ++row;
      }
    };
    const auto sort = [&](int32_t direction) {
      // No row selected, whose record the window would move to.
      table->ClearSelection();
      ASSERT_TRUE(table->SortOnColumn(1, direction));
    };

    table->SetGroupState(at(7), 0, 1, 0);  // G1, rows 7 to 13
    // A cell of G1 changed and not written: its record stays kept whatever the order.
    ASSERT_TRUE(table->SetCellValue(int32_t{0}, at(9), TextValue("Typed")));
    ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 4));
    ASSERT_EQ(record(0), "81");
    table->SetGroupState(at(11), 0, 1, 0);  // G13, rows 11 to 17
    table->SetGroupState(at(18), 0, 1, 0);  // G14, rows 18 and 19
    expectRows(10, {0, kFirst, kIn, kIn, kIn, kIn, kIn, kLast, kFirst, kLast});
    EXPECT_EQ(table->GetKeptRowCount(), 16);

    // Descending: the window holds G14 and G13 from its top, their first rows now the
    // records that were their last; G1 is away from the window and expanded.
    ASSERT_NO_FATAL_FAILURE(sort(kSortDescending));
    ASSERT_EQ(table->GetFirstDisplayedRow(), 0);
    ASSERT_EQ(record(0), "100");
    expectRows(0, {kFirst, kLast, kFirst, kIn, kIn, kIn, kIn, kIn, kLast, 0, 0});
    EXPECT_EQ(table->GetKeptRowCount(), 10);
    EXPECT_EQ(table->GetGroupState(0, 0), 1);
    EXPECT_EQ(table->GetGroupState(2, 0), 1);
    const struct {
      int64_t from;
      int32_t flags;
      int64_t next;
    } steps[] = {{-1, kStepSkipMarked, 9}, {-1, 0, 0}, {0, 0, 2}, {2, 0, 9}, {9, 0, 10}};
    for (const auto& step : steps) {
      EXPECT_EQ(table->NextVisibleRow(step.from, step.flags), step.next) << step.from << " " << step.flags;
    }
    EXPECT_EQ(table->PreviousVisibleRow(9, 0), 2);
    // G1 (records 14 to 8) shows expanded on its page.
    ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 4));
    ASSERT_EQ(record(0), "20");
    expectRows(5, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(table->NextVisibleRow(at(5), 0), at(6));
    EXPECT_EQ(CellText(*table, 0, at(10)), "Typed");

    // Ascending again, from the file's top: G14 and G13 are away from the window now.
    ASSERT_NO_FATAL_FAILURE(sort(kSortAscending));
    ASSERT_EQ(record(0), "1");
    EXPECT_EQ(table->GetKeptRowCount(), 1);
    expectRows(6, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CellText(*table, 0, at(9)), "Typed");
    ASSERT_NO_FATAL_FAILURE(PageDownReadingPages(*facade.Get(), 4));
    ASSERT_EQ(record(0), "81");
    expectRows(10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(table->NextVisibleRow(at(10), kStepSkipMarked), at(11));

    // Collapsed again, the groups follow the window as before.
    table->SetGroupState(at(11), 0, 1, 0);
    ASSERT_EQ(facade->PageUp(), 1);
    ASSERT_EQ(facade->PageDown(), 1);
    expectRows(10, {0, kFirst, kIn, kIn, kIn, kIn, kIn, kLast, 0});
  }
}

// A table browsing a file, in place or with the browser building its rows, takes no
// row entries from the browser (neither selection nor group states) and its state text
// names no rows (whose group states it would have to read the file for): its groups
// are the program's to collapse.
TEST_F(TableWindowRowsTest, PostedGroupStatesLeaveABrowsedTableAsItWas) {
  for (const int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    auto* table = BindRuns(mode == 0 ? "RUNPOSTS" : "RUNPOSTS2");
    ASSERT_NE(table, nullptr);
    table->SetBrowserMode(mode);
    EXPECT_EQ(table->BrowsesInPlace(), mode == 0);
    table->SetConfiguredSelectionMode(4);
    table->SelectExclusive(3);
    std::unique_ptr<CControlEventHelperBase> helper(table->CreateEventHelper(2));
    ASSERT_NE(helper, nullptr);
    CXError error;
    EXPECT_EQ(helper->ParsePostedValue(",,0.0.1.;7.0.1.;14.0..", &error), nullptr);
    for (int64_t row : {0, 7, 14}) EXPECT_EQ(table->GetGroupState(row, 0), 0) << row;
    EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{3});
    EXPECT_EQ(table->GetKeptRowCount(), 0);
    CKindQuery query(kQueryTableState);
    CHostValueAnswer answer;
    s_data->ClearCalls();
    ASSERT_EQ(AnswerValueQuery(table->GetClientState(), query, answer), 1);
    EXPECT_EQ(TextOf(answer.oValue), ",2;0;1,");
    EXPECT_EQ(Reads(), 0u);
  }
}

}  // namespace table_window_rows_test
}  // namespace qz::test
