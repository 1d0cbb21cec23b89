// CValue: construction, typed setters and getters, text access and conversion
// through the runtime's hook.
#include "foundation/values/Value.h"

#include <cstring>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/ValueFamilies.h"

namespace qz {

// A shared string or buffer holder is exactly its data pointer: slot 9 of the
// shared families reads the pointer found at the holder's address.
static_assert(sizeof(CRefString) == sizeof(void*));
static_assert(sizeof(CRefBuffer) == sizeof(void*));

namespace {

using valuedata::LoadPayload;
using valuedata::PointerAt;

// Where the conversion hook leaves a target's result, and how the value takes it.
enum class ResultForm : uint8_t {
  // Targets not listed in ResultFormOf take this form. For a shared text such as type 16, the
  // area's first word is the string's data pointer, so the area's address works like the address
  // of a CRefString.
  Payload,  // the area holds the payload form: slot 9 with the area's address
  Pointer,  // the area's first word is a pointer: slot 9 with that pointer
  Block,    // the area holds a pointer and a 32-bit length: slot 8 with both
};

// The form chosen here must match both what the hook writes for the target and what slot 9 of that
// type expects. A type whose setter passes the object or text pointer itself belongs in the
// pointer group; with the default form, its slot 9 would get the area's address instead of the
// object's.
ResultForm ResultFormOf(uint8_t target) {
  switch (target) {
    case kTypeRuntimeObject:
    case kTypeNarrowOwned:
    case kTypeWideOwned:
    // Object kinds take the object pointer itself, never the area's address.
    case kTypeFileRef:
    case kTypeObjectOrNull:
    case kTypeFontValue:
    case kTypeInterface:
    case kTypeObject108:
    case kTypeElementRef:
    case kTypeObject135:
    case kTypeObject136:
    case kTypeObject141:
    case kTypeObject142:
    case kTypeObjectRef:
      return ResultForm::Pointer;
    case kTypeBorrowedBlock:
      return ResultForm::Block;
    default:
      return ResultForm::Payload;
  }
}

// The handler has to be set before anything else touches the record, because even clearing or
// destroying a value goes through its handler table.
CValueData MakeEmptyRecord() {
  CValueData data;
  data.m_pHandler = EmptyValueHandler();
  data.m_wType = 0;
  std::memset(data.m_abyPayload, 0, sizeof data.m_abyPayload);
  return data;
}

}  // namespace

CValue::CValue() : m_nHolders(0), m_oData(MakeEmptyRecord()) {}

// Delegating first gives Assign a valid empty record to clear. It also means the object counts as
// constructed, so the destructor still runs if Assign throws.
CValue::CValue(const CValue& other) : CValue() { Assign(other); }

// The payload must already be in the form slot 9 of that type reads: for type 16 the address of a
// string holder, for an object kind the object pointer itself.
CValue::CValue(const void* payload, uint16_t typeCode) : CValue() {
  SetType(typeCode);
  RequireRefOk(m_oData.SetPayload(payload));
}

CValue CValue::CValueEmptyString() {
  CValue value;
  value.SetType(kTypeWideText);
  return value;
}

// The setter's answer cannot reach the caller through the returned value, so it goes to
// RequireRefOk instead.
CValue CValue::CValueFromBuffer(const CRefBuffer& buffer) {
  CValue value;
  RequireRefOk(value.SetBuffer(buffer));
  return value;
}

CValue CValue::CValueFromString(const CRefString& text) {
  CValue value;
  RequireRefOk(value.SetString(text));
  return value;
}

// The answer of SetInt can be dropped because the fixed-size setters cannot fail.
CValue CValue::CValueFromInt(int32_t number) {
  CValue value;
  value.SetInt(number);
  return value;
}

// With two holders the first call leaves 1 and keeps the value, and the second reaches 0 and
// deletes it. A value that was never counted goes from 0 to -1 and is deleted at once, so one
// holder need not count itself.
void CValue::DeleteShared(CValue* value) {
  if (value && --value->m_nHolders <= 0) delete value;
}

void CValue::Assign(const CValue& source) {
  // Without this test, Clear would destroy the payload that is about to be copied.
  if (&source == this) return;
  Clear();
  SetType(source.GetTypeCode());
  // The source's own handler does the copying, into a value already switched to its type code.
  // SetType received only the code, so the NULL and marker bits arrive with this call.
  const int32_t answer = const_cast<CValue&>(source).m_oData.CopyTo(this);
  if (answer == kValueDone) return;
  // Memory a copy cannot get is thrown where it is refused; any other answer is the
  // source's type refusing the copy (a runtime object without the runtime to make its
  // twin): the value stays empty and the caller gets the numbered error.
  Clear();
  ThrowModuleError(errors::kErrIncorrectValue, int32_t(source.GetTypeCode()), answer);
}

// A value of type 16 with text goes to type 0 and then back to 16, so the old text does not
// survive. When the type word differs, the switch alone gives the fresh payload.
void CValue::ResetToType(uint16_t typeCode) {
  if (m_oData.m_wType == typeCode) Clear();
  SetType(typeCode);
}

// The type is switched first because slot 9 must be the one of the new type's table.
int32_t CValue::SetTyped(uint8_t code, const void* payload) {
  SetType(code);
  int32_t answer = m_oData.SetPayload(payload);
  // The bits are cleared whatever slot 9 answered, so a value that was NULL before a setter is not
  // NULL after it, even if the new text could not be made.
  m_oData.m_wType = static_cast<uint16_t>(m_oData.m_wType & ~kValueFlagBits);
  return answer;
}

// The address of the parameter is good only during the call, so the handler has to copy the bytes
// before it returns. The other number setters rely on the same rule.
int32_t CValue::SetBoolean(int32_t value) { return SetTyped(kTypeBoolean, &value); }
int32_t CValue::SetUInt32(uint32_t value) { return SetTyped(kTypeUInt32, &value); }
int32_t CValue::SetInt(int32_t value) { return SetTyped(kTypeInt32, &value); }
int32_t CValue::SetInt64(int64_t value) { return SetTyped(kTypeInt64, &value); }

// The parts are copied one by one because the form has no padding: low at bytes 0 to 3, middle at
// 4 to 7, high at 8 and 9. A plain struct of these three fields would usually take 12 bytes.
int32_t CValue::SetCurrency(uint32_t low, uint32_t middle, uint16_t high) {
  uint8_t bytes[10];
  std::memcpy(bytes, &low, 4);
  std::memcpy(bytes + 4, &middle, 4);
  std::memcpy(bytes + 8, &high, 2);
  return SetTyped(kTypeCurrency, bytes);
}

int32_t CValue::SetDouble(double value) { return SetTyped(kTypeDouble, &value); }
int32_t CValue::SetString(const CRefString& text) { return SetTyped(kTypeWideText, &text); }
int32_t CValue::SetBuffer(const CRefBuffer& buffer) { return SetTyped(kTypeNarrowText, &buffer); }
// This type takes the characters themselves as its payload form, so the text pointer already is
// the payload address.
int32_t CValue::SetDateText(const char16_t* text) { return SetTyped(kTypeFixedWide8, text); }

int32_t CValue::SetDateTime(uint32_t dateWord, uint32_t milliseconds) {
  uint32_t words[2] = {dateWord, milliseconds};
  return SetTyped(kTypeDateTime, words);
}

int32_t CValue::SetDateTime(const CDateTime& dateTime) {
  return SetDateTime(dateTime.m_date.Word(), dateTime.m_nMilliseconds);
}

int32_t CValue::SetBinary(const CRefBuffer& buffer) { return SetTyped(kTypeBinary, &buffer); }
// The object pointer is passed as it is, not its address, which matches the pointer group in
// ResultFormOf. The element, object and counted record setters do the same.
int32_t CValue::SetObject(CCountedHostObject* object) { return SetTyped(kTypeFileRef, object); }
int32_t CValue::SetText110(const char16_t* text) { return SetTyped(kTypeWideOwned, text); }
int32_t CValue::SetElementRef(IValueObject* element) { return SetTyped(kTypeElementRef, element); }
int32_t CValue::SetObjectRef(IValueObject* object) { return SetTyped(kTypeObjectRef, object); }
int32_t CValue::SetCountedRecord(void* record) { return SetTyped(kTypeFontValue, record); }

// Slot 9 of type 19 would take the first bytes of a plain text for a holder's data pointer. Slot 8
// takes the characters with their length in bytes, so it is used here.
int32_t CValue::SetBufferFromText(const char* text) {
  SetType(kTypeNarrowText);
  int32_t answer = m_oData.SetData(text, static_cast<uint32_t>(valuedata::NarrowLength(text)));
  m_oData.m_wType = static_cast<uint16_t>(m_oData.m_wType & ~kValueFlagBits);
  return answer;
}

int32_t CValue::SetText(const char16_t* text) {
  SetType(kTypeWideText);
  // Slot 8 counts bytes, not characters: a text of three UTF-16 units is passed with length 6.
  int32_t answer = m_oData.SetData(text, static_cast<uint32_t>(valuedata::WideLength(text) * 2));
  m_oData.m_wType = static_cast<uint16_t>(m_oData.m_wType & ~kValueFlagBits);
  return answer;
}

// NULL is tested first because its bit is part of the type word; the comparison below would
// otherwise answer 105 for it. A value with the marker bit does fail that comparison.
int32_t CValue::GetTyped(uint8_t code, void* out) {
  if (IsNull()) return kValueIsNull;
  if (m_oData.m_wType != code) return kValueUnsupported;
  return m_oData.CopyPayload(out);
}

int32_t CValue::GetString(CRefString& out) { return GetTyped(kTypeWideText, &out); }
int32_t CValue::GetBuffer(CRefBuffer& out) { return GetTyped(kTypeNarrowText, &out); }
int32_t CValue::GetInt64(int64_t& out) { return GetTyped(kTypeInt64, &out); }
int32_t CValue::GetDoubleExact(double& out) { return GetTyped(kTypeDouble, &out); }
int32_t CValue::GetBinary(CRefBuffer& out) { return GetTyped(kTypeBinary, &out); }
int32_t CValue::GetFileRef(CCountedHostObject*& out) { return GetTyped(kTypeFileRef, &out); }
int32_t CValue::GetElementRef(IValueObject*& out) { return GetTyped(kTypeElementRef, &out); }
int32_t CValue::GetCountedRecord(void*& out) { return GetTyped(kTypeFontValue, &out); }

// Reads the payload without a handler call and leaves out untouched on failure. An unsigned 32-bit
// value keeps its bit pattern, so 4294967295 comes out as -1.
int32_t CValue::GetInt(int32_t& out) const {
  switch (m_oData.m_wType) {
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeInt32:
      out = LoadPayload<int32_t>(&m_oData);
      return kValueDone;
    default:
      return kValueUnsupported;
  }
}

// Unsigned 32-bit values are refused here, since the upper half of their range does not fit the
// result. The narrow types widen by their own sign: the byte 0xFF gives 255 as UInt8 and -1 as
// Int8. Unlike in GetInt, out is 0 after a failure.
int32_t CValue::GetSmallInt(int32_t& out) const {
  out = 0;
  switch (m_oData.m_wType) {
    case kTypeBoolean:
    case kTypeInt32:
    case kTypeInt32Second: out = LoadPayload<int32_t>(&m_oData); break;
    case kTypeUInt8: out = LoadPayload<uint8_t>(&m_oData); break;
    case kTypeUInt16: out = LoadPayload<uint16_t>(&m_oData); break;
    case kTypeInt8: out = LoadPayload<int8_t>(&m_oData); break;
    case kTypeInt16: out = LoadPayload<int16_t>(&m_oData); break;
    default: return kValueUnsupported;
  }
  return kValueDone;
}

int32_t CValue::GetInt64Widened(int64_t& out) const {
  out = 0;
  switch (m_oData.m_wType) {
    case kTypeBoolean:
    case kTypeInt32: out = LoadPayload<int32_t>(&m_oData); break;
    case kTypeUInt8: out = LoadPayload<uint8_t>(&m_oData); break;
    case kTypeUInt16: out = LoadPayload<uint16_t>(&m_oData); break;
    // Loaded as unsigned, so 4294967295 stays 4294967295 instead of becoming -1 as in GetInt.
    case kTypeUInt32: out = LoadPayload<uint32_t>(&m_oData); break;
    case kTypeInt8: out = LoadPayload<int8_t>(&m_oData); break;
    case kTypeInt16: out = LoadPayload<int16_t>(&m_oData); break;
    case kTypeInt64: out = LoadPayload<int64_t>(&m_oData); break;
    default: return kValueUnsupported;
  }
  return kValueDone;
}

// The result is not reduced to 0 or 1: an Int32 value of 7 gives 7. A NULL gives the default,
// because ConvertTo keeps the NULL bit on the copy and GetInt then refuses its type word too.
int32_t CValue::GetAsBoolean(int32_t defaultValue) const {
  int32_t out = 0;
  if (GetInt(out) == kValueDone) return out;
  CValue copy(*this);
  if (copy.ConvertTo(kTypeBoolean, nullptr, 1) < kValueFirstError && copy.GetInt(out) == kValueDone) return out;
  return defaultValue;
}

double CValue::GetDoubleConverted(double defaultValue) const {
  double out = 0;
  if (m_oData.GetDouble(&out) == kValueDone) return out;
  CValue copy(*this);
  // The conversion runs on a copy so that asking for a double never changes the value's type. Hook
  // answers below kValueFirstError count as converted.
  if (copy.ConvertTo(kTypeDouble, nullptr, 1) < kValueFirstError && copy.m_oData.GetDouble(&out) == kValueDone) {
    return out;
  }
  return defaultValue;
}

// After a conversion the value stays type 16, so a number read this way no longer answers GetInt.
// The pointer carries no ownership: it is good only while the value keeps that text.
int32_t CValue::GetText(const char16_t** out, const ConversionOptions* options) {
  const char16_t* text = nullptr;
  if (m_oData.GetWideText(&text) != kValueDone) {
    int32_t answer = ConvertTo(kTypeWideText, options, 1);
    if (answer >= kValueFirstError) return answer;
    answer = m_oData.GetWideText(&text);
    if (answer != kValueDone) return answer;
  }
  if (out) *out = text;
  return kValueDone;
}

// Like GetText, this can turn the value into type 16. Callers that must keep the type use
// GetTextViaCopy or GetAsString.
const char16_t* CValue::GetTextPtr() {
  const char16_t* text = nullptr;
  if (GetText(&text, nullptr) != kValueDone || !text) return u"";
  return text;
}

int32_t CValue::GetAsString(CRefString& out, const ConversionOptions* options) const {
  CValueData& data = const_cast<CValueData&>(m_oData);
  uint16_t word = m_oData.m_wType;
  // The full type word is compared, so a value with a NULL or marker bit does not take this
  // shortcut.
  if (word == kTypeWideText || word == kTypeWideText148 || word == kTypeWideText149) return data.CopyPayload(&out);
  const char16_t* text = nullptr;
  if (data.GetWideText(&text) == kValueDone) return out.SetText(text);
  ConversionHookFn hook = BoundConversionHook();
  if (!hook) return kValueUnsupported;
  ConversionArea area{};
  // The hook is called directly and writes only to the area, which spares a copy of the value and
  // leaves the value unchanged.
  int32_t answer = hook(m_oData.m_abyPayload, GetTypeCode(), area.abyBytes, kTypeWideText, 0, options);
  if (answer >= kValueFirstError) return answer;
  // The area holds the string's data pointer with one reference: out takes it.
  out.AttachData(static_cast<char16_t*>(PointerAt(area.abyBytes)));
  return answer;
}

int32_t CValue::GetAsBuffer(CRefBuffer& out, const ConversionOptions* options) const {
  CValueData& data = const_cast<CValueData&>(m_oData);
  if (m_oData.m_wType == kTypeNarrowText) return data.CopyPayload(&out);
  const char* text = nullptr;
  if (data.GetNarrowText(&text) == kValueDone) {
    out.AssignText(text);
    return kValueDone;
  }
  ConversionHookFn hook = BoundConversionHook();
  if (!hook) return kValueUnsupported;
  ConversionArea area{};
  int32_t answer = hook(m_oData.m_abyPayload, GetTypeCode(), area.abyBytes, kTypeNarrowText, 0, options);
  if (answer >= kValueFirstError) return answer;
  // The buffer takes over the reference held in the area, as the string does in GetAsString, so
  // the area is not handed to the end hook as in ConvertTo.
  out.AttachData(static_cast<char*>(PointerAt(area.abyBytes)));
  return answer;
}

// The text is converted into a local buffer first, so a failed conversion leaves the value as it
// was.
int32_t CValue::SetBufferFromWide(const char16_t* text, int32_t length) {
  CRefBuffer buffer;
  int32_t answer = buffer.SetFromWide(text, length, 0, HostTextCodePage());
  if (answer < kValueFirstError) RequireRefOk(SetBuffer(buffer));
  return answer;
}

int32_t CValue::ConvertTo(uint16_t target, const ConversionOptions* options, int32_t flags) {
  uint8_t code = static_cast<uint8_t>(target & 0xFF);
  // Only the type code is compared. A NULL of the target type stays NULL, and the options have no
  // effect when the kind is already right.
  if (GetTypeCode() == code) return kValueDone;
  ConversionHookFn hook = BoundConversionHook();
  EndConversionFn end = BoundEndConversion();
  // No runtime bound: nothing can be converted.
  if (!hook || !end) return kValueUnsupported;
  ConversionArea area{};
  // The value is only read here. Its old payload is given up after the answer is known to be a
  // success, so a refused conversion changes nothing.
  int32_t answer = hook(m_oData.m_abyPayload, GetTypeCode(), area.abyBytes, code, flags, options);
  if (answer >= kValueFirstError) return answer;
  // The switch and the new payload may replace the whole type word, so the NULL and marker bits
  // are saved now and put back at the end.
  uint16_t remembered = m_oData.m_wType;
  try {
    SetType(code);
    switch (ResultFormOf(code)) {
      case ResultForm::Pointer: RequireRefOk(m_oData.SetPayload(PointerAt(area.abyBytes))); break;
      case ResultForm::Block: {
        uint32_t length = 0;
        // The length follows the pointer directly, at offset 4 with 32-bit pointers and 8 with
        // 64-bit ones.
        std::memcpy(&length, area.abyBytes + sizeof(void*), sizeof length);
        RequireRefOk(m_oData.SetData(PointerAt(area.abyBytes), length));
        break;
      }
      case ResultForm::Payload: RequireRefOk(m_oData.SetPayload(area.abyBytes)); break;
    }
  } catch (...) {
    // Once the hook has succeeded, the area must be ended exactly once. This path covers a throw
    // while the value takes the result; the normal path ends it below, after slot 8 or 9 has read
    // it.
    end(area.abyBytes, code);
    throw;
  }
  // A NULL value is therefore still NULL after conversion, only of another type. The callers that
  // convert a copy depend on this.
  m_oData.m_wType = static_cast<uint16_t>((m_oData.m_wType & ~kValueFlagBits) | (remembered & kValueFlagBits));
  end(area.abyBytes, code);
  return answer;
}

bool CValue::IsTextType(uint8_t code) { return IsTextCode(code); }
bool CValue::IsWideText(uint8_t code) { return IsWideTextCode(code); }
bool CValue::IsNarrowTextType(uint8_t code) { return IsNarrowTextCode(code); }
bool CValue::IsNumericType(uint8_t code) { return IsIntegerCode(code); }

}  // namespace qz
