#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/StreamCompressor.h"
#include "foundation/testing/LzwReferenceCoder.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LzwReferenceCompress;
using test::LzwReferenceDecodeCodes;
using test::LzwReferenceStats;

Bytes Compress(CStreamCompressor& compressor, const Bytes& plain) {
  Bytes out(plain.size() + 7, 0xEE);
  compressor.SetInput(plain.data(), plain.size());
  compressor.SetOutput(out.data(), out.size());
  const int64_t size = compressor.Compress();
  EXPECT_GE(size, 0);
  out.resize(size < 0 ? 0 : size_t(size));
  return out;
}

Bytes Compress(const Bytes& plain) {
  CStreamCompressor compressor;
  compressor.SetUp(4);
  return Compress(compressor, plain);
}

// Answers the decoder's result and fills *plain with the bytes it produced.
int64_t Decompress(const Bytes& block, Bytes* plain, size_t capacity) {
  CStreamCompressor compressor;
  compressor.SetUp(4);
  plain->assign(capacity, 0);
  compressor.SetInput(block.data(), block.size());
  compressor.SetOutput(plain->data(), plain->size());
  const int64_t size = compressor.Decompress();
  if (size >= 0) plain->resize(size_t(size));
  return size;
}

Bytes PseudoRandom(size_t n, uint32_t seed) {
  Bytes bytes(n);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  return bytes;
}

// Text-like data from a small vocabulary: compresses well and, in bulk, fills
// the dictionary.
Bytes Words(size_t n, uint32_t seed, int vocabulary) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "<tr>", "</td>",
                                       "value=\"", "42", "0x7F", "\r\n", "QZPage", "row ", "colonne "};
  Bytes bytes;
  bytes.reserve(n);
  while (bytes.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 8;
    if (int(r % 100) < vocabulary) {
      const char* w = kWords[r % 14];
      bytes.insert(bytes.end(), w, w + std::strlen(w));
    } else {
      bytes.push_back(uint8_t(r >> 12));
    }
  }
  bytes.resize(n);
  return bytes;
}

// Random letters from the first `letters` of the alphabet.
Bytes Letters(size_t n, uint32_t seed, int letters) {
  Bytes bytes(n);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t('a' + (seed >> 16) % uint32_t(letters));
  }
  return bytes;
}

// Incompressible bytes (xorshift).
Bytes Noise(size_t n, uint64_t seed) {
  Bytes bytes(n);
  for (auto& b : bytes) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    b = uint8_t(seed >> 24);
  }
  return bytes;
}

// Element blocks as a saved page holds them: versions, block lengths, property
// words, names, captions and style texts between text tags.
Bytes PageLike(size_t size) {
  static const char* const kKinds[] = {"SAI_", "BTN_", "LIB_", "TABLE_", "COMBO_", "IMG_", "CELL_", "LOOP_"};
  static const char* const kCaptions[] = {"Nom du client", "Adresse", "Code postal", "Ville", "Valider"};
  uint32_t seed = 2024;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  Bytes out;
  auto dword = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto text = [&](const std::string& t) {
    out.insert(out.end(), {0xFF, 0xCE, 0x88, 0xF1});
    dword(uint32_t(t.size() + 13));
    out.insert(out.end(), t.begin(), t.end());
    out.insert(out.end(), {0x00, 0xFE, 0xED, 0x98, 0xE1});
  };
  for (uint32_t element = 0; out.size() < size; ++element) {
    dword(12);
    dword(0x20000 + next() % 8);
    text(std::string(kKinds[element % 8]) + std::to_string(element % 97));
    text(kCaptions[next() % 5]);
    for (int p = 0; p < 24; ++p) dword((next() % 4 == 0) ? next() % 1000 : uint32_t(p * 4));
    if (element % 3 == 0) {
      const uint32_t points = 8 + next() % 10;
      const uint32_t colour = next() % 900000;
      text("font-size:" + std::to_string(points) + "pt;color:#" + std::to_string(colour) + ";");
    }
  }
  out.resize(size);
  return out;
}

