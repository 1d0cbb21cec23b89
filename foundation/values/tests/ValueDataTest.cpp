// Per-type handler tables and the value record, without the runtime's hooks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace value_data_test {

// Exercises the value record and the handler table behind each type code by calling the numbered
// slots directly, with no runtime loaded. A test usually picks a type with SetType or a typed
// setter, drives it through Data(), and then checks the payload bytes, the sizes or the answer
// code. The type word carries the type code together with flag bits such as NULL, so several tests
// set those bits by hand before calling a getter. Sharing, duplicating and borrowing are told
// apart by reference counts and by comparing addresses. Setting the type has to come first,
// because it selects the handler that every later Data() call goes through.
class ValueDataTest : public test::ProcessStateFixture {};

// Copies the leading sizeof(T) payload bytes with memcpy because the payload follows a two-byte
// type word and need not be aligned for T. The type code is not checked, so the caller must pick a
// T that fits what the value holds.
template <typename T>
T PayloadAs(const CValue& value) {
  T out;
  std::memcpy(&out, value.GetPayload(), sizeof out);
  return out;
}

// The handler takes only as many bytes as its own payload needs from the address of raw. T must
// therefore be at least that wide. A wider T works on a little-endian machine: an int64_t of 0x80
// given to a one-byte type supplies the byte 0x80.
template <typename T>
void SetPayload(CValue& value, uint8_t code, T raw) {
  value.SetType(code);
  static_cast<void>(value.Data().SetPayload(&raw));
}

// With 8-byte pointers the handler sits at 8, the type word at 16 and the payload at 18, counted
// from the start of the value. Moving a field or changing its size fails here first.
TEST_F(ValueDataTest, RecordLayoutKeepsFieldOrderWithPointerSizedHandler) {
  EXPECT_EQ(offsetof(CValue, m_nHolders), 0u);
  EXPECT_EQ(offsetof(CValue, m_oData), sizeof(void*));
  EXPECT_EQ(offsetof(CValueData, m_wType), sizeof(void*));
  EXPECT_EQ(offsetof(CValueData, m_abyPayload), sizeof(void*) + 2);
  EXPECT_EQ(sizeof(CValueData::m_abyPayload), 22u);
  CValue value;
  EXPECT_EQ(value.m_nHolders, 0);
  EXPECT_EQ(value.GetTypeWord(), 0);
  // A copy starts with no holders of its own.
  CValue copy(value);
  EXPECT_EQ(copy.m_nHolders, 0);
}

TEST_F(ValueDataTest, SetTypeSwitchesAliasesAndEmptiesUnknownCodes) {
  CValue value;
  // Code 15 is an alias, so the stored type word reads 8 and not the code that was passed in.
  value.SetType(15);
  EXPECT_EQ(value.GetTypeWord(), 8);
  for (uint16_t code : {20, 21, 22, 23, 31, 49, 51, 64, 82, 109, 134, 152, 153, 156, 255}) {
    // Refilling the value on each pass makes sure SetType has something to discard, so a 0 type
    // word cannot be left over from the previous code.
    value.SetInt(7);
    value.SetType(code);
    EXPECT_EQ(value.GetTypeWord(), 0) << code;
    uint32_t size = 9;
    EXPECT_EQ(value.Data().GetPayloadSize(&size), kValueNoValue) << code;
  }
  // The same code keeps the payload; with the NULL bit set the payload starts afresh.
  value.SetInt(41);
  value.SetType(8);
  EXPECT_EQ(PayloadAs<int32_t>(value), 41);
  // Setting the bit directly leaves the type code at 8 but makes the whole word differ from 8. The
  // next SetType(8) must then drop both the flag and the 41.
  value.Data().m_wType |= kValueNullBit;
  value.SetType(8);
  EXPECT_EQ(value.GetTypeWord(), 8);
  EXPECT_EQ(PayloadAs<int32_t>(value), 0);
}

