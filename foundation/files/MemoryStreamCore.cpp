/*
 * Shared groundwork of the memory streams: it keeps the path of an opening, copies bytes out of
 * the block and works out seek targets. The derived streams check state and access before they
 * call in here, and they test the range of a target themselves.
 */
#include "foundation/files/MemoryStreamCore.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qz {

char16_t* DuplicateStreamText(const char16_t* text) {
  if (text == nullptr) return nullptr;
  const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

CMemoryStreamCore::~CMemoryStreamCore() { std::free(m_path); }

bool CMemoryStreamCore::BeginOpen(const char16_t* path, int32_t* created) {
  if (created) *created = 0;
  // Tested before the path is freed, so a refused opening leaves an open stream's path alone.
  if (IsOpen()) return false;
  std::free(m_path);
  m_path = DuplicateStreamText(path);
  return true;
}

int32_t CMemoryStreamCore::ReadBlock(void* buffer, uint32_t count, uint32_t* read) {
  // The position must not lie past the size, as this unsigned difference would wrap. With 10 bytes
  // left and a count of 20, a caller passing `read` gets 10.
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

bool CMemoryStreamCore::SeekTarget(int64_t offset, uint32_t origin, int64_t (*fromEnd)(int64_t size, int64_t offset),
                                   int64_t* target) const {
  switch (origin) {
    case 0: *target = offset; return true;
    case 1: *target = static_cast<int64_t>(GetPosition()) + offset; return true;
    case 2: *target = fromEnd(static_cast<int64_t>(m_size), offset); return true;
    default: return false;
  }
}

}  // namespace qz
