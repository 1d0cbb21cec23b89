/*
 * Opens, reads and decodes image files that a page names, refusing files that lie outside the
 * page's site. Both the byte reader and the image loader go through OpenSiteImageFile, which turns
 * the name into a full path, opens it and then checks the open handle against the site directory
 * and the physical root. The handle belongs to whoever called the opener and has to be closed
 * there. Only the image loader reports failures on the element; the byte reader just answers
 * false.
 */
#include "controls/framework/control/SiteImageFile.h"

#include <cstdio>

#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/errors/ErrorTable.h"
#include "platform/Sync.h"

namespace qz {
namespace {

// Whether a component of the path is "..".
bool HasParentComponent(const std::u16string& path) {
  size_t start = 0;
  // The bound includes path.size() so that the component after the last separator is examined too.
  // Components are compared whole, so "a..b" is not taken for a parent step.
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    if (path.compare(start, end - start, u"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

bool ReadOpenFile(platform::FileHandle file, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  // Checking the limit before the resize bounds the allocation and keeps the uint32_t cast below
  // from cutting the size.
  if (!platform::GetFileSize(file, &size) || size > kSiteImageFileLimit) return false;
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  // One call may deliver fewer bytes than asked for, hence the loop. A read of 0 before the end,
  // as when the file has shrunk, fails instead of looping forever. An empty file succeeds with no
  // bytes.
  while (done < bytes.size()) {
    uint32_t read = 0;
    if (!platform::ReadFile(file, bytes.data() + done, static_cast<uint32_t>(bytes.size() - done), &read) ||
        read == 0) {
      return false;
    }
    done += read;
  }
  return true;
}

}  // namespace

bool IsSiteAbsolutePath(const std::u16string& path) {
  if (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) return true;
  return path.size() >= 2 && path[1] == u':';
}

platform::FileHandle OpenSiteImageFile(CElement& element, const std::u16string& path, std::u16string& file) {
  IPageSite* page = element.GetPage();
  if (!page || path.empty() || path.find(u'\x1b') != std::u16string::npos || HasParentComponent(path)) {
    return platform::kInvalidFileHandle;
  }
  std::u16string webFolder, languageFolder, siteDirectory, virtualRoot, physicalRoot;
  // A root the page does not know is emptied, and an empty root is skipped in the check on the
  // opened file.
  if (!page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) siteDirectory.clear();
  if (!page->GetSiteRoots(virtualRoot, physicalRoot)) physicalRoot.clear();
  if (IsSiteAbsolutePath(path)) {
    // An absolute path that does not map is opened as written; the handle check below then decides
    // whether it is kept.
    if (!MapSitePath(element, path, file)) file = path;
  } else {
    if (siteDirectory.empty() || !PathStaysInside(path)) return platform::kInvalidFileHandle;
    file = siteDirectory + u"\\" + path;
  }
  // Opening existing files for reading means that a file refused afterwards has been neither
  // created nor changed.
  const platform::FileHandle handle = platform::CreateFile(
      file.c_str(), platform::kGenericRead, platform::kShareRead | platform::kShareWrite, platform::kOpenExisting, 0);
  if (handle == platform::kInvalidFileHandle) return handle;
  // Where the opened file really lies decides, whatever links the path went through.
  const bool inside = (!siteDirectory.empty() && platform::IsOpenFileInside(handle, siteDirectory.c_str())) ||
                      (!physicalRoot.empty() && platform::IsOpenFileInside(handle, physicalRoot.c_str()));
  if (inside) return handle;
  platform::CloseHandle(handle);
  return platform::kInvalidFileHandle;
}

bool ReadSiteImageFile(CElement& element, const std::u16string& path, std::vector<uint8_t>& bytes) {
  std::u16string file;
  const platform::FileHandle handle = OpenSiteImageFile(element, path, file);
  if (handle == platform::kInvalidFileHandle) return false;
  const bool read = ReadOpenFile(handle, bytes);
  platform::CloseHandle(handle);
  return read;
}

IPaintImage* LoadSitePaintImage(CElement& element, const std::u16string& path, int32_t& width, int32_t& height) {
  width = height = 0;
  // The clock starts before the open, so the reported seconds cover opening, reading and decoding.
  const uint32_t t0 = platform::GetTickCount();
  std::u16string file;
  const platform::FileHandle handle = OpenSiteImageFile(element, path, file);
  if (handle == platform::kInvalidFileHandle) {
    RaiseControlError(&element, true, errors::kWarnImageMissing, path.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadOpenFile(handle, bytes);
  platform::CloseHandle(handle);
  // An empty or unreadable file skips the decoder and ends in the same warning as one that does
  // not decode.
  IPaintImage* image = read && !bytes.empty() ? CreatePaintImage(nullptr, 0) : nullptr;
  if (image && !image->ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    image->Release();
    image = nullptr;
  }
  if (!image) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%1.3f", static_cast<double>(platform::GetTickCount() - t0) / 1000.0);
    RaiseControlError(&element, true, errors::kWarnImageNotLoaded, path.c_str(), seconds);
    return nullptr;
  }
  // On success the image's reference passes to the caller; the failure path above has already
  // released its own.
  image->GetSize(&width, &height);
  return image;
}

}  // namespace qz
