// The saved values of a column's memory rows: the round trip, a saved form with more or
// fewer rows than the table, refused headers and counts beyond the bytes.
#include <gtest/gtest.h>

#include <string>

#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/tables/column/ColumnValues.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace column_values_test {

// A column's cell values are saved into one binary value and written back into a table, and the
// tests check which rows change. Tables are filled with a prefix and the row number, so "s" and
// "t" show whether a cell came from the saved form or was there before. Forms that saving would
// not produce are built by hand as bytes and wrapped in a binary value. The last test takes the
// path through the column itself, which keeps the saved value and brings its combo's selection up
// to date.
TablePtr TableOfRows(int rows, const char* prefix) {
  TablePtr table = MakeTable({u"A", u"B"});
  for (int i = 0; i < rows; ++i) {
    table->AddRowFromText(platform::Utf8ToUtf16(std::string(prefix) + std::to_string(i) + "\tb").c_str(), 0);
  }
  return table;
}

std::string Column(CTableControl& table, int32_t column) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    out += (row ? "," : "") + TableAsText(*table.GetCellValuePtr(column, row));
  }
  return out;
}

CValue Binary(const Bytes& bytes) {
  CRefBuffer buffer;
  // Both steps are checked, so a failed copy cannot pass for a form that was refused.
  RequireRefOk(buffer.AppendBytes(bytes.data(), int32_t(bytes.size())));
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  return value;
}

// The smaller row count decides: ten saved rows into four drop s4 to s9, and three into five leave
// t3 and t4 as they were. A form with no rows still restores successfully and changes nothing.
TEST(ColumnValuesTest, SavedValuesGoBackIntoAsManyRowsAsBothHave) {
  struct Case {
    int saved, rows;
    const char* after;
  } cases[] = {
      {10, 4, "s0,s1,s2,s3"},
      {3, 5, "s0,s1,s2,t3,t4"},
      {0, 2, "t0,t1"},
  };
  for (const Case& c : cases) {
    TablePtr source = TableOfRows(c.saved, "s");
    CValue saved;
    SaveColumnValues(*source, 0, saved);
    EXPECT_EQ(saved.GetTypeWord(), kTypeBinary);
    TablePtr target = TableOfRows(c.rows, "t");
    EXPECT_TRUE(RestoreColumnValues(*target, 0, saved));
    EXPECT_EQ(Column(*target, 0), c.after) << c.saved << " into " << c.rows;
    // The other column stays.
    EXPECT_EQ(Column(*target, 1).find_first_not_of("b,"), std::string::npos);
  }
}

TEST(ColumnValuesTest, RefusedFormsRestoreNothing) {
  // The count and the number of values written are separate arguments, so a form can claim more
  // than it holds. The inner block is closed before the outer one that contains it.
  const auto form = [](int32_t version, int32_t oldest, int64_t count, int values) {
    CSerialStream s;
    s.WriteVersionHeader(uint32_t(version), uint32_t(oldest));
    const uint32_t outer = s.BeginBlock();
    s.WriteQword(count);
    const uint32_t inner = s.BeginBlock();
    for (int i = 0; i < values; ++i) TableText("x").Save(s);
    s.EndBlock(inner);
    s.EndBlock(outer);
    return Binary(Data(s));
  };
  struct Case {
    const char* what;
    CValue saved;
    bool restored;
    // Refusal takes two shapes: a wrong type or version answers false without an error, while a
    // count the bytes cannot satisfy raises a stream overrun.
    int32_t error;
  } cases[] = {
      {"newer form", form(11300, 11212, 2, 2), false, 0},
      {"older form", form(11000, 11000, 2, 2), false, 0},
      {"not binary", TableText("x"), false, 0},
      {"count beyond the bytes", form(11211, 11211, int64_t(1) << 40, 2), false, errors::kErrStreamOverrun},
      {"negative count", form(11211, 11211, -1, 0), false, errors::kErrStreamOverrun},
      {"fewer values than counted", form(11211, 11211, 2, 1), false, errors::kErrStreamOverrun},
      {"as written", form(11211, 11211, 2, 2), true, 0},
  };
  for (const Case& c : cases) {
    TablePtr table = TableOfRows(2, "t");
    // Starts as false because an error leaves the call before the assignment.
    bool restored = false;
    EXPECT_EQ(ErrorOf([&] { restored = RestoreColumnValues(*table, 0, c.saved); }), c.error) << c.what;
    EXPECT_EQ(restored, c.restored) << c.what;
    // Cells are compared only when no error was raised; their content after an overrun is not
    // pinned down here.
    if (c.error == 0) {
      EXPECT_EQ(Column(*table, 0), c.restored ? "x,x" : "t0,t1") << c.what;
    }
  }
}

TEST(ColumnValuesTest, TheColumnKeepsItsValuesAndAComboSelectsTheCurrentRowsValue) {
  TablePtr table = MakeTable({u"A"});
  const int32_t index = table->AddColumn(u"C", kTypeCombo, -1, false);
  ASSERT_GE(index, 0);
  CTableColumn* column = table->GetTableColumn(index);
  auto* combo = dynamic_cast<CComboBoxControl*>(column->GetCellControl());
  ASSERT_NE(combo, nullptr);
  for (const char* item : {"x", "y", "z"}) ASSERT_GE(combo->AddComboItem(TableText(item)), 0);
  CValue third, second;
  third.SetInt(3);
  second.SetInt(2);
  table->AddRowFromText(u"a", 0);
  table->AddRowFromText(u"b", 0);
  table->GetCellPtr(index, 0)->oValue = third;
  table->GetCellPtr(index, 1)->oValue = second;
  column->SaveColumnValues(index);
  EXPECT_EQ(column->SavedValues().GetTypeWord(), kTypeBinary);

  // The cells are emptied so that what is read later must come from the saved copy. Row 1 is made
  // current before restoring, since the combo selects that row's value, 2.
  table->GetCellPtr(index, 0)->oValue.Clear();
  table->GetCellPtr(index, 1)->oValue.Clear();
  table->SetCurrentRow(1, 0);
  ASSERT_TRUE(column->RestoreColumnValues(index));
  EXPECT_EQ(TableAsText(*table->GetCellValuePtr(index, 0)), "3");
  EXPECT_EQ(combo->GetComboCurrentRow(), combo->GetList()->ValueToRow(second));
  // Without this check the comparison above would also hold if both sides were the same negative
  // "not found" row.
  EXPECT_GE(combo->GetComboCurrentRow(), 0);
  // Nothing saved: nothing restored.
  column->SavedValues().Clear();
  EXPECT_FALSE(column->RestoreColumnValues(index));
}

}  // namespace column_values_test
}  // namespace qz::test
