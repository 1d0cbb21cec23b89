// CByteBuffer: a small malloc'd byte buffer.
#include "foundation/core/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace qz {

CByteBuffer::CByteBuffer(const CByteBuffer& other) { Assign(other.m_data, other.m_size); }

// Copies before touching its own members, so a std::bad_alloc leaves this buffer as it was; the
// swapped-out data is freed with the local copy.
CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other) {
  if (this != &other) {
    CByteBuffer copy(other);
    std::swap(m_data, copy.m_data);
    std::swap(m_size, copy.m_size);
  }
  return *this;
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
  if (this != &other) {
    std::free(m_data);
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

CByteBuffer::~CByteBuffer() { std::free(m_data); }

// The size is set last, after the allocation succeeded, so a throw never leaves a size without
// data behind it.
void CByteBuffer::Resize(int32_t n) {
  if (n < 0) n = 0;
  if (n == m_size) return;
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  if (n == 0) return;
  m_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  if (!m_data) throw std::bad_alloc();
  m_size = n;
}

void CByteBuffer::Assign(const void* bytes, int32_t n) {
  if (n < 0) n = 0;
  // With 8 bytes held, assigning 4 from offset 2 would otherwise make Resize free the source
  // before the copy. The local buffer has no data, so the nested call skips this branch.
  if (bytes && n && m_data && static_cast<const uint8_t*>(bytes) >= m_data &&
      static_cast<const uint8_t*>(bytes) < m_data + m_size) {
    // Assigning a part of itself: copy aside first (Resize frees the data).
    CByteBuffer copy;
    copy.Assign(bytes, n);
    *this = std::move(copy);
    return;
  }
  Resize(n);
  // A null source with a positive n gives n zero bytes.
  if (n && bytes) std::memcpy(m_data, bytes, static_cast<size_t>(n));
  else if (n) std::memset(m_data, 0, static_cast<size_t>(n));
}

}  // namespace qz
