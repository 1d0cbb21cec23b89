#pragma once
// Saved values beside CValue::Save and CValue::Load: a stream loaded from binary
// content, and the two-number block.
//
// Two-number block: for each of the two numbers, int32 16200 (the version) and a
// length-prefixed block holding the number: 48 3F 00 00, 08 00 00 00, the number.
#include <cstdint>

namespace qz {

class CSerialStream;
class CValue;

inline constexpr int32_t kNumberPairVersion = 16200;
inline constexpr int32_t kNumberPairLastVersion = 16299;

// A value whose full type word is 28 (binary content) is written at the stream's
// position as coded bytes and the stream rewound (answer 1); any other value only
// resets the stream (answer 0).
[[nodiscard]] int32_t LoadStreamFromBinaryValue(CValue& value, CSerialStream& stream);

void SaveNumberPair(CSerialStream& stream, int32_t first, int32_t second);
// Versions 16200 to 16299 are read; each block is closed with the block-end check.
void LoadNumberPair(CSerialStream& stream, int32_t& first, int32_t& second);

}  // namespace qz
