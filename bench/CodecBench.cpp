// The stream codec against raw deflate (zlib, level 1), libdeflate level 1, zstd level 1
// and LZ4 on the same inputs: the demonstration page's saved states, a synthetic saved
// page state of about 1 MB, texts, and 10,000 row tokens of 60 bytes each coded on its
// own. Throughput counts plain bytes; "ratio" is coded size / plain size.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>
#ifdef QZ_BENCH_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef QZ_BENCH_HAVE_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/StreamCompressor.h"
#include "standins/httphost/PageSession.h"

namespace codec_bench {

using Bytes = std::vector<uint8_t>;

struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
};

void PutDword(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutTaggedText(Bytes& out, const std::string& text) {
  const uint8_t open[] = {0xFF, 0xCE, 0x88, 0xF1};
  const uint8_t close[] = {0x00, 0xFE, 0xED, 0x98, 0xE1};
  out.insert(out.end(), open, open + 4);
  PutDword(out, uint32_t(text.size() + 13));
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), close, close + 5);
}

// Element blocks as a page state holds them: versions, block lengths, property
// words, names, captions and style texts, with the variety of a real page.
Bytes PageState() {
  static const char* const kKinds[] = {"SAI_", "BTN_", "LIB_", "TABLE_", "COMBO_", "IMG_", "CELL_", "LOOP_"};
  static const char* const kCaptions[] = {"Nom du client", "Adresse", "Code postal", "Ville", "Valider",
                                          "Annuler", "Montant TTC", "Date de commande", "Quantite"};
  Lcg rng{2024};
  Bytes out;
  PutDword(out, 2);
  PutDword(out, 0x60009);
  PutDword(out, 7158);
  PutDword(out, 1);
  for (uint32_t element = 0; out.size() < 1000000; ++element) {
    PutDword(out, 12);
    PutDword(out, 0x20000 + rng.Next() % 8);
    PutDword(out, 0x20000);
    const size_t lengthAt = out.size();
    PutDword(out, 0);
    PutDword(out, element);
    PutTaggedText(out, std::string(kKinds[element % 8]) + std::to_string(element % 97));
    PutTaggedText(out, kCaptions[rng.Next() % 9]);
    for (int p = 0; p < 24; ++p) PutDword(out, (rng.Next() % 4 == 0) ? rng.Next() % 1000 : uint32_t(p * 4));
    if (element % 3 == 0)
      PutTaggedText(out, "font-family:Arial;font-size:" + std::to_string(8 + rng.Next() % 10) +
                             "pt;color:#" + std::to_string(100000 + rng.Next() % 900000) + ";");
    const uint32_t length = uint32_t(out.size() - lengthAt);
    std::memcpy(out.data() + lengthAt, &length, 4);
  }
  return out;
}

// A row token: version, record number, a 20-byte digest, the table's name and a
// few flags, 60 bytes in all.
std::vector<Bytes> RowTokens() {
  Lcg rng{77};
  std::vector<Bytes> tokens;
  tokens.reserve(10000);
  for (uint32_t row = 0; row < 10000; ++row) {
    Bytes token;
    PutDword(token, 0x10001);
    PutDword(token, 1000 + row);
    for (int i = 0; i < 20; ++i) token.push_back(uint8_t(rng.Next()));
    const std::string table = "TABLE_Commandes";
    token.insert(token.end(), table.begin(), table.end());
    token.push_back(0);
    while (token.size() < 60) token.push_back(uint8_t(token.size() % 3));
    tokens.push_back(std::move(token));
  }
  return tokens;
}

const Bytes& PageInput() {
  static const Bytes input = PageState();
  return input;
}

// The first 60 KB of the page state: the plain size of the request road's state
// at 200 controls, whose tables stay in the caches as the road's do.
const Bytes& SmallPageInput() {
  static const Bytes input(PageInput().begin(), PageInput().begin() + 60000);
  return input;
}

