// CRefString and CRefBuffer: sharing, copy on write, limits, allocator answers
// and the operations of the string table.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/strings/RefString.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// Built from the stored length rather than up to the first zero, so a wrong length field makes the
// comparison fail.
std::u16string Text(const CRefString& s) { return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())); }

class RefStringTest : public test::ProcessStateFixture {};

TEST_F(RefStringTest, EmptyHolders) {
  CRefString s;
  // An empty holder still hands out a readable, zero-terminated text, so callers can read
  // GetText() without a null check.
  ASSERT_NE(s.GetText(), nullptr);
  EXPECT_EQ(s.GetText()[0], 0);
  EXPECT_EQ(s.GetLength(), 0);

  s.AssignText(u"abc");
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_EQ(s.SetText(u""), 0);
  EXPECT_TRUE(s.IsEmpty());
  s.AssignText(u"abc");
  s.AssignText(nullptr);
  EXPECT_TRUE(s.IsEmpty());

  s.AssignText(u"abc");
  // A zero count and a null source both answer 0 as a success and leave the text alone, even when
  // the null comes with a count of 3.
  EXPECT_EQ(s.AppendChars(u"xyz", 0), 0);
  EXPECT_EQ(s.AppendChars(nullptr, 3), 0);
  EXPECT_EQ(s.AppendText(u""), 0);
  EXPECT_EQ(Text(s), u"abc");
  EXPECT_EQ(CRefString(u"").GetText()[0], 0);
  EXPECT_TRUE(CRefString(nullptr).IsEmpty());
}

TEST_F(RefStringTest, BlockLayoutInHostMemory) {
  CRefString s(u"hello");
  // The header is found from the text pointer alone. Its length and capacity are in bytes: five
  // units make 10, and the terminator is not part of the length.
  const auto* header = refblock::Header(s.GetText());
  EXPECT_EQ(header->flags, 0u);
  EXPECT_EQ(header->refCount, 1);
  EXPECT_EQ(header->length, 10u);
  EXPECT_GE(header->capacity, 10u);
  EXPECT_EQ(s.GetText()[5], 0);  // two zero bytes behind the data
  EXPECT_TRUE(Allocator().IsLive(s.GetText()));
}

TEST_F(RefStringTest, CopySharesAndWriteCopies) {
  CRefString a(u"shared");
  CRefString b(a);
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(a.GetRefCount(), 2);

  // The flags word belongs to the block, not to the holder, so b sees what is set through a.
  a.SetFlags(kRefFlagMarker | 0x40);
  EXPECT_EQ(b.PrependText(u">"), 0);  // copy on write carries the flags word
  EXPECT_EQ(Text(a), u"shared");
  EXPECT_EQ(Text(b), u">shared");
  EXPECT_EQ(b.GetFlags(), kRefFlagMarker | 0x40);
  EXPECT_EQ(a.GetRefCount(), 1);

  CRefString c(a);
  // The copy starts with the marker and 0x40; the append drops the marker and keeps the other bit,
  // leaving 0x40.
  EXPECT_EQ(c.AppendText(u"!"), 0);  // appends clear bit 0
  EXPECT_EQ(Text(a), u"shared");
  EXPECT_EQ(Text(c), u"shared!");
  EXPECT_EQ(c.GetFlags(), 0x40u);

  const CRefString& self = c;  // through a reference: compilers warn of a plain x = x
  c = self;                    // self-assignment keeps the text
  EXPECT_EQ(Text(c), u"shared!");
}

TEST_F(RefStringTest, AssignReusesUniqueBlockAndKeepsFlags) {
  CRefString s(u"a longer text");
  s.SetFlags(0x11);
  const char16_t* block = s.GetText();
  // A holder that is alone on a large enough block writes into it, so the pointer and flags
  // survive. Pointers taken earlier then see the new text.
  EXPECT_EQ(s.Assign(u"short", -1), 0);
  EXPECT_EQ(s.GetText(), block);
  EXPECT_EQ(s.GetFlags(), 0x11u);
  EXPECT_EQ(Text(s), u"short");
}

