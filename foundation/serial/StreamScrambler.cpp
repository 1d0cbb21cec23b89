#include "foundation/serial/StreamScrambler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/serial/CodecError.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// ---------------------------------------------------------------------------
// Fixed values of the scrambler. Chosen once for this system; every scrambled
// saved state and token depends on them, so they must never change.
// ---------------------------------------------------------------------------

// The key state before any key material is applied (also the state of an empty key).
constexpr uint8_t kInitialKeyState[kScramblerKeySize] = {0x1B, 0xB4, 0xC9, 0x1F, 0xFE, 0xE3, 0xFE, 0xCC,
                                                         0xE2, 0x24, 0x74, 0xF3, 0xC1, 0x67, 0xC9, 0xB3};
// The block the key material is scrambled with while the derivation flag is clear.
constexpr uint8_t kMaterialBlock[kScramblerKeySize] = {0x34, 0xB1, 0xF7, 0x49, 0xC4, 0x10, 0x09, 0x67,
                                                       0x39, 0x17, 0x76, 0x3E, 0xF5, 0x6C, 0xD5, 0xFC};
// Added to a one-byte buffer after the key checksum.
constexpr uint8_t kSingleByteOffset = 0x37;
// Combined into the middle byte of an odd-length buffer in place of its mirror.
constexpr uint8_t kMiddleOffset = 0xA5;
// The first byte of the key material is reduced modulo this number.
constexpr uint8_t kMaterialModulus = 251;

// ---------------------------------------------------------------------------

// 8-bit fold of the key state: its four little-endian 32-bit words summed, the
// sum plus its high half.
uint8_t KeyChecksum(const uint8_t* key) {
  uint32_t sum = 0;
  for (size_t w = 0; w < kScramblerKeySize; w += 4)
    sum += uint32_t(key[w]) | (uint32_t(key[w + 1]) << 8) | (uint32_t(key[w + 2]) << 16) |
           (uint32_t(key[w + 3]) << 24);
  return uint8_t(sum + (sum >> 16));
}

// Key bytes for position i and for its mirror, walking the key in opposite directions.
inline uint8_t KeyForward(const uint8_t* key, size_t i) { return key[i & 15]; }
inline uint8_t KeyBackward(const uint8_t* key, size_t i) { return key[15 - (i & 15)]; }

void ScrambleWith(uint8_t* b, size_t length, const uint8_t* key) {
  if (length == 0) return;
  if (length == 1) {
    b[0] = uint8_t((b[0] ^ KeyChecksum(key)) + kSingleByteOffset);
    return;
  }
  const size_t last = length - 1;
  b[0] = uint8_t((b[0] ^ b[last]) + key[15]);
  for (size_t i = 1; i < length; ++i) {
    const size_t j = last - i;  // the mirrored position
    if (i == j) {
      b[i] = uint8_t(((b[i] + b[i - 1]) ^ kMiddleOffset) + KeyForward(key, i));
    } else {
      b[i] = uint8_t(((b[i] + b[i - 1]) ^ b[j]) + KeyForward(key, i));
      b[j] = uint8_t((b[j] ^ b[i]) + KeyBackward(key, i));
    }
  }
}

void UnscrambleWith(uint8_t* b, size_t length, const uint8_t* key) {
  if (length == 0) return;
  if (length == 1) {
    b[0] = uint8_t((b[0] - kSingleByteOffset) ^ KeyChecksum(key));
    return;
  }
  const size_t last = length - 1;
  for (size_t i = last; i >= 1; --i) {
    const size_t j = last - i;
    if (i == j) {
      b[i] = uint8_t(((b[i] - KeyForward(key, i)) ^ kMiddleOffset) - b[i - 1]);
    } else {
      b[j] = uint8_t((b[j] - KeyBackward(key, i)) ^ b[i]);
      b[i] = uint8_t(((b[i] - KeyForward(key, i)) ^ b[j]) - b[i - 1]);
    }
  }
  b[0] = uint8_t((b[0] - key[15]) ^ b[last]);
}

// The code-page-1252 byte of a character, or -1 when it has none. The five bytes
// the code page leaves undefined stand for the control characters of the same
// value, both ways (as in the module's conversion table), so such a character
// keeps its byte in the key material.
int Cp1252Byte(char16_t c) {
  uint8_t byte = 0;
  if (UnicodeToCp1252Char(c, &byte)) return byte;
  if (c >= 0x80 && c <= 0x9F && Cp1252ToUnicode(static_cast<uint8_t>(c)) == c) return c;
  return -1;
}

