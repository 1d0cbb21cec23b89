// The list control: row validation and its errors, sorted insertion, the selection,
// row lists from text, deletion and the current row, nested browse loops, the
// displayed range, navigation names, properties, the saved block and the compiled
// description, and a list bound to a data file of the stand-in database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/LenientAccess.h"
#include "controls/lists/list/ListControl.h"
#include "controls/lists/list/ListFacade.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace list_control_test {

using standin::data::Field;

// Returns the value itself, so a case table or an argument list can build one in place. The status
// of SetText is dropped here; a text that was not taken shows up only in the comparisons that
// follow.
CValue Text(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}
CValue Int(int64_t n) {
  CValue value;
  (void)value.SetInt64(n);
  return value;
}
std::string AsText(const CValue& value) {
  if (value.IsEmpty()) return "<empty>";
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return "<none>";
  return platform::Utf16ToUtf8(text.GetText());
}

// A list whose data context is a stand-in database.
class CTestList final : public CListControl {
 public:
  // The name is set because the validation test looks for "LISTE" in the error message.
  CTestList() : CListControl(nullptr) { SetName(u"LISTE"); }
  IHostRecordContext* RecordContext() override { return context; }
  // Null until a test points it at a data context, so a list fresh from MakeList has none;
  // LoadingAndFillingFromAFile relies on this for kErrNoDataContext. The list does not own the
  // context, which must outlive it: the fixture member does, since the lists are locals of the
  // test bodies.
  IHostRecordContext* context = nullptr;
};

using ListPtr = std::unique_ptr<CTestList, void (*)(CElement*)>;
// The deleter gives up the reference through Release instead of deleting the element directly.
// Rows go in through AppendItem, whose negative answer means refusal, so a row that was not added
// fails here and not in a later count.
ListPtr MakeList(std::initializer_list<const char16_t*> rows = {}) {
  ListPtr list(new CTestList(), [](CElement* e) { e->Release(); });
  for (const char16_t* row : rows) EXPECT_GE(list->AppendItem(row, 0), 0);
  return list;
}

// Reads the raw row text: ESC commands and key sections stay in it, as in "N100\x1bK100\x1bK" for
// a bound list. Property 21 gives the shown part alone.
std::vector<std::string> Rows(CListControl& list) {
  std::vector<std::string> rows;
  for (int64_t r = 0; r < list.GetRowCount(); ++r) rows.push_back(platform::Utf16ToUtf8(list.GetRowText(r)));
  return rows;
}

// Goes through the numbered property and then AsText, so numbers are compared as text: a row count
// of 3 reads "3".
std::string Property(CElement& element, int32_t property) {
  CValue value;
  element.GetPropertyByNumber(property, value);
  return AsText(value);
}

class ListControlTest : public ElementFixture {
 protected:
  // The default host object holder is attached after the base set-up and before a test makes its
  // first list.
  void SetUp() override {
    ElementFixture::SetUp();
    DefaultHostObjectHolder().Attach(Host(), nullptr);
  }
};

// The mode decides which error the same missing row gives: row 3 of three rows is
// kErrRowColumnMissing under kRowMustExist, while row 7 under kRowMustExistIndex is
// kErrIndexOutOfRange. An empty list has its own error under both modes. The three test modes
// answer 0 and leave the error clear.
TEST_F(ListControlTest, ValidationAnswersAndErrorsByMode) {
  const struct {
    int32_t rows;
    int64_t row;
    int32_t mode;
    bool withError;
    int32_t answer;
    int32_t error;
  } cases[] = {
      {0, 0, kRowMustExist, true, 0, errors::kErrEmptyListNoRow},
      {0, 0, kRowMustExistIndex, true, 0, errors::kErrEmptyListNoRow},
      {3, 3, kRowMustExist, true, 0, errors::kErrRowColumnMissing},
      {3, -1, kRowMustExist, true, 0, errors::kErrRowColumnMissing},
      {3, 7, kRowMustExistIndex, true, 0, errors::kErrIndexOutOfRange},
      {3, 3, kRowTestOnly, true, 0, 0},
      {3, 3, kRowTestNoReadAhead, true, 0, 0},
      {3, 3, kRowTestMayRead, true, 0, 0},
      {3, 3, kRowMustExist, false, 0, 0},
      {3, 2, kRowMustExist, true, 1, 0},
      {3, 0, kRowTestOnly, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, row " << c.row << ", mode " << c.mode);
    ListPtr list = MakeList();
    for (int32_t i = 0; i < c.rows; ++i) ASSERT_GE(list->AppendItem(u"r", 0), 0);
    CXError error;
    // With a null error the answer must stay the same; the local error is then never passed, so
    // its id stays 0 as the table expects.
    EXPECT_EQ(list->ValidateRow(c.row, c.mode, c.withError ? &error : nullptr), c.answer);
    EXPECT_EQ(error.GetId(), c.error);
  }
  // The parameters: the 1-based row, the control's name and the row count.
  ListPtr list = MakeList({u"a", u"b", u"c"});
  CXError error;
  // Row 3 counts from zero, so the message has to name it as "4"; the "3" looked for below is the
  // number of rows.
  EXPECT_EQ(list->ValidateRow(3, kRowMustExist, &error), 0);
  const std::u16string message = error.GetMessage();
  EXPECT_NE(message.find(u"4"), std::u16string::npos) << platform::Utf16ToUtf8(message);
  EXPECT_NE(message.find(u"LISTE"), std::u16string::npos) << platform::Utf16ToUtf8(message);
  EXPECT_NE(message.find(u"3"), std::u16string::npos) << platform::Utf16ToUtf8(message);
}

// `places` holds the index each AddItemSorted call answers at that moment, not the final one. For
// b, a, b: the first b lands at 0, a at 0 before it, and the second b at 1, in front of its equal,
// which moves to 2. Mode 0 just appends, giving 0, 1, 2.
TEST_F(ListControlTest, SortedInsertionKeepsTheOrderAndPlacesEqualsFirst) {
  const struct {
    int32_t sortMode;
    std::vector<const char16_t*> added;
    std::vector<int64_t> places;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {u"c", u"a", u"b"}, {0, 1, 2}, {"c", "a", "b"}},
      {1, {u"a", u"c", u"b"}, {0, 1, 1}, {"a", "b", "c"}},
      {1, {u"b", u"a", u"b"}, {0, 0, 1}, {"a", "b", "b"}},
      {1, {u"Zoé", u"alain", u"Bob"}, {0, 0, 1}, {"alain", "Bob", "Zoé"}},
      // A formatted text sorts by its plain text, not by its ESC commands.
      {1, {u"cherry", u"\033D(R)banana", u"apple"}, {0, 0, 0}, {"apple", "\033D(R)banana", "cherry"}},
      {1, {}, {}, {}},
  };
  // The case of "alain", "Bob" and "Zoé" shows that letter case does not decide: by bare code
  // units the capital B would come before the small a. Likewise an ESC character compared as it
  // stands would put the formatted banana before apple, and apple would land at 1 instead of 0.
  for (const auto& c : cases) {
    ListPtr list = MakeList();
    list->SetSortMode(c.sortMode);
    std::vector<int64_t> places;
    for (const char16_t* text : c.added) places.push_back(list->AddItemSorted(Text(text), 0));
    EXPECT_EQ(places, c.places);
    EXPECT_EQ(Rows(*list), c.rows);
  }
  // Lines from text land where adding them one by one puts them, also lines that share
  // their first eight units or more, or differ only past them or by their length.
  const char16_t* lines[] = {u"pomme",        u"Banane",      u"kiwi",        u"banane",       u"abricot",
                             u"Kiwi",         u"figue",       u"cerise",      u"abricotiers",  u"abricotier",
                             u"ABRICOTIER",   u"abricotĀx", u"abricoté", u"abricotā",
                             u"a",            u"abricotiera", u"abricotie"};
  // The reference list: adding line by line gives the order that the list filled from one text has
  // to reproduce.
  ListPtr oneByOne = MakeList();
  oneByOne->SetSortMode(1);
  std::u16string text;
  for (const char16_t* line : lines) {
    EXPECT_GE(oneByOne->AddItemSorted(Text(line), 0), 0);
    // The break goes between lines only, so the text neither starts nor ends with one and holds
    // just the seventeen lines.
    text += text.empty() ? u"" : u"\r\n";
    text += line;
  }
  ListPtr fromText = MakeList();
  fromText->SetSortMode(1);
  fromText->SetContentFromText(Text(text.c_str()), 0);
  // Raw texts are compared, so equal keys in the wrong order show: "kiwi" and "Kiwi" differ only
  // in case, and the later one must come first. One-by-one insertion gets this by placing an equal
  // in front; CLineOrder gets it by ranking the higher line number first. Lines such as
  // "abricotier" and "abricotiers" share their eight head units, so their keys have to decide.
  EXPECT_EQ(Rows(*fromText), Rows(*oneByOne));
  // "a" is the beginning of the abricot lines, and the shorter text comes first.
  EXPECT_EQ(Rows(*fromText).front(), "a");
  // A list bound to a browsed file adds nothing.
  ListPtr bound = MakeList();
  bound->SetSourceKind(kSourceBrowsedFile);
  // -1 is the answer for "not added"; a valid place is 0 or more.
  EXPECT_EQ(bound->AddItemSorted(Text(u"x"), 0), -1);
  // Switching sorting on sorts the rows; the current row and the selection follow.
  ListPtr list = MakeList({u"c", u"a", u"b"});
  list->SetOption(kListMultiSelect, true);
  list->AddToSelection(0);
  list->SetCurrentRow(2, 0);
  // Property 31 set to 1 switches sorting on. Row 0 held "c", which ends at index 2, so the
  // selection must read 2 afterwards.
  list->SetPropertyByNumber(31, Int(1), 0);
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{2});
  EXPECT_TRUE(list->IsSelected(2));
  // The mark has to travel with its row: index 0 now holds "a", which was never selected.
  EXPECT_FALSE(list->IsSelected(0));
}

