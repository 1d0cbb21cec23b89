#include "foundation/serial/CodecSettings.h"

#include <algorithm>

namespace qz {

CScramblerKeySetting::CScramblerKeySetting(std::u16string_view key) {
  key.copy(m_key.data(), std::min(key.size(), kLength));
}

CScramblerKeySetting::~CScramblerKeySetting() {
  volatile char16_t* p = m_key.data();
  for (size_t i = 0; i < kLength; ++i) p[i] = 0;
}

std::shared_ptr<const CScramblerKeySetting> CCodecSettings::MakeDefaultScramblerKey(std::u16string_view key) {
  if (key.size() != kDefaultKeyLength) return nullptr;
  return std::make_shared<const CScramblerKeySetting>(key);
}

bool CCodecSettings::GetDefaultScramblerKey(std::u16string* key) {
  const std::shared_ptr<const CScramblerKeySetting> setting = ModuleServices().foundation.defaultScramblerKey.load();
  if (!setting) return false;
  key->assign(setting->Text());
  return true;
}

}  // namespace qz
