#pragma once
// Module settings of the stream codec, supplied by the host through configuration and
// kept in the module's services (foundation/core/ModuleServices.h). The module's first
// attach reads them from its environment (Configure):
// - the default scrambler key, a text of exactly 39 UTF-16 characters, used by a
//   coded stream that is given no key of its own. No key is built into the module;
//   while the setting is absent such a stream cannot be scrambled (CCodecError
//   NoScramblerKey).
// - the largest plain size a compressed block may announce. Decompression refuses
//   a block above it before anything is allocated for it.
// Safe to read from any thread.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/core/ModuleServices.h"
#include "platform/Settings.h"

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

  // The host's configuration of both settings:
  // - QZ_STATE_PLAIN_MAX_BYTES: the largest plain size, a decimal number of bytes from 1
  //   to 4294967295 (platform::ParseNumberSetting).
  // - QZ_SCRAMBLER_KEY_FILE: the path of a file that holds the default scrambler key, its
  //   39 characters in UTF-8, optionally followed by one line end. The key itself is
  //   never taken from the environment. The file must be a regular file of the process's
  //   own user that no one else may read or write (no group or other permission bits).
  // A variable that is absent or empty changes nothing; a value refused changes neither
  // setting.
  enum class EConfigured { Ok, MaxPlainSizeMalformed, KeyFileUnreadable, KeyFileNotPrivate, KeyFileMalformed };
  static constexpr platform::CNumberSetting kMaxPlainSizeSetting{"QZ_STATE_PLAIN_MAX_BYTES", 1,
                                                                 std::numeric_limits<uint32_t>::max(), "bytes"};
  static constexpr const char* kKeyFileVariable = "QZ_SCRAMBLER_KEY_FILE";
  [[nodiscard]] static EConfigured Configure(const char* maxPlainSize, const char* keyFile);
  // What a refusal means, naming the setting and what it accepts.
  static std::string Explain(EConfigured refusal);
  // Configure with the environment's settings; a refusal's message added to problems
  // (platform::AddSettingProblem).
  [[nodiscard]] static bool ConfigureFromEnvironment(std::string& problems);
};

}  // namespace qz
