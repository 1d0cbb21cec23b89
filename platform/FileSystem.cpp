/*
 * Offers Win32-style file calls on top of Linux system calls. A UTF-16 path first goes through
 * ToNativePath, which maps a drive letter to a directory from a mutex-guarded table and yields a
 * UTF-8 path; errno values then become Win32 codes kept as the last system error. File handles are
 * plain descriptors, while search handles are pointers to heap records, so each kind has its own
 * closing call. The real-path checks at the end resolve symbolic links and answer only true or
 * false, without recording an error.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <vector>

#include "platform/SystemError.h"
#include "platform/TextCodec.h"

namespace qz::platform {
namespace {

// ---- UTF-16 -> UTF-8 -----------------------------------------------------------

// A path with a lone surrogate is refused rather than written with a replacement
// character, which would name another file.
bool AppendUtf8(std::u16string_view text, std::string& out) {
  // Checked before anything is appended, so a refusal leaves out as it was.
  if (!IsWellFormedUtf16(text)) return false;
  AppendUtf16ToUtf8(text, out);
  return true;
}

// ---- errors -------------------------------------------------------------------

uint32_t Win32FromErrno(int err) {
  // Several errno values share one Win32 code, so the mapping cannot be reversed; an unlisted
  // value becomes a general failure.
  switch (err) {
    case 0: return 0;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EEXIST: return kErrorFileExists;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EBADF: return kErrorInvalidHandle;
    case EINVAL:
    case EOVERFLOW: return kErrorInvalidParameter;
    case ENOMEM: return kErrorNotEnoughMemory;
    // F_OFD_SETLK reports a conflicting lock as EAGAIN, so a failed try-lock reaches the caller as
    // a lock violation.
    case EAGAIN:
    case EDEADLK: return kErrorLockViolation;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    // Besides link loops, open with O_NOFOLLOW gives ELOOP when the last component is a symbolic
    // link.
    case ELOOP: return kErrorInvalidName;
    default: return kErrorGenFailure;
  }
}

bool Fail(uint32_t code) {
  SetLastSystemError(code);
  return false;
}

// Clears the code of an earlier failure, so the last error after a successful call reads 0.
bool Succeed() {
  SetLastSystemError(0);
  return true;
}

// The parent directory of a native path ("." for a bare name).
std::string ParentOf(const std::string& native) {
  // "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
  size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

// A missing file whose directory is missing too is Windows' "path not found".
uint32_t MissingPathError(const std::string& native) {
  struct stat st {};
  std::string parent = ParentOf(native);
  if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrorPathNotFound;
  return kErrorFileNotFound;
}

// err is a copy of errno, which matters because the stat in MissingPathError may overwrite errno
// itself.
uint32_t ErrorOfPath(int err, const std::string& native) {
  if (err == ENOENT) return MissingPathError(native);
  return Win32FromErrno(err);
}

// ---- path mapping -----------------------------------------------------------

std::mutex gDriveLock;
// Indexed by letter, A at 0 and Z at 25; read and written under gDriveLock.
std::array<std::string, 26> gDriveRoots;  // empty = the file system root

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Callers compare the sizes before and after to learn whether the prefix was there.
std::u16string_view StripLongPrefix(std::u16string_view path) {
  if (path.size() >= 4 && path[0] == u'\\' && path[1] == u'\\' && path[2] == u'?' && path[3] == u'\\') {
    path.remove_prefix(4);
  }
  return path;
}

// "\\?\C:\x" is stripped to "C:\x" and counts as local, although the original starts with two
// backslashes; that is why the prefixed case is decided first.
bool IsNetworkForm(std::u16string_view original, std::u16string_view stripped) {
  if (stripped.size() != original.size()) {
    // "\\?\UNC\server\share"
    return stripped.size() >= 4 && UpperAscii(stripped[0]) == u'U' && UpperAscii(stripped[1]) == u'N' &&
           UpperAscii(stripped[2]) == u'C' && IsSeparator(stripped[3]);
  }
  return original.size() >= 2 && original[0] == u'\\' && original[1] == u'\\';
}

// Counts 100 ns steps since 1601, the FILETIME scale; 11644473600 is the number of seconds from
// 1601 to 1970. One second and 500 ns after the Unix epoch gives 116444736010000005.
uint64_t Unix100ns(int64_t seconds, int64_t nanoseconds) {
  return static_cast<uint64_t>((seconds + 11644473600LL) * 10000000LL + nanoseconds / 100);
}

uint32_t AttributesOf(const struct stat& st, std::string_view name) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
  // Judged by the mode bits of owner, group and others together, not by what the current user may
  // do: 0444 is read-only, 0644 is not.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= kAttributeHidden;
  // The normal attribute stands alone, so it is given only when nothing else applies.
  if (attributes == 0) attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeNormal;
  return attributes;
}

// A path ending in '/' gives an empty name, which AttributesOf must therefore accept.
std::string_view LastComponent(std::string_view native) {
  size_t slash = native.find_last_of('/');
  return slash == std::string_view::npos ? native : native.substr(slash + 1);
}

// The platform's lock record over [offset, offset + count); a count of 0 or a
// range beyond the signed 64-bit space is refused.
bool MakeLock(struct flock& lock, short type, uint64_t offset, uint64_t count) {
  // A length of 0 would mean "to the end of the file" to fcntl, so it cannot pass through. The
  // offset is tested before the subtraction, which therefore cannot wrap around.
  if (count == 0 || offset > static_cast<uint64_t>(INT64_MAX) || count > static_cast<uint64_t>(INT64_MAX) - offset) {
    return false;
  }
  // Open-file-description locks require l_pid to be 0, which this clearing provides.
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(count);
  return true;
}

// ---- wildcard matching --------------------------------------------------------

char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Matches greedily and, on a mismatch, returns to the latest '*' and lets it take one more
// character. For "a*b" against "axbb" the star first takes nothing, then "x", then "xb", after
// which the last "b" matches. Earlier stars need no second look, so no recursion is needed.
bool MatchWildcard(std::u16string_view mask, std::u16string_view name) {
  size_t m = 0, n = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM != std::u16string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  // Remaining stars can match nothing; any other mask character left over means the name was too
  // short.
  return m == mask.size();
}

// One running search. FindFirstFile allocates it and hands out its address as the handle; it lives
// until FindClose.
struct SearchState {
  DIR* dir = nullptr;
  std::string directory;  // native, with a trailing '/'
  std::u16string mask;
};

// The next entry of the search that matches its mask.
bool NextMatch(SearchState& search, FindEntry& entry) {
  while (true) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    struct dirent* d = readdir(search.dir);
    if (!d) return Fail(errno == 0 ? kErrorNoMoreFiles : Win32FromErrno(errno));
    std::u16string name = FromNativePath(d->d_name);
    if (!MatchWildcard(search.mask, name)) continue;
    // Built from the raw bytes of the entry rather than the decoded name, so stat is asked for
    // exactly the name on disk.
    std::string full = search.directory + d->d_name;
    struct stat st {};
    // stat follows links; lstat is the second try, so a dangling link is still listed with its own
    // data.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
    entry.name = std::move(name);
    entry.attributes = AttributesOf(st, d->d_name);
    entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    entry.lastWriteTime = Unix100ns(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // Taken from st_ctim, which Linux also moves on changes such as chmod.
    entry.creationTime = Unix100ns(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    return Succeed();
  }
}

// Lexical normalisation: "." dropped, ".." removes the previous component (never
// the root); the separator given between components.
std::u16string Normalise(std::u16string_view root, std::u16string_view rest, char16_t separator) {
  // The parts are views into rest, so rest must stay alive until the result is built. With root
  // "C:\" and rest "a\.\b\..\c", "a" and "b" are pushed, ".." removes "b", and the result is
  // "C:\a\c".
  std::vector<std::u16string_view> parts;
  size_t i = 0;
  // The bound includes size() so that the last part is handled too; i then becomes size() + 1 and
  // ends the loop.
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::u16string_view part = rest.substr(i, j - i);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::u16string out(root);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += separator;
    out += parts[k];
  }
  // A trailing separator is kept, but not when no part is left, because the roots passed here
  // already end in one.
  if (!rest.empty() && IsSeparator(rest.back()) && !parts.empty()) out += separator;
  return out;
}

// Follows the Win32 length rule: when the text fits, the count excludes the NUL; otherwise it is
// the capacity needed, NUL included, and the buffer stays untouched. "/tmp" with capacity 5
// returns 4, with capacity 4 it returns 5.
uint32_t CopyOut(const std::u16string& text, uint32_t capacity, char16_t* buffer) {
  if (text.size() + 1 > capacity || buffer == nullptr) return static_cast<uint32_t>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return static_cast<uint32_t>(text.size());
}

bool CurrentDirectory(std::u16string& out) {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer was too small. It doubles from 4096 bytes and gives up once 2 MiB
    // does not suffice.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return Fail(Win32FromErrno(errno));
    buffer.resize(buffer.size() * 2);
  }
  out = FromNativePath(buffer.data());
  return true;
}

}  // namespace

// A character that is not an ASCII letter or a directory with a lone surrogate is ignored, leaving
// the table as it was.
void SetDriveRoot(char16_t letter, std::u16string_view directory) {
  if (!IsLetter(letter)) return;
  std::string native;
  if (!AppendUtf8(directory, native)) return;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // ToNativePath adds a '/' after the root, so "/srv/c/" is stored as "/srv/c" and "/" as empty;
  // otherwise the joined path would start with a doubled slash.
  if (native == "/") native.clear();
  std::lock_guard<std::mutex> lock(gDriveLock);
  gDriveRoots[UpperAscii(letter) - u'A'] = std::move(native);
}

// Turns a Windows or native path into UTF-8 with '/' separators. If D is mapped to "/srv/d",
// "D:\a\b" becomes "/srv/d/a/b"; with an empty root "C:\a" becomes "/a", and so does "C:a". On
// failure native may already hold the drive's directory, so callers must go by the return value.
bool ToNativePath(const char16_t* path, std::string& native, uint32_t* error) {
  native.clear();
  uint32_t ignored = 0;
  // Binding to a local when error is null lets the code below assign err without testing.
  uint32_t& err = error ? *error : ignored;
  if (path == nullptr || path[0] == 0) {
    err = kErrorPathNotFound;
    return false;
  }
  std::u16string_view original(path);
  std::u16string_view rest = StripLongPrefix(original);
  if (IsNetworkForm(original, rest)) {
    err = kErrorBadNetPath;
    return false;
  }
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == u':') {
    {
      // The root is copied under the lock, so the rest of the conversion works on its own string
      // while another thread may change the mapping.
      std::lock_guard<std::mutex> lock(gDriveLock);
      native = gDriveRoots[UpperAscii(rest[0]) - u'A'];
    }
    rest.remove_prefix(2);
    native += '/';
    while (!rest.empty() && IsSeparator(rest[0])) rest.remove_prefix(1);
  }
  std::u16string converted(rest);
  for (char16_t& c : converted) {
    if (c == u'\\') c = u'/';
  }
  if (!AppendUtf8(converted, native)) {
    err = kErrorInvalidName;
    return false;
  }
  // Reached when the path was nothing but the "\\?\" prefix.
  if (native.empty()) {
    err = kErrorPathNotFound;
    return false;
  }
  err = 0;
  return true;
}

std::u16string FromNativePath(std::string_view native) { return Utf8ToUtf16(native); }

FileHandle CreateFile(const char16_t* path, uint32_t access, uint32_t /*share*/, uint32_t creation,
                      uint32_t attributes) {
  std::string native;
  uint32_t error = 0;
  if (!ToNativePath(path, native, &error)) {
    SetLastSystemError(error);
    return kInvalidFileHandle;
  }
  // Opened without blocking, so that a pipe or socket met where a file was expected
  // cannot stall the caller until some other process opens its other end; such a
  // handle is refused below and a file's handle blocks again.
  int flags = O_CLOEXEC | O_NONBLOCK;
  // With O_NOFOLLOW a symbolic link as the last component makes open fail instead of opening its
  // target.
  if ((attributes & kFlagOpenReparsePoint) != 0) flags |= O_NOFOLLOW;
  bool read = (access & kGenericRead) != 0;
  bool write = (access & kGenericWrite) != 0;
  // Access without either generic bit opens for reading.
  flags |= (read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  switch (creation) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    case kOpenAlways: flags |= O_CREAT; break;
    case kTruncateExisting:
      // Truncating an existing file demands write access from the caller, unlike kCreateAlways,
      // which is raised to read and write below.
      if (!write) {
        SetLastSystemError(kErrorInvalidParameter);
        return kInvalidFileHandle;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastSystemError(kErrorInvalidParameter);
      return kInvalidFileHandle;
  }
  if ((flags & O_TRUNC) != 0 && !write) {
    // Truncation needs write access on Linux; Windows grants it with any access.
    flags = (flags & ~(O_RDONLY | O_WRONLY | O_RDWR)) | O_RDWR;
  }
  // open with O_CREAT does not tell whether it created the file, so this is looked up beforehand.
  // On success it becomes kErrorAlreadyExists, so a valid handle can come with a nonzero last
  // error.
  bool existed = false;
  if (creation == kCreateAlways || creation == kOpenAlways) {
    struct stat st {};
    existed = stat(native.c_str(), &st) == 0;
  }
  int fd;
  do {
    fd = open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastSystemError(ErrorOfPath(errno, native));
    return kInvalidFileHandle;
  }
  struct stat st {};
  // Linux lets a directory be opened for reading, so a successful open does not yet mean a file.
  if (fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    close(fd);
    SetLastSystemError(kErrorAccessDenied);
    return kInvalidFileHandle;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  SetLastSystemError(existed ? kErrorAlreadyExists : 0);
  return fd;
}

// Takes descriptors only; a search handle is a pointer and belongs to FindClose.
bool CloseHandle(FileHandle handle) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  // Linux releases the descriptor even when close is interrupted, so EINTR counts as success. A
  // retry could close a descriptor that another thread has just received.
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) return Fail(Win32FromErrno(errno));
  return Succeed();
}

