#include "foundation/errors/ErrorTable.h"
#include "foundation/regex/Regex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/serial/SerialStream.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

class RegexTest : public test::ProcessStateFixture {};

std::u16string Replace(const char16_t* pattern, const char16_t* subject, const char16_t* format) {
  CRegex re;
  EXPECT_EQ(re.Compile(pattern), 0);
  const CRefString result = re.ReplaceAll(subject, format);
  return result.GetText();
}

TEST_F(RegexTest, ReplaceAllExpandsTheFormat) {
  const struct {
    const char16_t* pattern;
    const char16_t* subject;
    const char16_t* format;
    const char16_t* result;
  } cases[] = {
      {u"o", u"hello world", u"%%%0", u"hell% w%rld"},    // %0 writes nothing
      {u"([a-z]+)", u"abc", u"%A1-%a1", u"ABC-abc"},
      {u"([a-z]+)", u"Abc", u"%A1-%a1", u"ABC-bc"},       // the capital is not matched and is copied
      {u"([a-z]+)", u"\u00e9t\u00e9", u"%A1", u"\u00e9T\u00e9"},  // é is outside [a-z] in the C locale
      {u"([a-z])([0-9])", u"a1 b2", u"%2%1", u"1a 2b"},
      {u"([a-z])", u"ab", u"<%A0>", u"<A><B>"},            // group 0 is the whole match
      {u"([a-z])", u"ab", u"%5%9x", u"xx"},               // groups that do not exist write nothing
      {u"(a)|(b)", u"ab", u"[%1%2]", u"[a][b]"},           // a group that took no part writes nothing
      {u"a", u"aXa", u"%Ax%a", u"xXx"},                    // %A without a digit: dropped, the rest read
      {u"a", u"a", u"x%", u"x"},                           // a final '%' ends the expansion
      {u"x*", u"abc", u"-", u"abc"},                       // empty matches copy the character
      {u"\u00e9+", u"caf\u00e9\u00e9s", u"E", u"cafEs"},  // code-page 1252 bytes match as bytes
      {u"a\\?b", u"a\u4e00b", u"ok", u"ok"},              // a character outside 1252 is matched as '?'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Replace(c.pattern, c.subject, c.format), c.result)
        << std::string(c.format, c.format + std::u16string_view(c.format).size());
  }
}

TEST_F(RegexTest, AnchoredMatchesAndRegisters) {
  CRegex re;
  EXPECT_EQ(re.MatchAt("abc", 0), kRegexNotCompiled);  // nothing compiled yet
  ASSERT_EQ(re.Compile(u"b(c+)?"), 0);
  EXPECT_EQ(re.GroupCount(), 1);
  EXPECT_EQ(re.MatchAt("abcc", 0), -1);  // anchored: no search
  EXPECT_EQ(re.MatchAt("abcc", 1), 3);
  int32_t start = 0;
  int32_t end = 0;
  ASSERT_TRUE(re.GroupSpan(1, start, end));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
  EXPECT_FALSE(re.GroupSpan(2, start, end));
  EXPECT_EQ(re.MatchAt("ab", 1), 1);
  EXPECT_FALSE(re.GroupSpan(1, start, end));  // took no part
  EXPECT_EQ(re.MatchAt("ab", 3), -1);
  EXPECT_EQ(re.MatchAt("ab", -1), -1);
  EXPECT_EQ(re.MatchAtWide(u"xbc", 1), 2);

  ASSERT_EQ(re.Compile(u"(a)\\1{2}|x"), 0);  // back-reference and interval
  EXPECT_EQ(re.MatchAt("aaa", 0), 3);
  ASSERT_EQ(re.Compile(u"a|b)"), 0);  // an unmatched ')' is an ordinary character
  EXPECT_EQ(re.MatchAt("b)", 0), 2);
  ASSERT_EQ(re.Compile(u"."), 0);
  EXPECT_EQ(re.MatchAt("\n", 0), 1);  // '.' matches a newline
}

