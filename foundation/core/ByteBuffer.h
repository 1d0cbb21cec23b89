#pragma once
// CByteBuffer: a small malloc'd byte buffer (vptr, data, int32 size).
#include <cstdint>

namespace qz {

class CByteBuffer {
 public:
  CByteBuffer() noexcept = default;
  CByteBuffer(const CByteBuffer& other);
  CByteBuffer& operator=(const CByteBuffer& other);
  CByteBuffer(CByteBuffer&& other) noexcept;
  CByteBuffer& operator=(CByteBuffer&& other) noexcept;
  virtual ~CByteBuffer();  // slot 0

  // Slot 1: nothing when n equals the size; else the old data is freed (content
  // not kept) and n bytes allocated (none for 0). A negative n is taken as 0.
  // std::bad_alloc when memory runs out (the buffer is then empty).
  virtual void Resize(int32_t n);
  // Resize through the virtual operation, then copy n bytes.
  void Assign(const void* bytes, int32_t n);

  uint8_t* GetData() { return m_data; }
  const uint8_t* GetData() const { return m_data; }
  int32_t GetSize() const { return m_size; }
  bool IsEmpty() const { return m_size == 0; }

 protected:
  uint8_t* m_data = nullptr;
  int32_t m_size = 0;
};

}  // namespace qz