// Repeats short reads until count bytes have arrived or the file ends, so success with fewer bytes
// means the end. Asking for 16 bytes at the start of a 10-byte file returns true with *read at 10.
bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  uint32_t total = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (total < count) {
    ssize_t n = ::read(static_cast<int>(handle), out + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = total;
      return Fail(Win32FromErrno(errno));
    }
    if (n == 0) break;  // end of the file
    total += static_cast<uint32_t>(n);
  }
  if (read) *read = total;
  return Succeed();
}

// Continues after a partial write from the first byte not yet taken. On failure *written still
// tells how many bytes went out before the error.
bool WriteFile(FileHandle handle, const void* data, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  uint32_t total = 0;
  const auto* in = static_cast<const uint8_t*>(data);
  while (total < count) {
    ssize_t n = ::write(static_cast<int>(handle), in + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = total;
      return Fail(Win32FromErrno(errno));
    }
    if (n == 0) {
      // The system takes nothing more and names no reason: the medium is full.
      if (written) *written = total;
      return Fail(kErrorDiskFull);
    }
    total += static_cast<uint32_t>(n);
  }
  if (written) *written = total;
  return Succeed();
}

bool SetFilePointer(FileHandle handle, int64_t distance, uint32_t origin, uint64_t* position) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  // An unknown origin maps to -1, which the next line refuses before lseek sees it.
  int whence = origin == kFileBegin ? SEEK_SET : origin == kFileCurrent ? SEEK_CUR : origin == kFileEnd ? SEEK_END : -1;
  if (whence < 0) return Fail(kErrorInvalidParameter);
  off_t result = lseek(static_cast<int>(handle), static_cast<off_t>(distance), whence);
  if (result < 0) {
    // Windows names a move before the start "negative seek" (131); both are
    // parameter faults.
    return Fail(errno == EINVAL ? 131u : Win32FromErrno(errno));
  }
  if (position) *position = static_cast<uint64_t>(result);
  return Succeed();
}

