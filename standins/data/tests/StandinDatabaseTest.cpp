// The stand-ins' database: navigation answered by queries, names and values that
// never reach SQL as code, files that survive a reopen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/testing/TempDirectory.h"
#include "standins/data/StandinDatabase.h"

namespace qz::standin::data {
namespace {

using Records = std::vector<int64_t>;

class StandinDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db.Open(":memory:")) << m_db.LastError();
    m_file = m_db.CreateFile("PEOPLE", {{"NAME", Field::kText, true}, {"AGE", Field::kInteger, true},
                                        {"PHOTO", Field::kBytes, false}});
    ASSERT_GE(m_file, 0) << m_db.LastError();
    // Records 1..6: equal keys keep record-number order, letters compare folded.
    for (auto [name, age] : std::vector<std::pair<const char*, int>>{
             {"bob", 40}, {"Alice", 30}, {"_under", 10}, {"BOB", 20}, {"carol", 50}, {"alice", 60}}) {
      ASSERT_NE(m_db.Add(m_file, {Field::Text(name), Field::Integer(age), Field::Bytes("")}), 0);
    }
  }

  // The whole browse, following Step from First.
  Records Walk(const Browse& browse) {
    Records seen;
    for (int64_t r = m_db.First(m_file, browse); r != 0; r = m_db.Step(m_file, browse, r, true)) seen.push_back(r);
    return seen;
  }

  CDatabase m_db;
  int m_file = -1;
};

TEST_F(StandinDatabaseTest, BrowsesInKeyOrderBothWaysWithFiltersAndPlaces) {
  Browse byName;
  byName.column = 0;
  // Folded to upper case: "ALICE" < "BOB" < "CAROL" < "_UNDER" ('_' sorts after letters).
  EXPECT_EQ(Walk(byName), (Records{2, 6, 1, 4, 5, 3}));
  Browse byNameDown = byName;
  byNameDown.descending = true;
  EXPECT_EQ(Walk(byNameDown), (Records{3, 5, 4, 1, 6, 2}));
  // Backward steps of an ascending browse retrace it.
  EXPECT_EQ(m_db.Step(m_file, byName, 4, false), 1);
  EXPECT_EQ(m_db.Step(m_file, byName, 2, false), 0);
  EXPECT_EQ(m_db.Step(m_file, byName, 2, true, 3), 5);  // skips three
  EXPECT_EQ(m_db.First(m_file, byName, 5), 3);
  EXPECT_EQ(m_db.First(m_file, byName, 6), 0);
  EXPECT_EQ(m_db.PlaceOf(m_file, byName, 4), 4);
  EXPECT_EQ(m_db.PlaceOf(m_file, byNameDown, 4), 3);

  Browse byRecord;
  EXPECT_EQ(Walk(byRecord), (Records{1, 2, 3, 4, 5, 6}));

  // Filter on the age, browse by name; deleted and crossed records are skipped.
  Browse filtered = byName;
  filtered.filterColumn = 1;
  filtered.hasLow = true;
  filtered.low = Field::Integer(20);
  filtered.hasHigh = true;
  filtered.high = Field::Integer(50);
  EXPECT_EQ(Walk(filtered), (Records{2, 1, 4, 5}));
  EXPECT_EQ(m_db.Count(m_file, filtered), 4);
  ASSERT_TRUE(m_db.SetDeleted(m_file, 1, true));
  ASSERT_TRUE(m_db.SetCrossed(m_file, 5, true));
  EXPECT_EQ(Walk(filtered), (Records{2, 4}));
  EXPECT_FALSE(m_db.Passes(m_file, filtered, 1));
  EXPECT_EQ(m_db.PlaceOf(m_file, filtered, 1), 0);
  // A record outside the browse still places the step by its key.
  EXPECT_EQ(m_db.Step(m_file, filtered, 1, true), 4);

  // Lower bounds: the first key not below the value, folded.
  EXPECT_EQ(m_db.LowerBound(m_file, byName, Field::Text("ALICE")), 2);
  EXPECT_EQ(m_db.LowerBound(m_file, byName, Field::Text("b")), 4);  // record 1 is deleted
  EXPECT_EQ(m_db.LowerBound(m_file, byName, Field::Text("zzz")), 3);
  EXPECT_EQ(m_db.LowerBound(m_file, byNameDown, Field::Text("B")), 6);
  std::vector<Field> values;
  EXPECT_FALSE(m_db.Read(m_file, 1, values));  // deleted
  EXPECT_TRUE(m_db.Read(m_file, 5, values));   // crossed records read by number
  EXPECT_EQ(values[0].bytes, "carol");
}

