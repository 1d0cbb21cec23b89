#pragma once
// ESC-coded item texts of list-like controls: formatting commands introduced by
// the ESC character (27) and a command letter, the V section (between two ESC
// "V" markers) and the key section (between two ESC "K" markers, its content
// escaped: backslash as "\z", NUL as "\0", line feed as "\n").
#include <cstdint>

namespace qz {

class CRefBuffer;
class CRefString;
class CValue;

inline constexpr char16_t kEsc = 27;
// Option of StripEscFormatting: the output is only the plain text.
inline constexpr uint32_t kEscPlainText = 0x1000;

// The colour of a colour letter (0x00BBGGRR); other letters give defaultColour.
uint32_t EscColourOfLetter(char letter, uint32_t defaultColour);

// Interprets the formatting of n narrow bytes into out. Without the plain
// option the kept pieces (plain runs, image numbers, nested texts) are
// separated by single ESC characters; with it only the plain text is kept.
void StripEscFormattingBytes(const char* text, int32_t n, uint32_t options, CRefBuffer& out);
// A wide text converted to UTF-8 (utf8 set) or code page 1252, then as above.
void StripEscFormatting(const char16_t* text, bool utf8, uint32_t options, CRefBuffer& out);

// The same into a language value: a string value with the UTF-8 flag, else a
// byte-buffer value (type 19) in code page 1252.
void StripEscFormatting(const char16_t* text, bool utf8, CValue& out, uint32_t options);
// A text value holding an ESC character is replaced by its stripped text.
void StripEscFormattingFromValue(CValue& value, uint32_t options);

// The text between the first two ESC "V" markers; false (out empty) when
// missing.
bool GetEscVSection(const char16_t* text, CRefString& out);
bool GetEscVSection(const char16_t* text, CValue& out);
// The key section, unescaped; false (out empty) when the two ESC "K" markers
// are missing.
bool ExtractEscKeySectionText(const char16_t* text, CRefString& out);
bool ExtractEscKeySection(const char16_t* text, CValue& out);
// The key section of n characters of text (which may hold NULs), escaped and
// framed by an ESC "K" marker on both sides.
void EncodeEscKeySection(const char16_t* text, int32_t n, CRefString& out);

}  // namespace qz