// Installed licence texts, in name order, up to `size` bytes (empty where there are none).
Bytes LicenceTexts(size_t size) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/usr/share/doc", error)) {
    if (fs::is_regular_file(entry.path() / "copyright", error)) files.push_back(entry.path() / "copyright");
  }
  std::sort(files.begin(), files.end());
  Bytes out;
  for (const fs::path& file : files) {
    if (out.size() >= size) break;
    std::ifstream in(file, std::ios::binary);
    out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (out.size() > size) out.resize(size);
  return out;
}

uint64_t Digest(const Bytes& bytes) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Packs (code, width) pairs least significant bit first behind a type-4 header.
Bytes CodedBlock(const std::vector<std::pair<uint32_t, uint32_t>>& codes, uint32_t plainLength) {
  Bytes stream;
  uint32_t bits = 0, count = 0;
  for (auto [code, width] : codes) {
    bits |= code << count;
    count += width;
    while (count >= 8) stream.push_back(uint8_t(bits)), bits >>= 8, count -= 8;
  }
  if (count > 0) stream.push_back(uint8_t(bits));
  const uint32_t m = uint32_t(stream.size());
  const uint8_t header[11] = {4, uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24), uint8_t(plainLength),
                              uint8_t(plainLength >> 8), uint8_t(plainLength >> 16), uint8_t(plainLength >> 24), 0, 0};
  stream.insert(stream.begin(), header, header + 11);
  return stream;
}

class LzwCodecTest : public ::testing::Test {};

TEST_F(LzwCodecTest, NineteenBytesAreStored) {
  const Bytes plain(19, 'a');
  Bytes expected{0x00, 0x13, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), plain.begin(), plain.end());
  EXPECT_EQ(Compress(plain), expected);
}

TEST_F(LzwCodecTest, HundredZeroBytesGiveTheExpectedCodedBlock) {
  // Runs of zeros: the byte, then entries 258..269 of lengths 2..13 (91 bytes), then
  // entry 265 for the last 9 bytes, then the end code; all codes 9 bits wide.
  std::vector<std::pair<uint32_t, uint32_t>> codes{{1, 9}};
  for (uint32_t c = 258; c <= 269; ++c) codes.push_back({c, 9});
  codes.push_back({265, 9});
  codes.push_back({257, 9});
  const Bytes plain(100, 0);
  const Bytes block = Compress(plain);
  EXPECT_EQ(block, CodedBlock(codes, 100));
  ASSERT_EQ(block.size(), 28u);  // 11 + 15 codes x 9 bits in 17 bytes

  CLzwCodec codec;
  EXPECT_EQ(codec.CodedSize(block.data(), block.size()), 28);
  EXPECT_EQ(codec.PlainSize(block.data(), block.size()), 100);
  Bytes back;
  EXPECT_EQ(Decompress(block, &back, 100), 100);
  EXPECT_EQ(back, plain);
}

TEST_F(LzwCodecTest, PseudoRandomThousandBytesAreStored) {
  const Bytes plain = PseudoRandom(1000, 7);
  const Bytes block = Compress(plain);
  ASSERT_EQ(block.size(), 1005u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{0x00, 0xE8, 0x03, 0x00, 0x00}));
  EXPECT_EQ(Bytes(block.begin() + 5, block.end()), plain);
  EXPECT_EQ(LzwReferenceCompress(plain), block);
}

// Two-letter text fills the dictionary without a failed insertion; the noise behind
// it then drags the running ratio down until the full dictionary is reset.
Bytes FullThenWorse() {
  Bytes plain = Letters(1500000, 3, 2);
  const Bytes noise = Noise(3000000, 99);
  plain.insert(plain.end(), noise.begin(), noise.end());
  return plain;
}

