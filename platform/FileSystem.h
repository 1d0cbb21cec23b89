#pragma once
// The file services of the Win32 kernel that the module uses, over the Linux file
// system. Paths are UTF-16 texts in either form:
// - Windows form: backslashes (forward slashes are accepted too), a drive letter
//   ("C:\dir\file"; each letter maps to a configurable directory, by default the
//   file system root), the extended-length prefix "\\?\" (removed).
// - Linux form: "/dir/file" or a relative path.
// Network shares ("\\server\share\..." and "\\?\UNC\...") are not reachable from
// here and fail with error 53.
//
// Every call sets the calling thread's last Win32 error (SystemError.h): 0 on
// success, else the Win32 number of the failure (2 file not found, 3 path not
// found, 5 access denied, 33 lock violation, 80 file exists, 112 disk full, 183
// already exists after an open-always or create-always of an existing file ...).
//
// File handles are file descriptors (close-on-exec) held in an intptr_t; -1 is the
// invalid handle. Share modes have no counterpart here and are not enforced.
// Byte-range locks are open-file-description locks, so, as on Windows, they are
// owned by the handle and conflict between two handles of one process too.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

using FileHandle = intptr_t;
inline constexpr FileHandle kInvalidFileHandle = -1;

// Access flags.
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
// Creation modes.
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
// Share modes (accepted, not enforced).
inline constexpr uint32_t kShareRead = 1;
inline constexpr uint32_t kShareWrite = 2;
// Attribute and flag words.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
inline constexpr uint32_t kFlagRandomAccess = 0x10000000u;
// CreateFile opens a symbolic link met as the path's last component as itself rather
// than its target; here such an open fails (123) instead of reaching the target.
inline constexpr uint32_t kFlagOpenReparsePoint = 0x00200000u;
// Seek origins.
inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;
// Drive types.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdRom = 5;
inline constexpr uint32_t kDriveRamDisk = 6;

// Win32 error numbers of the file layer.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorBadNetPath = 53;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorNotLocked = 158;
inline constexpr uint32_t kErrorSignalPending = 162;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorIoPending = 997;

// Settings: the directory that stands for a drive letter ("C:" ...). An empty
// directory puts the default (the file system root) back.
void SetDriveRoot(char16_t letter, std::u16string_view directory);

// The Linux path (UTF-8) of a path in either form; false with the Win32 error in
// *error for a path that cannot be mapped (empty: 3, network share: 53, text that
// is not valid UTF-16: 123).
bool ToNativePath(const char16_t* path, std::string& native, uint32_t* error);
// A Linux path (UTF-8) as UTF-16 (bytes that are not UTF-8 become U+FFFD).
std::u16string FromNativePath(std::string_view native);

// CreateFileW.
FileHandle CreateFile(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags);
bool CloseHandle(FileHandle handle);
// ReadFile: reads until count bytes or the end of the file; *read gets the count.
bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* read);
// WriteFile: writes every byte, retrying short writes; when the system stops
// taking bytes (disk full ...) it fails with *written holding what was written.
bool WriteFile(FileHandle handle, const void* data, uint32_t count, uint32_t* written);
// SetFilePointerEx: *position (when given) gets the new position.
bool SetFilePointer(FileHandle handle, int64_t distance, uint32_t origin, uint64_t* position);
// SetEndOfFile at the current position; growth reads as zeros.
bool SetEndOfFile(FileHandle handle);
bool FlushFileBuffers(FileHandle handle);
bool GetFileSize(FileHandle handle, uint64_t* size);
// LockFile / UnlockFile: an exclusive lock that fails at once (33) when held.
bool LockFile(FileHandle handle, uint64_t offset, uint64_t count);
bool UnlockFile(FileHandle handle, uint64_t offset, uint64_t count);
// LockFileEx: shared or exclusive; waits until granted unless failImmediately.
bool LockFileEx(FileHandle handle, uint64_t offset, uint64_t count, bool exclusive, bool failImmediately);
// The path of an open file (Linux form).
bool GetPathFromHandle(FileHandle handle, std::u16string& path);

// GetFileAttributesW: kInvalidAttributes on failure.
uint32_t GetFileAttributes(const char16_t* path);
bool DeleteFile(const char16_t* path);
// CopyFileW: copies data and permission bits; failIfExists gives 80 for an
// existing target. A symbolic link at the target is never followed: the copy fails
// (123) rather than write wherever the link points.
bool CopyFile(const char16_t* existing, const char16_t* target, bool failIfExists);
// GetCurrentDirectoryW: the length written (without terminator), or the capacity
// needed (with it) when the buffer is too small, 0 on failure.
uint32_t GetCurrentDirectory(uint32_t capacity, char16_t* buffer);
// GetFullPathNameW: as GetCurrentDirectory. A path with a drive letter or a
// network root gets backslashes; a path rooted in the Linux form or a relative one
// (joined with the current directory) gets forward slashes; "." and ".." are
// resolved in the text; a path with "\\?\" is answered unchanged.
uint32_t GetFullPathName(const char16_t* path, uint32_t capacity, char16_t* buffer);
// GetDriveTypeW of a root (a drive "C:\", a share, or, in the Linux form, any
// path of the file system concerned); null means the current directory.
uint32_t GetDriveType(const char16_t* root);

// A directory entry as FindFirstFileW / FindNextFileW give it. Times are Win32
// file times (100-nanosecond units since 1601-01-01 UTC).
struct FindEntry {
  std::u16string name;
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t lastWriteTime = 0;
  uint64_t creationTime = 0;
};
// FindFirstFileW over a pattern ("dir\*.txt"; "*" and "?" as wildcards, matched
// without case; "*.*" matches every name). "." and ".." are listed as on Windows.
// kInvalidFileHandle with 2 (nothing matches) or 3 (no such directory).
FileHandle FindFirstFile(const char16_t* pattern, FindEntry& entry);
// FindNextFileW: false with 18 at the end.
bool FindNextFile(FileHandle search, FindEntry& entry);
bool FindClose(FileHandle search);

// The file status the runtime library's stat gives (mode bits as st_mode; times in
// seconds since 1970).
struct FileStatus {
  int32_t drive = 0;  // 0 = A; a path without a drive letter counts as C
  uint32_t mode = 0;
  int32_t linkCount = 1;
  uint64_t size = 0;
  int64_t accessTime = 0;
  int64_t modificationTime = 0;
  int64_t creationTime = 0;
};
// False with errno-style failure in the last Win32 error (2 for a missing path).
bool StatPath(const char16_t* path, FileStatus& status);

// Win32 file time of seconds and nanoseconds since 1970.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

// Containment of files in a root folder, as the kernel resolves paths: a symbolic link
// inside the root may name a file outside it, so a lexical test alone does not show
// where a path leads.
//
// The real path (Linux form) of a path in either form: its longest leading part that
// exists with every symbolic link resolved, then the rest with "." and ".." applied
// (a part that does not exist cannot be a link); a relative path is taken from the
// current directory. False for a path that cannot be mapped.
bool GetRealPath(const char16_t* path, std::string& real);
// Whether the real path of `path` is the real path of `root` or lies below it,
// compared on component boundaries ("/srv/site2" is not below "/srv/site"). False when
// either path cannot be mapped.
bool IsRealPathInside(const char16_t* path, const char16_t* root);
// The same for the file an open handle refers to (the file itself, whatever path
// opened it, so that a link swapped after the open changes nothing).
bool IsOpenFileInside(FileHandle handle, const char16_t* root);

}  // namespace qz::platform
