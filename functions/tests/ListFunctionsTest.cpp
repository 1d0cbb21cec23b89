// The language functions of lists, tables and loopers as a host meets them: the module
// attached with the stand-in host, controls made through the registry on a page, a list
// bound to a stand-in database, and every function called through its entry stub the
// way the virtual machine calls it, further arguments included.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/lists/list/ListControl.h"
#include "controls/loopers/LooperControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/host/PageComponent.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/values/EscFormatting.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace list_functions_test {

using standin::data::Field;

// A list box whose data context is a stand-in database.
class CBoundList final : public CListControl {
 public:
  CBoundList() : CListControl(nullptr) { SetName(u"BOUND"); }
  IHostRecordContext* RecordContext() override { return context; }
  IHostRecordContext* context = nullptr;
};

class ListFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture::SetUp();
    m_vm.SetArgumentReader(&ReadMirroredArgument);
  }

  // A table "TAB" with the columns, and rows of TAB-separated texts.
  CTableControl* Table(const char* alias, std::vector<const char16_t*> columns,
                       std::vector<const char16_t*> rows = {}) {
    auto* table = AddKind<CTableControl>(m_page, kTypeTable, alias);
    for (const char16_t* name : columns) EXPECT_GE(table->AddColumn(name, kTypeEdit, -1, false), 0);
    for (const char16_t* row : rows) EXPECT_GE(table->AddRowFromText(row, 0), 0);
    return table;
  }
  CListControl* List(const char* alias, std::vector<const char16_t*> rows = {}) {
    auto* list = AddKind<CListControl>(m_page, kTypeList, alias);
    for (const char16_t* row : rows) EXPECT_GE(list->AppendItem(row, 0), 0);
    return list;
  }

  HostStubVmAnswer Call(uint32_t number, uint32_t form, CArgs& args) {
    return FunctionCallFixture::Call(number, form, args.Storages());
  }
  int32_t Severity() const { return m_component->GetError()->GetSeverity(); }
  std::vector<intptr_t> Warnings() const {
    std::vector<intptr_t> ids;
    for (const HostStubCall& call : Calls("Exec.ReportWarning")) ids.push_back(call.anArgs[0]);
    return ids;
  }

  static std::vector<std::string> Texts(CTableControl& table, int32_t column) {
    std::vector<std::string> texts;
    for (int64_t row = 0; row < table.GetRowCount(); ++row) {
      CValue value;
      table.GetCellValue(value, row, column);
      texts.push_back(platform::Utf16ToUtf8(value.GetTextPtr()));
    }
    return texts;
  }
  // The same through the value's text conversion (cells that hold numbers).
  static std::vector<std::string> ConvertedTexts(CTableControl& table, int32_t column) {
    std::vector<std::string> texts;
    for (int64_t row = 0; row < table.GetRowCount(); ++row) {
      CValue value;
      table.GetCellValue(value, row, column);
      CRefString text;
      if (!value.IsEmpty() && CValue::CopyAsString(value, 0, nullptr, text) == kValueDone && !text.IsEmpty()) {
        texts.push_back(platform::Utf16ToUtf8(text.GetText()));
      } else {
        texts.emplace_back();
      }
    }
    return texts;
  }
  static std::vector<std::string> Rows(CListControl& list) {
    std::vector<std::string> rows;
    for (int64_t r = 0; r < list.GetRowCount(); ++r) rows.push_back(platform::Utf16ToUtf8(list.GetRowText(r)));
    return rows;
  }

};

// Rows added from further arguments take one value per column: a missing value gives
// the column's default, extra values are ignored with warning 310607 (given, columns).
TEST_F(ListFunctionsTest, RowsFromArgumentsFillEveryColumnOnce) {
  CTableControl* table = Table("TAB", {u"A", u"B", u"C"});
  {
    CArgs args;
    args.Element(table).Text(u"a1").Text(u"b1");
    const HostStubVmAnswer answer = Call(28, 1, args);
    EXPECT_EQ(answer.nInteger, 1);
    EXPECT_EQ(ErrorId(), 0);
  }
  {
    CArgs args;
    args.Element(table).Text(u"a2").Text(u"b2").Text(u"c2").Text(u"x").Text(u"y");
    EXPECT_EQ(Call(112, 1, args).nInteger, 2);
    ASSERT_EQ(Calls("Exec.ReportWarning").size(), 1u);
    EXPECT_EQ(Calls("Exec.ReportWarning")[0].anArgs[0], 310607);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(Texts(*table, 2), (std::vector<std::string>{"", "c2"}));

  // Inserting at row 1, then at the current row (a1, the second row after the first
  // insertion), and modifying the row inserted there.
  {
    CArgs args;
    args.Element(table).Int(1).Text(u"a0");
    Call(31, 2, args);
  }
  {
    CArgs args;
    args.Element(table);
    Call(111, 1, args);
  }
  {
    CArgs args;
    args.Element(table).Int(2).Text(u"A1").Text(u"B1").Text(u"C1");
    Call(37, 1, args);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"a0", "A1", "a1", "a2"}));
  EXPECT_EQ(Texts(*table, 1)[1], "B1");

  // A row from a TAB-separated text, and modified from one.
  {
    CArgs args;
    args.Element(table).Text(u"t\tu\tv");
    EXPECT_EQ(Call(16, 2, args).nInteger, 1);
  }
  {
    CArgs args;
    args.Element(table).Text(u"m\tn").Int(4);
    EXPECT_EQ(Call(67, 3, args).nInteger, 1);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"a0", "A1", "a1", "m", "t"}));

  // Counts and figures.
  CArgs count;
  count.Element(table);
  EXPECT_EQ(Call(18, 1, count).nInteger, 5);
  CArgs columns;
  columns.Element(table).Int(2);
  EXPECT_EQ(Call(108, 2, columns).nInteger, 3);
  CArgs perPage;
  perPage.Element(table).Int(3);
  EXPECT_EQ(Call(18, 2, perPage).nInteger, 2147483647);
  CArgs other;
  other.Element(table).Int(9);
  EXPECT_EQ(Call(18, 2, other).nInteger, -1);
}

