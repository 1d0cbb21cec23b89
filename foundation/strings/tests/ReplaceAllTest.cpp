// Replace-all on UTF-16 texts (CRefString) and 8-bit buffers (CRefBuffer): the
// same cases through both, sharing, the single exact allocation, and none at all
// when nothing matches.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "foundation/strings/RefString.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

std::u16string ReplacedText(const CRefString& s) {
  return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength()));
}
std::string ReplacedText(const CRefBuffer& b) { return std::string(b.GetText(), static_cast<size_t>(b.GetLength())); }
std::u16string Widened(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

class ReplaceAllTest : public test::ProcessStateFixture {
 protected:
  // Allocations of every kind (host blocks, module helpers, operator new) made by f.
  template <class F>
  int64_t AllocationsOf(F f) {
    test::AllocationSweep::Arm(int64_t{1} << 62);
    f();
    const int64_t seen = test::AllocationSweep::Seen();
    test::AllocationSweep::Disarm();
    return seen;
  }
};

struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* by;  // null: removed
  const char* result;
  bool nullResult;  // the holder ends empty (no block)
};

const ReplaceCase kReplaceCases[] = {
    {"aaaa", "aa", "b", "bb", false},           // occurrences do not overlap
    {"aaa", "aa", "b", "ba", false},            // taken from the left
    {"aba", "a", "aa", "aabaa", false},         // the replacement is not searched again
    {"A\tB", "\t", "+TAB+", "A+TAB+B", false},  // the tree view's path form
    {"abab", "ab", "", "", true},               // everything removed: the null text
    {"abab", "ab", nullptr, "", true},          // an absent replacement removes
    {"xabx", "ab", nullptr, "xx", false},       //
    {"abc", "abc", "xyz", "xyz", false},        // the whole text
    {"abc", "d", "e", "abc", false},            // no occurrence
    {"abc", "", "e", "abc", false},             // an empty pattern changes nothing
    {"", "a", "b", "", true},                   // an empty text stays empty
    {"ab", "abc", "x", "ab", false},            // a pattern longer than the text
    {"<b>&<b>", "<b>", "&lt;b&gt;", "&lt;b&gt;&&lt;b&gt;", false},
    {"%1 week %1", "%1", "%d", "%d week %d", false},
};

TEST_F(ReplaceAllTest, CasesOnBothWidths) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    const std::u16string pattern = Widened(c.pattern);
    const std::u16string by = c.by ? Widened(c.by) : u"";
    CRefString wide(Widened(c.text).c_str());
    EXPECT_EQ(wide.ReplaceAll(pattern.c_str(), c.by ? by.c_str() : nullptr), kRefOk);
    EXPECT_EQ(ReplacedText(wide), Widened(c.result));
    EXPECT_EQ(wide.IsEmpty(), c.nullResult);

    CRefBuffer narrow(c.text);
    EXPECT_EQ(narrow.ReplaceAll(c.pattern, c.by), kRefOk);
    EXPECT_EQ(ReplacedText(narrow), c.result);
    EXPECT_EQ(narrow.IsEmpty(), c.nullResult);
  }
}

TEST_F(ReplaceAllTest, WorkingFormTakesLengths) {
  CRefString wide(u"a-b-c");
  // Only the first unit of the pattern and two of the replacement count.
  EXPECT_EQ(wide.ReplaceAll(u"-b", 1, u"+=!", 2), kRefOk);
  EXPECT_EQ(ReplacedText(wide), u"a+=b+=c");
  EXPECT_EQ(wide.ReplaceAll(u"+", 1, u"x", 0), kRefOk);  // m = 0 removes
  EXPECT_EQ(ReplacedText(wide), u"a=b=c");
  EXPECT_EQ(wide.ReplaceAll(u"=", 0, u"x", 1), kRefOk);  // n = 0 changes nothing
  EXPECT_EQ(ReplacedText(wide), u"a=b=c");

  // Patterns and replacements may hold zero bytes in the working form.
  CRefBuffer bytes;
  ASSERT_EQ(bytes.Assign("a\0b\0c", 5), kRefOk);
  int32_t replaced = -1;
  EXPECT_EQ(bytes.ReplaceAll("\0", 1, "\0\0", 2, &replaced), kRefOk);
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(ReplacedText(bytes), std::string("a\0\0b\0\0c", 7));
}

TEST_F(ReplaceAllTest, Utf16MatchesWholeUnitsOnly) {
  // The bytes 41 41 stand across the two units of the text: no match.
  const char16_t straddle[] = {0x4100, 0x0041, 0};
  CRefString s(straddle);
  EXPECT_EQ(s.ReplaceAll(u"\x4141", u"x"), kRefOk);
  EXPECT_EQ(ReplacedText(s), std::u16string(straddle));
  // A first unit whose low byte is 0, next to units that hold that byte.
  const char16_t mixed[] = {0x0001, 0x0100, 0x0101, 0x0100, 0x0042, 0};
  s.AssignText(mixed);
  EXPECT_EQ(s.ReplaceAll(u"\x0100\x0042", u"!"), kRefOk);
  EXPECT_EQ(ReplacedText(s), (std::u16string{0x0001, 0x0100, 0x0101, u'!'}));
  // Characters outside the first plane replace as their two units.
  s.AssignText(u"a\U0001F600b\U0001F600");
  EXPECT_EQ(s.ReplaceAll(u"\U0001F600", u"?"), kRefOk);
  EXPECT_EQ(ReplacedText(s), u"a?b?");
}

