// COwnedString, CByteBuffer, bounded copies and number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/strings/OwnedString.h"

namespace qz {
namespace {

// The copy is made from a zero-terminated pointer, so it ends at the first zero unit; tests that
// expect an empty holder ask Get() for null instead.
std::u16string Text(const COwnedString& s) { return s.GetText(); }

TEST(OwnedStringTest, SetAppendAndEmpty) {
  COwnedString s(u"abc");
  // Setting an empty text leaves no block behind: Get() is null, and that null state compares
  // equal both to an empty text and to a null pointer.
  s.Set(u"");
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_TRUE(s.Equals(u""));
  EXPECT_TRUE(s.Equals(nullptr));

  const char16_t chars[] = {u'a', u'b', 0, u'c'};
  // The count is an upper bound and a zero unit ends the source earlier. Both 3 and 4 therefore
  // add just "ab", and the 'c' behind the zero is not taken.
  s.AppendN(chars, 3);
  EXPECT_EQ(Text(s), u"ab");
  s.AppendN(chars, 4);
  EXPECT_EQ(Text(s), u"abab");
  s.SetN(u"xyz", 2);
  EXPECT_EQ(Text(s), u"xy");
  s.SetN(u"xyz", 10);
  EXPECT_EQ(Text(s), u"xyz");
  // The source lies in the block being replaced, so its characters must be taken before that block
  // is freed or overwritten: "xyz" from unit 1 gives "yz".
  s.Set(s.GetText() + 1);  // a part of itself
  EXPECT_EQ(Text(s), u"yz");
  s.Append(s.GetText());
  EXPECT_EQ(Text(s), u"yzyz");
  s.Prepend(s.GetText() + 2);
  EXPECT_EQ(Text(s), u"yzyzyz");

  // Null parts count as empty, and when no part has characters the holder returns to the null
  // state.
  s.SetConcat(u"a", nullptr, u"c");
  EXPECT_EQ(Text(s), u"ac");
  s.AppendConcat(u"-", u"d", nullptr);
  EXPECT_EQ(Text(s), u"ac-d");
  s.SetConcat(nullptr, u"", nullptr);
  EXPECT_EQ(s.Get(), nullptr);
  s.AppendChar(u'x');
  s.PrependChar(u'w');
  s.AppendInt(-12);
  EXPECT_EQ(Text(s), u"wx-12");
  s.SetInt(2147483647);
  EXPECT_EQ(Text(s), u"2147483647");
  // A zero character empties the string; it is not stored as a text of length one.
  s.SetChar(0);
  EXPECT_EQ(s.Get(), nullptr);
}

TEST(OwnedStringTest, EditingOperations) {
  COwnedString s(u"12");
  // The number is the final length, not the amount to add, so a smaller one cuts: 5 turns "12"
  // into "12000", then 3 leaves "120".
  s.PadTo(5, u'0');
  EXPECT_EQ(Text(s), u"12000");
  s.PadTo(3, u'0');
  EXPECT_EQ(Text(s), u"120");

  s.Set(u"hello world");
  // Five units are replaced by seven, and the old blank before "world" stays, which gives two
  // blanks. Removing two units at 5 then takes the comma and one of them.
  s.ReplaceHead(5, u"HELLO, ");
  EXPECT_EQ(Text(s), u"HELLO,  world");
  s.Remove(5, 2);
  EXPECT_EQ(Text(s), u"HELLO world");
  // A count past the end is clipped to the tail, while a start past the end (9 in a text of 5)
  // changes nothing.
  s.Remove(5, 100);
  EXPECT_EQ(Text(s), u"HELLO");
  s.Remove(9, 1);
  EXPECT_EQ(Text(s), u"HELLO");
  s.Truncate(2);
  EXPECT_EQ(Text(s), u"HE");
  s.Truncate(10);
  EXPECT_EQ(Text(s), u"HE");

  s.Set(u"a b  ");
  s.TrimRightSpaces();
  EXPECT_EQ(Text(s), u"a b");

  s.Set(u"aaaa");
  s.ReplaceAll(u"aa", u"b");
  EXPECT_EQ(Text(s), u"bb");
  s.ReplaceAll(u"b", u"");
  EXPECT_EQ(s.Get(), nullptr);
  s.Set(u"x.y");
  s.ReplaceAll(u".", u"---");
  EXPECT_EQ(Text(s), u"x---y");
  // Counting resumes behind each hit, so "---" holds three "-" but one "--"; the last dash has no
  // partner.
  EXPECT_EQ(s.CountOccurrences(u"-"), 3);
  EXPECT_EQ(s.CountOccurrences(u"--"), 1);
}

TEST(OwnedStringTest, SearchFieldsAndParts) {
  COwnedString s(u"a;b;c");
  COwnedString out;
  // Fields count from 0, so three fields end at index 2. An empty holder has no field at all, not
  // even an empty field 0.
  EXPECT_TRUE(s.GetField(2, u";", out));
  EXPECT_EQ(Text(out), u"c");
  EXPECT_FALSE(s.GetField(3, u";", out));
  EXPECT_TRUE(s.GetFieldByChar(0, u';', out));
  EXPECT_EQ(Text(out), u"a");
  EXPECT_FALSE(COwnedString().GetField(0, u";", out));

  COwnedString name(u"file.tar.gz");
  EXPECT_EQ(name.FindLastDot(), 8);
  EXPECT_EQ(name.FindChar(u'.'), 4);
  EXPECT_EQ(name.Find(u"tar"), 5);
  EXPECT_EQ(name.Find(u"tar", 6), -1);
  EXPECT_EQ(name.Find(u"x", 100), -1);
  EXPECT_EQ(COwnedString().Find(u"x"), -1);
  EXPECT_EQ(name.CharAt(0), u'f');
  EXPECT_EQ(name.CharAt(100), 0);
  EXPECT_EQ(COwnedString().CharAt(0), 0);

  EXPECT_TRUE(name.Mid(out, 5, 3));
  EXPECT_EQ(Text(out), u"tar");
  // The count is clipped to what is left: from 9, two of the 50 units exist.
  EXPECT_TRUE(name.Mid(out, 9, 50));
  EXPECT_EQ(Text(out), u"gz");
  EXPECT_TRUE(name.TailFrom(out, 5));
  EXPECT_EQ(Text(out), u"tar.gz");
  // The text has 11 units, so a tail from 11 has nothing to give. The call answers false and also
  // clears the output, which still held "tar.gz".
  EXPECT_FALSE(name.TailFrom(out, 11));
  EXPECT_EQ(out.Get(), nullptr);

  EXPECT_TRUE(COwnedString(u"Caf\u00C9").EqualsIgnoreCaseText(u"cAF\u00E9"));
  EXPECT_FALSE(COwnedString(u"abc").EqualsIgnoreCaseText(u"abd"));
  EXPECT_TRUE(COwnedString().EqualsIgnoreCase(COwnedString()));
}

TEST(OwnedStringTest, FormatMessageInserts) {
  COwnedString s(u"old");
  // An insert without an argument (%3) yields nothing, %n becomes CR LF, %% one percent sign, and
  // %0 ends the message, dropping "ignored".
  EXPECT_TRUE(s.FormatMessage(u"File %1 not found in %2!s!.%n%3|%%|%0ignored", {u"a.txt", u"/tmp"}));
  EXPECT_EQ(Text(s), u"File a.txt not found in /tmp.\r\n|%|");
  EXPECT_FALSE(s.FormatMessage(nullptr, {}));
  EXPECT_EQ(Text(s), u"File a.txt not found in /tmp.\r\n|%|");
}

TEST(ByteBufferTest, ResizeAndAssign) {
  CByteBuffer b;
  b.Assign("abcd", 4);
  EXPECT_EQ(b.GetSize(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 4), "abcd");
  b.Assign(b.GetData() + 1, 2);  // a part of itself
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 2), "bc");
  // The copy owns its own bytes, so it keeps its size of 2 after the source is resized to nothing.
  CByteBuffer copy(b);
  b.Resize(0);
  EXPECT_EQ(b.GetData(), nullptr);
  EXPECT_EQ(copy.GetSize(), 2);
}

