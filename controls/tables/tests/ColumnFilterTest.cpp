// Column filters: every operator on the value kinds of the columns, the time columns'
// cut equality, the filter list, its readable and exchange texts (bad lines included)
// and the table hiding its rows through the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/values/ValueOperators.h"
#include "standins/host/StandInHost.h"

namespace qz::test {
namespace column_filter_test {

// Column filters are tried at three levels: one cell through EvaluateFilter, the filter list with
// its texts, and a table whose shown rows follow that list. A filter joins a column, an operator
// and a value; CCompiledFilters is built from a table and a filled list, and its items give
// evaluation the text length and the no-value flag. The fixture binds the operator hooks before
// each test body and unbinds them after it. The list tests rely on one filter per column, so a
// second Add replaces the first.
class ColumnFilterTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    // The hooks are bound once the base fixture stands. The fatal assertion makes GoogleTest skip
    // the test body when binding does not answer 1.
    ASSERT_EQ(bInitVKCalcFromVM(testing::StandInHost().Handle(), 2, 2), 1);
  }
  void TearDown() override {
    // Unbinding comes before the base teardown, the reverse of SetUp. GoogleTest runs TearDown
    // even after a fatal failure in SetUp, so this call is also reached when binding failed.
    UnbindOperatorHooks();
    ElementFixture::TearDown();
  }
};

CValue Int(int32_t n) {
  CValue v;
  v.SetInt(n);
  return v;
}
CValue Real(double d) {
  CValue v;
  v.SetDouble(d);
  return v;
}
CValue Bool(bool b) {
  CValue v;
  v.SetBoolean(b ? 1 : 0);
  return v;
}
CValue Null() {
  CValue v = Int(5);
  // Only the null bit is added to the type word, so the value keeps its integer type and the
  // stored 5. That makes it a different case from CValue(), which has no type, and lets a test
  // show that a NULL cell does not equal Int(5).
  v.Data().m_wType |= kValueNullBit;
  return v;
}

// Evaluates one filter without a table by filling in by hand the compiled item that
// CCompiledFilters otherwise supplies. With the default textLength of 0 no storage length is
// given, as fits columns that are not time columns.
int32_t Evaluate(const CValue& cell, int32_t op, const CValue& value, int32_t textLength = 0) {
  CColumnFilter filter;
  filter.nColumn = filter.nLastColumn = 0;
  filter.nOperator = op;
  filter.oValue = value;
  CCompiledFilterItem item;
  item.nTextLength = textLength;
  item.bNoValue = value.IsEmpty() ? 1 : 0;
  return EvaluateFilter(cell, filter, item);
}

