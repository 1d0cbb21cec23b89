#pragma once
// CFileStream: IXStream over a file handle of the platform layer, with byte-range
// locks, range copies and the file's name found from its handle. Failures fill the
// stream's error object: severity 3, this module's texts, the system error, the
// operation's context lines (such as "##(IXStream)-Handle=<%p>##"), the message by
// number with the path, and the path as parameter 1.
#include <cstdint>

#include "foundation/files/PathBuffer.h"
#include "foundation/files/XStream.h"
#include "platform/FileSystem.h"

namespace qz {

// Messages of the file stream.
inline constexpr int32_t kMsgFlushFailed = 28001;
inline constexpr int32_t kMsgOpenFailed = 28002;
inline constexpr int32_t kMsgReadFailed = 28003;
inline constexpr int32_t kMsgSetEndFailed = 28004;
inline constexpr int32_t kMsgSeekFailed = 28005;
inline constexpr int32_t kMsgWriteFailed = 28008;
inline constexpr int32_t kMsgOpenExistingFailed = 28139;
inline constexpr int32_t kMsgCreateFailed = 28140;
inline constexpr int32_t kMsgLockFailed = 28145;
inline constexpr int32_t kMsgUnlockFailed = 28146;

class CFileStream : public IXStream {
 public:
  CFileStream() = default;
  ~CFileStream() override;

  [[nodiscard]] int32_t Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags,
                             int32_t* created) override;
  int32_t Close() override;
  [[nodiscard]] int32_t Reopen(uint32_t access, uint32_t share, uint32_t creation, uint32_t flags) override;
  [[nodiscard]] int32_t Write(const void* data, uint32_t count, uint32_t* written) override;
  [[nodiscard]] int32_t WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) override;
  [[nodiscard]] int32_t Read(void* buffer, uint32_t count, uint32_t* read) override;
  [[nodiscard]] int32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) override;
  [[nodiscard]] int32_t Seek(int64_t offset, uint32_t origin) override;
  uint64_t GetSize() override;
  uint64_t SeekToEnd() override;
  [[nodiscard]] int32_t Flush() override;
  [[nodiscard]] int32_t SetEnd(int64_t offset, uint32_t origin) override;
  [[nodiscard]] int32_t ExtendBy(uint64_t count) override;
  [[nodiscard]] int32_t LockRangeReported(uint64_t offset, uint64_t count) override;
  int32_t UnlockRangeReported(uint64_t offset, uint64_t count) override;
  [[nodiscard]] int32_t LockRange(uint64_t offset, uint64_t count) override;
  int32_t UnlockRange(uint64_t offset, uint64_t count) override;
  const char16_t* GetPath() const override { return m_path.GetText(); }
  uint64_t GetPosition() const override { return m_position; }
  bool IsOpen() const override { return m_handle != platform::kInvalidFileHandle; }
  void SetPath(const char16_t* path) override;
  uint32_t GetAccess() const override { return m_access; }
  int32_t GetPathFromHandle(char16_t* out) override;
  [[nodiscard]] int32_t LockWhole(int32_t lock, int32_t exclusive) override;
  [[nodiscard]] int32_t Preallocate(uint64_t size) override;
  IXStream* Self() override { return this; }

  // Copies count bytes from offset into a new file at path (replaced when it
  // exists); a failed copy closes and deletes the new file.
  [[nodiscard]] int32_t SaveRange(const char16_t* path, uint64_t offset, uint64_t count);
  // Appends count bytes of the file at path, from offset, to the end of this file.
  [[nodiscard]] int32_t LoadRange(const char16_t* path, uint64_t offset, uint64_t count);

  platform::FileHandle GetHandle() const { return m_handle; }

 private:
  // The first part of a report: severity 3, module texts, system error.
  void BeginReport(uint32_t systemError);
  // The last part: the message with the path, the path as parameter 1; the
  // system error set again for the caller.
  void EndReport(int32_t message, uint32_t systemError);
  const char16_t* MessagePath() const;
  const void* HandleForMessages() const { return reinterpret_cast<const void*>(m_handle); }

  CPathBuffer m_path;
  platform::FileHandle m_handle = platform::kInvalidFileHandle;
  uint64_t m_position = 0;
  void* m_spare = nullptr;
  uint32_t m_access = 0;
  char16_t* m_messagePath = nullptr;  // malloc'd
};

}  // namespace qz
