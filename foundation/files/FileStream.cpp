/*
 * Carries out stream operations as platform calls on one file handle and keeps its own position
 * beside it: Open resets it, Read and Write advance it by the bytes actually moved, and Seek takes
 * it from the platform. WriteAt and ReadAt skip the seek when that position already matches, so
 * moving the pointer through the raw handle would send data to the wrong offset. A reported
 * failure saves the system error first, then passes through BeginReport, optional context lines
 * and EndReport, which sets that error again for the caller. The range copies open a second stream
 * and run CopyTo between the two.
 */
#include "foundation/files/FileStream.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/ErrorTable.h"
#include "platform/SystemError.h"

namespace qz {
namespace {

namespace fs = qz::platform;

// "\\server\share...": a path that only the network can resolve.
bool IsNetworkPath(const char16_t* path) {
  // The tests run left to right, so path[1] is read only after path[0] proved to be a backslash;
  // an empty text is never read past its terminator.
  if (path == nullptr || path[0] != u'\\' || path[1] != u'\\') return false;
  for (const char16_t* p = path + 2; *p; ++p) {
    if (*p == u'\\') return true;
  }
  return false;
}

}  // namespace

CFileStream::~CFileStream() {
  // Close must come first: a failing close reports through MessagePath, which reads both paths
  // freed below.
  if (IsOpen()) Close();
  std::free(m_spare);
  m_path.ReleaseLong();
  std::free(m_messagePath);
}

// Adds to the error object without clearing it, so callers run ClearError, directly or through
// Seek, beforehand.
void CFileStream::BeginReport(uint32_t systemError) {
  m_error->SetSeverity(kSeverityError);
  m_error->TakeModuleTexts(gModuleErrorSource, true);
  m_error->SetSystemError(systemError);
}

// Message 0 leaves out the message text but still sets the path parameter; the lock reports use
// this after prepending a message with their own arguments. The system error is set last because
// the calls before it may change the thread's value.
void CFileStream::EndReport(int32_t message, uint32_t systemError) {
  const char16_t* path = MessagePath();
  if (message != 0) m_error->PrependResourceMessage(gModuleErrorSource, message, path);
  m_error->SetParameter(kParamPath, path);
  fs::SetLastSystemError(systemError);
}

const char16_t* CFileStream::MessagePath() const {
  // A non-empty text from SetPath replaces the opened path in reports only; Open and GetPath keep
  // using m_path.
  return (m_messagePath != nullptr && m_messagePath[0] != 0) ? m_messagePath : m_path.GetText();
}

void CFileStream::SetPath(const char16_t* path) {
  std::free(m_messagePath);
  m_messagePath = nullptr;
  if (path == nullptr) return;
  const size_t length = std::char_traits<char16_t>::length(path);
  // If the allocation fails, the pointer stays null and reports fall back to m_path.
  m_messagePath = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (m_messagePath) std::memcpy(m_messagePath, path, (length + 1) * sizeof(char16_t));
}

int32_t CFileStream::Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags,
                          int32_t* created) {
  ClearError();
  if (created) *created = 0;
  if (IsOpen()) Close();
  // A null or empty path reuses the stored one. The pointer comparison covers Reopen, which passes
  // m_path's own text and must not have the buffer assigned to itself.
  if (path != nullptr && path[0] != 0 && path != m_path.GetText()) {
    if (m_path.Assign(path, -1) != 0) {
      BeginReport(fs::kErrorNotEnoughMemory);
      EndReport(kMsgOpenFailed, fs::kErrorNotEnoughMemory);
      return 0;
    }
  }
  m_access = access;
  fs::FileHandle handle;
  bool madeNew = false;
  // Open-always is split into two calls so that *created can be answered: an existing file is
  // tried first, and only a success of the second call counts as new. The first branch sets the
  // already-exists code that Win32 gives for this mode.
  if (creation == fs::kOpenAlways) {
    handle = fs::CreateFile(m_path.GetText(), access, share, fs::kOpenExisting, flags);
    if (handle != fs::kInvalidFileHandle) {
      fs::SetLastSystemError(fs::kErrorAlreadyExists);
    } else {
      handle = fs::CreateFile(m_path.GetText(), access, share, fs::kOpenAlways, flags);
      madeNew = handle != fs::kInvalidFileHandle;
    }
  } else {
    handle = fs::CreateFile(m_path.GetText(), access, share, creation, flags);
  }
  // Read at once, before the report calls can change it. On success it is handed back as well, so
  // a caller can still see the already-exists code.
  const uint32_t systemError = fs::GetLastSystemError();
  if (handle == fs::kInvalidFileHandle) {
    BeginReport(systemError);
    m_error->AddContextLine(u"##(IXStream)-Handle=<%p>##", HandleForMessages());
    // Creation modes other than these three get message 0, so their report has no message line.
    const int32_t message = creation == fs::kCreateAlways   ? kMsgCreateFailed
                            : creation == fs::kOpenExisting ? kMsgOpenExistingFailed
                            : creation == fs::kOpenAlways   ? kMsgOpenFailed
                                                            : 0;
    EndReport(message, systemError);
    return 0;
  }
  m_handle = handle;
  // Create-always answers 1 even when it replaced an existing file.
  if (created && (madeNew || creation == fs::kCreateAlways)) *created = 1;
  m_position = 0;
  fs::SetLastSystemError(systemError);
  return 1;
}