TEST_F(RegexTest, FixedStartsOfPatterns) {
  // Patterns whose matches must (or need not) start with their first bytes.
  const struct {
    const char* pattern;
    bool caseSensitive;
    const char* text;
    int32_t position;
    int32_t answer;
  } cases[] = {
      {"/shop/([a-z]+)", true, "/shop/abc", 0, 9},
      {"/shop/([a-z]+)", true, "x/shop/abc", 1, 9},
      {"/shop/([a-z]+)", true, "/shop", 0, -1},
      {"/shop/([a-z]+)", false, "/SHOP/Abc", 0, 9},
      {"ab*c", true, "ac", 0, 2},
      {"ab?c", true, "ac", 0, 2},
      {"ab{0,1}c", true, "ac", 0, 2},
      {"abc|x", true, "x", 0, 1},
      {"a(b|c)d|x", true, "x", 0, 1},
      {"a[|]b|c", true, "c", 0, 1},
      {"a[]|]b|c", true, "c", 0, 1},
      {"a[[:alpha:]|]b|c", true, "c", 0, 1},
      {"ab\\|c", true, "ab|c", 0, 4},
      {"a)|c", true, "c", 0, 1},
      {"^ab", true, "ab", 0, 2},
  };
  for (const auto& c : cases) {
    CRegex re;
    ASSERT_EQ(re.CompileNarrow(c.pattern, c.caseSensitive), 1) << c.pattern;
    EXPECT_EQ(re.MatchAt(c.text, c.position), c.answer) << c.pattern << " on " << c.text;
  }
}

TEST_F(RegexTest, FailedCompilationLeavesNothingCompiled) {
  CRegex re;
  ASSERT_EQ(re.Compile(u"a+"), 0);
  EXPECT_EQ(re.Compile(u"(a"), -1);
  EXPECT_EQ(re.m_bCompiled, 0);
  EXPECT_EQ(re.MatchAt("a", 0), kRegexNotCompiled);
  EXPECT_EQ(re.MatchAtWide(u"a", 0), kRegexNotCompiled);
  EXPECT_EQ(std::u16string(re.ReplaceAll(u"abc", u"x").GetText()), u"abc");
  EXPECT_EQ(re.CompileNarrow("a{2,1}", true), 0);
  EXPECT_EQ(re.CompileNarrow(nullptr, true), 1);  // an empty pattern matches the empty text
  EXPECT_EQ(re.MatchAt("x", 0), 0);
}

TEST_F(RegexTest, CaseFoldingAndEscapesInLists) {
  CRegex re;
  ASSERT_EQ(re.CompileNarrow("ab[c-e]", false), 1);
  EXPECT_EQ(re.MatchAt("ABD", 0), 3);
  ASSERT_EQ(re.CompileNarrow("ab[c-e]", true), 1);
  EXPECT_EQ(re.MatchAt("ABD", 0), -1);

  ASSERT_EQ(re.CompileNarrow("[\\]]", true), 1);
  EXPECT_EQ(re.MatchAt("]", 0), -1);  // without the flag the backslash is a member of the list
  EXPECT_EQ(re.MatchAt("\\]", 0), 2);
  re.m_bEscapeInLists = 1;
  ASSERT_EQ(re.CompileNarrow("[\\]]", true), 1);
  EXPECT_EQ(re.MatchAt("]", 0), 1);
}

TEST_F(RegexTest, BytesMatchAsBytesWhateverTheProcessLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale on this machine";
  CRegex re;
  const bool compiled = re.CompileNarrow("caf.$", true) == 1;
  const int32_t length = compiled ? re.MatchAt("caf\xe9", 0) : -3;
  ASSERT_EQ(re.CompileNarrow("[\xe0-\xff]+", true), 1);
  const int32_t range = re.MatchAt("\xe9\xe8z", 0);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(length, 4);
  EXPECT_EQ(range, 2);
}

TEST_F(RegexTest, CompilesFromSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        CRegex re;
        re.m_bEscapeInLists = t % 2;
        if (re.CompileNarrow("(x|y)[\\]]{1,2}", t < 2) != 1) ++failures[t];
        // With escapes in lists "[\]]" is one character; without, "\" or a "]".
        const int32_t answer = re.MatchAt(t % 2 ? "x]]" : "X\\]", 0);
        if (answer != (t % 2 ? 3 : (t < 2 ? -1 : 3))) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << t;
}

