#pragma once
// CJsObjectWriter: writes the JavaScript object literals and JSON texts sent to
// the browser (client states, element and page descriptions, cached image
// information). Append only: it never parses.
//
// Every member writer takes the member name (a narrow text, or null for an
// array element or a bare value) and a last-member flag; it writes the name
// part ("name":), the value, and a comma unless the member is the last.
//
// Safety rules of this writer:
// - Member names and quoted values are always escaped (the escape table of
//   JsonEscape below), so text from data never leaves its string. Unquoted
//   (raw) values are for script text that the module composes itself.
// - Numbers are written in the C locale; NaN and the infinities are written as
//   the JSON literal null.
// - A buffer that cannot grow throws std::bad_alloc (see CWriteBuffer).
#include <cstdint>

#include "foundation/writers/WriteBuffer.h"

namespace qz {

class CRefString;
class CRefBuffer;
class CDateTime;
class CJsObjectWriter;
class CValue;

// The object whose members CJsObjectWriter::WriteObject writes.
class IJsObjectDescriber {
 public:
  // Slot 0: writes the members into the writer (mode is 1); answers whether it
  // wrote anything.
  virtual bool DescribeMembers(int32_t mode, CJsObjectWriter& writer) = 0;

 protected:
  ~IJsObjectDescriber() = default;
};

// Modes of the wide-text member writers.
inline constexpr int32_t kJsRaw = 0;      // any mode other than 1: raw, unquoted
inline constexpr int32_t kJsEscaped = 1;  // escaped and quoted

class CJsObjectWriter : public CWriteBuffer {
 public:
  CJsObjectWriter() = default;

  // The n bytes as the value, between double quotes (and escaped) when quoted
  // is set, raw otherwise; the value is written only when n > 0, the quotes
  // always are.
  void AddMember(const char* name, bool last, bool quoted, const char* bytes, int32_t n);
  // Only the name part (before '{' or '[' of a named object or array).
  void AddMemberName(const char* name);
  // A zero-terminated narrow text, as AddMember.
  void AddTextMember(const char* name, bool last, bool quoted, const char* text);
  void AddIntegerMember(const char* name, bool last, int64_t n);
  // "%g" in the C locale; NaN and infinities as null.
  void AddRealMember(const char* name, bool last, double x);
  void WriteBoolean(const char* name, bool last, bool b);
  // The wide text in UTF-8: mode 1 escaped and quoted, any other mode raw and
  // unquoted. A null text is written as an empty one.
  void AddWideStringMember(const char* name, bool last, int32_t mode, const char16_t* text);
  void AddWideStringMember(const char* name, bool last, int32_t mode, const char16_t* text, int32_t length);
  void AddRefStringMember(const char* name, bool last, int32_t mode, const CRefString& text);
  // The language value's text (empty when it has none), as AddRefStringMember.
  void AddValueTextMember(const char* name, bool last, int32_t mode, const CValue& value);
  // UTF-8 bytes, always escaped and quoted.
  void AddEscapedMember(const char* name, bool last, const CRefBuffer& utf8);
  void AddEscapedMember(const char* name, bool last, const char* utf8, int32_t n);
  // new Date(<milliseconds since 1970-01-01 00:00 of the same wall clock>).
  void AddDateMember(const char* name, bool last, const CDateTime& date);
  // FormatCssColour of colour and alpha, quoted; when that fails, keepQuiet is
  // false and the colour is a transparent code (0xFF000000 or -1), the quoted
  // word "transparent"; otherwise nothing at all (no name, no comma). spare is
  // not used.
  void AddColourMember(const char* name, bool last, int32_t spare, bool keepQuiet, uint32_t colour,
                       int32_t alpha);

  // '}' and, unless last, ','.
  void EndObject(bool last);
  // '{', the describer's members, '}' (no braces when bare); answers the
  // describer's answer.
  bool WriteObject(IJsObjectDescriber& describer, bool bare);

  // The escaped form of UTF-8 bytes / of a wide text converted to UTF-8,
  // appended without quotes. One pass over the text.
  void AppendEscapedUtf8(const char* bytes, int32_t n);
  void AppendEscapedWide(const char16_t* text, int32_t n);

 private:
  void WriteNamePart(const char* name);
  void EndMember(bool last) {
    if (!last) AppendByte(',');
  }
};

// Ends an object when the scope ends: CJsObjectWriter::EndObject(last). When
// the scope is left by an exception the document is abandoned and nothing is
// written.
class CJsObjectScope {
 public:
  CJsObjectScope(CJsObjectWriter& writer, bool last);
  CJsObjectScope(const CJsObjectScope&) = delete;
  CJsObjectScope& operator=(const CJsObjectScope&) = delete;
  ~CJsObjectScope() noexcept(false);

 private:
  CJsObjectWriter& m_writer;
  bool m_last;
  int m_exceptions;
};

// Runs WriteObject on a temporary writer: when the describer answered true and
// wrote something, the result becomes a byte-buffer value (type 19) holding the
// text; otherwise the result is emptied.
bool WriteJsObjectValue(IJsObjectDescriber& describer, bool bare, CValue& result);

// Colour text into out (at least 22 bytes), zero-terminated: fails (nothing
// written) for colours above 0xFFFFFF; with the colour 0x00BBGGRR writes
// "#RRGGBB" when alpha is 0xFF, else "rgba(r,g,b,a)" with the alpha byte as an
// integer.
[[nodiscard]] bool FormatCssColour(uint32_t colour, char* out, int32_t alpha);

}  // namespace qz
