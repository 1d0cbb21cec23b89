#pragma once
// Code page 1252 <-> UTF-16: the one table of the project, used by the text layers
// of qz240page and qz240le and by the bridges.
#include <cstddef>
#include <string>
#include <string_view>

namespace qz::platform {

// The UTF-16 character of a code-page 1252 byte (the five unassigned bytes keep their
// value, as the Windows conversion does).
char16_t Cp1252ToUtf16(unsigned char byte);
// The code-page 1252 byte of a UTF-16 character (the five unassigned values
// included); false when the code page lacks it.
bool Utf16ToCp1252Byte(char16_t character, unsigned char* byte);
// The code-page 1252 byte of a UTF-16 character, or '?' when the code page lacks it.
char Utf16ToCp1252(char16_t character);

std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace qz::platform
