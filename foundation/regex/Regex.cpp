#include "foundation/errors/ErrorTable.h"
#include "foundation/regex/Regex.h"

#include <locale.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/time/Date.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// The engine's syntax setting is process-wide: every compilation sets it and
// compiles under this lock.
std::mutex& SyntaxLock() {
  static std::mutex lock;
  return lock;
}

std::atomic<uint64_t> gCompilations{0};

// The C locale, made once; the engine reads the thread's locale when it compiles
// and matches, so code-page 1252 bytes are single characters there.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

class CUseCLocale {
 public:
  CUseCLocale() : m_previous(CLocale() != nullptr ? uselocale(CLocale()) : nullptr) {}
  ~CUseCLocale() {
    if (m_previous != nullptr) uselocale(m_previous);
  }
  CUseCLocale(const CUseCLocale&) = delete;
  CUseCLocale& operator=(const CUseCLocale&) = delete;

 private:
  locale_t m_previous;
};

// A wide text as code page 1252, one byte per character ('?' for a character
// without a byte); texts of up to 1,023 bytes stay on the stack.
class CNarrowText {
 public:
  explicit CNarrowText(std::u16string_view text) {
    char* out = m_local;
    if (text.size() >= sizeof(m_local)) {
      m_heap.resize(text.size() + 1);
      out = m_heap.data();
    }
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t byte = 0;
      out[i] = UnicodeToCp1252Char(text[i], &byte) ? static_cast<char>(byte) : '?';
    }
    out[text.size()] = 0;
    m_text = std::string_view(out, text.size());
  }
  CNarrowText(const CNarrowText&) = delete;
  CNarrowText& operator=(const CNarrowText&) = delete;
  std::string_view View() const { return m_text; }

 private:
  char m_local[1024];
  std::vector<char> m_heap;
  std::string_view m_text;
};

// The fixed start of a pattern in the syntax above: the ordinary bytes before the
// first special character (without the last one when a repetition follows it),
// or nothing when an alternative at the top level (or a leading anchor) means a
// match need not start with them. Unusual texts give no prefix.
std::string LiteralPrefix(std::string_view pattern, bool escapeInLists) {
  static constexpr std::string_view kSpecial = ".[]()*+?{}|^$\\";
  int depth = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '|') {
      if (depth == 0) return {};
    } else if (c == '[') {
      // A bracket expression: "[", "^"?, "]"?, then members up to "]";
      // "[:", "[.", "[=" run to their closing pair.
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '^') ++j;
      if (j < pattern.size() && pattern[j] == ']') ++j;
      for (;;) {
        if (j >= pattern.size()) return {};
        const char m = pattern[j];
        if (m == ']') break;
        if (m == '\\' && escapeInLists) {
          j += 2;
        } else if (m == '[' && j + 1 < pattern.size() &&
                   (pattern[j + 1] == ':' || pattern[j + 1] == '.' || pattern[j + 1] == '=')) {
          const char close[2] = {pattern[j + 1], ']'};
          const size_t end = pattern.find(std::string_view(close, 2), j + 2);
          if (end == std::string_view::npos) return {};
          j = end + 2;
        } else {
          ++j;
        }
      }
      i = j;
    }
  }
  size_t n = 0;
  while (n < pattern.size() && kSpecial.find(pattern[n]) == std::string_view::npos) ++n;
  if (n < pattern.size() && n > 0) {
    const char next = pattern[n];
    if (next == '*' || next == '+' || next == '?' || next == '{') --n;
  }
  return std::string(pattern.substr(0, n));
}

char16_t MapCharacterCase(char16_t c, bool upper) {
  char16_t mapped = c;
  if (MapChar(c, upper ? 0x1u : 0x100u, &mapped) != 1) return c;
  return mapped;
}

}  // namespace

uint64_t RegexCompilationCount() { return gCompilations.load(std::memory_order_relaxed); }

CRegex::CRegex() {
  std::memset(&m_pattern, 0, sizeof(m_pattern));
  std::memset(&m_registers, 0, sizeof(m_registers));
}

CRegex::~CRegex() {
  FreeRegisters();
  FreePattern();
}

void CRegex::FreeRegisters() {
  std::free(m_registers.start);
  std::free(m_registers.end);
  m_registers.start = nullptr;
  m_registers.end = nullptr;
  m_registers.num_regs = 0;
  m_pattern.regs_allocated = REGS_UNALLOCATED;
}

void CRegex::FreePattern() {
  // regfree releases the program, the fastmap and the translate table, and sets
  // their pointers to null; a record that never compiled holds only what we gave.
  regfree(&m_pattern);
  std::memset(&m_pattern, 0, sizeof(m_pattern));
  m_bCompiled = 0;
  m_literalPrefix.clear();
}

int32_t CRegex::Compile(const char16_t* pattern) {
  const CNarrowText narrow(TerminatedView(pattern));
  FreeRegisters();
  return CompileNarrow(narrow.View(), true) == 1 ? 0 : -1;
}