// Key material of a text: its code-page-1252 bytes when every character has one
// (so the conversion back gives the same text), else its UTF-16 bytes.
std::vector<uint8_t> KeyMaterial(std::u16string_view text) {
  std::vector<uint8_t> material;
  material.reserve(text.size() * 2);
  for (char16_t c : text) {
    const int byte = Cp1252Byte(c);
    if (byte < 0) {
      std::fill(material.begin(), material.end(), 0);
      material.clear();
      for (char16_t w : text) {
        material.push_back(uint8_t(w));
        material.push_back(uint8_t(w >> 8));
      }
      return material;
    }
    material.push_back(uint8_t(byte));
  }
  return material;
}

void Wipe(std::vector<uint8_t>& bytes) {
  volatile uint8_t* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

std::u16string_view TextOf(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace

CStreamScrambler::CStreamScrambler() {
  m_refCount = 0;
  std::memset(m_keyBlock, 0, sizeof(m_keyBlock));
}

CStreamScrambler::~CStreamScrambler() {
  volatile uint8_t* p = m_keyBlock;
  for (size_t i = 0; i < kScramblerKeySize; ++i) p[i] = 0;
}

void CStreamScrambler::SetKeyBlock(const uint8_t* record) { std::memcpy(m_keyBlock, record, kScramblerKeySize); }

void CStreamScrambler::SetKeyBlockFromBytes(const uint8_t* bytes, size_t length) {
  std::memset(m_keyBlock, 0, kScramblerKeySize);
  if (bytes != nullptr) std::memcpy(m_keyBlock, bytes, std::min(length, kScramblerKeySize));
}

void CStreamScrambler::DeriveKeyFromText(uint8_t* keyState, const char16_t* text) {
  DeriveKeyFromText(keyState, TextOf(text));
}

void CStreamScrambler::DeriveKeyFromText(uint8_t* keyState, std::u16string_view text) {
  std::vector<uint8_t> material = KeyMaterial(text);
  DeriveKeyFromBytes(keyState, material.data(), material.size());
  Wipe(material);
}

void CStreamScrambler::DeriveKeyFromNarrowText(uint8_t* keyState, const char* text) {
  const size_t length = text == nullptr ? 0 : std::strlen(text);
  DeriveKeyFromBytes(keyState, reinterpret_cast<const uint8_t*>(text), length);
}

void CStreamScrambler::DeriveInternalKeyFromText(const char16_t* text) { DeriveKeyFromText(m_keyBlock, text); }

void CStreamScrambler::DeriveInternalKeyFromNarrowText(const char* text) {
  DeriveKeyFromNarrowText(m_keyBlock, text);
}

void CStreamScrambler::Scramble(uint8_t* buffer, size_t length, const uint8_t* keyState) {
  ScrambleWith(buffer, length, keyState != nullptr ? keyState : m_keyBlock);
}

void CStreamScrambler::Unscramble(uint8_t* buffer, size_t length, const uint8_t* keyState) {
  UnscrambleWith(buffer, length, keyState != nullptr ? keyState : m_keyBlock);
}

void CStreamScrambler::DeriveKeyFromBytes(uint8_t* keyState, const uint8_t* bytes, size_t length) {
  uint8_t key[kScramblerKeySize];
  std::memcpy(key, kInitialKeyState, kScramblerKeySize);
  if (bytes != nullptr && length > 0) {
    // Reduce the first byte, chain every other byte with the original byte before it.
    std::vector<uint8_t> material(length);
    material[0] = uint8_t(bytes[0] % kMaterialModulus);
    for (size_t i = 1; i < length; ++i) material[i] = uint8_t(bytes[i] ^ bytes[i - 1]);
    uint8_t scrambleKey[kScramblerKeySize];
    std::memcpy(scrambleKey, m_scrambleMaterialWithState ? key : kMaterialBlock, kScramblerKeySize);
    ScrambleWith(material.data(), length, scrambleKey);
    const size_t rounds = std::max<size_t>(kScramblerKeySize, length);
    for (size_t i = 0; i < rounds; ++i) {
      const size_t k = i % kScramblerKeySize;
      key[k] = uint8_t(uint8_t(material[i % length] + key[(i + 1) % kScramblerKeySize]) ^ uint8_t(i * rounds));
    }
    Wipe(material);
  }
  std::memcpy(keyState, key, kScramblerKeySize);
}

void CStreamScrambler::DeriveKeyFromDefaultSetting(uint8_t* keyState) {
  std::u16string key;
  if (!CCodecSettings::GetDefaultScramblerKey(&key))
    throw CCodecError(CodecErrorCode::NoScramblerKey,
                      "Stream scrambling needs a key: none was given and the default key setting is not configured");
  DeriveKeyFromText(keyState, std::u16string_view(key));
  std::fill(key.begin(), key.end(), u'\0');
}

}  // namespace qz
