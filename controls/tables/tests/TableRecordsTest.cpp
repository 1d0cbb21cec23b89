// A table and its data file in the stand-in host's database (SQLite underneath): rows
// written when they are left, added or modified through the host's record context, a
// failed write that keeps the row, deleted rows and their records, the key item of an
// inserted row, the item description of a bound column, and the columns' values kept
// around a posted row.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/tests/TableOrderSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace table_records_test {

using standin::data::Field;

// A table whose data context is the stand-in's database context; events may change a
// column's background colour, as a row's code does.
class CFileTable final : public CTableControl {
 public:
  explicit CFileTable(standin::CStandinDataContext* context) : CTableControl(nullptr), m_context(context) {
    SetName(u"TABLE");
  }
  IHostDataContext* GetDataContext() override { return m_context; }
  // The colour event 47 gives column 1's background (0: none).
  uint32_t eventColour = 0;

 protected:
  int32_t RunTableEvent(CElement* element, int32_t event, CXError* error) override {
    (void)error;
    if (event == 47 && eventColour != 0 && GetColumnCount() > 1) {
      CValue colour;
      colour.SetInt(static_cast<int32_t>(eventColour));
      GetTableColumn(1)->SetPropertyByNumber(11, colour, 0);
    }
    (void)element;
    return 1;
  }

 private:
  standin::CStandinDataContext* m_context;
};

class TableRecordsTest : public TableOrderFixture {
 protected:
  void SetUp() override {
    TableOrderFixture::SetUp();
    ASSERT_TRUE(m_context.CreateFile(
        u"CLIENT", {{"ID", Field::kInteger, true}, {"NOM", Field::kText, true}, {"VILLE", Field::kText, false}}));
  }
  void AddClient(int64_t id, const char* name, const char* town) {
    ASSERT_TRUE(m_context.SetBuffer(u"CLIENT", {Field::Integer(id), Field::Text(name), Field::Text(town)}));
    ASSERT_NE(m_context.Add(u"CLIENT"), 0);
  }
  // The file's records as "id name town" in record order.
  std::vector<std::string> Records() {
    std::vector<std::string> out;
    for (bool at = m_context.ReadFirst(u"CLIENT", nullptr); at; at = m_context.ReadNext(u"CLIENT", nullptr)) {
      const std::vector<Field> fields = m_context.Buffer(u"CLIENT");
      out.push_back(std::to_string(fields[0].integer) + " " + fields[1].bytes + " " + fields[2].bytes);
    }
    return out;
  }
  size_t CallsOf(const std::string& name) const {
    size_t n = 0;
    for (const std::string& call : m_context.Calls()) n += call.rfind(name + "(", 0) == 0 ? 1 : 0;
    return n;
  }
  // A table of the file: NOM and VILLE bound, write on leaving.
  CFileTable* Table(int32_t kind) {
    auto* table = new CFileTable(&m_context);
    m_tables.emplace_back(table);
    EXPECT_EQ(table->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
    EXPECT_EQ(table->AddColumn(u"VILLE", kTypeEdit, -1, false), 1);
    table->GetTableColumn(0)->BindToItem(u"CLIENT.NOM");
    table->GetTableColumn(1)->BindToItem(u"CLIENT.VILLE");
    table->SetSourceName(u"CLIENT");
    table->SetSourceKind(kind);
    table->SetWriteRowOnLeave(true);
    return table;
  }
  void TearDown() override {
    m_tables.clear();
    TableOrderFixture::TearDown();
  }

  standin::CStandinDataContext m_context;  // outlives the tables
  struct Releaser {
    void operator()(CElement* e) const { e->Release(); }
  };
  std::vector<std::unique_ptr<CFileTable, Releaser>> m_tables;
};

// The pending new row of a browsed file reaches the file when it is left, not before.
TEST_F(TableRecordsTest, APendingRowIsAddedToTheFileWhenLeft) {
  CFileTable* table = Table(kSourceBrowsedFile);
  const int64_t row = table->AddRowFromText(u"Ann\tParis", 0);
  ASSERT_TRUE(table->IsPendingRow(row));
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(CallsOf("AddRecord"), 0u);
  CXError error;
  ASSERT_TRUE(table->LeaveRow(row, &error)) << platform::Utf16ToUtf8(error.GetMessage());
  EXPECT_FALSE(table->HasPendingRow());
  EXPECT_EQ(Records(), std::vector<std::string>{"0 Ann Paris"});
  EXPECT_EQ(CallsOf("AddRecord"), 1u);
  // The table reads the file again: the new record is its row, selected.
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{0});
}

