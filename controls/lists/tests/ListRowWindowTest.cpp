// The record window of a browsed file, the row count, the adaptive read-ahead and
// the positioning operations of the list row source, over the stand-in host's
// database context.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "controls/lists/tests/ListWindowTestSupport.h"

namespace qz::test {
namespace {

// The batch rule at, under and over each threshold.
TEST(ListBatchRuleTest, AtUnderAndOverEachThreshold) {
  struct Case {
    int32_t batch;
    uint32_t elapsed;
    int32_t next;
  } cases[] = {
      {250, 0, 2500},                // instant: tenfold
      {250, 50, 1250},               // 250 / 50 = 5
      {250, 124, 500},               // just under 125: at least twice
      {250, 125, 250},               // at 125: stays
      {250, 130, 250},               // inside the band
      {4000, 250, 4000},             // at 250: stays
      {4000, 251, 2000},             // just over 250: at least halved
      {4000, 1000, 1000},            // 1000 / 250 = 4
      {300, 600, 250},               // halved to 150, then the minimum
      {100, 200, 250},               // the minimum
      {1, 0xFFFFFFFFu, 250},         // divided to nothing, then the minimum
      {0x3FFFFFFE, 0, INT_MAX},      // just under the growth limit: saturates
      {0x3FFFFFFF, 0, 0x3FFFFFFF},   // at the limit: no growth
      {INT_MAX, 0, INT_MAX},         // over it
      {INT_MAX, 1000, INT_MAX / 4},  // shrinking from the top
      {0x10000000, 1, INT_MAX},      // 250 times: saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdaptBatchSize(c.batch, c.elapsed), c.next) << c.batch << " in " << c.elapsed << " ms";
  }
}

TEST(ListBatchRuleTest, PerMilleOfARow) {
  struct Case {
    int64_t target;
    int64_t rows;
    bool ascending;
    int32_t perMille;
  } cases[] = {
      {4000, 100000, true, 40},
      {4000, 100000, false, 959},
      {0, 100000, true, 0},
      {99999, 100000, true, 999},
      {200000, 100000, true, 999},
      {-5, 100000, true, 0},
      {INT64_MAX, INT64_MAX, true, 999},
      {INT64_MAX / 2, INT64_MAX, true, 499},
      {7, 0, true, 999},
  };
  for (const Case& c : cases) EXPECT_EQ(PerMilleOfRow(c.target, c.rows, c.ascending), c.perMille) << c.target;
}

class ListRowWindowTest : public ListWindowFixture {
 protected:
  bool Called(const std::string& prefix) const {
    for (const std::string& call : m_context.Calls()) {
      if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// The batch rule through the injected clock: each complete batch of the count is
// timed with the tick count (which wraps meanwhile) and sized again.
TEST_F(ListRowWindowTest, BatchesFollowTheTickCount) {
  AddCustomers(3000);
  CSteppingClock clock;
  OpenList();
  EXPECT_EQ(Source().GetRowsCounted(), 23);  // row 0, the page of 20 plus one, one skipped
  EXPECT_EQ(Source().GetBatchSize(), 23);
  struct Step {
    uint32_t elapsed;
    int32_t more;
    int64_t counted;
    int32_t batch;
  } steps[] = {{0, 1, 46, 250}, {50, 1, 296, 1250}, {130, 1, 1546, 1250}, {1000, 1, 2796, 312}, {0, 0, 3000, 312}};
  for (const Step& step : steps) {
    clock.step = step.elapsed;
    EXPECT_EQ(Source().ContinueCounting(), step.more);
    EXPECT_EQ(Source().GetRowsCounted(), step.counted);
    EXPECT_EQ(Source().GetBatchSize(), step.batch);
  }
  EXPECT_FALSE(Source().IsCountPending());
  EXPECT_TRUE(Source().IsCounting());
  EXPECT_EQ(Source().GetRowCount(false), 3000);
  EXPECT_EQ(Source().ContinueCounting(), 0);
}

// Counting by reading, when the owner keeps the last position: the same rule.
TEST_F(ListRowWindowTest, CountingByReadingAdaptsTheSameWay) {
  AddCustomers(400);
  CSteppingClock clock;
  List().keepsLast = true;
  OpenList();
  EXPECT_EQ(Source().GetRowsCounted(), 22);  // no skip: the page plus one
  const int64_t before = m_context.Moves();
  EXPECT_EQ(Source().ContinueCounting(), 1);
  EXPECT_EQ(m_context.Moves() - before, 22);  // read one by one
  EXPECT_EQ(Source().GetRowsCounted(), 44);
  EXPECT_EQ(Source().GetBatchSize(), 250);
  EXPECT_EQ(Source().ContinueCounting(), 1);
  EXPECT_EQ(Source().GetRowsCounted(), 294);
  EXPECT_EQ(Source().GetBatchSize(), 2500);
  EXPECT_EQ(Source().ContinueCounting(), 0);
  EXPECT_EQ(Source().GetRowsCounted(), 400);
  EXPECT_EQ(Source().RecordNumberOfCounting(), 400);  // the position kept for the owner
}

// A list that loads its file into memory rows reads it in further batches, up to
// its maximum: the row beyond it goes again and the request hears of the limit.
TEST_F(ListRowWindowTest, CopyModeBatchesStopAtTheMaximum) {
  AddCustomers(60);
  List().sourceKind = kSourceCopiedFile;
  List().maxRows = 50;
  OpenList();
  EXPECT_EQ(List().rows.size(), 22u);  // the first page (20) plus one, plus the row after it
  EXPECT_TRUE(Source().IsCountPending());
  EXPECT_EQ(Source().ContinueCounting(), 1);
  EXPECT_EQ(List().rows.size(), 44u);
  EXPECT_EQ(Source().ContinueCounting(), 0);
  EXPECT_EQ(List().Column(0), Ids(1, 50));
  EXPECT_EQ(Source().GetRowsCounted(), 50);
  ASSERT_EQ(List().sentTexts.size(), 1u);
  EXPECT_NE(List().sentTexts[0].find("50"), std::string::npos);
  List().FreeRowPositions();
}

// A file shorter than the first page is counted at once.
TEST_F(ListRowWindowTest, ShortFileIsCountedAtOnce) {
  AddCustomers(7);
  OpenList();
  EXPECT_EQ(WindowIds(), Ids(1, 7));
  EXPECT_FALSE(Source().IsCountPending());
  EXPECT_EQ(Source().GetRowCount(false), 7);
  EXPECT_EQ(Source().WindowReachesEnd(), 1);
}

// Paging through a file reads the window and one move, whatever the file's size.
TEST_F(ListRowWindowTest, PagingReadsOnlyTheWindowPlusOne) {
  AddCustomers(2000);
  OpenList();
  ASSERT_EQ(Source().ResizeWindow(20, false), 1);
  for (int64_t page = 1; page < 12; ++page) {
    const int64_t before = m_context.Moves();
    Source().ScrollWindow(page * 20);
    EXPECT_LE(m_context.Moves() - before, 21) << page;
    EXPECT_EQ(WindowIds(), Ids(page * 20 + 1, page * 20 + 20)) << page;
  }
  // A step of a few rows keeps the overlap: one read per row.
  const int64_t before = m_context.Moves();
  Source().ScrollWindow(11 * 20 + 3);
  EXPECT_EQ(m_context.Moves() - before, 3);
  EXPECT_EQ(WindowIds(), Ids(224, 243));
  Source().ScrollWindow(11 * 20 + 1);
  EXPECT_EQ(WindowIds(), Ids(222, 241));
}

// Jumps: small ones and small files skip records, large ones in large files position
// per mille.
TEST_F(ListRowWindowTest, JumpsSkipOrPositionPerMille) {
  struct Case {
    int64_t records;
    bool ascending;
    int64_t delta;
    const char* call;
  } cases[] = {
      {5000, true, 4, "Skip(CUSTOMER,ID,4)"},
      {5000, true, 4000, "Skip(CUSTOMER,ID,4000)"},         // 5000 rows or fewer: always read
      {6000, true, 5, "Skip(CUSTOMER,ID,5)"},               // under 0.1 %
      {6000, true, 6, "SeekPerMille(CUSTOMER,ID,2)"},       // 0.1 %
      {6000, true, 4000, "SeekPerMille(CUSTOMER,ID,667)"},  // 4000 / 6000
      {6000, false, 4000, "SeekPerMille(CUSTOMER,ID,334)"},
      {6000, true, -4000, "SeekPerMille(CUSTOMER,ID,1)"},  // backwards past row 0: row 0
  };
  int64_t loaded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    if (loaded != c.records) {
      Source().Close();
      ASSERT_TRUE(m_context.CreateFile(
          u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"CITY", Field::kText, false}}));
      AddCustomers(c.records);
      loaded = c.records;
    }
    List().ascending = c.ascending;
    Source().Close();
    OpenList();
    CountAll();
    ASSERT_EQ(Source().GetRowCount(false), c.records);
    ASSERT_EQ(Source().ReadFirstRecord(4, nullptr), 1);
    m_context.ClearCalls();
    (void)Source().SeekRowRelative(c.delta, 0);
    EXPECT_TRUE(Called(c.call));
    EXPECT_EQ(Source().IsPerMilleSeek(), std::string(c.call).rfind("Seek", 0) == 0);
  }
}

// A jump of the window far away: read exactly in a small file, per mille in a large
// one (where the row numbers are estimates).
TEST_F(ListRowWindowTest, WindowJumps) {
  AddCustomers(5000);
  OpenList();
  CountAll();
  ASSERT_EQ(Source().ResizeWindow(10, false), 1);
  Source().ScrollWindow(3000);
  EXPECT_EQ(WindowIds(), Ids(3001, 3010));
  EXPECT_FALSE(Source().IsPerMilleSeek());
  Source().ScrollWindow(0);
  EXPECT_EQ(WindowIds(), Ids(1, 10));

  m_context.BeginBulk();
  for (int64_t id = 5001; id <= 6000; ++id) AddCustomer(id, "N" + std::to_string(id));
  m_context.EndBulk();
  Source().Close();
  OpenList();
  CountAll();
  ASSERT_EQ(Source().ResizeWindow(10, false), 1);
  Source().ScrollWindow(3000);
  EXPECT_TRUE(Source().IsPerMilleSeek());
  EXPECT_EQ(Source().GetWindowFirst(), 3000);
  EXPECT_EQ(WindowIds(), Ids(3001, 3010));  // the stand-in's per mille is exact
  Source().ScrollWindow(5999);              // the last row: the last record
  EXPECT_EQ(WindowIds().front(), "6000");
}

// The row of the data context's current record: exact near either end, estimated
// per mille in between.
TEST_F(ListRowWindowTest, RowOfTheCurrentRecord) {
  AddCustomers(6000);
  OpenList();
  CountAll();
  struct Case {
    int64_t place;
    int64_t row;
    int32_t exact;
  } cases[] = {{3, 2, 1}, {120, 114, 0}, {3001, 3002, 0}, {5999, 5998, 1}, {6000, 5999, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(m_context.ReadAt(u"CUSTOMER", u"ID", c.place));
    int32_t exact = -1;
    EXPECT_EQ(Source().RowOfCurrentRecord(u"ID", 2, &exact), c.row) << c.place;
    EXPECT_EQ(exact, c.exact) << c.place;
    EXPECT_EQ(m_context.Buffer(u"CUSTOMER")[0].integer, c.place);  // the file stays there
  }
  m_context.SetPerMilleKnown(false);
  ASSERT_TRUE(m_context.ReadAt(u"CUSTOMER", u"ID", 3));
  int32_t exact = -1;
  EXPECT_EQ(Source().RowOfCurrentRecord(u"ID", 2, &exact), -1);
}

// Seeking a value places the window on its row.
TEST_F(ListRowWindowTest, SeekValuePlacesTheWindow) {
  AddCustomers(300);
  OpenList();
  ASSERT_EQ(Source().ResizeWindow(10, false), 1);
  CValue value;
  value.SetInt64(50);
  int64_t first = -1;
  EXPECT_EQ(Source().SeekValue(value, u"ID", 0x101, &first), 49);  // near the start: counted exactly
  EXPECT_EQ(first, 49);
  EXPECT_EQ(WindowIds(), Ids(50, 59));
  EXPECT_GE(Source().GetRowsCounted(), 50);
  CountAll();
  EXPECT_EQ(Source().GetRowCount(false), 300);
  value.SetInt64(299);
  EXPECT_EQ(Source().SeekValue(value, u"ID", 1, &first), 298);  // near the end: counted from it
  EXPECT_EQ(first, 290);                                        // the window ends on the last row
  EXPECT_EQ(WindowIds(), Ids(291, 300));
  value.SetInt64(9999);
  EXPECT_EQ(Source().SeekValue(value, u"ID", 1, &first), -1);
}

// Deleting a row's record: the window closes up from below, or, at the end of the
// file, reads one more row at the top.
TEST_F(ListRowWindowTest, DeleteRecordAtRow) {
  AddCustomers(30);
  List().writeCapabilities = kRowsDelete;
  OpenList();
  CountAll();
  Source().ShowLastPage(10);
  EXPECT_EQ(Source().GetWindowFirst(), 20);
  EXPECT_EQ(WindowIds(), Ids(21, 30));
  int32_t refilled = 0;
  ASSERT_EQ(Source().DeleteRecordAtRow(29, false, &refilled, &m_error), 1);
  EXPECT_EQ(refilled, 1);
  EXPECT_EQ(Source().GetWindowFirst(), 19);
  EXPECT_EQ(WindowIds(), Ids(20, 29));
  EXPECT_EQ(Source().GetRowCount(false), 29);

  ASSERT_EQ(Source().Refill(), 1);
  ASSERT_EQ(Source().DeleteRecordAtRow(3, false, &refilled, &m_error), 1);
  EXPECT_EQ(refilled, 0);
  EXPECT_EQ(WindowIds(), (std::vector<std::string>{"1", "2", "3", "5", "6", "7", "8", "9", "10", "11"}));

  EXPECT_EQ(Source().DeleteRecordAtRow(500, false, &refilled, &m_error), 0);
  EXPECT_EQ(m_error.GetId(), 310068);
  CListRowSource unbound;
  CXError error;
  EXPECT_EQ(unbound.DeleteRecordAtRow(0, false, &refilled, &error), 0);
  EXPECT_EQ(error.GetId(), 310039);
}

// A list that browses in place fills its window itself and learns the end when a
// read past the last record fails.
TEST_F(ListRowWindowTest, BrowseInPlace) {
  AddCustomers(100);
  List().inPlace = true;
  OpenList();
  EXPECT_EQ(Source().GetWindowCount(), 0);
  Source().FillWindow(70);
  EXPECT_EQ(WindowIds(), Ids(1, 70));
  EXPECT_EQ(Source().GetRowCount(false), kOpenEndedCount);
  EXPECT_FALSE(Source().IsEndKnown());
  int32_t moved = 0;
  EXPECT_EQ(Source().ExtendWindow(40, &moved), 1);
  EXPECT_EQ(moved, 30);
  EXPECT_TRUE(Source().IsEndKnown());
  EXPECT_EQ(Source().GetRowCount(false), 100);
  Source().TruncateWindow(50);  // a slot with a row is cut: the end is no longer known
  EXPECT_FALSE(Source().IsEndKnown());
  EXPECT_EQ(Source().ExtendWindow(-5, &moved), 1);  // already at the top
  EXPECT_EQ(moved, 0);
}

}  // namespace
}  // namespace qz::test
