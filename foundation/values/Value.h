#pragma once
// CValue: a value of the product's language as the module sees it. Its layout is
// shared with the host language runtime: a holder count, then the value record
// (handler table, type word, 22 bytes of payload; see ValueData.h).
//
// Every type-specific operation goes through the handler table of the current type.
// Conversions go to the runtime's conversion hook (ValueHooks.h). No operation
// throws by itself except for running out of memory: failures are the handler
// results 102, 103 and 105 and the hook's errors (100 and above).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/core/RefBlock.h"
#include "foundation/values/ValueData.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

class CRefString;
class CRefBuffer;
class CSerialStream;
class CDateTime;
class CElementFacade;

namespace valuedata {
// The handler table of the shared wide text (type 16).
extern const ValueHandlerTable gstWideTextValue;
// The handler table of a wide text (type 16) held in a block its holder keeps
// (CValue::SetHeldText).
extern const ValueHandlerTable gstHeldWideTextValue;
}  // namespace valuedata

class CValue {
 public:
  // Counts the holders of a value shared on the heap; set to 0 by every
  // constructor and otherwise untouched by value operations.
  int32_t m_nHolders;
  CValueData m_oData;

  // Construction and lifetime.
  CValue();
  CValue(const CValue& other);                     // CValueCopy
  CValue(const void* payload, uint16_t typeCode);  // CValueTyped
  ~CValue() { m_oData.Destroy(0); }
  CValue& operator=(const CValue& other) {
    Assign(other);
    return *this;
  }
  static CValue CValueEmptyString();
  static CValue CValueFromBuffer(const CRefBuffer& buffer);
  static CValue CValueFromString(const CRefString& text);
  static CValue CValueFromInt(int32_t value);
  // Drops one holder of a heap-allocated value; deletes it at 0.
  static void DeleteShared(CValue* value);

  uint16_t GetTypeWord() const { return m_oData.m_wType; }
  uint8_t GetTypeCode() const { return m_oData.TypeCode(); }
  bool IsNull() const { return m_oData.IsNull(); }
  bool IsEmpty() const { return m_oData.m_wType == 0; }
  const void* GetPayload() const { return m_oData.m_abyPayload; }
  CValueData& Data() { return m_oData; }

  // Destroys the payload and becomes empty (type word 0, both flag bits gone).
  void Clear() { m_oData.Clear(); }
  // Clear, switch to the source's type code, then the source's CopyTo (which
  // copies the source's NULL and marker bits). Nothing on self-assignment.
  void Assign(const CValue& source);
  void SetType(uint16_t typeCode) { m_oData.SwitchType(typeCode); }
  // Becomes an empty value of the type (freshly initialised either way).
  void ResetToType(uint16_t typeCode);
  void ResetToText(int32_t wide) { ResetToType(wide ? kTypeWideText : kTypeNarrowText); }
  uint16_t SetFlag400(int32_t flag) { return m_oData.SetFlag400(flag); }

  // Typed setters: switch type, hand the argument to slot 9, clear both flag bits.
  // The fixed-size ones (boolean, integers, currency, double, date and date-time)
  // cannot fail and answer 0; the others answer the handler's code, and a text or
  // buffer that could not be made leaves an empty value of the type.
  int32_t SetBoolean(int32_t value);
  int32_t SetUInt32(uint32_t value);
  int32_t SetInt(int32_t value);
  int32_t SetInt64(int64_t value);
  // The three parts of the 10-byte currency form: low 32 bits, middle 32 bits,
  // top 16 bits.
  int32_t SetCurrency(uint32_t low, uint32_t middle, uint16_t high);
  int32_t SetDouble(double value);
  [[nodiscard]] int32_t SetString(const CRefString& text);
  [[nodiscard]] int32_t SetBuffer(const CRefBuffer& buffer);
  int32_t SetDateText(const char16_t* text);
  // The 8-byte form of a date-time: the packed date word, then the milliseconds.
  int32_t SetDateTime(uint32_t dateWord, uint32_t milliseconds);
  // The date and the milliseconds of the day (the sub-millisecond part is not kept).
  int32_t SetDateTime(const CDateTime& dateTime);
  [[nodiscard]] int32_t SetBinary(const CRefBuffer& buffer);
  [[nodiscard]] int32_t SetObject(CCountedHostObject* object);
  [[nodiscard]] int32_t SetText110(const char16_t* text);
  [[nodiscard]] int32_t SetElementRef(IValueObject* element);
  [[nodiscard]] int32_t SetObjectRef(IValueObject* object);
  // Type 65 holding a counted C record (CCountedRecordHead); one reference is taken.
  [[nodiscard]] int32_t SetCountedRecord(void* record);
  // Type 19 from a zero-terminated 8-bit text (through slot 8).
  [[nodiscard]] int32_t SetBufferFromText(const char* text);
  // Type 16 from a zero-terminated UTF-16 text (through slot 8); null gives the
  // empty text.
  [[nodiscard]] int32_t SetText(const char16_t* text);

