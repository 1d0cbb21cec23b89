// Conversions of values through the runtime's hooks, bound by bInitVKConvFromVM
// from the stand-in runtime loaded by file name.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/StandInHost.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "standins/host/HostConversionStub.h"

namespace qz {
namespace {

using testing::StandInHost;

class ValueConversionTest : public ::testing::Test {
 protected:
  // Reset comes before the binding, so the calls recorded for a test begin with the single query
  // that the binding makes. FailConversions(0) clears a failure that an earlier test may have left
  // switched on. Both baselines are taken after the allocator swap.
  void SetUp() override {
    ASSERT_TRUE(StandInHost().IsLoaded());
    ASSERT_TRUE(m_control.IsLoaded());
    StandInHost().Reset();
    m_control.SetRecording(true);
    m_control.FailConversions(0);
    // The host's allocator serves the module, as after an attach.
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    m_liveBlocks = StandInHost().GetLiveBlocks();
    m_liveObjects = m_control.LiveValueObjects();
    ASSERT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 2, 1), 1);
  }
  // Both counts are read before the former allocator returns. The hooks stay as the test left
  // them, which is why the tests that unbind them bind them again at their end.
  void TearDown() override {
    EXPECT_EQ(StandInHost().GetLiveBlocks(), m_liveBlocks) << "host blocks left behind";
    EXPECT_EQ(m_control.LiveValueObjects(), m_liveObjects) << "runtime objects left behind";
    m_allocatorScope.reset();
  }

  // Counts the conversions recorded since the last Reset. Tests compare two readings to show that
  // a call did not reach the hook.
  size_t HookCalls() const { return StandInHost().CallsNamed("nConversionDepassementExt").size(); }

  standin::HostConversionClient m_control{StandInHost().Handle()};
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
  size_t m_liveBlocks = 0;
  int64_t m_liveObjects = 0;
};

// Reads through GetAsString, which leaves the kind of the value alone, so a test can check the
// text and then go on with the same value.
std::u16string TextOf(CValue& value) {
  CRefString text;
  EXPECT_LT(value.GetAsString(text, nullptr), kValueFirstError);
  return text.GetText();
}

TEST_F(ValueConversionTest, BindingFollowsTheVersionRules) {
  // This one call comes from the binding in SetUp, since nothing was bound in this test so far.
  EXPECT_EQ(StandInHost().CallsNamed("pQueryProxy").size(), 1u);
  EXPECT_EQ(StandInHost().CallsNamed("pQueryProxy")[0].anArgs[0], 102);
  EXPECT_NE(BoundValueFactory(), nullptr);
  struct Case {
    int version;
    int oldest;
  };
  // The second argument is the runtime's version and the third is the oldest one it still accepts.
  // Version 1 is too old for the module, and a runtime that accepts nothing below 3 turns away a
  // module at 2. Version 5 that still accepts 2 binds further down.
  for (const Case& c : {Case{1, 1}, Case{2, 3}, Case{1, 0}}) {
    // Unbinding first makes sure that a hook found afterwards could come just from the refused
    // binding.
    UnbindConversionHooks();
    EXPECT_EQ(bInitVKConvFromVM(StandInHost().Handle(), c.version, c.oldest), 0) << c.version << "," << c.oldest;
    EXPECT_EQ(BoundConversionHook(), nullptr);
    EXPECT_EQ(BoundValueFactory(), nullptr);
  }
  // Later versions that still accept 2 bind.
  EXPECT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 5, 2), 1);
  EXPECT_NE(BoundEndConversion(), nullptr);
  // A runtime module without the hooks, and no module at all.
  platform::ModuleHandle bare = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqzhostbare.so");
  // This module loads properly but lacks the entry points, so the 0 below comes from the failed
  // lookup and not from a failed load.
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bInitVKConvFromVM(bare, 2, 1), 0);
  platform::FreeModule(bare);
  EXPECT_EQ(bInitVKConvFromVM(nullptr, 2, 1), 0);
  // Nothing bound: a conversion answers 105 and calls nothing.
  UnbindConversionHooks();
  CValue value = CValue::CValueFromInt(3);
  size_t before = HookCalls();
  // The missing hook is noticed before any call: the recorded count stays the same and the value
  // is still an integer.
  EXPECT_EQ(value.ConvertTo(kTypeWideText, nullptr, 0), kValueUnsupported);
  EXPECT_EQ(HookCalls(), before);
  EXPECT_EQ(value.GetTypeWord(), kTypeInt32);
  // Binds again for whatever runs next. An oldest accepted version of 2 is the upper limit that
  // still fits.
  ASSERT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 2, 2), 1);
}

