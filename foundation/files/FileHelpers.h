#pragma once
// Small file-system helpers around the platform layer: existence tests, attributes,
// copy, delete, file status, current directory, drive type and path texts.
//
// No helper throws. A failed call answers false (or 0); when the caller gives an
// error object, the failure is reported into it: cleared, severity 3, the system
// error and its text, this module's texts, the message by number with its
// parameters as the last line, and the typed parameters (kParamPath, and
// kParamSecondPath for a copy). The calling thread's last system error is the
// failed call's.
#include <cstdint>

#include "foundation/strings/RefString.h"
#include "platform/FileSystem.h"

namespace qz {

class CXError;
class CByteBuffer;

// Messages of the helpers.
inline constexpr int32_t kMsgCopyFailed = 28125;
inline constexpr int32_t kMsgStatFailed = 28128;
inline constexpr int32_t kMsgAttributesFailed = 28130;
inline constexpr int32_t kMsgFindFirstFailed = 28135;
inline constexpr int32_t kMsgFindNextFailed = 28136;
inline constexpr int32_t kMsgFindCloseFailed = 28137;
inline constexpr int32_t kMsgCurrentFolderFailed = 28307;

// The file status of StatPath: the runtime library's stat fields.
struct CFileStatusRecord {
  int32_t nDrive = 0;  // 0 = A
  uint32_t nMode = 0;  // st_mode bits
  int32_t nLinks = 1;
  uint64_t nSize = 0;
  int64_t nAccessTime = 0;  // seconds since 1970
  int64_t nModificationTime = 0;
  int64_t nCreationTime = 0;
};

bool DeletePath(const char16_t* path);
// Copies existingName to newName, replacing it; 28125. A symbolic link at newName
// is refused, never followed.
[[nodiscard]] bool CopyPath(const char16_t* newName, const char16_t* existingName, CXError* error);
// The attributes can be read; reports as GetAttributes.
bool PathExists(const char16_t* path, CXError* error);
bool FileExists(const char16_t* path);
bool DirectoryExists(const char16_t* path);
// GetFileAttributesW; 28130 with the attributes and the path.
[[nodiscard]] bool GetAttributes(const char16_t* path, uint32_t* attributes, uint32_t* systemError, CXError* error);
// The path must exist, then StatPath; 28128.
[[nodiscard]] bool GetFileStatus(const char16_t* path, CFileStatusRecord* record, CXError* error);
[[nodiscard]] bool StatPath(const char16_t* path, CFileStatusRecord* record);
// The current directory into a buffer of 261 characters; true for a length of
// 1 to 260; 28307.
[[nodiscard]] bool GetCurrentFolder(char16_t* buffer, CXError* error);
// The drive type of the path's root (a drive, a share, or in the Linux form the
// file system holding the path).
uint32_t GetDriveKind(const char16_t* path);
// Starts with "\\" and has a further "\".
bool IsNetworkShare(const char16_t* path);
// A network share, a root of unknown or remote type, or an absolute path whose
// root does not exist.
bool IsRemotePath(const char16_t* path);
// An empty text is relative; a text starting with "/" is not; else relative unless
// it starts with "\" or a letter and ":", or ends with ":".
bool IsRelativePath(const char16_t* path);
// Append "\" unless empty or already ending with it. The buffer form has room for
// capacity characters with the terminator; false when the separator does not fit.
[[nodiscard]] int32_t AddTrailingBackslash(CRefString& path);
[[nodiscard]] bool AddTrailingBackslashW(char16_t* buffer, int32_t capacity);
// Removes every trailing "\" and "/".
void RemoveTrailingSeparators(char16_t* text);
// The position of the last "." after the last separator, else the end of the text.
int32_t FindExtension(const char16_t* text);
// Splits a path of under 261 characters into drive + directory and name +
// extension (buffers of 261 characters); false for a longer path.
[[nodiscard]] bool SplitDirAndFileName(const char16_t* path, char16_t* folder, char16_t* name);
// Win32 file time to the local year, month, day, hour, minute, second, millisecond
// under the module's time-zone rules.
[[nodiscard]] bool FileTimeToLocalParts(uint64_t fileTime, uint16_t parts[7]);
// Reads the whole file into the buffer; failures are the file stream's reports.
[[nodiscard]] bool ReadWholeFile(CByteBuffer& buffer, const char16_t* path, CXError* error = nullptr);
// Appends text to the text in buffer (capacity characters with the terminator);
// false, buffer unchanged, when it does not fit.
[[nodiscard]] bool AppendWideText(char16_t* buffer, int32_t capacity, const char16_t* text);

// The report of a failed helper into error (see above).
void ReportFileFailure(CXError* error, uint32_t systemError, int32_t message, const char16_t* path,
                       const char16_t* secondPath = nullptr);

}  // namespace qz
