// A family of kinds is stated once, in the catalogue (a family column of the rows, or an
// interface the kinds answer): no library line names two kinds, so a new kind never
// has to find the lists it belongs to. A line may name a kind together with its own
// items (the kinds whose parent it is), as a kind's files do; the catalogue itself is
// the one file that names them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {
namespace {

struct CKindName {
  const char* pszConstant;
  int32_t nCode;
  int32_t nParent;
};

#define QZ_KIND_NAME_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, ...) {"kType" #NAME, CODE, PARENT},
constexpr CKindName kKindNames[] = {QZ_CONTROL_TYPE_LIST(QZ_KIND_NAME_ROW)};
#undef QZ_KIND_NAME_ROW

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The kinds a line names by their constants (whole identifiers only: kTypeEditor or a
// value type such as kTypeBinary names no kind).
std::set<const CKindName*> KindsNamedBy(std::string_view line) {
  static const std::map<std::string, const CKindName*, std::less<>> byName = [] {
    std::map<std::string, const CKindName*, std::less<>> names;
    for (const CKindName& kind : kKindNames) names.emplace(kind.pszConstant, &kind);
    return names;
  }();
  std::set<const CKindName*> named;
  for (size_t at = line.find("kType"); at != std::string_view::npos; at = line.find("kType", at + 1)) {
    if (at > 0 && IsIdentifierChar(line[at - 1])) continue;
    size_t end = at;
    while (end < line.size() && IsIdentifierChar(line[end])) ++end;
    if (auto found = byName.find(line.substr(at, end - at)); found != byName.end()) named.insert(found->second);
  }
  return named;
}

// Whether the kinds are one kind with some of its items.
bool AreOneKindWithItems(const std::set<const CKindName*>& kinds) {
  for (const CKindName* owner : kinds) {
    bool all = true;
    for (const CKindName* kind : kinds) all = all && (kind == owner || kind->nParent == owner->nCode);
    if (all) return true;
  }
  return false;
}

// The lines of a text that name two kinds which are not one kind and its items, as
// "name:line: text".
std::vector<std::string> LinesListingKinds(const std::string& name, std::istream& text) {
  std::vector<std::string> found;
  std::string line;
  for (int32_t number = 1; std::getline(text, line); ++number) {
    const std::set<const CKindName*> kinds = KindsNamedBy(line);
    if (kinds.size() >= 2 && !AreOneKindWithItems(kinds)) {
      found.push_back(name + ":" + std::to_string(number) + ": " + line);
    }
  }
  return found;
}

TEST(KindFamiliesCheckTest, FindsLinesThatListKindsAndPassesOneKindWithItsItems) {
  std::istringstream fixture(
      "if (type == kTypeTable || type == kTypeTreeViewTable) {\n"        // 1: a family listed
      "  case kTypeEdit: case kTypeCheckBox: return 1;\n"                // 2: a case group
      "SaveState(buffer, CSerialOptions{0, kTypeTable, kTypeTable});\n"  // one kind twice
      "if (type == kTypeCheckBox || type == kTypeCheckBoxOption) {\n"    // a kind and its item
      "if (type == kTypeTableRow || type == kTypeRowCellRef) {\n"        // 5: two items, no owner
      "return kind == kTypeEditor || kind == kTypeEdit;\n"               // kTypeEditor is no kind
      "if (kind == kTypeImage && value.GetTypeCode() == kTypeBinary)\n"  // a value type
      "int kTypeStaticX = kTypeStatic;\n");
  const std::vector<std::string> found = LinesListingKinds("fixture.cpp", fixture);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].rfind("fixture.cpp:1: ", 0), 0u) << found[0];
  EXPECT_EQ(found[1].rfind("fixture.cpp:2: ", 0), 0u) << found[1];
  EXPECT_EQ(found[2].rfind("fixture.cpp:5: ", 0), 0u) << found[2];
}

TEST(KindFamiliesCheckTest, NoLibraryLineListsKinds) {
  namespace fs = std::filesystem;
  const fs::path root = QZ_SOURCE_DIR;
  const fs::path catalogue = root / "controls/framework/registry/ControlTypeList.h";
  // The folders of the libraries; stand-ins, the demonstration, benchmarks, fuzz targets
  // and tests are outside them.
  const char* const libraries[] = {"platform",  "foundation", "drawing", "controls",  "engine",
                                   "functions", "extlang",    "bridges", "interfaces"};
  std::vector<std::string> found;
  size_t files = 0;
  for (const char* library : libraries) {
    if (!fs::is_directory(root / library)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / library)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      if (path == catalogue) continue;
      const std::string relative = path.lexically_relative(root).generic_string();
      if (relative.find("/tests/") != std::string::npos) continue;
      std::ifstream text(path);
      ++files;
      for (std::string& line : LinesListingKinds(relative, text)) found.push_back(std::move(line));
    }
  }
  EXPECT_GT(files, 100u) << "the library sources were not found under " << root;
  for (const std::string& line : found) ADD_FAILURE() << "names two kinds; state the family in the catalogue: " << line;
}

}  // namespace
}  // namespace qz::test
