/*
 * Measures the stream, fills a local buffer with one positioned read and hands it to the value as
 * the last step.
 */
#include "foundation/files/StreamValue.h"

#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

bool ReadStreamIntoValue(IXStream& stream, CValue& value) {
  const uint64_t size = stream.GetSize();
  if (size == kStreamInvalidSize || size > kRefMaxUnits) return false;
  CRefBuffer buffer;
  const auto n = static_cast<int32_t>(size);
  // An empty stream skips the read and gives the value a buffer with nothing in it.
  if (n > 0) {
    if (buffer.SetSize(n) != kRefOk) return false;
    uint32_t read = 0;
    if (!stream.ReadAt(0, buffer.GetBuffer(), static_cast<uint32_t>(n), &read) || read != static_cast<uint32_t>(n))
      return false;
  }
  RequireRefOk(value.SetBinary(buffer));
  return true;
}

}  // namespace qz