TEST_F(RefStringTest, GrowthIsExact) {
  CRefString s(u"abc");
  // Growth adds no spare room: 3 + 5 units give a capacity of 8, then 2 + 1 more give 11, with
  // null and empty parts counting as nothing.
  ASSERT_EQ(s.AppendChars(u"defgh", 5), 0);
  EXPECT_EQ(s.GetCapacity(), 8);
  ASSERT_EQ(s.AppendTexts({u"ij", nullptr, u"", u"k"}), 0);
  EXPECT_EQ(s.GetCapacity(), 11);
  EXPECT_EQ(Text(s), u"abcdefghijk");
}

TEST_F(RefStringTest, TextsPointingIntoTheirOwnBlock) {
  CRefString s(u"abcdef");
  // Each source here lies in the block the call may replace or shift, so the old characters must
  // stay readable until they are copied. Units 2 to 4, "cde", are appended to their own text.
  ASSERT_EQ(s.AppendChars(s.GetText() + 2, 3), 0);
  EXPECT_EQ(Text(s), u"abcdefcde");
  // In "abcdefcde" the units 7 and 8 are "de"; prepending moves the old text, so reading them
  // after the move would give other characters.
  ASSERT_EQ(s.PrependChars(s.GetText() + 7, 2), 0);
  EXPECT_EQ(Text(s), u"deabcdefcde");
  ASSERT_EQ(s.AppendString(s), 0);
  EXPECT_EQ(Text(s), u"deabcdefcdedeabcdefcde");
  ASSERT_EQ(s.Concat({u"<", s.GetText(), u">"}), 0);
  EXPECT_EQ(Text(s), u"<deabcdefcdedeabcdefcde>");
  ASSERT_EQ(s.Format(u"[%s]", s.GetText()), 0);
  EXPECT_EQ(Text(s), u"[<deabcdefcdedeabcdefcde>]");
  CRefString f(u"x;y;z");
  // The output is the searched text itself, so the field must be found and copied before the
  // holder lets go of its old text.
  EXPECT_EQ(f.GetField(1, u";", f), 1);
  EXPECT_EQ(Text(f), u"y");
  ASSERT_EQ(s.Assign(s.GetText() + 1, 3), 0);
  EXPECT_EQ(Text(s), u"<de");
}

TEST_F(RefStringTest, TruncateMidFind) {
  CRefString s(u"abcdef");
  s.SetFlags(kRefFlagMarker);
  // A length at or above the current one, or a negative one, is a no-op that even keeps the flags.
  // A real cut clears the marker.
  EXPECT_EQ(s.Truncate(6), 0);
  EXPECT_EQ(s.Truncate(-1), 0);
  EXPECT_EQ(Text(s), u"abcdef");
  EXPECT_EQ(s.GetFlags(), kRefFlagMarker);
  EXPECT_EQ(s.Truncate(4), 0);
  EXPECT_EQ(Text(s), u"abcd");
  EXPECT_EQ(s.GetFlags(), 0u);
  EXPECT_EQ(s.Truncate(0), 0);
  EXPECT_TRUE(s.IsEmpty());

  CRefString t(u"abcdef");
  // A count of -1 means the rest of the text, and a larger count is clipped. A start at the end, a
  // negative start or a count of 0 gives an empty text.
  EXPECT_EQ(Text(t.Mid(2, -1)), u"cdef");
  EXPECT_EQ(Text(t.Mid(4, 10)), u"ef");
  EXPECT_TRUE(t.Mid(6, 1).IsEmpty());
  EXPECT_TRUE(t.Mid(-1, 1).IsEmpty());
  EXPECT_TRUE(t.Mid(1, 0).IsEmpty());

  // The arguments are pattern, pattern length and start. In a text of 6, a pattern of 2 can start
  // at 4 at the latest; a pattern length of 0 finds nothing.
  EXPECT_EQ(t.FindChars(u"ef", 2, 4), 4);
  EXPECT_EQ(t.FindChars(u"ef", 2, 5), -1);  // start + n > length
  EXPECT_EQ(t.FindChars(u"ef", 0, 0), -1);
  EXPECT_EQ(t.Find(u"cd"), 2);
  EXPECT_EQ(t.Find(u"cd", 3), -1);
  EXPECT_EQ(t.Find(u"zz"), -1);
}

