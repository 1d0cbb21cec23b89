/*
 * Drives CSerialStream through its texts, fields, length-bounded blocks, buffer growth and coded
 * region, mostly by writing, rewinding and reading back. Small helpers load bytes, copy the
 * stream's whole data out, and turn a thrown module error into its id, so that one check covers
 * both the error and the state it leaves. Many checks place a known field after the item under
 * test: reading it proves that the item consumed exactly its own bytes. Coded streams are encoded
 * first, then decoded by a call or by the first read that enters the region. Process-wide settings
 * are replaced through scoped objects for the length of a scope.
 */
#include "foundation/serial/SerialStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/core/Allocation.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"
#include "platform/TextCodec.h"

namespace qz {
namespace serial_stream_test {

using Bytes = std::vector<uint8_t>;

// Copies everything from the start to the length, wherever the position is. It does not decode: on
// a coded stream it gives the coded bytes, which the coded region tests rely on.
Bytes Data(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

// Leaves the stream holding exactly these bytes with the position at 0. Reset comes first so that
// a longer earlier content cannot remain behind the new bytes.
void Load(CSerialStream& s, const Bytes& bytes) {
  s.Reset();
  s.Write(bytes.data(), uint32_t(bytes.size()));
  s.Rewind();
}

// The id of the module error that f throws (0 when none).
int32_t ErrorOf(const std::function<void()>& f, std::u16string* message = nullptr) {
  // Only module errors become an id. Another exception type passes through and fails the calling
  // test, so it cannot be mistaken for 0.
  try {
    f();
  } catch (const CXError& e) {
    if (message != nullptr) *message = e.GetMessage();
    return e.GetId();
  }
  return 0;
}

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// 39 characters: ten digits, 26 small letters and three capitals. It serves both as the default
// key and as a key passed in directly, so the two ways can be compared.
constexpr char16_t kKey39[] = u"0123456789abcdefghijklmnopqrstuvwxyzABC";

class SerialStreamTest : public test::ProcessStateFixture {};

// The default scrambler key setting for one test.
using CScopedDefaultKey = CScopedService<std::shared_ptr<const CScramblerKeySetting>>;

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST_F(SerialStreamTest, TextModesWriteTheExactBytes) {
  // Four head bytes, a little-endian total, the text, its zero and four tail bytes. The total
  // counts the whole form: 4 + 4 + 3 + 1 + 4 = 16, or 0x10.
  const Bytes tagged = {0xFF, 0xCE, 0x88, 0xF1, 0x10, 0, 0, 0, 'a', 'b', 'c', 0, 0xFE, 0xED, 0x98, 0xE1};
  // The same frame around no text at all: 4 + 4 + 0 + 1 + 4 = 13, or 0x0D.
  const Bytes taggedEmpty = {0xFF, 0xCE, 0x88, 0xF1, 0x0D, 0, 0, 0, 0, 0xFE, 0xED, 0x98, 0xE1};
  const Bytes zeroText = {'a', 'b', 'c', 0};
  const struct {
    int32_t mode;
    Bytes abc;
    // A null text must give these bytes as well. Only the tagged mode keeps its frame for an empty
    // text; the other three write a single zero.
    Bytes empty;
  } cases[] = {
      {kTextModeTaggedOrZero, tagged, {0}},
      {kTextModeCodePage, zeroText, {0}},
      {kTextModeTagged, tagged, taggedEmpty},
      {kTextModeUtf8, zeroText, {0}},
  };
  for (const auto& c : cases) {
    CSerialStream s;
    s.WriteTextInMode(u"abc", c.mode, kCodePage1252);
    EXPECT_EQ(Data(s), c.abc) << "mode " << c.mode;
    s.Reset();
    s.WriteTextInMode(u"", c.mode, kCodePage1252);
    EXPECT_EQ(Data(s), c.empty) << "mode " << c.mode;
    s.Reset();
    s.WriteTextInMode(nullptr, c.mode, kCodePage1252);
    EXPECT_EQ(Data(s), c.empty) << "mode " << c.mode;
  }
  CSerialStream other;
  // A mode outside the known four writes nothing, not even a terminator.
  other.WriteTextInMode(u"abc", 9, kCodePage1252);
  EXPECT_EQ(other.GetLength(), 0u);
}

TEST_F(SerialStreamTest, TextModesRoundTrip) {
  // The accents and the euro sign all exist in code page 1252, so the code page mode can bring
  // them back without loss too.
  const char16_t* texts[] = {u"", u"abc", u"d\u00e9j\u00e0 \u20ac", u"x"};
  for (int32_t mode = 1; mode <= 4; ++mode) {
    CSerialStream s;
    for (const char16_t* t : texts) s.WriteTextInMode(t, mode, kCodePage1252);
    // A marker after the last text. It reads back right only if each text before it consumed
    // exactly what was written for it.
    s.WriteDword(0x5A5A);
    s.Rewind();
    for (const char16_t* t : texts) {
      COwnedString owned;
      ASSERT_TRUE(s.ReadText(owned, mode, kCodePage1252)) << "mode " << mode;
      EXPECT_TRUE(owned.Equals(t)) << "mode " << mode;
    }
    EXPECT_EQ(s.ReadDwordValue(), 0x5A5A);
  }
  // Characters outside code page 1252 survive the UTF-8 modes, in both holders.
  CSerialStream s;
  // Code page 0 is passed here because these two modes carry UTF-8.
  s.WriteTextInMode(u"\u4e2d\u6587", kTextModeTagged, 0);
  s.WriteTextInMode(u"\u0416", kTextModeUtf8, 0);
  s.Rewind();
  CRefString ref;
  ASSERT_TRUE(s.ReadRefText(ref, kTextModeTagged, 0));
  EXPECT_EQ(std::u16string(ref.GetText()), u"\u4e2d\u6587");
  ASSERT_TRUE(s.ReadRefText(ref, kTextModeUtf8, 0));
  EXPECT_EQ(std::u16string(ref.GetText()), u"\u0416");
}

// Texts around the lengths where the conversions change step (eight ASCII bytes, a
// text held on the stack or not): the tagged bytes are the text's UTF-8, and every
// holder reads back the text (a lone surrogate as U+FFFD).
TEST_F(SerialStreamTest, LongAndMixedTextsRoundTripInEveryHolder) {
  std::vector<std::u16string> texts;
  // One below, at and above 8 and 256, with some lengths further off, so that a conversion that
  // mishandles its last partial step shows up.
  for (size_t length : {7u, 8u, 9u, 17u, 255u, 256u, 257u, 600u}) {
    std::u16string ascii;
    for (size_t i = 0; i < length; ++i) ascii += char16_t(u'a' + i % 26);
    texts.push_back(ascii);
    std::u16string mixed = ascii;
    // One two-byte character in the middle breaks the ASCII run: for length 17 it stands at index
    // 8, just after a full group of eight.
    mixed[length / 2] = u'\u00e9';
    texts.push_back(mixed);
    mixed[length - 1] = 0xD800;  // a lone surrogate
    texts.push_back(mixed);
  }
  texts.push_back(u"\U0001F600\u20ac abc");
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(std::string(text.begin(), text.begin() + 9) + " of " + std::to_string(text.size()));
    const std::string utf8 = platform::Utf16ToUtf8(text);
    // The expected text comes from a trip through UTF-8 rather than from the original, because a
    // lone surrogate cannot come back as itself.
    const std::u16string back = platform::Utf8ToUtf16(utf8);
    CSerialStream s;
    s.WriteTaggedUtf8(text.c_str(), true);
    Bytes tagged = {0xFF, 0xCE, 0x88, 0xF1};
    // 13 is the frame around the text: head 4, total 4, zero 1, tail 4.
    const uint32_t total = uint32_t(utf8.size()) + 13;
    // Two bytes are enough for the total here. The longest text is 600 units and takes 603 bytes
    // in UTF-8 when mixed, so the total is at most 616 and the upper bytes are zero.
    tagged.insert(tagged.end(), {uint8_t(total), uint8_t(total >> 8), 0, 0});
    tagged.insert(tagged.end(), utf8.begin(), utf8.end());
    tagged.insert(tagged.end(), {0, 0xFE, 0xED, 0x98, 0xE1});
    EXPECT_EQ(Data(s), tagged);
    for (int32_t mode : {kTextModeTaggedOrZero, kTextModeTagged, kTextModeUtf8}) {
      s.Reset();
      // Three copies, one for each kind of holder read below.
      for (int i = 0; i < 3; ++i) s.WriteTextInMode(text.c_str(), mode, kCodePage1252);
      s.Rewind();
      COwnedString owned;
      ASSERT_TRUE(s.ReadText(owned, mode, kCodePage1252));
      EXPECT_EQ(std::u16string(owned.GetText()), back);
      // The holder starts with other content, so a read that appended or did nothing would be
      // noticed.
      std::u16string plain(u"old");
      ASSERT_TRUE(s.ReadText(plain, mode, kCodePage1252));
      EXPECT_EQ(plain, back);
      CRefString ref(u"old");
      // A copy made before the read. It must still say "old" afterwards, so reading into one
      // holder may not write through to another that was copied from it.
      const CRefString other(ref);
      ASSERT_TRUE(s.ReadRefText(ref, mode, kCodePage1252));
      // Built from the stored length and not up to the first zero, so a wrong length in the holder
      // fails the comparison.
      EXPECT_EQ(std::u16string(ref.GetText(), size_t(ref.GetLength())), back);
      EXPECT_EQ(std::u16string(other.GetText()), u"old");
      EXPECT_EQ(s.GetPosition(), s.GetLength());
    }
  }
  // Code page 1252, long enough not to be held on the stack.
  std::u16string accents;
  // Every third character is a euro sign, the others are accented letters. None is ASCII, so all
  // 300 go through the code page conversion.
  for (int i = 0; i < 300; ++i) accents += i % 3 ? u'\u00e9' : u'\u20ac';
  CSerialStream s;
  s.WriteTextInMode(accents.c_str(), kTextModeCodePage, kCodePage1252);
  s.Rewind();
  CRefString ref;
  ASSERT_TRUE(s.ReadRefText(ref, kTextModeCodePage, kCodePage1252));
  EXPECT_EQ(std::u16string(ref.GetText()), accents);
}

// One string read over and over takes every text whole, whether its block is larger
// (kept) or smaller (replaced) than the text, and an empty text empties it.
TEST_F(SerialStreamTest, TextsReadIntoOneStringInTurn) {
  // The lengths run 40, 2, 0, 100, 16, 1, so the string meets both shrinking and growing texts
  // with an empty one in between.
  const std::u16string texts[] = {std::u16string(40, u'x'), u"ab", u"", std::u16string(100, u'y'),
                                  u"café du commerce", u"z"};
  CSerialStream s;
  for (const std::u16string& text : texts) s.WriteTextInMode(text.c_str(), kTextModeTaggedOrZero, kCodePage1252);
  s.Rewind();
  COwnedString owned;
  for (const std::u16string& text : texts) {
    ASSERT_TRUE(s.ReadText(owned, kTextModeTaggedOrZero, kCodePage1252));
    EXPECT_EQ(std::u16string(owned.GetText()), text);
  }
  EXPECT_EQ(s.GetPosition(), s.GetLength());
}

// The one-byte empty text is read only inside the block being read: a zero byte just
// past its end is not the block's.
TEST_F(SerialStreamTest, TextsStopAtTheBlockEnd) {
  CSerialStream s;
  {
    // Bytes 0 to 3 hold the version, 4 to 7 the length, and byte 8 is the only content. The length
    // is 5 because it counts its own four bytes, and the block ends at 9.
    CStateBlockWriter block(s, 1);
    s.WriteByte(0);
    block.End();
  }
  // This zero lies at offset 9, directly behind the block. Without the block's bound it would pass
  // for a second empty text.
  s.WriteByte(0);
  const struct {
    int32_t mode;
    // The tagged-or-zero mode reports a text it cannot find by returning false; the other modes in
    // the table look for a terminator and raise when the block ends first.
    int32_t error;  // 0: false, the position kept
  } cases[] = {{kTextModeTaggedOrZero, 0}, {0, errors::kErrStreamOverrun}, {kTextModeCodePage, errors::kErrStreamOverrun},
               {kTextModeUtf8, errors::kErrStreamOverrun}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    s.Rewind();
    // While the reader lives, reads are bound to the block's end at 9.
    CStateBlockReader block(s, 1, 1);
    COwnedString text;
    // The first read takes the block's one zero, which leaves nothing inside the bound for the
    // second.
    ASSERT_TRUE(s.ReadText(text, c.mode, kCodePage1252));
    EXPECT_TRUE(text.IsEmpty());
    // A failed read must leave the holder as it was, whether it returns false or raises.
    CRefString ref(u"kept");
    if (c.error == 0) {
      EXPECT_FALSE(s.ReadRefText(ref, c.mode, kCodePage1252));
      EXPECT_EQ(s.GetPosition(), 9u);
    } else {
      EXPECT_EQ(ErrorOf([&] { static_cast<void>(s.ReadRefText(ref, c.mode, kCodePage1252)); }), c.error);
    }
    EXPECT_EQ(std::u16string(ref.GetText()), u"kept");
  }
  s.Rewind();
  CStateBlockReader block(s, 1, 1);
  // Narrow texts follow the same bound: the first read takes byte 8, and the second may not use
  // the zero at 9.
  CRefBuffer narrow;
  ASSERT_TRUE(s.ReadNarrowText(narrow));
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(s.ReadNarrowText(narrow)); }), errors::kErrStreamOverrun);
}

