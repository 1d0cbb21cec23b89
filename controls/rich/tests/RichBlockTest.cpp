// The rich kinds' block reader and writer: what a block holds is read back, and bytes
// that do not make a block (cut, out of range, a count larger than the bytes left, too
// deep a nesting) are refused with their numbered errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/rich/RichBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {
namespace rich_block_test {

std::vector<uint8_t> Written(const std::function<void(CSerialStream&)>& write) {
  CSerialStream stream(0, 0);
  write(stream);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// The error a read of the bytes raises, 0 when none.
int32_t ErrorOf(const std::vector<uint8_t>& bytes, const std::function<void(CSerialStream&)>& read) {
  CSerialStream stream(0, 0);
  if (!bytes.empty()) stream.Write(bytes.data(), uint32_t(bytes.size()));
  stream.Rewind();
  try {
    read(stream);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

// A block of version 5 holding a count and that many words.
std::vector<uint8_t> CountedBlock(int32_t count, int32_t stored) {
  return Written([&](CSerialStream& s) {
    CRichBlockWriter block(s, 5);
    s.WriteDword(stored);
    for (int32_t i = 0; i < count; ++i) s.WriteDword(i * 7);
    block.End();
  });
}

void ReadCounted(CSerialStream& s, std::vector<int32_t>* out) {
  CRichBlockReader block(s, 3, 9);
  const int32_t count = block.ReadCount(4);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t word = s.ReadDwordValue();
    if (out) out->push_back(word);
  }
  block.End();
}

TEST(RichBlockTest, ABlockReadsBackWhatItHolds) {
  std::vector<int32_t> words;
  EXPECT_EQ(ErrorOf(CountedBlock(3, 3), [&](CSerialStream& s) { ReadCounted(s, &words); }), 0);
  EXPECT_EQ(words, (std::vector<int32_t>{0, 7, 14}));
  // The length is patched: version, length (itself and the rest), then the payload.
  const std::vector<uint8_t> bytes = CountedBlock(3, 3);
  ASSERT_EQ(bytes.size(), 4u + 4u + 4u + 12u);
  EXPECT_EQ(bytes[4], 20);
}

TEST(RichBlockTest, BadBlocksAreRefusedWithTheirNumbers) {
  const std::vector<uint8_t> good = CountedBlock(3, 3);
  std::vector<uint8_t> cut(good.begin(), good.end() - 2);
  std::vector<uint8_t> old = good;
  old[0] = 2;
  std::vector<uint8_t> newer = good;
  newer[0] = 10;
  struct CCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  };
  const CCase cases[] = {
      {"cut", cut, errors::kErrStreamOverrun},
      {"older than the oldest", old, errors::kErrVersionTooOld},
      {"newer than the newest", newer, errors::kErrVersionTooNew},
      {"a count beyond the bytes left", CountedBlock(3, 4), errors::kErrStreamOverrun},
      {"a huge count", CountedBlock(0, 0x7FFFFFFF), errors::kErrStreamOverrun},
      {"a negative count", CountedBlock(0, -1), errors::kErrStreamOverrun},
      {"nothing", {}, errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(ErrorOf(c.bytes, [](CSerialStream& s) { ReadCounted(s, nullptr); }), c.error) << c.what;
  }
}

TEST(RichBlockTest, ACountIsBoundedByItsOwnBlockNotByWhatFollows) {
  // The count claims the words that follow the block: they are not its own.
  std::vector<uint8_t> bytes = CountedBlock(1, 3);
  for (int i = 0; i < 8; ++i) bytes.push_back(0);
  EXPECT_EQ(ErrorOf(bytes, [](CSerialStream& s) { ReadCounted(s, nullptr); }), errors::kErrStreamOverrun);
}

// Blocks nested `depth` deep, the innermost holding one word.
std::vector<uint8_t> Nested(int32_t depth) {
  std::function<void(CSerialStream&, int32_t)> write = [&](CSerialStream& s, int32_t left) {
    CRichBlockWriter block(s, 1);
    s.WriteDword(left);
    if (left > 1) write(s, left - 1);
    block.End();
  };
  return Written([&](CSerialStream& s) { write(s, depth); });
}

void ReadNested(CSerialStream& s) {
  CRichBlockReader block(s, 1, 1);
  if (s.ReadDwordValue() > 1) ReadNested(s);
  block.End();
}

TEST(RichBlockTest, NestingIsLimited) {
  EXPECT_EQ(ErrorOf(Nested(kMaxRichBlockDepth), ReadNested), 0);
  EXPECT_EQ(ErrorOf(Nested(kMaxRichBlockDepth + 1), ReadNested), errors::kErrStreamOverrun);
  // A refused read leaves the count where it was.
  EXPECT_EQ(CRichBlockDepth::Current(), 0);
}

TEST(RichBlockTest, AMarkerWordAnnouncesABlockOnlyInTheDescriptionForm) {
  constexpr int32_t kMarker = int32_t(0xA12E45E9u);
  const CSerialOptions description = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  const CSerialOptions saved{};
  auto read = [&](const std::vector<uint8_t>& bytes, const CSerialOptions& options) {
    CSerialStream stream(0, 0);
    if (!bytes.empty()) stream.Write(bytes.data(), uint32_t(bytes.size()));
    stream.Rewind();
    const bool follows = TakeLevelMarker(stream, options, kMarker);
    return std::pair{follows, stream.GetPosition()};
  };
  const std::vector<uint8_t> marked = Written([&](CSerialStream& s) { s.WriteDword(kMarker); });
  const std::vector<uint8_t> other = Written([&](CSerialStream& s) { s.WriteDword(6); });
  EXPECT_EQ(read(marked, description), (std::pair{true, 4u}));
  EXPECT_EQ(read(other, description), (std::pair{false, 0u}));
  EXPECT_EQ(read({1, 2}, description), (std::pair{false, 0u}));
  EXPECT_EQ(read(other, saved), (std::pair{true, 0u}));
}

TEST(RichBlockTest, ALevelOwnsItsBlockWhenTheOptionsNameItOrNone) {
  EXPECT_TRUE(OwnsLevel(CSerialOptions{}, 100));
  EXPECT_TRUE(OwnsLevel(CSerialOptions{0, 100, -1}, 100));
  EXPECT_FALSE(OwnsLevel(CSerialOptions{0, 72, -1}, 100));
}

}  // namespace rich_block_test
}  // namespace qz::test