int32_t CFileStream::Close() {
  ClearError();
  if (!IsOpen()) return 1;
  // A failed close keeps handle, position and access, so IsOpen stays true. A successful one keeps
  // m_path, which Reopen needs, but drops the SetPath text.
  if (!fs::CloseHandle(m_handle)) {
    const uint32_t systemError = fs::GetLastSystemError();
    BeginReport(systemError);
    m_error->AddContextLine(u"##(IXStream)-Handle=<%p>##", HandleForMessages());
    EndReport(0, systemError);
    return 0;
  }
  m_handle = fs::kInvalidFileHandle;
  m_position = 0;
  m_access = 0;
  std::free(m_messagePath);
  m_messagePath = nullptr;
  return 1;
}

int32_t CFileStream::Reopen(uint32_t access, uint32_t share, uint32_t creation, uint32_t flags) {
  if (!Close()) return 0;
  return Open(m_path.GetText(), access, share, creation, flags, nullptr);
}

int32_t CFileStream::Write(const void* data, uint32_t count, uint32_t* written) {
  ClearError();
  if (written) *written = 0;
  // An empty write succeeds before the handle is used, even on a closed stream.
  if (count == 0) return 1;
  uint32_t done = 0;
  const bool ok = fs::WriteFile(m_handle, data, count, &done);
  // Advanced before success is judged, so the position follows a partial write: with 60 of 100
  // bytes done it moves by 60, *written is 60 and the result is still 0.
  m_position += done;
  if (written) *written = done;
  if (ok && done == count) return 1;
  // The platform retries short writes; what is still missing could not be written.
  uint32_t systemError = fs::GetLastSystemError();
  // A short write without a system error is reported as a full disk, so the report never carries
  // code 0.
  if (systemError == 0) systemError = fs::kErrorDiskFull;
  BeginReport(systemError);
  m_error->AddContextLine(u"##(IXStream)-Handle=<%p>##", HandleForMessages());
  m_error->AddContextLine(u"##(IXStream)-Access=<%x>##", m_access);
  EndReport(kMsgWriteFailed, systemError);
  return 0;
}

int32_t CFileStream::WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (offset != m_position && !Seek(static_cast<int64_t>(offset), fs::kFileBegin)) return 0;
  return Write(data, count, written);
}

int32_t CFileStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  ClearError();
  // A null read pointer demands the full count. With 40 bytes left and 100 requested, a caller
  // passing the pointer gets 1 and *read = 40; one passing null gets 0, though the position has
  // moved by 40 in both cases.
  const bool exact = read == nullptr;
  if (read) *read = 0;
  const uint64_t start = m_position;
  uint32_t total = 0;
  bool ok = true;
  uint32_t systemError = 0;
  while (true) {
    uint32_t got = 0;
    // Each retry continues behind the bytes already received. Only a failed call with a pending
    // code is repeated; a successful call ends the loop even when it is short.
    ok = fs::ReadFile(m_handle, static_cast<uint8_t*>(buffer) + total, count - total, &got);
    total += got;
    if (ok) break;
    systemError = fs::GetLastSystemError();
    if ((systemError != fs::kErrorIoPending && systemError != fs::kErrorSignalPending) || total >= count) break;
  }
  m_position += total;
  if (read) *read = total;
  if (ok && (!exact || total == count)) return 1;
  // An earlier retry may have left a pending code here, which would be wrong for a plain end of
  // data.
  if (ok) systemError = 0;  // the call worked but the data ended first
  BeginReport(systemError);
  m_error->AddContextLine(u"##(IXStream)-Handle=<%p>##", HandleForMessages());
  m_error->AddContextLine(u"##(IXStream)-bExact=<%d>##", exact ? 1 : 0);
  m_error->AddContextLine(u"##(IXStream)-A lire=<%u>, lu=<%u>##", count, total);
  m_error->AddContextLine(u"##(IXStream)-Offset=<%I64u>##", start);
  EndReport(kMsgReadFailed, systemError);
  return 0;
}

