/*
 * Tests CFileStream, the file helpers and the directory search against real files in a temporary
 * folder. Files are prepared and read back with the standard library, so what the stream wrote is
 * checked by other code. Most failure cases look at three things together: the answer, the last
 * system error and the stream's error object with its context, message number and path. Streams
 * are closed before their files are read back.
 */
#include "foundation/files/FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/ByteBuffer.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FindState.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/testing/TestAllocator.h"
#include "platform/SystemError.h"

namespace qz {
namespace file_stream_test {

namespace fs = qz::platform;

// Null becomes an empty string, since building a string from a null pointer is undefined.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
bool Contains(const char16_t* text, const std::u16string& part) { return Text(text).find(part) != std::u16string::npos; }

// Gives each test its own folder, with helpers to make a file, read it back and open it for
// reading and writing.
class FileStreamTest : public test::ProcessStateFixture {
 protected:
  void MakeFile(const std::string& name, const std::string& content) {
    // The temporary is destroyed at the end of the statement, so the file is flushed and closed
    // before a test opens it. Binary mode keeps CR and LF as given.
    std::ofstream(m_dir.NativePath(name), std::ios::binary) << content;
  }
  // A missing file and an empty one both give an empty string.
  std::string ReadBack(const std::string& name) {
    std::ifstream in(m_dir.NativePath(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Sharing both ways lets a second stream open the same file, which the lock test needs.
  int32_t OpenRw(CFileStream& stream, const std::u16string& path, uint32_t creation, int32_t* created = nullptr) {
    return stream.Open(path.c_str(), kStreamReadWrite, fs::kShareRead | fs::kShareWrite, creation, 0, created);
  }
  test::CTempDirectory m_dir;
};

TEST_F(FileStreamTest, OpenAlwaysAndCreationModes) {
  const std::u16string path = m_dir.Path("f.bin");
  CFileStream stream;
  // Starts at a value that is neither answer, so an Open that left it alone would be noticed.
  int32_t created = -1;
  ASSERT_EQ(OpenRw(stream, path, fs::kOpenAlways, &created), 1);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(fs::GetLastSystemError(), 0u);
  EXPECT_EQ(stream.GetAccess(), kStreamReadWrite);
  EXPECT_EQ(stream.Close(), 1);
  EXPECT_FALSE(stream.IsOpen());

  ASSERT_EQ(OpenRw(stream, path, fs::kOpenAlways, &created), 1);
  EXPECT_EQ(created, 0);
  // The open succeeded, yet the last error is set: as on Windows, this tells an existing file from
  // a new one.
  EXPECT_EQ(fs::GetLastSystemError(), fs::kErrorAlreadyExists);
  stream.Close();

  // Creating an existing file in the exclusive mode (create new) fails with the
  // system's "file exists"; create always replaces it and reports 183.
  EXPECT_EQ(OpenRw(stream, path, fs::kCreateNew, &created), 0);
  EXPECT_EQ(fs::GetLastSystemError(), fs::kErrorFileExists);
  EXPECT_EQ(stream.GetError()->GetSeverity(), kSeverityError);
  EXPECT_EQ(stream.GetError()->GetSystemError(), fs::kErrorFileExists);
  // No file was opened, so the context shows a handle with all 64 bits set.
  EXPECT_TRUE(Contains(stream.GetError()->GetContext(), u"##(IXStream)-Handle=<FFFFFFFFFFFFFFFF>##"));
  // This failure carries a system error and context but no numbered message, unlike those in the
  // next test.
  EXPECT_TRUE(stream.GetError()->GetMessageNumbers().empty());
  ASSERT_EQ(OpenRw(stream, path, fs::kCreateAlways, &created), 1);
  // Create always answers 1 even though the file was there; only the last error shows that one was
  // replaced.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(fs::GetLastSystemError(), fs::kErrorAlreadyExists);
  // The successful open has wiped what the failed one left in the error object.
  EXPECT_TRUE(stream.GetError()->IsCleared());
}

// Each creation mode has its own message number for the same system error.
TEST_F(FileStreamTest, OpenFailuresNameTheFile) {
  struct Case {
    uint32_t creation;
    int32_t message;
    uint32_t systemError;
  } cases[] = {
      {fs::kOpenExisting, kMsgOpenExistingFailed, fs::kErrorPathNotFound},
      {fs::kCreateAlways, kMsgCreateFailed, fs::kErrorPathNotFound},
      {fs::kOpenAlways, kMsgOpenFailed, fs::kErrorPathNotFound},
  };
  // The folder "no" is not made, so the path itself is missing and even the creating modes fail.
  const std::u16string path = m_dir.Path("no/such.bin");
  for (const Case& c : cases) {
    // A new stream for each case, so the single message cannot be left over from the case before.
    CFileStream stream;
    EXPECT_EQ(OpenRw(stream, path, c.creation), 0);
    const CXError& error = *stream.GetError();
    EXPECT_EQ(error.GetSeverity(), kSeverityError);
    EXPECT_EQ(error.GetSystemError(), c.systemError);
    EXPECT_EQ(fs::GetLastSystemError(), c.systemError);
    ASSERT_EQ(error.GetMessageNumbers().size(), 1u);
    EXPECT_EQ(error.GetMessageNumbers()[0], c.message);
    EXPECT_TRUE(Contains(error.GetMessage(), path));
    EXPECT_EQ(Text(error.GetParameterText(kParamPath)), path);
    EXPECT_NE(Text(error.GetModuleFileName()), u"");
  }
  CFileStream stream;
  // Here the folder exists and only the file is missing, which gives a different system error from
  // the cases above.
  EXPECT_EQ(OpenRw(stream, m_dir.Path("missing.bin"), fs::kOpenExisting), 0);
  EXPECT_EQ(stream.GetError()->GetSystemError(), fs::kErrorFileNotFound);
}

TEST_F(FileStreamTest, ExactReadPastTheEndReportsWhatItGot) {
  MakeFile("four.bin", "abcd");
  CFileStream stream;
  ASSERT_EQ(OpenRw(stream, m_dir.Path("four.bin"), fs::kOpenExisting), 1);
  char buffer[10];
  // Without an out count the read must be exact: 10 bytes asked and 4 there is a failure.
  EXPECT_EQ(stream.Read(buffer, 10, nullptr), 0);
  // The failed read still moved the position past the four bytes it got.
  EXPECT_EQ(stream.GetPosition(), 4u);
  const CXError& error = *stream.GetError();
  // Reaching the end of the file is not a system failure, so only the context and the message
  // explain it.
  EXPECT_EQ(error.GetSystemError(), 0u);
  const std::u16string context = Text(error.GetContext());
  EXPECT_NE(context.find(u"##(IXStream)-bExact=<1>##"), std::u16string::npos) << std::string(context.begin(), context.end());
  EXPECT_NE(context.find(u"##(IXStream)-A lire=<10>, lu=<4>##"), std::u16string::npos);
  // The offset is where the read began, not the position 4 it ended at.
  EXPECT_NE(context.find(u"##(IXStream)-Offset=<0>##"), std::u16string::npos);
  EXPECT_NE(context.find(u"##(IXStream)-Handle=<"), std::u16string::npos);
  ASSERT_EQ(error.GetMessageNumbers().size(), 1u);
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgReadFailed);

  // With an out count the short read succeeds and clears the error object.
  ASSERT_EQ(stream.Seek(1, 0), 1);
  uint32_t got = 99;
  EXPECT_EQ(stream.Read(buffer, 10, &got), 1);
  // From position 1 of a 4-byte file, 3 bytes are left; the preset 99 must be overwritten.
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, 3), "bcd");
  EXPECT_TRUE(stream.GetError()->IsCleared());
  // Exact again, and it succeeds because offset 2 has just the two bytes asked for.
  EXPECT_EQ(stream.ReadAt(2, buffer, 2, nullptr), 1);
  EXPECT_EQ(std::string(buffer, 2), "cd");
}

TEST_F(FileStreamTest, WriteSeekSizeAndEnd) {
  CFileStream stream;
  ASSERT_EQ(OpenRw(stream, m_dir.Path("w.bin"), fs::kCreateAlways), 1);
  uint32_t written = 0;
  EXPECT_EQ(stream.Write("hello world", 11, &written), 1);
  EXPECT_EQ(written, 11u);
  // Writing nothing succeeds, sets the count to 0 and leaves the position at 11.
  EXPECT_EQ(stream.Write("x", 0, &written), 1);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(stream.GetPosition(), 11u);
  EXPECT_EQ(stream.WriteAt(6, "W", 1, nullptr), 1);
  EXPECT_EQ(stream.GetSize(), 11u);
  // WriteAt moves the position to the end of what it wrote, 6 + 1, and does not put back the
  // earlier 11.
  EXPECT_EQ(stream.GetPosition(), 7u);
  EXPECT_EQ(stream.SeekToEnd(), 11u);
  // One seek from the current position: 11 - 3 = 8.
  EXPECT_EQ(stream.Seek(-3, 1), 1);
  EXPECT_EQ(stream.GetPosition(), 8u);
  // A seek before the start fails and keeps the position.
  EXPECT_EQ(stream.Seek(-100, 1), 0);
  EXPECT_EQ(stream.GetPosition(), 8u);
  EXPECT_EQ(stream.GetError()->GetMessageNumbers()[0], kMsgSeekFailed);
  // For SetEnd origin 1 is the end, so the size becomes 11 - 2 = 9 and "hello Wor" is left.
  EXPECT_EQ(stream.SetEnd(-2, 1), 1);
  EXPECT_EQ(stream.GetSize(), 9u);
  // Origin 2, the end for Seek, is not accepted here.
  EXPECT_EQ(stream.SetEnd(5, 2), 0);
  EXPECT_EQ(stream.Flush(), 1);
  // The expected content below has this text right after the 9 bytes kept, so writing goes on at
  // the new end.
  EXPECT_EQ(stream.WriteFormatted(u"%s=%d;", u"n", 42), 1);
  EXPECT_EQ(stream.WriteFormattedNarrow("%s|%I64d", "big", int64_t{1} << 40), 1);
  stream.Close();
  // The wide text is 5 units, 10 bytes with the low byte first. The literal is split before the
  // digits because \04 and \02 would each be read as one octal escape, and the explicit length
  // keeps the zero bytes.
  const std::string expected = std::string("hello Wor") + std::string("n\0=\0" "4\0" "2\0;\0", 10) + "big|1099511627776";
  EXPECT_EQ(ReadBack("w.bin"), expected);
}

TEST_F(FileStreamTest, AWriteThatCannotCompleteIsAnError) {
  // On Linux each write to this device fails for lack of space, so a full disk can be tested
  // without filling one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  CFileStream stream;
  ASSERT_EQ(stream.Open(u"/dev/full", kStreamWrite, 0, fs::kOpenExisting, 0, nullptr), 1);
  uint32_t written = 99;
  EXPECT_EQ(stream.Write("data", 4, &written), 0);
  // A failed write still sets the count, replacing the preset 99 with 0.
  EXPECT_EQ(written, 0u);
  const CXError& error = *stream.GetError();
  EXPECT_EQ(error.GetSystemError(), fs::kErrorDiskFull);
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgWriteFailed);
  // The access is printed in hexadecimal; 40000000 is kStreamWrite alone.
  EXPECT_TRUE(Contains(error.GetContext(), u"##(IXStream)-Access=<40000000>##"));
  EXPECT_TRUE(Contains(error.GetContext(), u"##(IXStream)-Handle=<"));
}

TEST_F(FileStreamTest, ExtendByAddsZeros) {
  // A filler other than zero makes the added bytes stand out from the old ones.
  MakeFile("e.bin", std::string(50, '\x7F'));
  CFileStream stream;
  ASSERT_EQ(OpenRw(stream, m_dir.Path("e.bin"), fs::kOpenExisting), 1);
  EXPECT_EQ(stream.ExtendBy(100), 1);
  EXPECT_EQ(stream.GetSize(), 150u);
  // Extending leaves the position at the new end, 50 + 100.
  EXPECT_EQ(stream.GetPosition(), 150u);
  EXPECT_EQ(stream.ExtendBy(0), 1);  // nothing to add: the last byte stays
  EXPECT_EQ(stream.GetSize(), 150u);
  // Preallocate takes the new total size, not an increase: 150 becomes 200.
  EXPECT_EQ(stream.Preallocate(200), 1);
  EXPECT_EQ(stream.GetSize(), 200u);
  stream.Close();
  const std::string content = ReadBack("e.bin");
  ASSERT_EQ(content.size(), 200u);
  EXPECT_EQ(content.substr(0, 50), std::string(50, '\x7F'));
  EXPECT_EQ(content.substr(50), std::string(150, '\0'));
}

TEST_F(FileStreamTest, LocksBetweenStreams) {
  MakeFile("l.bin", "0123456789");
  // Both streams live in one process, so the conflicts below show that locks belong to the open
  // file and not to the process.
  CFileStream a, b;
  ASSERT_EQ(OpenRw(a, m_dir.Path("l.bin"), fs::kOpenExisting), 1);
  ASSERT_EQ(OpenRw(b, m_dir.Path("l.bin"), fs::kOpenExisting), 1);
  // Locks bytes 4 to 6. The next request covers 5 to 14 and overlaps at 5 and 6; it may reach past
  // the 10 bytes of the file.
  EXPECT_EQ(a.LockRangeReported(4, 3), 1);
  EXPECT_EQ(b.LockRangeReported(5, 10), 0);
  const CXError& error = *b.GetError();
  EXPECT_EQ(error.GetSystemError(), fs::kErrorLockViolation);
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgLockFailed);
  EXPECT_TRUE(Contains(error.GetMessage(), u"5"));
  EXPECT_TRUE(Contains(error.GetMessage(), u"10"));
  EXPECT_EQ(a.UnlockRangeReported(4, 3), 1);
  // The same range that was refused is granted once the first stream has let go.
  EXPECT_EQ(b.LockRange(5, 10), 1);
  EXPECT_EQ(b.UnlockRange(5, 10), 1);

