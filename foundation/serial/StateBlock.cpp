#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"

#include "foundation/errors/XErrorModule31.h"

namespace qz {

CStateBlockWriter::CStateBlockWriter(CSerialStream& stream, int32_t version) : m_stream(stream), m_offset(0) {
  m_stream.WriteDword(version);
  m_offset = m_stream.BeginBlock();
}

CStateBlockWriter::CStateBlockWriter(CSerialStream& stream) : m_stream(stream), m_offset(m_stream.BeginBlock()) {}

void CStateBlockWriter::End() {
  if (m_ended) return;
  m_stream.EndBlock(m_offset);
  m_ended = true;
}

CStateBlockReader::CStateBlockReader(CSerialStream& stream, int32_t oldestVersion, int32_t newestVersion)
    : m_stream(stream) {
  m_version = m_stream.ReadBoundedInt(oldestVersion, newestVersion);
  Open();
}

CStateBlockReader::CStateBlockReader(CSerialStream& stream, LengthOnlyBlock form)
    : m_stream(stream), m_version(form.version) {
  Open();
}

void CStateBlockReader::Open() {
  m_offset = m_stream.GetPosition();
  const uint32_t end = m_stream.ReadBlockLength(m_length);
  if (m_length == 0) return;
  // The length counts its own four bytes: anything shorter is not a block.
  if (m_length < 4) ThrowModuleError(errors::kErrStreamOverrun, int64_t(4), int64_t(m_length));
  m_previous = m_stream.EnterBlock(m_offset, end);
  m_open = true;
}

CStateBlockReader::~CStateBlockReader() {
  if (m_open) m_stream.LeaveBlock(m_previous);
}

void CStateBlockReader::End() {
  if (!m_open) return;
  m_stream.LeaveBlock(m_previous);
  m_open = false;
  CheckBlockEnd(m_stream, m_offset, m_length);
}

void CStateBlockReader::Skip() {
  if (!m_open) return;
  m_stream.LeaveBlock(m_previous);
  m_open = false;
  const uint64_t end = uint64_t(m_offset) + uint64_t(m_length);
  if (end > m_stream.GetLength()) ThrowModuleError(errors::kErrStreamOverrun, int64_t(end), int64_t(m_stream.GetLength()));
  m_stream.Seek(int64_t(end), kSeekFromStart);
}

}  // namespace qz