TEST_F(ReplaceAllTest, OtherHoldersKeepTheOldText) {
  CRefString text(u"one two one");
  CRefString other(text);
  EXPECT_EQ(text.ReplaceAll(u"one", u"1"), kRefOk);
  EXPECT_EQ(ReplacedText(text), u"1 two 1");
  EXPECT_EQ(ReplacedText(other), u"one two one");
  EXPECT_TRUE(other.IsUnique());

  // The replacement may be the text's own characters.
  CRefString self(u"ab");
  EXPECT_EQ(self.ReplaceAll(u"b", self.GetText()), kRefOk);
  EXPECT_EQ(ReplacedText(self), u"aab");

  CRefBuffer flagged("x;y\xFF");
  flagged.SetFlags(kRefFlagMarker);
  CRefBuffer shared(flagged);
  EXPECT_EQ(flagged.ReplaceAll(";", ","), kRefOk);
  EXPECT_EQ(ReplacedText(flagged), "x,y\xFF");
  EXPECT_EQ(flagged.GetFlags(), kRefFlagMarker);  // the buffer's marker stays
  EXPECT_EQ(ReplacedText(shared), "x;y\xFF");
}

TEST_F(ReplaceAllTest, NoHitAllocatesNothingAndKeepsTheBlock) {
  std::u16string long16(4096, u'a');
  std::string long8(4096, 'a');
  CRefString wide(long16.c_str());
  CRefString wideShared(wide);
  CRefBuffer narrow(long8.c_str());
  CRefBuffer narrowShared(narrow);
  const char16_t* wideBlock = wide.GetText();
  const char* narrowBlock = narrow.GetText();
  const int32_t hostCalls = Allocator().Allocations() + Allocator().Reallocations();
  EXPECT_EQ(AllocationsOf([&] {
              EXPECT_EQ(wide.ReplaceAll(u"ab", u"x"), kRefOk);
              EXPECT_EQ(wide.ReplaceAll(u"", u"x"), kRefOk);
              EXPECT_EQ(narrow.ReplaceAll("ab", "x"), kRefOk);
              EXPECT_EQ(narrow.ReplaceAll("", "x"), kRefOk);
            }),
            0);
  EXPECT_EQ(Allocator().Allocations() + Allocator().Reallocations(), hostCalls);
  EXPECT_EQ(wide.GetText(), wideBlock);
  EXPECT_EQ(narrow.GetText(), narrowBlock);
  EXPECT_EQ(wide.GetRefCount(), 2);
  EXPECT_EQ(narrow.GetRefCount(), 2);
}

TEST_F(ReplaceAllTest, HitsTakeOneBlockOfTheExactLength) {
  CRefString wide(u"a.b.c.d");
  Allocator().ClearCalls();
  EXPECT_EQ(AllocationsOf([&] { EXPECT_EQ(wide.ReplaceAll(u".", u"::"), kRefOk); }), 1);
  ASSERT_EQ(Allocator().Calls().size(), 2u);  // the new block, then the old one freed
  EXPECT_EQ(Allocator().Calls()[0].bytes, 10u * sizeof(char16_t));
  EXPECT_EQ(ReplacedText(wide), u"a::b::c::d");
  EXPECT_EQ(wide.GetCapacity(), 10);

  CRefBuffer narrow("a.b.c.d");
  Allocator().ClearCalls();
  EXPECT_EQ(AllocationsOf([&] { EXPECT_EQ(narrow.ReplaceAll(".", nullptr), kRefOk); }), 1);
  EXPECT_EQ(Allocator().Calls()[0].bytes, 4u);
  EXPECT_EQ(ReplacedText(narrow), "abcd");
}

TEST_F(ReplaceAllTest, FailedAllocationKeepsTheText) {
  CRefString wide(u"a.b");
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_THROW((void)wide.ReplaceAll(u".", u"::"), std::bad_alloc);
  EXPECT_EQ(ReplacedText(wide), u"a.b");
  Allocator().FailNext(101);  // another allocator answer comes back as the answer
  EXPECT_EQ(wide.ReplaceAll(u".", u"::"), 101);
  EXPECT_EQ(ReplacedText(wide), u"a.b");

  CRefBuffer narrow("a.b");
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_THROW((void)narrow.ReplaceAll(".", "::"), std::bad_alloc);
  EXPECT_EQ(ReplacedText(narrow), "a.b");
}

}  // namespace
}  // namespace qz
