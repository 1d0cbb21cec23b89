// The coded-stream reader on hostile inputs: what a few bytes from outside cost
// the decoder. Each case reports its input size ("in_bytes"), the largest single
// block the reader asked for while decoding it ("peak_alloc") and the bytes it
// asked for in all ("alloc_total"), next to the time per read. The peer is a valid
// token of the same size read in the same run.
//
// Cases: a 13-byte block announcing 64 MiB; a 60-character token with one letter
// altered; random code bytes behind a header announcing 64 MiB; codes that each
// define a longer entry (the most output a code stream can produce per byte) and
// end short of what they announce (64 MiB: refused at once; as much as such codes
// could give: decoded to the end); and a second read of a region that failed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/Allocation.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateToken.h"
#include "foundation/strings/RefBuffer.h"

namespace hostile_input_bench {

using Bytes = std::vector<uint8_t>;
using qz::CSerialStream;

constexpr char16_t kKey[] = u"key of the list";

// Allocation requests through the module's helpers during one read.
struct AllocationMeter {
  static inline size_t largest = 0;
  static inline size_t total = 0;
  static bool Record(size_t bytes) {
    largest = std::max(largest, bytes);
    total += bytes;
    return false;
  }
  AllocationMeter() { largest = total = 0; }
  qz::CScopedService<qz::AllocationProbe> scope{qz::ModuleServices().foundation.allocationProbe, &Record};
};

void Report(benchmark::State& state, size_t inBytes, size_t largest, size_t total) {
  state.counters["in_bytes"] = double(inBytes);
  state.counters["peak_alloc"] = double(largest);
  state.counters["alloc_total"] = double(total);
  state.counters["peak_per_in_byte"] = double(largest) / double(inBytes);
}

Bytes Header(uint32_t codedLength, uint32_t plainLength) {
  return Bytes{4,
               uint8_t(codedLength),
               uint8_t(codedLength >> 8),
               uint8_t(codedLength >> 16),
               uint8_t(codedLength >> 24),
               uint8_t(plainLength),
               uint8_t(plainLength >> 8),
               uint8_t(plainLength >> 16),
               uint8_t(plainLength >> 24),
               0,
               0};
}

constexpr uint32_t k64MiB = 64u << 20;

Bytes ForgedHeader() {
  Bytes block = Header(2, k64MiB);
  block.push_back(0x62);
  block.push_back(0x00);
  return block;
}

Bytes RandomCodes(size_t n) {
  Bytes codes(n);
  uint32_t seed = 77;
  for (auto& b : codes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  Bytes block = Header(uint32_t(n), k64MiB);
  block.insert(block.end(), codes.begin(), codes.end());
  return block;
}

// 'a', then code after code naming the entry being defined: entry k is k + 1
// bytes long, so c codes produce about c²/2 bytes.
Bytes GreedyCodes(uint32_t count, bool atTheBound) {
  Bytes codes;
  uint32_t bits = 0, used = 0, width = 9, threshold = 512, next = 258;
  auto put = [&](uint32_t code) {
    bits |= code << used;
    used += width;
    while (used >= 8) codes.push_back(uint8_t(bits)), bits >>= 8, used -= 8;
  };
  put('a' + 1);
  for (uint32_t i = 0; i < count && next < 65536; ++i) {
    put(next);
    if (++next >= threshold && width < 16) threshold *= 2, ++width;
  }
  put(257);
  if (used > 0) codes.push_back(uint8_t(bits));
  // The most bytes that many code bytes could produce (the decoder's own bound):
  // announcing it makes the decoder do all the work before it finds the block short.
  const uint64_t most = (uint64_t(codes.size()) * 8 + 8) / 9;
  const uint32_t announced = atTheBound ? uint32_t(std::min<uint64_t>(k64MiB, most * (most + 1) / 2)) : k64MiB;
  Bytes block = Header(uint32_t(codes.size()), announced);
  block.insert(block.end(), codes.begin(), codes.end());
  return block;
}

// Loads the coded bytes into a fresh compressed stream and decodes it once.
void ReadBlock(benchmark::State& state, const Bytes& block) {
  size_t largest = 0, total = 0;
  for (auto _ : state) {
    CSerialStream stream(0, 1, 0, 1024, nullptr);
    stream.WriteCodedBytes(block.data(), uint32_t(block.size()));
    AllocationMeter meter;
    benchmark::DoNotOptimize(stream.Decode());
    largest = std::max(largest, AllocationMeter::largest);
    total = AllocationMeter::total;
  }
  Report(state, block.size(), largest, total);
}

void BM_ForgedHeader64MiB(benchmark::State& state) { ReadBlock(state, ForgedHeader()); }
BENCHMARK(BM_ForgedHeader64MiB);

void BM_RandomCodes64MiB(benchmark::State& state) { ReadBlock(state, RandomCodes(size_t(state.range(0)))); }
BENCHMARK(BM_RandomCodes64MiB)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 18);

void BM_GreedyCodes64MiB(benchmark::State& state) { ReadBlock(state, GreedyCodes(uint32_t(state.range(0)), false)); }
BENCHMARK(BM_GreedyCodes64MiB)->Arg(250)->Arg(1000)->Arg(4000);

// The worst a short block can do: it announces as much as its codes could give.
void BM_GreedyCodesAtTheBound(benchmark::State& state) {
  const Bytes block = GreedyCodes(uint32_t(state.range(0)), true);
  ReadBlock(state, block);
  // What the codes produce before they end (about count²/2 bytes).
  const double count = double(state.range(0));
  state.counters["produced"] = count * (count + 3) / 2 + 1;
}
BENCHMARK(BM_GreedyCodesAtTheBound)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A region that failed once: the next reads answer at once.
void BM_SecondReadOfAFailedRegion(benchmark::State& state) {
  const Bytes block = GreedyCodes(4000, true);
  CSerialStream stream(0, 1, 0, 1024, nullptr);
  stream.WriteCodedBytes(block.data(), uint32_t(block.size()));
  if (stream.Decode()) state.SkipWithError("the forged block decoded");
  size_t largest = 0;
  for (auto _ : state) {
    AllocationMeter meter;
    benchmark::DoNotOptimize(stream.Decode());
    largest = std::max(largest, AllocationMeter::largest);
  }
  Report(state, block.size(), largest, AllocationMeter::total);
}
BENCHMARK(BM_SecondReadOfAFailedRegion);

// Tokens: a valid 60-character row token (the peer) and the same text with one
// letter altered so that it no longer decodes.
std::string ValidToken() {
  qz::CStateToken token(kKey, nullptr);
  CSerialStream& s = token.Stream();
  s.Reset();
  s.WriteDword(7);
  s.WriteTaggedUtf8(u"row 12", true);
  const uint8_t digest[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  s.Write(digest, 20);
  s.WriteQword(-1);
  qz::CRefBuffer text;
  token.ToBase64(text);
  return text.GetText();
}

std::string AlteredToken() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string valid = ValidToken();
  for (size_t i = 0; i < valid.size() && valid[i] != '='; ++i) {
    std::string altered = valid;
    altered[i] = kLetters[(std::strchr(kLetters, valid[i]) - kLetters + 17) % 64];
    qz::CStateToken probe(kKey, nullptr);
    if (probe.ImportBase64(altered.c_str()) == 0) return altered;
  }
  return valid;
}

void ImportToken(benchmark::State& state, const std::string& text) {
  size_t largest = 0, total = 0;
  for (auto _ : state) {
    qz::CStateToken token(kKey, nullptr);
    AllocationMeter meter;
    benchmark::DoNotOptimize(token.ImportBase64(text.c_str()));
    largest = std::max(largest, AllocationMeter::largest);
    total = AllocationMeter::total;
  }
  Report(state, text.size(), largest, total);
}

void BM_ValidToken(benchmark::State& state) { ImportToken(state, ValidToken()); }
BENCHMARK(BM_ValidToken);

void BM_AlteredToken(benchmark::State& state) { ImportToken(state, AlteredToken()); }
BENCHMARK(BM_AlteredToken);

}  // namespace hostile_input_bench
