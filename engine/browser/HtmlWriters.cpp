/*
 * Appends small pieces of HTML, CSS and JSON to a caller's buffer or writer, and works out the
 * image and media addresses that go into them. Fixed markup goes through AppendOrThrow, so a
 * failed append surfaces as std::bad_alloc and not as cut-off text. An image takes the first of
 * three forms that works: the reduced site path, the file's bytes as a data URL, or the path as
 * handed in. ReadSiteFile reads bytes only after IsFileOfSite has accepted the open handle, and
 * ResolveMediaUrl asks LeavesSite before it passes on an address that is not an absolute http(s)
 * one.
 */
#include "engine/browser/HtmlWriters.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/files/SiteAddress.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/Base64.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/FileSystem.h"

namespace qz {

namespace {

constexpr char kDataUrlPrefix[] = "data:image/png;base64,";

// Turns the buffer's error code into an exception, so that the writers below need no check after
// each piece.
void AppendOrThrow(CRefBuffer& buffer, const char* text) {
  if (buffer.AppendText(text) != 0) throw std::bad_alloc();
}

// Whether the open file lies, with its real path, under a root of the control's
// page: the site directory (the projects' folders are below it) or the physical root
// of the site.
bool IsFileOfSite(CContainerElement* control, platform::FileHandle file) {
  // Without a page there are no roots to compare with, so no file qualifies.
  IPageSite* page = control ? control->GetPage() : nullptr;
  if (!page) return false;
  std::u16string webFolder, languageFolder, siteDirectory;
  // An empty directory names no root and is skipped; the physical root is still tried after it.
  if (page->GetResourceFolders(webFolder, languageFolder, siteDirectory) && !siteDirectory.empty() &&
      platform::IsOpenFileInside(file, siteDirectory.c_str())) {
    return true;
  }
  std::u16string virtualRoot, physicalRoot;
  return page->GetSiteRoots(virtualRoot, physicalRoot) && !physicalRoot.empty() &&
         platform::IsOpenFileInside(file, physicalRoot.c_str());
}

// The whole file when it is a file of the control's site, can be read and is no
// larger than limit.
bool ReadSiteFile(CContainerElement* control, const char16_t* path, uint64_t limit, std::vector<uint8_t>& bytes) {
  // The file is opened first and checked through the same handle, so the file checked is the file
  // read, even if the path comes to name another one in between.
  const platform::FileHandle file = platform::CreateFile(path, platform::kGenericRead,
                                                         platform::kShareRead | platform::kShareWrite,
                                                         platform::kOpenExisting, 0);
  if (file == platform::kInvalidFileHandle) return false;
  uint64_t size = 0;
  // The tests run from left to right: a file outside the site is not even asked for its size. The
  // 32-bit bound is needed because ReadFile counts in uint32_t.
  bool ok = IsFileOfSite(control, file) && platform::GetFileSize(file, &size) && size <= limit && size <= UINT32_MAX;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    // A read may deliver less than was asked for, so the loop goes on from done. Zero bytes before
    // the expected end, as when the file has become shorter, count as a failure.
    while (ok && done < bytes.size()) {
      uint32_t read = 0;
      ok = platform::ReadFile(file, bytes.data() + done, static_cast<uint32_t>(bytes.size() - done), &read) &&
           read > 0;
      done += read;
    }
  }
  platform::CloseHandle(file);
  return ok;
}

// Whether a browser reads the address as one that leaves the site: once it has dropped
// the spaces and control characters in front and the tabs and line breaks anywhere,
// two slashes (a backslash counts as one) start another host, and a scheme ("x:")
// another place altogether.
bool LeavesSite(std::u16string_view text) {
  // Rebuilds the address as a browser reads it, so that the tests below see the same text: a
  // slash, a tab and "/host" become "//host", which leaves the site.
  std::u16string read;
  for (char16_t c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    // Spaces and control characters are dropped only in front; once a character has been kept,
    // later ones stay.
    if (read.empty() && c <= u' ') continue;
    read.push_back(c);
  }
  const auto isSlash = [](char16_t c) { return c == u'/' || c == u'\\'; };
  if (read.size() >= 2 && isSlash(read[0]) && isSlash(read[1])) return true;
  const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (read.empty() || !isLetter(read[0])) return false;
  // A colon counts only while everything before it could be a scheme. "mailto:x" leaves the site,
  // whereas "img/a:b.png" stops at the slash and stays on it.
  for (char16_t c : read) {
    if (c == u':') return true;
    if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

}  // namespace

void HtmlEscapeChar(const char*& cursor, CRefBuffer& buffer, bool lineBreaks) {
  HtmlEncodeUtf8Char(cursor, buffer, lineBreaks);
}

void AppendHtmlText(CRefBuffer& buffer, const char* text, bool lineBreaks, bool spaces) {
  if (!text) return;
  const char* cursor = text;
  // Each branch has to move the cursor, or the loop would not end; in the last one HtmlEscapeChar
  // does it. Looking at cursor[1] is within the text, because after a CR there is at least the
  // closing zero.
  while (*cursor) {
    if (spaces && *cursor == ' ') {
      AppendOrThrow(buffer, "&nbsp;");
      ++cursor;
    } else if (!spaces && lineBreaks && cursor[0] == '\r' && cursor[1] == '\n') {
      // The pair is taken as one, since CR and LF escaped singly would give two breaks: "a", CR,
      // LF, "b" becomes "a<br />b".
      AppendOrThrow(buffer, "<br />");
      cursor += 2;
    } else {
      HtmlEscapeChar(cursor, buffer, lineBreaks);
    }
  }
}

void AppendNoscriptTag(CRefBuffer& buffer) { AppendOrThrow(buffer, "<noscript>"); }

void AppendOpenTag(CRefBuffer& buffer, const char* name) {
  AppendOrThrow(buffer, "<");
  AppendOrThrow(buffer, name ? name : "");
}

void AppendCloseTag(CRefBuffer& buffer, const char* name) {
  AppendOrThrow(buffer, "</");
  AppendOrThrow(buffer, name ? name : "");
  AppendOrThrow(buffer, ">");
}

void AppendAttribute(CRefBuffer& buffer, const char* name, const char* value) {
  AppendOrThrow(buffer, " ");
  AppendOrThrow(buffer, name ? name : "");
  AppendOrThrow(buffer, "=\"");
  // Escaped with line breaks off, as a tag has no place inside an attribute value. A null value
  // gives an empty one, and the name is written as it stands.
  for (const char* cursor = value ? value : ""; *cursor;) HtmlEscapeChar(cursor, buffer, false);
  AppendOrThrow(buffer, "\"");
}

void AppendRawAttribute(CRefBuffer& buffer, const char* name, const char* value) {
  AppendOrThrow(buffer, " ");
  AppendOrThrow(buffer, name ? name : "");
  AppendOrThrow(buffer, "=\"");
  AppendOrThrow(buffer, value ? value : "");
  AppendOrThrow(buffer, "\"");
}

// "width" and "10px" give "width:10px;". Nothing is escaped here, so both texts must already be
// fit for CSS and for the place they are written to.
void AppendCssDeclaration(CRefBuffer& buffer, const char* name, const char* value) {
  AppendOrThrow(buffer, name ? name : "");
  AppendOrThrow(buffer, ":");
  AppendOrThrow(buffer, value ? value : "");
  AppendOrThrow(buffer, ";");
}

void AppendCssValueDeclaration(IBrowserServices& services, CRefBuffer& buffer, const char* name, int32_t number,
                               int32_t kind) {
  CValue value;
  value.SetInt(number);
  CRefBuffer text;
  if (services.GetCssText(kind, value, text)) AppendCssDeclaration(buffer, name, text.GetText());
}

void WriteArrayMember(CJsObjectWriter& writer, IArrayMemberDescriber& describer, const char* name, int32_t count,
                      bool last) {
  writer.AddMemberName(name);
  writer.AppendByte('[');
  // The describer learns which element is the last, so it can leave out the comma there: with
  // count 3 that is index 2. A count of 0 gives "[]".
  for (int32_t i = 0; i < count; ++i) describer.WriteElement(i, 0, i == count - 1, writer);
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
}

uint64_t GetDataUrlImageLimit(uint64_t handed) {
  return handed != 0 ? handed : ModuleServices().engine.dataUrlMaxBytes.load(std::memory_order_relaxed);
}

bool ConfigureDataUrlImageLimit(std::string& problems) {
  // The stored limit is replaced only after a successful read, so a setting that cannot be read
  // leaves the former limit in force.
  uint64_t limit = ModuleServices().engine.dataUrlMaxBytes.load();
  if (!platform::ReadNumberSetting(kDataUrlMaxBytesSetting, limit, problems)) return false;
  // The setting is declared with UINT32_MAX as its upper end, so a value within that range
  // survives the narrowing.
  ModuleServices().engine.dataUrlMaxBytes.store(uint32_t(limit));
  return true;
}

void WriteImageMember(CContainerElement* control, const char16_t* path, bool embed, const char* name,
                      CJsObjectWriter& writer, uint64_t dataUrlLimit) {
  CRefString reduced;
  if (control && path && BrowserServicesOf(*control).ReduceResourcePath(*control, path, reduced)) {
    writer.AddRefStringMember(name, false, kJsEscaped, reduced);
    return;
  }
  std::vector<uint8_t> bytes;
  // Any failure here, such as a file outside the site or above the limit, falls through to the
  // plain path at the end.
  if (embed && path && *path && ReadSiteFile(control, path, GetDataUrlImageLimit(dataUrlLimit), bytes)) {
    char* encoded = nullptr;
    size_t length = 0;
    Base64EncodeAlloc(bytes.data(), bytes.size(), &encoded, &length);
    if (!encoded) throw std::bad_alloc();
    // Takes ownership before the string work below, which may throw. The deleter is std::free, not
    // delete.
    const std::unique_ptr<char, decltype(&std::free)> owned(encoded, &std::free);
    std::string url(kDataUrlPrefix);
    url.append(encoded, length);
    writer.AddEscapedMember(name, false, url.data(), static_cast<int32_t>(url.size()));
    return;
  }
  writer.AddWideStringMember(name, false, kJsEscaped, path);
}

void ResolveMediaUrl(CContainerElement* control, const char16_t* url, CRefString& out) {
  out.Empty();
  if (!url || !*url) return;
  IPageSite* page = control ? control->GetPage() : nullptr;
  if (IsHttpUrl(url)) {
    RequireRefOk(out.SetText(url));
    return;
  }
  const std::u16string_view text(url);
  // "/img/a.png" passes unchanged; "//host/a.png" also starts with a slash but leaves the site, so
  // it goes on to be joined below the web folder.
  if ((text[0] == u'/' || (page && BrowserServicesOf(page).UsesAbsoluteMediaPaths(*page))) && !LeavesSite(text)) {
    RequireRefOk(out.SetText(url));
    return;
  }
  // Below the web folder; neither part may start the address with two slashes.
  CRefString folder;
  // Without a page the folder stays empty, and the address is joined to an empty text.
  if (page) BrowserServicesOf(page).GetWebFolderUrl(*page, folder);
  const std::u16string address = JoinSiteAddress(folder.GetText() ? folder.GetText() : u"", text);
  if (out.Assign(address.data(), static_cast<int32_t>(address.size())) != 0) throw std::bad_alloc();
}

void FormatRealText(double x, const char16_t* suffix, CValue& out) {
  // Wide enough for any finite double: the largest has 309 digits before the point, and with sign,
  // point and six decimals needs 317 characters.
  char digits[512];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 6);
  std::u16string text;
  // The digits are ASCII, so copying them char by char into UTF-16 is exact. 1.5 with the suffix
  // "px" gives "1.500000px".
  if (error == std::errc()) text.assign(digits, end);
  if (suffix) text += suffix;
  if (out.SetText(text.c_str()) == 100) throw std::bad_alloc();
}

}  // namespace qz
