#pragma once
// Helpers for tests of saved forms: byte lists built by hand, a stream's bytes, a
// stream loaded with bytes, and the number of the error an operation raises.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator<<(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// A 32-bit word, low byte first.
inline Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

inline Bytes Data(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

// Replaces the stream's bytes and rewinds it for reading.
inline void Load(CSerialStream& s, const Bytes& bytes) {
  s.Reset();
  s.Write(bytes.data(), uint32_t(bytes.size()));
  s.Rewind();
}

// The identifier of the CXError that f raises, or 0.
inline int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CXError& e) {
    return e.GetId();
  }
  return 0;
}

}  // namespace qz::test
