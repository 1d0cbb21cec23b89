/*
 * Presents content held by a provider as a stream. Opening for reading loads the whole content
 * into one malloc'd block, in which Read and Seek only move a pointer; opening for writing loads
 * nothing, and Write goes straight to the provider. Open records the access that the other
 * operations check, so it has to come first. The block survives Close and is freed by the next
 * successful load or by the destructor.
 */
#include "foundation/files/MemoryStream.h"

#include <cstdlib>
#include <cstring>

namespace qz {
namespace {

constexpr uint8_t kAccessRead = 1;
constexpr uint8_t kAccessWrite = 2;
constexpr uint32_t kMemoryOpenExistingMode = 3;

}  // namespace

CMemoryStream::CMemoryStream(IMemoryContentProvider* provider, const char16_t* text1, const char16_t* text2)
    : m_provider(provider), m_text1(DuplicateStreamText(text1)), m_text2(DuplicateStreamText(text2)) {}

CMemoryStream::~CMemoryStream() {
  std::free(m_start);
  std::free(m_text1);
  std::free(m_text2);
}

int32_t CMemoryStream::Open(const char16_t* path, uint32_t access, uint32_t, uint32_t creation, uint32_t,
                            int32_t* created) {
  if (!BeginOpen(path, created)) return 0;
  if (creation != kMemoryOpenExistingMode) return 0;
  // Reading is tested first, so a request with both access bits opens for reading only and a later
  // Write answers 0.
  if (access & kStreamRead) {
    if (m_provider == nullptr) return 0;
    uint8_t* block = nullptr;
    uint64_t size = 0;
    if (!m_provider->Load(m_text1, m_text2, &block, &size)) return 0;
    if (block == nullptr) size = 0;
    // The former block goes only after the load has succeeded; a failed load leaves block,
    // position and size as they were.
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
  return AccessOf((m_access & kAccessRead) != 0, (m_access & kAccessWrite) != 0);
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
  // The position is tested as well as the offset, because a block kept from an earlier reading can
  // leave it above 0.
  if (offset != 0 || GetPosition() != 0) return 0;
  return Write(data, count, written);
}

int32_t CMemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (!m_open || !(m_access & kAccessRead)) return 0;
  return ReadBlock(buffer, count, read);
}

int32_t CMemoryStream::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (offset != GetPosition() && !Seek(static_cast<int64_t>(offset), 0)) return 0;
  return Read(buffer, count, read);
}

int32_t CMemoryStream::Seek(int64_t offset, uint32_t origin) {
  if (!m_open || m_access != kAccessRead) return 0;
  // From the end, the offset counts backwards.
  int64_t target = 0;
  if (!SeekTarget(offset, origin, [](int64_t size, int64_t back) { return size - back; }, &target)) return 0;
  // The size itself is out of range: with 100 bytes, origin 2 and offset 10 reach 90, while offset
  // 0 gives 100 and is refused. SeekToEnd does reach it.
  if (target < 0 || target >= static_cast<int64_t>(m_size)) return 0;
  m_current = m_start + target;
  return 1;
}

uint64_t CMemoryStream::SeekToEnd() {
  if (m_open && m_access == kAccessRead) m_current = m_start + m_size;
  return m_size;
}

}  // namespace qz