TEST_F(LzwCodecTest, RoundTripsMatchTheReferenceCoder) {
  const Bytes fullThenWorse = FullThenWorse();
  struct Case {
    const char* name;
    Bytes plain;
  };
  const std::vector<Case> cases{
      {"empty", {}},
      {"one byte", {42}},
      {"twenty bytes", Bytes(20, 'x')},
      {"row token", Words(60, 1, 90)},
      {"small text", Words(5000, 2, 80)},
      {"long runs", Bytes(300000, 0)},
      {"insertions fail", Words(2000000, 4, 97)},
      {"full dictionary", fullThenWorse},
  };
  LzwReferenceStats total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LzwReferenceStats stats;
    const Bytes block = Compress(c.plain);
    EXPECT_EQ(block, LzwReferenceCompress(c.plain, &stats));
    total.addFailureResets += stats.addFailureResets;
    total.fullDictionaryChecks += stats.fullDictionaryChecks;
    total.ratioResets += stats.ratioResets;
    total.maxWidth = std::max(total.maxWidth, stats.maxWidth);
    EXPECT_LE(block.size(), c.plain.size() + 5);
    Bytes back;
    EXPECT_EQ(Decompress(block, &back, c.plain.size()), int64_t(c.plain.size()));
    EXPECT_EQ(back, c.plain);
  }
  // The inputs reach every rule of the coder.
  EXPECT_GT(total.addFailureResets, 0);
  EXPECT_GT(total.fullDictionaryChecks, 0);
  EXPECT_GT(total.ratioResets, 0);
  EXPECT_EQ(total.maxWidth, 16);
}

TEST_F(LzwCodecTest, CodedBytesStayTheSame) {
  // Digests of the blocks the coder made before its tables changed shape: the
  // bytes are part of every saved state. The inputs reach the stored fallback,
  // every code width, failed insertions and the full-dictionary reset.
  const Bytes fullThenWorse = FullThenWorse();
  struct Case {
    const char* name;
    Bytes plain;
    size_t size;
    uint64_t digest;
  };
  const std::vector<Case> cases{
      {"empty", {}, 5, 0xe4bc4fd9252be94full},
      {"one byte", {42}, 6, 0xcb35efcfac4dbf7cull},
      {"twenty bytes", Bytes(20, 'x'), 19, 0x9f86237dc8912220ull},
      {"random bytes", Noise(5000, 5), 5005, 0x20141578257da481ull},
      {"zero runs", Bytes(300000, 0), 951, 0xe53e8df2dc75a6cdull},
      {"page state", PageLike(60000), 15440, 0xeda67d4244fee655ull},
      {"two letters", Letters(200000, 11, 2), 29118, 0xc91b72ea7fccd37full},
      {"insertions fail", Words(2000000, 4, 97), 369679, 0x53d02413cea56b0bull},
      {"full dictionary", fullThenWorse, 4049298, 0x7be976986b77ce2full},
  };
  CStreamCompressor reused;
  reused.SetUp(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = Compress(reused, c.plain);
    EXPECT_EQ(block.size(), c.size);
    EXPECT_EQ(Digest(block), c.digest);
  }
  // Text nobody here wrote: the same bytes as the coder written from the rules.
  const Bytes licences = LicenceTexts(1 << 20);
  if (licences.size() > 1000) {
    const Bytes block = Compress(reused, licences);
    EXPECT_EQ(block, LzwReferenceCompress(licences));
  }
}

TEST_F(LzwCodecTest, ReusedCodecGivesTheSameBytesAsAFreshOne) {
  const Bytes big = Words(400000, 8, 96);
  const Bytes small = Words(200, 9, 90);
  CStreamCompressor reused;
  reused.SetUp(4);
  const Bytes first = Compress(reused, small);
  Compress(reused, big);
  EXPECT_EQ(Compress(reused, small), first);
  EXPECT_EQ(first, LzwReferenceCompress(small));
  // Small inputs one after the other: each starts from a clean dictionary, with
  // nothing left of what the one before it learnt.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Bytes text = seed % 2 ? Words(100 + seed * 37, seed, 85) : Letters(100 + seed * 37, seed, 3);
    EXPECT_EQ(Compress(reused, text), LzwReferenceCompress(text));
  }
}

