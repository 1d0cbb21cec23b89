#pragma once
// Reducing an absolute image or resource path to the path the browser asks for: the
// part after the project's web folder, relative to the page's language folder.
#include <string>

namespace qz {

// An absolute path (starting with a backslash, or with a letter and ":", or ending
// with ":") has its backslashes turned into "/". When "<webFolder>/" occurs in it,
// the part after its last occurrence is kept: as it is with `keepAbsolute`, else made
// relative to the language folder (leading components equal to the folder's are
// dropped; each folder component from the first that differs puts "../" in front);
// answers true. Otherwise the file name alone is kept (at most 260 characters) and the
// answer is false. A relative path is left as it is (false).
bool ReduceResourcePath(std::u16string& path, const std::u16string& webFolder, const std::u16string& languageFolder,
                        bool keepAbsolute);

}  // namespace qz