TEST_F(RefStringTest, ReplaceCountFieldsAndBetween) {
  struct Case {
    const char16_t* text;
    const char16_t* what;
    const char16_t* by;
    const char16_t* result;
    int count;
  };
  const Case cases[] = {
      {u"aaaa", u"aa", u"b", u"bb", 2},   {u"aaa", u"aa", u"b", u"ba", 1}, {u"abab", u"ab", u"", u"", 2},
      {u"x.y.z", u".", u"::", u"x::y::z", 2}, {u"abc", u"d", u"e", u"abc", 0}, {u"abc", u"", u"e", u"abc", 0},
  };
  for (const Case& c : cases) {
    CRefString s(c.text);
    EXPECT_EQ(s.CountOccurrences(c.what), c.count) << std::string(c.text, c.text + 0);
    // The second holder shares the block, so the replacement has to build its result elsewhere;
    // the original is compared afterwards.
    CRefString other(s);
    EXPECT_EQ(s.ReplaceAll(c.what, c.by), 0);
    EXPECT_EQ(Text(s), c.result);
    EXPECT_EQ(Text(other), c.text);
  }

  CRefString list(u"a;b;;d");
  CRefString out(u"untouched");
  EXPECT_EQ(list.GetField(1, u";", out), 1);
  EXPECT_EQ(Text(out), u"b");
  // An empty field between two separators exists: the answer is 1 and the output is emptied. A
  // field past the last one answers 0 and leaves the output untouched, so the answer must be
  // checked first.
  EXPECT_EQ(list.GetField(2, u";", out), 1);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(list.GetField(3, u";", out), 1);
  EXPECT_EQ(Text(out), u"d");
  out.AssignText(u"untouched");
  EXPECT_EQ(list.GetField(4, u";", out), 0);
  EXPECT_EQ(Text(out), u"untouched");

  CRefString html(u"<b>bold</b>");
  EXPECT_EQ(html.ExtractBetween(&out, u"<b>", u"</b>"), 1);
  EXPECT_EQ(Text(out), u"bold");
  // Either missing mark makes the answer 0: first the opening one is absent, then the closing one.
  EXPECT_EQ(html.ExtractBetween(nullptr, u"<i>", u"</b>"), 0);
  EXPECT_EQ(html.ExtractBetween(nullptr, u"<b>", u"</i>"), 0);
}

TEST_F(RefStringTest, PadTrimPrependConcatJoin) {
  CRefString s;
  EXPECT_EQ(s.PadWithZeros(0), 0);
  EXPECT_TRUE(s.IsEmpty());
  // The argument is the final length. Zeros are added on the right, and a smaller value cuts, so
  // "12000" padded to 1 becomes "1".
  EXPECT_EQ(s.PadWithZeros(3), 0);
  EXPECT_EQ(Text(s), u"000");
  s.AssignText(u"12");
  EXPECT_EQ(s.PadWithZeros(5), 0);
  EXPECT_EQ(Text(s), u"12000");
  EXPECT_EQ(s.PadWithZeros(1), 0);
  EXPECT_EQ(Text(s), u"1");

  // Blanks alone are trimmed; the tab stops the trimming although it is white space too.
  s.AssignText(u" a b \t  ");
  EXPECT_EQ(s.TrimRightSpaces(), 0);
  EXPECT_EQ(Text(s), u" a b \t");
  s.AssignText(u"   ");
  EXPECT_EQ(s.TrimRightSpaces(), 0);
  EXPECT_TRUE(s.IsEmpty());

  s.AssignText(u"tail");
  // Prepending keeps the marker, whereas appending plain text clears it.
  s.SetFlags(kRefFlagMarker);
  EXPECT_EQ(s.PrependText(u"head-"), 0);
  EXPECT_EQ(Text(s), u"head-tail");
  EXPECT_EQ(s.GetFlags(), kRefFlagMarker);

  EXPECT_EQ(s.Concat({nullptr, u"", nullptr}), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Concat({u"a", nullptr, u"bc"}), 0);
  EXPECT_EQ(Text(s), u"abc");

  CRefString out;
  EXPECT_EQ(JoinWithDot(out, CRefString(u"page"), CRefString(u"field")), 0);
  EXPECT_EQ(Text(out), u"page.field");
  // The dot is written only when the second part has text, so no "page." results.
  EXPECT_EQ(JoinWithDot(out, CRefString(u"page"), CRefString()), 0);
  EXPECT_EQ(Text(out), u"page");

  // The smallest int has no positive counterpart, so the conversion cannot simply negate it. It is
  // written as a difference because 2147483648 does not fit an int.
  CRefString n;
  (void)n.AssignInt(-2147483647 - 1);
  EXPECT_EQ(Text(n), u"-2147483648");
}