  // The whole-file lock: shared takes the first byte, exclusive the first two.
  EXPECT_EQ(a.LockWhole(1, 0), 1);
  EXPECT_EQ(b.LockWhole(1, 0), 1);   // shared with shared
  EXPECT_EQ(b.LockRange(0, 1), 0);   // an exclusive range over a shared lock
  EXPECT_EQ(b.LockRange(1, 1), 1);   // the second byte is free
  // Frees the second byte, which the exclusive lock below also needs.
  b.UnlockRange(1, 1);
  EXPECT_EQ(a.LockWhole(0, 0), 1);
  // Both shared locks must be gone before the exclusive request: LockWhole waits until it is
  // granted, so one left here would hang the test.
  EXPECT_EQ(b.LockWhole(0, 0), 1);
  EXPECT_EQ(a.LockWhole(1, 1), 1);
  // The second byte, free under the shared locks, is now taken.
  EXPECT_EQ(b.LockRange(1, 1), 0);
  // The unlock passes the same exclusive flag as the lock, so that both bytes are released.
  EXPECT_EQ(a.LockWhole(0, 1), 1);
  EXPECT_EQ(b.LockRange(0, 2), 1);
}

TEST_F(FileStreamTest, CopiesAndRanges) {
  std::string data;
  // 70000 bytes are more than the default copy block of 65536, so a copy of nearly all of them
  // takes more than one block.
  for (int i = 0; i < 70000; ++i) data += static_cast<char>('a' + i % 26);
  MakeFile("src.bin", data);
  CFileStream source;
  ASSERT_EQ(OpenRw(source, m_dir.Path("src.bin"), fs::kOpenExisting), 1);
  CFileStream target;
  ASSERT_EQ(OpenRw(target, m_dir.Path("copy.bin"), fs::kCreateAlways), 1);
  // A count of 0 succeeds without moving the source or writing to the target.
  EXPECT_EQ(source.CopyTo(&target, 0), 1);
  EXPECT_EQ(target.GetSize(), 0u);
  EXPECT_EQ(source.GetPosition(), 0u);
  ASSERT_EQ(source.Seek(100, 0), 1);
  // A negative count copies from the position to the end, here 69900 bytes.
  EXPECT_EQ(source.CopyTo(&target, -1), 1);
  EXPECT_EQ(source.GetPosition(), 70000u);
  target.Close();
  EXPECT_EQ(ReadBack("copy.bin"), data.substr(100));

  // The ten bytes from 65530 lie on both sides of offset 65536.
  EXPECT_EQ(source.SaveRange(m_dir.Path("range.bin").c_str(), 65530, 10), 1);
  EXPECT_EQ(ReadBack("range.bin"), data.substr(65530, 10));
  // A range beyond the end copies what there is.
  EXPECT_EQ(source.SaveRange(m_dir.Path("tail.bin").c_str(), 69995, 100), 1);
  // Only 5 of the 100 bytes asked for exist after offset 69995.
  EXPECT_EQ(ReadBack("tail.bin"), data.substr(69995));
  // Takes 3 bytes from offset 2 of range.bin and adds them to the source, which grows from 70000
  // to 70003.
  EXPECT_EQ(source.LoadRange(m_dir.Path("range.bin").c_str(), 2, 3), 1);
  EXPECT_EQ(source.GetSize(), 70003u);
  EXPECT_EQ(source.LoadRange(m_dir.Path("none.bin").c_str(), 0, 3), 0);
  // The file that cannot be opened is reported in the error object of the stream that asked for
  // the load.
  EXPECT_EQ(source.GetError()->GetMessageNumbers()[0], kMsgOpenExistingFailed);
  source.Close();
  // range.bin began at 65530, so its offset 2 is source offset 65532.
  EXPECT_EQ(ReadBack("src.bin"), data + data.substr(65532, 3));
}

