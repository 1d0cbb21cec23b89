/*
 * Manages one malloc'd block that callers append to and then free or take over. An append asks for
 * room first, writes behind the used bytes and raises the used count last, so a throw during
 * growth leaves the earlier text and count as they were. The constructor and FreeBuffer pass
 * blocks of the initial size to each other through a slot of the thread.
 */
#include "foundation/writers/WriteBuffer.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// One initial block kept per thread: a writer made for every answer takes the block the
// last one gave back instead of asking the allocator for 32 KB each time.
struct CSpareBlock {
  char* pData = nullptr;
  CSpareBlock() = default;
  CSpareBlock(const CSpareBlock&) = delete;
  CSpareBlock& operator=(const CSpareBlock&) = delete;
  ~CSpareBlock() { std::free(pData); }
};
thread_local CSpareBlock tSpare;

}  // namespace

CWriteBuffer::CWriteBuffer() {
  m_pData = tSpare.pData;
  tSpare.pData = nullptr;
  if (m_pData == nullptr) m_pData = static_cast<char*>(std::malloc(kInitialCapacity));
  if (m_pData == nullptr) throw std::bad_alloc();
  m_nCapacity = kInitialCapacity;
}

bool CWriteBuffer::Reserve(int32_t n) {
  if (n < 0) n = 0;
  // Comparing with the free space avoids the int32_t overflow that used + n could have. An exact
  // fit still grows: with 32,760 used and n = 8, 8 < 8 fails and Grow doubles to 65,536.
  if (n < m_nCapacity - m_nUsed) return true;
  Grow(n);
  return true;
}

void CWriteBuffer::Grow(int32_t n) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  const int64_t needed = static_cast<int64_t>(m_nUsed) + (n < 0 ? 0 : n);
  if (!m_bGrowable || needed >= kLimit) throw std::bad_alloc();
  // Capacity is 0 after Detach or FreeBuffer; realloc of the null pointer then acts as malloc, so
  // appending can start again.
  int64_t capacity = m_nCapacity > 0 ? m_nCapacity : kInitialCapacity;
  while (capacity <= needed) capacity *= 2;
  // Doubling from 32,768 can reach 2^31, one more than int32_t holds. The clamped value still
  // exceeds needed, which was checked against the same limit.
  if (capacity > kLimit) capacity = kLimit;
  void* grown = std::realloc(m_pData, static_cast<size_t>(capacity));
  if (grown == nullptr) throw std::bad_alloc();  // the old text stays intact
  m_pData = static_cast<char*>(grown);
  m_nCapacity = static_cast<int32_t>(capacity);
}

bool CWriteBuffer::AppendText(const char* text) {
  if (text == nullptr) return true;
  const size_t length = std::strlen(text);
  if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  return AppendBytes(text, static_cast<int32_t>(length));
}

bool CWriteBuffer::AppendWide(const char16_t* text, uint32_t codePage) {
  if (text == nullptr || text[0] == 0) return true;
  size_t length = 0;
  while (text[length] != 0) ++length;
  if (codePage == kCodePageUtf8) {
    // Measure, then convert straight into the buffer.
    const size_t bytes = Utf8FromWide(text, length, nullptr, 0);
    if (bytes >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
    char* out = Room(static_cast<int32_t>(bytes));
    Utf8FromWide(text, length, out, bytes);
    m_nUsed += static_cast<int32_t>(bytes);
    return true;
  }
  std::string converted;
  if (!WideToMultiByte(codePage, text, length, converted)) return true;  // unknown code page: nothing
  if (converted.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  return AppendBytes(converted.data(), static_cast<int32_t>(converted.size()));
}

void CWriteBuffer::FreeBuffer() noexcept {
  // The slot stores no size and the constructor assumes the initial one, so a block that has grown
  // must be freed.
  if (m_nCapacity == kInitialCapacity && tSpare.pData == nullptr) {
    tSpare.pData = m_pData;
  } else {
    std::free(m_pData);
  }
  m_pData = nullptr;
  m_nUsed = 0;
  m_nCapacity = 0;
}

char* CWriteBuffer::Detach(int32_t& used) noexcept {
  char* data = m_pData;
  used = m_nUsed;
  m_pData = nullptr;
  m_nUsed = 0;
  m_nCapacity = 0;
  return data;
}

}  // namespace qz