TEST_F(RegexTest, SavedFormCompilesThePatternAgain) {
  CRegex saved;
  ASSERT_EQ(saved.CompileNarrow("/shop/([a-z]+)/([0-9]+)", false), 1);
  CSerialStream stream;
  stream.SetLength(0);
  saved.SaveCompiled(stream);
  stream.WriteDword(0x5A5A5A5A);  // what follows the block
  // Version header {12, 1, 1}, then the block: its length, compiled 1, allocated
  // size 0, no program, the syntax bits.
  const uint8_t* data = stream.GetData();
  const uint8_t head[] = {12, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_GE(stream.GetLength(), 40u);
  EXPECT_EQ(std::memcmp(data, head, sizeof(head)), 0);
  const uint8_t fields[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0xB2, 0x02, 0};
  EXPECT_EQ(std::memcmp(data + 16, fields, sizeof(fields)), 0);

  stream.Rewind();
  CRegex loaded;
  EXPECT_EQ(loaded.LoadCompiled(stream, "/shop/([a-z]+)/([0-9]+)"), 1);
  EXPECT_EQ(stream.ReadDwordValue(), 0x5A5A5A5A);  // positioned at the end of the block
  EXPECT_EQ(loaded.m_bCompiled, 1);
  EXPECT_EQ(loaded.GroupCount(), 2);
  EXPECT_EQ(loaded.MatchAt("/SHOP/Abc/12", 0), 12);  // case folding came back

  // Without the text the object stays uncompiled for its owner to compile.
  stream.Rewind();
  CRegex bare;
  EXPECT_EQ(bare.LoadCompiled(stream, nullptr), 1);
  EXPECT_EQ(bare.MatchAt("x", 0), kRegexNotCompiled);
}

TEST_F(RegexTest, StoredProgramBytesAreNeverLoaded) {
  // A block that claims a compiled program of 64 bytes: the bytes are passed over.
  CSerialStream stream;
  stream.SetLength(0);
  stream.WriteVersionHeader(1, 1);
  const uint32_t block = stream.BeginBlock();
  stream.WriteDword(1);
  stream.WriteDword(64);
  stream.WriteDword(1);
  stream.WriteDword(64);
  const std::vector<uint8_t> junk(64, 0xEE);
  stream.Write(junk.data(), 64);
  stream.WriteDword(static_cast<int32_t>(kRegexSyntax | RE_BACKSLASH_ESCAPE_IN_LISTS));
  stream.WriteDword(0);
  stream.WriteDword(0);
  stream.WriteDword(0);
  const uint8_t flags[7] = {};
  stream.Write(flags, 7);
  stream.EndBlock(block);
  stream.Rewind();
  CRegex re;
  EXPECT_EQ(re.LoadCompiled(stream, "[\\]]"), 1);
  EXPECT_EQ(re.m_bEscapeInLists, 1);
  EXPECT_EQ(re.MatchAt("]", 0), 1);
  EXPECT_EQ(re.MatchAt("A", 0), -1);

  // A byte count beyond the block is refused with 310011.
  CSerialStream bad;
  bad.SetLength(0);
  bad.WriteVersionHeader(1, 1);
  const uint32_t badBlock = bad.BeginBlock();
  bad.WriteDword(1);
  bad.WriteDword(0);
  bad.WriteDword(1);
  bad.WriteDword(0x7FFFFFFF);
  bad.EndBlock(badBlock);
  bad.Rewind();
  CRegex victim;
  try {
    static_cast<void>(victim.LoadCompiled(bad, "a"));
    ADD_FAILURE() << "no error";
  } catch (const CXError& e) {
    EXPECT_EQ(e.GetId(), errors::kErrStreamOverrun);
  }
  EXPECT_EQ(victim.m_bCompiled, 0);

  // A header that is no version header: 1, nothing read.
  CSerialStream other;
  other.SetLength(0);
  other.WriteDword(5);
  other.Rewind();
  EXPECT_EQ(victim.LoadCompiled(other, "a"), 1);
  EXPECT_EQ(other.GetPosition(), 0u);
}

}  // namespace
}  // namespace qz
