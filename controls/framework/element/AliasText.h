#pragma once
// CAliasText: a container's alias, 8-bit text in the module's own memory. Nearly
// every alias is short: one of up to 15 bytes is held in place, a longer one in a
// block of its exact size. The empty alias reads as "".
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qz {

class CSerialStream;

class CAliasText {
 public:
  CAliasText() noexcept { SetInPlace(0); }
  CAliasText(const CAliasText&) = delete;
  CAliasText& operator=(const CAliasText&) = delete;
  ~CAliasText() { FreeBlock(); }

  // Never null.
  const char* GetText() const { return InBlock() ? Block() : reinterpret_cast<const char*>(m_bytes); }
  int32_t GetLength() const {
    if (!InBlock()) return static_cast<int32_t>(kInPlace - m_bytes[kTagAt]);
    uint32_t length;
    std::memcpy(&length, m_bytes + sizeof(char*), sizeof(length));
    return static_cast<int32_t>(length);
  }
  // The first n bytes of the text, which hold no zero byte (they may lie in this
  // alias). Running out of memory throws std::bad_alloc and keeps the old text.
  void Assign(const char* bytes, size_t n);
  // A zero-terminated text; null empties.
  CAliasText& AssignText(const char* text) {
    Assign(text ? text : "", text ? std::strlen(text) : 0);
    return *this;
  }
  void Empty() { Assign("", 0); }

 private:
  static constexpr size_t kInPlace = 15;  // the most bytes held in place
  static constexpr size_t kTagAt = 15;    // kInPlace less the length, or kInBlock
  static constexpr uint8_t kInBlock = 0xFF;

  bool InBlock() const { return m_bytes[kTagAt] == kInBlock; }
  char* Block() const {
    char* block;
    std::memcpy(&block, m_bytes, sizeof(block));
    return block;
  }
  // The length in place: the text's zero, and the tag (the zero itself at 15 bytes).
  void SetInPlace(size_t n) {
    m_bytes[n] = 0;
    m_bytes[kTagAt] = static_cast<uint8_t>(kInPlace - n);
  }
  void FreeBlock();

  alignas(char*) uint8_t m_bytes[16];
};

// The alias of a saved block: the zero-terminated 8-bit text at the position, as the
// stream's narrow text reader reads it (the same checks and errors). False when the
// text cannot be kept.
[[nodiscard]] bool ReadAliasText(CSerialStream& stream, CAliasText& out);

}  // namespace qz