TEST_F(ListControlTest, SelectionKeepsItsOrderAndItsMarks) {
  ListPtr list = MakeList({u"a", u"b", u"c", u"d", u"e"});
  // Single selection: adding does nothing, the exclusive selection moves the mark.
  list->AddToSelection(1);
  // Without kListMultiSelect, AddToSelection is ignored; it does not replace the selection.
  EXPECT_EQ(list->GetSelectionCount(), 0);
  list->SelectExclusive(1);
  // Selecting the same row twice must not enter it twice.
  list->SelectExclusive(1);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{1});
  list->SelectExclusive(3);
  EXPECT_FALSE(list->IsSelected(1));
  EXPECT_TRUE(list->IsSelected(3));
  // The selection is visible both in the list of rows and in a flag on the row itself. Moving it
  // has to clear the flag of the row left behind.
  EXPECT_EQ(list->RowFlags(1) & kRowSelected, 0u);
  // A row outside the list is refused before the old selection is dropped, so row 3 stays
  // selected.
  list->SelectExclusive(9);  // no such row
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{3});

  // Multiple selection: the order of selection, each row once, the marks agree.
  list->SetOption(kListMultiSelect, true);
  list->ClearSelection();
  // The repeats of 0 and 4 are ignored and do not move the rows to the end: the result is 4, 0, 2.
  for (int64_t row : {4, 0, 2, 0, 4}) list->AddToSelection(row);
  EXPECT_EQ(list->GetSelection(), (std::vector<int64_t>{4, 0, 2}));
  // GetSelectedRow counts in the order of selection (4, 0, 2), GetSelectedRowInOrder by ascending
  // row number (0, 2, 4). Index 0 therefore gives 4 in the first and 0 in the second, and an index
  // past the third row gives -1 in both.
  EXPECT_EQ(list->GetSelectedRow(1), 0);
  EXPECT_EQ(list->GetSelectedRow(3), -1);
  EXPECT_EQ(list->GetSelectedRowInOrder(0), 0);
  EXPECT_EQ(list->GetSelectedRowInOrder(2), 4);
  EXPECT_EQ(list->GetSelectedRowInOrder(3), -1);
  list->RemoveFromSelection(0);
  // Row 1 is not selected, so removing it changes nothing.
  list->RemoveFromSelection(1);
  EXPECT_EQ(list->GetSelection(), (std::vector<int64_t>{4, 2}));
  // A row removed and added again goes to the end; it does not get its former place back.
  list->AddToSelection(0);
  EXPECT_EQ(list->GetSelection(), (std::vector<int64_t>{4, 2, 0}));
  for (int64_t row = 0; row < list->GetRowCount(); ++row) {
    // The iterators come from separate calls, so this depends on GetSelection handing out a
    // reference to one vector and not a fresh copy each time.
    const bool listed =
        std::find(list->GetSelection().begin(), list->GetSelection().end(), row) != list->GetSelection().end();
    EXPECT_EQ(list->IsSelected(row), listed) << row;
    EXPECT_EQ((list->RowFlags(row) & kRowSelected) != 0, listed) << row;
  }
  // A range from the first selected row, in either direction.
  list->SelectExclusive(3);
  // Row 3 is the fixed end of the range, and rows are entered walking away from it, hence 3, 2, 1
  // and not ascending.
  list->SelectRange(1);
  EXPECT_EQ(list->GetSelection(), (std::vector<int64_t>{3, 2, 1}));
  list->SelectAll();
  EXPECT_EQ(list->GetSelectionCount(), 5);
  EXPECT_EQ(list->GetCurrentRow(), 0);
}

