#pragma once
// Building blocks of the handler tables (module-internal).
//
// A family is a struct of static operations deriving from ValueFamilyBase<Family>;
// it declares only the operations in which it differs. MakeValueHandlerTable<F>()
// lays the operations out in slot order, taking the base's default where the
// family has none. The defaults that the slot table describes as "slot n" call
// slot n through the record's installed table, so a family's own slot is reached.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"

namespace qz::valuedata {

// Payload access: pointers are stored unaligned.
template <typename T>
inline T LoadPayload(const CValueData* self, size_t offset = 0) {
  T value;
  std::memcpy(&value, self->m_abyPayload + offset, sizeof(T));
  return value;
}
template <typename T>
inline void StorePayload(CValueData* self, const T& value, size_t offset = 0) {
  std::memcpy(self->m_abyPayload + offset, &value, sizeof(T));
}
inline void* LoadPointer(const CValueData* self) { return LoadPayload<void*>(self); }
inline void StorePointer(CValueData* self, const void* pointer) { StorePayload(self, pointer); }
// The pointer an area or a holder object starts with.
inline void* PointerAt(const void* address) {
  void* pointer = nullptr;
  if (address) std::memcpy(&pointer, address, sizeof pointer);
  return pointer;
}

// The NULL and marker bits of self go to the target.
inline void CopyFlagBits(const CValueData* self, CValue* target) {
  target->m_oData.m_wType =
      static_cast<uint16_t>((target->m_oData.m_wType & ~kValueFlagBits) | (self->m_wType & kValueFlagBits));
}

size_t NarrowLength(const char* text, size_t limit = SIZE_MAX);
size_t WideLength(const char16_t* text, size_t limit = SIZE_MAX);

// What an answering slot does: the answer goes to the out argument when there is one,
// and the slot's result is returned.
template <typename T>
inline int32_t Answer(T* out, std::type_identity_t<T> value, int32_t result = kValueDone) {
  if (out) *out = value;
  return result;
}

template <typename F>
struct ValueFamilyBase {
  // A family whose slot 9 takes a zero-terminated text (rather than a holder, an
  // object or payload bytes) lets slots 19 and 21 go to slot 9. For every other
  // family those slots pass the text and its length to slots 18 and 20, so a bare
  // text is never taken for a holder or read as payload bytes past its end.
  static constexpr bool kSlot9TakesText = false;

  static int32_t Destroy(CValueData* self, int32_t) {
    self->m_pHandler = EmptyValueHandler();
    return kValueDone;
  }
  static int32_t CopyTo(CValueData* self, CValue* target) {
    CopyFlagBits(self, target);
    return kValueDone;
  }
  static int32_t GetPayloadSize(CValueData*, uint32_t* size) { return Answer(size, 0, kValueNoValue); }
  static int32_t GetPayloadAddress(CValueData*, void** address) { return Answer(address, nullptr, kValueNoValue); }
  static int32_t CopyPayload(CValueData*, void*) { return kValueNoValue; }
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, 0, kValueNoValue); }
  static int32_t GetDataAddress(CValueData*, const void** address) { return Answer(address, nullptr, kValueNoValue); }
  static int32_t CopyData(CValueData*, void*) { return kValueNoValue; }
  static int32_t SetData(CValueData* self, const void* data, uint32_t) { return self->SetPayload(data); }
  static int32_t SetPayload(CValueData*, const void*) { return kValueDone; }
  static int32_t GetNarrowText(CValueData*, const char** text) { return Answer(text, nullptr, kValueUnsupported); }
  static int32_t GetWideText(CValueData*, const char16_t** text) { return Answer(text, nullptr, kValueUnsupported); }
  static int32_t GetLength(CValueData*, uint32_t* length) { return Answer(length, 0, kValueUnsupported); }
  static int32_t IsNotNegative(CValueData*) { return 1; }
  static int32_t GetDataSizeNoTerminator(CValueData* self, uint32_t* size) { return self->GetDataSize(size); }
  static int32_t CopyDataNoTerminator(CValueData* self, void* area) { return self->CopyData(area); }
  static int32_t Increment(CValueData*) { return kValueUnsupported; }
  static int32_t Decrement(CValueData*) { return kValueUnsupported; }
  static int32_t SetFromNarrow(CValueData* self, const char* text, uint32_t count) { return self->SetData(text, count); }
  static int32_t SetFromNarrowText(CValueData* self, const char* text) {
    if constexpr (F::kSlot9TakesText) {
      return self->SetPayload(text);
    } else {
      return self->SetFromNarrow(text, static_cast<uint32_t>(NarrowLength(text)));
    }
  }
  static int32_t SetFromWide(CValueData* self, const char16_t* text, uint32_t count) { return self->SetData(text, count); }
  static int32_t SetFromWideText(CValueData* self, const char16_t* text) {
    if constexpr (F::kSlot9TakesText) {
      return self->SetPayload(text);
    } else {
      return self->SetFromWide(text, static_cast<uint32_t>(WideLength(text) * 2));
    }
  }
  static int32_t SetFromNarrowCp(CValueData* self, uint32_t, const char* text, uint32_t count) {
    return self->SetFromNarrow(text, count);
  }
  static int32_t SetFromNarrowTextCp(CValueData* self, uint32_t, const char* text) { return self->SetFromNarrowText(text); }
  static int32_t SetFromWideCp(CValueData* self, uint32_t, const char16_t* text, uint32_t count) {
    return self->SetFromWide(text, count);
  }
  static int32_t SetFromWideTextCp(CValueData* self, uint32_t, const char16_t* text) { return self->SetFromWideText(text); }
  static int32_t SetDataCopy(CValueData* self, const void* data, uint32_t count, uint32_t) {
    return self->SetData(data, count);
  }
  // Only the owned-text families have slots 27 to 29.
  static constexpr bool kHasTextSlots = false;
  static int32_t SetFromTextN(CValueData*, const void*, uint32_t) { return kValueUnsupported; }
  static int32_t SetFromText(CValueData*, const void*) { return kValueUnsupported; }
  static int32_t FreeText(CValueData*) { return kValueUnsupported; }
};