TEST_F(ValueDataTest, InitialPayloadsOfFixedTextsAndBuffers) {
  // The nine-character kinds start out filled with the digit zero, while the eight-character wide
  // kind starts as an empty text.
  CValue wide9;
  wide9.SetType(kTypeFixedWide9);
  const char16_t* text = nullptr;
  ASSERT_EQ(wide9.Data().GetWideText(&text), kValueDone);
  EXPECT_EQ(std::u16string(text), u"000000000");
  CValue narrow9;
  narrow9.SetType(kTypeFixedNarrow9);
  const char* narrow = nullptr;
  ASSERT_EQ(narrow9.Data().GetNarrowText(&narrow), kValueDone);
  EXPECT_STREQ(narrow, "000000000");
  CValue wide8;
  wide8.SetType(kTypeFixedWide8);
  ASSERT_EQ(wide8.Data().GetWideText(&text), kValueDone);
  EXPECT_EQ(std::u16string(text), u"");
  CValue bytes32;
  bytes32.SetType(kTypeBytes32);
  uint32_t size = 0;
  uint8_t area[32];
  // The 0xAA fill proves that the zeros come from CopyData. Without it, an area that was never
  // written could pass by chance.
  std::memset(area, 0xAA, sizeof area);
  EXPECT_EQ(bytes32.Data().GetDataSize(&size), kValueDone);
  EXPECT_EQ(size, 32u);
  static_cast<void>(bytes32.Data().CopyData(area));
  for (uint8_t byte : area) EXPECT_EQ(byte, 0);
}

// One step up or down from a raw bit pattern. An answer of 1 reports a crossed limit, 0 an
// ordinary step, and kValueUnsupported a type that cannot be stepped and must keep its payload.
struct StepCase {
  uint8_t code;
  uint64_t start;
  bool up;
  uint64_t expected;  // the payload afterwards, zero-extended
  int32_t answer;
};

class ValueStepTest : public ValueDataTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ValueStepTest, IncrementAndDecrementWrapAndReport) {
  const StepCase& c = GetParam();
  CValue value;
  SetPayload(value, c.code, c.start);
  uint32_t size = 0;
  // The size is read before the step so that the comparison below copies just the bytes this type
  // owns.
  static_cast<void>(value.Data().GetPayloadSize(&size));
  int32_t answer = c.up ? value.Data().Increment() : value.Data().Decrement();
  EXPECT_EQ(answer, c.answer);
  uint64_t after = 0;
  // Copying into a zeroed 64-bit variable extends with zeros whatever the sign. Int8 127 stepped
  // up is therefore compared as 0x80 and not as a sign-extended value. The cap at 8 keeps the copy
  // inside the variable.
  std::memcpy(&after, value.GetPayload(), size < 8 ? size : 8);
  EXPECT_EQ(after, c.expected);
}

// Most rows sit on a limit of their type: UInt8 goes from 255 to 0 with answer 1. Signed types
// treat passing through zero as ordinary, so Int8 0xFF (-1) goes up to 0 and Int16 0 goes down to
// 0xFFFF, both with answer 0. UInt64 and Int64 start from the same bits, 0x7FFFFFFFFFFFFFFF, and
// reach the same result, but the expected answers are 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Families, ValueStepTest,
    ::testing::Values(StepCase{kTypeUInt8, 255, true, 0, 1}, StepCase{kTypeUInt8, 0, false, 255, 1},
                      StepCase{kTypeUInt8, 5, true, 6, 0}, StepCase{kTypeUInt16, 65535, true, 0, 1},
                      StepCase{kTypeUInt16, 0, false, 65535, 1}, StepCase{kTypeUInt32, 0, false, 0xFFFFFFFF, 1},
                      StepCase{kTypeUInt32, 0xFFFFFFFF, true, 0, 1},
                      StepCase{kTypeUInt64, 0x7FFFFFFFFFFFFFFF, true, 0x8000000000000000, 1},
                      StepCase{kTypeUInt64, 5, true, 6, 0}, StepCase{kTypeInt8, 127, true, 0x80, 1},
                      StepCase{kTypeInt8, 0x80, false, 127, 1}, StepCase{kTypeInt8, 0xFF, true, 0, 0},
                      StepCase{kTypeInt16, 32767, true, 0x8000, 1}, StepCase{kTypeInt16, 0, false, 0xFFFF, 0},
                      StepCase{kTypeInt32, 0x7FFFFFFF, true, 0x80000000, 1},
                      StepCase{kTypeInt32Second, 0x80000000, false, 0x7FFFFFFF, 1},
                      StepCase{kTypeInt64, 0x7FFFFFFFFFFFFFFF, true, 0x8000000000000000, 0},
                      StepCase{kTypeBoolean, 1, true, 1, kValueUnsupported},
                      StepCase{kTypeDateTime, 3, true, 3, kValueUnsupported}));