const std::vector<Bytes>& TokenInputs() {
  static const std::vector<Bytes> inputs = RowTokens();
  return inputs;
}

// --- the three codecs behind one shape -------------------------------------

struct Ours {
  qz::CStreamCompressor compressor;
  Ours() { compressor.SetUp(4); }
  size_t Compress(const Bytes& in, Bytes& out) {
    out.resize(in.size() + 7);
    compressor.SetInput(in.data(), in.size());
    compressor.SetOutput(out.data(), out.size());
    return size_t(compressor.Compress());
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    compressor.SetInput(in, n);
    compressor.SetOutput(out.data(), out.size());
    return size_t(compressor.Decompress());
  }
};

// The peers at their best, as their own users would call them: each keeps its state
// (or context) from turn to turn and writes into room sized once. Deflate is raw
// (no Adler-32 or CRC: our blocks carry no checksum either).
struct RawDeflate1 {
  z_stream deflater{};
  z_stream inflater{};
  RawDeflate1() {
    deflateInit2(&deflater, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    inflateInit2(&inflater, -15);
  }
  ~RawDeflate1() {
    deflateEnd(&deflater);
    inflateEnd(&inflater);
  }
  RawDeflate1(const RawDeflate1&) = delete;
  RawDeflate1& operator=(const RawDeflate1&) = delete;
  size_t Compress(const Bytes& in, Bytes& out) {
    deflateReset(&deflater);
    const size_t bound = deflateBound(&deflater, uLong(in.size()));
    if (out.size() < bound) out.resize(bound);
    deflater.next_in = const_cast<Bytef*>(in.data());
    deflater.avail_in = uInt(in.size());
    deflater.next_out = out.data();
    deflater.avail_out = uInt(out.size());
    deflate(&deflater, Z_FINISH);
    return out.size() - deflater.avail_out;
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    inflateReset(&inflater);
    inflater.next_in = const_cast<Bytef*>(in);
    inflater.avail_in = uInt(n);
    inflater.next_out = out.data();
    inflater.avail_out = uInt(out.size());
    inflate(&inflater, Z_FINISH);
    return out.size() - inflater.avail_out;
  }
};

#ifdef QZ_BENCH_HAVE_LIBDEFLATE
struct LibDeflate1 {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  ~LibDeflate1() {
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
  }
  size_t Compress(const Bytes& in, Bytes& out) {
    const size_t bound = libdeflate_deflate_compress_bound(compressor, in.size());
    if (out.size() < bound) out.resize(bound);
    return libdeflate_deflate_compress(compressor, in.data(), in.size(), out.data(), out.size());
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    size_t got = 0;
    libdeflate_deflate_decompress(decompressor, in, n, out.data(), out.size(), &got);
    return got;
  }
};
#endif

#ifdef QZ_BENCH_HAVE_ZSTD
struct Zstd1 {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_DCtx* dctx = ZSTD_createDCtx();
  ~Zstd1() {
    ZSTD_freeCCtx(cctx);
    ZSTD_freeDCtx(dctx);
  }
  size_t Compress(const Bytes& in, Bytes& out) {
    const size_t bound = ZSTD_compressBound(in.size());
    if (out.size() < bound) out.resize(bound);
    return ZSTD_compressCCtx(cctx, out.data(), out.size(), in.data(), in.size(), 1);
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    return ZSTD_decompressDCtx(dctx, out.data(), out.size(), in, n);
  }
};
#endif

// LZ4 with its state kept (made once; the shared library exports no fast reset).
struct Lz4Kept {
  std::vector<char> lz4State = std::vector<char>(size_t(LZ4_sizeofState()));
  size_t Compress(const Bytes& in, Bytes& out) {
    const size_t bound = size_t(LZ4_compressBound(int(in.size())));
    if (out.size() < bound) out.resize(bound);
    return size_t(LZ4_compress_fast_extState(lz4State.data(), reinterpret_cast<const char*>(in.data()),
                                                       reinterpret_cast<char*>(out.data()), int(in.size()),
                                                       int(out.size()), 1));
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    return size_t(LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data()), int(n),
                                      int(out.size())));
  }
};

