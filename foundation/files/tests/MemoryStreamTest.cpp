/*
 * Exercises the two in-memory streams. The provider-backed one gets its content from a map through
 * Load and passes writes to Store. The growable one works on a block of its own or on a caller's
 * attached block. Each test walks one stream through open, transfer and seek in a fixed order, so
 * many expected positions and sizes depend on the calls before them. Passing a null count pointer
 * to Read or Write asks for an exact transfer, while passing a pointer accepts a partial one.
 */
#include "foundation/files/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "foundation/files/GrowableMemoryStream.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class CMapProvider : public IMemoryContentProvider {
 public:
  // Gives out a fresh malloc block on each call and keeps no pointer to it. The extra byte keeps
  // the request above zero for empty content, and the reported size leaves it out.
  bool Load(const char16_t* text1, const char16_t* text2, uint8_t** block, uint64_t* size) override {
    auto it = m_content.find(Key(text1, text2));
    if (it == m_content.end()) return false;
    *block = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
    std::memcpy(*block, it->second.data(), it->second.size());
    *size = it->second.size();
    return true;
  }
  bool Store(const char16_t* text1, const char16_t* text2, const void* data, uint64_t size) override {
    // The explicit size keeps embedded zeros, and an earlier entry under the same key is replaced.
    m_content[Key(text1, text2)].assign(static_cast<const char*>(data), size);
    return true;
  }
  // A null part counts as empty, so (x, null) becomes "x|". The bar keeps the pairs ("ab", "c")
  // and ("a", "bc") apart.
  static std::u16string Key(const char16_t* a, const char16_t* b) {
    return std::u16string(a ? a : u"") + u"|" + (b ? b : u"");
  }
  std::map<std::u16string, std::string> m_content;
};

class MemoryStreamTest : public test::ProcessStateFixture {};

TEST_F(MemoryStreamTest, ProviderBackedStream) {
  CMapProvider provider;
  provider.m_content[u"page|img"] = "0123456789";
  CMemoryStream stream(&provider, u"page", u"img");
  int32_t created = -1;
  EXPECT_EQ(stream.Open(u"mem", kStreamRead, 0, 2, 0, &created), 0);  // only open existing
  // The start value of -1 shows that even a failed Open writes the flag.
  EXPECT_EQ(created, 0);
  ASSERT_EQ(stream.Open(u"mem", kStreamRead, 0, 3, 0, &created), 1);
  EXPECT_EQ(stream.Open(u"mem", kStreamRead, 0, 3, 0, &created), 0);  // already open
  EXPECT_EQ(std::u16string(stream.GetPath()), u"mem");
  EXPECT_EQ(stream.GetAccess(), kStreamRead);
  EXPECT_EQ(stream.GetSize(), 10u);
  char buffer[16];
  EXPECT_EQ(stream.Read(buffer, 4, nullptr), 1);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream.Seek(10, 0), 0);  // its size
  EXPECT_EQ(stream.Seek(9, 0), 1);
  // Origin 2 counts back from the end: 10 - 3 = 7.
  EXPECT_EQ(stream.Seek(3, 2), 1);
  EXPECT_EQ(stream.GetPosition(), 7u);
  EXPECT_EQ(stream.Read(buffer, 5, nullptr), 0);  // exact: 3 remain
  uint32_t got = 0;
  // The refused exact read must have left the position at 7, or the three bytes 7 to 9 would not
  // be delivered here.
  EXPECT_EQ(stream.Read(buffer, 5, &got), 1);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(stream.Self(), nullptr);
  EXPECT_EQ(stream.ExtendBy(5), 1);
  char16_t out[260];
  EXPECT_EQ(stream.GetPathFromHandle(out), 0);

  CMemoryStream writer(&provider, u"page", u"new");
  ASSERT_EQ(writer.Open(u"mem", kStreamWrite, 0, 3, 0, nullptr), 1);
  EXPECT_EQ(writer.Write("abc", 3, &got), 1);
  EXPECT_EQ(got, 3u);
  // The content is in the provider right after Write, without waiting for a Close.
  EXPECT_EQ(provider.m_content[u"page|new"], "abc");
  EXPECT_EQ(writer.Seek(0, 0), 0);  // writers do not seek

  // The key is "x|", which the map does not hold, so Load answers false and Open fails with it.
  CMemoryStream missing(&provider, u"x", nullptr);
  EXPECT_EQ(missing.Open(u"mem", kStreamRead, 0, 3, 0, nullptr), 0);
}

