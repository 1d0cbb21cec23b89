#pragma once
// The small text writers that client-state writers share: HTML text, tags and
// attributes, CSS declarations, JSON array members, image members (a site path or the
// file itself as a data URL), media URLs and real-number texts.
//
// Escaping belongs to these writers, never to their callers: AppendAttribute escapes
// every value it writes; AppendRawAttribute exists only for values the module
// composed itself (numbers, fixed words, texts it escaped already).
#include <cstdint>
#include <string>

#include "platform/Settings.h"

namespace qz {

class CContainerElement;
class CJsObjectWriter;
class CRefBuffer;
class CRefString;
class CValue;
class IBrowserServices;

// HTML text of a UTF-8 text. With spaces, a space becomes "&nbsp;" and every other
// character is escaped (CR and LF each a "<br />" with lineBreaks). Without spaces,
// with lineBreaks the pair CR LF becomes one "<br />" and every other character is
// escaped (a lone CR, LF or VT also a "<br />").
void AppendHtmlText(CRefBuffer& buffer, const char* text, bool lineBreaks, bool spaces);
// One character at the cursor: '"', '&', '<' and '>' as entities; LF, VT and CR as
// "<br />" with lineBreaks; a UTF-8 sequence copied whole; any other byte as itself.
void HtmlEscapeChar(const char*& cursor, CRefBuffer& buffer, bool lineBreaks);

void AppendNoscriptTag(CRefBuffer& buffer);
// "<" and the name: the caller adds the attributes and the closing ">".
void AppendOpenTag(CRefBuffer& buffer, const char* name);
void AppendCloseTag(CRefBuffer& buffer, const char* name);
// ' name="value"' with the value (UTF-8) escaped.
void AppendAttribute(CRefBuffer& buffer, const char* name, const char* value);
// ' name="value"' with the value as it stands: only for text the module composed.
void AppendRawAttribute(CRefBuffer& buffer, const char* name, const char* value);
// name ":" value ";".
void AppendCssDeclaration(CRefBuffer& buffer, const char* name, const char* value);
// The current request's CSS text of kind for the number (asked of the services of the
// control's page), as a declaration (nothing when the request gives no text).
void AppendCssValueDeclaration(IBrowserServices& services, CRefBuffer& buffer, const char* name, int32_t number,
                               int32_t kind);

// The elements of an array member.
class IArrayMemberDescriber {
 public:
  // Writes element index (last: the last index) as an array element (null name).
  virtual void WriteElement(int32_t index, int32_t zero, bool last, CJsObjectWriter& writer) = 0;

 protected:
  ~IArrayMemberDescriber() = default;
};
// "name":[elements] followed by ',' unless last.
void WriteArrayMember(CJsObjectWriter& writer, IArrayMemberDescriber& describer, const char* name, int32_t count,
                      bool last);

// An image member (never the last): the site resource path of the file when the
// control can reduce it; else, with embed, the file's bytes as a PNG data URL when its
// real path lies under the site directory or the physical site root of the control's
// page, it can be read whole and is no larger than the data-URL limit
// (GetDataUrlImageLimit of dataUrlLimit); else the path (a file outside the site is
// never read).
void WriteImageMember(CContainerElement* control, const char16_t* path, bool embed, const char* name,
                      CJsObjectWriter& writer, uint64_t dataUrlLimit = 0);
// The largest file (in bytes) that WriteImageMember embeds for a limit handed in: that
// limit when not 0, else the host's setting QZ_DATA_URL_MAX_BYTES (default 1 MiB).
uint64_t GetDataUrlImageLimit(uint64_t handed = 0);
// The host's setting, read at the module's first attach (0: no file is embedded).
inline constexpr platform::CNumberSetting kDataUrlMaxBytesSetting{"QZ_DATA_URL_MAX_BYTES", 0, UINT32_MAX, "bytes"};
[[nodiscard]] bool ConfigureDataUrlImageLimit(std::string& problems);

// A media URL for the browser: empty for an empty url; unchanged for an absolute
// http(s) address, and for a url starting with '/' or any url on a page set to
// absolute media paths as long as a browser reads it as an address of the site;
// else "/" + the page's web folder + "/" + url, with the slashes (and what a browser
// skips) at the start of both parts taken off, so that the address never starts with
// two slashes. Only an absolute http(s) address given by the page leaves the site.
void ResolveMediaUrl(CContainerElement* control, const char16_t* url, CRefString& out);

// The text of x with six decimals (C locale), followed by the suffix, as a text value.
void FormatRealText(double x, const char16_t* suffix, CValue& out);

}  // namespace qz