// --- page state ---------------------------------------------------------------

template <class Codec>
void PageCompress(benchmark::State& state) {
  const Bytes& input = PageInput();
  Codec codec;
  Bytes out;
  size_t coded = 0;
  for (auto _ : state) {
    coded = codec.Compress(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input.size()));
  state.counters["ratio"] = double(coded) / double(input.size());
}

template <class Codec>
void PageDecompress(benchmark::State& state) {
  const Bytes& input = PageInput();
  Codec codec;
  Bytes coded;
  coded.resize(codec.Compress(input, coded));
  Bytes plain(input.size());
  for (auto _ : state) {
    const size_t n = codec.Decompress(coded.data(), coded.size(), plain);
    if (n != input.size()) state.SkipWithError("decoded size differs");
    benchmark::DoNotOptimize(plain.data());
  }
  if (plain != input) state.SkipWithError("decoded bytes differ");
  state.SetBytesProcessed(int64_t(state.iterations() * input.size()));
  state.counters["ratio"] = double(coded.size()) / double(input.size());
}

// --- row tokens: each token coded on its own, as every token is a stream of its own ---

template <class Codec>
void TokenCompress(benchmark::State& state) {
  const std::vector<Bytes>& tokens = TokenInputs();
  Codec codec;
  Bytes out;
  size_t plainTotal = 0, codedTotal = 0;
  for (auto _ : state) {
    plainTotal = codedTotal = 0;
    for (const Bytes& token : tokens) {
      codedTotal += codec.Compress(token, out);
      plainTotal += token.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * plainTotal));
  state.counters["ratio"] = double(codedTotal) / double(plainTotal);
}

template <class Codec>
void TokenDecompress(benchmark::State& state) {
  const std::vector<Bytes>& tokens = TokenInputs();
  Codec codec;
  std::vector<Bytes> coded;
  size_t plainTotal = 0, codedTotal = 0;
  for (const Bytes& token : tokens) {
    Bytes out;
    out.resize(codec.Compress(token, out));
    codedTotal += out.size();
    plainTotal += token.size();
    coded.push_back(std::move(out));
  }
  Bytes plain(60);
  for (auto _ : state) {
    for (const Bytes& block : coded) {
      const size_t n = codec.Decompress(block.data(), block.size(), plain);
      if (n != 60) state.SkipWithError("decoded size differs");
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * plainTotal));
  state.counters["ratio"] = double(codedTotal) / double(plainTotal);
}

// A new compressor for every token, as a fresh stream per token would make.
void TokenCompressFreshCodec(benchmark::State& state) {
  const std::vector<Bytes>& tokens = TokenInputs();
  Bytes out;
  size_t plainTotal = 0, codedTotal = 0;
  for (auto _ : state) {
    plainTotal = codedTotal = 0;
    for (const Bytes& token : tokens) {
      Ours codec;
      codedTotal += codec.Compress(token, out);
      plainTotal += token.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * plainTotal));
  state.counters["ratio"] = double(codedTotal) / double(plainTotal);
}

// --- pairs: ours and the peers on the same input, in a random order ------------