TEST_F(ValueDataTest, RealAndCurrencySteps) {
  CValue single;
  // Adding 1 to 3.4e38 is far below the spacing of floats at that size, so the value stays finite
  // and the answer is 0. Only the infinity below is reported with 1.
  SetPayload(single, kTypeFloat, 3.4e38f);
  EXPECT_EQ(single.Data().Increment(), 0);
  SetPayload(single, kTypeFloat, std::numeric_limits<float>::infinity());
  EXPECT_EQ(single.Data().Increment(), 1);
  CValue real;
  real.SetDouble(1.5);
  EXPECT_EQ(real.Data().Decrement(), 0);
  EXPECT_EQ(PayloadAs<double>(real), 0.5);
  CValue currency;
  // Currency is held as an integer scaled by 1,000,000, so a step adds or subtracts 1,000,000 and
  // 1,500,000 becomes 2,500,000.
  currency.SetCurrency(1500000, 0, 0);  // 1.5
  EXPECT_EQ(currency.Data().Increment(), 0);
  EXPECT_EQ(PayloadAs<uint32_t>(currency), 2500000u);
  currency.SetCurrency(500000, 0, 0);  // 0.5 - 1 = -0.5
  EXPECT_EQ(currency.Data().Decrement(), 0);
  // Reading eight of the ten payload bytes as signed shows the borrow: 500,000 minus 1,000,000
  // gives -500,000. The low four bytes alone would not show that the sign was carried upwards.
  EXPECT_EQ(PayloadAs<int64_t>(currency), -500000);
  EXPECT_EQ(currency.Data().IsNotNegative(), 0);
}

// Zero counts as not negative. The raw value is 64 bits wide, but each handler looks at its own
// width, so 0x80 is negative as Int8 although the int64_t holding it is positive. The unsigned
// types and the boolean answer 1 even with all bits set.
TEST_F(ValueDataTest, SignTestsPerFamily) {
  struct Case {
    uint8_t code;
    int64_t raw;
    int32_t expected;
  };
  for (const Case& c : {Case{kTypeInt8, 0x80, 0}, Case{kTypeInt8, 0x7F, 1}, Case{kTypeInt16, 0x8000, 0},
                        Case{kTypeInt32, -1, 0}, Case{kTypeInt32, 0, 1}, Case{kTypeInt64, -1, 0},
                        Case{kTypeUInt32, 0xFFFFFFFF, 1}, Case{kTypeUInt64, -1, 1}, Case{kTypeBoolean, -1, 1}}) {
    CValue value;
    SetPayload(value, c.code, c.raw);
    EXPECT_EQ(value.Data().IsNotNegative(), c.expected) << int{c.code};
  }
  CValue real;
  real.SetDouble(-0.25);
  EXPECT_EQ(real.Data().IsNotNegative(), 0);
}

// The payload size is what the record itself stores, and the data size is what the content takes,
// terminator included. A fresh shared wide text stores one pointer but has 2 bytes of data, its
// zero character. FixedWide8 stores 8 * 2 = 16 bytes and reports 18.
TEST_F(ValueDataTest, DataSizesOfTheFamilies) {
  struct Case {
    uint8_t code;
    uint32_t payload;
    uint32_t data;
  };
  // Kinds whose content sits behind a pointer are measured against the platform's pointer size, so
  // the table holds on 32-bit and 64-bit builds. Bytes32 is one of these, since 32 bytes would not
  // fit in the 22-byte payload.
  const uint32_t kPointer = sizeof(void*);
  for (const Case& c : {Case{kTypeBoolean, 4, 4}, Case{kTypeUInt8, 1, 1}, Case{kTypeInt16, 2, 2},
                        Case{kTypeUInt64, 8, 8}, Case{kTypeCurrency, 10, 10}, Case{kTypeFloat, 4, 4},
                        Case{kTypeWideText, kPointer, 2}, Case{kTypeWideText148, kPointer, 2},
                        Case{kTypeWideOwned, kPointer, 2}, Case{kTypeNarrowOwned, kPointer, 1},
                        Case{kTypeNarrowText, kPointer, 1}, Case{kTypeBinary, kPointer, 0},
                        Case{kTypeFixedWide8, 16, 18}, Case{kTypeFixedWide9, 18, 20}, Case{kTypeFixedNarrow8, 8, 9},
                        Case{kTypeFixedNarrow9, 9, 10}, Case{kTypeNarrowChar, 1, 1}, Case{kTypeWideChar, 2, 2},
                        Case{kTypeBytes16, 16, 16}, Case{kTypeBytes32, kPointer, 32},
                        Case{kTypeFileRef, kPointer, kPointer}, Case{kTypeBorrowedBlock, kPointer + 4, 0}}) {
    CValue value;
    value.SetType(c.code);
    uint32_t payload = 0, data = 0;
    EXPECT_EQ(value.Data().GetPayloadSize(&payload), kValueDone) << int{c.code};
    EXPECT_EQ(value.Data().GetDataSize(&data), kValueDone) << int{c.code};
    EXPECT_EQ(payload, c.payload) << int{c.code};
    EXPECT_EQ(data, c.data) << int{c.code};
  }
}

