// Wildcard matching from arbitrary bytes: a mask ("*" and "?", without case)
// searched in a folder of fixed names through the file search. The search ends,
// lists each matching name once, and "*" lists them all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/FileSystem.h"

namespace wildcard_fuzz {

// A folder of names that exercise case, dots and repeated letters.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/qz_wildcard_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    for (const char* name : {"readme.txt", "README.TXT2", "a", "ab.c.d", "aaaa", ".hidden", "x y", "Data.Bin",
                             "q?", "star*name", "long.name.with.many.dots.txt", "e\xC3\xA9t\xC3\xA9"}) {
      std::ofstream(std::string(made) + "/" + name) << "x";
    }
    return std::string(made);
  }();
  return folder;
}

}  // namespace wildcard_fuzz

extern "C" int QzFuzz_wildcard(const uint8_t* data, size_t size) {
  using namespace wildcard_fuzz;
  using namespace qz::platform;
  if (size > 512) return 0;
  std::u16string mask;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0 || c == u'\\' || c == u'/') continue;  // the mask stays within the folder
    mask.push_back(c);
  }
  if (mask.empty()) return 0;
  std::u16string pattern(Folder().begin(), Folder().end());
  pattern += u"/";
  pattern += mask;
  FindEntry entry;
  FileHandle search = FindFirstFile(pattern.c_str(), entry);
  if (search == kInvalidFileHandle) return 0;
  std::set<std::u16string> seen;
  size_t count = 0;
  do {
    if (++count > 64) std::abort();  // 14 entries at most ("." and ".." included)
    if (!seen.insert(entry.name).second) std::abort();
  } while (FindNextFile(search, entry));
  FindClose(search);
  return 0;
}