TEST_F(FileStreamTest, ReadLines) {
  // The 79 x and their CR fill one 80-unit chunk exactly, so the LF lies outside it and the reader
  // has to fetch one unit more.
  std::string text = "one\r\ntwo\rthree\n\n" + std::string(79, 'x') + "\r\n" + "a long line here\r\nlast";
  MakeFile("lines.txt", text);
  CFileStream stream;
  ASSERT_EQ(OpenRw(stream, m_dir.Path("lines.txt"), fs::kOpenExisting), 1);
  char line[100];
  // Starts true so that the reader has to reset it.
  bool truncated = true;
  std::vector<std::string> lines;
  // Stops after the five lines that fit, leaving the long one for the small buffer.
  for (int i = 0; i < 5 && stream.ReadLine(line, 100, &truncated, 0); ++i) {
    lines.push_back(line);
    EXPECT_FALSE(truncated);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", std::string(79, 'x')}));
  // Room for six characters and the terminator.
  char small[7];
  EXPECT_EQ(stream.ReadLine(small, 7, &truncated, 0), 1);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(std::string(small), "a long");
  EXPECT_EQ(stream.ReadLine(line, 100, &truncated, 0), 1);
  // The rest of the cut line comes next, beginning with the space after "long".
  EXPECT_EQ(std::string(line), " line here");
  EXPECT_EQ(stream.ReadLine(line, 100, &truncated, 0), 1);
  // The last line has no line end; the end of the data closes it.
  EXPECT_EQ(std::string(line), "last");
  EXPECT_EQ(stream.ReadLine(line, 100, &truncated, 0), 0);

  // With only CR LF ending lines, a lone CR or LF is text.
  ASSERT_EQ(stream.Seek(0, 0), 1);
  EXPECT_EQ(stream.ReadLine(line, 100, &truncated, kReadLineCrLfOnly), 1);
  EXPECT_EQ(std::string(line), "one");
  EXPECT_EQ(stream.ReadLine(line, 100, &truncated, kReadLineCrLfOnly), 1);
  // These 90 units need two chunks, which are joined in the buffer until the CR LF is found.
  EXPECT_EQ(std::string(line), "two\rthree\n\n" + std::string(79, 'x'));
  stream.Close();

  // The units are written as they lie in memory, the same form in which the wide ReadLine reads
  // them back.
  const std::u16string wide = u"premier\r\nsecond";
  std::ofstream(m_dir.NativePath("wide.txt"), std::ios::binary)
      .write(reinterpret_cast<const char*>(wide.data()), static_cast<std::streamsize>(wide.size() * 2));
  ASSERT_EQ(OpenRw(stream, m_dir.Path("wide.txt"), fs::kOpenExisting), 1);
  char16_t wideLine[20];
  EXPECT_EQ(stream.ReadLine(wideLine, 20, &truncated, 0), 1);
  EXPECT_EQ(std::u16string(wideLine), u"premier");
  EXPECT_EQ(stream.ReadLine(wideLine, 20, &truncated, 0), 1);
  EXPECT_EQ(std::u16string(wideLine), u"second");
  EXPECT_EQ(stream.ReadLine(wideLine, 20, &truncated, 0), 0);
}

TEST_F(FileStreamTest, PathFromHandleAndMessagePath) {
  MakeFile("named.bin", "x");
  CFileStream stream;
  ASSERT_EQ(OpenRw(stream, m_dir.Path("named.bin"), fs::kOpenExisting), 1);
  char16_t out[260];
  ASSERT_EQ(stream.GetPathFromHandle(out), 1);
  // canonical resolves symbolic links, so a temporary folder reached through a link still compares
  // equal.
  const std::string real = std::filesystem::canonical(m_dir.NativePath("named.bin")).string();
  EXPECT_EQ(std::u16string(out), std::u16string(real.begin(), real.end()));
  EXPECT_EQ(stream.Self(), &stream);
  // Changes the path that messages show while the same file stays open; the failing read below
  // must name the new one.
  stream.SetPath(u"shown.bin");
  char buffer[4];
  // Four bytes asked without an out count from a one-byte file, a simple way to get an error.
  EXPECT_EQ(stream.Read(buffer, 4, nullptr), 0);
  EXPECT_EQ(Text(stream.GetError()->GetParameterText(kParamPath)), u"shown.bin");
  stream.Close();

  CFileStream network;
  EXPECT_EQ(network.Open(u"\\\\server\\share\\f.bin", kStreamRead, 0, fs::kOpenExisting, 0, nullptr), 0);
  EXPECT_EQ(network.GetError()->GetSystemError(), fs::kErrorBadNetPath);
  // Nothing was opened, so there is no handle to find a path from.
  EXPECT_EQ(network.GetPathFromHandle(out), 0);
}

TEST_F(FileStreamTest, HelpersReportIntoTheErrorObject) {
  MakeFile("a.txt", "abc");
  std::filesystem::create_directory(m_dir.NativePath("sub"));
  const std::u16string file = m_dir.Path("a.txt"), folder = m_dir.Path("sub"), missing = m_dir.Path("zz");
  EXPECT_TRUE(FileExists(file.c_str()));
  // A folder does not count as a file.
  EXPECT_FALSE(FileExists(folder.c_str()));
  EXPECT_TRUE(DirectoryExists(folder.c_str()));
  EXPECT_FALSE(DirectoryExists(missing.c_str()));

  // One error object serves all the calls below. Looking at message 0 each time shows that a new
  // failure replaces the old message instead of adding to it.
  CXError error;
  uint32_t attributes = 0, systemError = 0;
  EXPECT_FALSE(GetAttributes(missing.c_str(), &attributes, &systemError, &error));
  EXPECT_EQ(attributes, fs::kInvalidAttributes);
  EXPECT_EQ(systemError, fs::kErrorFileNotFound);
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgAttributesFailed);
  EXPECT_EQ(Text(error.GetParameterText(kParamPath)), missing);
  EXPECT_TRUE(PathExists(file.c_str(), &error));

  const std::u16string copy = m_dir.Path("b.txt");
  // The target comes first and the source second.
  EXPECT_TRUE(CopyPath(copy.c_str(), file.c_str(), &error));
  EXPECT_TRUE(CopyPath(copy.c_str(), file.c_str(), &error));  // overwrites
  EXPECT_FALSE(CopyPath(copy.c_str(), missing.c_str(), &error));
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgCopyFailed);
  // The error names the source as the path and the target as the second path, the reverse of the
  // argument order.
  EXPECT_EQ(Text(error.GetParameterText(kParamPath)), missing);
  EXPECT_EQ(Text(error.GetParameterText(kParamSecondPath)), copy);
  EXPECT_TRUE(DeletePath(copy.c_str()));
  EXPECT_FALSE(FileExists(copy.c_str()));

  CFileStatusRecord status;
  ASSERT_TRUE(GetFileStatus(file.c_str(), &status, &error));
  EXPECT_EQ(status.nSize, 3u);
  EXPECT_EQ(status.nLinks, 1);
  EXPECT_NE(status.nMode & 0x8000u, 0u);
  EXPECT_FALSE(GetFileStatus(missing.c_str(), &status, &error));
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgStatFailed);

  CByteBuffer bytes;
  ASSERT_TRUE(ReadWholeFile(bytes, file.c_str()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), 3), "abc");
  EXPECT_FALSE(ReadWholeFile(bytes, missing.c_str(), &error));
  EXPECT_EQ(error.GetMessageNumbers()[0], kMsgOpenExistingFailed);

  char16_t current[261];
  EXPECT_TRUE(GetCurrentFolder(current, &error));
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(std::u16string(current), std::u16string(cwd.begin(), cwd.end()));
  // Holds whether the temporary folder is on a local or a remote drive, since the two helpers only
  // have to agree.
  EXPECT_EQ(GetDriveKind(file.c_str()) == fs::kDriveRemote, IsRemotePath(file.c_str()));
}