// SelectFromText takes 1-based numbers. In a multiple selection it adds to what is there: with row
// 5 selected among six rows, "2;5;x;9" adds rows 1 and 4, while x is no number and 9 no row.
// Blanks and a plus sign are accepted; an empty piece, a negative number, zero or an overflowing
// number selects nothing.
TEST_F(ListControlTest, RowListsFromText) {
  const struct {
    bool multi;
    std::vector<int64_t> before;
    const char16_t* text;
    int32_t mode;
    std::vector<int64_t> after;
  } cases[] = {
      {true, {5}, u"2;5;x;9", 0, {5, 1, 4}},
      {true, {}, u" 1 ; 6;;-2;+3", 1, {0, 5, 2}},
      {true, {}, u"99999999999999999999999;0", 1, {}},
      {false, {3}, u"2;5", 0, {1}},
      {false, {3}, u"x;5", 0, {4}},
      {false, {3}, u"9;2", 0, {}},
      {false, {3}, u"", 0, {}},
  };
  // In a single selection the first number decides alone and the old selection goes even when that
  // number fits no row: "2;5" gives row 1, "x;5" passes over the x and gives row 4, and "9;2"
  // leaves nothing selected rather than trying the 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    ListPtr list = MakeList({u"a", u"b", u"c", u"d", u"e", u"f"});
    list->SetOption(kListMultiSelect, c.multi);
    for (int64_t row : c.before) list->SelectExclusive(row);
    list->SelectFromText(c.text, c.mode, true);
    EXPECT_EQ(list->GetSelection(), c.after);
  }
  ListPtr list = MakeList({u"a", u"b", u"c"});
  // With false the numbers are taken as zero-based. A number without a row keeps its place as -1,
  // here the 3 in a list of three rows, whereas a piece that is no number leaves no entry, as the
  // next check shows.
  EXPECT_EQ(list->ParseRowListText(u"0;1;2;3", false), (std::vector<int64_t>{0, 1, 2, -1}));
  EXPECT_EQ(list->ParseRowListText(u"a;b", true), std::vector<int64_t>{});
}

// Deleting the current row leaves no current row (-1); deleting a row before it moves it up by
// one, and a row after it changes nothing. A selection follows the same rule entry by entry: 1, 3,
// 4 without row 3 becomes 1, 3, because the old row 4 is now row 3. Row 9 does not exist, so
// nothing moves.
TEST_F(ListControlTest, DeletionShiftsTheCurrentRowAndTheSelection) {
  const struct {
    int64_t current;
    std::vector<int64_t> selected;
    int64_t deleted;
    int64_t currentAfter;
    std::vector<int64_t> selectedAfter;
  } cases[] = {
      {2, {}, 2, -1, {}},          {2, {}, 0, 1, {}},     {2, {}, 3, 2, {}}, {-1, {1, 3, 4}, 3, -1, {1, 3}},
      {-1, {4, 0}, 2, -1, {3, 0}}, {-1, {1}, 9, -1, {1}},
  };
  for (const auto& c : cases) {
    ListPtr list = MakeList({u"a", u"b", u"c", u"d", u"e"});
    list->SetOption(kListMultiSelect, true);
    for (int64_t row : c.selected) list->AddToSelection(row);
    // The current row is set after the selection, and setting it to -1 must leave the selected
    // rows alone.
    list->SetCurrentRow(c.current, 0);
    list->DeleteMemoryRow(c.deleted, 0);
    EXPECT_EQ(list->GetSelection(), c.selectedAfter);
    // The current row is compared only in the cases without a selection; the others test the
    // selected rows and their marks.
    if (c.selected.empty()) {
      EXPECT_EQ(list->GetCurrentRow(), c.currentAfter);
    }
    for (int64_t row : c.selectedAfter) EXPECT_TRUE(list->IsSelected(row));
  }
  ListPtr list = MakeList({u"a", u"b"});
  list->SelectExclusive(1);
  list->ClearRows();
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_EQ(list->GetSelectionCount(), 0);
  // Clearing the rows also resets what points at them: no selected row and no current row may
  // remain.
  EXPECT_EQ(list->GetCurrentRow(), -1);
}

TEST_F(ListControlTest, NestedBrowseLoopsRestoreTheOuterRow) {
  ListPtr empty = MakeList();
  // Beginning a browse on an empty list answers 0 and opens no loop, so the browse row stays -1.
  EXPECT_EQ(empty->BrowseBegin(), 0);
  EXPECT_EQ(empty->GetBrowseRow(), -1);

  ListPtr list = MakeList({u"a", u"b", u"c"});
  std::string walk;
  ASSERT_EQ(list->BrowseStep(kBrowseBegin), 1);
  do {
    walk += platform::Utf16ToUtf8(list->GetRowText(list->GetCurrentRow()));
    if (list->GetBrowseRow() == 1) {
      // The inner loop starts at row 0 of the same list while the outer one stands on row 1.
      // BrowseNext succeeds twice in three rows, which adds the "++" after "ab".
      ASSERT_EQ(list->BrowseBegin(), 1);
      while (list->BrowseNext()) walk += "+";
      // BrowseEnd closes the inner loop and puts the outer row back; the outer loop then goes on
      // to row 2 and adds the "c".
      list->BrowseEnd();
      EXPECT_EQ(list->GetBrowseRow(), 1);
    }
  } while (list->BrowseStep(kBrowseNext));
  // The step that failed at the end left the browse on row 2, not past it, so one step back
  // reaches row 1.
  EXPECT_EQ(list->BrowseStep(kBrowsePrevious), 1);
  EXPECT_EQ(list->GetBrowseRow(), 1);
  list->BrowseEnd();
  EXPECT_EQ(list->GetBrowseRow(), -1);
  EXPECT_EQ(walk, "ab++c");
  EXPECT_EQ(Property(*list, 63), "a\r\nb\r\nc");
}

TEST_F(ListControlTest, DisplayedRangeAndScrolling) {
  ListPtr list = MakeList({u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
  list->SetPageSize(4);
  list->SetFirstDisplayedRow(8);
  // Only rows 8 and 9 are left from there, so two rows are displayed although the page holds four.
  EXPECT_EQ(list->GetDisplayedCount(), 2);
  list->SetFirstDisplayedRow(0);
  EXPECT_EQ(list->GetDisplayedCount(), 4);
  // The page shows rows 0 to 3. With 0x10 the row just below it counts as displayed too; without
  // the flag it does not.
  EXPECT_TRUE(list->IsRowDisplayed(4, 0x10));
  EXPECT_FALSE(list->IsRowDisplayed(4, 0));

  list->ScrollToRow(5);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 5);
  // The argument is a row and not a distance: -5 is held at row 0, and the 1 further down means
  // row 1.
  list->ScrollToRow(-5);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 0);
  list->ScrollToRow(1);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 1);
  EXPECT_EQ(list->ScrollToEnd(), 1);
  // The last full page of ten rows begins at 10 - 4 = 6.
  EXPECT_EQ(list->GetFirstDisplayedRow(), 6);

  // Page down selects the new first row; page up leaves the selection.
  list->ScrollToRow(0);
  EXPECT_EQ(list->PageDown(), 1);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 4);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{4});
  EXPECT_EQ(list->PageUp(), 1);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 0);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{4});
  // Already at the top: the answer 0 says that nothing moved.
  EXPECT_EQ(list->PageUp(), 0);

  // A row below the page is shown on its last line.
  list->MakeRowVisible(9, 0);
  // Row 9 has to be the last of four lines, so the first is 9 - 4 + 1 = 6. Row 2 then lies above
  // the page and becomes its first line.
  EXPECT_EQ(list->GetFirstDisplayedRow(), 6);
  list->MakeRowVisible(2, 0);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 2);

  // Visible-row stepping.
  EXPECT_EQ(list->NextVisibleRow(9, 0), 10);
  list->SetRowFlags(9, kRowHidden);
  // Second argument 2 passes over hidden rows and answers -1 when none is left. With 0 the hidden
  // flag is ignored, and past the last row the answer is the row count, 10 above, not -1.
  EXPECT_EQ(list->NextVisibleRow(8, 2), -1);
  EXPECT_EQ(list->NextVisibleRow(8, 0), 9);
  list->SetRowFlags(0, kRowHidden);
  EXPECT_EQ(list->PrevVisibleRow(1, 2), -1);

  ListPtr empty = MakeList();
  empty->ScrollToRow(3);
  EXPECT_EQ(empty->GetFirstDisplayedRow(), 0);
}

