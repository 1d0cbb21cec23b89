/*
 * Turns a page address into the bytes and content type of one file under a root folder. The prefix
 * picks the folder and the name is checked as text first; then both paths are resolved and
 * compared before the file is opened.
 */
#include "standins/httphost/SiteFiles.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace qz::httphost {

namespace {

// The content type of a file by its extension (nothing else of the folder is served).
const char* TypeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, const char*> kTypes[] = {
      {".png", "image/png"}, {".gif", "image/gif"}, {".mp4", "video/mp4"}, {".html", "text/html; charset=utf-8"}};
  for (const auto& [extension, type] : kTypes) {
    // Case counts, and something must precede the extension: "a.png" matches, "A.PNG" and ".png"
    // do not.
    if (name.size() > extension.size() && name.ends_with(extension)) return type;
  }
  return nullptr;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace

bool ReadSiteFile(const std::string& root, std::string_view address, std::string& bytes, std::string& type) {
  std::string_view name;
  std::string relative;
  if (address.starts_with("/site/")) {
    name = address.substr(6);
  } else if (address.starts_with("/res/")) {
    name = address.substr(5);
    relative = "res/";
  } else {
    return false;
  }
  const char* found = TypeOf(name);
  if (!IsPlainName(name) || !found) return false;
  relative += name;
  char folder[PATH_MAX];
  char file[PATH_MAX];
  if (!realpath(root.c_str(), folder) || !realpath((root + "/" + relative).c_str(), file)) return false;
  const std::string_view inside(folder);
  // The '/' test keeps out a sibling that starts alike: for folder /a/site, /a/site2/x.png has the
  // prefix but then '2'.
  if (std::string_view(file).substr(0, inside.size()) != inside || file[inside.size()] != '/') return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string read((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return false;
  // Set only after a full read, so a failure leaves the caller's strings as they were.
  bytes = std::move(read);
  type = found;
  return true;
}

const std::string& SiteFolder() {
  // Built once, on the first call, so the returned reference stays good.
  static const std::string folder = QZ_SITE_DIR;
  return folder;
}

}  // namespace qz::httphost
