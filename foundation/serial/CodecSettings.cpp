#include "foundation/serial/CodecSettings.h"

#include <atomic>
#include <mutex>

namespace qz {
namespace {

std::mutex g_keyLock;
char16_t g_defaultKey[CCodecSettings::kDefaultKeyLength] = {};
bool g_hasDefaultKey = false;
std::atomic<uint32_t> g_maxPlainSize{CCodecSettings::kDefaultMaxPlainSize};

void Wipe(char16_t* text, size_t length) {
  volatile char16_t* p = text;
  for (size_t i = 0; i < length; ++i) p[i] = 0;
}

}  // namespace

bool CCodecSettings::SetDefaultScramblerKey(std::u16string_view key) {
  if (key.size() != kDefaultKeyLength) return false;
  std::lock_guard<std::mutex> guard(g_keyLock);
  key.copy(g_defaultKey, kDefaultKeyLength);
  g_hasDefaultKey = true;
  return true;
}

void CCodecSettings::ClearDefaultScramblerKey() {
  std::lock_guard<std::mutex> guard(g_keyLock);
  Wipe(g_defaultKey, kDefaultKeyLength);
  g_hasDefaultKey = false;
}

bool CCodecSettings::GetDefaultScramblerKey(std::u16string* key) {
  std::lock_guard<std::mutex> guard(g_keyLock);
  if (!g_hasDefaultKey) return false;
  key->assign(g_defaultKey, kDefaultKeyLength);
  return true;
}

void CCodecSettings::SetMaxPlainSize(uint32_t bytes) { g_maxPlainSize.store(bytes, std::memory_order_relaxed); }

uint32_t CCodecSettings::GetMaxPlainSize() { return g_maxPlainSize.load(std::memory_order_relaxed); }

}  // namespace qz