// Selecting, moving and swapping rows of a memory table; deleting the marked rows.
TEST_F(ListFunctionsTest, SelectMoveAndSwapRowsOfAMemoryTable) {
  CTableControl* table = Table("TAB", {u"A"}, {u"r1", u"r2", u"r3", u"r4"});
  table->SetOption(kListMultiSelect, true);
  {
    CArgs args;
    args.Element(table).Int(2).Int(4);
    Call(20, 2, args);
  }
  EXPECT_EQ(table->GetSelectionCount(), 2);
  {
    CArgs args;
    args.Element(table).Int(2).Int(0);
    EXPECT_EQ(Call(19, 3, args).nInteger, 4);
  }
  {
    CArgs args;
    args.Element(table);
    EXPECT_EQ(Call(84, 1, args).nInteger, 2);
  }
  // Move row 1 to row 3 (the move's answer is the new row + 1), then swap rows 1 and 4.
  {
    CArgs args;
    args.Element(table).Int(1).Int(3);
    EXPECT_EQ(Call(202, 1, args).nInteger, 3);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"r2", "r3", "r1", "r4"}));
  {
    CArgs args;
    args.Element(table).Int(1).Int(4);
    EXPECT_EQ(Call(283, 1, args).nResultCount, 0);  // the swap declares no result
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"r4", "r3", "r1", "r2"}));
  // A row onto itself changes nothing and answers it; a relative move by an offset text.
  {
    CArgs args;
    args.Element(table).Int(3).Int(3);
    EXPECT_EQ(Call(203, 1, args).nInteger, 3);
  }
  {
    CArgs args;
    args.Element(table).Int(4).Text(u"-3");
    EXPECT_EQ(Call(202, 3, args).nInteger, 1);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"r2", "r4", "r3", "r1"}));
  // Swap with the selection moved along.
  {
    CArgs args;
    args.Element(table).Int(1).Int(2).Int(int32_t(0x80010000u));
    EXPECT_EQ(Call(202, 2, args).nInteger, 2);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"r4", "r2", "r3", "r1"}));

  CArgs marked;
  marked.Element(table);
  Call(285, 1, marked);
  EXPECT_EQ(table->GetRowCount(), 4 - 1);
  EXPECT_EQ(ErrorId(), 0);
}

// A sort takes at most 16 keys: a 17th key naming no column is not read.
TEST_F(ListFunctionsTest, SortingUsesTheFirstSixteenKeys) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 16; ++i) names.push_back(u"C" + std::u16string(1, char16_t(u'A' + i)));
  std::vector<const char16_t*> columns;
  for (const auto& name : names) columns.push_back(name.c_str());
  CTableControl* table = Table("TAB", columns, {u"b\t2", u"a\t9", u"b\t1"});
  CArgs args;
  args.Element(table).Text(u"CA").Text(u"-CB");
  for (int i = 2; i < 16; ++i) args.Text(columns[size_t(i)]);
  args.Text(u"NO_SUCH_COLUMN");
  const HostStubVmAnswer answer = Call(29, 1, args);
  EXPECT_EQ(answer.nInteger, 1);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"a", "b", "b"}));
  EXPECT_EQ(Texts(*table, 1), (std::vector<std::string>{"9", "2", "1"}));

  // An unknown key leaves the table as it is: 310028 and false. Functions 80 and 117
  // answer true whatever the sort gave, but not where it recorded an error.
  CArgs unknown;
  unknown.Element(table).Text(u"+CB").Text(u"NOPE");
  EXPECT_EQ(Call(129, 1, unknown).nInteger, 0);
  EXPECT_EQ(ErrorId(), 310028);
  for (const uint32_t function : {80u, 117u}) {
    EXPECT_EQ(Call(function, 1, unknown).nInteger, 0) << function;
    EXPECT_EQ(ErrorId(), 310028);
  }
  CArgs known;
  known.Element(table).Text(u"CA");
  EXPECT_EQ(Call(80, 1, known).nInteger, 1);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(Texts(*table, 1), (std::vector<std::string>{"9", "2", "1"}));

  // The (element, flag) form: false cancels the kept keys; true then sorts on every
  // column ascending.
  CArgs cancel;
  cancel.Element(table).Int(0);
  EXPECT_EQ(Call(29, 3, cancel).nInteger, 1);
  EXPECT_FALSE(table->HasStoredSortSpec());
  CArgs flag;
  flag.Element(table).Int(1);
  EXPECT_EQ(Call(29, 3, flag).nInteger, 1);
  EXPECT_EQ(Texts(*table, 1), (std::vector<std::string>{"9", "1", "2"}));
}

// Searches: a column from a start row (start 0 and 1 both start at the first row), a
// table turning a value into a row, a list box's seek, a looper over all its columns.
TEST_F(ListFunctionsTest, SearchesAnswerTheRowPlusOne) {
  CTableControl* table = Table("TAB", {u"NAME"}, {u"anne", u"bob", u"anne"});
  CElement* column = table->GetTableColumn(0);
  for (int32_t start : {0, 1}) {
    CArgs args;
    args.Facade(column).Value(TextValue(u"anne")).Int(1).Int(start);
    EXPECT_EQ(Call(30, 3, args).nInteger, 1) << start;
  }
  {
    CArgs args;
    args.Facade(column).Value(TextValue(u"anne")).Int(1).Int(2);
    EXPECT_EQ(Call(115, 6, args).nInteger, 3);
  }
  {
    CArgs args;
    args.Facade(column).Value(TextValue(u"anne")).Int(7);
    EXPECT_EQ(Call(30, 2, args).nInteger, 0);
    EXPECT_EQ(ErrorId(), 310042);
  }
  {
    CArgs args;
    args.Facade(table).Value(IntValue(2));
    EXPECT_EQ(Call(30, 1, args).nInteger, 2);
  }
  CListControl* list = List("LST", {u"pear", u"apple", u"plum"});
  {
    CArgs args;
    args.Facade(list).Value(TextValue(u"plum"));
    EXPECT_EQ(Call(36, 1, args).nInteger, 3);
  }
  {
    CArgs args;
    args.Facade(table).Value(TextValue(u"bob"));
    EXPECT_EQ(Call(36, 1, args).nInteger, -1);  // a table is not sought
  }
  auto* looper = AddKind<CLooperControl>(m_page, kTypeLooper, "LOOP");
  ASSERT_GE(looper->AddColumn(u"X", kTypeEdit, -1, false), 0);
  ASSERT_GE(looper->AddRowFromText(u"red", 0), 0);
  ASSERT_GE(looper->AddRowFromText(u"green", 0), 0);
  {
    CArgs args;
    args.Element(looper).Value(TextValue(u"green"));
    EXPECT_EQ(Call(328, 1, args).nInteger, 2);
  }
  {
    CArgs args;
    args.Element(table).Value(TextValue(u"bob"));
    EXPECT_EQ(Call(328, 1, args).nInteger, 0);
    EXPECT_EQ(ErrorId(), 310108);
  }
}

