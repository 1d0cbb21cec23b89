#pragma once
// URL slugs, identifier-safe names and space-separated name lists.
#include <cstdint>

namespace qz {

class CRefBuffer;

// A URL slug of a narrow text: each byte mapped without accents (locale 1036),
// then tab, space and "_" as "-", the bytes " % & ' * . / : ? \ | left out, "+"
// as "_", "<" as "P", ">" as "S", other bytes below 32 as "X", the rest kept;
// cut to 260 bytes. An empty text empties out.
void MakeSlug(const char* text, CRefBuffer& out);
// An identifier-safe narrow name of the first n characters (see the
// identifier table in NameText.cpp): "X" in front of a leading digit, ASCII
// through the table, 128 to 159 as "X", others mapped without accents (a
// result below 128 through the table, one of 160 or more in UTF-8, anything
// else left out). n <= 0 empties out.
void IdentifierName(const char16_t* text, int32_t n, CRefBuffer& out);
// The identifier names of the texts separated by single spaces.
void JoinAsIdentifiers(CRefBuffer& out, const char16_t* const* texts, int32_t count);
// Nothing for an empty other; shares other when the buffer is empty; else " "
// and other are appended.
void AppendWithSpace(CRefBuffer& buffer, const CRefBuffer& other);
// An empty buffer becomes prefix + "_" + the decimal n.
void SetDefaultNumberedName(CRefBuffer& buffer, const char* prefix, int32_t n);

}  // namespace qz
