// The writers of browser answers against established peers, in one run:
// - the JSON state of 10,000 rows of 10 text cells: CJsObjectWriter (UTF-16
//   cells, as the module holds them) against RapidJSON's Writer, fed UTF-8 cells
//   and fed the same UTF-16 cells (transcoding to UTF-8 on the way);
// - an XML answer of about 1 MB: CXmlWriter against pugixml, both saving a tree
//   built beforehand and building the tree then saving it.
// Bytes per second count the bytes of the text produced.
//
// The JSON writer is also measured in pairs: each iteration writes the whole
// state with ours and with RapidJSON, in a random order, timed apart; the
// counters give both times per state and the ratio (RapidJSON's time / ours:
// above 1 ours is faster). Run with repetitions and random interleaving:
//   qzbench --benchmark_filter=JsonPair --benchmark_repetitions=10
//           --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/writers/JsObjectWriter.h"
#include "foundation/text/TextConversion.h"
#include "foundation/writers/XmlWriter.h"

namespace writer_bench {

// Renders one shared table of cells as JSON and as XML with several writers and times them. Every
// cell is held both as UTF-16 and as UTF-8, so each writer can be fed the form under test without
// converting it first. The single benchmarks start from a fresh output buffer in each iteration,
// so its growth and release are timed along with the formatting. The JsonState functions each
// write a whole state and return its size, and JsonPair times two of them against each other. Byte
// rates multiply the last output size by the iteration count, which holds because every iteration
// writes the same text.
constexpr int kRows = 10000;
constexpr int kColumns = 10;

// Cell texts of a customer table: mostly plain text, some accents, some
// characters that need escaping in JSON or XML.
struct Cells {
  // The two vectors run in parallel: the cell of a row and column is at row * kColumns + column in
  // both, so row 3, column 9 is entry 39.
  std::vector<std::u16string> wide;
  std::vector<std::string> utf8;
  Cells() {
    static const char16_t* const kSamples[] = {
        u"Dupont & Fils",       u"12 rue de la Paix",      u"75002",       u"Paris",
        u"01 42 60 00 00",      u"contact@dupont.example", u"\u00c9t\u00e9 2024", u"<b>VIP</b>",
        u"Remise \"fid\u00e9lit\u00e9\" 5%", u"Ligne 1\nLigne 2",
    };
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        // Each row starts one sample further on, so every row holds all ten samples once: row 3,
        // column 9 takes sample 12 % 10 = 2 and becomes "75002 #3".
        std::u16string cell = kSamples[(row + column) % 10];
        cell += u" #";
        // The digits are ASCII, so widening each char gives the right UTF-16 unit.
        for (char c : std::to_string(row)) cell += static_cast<char16_t>(c);
        wide.push_back(cell);
        utf8.push_back(qz::Utf8FromWideText(cell));
      }
    }
  }
};

// The table is built on the first call and shared from then on. Calling this ahead of a timed loop
// keeps the building of 100,000 cells out of the measure.
const Cells& TheCells() {
  static const Cells cells;
  return cells;
}

// Every name is two characters long, and the RapidJSON code passes that length as a literal 2. A
// longer name would be cut there unless the literal changes too.
const char* const kColumnNames[kColumns] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};