// Cuts or extends the file at the current position, so callers seek first. The seek by 0 reads
// that position and also checks the handle; ftruncate leaves the position alone.
bool SetEndOfFile(FileHandle handle) {
  uint64_t position = 0;
  if (!SetFilePointer(handle, 0, kFileCurrent, &position)) return false;
  int rc;
  do {
    rc = ftruncate(static_cast<int>(handle), static_cast<off_t>(position));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return Fail(Win32FromErrno(errno));
  return Succeed();
}

bool FlushFileBuffers(FileHandle handle) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  // fsync gives EINVAL for objects that cannot be synchronised, such as some special files; there
  // is nothing to flush, so that passes as success.
  if (fsync(static_cast<int>(handle)) != 0 && errno != EINVAL) return Fail(Win32FromErrno(errno));
  return Succeed();
}

bool GetFileSize(FileHandle handle, uint64_t* size) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return Fail(Win32FromErrno(errno));
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return Succeed();
}

// Open-file-description locks belong to the open file, not to the process. Two separate opens in
// one process therefore conflict with each other, and closing one does not drop the other's locks,
// as classic fcntl record locks would.
bool LockFileEx(FileHandle handle, uint64_t offset, uint64_t count, bool exclusive, bool failImmediately) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  struct flock lock;
  if (!MakeLock(lock, exclusive ? F_WRLCK : F_RDLCK, offset, count)) return Fail(kErrorInvalidParameter);
  int rc;
  do {
    // An interrupted wait is resumed, but an interrupted try-lock returns at once and is reported
    // as a lock violation.
    rc = fcntl(static_cast<int>(handle), failImmediately ? F_OFD_SETLK : F_OFD_SETLKW, &lock);
  } while (rc != 0 && errno == EINTR && !failImmediately);
  if (rc != 0) {
    // A lock of a kind the handle's access does not allow (a shared lock on a
    // write-only handle) is refused as access denied.
    return Fail(errno == EBADF ? kErrorAccessDenied : errno == EINTR ? kErrorLockViolation : Win32FromErrno(errno));
  }
  return Succeed();
}