TEST_F(SerialStreamTest, CorruptTagFailsInTaggedModesAndReadsAsCodePageText) {
  // A tag whose head is damaged.
  const Bytes bytes = {0xFF, 0xCE, 0x88, 0xF2, 0x10, 0, 0, 0, 'a', 'b', 'c', 0, 0xFE, 0xED, 0x98, 0xE1};
  CSerialStream s;
  Load(s, bytes);
  COwnedString text;
  text.Set(u"kept");
  // A damaged tag is an answer of false and not an error. The position and the string stay as they
  // were, so the caller can try the same bytes in another mode.
  EXPECT_FALSE(s.ReadText(text, kTextModeTaggedOrZero, kCodePage1252));
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_TRUE(text.Equals(u"kept"));
  EXPECT_FALSE(s.SkipText(kTextModeTagged));
  EXPECT_EQ(s.GetPosition(), 0u);
  ASSERT_TRUE(s.ReadText(text, kTextModeCodePage, kCodePage1252));
  // Read as plain text, the bytes run up to the first zero: FF, CE, 88, F2 and 10 give five
  // characters, and 0x88 is U+02C6 in code page 1252. With the zero, six bytes are consumed.
  EXPECT_TRUE(text.Equals(u"\u00ff\u00ce\u02c6\u00f2\x10"));
  EXPECT_EQ(s.GetPosition(), 6u);

  // A block whose total runs past the data, and one with a zero inside the text.
  Bytes longer = {0xFF, 0xCE, 0x88, 0xF1, 0x40, 0, 0, 0, 'a', 0, 0xFE, 0xED, 0x98, 0xE1};
  Load(s, longer);
  EXPECT_FALSE(s.ReadText(text, kTextModeTagged, 0));
  // The total of 15 is right: 8 bytes in front, "a" with two zeros, and 4 behind. The refusal
  // comes from the first zero, which ends the text one byte before the frame does.
  Bytes inner = {0xFF, 0xCE, 0x88, 0xF1, 0x0F, 0, 0, 0, 'a', 0, 0, 0xFE, 0xED, 0x98, 0xE1};
  Load(s, inner);
  EXPECT_FALSE(s.ReadText(text, kTextModeTagged, 0));
  // Mode 3 refuses the one-byte empty form; mode 1 refuses the 13-byte one.
  Load(s, {0});
  EXPECT_FALSE(s.ReadText(text, kTextModeTagged, 0));
  Load(s, {0xFF, 0xCE, 0x88, 0xF1, 0x0D, 0, 0, 0, 0, 0xFE, 0xED, 0x98, 0xE1});
  EXPECT_FALSE(s.ReadText(text, kTextModeTaggedOrZero, 0));
  // The refusal just before left the position at 0, so the same bytes can be read again in the
  // mode that accepts them.
  EXPECT_TRUE(s.ReadText(text, kTextModeTagged, 0));
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(SerialStreamTest, UnterminatedTextRaisesOverrun) {
  CSerialStream s;
  Load(s, {'a', 'b'});
  COwnedString text;
  // Unlike a bad tag, a missing terminator raises. The position does not move, so the next call
  // meets the same two bytes again.
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(s.ReadText(text, kTextModeCodePage, kCodePage1252)); }),
            errors::kErrStreamOverrun);
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(s.SkipText(kTextModeUtf8)); }), errors::kErrStreamOverrun);
  CRefBuffer narrow;
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(s.ReadNarrowText(narrow)); }), errors::kErrStreamOverrun);
}

