// No library line compares a type code with a bare number: a value's type and an
// element's kind are compared with their named constants (foundation/values/ValueData.h,
// the kind catalogue) or tested with their groups. Nor a property number: a property is
// compared with its kProp constant (controls/framework/registry/PropertyList.h), and a
// mask of property classes is made of the registry's kPropClass constants. The
// check reads every library source outside foundation/values (which owns the value
// types' numbers); its own fixture texts show each form of comparison it finds.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qz::test {
namespace type_code_check {

struct CToken {
  std::string text;
  int line;
};

bool IsNumber(const CToken& token) { return !token.text.empty() && std::isdigit(static_cast<unsigned char>(token.text[0])); }
bool IsName(const CToken& token) {
  return !token.text.empty() && (std::isalpha(static_cast<unsigned char>(token.text[0])) || token.text[0] == '_');
}
bool IsComparison(const CToken& token) {
  return token.text == "==" || token.text == "!=" || token.text == "<" || token.text == ">" || token.text == "<=" ||
         token.text == ">=";
}

// The tokens of a C++ source: names, numbers and punctuation (the two-character
// operators as one token); comments, text and character literals and preprocessor
// lines are left out.
std::vector<CToken> Tokens(std::string_view text) {
  std::vector<CToken> tokens;
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  bool lineStart = true;
  auto skipTo = [&](size_t end) {
    for (; i < end && i < n; ++i) line += text[i] == '\n';
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      lineStart = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
      size_t end = i;
      while (end < n && (text[end] != '\n' || (end > 0 && text[end - 1] == '\\'))) ++end;
      skipTo(end);
      continue;
    }
    lineStart = false;
    if (text.substr(i, 2) == "//") {
      const size_t end = text.find('\n', i);
      skipTo(end == std::string_view::npos ? n : end);
      continue;
    }
    if (text.substr(i, 2) == "/*") {
      const size_t end = text.find("*/", i + 2);
      skipTo(end == std::string_view::npos ? n : end + 2);
      continue;
    }
    if (c == 'R' && text.substr(i, 2) == "R\"") {
      const size_t open = text.find('(', i);
      const std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
      const size_t end = text.find(close, open);
      skipTo(end == std::string_view::npos ? n : end + close.size());
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t end = i + 1;
      while (end < n && text[end] != c) end += text[end] == '\\' ? 2 : 1;
      skipTo(end + 1);
      continue;
    }
    const size_t start = i;
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      // Names and numbers; a number keeps its digit separators and suffixes.
      while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                       (text[i] == '\'' && std::isdigit(static_cast<unsigned char>(text[start]))))) {
        ++i;
      }
      // A prefixed literal (u"", u8'', L""): the prefix goes with the literal.
      if (i < n && (text[i] == '"' || text[i] == '\'') && !std::isdigit(static_cast<unsigned char>(text[start]))) continue;
    } else {
      static constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">=", "->", "::", "&&", "||", "<<", ">>"};
      i += 1;
      for (std::string_view pair : kPairs) {
        if (text.substr(start, 2) == pair) i = start + 2;
      }
    }
    tokens.push_back({std::string(text.substr(start, i - start)), line});
  }
  return tokens;
}

// The index of the token that closes the bracket opened at `open`.
size_t Closing(const std::vector<CToken>& tokens, size_t open) {
  const std::string opening = tokens[open].text;
  const std::string closing = opening == "(" ? ")" : "}";
  int depth = 0;
  for (size_t k = open; k < tokens.size(); ++k) {
    if (tokens[k].text == opening) ++depth;
    if (tokens[k].text == closing && --depth == 0) return k;
  }
  return tokens.size();
}

// The end of the block that holds token `at` (its closing brace).
size_t BlockEnd(const std::vector<CToken>& tokens, size_t at) {
  int depth = 0;
  for (size_t k = at; k < tokens.size(); ++k) {
    if (tokens[k].text == "{") ++depth;
    if (tokens[k].text == "}" && depth-- == 0) return k;
  }
  return tokens.size();
}

// The lines of `case <number>` in the switch whose condition closes at `close`.
void CaseNumbers(const std::vector<CToken>& tokens, size_t close, std::vector<int>& lines) {
  if (close + 1 >= tokens.size() || tokens[close + 1].text != "{") return;
  const size_t end = Closing(tokens, close + 1);
  for (size_t k = close + 1; k + 1 < end; ++k) {
    if (tokens[k].text == "case" && IsNumber(tokens[k + 1])) lines.push_back(tokens[k].line);
  }
}

