/*
 * Turns an image control's value into a slideshow list, sorts it and moves the index of the image
 * shown. LoadImageList is the centre: it reads the value as text, lets BuildImageList split it
 * into lines or, with the directory option, resolve and list a folder, then stores and sorts
 * m_tabImages and sets m_nImage to 0. A text that gives no list goes to SetSingleImage instead.
 * Index changes pass through WrapImageIndex, which keeps m_nImage inside the list. A folder must
 * go through ResolveImageDirectory before ListImageDirectory reads it, since the listing does not
 * repeat the checks on the folder itself.
 */
#include "controls/basic/image/ImageSlideshow.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/TextComparer.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kSlideshowImageProperty = 34;
constexpr int32_t kCompareCallFlags = 0x10000000;
constexpr int32_t kApplyListsAgain = 0x40000;
constexpr int32_t kFillFromBindingFlags = 0x4000C;
constexpr uint32_t kPageRunsEvents = 0x1;

constexpr std::u16string_view kImageExtensions[] = {u".png", u".jpg", u".jpeg", u".gif", u".bmp"};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Folds A to Z only, whatever the locale; an accented letter matches only itself.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Backslashed(std::u16string_view text) {
  std::u16string out(text);
  std::replace(out.begin(), out.end(), u'/', u'\\');
  return out;
}

// Separators inside the text stay: "/a/b/" becomes "a/b". A text of separators alone becomes
// empty.
std::u16string WithoutOuterSeparators(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u"\\/");
  if (first == std::u16string_view::npos) return {};
  const size_t last = text.find_last_not_of(u"\\/");
  return std::u16string(text.substr(first, last - first + 1));
}

// Whether a component of the path is "..".
bool ClimbsUp(std::u16string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    // Whole components are compared: "a\..\b" climbs, "a..b" does not.
    if (path.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

// The part up to and with the last separator (empty without one).
std::u16string FolderPart(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut + 1));
}

bool IsFolder(const std::u16string& path) {
  const uint32_t attributes = platform::GetFileAttributes(path.c_str());
  return attributes != platform::kInvalidAttributes && (attributes & platform::kAttributeDirectory) != 0;
}

// The extension test on the file's own bytes (UTF-8): the extensions are ASCII.
bool HasImageExtensionBytes(std::string_view name) {
  for (std::u16string_view extension : kImageExtensions) {
    // A name that is nothing but an extension, such as ".png", does not count as an image.
    if (name.size() <= extension.size()) continue;
    const std::string_view tail = name.substr(name.size() - extension.size());
    bool same = true;
    for (size_t i = 0; i < tail.size() && same; ++i) {
      // The cast keeps a UTF-8 byte in the range 0 to 255; those from 128 up equal no character of
      // an extension.
      same = Lower(static_cast<unsigned char>(tail[i])) == extension[i];
    }
    if (same) return true;
  }
  return false;
}

void AppendEntry(std::vector<std::u16string>& list, std::u16string entry) {
  if (entry.size() > kImageEntryLimit) entry.resize(kImageEntryLimit);
  std::replace(entry.begin(), entry.end(), u'\\', u'/');
  list.push_back(std::move(entry));
}

std::u16string SlideshowTextOf(const CValue& value) {
  CRefString text;
  // A value that cannot be copied as text counts as empty, which LoadImageList sends on to
  // SetSingleImage.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return text.GetText();
}

}  // namespace

bool HasImageExtension(std::u16string_view name) {
  for (std::u16string_view extension : kImageExtensions) {
    if (name.size() <= extension.size()) continue;
    const std::u16string_view tail = name.substr(name.size() - extension.size());
    if (std::equal(tail.begin(), tail.end(), extension.begin(), [](char16_t a, char16_t b) { return Lower(a) == b; }))
      return true;
  }
  return false;
}