TEST_F(StandinDatabaseTest, CompactNumbersTheRemainingRecordsAgain) {
  ASSERT_TRUE(m_db.SetDeleted(m_file, 2, true));
  ASSERT_TRUE(m_db.SetDeleted(m_file, 5, true));
  EXPECT_EQ(m_db.CountDeleted(m_file), 2);
  ASSERT_TRUE(m_db.Compact(m_file));
  EXPECT_EQ(m_db.LastRecord(m_file), 4);
  EXPECT_EQ(m_db.CountDeleted(m_file), 0);
  std::vector<Field> values;
  ASSERT_TRUE(m_db.Read(m_file, 4, values));
  EXPECT_EQ(values[0].bytes, "alice");
  EXPECT_EQ(m_db.Add(m_file, {Field::Text("dave"), Field::Integer(1), Field::Bytes("x")}), 5);
  ASSERT_TRUE(m_db.Clear(m_file));
  EXPECT_EQ(m_db.LastRecord(m_file), 0);
  EXPECT_EQ(m_db.First(m_file, Browse{}), 0);
  EXPECT_EQ(m_db.Add(m_file, {Field::Text("eve"), Field::Integer(2), Field::Bytes("")}), 1);
}

TEST_F(StandinDatabaseTest, PutReplacesOrAppendsAndUpdateKeepsTheFlags) {
  EXPECT_FALSE(m_db.Put(m_file, 8, {Field::Text("x"), Field::Integer(0), Field::Bytes("")}));  // a gap
  EXPECT_TRUE(m_db.Put(m_file, 7, {Field::Text("x"), Field::Integer(0), Field::Bytes("")}));
  ASSERT_TRUE(m_db.SetCrossed(m_file, 7, true));
  EXPECT_TRUE(m_db.Update(m_file, 7, {Field::Text("y"), Field::Integer(1), Field::Bytes("")}));
  Browse all;
  EXPECT_FALSE(m_db.Passes(m_file, all, 7));
  EXPECT_TRUE(m_db.Put(m_file, 7, {Field::Text("z"), Field::Integer(2), Field::Bytes("")}));
  EXPECT_TRUE(m_db.Passes(m_file, all, 7));
  EXPECT_FALSE(m_db.Update(m_file, 9, {Field::Text("z"), Field::Integer(2), Field::Bytes("")}));
  EXPECT_FALSE(m_db.Put(m_file, 1, {Field::Text("too few")}));
}

