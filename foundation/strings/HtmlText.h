#pragma once
// HTML encoding of texts for the browser, and small URL tests.
#include <cstdint>

namespace qz {

class CRefBuffer;

// The HTML form of one code-page-1252 byte, zero-terminated in out (room for
// at least 10 bytes); answers its length. Markup bytes and the apostrophe as
// entities ("&quot;", "&amp;", "&#39;", "&lt;", "&gt;"), named entities for a
// few letters and symbols, "&#<code point>;" for other bytes of 0x80 and more,
// every other byte as itself.
int32_t HtmlEntityOfByte(uint8_t byte, char* out);
// The number of bytes HtmlEntityOfByte writes for the whole zero-terminated
// text (terminators not counted).
int32_t HtmlEncodedLength(const char* text);
// Appends the HTML form of the character at the cursor of a zero-terminated
// UTF-8 text to out and moves the cursor past it: CR, LF and VT as "<br />"
// with the line-break flag (else as themselves), the double quote, "&", "<"
// and ">" as entities, a UTF-8 sequence whole (its continuation bytes only: a
// broken sequence never takes an ASCII byte or the terminator along), any
// other byte as itself. Nothing at the terminator.
void HtmlEncodeUtf8Char(const char*& cursor, CRefBuffer& out, bool lineBreaks);
// True when the text starts with "http://" or "https://", in any case.
bool IsHttpUrl(const char16_t* text);

}  // namespace qz