bool MatchImagePattern(std::u16string_view pattern, std::u16string_view name) {
  // Iterative matching with one back-track point: linear in practice, never recursive.
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      // The star takes nothing at first; `resume` remembers the place in the name from which it
      // was tried.
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      // After a mismatch the star takes one more character and the rest is tried again. With "a*c"
      // and "abcc" the c at index 2 matches, but the pattern ends before the name does, so
      // matching resumes at index 3, where the last c completes it.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

int32_t WrapImageIndex(int64_t index, int32_t count) {
  // Past the end the answer is the first image, so stepping on from the last one starts over.
  if (count <= 0 || index >= count) return 0;
  if (index >= 0) return static_cast<int32_t>(index);
  // The remainder keeps the sign of the index: with 5 images, -1 gives -1 and becomes 4, the last
  // image, while -5 gives 0 and stays there.
  const int64_t rest = index % count;
  return static_cast<int32_t>(rest < 0 ? rest + count : rest);
}

void SortImageEntries(std::vector<std::u16string>& entries, int32_t comparisonFlags) {
  const CTextComparer comparer(comparisonFlags);
  // The sort is stable, so entries that compare equal keep the order in which they were listed.
  std::stable_sort(entries.begin(), entries.end(), [&](const std::u16string& a, const std::u16string& b) {
    return comparer.Compare(a.c_str(), b.c_str(), -1, 0, kCompareCallFlags) < 0;
  });
}

bool ResolveImageDirectory(const std::u16string& text, const CImageListRoots& roots, CImageDirectory& out) {
  std::u16string root = Backslashed(roots.sRoot);
  while (!root.empty() && root.back() == u'\\') root.pop_back();
  if (root.empty() || !IsFolder(root)) return false;
  const std::u16string value = Backslashed(text);
  // The path goes to the platform as a C string, which would end at a null character while the
  // checks below read the whole text.
  if (value.find(u'\0') != std::u16string::npos) return false;

  // The part after the last marker names the folder under the root; without a marker,
  // the whole value does.
  std::u16string rest = value;
  auto after = [&](const std::u16string& folder) {
    const std::u16string name = WithoutOuterSeparators(Backslashed(folder));
    if (name.empty()) return false;
    const std::u16string marker = u"\\" + name + u"\\";
    // The last occurrence counts, so a folder of the same name higher up in the path does not cut
    // the value too early.
    const size_t at = value.rfind(marker);
    if (at == std::u16string::npos) return false;
    rest = value.substr(at + marker.size());
    return true;
  };
  // The folder's address is tried first, then its name; when neither is found, `rest` stays the
  // whole value.
  if (!after(roots.sFolderUrl)) (void)after(roots.sFolderName);
  const size_t lead = rest.find_first_not_of(u'\\');
  rest = lead == std::u16string::npos ? std::u16string() : rest.substr(lead);
  // Whatever the value says, it stays under the root: no climbing, no drive.
  if (ClimbsUp(rest) || rest.find(u':') != std::u16string::npos) return false;

  std::u16string directory = root + u"\\";
  std::u16string urlBase = rest;
  std::u16string pattern = u"*.*";
  bool wildcard = false;
  const std::u16string path = directory + rest;
  const uint32_t attributes = platform::GetFileAttributes(path.c_str());
  if (attributes == platform::kInvalidAttributes) {
    // A name that does not exist: a pattern, or a file of an existing folder.
    if (rest.empty() || rest.back() == u'\\') return false;
    const std::u16string folder = FolderPart(rest);
    if (!IsFolder(directory + folder)) return false;
    const std::u16string name = rest.substr(folder.size());
    // Only a name with * or ? becomes the pattern; a plain name that does not exist lists the
    // images of its folder.
    wildcard = name.find_first_of(u"*?") != std::u16string::npos;
    if (wildcard) pattern = name;
    directory += folder;
    urlBase = folder;
  } else if (!(attributes & platform::kAttributeDirectory)) {
    // An existing file stands for its folder, so the images beside it are listed too.
    const std::u16string folder = FolderPart(rest);
    directory += folder;
    urlBase = folder;
  } else {
    directory = path;
    if (!directory.empty() && directory.back() != u'\\') directory += u'\\';
  }
  // Where the folder really lies decides, whatever links the path went through.
  if (!platform::IsRealPathInside(directory.c_str(), root.c_str())) return false;

  if (roots.bLanguagePrefix && !roots.sLanguageCode.empty()) {
    const std::u16string& code = roots.sLanguageCode;
    // The code must be the whole first component: with "FR", "FR\photos" stays as it is, while
    // "FRANCE\" gets "../" in front.
    const bool inside = urlBase.compare(0, code.size(), code) == 0 &&
                        (urlBase.size() == code.size() || IsSeparator(urlBase[code.size()]));
    if (!inside) {
      urlBase = u"../" + urlBase;
      if (urlBase.size() > kImageEntryLimit) urlBase.resize(kImageEntryLimit);
    }
  }
  // ListImageDirectory appends file names directly, so the prefix needs its separator. An empty
  // prefix stays empty, as a lone slash would make the addresses start at the server's root.
  if (!urlBase.empty() && !IsSeparator(urlBase.back()) && urlBase.size() < kImageEntryLimit) urlBase += u'\\';
  std::replace(urlBase.begin(), urlBase.end(), u'\\', u'/');

  out.sDirectory = std::move(directory);
  out.sPattern = std::move(pattern);
  out.sUrlBase = std::move(urlBase);
  out.bWildcard = wildcard;
  return true;
}

// False means that the folder could not be opened. An error midway only ends the loop: what was
// read so far is kept and the answer is true, as it is for an empty folder.
bool ListImageDirectory(const CImageDirectory& directory, const std::u16string& root,
                        std::vector<std::u16string>& list) {
  namespace fs = std::filesystem;
  std::string native;
  uint32_t failure = 0;
  if (!platform::ToNativePath(directory.sDirectory.c_str(), native, &failure)) return false;
  std::error_code error;
  fs::directory_iterator it(native, fs::directory_options::skip_permission_denied, error);
  if (error) return false;
  // The non-throwing steps: a folder that changes while it is read ends the listing.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *it;
    const std::string& full = entry.path().native();
    const size_t cut = full.find_last_of('/');
    const std::string_view name =
        cut == std::string::npos ? std::string_view(full) : std::string_view(full).substr(cut + 1);
    // Without a wildcard the extension decides and the pattern is not used; with one, the pattern
    // alone decides.
    if (!directory.bWildcard && !HasImageExtensionBytes(name)) continue;
    std::error_code kindError;
    // This asks about the entry itself, whereas is_regular_file follows a link to its target; the
    // check on links below needs both answers.
    const bool link = entry.is_symlink(kindError);
    if (!entry.is_regular_file(kindError)) continue;  // folders, devices, dangling links
    std::u16string file = platform::FromNativePath(name);
    if (directory.bWildcard && !MatchImagePattern(directory.sPattern, file)) continue;
    // A link is listed only when the file it leads to lies in the root.
    if (link && !platform::IsRealPathInside(platform::FromNativePath(full).c_str(), root.c_str())) continue;
    AppendEntry(list, directory.sUrlBase + file);
  }
  return true;
}

