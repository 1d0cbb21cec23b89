#pragma once
// CMemoryStreamCore: what the memory streams (CMemoryStream, CGrowableMemoryStream)
// share: a block read from the position, the path they were opened with, and the
// operations that memory answers without doing anything.
#include <cstdint>

#include "foundation/files/XStream.h"

namespace qz {

class CMemoryStreamCore : public IXStream {
 public:
  ~CMemoryStreamCore() override;

  [[nodiscard]] int32_t Reopen(uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
  uint64_t GetSize() override { return m_size; }
  [[nodiscard]] int32_t Flush() override { return 1; }
  [[nodiscard]] int32_t SetEnd(int64_t, uint32_t) override { return 1; }
  [[nodiscard]] int32_t ExtendBy(uint64_t) override { return 1; }
  const char16_t* GetPath() const override { return m_path ? m_path : u""; }
  uint64_t GetPosition() const override { return static_cast<uint64_t>(m_current - m_start); }

 protected:
  // The start of an opening: `created` is cleared and, unless the stream is already
  // open (false), the path is kept.
  [[nodiscard]] bool BeginOpen(const char16_t* path, int32_t* created);
  // Copies from the position and moves it: `count` bytes, or what remains when `read`
  // is given (else too few answer 0).
  int32_t ReadBlock(void* buffer, uint32_t count, uint32_t* read);
  // The target of a seek from the start (origin 0), the position (1) or the end (2),
  // where the end's offset counts as `fromEnd` says; false for another origin.
  [[nodiscard]] bool SeekTarget(int64_t offset, uint32_t origin, int64_t (*fromEnd)(int64_t size, int64_t offset),
                                int64_t* target) const;
  // The stream's access bits (kStreamRead, kStreamWrite) of its read and write flags.
  static uint32_t AccessOf(bool read, bool write) { return (read ? kStreamRead : 0) | (write ? kStreamWrite : 0); }

  uint8_t* m_start = nullptr;
  uint8_t* m_current = nullptr;
  uint64_t m_size = 0;
  char16_t* m_path = nullptr;  // malloc'd
};

// A malloc'd copy of a text (null for null).
char16_t* DuplicateStreamText(const char16_t* text);

}  // namespace qz
