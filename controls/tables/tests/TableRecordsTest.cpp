// A table and its data file in the stand-in host's database (SQLite underneath): rows
// written when they are left, added or modified through the host's record context, a
// failed write that keeps the row, deleted rows and their records, the key item of an
// inserted row, the item description of a bound column, and the columns' values kept
// around a posted row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/tables/tests/TableTestSupport.h"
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

class TableRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    table->SetTableOptions(table->GetTableOptions() | kTableWriteOnLeave);
    return table;
  }
  void TearDown() override { m_tables.clear(); }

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
