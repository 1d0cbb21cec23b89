/*
 * Lends the caller's buffers to an LZW codec for one call at a time. Each run attaches input and
 * output under the codec's lock and detaches the input before the lock is released.
 */
#include "foundation/serial/StreamCompressor.h"

namespace qz {

CStreamCompressor::~CStreamCompressor() = default;

void CStreamCompressor::SetUp(uint8_t mode) {
  if (m_codec && (mode == m_mode || mode == kModeStoredOnly)) return;
  const bool storedOnly = mode == kModeStoredOnly;
  m_codec = std::make_unique<CLzwCodec>(storedOnly);
  m_mode = storedOnly ? kModeStoredOnly : kModeLzw;
}

int64_t CStreamCompressor::Compress() {
  if (!m_codec) SetUp(kModeLzw);
  int64_t size;
  {
    platform::CriticalSectionLock guard(m_codec->Lock());
    m_codec->SetInput(m_input, m_inputLength);
    m_codec->SetOutput(m_output, m_outputSize);
    size = m_codec->Compress();
    m_codec->SetInput(nullptr, 0);
  }
  m_input = nullptr;
  return size;
}

int64_t CStreamCompressor::Decompress() {
  if (m_input == nullptr || m_inputLength < 1) return -1;
  const uint8_t remembered = m_mode;
  // The block's first byte names the mode it was coded with, so the codec is chosen from the data.
  SetUp(m_input[0]);
  int64_t size;
  {
    platform::CriticalSectionLock guard(m_codec->Lock());
    m_codec->SetInput(m_input, m_inputLength);
    m_codec->SetOutput(m_output, m_outputSize);
    m_codec->SetGrowableOutput(m_growable);
    try {
      size = m_codec->Decompress();
    } catch (...) {
      // The codec outlives this call, so a failed run must not leave it pointing at the caller's
      // areas.
      m_codec->SetGrowableOutput(nullptr);
      m_codec->SetInput(nullptr, 0);
      throw;
    }
    m_codec->SetGrowableOutput(nullptr);
    m_codec->SetInput(nullptr, 0);
  }
  SetUp(remembered);
  return size;
}

}  // namespace qz