  // Typed getters: 103 for a NULL value, 105 unless the full type word is the
  // type's code, else the payload through slot 4.
  [[nodiscard]] int32_t GetString(CRefString& out);
  [[nodiscard]] int32_t GetBuffer(CRefBuffer& out);
  [[nodiscard]] int32_t GetInt64(int64_t& out);
  [[nodiscard]] int32_t GetDoubleExact(double& out);
  [[nodiscard]] int32_t GetBinary(CRefBuffer& out);
  [[nodiscard]] int32_t GetFileRef(CCountedHostObject*& out);
  [[nodiscard]] int32_t GetElementRef(IValueObject*& out);
  // The record of a type-65 value (no reference taken).
  [[nodiscard]] int32_t GetCountedRecord(void*& out);
  // For a type-111 value, the referenced element's facade with one reference on the
  // element (the caller releases it); null for any other type or a null reference.
  CElementFacade* GetElementFacade() const;

  // Wider readers (full type word, so a NULL value is never read).
  [[nodiscard]] int32_t GetInt(int32_t& out) const;
  [[nodiscard]] int32_t GetSmallInt(int32_t& out) const;
  [[nodiscard]] int32_t GetInt64Widened(int64_t& out) const;
  // GetInt, else a converted copy (type 1, flags 1), else the default.
  int32_t GetAsBoolean(int32_t defaultValue) const;
  double GetDoubleConverted(double defaultValue) const;
  double GetDouble(double defaultValue = 0) const { return GetDoubleConverted(defaultValue); }

  // Text access.
  // Slot 11; a value without a wide text form is converted in place to type 16
  // (flags 1) and asked again. `out` may be null.
  [[nodiscard]] int32_t GetText(const char16_t** out, const ConversionOptions* options);
  // Never null: the static empty text when the text cannot be had.
  const char16_t* GetTextPtr();
  // A wide text (type word 16 exactly) where it lies, without a shared copy and
  // without the handler calls; false for any other value. Inline: answers read
  // every cell through it.
  bool ViewWideText(const char16_t*& text, uint32_t& length) const {
    if (m_oData.m_wType != kTypeWideText || (m_oData.m_pHandler != &valuedata::gstWideTextValue &&
                                             m_oData.m_pHandler != &valuedata::gstHeldWideTextValue)) {
      return false;
    }
    void* block = nullptr;  // the payload starts with the block's data pointer
    std::memcpy(&block, m_oData.m_abyPayload, sizeof block);
    text = block ? static_cast<const char16_t*>(block) : u"";
    length = block ? refblock::Header(block)->length / 2 : 0;
    return true;
  }
  // Held texts: a wide text (type 16) whose characters lie in room that the caller
  // keeps, so that many texts (the cells of a restored table row) take one allocation
  // between them. The room is laid out as a host block (header, characters, two zero
  // bytes), so every reader sees an ordinary wide text; whatever would keep or change
  // the text (a copy, a share, a setter) first moves it into a block of the host's own,
  // which the value then holds like any shared text. Destroying the value leaves the
  // room to its keeper, which must outlive the value while it holds the text.
  // The room one held text of that many characters takes (a multiple of 8 bytes).
  static constexpr size_t HeldTextRoom(uint32_t characters) {
    return (sizeof(RefBlockHeader) + size_t{characters} * 2 + 2 + 7) & ~size_t{7};
  }
  // Writes the text (UTF-16 units in the host's order, possibly unaligned) into the
  // room (HeldTextRoom(characters) bytes, 8-aligned) and makes the value a held text
  // over it.
  void SetHeldText(void* room, const void* characters, uint32_t count);
  bool IsHeldText() const { return m_oData.m_pHandler == &valuedata::gstHeldWideTextValue; }
  // The value as a shared string, without changing the value.
  [[nodiscard]] int32_t GetAsString(CRefString& out, const ConversionOptions* options) const;
  [[nodiscard]] int32_t GetAsBuffer(CRefBuffer& out, const ConversionOptions* options) const;
  // A wide text converted to 8 bits in the host's code page, as type 19.
  [[nodiscard]] int32_t SetBufferFromWide(const char16_t* text, int32_t length);

  // Converts the value in place (see the algorithm in Value.cpp). 0, or the
  // hook's result; a failure leaves the value as it was.
  [[nodiscard]] int32_t ConvertTo(uint16_t target, const ConversionOptions* options, int32_t flags);

