/*
 * Checks that reading a stream into a value yields binary content equal to the whole stream,
 * whatever the read position was. A provider with one fixed content feeds a memory stream, which
 * is opened, partly read and then converted.
 */
#include "foundation/files/StreamValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/files/MemoryStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class OneContent : public IMemoryContentProvider {
 public:
  explicit OneContent(std::string content) : m_content(std::move(content)) {}
  bool Load(const char16_t*, const char16_t*, uint8_t** block, uint64_t* size) override {
    *block = static_cast<uint8_t*>(std::malloc(m_content.size() + 1));
    // Empty content skips the copy but still hands out a valid one-byte block with size 0.
    if (!m_content.empty()) std::memcpy(*block, m_content.data(), m_content.size());
    *size = m_content.size();
    return true;
  }
  bool Store(const char16_t*, const char16_t*, const void*, uint64_t) override { return false; }
  std::string m_content;
};

class StreamValueTest : public test::ProcessStateFixture {};

// Builds the string from the stored length, since reading up to a terminator would lose everything
// after an embedded zero.
std::string BinaryOf(CValue& value) {
  CRefBuffer out;
  EXPECT_EQ(value.GetTypeCode(), kTypeBinary);
  static_cast<void>(value.GetBinary(out));
  return std::string(out.GetText(), static_cast<size_t>(out.GetLength()));
}

TEST_F(StreamValueTest, TheWholeStreamBecomesBinaryContent) {
  // The explicit 17 is 5 + 1 + 11 characters; without it the string would end after "bytes".
  for (const std::string& content : {std::string("bytes\0with a zero", 17), std::string()}) {
    OneContent provider(content);
    CMemoryStream stream(&provider, u"page", u"image");
    ASSERT_EQ(stream.Open(u"mem", kStreamRead, 3, 3, 0x10000000u, nullptr), 1);
    char skip[2];
    if (!content.empty()) {
      // Moves the position to 2, so a conversion starting there would lose two bytes. Empty
      // content has none to skip.
      ASSERT_EQ(stream.Read(skip, 2, nullptr), 1);  // read from the start all the same
    }
    CValue value;
    // An empty stream also succeeds and gives a binary value of length 0.
    ASSERT_TRUE(ReadStreamIntoValue(stream, value));
    EXPECT_EQ(BinaryOf(value), content);
  }
}

}  // namespace
}  // namespace qz
