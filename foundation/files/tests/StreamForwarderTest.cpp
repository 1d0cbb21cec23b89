/*
 * Checks a stream that passes its calls on to another stream. Without a target its queries give
 * fixed empty answers, and Open creates a file stream that the forwarder owns. With a given target
 * it shares the object by reference count. Both tests write through the forwarders and then
 * compare the file on disk.
 */
#include "foundation/files/StreamForwarder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/files/FileStream.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/testing/TestAllocator.h"
#include "platform/FileSystem.h"

namespace qz {
namespace {

class StreamForwarderTest : public test::ProcessStateFixture {
 protected:
  // Binary mode keeps CR LF pairs as written, so the comparison is byte for byte.
  std::string ReadBack(const std::string& name) {
    std::ifstream in(m_dir.NativePath(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  test::CTempDirectory m_dir;
};

TEST_F(StreamForwarderTest, WithoutTargetQueriesAnswerNothingAndOpenMakesAFileStream) {
  CStreamForwarder forwarder(nullptr);
  EXPECT_FALSE(forwarder.IsOpen());
  EXPECT_EQ(forwarder.GetPath(), nullptr);
  EXPECT_EQ(forwarder.GetError(), nullptr);
  EXPECT_EQ(forwarder.GetAccess(), 0u);
  EXPECT_EQ(forwarder.Write("x", 1, nullptr), 0);
  // No target gives the invalid size, which stays distinct from an empty stream's 0.
  EXPECT_EQ(forwarder.GetSize(), kStreamInvalidSize);

  const std::u16string path = m_dir.Path("made.txt");
  ASSERT_EQ(forwarder.Open(path.c_str(), kStreamReadWrite, platform::kShareRead, platform::kCreateAlways, 0, nullptr), 1);
  EXPECT_TRUE(forwarder.OwnsTarget());
  EXPECT_TRUE(forwarder.IsOpen());
  // The error object is there after a successful Open too, so a non-null pointer does not mean
  // failure.
  EXPECT_NE(forwarder.GetError(), nullptr);
  EXPECT_EQ(forwarder.WriteFormattedNarrow("%s-%d\r\nnext", "line", 7), 1);
  // 6 characters of "line-7", 2 for CR LF and 4 of "next".
  EXPECT_EQ(forwarder.GetSize(), 12u);
  ASSERT_EQ(forwarder.Seek(0, 0), 1);
  char line[32];
  bool truncated = true;
  EXPECT_EQ(forwarder.ReadLine(line, 32, &truncated, 0), 1);
  EXPECT_STREQ(line, "line-7");
  EXPECT_FALSE(truncated);
  forwarder.ReleaseTarget();
  EXPECT_FALSE(forwarder.OwnsTarget());
  EXPECT_FALSE(forwarder.IsOpen());
  EXPECT_EQ(ReadBack("made.txt"), "line-7\r\nnext");
}

TEST_F(StreamForwarderTest, ForwardsToAGivenTargetAndCopiesThroughItsOwnReads) {
  auto* file = new CFileStream();
  const std::u16string path = m_dir.Path("src.bin");
  ASSERT_EQ(file->Open(path.c_str(), kStreamReadWrite, platform::kShareRead, platform::kCreateAlways, 0, nullptr), 1);
  std::string data;
  for (int i = 0; i < 70000; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_EQ(file->Write(data.data(), uint32_t(data.size()), nullptr), 1);
  {
    // The scope ends both forwarders before the reference count and the copied file are checked.
    CStreamForwarder source(file);
    // One reference from new and one taken by the forwarder.
    EXPECT_EQ(file->GetRefCount(), 2);
    EXPECT_FALSE(source.OwnsTarget());
    EXPECT_EQ(source.GetPath(), file->GetPath());
    EXPECT_EQ(source.GetError(), file->GetError());
    ASSERT_EQ(source.Seek(5, 0), 1);
    CStreamForwarder copy(nullptr);
    const std::u16string copyPath = m_dir.Path("copy.bin");
    ASSERT_EQ(copy.Open(copyPath.c_str(), kStreamReadWrite, platform::kShareRead, platform::kCreateAlways, 0, nullptr),
              1);
    // The copy starts at position 5 and runs to the end, 69995 bytes, which also leaves the source
    // at 70000.
    EXPECT_EQ(source.CopyTo(&copy, -1), 1);
    EXPECT_EQ(copy.GetSize(), data.size() - 5);
    EXPECT_EQ(source.GetPosition(), data.size());
  }
  EXPECT_EQ(file->GetRefCount(), 1);
  // The forwarder gave back only its own reference; this one belongs to the test.
  file->Release();
  EXPECT_EQ(ReadBack("copy.bin"), data.substr(5));
}

}  // namespace
}  // namespace qz
