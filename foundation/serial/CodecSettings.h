#pragma once
// Module settings of the stream codec, supplied by the host through configuration:
// - the default scrambler key, a text of exactly 39 UTF-16 characters, used by a
//   coded stream that is given no key of its own. No key is built into the module;
//   while the setting is absent such a stream cannot be scrambled (CCodecError
//   NoScramblerKey).
// - the largest plain size a compressed block may announce. Decompression refuses
//   a block above it before anything is allocated for it.
// Process-wide and safe to use from any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

class CCodecSettings {
 public:
  static constexpr size_t kDefaultKeyLength = 39;
  // 64 MiB: far above any saved page state, far below what a forged header could
  // make the module allocate.
  static constexpr uint32_t kDefaultMaxPlainSize = 64u * 1024u * 1024u;

  // False (setting unchanged) unless the key has exactly 39 characters.
  [[nodiscard]] static bool SetDefaultScramblerKey(std::u16string_view key);
  // Removes the key; the memory that held it is wiped.
  static void ClearDefaultScramblerKey();
  // Copies the key into *key; false when the setting is absent.
  [[nodiscard]] static bool GetDefaultScramblerKey(std::u16string* key);

  static void SetMaxPlainSize(uint32_t bytes);
  static uint32_t GetMaxPlainSize();
};

}  // namespace qz
