#pragma once
// Saved-bytes helpers and owners for the tests of the item kinds.
#include <cstring>
#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {

inline Bytes ItemBlock(int32_t tag, const Bytes& payload) {
  return Le32(uint32_t(tag)) << Le32(uint32_t(payload.size() + 4)) << payload;
}
inline Bytes ItemNarrow(const std::string& text) { return Bytes(text.begin(), text.end()) << Bytes{0}; }

inline Bytes BufferBytes(const CByteBuffer& buffer) {
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline CByteBuffer ToBuffer(const Bytes& bytes) {
  CByteBuffer buffer;
  buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
  return buffer;
}

// Whether the bytes hold the 32-bit word.
inline bool HoldsWord(const Bytes& bytes, uint32_t word) {
  const Bytes needle = Le32(word);
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, needle.data(), 4) == 0) return true;
  }
  return false;
}

// The element saved, loaded into a fresh element of its kind under the same owner and
// saved again: the two saved forms, the fresh element kept in `copy`.
inline void RoundTrip(CElement& element, CElementRef& copy, Bytes& first, Bytes& second) {
  CByteBuffer saved;
  element.SaveToBuffer(saved);
  first = BufferBytes(saved);
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(element.GetTypeCode(), element.GetOwner(), false, made), 1);
  copy.Reset(made);
  made->LoadFromBufferWithOptions(saved, CSerialOptions{});
  CByteBuffer again;
  made->SaveToBuffer(again);
  second = BufferBytes(again);
}

}  // namespace qz::test

namespace qz::test {
inline std::u16string Str16(const char16_t* text) { return text ? text : u""; }
}  // namespace qz::test
