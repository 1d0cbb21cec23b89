// The stand-in host's database context: a large file browsed and sought through
// indexed queries, and the operations data binding calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/values/Value.h"
#include "standins/host/StandinDataContext.h"

namespace qz::standin {
namespace {

using data::Column;
using data::Field;

constexpr const char16_t* kFile = u"CUSTOMER";

std::string NameOf(int64_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "N%06lld", static_cast<long long>(id));
  return text;
}

class StandinDataContextTest : public test::ProcessStateFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_context.CreateFile(kFile, {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true},
                                             {"CITY", Field::kText, false}}));
  }
  void AddCustomer(int64_t id, const std::string& name, const std::string& city = "Lyon") {
    ASSERT_TRUE(m_context.SetBuffer(kFile, {Field::Integer(id), Field::Text(name), Field::Text(city)}));
    ASSERT_NE(m_context.Add(kFile), 0) << m_context.Database().LastError();
  }
  int64_t CurrentId() {
    const std::vector<Field> buffer = m_context.Buffer(kFile);
    return buffer.empty() ? -1 : buffer[0].integer;
  }
  std::u16string ReadText(IHostDataItem* item) {
    CValue value;
    if (!item || !item->Read(value, 1, 0)) return u"<failed>";
    return value.GetTextPtr();
  }

  CStandinDataContext m_context;
  IHostDataContext* m_host = &m_context;
};

// 100,000 records created, browsed in key order both ways and sought. The seconds
// each step took are printed and kept as test properties. Under the sanitizers a tenth
// of them: the size measures speed there, not behaviour.
TEST_F(StandinDataContextTest, HundredThousandRecordsBrowseBothWaysAndSeek) {
#ifdef QZ_SANITIZER_TEST_SIZES
  constexpr int64_t kCount = 10000;
#else
  constexpr int64_t kCount = 100000;
#endif
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  };

  auto start = Clock::now();
  m_context.BeginBulk();
  for (int64_t i = 0; i < kCount; ++i) {
    const int64_t id = (i * 7919) % kCount + 1;  // every id once, not in order
    AddCustomer(id, NameOf(id));
  }
  m_context.EndBulk();
  const double created = seconds(start);
  ASSERT_EQ(m_context.RecordCount(kFile), kCount);

  start = Clock::now();
  int64_t seen = 0;
  int64_t previous = 0;
  for (bool ok = m_context.ReadFirst(kFile, u"ID"); ok; ok = m_context.ReadNext(kFile, u"ID")) {
    ASSERT_EQ(CurrentId(), previous + 1);
    previous = CurrentId();
    ++seen;
  }
  EXPECT_EQ(seen, kCount);
  EXPECT_EQ(m_context.RecordNumber(kFile), 0);  // ran off the end
  const double ascending = seconds(start);

  start = Clock::now();
  seen = 0;
  previous = kCount + 1;
  for (bool ok = m_context.ReadLast(kFile, u"NAME"); ok; ok = m_context.ReadPrevious(kFile, u"NAME")) {
    ASSERT_EQ(CurrentId(), previous - 1);
    previous = CurrentId();
    ++seen;
  }
  EXPECT_EQ(seen, kCount);
  const double descending = seconds(start);

  start = Clock::now();
  IHostDataItem* name = m_host->GetItem(kFile, u"NAME");
  ASSERT_NE(name, nullptr);
  for (int64_t id = 1; id <= kCount; id += 97) {
    CValue key;
    key.SetInt64(id);
    ASSERT_TRUE(m_host->Seek(kFile, u"ID", key, 0x201000)) << id;
    const std::string expected = NameOf(id);
    EXPECT_EQ(ReadText(name), std::u16string(expected.begin(), expected.end()));
  }
  CValue text;
  std::string middle = NameOf(kCount / 2);
  middle[0] = 'n';  // keys compare ignoring case
  RequireRefOk(text.SetText(std::u16string(middle.begin(), middle.end()).c_str()));
  ASSERT_TRUE(m_host->Seek(kFile, u"NAME", text, 0x201000));
  EXPECT_EQ(CurrentId(), kCount / 2);
  EXPECT_EQ(m_context.PlaceOfCurrent(kFile), kCount / 2);
  ASSERT_TRUE(m_context.ReadAt(kFile, u"ID", kCount * 7 / 9));
  EXPECT_EQ(CurrentId(), kCount * 7 / 9);
  const double sought = seconds(start);

  std::printf("%lld records: created in %.2f s, browsed ascending in %.2f s, descending in %.2f s, "
              "%lld seeks and places in %.2f s\n",
              static_cast<long long>(kCount), created, ascending, descending,
              static_cast<long long>((kCount - 1) / 97 + 2), sought);
  RecordProperty("created_seconds", std::to_string(created));
  RecordProperty("ascending_seconds", std::to_string(ascending));
  RecordProperty("descending_seconds", std::to_string(descending));
  RecordProperty("seek_seconds", std::to_string(sought));
}