// The plain form is exclusive and does not wait.
bool LockFile(FileHandle handle, uint64_t offset, uint64_t count) {
  return LockFileEx(handle, offset, count, true, true);
}

bool UnlockFile(FileHandle handle, uint64_t offset, uint64_t count) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  struct flock probe;
  if (!MakeLock(probe, F_UNLCK, offset, count)) return Fail(kErrorInvalidParameter);
  // The release must use the same lock family: a classic F_SETLK unlock would leave an
  // open-file-description lock in place.
  if (fcntl(static_cast<int>(handle), F_OFD_SETLK, &probe) != 0) return Fail(Win32FromErrno(errno));
  return Succeed();
}

bool GetPathFromHandle(FileHandle handle, std::u16string& path) {
  if (handle < 0 || handle > INT_MAX) return Fail(kErrorInvalidHandle);
  std::string link = "/proc/self/fd/" + std::to_string(handle);
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (n < 0) return Fail(Win32FromErrno(errno));
  // readlink cuts long text without an error and adds no NUL. A result that fills the space
  // offered may be incomplete and is refused; a shorter one is delimited by n.
  if (static_cast<size_t>(n) >= buffer.size() - 1) return Fail(kErrorFilenameTooLong);
  path = FromNativePath(std::string_view(buffer.data(), static_cast<size_t>(n)));
  return Succeed();
}