TEST_F(SerialStreamTest, NarrowAndCodePageTexts) {
  CSerialStream s;
  s.WriteText("hello");
  // A null text is written as an empty one: a single zero that the second read takes.
  s.WriteText(nullptr);
  s.WriteTextCp(u"caf\u00e9", kCodePage1252);
  s.Rewind();
  CRefBuffer narrow;
  ASSERT_TRUE(s.ReadNarrowText(narrow));
  EXPECT_STREQ(narrow.GetText(), "hello");
  ASSERT_TRUE(s.ReadNarrowText(narrow));
  EXPECT_TRUE(narrow.IsEmpty());
  // 7 by now: six bytes for "hello" with its zero, and one for the empty text.
  const uint32_t at = s.GetPosition();
  EXPECT_EQ(s.ReadCpText(nullptr, -1, kCodePage1252), 4);  // measures only
  EXPECT_EQ(s.GetPosition(), at);
  char16_t small[3];
  // The return value is the full length without the terminator, even when the room is too small.
  // Three slots hold "ca" and a terminator, so a result of 4 tells the caller that the text was
  // cut.
  EXPECT_EQ(s.ReadCpText(small, 3, kCodePage1252), 4);
  EXPECT_EQ(std::u16string(small), u"ca");
  // The whole text was consumed although only two characters were kept; a cut copy cannot be
  // continued with a second call.
  EXPECT_EQ(s.GetPosition(), s.GetLength());
}

// ---------------------------------------------------------------------------
// Fields, arrays, reads past the end
// ---------------------------------------------------------------------------