TEST_F(StandinDataContextTest, BindingReadsWritesAndRestoresPositions) {
  AddCustomer(1, "Ann", "Paris");
  AddCustomer(2, "Bob", "Nice");
  AddCustomer(3, "Cy", "Pau");
  m_host->Enter(nullptr, 0);

  IHostDataItem* city = m_host->GetItem(kFile, u"CITY");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->GetValueType(), kTypeWideOwned);
  EXPECT_EQ(city->GetDescription()->GetItemType(), 29);
  EXPECT_TRUE(city->GetDescription()->IsValid());
  EXPECT_EQ(m_host->GetItem(kFile, u"ID")->GetValueType(), kTypeInt64);

  CValue key;
  key.SetInt64(2);
  ASSERT_TRUE(m_host->Seek(kFile, u"ID", key, 0x201000));
  EXPECT_EQ(ReadText(city), u"Nice");
  CValue value;
  EXPECT_FALSE(city->Read(value, 2, 0));  // one occurrence only

  // Write goes to the buffer; Modify stores it over the current record.
  RequireRefOk(value.SetText(u"Nantes"));
  ASSERT_TRUE(city->Write(value, 1, 0));
  ASSERT_TRUE(m_context.Modify(kFile));
  // The position of record 2 survives a move and comes back with mode 4 (then freed).
  int32_t position = -1;
  ASSERT_TRUE(m_host->SavePosition(&position, kFile, nullptr, 1));
  ASSERT_TRUE(m_context.ReadFirst(kFile, u"NAME"));
  EXPECT_EQ(ReadText(city), u"Paris");
  ASSERT_TRUE(m_host->RestorePosition(position, 4));
  EXPECT_EQ(m_context.RecordNumber(kFile), 2);
  EXPECT_EQ(ReadText(city), u"Nantes");
  EXPECT_FALSE(m_host->RestorePosition(position, 4));
  int32_t other = -1;
  ASSERT_TRUE(m_host->SavePosition(&other, kFile, u"NAME", 1));
  m_host->FreePosition(other);
  EXPECT_FALSE(m_host->RestorePosition(other, 4));

  // Option 92 makes the value null.
  CValue on;
  on.SetInt64(1);
  city->SetOption(1, 92, on, 0);
  ASSERT_TRUE(city->Read(value, 1, 0));
  EXPECT_TRUE(value.IsNull());

  // Nothing found: no current record, reads fail, the error reaches the error object.
  key.SetInt64(99);
  EXPECT_FALSE(m_host->Seek(kFile, u"ID", key, 0x201000));
  EXPECT_FALSE(city->Read(value, 1, 0));
  EXPECT_NE(std::u16string(m_host->GetErrorText()), u"");
  CXError error;
  m_host->ReportLastError(&error, 2000);
  EXPECT_FALSE(error.IsCleared());
  EXPECT_EQ(std::u16string(m_host->GetErrorText()), u"");
  EXPECT_EQ(m_host->GetItem(u"NOFILE", u"ID"), nullptr);
  EXPECT_EQ(m_host->GetItem(kFile, u"NOITEM"), nullptr);

  // Queries: none by default; a set one is handed out as a new text.
  char16_t* query = nullptr;
  EXPECT_FALSE(m_host->GetSourceQuery(kFile, &query));
  m_context.SetSourceQuery(kFile, u"SELECT-LIKE");
  ASSERT_TRUE(m_host->GetSourceQuery(kFile, &query));
  EXPECT_EQ(std::u16string(query), u"SELECT-LIKE");
  m_host->FreeText(query);
  m_host->Leave();

  // A kept item goes stale when its file is made again.
  city->AddRef();
  EXPECT_TRUE(city->IsCurrent());
  ASSERT_TRUE(m_context.CreateFile(kFile, {{"ID", Field::kInteger, true}}));
  EXPECT_FALSE(city->IsCurrent());
  EXPECT_FALSE(city->Read(value, 1, 0));
  city->Release();
  EXPECT_EQ(m_context.Calls().front(), "Enter()");
}