TEST_F(RefStringTest, AppendStringSharesOrTakesTheMarker) {
  CRefString empty;
  CRefString marked(u"x\uFFFF");
  marked.SetFlags(kRefFlagMarker);
  // Appending to an empty holder copies no characters: both holders end up on the same block,
  // marker included.
  EXPECT_EQ(empty.AppendString(marked), 0);
  EXPECT_EQ(empty.GetText(), marked.GetText());
  CRefString plain(u"a");
  // With text on both sides the characters are joined and the marker of the appended text is taken
  // over. Appending an empty string afterwards does not clear it.
  EXPECT_EQ(plain.AppendString(marked), 0);
  EXPECT_EQ(Text(plain), u"ax\uFFFF");
  EXPECT_EQ(plain.GetFlags(), kRefFlagMarker);
  EXPECT_EQ(plain.AppendString(CRefString()), 0);
  EXPECT_EQ(plain.GetFlags(), kRefFlagMarker);
}

TEST_F(RefStringTest, CompareIsBytewiseThenShorterFirst) {
  CRefString s(u"abc");
  EXPECT_EQ(s.Compare(u"abc"), 0);
  EXPECT_LT(s.Compare(u"abd"), 0);
  EXPECT_GT(s.Compare(u"ab"), 0);
  EXPECT_LT(s.Compare(u"abcd"), 0);
  EXPECT_LT(CRefString().Compare(u"a"), 0);
  // Little-endian bytes: U+0100 (00 01) sorts before U+0001 (01 00).
  EXPECT_LT(CRefString(u"\u0100").Compare(u"\u0001"), 0);

  std::vector<CRefString> items{CRefString(u"b"), CRefString(u"a"), CRefString(u"ab")};
  // qsort moves the holders as raw bytes and runs no constructors or destructors, so a holder must
  // stay valid at a new address with its count unchanged.
  std::qsort(items.data(), items.size(), sizeof(CRefString), CompareRefStringsCallback);
  EXPECT_EQ(Text(items[0]), u"a");
  EXPECT_EQ(Text(items[1]), u"ab");
  EXPECT_EQ(Text(items[2]), u"b");
}

TEST_F(RefStringTest, LimitsAnswer108AndChangeNothing) {
  CRefString s(u"keep");
  CRefString shared(s);
  const char16_t* block = s.GetText();
  // One unit above the limit. The source "x" is far shorter than the stated count, so the refusal
  // must come before anything is read.
  const int32_t tooMany = static_cast<int32_t>(kRefMaxUnits) + 1;
  EXPECT_EQ(s.Assign(u"x", tooMany), kRefTooLong);
  EXPECT_EQ(s.ReserveUnique(tooMany), kRefTooLong);
  EXPECT_EQ(s.Reserve(tooMany), kRefTooLong);
  EXPECT_EQ(s.AppendChars(u"x", tooMany), kRefTooLong);
  EXPECT_EQ(s.SetLength(tooMany), kRefTooLong);
  EXPECT_EQ(s.GetText(), block);
  EXPECT_EQ(Text(s), u"keep");
  // A count still at 2 shows that the limit is checked before copy on write separates the holders.
  EXPECT_EQ(s.GetRefCount(), 2);

  CRefBuffer b("keep");
  // For binary data -1 is refused as a length; it does not mean "up to the zero" as it does in
  // Assign.
  EXPECT_EQ(b.AssignBinary("x", -1), kRefTooLong);
  EXPECT_EQ(b.AssignBinary("x", tooMany), kRefTooLong);
  EXPECT_EQ(b.ReserveBinary(-1), kRefTooLong);
  EXPECT_STREQ(b.GetText(), "keep");
}