// List boxes: lines added one element each, inserted, selected, counted, deleted.
TEST_F(ListFunctionsTest, ListBoxItemsThroughTheFunctions) {
  CListControl* list = List("LST");
  {
    CArgs args;
    args.Facade(list).Text(u"one\r\ntwo\nthree");
    EXPECT_EQ(Call(6, 2, args).nInteger, 1);
  }
  {
    CArgs args;
    args.Facade(list).Text(u"zero").Int(1);
    EXPECT_EQ(Call(63, 2, args).nInteger, 1);
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"zero", "one", "two", "three"}));
  {
    CArgs args;
    args.Facade(list).Int(3);
    Call(12, 1, args);
  }
  CArgs count;
  count.Facade(list);
  EXPECT_EQ(Call(52, 1, count).nInteger, 1);
  EXPECT_EQ(Call(7, 1, count).nInteger, 3);
  {
    CArgs args;
    args.Facade(list).Text(u"TWO").Int(3);
    Call(10, 2, args);
  }
  EXPECT_EQ(Rows(*list)[2], "TWO");
  Call(8, 1, count);  // the selected row
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"zero", "one", "three"}));
  {
    CArgs args;
    args.Facade(list).Int(0);
    Call(191, 2, args);
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"zero", "three", "one"}));
  EXPECT_EQ(Call(14, 1, count).nInteger, 3);
  Call(11, 1, count);
  EXPECT_EQ(list->GetRowCount(), 0);
}

