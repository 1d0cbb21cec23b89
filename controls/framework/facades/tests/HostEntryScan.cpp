/*
 * Searches C++ sources for the functions a host can call and reports virtual members that lack
 * noexcept, and bodies of such members or of exports that call something outside the guard family.
 * It works on text alone: Mask blanks what is not code, and the later steps look for words and
 * matching brackets in the masked copy. A CScanner must be given all its sources before Run, which
 * collects classes, marks and bases from every file before checking a member, since a base may
 * stand in another file. The functions at the end wrap one scanner each, over files or over texts.
 */
#include "controls/framework/facades/tests/HostEntryScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace qz::test {
namespace {

namespace fs = std::filesystem;

// The mark of a class the host calls (foundation/errors/EntryGuard.h).
const std::string kHostMark = "QZ_HOST_CALLED";
// Words of a base clause that name no class.
const std::set<std::string> kNotBases = {"public", "protected", "private", "virtual", "std", "typename"};
// Words followed by a parenthesis that call nothing.
const std::set<std::string> kNotCalls = {
    "if",         "while",    "for",      "switch",   "return",      "sizeof",
    "alignof",    "decltype", "noexcept", "catch",    "static_cast", "reinterpret_cast",
    "const_cast", "case",     "else",     "do",       "delete",      "void",
    "int32_t",    "uint32_t", "int64_t",  "uint64_t", "uint16_t",    "char16_t",
    "int",        "bool",     "double",   "float",    "char",        "va_start",
    "va_end",     "alignas"};

// The cast keeps isalnum defined for characters with a negative value, as in UTF-8 text.
bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Comments, literals and preprocessor lines blanked; lengths and line breaks kept.
std::string Mask(const std::string& text) {
  std::string out = text;
  const size_t n = text.size();
  size_t i = 0;
  auto blank = [&](size_t from, size_t to) {
    // The bound on n matters for a literal that ends the text with a backslash: the step of two
    // can carry the end one past the text.
    for (size_t k = from; k < to && k < n; ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
  while (i < n) {
    if (text.compare(i, 2, "//") == 0) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      // A comment that is never closed is blanked to the end of the text.
      end = end == std::string::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      size_t j = i + 1;
      while (j < n && text[j] != quote) j += text[j] == '\\' ? 2 : 1;
      // The quotes themselves stay; only what is between them is blanked, so brackets and names
      // inside a literal are not taken for code.
      blank(i + 1, j);
      i = j + 1;
    } else if (text[i] == '#' && (i == 0 || text[i - 1] == '\n')) {
      size_t end = i;
      while (true) {
        end = text.find('\n', end);
        if (end == std::string::npos) {
          end = n;
          break;
        }
        // A backslash before the line break continues the directive, so the search goes on into
        // the next line and a macro of several lines is blanked whole.
        if (end > 0 && text[end - 1] == '\\') {
          ++end;
          continue;
        }
        break;
      }
      blank(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

// The position of the bracket closing the one at `open`; npos when none.
size_t Closing(const std::string& m, size_t open) {
  // Only brackets of the same kind are counted, which suffices on masked text that is balanced.
  // For "(a(b))" opened at 0 the depth goes 1, 2, 1, 0 and the answer is 5.
  const char o = m[open];
  const char c = o == '(' ? ')' : o == '{' ? '}' : o == '[' ? ']' : '>';
  int depth = 0;
  for (size_t j = open; j < m.size(); ++j) {
    if (m[j] == o) {
      ++depth;
    } else if (m[j] == c && --depth == 0) {
      return j;
    }
  }
  return std::string::npos;
}

// Looks for the word as a whole within [from, to). The characters on either side are checked even
// beyond the range, so "new" is not found in "renew" or "newest".
bool HasWord(const std::string& m, size_t from, size_t to, const std::string& word) {
  for (size_t p = m.find(word, from); p != std::string::npos && p + word.size() <= to; p = m.find(word, p + 1)) {
    if ((p == 0 || !IsWord(m[p - 1])) && (p + word.size() >= m.size() || !IsWord(m[p + word.size()]))) return true;
  }
  return false;
}

// The word ending just before `end` (white space skipped); its start in `start`.
std::string WordBefore(const std::string& m, size_t end, size_t& start) {
  // When no word character stands there, as before the parenthesis in "](", the result is empty
  // and start is the trimmed end.
  size_t j = end;
  while (j > 0 && std::isspace(static_cast<unsigned char>(m[j - 1]))) --j;
  const size_t wordEnd = j;
  while (j > 0 && IsWord(m[j - 1])) --j;
  start = j;
  return m.substr(j, wordEnd - j);
}

// Whether the code m[from, to) calls something outside the calls of the guard family.
bool CallsOutsideGuard(const std::string& code, size_t from, size_t to) {
  // Works on a copy, so blanking the guard calls leaves the caller's text and its positions as
  // they were.
  std::string m = code.substr(from, to - from);
  // The guard calls, their arguments included, are blanked.
  for (size_t p = m.find("Guarded"); p != std::string::npos; p = m.find("Guarded", p + 1)) {
    if (p > 0 && IsWord(m[p - 1])) continue;
    // The rest of the word is taken along, so GuardedEntry counts as a guard as well as Guarded.
    size_t q = p;
    while (q < m.size() && IsWord(m[q])) ++q;
    while (q < m.size() && std::isspace(static_cast<unsigned char>(m[q]))) ++q;
    if (q < m.size() && m[q] == '<') q = Closing(m, q) + 1;
    while (q < m.size() && std::isspace(static_cast<unsigned char>(m[q]))) ++q;
    // The name without a call behind it shields nothing and is left in place.
    if (q >= m.size() || m[q] != '(') continue;
    const size_t end = Closing(m, q);
    // A guard call without its closing parenthesis cannot be measured, so the body is counted as
    // unguarded.
    if (end == std::string::npos) return true;
    std::fill(m.begin() + static_cast<std::ptrdiff_t>(p), m.begin() + static_cast<std::ptrdiff_t>(end + 1), ' ');
  }
  // These two need no parenthesis, as in "new int", so the search for calls below would miss them.
  if (HasWord(m, 0, m.size(), "new") || HasWord(m, 0, m.size(), "throw")) return true;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] != '(') continue;
    size_t j = i;
    while (j > 0 && std::isspace(static_cast<unsigned char>(m[j - 1]))) --j;
    if (j > 0 && m[j - 1] == '>') {
      // A template's arguments: the word before them names what is called.
      int depth = 0;
      // Walks back to the matching angle bracket. In "Get<int>(1)" this ends before "<", and the
      // word found is Get, a call; in "static_cast<int>(m_n)" it is static_cast, which is on the
      // list of words that call nothing.
      size_t k = j;
      while (k > 0) {
        --k;
        if (m[k] == '>') ++depth;
        if (m[k] == '<' && --depth == 0) break;
      }
      j = k;
    }
    size_t start = 0;
    const std::string word = WordBefore(m, j, start);
    // No word before the parenthesis means grouping or the parameter list of a lambda, not a call
    // by name.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) continue;
    if (!kNotCalls.count(word)) return true;
  }
  return false;
}

// The brace positions of one class body, valid in the masked text of the file.
struct CClassSpan {
  std::string file;
  size_t open = 0;
  size_t close = 0;
};

struct CSource {
  std::string text;
  std::string masked;
};

// Holds the sources and what one scan finds in them. Run and Entries append to the members without
// clearing them, so a scanner is meant for one call of either; a second would list the entries
// again.
class CScanner {
 public:
  void Add(const std::string& name, const std::string& text) { m_files[name] = CSource{text, Mask(text)}; }

  std::vector<CEntryFault> Run() {
    // This pass has to be finished for all files before IsHost is asked, because marks and bases
    // come from any of them.
    for (const auto& [name, source] : m_files) FindClasses(name, source.masked);
    for (const auto& [cls, spans] : m_spans) {
      if (!IsHost(cls, 0)) continue;
      // Classes are known by their bare name, so one name can have several bodies, and each is
      // checked.
      for (const CClassSpan& span : spans) CheckClass(cls, span);
    }
    for (const auto& [name, source] : m_files) CheckExports(name, source.masked);
    return m_faults;
  }
  std::vector<CHostEntry> Entries() {
    (void)Run();
    // Ancestors are filled in after the run, when the bases of all classes are known.
    for (CHostEntry& entry : m_entries) {
      std::set<std::string> ancestors;
      Ancestors(entry.cls, ancestors, 0);
      entry.ancestors.assign(ancestors.begin(), ancestors.end());
    }
    return m_entries;
  }

 private:
  void FindClasses(const std::string& file, const std::string& m) {
    for (size_t p = 0; p < m.size(); ++p) {
      if (!IsWord(m[p]) || (p > 0 && IsWord(m[p - 1]))) continue;
      size_t q = p;
      while (q < m.size() && IsWord(m[q])) ++q;
      const std::string word = m.substr(p, q - p);
      if (word != "class" && word != "struct") {
        p = q;
        continue;
      }
      size_t before = 0;
      const std::string previous = WordBefore(m, p, before);
      // Neither "enum class" nor "friend class" opens a class body with members to check.
      if (previous == "enum" || previous == "friend") {
        p = q;
        continue;
      }
      // The words between the key and the name: the mark, attributes.
      bool marked = false;
      size_t r = q;
      std::string name;
      size_t s = q;
      while (true) {
        while (r < m.size() && std::isspace(static_cast<unsigned char>(m[r]))) ++r;
        s = r;
        while (s < m.size() && IsWord(m[s])) ++s;
        name = m.substr(r, s - r);
        // The mark stands between the key and the name, so it is noted and the next word is tried
        // as the name.
        if (name != kHostMark) break;
        marked = true;
        r = s;
      }
      if (name.empty()) {
        p = q;
        continue;
      }
      size_t t = s;
      // Decides whether this is a definition. A forward declaration stops at ";", a template
      // parameter at ">" or ",", and only a stop at "{" goes on below.
      while (t < m.size() && m[t] != '{' && m[t] != ';' && m[t] != '>' && m[t] != ',' && m[t] != '(' && m[t] != ')' &&
             m[t] != '=') {
        // A single colon opens the base clause, while a double one belongs to a qualified name.
        if (m[t] == ':' && m[t + 1] != ':' && m[t - 1] != ':') {
          // The base clause: a base's template arguments are its bases too (a level
          // template derives from the level it is given).
          while (t < m.size() && m[t] != '{' && m[t] != ';') ++t;
          break;
        }
        ++t;
      }
      if (t >= m.size() || m[t] != '{') {
        p = q;
        continue;
      }
      if (marked) m_marked.insert(name);
      const std::string head = m.substr(s, t - s);
      const size_t colon = head.find(':');
      if (colon != std::string::npos) {
        const std::string clause = head.substr(colon + 1);
        for (size_t i = 0; i < clause.size();) {
          if (!IsWord(clause[i])) {
            ++i;
            continue;
          }
          size_t j = i;
          while (j < clause.size() && IsWord(clause[j])) ++j;
          const std::string base = clause.substr(i, j - i);
          // Each remaining word of the clause is kept as a base, template arguments included:
          // "public TLevel<CB>" gives TLevel and CB.
          if (!kNotBases.count(base) && !std::isdigit(static_cast<unsigned char>(base[0]))) m_bases[name].insert(base);
          i = j;
        }
      }
      const size_t close = Closing(m, t);
      if (close == std::string::npos) return;
      m_spans[name].push_back(CClassSpan{file, t, close});
      // Goes on right behind the key, not behind the body, so classes nested in this one are found
      // and get spans of their own.
      p = q;
    }
  }

  bool IsHost(const std::string& cls, int depth) {
    if (m_marked.count(cls)) return true;
    // Bases are matched by name only, so names can form a circle; the depth limit ends it.
    if (depth > 32) return false;
    auto it = m_bases.find(cls);
    if (it == m_bases.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const std::string& base) { return IsHost(base, depth + 1); });
  }

  void Ancestors(const std::string& cls, std::set<std::string>& out, int depth) {
    auto it = m_bases.find(cls);
    if (it == m_bases.end() || depth > 32) return;
    for (const std::string& base : it->second) {
      // Goes further only from a name not yet in the set, so a base reached by two ways is
      // followed once.
      if (out.insert(base).second) Ancestors(base, out, depth + 1);
    }
  }

  void Fault(const std::string& file, const std::string& entry, const char* reason) {
    m_faults.push_back(CEntryFault{file, entry, reason});
  }

  // Each member declared in the class body at its own level.
  void CheckClass(const std::string& cls, const CClassSpan& span) {
    const std::string& m = m_files[span.file].masked;
    // start marks where the current member's text begins, and i runs ahead to the brace or
    // semicolon that ends it.
    size_t start = span.open + 1;
    size_t i = start;
    while (i < span.close) {
      const char c = m[i];
      if (c == '{') {
        const size_t end = Closing(m, i);
        // A nested type has its key before the brace and no parenthesis before it. A method that
        // takes a "struct X*" has the parenthesis first and is checked as a member.
        const bool nested =
            m.find('(', start) > i && (HasWord(m, start, i, "class") || HasWord(m, start, i, "struct") ||
                                       HasWord(m, start, i, "enum") || HasWord(m, start, i, "union"));
        if (nested) {
          // Skips to the semicolon after the nested type; its members are checked under its own
          // name if it is a host class.
          i = m.find(';', end) + 1;
        } else {
          CheckMember(cls, span.file, m, start, i, i, end);
          i = end + 1;
          size_t k = i;
          while (k < span.close && std::isspace(static_cast<unsigned char>(m[k]))) ++k;
          if (k < span.close && m[k] == ';') i = k + 1;
        }
        start = i;
        continue;
      }
      if (c == ';') {
        CheckMember(cls, span.file, m, start, i, std::string::npos, std::string::npos);
        start = i + 1;
      } else if (c == ':' && m[i + 1] != ':' && m[i - 1] != ':') {
        std::string label = m.substr(start, i - start);
        label.erase(std::remove_if(label.begin(), label.end(), [](char ch) { return std::isspace(ch); }), label.end());
        // Only an access label restarts the member. Other single colons, such as that of a bit
        // field or a constructor's initializers, belong to the member being read.
        if (label == "public" || label == "private" || label == "protected") start = i + 1;
      } else if (c == '(') {
        // Jumps over the parameter list, so that braces, colons and semicolons inside it do not
        // split the member.
        i = Closing(m, i);
      }
      ++i;
    }
  }

  void CheckMember(const std::string& cls, const std::string& file, const std::string& m, size_t start, size_t end,
                   size_t bodyOpen, size_t bodyClose) {
    const size_t paren = m.find('(', start);
    if (paren == std::string::npos || paren >= end) return;
    // Either word is enough, since a derived class may write override without virtual. Other
    // members are passed over.
    if (!HasWord(m, start, end, "virtual") && !HasWord(m, start, end, "override")) return;
    size_t nameStart = 0;
    const std::string name = WordBefore(m, paren, nameStart);
    // Destructors are not treated as entries.
    if (name.empty() || (nameStart > 0 && m[nameStart - 1] == '~')) return;
    const size_t paramsClose = Closing(m, paren);
    const std::string entry = cls + "::" + name;
    m_entries.push_back(CHostEntry{file, cls, name, {}});
    // Searched only behind the parameters and before the body or semicolon. A noexcept on a
    // definition elsewhere does not count for the declaration.
    if (!HasWord(m, paramsClose, end, "noexcept")) Fault(file, entry, "not noexcept");
    if (bodyOpen != std::string::npos && CallsOutsideGuard(m, bodyOpen + 1, bodyClose)) {
      Fault(file, entry, "unguarded body");
    }
    CheckDefinitions(cls, name);
  }

  // The bodies defined outside the class, in any file.
  void CheckDefinitions(const std::string& cls, const std::string& name) {
    const std::string qualified = cls + "::" + name;
    for (const auto& [file, source] : m_files) {
      const std::string& m = source.masked;
      for (size_t p = m.find(qualified); p != std::string::npos; p = m.find(qualified, p + 1)) {
        if (p > 0 && IsWord(m[p - 1])) continue;
        size_t q = p + qualified.size();
        while (q < m.size() && std::isspace(static_cast<unsigned char>(m[q]))) ++q;
        // Requires the parenthesis right after the name, so a search for "CX::Set" does not take
        // "CX::SetName".
        if (q >= m.size() || m[q] != '(') continue;
        const size_t close = Closing(m, q);
        size_t k = close + 1;
        while (k < m.size() && m[k] != '{' && m[k] != ';') ++k;
        // A semicolon reached first means a declaration or a call, not a body.
        if (k >= m.size() || m[k] != '{') continue;
        const size_t key = std::hash<std::string>{}(file) ^ k;
        // Overloads share one name, so each of them leads here and finds the same bodies. The file
        // and brace position make a key that lets a body be reported once.
        if (!m_seen.insert(key).second) continue;
        if (CallsOutsideGuard(m, k + 1, Closing(m, k))) Fault(file, qualified, "unguarded body");
      }
    }
  }

  void CheckExports(const std::string& file, const std::string& m) {
    for (size_t p = m.find("QZ_EXPORT"); p != std::string::npos; p = m.find("QZ_EXPORT", p + 1)) {
      // The 9 is the length of "QZ_EXPORT"; a longer word that contains it is passed over.
      if ((p > 0 && IsWord(m[p - 1])) || IsWord(m[p + 9])) continue;
      const size_t paren = m.find('(', p);
      if (paren == std::string::npos) return;
      size_t nameStart = 0;
      const std::string name = WordBefore(m, paren, nameStart);
      const size_t close = Closing(m, paren);
      size_t k = close + 1;
      while (k < m.size() && m[k] != '{' && m[k] != ';') ++k;
      // An export that is only declared here has no body to check. Unlike the members, exports are
      // not asked for noexcept.
      if (k >= m.size() || m[k] != '{') continue;
      if (CallsOutsideGuard(m, k + 1, Closing(m, k))) Fault(file, name, "unguarded body");
    }
  }

  std::map<std::string, CSource> m_files;
  // From a class name to the words of its base clause, which may include namespaces and template
  // parameters.
  std::map<std::string, std::set<std::string>> m_bases;
  std::set<std::string> m_marked;
  std::map<std::string, std::vector<CClassSpan>> m_spans;
  std::set<size_t> m_seen;
  std::vector<CEntryFault> m_faults;
  std::vector<CHostEntry> m_entries;
};

std::string ReadAll(const fs::path& path) {
  // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
  // empty text, hence no entries and no faults.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::vector<std::string> SourcesUnder(const std::string& root, const std::vector<std::string>& folders,
                                      bool withTests) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    for (const auto& item : fs::recursive_directory_iterator(fs::path(root) / folder)) {
      if (!item.is_regular_file()) continue;
      const std::string relative = fs::relative(item.path(), root).generic_string();
      // The slash put in front lets a tests folder directly under the root match too, as in
      // "/tests/a.cpp".
      if (!withTests && ("/" + relative).find("/tests/") != std::string::npos) continue;
      const std::string extension = item.path().extension().string();
      if (extension == ".h" || extension == ".cpp") files.push_back(relative);
    }
  }
  // The order is that of the directory walk, which does not matter to the scan, as the scanner
  // keeps its files sorted by name.
  return files;
}