// Quotes, semicolons and comment marks in names and values are data, never SQL.
TEST(StandinDatabaseNames, HostileNamesAndValuesNeitherBreakNorInject) {
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("hostile.db");
  const std::vector<std::string> hostile = {
      "x\"; DROP TABLE qz_files; --", "a'b", "c;d", "f0", "rowid", "qz_deleted", "\") OR 1=1 --", "]["};
  {
    CDatabase db;
    ASSERT_TRUE(db.Open(path));
    std::vector<Column> columns;
    for (const std::string& name : hostile) columns.push_back({name, Field::kText, true});
    for (const std::string& name : hostile) ASSERT_GE(db.CreateFile(name, columns), 0) << name << db.LastError();
    const int file = db.FindFile(hostile[0]);
    ASSERT_GE(file, 0);
    for (const std::string& value : hostile) {
      std::vector<Field> record(hostile.size(), Field::Text(value));
      ASSERT_NE(db.Add(file, record), 0) << db.LastError();
    }
    Browse browse;
    browse.column = db.FindColumn(file, "A'B");
    ASSERT_EQ(browse.column, 1);
    for (size_t i = 0; i < hostile.size(); ++i) {
      const int64_t found = db.LowerBound(file, browse, Field::Text(hostile[i]));
      Field key;
      ASSERT_TRUE(db.ReadColumn(file, found, 1, key));
      EXPECT_EQ(key.bytes, hostile[i]);
    }
    browse.filterColumn = 2;
    browse.hasLow = browse.hasHigh = true;
    browse.low = browse.high = Field::Text("x' OR '1'='1");
    EXPECT_EQ(db.Count(file, browse), 0);
    // Duplicate column names (ignoring case) and empty names are refused.
    EXPECT_LT(db.CreateFile("dup", {{"k", Field::kText, false}, {"K", Field::kInteger, false}}), 0);
    EXPECT_LT(db.CreateFile("", {{"k", Field::kText, false}}), 0);
  }
  CDatabase again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.FileNames().size(), hostile.size());
  const int file = again.FindFile(hostile[0]);
  ASSERT_GE(file, 0);
  EXPECT_EQ(again.LastRecord(file), static_cast<int64_t>(hostile.size()));
  EXPECT_EQ(again.Columns(file)[0].name, hostile[0]);
  Browse byQuote;
  byQuote.column = 1;
  EXPECT_EQ(again.Count(file, byQuote), static_cast<int64_t>(hostile.size()));
}

