#pragma once
// The slideshow lists of the image family: a value of lines (one image per line) or
// the name of a site directory whose image files form the list, the index that wraps
// around the list, and the sort of the list.
//
// A directory named by a value is data from outside: it is resolved under one root
// folder (the site directory, or the folder a caller gives) and listed only when its
// real path (symbolic links resolved) lies in that root on a folder boundary. A
// value that climbs with ".." is refused, a link in the folder that leads out of the
// root is not listed, and "." and ".." and sub-folders never become entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// An entry of the list: at most 260 characters.
inline constexpr size_t kImageEntryLimit = 260;

// What a directory value is resolved against.
struct CImageListRoots {
  std::u16string sFolderUrl;     // the web folder as the request sees it (first marker)
  std::u16string sFolderName;    // the project's web folder name (second marker)
  std::u16string sRoot;          // the folder on disk the value is read under
  std::u16string sLanguageCode;  // URL bases outside it get "../" in front
  bool bLanguagePrefix = true;   // false: the entries name files, not addresses
};

// A resolved directory value.
struct CImageDirectory {
  std::u16string sDirectory;  // the folder on disk, with a trailing '\'
  std::u16string sPattern;    // the file-name pattern ("*.*" without wildcard)
  std::u16string sUrlBase;    // the entries' prefix, '/' as separator
  bool bWildcard = false;     // the value ended with a pattern holding '*' or '?'
};

// The folder part of a directory value, its pattern and its URL base. False when
// the value climbs with "..", when the folder (or, for a name that does not exist,
// its parent) does not exist, or when its real path leaves the root.
bool ResolveImageDirectory(const std::u16string& text, const CImageListRoots& roots, CImageDirectory& out);

// The folder's files as entries (URL base + name, at most 260 characters): without
// wildcard the ".png", ".jpg", ".jpeg", ".gif" and ".bmp" files (case-insensitive, a
// name longer than its extension), with it every file the pattern matches. Links that
// lead out of the root are left out. Appends to `list`; false when the folder cannot
// be read.
bool ListImageDirectory(const CImageDirectory& directory, const std::u16string& root,
                        std::vector<std::u16string>& list);

// Whether the name ends with one of the image extensions and is longer than it.
bool HasImageExtension(std::u16string_view name);
// A file-name pattern with '*' and '?', matched without case.
bool MatchImagePattern(std::u16string_view pattern, std::u16string_view name);

// The index of the list for i: 0 for an empty list and for i >= count, i inside the
// list, counted from the end for i < 0 (-1 the last).
int32_t WrapImageIndex(int64_t index, int32_t count);

// Sorts the entries in place with a text comparer on the comparison flags.
void SortImageEntries(std::vector<std::u16string>& entries, int32_t comparisonFlags);

}  // namespace qz