// Sharing is followed through the reference count: the text alone is 1, the value makes it 2, and
// the string handed out by GetString makes it 3.
TEST_F(ValueDataTest, WideTextSharesAndCopiesNullValuesThroughTheirText) {
  CRefString text(u"abc");
  CValue value = CValue::CValueFromString(text);
  EXPECT_EQ(text.GetRefCount(), 2);
  CRefString out;
  EXPECT_EQ(value.GetString(out), kValueDone);
  EXPECT_EQ(out.GetRefCount(), 3);
  uint32_t length = 0;
  EXPECT_EQ(value.Data().GetLength(&length), kValueDone);
  // The length counts characters, not bytes: 3 for "abc", whose characters take 6 bytes.
  EXPECT_EQ(length, 3u);
  // NULL: the typed getter refuses, the copying accessor copies the characters.
  value.Data().m_wType |= kValueNullBit;
  CRefString copy;
  EXPECT_EQ(value.GetString(copy), kValueIsNull);
  int32_t number = 0;
  // Asking for the wrong type answers kValueUnsupported, not kValueIsNull, even though the NULL
  // bit is set.
  EXPECT_EQ(value.GetInt(number), kValueUnsupported);
  EXPECT_EQ(value.GetAsString(copy, nullptr), kValueDone);
  EXPECT_EQ(std::u16string(copy.GetText()), u"abc");
  // A count of 1 proves that the characters were copied, because sharing would have raised the
  // count of the original string.
  EXPECT_EQ(copy.GetRefCount(), 1);
  // A null text gives an empty type-16 value, not the empty value.
  CValue empty;
  EXPECT_EQ(empty.SetText(nullptr), kValueDone);
  EXPECT_EQ(empty.GetTypeWord(), kTypeWideText);
  uint32_t size = 0;
  static_cast<void>(empty.Data().GetDataSize(&size));
  EXPECT_EQ(size, 2u);
}

TEST_F(ValueDataTest, TextSettersNeverTakeABareTextForAHolder) {
  // Slots 21 and 25 of the shared wide text get a bare text: it is set as a text.
  CValue wide;
  wide.SetType(kTypeWideText);
  EXPECT_EQ(wide.Data().SetFromWideText(u"hello"), kValueDone);
  EXPECT_EQ(std::u16string(wide.GetTextPtr()), u"hello");
  // The code page argument does not affect the input, which is already wide, so the text arrives
  // unchanged.
  EXPECT_EQ(wide.Data().SetFromWideTextCp(1252, u"bye"), kValueDone);
  EXPECT_EQ(std::u16string(wide.GetTextPtr()), u"bye");
  // Slot 19 takes the text's characters, without a zero character at the end.
  EXPECT_EQ(wide.Data().SetFromNarrowText("caf\xE9"), kValueDone);
  EXPECT_EQ(std::u16string(wide.GetTextPtr()), u"caf\u00E9");
  // The shared buffer's slot 19 takes the bytes.
  CValue narrow;
  narrow.SetType(kTypeNarrowText);
  EXPECT_EQ(narrow.Data().SetFromNarrowText("xyz"), kValueDone);
  const char* bytes = nullptr;
  static_cast<void>(narrow.Data().GetNarrowText(&bytes));
  EXPECT_STREQ(bytes, "xyz");
  // Object kinds refuse texts; a scalar reads no more than the text gives.
  CValue object;
  // These refusals matter because the payload of an object kind is a pointer to an object. Storing
  // a text address there would later be used as an object.
  object.SetType(kTypeFileRef);
  EXPECT_EQ(object.Data().SetFromNarrowText("abc"), kValueUnsupported);
  EXPECT_EQ(object.Data().SetFromWideTextCp(1252, u"abc"), kValueUnsupported);
  CValue number;
  number.SetType(kTypeInt64);
  // The array holds two bytes, 'A' and the terminator, while an Int64 payload takes eight. The
  // setter must stop at the end of the text and zero the rest, which leaves exactly 0x41.
  const char one[] = "A";
  EXPECT_EQ(number.Data().SetFromNarrowText(one), kValueDone);
  EXPECT_EQ(PayloadAs<int64_t>(number), 'A');
}

