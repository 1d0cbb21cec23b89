// Handler tables of the empty type and of the fixed-size scalar kinds: boolean,
// the integers, currency, the reals, the date-time and the 8- and 16-byte kinds.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/values/Decimal.h"
#include "foundation/text/NumberText.h"
#include "foundation/values/ValueFamilies.h"

namespace qz::valuedata {
namespace {

// The empty type: no payload; every setter leaves the value empty.
struct EmptyFamily : ValueFamilyBase<EmptyFamily> {
  static constexpr bool kSlot9TakesText = true;  // slot 9 does nothing
};

// Boolean: a 32-bit word, 0 = false. Slot 8 zeroes the word, then copies at most 4
// bytes of the data (the common fixed-size SetData).
struct BooleanFamily : FixedFamily<BooleanFamily, kTypeBoolean, 4> {};

// Unsigned integers: wrap; the increment reports 1 when the old value was the
// largest, the decrement when it was 0.
template <typename T, uint8_t Code>
struct UnsignedFamily : FixedFamily<UnsignedFamily<T, Code>, Code, sizeof(T)> {
  static int32_t Step(CValueData* self, bool up) {
    T value = LoadPayload<T>(self);
    const T limit = up ? std::numeric_limits<T>::max() : T{0};
    StorePayload(self, static_cast<T>(up ? value + 1 : value - 1));
    return value == limit ? 1 : 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, true); }
  static int32_t Decrement(CValueData* self) { return Step(self, false); }
};

// Unsigned 64-bit: reports 1 when the result has its top bit set.
struct UInt64Family : FixedFamily<UInt64Family, kTypeUInt64, 8> {
  static int32_t Step(CValueData* self, bool up) {
    uint64_t value = LoadPayload<uint64_t>(self) + (up ? 1 : UINT64_MAX);
    StorePayload(self, value);
    return (value >> 63) != 0 ? 1 : 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, true); }
  static int32_t Decrement(CValueData* self) { return Step(self, false); }
};

// Signed integers up to 32 bits: computed one size wider, stored truncated, 1 when
// the result does not fit the payload's range. Slot 13 tests the sign.
template <typename T, uint8_t Code>
struct SignedFamily : FixedFamily<SignedFamily<T, Code>, Code, sizeof(T)> {
  static int32_t Step(CValueData* self, int64_t delta) {
    int64_t wide = int64_t{LoadPayload<T>(self)} + delta;
    StorePayload(self, static_cast<T>(static_cast<uint64_t>(wide)));
    return wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max() ? 1 : 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, 1); }
  static int32_t Decrement(CValueData* self) { return Step(self, -1); }
  static int32_t IsNotNegative(CValueData* self) { return LoadPayload<T>(self) >= 0 ? 1 : 0; }
};

// Signed 64-bit: wraps without a report.
struct Int64Family : FixedFamily<Int64Family, kTypeInt64, 8> {
  static int32_t Step(CValueData* self, bool up) {
    uint64_t value = LoadPayload<uint64_t>(self) + (up ? 1 : UINT64_MAX);
    StorePayload(self, value);
    return 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, true); }
  static int32_t Decrement(CValueData* self) { return Step(self, false); }
  static int32_t IsNotNegative(CValueData* self) { return LoadPayload<int64_t>(self) >= 0 ? 1 : 0; }
};

// Currency: the 10-byte CDecimal form. Stepping goes through the value's text and a
// double, as the runtime does it.
struct CurrencyFamily : FixedFamily<CurrencyFamily, kTypeCurrency, 10> {
  static int32_t Step(CValueData* self, double delta) {
    CDecimal value;
    std::memcpy(value.Words(), self->m_abyPayload, 10);
    char16_t text[CDecimal::kTextCapacity];
    value.ToText(text, CDecimal::kTextCapacity);
    double number = TextToDouble(text, nullptr) + delta;
    CDecimal result;
    if (!result.FromDouble(number)) return 1;
    std::memcpy(self->m_abyPayload, result.Words(), 10);
    return 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, 1.0); }
  static int32_t Decrement(CValueData* self) { return Step(self, -1.0); }
  static int32_t IsNotNegative(CValueData* self) { return (LoadPayload<uint16_t>(self, 8) & 0x8000u) == 0 ? 1 : 0; }
};