TEST_F(SerialStreamTest, FieldsAreLittleEndianAndUnaligned) {
  CSerialStream s;
  // One byte in front puts the wider fields at offsets 1, 5 and 13, where none of them is aligned.
  s.WriteByte(0x11);
  s.WriteDword(0x04030201);
  s.WriteQword(0x0C0B0A0908070605ll);
  s.WriteWord(0x0E0D);
  EXPECT_EQ(Data(s), (Bytes{0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  s.Rewind();
  EXPECT_EQ(s.ReadByteValue(), 0x11);
  EXPECT_EQ(s.ReadDwordValue(), 0x04030201);
  EXPECT_EQ(s.ReadQwordValue(), 0x0C0B0A0908070605ll);
  EXPECT_EQ(s.ReadWordValue(), 0x0E0D);
}

TEST_F(SerialStreamTest, ShortReadsRaiseOverrunAndCopyNothing) {
  CSerialStream s;
  Load(s, {1, 2, 3});
  int32_t value = 77;
  std::u16string message;
  // Three bytes cannot fill a dword. The read takes none of them, and the variable keeps its 77.
  EXPECT_EQ(ErrorOf([&] { s.ReadDword(value); }, &message), errors::kErrStreamOverrun);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(s.GetPosition(), 0u);
  uint8_t out[8] = {};
  // This call accepts less than it was asked for: it copies the three bytes that exist, returns 3
  // and moves the position.
  EXPECT_EQ(s.ReadUpTo(out, 8), 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(s.GetPosition(), 3u);
  int64_t q = 5;
  EXPECT_EQ(ErrorOf([&] { s.ReadQword(q); }), errors::kErrStreamOverrun);
  EXPECT_EQ(q, 5);
}

TEST_F(SerialStreamTest, BoundedIntNamesTheModule) {
  CSerialStream s;
  // Three values around the range 5 to 9: one below, one above, one inside.
  s.WriteDword(4);
  s.WriteDword(10);
  s.WriteDword(7);
  s.Rewind();
  std::u16string message;
  EXPECT_EQ(ErrorOf([&] { s.ReadBoundedInt(5, 9); }, &message), errors::kErrVersionTooOld);
  EXPECT_TRUE(Contains(message, u"QZPage"));
  // The refused 4 has been consumed, which is why this call already sees the 10.
  EXPECT_EQ(ErrorOf([&] { s.ReadBoundedInt(5, 9); }, &message), errors::kErrVersionTooNew);
  EXPECT_TRUE(Contains(message, u"QZPage"));
  EXPECT_EQ(s.ReadBoundedInt(5, 9), 7);
}

TEST_F(SerialStreamTest, IntArraysSkipExtraValuesAndFillDefaults) {
  const int32_t five[5] = {1, 2, 3, 4, 5};
  CSerialStream s;
  s.WriteIntArray(five, 5);
  s.WriteDword(99);
  s.WriteIntArray(five, 5);
  s.Rewind();
  int32_t three[3] = {};
  // The result is the stored count, not the number of slots filled. Values four and five are
  // skipped, so the 99 behind the array still reads right.
  EXPECT_EQ(s.ReadIntArray(three, 3), 5);
  EXPECT_EQ(three[2], 3);
  EXPECT_EQ(s.ReadDwordValue(), 99);
  int32_t seven[7] = {};
  const int32_t fill = -1;
  // Two slots more than stored values: the array gives the first five and the fill value goes into
  // slots 5 and 6.
  EXPECT_EQ(s.ReadIntArray(seven, 7, &fill), 5);
  EXPECT_EQ(seven[4], 5);
  EXPECT_EQ(seven[5], -1);
  EXPECT_EQ(seven[6], -1);

  // A count that the remaining bytes cannot hold is refused before any slot is set.
  Load(s, {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0});
  // A visible value in the first slot shows that the count is checked before the copy begins.
  seven[0] = 42;
  EXPECT_EQ(ErrorOf([&] { s.ReadIntArray(seven, 7, &fill); }), errors::kErrStreamOverrun);
  EXPECT_EQ(seven[0], 42);
  // All bits set is -1 as a signed count. It must be refused as well and not be taken for an empty
  // array.
  Load(s, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(ErrorOf([&] { s.ReadIntArray(seven, 7); }), errors::kErrStreamOverrun);
}

// ---------------------------------------------------------------------------
// Buffer growth and zero-fill
// ---------------------------------------------------------------------------

TEST_F(SerialStreamTest, GrowthFollowsTheRule) {
  // The first argument gives both the starting capacity and the starting length; the second is the
  // smallest growth step.
  CSerialStream big(4u << 20, 65536);
  EXPECT_EQ(big.GetCapacity(), 4u << 20);
  big.Seek(0, kSeekFromStart);
  big.SeekExtend(int64_t(4u << 20) + 1, kSeekFromStart);
  // One byte more than 4 MiB adds 1 MiB, not the half of the capacity that the 200000-byte stream
  // below gets.
  EXPECT_EQ(big.GetCapacity(), (4u << 20) + (1u << 20));
  EXPECT_EQ(big.GetLength(), (4u << 20) + 1);

  CSerialStream small(100, 65536);
  // The position goes to the end so that the next byte needs new room.
  small.Seek(100, kSeekFromStart);
  small.WriteByte(1);
  // Half of 100 would be 50, so the larger step of 65536 decides.
  EXPECT_EQ(small.GetCapacity(), 100u + 65536u);

  CSerialStream half(200000, 1024);
  half.Resize(200001);
  // Here half the capacity, 100000, is more than the step of 1024 and decides: 200000 + 100000.
  EXPECT_EQ(half.GetCapacity(), 300000u);
}

TEST_F(SerialStreamTest, ReserveGrowsTheRoomOnly) {
  CSerialStream s(0, 16);
  s.WriteDword(7);
  EXPECT_EQ(s.GetCapacity(), 16u);
  // The capacity becomes exactly what was asked for. Length, data and position stay as they are.
  s.Reserve(1000);
  EXPECT_EQ(s.GetCapacity(), 1000u);
  EXPECT_EQ(Data(s), (Bytes{7, 0, 0, 0}));
  EXPECT_EQ(s.GetPosition(), 4u);
  // A request below the present capacity does nothing; Reserve does not shrink.
  s.Reserve(10);
  EXPECT_EQ(s.GetCapacity(), 1000u);
  s.SeekExtend(8, kSeekFromStart);
  EXPECT_EQ(Data(s), (Bytes{7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SerialStreamTest, NewRoomIsAlwaysZero) {
  CSerialStream s(16, 1024);
  EXPECT_EQ(Data(s), Bytes(16, 0));
  s.Rewind();
  // Fills all 16 bytes with 0xFF, so that old content in the buffer would show if it were handed
  // out again as new room.
  for (int i = 0; i < 4; ++i) s.WriteDword(-1);
  s.Reset();
  // Reset dropped the length but the 0xFF bytes were written into this same stream, so growing the
  // length has to clear them.
  s.SetLength(8);
  EXPECT_EQ(Data(s), Bytes(8, 0));
  s.Seek(0, kSeekFromStart);
  s.WriteDword(-1);
  s.SetLength(2);
  // Bytes 2 and 3 held 0xFF before the cut to 2. Extending to 6 must give zeros there, not the old
  // values.
  s.SeekExtend(6, kSeekFromStart);
  EXPECT_EQ(Data(s), (Bytes{0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(SerialStreamTest, SeekClampsAndShrinkRewinds) {
  CSerialStream s;
  Load(s, Bytes(10, 7));
  s.Seek(20, kSeekFromStart);
  // A plain seek stops at the length, in contrast to SeekExtend, which makes the stream longer.
  EXPECT_EQ(s.GetPosition(), 10u);
  s.Seek(-30, kSeekFromPosition);
  EXPECT_EQ(s.GetPosition(), 0u);
  s.Seek(4, kSeekFromStart);
  // An origin of 2 is not accepted: the position stays at 4.
  s.Seek(3, 2);
  EXPECT_EQ(s.GetPosition(), 4u);
  s.SetLength(4);
  // Making the stream shorter sends the position to the start, even though 4 would still have been
  // a valid place at the new end.
  EXPECT_EQ(s.GetPosition(), 0u);
}

// ---------------------------------------------------------------------------
// Blocks, tags, headers
// ---------------------------------------------------------------------------

TEST_F(SerialStreamTest, EmptyBlockAndPairBlockBytes) {
  CSerialStream s;
  // BeginBlock leaves room for the length and EndBlock fills it in. The length counts its own four
  // bytes, so an empty block says 4.
  s.EndBlock(s.BeginBlock());
  EXPECT_EQ(Data(s), (Bytes{4, 0, 0, 0}));
  s.Reset();
  const int32_t pair[2] = {3, -2};
  s.WriteIntPairBlock(pair);
  // Version 15101, then the length 16 for itself, the count and two values, then the count 2 and
  // the values 3 and -2. The version is outside the length.
  EXPECT_EQ(Data(s), (Bytes{0xFD, 0x3A, 0, 0, 0x10, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  s.Rewind();
  int32_t back[2] = {};
  s.ReadIntPairBlock(back);
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[1], -2);
  EXPECT_EQ(s.GetPosition(), s.GetLength());
}

// Pair blocks as other writers leave them: other counts and lengths, versions at and
// past the accepted bounds, a cut block.
TEST_F(SerialStreamTest, PairBlockForms) {
  auto le = [](std::initializer_list<int32_t> words) {
    Bytes bytes;
    for (int32_t w : words)
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(uint32_t(w) >> (8 * k)));
    // With a byte behind the block, a read that goes too far does not stop merely because the data
    // ends, and the expected position is the block's end rather than the stream's.
    bytes.push_back(0xAA);  // the next field
    return bytes;
  };
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
    // 9 is what the caller's array held before the call, so 9 in a failing row means nothing was
    // stored. A -1 in a good row stands for a value the block does not have.
    int32_t first;
    int32_t second;
    // Version plus length in the good rows that have a length: 4 + 12 = 16 for one value and 4 +
    // 20 = 24 for three. A refused version stops at 4, a refused length at 8, and too many values
    // leave the position at the block's end, 20.
    uint32_t position;
  } cases[] = {
      {"as written", le({15101, 16, 2, 3, 4}), 0, 3, 4, 20},
      {"newest accepted version", le({15199, 16, 2, 3, 4}), 0, 3, 4, 20},
      {"one value", le({15101, 12, 1, 3}), 0, 3, -1, 16},
      {"three values", le({15101, 20, 3, 3, 4, 5}), 0, 3, 4, 24},
      {"a field a newer writer added", le({15101, 20, 2, 3, 4, 5}), 0, 3, 4, 24},
      {"no length (an older writer)", le({15101, 0, 2, 3, 4}), 0, 3, 4, 20},
      {"three values in the length of two", le({15101, 16, 3, 3, 4, 5}), errors::kErrStreamOverrun, 9, 9, 20},
      {"older version", le({15100, 16, 2, 3, 4}), errors::kErrVersionTooOld, 9, 9, 4},
      {"newer version", le({15200, 16, 2, 3, 4}), errors::kErrVersionTooNew, 9, 9, 4},
      {"length shorter than its field", le({15101, 3, 2, 3, 4}), errors::kErrStreamOverrun, 9, 9, 8},
  };
  CSerialStream s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(s, c.bytes);
    int32_t values[2] = {9, 9};
    EXPECT_EQ(ErrorOf([&] { s.ReadIntPairBlock(values); }), c.error);
    EXPECT_EQ(values[0], c.first);
    EXPECT_EQ(values[1], c.second);
    EXPECT_EQ(s.GetPosition(), c.position);
  }
  // Cut within its values.
  Bytes cut = le({15101, 16, 2, 3, 4});
  // 17 bytes leave the first value whole and one byte of the second. The first is still not
  // stored, so the pair is taken completely or not at all.
  cut.resize(17);
  Load(s, cut);
  int32_t values[2] = {9, 9};
  EXPECT_EQ(ErrorOf([&] { s.ReadIntPairBlock(values); }), errors::kErrStreamOverrun);
  EXPECT_EQ(values[0], 9);
}

TEST_F(SerialStreamTest, BlockEndSkipsAnUnreadRestAndRefusesAnOverrun) {
  CSerialStream s;
  {
    // Version at 0, length 12 at 4, the two values at 8 and 12, so the block ends at 16.
    CStateBlockWriter block(s, 3);
    s.WriteDword(1);
    s.WriteDword(2);  // a field the reader does not know
    block.End();
  }
  s.WriteDword(0xABCD);
  s.Rewind();
  {
    CStateBlockReader block(s, 1, 3);
    EXPECT_EQ(block.Version(), 3);
    EXPECT_EQ(s.ReadDwordValue(), 1);
    // End moves from 12 to 16 over the value that was not read. This is how an older reader gets
    // past fields added later.
    block.End();
  }
  EXPECT_EQ(s.ReadDwordValue(), 0xABCD);

  // A reader that wants more than the block holds: 310011 with the counts, the
  // position left at the block's end, the next field still readable.
  s.Rewind();
  std::u16string message;
  EXPECT_EQ(ErrorOf(
                [&] {
                  CStateBlockReader block(s, 1, 3);
                  s.ReadDwordValue();
                  s.ReadDwordValue();
                  // The third read would need bytes 16 to 19, which belong to the next field, so
                  // it raises before End is reached.
                  s.ReadDwordValue();
                  block.End();
                },
                &message),
            errors::kErrStreamOverrun);
  EXPECT_EQ(s.GetPosition(), 16u);
  EXPECT_TRUE(Contains(message, u"16")) << std::string(message.begin(), message.end());
  EXPECT_EQ(s.ReadDwordValue(), 0xABCD);

  // The bare check: consumed more than the length.
  s.Seek(4, kSeekFromStart);
  int32_t length = 0;
  s.ReadBlockLength(length);
  // From 8 this goes to 18, two bytes past the block's end at 4 + 12 = 16 but still inside the
  // data, so the seek itself is not cut short.
  s.Seek(10, kSeekFromPosition);
  // Takes the place where the length field starts and the length read from it. When the position
  // is too far, it raises and also sets the position back to the end, 16.
  EXPECT_EQ(ErrorOf([&] { CheckBlockEnd(s, 4, length); }), errors::kErrStreamOverrun);
  EXPECT_EQ(s.GetPosition(), 16u);

  // Versions outside the accepted range.
  s.Rewind();
  // The block is version 3, so a range starting at 4 finds it too old and, below, a range ending
  // at 2 finds it too new.
  EXPECT_EQ(ErrorOf([&] { CStateBlockReader block(s, 4, 9); }), errors::kErrVersionTooOld);
  s.Rewind();
  EXPECT_EQ(ErrorOf([&] { CStateBlockReader block(s, 1, 2); }), errors::kErrVersionTooNew);
}

TEST_F(SerialStreamTest, MalformedBlockLengths) {
  CSerialStream s;
  // Length 2: shorter than its own field.
  Load(s, {1, 0, 0, 0, 2, 0, 0, 0, 9, 9});
  EXPECT_EQ(ErrorOf([&] { CStateBlockReader block(s, 1, 1); }), errors::kErrStreamOverrun);
  // Length beyond the data: reads stop at the end of the data.
  Load(s, {1, 0, 0, 0, 0x40, 0, 0, 0, 9, 9});
  EXPECT_EQ(ErrorOf([&] {
              CStateBlockReader block(s, 1, 1);
              s.ReadDwordValue();
            }),
            errors::kErrStreamOverrun);
  // Length 0 (an older writer): no bound, no check.
  Load(s, {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0});
  {
    CStateBlockReader block(s, 1, 1);
    EXPECT_EQ(s.ReadDwordValue(), 5);
    block.End();
  }
  // Fewer than four bytes for the length: it counts as 0 and the position stays.
  Load(s, {1, 0});
  int32_t length = 9;
  // A block without room for a length is treated like one with length 0, so the old value 9 is
  // replaced and nothing is raised.
  EXPECT_EQ(s.ReadBlockLength(length), 0u);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(s.GetPosition(), 0u);
}

TEST_F(SerialStreamTest, NestedBlocksBoundTheInnerReads) {
  CSerialStream s;
  {
    // The outer length is 20: itself 4, the inner block 12, and the last dword 4. The inner block
    // ends at 20 and the outer one at 24.
    CStateBlockWriter outer(s, 1);
    {
      CStateBlockWriter inner(s, 2);
      s.WriteDword(10);
      inner.End();
    }
    s.WriteDword(20);
    outer.End();
  }
  s.Rewind();
  CStateBlockReader outer(s, 1, 1);
  EXPECT_EQ(ErrorOf([&] {
              // The error destroys the inner reader on its way out. That leaves the position at
              // the inner block's end and lifts the inner bound, so the outer field can be read
              // next.
              CStateBlockReader inner(s, 2, 2);
              s.ReadDwordValue();
              s.ReadDwordValue();  // would read the outer block's field
            }),
            errors::kErrStreamOverrun);
  EXPECT_EQ(s.ReadDwordValue(), 20);
  outer.End();
  EXPECT_EQ(s.GetPosition(), s.GetLength());
}

TEST_F(SerialStreamTest, OptionalTagAndVersionHeader) {
  CSerialStream s;
  s.WriteDword(0x1234);
  s.Rewind();
  // 1 means another tag was found, and the position goes back so that the caller can read those
  // bytes as something else.
  EXPECT_EQ(s.ReadOptionalTag(0x9999), 1);
  EXPECT_EQ(s.GetPosition(), 0u);
  // 2 means the tag matched and was consumed. The next call finds no bytes left and answers 0.
  EXPECT_EQ(s.ReadOptionalTag(0x1234), 2);
  EXPECT_EQ(s.ReadOptionalTag(0x1234), 0);

  // The header holds its size, the writer's version and the lowest reader version it allows.
  // Answers here: 0 accepted, with extra header bytes skipped; 1 cut short; 2 a size below 12 or
  // one that leaves nothing behind the header; -1 when version 6 is required of reader 5; -2 when
  // writer 2 is below the minimum of 3.
  struct {
    Bytes bytes;
    uint32_t reader;
    uint32_t minimum;
    int32_t answer;
    uint32_t position;
  } cases[] = {
      {{12, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0xAA}, 5, 3, 0, 12},
      {{16, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 4, 0xAA}, 5, 3, 0, 16},
      {{16, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 4}, 5, 3, 2, 16},
      {{8, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0xAA}, 5, 3, 2, 12},
      {{12, 0, 0, 0, 5, 0}, 5, 3, 1, 4},
      {{12, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0xAA}, 5, 3, -1, 12},
      {{12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xAA}, 5, 3, -2, 12},
  };
  for (const auto& c : cases) {
    Load(s, c.bytes);
    uint32_t version = 0;
    EXPECT_EQ(s.ReadVersionHeader(c.reader, c.minimum, &version), c.answer);
    EXPECT_EQ(s.GetPosition(), c.position);
    // The cut header stops at 4, before a version could be read. In the other rows the version is
    // reported even when the header is refused.
    if (c.position > 4) {
      EXPECT_EQ(version, c.bytes[4]);
    }
  }
  s.Reset();
  s.WriteVersionHeader(7, 2);
  EXPECT_EQ(Data(s), (Bytes{12, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(SerialStreamTest, SubStreams) {
  CSerialStream source;
  source.WriteDword(0x01020304);
  source.WriteByte(5);
  CSerialStream outer;
  CSerialStream::WriteSubStream(source, outer);
  // A dword with the byte count, 5, then the source's data. The source's position does not matter:
  // it stood at its end when it was written.
  EXPECT_EQ(Data(outer), (Bytes{5, 0, 0, 0, 4, 3, 2, 1, 5}));
  outer.Rewind();
  CSerialStream target;
  target.WriteDword(-1);
  // Replaces what the target held and leaves it rewound, ready to be read.
  CSerialStream::ReadSubStream(outer, target);
  EXPECT_EQ(Data(target), Data(source));
  EXPECT_EQ(target.GetPosition(), 0u);

  // A count beyond the bytes that remain leaves the target untouched.
  Load(outer, {9, 0, 0, 0, 1, 2});
  EXPECT_EQ(ErrorOf([&] { CSerialStream::ReadSubStream(outer, target); }), errors::kErrStreamOverrun);
  EXPECT_EQ(Data(target), Data(source));
}

// ---------------------------------------------------------------------------
// Coded region
// ---------------------------------------------------------------------------

TEST_F(SerialStreamTest, NineteenByteRegionIsStored) {
  CSerialStream s(0, 1, 0, 1024, nullptr);
  s.WriteDword(0x11223344);  // plain header in front of the region
  // Everything in front of offset 4 stays readable while the rest is coded.
  s.SetCodedRegionStart(4);
  Bytes region(19);
  for (size_t i = 0; i < region.size(); ++i) region[i] = uint8_t(i * 7 + 1);
  s.Write(region.data(), 19);
  // The plain header 4, the block header 5 and the 19 bytes themselves. Compression is switched
  // on, yet this region is kept as it is.
  EXPECT_EQ(s.EncodeAndRewind(), 4u + 5u + 19u);
  // After the plain dword come the block type 0 and the region's length, 19, as a little-endian
  // dword.
  Bytes expected = {0x44, 0x33, 0x22, 0x11, 0x00, 0x13, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), region.begin(), region.end());
  EXPECT_EQ(Data(s), expected);
  EXPECT_TRUE(s.IsCoded());
  // A read in front of the region leaves the stream coded; one byte into it decodes.
  EXPECT_EQ(s.ReadDwordValue(), 0x11223344);
  EXPECT_TRUE(s.IsCoded());
  EXPECT_EQ(s.ReadByteValue(), region[0]);
  EXPECT_FALSE(s.IsCoded());
  // Decoding removed the five header bytes: 28 - 5 = 23.
  EXPECT_EQ(s.GetLength(), 23u);
}

TEST_F(SerialStreamTest, CodedRegionRoundTripsWithAndWithoutScrambling) {
  // The last setup scrambles with no key of its own and would be refused at construction without
  // this default.
  const CScopedDefaultKey defaultKey(ModuleServices().foundation.defaultScramblerKey,
                                    CCodecSettings::MakeDefaultScramblerKey(kKey39));
  struct Setup {
    int32_t scramble;
    int32_t compression;
    const char16_t* key;
  } setups[] = {{0, 1, nullptr}, {0, 2, nullptr}, {1, 0, u"key"}, {1, 1, u"another key"}, {1, 2, nullptr}};
  for (const Setup& setup : setups) {
    CSerialStream s(setup.scramble, setup.compression, 0, 1024, setup.key);
    s.WriteDword(2);
    s.SetCodedRegionStart(4);
    for (int i = 0; i < 500; ++i) s.WriteTextInMode(u"repeated state text", kTextModeTagged, 0);
    s.WriteTextInMode(u"caf\u00e9", kTextModeCodePage, kCodePage1252);
    const Bytes plain = Data(s);
    s.EncodeAndRewind();
    const Bytes coded = Data(s);
    EXPECT_NE(coded, plain);
    EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 4), Bytes(plain.begin(), plain.begin() + 4));
    // Scrambling alone does not make the data smaller, so the size is checked only where
    // compression is on.
    if (setup.compression != 0) {
      EXPECT_LT(coded.size(), plain.size() / 4);
    }

    // The coded image loaded into a fresh stream with the same settings reads back.
    CSerialStream other(setup.scramble, setup.compression, 0, 1024, setup.key);
    // The region start is not part of the coded bytes. A loading stream has to be given the same
    // start, or it would take the plain dword for coded data.
    other.SetCodedRegionStart(4);
    other.WriteCodedBytes(coded.data(), uint32_t(coded.size()));
    other.Rewind();
    EXPECT_EQ(other.ReadDwordValue(), 2);
    COwnedString text;
    ASSERT_TRUE(other.ReadText(text, kTextModeTagged, 0));
    EXPECT_TRUE(text.Equals(u"repeated state text"));
    // Reading the first text decoded the whole region, so the data now equals the plain bytes
    // including the ones not read yet.
    EXPECT_EQ(Data(other), plain);
    EXPECT_EQ(s.DecodeAndRewind(), plain.size());
    EXPECT_EQ(Data(s), plain);
  }
}

TEST_F(SerialStreamTest, CodingAsideGivesEncodesBytesAndKeepsTheDataPlain) {
  const CScopedDefaultKey defaultKey(ModuleServices().foundation.defaultScramblerKey,
                                    CCodecSettings::MakeDefaultScramblerKey(kKey39));
  struct Setup {
    int32_t scramble;
    int32_t compression;
    int repeats;
    bool aside;  // coded aside, or left to Encode
  } setups[] = {{0, 1, 500, true}, {0, 2, 500, true}, {0, 1, 1, true}, {0, 1, 0, true},
                {0, 0, 500, false}, {1, 1, 500, false}};
  for (const Setup& setup : setups) {
    auto write = [&setup](CSerialStream& s) {
      s.WriteDword(2);
      s.SetCodedRegionStart(4);
      for (int i = 0; i < setup.repeats; ++i) s.WriteTextInMode(u"repeated state text", kTextModeTagged, 0);
    };
    CSerialStream encoded(setup.scramble, setup.compression, 0, 1024, u"key");
    write(encoded);
    const Bytes plain = Data(encoded);
    encoded.EncodeAndRewind();
    const Bytes coded = Data(encoded);

    CSerialStream s(setup.scramble, setup.compression, 0, 1024, u"key");
    write(s);
    // A negative size means that nothing was coded aside. In the table this happens without
    // compression and with scrambling; an empty region is still coded aside.
    const int64_t size = s.EncodeAside();
    ASSERT_EQ(size >= 0, setup.aside) << setup.repeats;
    EXPECT_EQ(Data(s), plain);
    EXPECT_FALSE(s.IsCoded());
    if (setup.aside) {
      // The bytes kept aside cover the region alone, so they are compared with Encode's output
      // from offset 4 on.
      EXPECT_EQ(Bytes(s.GetCodedBytes(), s.GetCodedBytes() + size), Bytes(coded.begin() + 4, coded.end()));
    }

    // The data handed over is exactly the data; the stream is left empty and usable.
    const CStreamBytes taken = s.TakeData();
    EXPECT_EQ(Bytes(taken.data(), taken.data() + taken.size()), plain);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), 0u);
    s.WriteDword(7);
    s.Rewind();
    EXPECT_EQ(s.ReadDwordValue(), 7);
  }
  CSerialStream empty;
  EXPECT_TRUE(empty.TakeData().empty());
}

TEST_F(SerialStreamTest, ADecodedRegionCanBeWrittenAndCodedAgain) {
  // Long and very repetitive: the decoder's room grows several times, with the
  // bytes in front of the region kept ahead of it.
  CSerialStream s(0, 1, 0, 1024, nullptr);
  s.WriteDword(0x01020304);
  s.WriteDword(0x05060708);
  s.SetCodedRegionStart(8);
  for (int i = 0; i < 5000; ++i) s.WriteTextInMode(u"ligne r\u00e9p\u00e9t\u00e9e", kTextModeTagged, 0);
  Bytes plain = Data(s);
  s.EncodeAndRewind();
  const Bytes coded = Data(s);
  // Each text takes 29 bytes, 16 of UTF-8 and 13 of frame, so the plain data is 145008 bytes and
  // the coded form must stay below a twentieth of that.
  ASSERT_LT(coded.size() * 20, plain.size());

  CSerialStream loaded(0, 1, 0, 1024, nullptr);
  loaded.SetCodedRegionStart(8);
  loaded.WriteCodedBytes(coded.data(), uint32_t(coded.size()));
  EXPECT_EQ(loaded.DecodeAndRewind(), plain.size());
  EXPECT_EQ(Data(loaded), plain);
  EXPECT_GE(loaded.GetCapacity(), plain.size());

  // Written further and coded again, it reads back whole in another stream.
  loaded.Seek(int64_t(loaded.GetLength()), kSeekFromStart);
  loaded.WriteDword(-1);
  loaded.SeekExtend(6, kSeekFromPosition);
  plain = Data(loaded);
  // The decoder used the buffer as its working room, so bytes behind the decoded data must be
  // cleared before they become part of the stream.
  EXPECT_EQ(Bytes(plain.end() - 6, plain.end()), Bytes(6, 0)) << "new room is zero";
  loaded.EncodeAndRewind();
  CSerialStream again(0, 1, 0, 1024, nullptr);
  again.SetCodedRegionStart(8);
  again.WriteCodedBytes(loaded.GetData(), loaded.GetLength());
  EXPECT_EQ(again.DecodeAndRewind(), plain.size());
  EXPECT_EQ(Data(again), plain);
}

TEST_F(SerialStreamTest, WriteInFrontOfTheRegionKeepsItCoded) {
  // Scrambling without compression, so the region keeps its four bytes and gains no header.
  CSerialStream s(1, 0, 0, 1024, u"k");
  s.WriteDword(1);
  s.SetCodedRegionStart(4);
  s.WriteDword(0x55667788);
  s.Encode();
  const Bytes coded = Data(s);
  s.Rewind();
  // Overwrites bytes 0 to 3 only. The position ends at 4, exactly at the region, which must
  // neither be decoded nor changed by this.
  s.WriteDword(9);
  EXPECT_TRUE(s.IsCoded());
  EXPECT_EQ(Bytes(s.GetData() + 4, s.GetData() + 8), Bytes(coded.begin() + 4, coded.end()));
  // The first read that enters the region decodes it.
  EXPECT_EQ(s.ReadDwordValue(), 0x55667788);
  EXPECT_FALSE(s.IsCoded());
}

TEST_F(SerialStreamTest, WrongKeyOrDamagedRegionIsUnreadable) {
  CSerialStream s(1, 1, 0, 1024, u"right");
  for (int i = 0; i < 50; ++i) s.WriteDword(i);
  s.EncodeAndRewind();
  const Bytes coded = Data(s);

  CSerialStream wrong(1, 1, 0, 1024, u"wrong");
  wrong.WriteCodedBytes(coded.data(), uint32_t(coded.size()));
  wrong.Rewind();
  // Whatever the wrong key makes of the header, the stream either refuses the
  // region (310011, still coded) or decodes bytes that differ.
  const int32_t error = ErrorOf([&] { wrong.ReadDwordValue(); });
  if (error != 0) {
    EXPECT_EQ(error, errors::kErrStreamOverrun);
    EXPECT_TRUE(wrong.IsCoded());
    EXPECT_EQ(Data(wrong), coded);
  } else {
    EXPECT_FALSE(wrong.IsCoded());
    Bytes written;
    for (int i = 0; i < 50; ++i) written.insert(written.end(), {uint8_t(i), 0, 0, 0});
    EXPECT_NE(Data(wrong), written) << "a wrong key must not give the plain bytes back";
  }
  // Neither does any other key of a small set.
  for (const char16_t* key : {u"Right", u"right ", u"righ", u"", u"r"}) {
    CSerialStream other(1, 1, 0, 1024, key);
    other.WriteCodedBytes(coded.data(), uint32_t(coded.size()));
    other.Rewind();
    // A refused region gives no bytes to compare, so only a decode that went through is checked.
    if (ErrorOf([&] { other.ReadDwordValue(); }) == 0) {
      Bytes written;
      for (int i = 0; i < 50; ++i) written.insert(written.end(), {uint8_t(i), 0, 0, 0});
      EXPECT_NE(Data(other), written);
    }
  }

  // A plain size above the configured limit is refused before anything is sized.
  const CScopedService<uint32_t> limit(ModuleServices().foundation.maxPlainSize, 100);
  CSerialStream limited(0, 1, 0, 1024, nullptr);
  // Type 4, two bytes of codes, and a plain size of 0x7FFFFFFF, far above the limit of 100.
  const Bytes bigHeader = {4, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0x10, 0x20};
  limited.Reset();
  limited.WriteCodedBytes(bigHeader.data(), uint32_t(bigHeader.size()));
  // Decode itself answers false and leaves the coded bytes in place; DecodeAndRewind turns the
  // same refusal into an error.
  EXPECT_FALSE(limited.Decode());
  EXPECT_TRUE(limited.IsCoded());
  EXPECT_EQ(Data(limited), bigHeader);
  EXPECT_EQ(ErrorOf([&] { limited.DecodeAndRewind(); }), errors::kErrStreamOverrun);
  EXPECT_LT(limited.GetCapacity(), 1u << 20);
}

// A type-4 block whose codes define entry after entry (each the previous string
// plus one byte), so that a few KB of codes produce about `count`²/2 bytes, and
// whose header announces `announced` bytes: more than that, so it never decodes.
Bytes GreedyForgedBlock(uint32_t count, uint32_t announced) {
  Bytes codes;
  // Codes start nine bits wide and the first entry the codes define is 258. Width grows by one
  // each time the next entry reaches the threshold.
  uint32_t bits = 0, used = 0, width = 9, threshold = 512, next = 258;
  auto put = [&](uint32_t code) {
    // Codes are packed from the lowest bit up. Full bytes are moved out at once, so fewer than
    // eight bits wait between calls.
    bits |= code << used;
    used += width;
    while (used >= 8) codes.push_back(uint8_t(bits)), bits >>= 8, used -= 8;
  };
  // A byte's code is its value plus one, so "a" is written as 98.
  put('a' + 1);
  for (uint32_t i = 0; i < count; ++i) {
    // Each code names the entry that is only just being defined: "a", then "aa", then "aaa". With
    // a count of 2000 this gives 1 + 2 + ... + 2001 = 2003001 bytes.
    put(next);
    // Code 511 still takes nine bits; after it the next entry is 512, so code 512 is written with
    // ten.
    if (++next >= threshold && width < 16) threshold *= 2, ++width;
  }
  put(257);
  // The last bits rarely fill a byte, and without this the closing code 257 could be lost.
  if (used > 0) codes.push_back(uint8_t(bits));
  const uint32_t m = uint32_t(codes.size());
  const uint32_t n = announced;
  // Eleven bytes in front of the codes: the type, the length of the codes, the announced plain
  // size, both little-endian, and two zero bytes.
  Bytes block{4, uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24),
              uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), 0, 0};
  block.insert(block.end(), codes.begin(), codes.end());
  return block;
}

// Allocation requests seen through the module's allocation helpers.
struct AllocationLog {
  // Static because the probe is a plain function and has no object to count in. Only one log
  // should therefore be alive at a time.
  static inline size_t count = 0;
  static inline size_t largest = 0;
  static bool Record(size_t bytes) {
    ++count;
    largest = std::max(largest, bytes);
    return false;
  }
  // The members are set up before this body runs, so the probe is already installed and the
  // counters start from zero after it.
  AllocationLog() { count = largest = 0; }
  CScopedService<AllocationProbe> scope{ModuleServices().foundation.allocationProbe, &Record};
};

TEST_F(SerialStreamTest, ForgedPlainSizeCostsOnlyWhatTheCodesProduce) {
  // 13 bytes announcing 64 MiB: nothing near that size is asked for.
  const Bytes forged{4, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0x62, 0x00};
  CSerialStream s(0, 1, 0, 1024, nullptr);
  s.WriteCodedBytes(forged.data(), uint32_t(forged.size()));
  {
    AllocationLog log;
    EXPECT_FALSE(s.Decode());
    EXPECT_LE(log.largest, size_t(64 * 1024));
  }
  EXPECT_TRUE(s.IsCoded());
  EXPECT_EQ(Data(s), forged);

  // Codes that could never produce what the header announces: refused before any
  // work.
  const Bytes hopeless = GreedyForgedBlock(2000, 64u << 20);
  CSerialStream h(0, 1, 0, 1024, nullptr);
  h.WriteCodedBytes(hopeless.data(), uint32_t(hopeless.size()));
  {
    AllocationLog log;
    EXPECT_FALSE(h.Decode());
    // Not one request, so the refusal must be decided from the header and the number of codes.
    EXPECT_EQ(log.count, 0u);
  }

  // A block whose codes produce 2 MB before they end, short of the 2.5 MB it
  // announces: the room follows the bytes produced; once refused, the region is
  // not decoded again.
  const Bytes greedy = GreedyForgedBlock(2000, 2500000);
  CSerialStream g(0, 1, 0, 1024, nullptr);
  g.WriteCodedBytes(greedy.data(), uint32_t(greedy.size()));
  {
    AllocationLog log;
    EXPECT_FALSE(g.Decode());
    EXPECT_GT(log.count, 0u);
    EXPECT_LE(log.largest, size_t(8 * 1024 * 1024));
  }
  {
    AllocationLog log;
    EXPECT_FALSE(g.Decode());
    // The stream remembers the refusal, so repeated reads of a bad region do not repeat the work.
    EXPECT_EQ(log.count, 0u) << "a refused region is decoded once";
  }
  EXPECT_EQ(ErrorOf([&] { g.ReadDwordValue(); }), errors::kErrStreamOverrun);
  // New bytes are decoded afresh.
  CSerialStream good(0, 1, 0, 1024, nullptr);
  for (int i = 0; i < 40; ++i) good.WriteDword(i);
  good.EncodeAndRewind();
  CSerialStream plainOnly(0, 1, 0, 1024, nullptr);
  plainOnly.WriteCodedBytes(greedy.data(), uint32_t(greedy.size()));
  EXPECT_FALSE(plainOnly.Decode());
  // Dropping the content must also drop the remembered refusal, or the good bytes loaded next
  // would be refused unread.
  plainOnly.Reset();
  plainOnly.WriteCodedBytes(good.GetData(), good.GetLength());
  plainOnly.Rewind();
  EXPECT_TRUE(plainOnly.Decode());
  EXPECT_EQ(plainOnly.ReadDwordValue(), 0);
}

TEST_F(SerialStreamTest, ScramblingWithoutAnyKeyIsAClearError) {
  std::u16string message;
  // The constructor itself raises, not the first Encode. This has to run before the default key is
  // set below, because that key would satisfy it.
  EXPECT_EQ(ErrorOf([] { CSerialStream s(1, 1, 1024, 1024, nullptr); }, &message), errors::kErrBadParameterValue);
  const CScopedDefaultKey defaultKey(ModuleServices().foundation.defaultScramblerKey,
                                    CCodecSettings::MakeDefaultScramblerKey(kKey39));
  CSerialStream withDefault(1, 1, 0, 1024, nullptr);
  CSerialStream withText(1, 1, 0, 1024, kKey39);
  withDefault.WriteDword(5);
  withText.WriteDword(5);
  withDefault.Encode();
  withText.Encode();
  // Equal bytes show that the default key made from this text and the same text passed to the
  // stream scramble alike.
  EXPECT_EQ(Data(withDefault), Data(withText));
}

TEST_F(SerialStreamTest, CompressionModeChangesDecodeFirst) {
  CSerialStream s(0, 1, 0, 1024, nullptr);
  for (int i = 0; i < 40; ++i) s.WriteDword(7);
  s.Encode();
  ASSERT_TRUE(s.IsCoded());
  // The coded bytes depend on the old mode, so the change first brings back the 160 plain bytes,
  // 40 dwords of 4.
  EXPECT_TRUE(s.SetCompressionMode(0));
  EXPECT_FALSE(s.IsCoded());
  EXPECT_EQ(s.GetLength(), 160u);
  EXPECT_TRUE(s.SetCompressionMode(0));

  // A stream loaded with compressed bytes and then told so decodes them.
  CSerialStream packed(0, 1, 0, 1024, nullptr);
  for (int i = 0; i < 40; ++i) packed.WriteDword(7);
  packed.EncodeAndRewind();
  CSerialStream loaded;
  // Write stores the coded bytes as ordinary data. AttachCompressedState then marks them as a
  // compressed region, so the order of the two calls matters.
  loaded.Write(packed.GetData(), packed.GetLength());
  loaded.AttachCompressedState(true);
  EXPECT_EQ(loaded.DecodeAndRewind(), 160u);
  EXPECT_EQ(loaded.ReadDwordValue(), 7);
}

TEST_F(SerialStreamTest, ReferenceCountStartsAtZero) {
  // Created on the heap because the stream deletes itself when Release brings the count to zero.
  auto* s = new CSerialStream();
  EXPECT_EQ(s->GetRefCount(), 0);
  s->AddRef();
  // The count goes from 1 to 0, and the pointer must not be used after this call.
  EXPECT_EQ(s->Release(), 0);  // deleted
}

}  // namespace serial_stream_test
}  // namespace qz