TEST_F(ValueDataTest, FixedTextsKeepTheirCharacterCount) {
  CValue date;
  // Fourteen characters are given and the date keeps the first eight, so the time part is cut off.
  date.SetDateText(u"20240131123456");
  const char16_t* text = nullptr;
  static_cast<void>(date.Data().GetWideText(&text));
  EXPECT_EQ(std::u16string(text), u"20240131");
  uint32_t length = 7;
  // Fixed texts refuse GetLength. Their size without the terminator is the way to get a count: 16
  // bytes are 8 wide characters.
  EXPECT_EQ(date.Data().GetLength(&length), kValueUnsupported);
  uint32_t size = 0;
  static_cast<void>(date.Data().GetDataSizeNoTerminator(&size));
  EXPECT_EQ(size, 16u);
  CValue time;
  time.SetType(kTypeFixedWide9);
  // A text shorter than the field ends at its zero character, so the size is 4 * 2 = 8 bytes and
  // not the full 18.
  static_cast<void>(time.Data().SetPayload(u"1234"));
  static_cast<void>(time.Data().GetDataSizeNoTerminator(&size));
  EXPECT_EQ(size, 8u);
  CValue narrow;
  narrow.SetType(kTypeFixedNarrow8);
  // Ten characters go into eight places. The euro sign becomes the single byte 0x80 in code page
  // 1252, and the digits 1 to 7 fill the rest.
  static_cast<void>(narrow.Data().SetFromWideText(u"\u20AC123456789"));
  const char* bytes = nullptr;
  static_cast<void>(narrow.Data().GetNarrowText(&bytes));
  // The literal is split because a hexadecimal escape takes in every hex digit that follows.
  // Joined together, "\x801234567" would be one oversized escape.
  EXPECT_STREQ(bytes, "\x80" "1234567");
  CValue wideChar;
  wideChar.SetType(kTypeWideChar);
  // Only the first byte is converted and the z is dropped. GetWideText must still find a zero
  // character after the single one stored.
  static_cast<void>(wideChar.Data().SetFromNarrowText("\x80z"));
  static_cast<void>(wideChar.Data().GetWideText(&text));
  EXPECT_EQ(std::u16string(text), u"\u20AC");
}

TEST_F(ValueDataTest, ExactSizeKindsRefuseOtherCounts) {
  uint8_t data[32];
  // The bytes run from 1 to 32 with none equal to zero, so a byte that was not copied cannot be
  // mistaken for a copied one.
  for (int i = 0; i < 32; ++i) data[i] = static_cast<uint8_t>(i + 1);
  CValue bytes16;
  bytes16.SetType(kTypeBytes16Exact);
  // One byte too few leaves the fresh value at zero. Taking the 15 bytes and padding them would
  // show up in the next check.
  static_cast<void>(bytes16.Data().SetData(data, 15));
  EXPECT_EQ(PayloadAs<uint64_t>(bytes16), 0u);
  EXPECT_EQ(bytes16.Data().SetData(data, 16), kValueDone);
  EXPECT_EQ(PayloadAs<uint8_t>(bytes16), 1);
  CValue bytes32;
  bytes32.SetType(kTypeBytes32);
  // The 32-byte kind reports a wrong count through its answer, and only the exact count is stored.
  EXPECT_EQ(bytes32.Data().SetData(data, 31), kValueUnsupported);
  EXPECT_EQ(bytes32.Data().SetData(data, 32), kValueDone);
  uint8_t area[32] = {};
  static_cast<void>(bytes32.Data().CopyData(area));
  EXPECT_EQ(std::memcmp(area, data, 32), 0);
  // Scalars take at most the bytes given and zero the rest.
  CValue number;
  // Starting from -1 sets all eight bytes to 0xFF, so any byte left uncleared would show. The two
  // given bytes, 1 and 2, read back as 0x0201 in little-endian order.
  number.SetInt64(-1);
  static_cast<void>(number.Data().SetData(data, 2));
  EXPECT_EQ(PayloadAs<uint64_t>(number), 0x0201u);
}