// --- The image control's slideshow ---

bool CImageControl::GetImageListRoots(CImageListRoots& roots) {
  IPageSite* page = GetPage();
  if (!page) return false;
  std::u16string webFolder, languageFolder, siteDirectory;
  if (!page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) return false;
  CRefString url;
  BrowserServicesOf(page).GetWebFolderUrl(*page, url);
  roots.sFolderUrl = url.GetText() ? url.GetText() : u"";
  roots.sFolderName = webFolder;
  // The site directory on disk followed by the project's web folder.
  const std::u16string folder = WithoutOuterSeparators(webFolder);
  // Without a web folder the site directory itself is the root.
  roots.sRoot = folder.empty() ? siteDirectory : siteDirectory + u"\\" + folder;
  roots.sLanguageCode = languageFolder;
  return !siteDirectory.empty();
}

void CImageControl::RecordSlideshowError(CXError* error, int32_t id) {
  if (!error) return;
  COwnedString property;
  LoadPropertyName(property, kSlideshowImageProperty);
  error->SetError(id, property.GetText(), GetName() ? GetName() : u"", GetTypeCode());
}

bool CImageControl::BuildImageList(const std::u16string& text, const CImageListRoots& roots,
                                   std::vector<std::u16string>& list, CXError* error) {
  if (!(m_nImageOptions & kImageOptionDirectory)) {
    // One image per line, each as the browser asks for it.
    if (text.empty()) return false;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(u"\r\n", start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(start, end - start);
      std::u16string reduced;
      // A line that cannot be reduced is kept as written.
      if (ReduceResourcePathString(*this, line, false, reduced)) line = std::move(reduced);
      AppendEntry(list, std::move(line));
      // Steps over the two characters of the line break. On the last line `end` is the text's
      // size, so `start` passes it and the loop ends.
      start = end + 2;
    }
    return true;
  }
  // With the directory option the value is one path, so a line break makes it a bad value.
  if (text.find(u"\r\n") != std::u16string::npos) {
    RecordSlideshowError(error, errors::kErrSlideshowBadValue);
    return false;
  }
  CImageDirectory directory;
  return ResolveImageDirectory(text, roots, directory) && ListImageDirectory(directory, roots.sRoot, list);
}

bool CImageControl::LoadImageList(const CValue& value, bool applying, bool check, CXError* error) {
  // The old list and index go first, so no failure below leaves them standing beside a new value.
  m_tabImages.clear();
  m_nImage = 0;
  if (!CValue::IsTextType(value.GetTypeCode())) {
    RecordSlideshowError(error, errors::kErrSlideshowNoImage);
    return false;
  }
  const std::u16string text = SlideshowTextOf(value);
  if (text.empty()) return SetSingleImage(value, applying, false, check);
  CImageListRoots roots;
  const bool rooted = GetImageListRoots(roots);
  std::vector<std::u16string> list;
  // Only a directory list needs the roots; a list of lines is built without a page as well.
  const bool built = (rooted || !(m_nImageOptions & kImageOptionDirectory)) && BuildImageList(text, roots, list, error);
  if (!built) return SetSingleImage(value, applying, false, check);
  m_tabImages = std::move(list);
  const CValue kept(value);  // the value may be m_oImageValue itself
  m_oImageValue.Assign(kept);
  SortImageList();
  SetCurrentImageIndex(0);
  return true;
}

