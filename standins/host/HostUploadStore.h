#pragma once
// The stand-in request's upload store (HostUploadStore.cpp): a temporary folder that
// each request owns, holding the files the browser sent with it. A test hands it the
// files of a request (HostUpload_AddFile); the request then posts the last file added
// as the field "Filedata" (part 0 its client name, part 1 its path), takes in charge
// only its own files, lists them to the upload enumeration and answers its folder.
// The folder and what it holds are removed when the request is freed.
//
// Exported C functions (looked up by these names):
//   int    HostUpload_AddFile(void* request, const char16_t* clientName, const void* bytes, size_t size);
//          a new file in the request's folder (made on first use), named "upload<n>" and the
//          client name's extension (letters and digits) or ".tmp"; 1, or 0 when it cannot be written
//   size_t HostUpload_GetFolder(void* request, char* out, size_t capacity);   UTF-8, its length
//   size_t HostUpload_GetFilePath(void* request, size_t i, char* out, size_t capacity);
//   int    HostUpload_IsTaken(void* request, const char16_t* path);  1 while the file is taken in charge
//   void   HostUpload_SetRefuse(void* request, int refuse);  AcceptUploadedFile refuses everything
//   void   HostUpload_SetListFailure(void* request, int fails);  the upload enumeration visits
//          the first file only and fails (answer 0)
#include <cstddef>
#include <cstdint>

namespace qz {
class IOutText;
class IUploadedFileVisitor;
class CXError;
}  // namespace qz

namespace qz::standin {

// Position 4 for "Filedata": the part of the last file added; 0 without one.
int32_t ReadUploadFieldPart(const void* request, const char* field, int32_t part, IOutText* out);
// Position 43: 1 when the path's real path is one of the request's files (and stays taken).
int32_t TakeUploadedFile(const void* request, const char16_t* path);
// Position 44.
void LetUploadedFileGo(const void* request, const char16_t* path);
// Position 45: each file of the request, in order; 1 (0 when set to fail).
int32_t ListRequestUploads(const void* request, IUploadedFileVisitor* visitor);
// The request's folder (empty while it has none).
void ReadUploadFolder(const void* request, IOutText* out);
// Removes the folder and its files (the request is being freed).
void ForgetRequestUploads(const void* request);

}  // namespace qz::standin

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

class HostUploadClient : private CStubBinder {
 public:
  explicit HostUploadClient(platform::ModuleHandle module) : CStubBinder(module) {
    Bind(m_addFile, "HostUpload_AddFile");
    Bind(m_getFolder, "HostUpload_GetFolder");
    Bind(m_getFilePath, "HostUpload_GetFilePath");
    Bind(m_isTaken, "HostUpload_IsTaken");
    Bind(m_setRefuse, "HostUpload_SetRefuse");
    Bind(m_setListFailure, "HostUpload_SetListFailure");
  }
  bool IsLoaded() const { return m_bound; }
  bool AddFile(void* request, const char16_t* clientName, const std::string& bytes) const {
    return m_addFile(request, clientName, bytes.data(), bytes.size()) != 0;
  }
  std::string Folder(void* request) const { return Read(m_getFolder, request); }
  std::string FilePath(void* request, size_t i) const {
    char buffer[4096] = {};
    m_getFilePath(request, i, buffer, sizeof buffer);
    return buffer;
  }
  bool IsTaken(void* request, const char16_t* path) const { return m_isTaken(request, path) != 0; }
  void SetRefuse(void* request, bool refuse) const { m_setRefuse(request, refuse ? 1 : 0); }
  void SetListFailure(void* request, bool fails) const { m_setListFailure(request, fails ? 1 : 0); }

 private:
  template <typename Fn>
  static std::string Read(Fn fn, void* request) {
    char buffer[4096] = {};
    fn(request, buffer, sizeof buffer);
    return buffer;
  }
  int (*m_addFile)(void*, const char16_t*, const void*, size_t) = nullptr;
  size_t (*m_getFolder)(void*, char*, size_t) = nullptr;
  size_t (*m_getFilePath)(void*, size_t, char*, size_t) = nullptr;
  int (*m_isTaken)(void*, const char16_t*) = nullptr;
  void (*m_setRefuse)(void*, int) = nullptr;
  void (*m_setListFailure)(void*, int) = nullptr;
};

}  // namespace qz::standin
#endif