// An owned text belongs to one value alone, so copying a value must duplicate the characters. With
// a shared address, freeing or replacing the text in one value would leave the other pointing at
// released memory.
TEST_F(ValueDataTest, OwnedTextsDuplicateAndFollowTheirSlots) {
  CValue wide;
  RequireRefOk(wide.SetText110(u"owned"));
  CValue copy(wide);
  const char16_t* a = nullptr;
  const char16_t* b = nullptr;
  static_cast<void>(wide.Data().GetWideText(&a));
  static_cast<void>(copy.Data().GetWideText(&b));
  EXPECT_NE(a, b);
  EXPECT_EQ(std::u16string(b), u"owned");
  // Slot 26 with flags 1, count 5 and no text: five zero characters and a terminator.
  EXPECT_EQ(wide.Data().SetDataCopy(nullptr, 5, 1), kValueDone);
  const void* block = nullptr;
  static_cast<void>(wide.Data().GetDataAddress(&block));
  ASSERT_NE(block, nullptr);
  // Twelve bytes are six wide characters: the five requested and the terminator, which the literal
  // also supplies implicitly.
  EXPECT_EQ(std::memcmp(block, u"\0\0\0\0\0", 12), 0);
  // Slot 8 may be given the value's own text.
  RequireRefOk(wide.SetText110(u"abcdef"));
  static_cast<void>(wide.Data().GetWideText(&a));
  // The count is in bytes, so 6 bytes from the second character are "bcd". The source lies inside
  // the block being replaced, so the new text must be built before the old block is released.
  static_cast<void>(wide.Data().SetData(a + 1, 6));
  static_cast<void>(wide.Data().GetWideText(&a));
  EXPECT_EQ(std::u16string(a), u"bcd");
  // Code page 1252 bytes through slot 18; an empty owned text has data size 2.
  static_cast<void>(wide.Data().SetFromNarrow("\x80x", 2));
  static_cast<void>(wide.Data().GetWideText(&a));
  EXPECT_EQ(std::u16string(a), u"\u20ACx");
  wide.Data().FreeText();
  uint32_t size = 0;
  static_cast<void>(wide.Data().GetDataSize(&size));
  EXPECT_EQ(size, 2u);
  // The 8-bit twin.
  CValue narrow;
  narrow.SetType(kTypeNarrowOwned);
  static_cast<void>(narrow.Data().SetFromNarrowText("text"));
  static_cast<void>(narrow.Data().GetDataSize(&size));
  // Four characters and a one-byte terminator make 5.
  EXPECT_EQ(size, 5u);
  // The count of 3 limits the copy to "abc", and the slot adds the terminator itself.
  static_cast<void>(narrow.Data().SetDataCopy("abcdef", 3, 1));
  const char* text = nullptr;
  static_cast<void>(narrow.Data().GetNarrowText(&text));
  EXPECT_STREQ(text, "abc");
  // Passing a null output works here only because the kind refuses the request before writing
  // anything.
  EXPECT_EQ(narrow.Data().GetWideText(nullptr), kValueUnsupported);
  // Only the owned texts have slots 27 to 29.
  EXPECT_EQ(copy.Data().m_pHandler->FreeText != nullptr, true);
  // Handler tables of other kinds leave these slots null, so code that calls them must first know
  // that the value is an owned text.
  CValue number = CValue::CValueFromInt(1);
  EXPECT_EQ(number.Data().m_pHandler->SetFromText, nullptr);
}

// The flags share the type word with the code. Assignment copies the whole word, while a typed
// setter writes a fresh one, so marks from an earlier content do not survive new content.
TEST_F(ValueDataTest, AssignCarriesFlagsAndTypedSettersClearThem) {
  CValue source = CValue::CValueFromInt(5);
  source.Data().m_wType |= kValueNullBit | kValueMarkerBit;
  CValue target;
  target = source;
  EXPECT_EQ(target.GetTypeWord(), 8 | kValueNullBit | kValueMarkerBit);
  EXPECT_EQ(PayloadAs<int32_t>(target), 5);
  // SetFlag400 changes the marker bit alone and answers the resulting type word, so the NULL bit
  // stays set.
  EXPECT_EQ(target.SetFlag400(0), 8 | kValueNullBit);
  EXPECT_EQ(target.GetTypeWord(), 8 | kValueNullBit);
  target.SetFlag400(1);
  target.SetInt(6);
  EXPECT_EQ(target.GetTypeWord(), 8);
  // Wide text copies as type 16 sharing the string; the 108 family keeps its code.
  CValue shared;
  shared.SetType(kTypeWideText148);
  // The source keeps code 148 when it is given a text. Only the copy made from it changes to type
  // 16, so code that compares type words after copying must expect both.
  static_cast<void>(shared.Data().SetFromWideText(u"x"));
  CValue copy(shared);
  EXPECT_EQ(copy.GetTypeWord(), kTypeWideText);
  target.Clear();
  EXPECT_TRUE(target.IsEmpty());
}

