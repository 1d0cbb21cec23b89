#pragma once
// CGrowableMemoryStream: IXStream over a memory block that the caller attaches
// (state 1, then opened on it: state 3) or that the stream owns and grows (opened
// with creation 2: state 2). It reports nothing into its error object.
#include <cstdint>

#include "foundation/files/MemoryStreamCore.h"

namespace qz {

class CGrowableMemoryStream : public CMemoryStreamCore {
 public:
  // States.
  static constexpr uint8_t kClosed = 0;
  static constexpr uint8_t kAttached = 1;
  static constexpr uint8_t kOpenOwned = 2;
  static constexpr uint8_t kOpenAttached = 3;
  // Flags.
  static constexpr uint8_t kFlagRead = 1;
  static constexpr uint8_t kFlagWrite = 2;
  static constexpr uint8_t kFlagOnAttached = 4;
  static constexpr uint8_t kFlagOwned = 8;
  static constexpr uint8_t kFlagSeekGrows = 0x10;

  CGrowableMemoryStream() = default;
  ~CGrowableMemoryStream() override;

  // Access 0x80000000, 0xC0000000 or 0x40000000. Creation 2 starts an owned empty
  // block (freeing an owned one); creation 3 opens the attached block.
  [[nodiscard]] int32_t Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags,
                             int32_t* created) override;
  int32_t Close() override;
  // Past the end an owned block grows; an attached block takes what fits when
  // `written` is given, else the write answers 0.
  [[nodiscard]] int32_t Write(const void* data, uint32_t count, uint32_t* written) override;
  [[nodiscard]] int32_t WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) override;
  [[nodiscard]] int32_t Read(void* buffer, uint32_t count, uint32_t* read) override;
  [[nodiscard]] int32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) override;
  // Origin 2: an offset of 0 or below is added to the size, a positive one taken
  // from it. Beyond the size answers 0 unless kFlagSeekGrows grows an owned block
  // (with zeros).
  [[nodiscard]] int32_t Seek(int64_t offset, uint32_t origin) override;
  uint64_t SeekToEnd() override;
  bool IsOpen() const override { return m_state == kOpenOwned || m_state == kOpenAttached; }
  uint32_t GetAccess() const override;

  // Only when not open: frees an owned block and takes the given one (not owned).
  [[nodiscard]] int32_t AttachBuffer(uint8_t* block, uint64_t size);
  uint8_t* GetBuffer() const { return m_start; }
  // Frees an owned block (start, current and size become 0).
  void FreeOwnBuffer();
  // Reallocates the owned block to size (relative: size added to the current
  // size); 0 frees it. New room reads as zeros.
  [[nodiscard]] int32_t ResizeBuffer(uint64_t size, bool relative);
  void SetSeekGrows(bool on);
  uint8_t GetState() const { return m_state; }
  uint8_t GetFlags() const { return m_flags; }

 protected:
  uint32_t CopyChunkSize() const override { return 512; }

 private:
  // Sets the owned block's size to n, keeping the position's offset (clamped).
  [[nodiscard]] bool GrowOwned(uint64_t n);

  uint8_t m_state = kClosed;
  uint8_t m_flags = 0;
  uint64_t m_capacity = 0;     // bytes allocated for an owned block
};

}  // namespace qz
