/*
 * Checks the path buffer, which holds up to 260 characters inline and moves longer text to a
 * shared string, and the free path helpers around it. The buffer tests push text across that limit
 * in both directions and feed the buffer pointers into its own text, which must survive the move.
 * The helper tests run small tables and fixed-size arrays through splitting, joining and separator
 * handling, where a result that does not fit is refused.
 */
#include "foundation/files/PathBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/FileHelpers.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class PathBufferTest : public test::ProcessStateFixture {};

TEST_F(PathBufferTest, LongPathsMoveToTheSharedStringAndGetThePrefix) {
  std::u16string longPath = u"/tmp/" + std::u16string(300, u'a');
  CPathBuffer path(longPath.c_str());
  EXPECT_TRUE(path.IsLong());
  // 5 characters of "/tmp/" and 300 of filler, well over the inline limit.
  EXPECT_EQ(path.Length(), 305);
  EXPECT_EQ(std::u16string(path.GetText()), longPath);
  // The argument points into the storage being rewritten, so the source must stay readable until
  // the result is built.
  ASSERT_TRUE(path.MakeFullPath(path.GetText()));  // its own text
  EXPECT_TRUE(path.LongString().StartsWith(u"\\\\?\\"));
  EXPECT_EQ(std::u16string(path.GetText()), u"\\\\?\\" + longPath);
  // Making the full path again keeps a single prefix.
  ASSERT_TRUE(path.MakeFullPath(path.GetText()));
  EXPECT_EQ(std::u16string(path.GetText()), u"\\\\?\\" + longPath);

  // A short text brings the buffer back inline, so being long is a property of the current text
  // and not a lasting state.
  static_cast<void>(path.Assign(u"C:\\short"));
  EXPECT_FALSE(path.IsLong());
  EXPECT_EQ(std::u16string(path.GetText()), u"C:\\short");
  // Exactly 260 characters stay inline; 261 do not.
  std::u16string edge(260, u'x');
  static_cast<void>(path.Assign(edge.c_str()));
  EXPECT_FALSE(path.IsLong());
  static_cast<void>(path.Append(u"y"));
  EXPECT_TRUE(path.IsLong());
  EXPECT_EQ(path.Length(), 261);
  // Shortening also moves the text back inline, and the first 10 characters must come along.
  static_cast<void>(path.SetLength(10));
  EXPECT_FALSE(path.IsLong());
  EXPECT_EQ(std::u16string(path.GetText()), std::u16string(10, u'x'));
}

TEST_F(PathBufferTest, AppendingItsOwnTextDoublesIt) {
  CPathBuffer path(u"ab\\c");
  // The source grows with the target here, so the length has to be fixed before copying: 4
  // characters become 8, not an endless run.
  static_cast<void>(path.Append(path.GetText()));
  EXPECT_EQ(std::u16string(path.GetText()), u"ab\\cab\\c");
  std::u16string half(200, u'z');
  static_cast<void>(path.Assign(half.c_str()));
  static_cast<void>(path.Append(path.GetText() + 100));  // a part of its own text, crossing to the shared string
  EXPECT_EQ(path.Length(), 300);
  EXPECT_TRUE(path.IsLong());
  // Now the source lies in the shared string, which may have to be reallocated to go from 300 to
  // 600 characters.
  static_cast<void>(path.Append(path.GetText()));
  EXPECT_EQ(path.Length(), 600);
  // Assigning the own text with a count truncates.
  static_cast<void>(path.Assign(path.GetText(), 5));
  EXPECT_EQ(std::u16string(path.GetText()), u"zzzzz");
}

TEST_F(PathBufferTest, ComposeAndSeparators) {
  // Compose puts one separator between folder and name whichever side brings it, and adds the dot
  // only when the extension lacks one. Without a folder the name keeps its leading backslash, and
  // a folder alone ends in a separator.
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    const char16_t* extension;
    const char16_t* expected;
  } cases[] = {
      {u"c:\\dir", u"\\file", u"txt", u"c:\\dir\\file.txt"},
      {u"c:\\dir\\", u"file", u".txt", u"c:\\dir\\file.txt"},
      {u"/srv/", u"a", nullptr, u"/srv/a"},
      {nullptr, u"\\file", u"txt", u"\\file.txt"},
      {u"d", nullptr, nullptr, u"d\\"},
      {nullptr, nullptr, nullptr, u""},
  };
  for (const Case& c : cases) {
    // The old text must vanish, even when all three parts are null.
    CPathBuffer path(u"old");
    static_cast<void>(path.Compose(c.folder, c.name, c.extension));
    EXPECT_EQ(std::u16string(path.GetText()), c.expected);
  }
}