// A write the file refuses answers false, keeps the user's row and leaves the data
// file's error; the next leave writes it.
TEST_F(TableRecordsTest, ARefusedWriteKeepsThePendingRowAndTheError) {
  CFileTable* table = Table(kSourceBrowsedFile);
  const int64_t row = table->AddRowFromText(u"Ann\tParis", 0);
  m_context.FailNextWrite(70200);
  CXError error;
  EXPECT_FALSE(table->LeaveRow(row, &error));
  EXPECT_FALSE(error.IsCleared());
  EXPECT_NE(platform::Utf16ToUtf8(error.GetMessage()).find("write refused"), std::string::npos);
  EXPECT_TRUE(table->IsPendingRow(row));
  EXPECT_EQ(RowCells(*table, row), "Ann|Paris");
  EXPECT_TRUE(Records().empty());
  CXError again;
  EXPECT_TRUE(table->LeaveRow(row, &again));
  EXPECT_EQ(Records(), std::vector<std::string>{"0 Ann Paris"});
}

// A copied file's new row is added (and keeps its record from then on), an edited row
// modifies its record, a deleted row deletes it; a row never written goes from memory
// only.
TEST_F(TableRecordsTest, ACopiedFilesRowsAreAddedModifiedAndDeleted) {
  AddClient(1, "Bob", "Lyon");
  CFileTable* table = Table(kSourceCopiedFile);
  const int64_t row = table->AddRowFromText(u"Ann\tParis", 0);
  ASSERT_EQ(row, 0);
  CXError error;
  ASSERT_TRUE(table->LeaveRow(row, &error));
  // The items no column writes keep what the record buffer held.
  EXPECT_EQ(Records(), (std::vector<std::string>{"1 Bob Lyon", "1 Ann Paris"}));
  ASSERT_NE(table->GetRowEntry(row)->nPosition, -1);

  ASSERT_EQ(table->ModifyRowFromText(u"Ann\tNice", row), row);
  ASSERT_TRUE(table->LeaveRow(row, &error));
  EXPECT_EQ(CallsOf("ModifyRecord"), 1u);
  EXPECT_EQ(Records(), (std::vector<std::string>{"1 Bob Lyon", "1 Ann Nice"}));

  const int64_t unwritten = table->AddRowFromText(u"Cy\tBrest", 0);
  ASSERT_TRUE(table->DeleteRow(unwritten, 0, &error));
  EXPECT_EQ(CallsOf("DeleteRecord"), 0u);
  ASSERT_TRUE(table->DeleteRow(row, 0, &error)) << platform::Utf16ToUtf8(error.GetMessage());
  EXPECT_EQ(CallsOf("DeleteRecord"), 1u);
  EXPECT_EQ(Records(), std::vector<std::string>{"1 Bob Lyon"});
  EXPECT_EQ(table->GetRowCount(), 0);
}

// Deleting a file's row: without a data context 310039; a row beyond the file 310068;
// a record the file refuses to delete keeps the row, with the file's error.
TEST_F(TableRecordsTest, DeletionsTheFileCannotMake) {
  AddClient(1, "Bob", "Lyon");
  CFileTable* table = Table(kSourceCopiedFile);
  table->Refresh(2, nullptr);
  ASSERT_EQ(table->GetRowCount(), 1);
  CXError beyond;
  EXPECT_FALSE(table->DeleteRow(5, 0, &beyond));
  EXPECT_EQ(beyond.GetId(), errors::kErrRowWithoutRecord);

  m_context.FailNextWrite(70200);
  CXError refused;
  EXPECT_FALSE(table->DeleteRow(0, 0, &refused));
  EXPECT_FALSE(refused.IsCleared());
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(Records(), std::vector<std::string>{"1 Bob Lyon"});

  CFileTable* unbound = new CFileTable(nullptr);
  m_tables.emplace_back(unbound);
  unbound->AddColumn(u"NOM", kTypeEdit, -1, false);
  unbound->SetSourceName(u"CLIENT");
  unbound->SetSourceKind(kSourceBrowsedFile);
  CXError none;
  EXPECT_FALSE(unbound->DeleteRow(0, 0, &none));
  EXPECT_EQ(none.GetId(), errors::kErrNoDataContext);
}