// At either end a single step stays on its row: next from row 4 gives 4, previous from row 0 gives
// 0. The two page names have no target row; they answer -1 and set the flag instead. An unknown
// name, or a known one in other letter case, also gives -1 but leaves the flag false, so callers
// must look at both.
TEST_F(ListControlTest, NavigationNamesCompareExactly) {
  ListPtr list = MakeList({u"a", u"b", u"c", u"d", u"e"});
  const struct {
    int64_t row;
    const char16_t* name;
    int64_t target;
    bool pageMove;
  } cases[] = {
      {4, u"tdSuivant", 4, false},
      {2, u"tdSuivant", 3, false},
      {0, u"tdPrecedent", 0, false},
      {3, u"tdPrecedent", 2, false},
      {3, u"tdPremier", 0, false},
      {1, u"tdDernier", 4, false},
      {1, u"tdPageSuivante", -1, true},
      {1, u"tdPagePrecedente", -1, true},
      {1, u"TDSUIVANT", -1, false},
      {1, u"tdsuivant", -1, false},
      {1, u"", -1, false},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that a true can only come from the call being tested.
    bool pageMove = false;
    EXPECT_EQ(list->GetNavigationTarget(c.row, c.name, pageMove), c.target) << platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(pageMove, c.pageMove);
  }
  ListPtr empty = MakeList();
  bool pageMove = false;
  EXPECT_EQ(empty->GetNavigationTarget(0, u"tdPremier", pageMove), -1);
}

TEST_F(ListControlTest, PropertiesOfAMemoryList) {
  ListPtr list = MakeList({u"a", u"b", u"c"});
  list->SetCurrentRow(1, 0);
  // Without a stored item a row's value is its 1-based number: row 1 reads as "2", and writing 3
  // below selects row 2.
  EXPECT_EQ(Property(*list, 1), "2");
  list->SetPropertyByNumber(1, Int(3), 0);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{2});
  EXPECT_EQ(Property(*list, 21), "c");
  EXPECT_EQ(Property(*list, 36), "c");
  // There is no seventh row: a value that fits none clears the selection and does not keep the old
  // one.
  list->SetPropertyByNumber(1, Int(7), 0);
  EXPECT_EQ(list->GetSelectionCount(), 0);
  list->SetCurrentRow(-1, 0);
  // No current row reads as "-1", not as 0 or an empty text; the shown text in property 21 is
  // empty then.
  EXPECT_EQ(Property(*list, 1), "-1");
  EXPECT_EQ(Property(*list, 21), "");

  // The cases are written to one and the same list in turn, so each starts from what the earlier
  // ones left. Property 30 brings line breaks into one form: "\n" goes in and "\r\n" comes out.
  const struct {
    int32_t property;
    CValue written;
    const char* read;
  } cases[] = {
      {23, Text(u"-NOM"), "-NOM"}, {23, Text(u"NOM"), "NOM"}, {24, Text(u"VILLE"), "VILLE"},
      {25, Text(u"ID"), "ID"},     {29, Int(0), "0"},         {29, Int(1), "1"},
      {56, Int(5), "5"},           {69, Int(1), "1"},         {30, Text(u"x\ny"), "x\r\ny"},
      {28, Text(u""), ""},         {67, Int(0), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    list->SetPropertyByNumber(c.property, c.written, 0);
    EXPECT_EQ(Property(*list, c.property), c.read);
  }
  list->SetPropertyByNumber(23, Text(u"-NOM"), 0);
  // The leading minus is stored as the cleared kListAscending option and put back in front when
  // property 23 is read.
  EXPECT_EQ(list->GetOptions() & kListAscending, 0u);
  list->SetPropertyByNumber(23, Text(u"NOM"), 0);
  EXPECT_NE(list->GetOptions() & kListAscending, 0u);
  list->SetPropertyByNumber(29, Int(0), 0);
  // The sense is reversed: writing 0 to property 29 sets kListBrowseProcedures, and the property
  // still reads "0".
  EXPECT_NE(list->GetOptions() & kListBrowseProcedures, 0u);
  EXPECT_EQ(Property(*list, 29), "0");

  // Still three rows, although the table wrote a text of two lines to property 30: that text does
  // not replace the existing rows here. Writing property 63 below does replace them.
  EXPECT_EQ(Property(*list, 14), "3");
  EXPECT_EQ(Property(*list, 15), "0");
  list->SetPropertyByNumber(63, Text(u"x\r\ny\r\nz\r\nw"), 0);
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"x", "y", "z", "w"}));
  EXPECT_EQ(Property(*list, 63), "x\r\ny\r\nz\r\nw");
  list->SetPropertyByNumber(63, Text(u""), 0);
  EXPECT_EQ(Property(*list, 15), "1");

  // The property table: 20 rows, the state first.
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* table = list->GetPropertyTable(count, stride);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(table[0], 12);
  EXPECT_TRUE(list->HasProperty(182));
  // Property 1 is read and written above and yet answers false, so HasProperty does not tell which
  // numbers GetPropertyByNumber serves.
  EXPECT_FALSE(list->HasProperty(1));
}

TEST_F(ListControlTest, ItemsByIndexAreOneBased) {
  ListPtr list = MakeList({u"a",
                           u"b\x1bK"
                           u"k2\x1bK"});
  CXError error;
  CElementFacade* second = list->GetItemByIndex(2, &error);
  ASSERT_NE(second, nullptr);
  CValue shown;
  second->GetElement().GetPropertyByNumber(21, shown);
  // The part between the two ESC K marks is the row's key section; it is kept in the row text but
  // not shown.
  EXPECT_EQ(AsText(shown), "b");
  // The caller owns the facade that GetItemByIndex answers and has to release it; the lenient ones
  // below as well.
  second->Release();
  // Indexes start at 1, so 0 is refused just like 3, the first index past the two rows.
  const struct {
    int32_t index;
    int32_t error;
  } refused[] = {{0, errors::kErrRowColumnMissing}, {3, errors::kErrRowColumnMissing}};
  for (const auto& c : refused) {
    CXError failure;
    EXPECT_EQ(list->GetItemByIndex(c.index, &failure), nullptr);
    EXPECT_EQ(failure.GetId(), c.error);
  }
  // The engine's lenient access: an index outside the rows designates no row, without
  // error; a row inside is reached as before. Strict access comes back afterwards.
  list->SelectExclusive(0);
  {
    // Lenient access lasts as long as this object: the destructor at the closing brace brings
    // strict access back, which the last two checks confirm.
    CLenientElementAccessScope lenient;
    for (const int32_t index : {0, 3, -5, 1000}) {
      SCOPED_TRACE(index);
      CXError failure;
      CElementFacade* outside = list->GetItemByIndex(index, &failure);
      // Lenient access answers a facade that stands for no row, not null. Its properties read as
      // empty or "0"; row 0 was selected beforehand so that a wrong fallback to the current row
      // would show as "a".
      ASSERT_NE(outside, nullptr);
      EXPECT_TRUE(failure.IsCleared());
      EXPECT_EQ(Property(outside->GetElement(), 21), "");  // not the current row "a"
      EXPECT_EQ(Property(outside->GetElement(), 55), "0");
      outside->Release();
    }
    CElementFacade* first = list->GetItemByIndex(1, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Property(first->GetElement(), 21), "a");
    first->Release();
  }
  CXError failure;
  EXPECT_EQ(list->GetItemByIndex(3, &failure), nullptr);
  EXPECT_EQ(failure.GetId(), errors::kErrRowColumnMissing);
}