// Each reader accepts its own set of types, and the sets differ. UInt32 is refused by the small
// reader but widened to 4294967295 by the other, while Int32Second is accepted only by the small
// one. Sign follows the type: byte 0xFF gives 255 as UInt8 and -1 as Int8.
TEST_F(ValueDataTest, WiderReadersExtendBySignedness) {
  struct Case {
    uint8_t code;
    int64_t raw;
    int32_t small;
    int64_t wide;
    int32_t smallAnswer;
    int32_t wideAnswer;
  };
  for (const Case& c : {Case{kTypeUInt8, 0xFF, 255, 255, 0, 0}, Case{kTypeInt8, 0xFF, -1, -1, 0, 0},
                        Case{kTypeInt16, 0x8000, -32768, -32768, 0, 0}, Case{kTypeUInt32, 0xFFFFFFFF, 0, 0xFFFFFFFF, 105, 0},
                        Case{kTypeInt32Second, -3, -3, 0, 0, 105}, Case{kTypeInt64, -5, 0, -5, 105, 0},
                        Case{kTypeDouble, 0, 0, 0, 105, 105}}) {
    CValue value;
    SetPayload(value, c.code, c.raw);
    // The outputs start at 7 so that a refusal is seen to write 0 as well as answer 105.
    int32_t small = 7;
    int64_t wide = 7;
    EXPECT_EQ(value.GetSmallInt(small), c.smallAnswer) << int{c.code};
    EXPECT_EQ(small, c.small) << int{c.code};
    EXPECT_EQ(value.GetInt64Widened(wide), c.wideAnswer) << int{c.code};
    EXPECT_EQ(wide, c.wide) << int{c.code};
  }
  CValue null = CValue::CValueFromInt(3);
  null.Data().m_wType |= kValueNullBit;
  int32_t out = 0;
  // The two getters treat NULL differently: GetInt answers kValueUnsupported, while GetInt64
  // answers kValueIsNull. Callers cannot test for one shared code.
  EXPECT_EQ(null.GetInt(out), kValueUnsupported);
  int64_t out64 = 0;
  null.SetInt64(4);
  // The bit has to be set again because SetInt64 cleared it.
  null.Data().m_wType |= kValueNullBit;
  EXPECT_EQ(null.GetInt64(out64), kValueIsNull);
  CValue real;
  real.SetDouble(2.5);
  double d = 0;
  EXPECT_EQ(real.GetDoubleExact(d), kValueDone);
  EXPECT_EQ(d, 2.5);
}

// Objects of the kinds 30, 83 and 108 count their references.
struct CountedObject final : CCountedHostObject {
  void Reserved0() override {}
  // Lowers the count without deleting anything, so the object can live on the stack and still be
  // inspected after the last value is gone.
  void Release() override { --m_nRefCount; }
};
// The count starts at 1 for the test's own reference, so a balanced set of calls returns to 1.
// QueryInterface answers the object itself and leaves the count alone.
struct Interface final : IValueInterface {
  void* QueryInterface(const void*) override { return this; }
  uint32_t AddRef() override { return ++count; }
  uint32_t Release() override { return --count; }
  uint32_t count = 1;
};
// Counts in the same way as the interface above, but its methods answer nothing, as the object
// kinds expect.
struct Object final : IValueObject {
  void AddRef() override { ++count; }
  void Release() override { --count; }
  int count = 1;
};

// The counted objects are declared outside the inner blocks so that they outlive the values. Each
// block end destroys the values, and the counts must then be back at 1.
TEST_F(ValueDataTest, ObjectKindsTakeAndDropReferences) {
  CountedObject file;
  {
    CValue value;
    RequireRefOk(value.SetObject(&file));
    EXPECT_EQ(file.m_nRefCount, 2);
    CValue copy(value);
    EXPECT_EQ(copy.GetTypeWord(), kTypeFileRef);
    EXPECT_EQ(file.m_nRefCount, 3);
    CCountedHostObject* out = nullptr;
    // The pointer comes back without a reference for the caller to release: out is never released,
    // yet the count still returns to 1 after the block.
    EXPECT_EQ(copy.GetFileRef(out), kValueDone);
    EXPECT_EQ(out, &file);
  }
  EXPECT_EQ(file.m_nRefCount, 1);
  Interface itf;
  Object object;
  {
    CValue value;
    value.SetType(kTypeInterface);
    static_cast<void>(value.Data().SetPayload(&itf));
    // Setting the same object twice must leave one reference, not two. The count is therefore 2,
    // the test's own and the value's.
    static_cast<void>(value.Data().SetPayload(&itf));  // the same object again
    EXPECT_EQ(itf.count, 2u);
    CValue kept;
    kept.SetType(kTypeObject135);
    static_cast<void>(kept.Data().SetPayload(&object));
    CValue copy(kept);
    EXPECT_EQ(copy.GetTypeWord(), kTypeObject135);
    // Three references: the test's own, the one in kept and the one in its copy.
    EXPECT_EQ(object.count, 3);
    // Slot 8 reads the pointer from the data (the pointer's own bytes).
    IValueObject* pointer = &object;
    CValue fromData;
    fromData.SetType(kTypeObjectRef);
    EXPECT_EQ(fromData.Data().SetData(&pointer, sizeof pointer), kValueDone);
    EXPECT_EQ(object.count, 4);
    // Two bytes cannot hold a pointer, so the data is refused before anything could be read as an
    // address.
    EXPECT_EQ(fromData.Data().SetData(&pointer, 2), kValueUnsupported);
    CValue nullable;
    nullable.SetType(kTypeObjectOrNull);
    // This kind accepts a null pointer as its content, and there is then no object to count.
    EXPECT_EQ(nullable.Data().SetPayload(nullptr), kValueDone);
  }
  EXPECT_EQ(itf.count, 1u);
  EXPECT_EQ(object.count, 1);
}

