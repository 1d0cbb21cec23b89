#pragma once
// IXStream: the byte-stream interface over files (CFileStream) and memory blocks
// (CMemoryStream, CGrowableMemoryStream).
//
// Every stream owns an error object. The file stream clears it at the start of each
// operation that touches the file and, on failure, fills it with the system error,
// context lines and a numbered message naming the file, so that callers only test
// the answer (1 success, 0 failure unless stated) and pass the error object on. The
// memory streams report nothing.
//
// Positions and sizes are unsigned 64-bit. Access flags: 0x80000000 read,
// 0x40000000 write. Seek origins: 0 from the start, 1 from the current position,
// 2 from the end. Creation modes as Windows: 1 create new, 2 create always, 3 open
// existing, 4 open always, 5 truncate existing.
#include <cstdarg>
#include <cstdint>

#include "foundation/core/QZUnknown.h"
#include "foundation/errors/XError.h"

namespace qz {

inline constexpr uint32_t kStreamRead = 0x80000000u;
inline constexpr uint32_t kStreamWrite = 0x40000000u;
inline constexpr uint32_t kStreamReadWrite = kStreamRead | kStreamWrite;
inline constexpr uint64_t kStreamInvalidSize = ~uint64_t{0};
// IXStream::ReadLine flag: only CR LF ends a line (a lone CR or LF is text).
inline constexpr uint32_t kReadLineCrLfOnly = 1;

class IXStream : public CQZUnknown {
 public:
  IXStream();
  ~IXStream() override;  // slot 0; slot 1 is Release

  [[nodiscard]] virtual int32_t Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation,
                                     uint32_t flags,
                                     int32_t* created) = 0;                              // slot 2
  virtual int32_t Close() = 0;                                                           // slot 3
  [[nodiscard]] virtual int32_t Reopen(uint32_t access, uint32_t share, uint32_t creation,
                                       uint32_t flags) = 0;                                      // slot 4
  [[nodiscard]] virtual int32_t Write(const void* data, uint32_t count, uint32_t* written) = 0;  // slot 5
  [[nodiscard]] virtual int32_t WriteAt(uint64_t offset, const void* data, uint32_t count,
                                        uint32_t* written) = 0;  // slot 6
  // Without `read` the whole count is required (an exact read).
  [[nodiscard]] virtual int32_t Read(void* buffer, uint32_t count, uint32_t* read) = 0;                     // slot 7
  [[nodiscard]] virtual int32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) = 0;  // slot 8
  [[nodiscard]] virtual int32_t Seek(int64_t offset, uint32_t origin) = 0;                                  // slot 9
  // The size, kStreamInvalidSize on failure.
  virtual uint64_t GetSize() = 0;                                                        // slot 10
  // The new position (the size), kStreamInvalidSize on failure.
  virtual uint64_t SeekToEnd() = 0;                                                      // slot 11
  [[nodiscard]] virtual int32_t Flush() = 0;                                             // slot 12
  // origin 0 from the start, 1 from the end; any other answers 0.
  [[nodiscard]] virtual int32_t SetEnd(int64_t offset, uint32_t origin) = 0;  // slot 13
  // Grows the stream by count zero bytes.
  [[nodiscard]] virtual int32_t ExtendBy(uint64_t count) = 0;  // slot 14

  // Slots 15 to 18: formatted writes (Format.h directives); the whole result is
  // written (UTF-16 bytes for the wide forms).
  [[nodiscard]] int32_t WriteFormatted(const char16_t* format, ...);
  [[nodiscard]] int32_t WriteFormattedNarrow(const char* format, ...);
  [[nodiscard]] virtual int32_t WriteFormattedV(const char16_t* format, va_list args);    // slot 17
  [[nodiscard]] virtual int32_t WriteFormattedNarrowV(const char* format, va_list args);  // slot 18

  // Slots 19 and 20: the next line (ended by CR LF, a lone CR or a lone LF; with
  // kReadLineCrLfOnly only by CR LF) into buffer, capacity counting the terminator.
  // A longer line is cut to fit, *truncated set and the stream left just after the
  // part taken. Answers 1 when a line was read, 0 at the end of the data or when
  // reading fails.
  virtual int32_t ReadLine(char16_t* buffer, int32_t capacity, bool* truncated, uint32_t flags);
  virtual int32_t ReadLine(char* buffer, int32_t capacity, bool* truncated, uint32_t flags);
  // Slot 21: copies count bytes (negative: to the end) to the target at its position.
  [[nodiscard]] virtual int32_t CopyTo(IXStream* target, int64_t count);
  // Slots 22 to 25: byte-range locks (the first two report 28145 / 28146).
  [[nodiscard]] virtual int32_t LockRangeReported(uint64_t offset, uint64_t count);
  virtual int32_t UnlockRangeReported(uint64_t offset, uint64_t count);
  [[nodiscard]] virtual int32_t LockRange(uint64_t offset, uint64_t count);
  virtual int32_t UnlockRange(uint64_t offset, uint64_t count);
  virtual const char16_t* GetPath() const = 0;                                          // slot 26
  virtual uint64_t GetPosition() const = 0;                                              // slot 27
  virtual bool IsOpen() const = 0;                                                       // slot 28
  virtual CXError* GetError() const { return m_error; }                                  // slot 29
  virtual CXError* GetError2() const { return m_error; }                                 // slot 30
  virtual void SetPath(const char16_t* path);                                            // slot 31
  virtual uint32_t GetAccess() const = 0;                                                // slot 32
  // Slot 33: the path of the open file found from its handle (260 characters).
  virtual int32_t GetPathFromHandle(char16_t* out);
  // Slot 34: lock (1) or unlock (0) the file's first byte (shared) or two bytes
  // (exclusive), waiting until granted.
  [[nodiscard]] virtual int32_t LockWhole(int32_t lock, int32_t exclusive);
  // Slot 36: sets the size, the new room reading as zeros.
  [[nodiscard]] virtual int32_t Preallocate(uint64_t size);
  // Slot 37: the file stream answers itself, the memory streams null.
  virtual IXStream* Self() { return nullptr; }

 protected:
  // The chunk size of CopyTo.
  virtual uint32_t CopyChunkSize() const { return 64 * 1024; }
  // Clears the error object unless it is already clear.
  void ClearError();

  CXError* m_error;
};

}  // namespace qz
