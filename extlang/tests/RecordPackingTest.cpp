// Record descriptions: refusals, both caller layouts, array dimensions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "extlang/RecordDescription.h"

namespace qz::le {
namespace {

// Checks how a record description is built from item sizes and type characters, and how packing
// and unpacking carry bytes between a caller's buffer and the engine record. The packing tests
// mostly build through Make, fill one side, run PackRecordBuffer or UnpackRecordBuffer and compare
// the other side. The m_bCompact flag picks the caller layout: items aligned with gaps, or items
// end to end with length-prefixed texts. The description holds only a pointer to the caller's
// buffer, so each test's vector has to live as long as packing goes on. Descriptions end through
// this deleter, also when an ASSERT leaves a test early.
struct DescriptionDeleter {
  void operator()(RecordDescription* d) const { DestroyRecordDescription(d); }
};
using DescriptionPtr = std::unique_ptr<RecordDescription, DescriptionDeleter>;

// A refusal is recorded here but still comes back as a null pointer, so a test checks the result
// before it dereferences it.
DescriptionPtr Make(std::vector<uint32_t> sizes, const char* types, uint32_t recordSize, void* buffer,
                    bool compact) {
  DescriptionError error = kDescriptionOk;
  DescriptionPtr d(CreateRecordDescription("FILE", recordSize, sizes.data(), static_cast<uint32_t>(sizes.size()),
                                           types, buffer, &error));
  EXPECT_EQ(error, kDescriptionOk);
  // Creation leaves the flag at 0, so the layout has to be chosen here, before the first pack or
  // unpack.
  if (d) d->m_bCompact = compact;
  return d;
}

TEST(RecordDescription, CompactLayoutIsSizedFromCheckedTypes) {
  // The sizes add up to 25. With "1241480" the items start at 0, 2, 4, 8, 12, 16 and 24, so four
  // gap bytes make 29; the end is not rounded up to a multiple of 8.
  const uint32_t client[] = {1, 2, 4, 1, 4, 8, 5};
  // 1, gap 1, 2, 4, 1, gap 3, 4, 8, 5.
  EXPECT_EQ(CompactLayoutSize(client, 7, "1241480"), 29u);
  EXPECT_EQ(CompactLayoutSize(client, 7, "0000000"), 25u);
  // Letters name no alignment ("T" would read as 36, "N" as 30).
  EXPECT_EQ(CompactLayoutSize(client, 7, "TNNTNNN"), 0u);
  // The record size equals the sum of the items, so the type text is the one thing left to refuse.
  DescriptionError error = kDescriptionOk;
  EXPECT_EQ(CreateRecordDescription("CLIENT", 25, client, 7, "TNNTNNN", nullptr, &error), nullptr);
  EXPECT_EQ(error, kDescriptionBadType);
}

TEST(RecordDescription, BadDescriptionsAreRefused) {
  // These add up to 60: a case with a record of 60 bytes passes the size checks and reaches the
  // check it is meant for, while 59 is one byte short.
  const uint32_t sizes[] = {10, 20, 30};
  struct Case {
    const char* what;
    uint32_t recordSize;
    const uint32_t* sizes;
    // The case with 70,000 items still points at an array of three, so the count has to be refused
    // before the sizes are read.
    uint32_t count;
    const char* types;
    // The characters '/' and ':' are the direct neighbours of '0' and '9'. The byte 0xB9 would
    // become '9' if its top bit were dropped. Its literal is split so that the following 1 is not
    // read as part of the hex escape.
    DescriptionError expected;
  } cases[] = {
      {"record of 65,536 bytes", 65536, sizes, 3, "111", kDescriptionRecordTooLarge},
      {"record larger still", 0xFFFFFFFFu, sizes, 3, "111", kDescriptionRecordTooLarge},
      {"items larger than the record", 59, sizes, 3, "111", kDescriptionItemsTooLarge},
      {"no sizes", 60, nullptr, 3, "111", kDescriptionBadItems},
      {"no types", 60, sizes, 3, nullptr, kDescriptionBadItems},
      {"type text shorter than the items", 60, sizes, 3, "11", kDescriptionBadItems},
      {"more than 65,535 items", 60, sizes, 70000, "111", kDescriptionBadItems},
      {"letter as a type", 60, sizes, 3, "1T1", kDescriptionBadType},
      {"character below the digits", 60, sizes, 3, "11/", kDescriptionBadType},
      {"character above the digits", 60, sizes, 3, ":11", kDescriptionBadType},
      {"byte above 127", 60, sizes, 3, "1\xB9" "1", kDescriptionBadType},
  };
  for (const Case& c : cases) {
    DescriptionError error = kDescriptionOk;
    EXPECT_EQ(CreateRecordDescription("F", c.recordSize, c.sizes, c.count, c.types, nullptr, &error), nullptr)
        << c.what;
    EXPECT_EQ(error, c.expected) << c.what;
  }
  // The largest accepted record, items filling it exactly; the name is cut to 255.
  const uint32_t full[] = {65535};
  std::string longName(300, 'N');
  DescriptionPtr d(CreateRecordDescription(longName.c_str(), 65535, full, 1, "1", nullptr));
  ASSERT_TRUE(d);
  EXPECT_EQ(std::strlen(d->m_szFile), 255u);
  EXPECT_EQ(d->m_pDimensions[0], 1u);
  EXPECT_EQ(d->m_bCompact, 0u);
  // Probes 16 positions, from 0 to 61440, instead of all 65,535 bytes.
  for (uint32_t i = 0; i < 65535; i += 4096) ASSERT_EQ(d->m_pEngineRecord[i], 0) << "engine record zero-filled";
}

TEST(RecordPacking, CompactLayoutHasAlignmentGapsAndUnpackZeroesThem) {
  // Items 1, 4 and 8 bytes with the type characters 1, 4 and 8: a C structure.
  struct Caller {
    uint8_t flag;
    int32_t number;
    int64_t big;
  };
  // The compiler places the members at 0, 4 and 8, which is what the type characters 1, 4 and 8
  // ask for, so the computed layout can be held against a real structure.
  static_assert(sizeof(Caller) == 16);
  std::vector<uint8_t> caller(sizeof(Caller), 0xEE);
  DescriptionPtr d = Make({1, 4, 8}, "148", 13, caller.data(), true);
  ASSERT_TRUE(d);
  EXPECT_EQ(CallerLayoutSize(*d), 16u);
  // The members are copied one at a time so that bytes 1 to 3 keep their 0xEE; packing has to step
  // over them.
  Caller value{7, -2, 0x0102030405060708LL};
  std::memcpy(caller.data(), &value, 1);
  std::memcpy(caller.data() + 4, &value.number, 4);
  std::memcpy(caller.data() + 8, &value.big, 8);
  PackRecordBuffer(*d);
  // The engine record has no gaps: its items sit at 0, 1 and 5 and fill 13 bytes. The numbers are
  // unaligned there, hence the memcpy.
  EXPECT_EQ(d->m_pEngineRecord[0], 7);
  int32_t number;
  int64_t big;
  std::memcpy(&number, d->m_pEngineRecord + 1, 4);
  std::memcpy(&big, d->m_pEngineRecord + 5, 8);
  EXPECT_EQ(number, -2);
  EXPECT_EQ(big, value.big);

  // Refilling the buffer makes sure that the values and the zeroed gaps found below were written
  // by the unpacking.
  std::fill(caller.begin(), caller.end(), 0xEE);
  UnpackRecordBuffer(d.get());
  EXPECT_EQ(caller[0], 7);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(caller[i], 0) << "gap byte " << i;
  std::memcpy(&number, caller.data() + 4, 4);
  std::memcpy(&big, caller.data() + 8, 8);
  EXPECT_EQ(number, -2);
  EXPECT_EQ(big, value.big);
}

TEST(RecordPacking, TypeCharacterZeroNeverMakesAGap) {
  std::vector<uint8_t> caller = {1, 2, 3, 4, 5};
  // With '0' the 4-byte item stays at offset 1 and the layout takes 5 bytes; with '4' it would
  // start at offset 4 and end at 8.
  DescriptionPtr d = Make({1, 4}, "10", 5, caller.data(), true);
  ASSERT_TRUE(d);
  EXPECT_EQ(CallerLayoutSize(*d), 5u);
  PackRecordBuffer(*d);
  EXPECT_EQ(0, std::memcmp(d->m_pEngineRecord, caller.data(), 5));
}

TEST(RecordPacking, LengthPrefixedTextsRoundTrip) {
  // A text item of 10 bytes then a 2-byte number, no gaps.
  std::vector<uint8_t> caller(12, 0);
  DescriptionPtr d = Make({10, 2}, "12", 12, caller.data(), false);
  ASSERT_TRUE(d);
  // The first byte is the length and the text follows it. The four x characters lie beyond the
  // length of 5 and must not reach the engine record.
  caller[0] = 5;
  std::memcpy(caller.data() + 1, "HELLOxxxx", 9);
  caller[10] = 0x34;
  caller[11] = 0x12;
  PackRecordBuffer(*d);
  EXPECT_STREQ(reinterpret_cast<const char*>(d->m_pEngineRecord), "HELLO");
  EXPECT_EQ(d->m_pEngineRecord[6], 0) << "the rest of the element is zero-filled";
  EXPECT_EQ(d->m_pEngineRecord[10], 0x34);

  // A length byte above the room is cut to size - 1.
  caller[0] = 200;
  std::memcpy(caller.data() + 1, "ABCDEFGHI", 9);
  PackRecordBuffer(*d);
  // Building the string relies on a NUL in byte 9. The next item starts with 0x34, so a missing
  // NUL would lengthen the text and fail the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->m_pEngineRecord)), "ABCDEFGHI");

  // Engine text of the full element without a NUL: cut to 9 on the way back.
  std::memcpy(d->m_pEngineRecord, "0123456789", 10);
  UnpackRecordBuffer(d.get());
  // The length byte and nine characters fill the 10-byte item, so the last character, '9', is
  // dropped.
  EXPECT_EQ(caller[0], 9);
  EXPECT_EQ(0, std::memcmp(caller.data() + 1, "012345678", 9));
}

TEST(RecordPacking, TextArrayElementsConvertOneByOne) {
  std::vector<uint8_t> caller(30, 0);
  DescriptionPtr d = Make({30}, "1", 30, caller.data(), false);
  ASSERT_TRUE(d);
  // Dimension 3 splits the 30 bytes into elements of 10, each with its own length byte and room
  // for nine characters.
  ASSERT_TRUE(SetItemDimension(*d, 0, 3));
  const char* texts[] = {"ONE", "TWO2", "THREE33"};
  for (int j = 0; j < 3; ++j) {
    caller[j * 10] = static_cast<uint8_t>(std::strlen(texts[j]));
    std::memcpy(caller.data() + j * 10 + 1, texts[j], std::strlen(texts[j]));
  }
  PackRecordBuffer(*d);
  for (int j = 0; j < 3; ++j) {
    EXPECT_STREQ(reinterpret_cast<const char*>(d->m_pEngineRecord + j * 10), texts[j]);
  }
  std::fill(caller.begin(), caller.end(), 0);
  UnpackRecordBuffer(d.get());
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(caller[j * 10], std::strlen(texts[j]));
    EXPECT_EQ(0, std::memcmp(caller.data() + j * 10 + 1, texts[j], std::strlen(texts[j])));
  }
}

TEST(RecordPacking, DimensionsGivingElementsBelowTwoBytesAreRefused) {
  DescriptionPtr d = Make({10, 4}, "14", 14, nullptr, false);
  ASSERT_TRUE(d);
  EXPECT_FALSE(SetItemDimension(*d, 0, 1));
  EXPECT_FALSE(SetItemDimension(*d, 0, 6)) << "10 / 6 gives 1-byte elements";
  EXPECT_FALSE(SetItemDimension(*d, 0, 11)) << "10 / 11 gives empty elements";
  EXPECT_FALSE(SetItemDimension(*d, 2, 2)) << "no such item";
  // 10 / 5 gives 2-byte elements, the smallest accepted: a length byte and one character.
  EXPECT_TRUE(SetItemDimension(*d, 0, 5));
  EXPECT_EQ(d->m_pDimensions[0], 5u);

  DescriptionPtr e = Make({10, 4, 20}, "141", 34, nullptr, false);
  ASSERT_TRUE(e);
  // Each line describes the item at the same position, and the fifth tab-separated column is its
  // dimension. The first line gives 10 / 2 = 5-byte elements and is taken; a refused value leaves
  // the dimension at 1.
  LearnDimensions(*e,
                  "A\tT\t0\t10\t2\r\n"
                  "B\tI\t10\t4\t99999999999999999999\r\n"
                  "C\tT\t14\t20\t30");
  EXPECT_EQ(e->m_pDimensions[0], 2u);
  EXPECT_EQ(e->m_pDimensions[1], 1u) << "an overlong number is refused";
  EXPECT_EQ(e->m_pDimensions[2], 1u) << "20 / 30 gives empty elements";
  LearnDimensions(*e, "A\tT\t0\t10\r\nB\r\n\r\n");  // short lines leave everything
  LearnDimensions(*e, nullptr);
  EXPECT_EQ(e->m_pDimensions[0], 2u);
}

TEST(RecordPacking, NothingMovesWithoutACallerBuffer) {
  DescriptionPtr d = Make({4}, "4", 4, nullptr, true);
  ASSERT_TRUE(d);
  // A pack that ran without a caller buffer would overwrite this 9.
  d->m_pEngineRecord[0] = 9;
  PackRecordBuffer(*d);
  UnpackRecordBuffer(d.get());
  UnpackRecordBuffer(nullptr);
  EXPECT_EQ(d->m_pEngineRecord[0], 9);
}

// The compact unpacking by runs writes exactly what the item walk writes, gaps and
// bytes outside the layout included, for layouts of every alignment digit: items end
// to end, gaps of 1 to 8 bytes, an alignment of 3 (divided, not masked), one item.
TEST(RecordPacking, CompactRunsUnpackLikeTheItemWalk) {
  struct Layout {
    std::vector<uint32_t> sizes;
    const char* types;
  };
  // Each start is rounded up to a multiple of its digit. For sizes 3, 5, 2, 7 with "0931" the
  // items start at 0, 9, 15 and 17 and end at 24, with gaps of 6 and 1 bytes.
  const Layout layouts[] = {
      {{10, 4, 8, 3}, "1481"}, {{1, 4, 8}, "148"},   {{3, 5, 2, 7}, "0931"},
      {{1, 1, 1}, "999"},      {{16}, "8"},          {{2, 9, 1, 12, 4}, "12345"},
      {{1, 8, 1, 8}, "1818"},  {{5, 5, 5}, "3030"},  {{7, 1, 2, 4, 8, 16}, "712489"},
  };
  // A fixed seed gives the same record bytes on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (const Layout& layout : layouts) {
    uint32_t total = 0;
    for (uint32_t size : layout.sizes) total += size;
    // The 16 spare bytes keep their 0xEE unless an unpacking writes past the end of the layout.
    const size_t callerSize =
        CompactLayoutSize(layout.sizes.data(), static_cast<uint32_t>(layout.sizes.size()), layout.types) + 16;
    std::vector<uint8_t> byWalk(callerSize, 0xEE), byRuns(callerSize, 0xEE);
    DescriptionPtr d = Make(layout.sizes, layout.types, total, byWalk.data(), true);
    ASSERT_TRUE(d) << layout.types;
    for (uint32_t i = 0; i < total; ++i) {
      seed = seed * 1103515245u + 12345u;
      d->m_pEngineRecord[i] = static_cast<uint8_t>(seed >> 16) | 1;  // no zero byte: gaps stand out
    }
    UnpackRecordBuffer(d.get());
    // There is room for one run per item; the vector is then cut to the number really built, where
    // 0 means that none could be.
    std::vector<CompactRun> runs(layout.sizes.size());
    runs.resize(BuildCompactRuns(*d, runs.data(), runs.size()));
    ASSERT_FALSE(runs.empty()) << layout.types;
    // Pointing the same description at the second buffer lets both ways of unpacking read
    // identical engine bytes.
    d->m_pCallerBuffer = byRuns.data();
    UnpackCompact(*d, runs.data(), runs.size());
    EXPECT_EQ(byRuns, byWalk) << layout.types;
  }
  // Runs that do not fit the room given: none.
  DescriptionPtr d = Make({1, 4, 1, 4}, "1414", 10, nullptr, true);
  // Items at 0, 4, 8 and 12 with gaps between them need more than one run. The answer is 0, not a
  // partial list.
  CompactRun one[1];
  EXPECT_EQ(BuildCompactRuns(*d, one, 1), 0u);
}

}  // namespace
}  // namespace qz::le