TEST(BoundedTextTest, CopiesStayInside) {
  char16_t buffer[6];
  // The capacity includes the terminator, so 6 leaves room for 5 units; a count of -1 takes the
  // source up to its zero.
  EXPECT_EQ(CopyTextBounded(buffer, 6, u"abcdefgh", -1), 5u);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(CopyTextBounded(buffer, 6, u"abcdefgh", 2), 2u);
  // The answer is the number of units added, not the new length: 2 are present, 3 fit, and the
  // next append finds the buffer full and adds 0.
  EXPECT_EQ(AppendTextBounded(buffer, 6, u"xyz", -1), 3u);
  EXPECT_EQ(std::u16string(buffer), u"abxyz");
  EXPECT_EQ(AppendTextBounded(buffer, 6, u"more", -1), 0u);
  EXPECT_EQ(std::u16string(buffer), u"abxyz");
  EXPECT_EQ(CopyTextBounded(buffer, 0, u"a", -1), 0u);
  EXPECT_EQ(CountCharsBounded(u"abc", 2), 2u);
  EXPECT_EQ(CountCharsBounded(nullptr, 2), 0u);
  EXPECT_EQ(WideCompare(u"a", u"b"), -1);
  EXPECT_EQ(WideCompare(nullptr, u""), 0);
  char prefix[5];
  EXPECT_EQ(CopyNarrowPrefix4(prefix, "abcdef"), 4u);
  EXPECT_STREQ(prefix, "abcd");
  // The duplicate belongs to the caller and is released with std::free, not delete[].
  char16_t* copy = DuplicateText(u"dup");
  EXPECT_EQ(std::u16string(copy), u"dup");
  std::free(copy);
  EXPECT_EQ(DuplicateText(nullptr), nullptr);
}

