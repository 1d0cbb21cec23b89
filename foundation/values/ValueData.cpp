// The type-code registry of the handler tables and the record operations of
// CValueData: type switching with the initial payloads, the marker bit, the real
// reader.
#include "foundation/values/ValueData.h"

#include <array>
#include <cstring>

#include "foundation/values/ValueFamilies.h"

namespace qz {
namespace {

using namespace valuedata;

// How a fresh payload starts, beyond all zero bytes.
enum class Initial : uint8_t { Zero, NineZeroWide, NineZeroNarrow, RuntimeObject, Bytes32 };

// One row per storable code. Rows may share a table: 16, 148 and 149 all use the wide text table,
// so the table pointer alone doesn't tell the code; the type word does.
struct TypeEntry {
  uint8_t code;
  const ValueHandlerTable* table;
  Initial initial;
};

// Every type code that a value can hold, with its table.
constexpr TypeEntry kTypeEntries[] = {
    {kTypeBoolean, &gstBooleanValue, Initial::Zero},
    {kTypeUInt8, &gstUInt8Value, Initial::Zero},
    {kTypeUInt16, &gstUInt16Value, Initial::Zero},
    {kTypeUInt32, &gstUInt32Value, Initial::Zero},
    {kTypeUInt64, &gstUInt64Value, Initial::Zero},
    {kTypeInt8, &gstInt8Value, Initial::Zero},
    {kTypeInt16, &gstInt16Value, Initial::Zero},
    {kTypeInt32, &gstInt32Value, Initial::Zero},
    {kTypeInt64, &gstInt64Value, Initial::Zero},
    {kTypeCurrency, &gstCurrencyValue, Initial::Zero},
    {kTypeFloat, &gstFloatValue, Initial::Zero},
    {kTypeDouble, &gstDoubleValue, Initial::Zero},
    {kTypeRuntimeObject, &gstRuntimeObjectValue, Initial::RuntimeObject},
    {kTypeInt32Second, &gstInt32SecondValue, Initial::Zero},
    {kTypeWideText, &gstWideTextValue, Initial::Zero},
    {kTypeNarrowChar, &gstNarrowCharValue, Initial::Zero},
    {kTypeNarrowOwned, &gstNarrowOwnedValue, Initial::Zero},
    {kTypeNarrowText, &gstNarrowTextValue, Initial::Zero},
    {kTypeFixedWide8, &gstFixedWide8Value, Initial::Zero},
    {kTypeFixedWide9, &gstFixedWide9Value, Initial::NineZeroWide},
    {kTypeDateTime, &gstDateTimeValue, Initial::Zero},
    {kTypeBytes8, &gstBytes8Value, Initial::Zero},
    {kTypeBinary, &gstBinaryValue, Initial::Zero},
    {kTypeBorrowedBlock, &gstBorrowedBlockValue, Initial::Zero},
    {kTypeFileRef, &gstFileRefValue, Initial::Zero},
    {kTypeObjectOrNull, &gstObjectOrNullValue, Initial::Zero},
    {kTypeFontValue, &gstCountedRecordValue, Initial::Zero},
    {kTypeWideChar, &gstWideCharValue, Initial::Zero},
    {kTypeInterface, &gstInterfaceValue, Initial::Zero},
    {kTypeObject108, &gstObject108Value, Initial::Zero},
    {kTypeWideOwned, &gstWideOwnedValue, Initial::Zero},
    {kTypeElementRef, &gstElementRefValue, Initial::Zero},
    {kTypeFixedNarrow8, &gstFixedNarrow8Value, Initial::Zero},
    {kTypeFixedNarrow9, &gstFixedNarrow9Value, Initial::NineZeroNarrow},
    {kTypeObject135, &gstObject108Value, Initial::Zero},
    {kTypeObject136, &gstObject108Value, Initial::Zero},
    {kTypeObject141, &gstObject108Value, Initial::Zero},
    {kTypeObject142, &gstObject108Value, Initial::Zero},
    {kTypeObjectRef, &gstObjectRefValue, Initial::Zero},
    {kTypeWideText148, &gstWideTextValue, Initial::Zero},
    {kTypeWideText149, &gstWideTextValue, Initial::Zero},
    {kTypeBytes8Second, &gstBytes8SecondValue, Initial::Zero},
    {kTypeBytes16, &gstBytes16Value, Initial::Zero},
    {kTypeBytes16Exact, &gstBytes16ExactValue, Initial::Zero},
    {kTypeBytes32, &gstBytes32Value, Initial::Bytes32},
};

// Both arrays are indexed by the low byte of a type word. With 256 slots, no byte value needs a
// bounds check. A null table marks a code that no value can hold, such as 0, 15 or 20.
struct Registry {
  std::array<const ValueHandlerTable*, 256> tables{};
  std::array<Initial, 256> initial{};
};

// Runs at compile time. Codes without a row keep the null table and Initial::Zero; if two rows had
// the same code, the later one would win.
constexpr Registry MakeRegistry() {
  Registry registry;
  for (const TypeEntry& entry : kTypeEntries) {
    registry.tables[entry.code] = entry.table;
    registry.initial[entry.code] = entry.initial;
  }
  return registry;
}

// Constant initialization makes lookups valid even from constructors of static objects in other
// source files.
constinit const Registry kRegistry = MakeRegistry();

}  // namespace

// Code 0 answers null here, not the empty type's table; that one comes from EmptyValueHandler.
const ValueHandlerTable* ValueHandlerOfCode(uint8_t code) {
  if (code == kTypeInt32Alias) code = kTypeInt32;
  return kRegistry.tables[code];
}

const ValueHandlerTable* EmptyValueHandler() { return &gstEmptyValue; }

// The comparison uses the full type word, so a NULL Int32 (0x108) switched to 8 is rebuilt as a
// plain zero. Switching an Int32 to 15 also resets it, because 8 differs from 15 before the alias
// is mapped.
void CValueData::SwitchType(uint16_t code) {
  if (m_wType == code) return;
  // Must come before the memset: the old type's table still needs its payload, for instance a
  // pointer to release.
  Destroy(0);
  uint8_t low = static_cast<uint8_t>(code & 0xFF);
  if (low == kTypeInt32Alias) low = kTypeInt32;
  // Clears all 22 bytes, so pointer kinds start out null and nothing of the old type shows
  // through.
  std::memset(m_abyPayload, 0, sizeof m_abyPayload);
  const ValueHandlerTable* table = kRegistry.tables[low];
  if (!table) {
    m_pHandler = &gstEmptyValue;
    m_wType = 0;
    return;
  }
  // The record is empty while the initial payload is made, so a failure leaves a
  // sound (empty) value behind.
  m_pHandler = &gstEmptyValue;
  m_wType = 0;
  switch (kRegistry.initial[low]) {
    case Initial::Zero:
      break;
    case Initial::NineZeroWide:
      // Fills bytes 0 to 17 with nine '0' characters, not zero values; the last four bytes stay
      // zero.
      for (size_t i = 0; i < 9; ++i) valuedata::StorePayload(this, char16_t{u'0'}, i * 2);
      break;
    case Initial::NineZeroNarrow:
      std::memset(m_abyPayload, '0', 9);
      break;
    case Initial::RuntimeObject:
      // With no factory bound this stores a null object. The switch to 13 still completes, and the
      // data operations then answer 102.
      InitRuntimeObjectPayload(this);
      break;
    case Initial::Bytes32:
      InitBytes32Payload(this);
      break;
  }
  m_pHandler = table;
  // Stores the mapped low byte, so NULL and marker bits in the old word or in the argument are
  // dropped: 0x110 ends as 16.
  m_wType = low;
}

// Also drops the NULL and marker bits.
void CValueData::Clear() {
  Destroy(0);
  std::memset(m_abyPayload, 0, sizeof m_abyPayload);
  m_pHandler = &gstEmptyValue;
  m_wType = 0;
}

// The NULL bit is kept: 0x108 with a non-zero flag becomes 0x508 and answers 0x108. The answer
// never shows whether the marker was set before.
uint16_t CValueData::SetFlag400(int32_t flag) {
  uint16_t previous = static_cast<uint16_t>(m_wType & ~kValueMarkerBit);
  m_wType = flag ? static_cast<uint16_t>(m_wType | kValueMarkerBit) : previous;
  return previous;
}

// Matches the full type word, so a NULL float (0x10B) or a marked double (0x40C) answers 105, and
// out is left unwritten.
int32_t CValueData::GetDouble(double* out) const {
  if (m_wType == kTypeFloat) {
    *out = double{valuedata::LoadPayload<float>(this)};
    return kValueDone;
  }
  if (m_wType == kTypeDouble) {
    *out = valuedata::LoadPayload<double>(this);
    return kValueDone;
  }
  return kValueUnsupported;
}

}  // namespace qz