template <typename F>
constexpr ValueHandlerTable MakeValueHandlerTable() {
  return ValueHandlerTable{
      &F::Destroy,
      &F::CopyTo,
      &F::GetPayloadSize,
      &F::GetPayloadAddress,
      &F::CopyPayload,
      &F::GetDataSize,
      &F::GetDataAddress,
      &F::CopyData,
      &F::SetData,
      &F::SetPayload,
      &F::GetNarrowText,
      &F::GetWideText,
      &F::GetLength,
      &F::IsNotNegative,
      &F::GetDataSizeNoTerminator,
      &F::CopyDataNoTerminator,
      &F::Increment,
      &F::Decrement,
      &F::SetFromNarrow,
      &F::SetFromNarrowText,
      &F::SetFromWide,
      &F::SetFromWideText,
      &F::SetFromNarrowCp,
      &F::SetFromNarrowTextCp,
      &F::SetFromWideCp,
      &F::SetFromWideTextCp,
      &F::SetDataCopy,
      F::kHasTextSlots ? &F::SetFromTextN : nullptr,
      F::kHasTextSlots ? &F::SetFromText : nullptr,
      F::kHasTextSlots ? &F::FreeText : nullptr,
  };
}

// Slot 1 of the families that copy by the target's slot 9: the target becomes `code`
// and takes `payload` through its own slot 9; the NULL and marker bits follow.
inline int32_t CopyThroughSlot9(CValueData* self, CValue* target, uint16_t code, const void* payload) {
  if (&target->m_oData == self) return kValueDone;
  target->SetType(code);
  if (const int32_t answer = target->m_oData.SetPayload(payload); answer != kValueDone) return answer;
  CopyFlagBits(self, target);
  return kValueDone;
}

// Families whose payload is one pointer (objects, shared blocks, owned texts): slot 2
// answers the pointer's size, slot 3 its address in the payload, slot 4 copies the
// pointer, and slot 0 lets the family drop what the pointer holds (F::DropPayload,
// which leaves the pointer null) before the value becomes empty.
template <typename F>
struct PointerPayloadFamily : ValueFamilyBase<F> {
  static int32_t Destroy(CValueData* self, int32_t) {
    F::DropPayload(self);
    self->m_pHandler = EmptyValueHandler();
    return kValueDone;
  }
  static int32_t GetPayloadSize(CValueData*, uint32_t* size) { return Answer(size, sizeof(void*)); }
  static int32_t GetPayloadAddress(CValueData* self, void** address) { return Answer(address, self->m_abyPayload); }
  static int32_t CopyPayload(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, sizeof(void*));
    return kValueDone;
  }
};