TEST(NumberTextTest, IntegerTexts) {
  char16_t wide[21];
  EXPECT_EQ(Int64ToText(wide, 21, INT64_MIN), 20u);
  EXPECT_EQ(std::u16string(wide), u"-9223372036854775808");
  EXPECT_EQ(UInt64ToText(wide, 21, UINT64_MAX), 20u);
  EXPECT_EQ(std::u16string(wide), u"18446744073709551615");
  // The answer is the full length of 6 even though just "-12" and the zero fit into 4 units, so a
  // caller can detect the cut.
  EXPECT_EQ(Int64ToText(wide, 4, -12345), 6u);  // cut, never past the end
  EXPECT_EQ(std::u16string(wide), u"-12");

  char narrow[66];
  UInt64ToNarrowText(narrow, sizeof narrow, 16, 0xBEEF);
  EXPECT_STREQ(narrow, "beef");
  UInt64ToNarrowText(narrow, sizeof narrow, 36, 35);
  EXPECT_STREQ(narrow, "z");
  // Base 2 gives the longest text, 64 digits plus the zero, which the 66 bytes hold. A base of 1
  // answers 0.
  EXPECT_EQ(UInt64ToNarrowText(narrow, sizeof narrow, 2, UINT64_MAX), 64u);
  EXPECT_EQ(UInt64ToNarrowText(narrow, sizeof narrow, 1, 5), 0u);
  Int64ToNarrowText(narrow, sizeof narrow, -7);
  EXPECT_STREQ(narrow, "-7");
}

TEST(NumberTextTest, TextToDouble) {
  struct Case {
    const char16_t* text;
    double value;
    size_t consumed;
  };
  // D and d introduce an exponent like e. Hex is refused as a whole, so "0x10" consumes nothing
  // rather than its "0". Leading blanks count as consumed: two blanks and "-2.5e1" make 8.
  const Case cases[] = {
      {u"1.5d3", 1500.0, 5}, {u"0x10", 0.0, 0},   {u"abc", 0.0, 0},     {u"  -2.5e1xyz", -25.0, 8},
      {u"+7", 7.0, 2},       {u"", 0.0, 0},       {u"-", 0.0, 0},       {u"12D-1", 1.2, 5},
      {u".5", 0.5, 2},       {u"3 4", 3.0, 1},
  };
  for (const Case& c : cases) {
    const char16_t* end = nullptr;
    double value = TextToDouble(c.text, &end);
    EXPECT_DOUBLE_EQ(value, c.value) << static_cast<int>(c.text[0]);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << static_cast<int>(c.text[0]);
  }
  char form[8];
  // The blank is dropped and d becomes E, so seven characters and the zero fill the eight bytes
  // exactly.
  EXPECT_EQ(NarrowTextToDoubleForm(u" 1.25d10", form, sizeof form), 7u);
  EXPECT_STREQ(form, "1.25E10");
}

}  // namespace
}  // namespace qz
