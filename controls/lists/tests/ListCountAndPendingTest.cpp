// Counting between requests when the data context counts by itself or stands on the
// owner's current row, and the pending entry of a window of two slots, over the
// stand-in host's database context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/lists/tests/ListWindowTestSupport.h"

namespace qz::test {
namespace {

using ListCountAndPendingTest = ListWindowFixture;

size_t CallsStartingWith(const std::vector<std::string>& calls, const char* prefix) {
  return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

// A data context that counts by itself gives the whole count at once: nothing is read
// record by record, and counting stops. One that cannot leaves the reading to the list.
TEST_F(ListCountAndPendingTest, TheDataContextCountsByItself) {
  AddCustomers(400);
  List().keepsLast = true;  // no skipping: counting reads
  m_context.SetCountsItself(true);
  OpenList();
  ASSERT_TRUE(Source().IsCountPending());
  const int64_t before = m_context.Moves();
  EXPECT_EQ(Source().ContinueCounting(), 0);
  EXPECT_EQ(m_context.Moves() - before, 0);
  EXPECT_EQ(Source().GetRowsCounted(), 400);
  EXPECT_FALSE(Source().IsCountPending());
  EXPECT_EQ(Source().GetRowCount(false), 400);
}

TEST_F(ListCountAndPendingTest, WithoutItTheListReads) {
  AddCustomers(400);
  List().keepsLast = true;
  OpenList();
  m_context.ClearCalls();
  EXPECT_EQ(Source().ContinueCounting(), 1);
  EXPECT_EQ(CallsStartingWith(m_context.Calls(), "CountRecords"), 1u);  // asked, and it cannot
  EXPECT_EQ(Source().GetRowsCounted(), 44);
}

// Counting between requests puts the file back where it stood; when it stood on the
// record of the owner's current row, that row's position is put back and nothing is
// saved for it.
TEST_F(ListCountAndPendingTest, CountingPutsTheOwnersRowBack) {
  AddCustomers(400);
  List().keepsLast = true;
  OpenList();
  // The file stands elsewhere than on the current row's record: saved and restored.
  ASSERT_EQ(Source().SelectRowRecord(5, 0), 1);
  ASSERT_EQ(Source().RestoreRow(7), 1);
  m_context.ClearCalls();
  EXPECT_EQ(Source().ContinueCounting(), 1);
  const size_t savedElsewhere = CallsStartingWith(m_context.Calls(), "SavePosition");
  EXPECT_EQ(Source().IsRowCurrentRecord(7), 1);
  // The file stands on the current row's record: that row comes back, one save fewer.
  ASSERT_EQ(Source().RestoreRow(5), 1);
  m_context.ClearCalls();
  EXPECT_EQ(Source().ContinueCounting(), 1);
  EXPECT_EQ(CallsStartingWith(m_context.Calls(), "SavePosition"), savedElsewhere - 1);
  EXPECT_EQ(Source().IsRowCurrentRecord(5), 1);
  EXPECT_EQ(Source().GetRowsCounted(), 294);
}

// In a window of two slots whose one pending entry is the record of slot 1, shown as
// the owner's only row, the row before it is the last record; otherwise it is the row
// that was shown before the pending record.
TEST_F(ListCountAndPendingTest, AWindowOfTwoSlotsReadsTheLastRecordBeforeItsPendingRow) {
  AddCustomers(5);
  OpenList();
  ASSERT_EQ(Source().ResizeWindow(2, false), 1);
  ASSERT_EQ(WindowIds(), Ids(1, 2));
  ASSERT_EQ(Source().RestoreRow(1), 1);
  ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(2), Field::Text("N2 changed"), Field::Text("Lyon")}));
  ASSERT_TRUE(m_context.Modify(u"CUSTOMER"));
  Source().NotePendingRecord(1, false);
  ASSERT_EQ(Source().PendingCount(), 1u);
  const struct {
    int64_t ownerRows;
    const char* before;
  } cases[] = {{1, "5"}, {-1, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownerRows);
    List().ownerRows = c.ownerRows;
    ASSERT_EQ(Source().ReadPreviousRowAt(0), 1);
    EXPECT_EQ(WindowIds()[0], c.before);
  }
  List().ownerRows = -1;
  Source().ClearPending(true);
}

}  // namespace
}  // namespace qz::test
