// The serialization stream against a plain std::vector<uint8_t> reading and writing
// the same fields, in one run (bench/PairTiming.h): 20,000 records of a saved
// state, each a byte, a 16-bit and six 32-bit fields and a 64-bit one; the mixed
// records add two tagged UTF-8 texts (a name and a caption, some with accents).
// The stream reads and writes a record's fixed-size fields as one run (ReadFields,
// WriteFields: one check of the room per run, as a saved block's fields are read and
// written); the vector peer does the same: it checks its room once per record, then
// copies the fields, checks a text's tags and decodes it straight into its record's
// string. The vector writer is a buffer with a write cursor: its bytes are kept from
// turn to turn and grow by doubling only when a field does not fit, as the stream's own
// buffer does (no resize per field); a text is converted once into room made for its
// longest form, as the stream writes an ASCII text in one pass.
// "speed_vector" = vector's time / stream's time (above 1 the stream is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/text/TextConversion.h"

namespace stream_bench {

constexpr int kStreamRecords = 20000;

const char16_t* const kStreamNames[] = {u"SAI_Nom", u"BTN_Valider", u"LIB_Adresse", u"TABLE_Commandes",
                                        u"COMBO_Ville", u"IMG_Logo"};
const char16_t* const kStreamCaptions[] = {u"Nom du client", u"Adresse de livraison", u"Code postal",
                                           u"Montant TTC", u"Date de cr\u00e9ation", u"Quantit\u00e9 command\u00e9e"};

struct StreamRecord {
  uint8_t kind;
  uint16_t flags;
  int32_t words[6];
  int64_t stamp;
};

StreamRecord MakeStreamRecord(int i) {
  StreamRecord r{};
  r.kind = uint8_t(i % 7);
  r.flags = uint16_t(i * 3);
  for (int w = 0; w < 6; ++w) r.words[w] = i * 17 + w;
  r.stamp = int64_t(i) << 33;
  return r;
}

// --- the plain vector peer ---------------------------------------------------

class VectorReader {
 public:
  explicit VectorReader(const std::vector<uint8_t>& data) : m_data(data) {}
  // Checks that `bytes` more bytes remain, once for a record's fixed fields.
  void Need(size_t bytes) {
    if (m_data.size() - m_position < bytes) throw std::out_of_range("record");
  }
  // A field inside room checked by Need.
  template <class Field>
  Field Take() {
    Field value;
    std::memcpy(&value, m_data.data() + m_position, sizeof(Field));
    m_position += sizeof(Field);
    return value;
  }
  // A tagged text: its head checked once, decoded in one pass into the string.
  void Text(std::u16string& out) {
    Need(8);
    const uint32_t head = Take<uint32_t>();
    const uint32_t total = Take<uint32_t>();
    if (head != qz::CSerialStream::kTextTagHead || total < 13 || m_data.size() - m_position < total - 8)
      throw std::out_of_range("text");
    const size_t length = total - 13;
    const char* bytes = reinterpret_cast<const char*>(m_data.data() + m_position);
    uint32_t tail;
    std::memcpy(&tail, bytes + length + 1, 4);
    // The checks the stream makes: the tail tag, the zero after the text and none in it.
    if (tail != qz::CSerialStream::kTextTagTail || bytes[length] != 0 || std::memchr(bytes, 0, length) != nullptr)
      throw std::out_of_range("text");
    out.resize(length);
    out.resize(qz::WideFromUtf8(bytes, length, out.data(), length));
    m_position += total - 8;
  }

 private:
  const std::vector<uint8_t>& m_data;
  size_t m_position = 0;
};

// The bytes written and the room behind them; `length` bytes are the output.
struct CursorBuffer {
  std::vector<uint8_t> bytes;
  size_t length = 0;
};

class VectorWriter {
 public:
  explicit VectorWriter(CursorBuffer& data) : m_data(data) { m_data.length = 0; }
  // Makes room for `bytes` more bytes, once for a record's fixed fields.
  void Need(size_t bytes) { Room(bytes); }
  // A field inside room made by Need.
  template <class Field>
  void Put(Field value) {
    std::memcpy(m_data.bytes.data() + m_data.length, &value, sizeof(Field));
    m_data.length += sizeof(Field);
  }
  // A tagged text in one pass: room for the longest UTF-8 form is made once, the
  // text converted into it and its length put in the head afterwards.
  void Text(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    uint8_t* at = Room(8 + 3 * n + 1 + 4);
    const size_t utf8 = qz::Utf8FromWide(text, n, reinterpret_cast<char*>(at + 8), 3 * n);
    const uint32_t head = qz::CSerialStream::kTextTagHead, total = uint32_t(utf8 + 13),
                   tail = qz::CSerialStream::kTextTagTail;
    std::memcpy(at, &head, 4);
    std::memcpy(at + 4, &total, 4);
    at[8 + utf8] = 0;
    std::memcpy(at + 9 + utf8, &tail, 4);
    m_data.length += utf8 + 13;
  }

