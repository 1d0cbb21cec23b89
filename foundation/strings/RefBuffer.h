#pragma once
// CRefBuffer: the 8-bit twin of CRefString, in host memory with the same header
// (see RefBlock.h): narrow text in a code page, UTF-8 text or binary data.
// Counts are in bytes; -1 measures up to the terminating zero. The modifying
// operations answer 0, 108 (too long), 105 (conversion failed) or an allocator
// code; allocator answer 100 throws std::bad_alloc.
#include <cstdint>
#include <initializer_list>

#include "foundation/core/RefBlock.h"

namespace qz {

class CRefString;

class CRefBuffer {
 public:
  CRefBuffer() noexcept = default;
  CRefBuffer(const CRefBuffer& other) noexcept;
  CRefBuffer(CRefBuffer&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
  // CRefBufferFromText: a zero-terminated text (null or "" gives empty).
  explicit CRefBuffer(const char* text);
  ~CRefBuffer() {
    if (m_data) Empty();
  }
  CRefBuffer& operator=(const CRefBuffer& other) noexcept {
    Share(other);
    return *this;
  }
  CRefBuffer& operator=(CRefBuffer&& other) noexcept;

  static CRefBuffer CRefBufferFromText(const char* text) { return CRefBuffer(text); }

  void Empty() noexcept;
  // Releases the own block and shares the other's; nothing on self-assignment.
  void Share(const CRefBuffer& other) noexcept;
  [[nodiscard]] int32_t Assign(const char* bytes, int32_t n);
  // As Assign; a text that cannot be made throws std::bad_alloc.
  CRefBuffer& AssignText(const char* text);

  [[nodiscard]] int32_t Reserve(int32_t n);
  [[nodiscard]] int32_t ReserveUnique(int32_t n);
  [[nodiscard]] int32_t MakeUnique() { return ReserveUnique(GetLength()); }
  // Length = n bytes with two zero bytes behind; 0 releases the block. A holder
  // that is shared or too small is made unique with room for n first.
  [[nodiscard]] int32_t SetLength(int32_t n);
  // Keeps the first n bytes; ignored when empty, n < 0 or n >= length; clears bit 0.
  [[nodiscard]] int32_t Truncate(int32_t n);

  // Replaces every non-overlapping occurrence of the pattern, left to right (a
  // null `by` removes it); an empty pattern changes nothing. The rules of
  // CRefString::ReplaceAll, in bytes; the flags word is kept.
  [[nodiscard]] int32_t ReplaceAll(const char* pattern, const char* by);
  // The working form: lengths in bytes (m <= 0 or a null `by`: removed);
  // *replaced (when given) receives the number of occurrences replaced.
  [[nodiscard]] int32_t ReplaceAll(const char* pattern, int32_t n, const char* by, int32_t m,
                                   int32_t* replaced = nullptr);

  [[nodiscard]] int32_t AppendBytes(const void* bytes, int32_t n);
  // One byte at the end; nothing for 0.
  [[nodiscard]] int32_t AppendChar(char c);
  [[nodiscard]] int32_t AppendText(const char* text);
  [[nodiscard]] int32_t AppendTexts(std::initializer_list<const char*> texts);
  [[nodiscard]] int32_t Concat(std::initializer_list<const char*> texts);
  // Nothing for an empty other; shares when this is empty; else copies other's
  // bit 0 into this and appends.
  [[nodiscard]] int32_t AppendBuffer(const CRefBuffer& other);

  // Binary data: these never write the two terminating zero bytes.
  // New block of n bytes holding m copied bytes (length m).
  [[nodiscard]] int32_t AllocBinary(int32_t n, const void* data, int32_t m);
  // As ReserveUnique, but a negative n answers 108 even when no growth is needed.
  [[nodiscard]] int32_t ReserveBinary(int32_t n);
  // n = 0 empties; n < 0 or above the limit answers 108.
  [[nodiscard]] int32_t AssignBinary(const void* data, int32_t n, int32_t hint = 0);
  // Unique with room for n, length n, data untouched.
  [[nodiscard]] int32_t SetSize(int32_t n);

  // From UTF-16 in a code page (65001 = UTF-8); unmappable characters become '?'.
  // Block of extra + converted size + 1 bytes; nothing converted answers 105.
  [[nodiscard]] int32_t SetFromWide(const char16_t* text, int32_t n, int32_t extra, uint32_t codePage);
  // As SetFromWide; a flagged text ending with U+FFFF (not for UTF-8) keeps its
  // marker as the byte 0xFF and the flags word becomes 1.
  [[nodiscard]] int32_t SetFromRefString(const CRefString& text, uint32_t codePage);

  // The bytes, or the static empty text ("") when empty.
  const char* GetText() const { return m_data ? m_data : ""; }
  const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(GetText()); }
  // Writable data of a unique holder (null when empty).
  char* GetBuffer() { return m_data; }
  int32_t GetLength() const { return m_data ? static_cast<int32_t>(refblock::Header(m_data)->length) : 0; }
  int32_t GetCapacity() const { return m_data ? static_cast<int32_t>(refblock::Header(m_data)->capacity) : 0; }
  uint32_t GetFlags() const { return m_data ? refblock::Header(m_data)->flags : 0; }
  void SetFlags(uint32_t flags) {
    if (m_data) refblock::Header(m_data)->flags = flags;
  }
  bool IsEmpty() const { return m_data == nullptr; }
  int32_t GetRefCount() const { return m_data ? refblock::ReadCount(m_data) : 0; }
  bool IsUnique() const { return GetRefCount() < 2; }

  // Hand-over with the host: the data pointer of a block, one reference.
  char* DetachData() noexcept {
    char* data = m_data;
    m_data = nullptr;
    return data;
  }
  // Takes over one reference that the caller owns.
  void AttachData(char* data) noexcept;
  // Adds a reference to a block that stays the caller's.
  void ShareData(char* data) noexcept;

 private:
  friend class CRefString;
  char* m_data = nullptr;
};

// Appends the decimal text of a signed 32-bit integer.
[[nodiscard]] int32_t AppendIntegerText(CRefBuffer& buffer, int32_t value);

}  // namespace qz
