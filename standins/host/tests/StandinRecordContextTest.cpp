// The stand-in data context as the row sources browse it: a browse that steps one
// statement along sees changes made under it, and ends its statement before the file
// is replaced.
#include <gtest/gtest.h>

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
