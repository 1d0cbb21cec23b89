// The stand-in request's upload store: one temporary folder per request, made on the
// first file added and removed with everything in it when the request is freed. The
// request takes in charge only the files of its own folder, by their real path, so a
// path of another request, a path outside the folder or a link pointing out of it is
// refused.
#include "standins/host/HostUploadStore.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/host/HostServices.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// One file sent with a request. Its path is resolved when the file is added, so later lookups can
// compare plain strings; taken is a flag and not a count, so one release undoes any number of
// takes.
struct UploadedFile {
  std::u16string clientName;
  std::string path;  // real path
  bool taken = false;
};

// What is kept for one request. The two switches can be set before any file is added, because
// their setters create the entry; the folder then stays empty.
struct RequestUploads {
  std::string folder;  // real path; empty until the first file
  std::vector<UploadedFile> files;
  bool refuse = false;
  bool listFails = false;
};

// The one lock guards the map, the entries in it and the counter. Requests are told apart by
// address only, and the address is never dereferenced here.
struct UploadState {
  std::mutex lock;
  std::map<const void*, RequestUploads> requests;
  unsigned counter = 0;
};

UploadState& Uploads() {
  static UploadState* state = new UploadState();  // outlives every module that calls in
  return *state;
}

// Resolves links and relative parts through the file system, so the path must exist at the time of
// the call; a failure gives the empty string, which callers treat as "no such file".
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string RealPath(const char16_t* path) { return path ? RealPath(Utf8(path)) : std::string(); }

// Makes the folder once per request; later calls return at the first line. The caller holds the
// store's lock.
bool MakeFolder(RequestUploads& uploads) {
  if (!uploads.folder.empty()) return true;
  const char* base = std::getenv("TMPDIR");
  // A TMPDIR that is unset or not absolute falls back to /tmp. mkdtemp replaces the six X in
  // place, which is why it is given the string's own buffer.
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/qzupload-XXXXXX";
  if (!::mkdtemp(pattern.data())) return false;
  // The resolved form is kept because TMPDIR may itself lead through a link, and file paths are
  // built from this folder.
  uploads.folder = RealPath(pattern);
  return !uploads.folder.empty();
}

// The client name's extension (".png") when it is made of at most 8 letters and digits,
// else ".tmp".
std::string Extension(const char16_t* clientName) {
  const std::string name = clientName ? Utf8(clientName) : std::string();
  const size_t dot = name.rfind('.');
  // The limit of 9 counts the dot: "scan.jpeg" gives 5 and passes, "a.verylongext" gives 12 and
  // becomes ".tmp". Only the last dot counts, so "a.tar.gz" yields ".gz".
  if (dot == std::string::npos || dot + 1 == name.size() || name.size() - dot > 9) return ".tmp";
  for (size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return ".tmp";
  }
  return name.substr(dot);
}

void SetOut(IOutText* out, const std::u16string& text) {
  if (out) out->SetText(text.c_str(), static_cast<int32_t>(text.size()));
}

}  // namespace

// Answers from the file added last, whatever came before it. An unknown request, field or part
// sets an empty text and returns 0.
int32_t ReadUploadFieldPart(const void* request, const char* field, int32_t part, IOutText* out) {
  UploadState& state = Uploads();
  std::u16string text;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (!field || std::strcmp(field, "Filedata") != 0 || found == state.requests.end() || found->second.files.empty() ||
        part < 0 || part > 1) {
      SetOut(out, u"");
      return 0;
    }
    const UploadedFile& last = found->second.files.back();
    text = part == 0 ? last.clientName : platform::Utf8ToUtf16(last.path);
  }
  SetOut(out, text);
  return 1;
}

// Both sides of the comparison are resolved paths, so a link inside the folder that leads
// elsewhere matches nothing. The path is resolved before the lock is taken, and a file that no
// longer exists is refused.
int32_t TakeUploadedFile(const void* request, const char16_t* path) {
  const std::string real = RealPath(path);
  if (real.empty()) return 0;
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.requests.find(request);
  if (found == state.requests.end() || found->second.refuse) return 0;
  for (UploadedFile& file : found->second.files) {
    if (file.path == real) {
      file.taken = true;
      return 1;
    }
  }
  return 0;
}

void LetUploadedFileGo(const void* request, const char16_t* path) {
  const std::string real = RealPath(path);
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.requests.find(request);
  if (found == state.requests.end()) return;
  for (UploadedFile& file : found->second.files) {
    // A deleted file has no real path any more: it is known by its kept one.
    if (file.path == real || Utf8(path) == file.path) file.taken = false;
  }
}

