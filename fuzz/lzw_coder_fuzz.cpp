// The block coder on arbitrary bytes: its blocks are byte for byte those of the
// coder written from the format's rules, and decode back to the input. The input
// also goes in repeated (each copy changed a little), so that the dictionary grows
// wide, fills and resets.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/serial/StreamCompressor.h"
#include "foundation/testing/LzwReferenceCoder.h"

namespace lzw_coder_fuzz {

using Bytes = std::vector<uint8_t>;

// One compressor for the whole run: its pooled tables carry over from input to input.
qz::CStreamCompressor& Compressor() {
  static qz::CStreamCompressor compressor;
  compressor.SetUp(4);
  return compressor;
}

void Check(const Bytes& plain) {
  qz::CStreamCompressor& compressor = Compressor();
  Bytes block(plain.size() + 7);
  compressor.SetInput(plain.data(), plain.size());
  compressor.SetOutput(block.data(), block.size());
  const int64_t size = compressor.Compress();
  if (size < 5) std::abort();
  block.resize(size_t(size));
  if (block != qz::test::LzwReferenceCompress(plain)) std::abort();
  Bytes back(plain.size());
  compressor.SetInput(block.data(), block.size());
  compressor.SetOutput(back.data(), back.size());
  if (compressor.Decompress() != int64_t(plain.size()) || back != plain) std::abort();
}

}  // namespace lzw_coder_fuzz

extern "C" int QzFuzz_lzw_coder(const uint8_t* data, size_t size) {
  using lzw_coder_fuzz::Bytes;
  const Bytes plain(data, data + size);
  lzw_coder_fuzz::Check(plain);
  if (size == 0) return 0;
  const size_t copies = 2 + data[0] % 16;
  Bytes repeated;
  repeated.reserve(copies * size);
  for (size_t copy = 0; copy < copies; ++copy) {
    for (size_t i = 0; i < size; ++i) repeated.push_back(uint8_t(data[i] ^ ((i + copy) % 7 == 0 ? copy : 0)));
  }
  lzw_coder_fuzz::Check(repeated);
  return 0;
}
