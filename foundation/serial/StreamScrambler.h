#pragma once
// The keyed, length-preserving byte scrambler of coded stream regions, and the
// derivation of its 16-byte key state from a key text.
//
// The scrambler hides saved state from casual reading; it is not encryption and
// does not detect changes. Its fixed values (StreamScrambler.cpp) are part of every
// scrambled saved state and must never change.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/core/QZUnknown.h"

namespace qz {

inline constexpr size_t kScramblerKeySize = 16;

class CStreamScrambler : public CQZUnknown {
 public:
  // Reference count 0 on creation (the holder that keeps it adds its own).
  CStreamScrambler();
  CStreamScrambler(const CStreamScrambler&) = delete;
  CStreamScrambler& operator=(const CStreamScrambler&) = delete;

  ~CStreamScrambler() override;  // slot 0
  // Slot 1 is CQZUnknown::Release: interlocked decrement; at 0 the scrambler is
  // deleted and 0 answered, else the new count.
  // Slot 2: the internal key block from a 16-byte record.
  virtual void SetKeyBlock(const uint8_t* record);
  // Slot 3: the internal key block from up to 16 bytes, the rest zero.
  virtual void SetKeyBlockFromBytes(const uint8_t* bytes, size_t length);
  // Slot 4: key state from a UTF-16 key text (null: empty material). The material
  // is the text's code-page-1252 bytes, or its UTF-16 bytes (little-endian) when a
  // character has no code-page-1252 form.
  virtual void DeriveKeyFromText(uint8_t* keyState, const char16_t* text);
  // Slot 5: key state from a zero-terminated 8-bit text.
  virtual void DeriveKeyFromNarrowText(uint8_t* keyState, const char* text);
  // Slot 6 and 7: the same into the internal key block.
  virtual void DeriveInternalKeyFromText(const char16_t* text);
  virtual void DeriveInternalKeyFromNarrowText(const char* text);
  // Slot 8 and 9: exact inverses of each other; a null key state means the
  // internal key block.
  virtual void Scramble(uint8_t* buffer, size_t length, const uint8_t* keyState);
  virtual void Unscramble(uint8_t* buffer, size_t length, const uint8_t* keyState);
  // Slot 10: key state from n bytes of key material.
  virtual void DeriveKeyFromBytes(uint8_t* keyState, const uint8_t* bytes, size_t length);
  // Slot 11 and 12: the scrambler keeps lengths.
  virtual size_t ScrambledSize(size_t n) const { return n; }
  virtual size_t PlainSizeOf(size_t n) const { return n; }

  // Key state from the module's default key setting. Throws CCodecError
  // NoScramblerKey when the host has not configured it.
  void DeriveKeyFromDefaultSetting(uint8_t* keyState);
  // Text overload for callers that hold a length (no terminator needed).
  void DeriveKeyFromText(uint8_t* keyState, std::u16string_view text);

  // The flag of key derivation: set, the key material is scrambled with the key
  // state being built; clear (on creation), with the fixed material block.
  void SetScrambleMaterialWithState(bool on) { m_scrambleMaterialWithState = on; }
  const uint8_t* InternalKeyBlock() const { return m_keyBlock; }

 private:
  uint8_t m_keyBlock[kScramblerKeySize];
  bool m_scrambleMaterialWithState = false;
};

}  // namespace qz