// Families whose payload is a fixed run of bytes (scalars, currency, dates, the
// 8- and 16-byte kinds, the fixed texts): slots 3 and 6 give the payload's
// address, 4 and 7 copy the payload, 9 copies it in, and 1 makes the target the
// same type with the same bytes.
template <typename F, uint8_t Code, uint32_t Size>
struct FixedFamily : ValueFamilyBase<F> {
  static_assert(Size <= kValuePayloadSize);
  static int32_t CopyTo(CValueData* self, CValue* target) {
    return CopyThroughSlot9(self, target, Code, self->m_abyPayload);
  }
  static int32_t GetPayloadSize(CValueData*, uint32_t* size) { return Answer(size, Size); }
  static int32_t GetPayloadAddress(CValueData* self, void** address) { return Answer(address, self->m_abyPayload); }
  static int32_t CopyPayload(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, Size);
    return kValueDone;
  }
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, Size); }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, self->m_abyPayload); }
  static int32_t CopyData(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, Size);
    return kValueDone;
  }
  // At most `count` bytes of the data are taken, the rest of the payload is zero:
  // data shorter than the payload is never read past its end.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    uint8_t bytes[Size] = {};
    if (data) std::memcpy(bytes, data, count < Size ? count : Size);
    return self->SetPayload(bytes);
  }
  static int32_t SetPayload(CValueData* self, const void* payload) {
    if (payload) {
      std::memmove(self->m_abyPayload, payload, Size);
    } else {
      std::memset(self->m_abyPayload, 0, Size);
    }
    return kValueDone;
  }
};

// The tables (one per family; some serve several codes).
extern const ValueHandlerTable gstEmptyValue;
extern const ValueHandlerTable gstBooleanValue;
extern const ValueHandlerTable gstUInt8Value;
extern const ValueHandlerTable gstUInt16Value;
extern const ValueHandlerTable gstUInt32Value;
extern const ValueHandlerTable gstUInt64Value;
extern const ValueHandlerTable gstInt8Value;
extern const ValueHandlerTable gstInt16Value;
extern const ValueHandlerTable gstInt32Value;
extern const ValueHandlerTable gstInt64Value;
extern const ValueHandlerTable gstCurrencyValue;
extern const ValueHandlerTable gstFloatValue;
extern const ValueHandlerTable gstDoubleValue;
extern const ValueHandlerTable gstInt32SecondValue;
extern const ValueHandlerTable gstDateTimeValue;
extern const ValueHandlerTable gstBytes8Value;
extern const ValueHandlerTable gstBytes8SecondValue;
extern const ValueHandlerTable gstBytes16Value;
extern const ValueHandlerTable gstBytes16ExactValue;

extern const ValueHandlerTable gstWideTextValue;
extern const ValueHandlerTable gstNarrowCharValue;
extern const ValueHandlerTable gstNarrowOwnedValue;
extern const ValueHandlerTable gstNarrowTextValue;
extern const ValueHandlerTable gstFixedWide8Value;
extern const ValueHandlerTable gstFixedWide9Value;
extern const ValueHandlerTable gstBinaryValue;
extern const ValueHandlerTable gstWideCharValue;
extern const ValueHandlerTable gstWideOwnedValue;
extern const ValueHandlerTable gstFixedNarrow8Value;
extern const ValueHandlerTable gstFixedNarrow9Value;
extern const ValueHandlerTable gstBytes32Value;

extern const ValueHandlerTable gstRuntimeObjectValue;
extern const ValueHandlerTable gstBorrowedBlockValue;
extern const ValueHandlerTable gstFileRefValue;
extern const ValueHandlerTable gstCountedRecordValue;
extern const ValueHandlerTable gstObjectOrNullValue;
extern const ValueHandlerTable gstInterfaceValue;
extern const ValueHandlerTable gstObject108Value;
extern const ValueHandlerTable gstElementRefValue;
extern const ValueHandlerTable gstObjectRefValue;

// Initial payload of a fresh runtime object / 32-byte buffer (in their families).
void InitRuntimeObjectPayload(CValueData* self);
void InitBytes32Payload(CValueData* self);

}  // namespace qz::valuedata
