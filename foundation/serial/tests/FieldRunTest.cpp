#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes DataOf(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

class FieldRunTest : public test::ProcessStateFixture {};

// A run of fields writes the bytes of the same fields written one by one, whether its
// room is at hand, must grow, or the stream is coded; and reads them back.
TEST_F(FieldRunTest, RunsWriteAndReadTheBytesOfSingleFields) {
  const struct {
    const char* what;
    uint32_t initialSize;
    int32_t compression;
  } cases[] = {{"room at hand", 4096, 0}, {"growing", 3, 0}, {"compressed", 4096, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSerialStream runs(0, c.compression, c.initialSize, 4, nullptr);
    CSerialStream singles(0, c.compression, c.initialSize, 4, nullptr);
    runs.Reset();
    singles.Reset();
    for (int i = 0; i < 50; ++i) {
      runs.WriteFields(uint8_t(i), uint16_t(i * 300), int32_t(-i), int64_t(i) << 40);
      singles.WriteByte(uint8_t(i));
      singles.WriteWord(uint16_t(i * 300));
      singles.WriteDword(-i);
      singles.WriteQword(int64_t(i) << 40);
    }
    runs.EncodeAndRewind();
    singles.EncodeAndRewind();
    ASSERT_EQ(DataOf(runs), DataOf(singles));
    CSerialStream loaded;
    loaded.Write(runs.GetData(), runs.GetLength());
    if (c.compression != 0) {
      loaded.AttachCompressedState(true);
      ASSERT_EQ(loaded.DecodeAndRewind(), 50u * 15u);
    } else {
      loaded.Rewind();
    }
    for (int i = 0; i < 50; ++i) {
      uint8_t b = 0;
      uint16_t w = 0;
      int32_t d = 0;
      int64_t q = 0;
      loaded.ReadFields(b, w, d, q);
      ASSERT_EQ(b, uint8_t(i));
      ASSERT_EQ(w, uint16_t(i * 300));
      ASSERT_EQ(d, -i);
      ASSERT_EQ(q, int64_t(i) << 40);
    }
  }
}

// Block heads, pair blocks and texts are written inline where the room is at hand and
// field by field where the buffer must grow: the same bytes either way, read back
// alike.
TEST_F(FieldRunTest, BlocksAndTextsWriteTheSameBytesWhateverTheRoom) {
  const char16_t* const texts[] = {u"", u"Nom", u"Date de cr\u00e9ation", u"\U0001F600 et plus"};
  auto write = [&](CSerialStream& s) {
    s.Reset();
    for (int i = 0; i < 20; ++i) {
      CStateBlockWriter outer(s, 20000 + i);
      const int32_t pair[2] = {i, -i};
      s.WriteIntPairBlock(pair);
      {
        CStateBlockWriter inner(s);
        s.WriteTextInMode(texts[i % 4], kTextModeTaggedOrZero, kCodePage1252);
        s.WriteTextInMode(texts[(i + 1) % 4], kTextModeTagged, kCodePage1252);
        s.WriteTextInMode(texts[(i + 2) % 4], kTextModeUtf8, kCodePage1252);
        inner.End();
      }
      outer.End();
    }
  };
  CSerialStream atHand(4096, 65536);
  CSerialStream growing(3, 4);
  write(atHand);
  write(growing);
  ASSERT_EQ(DataOf(growing), DataOf(atHand));
  atHand.Rewind();
  for (int i = 0; i < 20; ++i) {
    CStateBlockReader outer(atHand, 20000, 20099);
    EXPECT_EQ(outer.Version(), 20000 + i);
    int32_t pair[2] = {};
    atHand.ReadIntPairBlock(pair);
    EXPECT_EQ(pair[0], i);
    EXPECT_EQ(pair[1], -i);
    CStateBlockReader inner(atHand, LengthOnlyBlock{0});
    const int32_t modes[3] = {kTextModeTaggedOrZero, kTextModeTagged, kTextModeUtf8};
    for (int k = 0; k < 3; ++k) {
      COwnedString text;
      ASSERT_TRUE(atHand.ReadText(text, modes[k], kCodePage1252));
      EXPECT_TRUE(text.Equals(texts[(i + k) % 4]));
    }
    inner.End();
    outer.End();
  }
  EXPECT_EQ(atHand.GetPosition(), atHand.GetLength());
}

// A run that does not fit (the end of the data, or of the block being read) ends as
// the same fields read one by one end: the same fields read, the same error, the same
// position.
struct CReadOutcome {
  int32_t nError = 0;
  int32_t anFields[3] = {};
  uint64_t nPosition = 0;
  bool operator==(const CReadOutcome& o) const {
    return nError == o.nError && anFields[0] == o.anFields[0] && anFields[1] == o.anFields[1] &&
           anFields[2] == o.anFields[2] && nPosition == o.nPosition;
  }
};

TEST_F(FieldRunTest, RunsPastTheEndStopWhereSingleReadsStop) {
  // The stream's bytes, and whether the three fields are read inside a block.
  auto outcome = [](bool block, bool run) {
    CSerialStream s;
    if (block) {
      CStateBlockWriter writer(s, 1);
      s.WriteFields(int32_t(1), int32_t(2));
      writer.End();
      s.WriteFields(int32_t(3), int32_t(4));
    } else {
      s.WriteFields(int32_t(7), int32_t(8), uint16_t(9));
    }
    s.Rewind();
    CReadOutcome result;
    int32_t(&f)[3] = result.anFields;
    auto read = [&] {
      if (run) {
        s.ReadFields(f[0], f[1], f[2]);
      } else {
        f[0] = s.ReadDwordValue();
        f[1] = s.ReadDwordValue();
        f[2] = s.ReadDwordValue();
      }
    };
    try {
      if (block) {
        CStateBlockReader reader(s, 1, 1);
        read();
        reader.End();
      } else {
        read();
      }
    } catch (const CXError& e) {
      result.nError = e.GetId();
    }
    result.nPosition = s.GetPosition();
    return result;
  };
  for (bool block : {false, true}) {
    SCOPED_TRACE(block ? "in a block" : "at the end of the data");
    const CReadOutcome singles = outcome(block, false);
    EXPECT_EQ(singles.nError, errors::kErrStreamOverrun);
    EXPECT_EQ(outcome(block, true), singles);
  }
}

}  // namespace
}  // namespace qz