int32_t CFileStream::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (offset != m_position && !Seek(static_cast<int64_t>(offset), fs::kFileBegin)) return 0;
  return Read(buffer, count, read);
}

int32_t CFileStream::Seek(int64_t offset, uint32_t origin) {
  ClearError();
  uint64_t position = 0;
  if (!fs::SetFilePointer(m_handle, offset, origin, &position)) {
    const uint32_t systemError = fs::GetLastSystemError();
    BeginReport(systemError);
    EndReport(kMsgSeekFailed, systemError);
    return 0;
  }
  // The platform's answer is stored because a target counted from the end cannot be worked out
  // from the offset alone.
  m_position = position;
  return 1;
}

uint64_t CFileStream::GetSize() {
  ClearError();
  uint64_t size = 0;
  // Failure shows only in the returned marker: nothing is reported and the error object stays
  // cleared.
  if (!fs::GetFileSize(m_handle, &size)) return kStreamInvalidSize;
  return size;
}

uint64_t CFileStream::SeekToEnd() {
  if (!Seek(0, fs::kFileEnd)) return kStreamInvalidSize;
  return m_position;
}

int32_t CFileStream::Flush() {
  ClearError();
  if (fs::FlushFileBuffers(m_handle)) return 1;
  const uint32_t systemError = fs::GetLastSystemError();
  BeginReport(systemError);
  EndReport(kMsgFlushFailed, systemError);
  return 0;
}

int32_t CFileStream::SetEnd(int64_t offset, uint32_t origin) {
  // The origin has its own numbering here: 0 counts from the start, 1 from the end. Other values
  // are refused without a report.
  if (origin != 0 && origin != 1) return 0;
  if (!Seek(offset, origin == 0 ? fs::kFileBegin : fs::kFileEnd)) return 0;
  if (fs::SetEndOfFile(m_handle)) return 1;
  const uint32_t systemError = fs::GetLastSystemError();
  BeginReport(systemError);
  EndReport(kMsgSetEndFailed, systemError);
  return 0;
}

int32_t CFileStream::ExtendBy(uint64_t count) {
  // Nothing to add: seeking to end - 1 and writing a zero would overwrite the
  // file's last byte.
  if (count == 0) return IsOpen() ? 1 : 0;
  if (count > static_cast<uint64_t>(INT64_MAX)) return 0;
  // Extending a 100-byte file by 50 seeks to 149 and writes one zero there, which makes the size
  // 150.
  if (!Seek(static_cast<int64_t>(count - 1), fs::kFileEnd)) return 0;
  static const uint8_t kZero = 0;
  return Write(&kZero, 1, nullptr);
}

int32_t CFileStream::LockRange(uint64_t offset, uint64_t count) {
  // Neither clears nor fills the error object; the reported variant adds that around this call.
  return fs::LockFile(m_handle, offset, count) ? 1 : 0;
}

int32_t CFileStream::UnlockRange(uint64_t offset, uint64_t count) {
  return fs::UnlockFile(m_handle, offset, count) ? 1 : 0;
}

int32_t CFileStream::LockRangeReported(uint64_t offset, uint64_t count) {
  ClearError();
  if (LockRange(offset, count)) return 1;
  const uint32_t systemError = fs::GetLastSystemError();
  BeginReport(systemError);
  // Prepended here because EndReport can pass only the path to a message, not the offset and
  // count.
  m_error->PrependResourceMessage(gModuleErrorSource, kMsgLockFailed, offset, count);
  EndReport(0, systemError);
  return 0;
}

