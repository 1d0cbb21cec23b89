#pragma once
// IByteRunSource: what CStateToken::FeedEnumerator digests: a series of byte runs
// and the area that receives the digest.
#include <cstdint>

namespace qz {

class IByteRunSource {
 public:
  // Slot 0: 1 with the next run in *address and *count, 0 after the last.
  virtual int32_t Next(const void** address, uint32_t* count) = 0;
  // Slot 1: the size of the output area (20).
  virtual uint32_t DigestSize() = 0;
  // Slot 2: the output area.
  virtual uint8_t* DigestArea() = 0;

 protected:
  ~IByteRunSource() = default;
};

}  // namespace qz
