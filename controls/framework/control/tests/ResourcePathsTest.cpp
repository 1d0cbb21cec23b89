// Resource paths reduced for the browser.
#include <gtest/gtest.h>

#include "controls/framework/control/ResourcePaths.h"

namespace qz::test {
namespace {

// Checks how an absolute resource path is cut down to one relative to the language folder, and
// which relative paths stay inside their starting folder. ReduceResourcePath rewrites its argument
// and answers whether the web folder was found in it; PathStaysInside only answers.
TEST(ResourcePathsTest, AbsolutePathsBecomeRelativeToTheLanguageFolder) {
  struct Case {
    std::u16string path;
    std::u16string folder;
    bool keep;
    std::u16string result;
    bool answer;
  };
  const std::u16string web = u"Site_WEB";
  // With the file under FR and the folder FR\sub, FR is common and one step up leaves sub, giving
  // ../img/a.png. With keep set, FR stays in the result.
  const Case cases[] = {
      {u"C:\\Projets\\Site_WEB\\FR\\img\\a.png", u"FR", false, u"img/a.png", true},
      {u"C:\\Projets\\Site_WEB\\FR\\img\\a.png", u"EN", false, u"../FR/img/a.png", true},
      {u"C:\\Projets\\Site_WEB\\FR\\img\\a.png", u"FR\\sub", false, u"../img/a.png", true},
      {u"C:\\Projets\\Site_WEB\\FR\\img\\a.png", u"FR", true, u"FR/img/a.png", true},
      {u"\\\\srv\\Site_WEB\\x\\Site_WEB\\b.gif", u"", false, u"b.gif", true},  // the last occurrence
      {u"C:\\Ailleurs\\images\\c.png", u"FR", false, u"c.png", false},          // not in the web folder
      {u"images/d.png", u"FR", false, u"images/d.png", false},                  // relative: unchanged
      {u"", u"FR", false, u"", false},
  };
  for (const Case& c : cases) {
    // The call changes the path in place, so it works on a copy and the table keeps the input for
    // the failure message.
    std::u16string path = c.path;
    EXPECT_EQ(ReduceResourcePath(path, web, c.folder, c.keep), c.answer);
    EXPECT_EQ(path, c.result) << std::string(c.path.begin(), c.path.end());
  }
  // A file name longer than 260 characters is cut.
  std::u16string longName = u"C:\\x\\" + std::u16string(300, u'n');
  // The web folder is absent, so only the file name remains: 300 characters, cut to 260.
  EXPECT_FALSE(ReduceResourcePath(longName, web, u"FR", false));
  EXPECT_EQ(longName.size(), 260u);
}

TEST(ResourcePathsTest, RelativePathsThatClimbOutAreNotInside) {
  // What counts is the depth along the way: a\..\b.png returns to the start and is inside, while
  // a/../../b drops below it.
  const std::pair<std::u16string, bool> cases[] = {
      {u"img/a.png", true},         {u"a\\..\\b.png", true}, {u"./x/../y", true}, {u"", true},
      {u"../FR/a.png", false},      {u"a/../../b", false},       {u"x\\..\\..\\etc", false},
  };
  for (const auto& [path, inside] : cases) EXPECT_EQ(PathStaysInside(path), inside) << std::string(path.begin(), path.end());
}

}  // namespace
}  // namespace qz::test