// The row a record edit works on is the current row; a table that reads no source
// (310613) and a browsed file with a new row waiting (310614) have none, and say why
// on the control when asked to.
TEST_F(TableRecordsTest, TheEditRowIsRefusedWithoutASourceAndWhileANewRowWaits) {
  standin::HostExecutionClient exec{testing::StandInHost().Handle()};
  DefaultHostObjectHolder().Attach(exec.Object(), nullptr);
  const auto warnings = [] {
    std::vector<intptr_t> numbers;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Exec.ReportWarning"))
      numbers.push_back(call.anArgs[0]);
    return numbers;
  };
  AddClient(1, "Bob", "Lyon");
  auto* memory = new CFileTable(&m_context);
  m_tables.emplace_back(memory);
  memory->AddColumn(u"NOM", kTypeEdit, -1, false);
  ASSERT_EQ(memory->AddRowFromText(u"Ann", 0), 0);
  memory->SetCurrentRow(0, 2);
  EXPECT_EQ(memory->GetEditRow(false), -1);
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(memory->GetEditRow(true), -1);
  EXPECT_EQ(warnings(), std::vector<intptr_t>{errors::kWarnTableWithoutRowSource});

  CFileTable* browsed = Table(kSourceBrowsedFile);
  browsed->Refresh(0, nullptr);
  browsed->SetCurrentRow(0, 2);
  EXPECT_EQ(browsed->GetEditRow(true), 0);
  const int64_t pending = browsed->AddRowFromText(u"Cy\tNice", 0);
  ASSERT_TRUE(browsed->IsPendingRow(pending));
  EXPECT_EQ(browsed->GetEditRow(true), -1);
  EXPECT_EQ(warnings(), (std::vector<intptr_t>{errors::kWarnTableWithoutRowSource, errors::kWarnNewRowPending}));
  DefaultHostObjectHolder().Detach(false, false);
}

// An empty row inserted into a bound table takes the file's current key into the
// column bound to the browse item.
TEST_F(TableRecordsTest, AnInsertedEmptyRowTakesTheCurrentKey) {
  AddClient(7, "Bob", "Lyon");
  CFileTable* table = Table(kSourceCopiedFile);
  table->SetBrowseItem(u"NOM");
  const int64_t empty = table->AddRowFromText(u"", 0);
  ASSERT_TRUE(m_context.ReadFirst(u"CLIENT", u"NOM"));
  const int64_t inserted = table->InsertEmptyRowAt(empty);
  ASSERT_EQ(inserted, empty);
  EXPECT_EQ(RowCells(*table, inserted), "Bob|");
  // A table without a browse item has no key to copy.
  table->SetBrowseItem(u"");
  EXPECT_EQ(RowCells(*table, table->InsertEmptyRowAt(table->AddRowFromText(u"", 0))), "|");
}