uint32_t GetFileAttributes(const char16_t* path) {
  std::string native;
  uint32_t error = 0;
  if (!ToNativePath(path, native, &error)) {
    SetLastSystemError(error);
    return kInvalidAttributes;
  }
  struct stat st {};
  // stat follows links, so a link reports its target's mode and a dangling link counts as missing.
  // The hidden attribute still comes from the name in the path.
  if (stat(native.c_str(), &st) != 0) {
    SetLastSystemError(ErrorOfPath(errno, native));
    return kInvalidAttributes;
  }
  SetLastSystemError(0);
  return AttributesOf(st, LastComponent(native));
}

bool DeleteFile(const char16_t* path) {
  std::string native;
  uint32_t error = 0;
  if (!ToNativePath(path, native, &error)) return Fail(error);
  struct stat st {};
  // lstat looks at the link itself, so a link to a directory passes here and unlink removes the
  // link, not the directory.
  if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied);
  if (unlink(native.c_str()) != 0) return Fail(ErrorOfPath(errno, native));
  return Succeed();
}

// Copies the content in blocks and then the mode. The target is opened without following a link,
// so an existing link there makes the copy fail rather than write to the link's target.
bool CopyFile(const char16_t* existing, const char16_t* target, bool failIfExists) {
  FileHandle in = CreateFile(existing, kGenericRead, kShareRead, kOpenExisting, 0);
  if (in == kInvalidFileHandle) return false;
  struct stat st {};
  fstat(static_cast<int>(in), &st);
  FileHandle out =
      CreateFile(target, kGenericWrite, 0, failIfExists ? kCreateNew : kCreateAlways, kFlagOpenReparsePoint);
  if (out == kInvalidFileHandle) {
    // Saved first, because a successful CloseHandle resets the last error to 0.
    uint32_t error = GetLastSystemError();
    CloseHandle(in);
    return Fail(error);
  }
  std::vector<uint8_t> buffer(64 * 1024);
  bool ok = true;
  uint32_t error = 0;
  while (true) {
    uint32_t got = 0;
    if (!ReadFile(in, buffer.data(), static_cast<uint32_t>(buffer.size()), &got)) {
      ok = false;
      error = GetLastSystemError();
      break;
    }
    if (got == 0) break;
    if (!WriteFile(out, buffer.data(), got, nullptr)) {
      ok = false;
      error = GetLastSystemError();
      break;
    }
    // ReadFile fills the buffer unless the file ends, so a short block is the last one. A file of
    // 100000 bytes is copied as 65536 and 34464 bytes without a further read.
    if (got < buffer.size()) break;
  }
  // Sets the source's mode regardless of the umask applied at creation; 07777 keeps the
  // permission, setuid, setgid and sticky bits and drops the file type.
  fchmod(static_cast<int>(out), st.st_mode & 07777);
  CloseHandle(in);
  CloseHandle(out);
  if (!ok) {
    // Removes the partial target after both handles are closed. DeleteFile sets the last error
    // itself, so the copy's own error is put back afterwards.
    DeleteFile(target);
    return Fail(error);
  }
  return Succeed();
}

