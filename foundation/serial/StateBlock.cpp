/*
 * Holds the out-of-line part of the block reader: the general length read that the inline
 * constructors fall back to, and the early exit that jumps to a block's end.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"

#include "foundation/errors/XErrorModule31.h"

namespace qz {

void CStateBlockReader::Open() {
  m_offset = m_stream.GetPosition();
  const uint32_t end = m_stream.ReadBlockLength(m_length);
  if (m_length == 0) return;
  // The length counts its own four bytes: anything shorter is not a block.
  if (m_length < 4) ThrowModuleError(errors::kErrStreamOverrun, int64_t(4), int64_t(m_length));
  m_previous = m_stream.EnterBlock(m_offset, end);
  m_open = true;
}

void CStateBlockReader::Skip() {
  if (!m_open) return;
  m_stream.LeaveBlock(m_previous);
  m_open = false;
  // Added in 64 bits: offset 0xFFFFFFF0 with length 0x20 gives 0x100000010 and is refused, where
  // 32 bits would wrap to 0x10.
  const uint64_t end = uint64_t(m_offset) + uint64_t(m_length);
  if (end > m_stream.GetLength()) ThrowModuleError(errors::kErrStreamOverrun, int64_t(end), int64_t(m_stream.GetLength()));
  m_stream.Seek(int64_t(end), kSeekFromStart);
}

}  // namespace qz
