/*
 * Translates between the absolute paths a project stores, the relative paths a browser asks for
 * and the files on the server's disk. ReduceResourcePath does the text work on folder names handed
 * to it; the element-based functions fetch those names from the element's page and pass them in.
 * The two functions that produce disk paths first count ".." components and then let the platform
 * check where the real path leads, so a link cannot get past the text check.
 */
#include "controls/framework/control/ResourcePaths.h"

#include <utility>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "platform/FileSystem.h"

namespace qz {
namespace {

constexpr size_t kMaxPathPart = 260;

// A leading "/" does not count as absolute here: "/img/a.png" is left unreduced, while
// "\img\a.png" and "C:\img\a.png" are taken.
bool IsAbsolutePath(const std::u16string& path) {
  if (path.empty()) return false;
  if (path[0] == u'\\') return true;
  const bool driveLetter = path.size() >= 2 && path[1] == u':' &&
                           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  return driveLetter || path.back() == u':';
}

// Empty components vanish, so "a//b\c/" gives a, b, c, and leading or trailing separators make no
// difference to a comparison.
std::vector<std::u16string> SplitComponents(const std::u16string& text) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : text) {
    if (c == u'/' || c == u'\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

bool ReduceResourcePath(std::u16string& path, const std::u16string& webFolder, const std::u16string& languageFolder,
                        bool keepAbsolute) {
  if (!IsAbsolutePath(path)) return false;
  std::u16string text = path;
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
  const std::u16string marker = webFolder + u"/";
  // An empty web folder would make the marker a bare "/", which matches nearly every path, so it
  // counts as not found.
  const size_t found = webFolder.empty() ? std::u16string::npos : text.rfind(marker);
  if (found == std::u16string::npos) {
    const size_t slash = text.rfind(u'/');
    std::u16string file = slash == std::u16string::npos ? text : text.substr(slash + 1);
    if (file.size() > kMaxPathPart) file.resize(kMaxPathPart);
    path = file;
    return false;
  }
  std::u16string rest = text.substr(found + marker.size());
  if (keepAbsolute) {
    path = rest;
    return true;
  }
  // With the language folder "en/pages" and the rest "en/img/a.png", one component is shared.
  // "pages" then costs one "../", and the result is "../img/a.png".
  const std::vector<std::u16string> folder = SplitComponents(languageFolder);
  std::vector<std::u16string> parts = SplitComponents(rest);
  // The bound same + 1 keeps the last component, the file name, out of the match. A rest of just
  // "en" under the folder "en" therefore becomes "../en" and not an empty path.
  size_t same = 0;
  while (same < folder.size() && same + 1 < parts.size() && parts[same] == folder[same]) ++same;
  std::u16string result;
  for (size_t i = same; i < folder.size(); ++i) result += u"../";
  for (size_t i = same; i < parts.size(); ++i) {
    result += parts[i];
    if (i + 1 < parts.size()) result += u"/";
  }
  path = result;
  return true;
}

bool PathStaysInside(const std::u16string& relative) {
  // The depth is tested at each step and not just at the end: "a/../b" runs 1, 0, 1 and passes,
  // while "../a" drops to -1 and is refused although it would end at 0.
  int32_t depth = 0;
  for (const std::u16string& part : SplitComponents(relative)) {
    if (part == u"..") {
      if (--depth < 0) return false;
    } else if (part != u".") {
      ++depth;
    }
  }
  return true;
}

bool ReduceResourcePathString(CElement& element, const std::u16string& path, bool keepAbsolute,
                              std::u16string& out) {
  IPageSite* page = element.GetPage();
  std::u16string webFolder, languageFolder, siteDirectory;
  if (path.empty() || !page || !page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) return false;
  // From here on `out` is written even when the answer is false: a path without the web folder
  // leaves its bare file name there.
  out = path;
  return ReduceResourcePath(out, webFolder, languageFolder, keepAbsolute);
}

bool ReduceResourcePathValue(CElement& element, CValue& value, bool keepAbsolute) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) >= kValueFirstError) return false;
  std::u16string path = text.GetText();
  // Leaving before SetText lets a value with a relative path keep its kind as well as its text.
  if (!IsAbsolutePath(path)) return false;
  const bool reduced = ReduceResourcePathText(element, text, keepAbsolute);
  RequireRefOk(value.SetText(text.GetText()));
  return reduced;
}

bool ReduceResourcePathText(CElement& element, CRefString& text, bool keepAbsolute) {
  std::u16string path = text.GetText();
  if (!IsAbsolutePath(path)) return false;
  std::u16string webFolder, languageFolder, siteDirectory;
  // Without a page the folder names stay empty, so "C:\proj\web\a.png" shrinks to "a.png" and the
  // answer is false.
  if (IPageSite* page = element.GetPage()) page->GetResourceFolders(webFolder, languageFolder, siteDirectory);
  const bool reduced = ReduceResourcePath(path, webFolder, languageFolder, keepAbsolute);
  RequireRefOk(text.SetText(path.c_str()));
  return reduced;
}

bool MapSitePath(CElement& element, const std::u16string& path, std::u16string& out) {
  if (HasHostFlag4()) return false;
  IPageSite* page = element.GetPage();
  std::u16string virtualRoot, physicalRoot;
  if (!page || !page->GetSiteRoots(virtualRoot, physicalRoot) || virtualRoot.empty()) return false;
  // This length test keeps path[i] in range in the loop below.
  if (path.size() < virtualRoot.size()) return false;
  for (size_t i = 0; i < virtualRoot.size(); ++i) {
    if (CompareCharsNoCase(path[i], virtualRoot[i]) != 0) return false;
  }
  size_t rest = virtualRoot.size();
  while (rest < path.size() && path[rest] == u'\\') ++rest;
  const std::u16string tail = path.substr(rest);
  if (!PathStaysInside(tail)) return false;
  std::u16string mapped = physicalRoot;
  // A separator is added just when the root lacks one and something follows: "D:\site" and
  // "img\a.png" give "D:\site\img\a.png", while an empty tail maps to the root itself.
  if (!mapped.empty() && mapped.back() != u'\\' && mapped.back() != u'/' && !tail.empty()) mapped.push_back(u'\\');
  mapped += tail;
  // A link inside the root may lead out of it: where the path really leads decides.
  if (!platform::IsRealPathInside(mapped.c_str(), physicalRoot.c_str())) return false;
  // A refused path leaves the caller's `out` untouched, because this is the one place that writes
  // it.
  out = std::move(mapped);
  return true;
}

bool SiteFileOfResource(CElement& element, const std::u16string& path, std::u16string& out) {
  IPageSite* page = element.GetPage();
  std::u16string webFolder, languageFolder, siteDirectory;
  if (path.empty() || !page || !page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) return false;
  std::u16string reduced = path;
  // The reduced path is relative to the language folder, so a file outside that folder starts with
  // "../" and is refused. With the folder "en", "en/img/a.png" passes as "img/a.png", but
  // "img/a.png" becomes "../img/a.png" and fails.
  if (!ReduceResourcePath(reduced, webFolder, languageFolder, false) || !PathStaysInside(reduced)) return false;
  std::u16string file = siteDirectory + u"\\" + reduced;
  if (!platform::IsRealPathInside(file.c_str(), siteDirectory.c_str())) return false;
  out = std::move(file);
  return true;
}

}  // namespace qz