TEST_F(PathBufferTest, PrefixAndStringHelpers) {
  CRefString text;
  // An empty text is not skipped: it becomes the bare prefix.
  static_cast<void>(AddLongPathPrefix(text));
  EXPECT_EQ(std::u16string(text.GetText()), u"\\\\?\\");
  (void)text.SetText(u"C:\\a");
  static_cast<void>(AddLongPathPrefix(text));
  EXPECT_EQ(std::u16string(text.GetText()), u"\\\\?\\C:\\a");
  EXPECT_TRUE(text.StartsWith(nullptr));
  EXPECT_TRUE(text.StartsWith(u""));
  EXPECT_FALSE(text.StartsWith(u"\\\\?\\c:"));  // with case
  // Both objects may share one text, so the replacement below must detach first. It changes four
  // characters: two leading backslashes, one after the question mark and one after the colon.
  CRefString shared = text;
  EXPECT_EQ(text.ReplaceChar(u'\\', u'/'), 4);
  EXPECT_EQ(std::u16string(text.GetText()), u"//?/C:/a");
  EXPECT_EQ(std::u16string(shared.GetText()), u"\\\\?\\C:\\a");  // the shared copy is untouched
  // Replacing a character by itself counts as no change, although the text holds four slashes.
  EXPECT_EQ(text.ReplaceChar(u'/', u'/'), 0);
}

TEST_F(PathBufferTest, PathTexts) {
  struct RelativeCase {
    const char16_t* path;
    bool relative;
  } relatives[] = {{u"dir\\file", true}, {u"c:file", false}, {u"\\dir", false},
                   {u"/dir", false},     {u"", true},          {u"net:", false}};
  // In these cases a colon or a leading separator makes a path not relative, while empty and null
  // texts count as relative.
  for (const RelativeCase& c : relatives) EXPECT_EQ(IsRelativePath(c.path), c.relative);
  EXPECT_TRUE(IsRelativePath(nullptr));

  EXPECT_TRUE(IsNetworkShare(u"\\\\srv\\share"));
  EXPECT_FALSE(IsNetworkShare(u"\\\\srv"));
  EXPECT_TRUE(IsRemotePath(u"\\\\srv\\share\\f"));
  EXPECT_FALSE(IsRemotePath(u"/"));

  // The answer is the index of the dot. Without an extension it is the text's length, also 10
  // here, and the dot in the folder "b.c" at index 3 is ignored.
  EXPECT_EQ(FindExtension(u"a\\b.c\\name.txt"), 10);
  EXPECT_EQ(FindExtension(u"a\\b.c\\name"), 10);
  EXPECT_EQ(FindExtension(u""), 0);

  char16_t text[16] = u"c:\\dir\\/\\";
  // The whole mixed run of both separator kinds goes, not just the last one.
  RemoveTrailingSeparators(text);
  EXPECT_EQ(std::u16string(text), u"c:\\dir");
  EXPECT_TRUE(AddTrailingBackslashW(text, 16));
  // A second call succeeds and adds nothing.
  EXPECT_TRUE(AddTrailingBackslashW(text, 16));
  EXPECT_EQ(std::u16string(text), u"c:\\dir\\");
  char16_t small[4] = u"abc";
  // Three characters and the terminator fill the array, so the call fails and leaves the text as
  // it was.
  EXPECT_FALSE(AddTrailingBackslashW(small, 4));
  EXPECT_EQ(std::u16string(small), u"abc");
  EXPECT_FALSE(AppendWideText(small, 4, u"d"));
  char16_t room[8] = u"ab";
  EXPECT_TRUE(AppendWideText(room, 8, u"cd"));
  EXPECT_EQ(std::u16string(room), u"abcd");

  // Room for 260 characters and the terminator, which is why the 261-character path below is
  // refused.
  char16_t folder[261], name[261];
  ASSERT_TRUE(SplitDirAndFileName(u"c:\\dir\\sub\\f.txt", folder, name));
  EXPECT_EQ(std::u16string(folder), u"c:\\dir\\sub\\");
  EXPECT_EQ(std::u16string(name), u"f.txt");
  // Without a separator the drive colon ends the folder part.
  ASSERT_TRUE(SplitDirAndFileName(u"c:f.txt", folder, name));
  EXPECT_EQ(std::u16string(folder), u"c:");
  EXPECT_EQ(std::u16string(name), u"f.txt");
  std::u16string tooLong(261, u'a');
  EXPECT_FALSE(SplitDirAndFileName(tooLong.c_str(), folder, name));
}

}  // namespace
}  // namespace qz
