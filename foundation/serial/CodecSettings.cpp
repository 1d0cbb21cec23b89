/*
 * Turns the host's two codec settings into values held in the module's services, from which
 * GetDefaultScramblerKey hands out copies of the key. ConfigureFromEnvironment passes two
 * variables to Configure, which parses the size, has ReadKeyFile check and read the key file, and
 * stores only once both have passed; Explain puts a refusal into words. The stored key is a shared
 * constant object that wipes itself when destroyed, and ReadKeyFile wipes its work buffers.
 */
#include "foundation/serial/CodecSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/TextCodec.h"

namespace qz {

CScramblerKeySetting::CScramblerKeySetting(std::u16string_view key) {
  // A shorter key would leave zeros at the end and a longer one would be cut;
  // MakeDefaultScramblerKey lets neither through.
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
  // The loaded pointer shares ownership, so the text stays valid during the copy even if Configure
  // stores another key meanwhile.
  const std::shared_ptr<const CScramblerKeySetting> setting = ModuleServices().foundation.defaultScramblerKey.load();
  if (!setting) return false;
  key->assign(setting->Text());
  return true;
}

namespace {

// Wipes a buffer that held key bytes; the stores are not optimised away.
template <typename T, size_t N>
void Wipe(std::array<T, N>& buffer) {
  volatile T* p = buffer.data();
  for (size_t i = 0; i < N; ++i) p[i] = 0;
}

// The key in the file at `path`, when the file is the process user's own, private and
// well formed.
CCodecSettings::EConfigured ReadKeyFile(const char* path, std::shared_ptr<const CScramblerKeySetting>& key) {
  using EConfigured = CCodecSettings::EConfigured;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the file type check below
  // then refuses it.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return EConfigured::KeyFileUnreadable;
  struct stat status {};
  // Asking the descriptor instead of the path ties the checks to the very file that is read below.
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    return EConfigured::KeyFileUnreadable;
  }
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    return EConfigured::KeyFileNotPrivate;
  }
  // 39 characters take at most 4 bytes each in UTF-8; room for the line end and one
  // byte more, which tells a longer file.
  std::array<char, CScramblerKeySetting::kLength * 4 + 3> bytes{};
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += size_t(got);
  }
  ::close(fd);
  size_t end = size;
  // The order matters: "\r\n" loses both characters, but only one line end is removed, so a second
  // one stays and counts as key text.
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end > 0 && bytes[end - 1] == '\r') --end;
  std::array<char16_t, CScramblerKeySetting::kLength + 1> text{};
  // A full buffer of 159 bytes exceeds the longest acceptable file, 39 * 4 + 2 = 158, so the
  // length becomes 0 and the file is malformed.
  const size_t length = size < bytes.size() ? platform::Utf16FromUtf8(bytes.data(), end, text.data(), text.size()) : 0;
  const bool wellFormed = length == CScramblerKeySetting::kLength &&
                          std::find(text.begin(), text.begin() + length, u'\uFFFD') == text.begin() + length;
  if (wellFormed) key = CCodecSettings::MakeDefaultScramblerKey({text.data(), length});
  Wipe(bytes);
  Wipe(text);
  return key ? EConfigured::Ok : EConfigured::KeyFileMalformed;
}

}  // namespace

CCodecSettings::EConfigured CCodecSettings::Configure(const char* maxPlainSize, const char* keyFile) {
  uint64_t plainSize = 0;
  const bool sizeGiven = maxPlainSize && *maxPlainSize;
  if (!platform::ParseNumberSetting(kMaxPlainSizeSetting, sizeGiven ? maxPlainSize : nullptr, plainSize)) {
    return EConfigured::MaxPlainSizeMalformed;
  }
  std::shared_ptr<const CScramblerKeySetting> key;
  if (keyFile && *keyFile) {
    const EConfigured read = ReadKeyFile(keyFile, key);
    if (read != EConfigured::Ok) return read;
  }
  // The setting's upper bound is the uint32_t maximum, so the cast loses nothing. Both stores wait
  // until here so that a refused key file leaves the size unchanged too.
  if (sizeGiven) ModuleServices().foundation.maxPlainSize.store(static_cast<uint32_t>(plainSize));
  if (key) ModuleServices().foundation.defaultScramblerKey.store(std::move(key));
  return EConfigured::Ok;
}

std::string CCodecSettings::Explain(EConfigured refusal) {
  const std::string file = kKeyFileVariable;
  switch (refusal) {
    case EConfigured::Ok: return {};
    case EConfigured::MaxPlainSizeMalformed: return platform::DescribeNumberSetting(kMaxPlainSizeSetting);
    case EConfigured::KeyFileUnreadable: return file + " names a file that cannot be opened";
    case EConfigured::KeyFileNotPrivate:
      return file +
             " must name a regular file of the host's user that no one else may read or write (mode 0600 "
             "or 0400)";
    case EConfigured::KeyFileMalformed:
      return file + " must name a file holding the key's 39 characters in UTF-8, optionally followed by a line end";
  }
  return {};
}

// Configure stops at its first refusal, so with both variables wrong only the size is reported.
bool CCodecSettings::ConfigureFromEnvironment(std::string& problems) {
  const EConfigured configured = Configure(std::getenv(kMaxPlainSizeSetting.name), std::getenv(kKeyFileVariable));
  if (configured == EConfigured::Ok) return true;
  platform::AddSettingProblem(problems, Explain(configured));
  return false;
}

}  // namespace qz