// Goes from integer to text and from that text to a 64-bit integer, so the second conversion works
// on the result of the first.
TEST_F(ValueConversionTest, IntegersAndTextsBothWays) {
  CValue value = CValue::CValueFromInt(-42);
  EXPECT_EQ(value.ConvertTo(kTypeWideText, nullptr, 0), kValueDone);
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(TextOf(value), u"-42");
  EXPECT_EQ(value.ConvertTo(kTypeInt64, nullptr, 0), kValueDone);
  int64_t number = 0;
  EXPECT_EQ(value.GetInt64(number), kValueDone);
  EXPECT_EQ(number, -42);
  // The hook received the source and target codes, the flags and no options.
  std::vector<HostStubCall> calls = StandInHost().CallsNamed("nConversionDepassementExt");
  // Two conversions give two hook calls. The recorded arguments hold the source code at 0, the
  // target code at 1 and, at 3, a value that is -1 when no options were passed.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].anArgs[0], kTypeInt32);
  EXPECT_EQ(calls[0].anArgs[1], kTypeWideText);
  EXPECT_EQ(calls[1].anArgs[0], kTypeWideText);
  EXPECT_EQ(calls[1].anArgs[3], -1);
  // Each successful conversion is followed by one end call.
  EXPECT_EQ(StandInHost().CallsNamed("FinConversion").size(), 2u);
}

struct ConversionCase {
  const char16_t* text;
  uint8_t target;
  const char16_t* expected;  // the text of the result; null: the conversion fails
};

// Takes over the set-up and the leak checks of ValueConversionTest, so failing conversions are
// checked for left-over blocks as well.
class TextConversionCases : public ValueConversionTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(TextConversionCases, TextToTargetAndBack) {
  const ConversionCase& c = GetParam();
  CValue value;
  RequireRefOk(value.SetText(c.text));
  // The marker is set before converting so that both outcomes can show it intact: on the unchanged
  // text after a failure and on the new kind after a success.
  value.SetFlag400(1);
  int32_t answer = value.ConvertTo(c.target, nullptr, 0);
  if (!c.expected) {
    EXPECT_GE(answer, kValueFirstError);
    // A failed conversion leaves the value as it was.
    EXPECT_EQ(value.GetTypeWord(), kTypeWideText | kValueMarkerBit);
    EXPECT_EQ(std::u16string(value.GetTextPtr()), c.text);
    return;
  }
  ASSERT_EQ(answer, kValueDone);
  // GetTypeCode leaves out the flag bits, so the marker needs the separate check that follows.
  EXPECT_EQ(value.GetTypeCode(), c.target);
  EXPECT_EQ(value.GetTypeWord() & kValueMarkerBit, kValueMarkerBit);
  EXPECT_EQ(TextOf(value), c.expected);
}

// The cases sit at the limits of their targets: 255 fits an unsigned byte and 256 does not, and
// month 13 is refused. Spaces around " -7 " are accepted, but the letter in "12x" is not. Currency
// keeps six decimals and cuts the rest, so 12.3456789 gives 12.345678 and not 12.345679. The
// eight-character target keeps the first eight characters of "2024013112".
INSTANTIATE_TEST_SUITE_P(
    Targets, TextConversionCases,
    ::testing::Values(ConversionCase{u"255", kTypeUInt8, u"255"}, ConversionCase{u"256", kTypeUInt8, nullptr},
                      ConversionCase{u"-129", kTypeInt8, nullptr}, ConversionCase{u" -7 ", kTypeInt16, u"-7"},
                      ConversionCase{u"4294967295", kTypeUInt32, u"4294967295"},
                      ConversionCase{u"12x", kTypeInt32, nullptr},
                      ConversionCase{u"-9223372036854775808", kTypeInt64, u"-9223372036854775808"},
                      ConversionCase{u"2.5", kTypeDouble, u"2.5"}, ConversionCase{u"0.25", kTypeFloat, u"0.25"},
                      ConversionCase{u"12.3456789", kTypeCurrency, u"12.345678"},
                      ConversionCase{u"-0.000001", kTypeCurrency, u"-0.000001"},
                      ConversionCase{u"Vrai", kTypeBoolean, u"1"}, ConversionCase{u"0", kTypeBoolean, u"0"},
                      ConversionCase{u"20240131", kTypeDateTime, u"20240131000000000"},
                      ConversionCase{u"20241301", kTypeDateTime, nullptr},
                      ConversionCase{u"abc", kTypeWideOwned, u"abc"}, ConversionCase{u"abc", kTypeNarrowOwned, u"abc"},
                      ConversionCase{u"caf\u00E9", kTypeNarrowText, u"caf\u00E9"},
                      ConversionCase{u"x", kTypeWideChar, u"x"}, ConversionCase{u"x", kTypeNarrowChar, u"x"},
                      ConversionCase{u"2024013112", kTypeFixedWide8, u"20240131"},
                      ConversionCase{u"123456789", kTypeFixedNarrow9, u"123456789"}));

