#pragma once
// Module settings of the stream codec, supplied by the host through configuration and
// kept in the module's services (foundation/core/ModuleServices.h):
// - the default scrambler key, a text of exactly 39 UTF-16 characters, used by a
//   coded stream that is given no key of its own. No key is built into the module;
//   while the setting is absent such a stream cannot be scrambled (CCodecError
//   NoScramblerKey).
// - the largest plain size a compressed block may announce. Decompression refuses
//   a block above it before anything is allocated for it.
// Safe to read from any thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/core/ModuleServices.h"

namespace qz {

// The default scrambler key setting: its memory is wiped when the last holder lets it
// go.
class CScramblerKeySetting {
 public:
  static constexpr size_t kLength = 39;

  explicit CScramblerKeySetting(std::u16string_view key);
  ~CScramblerKeySetting();
  CScramblerKeySetting(const CScramblerKeySetting&) = delete;
  CScramblerKeySetting& operator=(const CScramblerKeySetting&) = delete;

  std::u16string_view Text() const { return {m_key.data(), m_key.size()}; }

 private:
  std::array<char16_t, kLength> m_key{};
};

class CCodecSettings {
 public:
  static constexpr size_t kDefaultKeyLength = CScramblerKeySetting::kLength;

  // The setting of a key text, for ModuleServices().foundation.defaultScramblerKey;
  // null unless the key has exactly 39 characters.
  static std::shared_ptr<const CScramblerKeySetting> MakeDefaultScramblerKey(std::u16string_view key);
  // Copies the key into *key; false when the setting is absent.
  [[nodiscard]] static bool GetDefaultScramblerKey(std::u16string* key);

  static uint32_t GetMaxPlainSize() {
    return ModuleServices().foundation.maxPlainSize.load(std::memory_order_relaxed);
  }
};

}  // namespace qz
