#pragma once
// Code page 1252 <-> UTF-16, one character at a time, for modules that speak ANSI to a
// foreign runtime (the Java bridge) without linking the text layers of qz240page or
// qz240le.
#include <cstddef>
#include <string>
#include <string_view>

namespace qz::platform {

// The UTF-16 character of a code-page 1252 byte (the five unassigned bytes keep their
// value, as the Windows conversion does).
char16_t Cp1252ToUtf16(unsigned char byte);
// The code-page 1252 byte of a UTF-16 character, or '?' when the code page lacks it.
char Utf16ToCp1252(char16_t character);

std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace qz::platform
