// The site folder's files: each address the demonstration page names answers with its
// file, and nothing outside the folder is ever read through it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/SiteFiles.h"

namespace qz::httphost {
namespace {

namespace fs = std::filesystem;

TEST(SiteFilesTest, OnlyPlainFilesInsideTheFolderAreRead) {
  const fs::path base = fs::temp_directory_path() / ("qzsite-" + std::to_string(getpid()));
  fs::create_directories(base / "site" / "res");
  std::ofstream(base / "site" / "a.png") << "png";
  std::ofstream(base / "site" / "res" / "b.gif") << "gif";
  std::ofstream(base / "site" / "c.txt") << "text";
  std::ofstream(base / "secret.png") << "outside";
  fs::create_symlink(base / "secret.png", base / "site" / "link.png");
  const std::string root = (base / "site").string();
  const struct {
    const char* address;
    const char* bytes;  // nullptr: refused
    const char* type;
  } cases[] = {
      {"/site/a.png", "png", "image/png"},
      {"/res/b.gif", "gif", "image/gif"},
      {"/site/link.png", nullptr, nullptr},     // a link that leads out of the folder
      {"/site/../secret.png", nullptr, nullptr},
      {"/site/res/b.gif", nullptr, nullptr},    // a name, not a path
      {"/site/.png", nullptr, nullptr},
      {"/site/c.txt", nullptr, nullptr},        // a type the site does not serve
      {"/site/missing.png", nullptr, nullptr},
      {"/other/a.png", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::string bytes = "untouched", type;
    const bool read = ReadSiteFile(root, c.address, bytes, type);
    EXPECT_EQ(read, c.bytes != nullptr) << c.address;
    if (c.bytes) {
      EXPECT_EQ(bytes, c.bytes) << c.address;
      EXPECT_EQ(type, c.type) << c.address;
    } else {
      EXPECT_EQ(bytes, "untouched") << c.address;
    }
  }
  fs::remove_all(base);
}

// Every picture, video, frame and link of the site the page names answers 200 with a
// body (post-backs and script links aside): the tree's signs and folders, the site
// map's spacers, the clip, the frame's page, the social link's target.
TEST(SiteFilesTest, EveryAddressThePageNamesAnswers) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CHttpHost host(module);
  const auto get = [&](const std::string& path) {
    return host.ServeBytes("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  };
  for (const char* charset : {"utf-8", "iso-8859-1"}) {
    const std::string page = get(std::string("/page/") + charset);
    ASSERT_NE(page.find("200 OK"), std::string::npos) << page.substr(0, 200);
    std::set<std::string> addresses;
    const std::regex named(R"re((?:src|href)="(/[^"/][^"]*)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), named); it != std::sregex_iterator(); ++it) {
      std::string address = (*it)[1];
      for (size_t at = address.find("&amp;"); at != std::string::npos; at = address.find("&amp;", at + 1)) {
        address.replace(at, 5, "&");
      }
      addresses.insert(address);
    }
    for (const char* expected : {"/res/plus.gif", "/res/d_closed.gif", "/res/vide.gif", "/site/clip.mp4"}) {
      EXPECT_EQ(addresses.count(expected), 1u) << charset << ": " << expected;
    }
    for (const std::string& address : addresses) {
      const std::string answer = get(address);
      EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << charset << ": " << address << ": " << answer.substr(0, 80);
      EXPECT_GT(answer.size() - answer.find("\r\n\r\n"), 4u) << address;
    }
  }
}

}  // namespace
}  // namespace qz::httphost