  // Persistence (ValuePersistence.cpp): the framed saved form at the stream's
  // position; Load also takes the older unframed form. Load raises 310011 when the
  // stored form runs past the data; a load that fails (overrun or std::bad_alloc)
  // leaves the value empty.
  void Save(CSerialStream& stream);
  void Load(CSerialStream& stream);

  // Trace text (ValueOperations.cpp): "<Empty>", "<NULL>", the value as text, or
  // "<ERROR>" with the reason as the answer. The value is never changed.
  static int32_t GetDebugText(CRefString& out, const CValue& value);
  // Equality and order through the runtime's operator hooks (bInitVKCalcFromVM):
  // 103 when either value is NULL, 105 while the hook is not bound, else the
  // hook's answer.
  static int32_t IsEqual(const CValue& a, const CValue& b, void* context);
  static int32_t IsGreater(const CValue& a, const CValue& b, void* context);
  static int32_t IsLess(const CValue& a, const CValue& b, void* context);

  // Copying text accessors (ValueAccessors.cpp). The ConvertToString family
  // converts the value itself to type 16 and reads its string; the CopyAs family
  // leaves the value as it is. All answer 0 or the conversion's result.
  [[nodiscard]] static int32_t ConvertToString(CValue& value, CRefString& out);
  [[nodiscard]] static int32_t ConvertToStringFlags(CValue& value, int32_t flags, int32_t optionWord, CRefString& out);
  [[nodiscard]] static int32_t CopyAsString(const CValue& value, int32_t flags, const ConversionOptions* options,
                                            CRefString& out);
  [[nodiscard]] static int32_t CopyAsBufferWithOptions(const CValue& value, int32_t flags,
                                                       const ConversionOptions* options, CRefBuffer& out);
  [[nodiscard]] static int32_t CopyAsStringOpt(const CValue& value, int32_t flags, int32_t optionWord, CRefString& out);
  [[nodiscard]] static int32_t CopyAsBuffer(const CValue& value, int32_t flags, int32_t codePage, CRefBuffer& out);

  // Value tests and text-kind helpers (ValueAccessors.cpp).
  // A text kind whose text is missing or starts with a zero character / byte.
  static bool IsEmptyText(const CValue& value);
  // 1 when the value survives the round trip through a double (else through a
  // 32-bit integer) back to text unchanged; 0 otherwise.
  static int32_t IsNumber(const CValue& value, void* context);
  // Two NULLs, or two values with the marker bit, are equal; else IsEqual, with 0
  // for any failure.
  static int32_t IsEqualNullSafe(const CValue& a, const CValue& b, void* context);
  // The wide text of the value, or of a copy made in `scratch`; never null.
  static const char16_t* GetTextViaCopy(CValue& value, CValue& scratch);
  // Wide: 16 and 110 stay, others become 16; narrow: 18 and 19 stay, others
  // become 19. An empty value becomes an empty text of the kind.
  [[nodiscard]] static int32_t ConvertToTextKind(int32_t wide, int32_t flags, CValue& value);
  // Trims the text of a value (spaces only, or all white space) at its start
  // and/or end and converts it back to the kind it had.
  [[nodiscard]] static int32_t TrimText(int32_t spacesOnly, int32_t trimStart, int32_t trimEnd, CValue& value);
  // 17 -> 81, 18 -> 110, 19 -> 16, 128 -> 24, 129 -> 25 (the text kept); other
  // kinds stay.
  [[nodiscard]] static int32_t WidenTextKind(CValue& value);
  // The object pointer of a type-108 value: 103 NULL, 105 other types.
  [[nodiscard]] static int32_t GetObjectRef108(const CValue& value, void*& out);

  // Type groups on the type code (low byte).
  static bool IsTextType(uint8_t code);
  static bool IsWideText(uint8_t code);
  static bool IsNarrowTextType(uint8_t code);
  static bool IsNumericType(uint8_t code);

 private:
  // Switch type, slot 9 with the payload address, clear both flag bits.
  [[nodiscard]] int32_t SetTyped(uint8_t code, const void* payload);
  // Reads the full-type-word payload through slot 4.
  [[nodiscard]] int32_t GetTyped(uint8_t code, void* out);
};

#if UINTPTR_MAX == 0xFFFFFFFF
static_assert(offsetof(CValue, m_nHolders) == 0);
static_assert(offsetof(CValue, m_oData) == 4);
static_assert(offsetof(CValue, m_oData) + offsetof(CValueData, m_wType) == 8);
static_assert(offsetof(CValue, m_oData) + offsetof(CValueData, m_abyPayload) == 10);
static_assert(sizeof(CValue) == 32);
#else
static_assert(sizeof(CValueData::m_pHandler) == sizeof(void*));
static_assert(sizeof(CValue) == 40);
#endif

}  // namespace qz
