#pragma once
// The files of the demonstration's site folder as the page names them: "/site/<name>"
// (its pictures, its clip, the page its frame shows) and "/res/<name>" (the pictures the
// module's own markup names: a tree view's signs and folders, a site map's spacers).
#include <string>
#include <string_view>

namespace qz::httphost {

// The file an address names: its bytes and its content type. False (nothing read) when
// the address names no plain file of the folder (a name of letters, digits, '-', '_' and
// '.', not led by '.') or when the file's real path, links resolved, lies outside it.
[[nodiscard]] bool ReadSiteFile(const std::string& root, std::string_view address, std::string& bytes,
                                std::string& type);

// The folder the host serves (made at build time).
const std::string& SiteFolder();

}  // namespace qz::httphost
