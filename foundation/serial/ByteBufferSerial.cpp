/*
 * Moves a byte buffer through a serialization stream, checking an incoming size against what the
 * stream still holds before the buffer is resized to it.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/ByteBufferSerial.h"

#include "foundation/errors/XErrorModule31.h"

namespace qz {

void WriteByteBuffer(CSerialStream& stream, const CByteBuffer& buffer) {
  const int32_t size = buffer.GetSize();
  stream.WriteDword(size);
  if (size > 0) stream.Write(buffer.GetData(), static_cast<uint32_t>(size));
}

void ReadByteBuffer(CSerialStream& stream, CByteBuffer& buffer) {
  const int32_t size = stream.ReadDwordValue();
  if (size > 0) stream.DecodeCheck(uint32_t(size));
  // A non-negative size keeps its value in the unsigned cast, while -1 would become 4294967295, so
  // the sign is tested first.
  if (size < 0 || static_cast<uint32_t>(size) > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(size), uint64_t(stream.Remaining()));
  }
  buffer.Resize(size);
  if (buffer.GetData() != nullptr) {
    stream.Read(buffer.GetData(), static_cast<uint32_t>(size));
  } else {
    stream.Seek(size, kSeekFromPosition);  // a buffer without storage skips the bytes
  }
}

}  // namespace qz