TEST_F(ValueConversionTest, ConversionKeepsFlagBitsAndSkipsTheSameCode) {
  CValue value = CValue::CValueFromInt(7);
  // The bits are put straight into the type word, which leaves the payload 7 in place behind the
  // NULL bit.
  value.Data().m_wType |= kValueNullBit | kValueMarkerBit;
  // A NULL value is converted too: its payload changes kind and both bits are carried over to the
  // new word.
  EXPECT_EQ(value.ConvertTo(kTypeDouble, nullptr, 1), kValueDone);
  EXPECT_EQ(value.GetTypeWord(), kTypeDouble | kValueNullBit | kValueMarkerBit);
  // Same code, other flag bits: no call.
  size_t before = HookCalls();
  EXPECT_EQ(value.ConvertTo(kTypeDouble, nullptr, 1), kValueDone);
  EXPECT_EQ(HookCalls(), before);
  // Writing the bare code drops both flag bits, so the exact reader can show that the payload
  // behind the NULL bit did become 7.0.
  value.Data().m_wType = kTypeDouble;
  double real = 0;
  EXPECT_EQ(value.GetDoubleExact(real), kValueDone);
  EXPECT_EQ(real, 7.0);
}

TEST_F(ValueConversionTest, FailedHookLeavesTheValue) {
  CRefString text(u"kept");
  CValue value = CValue::CValueFromString(text);
  // From here on each conversion answers 1234. ConvertTo hands that number on unchanged, so
  // callers see the runtime's own error code.
  m_control.FailConversions(1234);
  EXPECT_EQ(value.ConvertTo(kTypeInt32, nullptr, 0), 1234);
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"kept");
  // The end call belongs to a successful conversion; after a failure there is no result to finish.
  EXPECT_TRUE(StandInHost().CallsNamed("FinConversion").empty());
  // These readers can't report an error. They return the default passed in, so the defaults here
  // are chosen to be easy to recognise.
  EXPECT_EQ(value.GetAsBoolean(-5), -5);
  EXPECT_EQ(value.GetDoubleConverted(1.5), 1.5);
  m_control.FailConversions(0);
}