// A bound file's records fill the rows' cells: each bound column reads its item, an
// unbound column is empty; browsed and copied files alike, and a file read again
// after a source rename reads the renamed file.
TEST_F(TableRecordsTest, RecordsFillTheRowsCells) {
  AddClient(1, "Bob", "Lyon");
  AddClient(2, "Ann", "Paris");
  AddClient(3, "Cy", "");
  for (int32_t kind : {kSourceBrowsedFile, kSourceCopiedFile}) {
    SCOPED_TRACE(kind);
    CFileTable* table = Table(kind);
    EXPECT_EQ(table->AddColumn(u"NOTE", kTypeEdit, -1, false), 2);
    table->SetBrowseItem(u"NOM");
    table->Refresh(2, nullptr);
    ASSERT_EQ(table->GetRowCount(), 3);
    // In the order of the browse item.
    EXPECT_EQ(RowCells(*table, 0), "Ann|Paris|");
    EXPECT_EQ(RowCells(*table, 1), "Bob|Lyon|");
    EXPECT_EQ(RowCells(*table, 2), "Cy||");
    // The cells are the table's: an edit keeps the record's other values.
    ASSERT_TRUE(table->SetCellValue(int32_t{1}, int64_t{0}, TableText("Nice")));
    EXPECT_EQ(RowCells(*table, 0), "Ann|Nice|");
  }
  // The source renamed: the columns bound through it follow, and the rows are read
  // from the new file.
  ASSERT_TRUE(m_context.CreateFile(u"CLIENT2", {{"ID", Field::kInteger, true},
                                                {"NOM", Field::kText, true},
                                                {"VILLE", Field::kText, false}}));
  ASSERT_TRUE(m_context.SetBuffer(u"CLIENT2", {Field::Integer(9), Field::Text("Zoe"), Field::Text("Metz")}));
  ASSERT_NE(m_context.Add(u"CLIENT2"), 0);
  CFileTable* table = Table(kSourceCopiedFile);
  table->SetBrowseItem(u"NOM");
  table->SetPropertyByNumber(22, TableText("CLIENT2"), 0);
  EXPECT_EQ(table->GetSourceName(), u"CLIENT2");
  EXPECT_EQ(table->GetTableColumn(0)->GetBoundItemName(), u"NOM");
  ASSERT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(RowCells(*table, 0), "Zoe|Metz");
}

// The row source's road: the record's values are read column by column, and a row is
// added or replaced from them as cells.
TEST_F(TableRecordsTest, TheRowSourceAddsAndSetsRowsFromRecordValues) {
  AddClient(4, "Dan", "Brest");
  CFileTable* table = Table(kSourceCopiedFile);
  ASSERT_TRUE(m_context.ReadFirst(u"CLIENT", u"NOM"));
  IRowSourceClient& client = *table;
  ASSERT_EQ(client.GetValueCount(), 2);
  std::vector<CValue> values(2);
  client.ReadRecordValues(&m_context, values.data(), 2, 0);
  EXPECT_EQ(TableAsText(values[0]), "Dan");
  EXPECT_EQ(TableAsText(values[1]), "Brest");
  const int64_t row = client.AddRow(values.data(), 2, -1, nullptr);
  ASSERT_EQ(row, 0);
  EXPECT_EQ(RowCells(*table, row), "Dan|Brest");
  // Fewer values than columns: the others are empty.
  std::vector<CValue> one{TableText("Eve")};
  EXPECT_EQ(client.SetRow(row, one.data(), 1, 7, nullptr), 1);
  EXPECT_EQ(RowCells(*table, row), "Eve|");
  EXPECT_EQ(table->GetRowEntry(row)->nPosition, 7);
  EXPECT_EQ(client.SetRow(5, one.data(), 1, -1, nullptr), 0);
}

// An attribute column holding a control's value reads its item trimmed at both ends
// when the table trims its texts, unless the control is an edit.
TEST_F(TableRecordsTest, AttributeColumnsOfNonEditsReadTheirItemTrimmed) {
  AddClient(4, " Dan ", "  Brest ");
  CFileTable* table = Table(kSourceCopiedFile);
  struct CAttributeCreator final : IAttributeColumnCreator {
    CTableColumn* Create(CTableControl& owner, const char16_t* name) override {
      return new CTableAttributeColumn(&owner, name);
    }
  } creator;
  int32_t index = -1;
  auto* column = static_cast<CAttributeColumn*>(table->AddAttributeColumn(u"ATT", creator, false, u"", index));
  ASSERT_EQ(index, 2);
  column->BindToItem(u"CLIENT.VILLE");
  CTestElement* label = AddTestChild(table, u"LIBELLE", kTypeStatic);
  CTestElement* edit = AddTestChild(table, u"SAISIE", kTypeEdit);
  ASSERT_TRUE(m_context.ReadFirst(u"CLIENT", u"NOM"));
  IRowSourceClient& client = *table;
  struct Case {
    CElement* target;
    bool trimming;
    const char* town;
  } cases[] = {{label, true, "Brest"}, {label, false, "  Brest "}, {edit, true, "  Brest "}};
  for (const Case& c : cases) {
    column->SetTarget(c.target);
    table->SetTrimming(c.trimming);
    std::vector<CValue> values(3);
    client.ReadRecordValues(&m_context, values.data(), 3, 0);
    EXPECT_EQ(TableAsText(values[2]), c.town) << c.trimming;
    // A plain column is not the attribute column's business.
    EXPECT_EQ(TableAsText(values[0]), " Dan ");
  }
  column->SetTarget(nullptr);
}