// The first token of the receiver of the call whose name is at `at` (a chain of names,
// member accesses and calls without arguments).
size_t ReceiverStart(const std::vector<CToken>& tokens, size_t at) {
  size_t k = at;
  while (k >= 2 && (tokens[k - 1].text == "." || tokens[k - 1].text == "->" || tokens[k - 1].text == "::")) {
    size_t before = k - 2;
    if (tokens[before].text == ")" && before >= 1 && tokens[before - 1].text == "(") {
      if (before < 2) break;
      before -= 2;
    }
    if (!IsName(tokens[before])) break;
    k = before;
  }
  return k;
}

// The lines where a type code (the answer of a GetTypeCode() or TypeCode() call, or a
// variable that holds it within its block) is compared with a bare number, or a switch
// on it has a case that is a bare number.
std::vector<int> BareTypeCodeComparisons(std::string_view source) {
  const std::vector<CToken> tokens = Tokens(source);
  std::vector<int> lines;
  auto comparedWithNumber = [&](size_t first, size_t last) {
    // The expression spans tokens first..last: a number compared with it on either side.
    const bool after = last + 2 < tokens.size() && IsComparison(tokens[last + 1]) && IsNumber(tokens[last + 2]);
    const bool before = first >= 2 && IsComparison(tokens[first - 1]) && IsNumber(tokens[first - 2]);
    return after || before;
  };
  auto switchedOn = [&](size_t first, size_t last) {
    return first >= 2 && tokens[first - 1].text == "(" && tokens[first - 2].text == "switch" && last + 1 < tokens.size() &&
           tokens[last + 1].text == ")";
  };
  for (size_t i = 0; i + 2 < tokens.size(); ++i) {
    if ((tokens[i].text != "GetTypeCode" && tokens[i].text != "TypeCode") || tokens[i + 1].text != "(" ||
        tokens[i + 2].text != ")") {
      continue;
    }
    const size_t first = ReceiverStart(tokens, i);
    const size_t last = i + 2;
    if (comparedWithNumber(first, last)) lines.push_back(tokens[i].line);
    if (switchedOn(first, last)) CaseNumbers(tokens, last + 1, lines);
    // A variable that takes the code: its uses up to the end of its block.
    if (first >= 2 && tokens[first - 1].text == "=" && IsName(tokens[first - 2]) && last + 1 < tokens.size() &&
        tokens[last + 1].text == ";") {
      const std::string& name = tokens[first - 2].text;
      const size_t end = BlockEnd(tokens, last + 1);
      for (size_t k = last + 2; k < end; ++k) {
        if (tokens[k].text != name || (k > 0 && (tokens[k - 1].text == "." || tokens[k - 1].text == "->"))) continue;
        if (comparedWithNumber(k, k)) lines.push_back(tokens[k].line);
        if (switchedOn(k, k)) CaseNumbers(tokens, k + 1, lines);
      }
    }
  }
  return lines;
}

// Whether a name holds a property number: property, prop, nProperty, m_nProperty,
// nLinkedProperty... (not propertyBits, kPropertyNumberCount, IsProperty).
bool IsPropertyName(std::string_view name) {
  if (name.starts_with("m_")) name.remove_prefix(2);
  if (name.size() > 1 && name[0] == 'n' && std::isupper(static_cast<unsigned char>(name[1]))) name.remove_prefix(1);
  if (name == "property" || name == "prop") return true;
  for (const std::string_view end : {std::string_view("Property"), std::string_view("Prop")}) {
    if (name.ends_with(end) && (name.size() == end.size() || std::isupper(static_cast<unsigned char>(name[0])))) {
      return true;
    }
  }
  return false;
}