// A record whose key is null is a record like any other: null keys come first (the
// lowest value), then the others in key order, equal keys in record-number order;
// every record is visited forward and backward, and steps, places and seeks agree.
TEST(StandinDatabaseNullKeys, NullKeysComeFirstAndEveryRecordIsVisitedBothWays) {
  CDatabase db;
  ASSERT_TRUE(db.Open(":memory:"));
  const int file = db.CreateFile("K", {{"NAME", Field::kText, true}, {"N", Field::kInteger, true}});
  ASSERT_GE(file, 0) << db.LastError();
  constexpr int64_t kRecords = 379;
  std::vector<Field> names(kRecords + 1);
  db.Begin();
  for (int64_t r = 1; r <= kRecords; ++r) {
    const Field name = r % 7 == 3 ? Field{} : Field::Text(std::string(1, static_cast<char>('a' + (r * 13) % 26)));
    const Field number = r % 5 == 1 ? Field{} : Field::Integer((r * 37) % 11 - 5);
    names[static_cast<size_t>(r)] = name;
    ASSERT_EQ(db.Add(file, {name, number}), r);
  }
  db.Commit();

  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    Browse up;
    up.column = column;
    Browse down = up;
    down.descending = true;
    // The order the host's engine gives: nulls first, then by key, then by number.
    Records expected;
    for (int64_t r = 1; r <= kRecords; ++r) expected.push_back(r);
    auto keyOf = [&](int64_t r) {
      Field key;
      EXPECT_TRUE(db.ReadColumn(file, r, column, key));
      return key;
    };
    std::stable_sort(expected.begin(), expected.end(), [&](int64_t a, int64_t b) {
      const Field x = keyOf(a), y = keyOf(b);
      if ((x.kind == Field::kNull) != (y.kind == Field::kNull)) return x.kind == Field::kNull;
      if (x.kind == Field::kNull) return false;
      return column == 0 ? CDatabase::CompareText(x.bytes, y.bytes) < 0 : x.integer < y.integer;
    });
    Records forward, backward;
    for (int64_t r = db.First(file, up); r != 0; r = db.Step(file, up, r, true)) forward.push_back(r);
    for (int64_t r = db.First(file, down); r != 0; r = db.Step(file, down, r, true)) backward.push_back(r);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, Records(expected.rbegin(), expected.rend()));
    // Backward steps retrace; steps that skip cross from the null keys to the others
    // and back; places count the nulls.
    Records retraced;
    for (int64_t r = db.First(file, down); r != 0; r = db.Step(file, up, r, false)) retraced.push_back(r);
    EXPECT_EQ(retraced, backward);
    for (size_t i = 0; i < expected.size(); ++i) {
      for (int64_t skip : {1, 4, 60}) {
        const size_t ahead = i + static_cast<size_t>(skip) + 1;
        EXPECT_EQ(db.Step(file, up, expected[i], true, skip), ahead < expected.size() ? expected[ahead] : 0);
        EXPECT_EQ(db.Step(file, down, expected[i], false, skip), ahead < expected.size() ? expected[ahead] : 0);
        EXPECT_EQ(db.Step(file, up, expected[i], false, skip),
                  i >= static_cast<size_t>(skip) + 1 ? expected[i - static_cast<size_t>(skip) - 1] : 0);
      }
      EXPECT_EQ(db.PlaceOf(file, up, expected[i]), static_cast<int64_t>(i) + 1);
      EXPECT_EQ(db.PlaceOf(file, down, expected[i]), kRecords - static_cast<int64_t>(i));
      EXPECT_EQ(db.First(file, up, static_cast<int64_t>(i)), expected[i]);
    }
    EXPECT_EQ(db.Count(file, up), kRecords);
    EXPECT_EQ(db.Collect(file, up), expected);
    // Seeking null finds the first null key; below every key, a descending seek ends
    // on the nulls.
    const Field lowest = column == 0 ? Field::Text("") : Field::Integer(-100);
    EXPECT_EQ(db.LowerBound(file, up, Field{}), expected.front());
    const auto firstNonNull =
        std::find_if(expected.begin(), expected.end(), [&](int64_t r) { return keyOf(r).kind != Field::kNull; });
    EXPECT_EQ(db.LowerBound(file, up, lowest), *firstNonNull);
    EXPECT_EQ(db.LowerBound(file, down, Field{}), *(firstNonNull - 1));
    EXPECT_EQ(db.LowerBound(file, down, lowest), *(firstNonNull - 1));
  }

  // Bounds filters place null below every bound: a filter with only a high bound keeps
  // the null keys, one with a low bound drops them, a null low bound is no bound.
  Browse filtered;
  filtered.column = 0;
  filtered.filterColumn = 0;
  filtered.hasHigh = true;
  filtered.high = Field::Text("b");
  const int64_t nulls = kRecords / 7 + (kRecords % 7 >= 3 ? 1 : 0);
  int64_t aOrB = 0;
  for (int64_t r = 1; r <= kRecords; ++r) {
    const Field& name = names[static_cast<size_t>(r)];
    if (name.kind != Field::kNull && name.bytes <= "b") ++aOrB;
  }
  EXPECT_EQ(db.Count(file, filtered), nulls + aOrB);
  filtered.hasLow = true;
  filtered.low = Field{};
  EXPECT_EQ(db.Count(file, filtered), nulls + aOrB);
  filtered.low = Field::Text("a");
  EXPECT_EQ(db.Count(file, filtered), aOrB);
}

// A name is kept whole: a file or column name holding a NUL byte is refused when it is
// declared (a reopened catalogue would otherwise give a shorter name).
TEST(StandinDatabaseNames, NamesWithANulAreRefused) {
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("nul.db");
  const std::string withNul("ab\0cd", 5);
  {
    CDatabase db;
    ASSERT_TRUE(db.Open(path));
    EXPECT_LT(db.CreateFile(withNul, {{"k", Field::kText, true}}), 0);
    EXPECT_FALSE(db.LastError().empty());
    EXPECT_LT(db.CreateFile("f", {{"k", Field::kText, true}, {withNul, Field::kInteger, false}}), 0);
    ASSERT_GE(db.CreateFile("g", {{"k", Field::kText, true}}), 0);
  }
  CDatabase again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.FileNames(), std::vector<std::string>{"g"});
}

}  // namespace
}  // namespace qz::standin::data
