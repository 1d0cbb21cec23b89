// Saved forms of values, the two-number block and streams loaded from binary content.
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/ValuePersistence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace value_persistence_test {

using Bytes = std::vector<uint8_t>;

Bytes Data(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

Bytes Saved(CValue& value) {
  CSerialStream s;
  value.Save(s);
  return Data(s);
}

// Writing leaves the position behind the bytes, so the stream is rewound before the load. The
// position handed back shows how many bytes the load took; it stays unset when the load throws.
void LoadFrom(CValue& value, const Bytes& bytes, uint32_t* position = nullptr) {
  CSerialStream s;
  s.Write(bytes.data(), uint32_t(bytes.size()));
  s.Rewind();
  value.Load(s);
  if (position != nullptr) *position = s.GetPosition();
}

// A null text pointer becomes an empty string, so the result alone cannot tell a value without
// text from one that holds an empty text.
std::u16string WideText(CValue& value) {
  const char16_t* text = nullptr;
  static_cast<void>(value.Data().GetWideText(&text));
  return text != nullptr ? text : u"";
}

// Answers 0 when nothing is thrown. Only CXError is turned into its id; another exception, such as
// std::bad_alloc, passes through to the test.
int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CXError& e) {
    return e.GetId();
  }
  return 0;
}

class ValuePersistenceTest : public test::ProcessStateFixture {};

