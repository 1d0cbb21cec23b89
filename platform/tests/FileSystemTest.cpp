/*
 * Exercises the Win32-style file layer on a real Linux file system, from path translation through
 * opening and locking to searching, copying and deleting. Tests that create files share a fixture
 * that gives each its own temporary directory, while the path tests need no files. Failures are
 * checked by reading the thread's last error straight after the call, because a later call can
 * replace it. A drive root outlives the test that sets it, so it is put back to empty afterwards.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/SystemError.h"

namespace qz::platform {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzfs.XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and is copied to m_dir
    // only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form does not throw on a file system error, so a failed removal cannot end
    // the test run.
    std::filesystem::remove_all(m_dir, ignored);
    SetDriveRoot(u'Q', u"");
  }
  std::u16string Path(const std::string& name) const {
    std::string joined = m_dir + "/" + name;
    // Widens byte by byte, which is right only for ASCII: file names and the temporary directory's
    // path must stay within it.
    return std::u16string(joined.begin(), joined.end());
  }
  void MakeFile(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before the test opens it.
    std::ofstream(m_dir + "/" + name, std::ios::binary) << content;
  }
  std::string m_dir;
};

TEST(PathMapping, WindowsFormsMapOntoTheLinuxTree) {
  struct Case {
    const char16_t* path;
    const char* native;
    uint32_t error;
  } cases[] = {
      {u"/tmp/a.txt", "/tmp/a.txt", 0},
      {u"dir\\file.txt", "dir/file.txt", 0},
      {u"C:\\dir\\file.txt", "/dir/file.txt", 0},
      {u"\\\\?\\C:\\dir\\x", "/dir/x", 0},
      {u"\\\\?\\/tmp/x", "/tmp/x", 0},
      {u"\\\\server\\share\\x", "", kErrorBadNetPath},
      {u"\\\\?\\UNC\\server\\share", "", kErrorBadNetPath},
      {u"", "", kErrorPathNotFound},
      {u"a\xD800z", "", kErrorInvalidName},
  };
  for (const Case& c : cases) {
    std::string native;
    // Starts at a value no case expects, which proves that success writes 0 and does not merely
    // leave the variable alone.
    uint32_t error = 99;
    bool ok = ToNativePath(c.path, native, &error);
    EXPECT_EQ(ok, c.error == 0) << c.native;
    EXPECT_EQ(error, c.error) << c.native;
    if (ok) {
      EXPECT_EQ(native, c.native);
    }
  }
  // Set with a small letter and a trailing slash, then used as Q: the letter's case must not
  // matter, and the join must not double the slash.
  SetDriveRoot(u'q', u"/srv/data/");
  std::string native;
  ASSERT_TRUE(ToNativePath(u"Q:\\site\\a.txt", native, nullptr));
  EXPECT_EQ(native, "/srv/data/site/a.txt");
  SetDriveRoot(u'Q', u"");
}

TEST(PathMapping, FullPathNames) {
  char16_t buffer[300];
  // The result C:\dir\file.txt has 15 units, so on success the terminator is not counted.
  EXPECT_EQ(GetFullPathName(u"C:\\dir\\.\\sub\\..\\file.txt", 300, buffer), 15u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\dir\\file.txt");
  GetFullPathName(u"/tmp/a/../b", 300, buffer);
  EXPECT_EQ(std::u16string(buffer), u"/tmp/b");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  GetFullPathName(u"x\\y.txt", 300, buffer);
  // In the root directory cwd is "/" itself, and joining it unchanged would expect "//x/y.txt".
  std::string expected = std::string(cwd == std::string("/") ? "" : cwd) + "/x/y.txt";
  EXPECT_EQ(std::u16string(buffer), std::u16string(expected.begin(), expected.end()));
  // Too small a buffer answers the size needed, terminator included.
  EXPECT_EQ(GetFullPathName(u"C:\\abc", 3, buffer), 7u);
}

TEST_F(FileSystemTest, CreationModesAndTheirErrors) {
  const std::u16string file = Path("a.bin");
  // A missing file in an existing directory and a missing directory on the way must give different
  // errors.
  FileHandle h = CreateFile(file.c_str(), kGenericRead, 0, kOpenExisting, 0);
  EXPECT_EQ(h, kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorFileNotFound);
  const std::u16string deep = Path("missing/a.bin");
  EXPECT_EQ(CreateFile(deep.c_str(), kGenericRead, 0, kOpenExisting, 0), kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorPathNotFound);

  h = CreateFile(file.c_str(), kGenericWrite, 0, kCreateNew, 0);
  ASSERT_NE(h, kInvalidFileHandle);
  // The failed opens above left an error number behind, so this shows that a successful creation
  // resets it to 0.
  EXPECT_EQ(GetLastSystemError(), 0u);
  CloseHandle(h);
  EXPECT_EQ(CreateFile(file.c_str(), kGenericWrite, 0, kCreateNew, 0), kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorFileExists);
  // Both modes succeed on an existing file yet report that it was there, so callers must judge
  // success by the handle and not by the last error.
  for (uint32_t creation : {kCreateAlways, kOpenAlways}) {
    h = CreateFile(file.c_str(), kGenericWrite, 0, creation, 0);
    ASSERT_NE(h, kInvalidFileHandle);
    EXPECT_EQ(GetLastSystemError(), kErrorAlreadyExists) << creation;
    CloseHandle(h);
  }
  // A directory cannot be opened as a file.
  const std::u16string dir = Path("");
  EXPECT_EQ(CreateFile(dir.c_str(), kGenericRead, 0, kOpenExisting, 0), kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorAccessDenied);
  // Nor a named pipe: refused at once, where a blocking open would wait for a writer.
  ASSERT_EQ(mkfifo((m_dir + "/pipe").c_str(), 0600), 0);
  const std::u16string pipe = Path("pipe");
  for (uint32_t access : {kGenericRead, kGenericWrite, kGenericRead | kGenericWrite}) {
    EXPECT_EQ(CreateFile(pipe.c_str(), access, 0, kOpenExisting, 0), kInvalidFileHandle) << access;
    // Only a failure with some error number is required; which number is left open.
    EXPECT_NE(GetLastSystemError(), 0u) << access;
  }
}

TEST_F(FileSystemTest, LocksConflictBetweenHandlesOfOneProcess) {
  MakeFile("l.bin", "0123456789");
  const std::u16string file = Path("l.bin");
  // Two separate opens of one file, since the locks must conflict between handles even within a
  // single process.
  FileHandle a = CreateFile(file.c_str(), kGenericRead | kGenericWrite, kShareRead | kShareWrite, kOpenExisting, 0);
  FileHandle b = CreateFile(file.c_str(), kGenericRead | kGenericWrite, kShareRead | kShareWrite, kOpenExisting, 0);
  ASSERT_NE(a, kInvalidFileHandle);
  ASSERT_NE(b, kInvalidFileHandle);
  // Offset 2 and length 4 cover bytes 2 to 5, so b's try at byte 5 fails and its lock from byte 6
  // succeeds.
  EXPECT_TRUE(LockFile(a, 2, 4));
  EXPECT_FALSE(LockFile(b, 5, 1));
  EXPECT_EQ(GetLastSystemError(), kErrorLockViolation);
  EXPECT_TRUE(LockFile(b, 6, 2));  // outside a's range
  EXPECT_TRUE(LockFileEx(b, 0, 1, false, true));
  EXPECT_FALSE(LockFileEx(a, 0, 1, true, true));  // b holds it shared
  EXPECT_TRUE(LockFileEx(a, 0, 1, false, true));  // shared with shared is fine
  EXPECT_TRUE(UnlockFile(a, 2, 4));
  // Succeeds only because a has just released exactly this range.
  EXPECT_TRUE(LockFile(b, 2, 4));
  // An empty range is refused as a bad parameter, not as a conflict.
  EXPECT_FALSE(LockFile(a, 0, 0));
  EXPECT_EQ(GetLastSystemError(), kErrorInvalidParameter);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(FileSystemTest, ListingWithWildcards) {
  MakeFile("one.txt", "1");
  MakeFile("TWO.TXT", "22");
  MakeFile("three.dat", "333");
  std::filesystem::create_directory(m_dir + "/sub");
  FindEntry entry;
  std::u16string pattern = Path("*.txt");
  FileHandle search = FindFirstFile(pattern.c_str(), entry);
  ASSERT_NE(search, kInvalidFileHandle);
  // The first match comes from FindFirstFile itself and would be lost if only the loop collected
  // names. A set is used because a directory's listing order is not fixed.
  std::set<std::u16string> names{entry.name};
  while (FindNextFile(search, entry)) names.insert(entry.name);
  // Read before FindClose, so that it shows why the loop ended: no more entries, and not some
  // other failure.
  EXPECT_EQ(GetLastSystemError(), kErrorNoMoreFiles);
  EXPECT_TRUE(FindClose(search));
  // TWO.TXT must match *.txt, so the pattern ignores case although the Linux file names keep it.
  EXPECT_EQ(names, (std::set<std::u16string>{u"one.txt", u"TWO.TXT"}));

  // As in Win32, *.* matches every name, even one without a dot such as sub.
  pattern = Path("*.*");
  search = FindFirstFile(pattern.c_str(), entry);
  ASSERT_NE(search, kInvalidFileHandle);
  size_t count = 1;
  // The folder may be the first entry, which the loop below never sees, so it is checked here too.
  bool sawDirectory = (entry.name == u"sub" && (entry.attributes & kAttributeDirectory));
  while (FindNextFile(search, entry)) {
    ++count;
    if (entry.name == u"sub") sawDirectory = (entry.attributes & kAttributeDirectory) != 0;
  }
  FindClose(search);
  EXPECT_EQ(count, 6u);  // ".", "..", three files, one folder
  EXPECT_TRUE(sawDirectory);

  // No match in an existing folder reports a missing file, whereas a missing folder reports a
  // missing path.
  pattern = Path("*.none");
  EXPECT_EQ(FindFirstFile(pattern.c_str(), entry), kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorFileNotFound);
  pattern = Path("nowhere/*");
  EXPECT_EQ(FindFirstFile(pattern.c_str(), entry), kInvalidFileHandle);
  EXPECT_EQ(GetLastSystemError(), kErrorPathNotFound);
}

TEST_F(FileSystemTest, CopyAndDelete) {
  MakeFile("src.txt", "hello");
  const std::u16string src = Path("src.txt"), dst = Path("dst.txt");
  // The last argument set to true forbids overwriting: the first copy finds no target and
  // succeeds, the second is refused, and false then lets the copy replace the file.
  EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), true));
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), true));
  EXPECT_EQ(GetLastSystemError(), kErrorFileExists);
  EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(GetFileAttributes(dst.c_str()), kAttributeNormal);
  EXPECT_TRUE(DeleteFile(dst.c_str()));
  EXPECT_FALSE(DeleteFile(dst.c_str()));
  EXPECT_EQ(GetLastSystemError(), kErrorFileNotFound);
  // The file is gone by now, so the query answers its invalid marker instead of attributes.
  EXPECT_EQ(GetFileAttributes(dst.c_str()), kInvalidAttributes);
}

}  // namespace
}  // namespace qz::platform