// Ordering a number against a text compares numbers: Int(15) is greater than "9", although the
// text "15" sorts before "9". Starts-with looks at the digits instead, so Int(153) starts with
// "15".
TEST_F(ColumnFilterTest, EveryOperatorOnTextNumberRealAndBooleanCells) {
  struct Case {
    const char* what;
    CValue cell;
    int32_t op;
    CValue value;
    // Expected result, 1 for pass and 0 for fail. Negation is not a plain opposite for missing
    // values: a NULL cell fails equals and passes not-equals, but an untyped cell fails not-equals
    // against Int(1), and two untyped operands pass equals.
    int32_t pass;
  } cases[] = {
      // Texts: comparisons ignore case.
      {"equals", TableText("Banana"), kFilterEquals, TableText("banana"), 1},
      {"equals other", TableText("Banana"), kFilterEquals, TableText("Ban"), 0},
      {"starts", TableText("Banana"), kFilterStartsWith, TableText("BAN"), 1},
      {"starts longer", TableText("Ba"), kFilterStartsWith, TableText("Ban"), 0},
      {"contains", TableText("Banana"), kFilterContains, TableText("nan"), 1},
      {"contains longer than cell", TableText("nan"), kFilterContains, TableText("banana"), 0},
      {"contains empty", TableText("x"), kFilterContains, TableText(""), 1},
      {"ends", TableText("Banana"), kFilterEndsWith, TableText("ANA"), 1},
      {"ends no", TableText("Banana"), kFilterEndsWith, TableText("nan"), 0},
      {"not equals", TableText("Banana"), kFilterNotEquals, TableText("banana"), 0},
      {"not starts", TableText("Banana"), kFilterNotStartsWith, TableText("x"), 1},
      {"not contains", TableText("Banana"), kFilterNotContains, TableText("nan"), 0},
      {"not ends", TableText("Banana"), kFilterNotEndsWith, TableText("x"), 1},
      {"text greater", TableText("b"), kFilterGreater, TableText("a"), 1},
      {"text less or equal", TableText("b"), kFilterLessOrEqual, TableText("b"), 1},
      {"empty text greater", TableText(""), kFilterGreater, TableText(""), 0},
      {"empty text less", TableText(""), kFilterLess, TableText("z"), 0},
      // Numbers: a text value is converted to the cell's type first.
      {"int equals", Int(15), kFilterEquals, TableText("15"), 1},
      {"int starts", Int(153), kFilterStartsWith, TableText("15"), 1},
      {"int greater", Int(15), kFilterGreater, TableText("9"), 1},
      {"int greater equal", Int(15), kFilterGreaterOrEqual, TableText("15"), 1},
      {"int less", Int(15), kFilterLess, TableText("15"), 0},
      {"int less equal", Int(9), kFilterLessOrEqual, TableText("10"), 1},
      {"int between", Int(15), kFilterBetween, TableText("10\t20"), 1},
      {"real greater", Real(2.5), kFilterGreater, TableText("2.25"), 1},
      {"real less", Real(2.5), kFilterLess, Real(2.25), 0},
      {"real between", Real(2.5), kFilterBetween, TableText("2\t3"), 1},
      {"bool equals", Bool(true), kFilterEquals, Bool(true), 1},
      {"bool greater", Bool(true), kFilterGreater, Bool(false), 1},
      // NULL and untyped values.
      {"null greater", Null(), kFilterGreater, Int(1), 0},
      {"null greater equal", Null(), kFilterGreaterOrEqual, Int(1), 0},
      {"null value less", Int(1), kFilterLess, Null(), 0},
      {"null equals: no text", Null(), kFilterEquals, Int(5), 0},
      {"null not equals: negated failure", Null(), kFilterNotEquals, Int(5), 1},
      {"untyped cell", CValue(), kFilterNotEquals, Int(1), 0},
      {"untyped value passes", CValue(), kFilterEquals, CValue(), 1},
      // Numbers and texts that cannot be ordered fail.
      {"not comparable", TableText("abc"), kFilterGreaterOrEqual, Int(1), 0},
      {"unknown operator", TableText("a"), 31990, TableText("a"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.cell, c.op, c.value), c.pass) << c.what;
}

TEST_F(ColumnFilterTest, BetweenIncludesBothBounds) {
  const CValue bounds = TableText("10\t20");
  std::string passed;
  // One digit is gathered per number, so a single comparison shows both edges: 9 gives 0, 10, 15
  // and 20 give 1, and 21 gives 0.
  for (int32_t n : {9, 10, 15, 20, 21}) passed += Evaluate(Int(n), kFilterBetween, bounds) ? "1" : "0";
  EXPECT_EQ(passed, "01110");
  // Without a TAB the high bound is empty: nothing is at or below it.
  EXPECT_EQ(Evaluate(Int(15), kFilterBetween, TableText("10")), 0);
}

TEST_F(ColumnFilterTest, TimeColumnsCompareEqualityOnTheStorageLength) {
  TablePtr table = MakeTable({u"T"});
  auto* edit = dynamic_cast<CEditControl*>(table->GetTableColumn(0)->GetCellControl());
  ASSERT_NE(edit, nullptr);
  // The input kind and storage format are set before the filters are compiled, because the
  // compiled item depends on the column. HHMMSS has six characters, which is the nTextLength
  // expected below.
  ASSERT_EQ(edit->SetInputKind(kEditKindTime), 1);
  edit->SetStorageFormat(u"HHMMSS");
  CColumnFilterList list;
  list.Add(0, kFilterEquals, TableText("123000"));
  const CCompiledFilters compiled(*table, list);
  ASSERT_EQ(compiled.Size(), 1u);
  EXPECT_EQ(compiled.Item(0).nTextLength, 6);
  EXPECT_EQ(compiled.Item(0).bNoValue, 0);
  struct Case {
    const char* cell;
    int32_t op;
    const char* value;
    int32_t pass;
  } cases[] = {
      {"1230", kFilterEquals, "123000", 1},      // padded with '0'
      {"12300099", kFilterEquals, "123000", 1},  // cut
      {"12300099", kFilterNotEquals, "123000", 0},
      {"1230", kFilterStartsWith, "123000", 0},  // the cell text unchanged
  };
  // The compiled item made for the list's equals filter serves all four cases, while operator and
  // value come from the case. Length 6 turns "1230" into "123000" and cuts "12300099" to "123000"
  // for equals and not-equals; starts-with ignores it, so the four-character cell cannot start
  // with six characters.
  for (const Case& c : cases) {
    CColumnFilter filter;
    filter.nColumn = 0;
    filter.nOperator = c.op;
    filter.oValue = TableText(c.value);
    EXPECT_EQ(EvaluateFilter(TableText(c.cell), filter, compiled.Item(0)), c.pass) << c.cell << " " << c.op;
  }
}

TEST_F(ColumnFilterTest, TheListKeepsOneFilterPerColumnAndFollowsColumnChanges) {
  CColumnFilterList list;
  list.Add(1, kFilterEquals, TableText("a"));
  list.Add(2, kFilterContains, TableText("b"));
  // Column 1 already has a filter, so this one takes its place: three Adds leave two filters, and
  // the operator on column 1 is now "greater".
  list.Add(1, kFilterGreater, Int(3));
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Find(1)->nOperator, kFilterGreater);
  EXPECT_EQ(list.Remove(5), 0);
  list.OnColumnInserted(0);  // 1 -> 2, 2 -> 3
  // The insertion put "greater" on 2 and "contains" on 3. The swap exchanges them, so deleting
  // column 2 next removes "contains" and moves "greater" from 3 back to 2.
  list.OnColumnsSwapped(2, 3);
  EXPECT_EQ(list.Find(3)->nOperator, kFilterGreater);
  EXPECT_EQ(list.Find(2)->nOperator, kFilterContains);
  list.OnColumnDeleted(2);  // its filter goes, 3 -> 2
  ASSERT_EQ(list.Size(), 1u);
  // nLastColumn has to move together with nColumn, or the filter would span the wrong columns
  // after a change.
  EXPECT_EQ(list.Find(2)->nLastColumn, 2);
  // The bound is inclusive: the remaining filter sits on column 2 itself and goes too.
  list.DropColumnsFrom(2);
  EXPECT_TRUE(list.IsEmpty());

  // Row evaluation: every filter must pass; a column beyond the count passes.
  list.Add(0, kFilterStartsWith, TableText("A"));
  list.Add(1, kFilterGreater, Int(10));
  // Column 7 lies beyond both the table's two columns and the two values given to RowPasses. No
  // cell here holds its text, so the row can pass only if this filter is skipped.
  list.Add(7, kFilterEquals, TableText("never"));
  TablePtr table = MakeTable({u"A", u"B"});
  const CCompiledFilters compiled(*table, list);
  const CValue pass[] = {TableText("Anne"), Int(11)};
  // 10 is the edge of "greater than 10", so this row fails on its second cell although the first
  // one passes.
  const CValue fail[] = {TableText("Anne"), Int(10)};
  EXPECT_EQ(list.RowPasses(pass, 2, compiled), 1);
  EXPECT_EQ(list.RowPasses(fail, 2, compiled), 0);
}