// A browsed file sorts through its key items only; after the sort the selected
// record's row is found again and selected: counted from the file's first record, by
// reading on until it is loaded; browsing in place (the table's default), the window
// starts at that record, whose row is then the first.
TEST_F(TableRecordsTest, ABrowsedFilesSortComesBackToTheSelectedRecord) {
  const char* names[] = {"Eve", "Bob", "Dan", "Ann", "Cy", "Fay", "Gus", "Hal"};
  for (int64_t i = 0; i < 8; ++i) AddClient(i + 1, names[i], i % 2 ? "Lyon" : "Paris");
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace);
    CFileTable* table = Table(kSourceBrowsedFile);
    table->SetOption(kListWindowed, inPlace);
    EXPECT_EQ(table->AddColumn(u"ID", kTypeEdit, -1, false), 2);
    table->GetTableColumn(2)->BindToItem(u"CLIENT.ID");
    table->SetBrowseItem(u"ID");
    table->SetBrowseBatch(2);
    table->SetPageSize(2);
    table->Refresh(2, nullptr);
    ASSERT_EQ(table->BrowsesInPlace(), inPlace);
    // NOM and ID are keys of the file; VILLE is not, nor an unbound column.
    EXPECT_TRUE(table->IsColumnSortable(0));
    EXPECT_FALSE(table->IsColumnSortable(1));
    EXPECT_TRUE(table->IsColumnSortable(2));
    table->GetTableColumn(2)->BindToItem(u"");
    EXPECT_FALSE(table->IsColumnSortable(2));
    table->GetTableColumn(2)->BindToItem(u"CLIENT.ID");

    table->SelectExclusive(1);  // Bob, record 2
    ASSERT_EQ(RowCells(*table, 1), "Bob|Lyon|2");
    table->ResetTracking(-1);
    ASSERT_TRUE(table->SortOnColumn(0, kSortDescending));
    EXPECT_TRUE(table->IsAllChanged());  // the rows were read again in another order
    EXPECT_EQ(table->GetBrowseItem(), u"NOM");
    EXPECT_EQ(table->GetSortText(), u"-NOM");
    // Hal Gus Fay Eve Dan Cy Bob Ann: Bob is row 6, beyond the rows first read.
    const int64_t bob = inPlace ? 0 : 6;
    ASSERT_GT(table->GetRowCount(), bob);
    EXPECT_EQ(table->GetSelection(), std::vector<int64_t>{bob});
    EXPECT_EQ(table->GetCurrentRow(), bob);
    EXPECT_EQ(RowCells(*table, bob), "Bob|Lyon|2");
    EXPECT_EQ(RowCells(*table, bob + 1), "Ann|Lyon|4");
    // In place the window went back to the file's first record.
    table->ScrollToTop();
    EXPECT_EQ(table->GetFirstDisplayedRow(), 0);
    EXPECT_EQ(RowCells(*table, 0), "Hal|Lyon|8");
    EXPECT_EQ(RowCells(*table, 1), "Gus|Paris|7");
    EXPECT_FALSE(table->SortOnColumn(1, kSortAscending));
  }
}

