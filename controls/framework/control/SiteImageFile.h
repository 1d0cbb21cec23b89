#pragma once
// Image files a page names, read only from inside its site: the site directory for a
// relative path, the site's physical root (through its virtual root) for an absolute
// one. The opened file's real path decides, whatever links the name went through.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qz {

class CElement;
class IPaintImage;

// The largest image file read.
inline constexpr uint64_t kSiteImageFileLimit = 64u * 1024 * 1024;

// A path from a root: a leading slash or backslash, or a drive letter and ':'.
bool IsSiteAbsolutePath(const std::u16string& path);

// Opens the image file of the element's site that the path names; its full path into
// `file`. Invalid without a page, for an empty path, a path holding ESC or a ".."
// component, and for a file that does not really lie under one of the roots.
platform::FileHandle OpenSiteImageFile(CElement& element, const std::u16string& path, std::u16string& file);

// The whole file OpenSiteImageFile opens, when it is no larger than the limit.
bool ReadSiteImageFile(CElement& element, const std::u16string& path, std::vector<uint8_t>& bytes);

// A painter's image decoded from the site file the path names; its size into `width` and `height`. A file
// that cannot be opened (or an empty path) is reported on the element as warning
// 310600, one that does not decode as 310601 with the seconds spent; both answer null.
IPaintImage* LoadSitePaintImage(CElement& element, const std::u16string& path, int32_t& width, int32_t& height);

}  // namespace qz
