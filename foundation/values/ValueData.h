#pragma once
// The value record shared with the host language runtime and its per-type handler
// tables.
//
// A language value (CValue, Value.h) embeds a CValueData: the reference to the
// handler table of its current type, the 16-bit type word and 22 bytes of inline
// payload. The handler table is a table of operations in a fixed slot order; the
// runtime calls the same slots on the values it receives, so the order is an
// interface. Every operation takes the record it works on as its first argument
// (the way a member function takes its object), which keeps a table binary
// compatible with a table of virtual operations.
//
// Type word: low byte = the runtime's type code (ValueTypeCode), bit 0x100 = the
// language's NULL of that type, bit 0x400 = a marker that belongs to the callers;
// value operations only carry it. All other bits are zero.
//
// Handler results: 0 done, 102 no value (the empty type), 103 NULL, 105 the type
// does not support the operation. Answers of the conversion hook from 100 on are
// errors in the runtime's own numbering.
#include <cstddef>
#include <cstdint>

namespace qz {

class CValue;
class CValueData;

inline constexpr int32_t kValueDone = 0;
inline constexpr int32_t kValueFirstError = 100;
inline constexpr int32_t kValueNoValue = 102;
inline constexpr int32_t kValueIsNull = 103;
inline constexpr int32_t kValueUnsupported = 105;

inline constexpr uint16_t kValueNullBit = 0x100;
inline constexpr uint16_t kValueMarkerBit = 0x400;
inline constexpr uint16_t kValueFlagBits = kValueNullBit | kValueMarkerBit;

inline constexpr size_t kValuePayloadSize = 22;
// The data form of a runtime object (type 13).
inline constexpr uint32_t kRuntimeObjectDataSize = 18;

// Type codes of the runtime (low byte of the type word).
enum ValueTypeCode : uint8_t {
  kTypeEmpty = 0,
  kTypeBoolean = 1,
  kTypeUInt8 = 2,
  kTypeUInt16 = 3,
  kTypeUInt32 = 4,
  kTypeUInt64 = 5,
  kTypeInt8 = 6,
  kTypeInt16 = 7,
  kTypeInt32 = 8,
  kTypeInt64 = 9,
  kTypeCurrency = 10,
  kTypeFloat = 11,
  kTypeDouble = 12,
  kTypeRuntimeObject = 13,
  kTypeInt32Second = 14,
  kTypeInt32Alias = 15,  // accepted when switching, stored as 8
  kTypeWideText = 16,
  kTypeNarrowChar = 17,
  kTypeNarrowOwned = 18,
  kTypeNarrowText = 19,
  kTypeFixedWide8 = 24,
  kTypeFixedWide9 = 25,
  kTypeDateTime = 26,
  kTypeBytes8 = 27,
  kTypeBinary = 28,
  kTypeBorrowedBlock = 29,
  kTypeFileRef = 30,
  kTypeObjectOrNull = 50,
  kTypeFontValue = 65,  // a counted record; the font record of property 46 travels in it
  kTypeWideChar = 81,
  kTypeInterface = 83,
  kTypeObject108 = 108,
  kTypeWideOwned = 110,
  kTypeElementRef = 111,
  kTypeFixedNarrow8 = 128,
  kTypeFixedNarrow9 = 129,
  kTypeObject135 = 135,
  kTypeObject136 = 136,
  kTypeObject141 = 141,
  kTypeObject142 = 142,
  kTypeObjectRef = 143,
  kTypeWideText148 = 148,
  kTypeWideText149 = 149,
  kTypeBytes8Second = 150,
  kTypeBytes16 = 151,
  kTypeBytes16Exact = 154,
  kTypeBytes32 = 155,
};

// Type groups of the type code (low byte). The text groups also count codes 20 to 23
// and 134, which a value never holds (switching to them gives the empty value) but
// which the runtime's tests on a type code recognise: 20 wide, the others 8-bit.
constexpr bool IsWideTextCode(uint8_t code) {
  return code == kTypeWideText || code == 20 || code == kTypeWideChar || code == kTypeWideOwned;
}
constexpr bool IsNarrowTextCode(uint8_t code) {
  return code == kTypeNarrowChar || code == kTypeNarrowOwned || code == kTypeNarrowText || (code >= 21 && code <= 23) ||
         code == 134;
}
constexpr bool IsTextCode(uint8_t code) { return IsWideTextCode(code) || IsNarrowTextCode(code); }
// The texts of fixed length held in the payload.
constexpr bool IsFixedWideTextCode(uint8_t code) { return code == kTypeFixedWide8 || code == kTypeFixedWide9; }
constexpr bool IsFixedNarrowTextCode(uint8_t code) { return code == kTypeFixedNarrow8 || code == kTypeFixedNarrow9; }
// The integers: unsigned and signed of 8 to 64 bits, and the second 32-bit kind.
constexpr bool IsIntegerCode(uint8_t code) {
  return (code >= kTypeUInt8 && code <= kTypeInt64) || code == kTypeInt32Second;
}
// The numbers as searches, seeks and masks take them: every code from the 8-bit integer
// to the integer alias (the integers, currency, the reals and the runtime object).
constexpr bool IsNumberCode(uint8_t code) { return code >= kTypeUInt8 && code <= kTypeInt32Alias; }

// Each wide text kind with its 8-bit twin.
struct CTextKindTwin {
  uint8_t nWide;
  uint8_t nNarrow;
};
inline constexpr CTextKindTwin kTextKindTwins[] = {
    {kTypeWideText, kTypeNarrowText},     {kTypeWideChar, kTypeNarrowChar},     {kTypeWideOwned, kTypeNarrowOwned},
    {kTypeFixedWide8, kTypeFixedNarrow8}, {kTypeFixedWide9, kTypeFixedNarrow9},
};

// The operations of a handler table, in slot order. Out arguments receive the
// answer; sizes and counts are in bytes unless the name says characters.
struct ValueHandlerTable {
  int32_t (*Destroy)(CValueData* self, int32_t flags);                                           // 0
  int32_t (*CopyTo)(CValueData* self, CValue* target);                                           // 1
  int32_t (*GetPayloadSize)(CValueData* self, uint32_t* size);                                   // 2
  int32_t (*GetPayloadAddress)(CValueData* self, void** address);                                // 3
  int32_t (*CopyPayload)(CValueData* self, void* area);                                          // 4
  int32_t (*GetDataSize)(CValueData* self, uint32_t* size);                                      // 5
  int32_t (*GetDataAddress)(CValueData* self, const void** address);                             // 6
  int32_t (*CopyData)(CValueData* self, void* area);                                             // 7
  int32_t (*SetData)(CValueData* self, const void* data, uint32_t count);                        // 8
  int32_t (*SetPayload)(CValueData* self, const void* payload);                                  // 9
  int32_t (*GetNarrowText)(CValueData* self, const char** text);                                 // 10
  int32_t (*GetWideText)(CValueData* self, const char16_t** text);                               // 11
  int32_t (*GetLength)(CValueData* self, uint32_t* length);                                      // 12
  int32_t (*IsNotNegative)(CValueData* self);                                                    // 13
  int32_t (*GetDataSizeNoTerminator)(CValueData* self, uint32_t* size);                          // 14
  int32_t (*CopyDataNoTerminator)(CValueData* self, void* area);                                 // 15
  int32_t (*Increment)(CValueData* self);                                                        // 16
  int32_t (*Decrement)(CValueData* self);                                                        // 17
  int32_t (*SetFromNarrow)(CValueData* self, const char* text, uint32_t count);                  // 18
  int32_t (*SetFromNarrowText)(CValueData* self, const char* text);                              // 19
  int32_t (*SetFromWide)(CValueData* self, const char16_t* text, uint32_t count);                // 20
  int32_t (*SetFromWideText)(CValueData* self, const char16_t* text);                            // 21
  int32_t (*SetFromNarrowCp)(CValueData* self, uint32_t codePage, const char* text, uint32_t count);  // 22
  int32_t (*SetFromNarrowTextCp)(CValueData* self, uint32_t codePage, const char* text);         // 23
  int32_t (*SetFromWideCp)(CValueData* self, uint32_t codePage, const char16_t* text, uint32_t count);  // 24
  int32_t (*SetFromWideTextCp)(CValueData* self, uint32_t codePage, const char16_t* text);       // 25
  int32_t (*SetDataCopy)(CValueData* self, const void* data, uint32_t count, uint32_t flags);    // 26
  // Slots 27 to 29 exist only in the tables of the owned texts (18 and 110); the
  // other tables leave them null.
  int32_t (*SetFromTextN)(CValueData* self, const void* text, uint32_t characters);              // 27
  int32_t (*SetFromText)(CValueData* self, const void* text);                                    // 28
  int32_t (*FreeText)(CValueData* self);                                                         // 29
};

// The handler table of a type code (after 15 -> 8); null for the codes that make
// the value empty.
const ValueHandlerTable* ValueHandlerOfCode(uint8_t code);
const ValueHandlerTable* EmptyValueHandler();

// The record part of a value. Its fields are what the runtime sees: the handler
// reference, the type word, the payload (pointers in the payload are stored
// unaligned; they are read and written with memcpy). The handler reference is
// pointer-sized: on 32-bit x86 the record is 28 bytes (type word at 4, payload at
// 6) and a CValue 32; on x86-64 the record is 32 bytes (type word at 8, payload
// at 10) and a CValue 40.
class CValueData {
 public:
  const ValueHandlerTable* m_pHandler;
  uint16_t m_wType;
  uint8_t m_abyPayload[kValuePayloadSize];

