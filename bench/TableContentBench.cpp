// A table's whole content saved into the control's value and restored from it, for
// 100,000 rows of 5 text cells, against RapidJSON writing the same texts (UTF-8, as it
// takes them at its best) into a reserved string buffer, and parsing that text back
// into a document (its SSE2 scanning on, bench/CMakeLists.txt). Each iteration runs both contenders in a random order (PairTiming.h);
// "speed_rapidjson" above 1 means the table is faster. Goals: save >= 1.0, restore
// >= 0.8.
//   qzbench --benchmark_filter=TableContent --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace table_content_bench {
namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 5;

struct Content {
  qz::CTableControl* table = nullptr;
  std::vector<std::string> utf8;  // row-major
  std::string json;
  Content() {
    static const char16_t* const kSamples[] = {u"Dupont & Fils", u"12 rue de la Paix", u"75002", u"\u00c9t\u00e9 2024",
                                               u"Remise \"fid\u00e9lit\u00e9\""};
    table = new qz::CTableControl(nullptr);
    for (int c = 0; c < kColumns; ++c) table->AddColumn(u"C", qz::kTypeEdit, -1, false);
    std::vector<qz::CValue> values(kColumns);
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kColumns; ++c) {
        std::u16string cell = kSamples[(row + c) % kColumns];
        for (char digit : std::to_string(row)) cell += static_cast<char16_t>(digit);
        qz::RequireRefOk(values[size_t(c)].SetText(cell.c_str()));
        utf8.push_back(qz::Utf8FromWideText(cell));
      }
      table->AddRowFromValues(values, 0);
    }
    rapidjson::StringBuffer buffer;
    WriteJson(buffer);
    json.assign(buffer.GetString(), buffer.GetSize());
  }
  ~Content() { table->Release(); }
  // The text's size; the text stays in `buffer`.
  size_t WriteJson(rapidjson::StringBuffer& buffer) const {
    buffer.Clear();
    buffer.Reserve(utf8.size() * 24 + 16);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (int row = 0; row < kRows; ++row) {
      writer.StartArray();
      for (int c = 0; c < kColumns; ++c) {
        const std::string& cell = utf8[size_t(row) * kColumns + size_t(c)];
        writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
      }
      writer.EndArray();
    }
    writer.EndArray();
    return buffer.GetSize();
  }
};

Content& Shared() {
  static Content content;
  return content;
}

void TableContentSavePair(benchmark::State& state) {
  Content& content = Shared();
  size_t written = 0;
  rapidjson::StringBuffer buffer;
  std::vector<qzbench::Contender> contenders = {
      {"table", [&] { benchmark::DoNotOptimize(content.table->SaveContent()); }},
      {"rapidjson", [&] { written += content.WriteJson(buffer); }},
  };
  qzbench::RunInRandomOrder(state, contenders, double(kRows) * kColumns);
  benchmark::DoNotOptimize(written);
}
BENCHMARK(TableContentSavePair)->Unit(benchmark::kMillisecond)->UseRealTime();

void TableContentRestorePair(benchmark::State& state) {
  Content& content = Shared();
  content.table->SaveContent();
  std::vector<qzbench::Contender> contenders = {
      {"table",
       [&] {
         if (!content.table->RestoreContent() || content.table->GetRowCount() != kRows) state.SkipWithError("restore");
       }},
      {"rapidjson",
       [&] {
         rapidjson::Document document;
         document.Parse(content.json.data(), content.json.size());
         if (document.HasParseError() || document.Size() != kRows) state.SkipWithError("parse");
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, double(kRows) * kColumns);
}
BENCHMARK(TableContentRestorePair)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace table_content_bench