// Real text nobody in the project wrote: the licence texts and the changelogs that
// Debian installs with every package (the changelogs decompressed), in name order,
// concatenated up to 4 MB.
const Bytes& TextCorpus() {
  static const Bytes corpus = [] {
    constexpr size_t kCorpusSize = 4 << 20;
    namespace fs = std::filesystem;
    std::vector<fs::path> packages;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/share/doc", error)) {
      packages.push_back(entry.path());
    }
    std::sort(packages.begin(), packages.end());
    Bytes out;
    for (const fs::path& package : packages) {
      if (out.size() >= kCorpusSize) break;
      std::ifstream licence(package / "copyright", std::ios::binary);
      if (licence) out.insert(out.end(), std::istreambuf_iterator<char>(licence), std::istreambuf_iterator<char>());
      const std::string changelog = (package / "changelog.Debian.gz").string();
      if (gzFile file = gzopen(changelog.c_str(), "rb")) {
        uint8_t chunk[65536];
        int got;
        while ((got = gzread(file, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + got);
        gzclose(file);
      }
    }
    if (out.size() > kCorpusSize) out.resize(kCorpusSize);
    return out;
  }();
  return corpus;
}

// The block codec itself (what a coded stream region goes through).
struct OursBlock {
  qz::CLzwCodec codec;
  size_t Compress(const Bytes& in, Bytes& out) {
    out.resize(in.size() + 7);
    codec.SetInput(in.data(), in.size());
    codec.SetOutput(out.data(), out.size());
    return size_t(codec.Compress());
  }
  size_t Decompress(const uint8_t* in, size_t n, Bytes& out) {
    codec.SetInput(in, n);
    codec.SetOutput(out.data(), out.size());
    return size_t(codec.Decompress());
  }
};

// One contender of a codec pair: its coder, the coded input and its outputs.
struct CodecSlot {
  std::string name;
  std::function<size_t(const Bytes&, Bytes&)> compress;
  std::function<size_t(const uint8_t*, size_t, Bytes&)> decompress;
  Bytes coded, out, plain;
};

template <class Codec>
void AddCodec(std::vector<CodecSlot>& slots, std::vector<std::shared_ptr<void>>& keep, const char* name) {
  auto codec = std::make_shared<Codec>();
  keep.push_back(codec);
  slots.push_back(CodecSlot{name, [c = codec.get()](const Bytes& in, Bytes& out) { return c->Compress(in, out); },
                            [c = codec.get()](const uint8_t* in, size_t n, Bytes& out) {
                              return c->Decompress(in, n, out);
                            },
                            {}, {}, {}});
}

// Ours against raw deflate level 1 (the first peer after ours, so "speed_deflate1"
// is its time over ours), then libdeflate level 1, zstd level 1 and LZ4 as anchors;
// "<name>_size" is each one's coded size over the plain size.
void CodecPair(benchmark::State& state, const Bytes& (*input)(), bool decompress, bool threadTime = false) {
  qzbench::FixAllocator();
  const Bytes& plain = input();
  if (plain.size() < 1000) {
    state.SkipWithError("no input");
    return;
  }
  std::vector<CodecSlot> slots;
  std::vector<std::shared_ptr<void>> keep;
  AddCodec<OursBlock>(slots, keep, "ours");
  AddCodec<RawDeflate1>(slots, keep, "deflate1");
#ifdef QZ_BENCH_HAVE_LIBDEFLATE
  AddCodec<LibDeflate1>(slots, keep, "libdeflate1");
#endif
#ifdef QZ_BENCH_HAVE_ZSTD
  AddCodec<Zstd1>(slots, keep, "zstd1");
#endif
  AddCodec<Lz4Kept>(slots, keep, "lz4");
  std::vector<qzbench::Contender> contenders;
  for (CodecSlot& slot : slots) {
    slot.coded.resize(slot.compress(plain, slot.coded));
    slot.plain.resize(plain.size());
    slot.out.resize(plain.size() * 2 + 1024);  // room for every coder's bound, kept
    if (decompress) {
      contenders.push_back({slot.name, [&slot] { slot.decompress(slot.coded.data(), slot.coded.size(), slot.plain); }});
    } else {
      contenders.push_back({slot.name, [&slot, &plain] { slot.compress(plain, slot.out); }});
    }
  }
  qzbench::RunInRandomOrder(state, contenders, 1.0, threadTime);
  for (const CodecSlot& slot : slots) {
    if (decompress && slot.plain != plain) state.SkipWithError(("decoded bytes differ: " + slot.name).c_str());
    state.counters[slot.name + "_size"] = double(slot.coded.size()) / double(plain.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * plain.size()));
}

// The first 60 KB of the text corpus.
const Bytes& SmallTextCorpus() {
  static const Bytes input(TextCorpus().begin(), TextCorpus().begin() + std::min<size_t>(60000, TextCorpus().size()));
  return input;
}

// Real page states: the bytes that the demonstration page's saved state codes, the
// page designed as the stand-in HTTP host designs it, with its controls placed once, 13
// times and 130 times over (about 70 KB, 0.9 MB and 9.1 MB). They are made from the page
// the first time a benchmark asks for them (a second or two), so they are always what the
// page saves today; the module stays attached for them to the end of the program. Timed
// by the thread's CPU time, so that a shared machine's other programs weigh on none of
// the contenders.
qz::httphost::CPageModule& DemoPage() {
  static auto* module = new qz::httphost::CPageModule(QZ_LIB_DIR);
  return *module;
}

template <int kCopies>
const Bytes& DemoState() {
  static const Bytes state = DemoPage().DesignedPlainState(kCopies);
  return state;
}

BENCHMARK_CAPTURE(CodecPair, DemoCompress1, DemoState<1>, false, true)->Name("DemoState/x1/Compress")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CodecPair, DemoDecompress1, DemoState<1>, true, true)->Name("DemoState/x1/Decompress")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CodecPair, DemoCompress13, DemoState<13>, false, true)->Name("DemoState/x13/Compress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, DemoDecompress13, DemoState<13>, true, true)->Name("DemoState/x13/Decompress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, DemoCompress130, DemoState<130>, false, true)->Name("DemoState/x130/Compress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, DemoDecompress130, DemoState<130>, true, true)->Name("DemoState/x130/Decompress")->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(CodecPair, PageCompress, PageInput, false)->Name("CodecPair/PageState1MB/Compress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, PageDecompress, PageInput, true)->Name("CodecPair/PageState1MB/Decompress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, SmallPageCompress, SmallPageInput, false)->Name("CodecPair/PageState60KB/Compress")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CodecPair, SmallPageDecompress, SmallPageInput, true)->Name("CodecPair/PageState60KB/Decompress")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CodecPair, TextCompress, TextCorpus, false)->Name("CodecPair/DebianText4MB/Compress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, TextDecompress, TextCorpus, true)->Name("CodecPair/DebianText4MB/Decompress")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CodecPair, SmallTextCompress, SmallTextCorpus, false)->Name("CodecPair/DebianText60KB/Compress")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CodecPair, SmallTextDecompress, SmallTextCorpus, true)->Name("CodecPair/DebianText60KB/Decompress")->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(PageCompress, Ours)->Name("Codec/PageState1MB/Compress/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PageCompress, RawDeflate1)->Name("Codec/PageState1MB/Compress/deflate1")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PageCompress, Lz4Kept)->Name("Codec/PageState1MB/Compress/lz4")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PageDecompress, Ours)->Name("Codec/PageState1MB/Decompress/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PageDecompress, RawDeflate1)->Name("Codec/PageState1MB/Decompress/deflate1")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PageDecompress, Lz4Kept)->Name("Codec/PageState1MB/Decompress/lz4")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenCompress, Ours)->Name("Codec/RowTokens10k/Compress/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TokenCompressFreshCodec)->Name("Codec/RowTokens10k/Compress/ours_fresh_codec")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenCompress, RawDeflate1)->Name("Codec/RowTokens10k/Compress/deflate1")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenCompress, Lz4Kept)->Name("Codec/RowTokens10k/Compress/lz4")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenDecompress, Ours)->Name("Codec/RowTokens10k/Decompress/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenDecompress, RawDeflate1)->Name("Codec/RowTokens10k/Decompress/deflate1")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TokenDecompress, Lz4Kept)->Name("Codec/RowTokens10k/Decompress/lz4")->Unit(benchmark::kMillisecond);

}  // namespace codec_bench