// Single-precision real: plus or minus 1.0; 1 when the magnitude exceeds the
// largest float.
struct FloatFamily : FixedFamily<FloatFamily, kTypeFloat, 4> {
  static int32_t Step(CValueData* self, double delta) {
    double result = double{LoadPayload<float>(self)} + delta;
    StorePayload(self, static_cast<float>(result));
    return std::fabs(result) > 3.4028234663852886e38 ? 1 : 0;
  }
  static int32_t Increment(CValueData* self) { return Step(self, 1.0); }
  static int32_t Decrement(CValueData* self) { return Step(self, -1.0); }
  static int32_t IsNotNegative(CValueData* self) { return LoadPayload<float>(self) >= 0 ? 1 : 0; }
};

struct DoubleFamily : FixedFamily<DoubleFamily, kTypeDouble, 8> {
  static int32_t Increment(CValueData* self) {
    StorePayload(self, LoadPayload<double>(self) + 1.0);
    return 0;
  }
  static int32_t Decrement(CValueData* self) {
    StorePayload(self, LoadPayload<double>(self) - 1.0);
    return 0;
  }
  static int32_t IsNotNegative(CValueData* self) { return LoadPayload<double>(self) >= 0 ? 1 : 0; }
};

// Plain byte runs: no arithmetic.
template <uint8_t Code, uint32_t Size>
struct BytesFamily : FixedFamily<BytesFamily<Code, Size>, Code, Size> {};

// 16 bytes, set from data only when exactly 16 bytes are given.
struct Bytes16ExactFamily : FixedFamily<Bytes16ExactFamily, kTypeBytes16Exact, 16> {
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    if (count != 16 || !data) return kValueUnsupported;
    return self->SetPayload(data);
  }
};

}  // namespace

constinit const ValueHandlerTable gstEmptyValue = MakeValueHandlerTable<EmptyFamily>();
constinit const ValueHandlerTable gstBooleanValue = MakeValueHandlerTable<BooleanFamily>();
constinit const ValueHandlerTable gstUInt8Value = MakeValueHandlerTable<UnsignedFamily<uint8_t, kTypeUInt8>>();
constinit const ValueHandlerTable gstUInt16Value = MakeValueHandlerTable<UnsignedFamily<uint16_t, kTypeUInt16>>();
constinit const ValueHandlerTable gstUInt32Value = MakeValueHandlerTable<UnsignedFamily<uint32_t, kTypeUInt32>>();
constinit const ValueHandlerTable gstUInt64Value = MakeValueHandlerTable<UInt64Family>();
constinit const ValueHandlerTable gstInt8Value = MakeValueHandlerTable<SignedFamily<int8_t, kTypeInt8>>();
constinit const ValueHandlerTable gstInt16Value = MakeValueHandlerTable<SignedFamily<int16_t, kTypeInt16>>();
constinit const ValueHandlerTable gstInt32Value = MakeValueHandlerTable<SignedFamily<int32_t, kTypeInt32>>();
constinit const ValueHandlerTable gstInt64Value = MakeValueHandlerTable<Int64Family>();
constinit const ValueHandlerTable gstCurrencyValue = MakeValueHandlerTable<CurrencyFamily>();
constinit const ValueHandlerTable gstFloatValue = MakeValueHandlerTable<FloatFamily>();
constinit const ValueHandlerTable gstDoubleValue = MakeValueHandlerTable<DoubleFamily>();
constinit const ValueHandlerTable gstInt32SecondValue =
    MakeValueHandlerTable<SignedFamily<int32_t, kTypeInt32Second>>();
constinit const ValueHandlerTable gstDateTimeValue = MakeValueHandlerTable<BytesFamily<kTypeDateTime, 8>>();
constinit const ValueHandlerTable gstBytes8Value = MakeValueHandlerTable<BytesFamily<kTypeBytes8, 8>>();
constinit const ValueHandlerTable gstBytes8SecondValue = MakeValueHandlerTable<BytesFamily<kTypeBytes8Second, 8>>();
constinit const ValueHandlerTable gstBytes16Value = MakeValueHandlerTable<BytesFamily<kTypeBytes16, 16>>();
constinit const ValueHandlerTable gstBytes16ExactValue = MakeValueHandlerTable<Bytes16ExactFamily>();

}  // namespace qz::valuedata