// The lines where a property number is written as a bare number. A property number is a
// variable or member named as one, or a variable that takes one (int32_t& p =
// ref.m_nProperty;) within its block. Found: such a number compared with a bare number,
// assigned one, switched on with a bare case, or tested against bare numbers with
// IsOneOf(property, {...}) or InRange(property, low, high); and a bare number handed to
// CPropertyRef::Plain or WithProperty. A bound of 0 (a range check: property < 0,
// property >= 0) or a start of 0 (property = 0) is no property, nor -1 (the whole
// element).
std::vector<int> BarePropertyNumberComparisons(std::string_view source) {
  const std::vector<CToken> tokens = Tokens(source);
  std::vector<int> lines;
  const auto isBound = [&](size_t op, size_t number) {
    return tokens[number].text == "0" && tokens[op].text != "==" && tokens[op].text != "!=";
  };
  const auto isMember = [&](size_t k) { return k > 0 && (tokens[k - 1].text == "." || tokens[k - 1].text == "->"); };
  // The variables that take a property number: name and the token range where they do.
  struct CAlias {
    std::string name;
    size_t from, to;
  };
  std::vector<CAlias> aliases;
  const auto isProperty = [&](size_t k) {
    if (!IsName(tokens[k]) || (k + 1 < tokens.size() && tokens[k + 1].text == "(")) return false;  // not a function
    if (IsPropertyName(tokens[k].text)) return true;
    for (const CAlias& alias : aliases) {
      if (tokens[k].text == alias.name && k >= alias.from && k < alias.to && !isMember(k)) return true;
    }
    return false;
  };
  // The bare numbers among the arguments of the call whose "(" is at `open`, from its
  // argument `from` (0: the first) on, braced lists included.
  const auto bareArguments = [&](size_t open, int from) {
    const size_t close = Closing(tokens, open);
    int argument = 0, depth = 0;
    for (size_t k = open + 1; k < close; ++k) {
      const std::string& t = tokens[k].text;
      if (t == "(" || t == "{") ++depth;
      if (t == ")" || t == "}") --depth;
      if (t == "," && depth == 0) ++argument;
      if (argument >= from && IsNumber(tokens[k]) && tokens[k - 1].text != "-") lines.push_back(tokens[k].line);
    }
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && tokens[i + 1].text == "(" &&
        (tokens[i].text == "Plain" || tokens[i].text == "WithProperty")) {
      bareArguments(i + 1, 0);
      continue;
    }
    // A mask of property classes is written with the registry's kPropClass constants.
    if (i + 1 < tokens.size() && tokens[i + 1].text == "(" &&
        (tokens[i].text == "IsPropertyInClass" || tokens[i].text == "IsTypeInMask" ||
         tokens[i].text == "AcceptInClass")) {
      bareArguments(i + 1, 1);
      continue;
    }
    if (i + 3 < tokens.size() && (tokens[i].text == "IsOneOf" || tokens[i].text == "InRange") &&
        tokens[i + 1].text == "(") {
      // The first argument: a property when it ends in one (ref.m_nProperty, p).
      size_t last = i + 2;
      while (last + 1 < tokens.size() && tokens[last + 1].text != "," && tokens[last + 1].text != ")") ++last;
      if (isProperty(last)) bareArguments(i + 1, 1);
      continue;
    }
    if (!isProperty(i)) continue;
    const size_t first = ReceiverStart(tokens, i);
    if (i + 2 < tokens.size() && IsComparison(tokens[i + 1]) && IsNumber(tokens[i + 2]) && !isBound(i + 1, i + 2)) {
      lines.push_back(tokens[i].line);
    }
    if (first >= 2 && IsComparison(tokens[first - 1]) && IsNumber(tokens[first - 2]) && !isBound(first - 1, first - 2)) {
      lines.push_back(tokens[i].line);
    }
    if (i + 2 < tokens.size() && tokens[i + 1].text == "=" && IsNumber(tokens[i + 2]) && tokens[i + 2].text != "0") {
      lines.push_back(tokens[i].line);
    }
    if (i >= 2 && tokens[i - 1].text == "(" && tokens[i - 2].text == "switch" && i + 1 < tokens.size() &&
        tokens[i + 1].text == ")") {
      CaseNumbers(tokens, i + 1, lines);
    }
    // A variable that takes this property number: a property up to the end of its block.
    if (first >= 2 && tokens[first - 1].text == "=" && IsName(tokens[first - 2]) && !isMember(first - 2) &&
        i + 1 < tokens.size() && tokens[i + 1].text == ";") {
      aliases.push_back({tokens[first - 2].text, i + 2, BlockEnd(tokens, i + 1)});
    }
  }
  return lines;
}