int32_t CRegex::CompileNarrow(const char* pattern, bool caseSensitive) {
  return CompileNarrow(std::string_view(pattern != nullptr ? pattern : ""), caseSensitive);
}

int32_t CRegex::CompileNarrow(std::string_view pattern, bool caseSensitive) {
  FreeRegisters();
  FreePattern();
  // The engine frees the fastmap and the translate table with the program, so
  // both are heap blocks of their own.
  m_pattern.fastmap = static_cast<char*>(std::malloc(256));
  const CUseCLocale cLocale;
  if (!caseSensitive) {
    auto* table = static_cast<unsigned char*>(std::malloc(256));
    if (table != nullptr) {
      for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(std::isupper(c) ? std::tolower(c) : c);
    }
    m_pattern.translate = table;  // without a table the pattern is compiled without folding
  }
  const reg_syntax_t syntax = kRegexSyntax | (m_bEscapeInLists == 1 ? RE_BACKSLASH_ESCAPE_IN_LISTS : 0);
  const char* message = nullptr;
  {
    std::lock_guard<std::mutex> lock(SyntaxLock());
    const reg_syntax_t previous = re_set_syntax(syntax);
    gCompilations.fetch_add(1, std::memory_order_relaxed);
    message = re_compile_pattern(pattern.data(), pattern.size(), &m_pattern);
    re_set_syntax(previous);
  }
  if (message != nullptr) {
    FreePattern();
    return 0;
  }
  m_pattern.regs_allocated = REGS_UNALLOCATED;
  m_bCompiled = 1;
  m_literalPrefix = LiteralPrefix(pattern, m_bEscapeInLists == 1);
  if (m_pattern.translate != nullptr) {
    for (char& c : m_literalPrefix) c = static_cast<char>(m_pattern.translate[static_cast<unsigned char>(c)]);
  }
  return 1;
}

int32_t CRegex::MatchAt(std::string_view text, int32_t position) {
  if (m_bCompiled == 0) return kRegexNotCompiled;
  if (text.size() > static_cast<size_t>(INT32_MAX) || position < 0 ||
      static_cast<size_t>(position) > text.size()) {
    return -1;
  }
  if (!m_literalPrefix.empty()) {
    const size_t n = m_literalPrefix.size();
    if (text.size() - static_cast<size_t>(position) < n) return -1;
    const unsigned char* translate = m_pattern.translate;
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(position) + i]);
      if (translate != nullptr) c = translate[c];
      if (c != static_cast<unsigned char>(m_literalPrefix[i])) return -1;
    }
  }
  const regoff_t length = static_cast<regoff_t>(text.size());
  const CUseCLocale cLocale;
  const regoff_t answer = re_match_2(&m_pattern, nullptr, 0, text.data(), length, position, &m_registers, length);
  // An engine failure (out of memory) counts as no match.
  return answer >= 0 ? static_cast<int32_t>(answer) : -1;
}

int32_t CRegex::MatchAtWide(std::u16string_view text, int32_t position) {
  if (m_bCompiled == 0) return kRegexNotCompiled;
  const CNarrowText narrow(text);
  return MatchAt(narrow.View(), position);
}

bool CRegex::GroupSpan(int32_t group, int32_t& start, int32_t& end) const {
  if (m_bCompiled == 0 || group < 0 || static_cast<size_t>(group) > m_pattern.re_nsub ||
      static_cast<size_t>(group) >= m_registers.num_regs || m_registers.start == nullptr) {
    return false;
  }
  if (m_registers.start[group] < 0 || m_registers.end[group] < m_registers.start[group]) return false;
  start = m_registers.start[group];
  end = m_registers.end[group];
  return true;
}

void CRegex::ExpandReplacement(std::u16string_view subject, std::u16string_view format, std::u16string& out) const {
  auto appendGroup = [&](int32_t group, int caseMode) {
    int32_t start = 0;
    int32_t end = 0;
    if (!GroupSpan(group, start, end) || static_cast<size_t>(end) > subject.size()) return;
    for (int32_t i = start; i < end; ++i) {
      const char16_t c = subject[static_cast<size_t>(i)];
      out += caseMode == 0 ? c : MapCharacterCase(c, caseMode > 0);
    }
  };
  size_t i = 0;
  while (i < format.size()) {
    const char16_t c = format[i++];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (i >= format.size()) break;  // a '%' that ends the format ends the expansion
    const char16_t next = format[i++];
    if (next == u'%') {
      out += u'%';
    } else if (next >= u'1' && next <= u'9') {
      appendGroup(next - u'0', 0);
    } else if (next == u'A' || next == u'a') {
      if (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        appendGroup(format[i++] - u'0', next == u'A' ? 1 : -1);
      }
    }
    // '%' and any other character: both dropped.
  }
}