TEST_F(StandinDataContextTest, FiltersPlacesAndBothEnds) {
  for (int64_t id = 1; id <= 10; ++id) AddCustomer(id, NameOf(11 - id));
  const Field low = Field::Integer(3);
  const Field high = Field::Integer(6);
  ASSERT_TRUE(m_context.SetFilter(kFile, u"ID", &low, &high));
  EXPECT_EQ(m_context.RecordCount(kFile), 4);
  std::vector<int64_t> ids;
  for (bool ok = m_context.ReadFirst(kFile, u"NAME"); ok; ok = m_context.ReadNext(kFile, u"NAME")) {
    ids.push_back(CurrentId());
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{6, 5, 4, 3}));
  // After running off the end, Previous comes back to the last record.
  ASSERT_TRUE(m_context.ReadPrevious(kFile, u"NAME"));
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(m_context.PlaceOfCurrent(kFile), 4);
  m_context.ClearFilter(kFile);
  EXPECT_EQ(m_context.PlaceOfCurrent(kFile), 8);
  ASSERT_TRUE(m_context.Read(kFile, 10));
  ASSERT_TRUE(m_context.Delete(kFile));
  EXPECT_FALSE(m_context.Read(kFile, 10));
  EXPECT_EQ(m_context.RecordCount(kFile), 9);
  ASSERT_TRUE(m_context.ReadFirst(kFile, u"NAME"));
  EXPECT_EQ(CurrentId(), 9);
}

// Records whose key is null are browsed like the others, first in key order: both
// ways the browse visits every record, and their places count.
TEST_F(StandinDataContextTest, NullKeysAreBrowsedFirstBothWays) {
  for (int64_t id = 1; id <= 9; ++id) {
    const Field name = id % 3 == 0 ? Field{} : Field::Text(NameOf(10 - id));
    ASSERT_TRUE(m_context.SetBuffer(kFile, {Field::Integer(id), name, Field::Text("Lyon")}));
    ASSERT_NE(m_context.Add(kFile), 0);
  }
  const std::vector<int64_t> expected = {3, 6, 9, 8, 7, 5, 4, 2, 1};
  std::vector<int64_t> forward, backward;
  for (bool ok = m_context.ReadFirst(kFile, u"NAME"); ok; ok = m_context.ReadNext(kFile, u"NAME")) {
    forward.push_back(CurrentId());
  }
  for (bool ok = m_context.ReadLast(kFile, u"NAME"); ok; ok = m_context.ReadPrevious(kFile, u"NAME")) {
    backward.push_back(CurrentId());
  }
  EXPECT_EQ(forward, expected);
  EXPECT_EQ(backward, std::vector<int64_t>(expected.rbegin(), expected.rend()));
  ASSERT_TRUE(m_context.ReadAt(kFile, u"NAME", 4));
  EXPECT_EQ(CurrentId(), 8);
  ASSERT_TRUE(m_context.ReadPrevious(kFile, u"NAME"));
  EXPECT_EQ(CurrentId(), 9);
  EXPECT_EQ(m_context.PlaceOfCurrent(kFile), 3);
}

// File names, item names and key values with quotes and semicolons are data.
TEST_F(StandinDataContextTest, HostileNamesAndKeysNeitherBreakNorInject) {
  const char16_t* file = u"T\"; DROP TABLE qz_files; --";
  const char16_t* item = u"K'); DELETE FROM f1; --";
  ASSERT_TRUE(m_context.CreateFile(file, {{"K'); DELETE FROM f1; --", Field::kText, true}}));
  for (const char* key : {"a'b", "c\";d", "'; DROP TABLE f1; --", "plain"}) {
    ASSERT_TRUE(m_context.SetBuffer(file, {Field::Text(key)}));
    ASSERT_NE(m_context.Add(file), 0);
  }
  AddCustomer(1, "Ann");
  CValue key;
  RequireRefOk(key.SetText(u"'; DROP TABLE f1; --"));
  ASSERT_TRUE(m_host->Seek(file, item, key, 0x201000));
  EXPECT_EQ(ReadText(m_host->GetItem(file, item)), u"'; DROP TABLE f1; --");
  RequireRefOk(key.SetText(u"x' OR '1'='1"));
  EXPECT_FALSE(m_host->Seek(file, item, key, 0x201000));
  EXPECT_EQ(m_host->GetItem(file, u"K"), nullptr);
  // The other file is untouched.
  EXPECT_EQ(m_context.RecordCount(kFile), 1);
  EXPECT_EQ(m_context.RecordCount(file), 4);
}

}  // namespace
}  // namespace qz::standin
