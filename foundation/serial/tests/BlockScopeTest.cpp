/*
 * Checks that a block opened on a stream gets its length filled in when its scope ends, and that
 * rewinding the scope puts reading back at that length.
 */
#include <gtest/gtest.h>

#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/testing/SavedBytes.h"

namespace qz {
namespace {

using test::Bytes;
using test::Le32;
using test::operator<<;

TEST(BlockScopeTest, RewindsToTheBlockAndPatchesItsLength) {
  CSerialStream stream;
  stream.WriteDword(7);
  BlockScope scope{stream, stream.BeginBlock()};
  stream.WriteQword(int32_t(0x11223344), int32_t(0xAABBCCDDu));
  scope.End();
  // The length 12 counts its own four bytes and the eight of the qword.
  EXPECT_EQ(test::Data(stream), Le32(7) << Le32(12) << Le32(0x11223344u) << Le32(0xAABBCCDDu));
  EXPECT_EQ(scope.Rewind(), 4u);
  EXPECT_EQ(stream.ReadDwordValue(), 12);
  int64_t both = 0;
  stream.ReadQword(both);
  EXPECT_EQ(uint64_t(both), 0xAABBCCDD11223344u);
}

}  // namespace
}  // namespace qz
