// The demonstration host's own files name no kind: what a kind does on the page (its
// design, its opening code, its view, its look and its client script) lives in the kind's
// own demonstration files, joined by the build. The session, the page's writer and the
// client script are read as text: none names a kind's catalogue constant or one of the
// kinds' classes, includes a kind's header, compares a type code, names a look, or (the
// client script) uses a class of a look's own markup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz::httphost {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream read;
  read << file.rdbuf();
  return read.str();
}

// Every match of the pattern's first group in the text.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator at(text.begin(), text.end(), pattern), end; at != end; ++at) found.insert((*at)[1]);
  return found;
}

// The kinds' names as the catalogue gives them, and the looks' names.
#define QZ_KIND_NAME(CODE, NAME, ...) #NAME,
constexpr const char* kKindNames[] = {QZ_CONTROL_TYPE_LIST(QZ_KIND_NAME)};
#undef QZ_KIND_NAME
#define QZ_LOOK_NAME(name) #name,
constexpr const char* kLookNames[] = {
#include "standins/httphost/DemoLookNames.inc"
};
#undef QZ_LOOK_NAME

// The classes the kinds' folders and the kinds' engine side declare.
std::set<std::string> KindClasses(const fs::path& root) {
  const std::regex declared(R"(\b(?:class|struct)\s+(C[A-Za-z0-9_]+)\s*(?:final\s*)?[:{])");
  std::set<std::string> classes;
  for (const char* folder :
       {"controls/basic", "controls/lists", "controls/tables", "controls/loopers", "controls/rich", "engine/kinds"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || path.extension() != ".h" ||
          path.generic_string().find("/tests/") != std::string::npos) {
        continue;
      }
      for (const std::string& name : Matches(Read(path), declared)) classes.insert(name);
    }
  }
  return classes;
}

// The words of a text that are identifiers (or JavaScript's string literals of one).
std::set<std::string> Words(const std::string& text) {
  return Matches(text, std::regex(R"(([A-Za-z_][A-Za-z0-9_]*))"));
}

// The classes of markup the looks' style rules set (".qz-..."), beyond the page's own.
std::set<std::string> LookClasses(const fs::path& root, const std::string& pageStyle) {
  const std::regex rule(R"(\.(qz-[a-z0-9-]+))");
  const std::set<std::string> page = Matches(pageStyle, rule);
  std::set<std::string> classes;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "controls")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.size() < 12 || name.compare(name.size() - 12, 12, "DemoLook.inc") != 0)
      continue;
    for (const std::string& found : Matches(Read(entry.path()), rule)) {
      if (!page.count(found)) classes.insert(found);
    }
  }
  return classes;
}

TEST(DemoHostKindFreeTest, TheHostsFilesNameNoKindAndNoLook) {
  const fs::path root = QZ_SOURCE_DIR;
  const fs::path host = root / "standins/httphost";
  const std::set<std::string> classes = KindClasses(root);
  ASSERT_GT(classes.size(), 100u) << "the kinds' classes were not found under " << root;
  ASSERT_TRUE(classes.count("CTableControl") && classes.count("CCalendarKind"));
  const std::string pageWriter = Read(host / "PageRender.cpp");
  const std::set<std::string> lookClasses = LookClasses(root, pageWriter);
  ASSERT_TRUE(lookClasses.count("qz-days") && !lookClasses.count("qz-element"));

  const struct {
    const char* szFile;
    bool bScript;
  } kFiles[] = {
      {"PageSession.cpp", false}, {"PageSession.h", false}, {"PageRender.cpp", false}, {"client/qzclient.js", true}};
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.szFile);
    const std::string text = Read(host / file.szFile);
    ASSERT_GT(text.size(), 1000u);
    const std::set<std::string> words = Words(text);
    for (const char* kind : kKindNames) {
      EXPECT_FALSE(words.count(std::string("kType") + kind)) << "a kind's constant: kType" << kind;
    }
    for (const std::string& name : classes) EXPECT_FALSE(words.count(name)) << "a kind's class: " << name;
    for (const char* look : kLookNames) {
      const std::string name = look;
      if (file.bScript) {
        for (const char quote : {'\'', '"'}) {
          EXPECT_EQ(text.find(quote + name + quote), std::string::npos) << "a look's name: " << name;
        }
      } else {
        EXPECT_FALSE(words.count("k" + name) || words.count(name + "Look")) << "a look: " << name;
      }
    }
    // No kind's own header, and no type code compared with a number: a kind is no case of
    // these files.
    EXPECT_FALSE(
        std::regex_search(text, std::regex(R"(#include "(controls/(basic|lists|tables|loopers|rich)|engine/kinds)/)")));
    EXPECT_FALSE(
        std::regex_search(text, std::regex(R"((GetTypeCode\(\)|nType|dataset\.type)\s*[!=]==?\s*['"]?[0-9])")));
    if (file.bScript) {
      const std::set<std::string> used = Matches(text, std::regex(R"((qz-[a-z0-9-]+))"));
      for (const std::string& name : lookClasses) EXPECT_FALSE(used.count(name)) << "a look's own markup: " << name;
    }
  }
}

}  // namespace
}  // namespace qz::httphost