// The value stores only an address and a length, and copies repeat both. The block must therefore
// outlive every value that points at it, which is why it is static here.
TEST_F(ValueDataTest, BorrowedBlockIsCopiedAsPointerAndLength) {
  static const char block[] = "borrowed";
  CValue value;
  value.SetType(kTypeBorrowedBlock);
  static_cast<void>(value.Data().SetData(block, 8));
  CValue copy(value);
  const void* address = nullptr;
  uint32_t size = 0;
  static_cast<void>(copy.Data().GetDataAddress(&address));
  static_cast<void>(copy.Data().GetDataSize(&size));
  // Compares addresses, not characters: a duplicated block would fail even with equal content.
  EXPECT_EQ(address, block);
  EXPECT_EQ(size, 8u);
  char area[8];
  static_cast<void>(copy.Data().CopyData(area));
  EXPECT_EQ(std::memcmp(area, block, 8), 0);
}

TEST_F(ValueDataTest, BuffersAndBinaryContent) {
  CValue value;
  RequireRefOk(value.SetBufferFromText("bytes"));
  CRefBuffer out;
  EXPECT_EQ(value.GetBuffer(out), kValueDone);
  EXPECT_STREQ(out.GetText(), "bytes");
  uint32_t size = 0;
  static_cast<void>(value.Data().GetDataSizeNoTerminator(&size));
  EXPECT_EQ(size, 5u);
  CRefBuffer raw;
  // The content begins with a zero byte, so the length of 3 has to be passed explicitly. Measuring
  // it as a text would give 0.
  RequireRefOk(raw.AssignBinary("\0\1\2", 3));
  CValue binary;
  RequireRefOk(binary.SetBinary(raw));
  // The value shares the buffer instead of copying its bytes, hence a count of 2.
  EXPECT_EQ(raw.GetRefCount(), 2);
  static_cast<void>(binary.Data().GetDataSize(&size));
  EXPECT_EQ(size, 3u);
  CRefBuffer back;
  EXPECT_EQ(binary.GetBinary(back), kValueDone);
  EXPECT_EQ(back.GetLength(), 3);
  // Text bytes and binary content both sit in a CRefBuffer, but the type code keeps them apart, so
  // a text buffer is not handed out as binary.
  EXPECT_EQ(value.GetBinary(back), kValueUnsupported);
}

// These tests look at the code alone and need no value. Codes 20, 23 and 134 count as texts here
// even though SetType turns each of them into the empty value.
TEST_F(ValueDataTest, TypeGroups) {
  for (uint8_t code : {16, 20, 23, 81, 110, 134}) EXPECT_TRUE(CValue::IsTextType(code)) << int{code};
  for (uint8_t code : {15, 24, 128}) EXPECT_FALSE(CValue::IsTextType(code)) << int{code};
  EXPECT_TRUE(CValue::IsWideText(20));
  EXPECT_FALSE(CValue::IsWideText(17));
  EXPECT_TRUE(CValue::IsNarrowTextType(134));
  EXPECT_FALSE(CValue::IsNarrowTextType(20));
  EXPECT_TRUE(CValue::IsNumericType(14));
  EXPECT_FALSE(CValue::IsNumericType(10));
}

TEST_F(ValueDataTest, SharedValuesAreDeletedWithTheirLastHolder) {
  // The value must come from new because DeleteShared deletes it when the last holder leaves. The
  // holders are set by hand: the first call takes 2 down to 1, and after the second the pointer
  // must not be used.
  auto* value = new CValue(CValue::CValueEmptyString());
  value->m_nHolders = 2;
  CValue::DeleteShared(value);
  EXPECT_EQ(value->m_nHolders, 1);
  CValue::DeleteShared(value);  // deleted; the leak check of the fixture sees it
}

}  // namespace value_data_test
}  // namespace qz