TEST_F(RefStringTest, OutOfMemoryThrowsAndKeepsTheText) {
  CRefString unique(u"unique");
  // Growth needs a new allocation here. Its failure must leave the old block in place, so the
  // holder may be changed only after the allocation succeeds.
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_THROW((void)unique.AppendText(u" and more"), std::bad_alloc);
  EXPECT_EQ(Text(unique), u"unique");

  // A failed copy on write keeps both holders on the old text.
  CRefString a(u"shared");
  CRefString b(a);
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_THROW((void)b.AppendText(u"!"), std::bad_alloc);
  EXPECT_EQ(Text(b), u"shared");
  EXPECT_EQ(a.GetText(), b.GetText());
  EXPECT_EQ(a.GetRefCount(), 2);

  // Even a cut can run out of memory: b shares its block and needs one of its own before it can be
  // shortened.
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_THROW((void)b.Truncate(3), std::bad_alloc);
  EXPECT_EQ(Text(b), u"shared");
}

TEST_F(RefStringTest, OtherAllocatorAnswersAreReturned) {
  CRefString a(u"shared");
  CRefString b(a);
  // Codes other than out of memory come back as the call's answer instead of an exception, so
  // callers must check the result as well.
  Allocator().FailNext(7);
  EXPECT_EQ(b.PrependText(u">"), 7);
  EXPECT_EQ(Text(b), u"shared");
  EXPECT_EQ(a.GetRefCount(), 2);

  Allocator().FailNext(7);
  EXPECT_EQ(b.Assign(u"other", -1), 7);  // shared: the new block comes first
  EXPECT_EQ(Text(b), u"shared");

  CRefString fresh;
  Allocator().FailNext(9);
  EXPECT_EQ(fresh.SetText(u"x"), 9);
  EXPECT_TRUE(fresh.IsEmpty());
}

// The forms that answer no code (constructors, Mid) cannot hand an allocator's refusal
// back: they throw it as memory the module did not get, never an empty text.
TEST_F(RefStringTest, TextsMadeWithoutAnAnswerThrowARefusal) {
  CRefString source(u"source text");
  const std::vector<std::function<void()>> makers = {
      [] { CRefString made(u"text"); },
      [] { CRefString made(u"text", 3); },
      [] { CRefString made = CRefString::CRefStringWithHint(u"text"); },
      [&] { CRefString made = source.Mid(2, 4); },
      [] { CRefBuffer made("bytes"); },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    // The refusal applies to the next allocation only, so it is armed again for each maker.
    Allocator().FailNext(7);
    EXPECT_THROW(makers[i](), std::bad_alloc) << "maker " << i;
  }
  EXPECT_EQ(Text(source), u"source text");
}

TEST_F(RefStringTest, HintReachesTheAllocator) {
  CRefString plain(u"a");
  CRefString hinted = CRefString::CRefStringWithHint(u"b");
  // Each construction makes one allocator call, in order. The size of 2 bytes is the single unit
  // of "b", without header or terminator.
  auto calls = Allocator().Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].hint, 0);
  EXPECT_EQ(calls[1].hint, 1);
  EXPECT_EQ(calls[1].bytes, 2u);
}

