#pragma once
// CStreamForwarder: an IXStream that hands every operation to a target stream, so
// that code taking an IXStream can work on a stream that a holder owns or that is
// made only when it is first opened. Without a target, Open makes a file stream
// (owned by the forwarder); the queries answer 0 (null) and the other operations
// fail (0, or kStreamInvalidSize for the sizes).
//
// The forwarder counts its own references (CQZUnknown); it holds one reference on
// its target, given back when the forwarder goes or ReleaseTarget is called.
#include <cstdint>

#include "foundation/files/XStream.h"

namespace qz {

class CStreamForwarder final : public IXStream {
 public:
  // The target (may be null) gets one reference.
  explicit CStreamForwarder(IXStream* target);
  ~CStreamForwarder() override;

  // Opens the target; without one, a new file stream is made first (owned).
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
  [[nodiscard]] int32_t WriteFormattedV(const char16_t* format, va_list args) override;
  [[nodiscard]] int32_t WriteFormattedNarrowV(const char* format, va_list args) override;
  int32_t ReadLine(char16_t* buffer, int32_t capacity, bool* truncated, uint32_t flags) override;
  int32_t ReadLine(char* buffer, int32_t capacity, bool* truncated, uint32_t flags) override;
  // CopyTo is the base's loop: 64 KB chunks read through this forwarder's own Read.
  [[nodiscard]] int32_t LockRangeReported(uint64_t offset, uint64_t count) override;
  int32_t UnlockRangeReported(uint64_t offset, uint64_t count) override;
  [[nodiscard]] int32_t LockRange(uint64_t offset, uint64_t count) override;
  int32_t UnlockRange(uint64_t offset, uint64_t count) override;
  const char16_t* GetPath() const override;
  uint64_t GetPosition() const override;
  bool IsOpen() const override;
  // The target's error object; null without a target.
  CXError* GetError() const override;
  CXError* GetError2() const override;
  void SetPath(const char16_t* path) override;
  uint32_t GetAccess() const override;
  int32_t GetPathFromHandle(char16_t* out) override;
  [[nodiscard]] int32_t LockWhole(int32_t lock, int32_t exclusive) override;
  [[nodiscard]] int32_t Preallocate(uint64_t size) override;
  IXStream* Self() override;

  // Gives back the target and forgets that the forwarder made it.
  void ReleaseTarget();
  // Makes a new file stream as the target (the old one is given back first); false
  // when none can be made.
  [[nodiscard]] bool CreateTarget();
  // The next line of a wide stream, any line end (flags 0).
  int32_t ReadLineWide(char16_t* buffer, int32_t capacity, bool* truncated);

  IXStream* GetTarget() const { return m_pTarget; }
  bool OwnsTarget() const { return m_bOwned; }

 private:
  IXStream* m_pTarget;
  bool m_bOwned = false;
};

}  // namespace qz