uint32_t GetCurrentDirectory(uint32_t capacity, char16_t* buffer) {
  std::u16string current;
  if (!CurrentDirectory(current)) return 0;
  SetLastSystemError(0);
  return CopyOut(current, capacity, buffer);
}

// Works on the text alone: drive roots are not applied and nothing is looked up except the current
// directory, and that just for relative paths. A result of 0 means failure; otherwise the length
// rule of CopyOut applies.
uint32_t GetFullPathName(const char16_t* path, uint32_t capacity, char16_t* buffer) {
  if (path == nullptr || path[0] == 0) {
    SetLastSystemError(kErrorInvalidName);
    return 0;
  }
  std::u16string_view text(path);
  std::u16string full;
  // A path with the "\\?\" prefix is passed on literally, without resolving "." or "..".
  if (StripLongPrefix(text).size() != text.size()) {
    full = text;
  } else if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
    // \\server\share\...: the server and share stay, the rest is normalised.
    size_t server = text.find_first_of(u"\\/", 2);
    size_t share = server == std::u16string_view::npos ? server : text.find_first_of(u"\\/", server + 1);
    if (share == std::u16string_view::npos) {
      full = Normalise(u"\\\\", text.substr(2), u'\\');
    } else {
      // Server and share go into the root, where ".." cannot remove them: "\\srv\data\..\b" gives
      // "\\srv\data\b".
      std::u16string root(text.substr(0, share));
      for (char16_t& c : root) {
        if (c == u'/') c = u'\\';
      }
      root += u'\\';
      full = Normalise(root, text.substr(share + 1), u'\\');
    }
  } else if (text.size() >= 2 && IsLetter(text[0]) && text[1] == u':') {
    // "C:a" is taken from the drive's root and gives "C:\a", in line with ToNativePath.
    std::u16string root{text[0], u':', u'\\'};
    full = Normalise(root, text.substr(2), u'\\');
  } else if (IsSeparator(text[0])) {
    full = Normalise(u"/", text.substr(1), u'/');
  } else {
    std::u16string current;
    if (!CurrentDirectory(current)) return 0;
    current += u'/';
    current += text;
    // The leading '/' is cut off because the root supplies it. From "/home/u", "..\f" becomes
    // "/home/f".
    full = Normalise(u"/", std::u16string_view(current).substr(1), u'/');
  }
  SetLastSystemError(0);
  return CopyOut(full, capacity, buffer);
}

