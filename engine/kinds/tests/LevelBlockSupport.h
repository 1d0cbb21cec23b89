#pragma once
// A kind's own block written by hand and put in place of the one a control saves, for
// the tests of the blocks' versions and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "controls/framework/control/Control.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {

// The element's saved bytes with its last level's block (the current version, last in
// the bytes) replaced by `block`.
inline std::vector<uint8_t> WithLastBlock(CElement* element, int32_t currentVersion,
                                          const std::vector<uint8_t>& block) {
  CByteBuffer saved;
  element->SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  for (size_t at = bytes.size() >= 8 ? bytes.size() - 8 : 0; at > 0; --at) {
    int32_t version = 0, length = 0;
    std::memcpy(&version, bytes.data() + at, 4);
    std::memcpy(&length, bytes.data() + at + 4, 4);
    if (version == currentVersion && size_t(length) == bytes.size() - at - 4) {
      bytes.resize(at);
      bytes.insert(bytes.end(), block.begin(), block.end());
      return bytes;
    }
  }
  ADD_FAILURE() << "no block of version " << currentVersion;
  return bytes;
}

// The error of loading the bytes into the control, 0 when none.
inline int32_t LoadErrorOf(CElement* element, const std::vector<uint8_t>& bytes) {
  CByteBuffer buffer;
  buffer.Assign(bytes.data(), int32_t(bytes.size()));
  try {
    element->AsControl()->LoadFromBuffer(buffer, nullptr);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

// A block of a version whose fields `write` writes, its length counting itself.
inline std::vector<uint8_t> LevelBlock(int32_t version, const std::function<void(CSerialStream&)>& write) {
  CSerialStream s(0, 0);
  s.WriteDword(version);
  const uint32_t at = s.BeginBlock();
  write(s);
  s.EndBlock(at);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

}  // namespace qz::test