TEST(TypeCodeComparisons, TheCheckFindsEveryFormOfABarePropertyNumber) {
  const struct {
    const char* text;
    std::vector<int> lines;
  } cases[] = {
      {"if (property == 3) {}", {1}},
      {"if (ref.m_nProperty != 21 && 118 == entry.nProperty) {}", {1, 1}},
      {"if (property >= 124 && property <= 128) {}", {1, 1}},
      {"if (property < 0 || property >= kPropertyNumberCount) {}", {}},
      {"if (property == kPropCaption || IsPropertyInClass(property, kPropClassesFrame)) {}", {}},
      {"if (IsPropertyInClass(p, 15) || IsTypeInMask(property, 0x7F)) return refresh::AcceptInClass(p, 6);", {1, 1, 1}},
      {"switch (property) {\n  case kPropHeight: break;\n  case 41: case 42: break;\n}", {3, 3}},
      {"if (nLinkedProperty == 1 || propertyBits == 0 || kPropertyCount == 137) {}", {1}},
      {"// property == 3\nconst char* s = \"property == 3\";", {}},
      // A variable that takes a property number, within its block only.
      {"void F() {\n  int32_t& p = ref.m_nProperty;\n  if (p == 1 || p == kPropTitle) p = 96;\n}\n"
       "void G() { if (p == 1) {} }",
       {3, 3}},
      {"void F() {\n  const int32_t p = ref.m_nProperty;\n  switch (p) {\n    case 12: break;\n  }\n}", {4}},
      {"const int32_t p = ref.m_nProperty;\nif (p == -1 || p < -1 || ref.m_nForm == 2) p = -1;", {}},
      {"int32_t m_nProperty = 1;\nfor (int32_t property = 0; property < kPropertyNumberCount; ++property) {}", {1}},
      // Lists, ranges and property references.
      {"if (refresh::IsOneOf(property, {3, kPropTitle}) || refresh::InRange(ref.m_nProperty, 46, 51)) {}", {1, 1, 1}},
      {"if (IsOneOf(property, {-1, kPropValue}) || IsOneOf(ref.m_nForm, {0, 1, 2})) {}", {}},
      {"page.RecordChange(e, CPropertyRef::Plain(18));\nref.WithProperty(kPropValue);\nPlain(-1);", {1}},
  };
  for (const auto& c : cases) EXPECT_EQ(BarePropertyNumberComparisons(c.text), c.lines) << c.text;
}

TEST(TypeCodeComparisons, TheCheckFindsEveryFormOfABareNumber) {
  const struct {
    const char* text;
    std::vector<int> lines;
  } cases[] = {
      {"if (value.GetTypeCode() == 16) {}", {1}},
      {"bool b = 19 != answer.oResult.GetTypeCode();", {1}},
      {"if (m_pList->GetCell(1)->GetTypeCode() >= 2) {}", {1}},
      {"if (element->GetTypeCode() == kTypeTabPane) {}", {}},
      {"if (value.GetTypeCode() == kTypeWideText || CValue::IsTextType(value.GetTypeCode())) {}", {}},
      {"void F() {\n  const uint8_t type = value.GetTypeCode();\n  if (type >= 2 && type <= 15) {}\n}", {3, 3}},
      {"void F() {\n  const uint8_t type = value.GetTypeCode();\n  if (IsNumber(type)) {}\n}\n"
       "void G() { if (type == 4) {} }",
       {}},
      {"switch (value.GetTypeCode()) {\n  case kTypeEmpty: break;\n  case 16: case 20: break;\n}", {3, 3}},
      {"void F() {\n  const int32_t t = control->GetTypeCode();\n  switch (t) {\n    case 44: break;\n  }\n}", {4}},
      {"// if (value.GetTypeCode() == 16)\nconst char* s = \"GetTypeCode() == 16\";\n/* GetTypeCode() != 0 */", {}},
      {"if (m_oData.TypeCode() == 0) {}", {1}},
      {"const int32_t size = other.GetTypeCode(); if (m_size == 4) {}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(BareTypeCodeComparisons(c.text), c.lines) << c.text;
}

TEST(TypeCodeComparisons, NoLibraryLineComparesATypeCodeOrAPropertyWithABareNumber) {
  namespace fs = std::filesystem;
  const fs::path root(QZ_SOURCE_DIR);
  size_t files = 0;
  std::vector<std::string> found;
  for (const char* folder :
       {"platform", "interfaces", "foundation", "controls", "drawing", "engine", "functions", "extlang", "bridges"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      const std::string relative = path.lexically_relative(root).generic_string();
      if (!entry.is_regular_file() || relative.find("/tests/") != std::string::npos ||
          relative.starts_with("foundation/values/")) {
        continue;
      }
      const std::string extension = path.extension().string();
      if (extension != ".cpp" && extension != ".h" && extension != ".inc") continue;
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      for (int line : BareTypeCodeComparisons(text.str())) found.push_back(relative + ":" + std::to_string(line));
      for (int line : BarePropertyNumberComparisons(text.str())) {
        found.push_back(relative + ":" + std::to_string(line) + " (a property)");
      }
    }
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(found.empty()) << [&] {
    std::string list;
    for (const std::string& place : found) list += "\n  " + place;
    return "type codes or property numbers compared with bare numbers:" + list;
  }();
}

}  // namespace type_code_check
}  // namespace qz::test