 private:
  uint8_t* Room(size_t bytes) {
    if (m_data.bytes.size() - m_data.length < bytes)
      m_data.bytes.resize(std::max(m_data.bytes.size() * 2, m_data.length + bytes));
    return m_data.bytes.data() + m_data.length;
  }
  CursorBuffer& m_data;
};

// --- the fields, written and read by both ------------------------------------

void WriteStreamRecords(qz::CSerialStream& stream, bool texts) {
  stream.Reset();
  for (int i = 0; i < kStreamRecords; ++i) {
    const StreamRecord r = MakeStreamRecord(i);
    stream.WriteFields(r.kind, r.flags, r.words[0], r.words[1], r.words[2], r.words[3], r.words[4], r.words[5],
                       r.stamp);
    if (texts) {
      stream.WriteTaggedUtf8(kStreamNames[i % 6], false);
      stream.WriteTaggedUtf8(kStreamCaptions[i % 6], false);
    }
  }
}

void WriteVectorRecords(CursorBuffer& data, bool texts) {
  VectorWriter w(data);
  for (int i = 0; i < kStreamRecords; ++i) {
    const StreamRecord r = MakeStreamRecord(i);
    w.Need(sizeof r.kind + sizeof r.flags + sizeof r.words + sizeof r.stamp);
    w.Put(r.kind);
    w.Put(r.flags);
    for (int32_t word : r.words) w.Put(word);
    w.Put(r.stamp);
    if (texts) {
      w.Text(kStreamNames[i % 6]);
      w.Text(kStreamCaptions[i % 6]);
    }
  }
}

struct ReadBackOwned {
  StreamRecord fields;
  qz::COwnedString name;
  qz::COwnedString caption;
};

struct ReadBackPlain {
  StreamRecord fields;
  std::u16string name;
  std::u16string caption;
};

void ReadStreamRecords(qz::CSerialStream& stream, std::vector<ReadBackOwned>& out, bool texts) {
  stream.Rewind();
  for (ReadBackOwned& r : out) {
    int32_t(&w)[6] = r.fields.words;
    stream.ReadFields(r.fields.kind, r.fields.flags, w[0], w[1], w[2], w[3], w[4], w[5], r.fields.stamp);
    if (texts) {
      static_cast<void>(stream.ReadText(r.name, qz::kTextModeTagged, qz::kCodePage1252));
      static_cast<void>(stream.ReadText(r.caption, qz::kTextModeTagged, qz::kCodePage1252));
    }
  }
}

void ReadVectorRecords(const std::vector<uint8_t>& data, std::vector<ReadBackPlain>& out, bool texts) {
  VectorReader reader(data);
  for (ReadBackPlain& r : out) {
    reader.Need(sizeof(uint8_t) + sizeof(uint16_t) + 6 * sizeof(int32_t) + sizeof(int64_t));
    r.fields.kind = reader.Take<uint8_t>();
    r.fields.flags = reader.Take<uint16_t>();
    for (int32_t& word : r.fields.words) word = reader.Take<int32_t>();
    r.fields.stamp = reader.Take<int64_t>();
    if (texts) {
      reader.Text(r.name);
      reader.Text(r.caption);
    }
  }
}

void StreamReadPair(benchmark::State& state, bool texts) {
  qzbench::FixAllocator();
  qz::CSerialStream stream;
  WriteStreamRecords(stream, texts);
  CursorBuffer written;
  WriteVectorRecords(written, texts);
  const std::vector<uint8_t> data(written.bytes.begin(), written.bytes.begin() + std::ptrdiff_t(written.length));
  if (data.size() != stream.GetLength() || std::memcmp(data.data(), stream.GetData(), data.size()) != 0) {
    state.SkipWithError("the stream and the vector hold different bytes");
    return;
  }
  std::vector<ReadBackOwned> ours(kStreamRecords);
  std::vector<ReadBackPlain> peer(kStreamRecords);
  std::vector<qzbench::Contender> contenders{
      {"stream", [&] { ReadStreamRecords(stream, ours, texts); }},
      {"vector", [&] { ReadVectorRecords(data, peer, texts); }},
  };
  qzbench::RunInRandomOrder(state, contenders, kStreamRecords);
  benchmark::DoNotOptimize(ours.back().fields.stamp);
  benchmark::DoNotOptimize(peer.back().fields.stamp);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void StreamWritePair(benchmark::State& state, bool texts) {
  qzbench::FixAllocator();
  qz::CSerialStream stream;
  CursorBuffer data;
  WriteStreamRecords(stream, texts);
  WriteVectorRecords(data, texts);
  std::vector<qzbench::Contender> contenders{
      {"stream", [&] { WriteStreamRecords(stream, texts); }},
      {"vector", [&] { WriteVectorRecords(data, texts); }},
  };
  qzbench::RunInRandomOrder(state, contenders, kStreamRecords);
  if (data.length != stream.GetLength() || std::memcmp(data.bytes.data(), stream.GetData(), data.length) != 0)
    state.SkipWithError("the stream and the vector wrote different bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.length));
}

BENCHMARK_CAPTURE(StreamReadPair, Fields, false)->Name("StreamPair/Read/Fields")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StreamReadPair, FieldsAndTexts, true)->Name("StreamPair/Read/FieldsAndTexts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StreamWritePair, Fields, false)->Name("StreamPair/Write/Fields")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StreamWritePair, FieldsAndTexts, true)->Name("StreamPair/Write/FieldsAndTexts")->Unit(benchmark::kMicrosecond);

}  // namespace stream_bench