CRefString CRegex::ReplaceAll(std::u16string_view text, std::u16string_view format) {
  std::u16string result;
  result.reserve(text.size() < 1024 ? 1024 : text.size());
  if (m_bCompiled == 0) {
    result.assign(text);
  } else {
    const CNarrowText narrow(text);
    size_t position = 0;
    while (position < text.size()) {
      const int32_t length = MatchAt(narrow.View(), static_cast<int32_t>(position));
      if (length <= 0) {
        result += text[position++];
        continue;
      }
      ExpandReplacement(text, format, result);
      position += static_cast<size_t>(length);
    }
  }
  return CRefString(result.data(), static_cast<int32_t>(result.size()));
}

namespace {

// The saved form's version.
constexpr uint32_t kCompiledFormVersion = 1;
constexpr int32_t kTableBytes = 256;

// A byte block: int32 present flag; when not 0, int32 count and the bytes.
void WriteByteBlock(CSerialStream& stream, const void* bytes, int32_t count) {
  if (bytes == nullptr) {
    stream.WriteDword(0);
    return;
  }
  stream.WriteDword(1);
  stream.WriteDword(count);
  stream.Write(bytes, static_cast<uint32_t>(count));
}

// Passes over a byte block without keeping its bytes; answers whether one was
// present. A count that is negative or larger than what remains raises 310011.
bool SkipByteBlock(CSerialStream& stream) {
  if (stream.ReadDwordValue() == 0) return false;
  const int32_t count = stream.ReadDwordValue();
  if (count > 0) stream.DecodeCheck(static_cast<uint64_t>(count));
  if (count < 0 || static_cast<uint32_t>(count) > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, static_cast<uint64_t>(stream.GetPosition()),
                     static_cast<uint64_t>(stream.Remaining()));
  }
  stream.Seek(count, kSeekFromPosition);
  return true;
}

}  // namespace

void CRegex::SaveCompiled(CSerialStream& stream) const {
  stream.WriteVersionHeader(kCompiledFormVersion, kCompiledFormVersion);
  const uint32_t block = stream.BeginBlock();
  stream.WriteDword(m_bCompiled != 0 ? 1 : 0);
  if (m_bCompiled != 0) {
    // The engine's program is a structure of this process (it holds pointers): it
    // is never written out. A reader compiles the pattern text again.
    stream.WriteDword(0);  // allocated size of the program
    WriteByteBlock(stream, nullptr, 0);
    stream.WriteDword(static_cast<int32_t>(m_pattern.syntax));
    WriteByteBlock(stream, m_pattern.fastmap, kTableBytes);
    WriteByteBlock(stream, m_pattern.translate, kTableBytes);
    stream.WriteDword(static_cast<int32_t>(m_pattern.re_nsub));
    const uint8_t flags[7] = {static_cast<uint8_t>(m_pattern.can_be_null),
                              static_cast<uint8_t>(m_pattern.regs_allocated),
                              static_cast<uint8_t>(m_pattern.fastmap_accurate),
                              static_cast<uint8_t>(m_pattern.no_sub),
                              static_cast<uint8_t>(m_pattern.not_bol),
                              static_cast<uint8_t>(m_pattern.not_eol),
                              static_cast<uint8_t>(m_pattern.newline_anchor)};
    stream.Write(flags, sizeof(flags));
  }
  stream.EndBlock(block);
}

int32_t CRegex::LoadCompiled(CSerialStream& stream, const char* pattern) {
  const uint32_t start = stream.GetPosition();
  uint32_t version = 0;
  if (stream.ReadVersionHeader(kCompiledFormVersion, kCompiledFormVersion, &version) != 0) {
    stream.Seek(start, kSeekFromStart);  // no valid header: nothing read
    return 1;
  }
  int32_t length = 0;
  const uint32_t offset = stream.GetPosition();
  const uint32_t end = stream.ReadBlockLength(length);
  const bool bounded = length >= 4;
  const CSerialStream::ReadBounds previous = bounded ? stream.EnterBlock(offset, end) : CSerialStream::ReadBounds{};
  bool compiled = false;
  bool folding = false;
  int32_t syntax = 0;
  try {
    compiled = stream.ReadDwordValue() != 0;
    if (compiled) {
      stream.ReadDwordValue();  // allocated size of the program
      SkipByteBlock(stream);    // a stored program is never taken from the bytes
      syntax = stream.ReadDwordValue();
      SkipByteBlock(stream);            // fastmap: the engine builds its own
      folding = SkipByteBlock(stream);  // a translate table means case folding
      stream.ReadDwordValue();          // number of groups
      uint8_t flags[7];
      stream.Read(flags, sizeof(flags));
    }
  } catch (...) {
    if (bounded) stream.LeaveBlock(previous);
    throw;
  }
  if (bounded) stream.LeaveBlock(previous);
  if (length != 0) CheckBlockEnd(stream, offset, length);
  FreeRegisters();
  FreePattern();
  if (!compiled || pattern == nullptr) return 1;
  m_bEscapeInLists = (static_cast<uint32_t>(syntax) & RE_BACKSLASH_ESCAPE_IN_LISTS) != 0 ? 1 : 0;
  return CompileNarrow(pattern, !folding);
}

}  // namespace qz