std::vector<CEntryFault> FindUnguardedEntries(const std::string& root, const std::vector<std::string>& folders,
                                              bool withTests) {
  return FindUnguardedEntriesIn(root, SourcesUnder(root, folders, withTests));
}

std::vector<CHostEntry> FindHostEntries(const std::string& root, const std::vector<std::string>& folders,
                                        bool withTests) {
  return FindHostEntriesIn(root, SourcesUnder(root, folders, withTests));
}

// Returns the virtual members of host classes, whether guarded or not, with their ancestors;
// exports are not among them.
std::vector<CHostEntry> FindHostEntriesIn(const std::string& root, const std::vector<std::string>& files) {
  CScanner scanner;
  for (const std::string& file : files) scanner.Add(file, ReadAll(fs::path(root) / file));
  return scanner.Entries();
}

std::vector<CHostEntry> FindHostEntriesInTexts(const std::map<std::string, std::string>& sources) {
  CScanner scanner;
  for (const auto& [file, text] : sources) scanner.Add(file, text);
  return scanner.Entries();
}

std::vector<CEntryFault> FindUnguardedEntriesIn(const std::string& root, const std::vector<std::string>& files) {
  CScanner scanner;
  for (const std::string& file : files) scanner.Add(file, ReadAll(fs::path(root) / file));
  return scanner.Run();
}

// The map's keys serve as file names in the faults, and nothing is read from disk.
std::vector<CEntryFault> FindUnguardedEntriesInTexts(const std::map<std::string, std::string>& sources) {
  CScanner scanner;
  for (const auto& [file, text] : sources) scanner.Add(file, text);
  return scanner.Run();
}

}  // namespace qz::test
