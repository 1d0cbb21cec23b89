#pragma once
// CWriteBuffer: the append-only byte buffer behind the JSON object writer and the
// XML writer. The text is malloc'd and not terminated; it starts with 32,768
// bytes and grows by doubling.
//
// A buffer that cannot grow (growth switched off, more than 2 GB, or memory
// exhausted) throws std::bad_alloc: a writer never hands out a truncated text
// as if it were complete. The append operations therefore answer true or throw.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qz {

class CWriteBuffer {
 public:
  static constexpr int32_t kInitialCapacity = 32768;

  // Allocates the initial 32,768 bytes (std::bad_alloc when that fails).
  CWriteBuffer();
  CWriteBuffer(const CWriteBuffer&) = delete;
  CWriteBuffer& operator=(const CWriteBuffer&) = delete;
  ~CWriteBuffer() { FreeBuffer(); }

  // Succeeds at once when used + n < capacity; otherwise doubles the capacity
  // until it covers used + n and reallocates.
  bool Reserve(int32_t n);
  bool AppendByte(uint8_t b) {
    Room(1)[0] = static_cast<char>(b);
    ++m_nUsed;
    return true;
  }
  bool AppendBytes(const void* p, int32_t n) {
    if (n <= 0) return true;
    std::memcpy(Room(n), p, static_cast<size_t>(n));
    m_nUsed += n;
    return true;
  }
  // A zero-terminated narrow text (null appends nothing).
  bool AppendText(const char* text);
  // A zero-terminated wide text converted with the code page (65001 = UTF-8),
  // without its terminator.
  bool AppendWide(const char16_t* text, uint32_t codePage);

  // Frees the text and nulls the pointer (used and capacity become 0).
  void FreeBuffer() noexcept;
  // Hands the malloc'd text over (free it with free()); the writer is left
  // without a buffer. used receives the byte count.
  char* Detach(int32_t& used) noexcept;

  const char* GetData() const { return m_pData; }
  int32_t GetUsed() const { return m_nUsed; }
  int32_t GetCapacity() const { return m_nCapacity; }
  bool IsGrowable() const { return m_bGrowable != 0; }
  void SetGrowable(bool growable) { m_bGrowable = growable ? 1 : 0; }
  std::string_view View() const { return {m_pData ? m_pData : "", static_cast<size_t>(m_nUsed)}; }

 protected:
  // Room for n more bytes at the end (grows or throws); the caller writes them
  // and then adds what it wrote to m_nUsed.
  char* Room(int32_t n) {
    if (n >= m_nCapacity - m_nUsed) Grow(n);
    return m_pData + m_nUsed;
  }
  void Grow(int32_t n);

  char* m_pData = nullptr;
  int32_t m_nUsed = 0;
  int32_t m_nCapacity = 0;
  int32_t m_bGrowable = 1;
};

}  // namespace qz