// ---- saved state ----

std::vector<uint8_t> Saved(CElement& control) {
  CSerialStream stream;
  control.SaveState(stream, CSerialOptions{});
  // Copies the bytes out, because the stream and its buffer end with this function.
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

void LoadInto(CElement& control, const std::vector<uint8_t>& bytes, const CSerialOptions& options = {}) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end. The type code at the front is then read off before
  // LoadState, which expects to start just after it.
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();  // the type code, as the child list reads it
  control.LoadState(stream, options);
}

// The offset of the list's block (after the control's blocks) in a saved state.
size_t ListBlockOffset(const std::vector<uint8_t>& bytes) {
  // Searches backwards for the bytes 6A 02 00 00, the little-endian form of 0x026A = 618, the
  // version that opens the list's block. Starting eight bytes before the end leaves room for the
  // version and the length after it.
  for (size_t at = bytes.size() >= 8 ? bytes.size() - 8 : 0;; --at) {
    if (bytes[at] == 0x6A && bytes[at + 1] == 0x02 && bytes[at + 2] == 0 && bytes[at + 3] == 0) {
      uint32_t length = 0;
      std::memcpy(&length, &bytes[at + 4], 4);
      // The same four bytes may turn up in other data, so the length has to fit as well: it counts
      // from its own first byte to the end of the state. An answer of 0 means that no block was
      // found.
      if (at + 4 + length == bytes.size()) return at;
    }
    if (at == 0) return 0;
  }
}

TEST_F(ListControlTest, Block618RoundTripsByteForByte) {
  ListPtr list = MakeList();
  list->SetPropertyByNumber(30, Text(u"un\r\ndeux"), 0);
  list->SetSourceName(u"CUSTOMER");
  list->SetPropertyByNumber(23, Text(u"-NAME"), 0);
  list->SetDisplayItem(u"NAME");
  list->SetStoredItem(u"ID");
  list->SetSortMode(1);
  list->SetExtraFirstRow(true, Text(u"(aucun)"), Text(u"0"));
  list->SetPropertyByNumber(28, Text(u"filtre"), 0);
  list->SetBrowseBatch(250);
  list->SetLoadBatch(40);
  list->SetComparerOptions(3);
  list->SetOption(kListMultiSelect, true);
  const std::vector<uint8_t> bytes = Saved(*list);
  ListPtr back = MakeList();
  LoadInto(*back, bytes);
  // Comparing the bytes of a second save covers the fields that have no check of their own below:
  // whatever is lost or changed in loading alters the saved state.
  EXPECT_EQ(Saved(*back), bytes);
  EXPECT_EQ(back->GetSourceName(), u"CUSTOMER");
  EXPECT_EQ(Property(*back, 23), "-NAME");
  EXPECT_EQ(back->GetBrowseBatch(), 250);
  EXPECT_EQ(back->GetLoadBatch(), 40);
  EXPECT_EQ(back->GetComparerOptions(), 3);
  EXPECT_TRUE(back->HasExtraFirstRow());
  EXPECT_EQ(AsText(back->GetExtraCaption()), "(aucun)");

  // Without the extra first row, no caption and value follow.
  ListPtr plain = MakeList();
  const std::vector<uint8_t> plainBytes = Saved(*plain);
  EXPECT_LT(plainBytes.size() - ListBlockOffset(plainBytes), bytes.size() - ListBlockOffset(bytes));
  ListPtr plainBack = MakeList();
  LoadInto(*plainBack, plainBytes);
  EXPECT_FALSE(plainBack->HasExtraFirstRow());
  EXPECT_EQ(Saved(*plainBack), plainBytes);
}

TEST_F(ListControlTest, RefusedBlocksLeaveTheListAsItWas) {
  ListPtr list = MakeList();
  list->SetSourceName(u"CUSTOMER");
  const std::vector<uint8_t> bytes = Saved(*list);
  const size_t at = ListBlockOffset(bytes);
  // 0 is the helper's answer for "not found"; going on with it would overwrite the start of the
  // state instead of the list's version.
  ASSERT_GT(at, 0u);
  const auto withVersion = [&](uint32_t version) {
    std::vector<uint8_t> copy = bytes;
    std::memcpy(&copy[at], &version, 4);
    return copy;
  };
  std::vector<uint8_t> truncated = bytes;
  // The block's length still promises the three bytes that were cut off, so reading runs past the
  // end of the stream.
  truncated.resize(bytes.size() - 3);
  std::vector<uint8_t> badKind = bytes;
  const uint32_t kind = 9;
  // The source kind is the four-byte word that begins twelve bytes before the end of the block. A
  // change to the fields saved after it moves this place.
  std::memcpy(&badKind[bytes.size() - 12], &kind, 4);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  } cases[] = {
      {"version 599", withVersion(599), errors::kErrVersionTooOld},
      {"version 700", withVersion(700), errors::kErrVersionTooNew},
      {"truncated", truncated, errors::kErrStreamOverrun},
      {"source kind 9", badKind, errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListPtr target = MakeList();
    // Values that differ from both a fresh list and the saved one: a load that fails halfway must
    // not have touched them, so the block has to be read and checked completely before the list
    // takes anything over.
    target->SetSourceName(u"KEPT");
    target->SetBrowseBatch(7);
    EXPECT_EQ(ErrorOf([&] { LoadInto(*target, c.bytes); }), c.error);
    EXPECT_EQ(target->GetSourceName(), u"KEPT");
    EXPECT_EQ(target->GetBrowseBatch(), 7);
  }
  // Versions 600 to 699 are read as 618.
  ListPtr older = MakeList();
  // Only the version number is changed, the layout stays that of 618; the source name can be right
  // only if version 600 is read the same way.
  LoadInto(*older, withVersion(600));
  EXPECT_EQ(older->GetSourceName(), u"CUSTOMER");
}