// What the browse of the file allows decides too: a filter in force on another key
// holds the browse to that key (outside the file kinds 0, 52, 56 and 58), and a search
// value holds it to its item unless the table's prefix option turns it into a filter.
TEST_F(TableRecordsTest, ABrowsedFileSortsOnlyWhereItsBrowseAllows) {
  AddClient(1, "Ann", "Paris");
  AddClient(2, "Bob", "Lyon");
  CFileTable* table = Table(kSourceBrowsedFile);
  EXPECT_EQ(table->AddColumn(u"ID", kTypeEdit, -1, false), 2);
  table->GetTableColumn(2)->BindToItem(u"CLIENT.ID");
  table->SetBrowseItem(u"NOM");
  table->Refresh(2, nullptr);
  ASSERT_TRUE(table->IsColumnSortable(2));
  const struct Case {
    int32_t kind;
    bool filter;       // a filter on NOM
    bool search;       // a search value
    bool prefix;       // the table's prefix option (list option bit 4)
    bool nomSortable;  // NOM, the filtered key
    bool idSortable;   // ID, another key
  } cases[] = {
      {60, false, false, true, true, true},  {60, true, false, true, true, false},
      {51, true, false, true, true, false},  {0, true, false, true, true, true},
      {52, true, false, true, true, true},   {56, true, false, true, true, true},
      {58, true, false, true, true, true},   {60, false, true, true, true, true},
      {60, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << c.filter << c.search << c.prefix);
    m_context.SetFileKind(u"CLIENT", c.kind);
    if (c.filter) {
      ASSERT_NE(m_context.SetRangeFilter(u"CLIENT", u"NOM", TableText("A"), TableText("C"), 0), 0);
    } else {
      m_context.ResetFilter(u"CLIENT", u"NOM");
    }
    table->SetOption(kListTableBit, c.prefix);
    table->SetPropertyByNumber(28, c.search ? TableText("Bob") : TableText(""), 0);
    EXPECT_EQ(table->IsColumnSortable(0), c.nomSortable);
    EXPECT_EQ(table->IsColumnSortable(2), c.idSortable);
    // A column that cannot sort leaves the browse as it was.
    if (!c.idSortable) {
      EXPECT_FALSE(table->SortOnColumn(2, kSortDescending));
      EXPECT_EQ(table->GetBrowseItem(), u"NOM");
    }
  }
}

// A browsed file is searched whole, not only in the rows read so far; "contains" is
// refused with 310168. Counted from the file's first record, a match answers its row.
// Browsing in place (option bit 2, the table's default) the rows count from the
// window's first record: a match on the page keeps its row, and a match beyond it
// becomes the window's first row (the search from row 0 still covers the whole file).
TEST_F(TableRecordsTest, ABrowsedFileIsSearchedBeyondTheRowsRead) {
  const char* names[] = {"Ann", "Bob", "Cy", "Dan", "Eve", "Fay", "Gus", "Hal"};
  for (int64_t i = 0; i < 8; ++i) AddClient(i + 1, names[i], "Lyon");
  const struct {
    const char* text;
    int32_t flags;
    int64_t counted;  // the row counted from the file's first record
    int64_t inPlace;  // the row in place, the cases running in turn
    const char* name;
  } cases[] = {
      {"gu", kSearchStartsWith, 6, 0, "Gus"},
      {"Hal", kSearchWhole, 7, 1, "Hal"},  // on the page the search left: Gus, Hal
      {"Ha", kSearchWhole, -1, -1, ""},
      {"Eva", kSearchOrdered | kSearchOrderedUpward, 4, 0, "Eve"},  // before the page
      {"b", kSearchStartsWith, 1, 0, "Bob"},
  };
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace);
    CFileTable* table = Table(kSourceBrowsedFile);
    table->SetOption(kListWindowed, inPlace);
    table->SetBrowseItem(u"NOM");
    table->SetBrowseBatch(2);
    table->SetPageSize(2);
    table->Refresh(2, nullptr);
    ASSERT_EQ(table->BrowsesInPlace(), inPlace);
    ASSERT_LT(table->GetRowCount(), 8);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      CXError error;
      const int64_t row = table->SearchColumn(TableText(c.text), 0, c.flags, 0, &error);
      EXPECT_EQ(row, inPlace ? c.inPlace : c.counted);
      if (row >= 0) {
        EXPECT_EQ(RowCells(*table, row).substr(0, std::strlen(c.name)), c.name);
      }
      EXPECT_TRUE(error.IsCleared());
    }
    // From a later row, the records after it only.
    if (inPlace) {
      CXError error;
      EXPECT_EQ(table->SearchColumn(TableText("Bob"), 0, kSearchWhole, 1, &error), -1);
      EXPECT_EQ(table->SearchColumn(TableText("Dan"), 0, kSearchWhole, 1, &error), 0);
      EXPECT_EQ(RowCells(*table, 0).substr(0, 3), "Dan");
      EXPECT_EQ(table->SearchColumn(TableText("Cy"), 0, kSearchWhole, 3, &error), -1);
      EXPECT_EQ(table->SearchColumn(TableText("Gus"), 0, kSearchWhole, 3, &error), 0);
    }
    CXError error;
    EXPECT_EQ(table->SearchColumn(TableText("a"), 0, kSearchContains, 0, &error), -1);
    EXPECT_EQ(error.GetId(), errors::kErrContainsSearchUnavailable);
  }
}