// The errors of the functions, each through its stub.
TEST_F(ListFunctionsTest, ErrorsOfTheFunctions) {
  CTableControl* table = Table("TAB", {u"A", u"B"}, {u"1", u"2", u"3"});
  CListControl* list = List("LST", {u"x", u"y"});
  auto* edit = AddKind<CControl>(m_page, kTypeEdit, "EDT");
  auto* combo = AddKind<CComboBoxControl>(m_page, kTypeCombo, "CMB");
  table->SetOption(kListMultiSelect, true);

  struct Case {
    const char* name;
    uint32_t number;
    uint32_t form;
    std::function<void(CArgs&)> fill;
    int32_t error;
  };
  const Case cases[] = {
      {"keyword in lower case", 33, 3, [&](CArgs& a) { a.Element(table).Int(1).Text(u"visible"); }, 310049},
      {"nth of an unknown type", 19, 3, [&](CArgs& a) { a.Element(table).Int(1).Int(5); }, 310042},
      {"count of an unknown type", 84, 2, [&](CArgs& a) { a.Element(table).Int(3); }, 310042},
      {"filter operator 31990", 194, 1,
       [&](CArgs& a) { a.Facade(table->GetTableColumn(0)).Int(31990).Value(TextValue(u"1")); }, 310042},
      {"filter on no column", 194, 1, [&](CArgs& a) { a.Facade(table).Int(31978).Value(TextValue(u"1")); }, 310035},
      {"move flags", 202, 2, [&](CArgs& a) { a.Element(table).Int(1).Int(2).Int(4); }, 310042},
      {"move row 0", 202, 1, [&](CArgs& a) { a.Element(table).Int(0).Int(2); }, 310055},
      {"move current row with multiple selection", 202, 1, [&](CArgs& a) { a.Element(table).Int(-1).Int(2); }, 310138},
      {"move current row without selection", 201, 1, [&](CArgs& a) { a.Facade(list).Int(-1).Int(2); }, 310131},
      {"relative move off the rows", 201, 3, [&](CArgs& a) { a.Facade(list).Int(1).Text(u"5"); }, 310049},
      {"further row not a number", 12, 1, [&](CArgs& a) { a.Facade(table).Int(1).Text(u"abc"); }, 310054},
      {"not a list", 52, 1, [&](CArgs& a) { a.Facade(edit); }, 310005},
      {"element text of a table", 10, 1, [&](CArgs& a) { a.Facade(table).Text(u"t"); }, 310018},
      {"not a table as function 17", 17, 1, [&](CArgs& a) { a.Element(edit); }, 310010},
      {"not a table as function 109", 109, 1, [&](CArgs& a) { a.Element(edit); }, 310108},
      {"first row of no table as 33", 33, 1, [&](CArgs& a) { a.Element(list); }, 310010},
      {"first row of no table as 174", 174, 1, [&](CArgs& a) { a.Element(list); }, 310108},
      {"unknown column position", 58, 1, [&](CArgs& a) { a.Element(table).Text(u"Z"); }, 310028},
      {"collapse on an unknown column", 248, 3, [&](CArgs& a) { a.Element(table).Int(1).Facade(edit); }, 310224},
      {"edit an unknown column", 255, 3, [&](CArgs& a) { a.Element(table).Int(1).Facade(edit); }, 310169},
      {"go to a selected row of a memory table", 290, 1, [&](CArgs& a) { a.Element(table).Int(1); }, 310043},
      {"search all columns of a table", 328, 1, [&](CArgs& a) { a.Element(table).Value(TextValue(u"1")); }, 310108},
      {"break row of no break", 173, 1, [&](CArgs& a) { a.Facade(table); }, 310110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CArgs args;
    c.fill(args);
    Call(c.number, c.form, args);
    EXPECT_EQ(ErrorId(), c.error);
  }

  // Warnings go to the host runtime and the code goes on.
  const size_t before = Warnings().size();
  CArgs selectAll;
  selectAll.Facade(combo);
  Call(12, 2, selectAll);
  CArgs command;
  command.Facade(list).Text(u"I");
  Call(127, 2, command);
  const std::vector<intptr_t> warnings = Warnings();
  EXPECT_EQ(std::vector<intptr_t>(warnings.begin() + std::ptrdiff_t(before), warnings.end()),
            (std::vector<intptr_t>{310704, 310708}));

  // A row that does not exist: the selection reports it as a warning.
  CArgs missing;
  missing.Facade(list).Int(9);
  Call(12, 1, missing);
  EXPECT_NE(ErrorId(), 0);
  EXPECT_EQ(Severity(), 2);
}

// Positioning and columns: "Premier" shows the row first, "Visible" makes it visible;
// the column position by index and by display; moving a column.
TEST_F(ListFunctionsTest, PositioningAndColumns) {
  CTableControl* table = Table("TAB", {u"A", u"B", u"C"}, {u"1", u"2", u"3", u"4"});
  {
    CArgs args;
    args.Element(table).Int(3).Text(u"Premier");
    Call(33, 3, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  CArgs first;
  first.Element(table);
  EXPECT_EQ(Call(33, 1, first).nInteger, 3);
  {
    CArgs args;
    args.Element(table).Int(99);
    Call(174, 2, args);
  }
  EXPECT_EQ(Call(174, 1, first).nInteger, 4);
  {
    CArgs args;
    args.Element(table).Facade(table->GetTableColumn(2)).Int(1);
    Call(289, 1, args);
  }
  CArgs byDisplay;
  byDisplay.Element(table).Text(u"C").Int(0);
  EXPECT_EQ(Call(58, 2, byDisplay).nInteger, 1);
  CArgs byIndex;
  byIndex.Element(table).Text(u"C");
  EXPECT_EQ(Call(58, 1, byIndex).nInteger, 3);
  CArgs nthColumn;
  nthColumn.Element(table).Int(1).Int(1);
  EXPECT_EQ(Call(19, 3, nthColumn).nInteger, 3);
  CArgs beyond;
  beyond.Element(table).Int(4).Int(1);
  EXPECT_EQ(Call(19, 3, beyond).nInteger, -1);

  // Filters: set on a column, removed from the table.
  {
    CArgs args;
    args.Facade(table->GetTableColumn(0)).Int(31978).Value(TextValue(u"2"));
    Call(194, 1, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  CArgs remove;
  remove.Facade(table);
  Call(195, 1, remove);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_TRUE(table->GetFilterList().IsEmpty());
  EXPECT_EQ(table->GetRowCount(), 4);

  // Editing a cell opens the first column of the row.
  CArgs edit;
  edit.Element(table).Int(2);
  Call(255, 2, edit);
  EXPECT_EQ(table->GetEditedCellRow(), 1);
  EXPECT_EQ(table->GetEditColumn(), 0);

  // Deleting a row, then every row.
  CArgs row;
  row.Element(table).Int(1);
  Call(5, 2, row);
  EXPECT_EQ(table->GetRowCount(), 3);
  Call(17, 1, first);
  EXPECT_EQ(table->GetRowCount(), 0);
}

// A list bound to a data file of the stand-in database: adding, inserting, deleting and
// moving are refused (310043); the browse commands run on its source.
class BoundListFunctionsTest : public ListFunctionsTest {
 protected:
  void SetUp() override {
    ListFunctionsTest::SetUp();
    ASSERT_TRUE(m_context.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    m_context.BeginBulk();
    for (int64_t i = 1; i <= 40; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_context.EndBulk();
    m_list = new CBoundList();
    m_list->context = &m_context;
    m_list->SetSourceName(u"CUSTOMER");
    m_list->SetBrowseItem(u"ID");
    m_list->SetDisplayItem(u"NAME");
    m_list->SetStoredItem(u"ID");
    m_list->SetPageSize(10);
    m_list->SetSourceKind(kSourceBrowsedFile);
    m_list->Refresh(0, nullptr);
  }
  void TearDown() override {
    m_list->Release();
    ListFunctionsTest::TearDown();
  }
  standin::CStandinDataContext m_context;
  CBoundList* m_list = nullptr;
};

TEST_F(BoundListFunctionsTest, FileBoundListsRefuseRowChanges) {
  ASSERT_GT(m_list->GetRowCount(), 0);
  const int64_t rows = m_list->GetRowCount();
  struct Case {
    const char* name;
    uint32_t number;
    uint32_t form;
    std::function<void(CArgs&)> fill;
  };
  const Case cases[] = {
      {"insert", 63, 2, [&](CArgs& a) { a.Facade(m_list).Text(u"new").Int(1); }},
      {"delete", 8, 2, [&](CArgs& a) { a.Facade(m_list).Int(1); }},
      {"move", 201, 1, [&](CArgs& a) { a.Facade(m_list).Int(1).Int(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CArgs args;
    c.fill(args);
    Call(c.number, c.form, args);
    EXPECT_EQ(ErrorId(), 310043);
  }
  EXPECT_EQ(m_list->GetRowCount(), rows);
  EXPECT_TRUE(platform::Utf16ToUtf8(m_list->GetRowText(0)).starts_with("N1\x1B"));
}

TEST_F(BoundListFunctionsTest, BrowseCommandsRunOnTheSource) {
  auto command = [&](const char16_t* text) {
    CArgs args;
    args.Facade(m_list).Text(text);
    Call(127, 2, args);
    return ErrorId();
  };
  EXPECT_EQ(command(u"+"), 0);
  EXPECT_EQ(m_list->GetFirstDisplayedRow(), 10);
  EXPECT_EQ(command(u"-"), 0);
  EXPECT_EQ(m_list->GetFirstDisplayedRow(), 0);
  for (const char16_t* text : {u"*", u"i", u"Reexecute", u"RESET", u"F", u"P", u"psztaCourantEnreg"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    EXPECT_EQ(command(text), 0);
    EXPECT_GT(m_list->GetRowCount(), 0);
  }
  EXPECT_EQ(command(u"Q"), 310049);
  CArgs noArgument;
  noArgument.Facade(m_list);
  Call(127, 1, noArgument);
  EXPECT_EQ(ErrorId(), 0);
}

// Tables, lists and combo boxes filled from data sources of the stand-in database that
// the page's data context hands over: by handle (a file's records in an item's order,
// with chosen items) or by a file's name.
class FillFunctionsTest : public ListFunctionsTest {
 protected:
  void SetUp() override {
    ListFunctionsTest::SetUp();
    ASSERT_TRUE(m_context.CreateFile(
        u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"CITY", Field::kText, false}}));
    const char* names[] = {"Eve", "Bob", "Dan", "Amy", "Cid"};
    const char* cities[] = {"Rome", "Oslo", "", "Nice", "Bern"};
    for (int64_t i = 0; i < 5; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(
          u"CUSTOMER", {Field::Integer(i + 1), Field::Text(names[i]), cities[i][0] ? Field::Text(cities[i]) : Field{}}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_byName = m_context.DefineDataSource(u"CUSTOMER", u"NAME", {u"NAME", u"ID"});
    m_byId = m_context.DefineDataSource(u"CUSTOMER", u"ID");
    ASSERT_NE(m_byName, 0);
    ASSERT_NE(m_byId, 0);
    m_page->SetDataContext(&m_context);
  }
  void TearDown() override {
    m_page->SetDataContext(nullptr);
    ListFunctionsTest::TearDown();
  }
  standin::CStandinDataContext m_context;
  int32_t m_byName = 0;
  int32_t m_byId = 0;
};

TEST_F(FillFunctionsTest, RowsComeFromTheSourceInItsOrder) {
  // Function 75: column j takes item j; the rows there before go.
  CTableControl* table = Table("TAB", {u"N", u"I"}, {u"old\t0"});
  {
    CArgs args;
    args.Element(table).Int(m_byName);
    Call(75, 1, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"Amy", "Bob", "Cid", "Dan", "Eve"}));
  EXPECT_EQ(ConvertedTexts(*table, 1), (std::vector<std::string>{"4", "2", "5", "3", "1"}));

  // Function 79 on a list box, at most two records; by a file's name, every record.
  CListControl* list = List("LST", {u"x"});
  {
    CArgs args;
    args.Int(m_byName).Element(list).Int(2);
    EXPECT_EQ(Call(79, 2, args).nInteger, 1);
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Amy", "Bob"}));
  {
    CArgs args;
    args.Text(u"customer").Element(list).Int(0).Text(u"").Text(u"");
    EXPECT_EQ(Call(79, 4, args).nInteger, 1);
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  // Function 79 with captions and widths: columns take the item of their name, a
  // column without one the first item no column took; the n-th caption and width go
  // to the n-th column (a width that is no number is passed over); an empty item gives
  // the column's empty value.
  CTableControl* named = Table("NAMED", {u"CITY", u"NAME", u"EXTRA"});
  {
    CArgs args;
    args.Int(m_byId).Element(named).Text(u"Town  Who").Text(u"120 wide 30");
    EXPECT_EQ(Call(79, 3, args).nInteger, 1);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(Texts(*named, 0), (std::vector<std::string>{"Rome", "Oslo", "", "Nice", "Bern"}));
  EXPECT_EQ(Texts(*named, 1), (std::vector<std::string>{"Eve", "Bob", "Dan", "Amy", "Cid"}));
  EXPECT_EQ(ConvertedTexts(*named, 2), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  CValue caption;
  named->GetTableColumn(0)->GetProperty3(caption);
  EXPECT_EQ(platform::Utf16ToUtf8(caption.GetTextPtr()), "Town");
  named->GetTableColumn(1)->GetProperty3(caption);
  EXPECT_EQ(platform::Utf16ToUtf8(caption.GetTextPtr()), "Who");
  EXPECT_EQ(named->GetTableColumn(0)->GetWidth(), 120);
  EXPECT_FALSE(named->GetTableColumn(1)->IsWidthSet());
  EXPECT_EQ(named->GetTableColumn(2)->GetWidth(), 30);

  // With a leading count: three records, then the first row is current and selected.
  {
    CArgs args;
    args.Int(3).Int(m_byName).Element(table);
    EXPECT_EQ(Call(79, 5, args).nInteger, 1);
  }
  EXPECT_EQ(Texts(*table, 0), (std::vector<std::string>{"Amy", "Bob", "Cid"}));
  EXPECT_EQ(table->GetCurrentRow(), 0);
  EXPECT_EQ(table->GetSelection(), (std::vector<int64_t>{0}));

  // Function 76: at most 8000 records.
  {
    CArgs args;
    args.Int(m_byId).Element(table);
    EXPECT_EQ(Call(76, 1, args).nInteger, 1);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(Texts(*table, 1), (std::vector<std::string>{"Eve", "Bob", "Dan", "Amy", "Cid"}));

  // A combo box fills the list it holds.
  auto* combo = AddKind<CComboBoxControl>(m_page, kTypeCombo, "CMB");
  {
    CArgs args;
    args.Int(m_byName).Element(combo);
    EXPECT_EQ(Call(79, 1, args).nInteger, 1);
  }
  EXPECT_EQ(Rows(*combo->GetList()).size(), 5u);
}

// Function 76 fills first and then sets the value read from the source's first
// record: the value (a row number here, the first record's ID) selects its row among
// the filled rows, also when the table was empty before.
TEST_F(FillFunctionsTest, Function76SelectsTheValuesRowAmongTheFilledRows) {
  const int32_t idsByName = m_context.DefineDataSource(u"CUSTOMER", u"NAME", {u"ID", u"NAME"});
  ASSERT_NE(idsByName, 0);
  CTableControl* table = Table("T76", {u"I", u"N"});
  CArgs args;
  args.Int(idsByName).Element(table);
  EXPECT_EQ(Call(76, 1, args).nInteger, 1);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(Texts(*table, 1), (std::vector<std::string>{"Amy", "Bob", "Cid", "Dan", "Eve"}));
  // Amy's ID is 4: the fourth row.
  EXPECT_EQ(table->GetSelection(), (std::vector<int64_t>{3}));
  EXPECT_EQ(table->GetCurrentRow(), 3);
}

TEST_F(FillFunctionsTest, RefusalsAndFailuresAnswerFalse) {
  auto* edit = AddKind<CControl>(m_page, kTypeEdit, "EDT");
  CListControl* list = List("LST", {u"kept"});
  CListControl* bound = List("BOUND");
  bound->SetSourceKind(kSourceBrowsedFile);
  struct Case {
    const char* name;
    uint32_t number;
    uint32_t form;
    std::function<void(CArgs&)> fill;
    int32_t error;
  };
  const Case cases[] = {
      {"75 on no list", 75, 1, [&](CArgs& a) { a.Element(edit).Int(m_byId); }, 310010},
      {"79 on no list", 79, 1, [&](CArgs& a) { a.Int(m_byId).Element(edit); }, 310005},
      {"79 with a count on no table", 79, 5, [&](CArgs& a) { a.Int(2).Int(m_byId).Element(list); }, 310010},
      {"76 on no table", 76, 1, [&](CArgs& a) { a.Int(m_byId).Element(list); }, 310010},
      {"a file-bound list", 79, 1, [&](CArgs& a) { a.Int(m_byId).Element(bound); }, 310043},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CArgs args;
    c.fill(args);
    EXPECT_EQ(Call(c.number, c.form, args).nInteger, 0);
    EXPECT_EQ(ErrorId(), c.error);
  }
  // A source that designates nothing: the data context's error, and the rows stay.
  for (int32_t source : {0, 99}) {
    CArgs args;
    args.Int(source).Element(list);
    EXPECT_EQ(Call(79, 1, args).nInteger, 0);
    EXPECT_FALSE(m_component->GetError()->IsCleared());
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"kept"}));
  // No data context: 310039.
  m_page->SetDataContext(nullptr);
  CArgs args;
  args.Int(m_byId).Element(list);
  EXPECT_EQ(Call(79, 1, args).nInteger, 0);
  EXPECT_EQ(ErrorId(), 310039);
}

// Function 81 fills a list box (or a combo box's list) from a data file by its items:
// the number designates the file (0: the list's own), the texts the display, browse
// and stored items (an absent one keeps the list's). Each row shows the display item
// and keeps the stored one; a file of kind 55 or 57 keeps no stored item unless the
// call names one.
TEST_F(FillFunctionsTest, Function81FillsAListFromADataFileByItsItems) {
  const auto rows = [](CListControl& list) {
    std::vector<std::string> out;
    for (int64_t r = 0; r < list.GetRowCount(); ++r) {
      CValue shown;
      list.GetRowShownText(shown, r);
      std::string row = platform::Utf16ToUtf8(shown.GetTextPtr() ? shown.GetTextPtr() : u"");
      CRefString key;
      if (ExtractEscKeySectionText(list.GetRowText(r), key)) {
        row += "=" + platform::Utf16ToUtf8(key.IsEmpty() ? u"" : key.GetText());
      }
      out.push_back(row);
    }
    return out;
  };
  CListControl* list = List("L81", {u"old"});
  {
    CArgs args;
    args.Facade(list).Int(m_byId).Text(u"NAME").Text(u"NAME").Text(u"ID");
    Call(81, 5, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"Amy=4", "Bob=2", "Cid=5", "Dan=3", "Eve=1"}));
  EXPECT_EQ(list->GetSourceName(), u"CUSTOMER");
  // The list's own file and items again: the rows are replaced, not added.
  {
    CArgs args;
    args.Facade(list);
    Call(81, 1, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"Amy=4", "Bob=2", "Cid=5", "Dan=3", "Eve=1"}));
  {
    CArgs args;
    args.Facade(list).Int(0).Text(u"CITY");
    Call(81, 3, args);
  }
  EXPECT_EQ(rows(*list), (std::vector<std::string>{"Nice=4", "Oslo=2", "Bern=5", "=3", "Rome=1"}));

  // Without a display item the file's first item shows; without a browse item the
  // records come in their numbers' order.
  CListControl* plain = List("PLAIN");
  {
    CArgs args;
    args.Facade(plain).Int(m_byName);
    Call(81, 2, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(rows(*plain), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  // The file's kind decides what an absent stored item means.
  const struct {
    int32_t kind;
    const char16_t* stored;  // null: absent
    const char* first;
  } kinds[] = {{0, nullptr, "Amy=4"}, {55, nullptr, "Amy"}, {57, nullptr, "Amy"}, {55, u"ID", "Amy=4"}, {56, nullptr, "Amy=4"}};
  int aliases = 0;
  for (const auto& k : kinds) {
    m_context.SetFileKind(u"CUSTOMER", k.kind);
    const std::string alias = "KEYED" + std::to_string(++aliases);
    CListControl* keyed = List(alias.c_str());
    keyed->SetStoredItem(u"ID");
    CArgs args;
    args.Facade(keyed).Int(m_byId).Text(u"NAME").Text(u"NAME");
    if (k.stored) args.Text(k.stored);
    Call(81, k.stored ? 5 : 4, args);
    EXPECT_EQ(ErrorId(), 0) << k.kind;
    ASSERT_FALSE(rows(*keyed).empty()) << k.kind;
    EXPECT_EQ(rows(*keyed).front(), k.first) << k.kind;
  }
  m_context.SetFileKind(u"CUSTOMER", 0);

  // A combo box fills the list it holds.
  auto* combo = AddKind<CComboBoxControl>(m_page, kTypeCombo, "CMB81");
  {
    CArgs args;
    args.Facade(combo).Int(m_byId).Text(u"NAME").Text(u"NAME").Text(u"ID");
    Call(81, 5, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(rows(*combo->GetList()).size(), 5u);
}

TEST_F(FillFunctionsTest, Function81RefusesWhatItCannotFill) {
  auto* edit = AddKind<CControl>(m_page, kTypeEdit, "EDT81");
  CListControl* list = List("KEPT81", {u"kept"});
  CListControl* bound = List("BOUND81");
  bound->SetSourceKind(kSourceBrowsedFile);
  CTableControl* table = Table("TAB81", {u"N"}, {u"row"});
  const struct {
    const char* name;
    CElement* control;
    int32_t source;
    int32_t error;
  } cases[] = {
      {"no list", edit, 0, 310005},
      {"a file-bound list", bound, m_byId, 310043},
      {"a table: nothing", table, m_byId, 0},
      {"no file of its own", list, 0, 310039},
      {"a source that designates nothing", list, 99, 310039},
  };
  for (const auto& c : cases) {
    CArgs args;
    args.Facade(c.control).Int(c.source).Text(u"NAME");
    Call(81, 3, args);
    EXPECT_EQ(ErrorId(), c.error) << c.name;
  }
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(table->GetRowCount(), 1);
  // A failed read: the data context's error.
  m_context.FailNextRead(70200);
  {
    CArgs args;
    args.Facade(list).Int(m_byId).Text(u"NAME").Text(u"NAME");
    Call(81, 4, args);
    EXPECT_FALSE(m_component->GetError()->IsCleared());
  }
  // No data context: 310039.
  m_page->SetDataContext(nullptr);
  CArgs args;
  args.Facade(list).Int(m_byId);
  Call(81, 2, args);
  EXPECT_EQ(ErrorId(), 310039);
}

// Tree-view tables: function 28 adds a top-level node, 267 and 268 collapse and expand
// the node of a path, 283 exchanges two nodes with their subtrees.
TEST_F(ListFunctionsTest, TreeViewTableNodesThroughTheFunctions) {
  auto* tree = AddKind<CTreeViewTableControl>(m_page, kTypeTreeViewTable, "TREE");
  ASSERT_GE(tree->AddColumn(u"LABEL", kTypeEdit, -1, false), 0);
  // A (A1, A2 (A21)), B
  const int64_t nodeA = tree->AddChildRowFromText(u"A", -1);
  (void)tree->AddChildRowFromText(u"A1", nodeA);
  const int64_t a2 = tree->AddChildRowFromText(u"A2", nodeA);
  const int64_t a21 = tree->AddChildRowFromText(u"A21", a2);
  (void)tree->AddChildRowFromText(u"B", -1);
  ASSERT_EQ(Texts(*tree, 0), (std::vector<std::string>{"A", "A1", "A2", "A21", "B"}));

  // Added while the current row is deep inside A: still a node of the top level.
  tree->SetCurrentRow(a21, 0);
  {
    CArgs args;
    args.Element(tree).Text(u"C");
    EXPECT_EQ(Call(28, 1, args).nInteger, 6);
  }
  EXPECT_EQ(tree->GetParentRow(5), -2);
  EXPECT_EQ(tree->GetTopLevelCount(), 3);

  // Collapsing A2 by its path moves the current row from A21 up to A2; expanding A21's
  // path expands A2 and A again.
  {
    CArgs args;
    args.Element(tree).Text(u"A\tA2");
    Call(267, 3, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(tree->GetExpandState(a2), 2);
  EXPECT_EQ(tree->GetCurrentRow(), a2);
  (void)tree->Collapse(nodeA);
  {
    CArgs args;
    args.Element(tree).Text(u"A\tA2\tA21");
    Call(268, 3, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(tree->GetExpandState(nodeA), 1);
  EXPECT_EQ(tree->GetExpandState(a2), 1);

  // Exchanging A (with its subtree) and B; then a node and its own descendant.
  {
    CArgs args;
    args.Element(tree).Int(5).Int(1);
    Call(283, 1, args);
    EXPECT_EQ(ErrorId(), 0);
  }
  EXPECT_EQ(Texts(*tree, 0), (std::vector<std::string>{"B", "A", "A1", "A2", "A21", "C"}));

  auto* table = Table("TAB", {u"X"}, {u"1"});
  struct Case {
    const char* name;
    uint32_t number;
    uint32_t form;
    std::function<void(CArgs&)> fill;
    int32_t error;
  };
  const Case cases[] = {
      {"path not found", 267, 3, [&](CArgs& a) { a.Element(tree).Text(u"A\tZ"); }, 310179},
      {"node with its descendant", 283, 1, [&](CArgs& a) { a.Element(tree).Int(2).Int(4); }, 310099},
      {"row 0", 283, 1, [&](CArgs& a) { a.Element(tree).Int(0).Int(2); }, 310182},
      {"row beyond the nodes", 283, 1, [&](CArgs& a) { a.Element(tree).Int(2).Int(99); }, 310182},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CArgs args;
    c.fill(args);
    Call(c.number, c.form, args);
    EXPECT_EQ(ErrorId(), c.error);
  }
  EXPECT_EQ(Texts(*tree, 0), (std::vector<std::string>{"B", "A", "A1", "A2", "A21", "C"}));
  // A path form on a plain table: the element error naming the tree-view table.
  CArgs plain;
  plain.Element(table).Text(u"1");
  Call(268, 3, plain);
  EXPECT_NE(ErrorId(), 0);
}

// Function 284 exchanges two nodes by row or by path in each of its forms; function 324
// hands the nodes below one to a procedure through the host, depth first, until the
// procedure answers false.
TEST_F(ListFunctionsTest, TreeViewTableExchangesByPathAndWalksThroughAProcedure) {
  auto* tree = AddKind<CTreeViewTableControl>(m_page, kTypeTreeViewTable, "TREE");
  ASSERT_GE(tree->AddColumn(u"LABEL", kTypeEdit, -1, false), 0);
  // A (A1, A2 (A21)), B, C
  const int64_t nodeA = tree->AddChildRowFromText(u"A", -1);
  (void)tree->AddChildRowFromText(u"A1", nodeA);
  const int64_t a2 = tree->AddChildRowFromText(u"A2", nodeA);
  (void)tree->AddChildRowFromText(u"A21", a2);
  (void)tree->AddChildRowFromText(u"B", -1);
  (void)tree->AddChildRowFromText(u"C", -1);
  struct Exchange {
    const char* name;
    uint32_t form;
    std::function<void(CArgs&)> fill;
    int32_t error;
    std::vector<std::string> rows;
  };
  const Exchange exchanges[] = {
      {"two paths", 4, [&](CArgs& a) { a.Element(tree).Text(u"A\tA2").Text(u"B"); }, 0,
       {"A", "A1", "B", "A2", "A21", "C"}},
      {"path then row", 2, [&](CArgs& a) { a.Element(tree).Text(u"C").Int(1); }, 0,
       {"C", "A2", "A21", "A", "A1", "B"}},
      {"row then path", 3, [&](CArgs& a) { a.Element(tree).Int(2).Text(u"A\tA1"); }, 0,
       {"C", "A1", "A", "A2", "A21", "B"}},
      {"two rows", 1, [&](CArgs& a) { a.Element(tree).Int(1).Int(2); }, 0, {"A1", "C", "A", "A2", "A21", "B"}},
      {"a path that finds nothing", 2, [&](CArgs& a) { a.Element(tree).Text(u"Z").Int(1); }, 310179,
       {"A1", "C", "A", "A2", "A21", "B"}},
      {"two paths, one missing: nothing", 4, [&](CArgs& a) { a.Element(tree).Text(u"C").Text(u"Z"); }, 0,
       {"A1", "C", "A", "A2", "A21", "B"}},
      {"a node and its descendant", 3, [&](CArgs& a) { a.Element(tree).Int(3).Text(u"A\tA2\tA21"); }, 310099,
       {"A1", "C", "A", "A2", "A21", "B"}},
      {"a row without node", 2, [&](CArgs& a) { a.Element(tree).Text(u"C").Int(40); }, 310182,
       {"A1", "C", "A", "A2", "A21", "B"}},
  };
  for (const Exchange& c : exchanges) {
    SCOPED_TRACE(c.name);
    CArgs args;
    c.fill(args);
    Call(284, c.form, args);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(Texts(*tree, 0), c.rows);
    EXPECT_EQ(tree->Tree().CheckInvariants(), "");
  }
  {
    auto* table = Table("TAB", {u"X"}, {u"1"});
    CArgs args;
    args.Element(table).Int(1).Int(1);
    Call(284, 1, args);
    EXPECT_EQ(ErrorId(), 310130);
  }

  // Function 324 from the top level (row 0) with the option 7: each node's call gets
  // the table's name, the path, the text, the depth and the option.
  standin::HostExecutionClient exec(testing::StandInHost().Handle());
  ASSERT_TRUE(exec.IsLoaded());
  int procedure = 0;
  const size_t pushedBefore = Calls("Exec.PushArgument").size();
  const size_t callsBefore = Calls("Exec.CallProcedure").size();
  {
    CArgs args;
    args.Element(tree).Int(0).Object(&procedure).Int(7);
    EXPECT_EQ(Call(324, 3, args).nInteger, 6);
    EXPECT_EQ(ErrorId(), 0);
  }
  const auto pushed = Calls("Exec.PushArgument");
  const auto calls = Calls("Exec.CallProcedure");
  ASSERT_EQ(calls.size() - callsBefore, 6u);
  ASSERT_EQ(pushed.size() - pushedBefore, 30u);
  std::vector<std::string> paths;
  std::vector<intptr_t> depths;
  for (size_t i = pushedBefore; i < pushed.size(); i += 5) {
    EXPECT_STREQ(pushed[i].szText, "TREE");
    paths.push_back(pushed[i + 1].szText);
    depths.push_back(pushed[i + 3].anArgs[1]);
    EXPECT_EQ(pushed[i + 4].anArgs[1], 7);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"A1", "C", "A", "A\tA2", "A\tA2\tA21", "A\tB"}));
  EXPECT_STREQ(pushed[pushedBefore + 5 * 4 + 2].szText, "A21");  // the node's own text
  EXPECT_EQ(depths, (std::vector<intptr_t>{0, 0, 0, 1, 2, 1}));
  EXPECT_EQ(calls[callsBefore].anArgs[0], reinterpret_cast<intptr_t>(&procedure));

  // Below a path, the depth goes on from the node's level; the second call answers
  // false and stops the walk, that node counted.
  exec.SetAnswer("CallProcedure.Count", 0);
  exec.SetAnswer("CallProcedure.ZeroAt", 2);
  {
    CArgs args;
    args.Element(tree).Text(u"A").Object(&procedure);
    EXPECT_EQ(Call(324, 2, args).nInteger, 2);
  }
  EXPECT_EQ(Calls("Exec.PushArgument").back().anArgs[1], 0);  // no option: 0
  EXPECT_EQ(Calls("Exec.PushArgument")[Calls("Exec.PushArgument").size() - 2].anArgs[1], 2);
  exec.SetAnswer("CallProcedure.ZeroAt", 0);
  // A path that finds nothing, a row without node: -1 and the error.
  {
    CArgs args;
    args.Element(tree).Text(u"Z").Object(&procedure).Int(1);
    EXPECT_EQ(Call(324, 1, args).nInteger, -1);
    EXPECT_EQ(ErrorId(), 310179);
  }
  {
    CArgs args;
    args.Element(tree).Int(50).Object(&procedure);
    EXPECT_EQ(Call(324, 4, args).nInteger, -1);
    EXPECT_EQ(ErrorId(), 310182);
  }
}

// A file of the stand-in's database whose runs of seven records share their NAME ("G0"
// for IDs 1 to 7, ...): a break on it makes groups of seven rows that a page of twenty
// rows cuts.
class ListFunctionsFileTest : public ListFunctionsTest {
 protected:
  static void SetUpTestSuite() {
    s_data = new standin::CStandinDataContext();
    ASSERT_TRUE(s_data->CreateFile(u"RUNS", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}}));
    for (int64_t i = 1; i <= 100; ++i) {
      ASSERT_TRUE(s_data->SetBuffer(u"RUNS", {Field::Integer(i), Field::Text("G" + std::to_string((i - 1) / 7))}));
      ASSERT_NE(s_data->Add(u"RUNS"), 0);
    }
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }
  void SetUp() override {
    ListFunctionsTest::SetUp();
    Manager().GetSecondInterface()->SetDefaultDataContext(s_data);
  }
  void TearDown() override {
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    ListFunctionsTest::TearDown();
  }
  static standin::CStandinDataContext* s_data;
};

standin::CStandinDataContext* ListFunctionsFileTest::s_data = nullptr;

// Function 84 type 2 counts the row groups (of the outermost break) and function 19
// types 10 and 11 answer the first and last row + 1 of the n-th (-1 past the last). A
// table browsing its file in place answers them among the rows it knows, numbered
// from its window's first record (the page and the row after it): a group that
// started above the window counts from row 1, one that runs on below it ends at the
// last row known.
TEST_F(ListFunctionsFileTest, RowGroupsOfMemoryAndBrowsedTables) {
  CTableControl* memory = Table("GROUPS", {u"KEY", u"N"}, {u"A\t1", u"A\t2", u"B\t3", u"B\t4", u"B\t5"});
  ASSERT_EQ(memory->AddBreakAt(-1), 0);
  memory->SetBreakSavedColumn(0, 0);
  auto* browsed = AddKind<CTableControl>(m_page, kTypeTable, "RUNS");
  ASSERT_NE(browsed, nullptr);
  ASSERT_EQ(browsed->AddColumn(u"NAME", kTypeEdit, -1, false), 0);
  ASSERT_EQ(browsed->AddColumn(u"ID", kTypeEdit, -1, false), 1);
  browsed->GetTableColumn(0)->BindToItem(u"RUNS.NAME");
  browsed->GetTableColumn(1)->BindToItem(u"RUNS.ID");
  browsed->SetPageSize(20);
  browsed->SetSourceName(u"RUNS");
  browsed->SetBrowseItem(u"ID");
  browsed->SetSourceKind(kSourceBrowsedFile);
  static_cast<CListControl*>(browsed)->Refresh(2, nullptr);
  ASSERT_TRUE(browsed->BrowsesInPlace());
  ASSERT_EQ(browsed->AddBreakAt(-1), 0);
  browsed->SetBreakSavedColumn(0, 0);

  const auto answer = [&](CTableControl* table, std::vector<int32_t> numbers) {
    CArgs args;
    args.Element(table);
    for (int32_t n : numbers) args.Int(n);
    return Call(numbers.size() == 1 ? 84 : 19, numbers.size() == 1 ? 2 : 3, args).nInteger;
  };
  const struct {
    const char* what;
    CTableControl* table;
    std::function<void()> move;
    std::vector<std::pair<int32_t, int32_t>> groups;
  } cases[] = {
      {"memory", memory, [] {}, {{1, 2}, {3, 5}}},
      // Records 1 to 20 and record 21.
      {"the file's top", browsed, [] {}, {{1, 7}, {8, 14}, {15, 21}}},
      // Records 21 to 40 and record 41: G2 started at record 15, G5 ends at record 42.
      {"the second page", browsed, [&] { ASSERT_EQ(browsed->PageDown(), 1); }, {{1, 1}, {2, 8}, {9, 15}, {16, 21}}},
      // Records 81 to 100, paged to (no row follows, though the end was not met yet):
      // G11 started at record 78.
      {"the last page", browsed,
       [&] {
         for (int page = 0; page < 3; ++page) ASSERT_EQ(browsed->PageDown(), 1);
       },
       {{1, 4}, {5, 11}, {12, 18}, {19, 20}}},
      // The same, shown from the file's end.
      {"the file's end", browsed, [&] { ASSERT_EQ(browsed->ScrollToEnd(), 1); }, {{1, 4}, {5, 11}, {12, 18}, {19, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.move());
    EXPECT_EQ(answer(c.table, {2}), int32_t(c.groups.size()));
    for (size_t i = 0; i < c.groups.size(); ++i) {
      const auto n = static_cast<int32_t>(i + 1);
      EXPECT_EQ(answer(c.table, {n, 10}), c.groups[i].first) << n;
      EXPECT_EQ(answer(c.table, {n, 11}), c.groups[i].second) << n;
    }
    const auto past = static_cast<int32_t>(c.groups.size() + 1);
    EXPECT_EQ(answer(c.table, {past, 10}), -1);
    EXPECT_EQ(answer(c.table, {past, 11}), -1);
    EXPECT_EQ(answer(c.table, {0, 10}), -1);
  }
  // Counting read no further than the rows known: the window is still the page.
  EXPECT_EQ(browsed->GetRowCount(), 20);
}

}  // namespace list_functions_test
}  // namespace qz::test