// A compiled description of the list level (no length), by version.
Bytes Description(int32_t version, bool kindWordZero, bool keySections = true) {
  // Text in a description is a run of single bytes closed by a zero, unlike the saved values that
  // newer versions use for the content and the filter.
  const auto text = [](const char* t) {
    Bytes b(t, t + std::strlen(t));
    b.push_back(0);
    return b;
  };
  Bytes b = Le32(uint32_t(version)) << Le32(1) << Le32(kindWordZero ? 0 : 1) << Le32(0);
  // Above version 612 the initial content is a serialised value, up to 612 a zero-terminated text.
  // The filter further down changes its form at the same version.
  if (version > 612) {
    CSerialStream stream;
    CValue content = Text(u"un\r\ndeux");
    content.Save(stream);
    b = b << Data(stream);
  } else {
    b = b << text("un\r\ndeux");
  }
  b = b << text("CUSTOMER") << text("NAME") << Le32(0) << text("NAME") << text("") << Le32(1) << Le32(1) << Le32(0);
  if (version > 612) {
    CSerialStream stream;
    CValue filter;
    filter.Save(stream);
    b = b << Data(stream);
  } else {
    b = b << Le32(0);
  }
  b = b << Le32(keySections ? 1 : 0);
  // Each version range only appends: the browse batch (300) comes after 611, two words including
  // the source kind from 614, and the comparer options (9) from 615. A new field belongs at the
  // end under its own version test, or older descriptions would be read out of step.
  if (version > 611) b = b << Le32(300);
  if (version >= 614) b = b << Le32(2) << Le32(50);
  if (version >= 615) b = b << Le32(9);
  return b;
}

TEST_F(ListControlTest, CompiledDescriptionsByVersion) {
  // What a version does not carry takes a default: 611 has no browse batch and gets
  // kDefaultBrowseBatch, and up to 614 the comparer is kOptionsPerCall. Before 614 the kind word
  // alone decides the source: zero is a browsed file, one is a list in memory. From 614 the later
  // word 2 makes it a copied file.
  const struct {
    int32_t version;
    bool kindWordZero;
    int32_t sourceKind;
    int32_t browseBatch;
    int32_t comparer;
    bool keySections = true;
  } cases[] = {
      {611, true, kSourceBrowsedFile, kDefaultBrowseBatch, CTextComparer::kOptionsPerCall},
      {612, false, kSourceInMemory, 300, CTextComparer::kOptionsPerCall},
      {613, true, kSourceBrowsedFile, 300, CTextComparer::kOptionsPerCall},
      {614, true, kSourceCopiedFile, 300, CTextComparer::kOptionsPerCall},
      {618, true, kSourceCopiedFile, 300, 9},
      {618, true, kSourceCopiedFile, 300, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ListPtr list = MakeList();
    CSerialStream stream;
    const Bytes bytes = Description(c.version, c.kindWordZero, c.keySections);
    stream.Write(bytes.data(), uint32_t(bytes.size()));
    stream.Rewind();
    // Only the list's level: the description of the common levels is theirs.
    list->LoadListLevel(stream, true);
    EXPECT_EQ(list->GetSourceKind(), c.sourceKind);
    EXPECT_EQ(list->GetBrowseBatch(), c.browseBatch);
    EXPECT_EQ(list->GetComparerOptions(), c.comparer);
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_EQ(list->GetOptions() & kListAscending, 0u);
    EXPECT_EQ((list->GetOptions() & kListKeySections) != 0, c.keySections);
    EXPECT_EQ(list->GetOptions() & kListWindowed, 0u);
    EXPECT_EQ(list->GetSourceName(), u"CUSTOMER");
    EXPECT_EQ(Property(*list, 30), "un\r\ndeux");
    // Nothing may be left over. Reading one word too few or too many for a version would not
    // always show in the values above, but it does here.
    EXPECT_EQ(stream.Remaining(), 0u);
  }
}

// ---- a list bound to a data file ----

class BoundListTest : public ListControlTest {
 protected:
  void SetUp() override {
    ListControlTest::SetUp();
    // The third member of a field makes it a key: the file NOKEY further down passes false and is
    // refused for having none.
    ASSERT_TRUE(m_context.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  }
  // Record i has ID i and name "N" followed by i, so in ID order row r shows ID r + 1; the
  // expected numbers in the tests below follow from this.
  void AddCustomers(int64_t n) {
    m_context.BeginBulk();
    for (int64_t i = 1; i <= n; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_context.EndBulk();
  }
  // The context and the item names are set before the source kind; the rows come only with the
  // Refresh that each test calls itself.
  ListPtr BoundList(int32_t kind, int32_t page) {
    ListPtr list = MakeList();
    list->context = &m_context;
    list->SetSourceName(u"CUSTOMER");
    list->SetBrowseItem(u"ID");
    list->SetDisplayItem(u"NAME");
    list->SetStoredItem(u"ID");
    list->SetPageSize(page);
    list->SetSourceKind(kind);
    return list;
  }
  // Counts only calls that begin with these names, opening bracket included. Records passed over
  // by skipping are not counted, which is what lets a test tell counting ahead from reading.
  size_t Reads() const {
    size_t reads = 0;
    for (const std::string& call : m_context.Calls()) {
      if (call.rfind("ReadFirst(", 0) == 0 || call.rfind("ReadNext(", 0) == 0) ++reads;
    }
    return reads;
  }

  standin::CStandinDataContext m_context;
};

TEST_F(BoundListTest, ABrowsedFileReadsAPageAndOneRowThenFollowsTheScrolling) {
  AddCustomers(1000);
  ListPtr list = BoundList(kSourceBrowsedFile, 10);
  list->SetBrowseBatch(0);  // no cap on the count
  m_context.ClearCalls();
  list->Refresh(0, nullptr);
  // The first record and a page and one row more after it read, one more skipped
  // over: the row source's count so far.
  EXPECT_EQ(list->GetRowCount(), 13);
  // Of the 13 rows counted (1 + 10 + 1 + 1) at most twelve were read, because the last was only
  // skipped over. This limit keeps a list on a large file from reading it whole.
  EXPECT_LE(Reads(), 12u);
  EXPECT_TRUE(list->HasRecordsLeft());
  EXPECT_EQ(list->GetDisplayedCount(), 10);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
  EXPECT_EQ(Property(*list, 1), "1");
  EXPECT_EQ(Property(*list, 21), "N1");

  m_context.ClearCalls();
  ASSERT_EQ(list->PageDown(), 1);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 10);
  EXPECT_GT(list->GetRowCount(), 20);  // counted ahead by skipping, not by reading
  EXPECT_LE(Reads(), 11u);
  // Row 10 is the first of the new page and selected by the page move; its stored item is the ID
  // 11.
  EXPECT_EQ(Property(*list, 1), "11");

  // A value stands for the row holding it: further records are read to find it.
  list->SetPropertyByNumber(1, Text(u"57"), 0);
  // The value is compared with the stored item, not with a row number: ID 57 is in row 56. The
  // text "57" has to match the integer field.
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{56});
  EXPECT_EQ(Property(*list, 36), "57");
  EXPECT_TRUE(list->IsRowDisplayed(56, 0));

  // Everything: the count, and the end.
  EXPECT_EQ(list->ComputeRowCount(-1), 1000);
  EXPECT_FALSE(list->HasRecordsLeft());
  EXPECT_EQ(list->ScrollToEnd(), 1);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 990);
  EXPECT_EQ(list->PageDown(), 0);

  // A refresh without selection leaves the rows unselected.
  list->Refresh(2, nullptr);
  EXPECT_EQ(list->GetSelectionCount(), 0);
  // Reading again forgets the thousand rows counted before and starts with the first page's 13.
  EXPECT_EQ(list->GetRowCount(), 13);

  // A list box shows its browse batch at most: the count stops there.
  ListPtr capped = BoundList(kSourceBrowsedFile, 10);
  capped->SetBrowseBatch(100);
  capped->Refresh(2, nullptr);
  EXPECT_EQ(capped->ComputeRowCount(-1), 100);
  EXPECT_TRUE(capped->IsCountCapped());
  // At the cap the list answers that no records are left, although the file holds 900 more;
  // IsCountCapped is what tells the two situations apart.
  EXPECT_FALSE(capped->HasRecordsLeft());
  EXPECT_EQ(capped->ScrollToEnd(), 1);
  EXPECT_EQ(capped->GetFirstDisplayedRow(), 90);
  EXPECT_EQ(Rows(*capped).back(), "N100\x1bK100\x1bK");  // the stored item in its key section
}