TEST_F(MemoryStreamTest, GrowableOwnedBlock) {
  CGrowableMemoryStream stream;
  int32_t created = 0;
  EXPECT_EQ(stream.Open(u"g", 0x20000000u, 0, 2, 0, &created), 0);
  // The refused Open above leaves the stream closed, so the same object can be opened now.
  ASSERT_EQ(stream.Open(u"g", kStreamReadWrite, 0, 2, 0, &created), 1);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(stream.GetState(), CGrowableMemoryStream::kOpenOwned);
  EXPECT_EQ(stream.Write("hello", 5, nullptr), 1);
  EXPECT_EQ(stream.Write(" world", 6, nullptr), 1);
  EXPECT_EQ(stream.GetSize(), 11u);
  // Unlike the provider-backed stream, this one accepts the position just past the last byte,
  // where a write would append. One further is refused while seeking may not grow the block.
  EXPECT_EQ(stream.Seek(11, 0), 1);  // its size
  EXPECT_EQ(stream.Seek(12, 0), 0);
  EXPECT_EQ(stream.Seek(-5, 2), 1);
  EXPECT_EQ(stream.GetPosition(), 6u);
  EXPECT_EQ(stream.Seek(5, 2), 1);  // a positive offset counts back from the end too
  EXPECT_EQ(stream.GetPosition(), 6u);
  char buffer[8];
  EXPECT_EQ(stream.Read(buffer, 5, nullptr), 1);
  EXPECT_EQ(std::string(buffer, 5), "world");
  stream.SetSeekGrows(true);
  // With growth on, the seek extends the content from 11 to 20 bytes, and the 9 new bytes must be
  // zero rather than leftovers.
  EXPECT_EQ(stream.Seek(20, 0), 1);
  EXPECT_EQ(stream.GetSize(), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetBuffer()) + 11, 9), std::string(9, '\0'));
  // The true argument makes the size relative: 20 + 4 = 24.
  EXPECT_EQ(stream.ResizeBuffer(4, true), 1);
  EXPECT_EQ(stream.GetSize(), 24u);

  CGrowableMemoryStream copy;
  ASSERT_EQ(copy.Open(nullptr, kStreamReadWrite, 0, 2, 0, nullptr), 1);
  // CopyTo with -1 copies from the current position to the end, so the rewind is needed to bring
  // over all 24 bytes.
  ASSERT_EQ(stream.Seek(0, 0), 1);
  EXPECT_EQ(stream.CopyTo(&copy, -1), 1);
  EXPECT_EQ(copy.GetSize(), 24u);
  EXPECT_EQ(std::memcmp(copy.GetBuffer(), "hello world", 11), 0);
  stream.FreeOwnBuffer();
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.GetBuffer(), nullptr);
}

TEST_F(MemoryStreamTest, GrowableAttachedBlock) {
  uint8_t block[16] = {};
  CGrowableMemoryStream stream;
  EXPECT_EQ(stream.Open(u"a", kStreamReadWrite, 0, 3, 0, nullptr), 0);  // nothing attached
  // Disposition 3 needs a block attached beforehand, whereas disposition 2 in the test above made
  // an owned one.
  ASSERT_EQ(stream.AttachBuffer(block, sizeof block), 1);
  ASSERT_EQ(stream.Open(u"a", kStreamReadWrite, 0, 3, 0, nullptr), 1);
  EXPECT_EQ(stream.AttachBuffer(block, 4), 0);  // only while closed
  const char twenty[21] = "abcdefghijklmnopqrst";
  EXPECT_EQ(stream.Write(twenty, 20, nullptr), 0);  // exact write does not fit
  EXPECT_EQ(stream.GetPosition(), 0u);
  uint32_t written = 0;
  // With a count pointer the same write is cut to the room left, 16 of the 20 bytes.
  EXPECT_EQ(stream.Write(twenty, 20, &written), 1);
  EXPECT_EQ(written, 16u);
  EXPECT_EQ(std::memcmp(block, twenty, 16), 0);
  stream.SetSeekGrows(true);
  EXPECT_EQ(stream.Seek(17, 0), 0);  // an attached block never grows
  EXPECT_EQ(stream.Close(), 1);
  // Closing keeps the attachment: the stream goes back to the attached state, not to an empty one.
  EXPECT_EQ(stream.GetState(), CGrowableMemoryStream::kAttached);
  EXPECT_EQ(stream.ResizeBuffer(32, false), 0);  // not owned
}

// With CR LF as the only line end, a run of CRs reaching past the end of an
// 80-unit chunk is read on the next chunk, never past the chunk's room.
TEST_F(MemoryStreamTest, CrRunAtTheChunkEndStaysInTheLine) {
  // The first CR is unit 80 and fills the chunk, so the other two CRs and the LF come with the
  // next one. Only the last CR belongs to the line end, and the two before it stay in the text.
  std::string content(79, 'a');
  content += "\r\r\r\nb";
  CGrowableMemoryStream stream;
  // The stream works directly on the string's storage, so the string must outlive it and must not
  // be resized meanwhile.
  ASSERT_EQ(stream.AttachBuffer(reinterpret_cast<uint8_t*>(content.data()), content.size()), 1);
  ASSERT_EQ(stream.Open(u"a", kStreamReadWrite, 0, 3, 0, nullptr), 1);
  char line[200];
  bool truncated = true;
  ASSERT_EQ(stream.ReadLine(line, 200, &truncated, kReadLineCrLfOnly), 1);
  EXPECT_EQ(std::string(line), std::string(79, 'a') + "\r\r");
  EXPECT_FALSE(truncated);
  ASSERT_EQ(stream.ReadLine(line, 200, &truncated, kReadLineCrLfOnly), 1);
  EXPECT_EQ(std::string(line), "b");
  // The final "b" had no line end and still counted as a line; only now is nothing left.
  EXPECT_EQ(stream.ReadLine(line, 200, &truncated, kReadLineCrLfOnly), 0);
  EXPECT_EQ(stream.Close(), 1);
}

}  // namespace
}  // namespace qz
