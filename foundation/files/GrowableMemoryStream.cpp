/*
 * Serves stream calls from one memory block, which is either owned, created by a create-always
 * Open and grown with realloc, or attached by the caller with a fixed size. m_current points into
 * the block at m_start, so code that moves the block must carry the offset over. Closing keeps the
 * block: an attached one can be opened again, and an owned one stays until the next create-always
 * Open, AttachBuffer, a resize to 0 or the destructor frees it.
 */
#include "foundation/files/GrowableMemoryStream.h"

#include <cstdlib>
#include <cstring>


namespace qz {
namespace {

constexpr uint32_t kCreateAlwaysMode = 2;
constexpr uint32_t kOpenExistingMode = 3;
// Blocks stay addressable with 32-bit counts on every build.
constexpr uint64_t kMaxBlock = 0x7FFFFFFFu;

}  // namespace

CGrowableMemoryStream::~CGrowableMemoryStream() {
  // An attached block remains the caller's to free.
  if (m_flags & kFlagOwned) std::free(m_start);
}

uint32_t CGrowableMemoryStream::GetAccess() const {
  return AccessOf((m_flags & kFlagRead) != 0, (m_flags & kFlagWrite) != 0);
}

void CGrowableMemoryStream::FreeOwnBuffer() {
  if (!(m_flags & kFlagOwned)) return;
  std::free(m_start);
  m_start = m_current = nullptr;
  m_size = m_capacity = 0;
}

int32_t CGrowableMemoryStream::AttachBuffer(uint8_t* block, uint64_t size) {
  if (IsOpen()) return 0;
  // Must run before the flags are reset, because kFlagOwned decides whether the old block is
  // freed.
  FreeOwnBuffer();
  m_flags = static_cast<uint8_t>(m_flags & kFlagSeekGrows);
  m_start = m_current = block;
  m_size = block ? size : 0;
  m_capacity = 0;
  m_state = kAttached;
  return 1;
}

void CGrowableMemoryStream::SetSeekGrows(bool on) {
  m_flags = static_cast<uint8_t>(on ? (m_flags | kFlagSeekGrows) : (m_flags & ~kFlagSeekGrows));
}

int32_t CGrowableMemoryStream::Open(const char16_t* path, uint32_t access, uint32_t, uint32_t creation, uint32_t,
                                    int32_t* created) {
  if (!BeginOpen(path, created)) return 0;
  // Happens before the access check, so an unknown access value fails with the old owned content
  // already gone.
  if (creation == kCreateAlwaysMode) FreeOwnBuffer();
  uint8_t accessFlags;
  if (access == kStreamRead) {
    accessFlags = kFlagRead;
  } else if (access == kStreamReadWrite) {
    accessFlags = kFlagRead | kFlagWrite;
  } else if (access == kStreamWrite) {
    accessFlags = kFlagWrite;
  } else {
    return 0;
  }
  const uint8_t keep = static_cast<uint8_t>(m_flags & kFlagSeekGrows);
  if (creation == kCreateAlwaysMode) {
    if (created) *created = 1;
    // Nothing is allocated yet; the first write or growing seek does that through GrowOwned.
    m_start = m_current = nullptr;
    m_size = m_capacity = 0;
    m_flags = static_cast<uint8_t>(keep | accessFlags | kFlagOwned);
    m_state = kOpenOwned;
    return 1;
  }
  if (creation == kOpenExistingMode) {
    // Only an attached block counts as existing; a closed owned one cannot be reopened this way.
    // The position starts again at 0.
    if (m_state != kAttached) return 0;
    m_flags = static_cast<uint8_t>(keep | accessFlags | kFlagOnAttached);
    m_current = m_start;
    m_state = kOpenAttached;
    return 1;
  }
  return 0;
}

int32_t CGrowableMemoryStream::Close() {
  if (m_state == kOpenAttached) {
    m_state = kAttached;  // the attached block can be opened again
  } else if (m_state == kOpenOwned) {
    m_state = kClosed;
  }
  return 1;
}

bool CGrowableMemoryStream::GrowOwned(uint64_t n) {
  if (!(m_flags & kFlagOwned) || n > kMaxBlock) return false;
  if (n > m_capacity) {
    // Grows by half with a minimum of 256, so small writes do not reallocate each time: from 256,
    // a need of 300 gives 384 and a need of 1000 gives 1000. The final cap cannot fall below n,
    // which was checked above.
    uint64_t capacity = m_capacity + m_capacity / 2;
    if (capacity < n) capacity = n;
    if (capacity < 256) capacity = 256;
    if (capacity > kMaxBlock) capacity = kMaxBlock;
    // Taken before realloc, which may move the block and leave m_current dangling.
    const uint64_t offset = GetPosition();
    auto* block = static_cast<uint8_t*>(std::realloc(m_start, capacity));
    if (block == nullptr) return false;
    m_start = block;
    m_current = block + offset;
    m_capacity = capacity;
  }
  // realloc does not clear new memory, so a gap opened by a seek would otherwise expose leftover
  // bytes.
  if (n > m_size) std::memset(m_start + m_size, 0, n - m_size);
  m_size = n;
  if (GetPosition() > m_size) m_current = m_start + m_size;
  return true;
}

int32_t CGrowableMemoryStream::ResizeBuffer(uint64_t size, bool relative) {
  if (!(m_flags & kFlagOwned)) return 0;
  if (relative) size += m_size;
  if (size == 0) {
    std::free(m_start);
    m_start = m_current = nullptr;
    m_size = m_capacity = 0;
    return 1;
  }
  const bool fresh = m_start == nullptr;
  if (size > kMaxBlock) return 0;
  const uint64_t offset = GetPosition();
  auto* block = static_cast<uint8_t*>(std::realloc(m_start, size));
  if (block == nullptr) return 0;
  if (size > m_size) std::memset(block + m_size, 0, size - m_size);
  m_start = block;
  // Unlike GrowOwned, the capacity is set exactly, without spare room.
  m_capacity = m_size = size;
  // The position survives but is held to the new end: at 80, a resize to 50 leaves it at 50.
  m_current = fresh ? block : block + (offset < size ? offset : size);
  return 1;
}

int32_t CGrowableMemoryStream::Write(const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (!IsOpen() || !(m_flags & kFlagWrite)) return 0;
  if (count == 0) return 1;
  const uint64_t position = GetPosition();
  uint32_t take = count;
  if (position + count > m_size) {
    if (m_flags & kFlagOwned) {
      if (!GrowOwned(position + count)) return 0;
    } else {
      // A fixed block cannot grow, so a null written pointer means all or nothing. With 10 bytes
      // left and 16 given, a caller passing the pointer gets 10 copied and result 1; one passing
      // null gets 0 and nothing is copied.
      if (written == nullptr) return 0;
      take = static_cast<uint32_t>(m_size - position);
    }
  }
  if (take > 0) std::memcpy(m_current, data, take);
  m_current += take;
  if (written) *written = take;
  return 1;
}

int32_t CGrowableMemoryStream::WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  // The seek decides about offsets beyond the end: they are refused unless the block is owned and
  // kFlagSeekGrows is set.
  if (offset > static_cast<uint64_t>(INT64_MAX) || !Seek(static_cast<int64_t>(offset), 0)) return 0;
  return Write(data, count, written);
}

