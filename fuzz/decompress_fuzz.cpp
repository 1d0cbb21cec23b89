// The block decoder on arbitrary bytes: it must answer a size or -1, never read
// past the input or write past the output, give the answer and the bytes of the
// reference decoder for a coded block, and a block it accepts must survive a second
// coding round.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/StreamCompressor.h"
#include "foundation/testing/LzwReferenceCoder.h"

extern "C" int QzFuzz_decompress(const uint8_t* data, size_t size) {
  using qz::CStreamCompressor;
  // A lower plain-size limit than the module's default keeps every run small.
  static const bool limited = (qz::ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)limited;
  qz::LzwBlockInfo info;
  const qz::LzwBlockCheck check = qz::CLzwCodec::InspectBlock(data, size, &info);
  // Size the output from the header the way the stream does, after the check.
  const size_t capacity = check == qz::LzwBlockCheck::Ok ? info.plainSize : 64;
  std::vector<uint8_t> input(data, data + size);  // exact size: overreads are caught
  std::vector<uint8_t> output(capacity);
  CStreamCompressor compressor;
  compressor.SetUp(4);
  compressor.SetInput(input.data(), input.size());
  compressor.SetOutput(output.data(), output.size());
  const int64_t plain = compressor.Decompress();
  if (plain < -1 || plain > int64_t(capacity)) std::abort();
  // Through a growable area: the same answer and bytes, and never more room than
  // the block announces.
  struct Area final : qz::ILzwOutputArea {
    std::vector<uint8_t> bytes;
    uint8_t* Grow(size_t needed, size_t, size_t* room) override {
      if (needed > bytes.size()) bytes.resize(needed);
      *room = bytes.size();
      return bytes.data();
    }
  } area;
  compressor.SetGrowableOutput(&area);
  const int64_t grown = compressor.Decompress();
  compressor.SetGrowableOutput(nullptr);
  if (check == qz::LzwBlockCheck::Ok && grown != plain) std::abort();
  if (area.bytes.size() > info.plainSize && check == qz::LzwBlockCheck::Ok) std::abort();
  if (plain > 0 && !std::equal(output.begin(), output.begin() + plain, area.bytes.begin())) std::abort();
  // A block the header check refuses never decodes to data.
  if (check != qz::LzwBlockCheck::Ok && plain > 0) std::abort();
  if (check == qz::LzwBlockCheck::Ok && info.type == qz::kLzwBlockCoded && info.plainSize > 0) {
    std::vector<uint8_t> expected;
    const int64_t answer =
        qz::test::LzwReferenceDecodeCodes(input.data() + qz::kLzwCodedHeaderSize,
                                          size_t(info.codedSize) - qz::kLzwCodedHeaderSize, info.plainSize, &expected);
    if (answer != plain) std::abort();
    if (plain > 0 && !std::equal(expected.begin(), expected.end(), output.begin())) std::abort();
  }
  if (plain <= 0) return 0;

  // Whatever decoded must code and decode back to the same bytes.
  output.resize(size_t(plain));
  std::vector<uint8_t> block(output.size() + 7);
  compressor.SetInput(output.data(), output.size());
  compressor.SetOutput(block.data(), block.size());
  const int64_t coded = compressor.Compress();
  if (coded < 5 || coded > int64_t(output.size()) + 5) std::abort();
  block.resize(size_t(coded));
  std::vector<uint8_t> back(output.size());
  compressor.SetInput(block.data(), block.size());
  compressor.SetOutput(back.data(), back.size());
  if (compressor.Decompress() != plain || back != output) std::abort();
  return 0;
}