TEST_F(ValuePersistenceTest, FramedFormsOfTheExamples) {
  CValue empty;
  // After the word 0x8001 comes a 32-bit frame length, then a header size of 4 that counts itself
  // and the type word. An empty value has no payload, so its frame length is also 4.
  EXPECT_EQ(Saved(empty), (Bytes{0x01, 0x80, 4, 0, 0, 0, 4, 0, 0, 0}));

  CValue five;
  five.SetInt(5);
  // Type word 8 with a four-byte payload gives a frame length of 4 + 4 = 8.
  EXPECT_EQ(Saved(five), (Bytes{0x01, 0x80, 8, 0, 0, 0, 4, 0, 8, 0, 5, 0, 0, 0}));

  CValue ab;
  RequireRefOk(ab.SetText(u"ab"));
  // The terminator is saved too: three units of two bytes, so the frame length is 4 + 6 = 10.
  EXPECT_EQ(Saved(ab), (Bytes{0x01, 0x80, 10, 0, 0, 0, 4, 0, 16, 0, 0x61, 0, 0x62, 0, 0, 0}));

  CValue null;
  RequireRefOk(null.SetText(u""));
  // The bit is set straight in the type word: 0x10 | 0x100 = 0x110. The empty text still adds its
  // two-byte terminator to the frame.
  null.Data().m_wType |= kValueNullBit;
  EXPECT_EQ(Saved(null), (Bytes{0x01, 0x80, 6, 0, 0, 0, 4, 0, 0x10, 0x01, 0, 0}));

  CValue back;
  // One value takes all four loads, starting from a number, so each load has to replace what was
  // there before.
  back.SetInt(9);
  LoadFrom(back, Saved(empty));
  EXPECT_TRUE(back.IsEmpty());
  LoadFrom(back, Saved(five));
  int32_t n = 0;
  EXPECT_EQ(back.GetInt(n), 0);
  EXPECT_EQ(n, 5);
  LoadFrom(back, Saved(ab));
  EXPECT_EQ(back.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(WideText(back), u"ab");
  LoadFrom(back, Saved(null));
  EXPECT_TRUE(back.IsNull());
  EXPECT_EQ(back.GetTypeWord(), 0x110);
}

TEST_F(ValuePersistenceTest, RoundTripsKeepTypeWordAndPayload) {
  std::vector<std::function<void(CValue&)>> makers = {
      [](CValue& v) { v.SetBoolean(1); },
      [](CValue& v) { v.SetInt64(-1234567890123ll); },
      [](CValue& v) { v.SetDouble(2.5); },
      [](CValue& v) { v.SetCurrency(0x89ABCDEF, 0x01234567, 0x7FFF); },
      [](CValue& v) { v.SetDateTime(0x07E80229, 49530250); },
      [](CValue& v) { RequireRefOk(v.SetText110(u"owned \u00e9\u4e2d")); },
      [](CValue& v) { RequireRefOk(v.SetBufferFromText("narrow text")); },
      [](CValue& v) {
        CRefBuffer bytes;
        // Zero bytes inside the data show that the length comes from the count and not from a
        // terminator.
        const uint8_t raw[] = {0, 1, 0, 0xFF, 7};
        RequireRefOk(bytes.AssignBinary(raw, 5));
        RequireRefOk(v.SetBinary(bytes));
      },
      [](CValue& v) {
        v.SetType(kTypeInt8);
        const int8_t x = -3;
        static_cast<void>(v.Data().SetPayload(&x));
      },
      [](CValue& v) {
        v.SetType(kTypeFixedNarrow9);
        static_cast<void>(v.Data().SetPayload("123456789"));
      },
      [](CValue& v) {
        v.SetType(kTypeInt32Second);
        const int32_t x = -7;
        static_cast<void>(v.Data().SetPayload(&x));
      },
      [](CValue& v) {
        v.SetInt(1);
        v.SetFlag400(1);
      },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    CValue value;
    makers[i](value);
    const Bytes first = Saved(value);
    CValue back;
    // The value starts with an owned text, so the load has to replace old content and not just
    // fill an empty value.
    RequireRefOk(back.SetText110(u"previous"));
    uint32_t position = 0;
    LoadFrom(back, first, &position);
    EXPECT_EQ(position, first.size()) << i;
    EXPECT_EQ(back.GetTypeWord(), value.GetTypeWord()) << i;
    // Saving the loaded value again compares payloads byte by byte, so no maker needs a getter for
    // its type.
    EXPECT_EQ(Saved(back), first) << i;
  }
}

TEST_F(ValuePersistenceTest, StoredEmptyOwnedTextEmptiesTheValue) {
  CValue stored;
  // A null text still gives the owned text type, so the load must drop the old text and yet keep
  // kTypeWideOwned.
  RequireRefOk(stored.SetText110(nullptr));
  const Bytes bytes = Saved(stored);
  CValue value;
  RequireRefOk(value.SetText110(u"old text"));
  LoadFrom(value, bytes);
  EXPECT_EQ(value.GetTypeWord(), kTypeWideOwned);
  EXPECT_EQ(WideText(value), u"");
}

TEST_F(ValuePersistenceTest, OlderUnframedForm) {
  CValue value;
  value.SetInt(3);
  uint32_t position = 0;
  // Without the 0x8001 mark the first word is the type itself. Type 0 has no count and no payload,
  // so both 9 bytes stay unread.
  LoadFrom(value, {0, 0, 9, 9}, &position);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(position, 2u);

  // Type 16 with 6 bytes: "ab" and its terminator.
  LoadFrom(value, {16, 0, 6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}, &position);
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(WideText(value), u"ab");
  // Two bytes of type, four of count and six of text.
  EXPECT_EQ(position, 12u);
  // A count beyond the data takes what is there.
  LoadFrom(value, {16, 0, 0x40, 0, 0, 0, 'x', 0, 0, 0}, &position);
  EXPECT_EQ(WideText(value), u"x");
  // The count asks for 64 bytes but four remain, so the load ends at 2 + 4 + 4 = 10.
  EXPECT_EQ(position, 10u);
}

TEST_F(ValuePersistenceTest, DamagedFramesRaiseOverrun) {
  CValue value;
  // Frame length beyond the data.
  EXPECT_EQ(ErrorOf([&] { LoadFrom(value, {0x01, 0x80, 0x40, 0, 0, 0, 4, 0, 8, 0}); }), errors::kErrStreamOverrun);
  // A 32-bit payload with only two bytes in its frame: the read stops at the frame.
  CSerialStream s;
  // Frame length 6 less the header of 4 leaves two payload bytes, though type 8 needs four. The
  // last four bytes lie outside the frame.
  const Bytes shortPayload = {0x01, 0x80, 6, 0, 0, 0, 4, 0, 8, 0, 5, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  s.Write(shortPayload.data(), uint32_t(shortPayload.size()));
  s.Rewind();
  EXPECT_EQ(ErrorOf([&] { value.Load(s); }), errors::kErrStreamOverrun);
  // Six bytes of mark and length plus six of frame make 12. The stream stays readable after the
  // error, and the next read starts right behind the frame.
  EXPECT_EQ(s.GetPosition(), 12u);
  EXPECT_EQ(s.ReadDwordValue(), int32_t(0xDDCCBBAA));
  // A header size that does not fit its frame.
  EXPECT_EQ(ErrorOf([&] { LoadFrom(value, {0x01, 0x80, 4, 0, 0, 0, 9, 0, 8, 0}); }), errors::kErrStreamOverrun);
  // Negative count in the older form.
  EXPECT_EQ(ErrorOf([&] { LoadFrom(value, {16, 0, 0xFF, 0xFF, 0xFF, 0xFF}); }), errors::kErrStreamOverrun);
}

// A text or block the allocator refuses to make is never loaded as an empty value
// without a word: the load fails and leaves the value empty.
TEST_F(ValuePersistenceTest, RefusedBlockFailsTheLoad) {
  CValue text;
  RequireRefOk(text.SetText(u"saved text"));
  CRefBuffer bytes("\x01\x02\x03");
  CValue binary;
  RequireRefOk(binary.SetBinary(bytes));
  // The third form is the older unframed one, so both ways of loading a text meet the refusal.
  const std::vector<Bytes> forms = {Saved(text), Saved(binary), {16, 0, 6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}};
  for (size_t i = 0; i < forms.size(); ++i) {
    CSerialStream stream;
    stream.Write(forms[i].data(), uint32_t(forms[i].size()));
    stream.Rewind();
    CValue value;
    value.SetInt(4);
    // Armed only after the stream is filled and the value holds a number, so the refusal falls on
    // the load.
    Allocator().FailNext(7);
    EXPECT_THROW(value.Load(stream), std::bad_alloc) << "form " << i;
    EXPECT_TRUE(value.IsEmpty()) << "form " << i;
  }
}

TEST_F(ValuePersistenceTest, NumberPairBlock) {
  CSerialStream s;
  SaveNumberPair(s, 7, -1);
  // Each number takes 12 bytes: the version 0x3F48 (16200), the dword 8 and the number itself, low
  // byte first.
  EXPECT_EQ(Data(s), (Bytes{0x48, 0x3F, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 0x48, 0x3F, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF,
                            0xFF, 0xFF}));
  s.Rewind();
  int32_t a = 0, b = 0;
  LoadNumberPair(s, a, b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -1);
  s.Rewind();
  // Overwrites only the first version in place; 16300 is above the 16200 that saving writes, so
  // the load refuses it.
  s.WriteDword(16300);
  s.Rewind();
  EXPECT_EQ(ErrorOf([&] { LoadNumberPair(s, a, b); }), errors::kErrVersionTooNew);
}

TEST_F(ValuePersistenceTest, StreamFromBinaryValue) {
  CSerialStream source;
  source.WriteDword(42);
  CRefBuffer bytes;
  RequireRefOk(bytes.AssignBinary(source.GetData(), int32_t(source.GetLength())));
  CValue binary;
  RequireRefOk(binary.SetBinary(bytes));
  CSerialStream s;
  // Old content in the target shows that the load replaces it and leaves the position at the
  // start, as the next read gives 42 and not 1.
  s.WriteDword(1);
  s.Rewind();
  EXPECT_EQ(LoadStreamFromBinaryValue(binary, s), 1);
  EXPECT_EQ(s.ReadDwordValue(), 42);
  CValue other;
  other.SetInt(1);
  // A value that is not binary answers 0 and still empties the stream, so the 42 loaded before
  // does not survive.
  EXPECT_EQ(LoadStreamFromBinaryValue(other, s), 0);
  EXPECT_EQ(s.GetLength(), 0u);
}

TEST_F(ValuePersistenceTest, DebugTextOfEmptyAndNull) {
  CRefString text;
  CValue empty;
  EXPECT_EQ(CValue::GetDebugText(text, empty), 0);
  EXPECT_EQ(std::u16string(text.GetText()), u"<Empty>");
  CValue null;
  null.SetInt(1);
  null.Data().m_wType |= kValueNullBit;
  EXPECT_EQ(CValue::GetDebugText(text, null), 0);
  EXPECT_EQ(std::u16string(text.GetText()), u"<NULL>");
  // Making the debug text leaves the type word alone: 8 | 0x100 = 0x108.
  EXPECT_EQ(null.GetTypeWord(), 0x108);
}

}  // namespace value_persistence_test
}  // namespace qz
