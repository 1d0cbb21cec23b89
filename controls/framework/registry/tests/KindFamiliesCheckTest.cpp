// A family of kinds is stated once, in the catalogue (a family column of the rows, or an
// interface the kinds answer): no library line names two kinds, and no switch has
// labels for two kinds, so a new kind never has to find the lists it belongs to. A line may name a kind together with its own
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

// The switches of a source whose case labels name two kinds which are not one kind and
// its items, as "name:line: switch on kinds" (the line of its first such label): a
// switch lists a family even when each label stands on a line of its own. Comments,
// strings and character literals are skipped; a label belongs to the innermost switch.
std::vector<std::string> SwitchesListingKinds(const std::string& name, const std::string& text) {
  struct COpenSwitch {
    int32_t nDepth;
    int32_t nFirstLine;
    std::set<const CKindName*> kinds;
  };
  std::vector<std::string> found;
  std::vector<COpenSwitch> open;
  bool switchPending = false;
  int32_t depth = 0;
  int32_t line = 1;
  const size_t size = text.size();
  auto readIdentifier = [&](size_t& at) {
    const size_t start = at;
    while (at < size && IsIdentifierChar(text[at])) ++at;
    return std::string_view(text).substr(start, at - start);
  };
  for (size_t at = 0; at < size;) {
    const char c = text[at];
    if (c == '\n') {
      ++line;
      ++at;
    } else if (c == '/' && at + 1 < size && text[at + 1] == '/') {
      while (at < size && text[at] != '\n') ++at;
    } else if (c == '/' && at + 1 < size && text[at + 1] == '*') {
      for (at += 2; at < size && !(text[at] == '*' && at + 1 < size && text[at + 1] == '/'); ++at) line += text[at] == '\n';
      at += 2;
    } else if (c == '"' || (c == '\'' && !(at > 0 && IsIdentifierChar(text[at - 1])))) {
      // A string or character literal (a quote after a digit separates digits).
      for (++at; at < size && text[at] != c && text[at] != '\n'; ++at) {
        if (text[at] == '\\') ++at;
      }
      ++at;
    } else if (IsIdentifierChar(c) && !(c >= '0' && c <= '9')) {
      const std::string_view word = readIdentifier(at);
      if (word == "switch") {
        switchPending = true;
      } else if (word == "case" && !open.empty()) {
        // The label's constant, qualified or not.
        std::string_view label;
        for (;;) {
          while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == ':')) ++at;
          label = readIdentifier(at);
          if (at + 1 < size && text[at] == ':' && text[at + 1] == ':') continue;
          break;
        }
        for (const CKindName* kind : KindsNamedBy(label)) {
          if (open.back().kinds.empty()) open.back().nFirstLine = line;
          open.back().kinds.insert(kind);
        }
      }
    } else if (c >= '0' && c <= '9') {
      while (at < size && (IsIdentifierChar(text[at]) || text[at] == '\'' || text[at] == '.')) ++at;
    } else {
      if (c == '{') {
        ++depth;
        if (switchPending) open.push_back({depth, line, {}});
        switchPending = false;
      } else if (c == '}') {
        if (!open.empty() && open.back().nDepth == depth) {
          if (open.back().kinds.size() >= 2 && !AreOneKindWithItems(open.back().kinds)) {
            found.push_back(name + ":" + std::to_string(open.back().nFirstLine) + ": switch on kinds");
          }
          open.pop_back();
        }
        --depth;
      } else if (c == ';') {
        switchPending = false;
      }
      ++at;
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

TEST(KindFamiliesCheckTest, FindsSwitchesOnKindsWithOneLabelPerLine) {
  const std::string fixture =
      "uint16_t ValueTypeOf(int32_t kind) {\n"            // 1
      "  switch (kind) {\n"                               // 2
      "    case kTypeCheckBox:\n"                         // 3: the first of a family
      "    case kTypeSwitch: return kTypeBoolean;\n"      // 4
      "    default: return 110;\n"                        // 5
      "  }\n"                                             // 6
      "}\n"                                               // 7
      "void Defaults(int32_t kind) {\n"                   // 8
      "  switch (kind) {\n"                               // 9
      "    case kTypeEdit:\n"                             // 10: labels far apart
      "      Clear(0x10);  // not case kTypeImage:\n"     // 11
      "      break;\n"                                    // 12
      "    case qz::kTypeCombo: {\n"                      // 13: qualified, with a block
      "      Window(false);\n"                            // 14
      "      break;\n"                                    // 15
      "    }\n"                                           // 16
      "  }\n"                                             // 17
      "}\n"                                               // 18
      "void Items(int32_t kind, int32_t code) {\n"        // 19
      "  switch (kind) {\n"                               // 20
      "    case kTypeCheckBox: break;\n"                  // 21: a kind and its item
      "    case kTypeCheckBoxOption:\n"                   // 22
      "      switch (code) {\n"                           // 23: an inner switch of its own
      "        case 1: Log(\"case kTypeRadio:\"); break;\n"  // 24: a text names no kind
      "        case kTypeEdit: break;\n"                  // 25
      "      }\n"                                         // 26
      "      break;\n"                                    // 27
      "  }\n"                                             // 28
      "  /* switch (kind) { case kTypeEdit: case kTypeImage: } */\n"  // 29: a comment
      "  const char quote = '\\'';\n"                       // 30: a quote character
      "  switch (kind) { case kTypeTable: case kTypeTableRow: case kTypeRowCellRef: break; }\n"  // 31
      "}\n";
  const std::vector<std::string> found = SwitchesListingKinds("fixture.cpp", fixture);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "fixture.cpp:3: switch on kinds");
  EXPECT_EQ(found[1], "fixture.cpp:10: switch on kinds");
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
      std::ifstream file(path);
      std::stringstream read;
      read << file.rdbuf();
      const std::string text = read.str();
      ++files;
      std::istringstream lines(text);
      for (std::string& line : LinesListingKinds(relative, lines)) found.push_back(std::move(line));
      for (std::string& line : SwitchesListingKinds(relative, text)) found.push_back(std::move(line));
    }
  }
  EXPECT_GT(files, 100u) << "the library sources were not found under " << root;
  for (const std::string& line : found) ADD_FAILURE() << "lists kinds; state the family in the catalogue: " << line;
}

}  // namespace
}  // namespace qz::test
