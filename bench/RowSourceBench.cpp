// A list filled from a data file: the copy-mode load of 100,000 records from the
// stand-in host's database context into a list row source, against reading the same
// rows straight from SQLite with one prepared statement stepped along (column reads,
// texts as UTF-16, output reserved). Both write the rows into the same reserved
// output (numbers, and texts in one character arena).
//
// Each iteration times one load of each, in a random order; the release of the rows
// (the positions the list keeps) is not timed. Counters: ns per record of each and
// the ratio (ours / SQLite's).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/FileListStandIn.h"
#include "bench/PairTiming.h"
#include "controls/lists/ListRowSource.h"
#include "foundation/values/Value.h"
#include "standins/host/StandinDataContext.h"

namespace row_source_bench {

using qz::CValue;
using qz::standin::data::Field;

constexpr int kRecords = 100000;
constexpr const char16_t* kFile = qzbench::kCustomerFile;

std::string NameOf(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Customer %06d", i);
  return text;
}
std::string CityOf(int i) { return i % 3 ? "Lyon" : "Saint-Etienne"; }

// Where both roads put the rows.
struct Output {
  std::vector<int64_t> ids;
  std::vector<char16_t> text;
  std::vector<uint32_t> ends;
  void Reserve() {
    ids.reserve(kRecords + 1);
    text.reserve(static_cast<size_t>(kRecords) * 40);
    ends.reserve(static_cast<size_t>(kRecords) * 2 + 2);
  }
  void Clear() {
    ids.clear();
    text.clear();
    ends.clear();
  }
  void AddText(const char16_t* begin, size_t length) {
    text.insert(text.end(), begin, begin + length);
    ends.push_back(static_cast<uint32_t>(text.size()));
  }
};

// The list as a list control would be for the load: reads the record's items through
// accessors taken once, keeps each row's position.
class CBenchList final : public qzbench::CFileListStandIn {
 public:
  CBenchList(qz::IHostRecordContext* context, Output& output)
      : CFileListStandIn(context, {u"ID", u"NAME", u"CITY"},
                         {qz::kSourceCopiedFile, qz::kListOptionWholeFile, INT_MAX, kRecords * 2}),
        m_output(output) {}
  std::vector<int32_t>& Positions() { return m_positions; }

  int64_t AddRow(CValue* values, int32_t, int32_t position, qz::IHostContentElement*) override {
    int64_t id = 0;
    (void)values[0].GetInt64Widened(id);
    m_output.ids.push_back(id);
    for (int i = 1; i < 3; ++i) {
      const char16_t* text = nullptr;
      if (values[i].GetText(&text, nullptr) != qz::kValueDone || !text) text = u"";
      m_output.AddText(text, std::char_traits<char16_t>::length(text));
    }
    m_positions.push_back(position);
    return static_cast<int64_t>(m_output.ids.size()) - 1;
  }

 private:
  Output& m_output;
  std::vector<int32_t> m_positions;
};

// The same rows in a plain SQLite table, keyed by an index on the identifier.
struct Peer {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  Peer() {
    // One thread uses the connection, as the stand-in's own: no locking per call.
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER, name TEXT, city TEXT); CREATE INDEX t_id ON t(id);", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    for (int i = 1; i <= kRecords; ++i) {
      const std::string name = NameOf(i);
      const std::string city = CityOf(i);
      sqlite3_bind_int64(insert, 1, i);
      sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.c_str(), static_cast<int>(city.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "SELECT id, name, city FROM t ORDER BY id", -1, &select, nullptr);
  }
  ~Peer() {
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  void Load(Output& output) {
    while (sqlite3_step(select) == SQLITE_ROW) {
      output.ids.push_back(sqlite3_column_int64(select, 0));
      for (int column = 1; column < 3; ++column) {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(select, column));
        const auto bytes = static_cast<size_t>(sqlite3_column_bytes16(select, column));
        output.AddText(text ? text : u"", text ? bytes / 2 : 0);
      }
    }
    sqlite3_reset(select);
  }
};

struct Ours {
  qz::standin::CStandinDataContext context;
  Ours() {
    (void)context.CreateFile(
        kFile, {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}, {"CITY", Field::kText, false}});
    context.BeginBulk();
    for (int i = 1; i <= kRecords; ++i) {
      (void)context.SetBuffer(kFile, {Field::Integer(i), Field::Text(NameOf(i)), Field::Text(CityOf(i))});
      (void)context.Add(kFile);
    }
    context.EndBulk();
    context.SetRecording(false);
  }
  // One copy-mode load; answers the rows read.
  size_t Load(Output& output, CBenchList& list) {
    qz::CListRowSource source;
    qz::CXError error;
    (void)source.Open(&list, 0, 0, &context, &error);
    return output.ids.size();
  }
  void Release(CBenchList& list) {
    for (int32_t position : list.Positions()) context.FreePosition(position);
    list.Positions().clear();
  }
};

void BM_PairRowSourceCopyLoad(benchmark::State& state) {
  qzbench::FixAllocator();
  static Ours ours;
  static Peer peer;
  Output ourOutput;
  Output peerOutput;
  ourOutput.Reserve();
  peerOutput.Reserve();
  CBenchList list(&ours.context, ourOutput);
  list.Positions().reserve(kRecords + 1);

  // One load of each outside the timing: both must read the same rows.
  const size_t rows = ours.Load(ourOutput, list);
  ours.Release(list);
  peer.Load(peerOutput);
  if (rows != kRecords || ourOutput.ids != peerOutput.ids || ourOutput.text != peerOutput.text) {
    state.SkipWithError("the two roads read different rows");
    return;
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration ourTime{};
  Clock::duration peerTime{};
  std::mt19937 random(std::random_device{}());
  for (auto _ : state) {
    ourOutput.Clear();
    peerOutput.Clear();
    const bool peerFirst = random() & 1;
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = Clock::now();
      if ((turn == 0) == peerFirst) {
        peer.Load(peerOutput);
        peerTime += Clock::now() - start;
      } else {
        (void)ours.Load(ourOutput, list);
        ourTime += Clock::now() - start;
      }
    }
    ours.Release(list);
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double ourNs = std::chrono::duration<double, std::nano>(ourTime).count() / iterations / kRecords;
  const double peerNs = std::chrono::duration<double, std::nano>(peerTime).count() / iterations / kRecords;
  state.counters["ours_ns_per_record"] = ourNs;
  state.counters["sqlite_ns_per_record"] = peerNs;
  state.counters["ratio"] = ourNs / peerNs;
}
BENCHMARK(BM_PairRowSourceCopyLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace row_source_bench