TEST_F(ColumnFilterTest, ReadableAndExchangeTexts) {
  TablePtr table = MakeTable({u"NAME", u"AGE"});
  CColumnFilterList list;
  std::u16string text;
  list.ToDisplayText(*table, text);
  EXPECT_EQ(text, u"");
  list.Add(0, kFilterStartsWith, TableText("An"));
  list.Add(1, kFilterBetween, TableText("10\t20"));
  list.ToDisplayText(*table, text);
  // The readable form is name, operator number and value, parted by semicolons, with CR LF between
  // filters and none after the last.
  EXPECT_EQ(platform::Utf16ToUtf8(text), "NAME;31979;An\r\nAGE;32082;10\t20");
  list.Add(1, kFilterGreaterOrEqual, Int(18));
  list.ToExchangeText(text, *table);
  // The exchange form parts index, name, operator, value and type code with TABs. The new filter
  // replaced "between" on column 1, so the line ends in 8 for the integer 18, where a text value
  // ends in 16.
  EXPECT_EQ(platform::Utf16ToUtf8(text), "0\tNAME\t31979\tAn\t16\r\n1\tAGE\t31987\t18\t8");

  // The exchange form reads back, "between" (with its TAB) included.
  list.Clear();
  // A "between" value brings its own TAB, so its line has six fields instead of five. Comparing
  // the whole text after the round trip checks order, values and type codes together.
  list.Add(1, kFilterBetween, TableText("10\t20"));
  list.Add(0, kFilterEquals, TableText("Bob"));
  list.ToExchangeText(text, *table);
  CColumnFilterList back;
  EXPECT_EQ(back.FromExchangeText(text, *table), 1);
  std::u16string again;
  back.ToExchangeText(again, *table);
  EXPECT_EQ(again, text);
  EXPECT_EQ(back.Find(1)->nOperator, kFilterBetween);
}

