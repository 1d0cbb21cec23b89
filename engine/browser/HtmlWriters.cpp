#include "engine/browser/HtmlWriters.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/PageSite.h"
#include "engine/browser/BrowserServices.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/Base64.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/FileSystem.h"

namespace qz {

namespace {

constexpr uint64_t kDefaultDataUrlLimit = 1024 * 1024;
constexpr char kDataUrlPrefix[] = "data:image/png;base64,";

std::atomic<uint64_t> g_dataUrlLimit{0};

void AppendOrThrow(CRefBuffer& buffer, const char* text) {
  if (buffer.AppendText(text) != 0) throw std::bad_alloc();
}

// The data-URL limit of the environment: a decimal number of bytes; the default for
// an absent or unreadable setting.
uint64_t DataUrlLimitOfEnvironment() {
  const char* text = std::getenv("QZ_DATA_URL_MAX_BYTES");
  if (!text || !*text) return kDefaultDataUrlLimit;
  uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end ? value : kDefaultDataUrlLimit;
}

// The whole file when it can be read and is no larger than limit.
bool ReadWholeFile(const char16_t* path, uint64_t limit, std::vector<uint8_t>& bytes) {
  const platform::FileHandle file = platform::CreateFile(path, platform::kGenericRead,
                                                         platform::kShareRead | platform::kShareWrite,
                                                         platform::kOpenExisting, 0);
  if (file == platform::kInvalidFileHandle) return false;
  uint64_t size = 0;
  bool ok = platform::GetFileSize(file, &size) && size <= limit && size <= UINT32_MAX;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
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

}  // namespace

void HtmlEscapeChar(const char*& cursor, CRefBuffer& buffer, bool lineBreaks) {
  HtmlEncodeUtf8Char(cursor, buffer, lineBreaks);
}

void AppendHtmlText(CRefBuffer& buffer, const char* text, bool lineBreaks, bool spaces) {
  if (!text) return;
  const char* cursor = text;
  while (*cursor) {
    if (spaces && *cursor == ' ') {
      AppendOrThrow(buffer, "&nbsp;");
      ++cursor;
    } else if (!spaces && lineBreaks && cursor[0] == '\r' && cursor[1] == '\n') {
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

void AppendCssDeclaration(CRefBuffer& buffer, const char* name, const char* value) {
  AppendOrThrow(buffer, name ? name : "");
  AppendOrThrow(buffer, ":");
  AppendOrThrow(buffer, value ? value : "");
  AppendOrThrow(buffer, ";");
}

void AppendCssValueDeclaration(CRefBuffer& buffer, const char* name, int32_t number, int32_t kind) {
  CValue value;
  value.SetInt(number);
  CRefBuffer text;
  if (BrowserServices().GetCssText(kind, value, text)) AppendCssDeclaration(buffer, name, text.GetText());
}

void WriteArrayMember(CJsObjectWriter& writer, IArrayMemberDescriber& describer, const char* name, int32_t count,
                      bool last) {
  writer.AddMemberName(name);
  writer.AppendByte('[');
  for (int32_t i = 0; i < count; ++i) describer.WriteElement(i, 0, i == count - 1, writer);
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
}

uint64_t GetDataUrlImageLimit() {
  const uint64_t set = g_dataUrlLimit.load(std::memory_order_relaxed);
  return set != 0 ? set : DataUrlLimitOfEnvironment();
}

void SetDataUrlImageLimit(uint64_t bytes) { g_dataUrlLimit.store(bytes, std::memory_order_relaxed); }

void WriteImageMember(CContainerElement* control, const char16_t* path, bool embed, const char* name,
                      CJsObjectWriter& writer) {
  CRefString reduced;
  if (control && path && BrowserServices().ReduceResourcePath(*control, path, reduced)) {
    writer.AddRefStringMember(name, false, kJsEscaped, reduced);
    return;
  }
  std::vector<uint8_t> bytes;
  if (embed && path && *path && ReadWholeFile(path, GetDataUrlImageLimit(), bytes)) {
    char* encoded = nullptr;
    size_t length = 0;
    Base64EncodeAlloc(bytes.data(), bytes.size(), &encoded, &length);
    if (!encoded) throw std::bad_alloc();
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
  if (IsHttpUrl(url) || url[0] == u'/' || (page && BrowserServices().UsesAbsoluteMediaPaths(*page))) {
    out.SetText(url);
    return;
  }
  CRefString folder;
  if (page) BrowserServices().GetWebFolderUrl(*page, folder);
  if (out.Concat({u"/", folder.GetText(), u"/", url}) != 0) throw std::bad_alloc();
}

void FormatRealText(double x, const char16_t* suffix, CValue& out) {
  char digits[512];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 6);
  std::u16string text;
  if (error == std::errc()) text.assign(digits, end);
  if (suffix) text += suffix;
  if (out.SetText(text.c_str()) == 100) throw std::bad_alloc();
}

}  // namespace qz