  uint8_t TypeCode() const { return static_cast<uint8_t>(m_wType & 0xFF); }
  bool IsNull() const { return (m_wType & kValueNullBit) != 0; }

  // Sets (flag non-zero) or clears bit 0x400; answers the previous type word
  // without bit 0x400.
  uint16_t SetFlag400(int32_t flag);
  // Type 11 widened to double, type 12 as it is (full type word); else 105.
  [[nodiscard]] int32_t GetDouble(double* out) const;

  // Switches the record to a type code: nothing when the full type word already
  // equals it; else destroys the payload, installs the type's table and initial
  // payload (unknown codes give the empty value, type word 0).
  void SwitchType(uint16_t code);
  // Destroys the payload and installs the empty type with type word 0.
  void Clear();

  // Slot calls through the installed table.
  int32_t Destroy(int32_t flags = 0) { return m_pHandler->Destroy(this, flags); }
  [[nodiscard]] int32_t CopyTo(CValue* target) { return m_pHandler->CopyTo(this, target); }
  [[nodiscard]] int32_t GetPayloadSize(uint32_t* size) { return m_pHandler->GetPayloadSize(this, size); }
  [[nodiscard]] int32_t GetPayloadAddress(void** address) { return m_pHandler->GetPayloadAddress(this, address); }
  [[nodiscard]] int32_t CopyPayload(void* area) { return m_pHandler->CopyPayload(this, area); }
  [[nodiscard]] int32_t GetDataSize(uint32_t* size) { return m_pHandler->GetDataSize(this, size); }
  [[nodiscard]] int32_t GetDataAddress(const void** address) { return m_pHandler->GetDataAddress(this, address); }
  [[nodiscard]] int32_t CopyData(void* area) { return m_pHandler->CopyData(this, area); }
  [[nodiscard]] int32_t SetData(const void* data, uint32_t count) { return m_pHandler->SetData(this, data, count); }
  [[nodiscard]] int32_t SetPayload(const void* payload) { return m_pHandler->SetPayload(this, payload); }
  [[nodiscard]] int32_t GetNarrowText(const char** text) { return m_pHandler->GetNarrowText(this, text); }
  [[nodiscard]] int32_t GetWideText(const char16_t** text) { return m_pHandler->GetWideText(this, text); }
  [[nodiscard]] int32_t GetLength(uint32_t* length) { return m_pHandler->GetLength(this, length); }
  int32_t IsNotNegative() { return m_pHandler->IsNotNegative(this); }
  [[nodiscard]] int32_t GetDataSizeNoTerminator(uint32_t* size) {
    return m_pHandler->GetDataSizeNoTerminator(this, size);
  }
  [[nodiscard]] int32_t CopyDataNoTerminator(void* area) { return m_pHandler->CopyDataNoTerminator(this, area); }
  [[nodiscard]] int32_t Increment() { return m_pHandler->Increment(this); }
  [[nodiscard]] int32_t Decrement() { return m_pHandler->Decrement(this); }
  [[nodiscard]] int32_t SetFromNarrow(const char* text, uint32_t count) {
    return m_pHandler->SetFromNarrow(this, text, count);
  }
  [[nodiscard]] int32_t SetFromNarrowText(const char* text) { return m_pHandler->SetFromNarrowText(this, text); }
  [[nodiscard]] int32_t SetFromWide(const char16_t* text, uint32_t count) {
    return m_pHandler->SetFromWide(this, text, count);
  }
  [[nodiscard]] int32_t SetFromWideText(const char16_t* text) { return m_pHandler->SetFromWideText(this, text); }
  [[nodiscard]] int32_t SetFromNarrowCp(uint32_t cp, const char* text, uint32_t count) {
    return m_pHandler->SetFromNarrowCp(this, cp, text, count);
  }
  [[nodiscard]] int32_t SetFromNarrowTextCp(uint32_t cp, const char* text) {
    return m_pHandler->SetFromNarrowTextCp(this, cp, text);
  }
  [[nodiscard]] int32_t SetFromWideCp(uint32_t cp, const char16_t* text, uint32_t count) {
    return m_pHandler->SetFromWideCp(this, cp, text, count);
  }
  [[nodiscard]] int32_t SetFromWideTextCp(uint32_t cp, const char16_t* text) {
    return m_pHandler->SetFromWideTextCp(this, cp, text);
  }
  [[nodiscard]] int32_t SetDataCopy(const void* data, uint32_t count, uint32_t flags) {
    return m_pHandler->SetDataCopy(this, data, count, flags);
  }
  // Slots 27 to 29: 105 for the tables that do not have them.
  [[nodiscard]] int32_t SetFromTextN(const void* text, uint32_t characters) {
    return m_pHandler->SetFromTextN ? m_pHandler->SetFromTextN(this, text, characters) : kValueUnsupported;
  }
  [[nodiscard]] int32_t SetFromText(const void* text) {
    return m_pHandler->SetFromText ? m_pHandler->SetFromText(this, text) : kValueUnsupported;
  }
  int32_t FreeText() { return m_pHandler->FreeText ? m_pHandler->FreeText(this) : kValueUnsupported; }
};

#if UINTPTR_MAX == 0xFFFFFFFF
static_assert(offsetof(CValueData, m_pHandler) == 0);
static_assert(offsetof(CValueData, m_wType) == 4);
static_assert(offsetof(CValueData, m_abyPayload) == 6);
static_assert(sizeof(CValueData) == 28);
#endif

}  // namespace qz