int32_t ListRequestUploads(const void* request, IUploadedFileVisitor* visitor) {
  std::vector<std::u16string> paths;
  bool fails = false;
  {
    UploadState& state = Uploads();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (found != state.requests.end()) {
      // The paths are copied so that the visitor runs after the lock is released; the mutex is not
      // recursive, and a visitor that takes a file in charge would otherwise deadlock.
      for (const UploadedFile& file : found->second.files) paths.push_back(platform::Utf8ToUtf16(file.path));
      fails = found->second.listFails;
    }
  }
  // A failing enumeration stops after the first file.
  if (fails && paths.size() > 1) paths.resize(1);
  if (visitor) {
    for (const std::u16string& path : paths) visitor->VisitFile(path.c_str());
  }
  return fails ? 0 : 1;
}

void ReadUploadFolder(const void* request, IOutText* out) {
  std::u16string folder;
  {
    UploadState& state = Uploads();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (found != state.requests.end()) folder = platform::Utf8ToUtf16(found->second.folder);
  }
  SetOut(out, folder);
}

// The entry is moved out under the lock and the disk work is done after it. Erasing it also
// matters because a later request may get the same address and must start with no files. Files
// still taken are deleted too.
void ForgetRequestUploads(const void* request) {
  RequestUploads uploads;
  {
    UploadState& state = Uploads();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (found == state.requests.end()) return;
    uploads = std::move(found->second);
    state.requests.erase(found);
  }
  for (const UploadedFile& file : uploads.files) ::unlink(file.path.c_str());
  // rmdir removes only an empty folder, so the files have to go first.
  if (!uploads.folder.empty()) ::rmdir(uploads.folder.c_str());
}

}  // namespace qz::standin

using namespace qz::standin;

// Creates the request's entry if there is none, then writes the file and records it only once it
// is completely written.
QZ_EXPORT int HostUpload_AddFile(void* request, const char16_t* clientName, const void* bytes, size_t size) {
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  RequestUploads& uploads = state.requests[request];
  if (!MakeFolder(uploads)) return 0;
  // The counter is shared by all requests and also advances when the file can't be opened, so a
  // number isn't reused: after 4, "photo.png" becomes "upload5.png".
  const std::string path = uploads.folder + "/upload" + std::to_string(++state.counter) + Extension(clientName);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  // With size 0 nothing is read from bytes, and an empty file is stored.
  const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  std::fclose(file);
  if (!written) {
    ::unlink(path.c_str());
    return 0;
  }
  uploads.files.push_back({clientName ? clientName : u"", RealPath(path), false});
  return 1;
}

// Returns the full length even when the copy is cut: a 24-byte folder with capacity 10 copies 9
// bytes and a terminator and returns 24.
QZ_EXPORT size_t HostUpload_GetFolder(void* request, char* out, size_t capacity) {
  std::string folder;
  {
    UploadState& state = Uploads();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (found != state.requests.end()) folder = found->second.folder;
  }
  if (out && capacity) std::snprintf(out, capacity, "%s", folder.c_str());
  return folder.size();
}

QZ_EXPORT size_t HostUpload_GetFilePath(void* request, size_t i, char* out, size_t capacity) {
  std::string path;
  {
    UploadState& state = Uploads();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.requests.find(request);
    if (found != state.requests.end() && i < found->second.files.size()) path = found->second.files[i].path;
  }
  if (out && capacity) std::snprintf(out, capacity, "%s", path.c_str());
  return path.size();
}

QZ_EXPORT int HostUpload_IsTaken(void* request, const char16_t* path) {
  // The text is compared without resolving it, so a file already deleted can still be asked about,
  // but the path must be spelled exactly as stored.
  const std::string real = Utf8(path);
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.requests.find(request);
  if (found == state.requests.end()) return 0;
  for (const UploadedFile& file : found->second.files) {
    if (file.path == real) return file.taken ? 1 : 0;
  }
  return 0;
}

QZ_EXPORT void HostUpload_SetListFailure(void* request, int fails) {
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  state.requests[request].listFails = fails != 0;
}

QZ_EXPORT void HostUpload_SetRefuse(void* request, int refuse) {
  UploadState& state = Uploads();
  std::lock_guard<std::mutex> guard(state.lock);
  state.requests[request].refuse = refuse != 0;
}
