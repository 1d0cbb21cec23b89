#pragma once
// CMemoryStream: IXStream over a block that a content provider loads and stores as
// a whole, the content being named by two provider texts. It is opened once, for
// reading (the provider's block) or for writing (each write hands the data to the
// provider). It reports nothing into its error object.
#include <cstdint>

#include "foundation/files/MemoryStreamCore.h"

namespace qz {

// The runtime's content behind a memory stream.
class IMemoryContentProvider {
 public:
  virtual ~IMemoryContentProvider() = default;
  // The content named by the two texts: a block allocated with malloc, which the
  // stream frees, and its size. False when there is no such content.
  [[nodiscard]] virtual bool Load(const char16_t* text1, const char16_t* text2, uint8_t** block, uint64_t* size) = 0;
  // Stores data as the content named by the two texts.
  [[nodiscard]] virtual bool Store(const char16_t* text1, const char16_t* text2, const void* data, uint64_t size) = 0;
};

class CMemoryStream : public CMemoryStreamCore {
 public:
  // The provider stays the caller's and must outlive the stream; the texts are copied.
  CMemoryStream(IMemoryContentProvider* provider, const char16_t* text1, const char16_t* text2);
  ~CMemoryStream() override;

  // Only creation 3 (open existing) is accepted; an open stream answers 0.
  [[nodiscard]] int32_t Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags,
                             int32_t* created) override;
  int32_t Close() override;
  [[nodiscard]] int32_t Write(const void* data, uint32_t count, uint32_t* written) override;
  // Only at offset 0 with the position at 0.
  [[nodiscard]] int32_t WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) override;
  [[nodiscard]] int32_t Read(void* buffer, uint32_t count, uint32_t* read) override;
  [[nodiscard]] int32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) override;
  // Open for reading only; a resulting offset at or beyond the size answers 0.
  [[nodiscard]] int32_t Seek(int64_t offset, uint32_t origin) override;
  uint64_t SeekToEnd() override;
  bool IsOpen() const override { return m_open != 0; }
  uint32_t GetAccess() const override;

 private:
  uint8_t m_open = 0;
  uint8_t m_access = 0;  // bit 0 read, bit 1 write
  IMemoryContentProvider* m_provider;
  char16_t* m_text1 = nullptr;  // malloc'd
  char16_t* m_text2 = nullptr;  // malloc'd
};

}  // namespace qz