// GetText has to convert the value itself, because the pointer it returns refers to text held by
// the value. GetAsString and GetAsBuffer fill a separate object, so the value can keep its kind.
TEST_F(ValueConversionTest, TextAccessConvertsInPlaceOrLeavesTheValue) {
  CValue number = CValue::CValueFromInt(12);
  // The first field of the options is what the hook receives as its argument 3, where a call
  // without options passes -1.
  ConversionOptions options{1252, {0, 0, 0}};
  const char16_t* text = nullptr;
  EXPECT_EQ(number.GetText(&text, &options), kValueDone);
  EXPECT_EQ(std::u16string(text), u"12");
  EXPECT_EQ(number.GetTypeWord(), kTypeWideText);
  std::vector<HostStubCall> calls = StandInHost().CallsNamed("nConversionDepassementExt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].anArgs[2], 1);
  EXPECT_EQ(calls[0].anArgs[3], 1252);
  // GetAsString and GetAsBuffer leave the value unchanged.
  CValue real;
  real.SetDouble(0.5);
  CRefString asString;
  EXPECT_EQ(real.GetAsString(asString, nullptr), kValueDone);
  EXPECT_EQ(std::u16string(asString.GetText()), u"0.5");
  CRefBuffer asBuffer;
  EXPECT_EQ(real.GetAsBuffer(asBuffer, nullptr), kValueDone);
  EXPECT_STREQ(asBuffer.GetText(), "0.5");
  EXPECT_EQ(real.GetTypeWord(), kTypeDouble);
  // Readers that convert a copy.
  CValue truth;
  RequireRefOk(truth.SetText(u"1"));
  // The text "1" is converted in a copy, and the type check that follows shows that the original
  // is still text.
  EXPECT_EQ(truth.GetAsBoolean(0), 1);
  EXPECT_EQ(truth.GetTypeWord(), kTypeWideText);
  CValue decimal;
  RequireRefOk(decimal.SetText(u"2.25"));
  EXPECT_EQ(decimal.GetDouble(), 2.25);
  CValue empty;
  // An empty value gives a pointer to an empty text and not null, so the result can be read
  // directly.
  EXPECT_EQ(std::u16string(empty.GetTextPtr()), u"");
}

TEST_F(ValueConversionTest, DateTimeAndCurrencyForms) {
  CValue moment;
  // The date word packs the year above bit 16, the month above bit 8 and the day below: 2024, 1,
  // 31. The time is counted in milliseconds: 12:34:56.789 is 45296 seconds and 789, or 45296789.
  moment.SetDateTime(2024u << 16 | 1u << 8 | 31u, ((12 * 60 + 34) * 60 + 56) * 1000 + 789);
  EXPECT_EQ(TextOf(moment), u"20240131123456789");
  CValue date(moment);
  // The fixed kinds each keep one half of the moment: eight characters hold the date and nine hold
  // the time down to the millisecond.
  EXPECT_EQ(date.ConvertTo(kTypeFixedWide8, nullptr, 0), kValueDone);
  EXPECT_EQ(std::u16string(date.GetTextPtr()), u"20240131");
  CValue time(moment);
  EXPECT_EQ(time.ConvertTo(kTypeFixedWide9, nullptr, 0), kValueDone);
  EXPECT_EQ(std::u16string(time.GetTextPtr()), u"123456789");
  // Nine characters carry no date, so the way back gives a date word of 0 and just the time is
  // restored.
  EXPECT_EQ(time.ConvertTo(kTypeDateTime, nullptr, 0), kValueDone);
  uint32_t words[2] = {};
  // The payload is read as two 32-bit words, the date first and the milliseconds second.
  std::memcpy(words, time.GetPayload(), 8);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], ((12u * 60 + 34) * 60 + 56) * 1000 + 789);
  CValue money;
  // Currency counts millionths, so -1500000 is -1.5. The number is spread over words of 32, 32 and
  // 16 bits, and a negative one must fill the upper words with ones.
  money.SetCurrency(static_cast<uint32_t>(-1500000), 0xFFFFFFFF, 0xFFFF);  // -1.5
  EXPECT_EQ(TextOf(money), u"-1.5");
  EXPECT_EQ(money.ConvertTo(kTypeInt32, nullptr, 0), kValueDone);
  int32_t whole = 0;
  EXPECT_EQ(money.GetInt(whole), kValueDone);
  // The fraction is cut towards zero, so -1.5 gives -1 and not -2.
  EXPECT_EQ(whole, -1);
}

// Counts the live objects after each step to show who owns them: a value owns exactly one, a copy
// gets its own, and all are gone when the values are.
TEST_F(ValueConversionTest, RuntimeObjectsComeFromTheFactory) {
  {
    CValue object;
    object.SetType(kTypeRuntimeObject);
    // Setting the type is enough to make the object; no data has been given yet.
    EXPECT_EQ(m_control.LiveValueObjects(), m_liveObjects + 1);
    // Data shorter than the 18-byte form is padded.
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(object.Data().SetData(five, 5), kValueDone);
    uint8_t area[kRuntimeObjectDataSize];
    // Filled with a byte other than zero, so the zeros found at 5 and 17 must have been written by
    // CopyData.
    std::memset(area, 0xEE, sizeof area);
    EXPECT_EQ(object.Data().CopyData(area), kValueDone);
    EXPECT_EQ(area[4], 5);
    EXPECT_EQ(area[5], 0);
    EXPECT_EQ(area[17], 0);
    uint32_t size = 0;
    static_cast<void>(object.Data().GetDataSize(&size));
    EXPECT_EQ(size, kRuntimeObjectDataSize);
    EXPECT_EQ(object.Data().IsNotNegative(), 1);
    CValue copy(object);
    // The copy has an object of its own and does not share the first one, so either value can be
    // destroyed first.
    EXPECT_EQ(m_control.LiveValueObjects(), m_liveObjects + 2);
    std::memset(area, 0, sizeof area);
    static_cast<void>(copy.Data().CopyData(area));
    EXPECT_EQ(area[0], 1);
    // A conversion to a runtime object takes the object the hook made (a pointer in
    // the area), then the hook's own object is released.
    CValue number = CValue::CValueFromInt(77);
    EXPECT_EQ(number.ConvertTo(kTypeRuntimeObject, nullptr, 0), kValueDone);
    std::memset(area, 0, sizeof area);
    static_cast<void>(number.Data().CopyData(area));
    EXPECT_EQ(area[0], 77);
    // The three objects are those of object, copy and number. A fourth would mean that the one
    // made by the hook was not released after the value took its data.
    EXPECT_EQ(m_control.LiveValueObjects(), m_liveObjects + 3);
  }
  EXPECT_EQ(m_control.LiveValueObjects(), m_liveObjects);
}

