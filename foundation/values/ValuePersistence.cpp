// The saved form of a language value in a serialization stream.
//
// Framed form (all little-endian):
//   0  2  marker 0x8001
//   2  4  length L of everything after this field
//   6  2  header size H (4)
//   8  2  the full type word (NULL 0x100 and marker 0x400 bits included)
//  10     the payload bytes of the type (L - 4 bytes)
// Older unframed form, still read: the type word; unless its low byte is 0, an
// int32 byte count n and n bytes of the value's data form.
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/ValuePersistence.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/strings/RefBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/Value.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {

namespace {

constexpr uint16_t kSavedValueMarker = 0x8001;
constexpr uint16_t kSavedValueHeaderSize = 4;

// Payload bytes of the types saved as their raw payload form.
uint32_t FixedPayloadSize(uint8_t code) {
  switch (code) {
    case kTypeBoolean:
    case kTypeUInt32:
    case kTypeInt32:
    case kTypeFloat:
      return 4;
    case kTypeUInt8:
    case kTypeInt8:
    case kTypeNarrowChar:
      return 1;
    case kTypeUInt16:
    case kTypeInt16:
    case kTypeWideChar:
      return 2;
    case kTypeUInt64:
    case kTypeInt64:
    case kTypeDateTime:
    case kTypeBytes8:
    case kTypeDouble:
    case kTypeFixedNarrow8:
      return 8;
    case kTypeCurrency:
      return 10;
    case kTypeFixedNarrow9:
      return 9;
    default:
      return 0;
  }
}

// Sets the value's data from its saved form. A form the value's type refuses (its
// answers from kValueFirstError up: a size it does not take, a type with no data form)
// leaves the type's initial value, by the type's own reading rules; an allocator's
// refusal (out of memory is thrown where it happens) fails the load.
void SetStoredData(CValueData& data, const void* bytes, uint32_t count) {
  const int32_t answer = data.SetData(bytes, count);
  if (answer < kValueFirstError) RequireRefOk(answer);
}

// A runtime object reads its saved data form into the object that the switch to its
// type made. Without one (no runtime bound to make it) saved bytes cannot give the
// value: the load is refused rather than leaving a runtime-object value with nothing in
// it, which no copy could reproduce.
void SetRuntimeObjectData(CValueData& data, const void* bytes, uint32_t count) {
  if (data.SetData(bytes, count) == kValueNoValue)
    ThrowModuleError(errors::kErrStreamOverrun, int32_t(kTypeRuntimeObject), uint64_t(count));
}

void WritePayload(CValue& value, CSerialStream& stream) {
  CValueData& data = value.Data();
  const uint8_t code = value.GetTypeCode();
  if (const uint32_t size = FixedPayloadSize(code)) {
    stream.Write(data.m_abyPayload, size);
    return;
  }
  switch (code) {
    case kTypeRuntimeObject: {
      uint8_t form[kRuntimeObjectDataSize] = {};
      static_cast<void>(data.CopyData(form));
      stream.Write(form, kRuntimeObjectDataSize);
      break;
    }
    case kTypeInt32Second: {
      int32_t v;
      std::memcpy(&v, data.m_abyPayload, 4);
      stream.WriteQword(v);
      break;
    }
    case kTypeWideText:
    case kTypeWideOwned: {
      const char16_t* text = nullptr;
      static_cast<void>(data.GetWideText(&text));
      size_t n = 0;
      if (text != nullptr)
        while (text[n] != 0) ++n;
      for (size_t i = 0; i < n; ++i) stream.WriteWord(text[i]);
      stream.WriteWord(0);
      break;
    }
    case kTypeNarrowOwned: {
      const char* text = nullptr;
      static_cast<void>(data.GetNarrowText(&text));
      stream.WriteText(text);
      break;
    }
    case kTypeNarrowText: {
      const void* bytes = nullptr;
      uint32_t size = 0;
      static_cast<void>(data.GetDataAddress(&bytes));
      static_cast<void>(data.GetDataSizeNoTerminator(&size));
      if (bytes != nullptr && size != 0) stream.Write(bytes, size);
      stream.WriteByte(0);
      break;
    }
    case kTypeFixedWide8:
    case kTypeFixedWide9: {
      const uint32_t chars = code == kTypeFixedWide8 ? 8 : 9;
      for (uint32_t i = 0; i < chars; ++i) stream.WriteByte(data.m_abyPayload[i * 2]);
      break;
    }
    case kTypeBinary: {
      const void* bytes = nullptr;
      uint32_t size = 0;
      static_cast<void>(data.GetDataAddress(&bytes));
      static_cast<void>(data.GetDataSize(&size));
      if (bytes != nullptr && size != 0) stream.Write(bytes, size);
      break;
    }
    default:
      break;  // the type's initial payload is all there is
  }
}

// Reads the payload of the value's current type from `length` bytes at the
// position (the caller bounds the reads to them).
void ReadPayload(CValue& value, CSerialStream& stream, uint32_t length) {
  CValueData& data = value.Data();
  const uint8_t code = value.GetTypeCode();
  if (const uint32_t size = FixedPayloadSize(code)) {
    uint8_t payload[kValuePayloadSize] = {};
    stream.Read(payload, size);
    static_cast<void>(data.SetPayload(payload));
    return;
  }
  switch (code) {
    case kTypeRuntimeObject: {
      uint8_t form[kRuntimeObjectDataSize];
      stream.Read(form, kRuntimeObjectDataSize);
      SetRuntimeObjectData(data, form, kRuntimeObjectDataSize);
      break;
    }
    case kTypeInt32Second: {
      const int32_t v = int32_t(stream.ReadQwordValue());
      static_cast<void>(data.SetPayload(&v));
      break;
    }
    case kTypeWideText:
    case kTypeWideOwned: {
      if (code == kTypeWideOwned) data.FreeText();
      const uint32_t chars = length < 4 ? 0 : (length - 2) / 2;
      std::vector<char16_t> text(chars + 1, 0);
      for (uint32_t i = 0; i < chars; ++i) text[i] = char16_t(stream.ReadWordValue());
      SetStoredData(data, text.data(), chars * 2);
      break;
    }
    case kTypeNarrowOwned:
    case kTypeNarrowText: {
      if (code == kTypeNarrowOwned) data.FreeText();
      const uint32_t bytes = length == 0 ? 0 : length - 1;
      std::vector<char> text(bytes + 1, 0);
      if (bytes != 0) stream.Read(text.data(), bytes);
      if (bytes != 0 || code == kTypeNarrowText) SetStoredData(data, text.data(), bytes);
      break;
    }
    case kTypeFixedWide8:
    case kTypeFixedWide9: {
      const uint32_t chars = code == kTypeFixedWide8 ? 8 : 9;
      char16_t text[10] = {};
      for (uint32_t i = 0; i < chars; ++i) text[i] = char16_t(int16_t(int8_t(stream.ReadByteValue())));
      static_cast<void>(data.SetPayload(text));
      break;
    }
    case kTypeBinary: {
      std::vector<uint8_t> bytes(length);
      if (length != 0) stream.Read(bytes.data(), length);
      SetStoredData(data, bytes.data(), length);
      break;
    }
    default:
      break;
  }
}

void ApplyFlagBits(CValue& value, uint16_t storedWord) {
  if (value.GetTypeCode() == kTypeEmpty) return;  // an empty value keeps type word 0
  value.Data().m_wType = uint16_t((value.Data().m_wType & ~kValueFlagBits) | (storedWord & kValueFlagBits));
}

// Setting a value from the data form of the older unframed saved form.
void SetFromStoredData(CValue& value, uint16_t word, const uint8_t* bytes, uint32_t n) {
  CValueData& data = value.Data();
  const uint8_t code = uint8_t(word & 0xFF);
  switch (code) {
    case kTypeRuntimeObject:
      value.SetType(kTypeRuntimeObject);
      SetRuntimeObjectData(data, bytes, n);
      break;
    case kTypeWideText: {
      value.SetType(kTypeWideText);
      const uint32_t take = n % 2 == 1 ? n - 1 : (n >= 2 ? n - 2 : 0);
      SetStoredData(data, bytes, take);
      break;
    }
    case kTypeWideOwned:
      value.SetType(kTypeWideOwned);
      SetStoredData(data, bytes, n >= 2 ? n - 2 : 0);
      break;
    default:
      value.SetType(code);
      if (n != 0) {
        const uint32_t take = code == kTypeNarrowText && bytes[n - 1] == 0 ? n - 1 : n;
        // The type reads its own data form; a form it refuses leaves its initial value.
        static_cast<void>(data.SetFromNarrow(reinterpret_cast<const char*>(bytes), take));
      }
      value.Data().m_wType &= uint16_t(~kValueFlagBits);
      break;
  }
  ApplyFlagBits(value, word);
}

}  // namespace

void CValue::Save(CSerialStream& stream) {
  stream.WriteWord(kSavedValueMarker);
  const uint32_t lengthField = stream.GetPosition();
  stream.WriteDword(0);
  stream.WriteWord(kSavedValueHeaderSize);
  stream.WriteWord(GetTypeWord());
  WritePayload(*this, stream);
  const uint32_t end = stream.GetPosition();
  stream.Seek(lengthField, kSeekFromStart);
  stream.WriteDword(int32_t(end - lengthField - 4));
  stream.Seek(end, kSeekFromStart);
}

void CValue::Load(CSerialStream& stream) {
  const uint16_t marker = stream.ReadWordValue();
  if ((marker & kSavedValueMarker) != kSavedValueMarker) {
    stream.Seek(-2, kSeekFromPosition);
    const uint16_t word = stream.ReadWordValue();
    if ((word & 0xFF) == 0) {
      Clear();
      return;
    }
    const int32_t count = stream.ReadDwordValue();
    if (count < 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(stream.Remaining()));
    stream.DecodeCheck(uint32_t(count));
    // Short payloads (most saved texts and numbers) are read into a buffer on the
    // stack: a restored table reads one value per cell.
    const uint32_t size = std::min<uint32_t>(uint32_t(count), stream.Remaining());
    uint8_t local[256];
    std::vector<uint8_t> heap;
    uint8_t* bytes = local;
    if (size > sizeof(local)) {
      heap.resize(size);
      bytes = heap.data();
    }
    stream.ReadUpTo(bytes, size);
    try {
      SetFromStoredData(*this, word, bytes, size);
    } catch (...) {
      Clear();  // never a value of the new type without its payload
      throw;
    }
    return;
  }
  const uint32_t length = uint32_t(stream.ReadDwordValue());
  const uint32_t start = stream.GetPosition();
  // The frame must lie within the data and hold its own header.
  if (length > stream.Remaining() || length < kSavedValueHeaderSize)
    ThrowModuleError(errors::kErrStreamOverrun, uint64_t(length), uint64_t(stream.Remaining()));
  const CSerialStream::ReadBounds previous = stream.EnterBlock(start, start + length);
  try {
    const uint16_t header = stream.ReadWordValue();
    const uint16_t word = stream.ReadWordValue();
    if (header < kSavedValueHeaderSize || header > length)
      ThrowModuleError(errors::kErrStreamOverrun, uint64_t(header), uint64_t(length));
    SetType(word);
    stream.Seek(int64_t(start) + header, kSeekFromStart);
    ReadPayload(*this, stream, length - header);
    ApplyFlagBits(*this, word);
  } catch (...) {
    Clear();  // never a value of the new type without its payload
    stream.LeaveBlock(previous);
    stream.Seek(int64_t(start) + length, kSeekFromStart);
    throw;
  }
  stream.LeaveBlock(previous);
  stream.Seek(int64_t(start) + length, kSeekFromStart);
}

int32_t LoadStreamFromBinaryValue(CValue& value, CSerialStream& stream) {
  if (value.GetTypeWord() != kTypeBinary) {
    stream.Reset();
    return 0;
  }
  const void* bytes = nullptr;
  uint32_t size = 0;
  static_cast<void>(value.Data().GetDataAddress(&bytes));
  static_cast<void>(value.Data().GetDataSize(&size));
  stream.WriteCodedBytes(bytes, bytes != nullptr ? size : 0);
  stream.Rewind();
  return 1;
}

void SaveNumberPair(CSerialStream& stream, int32_t first, int32_t second) {
  for (const int32_t number : {first, second}) {
    CStateBlockWriter block(stream, kNumberPairVersion);
    stream.WriteDword(number);
    block.End();
  }
}

void LoadNumberPair(CSerialStream& stream, int32_t& first, int32_t& second) {
  for (int32_t* number : {&first, &second}) {
    CStateBlockReader block(stream, kNumberPairVersion, kNumberPairLastVersion);
    *number = stream.ReadDwordValue();
    block.End();
  }
}

}  // namespace qz