TEST_F(RefStringTest, CopiesOnManyThreadsCountBackToOne) {
  CRefString s(u"shared across threads");
  std::vector<std::thread> threads;
  // Every round takes references and drops them again, 10000 times on each of four threads. One
  // lost update would leave a final count other than 1 or free the block early.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&s] {
      for (int i = 0; i < 10000; ++i) {
        CRefString copy(s);
        CRefString other;
        other = copy;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(s.GetRefCount(), 1);
}

TEST_F(RefStringTest, SetLengthAfterReserve) {
  CRefString s;
  // Reserving gives room but no length. The caller writes through GetBuffer() and must then call
  // SetLength, which makes the units count and puts the zero behind them.
  ASSERT_EQ(s.Reserve(4), 0);
  EXPECT_EQ(s.GetLength(), 0);
  char16_t* data = s.GetBuffer();
  data[0] = u'w';
  data[1] = u'x';
  ASSERT_EQ(s.SetLength(2), 0);
  EXPECT_EQ(Text(s), u"wx");
  EXPECT_EQ(s.GetText()[2], 0);
  CRefString copy(s);
  ASSERT_EQ(s.SetLength(1), 0);  // shared: made unique first
  EXPECT_EQ(Text(copy), u"wx");
  EXPECT_EQ(Text(s), u"w");
  ASSERT_EQ(s.SetLength(0), 0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(RefStringTest, BufferBinaryOperations) {
  CRefBuffer b;
  const char bytes[] = {1, 0, 2, 3};
  // Ten bytes are reserved and four filled. The second byte is zero, so the length comes from the
  // argument and the comparisons use explicit sizes.
  ASSERT_EQ(b.AllocBinary(10, bytes, 4), 0);
  EXPECT_EQ(b.GetLength(), 4);
  EXPECT_EQ(b.GetCapacity(), 10);
  EXPECT_EQ(std::string(b.GetText(), 4), std::string(bytes, 4));

  CRefBuffer shared(b);
  ASSERT_EQ(b.AssignBinary("xyz", 3), 0);
  EXPECT_EQ(std::string(b.GetText(), 3), "xyz");
  EXPECT_EQ(std::string(shared.GetText(), 4), std::string(bytes, 4));

  // Growing the size keeps the first three bytes; the added ones are not compared.
  ASSERT_EQ(b.SetSize(6), 0);
  EXPECT_EQ(b.GetLength(), 6);
  EXPECT_EQ(std::string(b.GetText(), 3), "xyz");
  ASSERT_EQ(b.AssignBinary(nullptr, 0), 0);
  EXPECT_TRUE(b.IsEmpty());

  CRefBuffer t("ab");
  ASSERT_EQ(t.AppendTexts({"c", nullptr, "de"}), 0);
  ASSERT_EQ(AppendIntegerText(t, -42), 0);
  EXPECT_STREQ(t.GetText(), "abcde-42");
  ASSERT_EQ(t.Concat({"x", "y"}), 0);
  EXPECT_STREQ(t.GetText(), "xy");
  // Index 3 is the second zero behind "xy", so 8-bit data ends with two zero bytes.
  EXPECT_EQ(t.GetText()[3], 0);  // zero-terminated as wide text too

  // AppendChar: one byte, never a zero; a shared block is copied first.
  CRefBuffer copy(t);
  ASSERT_EQ(t.AppendChar('z'), 0);
  ASSERT_EQ(t.AppendChar('\0'), 0);
  ASSERT_EQ(t.AppendChar('\xE9'), 0);
  EXPECT_STREQ(t.GetText(), "xyz\xE9");
  EXPECT_STREQ(copy.GetText(), "xy");
  CRefBuffer empty;
  ASSERT_EQ(empty.AppendChar('q'), 0);
  EXPECT_STREQ(empty.GetText(), "q");
}

TEST_F(RefStringTest, QZUnknownAndHolders) {
  struct Counted : CQZUnknown {
    explicit Counted(int* deleted) : m_deleted(deleted) {}
    ~Counted() override { ++*m_deleted; }
    int* m_deleted;
  };
  int deleted = 0;
  // A new object starts with a count of 1, which the holder built from the raw pointer takes over
  // without adding to it.
  auto* first = new Counted(&deleted);
  auto* second = new Counted(&deleted);
  {
    CRefPtr<Counted> holder(first);
    CRefPtr<Counted> copy(holder);
    EXPECT_EQ(first->GetRefCount(), 2);
    copy.Assign(first);  // unchanged pointer: nothing
    EXPECT_EQ(first->GetRefCount(), 2);
    // Assign adds a reference of its own, so second reaches 2: the creator's and the copy's. The
    // explicit Release below drops the creator's; without it second would never be deleted.
    copy.Assign(second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    second->Release();
  }
  EXPECT_EQ(deleted, 2);

  struct DataObject {
    // The start value of -1 tells "not called" apart from the argument 0 that the holder passes at
    // the end of its scope.
    int releasedWith = -1;
    void Release(int argument) { releasedWith = argument; }
  } data;
  { CDataObjPtr<DataObject> holder(&data); }
  EXPECT_EQ(data.releasedWith, 0);

  int deletedOwned = 0;
  { COwnedObjectPtr<Counted> owned(new Counted(&deletedOwned)); }
  EXPECT_EQ(deletedOwned, 1);

  // The guard remembers the 5 when it is built and writes it back when the scope ends, over the 9
  // stored in between.
  int32_t word = 5;
  {
    CScopedRestore restore(&word);
    word = 9;
  }
  EXPECT_EQ(word, 5);

  CHostCallInfo info(&word, nullptr);
  EXPECT_EQ(info.m_size, 36u);
  EXPECT_EQ(info.m_hostObject, &word);
}

}  // namespace
}  // namespace qz