int32_t CGrowableMemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (!IsOpen() || !(m_flags & kFlagRead)) return 0;
  return ReadBlock(buffer, count, read);
}

int32_t CGrowableMemoryStream::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (offset > static_cast<uint64_t>(INT64_MAX) || !Seek(static_cast<int64_t>(offset), 0)) return 0;
  return Read(buffer, count, read);
}

int32_t CGrowableMemoryStream::Seek(int64_t offset, uint32_t origin) {
  if (!IsOpen()) return 0;
  // From the end, an offset of 0 or below is added to the size, a positive one taken from it.
  int64_t target = 0;
  // With a size of 100, both -10 and 10 lead to 90.
  const auto fromEnd = [](int64_t size, int64_t back) { return back <= 0 ? size + back : size - back; };
  if (!SeekTarget(offset, origin, fromEnd, &target)) return 0;
  if (target < 0) return 0;
  if (target > static_cast<int64_t>(m_size)) {
    // Growing makes the target the new size and fills the gap with zeros; GrowOwned refuses an
    // attached block.
    if (!(m_flags & kFlagSeekGrows) || !GrowOwned(static_cast<uint64_t>(target))) return 0;
  }
  m_current = m_start + target;
  return 1;
}

uint64_t CGrowableMemoryStream::SeekToEnd() {
  // A closed stream does not move, but the size is still returned.
  if (IsOpen()) m_current = m_start + m_size;
  return m_size;
}

}  // namespace qz
