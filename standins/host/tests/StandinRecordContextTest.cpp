// The stand-in data context as the row sources browse it: a browse that steps one
// statement along sees changes made under it, and ends its statement before the file
// is replaced.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/testing/TestAllocator.h"
#include "standins/host/StandinDataContext.h"

namespace qz::standin {
namespace {

using data::Field;

class StandinRecordContextTest : public test::ProcessStateFixture {
 protected:
  void SetUp() override {
    test::ProcessStateFixture::SetUp();
    ASSERT_TRUE(m_context.CreateFile(u"F", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    for (const int64_t id : {10, 20, 30, 40}) Add(id);
  }
  void Add(int64_t id) {
    ASSERT_TRUE(m_context.SetBuffer(u"F", {Field::Integer(id), Field::Text("N" + std::to_string(id))}));
    ASSERT_NE(m_context.Add(u"F"), 0);
  }
  int64_t Current() { return m_context.Buffer(u"F")[0].integer; }
  bool Out() {
    int32_t out = 0;
    return m_host->IsOut(&out, u"F") && out == 1;
  }
  CStandinDataContext m_context;
  IHostRecordContext* m_host = &m_context;
};

TEST_F(StandinRecordContextTest, ChangesUnderARunningBrowseAreSeen) {
  ASSERT_EQ(m_host->ReadFirst(u"F", u"ID", 128), 1);
  ASSERT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 20);
  // A record added behind the current one, and one ahead of it removed.
  const int64_t current = m_context.RecordNumber(u"F");
  Add(25);
  ASSERT_TRUE(m_context.Read(u"F", 3));
  ASSERT_TRUE(m_context.Delete(u"F"));  // 30
  ASSERT_TRUE(m_context.Read(u"F", current));
  ASSERT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 25);
  ASSERT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 40);
  // Running off the end is no failure; the file has no current record.
  EXPECT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_TRUE(Out());
  // Backwards from the last, then turning round.
  ASSERT_EQ(m_host->ReadLast(u"F", u"ID", 128), 1);
  ASSERT_EQ(m_host->ReadPrevious(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 25);
  ASSERT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 40);
}

TEST_F(StandinRecordContextTest, ReplacingAFileEndsItsBrowse) {
  ASSERT_EQ(m_host->ReadFirst(u"F", u"NAME", 128), 1);
  ASSERT_TRUE(m_context.CreateFile(u"F", {{"ID", Field::kInteger, true}}));
  EXPECT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_TRUE(Out());
}

TEST_F(StandinRecordContextTest, RemovedCurrentRecordFailsThePlainReadOnly) {
  ASSERT_EQ(m_host->ReadFirst(u"F", u"ID", 128), 1);
  ASSERT_TRUE(m_context.Delete(u"F"));
  int32_t code = 0;
  EXPECT_EQ(m_host->ReadNext(u"F", u"ID", 128), 0);
  EXPECT_EQ(m_host->LastError(&code, 2000), 70100);
  EXPECT_EQ(m_host->ReadNextVariant(u"F", u"ID", 128), 1);
  EXPECT_EQ(Current(), 20);
}

}  // namespace
}  // namespace qz::standin

namespace qz::standin {
namespace {

// Reads forward from a record reached without a first read (a restored position)
// go on as a scan: equal keys in record order, the filter kept, a change under it
// seen.
TEST_F(StandinRecordContextTest, ForwardReadsFromARestoredPosition) {
  Add(20);  // record 5: a second key 20, after record 2
  ASSERT_TRUE(m_context.Read(u"F", 1));
  int32_t position = -1;
  ASSERT_TRUE(m_host->SavePosition(&position, u"F", u"", 0));
  ASSERT_TRUE(m_host->RestorePosition(position, 4));
  std::vector<int64_t> records;
  while (m_host->ReadNext(u"F", u"ID", 128) && !Out()) records.push_back(m_context.RecordNumber(u"F"));
  EXPECT_EQ(records, (std::vector<int64_t>{2, 5, 3, 4}));

  data::Field low = Field::Integer(15);
  data::Field high = Field::Integer(30);
  ASSERT_TRUE(m_context.SetFilter(u"F", u"ID", &low, &high));
  ASSERT_TRUE(m_context.Read(u"F", 2));
  ASSERT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_EQ(m_context.RecordNumber(u"F"), 5);
  ASSERT_TRUE(m_context.Read(u"F", 3));
  ASSERT_TRUE(m_context.Delete(u"F"));  // 30, ahead of the scan
  ASSERT_TRUE(m_context.Read(u"F", 5));
  EXPECT_EQ(m_host->ReadNext(u"F", u"ID", 128), 1);
  EXPECT_TRUE(Out());  // 40 is outside the filter
}

// Per-mille places, counted skips and reads by record number.
TEST_F(StandinRecordContextTest, PerMilleSkipsAndRecordNumbers) {
  ASSERT_EQ(m_host->SeekPerMille(u"F", u"ID", 501, 1041), 1);
  EXPECT_EQ(Current(), 30);  // place 1 + 500 * 4 / 1000 = 3
  EXPECT_EQ(m_host->PerMilleOfCurrent(u"F", u"ID", 1041), 501);
  ASSERT_EQ(m_host->ReadFirst(u"F", u"ID", 128), 1);
  EXPECT_EQ(m_host->SkipCounted(u"F", u"ID", 2, 128), 2);
  EXPECT_EQ(Current(), 30);
  EXPECT_EQ(m_host->SkipCounted(u"F", u"ID", 5, 128), 1);  // only 40 is left: it stays there
  EXPECT_EQ(Current(), 40);
  EXPECT_EQ(m_host->SkipCounted(u"F", u"ID", -10, 128), 3);
  EXPECT_EQ(Current(), 10);
  ASSERT_EQ(m_host->ReadRecordNumber(u"F", 2, 0), 1);
  EXPECT_EQ(m_host->RecordState(u"F"), 1);
  EXPECT_EQ(m_host->CurrentRecordNumber(u"F"), 2);
  ASSERT_TRUE(m_context.Delete(u"F"));
  EXPECT_EQ(m_host->ReadRecordNumber(u"F", 2, 0), 0);
  EXPECT_EQ(m_host->ReadRecordNumber(u"F", 99, 0), 0);
}

}  // namespace
}  // namespace qz::standin
