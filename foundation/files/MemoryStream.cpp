#include "foundation/files/MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qz {
namespace {

constexpr uint8_t kAccessRead = 1;
constexpr uint8_t kAccessWrite = 2;
constexpr uint32_t kMemoryOpenExistingMode = 3;

}  // namespace

char16_t* DuplicateStreamText(const char16_t* text) {
  if (text == nullptr) return nullptr;
  const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

CMemoryStream::CMemoryStream(IMemoryContentProvider* provider, const char16_t* text1, const char16_t* text2)
    : m_provider(provider), m_text1(DuplicateStreamText(text1)), m_text2(DuplicateStreamText(text2)) {}

CMemoryStream::~CMemoryStream() {
  std::free(m_start);
  std::free(m_path);
  std::free(m_text1);
  std::free(m_text2);
}

int32_t CMemoryStream::Open(const char16_t* path, uint32_t access, uint32_t, uint32_t creation, uint32_t,
                            int32_t* created) {
  if (created) *created = 0;
  if (m_open) return 0;
  std::free(m_path);
  m_path = DuplicateStreamText(path);
  if (creation != kMemoryOpenExistingMode) return 0;
  if (access & kStreamRead) {
    if (m_provider == nullptr) return 0;
    uint8_t* block = nullptr;
    uint64_t size = 0;
    if (!m_provider->Load(m_text1, m_text2, &block, &size)) return 0;
    if (block == nullptr) size = 0;
    std::free(m_start);
    m_start = block;
    m_current = block;
    m_size = size;
    m_access = kAccessRead;
    m_open = 1;
    return 1;
  }
  if (access & kStreamWrite) {
    m_access = kAccessWrite;
    m_open = 1;
    return 1;
  }
  return 0;
}

int32_t CMemoryStream::Close() {
  m_open = 0;
  return 1;
}

uint32_t CMemoryStream::GetAccess() const {
  uint32_t access = 0;
  if (m_access & kAccessRead) access |= kStreamRead;
  if (m_access & kAccessWrite) access |= kStreamWrite;
  return access;
}

int32_t CMemoryStream::Write(const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (!m_open || !(m_access & kAccessWrite) || m_provider == nullptr) return 0;
  if (!m_provider->Store(m_text1, m_text2, data, count)) return 0;
  if (written) *written = count;
  return 1;
}

int32_t CMemoryStream::WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (offset != 0 || GetPosition() != 0) return 0;
  return Write(data, count, written);
}

int32_t CMemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (!m_open || !(m_access & kAccessRead)) return 0;
  const uint64_t remaining = m_size - GetPosition();
  uint32_t take = count;
  if (remaining < count) {
    if (read == nullptr) return 0;
    take = static_cast<uint32_t>(remaining);
  }
  if (take > 0) std::memcpy(buffer, m_current, take);
  m_current += take;
  if (read) *read = take;
  return 1;
}

int32_t CMemoryStream::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (offset != GetPosition() && !Seek(static_cast<int64_t>(offset), 0)) return 0;
  return Read(buffer, count, read);
}

int32_t CMemoryStream::Seek(int64_t offset, uint32_t origin) {
  if (!m_open || m_access != kAccessRead) return 0;
  int64_t target;
  const auto size = static_cast<int64_t>(m_size);
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(GetPosition()) + offset; break;
    case 2: target = size - offset; break;
    default: return 0;
  }
  if (target < 0 || target >= size) return 0;
  m_current = m_start + target;
  return 1;
}

uint64_t CMemoryStream::SeekToEnd() {
  if (m_open && m_access == kAccessRead) m_current = m_start + m_size;
  return m_size;
}

}  // namespace qz