// Many random inputs of every shape the coder meets (text, small alphabets, noise, page
// states, series of numbers, a block repeated with a few bytes changed, and joins of
// these) and of random lengths, through one reused codec: the coder's bytes are the
// reference coder's, and they decode back.
TEST_F(LzwCodecTest, RandomInputsGiveTheReferenceCodersBytes) {
  std::mt19937 random(20261217);
  auto pick = [&](uint32_t below) { return uint32_t(random() % below); };
  auto numbers = [&](size_t n) {
    Bytes out;
    const double step = double(pick(1000)) / 8.0;
    for (double v = double(pick(100)); out.size() < n; v += step * double(1 + pick(3))) {
      uint8_t bytes[8];
      std::memcpy(bytes, &v, 8);
      out.insert(out.end(), bytes, bytes + 8);
    }
    out.resize(n);
    return out;
  };
  auto shaped = [&](size_t n) -> Bytes {
    const uint32_t seed = uint32_t(random());
    switch (pick(7)) {
      case 0: return Words(n, seed, 1 + int(pick(100)));
      case 1: return Letters(n, seed, 1 + int(pick(6)));
      case 2: return Noise(n, seed | 1u);
      case 3: return PageLike(n);
      case 4: return numbers(n);
      case 5: {
        Bytes block = Words(1 + pick(3000), seed, 90);
        Bytes out;
        while (out.size() < n) {
          out.insert(out.end(), block.begin(), block.end());
          block[pick(uint32_t(block.size()))] = uint8_t(random());
        }
        out.resize(n);
        return out;
      }
      default: return Bytes(n, uint8_t(random()));
    }
  };
  CStreamCompressor reused;
  reused.SetUp(4);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const size_t n = pick(8) == 0 ? pick(40) : pick(4) == 0 ? 100000 + pick(300000) : pick(20000);
    Bytes plain = shaped(n);
    if (pick(3) == 0) {
      const Bytes tail = shaped(pick(20000));
      plain.insert(plain.end(), tail.begin(), tail.end());
    }
    const Bytes block = Compress(reused, plain);
    ASSERT_EQ(block, LzwReferenceCompress(plain));
    Bytes back;
    ASSERT_EQ(Decompress(block, &back, plain.size()), int64_t(plain.size()));
    ASSERT_EQ(back, plain);
  }
}

TEST_F(LzwCodecTest, HandWrittenCodeStreams) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    uint32_t plainLength;
    int64_t answer;
    std::string plain;
  };
  const uint32_t a = 'a' + 1, b = 'b' + 1;
  const std::vector<Case> cases{
      {"code being defined", {{a, 9}, {258, 9}, {257, 9}}, 3, 3, "aaa"},
      {"reset then a byte", {{a, 9}, {0, 9}, {b, 9}, {257, 9}}, 2, 2, "ab"},
      {"reset then the end", {{a, 9}, {0, 9}, {257, 9}}, 1, 1, "a"},
      {"stops at the plain length", {{a, 9}, {b, 9}, {258, 9}}, 3, 3, "aba"},
      {"entry after a reset", {{a, 9}, {0, 9}, {258, 9}}, 3, -1, ""},
      {"reset after a reset", {{a, 9}, {0, 9}, {0, 9}, {b, 9}}, 2, -1, ""},
      {"code beyond the next code", {{a, 9}, {259, 9}}, 3, -1, ""},
      {"entry as first code", {{258, 9}}, 2, -1, ""},
      {"reset as first code", {{0, 9}, {a, 9}}, 1, -1, ""},
      {"stream ends early", {{a, 9}, {257, 9}}, 5, -1, ""},
      {"input runs out", {{a, 9}}, 4, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes back;
    EXPECT_EQ(Decompress(CodedBlock(c.codes, c.plainLength), &back, c.plainLength), c.answer);
    if (c.answer >= 0) {
      EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
    } else {
      EXPECT_EQ(back, Bytes(c.plainLength, 0)) << "no half-decoded bytes are left";
    }
  }
}

