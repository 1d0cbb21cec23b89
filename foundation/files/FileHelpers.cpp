/*
 * Path and file helpers over the platform layer: copying, deleting, attributes, status, drive
 * kind, taking path texts apart and reading a whole file. A failure shows as a false answer, with
 * details in an optional CXError that BeginReport prepares. Functions that build such a report
 * themselves read the system's last error first and set it again at the end, because the work in
 * between may change it. The text helpers work on zero-terminated UTF-16 and treat null as an
 * empty text where they measure it with TextLength.
 */
#include "foundation/files/FileHelpers.h"

#include <cstring>
#include <string>

#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/files/FileStream.h"
#include "foundation/errors/XError.h"
#include "platform/SystemError.h"

namespace qz {
namespace {

namespace fs = qz::platform;

int32_t TextLength(const char16_t* text) {
  if (text == nullptr) return 0;
  return static_cast<int32_t>(std::char_traits<char16_t>::length(text));
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Clear, severity 3, system error, module texts.
bool BeginReport(CXError* error, uint32_t systemError) {
  // A null error means that the caller wants no details; false tells the reporting code to skip
  // the rest.
  if (error == nullptr) return false;
  error->Clear();
  error->SetSeverity(kSeverityError);
  error->SetSystemError(systemError);
  error->TakeModuleTexts(gModuleErrorSource, true);
  return true;
}

// The root of a path for the drive type: "X:\", "\\server\share\", or the path
// itself in the Linux form (null for a relative path: the current directory).
std::u16string RootOf(const char16_t* path) {
  std::u16string_view text(path ? path : u"");
  // The four characters of the long-path prefix are skipped, so that "\\?\C:\a" yields "C:\" like
  // the plain form.
  if (text.size() >= 4 && text.substr(0, 4) == u"\\\\?\\") text.remove_prefix(4);
  if (text.size() >= 2 && IsLetter(text[0]) && text[1] == u':') return std::u16string{text[0], u':', u'\\'};
  if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
    // For "\\srv\data\a.txt" the searches stop at 5 and 10, which gives "\\srv\data\". A path that
    // ends with the share name is taken whole and gets its final backslash.
    size_t server = text.find(u'\\', 2);
    if (server == std::u16string_view::npos) return std::u16string(text) + u"\\";
    size_t share = text.find(u'\\', server + 1);
    return std::u16string(text.substr(0, share == std::u16string_view::npos ? text.size() : share)) + u"\\";
  }
  if (!text.empty() && IsSeparator(text[0])) {
    // The nearest existing folder of the path decides the file system.
    std::u16string folder(text);
    // Drops the last component until a folder exists: "/mnt/new/a.txt" becomes "/mnt/new", then
    // "/mnt". Each round shortens the text and a single character ends the loop, so it always
    // stops. The queries change the last error, which GetDriveKind puts back.
    while (folder.size() > 1 && fs::GetFileAttributes(folder.c_str()) == fs::kInvalidAttributes) {
      size_t cut = folder.find_last_of(u"\\/");
      // A separator at position 0 is the root itself and must stay, hence a length of 1.
      folder.resize(cut == 0 || cut == std::u16string::npos ? 1 : cut);
    }
    return folder;
  }
  return std::u16string();
}

}  // namespace

void ReportFileFailure(CXError* error, uint32_t systemError, int32_t message, const char16_t* path,
                       const char16_t* secondPath) {
  if (!BeginReport(error, systemError)) return;
  // The presence of a second path selects a message with two inserts. The last error is not
  // restored here; GetFileStatus does that itself.
  if (secondPath != nullptr) {
    error->AppendResourceMessage(gModuleErrorSource, message, path, secondPath);
    error->SetParameter(kParamSecondPath, secondPath);
  } else {
    error->AppendResourceMessage(gModuleErrorSource, message, path);
  }
  // A null text would be refused as a parameter, so an empty one is stored in its place.
  error->SetParameter(kParamPath, path ? path : u"");
}

bool DeletePath(const char16_t* path) { return fs::DeleteFile(path); }

bool CopyPath(const char16_t* newName, const char16_t* existingName, CXError* error) {
  // The platform call takes the existing file first, the reverse of this function's own order.
  if (fs::CopyFile(existingName, newName, false)) return true;
  const uint32_t systemError = fs::GetLastSystemError();
  if (BeginReport(error, systemError)) {
    error->AppendResourceMessage(gModuleErrorSource, kMsgCopyFailed, existingName, newName);
    error->SetParameter(kParamPath, existingName ? existingName : u"");
    error->SetParameter(kParamSecondPath, newName ? newName : u"");
  }
  fs::SetLastSystemError(systemError);
  return false;
}

bool GetAttributes(const char16_t* path, uint32_t* attributes, uint32_t* systemError, CXError* error) {
  const uint32_t answer = fs::GetFileAttributes(path);
  const uint32_t code = fs::GetLastSystemError();
  if (attributes) *attributes = answer;
  // The last error means something only after a failure, so success reports 0 whatever an earlier
  // call left behind. The attributes output does receive the invalid value on failure.
  if (systemError) *systemError = answer == fs::kInvalidAttributes ? code : 0;
  if (answer != fs::kInvalidAttributes) return true;
  if (BeginReport(error, code)) {
    error->AppendResourceMessage(gModuleErrorSource, kMsgAttributesFailed, answer, path);
    error->SetParameter(kParamPath, path ? path : u"");
  }
  fs::SetLastSystemError(code);
  return false;
}

bool PathExists(const char16_t* path, CXError* error) { return GetAttributes(path, nullptr, nullptr, error); }

bool FileExists(const char16_t* path) {
  uint32_t attributes = 0;
  // A failed query of whatever cause answers false, here and in DirectoryExists, so both can be
  // false for the same path.
  return GetAttributes(path, &attributes, nullptr, nullptr) && (attributes & fs::kAttributeDirectory) == 0;
}

bool DirectoryExists(const char16_t* path) {
  uint32_t attributes = 0;
  return GetAttributes(path, &attributes, nullptr, nullptr) && (attributes & fs::kAttributeDirectory) != 0;
}

bool StatPath(const char16_t* path, CFileStatusRecord* record) {
  fs::FileStatus status;
  // The record is written only after the query succeeded; on failure it keeps its old content.
  if (record == nullptr || !fs::StatPath(path, status)) return false;
  record->nDrive = status.drive;
  record->nMode = status.mode;
  record->nLinks = status.linkCount;
  record->nSize = status.size;
  record->nAccessTime = status.accessTime;
  record->nModificationTime = status.modificationTime;
  record->nCreationTime = status.creationTime;
  return true;
}

bool GetFileStatus(const char16_t* path, CFileStatusRecord* record, CXError* error) {
  // The existence check runs first, so for a missing path the code read below is that of the
  // attribute query.
  if (!PathExists(path, nullptr) || !StatPath(path, record)) {
    const uint32_t code = fs::GetLastSystemError();
    ReportFileFailure(error, code, kMsgStatFailed, path ? path : u"");
    fs::SetLastSystemError(code);
    return false;
  }
  return true;
}

bool GetCurrentFolder(char16_t* buffer, CXError* error) {
  if (buffer == nullptr) return false;
  // The buffer must hold 261 characters, a path of 260 and its terminator. An answer of 0 is a
  // failure and one above 260 means that the folder did not fit.
  const uint32_t length = fs::GetCurrentDirectory(261, buffer);
  if (length >= 1 && length <= 260) return true;
  buffer[0] = 0;
  uint32_t code = fs::GetLastSystemError();
  // A folder that is too long is not a failed call and may leave no error code, so one is
  // supplied.
  if (code == 0) code = fs::kErrorFilenameTooLong;
  if (BeginReport(error, code)) error->AppendResourceMessage(gModuleErrorSource, kMsgCurrentFolderFailed);
  fs::SetLastSystemError(code);
  return false;
}

uint32_t GetDriveKind(const char16_t* path) {
  // Asking for the drive kind must not disturb the last error, which a caller may still have to
  // report.
  const uint32_t saved = fs::GetLastSystemError();
  std::u16string root = RootOf(path);
  const uint32_t kind = fs::GetDriveType(root.empty() ? nullptr : root.c_str());
  fs::SetLastSystemError(saved);
  return kind;
}

bool IsNetworkShare(const char16_t* path) {
  // The second character is read only after a first backslash, so an empty text is not read past
  // its end.
  if (path == nullptr || path[0] != u'\\' || path[1] != u'\\') return false;
  for (const char16_t* p = path + 2; *p; ++p) {
    if (*p == u'\\') return true;
  }
  return false;
}

bool IsRemotePath(const char16_t* path) {
  // The form of the path settles this case without asking the system.
  if (IsNetworkShare(path)) return true;
  const uint32_t kind = GetDriveKind(path);
  // A drive of unknown kind is treated as remote. One whose root is missing counts as remote too,
  // unless the path is relative.
  if (kind == fs::kDriveUnknown || kind == fs::kDriveRemote) return true;
  if (kind == fs::kDriveNoRootDir) return !IsRelativePath(path);
  return false;
}

bool IsRelativePath(const char16_t* path) {
  const int32_t length = TextLength(path);
  if (length == 0) return true;
  if (path[0] == u'/') return false;
  if (path[0] == u'\\') return false;
  // A drive letter with a colon is enough, so "C:a.txt" does not count as relative either.
  if (length >= 2 && IsLetter(path[0]) && path[1] == u':') return false;
  // Catches device names such as "LPT1:".
  if (path[length - 1] == u':') return false;
  return true;
}

int32_t AddTrailingBackslash(CRefString& path) {
  const int32_t length = path.GetLength();
  // 0 means that there was nothing to add; otherwise the answer is that of AppendChars.
  if (length == 0 || path.GetText()[length - 1] == u'\\') return 0;
  return path.AppendChars(u"\\", 1);
}

bool AddTrailingBackslashW(char16_t* buffer, int32_t capacity) {
  const int32_t length = TextLength(buffer);
  if (length == 0 || buffer[length - 1] == u'\\') return true;
  // One place for the backslash and one for the terminator: a text of 4 characters needs a
  // capacity of 6. On false the buffer is unchanged.
  if (length + 2 > capacity) return false;
  buffer[length] = u'\\';
  buffer[length + 1] = 0;
  return true;
}

// Removes every separator at the end, so "C:\" becomes "C:" and a text of separators alone becomes
// empty.
void RemoveTrailingSeparators(char16_t* text) {
  int32_t length = TextLength(text);
  while (length > 0 && IsSeparator(text[length - 1])) text[--length] = 0;
}

// Gives the position of the last dot of the final component, 5 for "x.tar.gz". Without one it
// gives the length, so the extension is then the empty text at the end: "a.b\c" stops at the
// backslash and answers 5.
int32_t FindExtension(const char16_t* text) {
  const int32_t length = TextLength(text);
  for (int32_t i = length - 1; i >= 0; --i) {
    if (text[i] == u'.') return i;
    if (IsSeparator(text[i])) break;
  }
  return length;
}

bool SplitDirAndFileName(const char16_t* path, char16_t* folder, char16_t* name) {
  const int32_t length = TextLength(path);
  // Both outputs are emptied before the length check, so a refused path leaves no old text in
  // them. The path itself must therefore not be one of these buffers.
  if (folder) folder[0] = 0;
  if (name) name[0] = 0;
  if (length > 260) return false;
  int32_t cut = length;
  while (cut > 0 && !IsSeparator(path[cut - 1]) && !(cut == 2 && path[1] == u':' && IsLetter(path[0]))) --cut;
  // The folder keeps its separator: "c:\dir\a.txt" splits into "c:\dir\" and "a.txt". For
  // "C:a.txt" the cut falls behind the colon.
  if (folder) {
    std::memcpy(folder, path, static_cast<size_t>(cut) * sizeof(char16_t));
    folder[cut] = 0;
  }
  if (name) {
    std::memcpy(name, path + cut, static_cast<size_t>(length - cut) * sizeof(char16_t));
    name[length - cut] = 0;
  }
  return true;
}

bool ReadWholeFile(CByteBuffer& buffer, const char16_t* path, CXError* error) {
  CFileStream stream;
  bool ok = stream.Open(path, kStreamRead, fs::kShareRead | fs::kShareWrite, fs::kOpenExisting,
                        fs::kFlagRandomAccess, nullptr) != 0;
  if (ok) {
    const uint64_t size = stream.GetSize();
    // The buffer is sized with a signed 32-bit number, so a file above 2147483647 bytes is
    // refused.
    if (size == kStreamInvalidSize || size > 0x7FFFFFFFu) {
      ok = false;
      // A size that is merely too large leaves no error in the stream, so one is made here; a
      // report the stream already holds is kept.
      if (stream.GetError()->IsCleared()) {
        ReportFileFailure(stream.GetError(), fs::kErrorNotEnoughMemory, kMsgReadFailed, path);
      }
    } else {
      buffer.Resize(static_cast<int32_t>(size));
      // An empty file succeeds without a read.
      ok = size == 0 || stream.Read(buffer.GetData(), static_cast<uint32_t>(size), nullptr) != 0;
    }
  }
  // The stream and its error end with this function, so the error is copied out now. On success
  // the caller's error is not touched.
  if (!ok && error != nullptr) error->Assign(*stream.GetError());
  return ok;
}

bool AppendWideText(char16_t* buffer, int32_t capacity, const char16_t* text) {
  if (buffer == nullptr) return false;
  const int32_t length = TextLength(buffer);
  const int32_t added = TextLength(text);
  // The capacity counts the terminator: 3 characters plus 2 need 6 places. A text that does not
  // fit is not added in part.
  if (length + added + 1 > capacity) return false;
  std::memcpy(buffer + length, text, static_cast<size_t>(added) * sizeof(char16_t));
  buffer[length + added] = 0;
  return true;
}

}  // namespace qz
