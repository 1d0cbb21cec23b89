#pragma once
// The module's own case and accent tables for code page 1252 and for the UTF-16
// characters of that code page (ASCII, Latin-1 and the letters Š Œ Ž š œ ž Ÿ).
// Characters outside the code page map to themselves. They make narrow
// case-insensitive comparisons and the built-in string service independent of the
// process locale.
#include <cstdint>

namespace qz {

uint8_t UpperCase1252(uint8_t c);
uint8_t LowerCase1252(uint8_t c);
// The letter without its accent (É gives E, ç gives c); other bytes unchanged.
uint8_t BaseLetter1252(uint8_t c);

char16_t UpperCaseWide(char16_t c);
char16_t LowerCaseWide(char16_t c);
char16_t BaseLetterWide(char16_t c);

// stricmp over code page 1252: bytes compared after lower-casing (negative, 0,
// positive). Null compares as "".
int CompareNoCase1252(const char* a, const char* b);

}  // namespace qz
