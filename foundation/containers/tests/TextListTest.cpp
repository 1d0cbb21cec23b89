/*
 * Checks the two sides of a text list: UTF-16 items that are added and read back by index, and
 * byte pieces that are appended and joined into one output buffer. The item test uses a plain
 * list. The piece tests run in a fixture and reach the test allocator through it, counting its
 * allocations or making one fail. Between them they pin growth, sharing, separators and the
 * answers on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/TextList.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

TEST(TextListTest, InitGrowAndClear) {
  CTextList list;
  ASSERT_TRUE(list.Init(2));
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_TRUE(list.Add(u"one"));
  ASSERT_TRUE(list.Add(u"two!", 3));
  // A full list grows by exactly the growth step before storing.
  ASSERT_TRUE(list.Add(u"three"));
  EXPECT_EQ(list.Capacity(), 12);
  EXPECT_EQ(std::u16string(list.At(1)), u"two");
  // Growing past the present 12 leaves 30, ten more than the 20 asked for.
  ASSERT_TRUE(list.GrowTo(20));
  EXPECT_EQ(list.Capacity(), 30);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 30);
  EXPECT_EQ(list.At(0), nullptr);
  // Init also works on a list already used, and replaces the larger capacity of 30 with 1.
  ASSERT_TRUE(list.Init(1));
  EXPECT_EQ(list.Capacity(), 1);
  EXPECT_FALSE(list.GrowTo(INT32_MAX));
}

class TextListOutputTest : public test::ProcessStateFixture {};

// Builds the string from the explicit length, so the comparison does not stop at a zero byte.
std::string JoinedText(const CRefBuffer& b) { return std::string(b.GetText(), static_cast<size_t>(b.GetLength())); }

TEST_F(TextListOutputTest, PiecesAreSharedAndJoinedOnce) {
  CTextList list(2);
  EXPECT_EQ(list.PieceCapacity(), 2);
  CRefBuffer piece("<td>");
  ASSERT_TRUE(list.AppendPiece(piece));
  EXPECT_EQ(piece.GetRefCount(), 2);  // shared, not copied
  EXPECT_EQ(list.PieceAt(0), piece.GetText());
  ASSERT_TRUE(list.AppendLiteral("cell</td>ignored", 9));
  ASSERT_TRUE(list.AppendPiece(CRefBuffer()));  // an empty piece
  EXPECT_EQ(list.PieceCapacity(), 12);          // grown by the step of 10
  ASSERT_TRUE(list.AppendPiece(piece));
  EXPECT_EQ(list.PieceCount(), 4);

  CRefBuffer out("old");
  const int32_t before = Allocator().Allocations();
  ASSERT_TRUE(list.Join(nullptr, out));
  EXPECT_EQ(Allocator().Allocations() - before, 1);
  EXPECT_EQ(JoinedText(out), "<td>cell</td><td>");
  // The pieces add up to 4 + 9 + 0 + 4 = 17 characters, and the one block has exactly that room.
  EXPECT_EQ(out.GetCapacity(), out.GetLength());
  ASSERT_TRUE(list.Join(", ", out));
  EXPECT_EQ(JoinedText(out), "<td>, cell</td>, , <td>");
  EXPECT_EQ(list.PieceAt(4), std::string());
}

TEST_F(TextListOutputTest, NothingToJoin) {
  CRefBuffer out("old");
  CTextList none(0);
  EXPECT_TRUE(none.Join("-", out));
  EXPECT_TRUE(out.IsEmpty());
  CTextList blanks(2);
  ASSERT_TRUE(blanks.AppendLiteral("", 0));
  EXPECT_TRUE(blanks.Join(nullptr, out));
  EXPECT_TRUE(out.IsEmpty());
  // Length 0 makes a second empty piece; two pieces still take one separator between them.
  ASSERT_TRUE(blanks.AppendLiteral("x", 0));
  EXPECT_TRUE(blanks.Join("|", out));
  EXPECT_EQ(JoinedText(out), "|");
}

TEST_F(TextListOutputTest, FailuresAnswerFalse) {
  CTextList list(1);
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_FALSE(list.AppendLiteral("abc", 3));  // the piece cannot be made
  EXPECT_EQ(list.PieceCount(), 0);
  ASSERT_TRUE(list.AppendLiteral("abc", 3));
  CRefBuffer out("kept?");
  Allocator().FailNext(kAllocOutOfMemory);
  EXPECT_FALSE(list.Join(nullptr, out));
  EXPECT_TRUE(out.IsEmpty());  // emptied first
}

}  // namespace
}  // namespace qz