// Null or empty asks about the current directory. A network path is remote without any lookup;
// another path that cannot be mapped or queried has no root directory.
uint32_t GetDriveType(const char16_t* root) {
  std::string native;
  if (root == nullptr || root[0] == 0) {
    native = ".";
  } else {
    uint32_t error = 0;
    if (!ToNativePath(root, native, &error)) return error == kErrorBadNetPath ? kDriveRemote : kDriveNoRootDir;
  }
  struct statfs fs {};
  if (statfs(native.c_str(), &fs) != 0) return kDriveNoRootDir;
  // f_type is signed, so the cast lets constants with the top bit set, such as 0xFF534D42, match
  // where the field is 32 bits wide.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
    case CODA_SUPER_MAGIC:
    case 0x6B414653ul:  // AFS
      return kDriveRemote;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return kDriveRamDisk;
    case ISOFS_SUPER_MAGIC:
    case 0x15013346ul:  // UDF
      return kDriveCdRom;
    default:
      return kDriveFixed;
  }
}

// Splits the pattern at its last separator: what precedes it is the directory, the rest is the
// mask. Wildcards therefore work in the last component only, and the entries "." and ".." are
// returned if the mask matches them.
FileHandle FindFirstFile(const char16_t* pattern, FindEntry& entry) {
  if (pattern == nullptr || pattern[0] == 0) {
    SetLastSystemError(kErrorFileNotFound);
    return kInvalidFileHandle;
  }
  std::u16string_view text(pattern);
  size_t cut = text.find_last_of(u"\\/");
  std::u16string_view mask = cut == std::u16string_view::npos ? text : text.substr(cut + 1);
  if (text.size() == 2 && IsLetter(text[0]) && text[1] == u':') mask = u"";
  std::u16string folder(cut == std::u16string_view::npos ? std::u16string_view() : text.substr(0, cut + 1));
  // "C:*.txt" has no separator, so it is split after the colon into the folder "C:\" and the mask
  // "*.txt".
  if (cut == std::u16string_view::npos && text.size() >= 2 && IsLetter(text[0]) && text[1] == u':') {
    folder = std::u16string(text.substr(0, 2)) + u"\\";
    mask = text.substr(2);
  }
  std::string directory;
  if (folder.empty()) {
    directory = ".";
  } else {
    uint32_t error = 0;
    if (!ToNativePath(folder.c_str(), directory, &error)) {
      SetLastSystemError(error);
      return kInvalidFileHandle;
    }
  }
  // A pattern that ends in a separator, or a bare "C:", names no entries to look for.
  if (mask.empty()) {
    SetLastSystemError(kErrorFileNotFound);
    return kInvalidFileHandle;
  }
  auto* search = new (std::nothrow) SearchState;
  if (search == nullptr) {
    SetLastSystemError(kErrorNotEnoughMemory);
    return kInvalidFileHandle;
  }
  search->dir = opendir(directory.c_str());
  if (search->dir == nullptr) {
    // Kept before delete, which may change errno.
    int err = errno;
    delete search;
    SetLastSystemError(err == ENOENT || err == ENOTDIR ? kErrorPathNotFound : Win32FromErrno(err));
    return kInvalidFileHandle;
  }
  if (directory.back() != '/') directory += '/';
  search->directory = std::move(directory);
  // On Windows "*.*" also matches names without a dot; taken literally the mask would miss them.
  search->mask = mask == u"*.*" ? std::u16string(u"*") : std::u16string(mask);
  // With no first match no handle is given out, so the record is released here and the caller has
  // nothing to close.
  if (!NextMatch(*search, entry)) {
    closedir(search->dir);
    delete search;
    SetLastSystemError(kErrorFileNotFound);
    return kInvalidFileHandle;
  }
  return reinterpret_cast<FileHandle>(search);
}

// Only the two obvious non-handles are caught; any other value is used as a pointer, so it must
// come from FindFirstFile and not have been closed.
bool FindNextFile(FileHandle handle, FindEntry& entry) {
  if (handle == kInvalidFileHandle || handle == 0) return Fail(kErrorInvalidHandle);
  return NextMatch(*reinterpret_cast<SearchState*>(handle), entry);
}

bool FindClose(FileHandle handle) {
  if (handle == kInvalidFileHandle || handle == 0) return Fail(kErrorInvalidHandle);
  auto* search = reinterpret_cast<SearchState*>(handle);
  closedir(search->dir);
  delete search;
  return Succeed();
}

