#pragma once
// A regular expression over the C library's GNU regex engine, for the input masks
// of edit controls and the URL routes. Patterns and subjects are UTF-16 inside the
// module and code page 1252 for the engine (one byte per character, so offsets
// agree; a character without a byte becomes '?'). Matching runs in the C locale,
// so bytes above 0x7F are matched as bytes whatever the process locale is.
//
// Syntax: extended, POSIX-like: groups "(" ")", alternatives "|", intervals in
// braces, "\1" a back-reference; optionally a backslash escapes inside brackets.
#include <regex.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/strings/RefString.h"

namespace qz {

class CSerialStream;

// The syntax bits of every compilation (character classes, "." matches a newline,
// intervals, unescaped braces, parentheses and bar, an unmatched ")" is ordinary).
inline constexpr reg_syntax_t kRegexSyntax = 0x2B244;
static_assert(kRegexSyntax == (RE_CHAR_CLASSES | RE_DOT_NEWLINE | RE_INTERVALS | RE_NO_BK_BRACES | RE_NO_BK_PARENS |
                               RE_NO_BK_VBAR | RE_UNMATCHED_RIGHT_PAREN_ORD));

// MatchAt answer when no expression is compiled.
inline constexpr int32_t kRegexNotCompiled = -2;

// How many patterns this process has handed the engine to compile so far, whether they
// compiled or not: tests count the compilations an operation asks for.
uint64_t RegexCompilationCount();

class CRegex {
 public:
  re_pattern_buffer m_pattern;   // the engine's compiled program, fastmap, translate table
  int32_t m_bCompiled = 0;       // 1 when m_pattern holds a compiled expression
  int32_t m_bEscapeInLists = 0;  // 1: a backslash escapes inside bracket lists
  re_registers m_registers;      // group g of the last match spans [start[g], end[g])

  CRegex();
  ~CRegex();
  CRegex(const CRegex&) = delete;
  CRegex& operator=(const CRegex&) = delete;

  // Case-sensitive compilation of a wide pattern; 0 on success, -1 on failure.
  [[nodiscard]] int32_t Compile(const char16_t* pattern);
  // Replaces any previous pattern; 1 on success, 0 when the pattern does not
  // compile (the object is then not compiled).
  [[nodiscard]] int32_t CompileNarrow(const char* pattern, bool caseSensitive);
  [[nodiscard]] int32_t CompileNarrow(std::string_view pattern, bool caseSensitive);

  // The anchored match at `position` with the whole text as subject, filling the
  // registers: the match length, -1 when it does not match there, -2 when nothing
  // is compiled.
  int32_t MatchAt(std::string_view text, int32_t position);
  int32_t MatchAtWide(std::u16string_view text, int32_t position);

  // Every match of the text replaced by the expansion of `format` (see
  // ExpandReplacement); positions where nothing (or an empty text) matches are
  // copied a character at a time.
  CRefString ReplaceAll(std::u16string_view text, std::u16string_view format);

  // Appends the expansion of `format` for the current registers over `subject`:
  //   "%%" one '%'; "%1".."%9" that group's text; "%A0".."%A9" that group's text
  //   (0 the whole match) upper-cased, "%a0".."%a9" lower-cased; '%' and any other
  //   character write nothing. "%A"/"%a" without a digit write nothing and the
  //   following character is read normally. A group that the expression does not
  //   have, or that took no part in the match, writes nothing.
  void ExpandReplacement(std::u16string_view subject, std::u16string_view format, std::u16string& out) const;

  // The saved compiled form: a version header (version 1) and a block holding the
  // compiled flag, the program's allocated size, the program bytes, the syntax
  // bits, the fastmap and translate tables, the number of groups and seven flag
  // bytes. The engine's program is a structure of this process and is never
  // written out nor taken from the bytes: LoadCompiled reads and checks the block,
  // then, when it says a pattern was compiled and the caller gives the pattern's
  // text (in the code page the caller matches in), compiles it again with the
  // stored case folding and list escapes; without a text the object stays not
  // compiled. Answers 1 when the header is no valid version header (nothing is
  // read) or when the block was read (and the text compiled), 0 when the text does
  // not compile. Bytes that overrun the block raise 310011; the stream is left at
  // the end of the block.
  [[nodiscard]] int32_t LoadCompiled(CSerialStream& stream, const char* pattern);
  void SaveCompiled(CSerialStream& stream) const;

  // Number of groups of the compiled expression.
  int32_t GroupCount() const { return m_bCompiled ? static_cast<int32_t>(m_pattern.re_nsub) : 0; }
  // The span of group g of the last match; false when it has none.
  bool GroupSpan(int32_t group, int32_t& start, int32_t& end) const;

  void FreeRegisters();

 private:
  void FreePattern();

  // The bytes every match must start with (empty when unknown), checked before the
  // engine is asked: most route patterns fail on their fixed start.
  std::string m_literalPrefix;
};

}  // namespace qz