// The exchange form has no escape: a value holding CR LF splits its line as written,
// and the line is read back whole, the filters after it too.
TEST_F(ColumnFilterTest, AValueHoldingALineBreakComesBackWhole) {
  TablePtr table = MakeTable({u"NAME", u"AGE"});
  CColumnFilterList list;
  list.Add(0, kFilterContains, TableText("first\r\nsecond"));
  list.Add(1, kFilterBetween, TableText("10\t20"));
  std::u16string text;
  list.ToExchangeText(text, *table);
  // Splitting at CR LF gives three pieces for two filters. The first piece ends after "first" and
  // has no type code, so the reader must join it to "second" and its 16 before taking the next
  // filter.
  EXPECT_EQ(platform::Utf16ToUtf8(text), "0\tNAME\t31980\tfirst\r\nsecond\t16\r\n1\tAGE\t32082\t10\t20\t16");
  CColumnFilterList back;
  ASSERT_EQ(back.FromExchangeText(text, *table), 1);
  ASSERT_EQ(back.Size(), 2u);
  EXPECT_EQ(TableAsText(back.Find(0)->oValue), "first\r\nsecond");
  EXPECT_EQ(TableAsText(back.Find(1)->oValue), "10\t20");
  // A value of another operator never holds a TAB: a line that runs into the next
  // one stays a bad line.
  CColumnFilterList bad;
  EXPECT_EQ(bad.FromExchangeText(u"0\tNAME\t31980\tx\r\n1\tAGE\t31978\t1\t8", *table), 0);
  EXPECT_EQ(bad.Size(), 0u);
}

