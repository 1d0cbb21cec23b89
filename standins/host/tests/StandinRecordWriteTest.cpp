// The stand-in data context's writes as the record context offers them: the buffer
// added as a new record, written over the current record, the current record deleted,
// and what each answers when it cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/testing/TestAllocator.h"
#include "standins/host/StandinDataContext.h"

namespace qz::standin {
namespace {

using data::Field;

// Runs the three writes through the host interface and checks them from the other side, by
// browsing the file with the concrete context. Each test starts with an empty file F of two
// fields, ID and NAME. A write takes its values from the file's buffer, so SetBuffer comes before
// an add or a modification.
class StandinRecordWriteTest : public test::ProcessStateFixture {
 protected:
  void SetUp() override {
    test::ProcessStateFixture::SetUp();
    ASSERT_TRUE(m_context.CreateFile(u"F", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  }
  // Collects the IDs in key order by stepping the file's own browse, which moves its position: a
  // test that needs a certain current record afterwards must read it again.
  std::vector<int64_t> Ids() {
    std::vector<int64_t> ids;
    for (bool at = m_context.ReadFirst(u"F", u"ID"); at; at = m_context.ReadNext(u"F", u"ID")) {
      ids.push_back(m_context.Buffer(u"F")[0].integer);
    }
    return ids;
  }
  // The error number is LastError's return value; what it puts in `code` is dropped.
  int32_t LastCode() {
    int32_t code = 0;
    return m_host->LastError(&code, 2000);
  }
  CStandinDataContext m_context;
  IHostRecordContext* m_host = &m_context;
};

TEST_F(StandinRecordWriteTest, RecordsAreAddedModifiedAndDeleted) {
  ASSERT_TRUE(m_context.SetBuffer(u"F", {Field::Integer(1), Field::Text("un")}));
  ASSERT_EQ(m_host->AddRecord(u"F"), 1);
  ASSERT_TRUE(m_context.SetBuffer(u"F", {Field::Integer(2), Field::Text("deux")}));
  ASSERT_EQ(m_host->AddRecord(u"F"), 1);
  EXPECT_EQ(LastCode(), 0);
  EXPECT_EQ(Ids(), (std::vector<int64_t>{1, 2}));
  // The added record is current: a modification writes over it.
  ASSERT_TRUE(m_context.Read(u"F", 2));
  // Record 2 changes its key from 2 to 5, so the IDs become 1, 5 and not 1, 2, 5.
  ASSERT_TRUE(m_context.SetBuffer(u"F", {Field::Integer(5), Field::Text("cinq")}));
  ASSERT_EQ(m_host->ModifyRecord(u"F"), 1);
  EXPECT_EQ(Ids(), (std::vector<int64_t>{1, 5}));
  // Makes the record with the lowest key, 1, current, so the deletion leaves only 5.
  ASSERT_TRUE(m_context.ReadFirst(u"F", u"ID"));
  ASSERT_EQ(m_host->DeleteRecord(u"F"), 1);
  EXPECT_EQ(Ids(), std::vector<int64_t>{5});
}

TEST_F(StandinRecordWriteTest, WritesThatCannotBeMadeSayWhy) {
  struct Case {
    const char* what;
    int32_t (IHostRecordContext::*write)(const char16_t*);
    const char16_t* file;
    int32_t failNext;
    int32_t code;
  } cases[] = {
      {"unknown file", &IHostRecordContext::AddRecord, u"NONE", 0, 70034},
      {"modify without a current record", &IHostRecordContext::ModifyRecord, u"F", 0, 70101},
      {"delete without a current record", &IHostRecordContext::DeleteRecord, u"F", 0, 70101},
      {"a refused add", &IHostRecordContext::AddRecord, u"F", 70200, 70200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set just before the write it is to refuse; rows with 0 fail by themselves.
    if (c.failNext) m_context.FailNextWrite(c.failNext);
    EXPECT_EQ((m_host->*c.write)(c.file), 0);
    EXPECT_FALSE(m_host->ErrorObject().IsCleared());
    EXPECT_EQ(LastCode(), c.code);
    // The rows share one context: the file staying empty also leaves the next row no record to
    // modify or delete.
    EXPECT_TRUE(Ids().empty());
  }
}

}  // namespace
}  // namespace qz::standin