// A copied file holds at most its maximum of records (the load batch): a file with
// more keeps the first ones in the list's order and reports 310123, whether the
// maximum is reached by the first page's read or by the batches counted after it.
TEST_F(BoundListTest, ACopiedFileStopsAtItsMaximumAndTheExtraRowComesFirst) {
  struct Case {
    int64_t records;
    int32_t page;  // 0: the first read goes up to the maximum
    int64_t rows;  // without the extra first row
    bool reported;
  };
  // The maximum is 8. Eight records fill it without a report; the ninth is the first that does not
  // fit. Both page sizes go through these limits, since page 0 reads up to the maximum at once
  // while page 5 gets there in batches.
  for (const Case& c : {Case{8, 5, 8, false}, Case{9, 5, 8, true}, Case{30, 5, 8, true}, Case{7, 0, 7, false},
                        Case{8, 0, 8, false}, Case{9, 0, 8, true}, Case{30, 0, 8, true}}) {
    SCOPED_TRACE(::testing::Message() << c.records << " records, page " << c.page);
    // A file of its own per case, with the customers' fields.
    const std::u16string file = platform::Utf8ToUtf16("C" + std::to_string(c.records) + "P" + std::to_string(c.page));
    ASSERT_TRUE(m_context.CreateFile(file.c_str(), {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    for (int64_t i = 1; i <= c.records; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(file.c_str(), {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_context.Add(file.c_str()), 0);
    }
    ListPtr list = BoundList(kSourceCopiedFile, c.page);
    list->SetSourceName(file.c_str());
    list->SetLoadBatch(8);
    list->SetExtraFirstRow(true, Text(u"(tous)"), Text(u""));
    // Descending order shows that "the first ones" means first in the list's order, not in the
    // file's: of 30 records N30 to N23 are kept, not N1 to N8.
    list->SetOption(kListAscending, false);
    CXError error;
    list->Refresh(2, &error);
    // The extra first row is counted on top of the maximum, so 8 records give 9 rows.
    EXPECT_EQ(Property(*list, 14), std::to_string(c.rows + 1));
    EXPECT_EQ(list->GetRowCount(), c.rows + 1);
    EXPECT_EQ(platform::Utf16ToUtf8(list->GetRowText(0)), "(tous)");
    CValue shown;
    list->GetRowDisplayValue(shown, 1, 0);
    EXPECT_EQ(AsText(shown), "N" + std::to_string(c.records));
    list->GetRowDisplayValue(shown, c.rows, 0);
    // The last row for 30 records is N23, as 30 - 8 + 1 = 23. Row 0 is the extra row, so the
    // records occupy rows 1 to c.rows.
    EXPECT_EQ(AsText(shown), "N" + std::to_string(c.records - c.rows + 1));
    EXPECT_FALSE(list->HasRecordsLeft());
    // The first read reports into the caller's error; later batches to the request.
    if (c.page == 0) {
      EXPECT_EQ(error.GetId(), c.reported ? errors::kErrRowLimit : 0);
    }
  }
}

TEST_F(BoundListTest, LoadingAndFillingFromAFile) {
  AddCustomers(12);
  ListPtr list = MakeList();
  list->context = &m_context;
  list->SetSortMode(1);
  list->LoadDataFile(u"CUSTOMER", u"NAME", u"ID", nullptr);
  EXPECT_EQ(list->GetRowCount(), 12);
  EXPECT_EQ(platform::Utf16ToUtf8(list->GetRowText(0)), "N1");
  // The sort goes by text and not by number, so N10 follows N1 directly and N2 comes after N12.
  EXPECT_EQ(platform::Utf16ToUtf8(list->GetRowText(1)), "N10");

  ListPtr filled = MakeList();
  filled->context = &m_context;
  filled->SetDisplayItem(u"NAME");
  filled->FillFromFile(u"CUSTOMER", 4, 0);
  EXPECT_EQ(Rows(*filled), (std::vector<std::string>{"N1", "N2", "N3", "N4"}));
  filled->FillFromFile(u"CUSTOMER", 2, 2);
  // A second fill adds its two rows to the four already there; it does not clear the list first.
  EXPECT_EQ(filled->GetRowCount(), 6);
  // Twelve rows of the loaded list and six of the filled one.
  EXPECT_EQ(m_context.PositionCount(), 18u);  // one saved position per row
  filled->ClearRows();
  list->ClearRows();
  // The positions belong to the data context, not to the rows' own memory, so clearing the rows
  // has to hand them back.
  EXPECT_EQ(m_context.PositionCount(), 0u);

  ListPtr unbound = MakeList();
  EXPECT_EQ(ErrorOf([&] { unbound->LoadDataFile(u"CUSTOMER", nullptr, nullptr, nullptr); }), errors::kErrNoDataContext);
  EXPECT_EQ(ErrorOf([&] { unbound->FillFromFile(u"CUSTOMER", 0, 0); }), errors::kErrNoDataContext);
}

TEST_F(BoundListTest, TheTextOfAValueIsTheDisplayItemOfItsRecord) {
  AddCustomers(25);
  ListPtr list = BoundList(kSourceBrowsedFile, 5);
  list->Refresh(0, nullptr);
  const int64_t counted = list->GetRowCount();
  // The file's current record is put back after the search.
  ASSERT_TRUE(m_context.ReadFirst(u"CUSTOMER", u"ID", 0));
  ASSERT_TRUE(m_context.ReadNext(u"CUSTOMER", u"ID", 0));
  // The file stands on its second record, which is neither its first record nor one of the values
  // looked up, so a search that fails to put it back is noticed.
  const int64_t current = m_context.CurrentRecordNumber(u"CUSTOMER");
  const struct {
    CValue value;
    const char* text;
  } cases[] = {{Int(17), "N17"}, {Text(u"3"), "N3"}, {Int(99), ""}, {CValue(), ""}};
  for (const auto& c : cases) {
    // Filled beforehand, so that a value without a record (99 of 25, or an empty value) must clear
    // the text and cannot simply leave it alone.
    std::u16string text = u"stale";
    list->GetTextForValue(c.value, text);
    EXPECT_EQ(platform::Utf16ToUtf8(text), c.text);
  }
  EXPECT_EQ(m_context.CurrentRecordNumber(u"CUSTOMER"), current);
  EXPECT_EQ(list->GetRowCount(), counted);  // nothing more read into the list

  // A memory list: the value is a 1-based row number.
  ListPtr memory = MakeList({u"a",
                             u"b\x1bK"
                             u"kb\x1bK"});
  std::u16string text;
  memory->GetTextForValue(Int(2), text);
  EXPECT_EQ(text, u"b");
  memory->GetTextForValue(Int(3), text);
  // Row 3 does not exist; the "b" from the call before has to be cleared.
  EXPECT_EQ(text, u"");
}

TEST_F(BoundListTest, DisplayOnTheFilesCurrentRecord) {
  AddCustomers(60);
  // The record numbers are the IDs: a row r shows record r + 1.
  const auto selected = [](CListControl& list) { return list.GetSelection(); };
  for (const int32_t kind : {kSourceBrowsedFile, kSourceCopiedFile}) {
    SCOPED_TRACE(kind);
    ListPtr list = BoundList(kind, 10);
    list->Refresh(0, nullptr);
    // The row of the current record is selected and shown; the file stays where it was.
    ASSERT_TRUE(m_context.Read(u"CUSTOMER", 37));
    // Record 37 is row 36, beyond the first page, so the list has to read or count on until it
    // gets there and yet leave the file on record 37.
    list->ShowCurrentRecord();
    EXPECT_EQ(selected(*list), std::vector<int64_t>{36});
    EXPECT_TRUE(list->IsRowDisplayed(36, 0));
    EXPECT_EQ(m_context.CurrentRecordNumber(u"CUSTOMER"), 37);
    // Read again: the current record's row, unless it is the selected row's record.
    ASSERT_TRUE(m_context.Read(u"CUSTOMER", 5));
    list->RefreshOnCurrentRecord();
    EXPECT_EQ(selected(*list), std::vector<int64_t>{4});
    EXPECT_EQ(m_context.CurrentRecordNumber(u"CUSTOMER"), 5);
    // Read again keeping the page and the selection.
    ASSERT_EQ(list->PageDown(), 1);
    const int64_t first = list->GetFirstDisplayedRow();
    // Not the first row of the page, which PageDown has just selected: only a selection that is
    // really restored gives first + 2.
    list->SelectExclusive(first + 2);
    list->RefreshFromFile();
    EXPECT_EQ(list->GetFirstDisplayedRow(), first);
    EXPECT_EQ(selected(*list), std::vector<int64_t>{first + 2});
    // A row's record made current.
    EXPECT_EQ(list->PositionSourceOnRow(7, 0), 1);
    // Unlike the calls above, this one is meant to move the file: row 7 holds record 8.
    EXPECT_EQ(m_context.CurrentRecordNumber(u"CUSTOMER"), 8);
    // Every position the list saved is freed with its rows.
    list->SetSourceKind(kSourceInMemory);
    // Both kinds share the one context, so a position left over from the first round would also
    // falsify the second.
    EXPECT_EQ(m_context.PositionCount(), 0u);
  }
  // Without a current record a copied file shows and selects its last row.
  ListPtr copied = BoundList(kSourceCopiedFile, 10);
  copied->Refresh(0, nullptr);
  ASSERT_TRUE(m_context.ReadFirst(u"CUSTOMER", u"ID"));
  // Stepping back from the first record fails and leaves the file without a current record, the
  // state that the next call needs.
  EXPECT_FALSE(m_context.ReadPrevious(u"CUSTOMER", u"ID"));
  copied->ShowCurrentRecord();
  EXPECT_EQ(copied->GetSelection(), std::vector<int64_t>{59});
  // 60 rows with a page of 10: the last page begins at row 50.
  EXPECT_EQ(copied->GetFirstDisplayedRow(), 50);
  // A row without record: nothing reached; with the warning flag the list reports it.
  EXPECT_EQ(copied->PositionSourceOnRow(80, 0), 0);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
  // The answer is 0 with or without the flag; 0x100 only adds the one warning, whose first
  // argument is the message's number.
  EXPECT_EQ(copied->PositionSourceOnRow(80, 0x100), 0);
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], errors::kWarnNoRecordMatches);
}

TEST_F(BoundListTest, PositionTokensNameARowOfTheFile) {
  AddCustomers(40);
  ListPtr list = BoundList(kSourceBrowsedFile, 10);
  list->Refresh(0, nullptr);
  // Kind 51 is accepted for tokens; the table below shows 53 and 56 refused.
  m_context.SetFileKind(u"CUSTOMER", 51);
  CXError error;
  const std::string token = list->GetRowPositionText(7, 1, &error);
  EXPECT_TRUE(error.IsCleared());
  ASSERT_FALSE(token.empty());
  // The token is limited to these characters, which lets it travel as plain text.
  EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);

  ListPtr other = BoundList(kSourceBrowsedFile, 10);
  other->Refresh(0, nullptr);
  int32_t found = 0;
  // The token alone names the row, so another list on the same file can use it: it finds the
  // record in its own rows and selects row 7.
  EXPECT_EQ(other->GotoRowPosition(-1, 0, token.c_str(), &found, nullptr), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(other->GetSelection(), std::vector<int64_t>{7});
  // Texts that are not tokens are refused without harm.
  for (const char* junk : {"", "!!", "QUJD", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
    // Keeping to the alphabet is not enough: the last two texts use only its characters and are
    // still refused.
    EXPECT_EQ(other->GotoRowPosition(-1, 0, junk, &found, nullptr), 0) << junk;
  }

  const struct {
    int32_t fileKind;
    const char16_t* browse;
    bool emptyKey;
    int32_t error;
  } refused[] = {{53, u"ID", false, errors::kErrBrowseKeyUnusable},
                 {56, u"ID", false, errors::kErrBrowseKeyUnusable},
                 {51, u"", true, errors::kErrBrowseFileWithoutKey}};
  for (const auto& c : refused) {
    m_context.SetFileKind(u"CUSTOMER", c.fileKind);
    ListPtr keyed = BoundList(kSourceBrowsedFile, 10);
    keyed->Refresh(0, nullptr);
    keyed->SetBrowseItem(c.browse);
    if (c.emptyKey) {
      ASSERT_TRUE(m_context.CreateFile(u"NOKEY", {{"NAME", Field::kText, false}}));
      ASSERT_TRUE(m_context.SetBuffer(u"NOKEY", {Field::Text("x")}));
      ASSERT_NE(m_context.Add(u"NOKEY"), 0);
      keyed->SetSourceName(u"NOKEY");
      // NOKEY has no ID field, so the stored item is dropped before the file is read. The row must
      // exist, or the call would fail for want of a row and not of a key.
      keyed->SetStoredItem(nullptr);
      keyed->Refresh(0, nullptr);
      ASSERT_EQ(keyed->GetRowCount(), 1);
    }
    CXError failure;
    EXPECT_EQ(keyed->GetRowPositionText(0, 1, &failure), "");
    EXPECT_EQ(failure.GetId(), c.error);
    // The error argument may be null; the refusal then shows in the empty text alone.
    EXPECT_EQ(keyed->GetRowPositionText(0, 1, nullptr), "");
  }
}

}  // namespace list_control_test
}  // namespace qz::test
