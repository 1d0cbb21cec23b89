// A list browsing a file of the stand-in database: the language's browse loop walks
// the file record by record (one read a step, the displayed page and the file's
// position left as they were, nested loops each on their own record); a stored value
// finds its row by a seek in the file rather than by reading the rows before it; and
// a list browsing in place holds only its page, moving it through the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace list_file_browse_test {

using standin::data::Field;

class CBrowsedList final : public CListControl {
 public:
  CBrowsedList() : CListControl(nullptr) { SetName(u"LISTE"); }
  IHostRecordContext* RecordContext() override { return context; }
  IHostRecordContext* context = nullptr;
};

using ListPtr = std::unique_ptr<CBrowsedList, void (*)(CElement*)>;

CValue Text(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}

class ListFileBrowseTest : public ElementFixture {
 protected:
  static constexpr int64_t kRecords = 40;
  void SetUp() override {
    ElementFixture::SetUp();
    DefaultHostObjectHolder().Attach(Host(), nullptr);
    ASSERT_TRUE(m_context.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    m_context.BeginBulk();
    for (int64_t i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_context.EndBulk();
  }
  // A file-bound list box showing pages of `page` rows, not capped at a browse batch.
  ListPtr BoundList(int32_t page, const char16_t* stored = nullptr, bool inPlace = false) {
    ListPtr list(new CBrowsedList(), [](CElement* e) { e->Release(); });
    list->context = &m_context;
    list->SetOption(kListWindowed, inPlace);
    list->SetSourceName(u"CUSTOMER");
    list->SetBrowseItem(u"ID");
    list->SetDisplayItem(u"NAME");
    list->SetStoredItem(stored);
    list->SetPageSize(page);
    list->SetBrowseBatch(0);
    list->SetSourceKind(kSourceBrowsedFile);
    list->Refresh(2, nullptr);
    return list;
  }
  size_t Reads() const {
    size_t count = 0;
    for (const std::string& call : m_context.Calls()) {
      for (const char* read : {"ReadFirst(", "ReadNext(", "ReadLast(", "ReadPrevious("}) {
        if (call.rfind(read, 0) == 0) ++count;
      }
    }
    return count;
  }
  static std::string Shown(CListControl& list, int64_t row) {
    CValue shown;
    list.GetRowShownText(shown, row);
    return ValueText(shown);
  }
  static std::string ValueText(const CValue& shown) {
    CRefString text;
    if (CValue::CopyAsString(shown, 0, nullptr, text) != kValueDone) return {};
    return platform::Utf16ToUtf8(std::u16string(text.GetText(), static_cast<size_t>(text.GetLength())));
  }
  // The ID of the file's current record ("" when it has none).
  std::string CurrentId() {
    CValue id;
    IHostDataItem* item = m_context.ItemAccessor(u"CUSTOMER", u"ID");
    if (!item) return {};
    const bool read = item->Read(id, 1, 0);
    item->Release();
    if (!read) return {};
    int64_t number = 0;
    return id.GetInt64Widened(number) == kValueDone ? std::to_string(number) : std::string();
  }

  standin::CStandinDataContext m_context;
};

TEST_F(ListFileBrowseTest, TheBrowseLoopReadsEachRecordOnceAndPutsTheFileBack) {
  ListPtr list = BoundList(5);
  ASSERT_TRUE(list->KeepsRowsInWindow());
  ASSERT_EQ(list->ScrollToEnd(), 1);  // the page shows the last rows
  const int64_t first = list->GetFirstDisplayedRow();
  ASSERT_EQ(m_context.ReadFirst(u"CUSTOMER", u"ID", 0), 1);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(m_context.ReadNext(u"CUSTOMER", u"ID", 0), 1);
  ASSERT_EQ(CurrentId(), "7");
  m_context.ClearCalls();

  std::vector<std::string> outer;
  std::string inner;
  ASSERT_EQ(list->BrowseStep(kBrowseBegin), 1);
  do {
    const int64_t row = list->GetBrowseRow();
    EXPECT_EQ(list->GetCurrentRow(), row);
    outer.push_back(Shown(*list, row));
    if (row == 2) {
      // A nested loop over the same list walks from the start and gives the outer
      // loop its row and record back.
      ASSERT_EQ(list->BrowseBegin(), 1);
      while (list->GetBrowseRow() < 3 && list->BrowseNext()) {}
      inner = Shown(*list, list->GetBrowseRow());
      list->BrowseEnd();
      EXPECT_EQ(list->GetBrowseRow(), 2);
      EXPECT_EQ(Shown(*list, 2), "N3");
    }
  } while (list->BrowseStep(kBrowseNext));
  ASSERT_EQ(outer.size(), static_cast<size_t>(kRecords));
  for (int64_t i = 0; i < kRecords; ++i) EXPECT_EQ(outer[static_cast<size_t>(i)], "N" + std::to_string(i + 1));
  EXPECT_EQ(inner, "N4");
  // Backwards from the last record.
  ASSERT_EQ(list->BrowseStep(kBrowsePrevious), 1);
  EXPECT_EQ(list->GetBrowseRow(), kRecords - 2);
  EXPECT_EQ(Shown(*list, kRecords - 2), "N39");
  list->BrowseEnd();
  EXPECT_EQ(list->GetBrowseRow(), -1);
  // One read a record (and one past each end), not a read of every row before it.
  EXPECT_LE(Reads(), static_cast<size_t>(kRecords + 4 + 4 + 2));
  EXPECT_EQ(CurrentId(), "7");
  // The page and its rows are as they were.
  EXPECT_EQ(list->GetFirstDisplayedRow(), first);
  m_context.ClearCalls();
  EXPECT_EQ(Shown(*list, first), "N" + std::to_string(first + 1));
  EXPECT_EQ(Reads(), 0u);
}

TEST_F(ListFileBrowseTest, TheExtraFirstRowComesFirstInTheBrowse) {
  ListPtr list = BoundList(5);
  list->SetExtraFirstRow(true, Text(u"(all)"), Text(u"0"));
  list->Refresh(2, nullptr);
  std::vector<std::string> rows;
  ASSERT_EQ(list->BrowseBegin(), 1);
  do {
    rows.push_back(Shown(*list, list->GetBrowseRow()));
  } while (rows.size() < 3 && list->BrowseNext());
  EXPECT_EQ(rows, (std::vector<std::string>{"(all)", "N1", "N2"}));
  // Back to the caption and forward again onto the first record.
  ASSERT_EQ(list->BrowsePrevious(), 1);
  ASSERT_EQ(list->BrowsePrevious(), 1);
  EXPECT_EQ(list->BrowsePrevious(), 0);
  ASSERT_EQ(list->BrowseNext(), 1);
  EXPECT_EQ(Shown(*list, list->GetBrowseRow()), "N1");
  list->BrowseEnd();

  // An empty file: nothing to browse.
  ASSERT_TRUE(m_context.CreateFile(u"EMPTY", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  list->SetSourceName(u"EMPTY");
  list->Refresh(2, nullptr);
  EXPECT_EQ(list->BrowseBegin(), 0);
  EXPECT_EQ(list->GetBrowseRow(), -1);
}

// A stored value's row: the file is sought by the stored item, and the row comes from
// the record's place in browse order (in a file this small, counted exactly); the
// file's position is put back.
TEST_F(ListFileBrowseTest, AStoredValueFindsItsRowBySeeking) {
  ListPtr list = BoundList(5, u"ID");
  static_cast<void>(list->ComputeRowCount(-1));
  ASSERT_EQ(m_context.ReadFirst(u"CUSTOMER", u"ID", 0), 1);
  struct Case {
    const char16_t* value;
    int64_t row;
  };
  for (const Case& c : {Case{u"30", 29}, Case{u"1", 0}, Case{u"40", 39}, Case{u"41", -1}, Case{u"", -1}}) {
    m_context.ClearCalls();
    EXPECT_EQ(list->ValueToRow(Text(c.value)), c.row) << platform::Utf16ToUtf8(c.value);
    EXPECT_EQ(CurrentId(), "1");
  }
  // Selecting by value: the row is shown and its value read back.
  list->SetProperty1(Text(u"30"));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{29});
  EXPECT_TRUE(list->IsRowDisplayed(29, 0));
  CValue value;
  list->GetProperty1(value);
  EXPECT_EQ(ValueText(value), "30");

  // The extra first row answers its own value; the records come one row later.
  list->SetExtraFirstRow(true, Text(u"(none)"), Text(u"0"));
  list->Refresh(2, nullptr);
  EXPECT_EQ(list->ValueToRow(Text(u"0")), 0);
  EXPECT_EQ(list->ValueToRow(Text(u"30")), 30);

  // A list box capped at its browse batch has no row beyond it.
  ListPtr box = BoundList(5, u"ID");
  box->SetBrowseBatch(10);
  box->Refresh(2, nullptr);
  EXPECT_EQ(box->ValueToRow(Text(u"5")), 4);
  EXPECT_EQ(box->ValueToRow(Text(u"30")), -1);
}

std::vector<std::string> Page(CListControl& list) {
  std::vector<std::string> rows;
  for (int64_t r = 0; r < list.GetDisplayedCount(); ++r) {
    const char16_t* text = list.GetRowText(r);
    rows.push_back(text ? platform::Utf16ToUtf8(text) : "?");
  }
  return rows;
}

std::vector<std::string> Names(int first, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back("N" + std::to_string(first + i));
  return rows;
}

// In place the list holds its page only: scrolling moves the window (the first
// displayed row stays 0), the selection follows its records, a move past the end is
// refused, and the end, once met, gives the row count.
TEST_F(ListFileBrowseTest, BrowsingInPlaceMovesThePageThroughTheFile) {
  ListPtr list = BoundList(5, nullptr, true);
  ASSERT_TRUE(list->BrowsesInPlace());
  EXPECT_EQ(Page(*list), Names(1, 5));
  EXPECT_TRUE(list->IsAtTop());
  EXPECT_EQ(list->GetRowCount(), 6);  // the page and one row more, until the end is met

  struct Step {
    const char* what;
    int64_t selectBefore;  // -1: the selection as it is
    int32_t (CListControl::*move)();
    int32_t answer;
    int first;                      // the ID shown on row 0
    std::vector<int64_t> selected;  // the selection after the move
  };
  const Step steps[] = {
      {"page down", 2, &CListControl::PageDown, 1, 6, {0}},  // N3 left the page; N6 selected
      {"one down", 3, &CListControl::ScrollDownOne, 1, 7, {2}},  // N9 moves up
      {"one up", -1, &CListControl::ScrollUpOne, 1, 6, {3}},
      {"page up", -1, &CListControl::PageUp, 1, 1, {8}},
      {"up at the top", -1, &CListControl::ScrollUpOne, 0, 1, {8}},
  };
  for (const Step& step : steps) {
    if (step.selectBefore >= 0) list->SelectRow(step.selectBefore, false, false);
    m_context.ClearCalls();
    EXPECT_EQ((list.get()->*step.move)(), step.answer) << step.what;
    EXPECT_EQ(Page(*list), Names(step.first, 5)) << step.what;
    EXPECT_EQ(list->GetFirstDisplayedRow(), 0) << step.what;
    EXPECT_EQ(list->GetSelection(), step.selected) << step.what;
    EXPECT_LE(Reads(), 6u) << step.what;
  }

  // The row after the page moves the window down one; -1 moves it up one.
  list->SelectRow(5, false, false);
  EXPECT_EQ(Page(*list), Names(2, 5));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{4});
  list->SelectRow(-1, false, false);
  EXPECT_EQ(Page(*list), Names(1, 5));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});