using Bytes = std::vector<uint8_t>;

// The bytes are copied out before the stream goes out of scope and its data with it.
Bytes SavedForm(CValue& value) {
  CSerialStream stream;
  value.Save(stream);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// The error id a call raises: 0 none, -1 std::bad_alloc.
int32_t RaisedBy(const std::function<void()>& call) {
  // Lets a test compare error ids directly. Exceptions of other types are not caught, so they end
  // the test as a failure.
  try {
    call();
  } catch (const CXError& error) {
    return error.GetId();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

void LoadForm(CValue& value, const Bytes& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), uint32_t(bytes.size()));
  // Writing leaves the position at the end, so without the rewind the load would find nothing to
  // read.
  stream.Rewind();
  value.Load(stream);
}

Bytes ObjectData(CValue& value) {
  // CopyData gets no size, so the area must have room for the full data of a runtime object.
  Bytes area(kRuntimeObjectDataSize, 0);
  EXPECT_EQ(value.Data().CopyData(area.data()), kValueDone);
  return area;
}

// A saved runtime object comes back through the object its type makes; while no
// runtime makes objects, no saved bytes can give one: the load is refused with 310011
// (the value left empty), and a copy of a runtime-object value that has no object is
// refused with a numbered error, not reported as memory.
TEST_F(ValueConversionTest, SavedRuntimeObjectsNeedTheRuntime) {
  CValue object;
  object.SetType(kTypeRuntimeObject);
  const uint8_t data[kRuntimeObjectDataSize] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(object.Data().SetData(data, kRuntimeObjectDataSize), kValueDone);
  const Bytes framed = SavedForm(object);
  // The framed form puts 10 bytes before the 18 bytes of data, which gives 28. Byte 9, changed
  // further down, is thus the last byte before the data.
  ASSERT_EQ(framed.size(), 10u + kRuntimeObjectDataSize);
  // The older form has a shorter head: two bytes for the type word and four for the data size, low
  // byte first, with the data straight after them.
  Bytes older = {kTypeRuntimeObject, 0, kRuntimeObjectDataSize, 0, 0, 0};
  older.insert(older.end(), data, data + kRuntimeObjectDataSize);
  for (const Bytes& form : {framed, older}) {
    CValue loaded;
    LoadForm(loaded, form);
    EXPECT_EQ(loaded.GetTypeWord(), kTypeRuntimeObject);
    EXPECT_EQ(ObjectData(loaded), Bytes(data, data + kRuntimeObjectDataSize));
    CValue copy(loaded);
    EXPECT_EQ(ObjectData(copy), ObjectData(loaded));
  }

  UnbindConversionHooks();
  Bytes framedNull = framed;
  framedNull[9] = 0x01;  // the NULL bit
  // The count of 8 covers all the bytes that follow it, so this frame is complete, though its data
  // are 4 bytes where a runtime object has 18.
  Bytes framedShort = {0x01, 0x80, 8, 0, 0, 0, 4, 0, kTypeRuntimeObject, 0, 1, 2, 3, 4};
  struct Case {
    const char* name;
    Bytes form;
  };
  // The cases vary the form, the NULL bit and the amount of data. The last one announces 64 bytes
  // and holds two. All of them must fail with the same id, so a caller has a single error to
  // handle.
  const Case cases[] = {
      {"framed", framed},
      {"framed NULL", framedNull},
      {"framed, short data form", framedShort},
      {"older form", older},
      {"older form without data", {kTypeRuntimeObject, 0, 0, 0, 0, 0}},
      {"older form, count past the end", {kTypeRuntimeObject, 0, 0x40, 0, 0, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    // Starts with the integer 5, so an empty value afterwards shows that the refused load cleared
    // it and did not just leave it alone.
    CValue value = CValue::CValueFromInt(5);
    EXPECT_EQ(RaisedBy([&] { LoadForm(value, c.form); }), errors::kErrStreamOverrun) << c.name;
    EXPECT_TRUE(value.IsEmpty()) << c.name;
  }
  CValue orphan;
  // With nothing bound there is no factory to call, so the value has the type but no object behind
  // it.
  orphan.SetType(kTypeRuntimeObject);
  CValue target = CValue::CValueFromInt(5);
  // The refused assignment also empties the target: its former 5 is gone, so callers can't count
  // on the old value after this error.
  EXPECT_EQ(RaisedBy([&] { target = orphan; }), errors::kErrIncorrectValue);
  EXPECT_TRUE(target.IsEmpty());
  // Leaves the hooks bound again, as SetUp had them.
  ASSERT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 2, 1), 1);
}

}  // namespace
}  // namespace qz
