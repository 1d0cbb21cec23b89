#pragma once
// CXmlWriter: the XML text of an AJAX answer, in UTF-8 or in code page 1252,
// in the growable buffer of CWriteBuffer. The constructor writes the
// declaration; tags and attribute names are appended by the user through the
// buffer's append operations, contents through the escaping writers below.
//
// Safety rules of this writer:
// - Contents are escaped in one pass: <, >, &, " and ' become entities.
// - Every character that XML 1.0 does not allow is dropped, in escaped bytes,
//   wide texts and CDATA alike: the control characters other than tab, LF and
//   CR (NUL included), U+FFFE and U+FFFF.
// - With UTF-8 output, bytes that are no well-formed UTF-8 are written as
//   U+FFFD (one per bad sequence, as the module's converter reads them), as an
//   unpaired surrogate of a wide text is; so the answer is always readable by
//   a conforming XML parser.
// - A byte of a UTF-8 sequence never hides an ASCII byte from the escaping:
//   only continuation bytes are kept with their lead byte.
// - CDATA data that contains "]]>" is split into two sections, so that it
//   cannot end the section early.
// - A buffer that cannot grow throws std::bad_alloc (see CWriteBuffer).
#include <cstdint>

#include "foundation/writers/WriteBuffer.h"

namespace qz {

class CXmlWriter : public CWriteBuffer {
 public:
  // The declaration: <?xml version="1.0" encoding="utf-8" ?> (39 bytes) or
  // with encoding "iso-8859-1" (44 bytes) for code page 1252 output.
  CXmlWriter(bool utf8Output, uint32_t sourceCodePage, bool escapeLineEnds);

  // Escaped contents; each answers 1 (a failed growth throws).
  int WriteEscapedBytes(const char* bytes, int32_t n);
  int WriteEscapedCString(const char* text);
  // A narrow text in the source code page: converted to UTF-8 first when the
  // output is UTF-8 and the source code page is not.
  int WriteEscapedNarrow(const char* text);
  // A wide text, converted to UTF-8 or code page 1252 (by the output), escaped.
  int WriteEscapedText(const char16_t* text);
  int WriteEscapedText(const char16_t* text, int32_t n);
  // For n > 0: <![CDATA[, the bytes without the characters XML does not allow,
  // ]]> (a "]]>" inside is split across two sections). Answers 1.
  int WriteCData(const char* bytes, int32_t n);
  // The bytes without the characters XML does not allow (bad UTF-8 sequences
  // become U+FFFD with UTF-8 output).
  void WriteWithoutControls(const char* bytes, int32_t n);

  bool IsUtf8Output() const { return m_bUtf8 != 0; }
  uint32_t SourceCodePage() const { return m_nSourceCodePage; }
  bool EscapesLineEnds() const { return m_bEscapeLineEnds != 0; }

 private:
  uint8_t m_bUtf8;
  uint32_t m_nSourceCodePage;
  uint8_t m_bEscapeLineEnds;
};

}  // namespace qz
