#pragma once
// A byte buffer in the serialization stream: its int32 size, then its bytes.
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

// The size, then the bytes when there are any.
void WriteByteBuffer(CSerialStream& stream, const CByteBuffer& buffer);
// Reads the size, resizes the buffer and reads the bytes into it. A negative size
// or one larger than the bytes that remain raises 310011 before anything is
// allocated (the buffer is then unchanged).
void ReadByteBuffer(CSerialStream& stream, CByteBuffer& buffer);

}  // namespace qz