TEST_F(LzwCodecTest, AFailedDecodeClearsWhatShortCopiesWrotePastTheEnd) {
  // Short strings are copied in blocks that reach past the output decoded so far; a
  // later failure leaves none of those bytes in the caller's output either.
  const uint32_t a = 'a' + 1, b = 'b' + 1;
  const Bytes block = CodedBlock({{a, 9}, {b, 9}, {258, 9}, {259, 9}, {260, 9}, {258, 9}, {0, 9}, {0, 9}}, 30);
  CLzwCodec codec;
  Bytes out(30, 0);
  codec.SetInput(block.data(), block.size());
  codec.SetOutput(out.data(), out.size());
  EXPECT_EQ(codec.Decompress(), -1);
  EXPECT_EQ(out, Bytes(30, 0));
}

TEST_F(LzwCodecTest, BadHeadersFailCleanly) {
  Bytes back;
  const Bytes stored = Compress(Bytes(19, 'q'));
  const Bytes coded = Compress(Bytes(100, 0));
  struct Case {
    const char* name;
    Bytes block;
    size_t capacity;
    int64_t answer;
    LzwBlockCheck check;
  };
  Bytes bigStored{0, 0xFF, 0xFF, 0xFF, 0x7F};  // announces 2 GB
  Bytes bigCoded = coded;
  bigCoded[8] = 0x7F;
  Bytes byte9 = coded;
  byte9[9] = 1;
  Bytes byte10 = coded;
  byte10[10] = 0x40;
  const std::vector<Case> cases{
      {"empty input", {}, 10, -1, LzwBlockCheck::Truncated},
      {"short stored header", {0, 19, 0}, 19, -1, LzwBlockCheck::Truncated},
      {"stored bytes missing", Bytes(stored.begin(), stored.end() - 1), 19, -1, LzwBlockCheck::Truncated},
      {"stored block over the output", stored, 18, -1, LzwBlockCheck::Ok},
      {"stored size over the limit", bigStored, 19, -1, LzwBlockCheck::TooLarge},
      {"short coded header", Bytes(coded.begin(), coded.begin() + 10), 100, -1, LzwBlockCheck::Truncated},
      {"code bytes missing", Bytes(coded.begin(), coded.end() - 1), 100, -1, LzwBlockCheck::Truncated},
      {"coded size over the limit", bigCoded, 100, -1, LzwBlockCheck::TooLarge},
      {"coded block over the output", coded, 99, -1, LzwBlockCheck::Ok},
      {"empty block", {2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 5, 0, LzwBlockCheck::Ok},
      {"unknown type", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, -1, LzwBlockCheck::UnknownType},
      {"coded header byte 9 set", byte9, 100, -1, LzwBlockCheck::BadHeader},
      {"coded header byte 10 set", byte10, 100, -1, LzwBlockCheck::BadHeader},
      {"empty header byte 9 set", {2, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0}, 5, -1, LzwBlockCheck::BadHeader},
      {"empty header byte 10 set", {2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0x80}, 5, -1, LzwBlockCheck::BadHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decompress(c.block, &back, c.capacity), c.answer);
    EXPECT_EQ(CLzwCodec::InspectBlock(c.block.data(), c.block.size(), nullptr), c.check);
  }

  CLzwCodec codec;
  const Bytes unknown{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(codec.CodedSize(unknown.data(), unknown.size()), -1);
  EXPECT_EQ(codec.PlainSize(unknown.data(), unknown.size()), -1);
  EXPECT_EQ(codec.CodedSize(coded.data(), 10), -1);
  const Bytes empty{2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
  EXPECT_EQ(codec.CodedSize(empty.data(), empty.size()), 11);
  EXPECT_EQ(codec.PlainSize(empty.data(), empty.size()), 5);
  EXPECT_EQ(codec.MaxCodedSize(1000), 1007);

  // The limit is a setting: a block that fits today's limit is refused under a lower one.
  std::optional<CScopedService<uint32_t>> limit(std::in_place, ModuleServices().foundation.maxPlainSize, 99);
  EXPECT_EQ(Decompress(coded, &back, 100), -1);
  EXPECT_EQ(CLzwCodec::InspectBlock(coded.data(), coded.size(), nullptr), LzwBlockCheck::TooLarge);
  limit.emplace(ModuleServices().foundation.maxPlainSize, 100);
  LzwBlockInfo info;
  EXPECT_EQ(CLzwCodec::InspectBlock(coded.data(), coded.size(), &info), LzwBlockCheck::Ok);
  EXPECT_EQ(info.type, kLzwBlockCoded);
  EXPECT_EQ(info.codedSize, coded.size());
  EXPECT_EQ(info.plainSize, 100u);
}

// A growable output that records how large it was asked to grow.
class CRecordingArea final : public ILzwOutputArea {
 public:
  uint8_t* Grow(size_t needed, size_t kept, size_t* capacity) override {
    EXPECT_LE(kept, bytes.size());
    ++grows;
    largest = std::max(largest, needed);
    if (needed > bytes.size()) bytes.resize(needed);
    *capacity = bytes.size();
    return bytes.data();
  }
  Bytes bytes;
  size_t largest = 0;
  int grows = 0;
};

int64_t DecompressGrowing(const Bytes& block, CRecordingArea& area) {
  CStreamCompressor compressor;
  compressor.SetUp(4);
  compressor.SetInput(block.data(), block.size());
  compressor.SetGrowableOutput(&area);
  return compressor.Decompress();
}

TEST_F(LzwCodecTest, GrowableOutputFollowsTheBytesProduced) {
  // What a block announces is a ceiling: a 13-byte block announcing 64 MiB gets
  // a few KB of room, not 64 MiB.
  const Bytes forged{4, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0x62, 0x00};
  CRecordingArea small;
  EXPECT_EQ(DecompressGrowing(forged, small), -1);
  EXPECT_LE(small.largest, 4096u);
  // Nor does a block of many code bytes announcing what they could produce: its
  // first room is a bounded multiple of its code bytes (here 1,000 of them that
  // fail at the first code, announcing 300,000 bytes).
  Bytes many{4, 0xE8, 0x03, 0, 0, 0xE0, 0x93, 0x04, 0, 0, 0};
  many.resize(many.size() + 1000, 0xFF);
  CRecordingArea bounded;
  EXPECT_EQ(DecompressGrowing(many, bounded), -1);
  EXPECT_LE(bounded.largest, 16u * 1000u);

  // A long valid block grows by doubling up to its exact plain size.
  const Bytes plain = Words(1000000, 5, 95);
  const Bytes block = Compress(plain);
  CRecordingArea area;
  ASSERT_EQ(DecompressGrowing(block, area), int64_t(plain.size()));
  EXPECT_EQ(area.largest, plain.size());
  EXPECT_LE(area.grows, 12);
  EXPECT_EQ(Bytes(area.bytes.begin(), area.bytes.begin() + plain.size()), plain);

  // A stored block through a growable area: exactly its bytes.
  const Bytes stored = Compress(Bytes(19, 's'));
  CRecordingArea storedArea;
  ASSERT_EQ(DecompressGrowing(stored, storedArea), 19);
  EXPECT_EQ(storedArea.largest, 19u);
  EXPECT_EQ(Bytes(storedArea.bytes.begin(), storedArea.bytes.begin() + 19), Bytes(19, 's'));
}

// Decodes a type-4 block into a fixed output of the announced size, with guard bytes
// after it that nothing may touch, and into a growable area: both give the expected
// answer and bytes, and a failure leaves no bytes in the fixed output.
void ExpectDecodes(const Bytes& block, int64_t answer, const Bytes& expected) {
  uint32_t n;
  std::memcpy(&n, block.data() + 5, 4);
  Bytes back(n + 64, 0);
  std::fill(back.begin() + n, back.end(), 0xA5);
  CLzwCodec codec;
  codec.SetInput(block.data(), block.size());
  codec.SetOutput(back.data(), n);
  EXPECT_EQ(codec.Decompress(), answer);
  EXPECT_EQ(Bytes(back.begin() + n, back.end()), Bytes(64, 0xA5)) << "nothing is written past the output";
  back.resize(n);
  if (answer >= 0) {
    EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin(), expected.end()));
  } else {
    EXPECT_EQ(back, Bytes(n, 0)) << "no half-decoded bytes are left";
  }
  CRecordingArea area;
  EXPECT_EQ(DecompressGrowing(block, area), answer);
  EXPECT_LE(area.largest, n);
  if (answer >= 0 && area.bytes.size() >= n) {
    EXPECT_TRUE(std::equal(area.bytes.begin(), area.bytes.begin() + n, expected.begin(), expected.end()));
  }
}

// Random code streams, most of them such as no coder writes: strings of every length
// from the dictionary (the one being defined among them), single bytes, resets, end
// codes and codes beyond the next one anywhere, announced plain lengths that the
// stream reaches, overshoots (the last string cut) or misses, and code bytes cut
// short. The decoder gives the answer and the bytes of the reference decoder, into a
// fixed output (never writing past it) and into a growable one, and a failure leaves
// no bytes behind.
TEST_F(LzwCodecTest, RandomCodeStreamsDecodeAsTheReferenceDecoderDoes) {
  std::mt19937 random(1262026);
  auto pick = [&](uint32_t below) { return uint32_t(random() % below); };
  auto randomCodes = [&] {
    const uint32_t damage = pick(3) == 0 ? 0 : pick(20);  // per thousand codes
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    uint32_t next = 258, width = 9;
    bool first = true;
    const size_t count = 1 + pick(pick(4) == 0 ? 20 : 1500);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t r = pick(1000);
      uint32_t code;
      if (r < damage / 3) {
        code = 0;
      } else if (r < 2 * damage / 3) {
        code = std::min((1u << width) - 1, next + 1 + pick(8));
      } else if (r < damage) {
        code = 257;
      } else if (first || next == 258 || r < 250) {
        code = 1 + pick(256);
      } else if (r < 280) {
        code = next;
      } else if (r < 400) {
        code = next - 1 - pick(std::min(16u, next - 258));
      } else {
        code = 258 + pick(next - 258);
      }
      codes.push_back({code, width});
      if (code == 0) {
        next = 258, width = 9, first = true;
      } else if (first) {
        first = false;
      } else if (next < 65536) {
        ++next;
        if (width < 16 && next >= (1u << width)) ++width;
      }
    }
    if (pick(2) == 0) codes.push_back({257, width});
    return CodedBlock(codes, 0);
  };
  int failures = 0, successes = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // Half the streams as the coder writes them, for strings of a saved state's lengths.
    Bytes block =
        round % 2 ? randomCodes() : Compress(pick(2) ? PageLike(20 + pick(20000)) : Words(20 + pick(20000), round, 90));
    if (block[0] != kLzwBlockCoded) continue;
    // What the codes produce, then the plain length announced for it: that, less
    // (the last strings cut) or more.
    Bytes produced;
    (void)LzwReferenceDecodeCodes(block.data() + 11, block.size() - 11, UINT32_MAX, &produced);
    const uint32_t made = uint32_t(produced.size());
    const uint32_t form = pick(5);
    const uint32_t n = form < 3 ? made : form == 3 ? made - pick(std::min(made, 300u)) : made + 1 + pick(100);
    if (n == 0) continue;
    std::memcpy(block.data() + 5, &n, 4);
    if (pick(8) == 0) {
      const uint32_t m = uint32_t(block.size() - 11) - pick(uint32_t(block.size() - 11));
      block.resize(11 + m);
      std::memcpy(block.data() + 1, &m, 4);
    }
    Bytes expected;
    const int64_t answer = LzwReferenceDecodeCodes(block.data() + 11, block.size() - 11, n, &expected);
    ExpectDecodes(block, answer, expected);
    if (::testing::Test::HasFailure()) return;
    (answer < 0 ? failures : successes) += 1;
  }
  // Both answers are common.
  EXPECT_GT(failures, 50);
  EXPECT_GT(successes, 50);
}

