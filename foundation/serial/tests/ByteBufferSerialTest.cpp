/*
 * Tests a byte buffer's stream form, a four-byte little-endian size followed by that many bytes,
 * in both directions, and what reading does when the size promises more than the stream holds.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/ByteBufferSerial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class ByteBufferSerialTest : public test::ProcessStateFixture {};

std::string StreamBytes(const CSerialStream& s) {
  return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetLength());
}

// Turns a refused read into its error id, so that tests can compare it; 0 means that nothing was
// thrown.
int32_t ErrorOf(CSerialStream& s, CByteBuffer& buffer) {
  try {
    ReadByteBuffer(s, buffer);
  } catch (const CXError& e) {
    return e.GetId();
  }
  return 0;
}

TEST_F(ByteBufferSerialTest, SizeThenBytesBothWays) {
  CSerialStream s;
  CByteBuffer buffer;
  buffer.Assign("abc", 3);
  WriteByteBuffer(s, buffer);
  WriteByteBuffer(s, CByteBuffer());  // an empty buffer: the size alone
  s.WriteByte('!');
  EXPECT_EQ(StreamBytes(s), std::string("\x03\0\0\0abc\0\0\0\0!", 12));

  s.Rewind();
  CByteBuffer first;
  CByteBuffer second;
  // Filled beforehand, so that the size of 0 read below has old bytes to clear.
  second.Assign("old", 3);
  ReadByteBuffer(s, first);
  ReadByteBuffer(s, second);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.GetData()), 3), "abc");
  EXPECT_EQ(first.GetSize(), 3);
  EXPECT_EQ(second.GetSize(), 0);
  EXPECT_EQ(s.ReadByteValue(), '!');
}

TEST_F(ByteBufferSerialTest, SizesBeyondTheDataAreRefusedBeforeAllocating) {
  for (const std::string& bytes :
       {std::string("\x04\0\0\0abc", 7), std::string("\xFF\xFF\xFF\x7F", 4), std::string("\xFF\xFF\xFF\xFF", 4)}) {
    CSerialStream s;
    s.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    s.Rewind();
    CByteBuffer buffer;
    // The literal's closing zero makes this four bytes; the size must still be 4 after the
    // refusal.
    buffer.Assign("kept", 4);
    EXPECT_EQ(ErrorOf(s, buffer), errors::kErrStreamOverrun);
    EXPECT_EQ(buffer.GetSize(), 4);
  }
}

}  // namespace
}  // namespace qz