bool CImageControl::GetFirstImageFile(const std::u16string& directory, CValue& out, CXError* error) {
  // Works on a copy and a local list, so asking for the first file changes neither the control's
  // value nor m_tabImages.
  CValue value(m_oImageValue);
  (void)ReduceResourcePathValue(*this, value, false);
  if (!CValue::IsTextType(value.GetTypeCode())) {
    RecordSlideshowError(error, errors::kErrSlideshowNoImage);
    return false;
  }
  CImageListRoots roots;
  std::u16string webFolder, languageFolder, siteDirectory;
  if (IPageSite* page = GetPage()) (void)page->GetResourceFolders(webFolder, languageFolder, siteDirectory);
  // sFolderUrl is not filled in here, so only the folder name can mark where the path under the
  // caller's directory begins.
  roots.sFolderName = webFolder;
  roots.sRoot = directory;
  roots.bLanguagePrefix = false;  // the answer names a file on disk, not an address
  std::vector<std::u16string> list;
  if (!BuildImageList(SlideshowTextOf(value), roots, list, error) || list.empty()) return false;
  // Sorted by the same rule as the control's own list, so that the first entry is the one a
  // slideshow starts with.
  if (m_bSort) SortImageEntries(list, m_nSortFlags);
  std::u16string first = list.front();
  // A line names a file under the directory: nothing that leaves it is answered.
  if (first.empty() || IsSeparator(first.front()) || first.find(u':') != std::u16string::npos ||
      !PathStaysInside(first) || ClimbsUp(first)) {
    return false;
  }
  std::replace(first.begin(), first.end(), u'/', u'\\');
  RequireRefOk(out.SetText((directory + u"\\" + first).c_str()));
  return true;
}

void CImageControl::SortImageList() {
  if (m_bSort) SortImageEntries(m_tabImages, m_nSortFlags);
}

void CImageControl::SetCurrentImageIndex(int32_t index) {
  m_nImage = WrapImageIndex(index, static_cast<int32_t>(m_tabImages.size()));
}

// Numbers count from 1, so 0 becomes index -1 and shows the last image. The subtraction is done in
// 64 bits because the smallest int32_t would overflow.
void CImageControl::SetCurrentImageNumber(int32_t number) {
  m_nImage = WrapImageIndex(int64_t{number} - 1, static_cast<int32_t>(m_tabImages.size()));
}

bool CImageControl::RunAnimationCommand(int32_t command, CXError* error) {
  const auto count = static_cast<int32_t>(m_tabImages.size());
  switch (command) {
    case kSlideshowStart: m_bActif = 1; return true;
    case kSlideshowReload: {
      // Loading assigns m_oImageValue, so it is given a copy to read from.
      const CValue value(m_oImageValue);
      const bool listed = LoadImageList(value, false, false, error);
      // The slideshow is set running even when the reload gave no list; only the answer tells the
      // difference.
      m_bActif = 1;
      return listed;
    }
    case kSlideshowReloadKeep: {
      // The reload sets the index to 0, so it is saved here and set again afterwards. Index 7 on a
      // new list of 5 images wraps to 0.
      const int32_t shown = m_nImage;
      const bool listed = RunAnimationCommand(kSlideshowReload, error);
      SetCurrentImageIndex(shown);
      return listed;
    }
    case kSlideshowStop: m_bActif = 0; return true;
    case kSlideshowFirst: SetCurrentImageIndex(0); return true;
    // From index 0 this asks for -1, which wraps to the last image.
    case kSlideshowPrevious: SetCurrentImageIndex(m_nImage - 1); return true;
    case kSlideshowNext: SetCurrentImageIndex(m_nImage + 1); return true;
    // An empty list asks for -1 here and gets 0.
    case kSlideshowLast: SetCurrentImageIndex(count - 1); return true;
    default: return false;
  }
}

// Only a directory slideshow can answer true. Without kApplyListsAgain in the flags it does so at
// once; with it, only on a page whose kPageRunsEvents bit is clear. A control without a page then
// answers false.
bool CImageControl::HoldsDirectoryListApply(int32_t flags) {
  if (!(m_nImageOptions & kImageOptionDirectory) || !IsAnimationEnabled(GetPendingValue())) return false;
  if (!(flags & kApplyListsAgain)) return true;
  IPageSite* page = GetPage();
  return page && !(page->GetFlagsWord() & kPageRunsEvents);
}

// The button level fills the control first; a directory slideshow then has its pending value
// applied. The flags 0x4000C contain kApplyListsAgain (0x40000), the bit that makes
// HoldsDirectoryListApply look at the page.
void CImageControl::FillFromBinding() {
  CButtonControl::FillFromBinding();
  if ((m_nImageOptions & kImageOptionDirectory) && IsAnimationEnabled(GetPendingValue())) {
    (void)ApplyPendingValue(kFillFromBindingFlags);
  }
}

}  // namespace qz