int32_t CFileStream::UnlockRangeReported(uint64_t offset, uint64_t count) {
  ClearError();
  if (UnlockRange(offset, count)) return 1;
  const uint32_t systemError = fs::GetLastSystemError();
  BeginReport(systemError);
  m_error->PrependResourceMessage(gModuleErrorSource, kMsgUnlockFailed, offset, count);
  EndReport(0, systemError);
  return 0;
}

int32_t CFileStream::LockWhole(int32_t lock, int32_t exclusive) {
  ClearError();
  // The lock covers one or two bytes at offset 0, not the whole content. Unlocking must pass the
  // same exclusive value as locking, since the platform releases a range only as it was locked.
  const uint64_t bytes = exclusive ? 2 : 1;
  if (!lock) {
    fs::UnlockFile(m_handle, 0, bytes);
    return 1;
  }
  if (fs::LockFileEx(m_handle, 0, bytes, exclusive != 0, false)) return 1;
  const uint32_t systemError = fs::GetLastSystemError();
  BeginReport(systemError);
  m_error->PrependResourceMessage(gModuleErrorSource, kMsgLockFailed, 0, 1);
  EndReport(0, systemError);
  return 0;
}

int32_t CFileStream::Preallocate(uint64_t size) {
  // The new room is written as zeros by the file system: the stale blocks of the
  // disk are never made readable.
  if (size > static_cast<uint64_t>(INT64_MAX)) return 0;
  // The size is set exactly, so a smaller value truncates the file. For 4096, the end is set
  // first, then a zero is written at 4095, leaving the position at 4096.
  if (!SetEnd(static_cast<int64_t>(size), 0)) return 0;
  if (size == 0) return 1;
  static const uint8_t kZero = 0;
  return WriteAt(size - 1, &kZero, 1, nullptr);
}

int32_t CFileStream::GetPathFromHandle(char16_t* out) {
  if (out == nullptr) return 0;
  out[0] = 0;
  if (IsNetworkPath(m_path.GetText())) return 0;
  std::u16string path;
  // The strict comparison leaves room for the terminator in a buffer of kMaxShortPath characters;
  // on failure out stays an empty text.
  if (!fs::GetPathFromHandle(m_handle, path) || path.size() >= static_cast<size_t>(kMaxShortPath)) return 0;
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return 1;
}

int32_t CFileStream::SaveRange(const char16_t* path, uint64_t offset, uint64_t count) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || count > static_cast<uint64_t>(INT64_MAX)) return 0;
  // CopyTo is given no offset, so this stream must already stand at the start of the range.
  if (!Seek(static_cast<int64_t>(offset), fs::kFileBegin)) return 0;
  CFileStream target;
  if (!target.Open(path, kStreamWrite, fs::kShareRead | fs::kShareWrite, fs::kCreateAlways, fs::kFlagRandomAccess,
                   nullptr)) {
    m_error->Assign(*target.GetError());
    return 0;
  }
  if (CopyTo(&target, static_cast<int64_t>(count))) return 1;
  // An error of this stream takes precedence. The target's error has to be copied before its
  // Close, which clears it; its path survives Close and serves the delete.
  if (m_error->IsCleared()) m_error->Assign(*target.GetError());
  target.Close();
  fs::DeleteFile(target.GetPath());
  return 0;
}

int32_t CFileStream::LoadRange(const char16_t* path, uint64_t offset, uint64_t count) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || count > static_cast<uint64_t>(INT64_MAX)) return 0;
  // Places this stream at its end so that the copy appends. Bytes appended before a failure are
  // not removed.
  if (SeekToEnd() == kStreamInvalidSize) return 0;
  CFileStream source;
  if (!source.Open(path, kStreamRead, fs::kShareRead | fs::kShareWrite, fs::kOpenExisting, fs::kFlagRandomAccess,
                   nullptr) ||
      !source.Seek(static_cast<int64_t>(offset), fs::kFileBegin)) {
    m_error->Assign(*source.GetError());
    return 0;
  }
  if (source.CopyTo(this, static_cast<int64_t>(count))) return 1;
  if (m_error->IsCleared()) m_error->Assign(*source.GetError());
  return 0;
}

}  // namespace qz