// Every announced length up to what the codes produce, so that the output ends at
// every place in and between the strings: single bytes, strings of 2 to 74 bytes (a
// run, each code the one being defined), and the strings of a saved state. A length
// within the last string decodes (the string cut there); below it, codes are left over.
TEST_F(LzwCodecTest, OutputsEndingAnywhereDecodeAsTheReferenceDecoderDoes) {
  std::vector<std::pair<uint32_t, uint32_t>> run{{'a' + 1, 9}};
  for (uint32_t code = 258; code <= 330; ++code) run.push_back({code, 9});
  std::vector<std::pair<uint32_t, uint32_t>> bytes;
  for (uint32_t i = 0; i < 200; ++i) bytes.push_back({1 + i % 7, 9});
  const Bytes page = Compress(PageLike(1500));
  ASSERT_EQ(page[0], kLzwBlockCoded);
  for (Bytes block : {CodedBlock(run, 0), CodedBlock(bytes, 0), page}) {
    Bytes produced;
    (void)LzwReferenceDecodeCodes(block.data() + 11, block.size() - 11, UINT32_MAX, &produced);
    for (uint32_t n = 1; n <= produced.size(); ++n) {
      SCOPED_TRACE(n);
      std::memcpy(block.data() + 5, &n, 4);
      Bytes expected;
      ExpectDecodes(block, LzwReferenceDecodeCodes(block.data() + 11, block.size() - 11, n, &expected), expected);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(LzwCodecTest, CompressorModes) {
  const Bytes plain(100, 0);
  CStreamCompressor compressor;
  EXPECT_EQ(compressor.Mode(), CStreamCompressor::kModeUnset);
  compressor.SetUp(1);  // any non-zero mode codes with LZW
  EXPECT_EQ(compressor.Mode(), CStreamCompressor::kModeLzw);
  CLzwCodec* const codec = compressor.Codec();
  compressor.SetUp(0);  // a codec exists: kept
  compressor.SetUp(4);
  EXPECT_EQ(compressor.Codec(), codec);

  // Decompression sets up for the block's type and returns to the mode it had.
  const Bytes stored = Compress(Bytes(19, 'z'));
  Bytes out(19);
  compressor.SetInput(stored.data(), stored.size());
  compressor.SetOutput(out.data(), out.size());
  EXPECT_EQ(compressor.Decompress(), 19);
  EXPECT_EQ(out, Bytes(19, 'z'));
  EXPECT_EQ(compressor.Mode(), CStreamCompressor::kModeLzw);
  EXPECT_EQ(compressor.Input(), stored.data());

  // Compress clears the input; an output area below n + 7 is refused.
  Bytes small(plain.size() + 6);
  compressor.SetInput(plain.data(), plain.size());
  compressor.SetOutput(small.data(), small.size());
  EXPECT_EQ(compressor.Compress(), -1);
  EXPECT_EQ(compressor.Input(), nullptr);

  CStreamCompressor storedOnly;
  storedOnly.SetUp(0);
  EXPECT_EQ(storedOnly.Mode(), CStreamCompressor::kModeStoredOnly);
  const Bytes block = Compress(storedOnly, plain);
  ASSERT_EQ(block.size(), 105u);
  EXPECT_EQ(block[0], kLzwBlockStored);
}

}  // namespace
}  // namespace qz