TEST_F(ColumnFilterTest, ExchangeTextsStopAtTheFirstBadLine) {
  TablePtr table = MakeTable({u"NAME", u"AGE"});
  const std::string good = "0\tname\t31979\tAn\t16\r\n";  // names compare without case
  struct Case {
    const char* what;
    // Type 264 is 256 + 8 and would pass as the integer type 8 if it were cut to a byte. The row
    // without a type also runs into the line after it, and stays bad because the joined value
    // would hold TABs.
    const char* line;
  } cases[] = {
      {"unknown column", "2\tX\t31978\ta\t16"},
      {"negative index", "-1\tNAME\t31978\ta\t16"},
      {"huge index", "99999999999999\tNAME\t31978\ta\t16"},
      {"name of another column", "1\tNAME\t31978\ta\t16"},
      {"operator outside", "1\tAGE\t31990\t1\t8"},
      {"operator not a number", "1\tAGE\tx\t1\t8"},
      {"missing type", "1\tAGE\t31978\t1"},
      {"missing fields", "1\tAGE"},
      {"empty line", ""},
      {"number that does not parse", "1\tAGE\t31986\tabc\t8"},
      {"binary from the browser", "1\tAGE\t31978\tQUJD\t28"},
      {"file reference from the browser", "1\tAGE\t31978\tC:\\x\t30"},
      {"object from the browser", "1\tAGE\t31978\tx\t13"},
      {"element from the browser", "1\tAGE\t31978\tx\t111"},
      {"type beyond a byte", "1\tAGE\t31978\t1\t264"},
      {"untyped with a text", "1\tAGE\t31978\tx\t0"},
  };
  for (const Case& c : cases) {
    CColumnFilterList list;
    // The bad line stands between two good ones for the same column. If reading went on, the last
    // line would replace the first filter and the size would still be 1, so the operator check
    // below is what reveals it.
    const std::u16string text = platform::Utf8ToUtf16(good + c.line + "\r\n0\tNAME\t31978\tZ\t16");
    EXPECT_EQ(list.FromExchangeText(text, *table), 0) << c.what;
    // The line before stays; nothing after the bad line is read.
    ASSERT_EQ(list.Size(), 1u) << c.what;
    EXPECT_EQ(list.At(0).nOperator, kFilterStartsWith) << c.what;
  }
  CColumnFilterList list;
  EXPECT_EQ(list.FromExchangeText(u"", *table), 1);
  // An empty value with type 0 is accepted and stays untyped, whereas type 0 with a text is
  // refused above. The closing CR LF does not count as an empty line, which would be a bad one.
  EXPECT_EQ(list.FromExchangeText(u"1\tAGE\t31986\t\t0\r\n", *table), 1);
  EXPECT_EQ(list.At(0).oValue.GetTypeCode(), kTypeEmpty);
}

TEST_F(ColumnFilterTest, TheTableHidesRowsThroughTheList) {
  TablePtr table = MakeTable({u"NAME", u"AGE"});
  for (const char16_t* row : {u"Anne\t31", u"Bob\t17", u"Anna\t12", u"Carl\t40"}) table->AddRowFromText(row, 0);
  table->AddColumnFilter(1, kFilterGreaterOrEqual, TableText("18"));
  EXPECT_TRUE(table->IsFiltered());
  ASSERT_EQ(table->GetRowCount(), 2);
  // Row numbers count the shown rows: Carl was added fourth but is row 1, since Bob and Anna are
  // hidden.
  EXPECT_EQ(RowCells(*table, 1), "Carl|40");
  // The browser's filter request replaces the list.
  EXPECT_TRUE(table->SetFiltersFromText(u"0\tNAME\t31979\tan\t16"));
  ASSERT_EQ(table->GetRowCount(), 2);
  // Anna is 12, so her row shows only because the age filter was replaced and not combined with
  // the new one.
  EXPECT_EQ(RowCells(*table, 1), "Anna|12");
  EXPECT_TRUE(table->TestFilterText(u"1\tAGE\t31988\t20\t8"));
  EXPECT_FALSE(table->TestFilterText(u"1\tAGE\t31988\t20\t30"));
  EXPECT_EQ(table->GetRowCount(), 2);  // testing changes nothing
  // A text read in part filters nothing.
  EXPECT_FALSE(table->SetFiltersFromText(u"0\tNAME\t31979\tan\t16\r\n9\tX\t1\t1\t8"));
  EXPECT_FALSE(table->IsFiltered());
  EXPECT_EQ(table->GetRowCount(), 4);
  // The answer is true here although no filter results, so callers cannot take true to mean that
  // rows are being filtered.
  EXPECT_TRUE(table->SetFiltersFromText(u"x"));
  EXPECT_TRUE(table->GetFilterList().IsEmpty());
  // Deleting a filtered column drops its filter.
  table->AddColumnFilter(1, kFilterLess, TableText("20"));
  ASSERT_EQ(table->GetRowCount(), 2);
  table->DeleteColumn(1);
  EXPECT_TRUE(table->GetFilterList().IsEmpty());
}

}  // namespace column_filter_test
}  // namespace qz::test