// A copied file's key column orders its texts as the file's collation does (before
// the code-unit order of kTableCompareByCodeUnit); other columns keep the table's order. The
// file's first key names itself.
TEST_F(TableRecordsTest, ACopiedFilesKeyColumnSortsByTheFilesCollation) {
  AddClient(1, "b", "b");
  AddClient(2, "B", "B");
  AddClient(3, "a", "a");
  AddClient(4, "C", "C");
  CFileTable* table = Table(kSourceCopiedFile);
  table->SetCompareByCodeUnit(true);
  table->SetBrowseItem(u"ID");
  table->Refresh(2, nullptr);
  ASSERT_EQ(table->GetRowCount(), 4);
  ASSERT_TRUE(table->SortOnColumn(1, kSortAscending));
  EXPECT_EQ(ColumnTexts(*table, 1), "B,C,a,b");  // VILLE: code units
  ASSERT_TRUE(table->SortOnColumn(0, kSortAscending));
  EXPECT_EQ(ColumnTexts(*table, 0).substr(0, 2), "a,");  // NOM: folded, a before B
  EXPECT_EQ(ColumnTexts(*table, 0).substr(6), "C");
  std::u16string key = u"unchanged";
  EXPECT_TRUE(table->GetFirstKeyItemName(u"CLIENT", key));
  EXPECT_EQ(key, u"ID");
  key = u"unchanged";
  EXPECT_FALSE(table->GetFirstKeyItemName(u"NOFILE", key));
  EXPECT_EQ(key, u"unchanged");
}

// The description of a bound column's item comes from the data file once and is kept
// while the source and item stay the same.
TEST_F(TableRecordsTest, TheBoundItemsDescriptionIsKept) {
  CFileTable* table = Table(kSourceCopiedFile);
  CTableColumn* column = table->GetTableColumn(0);
  m_context.ClearCalls();
  IHostItemDescription* first = column->GetItemDescription();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetItemType(), 29);
  EXPECT_EQ(column->GetItemDescription(), first);
  EXPECT_EQ(CallsOf("GetItem"), 1u);
  column->BindToItem(u"CLIENT.ID");
  IHostItemDescription* other = column->GetItemDescription();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetItemType(), 1);
  table->SetSourceKind(kSourceInMemory);
  EXPECT_EQ(column->GetItemDescription(), nullptr);
}

// With the snapshot flag, what a posted row's events change in a column is put back
// once the row is applied; without it (or in input state 2) the change stays.
TEST_F(TableRecordsTest, EditSnapshotsPutTheColumnsBack) {
  struct Case {
    bool flag;
    int32_t inputState;
    bool restored;
  } cases[] = {{true, 0, true}, {false, 0, false}, {true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag) + "/" + std::to_string(c.inputState));
    CFileTable* table = Table(kSourceInMemory);
    table->SetSourceName(u"");
    table->SetBrowserMode(1);
    table->SetSnapshotFlag(c.flag);
    table->SetInputState(c.inputState);
    table->eventColour = 0x123456;
    ASSERT_EQ(table->AddRowFromText(u"a\tb", 0), 0);
    const std::vector<std::string> posted{"a", "changed"};
    CXError error;
    ASSERT_TRUE(table->ApplyPostedRow(0, 2, 0, &posted, &error));
    EXPECT_EQ(RowCells(*table, 0), "a|changed");
    CTableColumn* column = table->GetTableColumn(1);
    if (c.restored) {
      EXPECT_EQ(column->GetStyle(), nullptr);
    } else {
      ASSERT_NE(column->GetStyle(), nullptr);
      EXPECT_EQ(column->GetStyle()->GetBackColour(), 0x123456u);
    }
  }
}

}  // namespace table_records_test
}  // namespace qz::test