  // A far jump skips; a jump past the end is refused and leaves the page.
  m_context.ClearCalls();
  list->ScrollToRow(20);
  EXPECT_EQ(Page(*list), Names(21, 5));
  EXPECT_LE(Reads(), 6u);
  EXPECT_FALSE(list->IsAtTop());
  list->ScrollToRow(34);
  EXPECT_EQ(Page(*list), Names(21, 5));
  list->ScrollToRow(15);
  EXPECT_EQ(Page(*list), Names(36, 5));
  EXPECT_EQ(list->PageDown(), 0);
  EXPECT_EQ(Page(*list), Names(36, 5));

  // The end: the last page read backwards; the count is then known.
  ASSERT_EQ(list->ScrollToTop(), 1);
  EXPECT_EQ(Page(*list), Names(1, 5));
  m_context.ClearCalls();
  ASSERT_EQ(list->ScrollToEnd(), 1);
  EXPECT_EQ(Page(*list), Names(36, 5));
  EXPECT_LE(Reads(), 6u);
  EXPECT_EQ(list->GetRowCount(), 5);
  ASSERT_EQ(list->PageUp(), 1);
  EXPECT_EQ(Page(*list), Names(31, 5));
  EXPECT_EQ(list->GetRowCount(), 10);

  // The file's current record: the window restarts there.
  CValue id;
  (void)id.SetInt(17);
  ASSERT_EQ(m_context.SeekFirst(u"CUSTOMER", u"ID", id, 0), 1);
  list->ShowCurrentRecord();
  EXPECT_EQ(Page(*list), Names(17, 5));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
  // Read again, the page stays on its records, and so does the selection.
  list->SelectRow(2, false, false);
  list->RefreshFromFile();
  EXPECT_EQ(Page(*list), Names(17, 5));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{2});
}

// In place a stored value is looked for on the page first; a record elsewhere
// becomes the page's first row.
TEST_F(ListFileBrowseTest, AStoredValueInPlaceRestartsThePageOnItsRecord) {
  ListPtr list = BoundList(5, u"ID", true);
  m_context.ClearCalls();
  EXPECT_EQ(list->ValueToRow(Text(u"4")), 3);
  EXPECT_EQ(Reads(), 0u);
  list->SetProperty1(Text(u"25"));
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
  std::vector<std::string> page = Page(*list);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.front().substr(0, 3), "N25");
  list->SetProperty1(Text(u"99"));
  EXPECT_TRUE(list->GetSelection().empty());
  EXPECT_EQ(page, Page(*list));
}

}  // namespace list_file_browse_test
}  // namespace qz::test