TEST_F(FileStreamTest, DirectoryListing) {
  MakeFile("a.txt", "1");
  // The capital letters check that the pattern matches without regard to case.
  MakeFile("b.TXT", "22");
  std::filesystem::create_directory(m_dir.NativePath("dir.txt"));
  const std::u16string pattern = m_dir.Path("*.txt");
  CFindState state;
  std::vector<std::u16string> files;
  // The third argument gives attributes an entry must have, the fourth those it must not have.
  // dir.txt fits the pattern but is left out as a directory.
  for (bool more = FindFirst(pattern.c_str(), state, 0, fs::kAttributeDirectory); more; more = FindNext(state)) {
    // The name is copied because the next step reuses the same state.
    files.emplace_back(state.szName);
    EXPECT_EQ(state.nSize, files.back() == u"a.txt" ? 1u : 2u);
    EXPECT_GE(state.wLastWrite[0], 2000);
  }
  // The order in which a directory lists its entries is not fixed.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::u16string>{u"a.txt", u"b.TXT"}));
  EXPECT_EQ(state.hSearch, fs::kInvalidFileHandle);  // closed at the end
  // Closing a search that has already closed itself still succeeds.
  EXPECT_TRUE(FindClose(state));

  // With the attribute moved to the required side, only the folder is found.
  ASSERT_TRUE(FindFirst(pattern.c_str(), state, fs::kAttributeDirectory, 0));
  EXPECT_EQ(std::u16string(state.szName), u"dir.txt");
  // This search was not run to its end, so it has to be closed here.
  EXPECT_TRUE(FindClose(state));
  const std::u16string none = m_dir.Path("*.none");
  CXError error;
  EXPECT_FALSE(FindFirst(none.c_str(), state, 0, 0, &error));
  EXPECT_TRUE(error.IsCleared());  // "not found" is no failure to report
}

}  // namespace file_stream_test
}  // namespace qz
