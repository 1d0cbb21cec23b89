#pragma once
// Small text and pointer helpers shared by the stand-in host's sources (which compile
// side by side in one translation unit in unity builds, so each helper exists once).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/TextCodec.h"

namespace qz::standin {

// A pointer as the integer the call record keeps.
inline intptr_t AsInt(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

// ASCII form of a text for call records: other characters become '?'; at most
// `limit` characters.
inline std::string Narrow(const char16_t* text, size_t limit = SIZE_MAX) {
  std::string out;
  for (; text && *text && out.size() < limit; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// UTF-8 form of a NUL-terminated text, by the platform codec's rule.
inline std::string Utf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  size_t n = 0;
  while (text[n]) ++n;
  char buffer[4];
  for (size_t i = 0; i < n;) {
    const char* end = platform::PutUtf8(buffer, platform::NextUtf16(text, n, i));
    out.append(buffer, static_cast<size_t>(end - buffer));
  }
  return out;
}

}  // namespace qz::standin