void JsonOurs(benchmark::State& state) {
  const Cells& cells = TheCells();
  size_t bytes = 0;
  for (auto _ : state) {
    qz::CJsObjectWriter writer;
    writer.AppendByte('[');
    for (int row = 0; row < kRows; ++row) {
      writer.AppendByte('{');
      for (int column = 0; column < kColumns; ++column) {
        const std::u16string& cell = cells.wide[row * kColumns + column];
        // This writer has to be told which member is the last of its object, and EndObject
        // likewise which row is the last. RapidJSON's Writer keeps track of separators itself, so
        // the peer code passes no such flags.
        writer.AddWideStringMember(kColumnNames[column], column == kColumns - 1, qz::kJsEscaped, cell.data(),
                                   static_cast<int32_t>(cell.size()));
      }
      writer.EndObject(row == kRows - 1);
    }
    writer.AppendByte(']');
    bytes = static_cast<size_t>(writer.GetUsed());
    benchmark::DoNotOptimize(writer.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(JsonOurs)->Unit(benchmark::kMillisecond);

void JsonRapidUtf8(benchmark::State& state) {
  const Cells& cells = TheCells();
  size_t bytes = 0;
  for (auto _ : state) {
    // The buffer starts at 32 KB and grows from there within the timed loop, as the full state is
    // far larger.
    rapidjson::StringBuffer buffer(nullptr, 32768);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (int row = 0; row < kRows; ++row) {
      writer.StartObject();
      for (int column = 0; column < kColumns; ++column) {
        const std::string& cell = cells.utf8[row * kColumns + column];
        writer.Key(kColumnNames[column], 2);
        writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
      }
      writer.EndObject();
    }
    writer.EndArray();
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(JsonRapidUtf8)->Unit(benchmark::kMillisecond);

void JsonRapidFromUtf16(benchmark::State& state) {
  const Cells& cells = TheCells();
  // The Writer below takes its source characters as char16_t, keys included, so the names are
  // needed in wide form as well.
  static const char16_t* const kWideNames[kColumns] = {u"c0", u"c1", u"c2", u"c3", u"c4",
                                                       u"c5", u"c6", u"c7", u"c8", u"c9"};
  size_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer(nullptr, 32768);
    // The second parameter is the encoding of the input and the third that of the output: the
    // writer transcodes as it escapes, and GetSize still counts UTF-8 bytes.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF16<char16_t>, rapidjson::UTF8<>> writer(buffer);
    writer.StartArray();
    for (int row = 0; row < kRows; ++row) {
      writer.StartObject();
      for (int column = 0; column < kColumns; ++column) {
        const std::u16string& cell = cells.wide[row * kColumns + column];
        writer.Key(kWideNames[column], 2);
        // The length counts UTF-16 units, not characters or bytes.
        writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
      }
      writer.EndObject();
    }
    writer.EndArray();
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(JsonRapidFromUtf16)->Unit(benchmark::kMillisecond);

// Large blocks stay in the heap and the heap is never trimmed, so that a run
// does not pay first touches of fresh pages (about 11 us a page here) in some
// iterations and not in others.
const bool kAllocatorFixed = [] {
  // This initialiser runs before main, so the settings are made ahead of every benchmark in the
  // process, not only the JSON pairs.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

// The JsonState functions share one signature so that JsonPair can take any two of them. Each
// creates and destroys its buffer inside the call, so the time taken around the call includes
// both.
size_t JsonStateOursUtf8(const Cells& cells) {
  qz::CJsObjectWriter writer;
  writer.AppendByte('[');
  for (int row = 0; row < kRows; ++row) {
    writer.AppendByte('{');
    for (int column = 0; column < kColumns; ++column) {
      const std::string& cell = cells.utf8[row * kColumns + column];
      // The UTF-8 cells go through a different member of the writer than the wide ones, so the two
      // pairs exercise separate paths.
      writer.AddEscapedMember(kColumnNames[column], column == kColumns - 1, cell.data(),
                              static_cast<int32_t>(cell.size()));
    }
    writer.EndObject(row == kRows - 1);
  }
  writer.AppendByte(']');
  // The buffer dies on return, so the compiler must be made to treat its content as used here,
  // while it still exists.
  benchmark::DoNotOptimize(writer.GetData());
  return static_cast<size_t>(writer.GetUsed());
}

size_t JsonStateOursUtf16(const Cells& cells) {
  qz::CJsObjectWriter writer;
  writer.AppendByte('[');
  for (int row = 0; row < kRows; ++row) {
    writer.AppendByte('{');
    for (int column = 0; column < kColumns; ++column) {
      const std::u16string& cell = cells.wide[row * kColumns + column];
      writer.AddWideStringMember(kColumnNames[column], column == kColumns - 1, qz::kJsEscaped, cell.data(),
                                 static_cast<int32_t>(cell.size()));
    }
    writer.EndObject(row == kRows - 1);
  }
  writer.AppendByte(']');
  benchmark::DoNotOptimize(writer.GetData());
  return static_cast<size_t>(writer.GetUsed());
}

// Writes the same rows and cells as JsonStateOursUtf8, so the pair compares equal content.
size_t JsonStateRapidUtf8(const Cells& cells) {
  rapidjson::StringBuffer buffer(nullptr, 32768);
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  for (int row = 0; row < kRows; ++row) {
    writer.StartObject();
    for (int column = 0; column < kColumns; ++column) {
      const std::string& cell = cells.utf8[row * kColumns + column];
      writer.Key(kColumnNames[column], 2);
      writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
    }
    writer.EndObject();
  }
  writer.EndArray();
  benchmark::DoNotOptimize(buffer.GetString());
  return buffer.GetSize();
}

size_t JsonStateRapidFromUtf16(const Cells& cells) {
  static const char16_t* const kWideNames[kColumns] = {u"c0", u"c1", u"c2", u"c3", u"c4",
                                                       u"c5", u"c6", u"c7", u"c8", u"c9"};
  rapidjson::StringBuffer buffer(nullptr, 32768);
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF16<char16_t>, rapidjson::UTF8<>> writer(buffer);
  writer.StartArray();
  for (int row = 0; row < kRows; ++row) {
    writer.StartObject();
    for (int column = 0; column < kColumns; ++column) {
      const std::u16string& cell = cells.wide[row * kColumns + column];
      writer.Key(kWideNames[column], 2);
      writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
    }
    writer.EndObject();
  }
  writer.EndArray();
  benchmark::DoNotOptimize(buffer.GetString());
  return buffer.GetSize();
}

// Ours and the peer once each per iteration, in a random order.
void JsonPair(benchmark::State& state, size_t (*ours)(const Cells&), size_t (*peer)(const Cells&)) {
  (void)kAllocatorFixed;
  const Cells& cells = TheCells();
  // Seeded afresh for each call, so the order of turns differs between repetitions.
  std::mt19937 random(std::random_device{}());
  std::chrono::steady_clock::duration oursTime{};
  std::chrono::steady_clock::duration peerTime{};
  size_t bytes = 0;
  for (auto _ : state) {
    // Drawing the order for each iteration keeps either side from always running on the caches and
    // heap that the other has just left behind.
    const bool oursFirst = (random() & 1) != 0;
    for (int turn = 0; turn < 2; ++turn) {
      // Each side runs exactly once whatever the draw: with oursFirst true, turn 0 is ours and
      // turn 1 the peer's; with it false, turn 0 is the peer's and turn 1 ours.
      const bool runOurs = (turn == 0) == oursFirst;
      const auto start = std::chrono::steady_clock::now();
      if (runOurs) {
        bytes = ours(cells);
      } else {
        benchmark::DoNotOptimize(peer(cells));
      }
      (runOurs ? oursTime : peerTime) += std::chrono::steady_clock::now() - start;
    }
  }
  // The benchmark's own time covers both sides plus the clock reads, so the separate figures are
  // found only in these counters.
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(oursTime).count() / iterations;
  state.counters["peer_ms"] = std::chrono::duration<double, std::milli>(peerTime).count() / iterations;
  // The ratio is taken from the summed times, not averaged over iterations: 300 ms for the peer
  // against 200 ms for ours gives 1.5.
  state.counters["ratio"] = std::chrono::duration<double>(peerTime).count() /
                            std::chrono::duration<double>(oursTime).count();
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(JsonPair, Utf8Cells, JsonStateOursUtf8, JsonStateRapidUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JsonPair, Utf16Cells, JsonStateOursUtf16, JsonStateRapidFromUtf16)->Unit(benchmark::kMillisecond);

// The XML answer: rows of <R id="n"> with ten <C> cells, about 1 MB in all.
constexpr int kXmlRows = 3500;

void XmlOurs(benchmark::State& state) {
  const Cells& cells = TheCells();
  size_t bytes = 0;
  for (auto _ : state) {
    qz::CXmlWriter writer(true, qz::kCodePageUtf8, false);
    writer.AppendText("<ZAJAX><TABLE>");
    for (int row = 0; row < kXmlRows; ++row) {
      char open[32];
      // The longest tag here, for row 3499, has 13 characters, well within the 32. The returned
      // count leaves out the NUL, so it is the exact length to append.
      const int n = std::snprintf(open, sizeof open, "<R id=\"%d\">", row);
      writer.AppendBytes(open, n);
      for (int column = 0; column < kColumns; ++column) {
        // Only the first 35,000 cells are used. kXmlRows must not exceed kRows, or this index
        // would run past the table.
        const std::u16string& cell = cells.wide[row * kColumns + column];
        writer.AppendBytes("<C>", 3);
        // Only the cell text is escaped. The tags around it are appended as they stand, with byte
        // counts that must match their literals.
        writer.WriteEscapedText(cell.data(), static_cast<int32_t>(cell.size()));
        writer.AppendBytes("</C>", 4);
      }
      writer.AppendBytes("</R>", 4);
    }
    writer.AppendText("</TABLE></ZAJAX>");
    bytes = static_cast<size_t>(writer.GetUsed());
    benchmark::DoNotOptimize(writer.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(XmlOurs)->Unit(benchmark::kMillisecond);

void BuildPugiTree(pugi::xml_document& document, const Cells& cells) {
  // With a declaration node in the tree, pugixml writes that one and adds no default declaration.
  // Its encoding attribute is plain text; the output encoding is chosen in the call to save.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node table = document.append_child("ZAJAX").append_child("TABLE");
  for (int row = 0; row < kXmlRows; ++row) {
    pugi::xml_node r = table.append_child("R");
    r.append_attribute("id") = row;
    for (int column = 0; column < kColumns; ++column)
      r.append_child("C").text().set(cells.utf8[row * kColumns + column].c_str());
  }
}

// Collects the saved document. pugixml hands its output over in successive blocks, so write must
// append and not replace.
struct StringSink : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Raw format adds no indentation or line breaks, which keeps the output comparable with that of
// XmlOurs.
constexpr unsigned kPugiSaveFlags = pugi::format_raw;

void XmlPugiSave(benchmark::State& state) {
  pugi::xml_document document;
  // The tree is built once, outside the loop. Saving does not change it, so each iteration
  // measures serialisation alone.
  BuildPugiTree(document, TheCells());
  size_t bytes = 0;
  for (auto _ : state) {
    StringSink sink;
    sink.text.reserve(32768);
    document.save(sink, "", kPugiSaveFlags, pugi::encoding_utf8);
    bytes = sink.text.size();
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(XmlPugiSave)->Unit(benchmark::kMillisecond);

void XmlPugiBuildAndSave(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    // The document lives inside the loop, so allocating, filling and freeing the tree are all part
    // of the time.
    pugi::xml_document document;
    BuildPugiTree(document, TheCells());
    StringSink sink;
    sink.text.reserve(32768);
    document.save(sink, "", kPugiSaveFlags, pugi::encoding_utf8);
    bytes = sink.text.size();
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["out_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(XmlPugiBuildAndSave)->Unit(benchmark::kMillisecond);

}  // namespace writer_bench