bool StatPath(const char16_t* path, FileStatus& status) {
  // Tested here because ToNativePath would report a null path as "path not found" instead of an
  // invalid parameter.
  if (path == nullptr) return Fail(kErrorInvalidParameter);
  std::string native;
  uint32_t error = 0;
  if (!ToNativePath(path, native, &error)) return Fail(error);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) return Fail(ErrorOfPath(errno, native));
  std::u16string_view text = StripLongPrefix(path);
  // Drives count from A as 0: "D:\x" and "\\?\D:\x" give 3, and a path without a letter gives 2,
  // the number of C.
  status.drive = (text.size() >= 2 && IsLetter(text[0]) && text[1] == u':') ? UpperAscii(text[0]) - u'A' : 2;
  status.mode = st.st_mode;
  status.linkCount = 1;
  status.size = static_cast<uint64_t>(st.st_size);
  status.accessTime = st.st_atim.tv_sec;
  status.modificationTime = st.st_mtim.tv_sec;
  status.creationTime = st.st_ctim.tv_sec;
  return Succeed();
}

uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) { return Unix100ns(seconds, nanoseconds); }

// ---- real paths ----------------------------------------------------------------

namespace {

// Whether `path` is `root` or below it; both absolute and normal (no "." or "..", no
// doubled or trailing separator except the root "/").
bool IsNativeInside(std::string_view path, std::string_view root) {
  // The root "/" already ends in the separator, so the boundary test below would look one
  // character too far.
  if (root == "/") return !path.empty() && path[0] == '/';
  if (path.size() < root.size() || path.substr(0, root.size()) != root) return false;
  // The character after the root must be a separator; otherwise "/srv/data2" would count as inside
  // "/srv/data".
  return path.size() == root.size() || path[root.size()] == '/';
}

// The real path of an open file; false when the kernel does not tell it.
bool RealPathOfHandle(FileHandle handle, std::string& real) {
  if (handle < 0 || handle > INT_MAX) return false;
  const std::string link = "/proc/self/fd/" + std::to_string(handle);
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  // Pipes and sockets show up as text such as "pipe:[123]", which is not a path and fails the test
  // for a leading '/'.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1 || buffer[0] != '/') return false;
  real.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

}  // namespace

// Gives the path with links resolved, and accepts one whose last parts do not exist yet. If
// "/a/link" points to "/srv/d", "/a/link/../x" gives "/srv/x", whereas a purely textual reading
// would give "/a/x".
bool GetRealPath(const char16_t* path, std::string& real) {
  real.clear();
  std::string native;
  if (!ToNativePath(path, native, nullptr)) return false;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(native, error);
  if (error) return false;
  // Part by part: while the parts exist each link is resolved where it stands (so a
  // ".." after a link climbs from the link's target); a dangling link is refused, since
  // its target may appear later; after the first missing part the rest is lexical.
  std::filesystem::path current("/");
  bool exists = true;
  for (const std::filesystem::path& part : absolute.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current = current.parent_path();
      continue;
    }
    current /= part;
    if (!exists) continue;
    // symlink_status does not follow the link, so the link itself is seen. A missing part is
    // tested before error, since error may be set for it as well.
    const std::filesystem::file_status link = std::filesystem::symlink_status(current, error);
    if (link.type() == std::filesystem::file_type::not_found) {
      exists = false;
      continue;
    }
    if (error) return false;
    if (link.type() == std::filesystem::file_type::symlink) {
      current = std::filesystem::canonical(current, error);
      if (error) return false;  // dangling, or a loop
    }
  }
  // The trailing separator goes because IsNativeInside expects normal paths without one.
  real = current.lexically_normal().string();
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  return !real.empty() && real[0] == '/';
}

// False means either outside or not resolvable, and the caller cannot tell which.
bool IsRealPathInside(const char16_t* path, const char16_t* root) {
  std::string realPath, realRoot;
  return GetRealPath(path, realPath) && GetRealPath(root, realRoot) && IsNativeInside(realPath, realRoot);
}

// Judges the file that was actually opened, by asking the kernel about the descriptor, so a path
// renamed or relinked since then does not matter.
bool IsOpenFileInside(FileHandle handle, const char16_t* root) {
  std::string realPath, realRoot;
  return RealPathOfHandle(handle, realPath) && GetRealPath(root, realRoot) && IsNativeInside(realPath, realRoot);
}

}  // namespace qz::platform
