#pragma once
// CStreamBytes: a block of bytes a serialization stream handed over (malloc'd, freed
// with it), so that the bytes of a state can be kept without copying them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qz {

class CStreamBytes {
 public:
  CStreamBytes() noexcept = default;
  // Takes the malloc'd block of `size` bytes.
  CStreamBytes(uint8_t* block, size_t size) noexcept : m_data(block), m_size(size) {}
  CStreamBytes(CStreamBytes&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
  CStreamBytes& operator=(CStreamBytes&& other) noexcept {
    if (this != &other) {
      std::free(m_data);
      m_data = std::exchange(other.m_data, nullptr);
      m_size = std::exchange(other.m_size, 0);
    }
    return *this;
  }
  CStreamBytes(const CStreamBytes&) = delete;
  CStreamBytes& operator=(const CStreamBytes&) = delete;
  ~CStreamBytes() { std::free(m_data); }

  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

}  // namespace qz
