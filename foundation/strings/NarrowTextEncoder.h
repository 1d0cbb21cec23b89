#pragma once
// CNarrowTextEncoder: converts wide texts to UTF-8 or code page 1252.
#include <cstdint>

namespace qz {

class CRefBuffer;

class CNarrowTextEncoder {
 public:
  explicit CNarrowTextEncoder(bool useUtf8) : m_bUseUtf8(useUtf8) {}
  virtual ~CNarrowTextEncoder() = default;

  // Slot 0: the first n characters (-1: zero-terminated) into out, in UTF-8 or
  // code page 1252 by the flag; length receives the byte count (0 for an empty
  // text, out then empty).
  virtual void Convert(const char16_t* text, int32_t n, CRefBuffer& out, int32_t& length);

  bool UsesUtf8() const { return m_bUseUtf8; }

 private:
  bool m_bUseUtf8;
};

}  // namespace qz
