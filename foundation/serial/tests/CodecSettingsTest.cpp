// The codec settings as the host configures them: the largest plain size from its
// number, the default scrambler key from a file only the host's user can read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/core/ModuleServices.h"
#include "foundation/serial/CodecSettings.h"
#include "platform/ScopedService.h"

namespace qz {
namespace {

using EConfigured = CCodecSettings::EConfigured;
using KeySetting = std::shared_ptr<const CScramblerKeySetting>;

constexpr char kKey[] = "La clé de trente-neuf caractères à lire";  // 39 characters, some of two bytes

// Each test starts without a key and with the default size, and puts both back after.
class CodecSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qz-codec-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so a file name used by a test must be listed here.
    // Removing a name that was not created does no harm.
    for (const char* name : {"key", "other"}) std::remove((m_dir + "/" + name).c_str());
    ::rmdir(m_dir.c_str());
  }

  // Writes a key file with the given bytes and mode; answers its path.
  std::string KeyFile(const std::string& bytes, mode_t mode, const char* name = "key") {
    const std::string path = m_dir + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // the mode changes and before Configure reads them.
    std::ofstream(path, std::ios::binary) << bytes;
    // Set explicitly because the mode of a newly created file depends on the umask of the process.
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }

  // Gives a readable marker when no key is set; at six characters it cannot be mistaken for a real
  // key of 39.
  static std::u16string DefaultKey() {
    std::u16string key;
    return CCodecSettings::GetDefaultScramblerKey(&key) ? key : u"(none)";
  }

  // These are members, so the settings are replaced while the fixture is built and put back when
  // it is destroyed, even if an ASSERT ends the test early.
  const CScopedService<KeySetting> m_noKey{ModuleServices().foundation.defaultScramblerKey, nullptr};
  const CScopedService<uint32_t> m_size{ModuleServices().foundation.maxPlainSize, kDefaultMaxPlainSize};
  std::string m_dir;
};

TEST_F(CodecSettingsTest, APrivateKeyFileGivesTheDefaultKey) {
  const std::u16string expected = u"La clé de trente-neuf caractères à lire";
  ASSERT_EQ(expected.size(), CScramblerKeySetting::kLength);
  // A single line end, as editors leave it, is not part of the key, whether it is LF or CRLF.
  for (const std::string ending : {"", "\n", "\r\n"}) {
    SCOPED_TRACE(ending.size());
    // Forgets the key of the previous round; otherwise a later ending could pass on the key loaded
    // before it.
    ModuleServices().foundation.defaultScramblerKey.store(nullptr);
    EXPECT_EQ(CCodecSettings::Configure(nullptr, KeyFile(kKey + ending, 0600).c_str()), EConfigured::Ok);
    EXPECT_EQ(DefaultKey(), expected);
  }
  // Read-only for its user is private too.
  ModuleServices().foundation.defaultScramblerKey.store(nullptr);
  EXPECT_EQ(CCodecSettings::Configure(nullptr, KeyFile(kKey, 0400, "other").c_str()), EConfigured::Ok);
  EXPECT_EQ(DefaultKey(), expected);
}

TEST_F(CodecSettingsTest, AKeyFileOthersMayReadOrThatIsMissingOrMalformedIsRefusedAndChangesNothing) {
  // The key takes 42 bytes for its 39 characters. Cutting it at 37 bytes ends just after the
  // two-byte "à", which leaves 34 whole characters, so that case fails for its length and not for
  // broken UTF-8. The 0xFF case replaces the first letter and keeps the length, so there the
  // encoding is at fault.
  const struct {
    std::string bytes;
    mode_t mode;
    EConfigured expected;
  } cases[] = {
      {kKey, 0644, EConfigured::KeyFileNotPrivate},  // world-readable
      {kKey, 0640, EConfigured::KeyFileNotPrivate},  // group-readable
      {kKey, 0620, EConfigured::KeyFileNotPrivate},  // group-writable
      {kKey, 0602, EConfigured::KeyFileNotPrivate},  // world-writable
      {std::string(kKey).substr(0, 37), 0600, EConfigured::KeyFileMalformed},    // shorter
      {std::string(kKey) + "x", 0600, EConfigured::KeyFileMalformed},            // 40 characters
      {std::string(kKey) + "\n\n", 0600, EConfigured::KeyFileMalformed},         // two line ends
      {"\xff" + std::string(kKey).substr(1), 0600, EConfigured::KeyFileMalformed},  // not UTF-8
      {std::string(4096, 'a'), 0600, EConfigured::KeyFileMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const std::string path = KeyFile(c.bytes, c.mode);
    EXPECT_EQ(CCodecSettings::Configure(nullptr, path.c_str()), c.expected);
    EXPECT_EQ(DefaultKey(), u"(none)");
    std::remove(path.c_str());
  }
  EXPECT_EQ(CCodecSettings::Configure(nullptr, (m_dir + "/missing").c_str()), EConfigured::KeyFileUnreadable);
  // mkdtemp creates the folder with mode 0700, so its permission bits alone would pass; it is
  // refused because it is not a regular file.
  EXPECT_EQ(CCodecSettings::Configure(nullptr, m_dir.c_str()), EConfigured::KeyFileNotPrivate);  // a folder
  EXPECT_EQ(DefaultKey(), u"(none)");

  // A refused file leaves a key configured before as it was.
  ASSERT_EQ(CCodecSettings::Configure(nullptr, KeyFile(kKey, 0600, "other").c_str()), EConfigured::Ok);
  // This file is both too short and readable by others. The answer names the mode, so privacy is
  // judged before content.
  EXPECT_EQ(CCodecSettings::Configure(nullptr, KeyFile("short", 0644).c_str()), EConfigured::KeyFileNotPrivate);
  EXPECT_EQ(DefaultKey().size(), CScramblerKeySetting::kLength);
}

TEST_F(CodecSettingsTest, TheLargestPlainSizeTakesADecimalNumberOfBytesAndRefusesAnythingElse) {
  // The accepted range ends at 4294967295, the largest uint32_t; one more must be refused rather
  // than wrap to 0. An absent or empty text counts as not configured and is no error, while signs,
  // spaces, exponents and units are refused.
  const struct {
    const char* text;
    EConfigured expected;
    uint32_t size;
  } cases[] = {
      {"1048576", EConfigured::Ok, 1048576},
      {"4294967295", EConfigured::Ok, 4294967295u},
      {nullptr, EConfigured::Ok, kDefaultMaxPlainSize},
      {"", EConfigured::Ok, kDefaultMaxPlainSize},
      {"0", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {"4294967296", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {"abc", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {"1e6", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {"12MB", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {"-5", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
      {" 100", EConfigured::MaxPlainSizeMalformed, kDefaultMaxPlainSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(absent)");
    // Undoes the size an earlier case stored, so that a refused text can be seen to leave the
    // default in place.
    ModuleServices().foundation.maxPlainSize.store(kDefaultMaxPlainSize);
    EXPECT_EQ(CCodecSettings::Configure(c.text, nullptr), c.expected);
    EXPECT_EQ(CCodecSettings::GetMaxPlainSize(), c.size);
  }
  // A refusal of either setting changes neither.
  EXPECT_EQ(CCodecSettings::Configure("0", KeyFile(kKey, 0600).c_str()), EConfigured::MaxPlainSizeMalformed);
  // The reverse of the call above: here the size is good and the key file is not. Since 1024 must
  // not stick either, both settings have to be checked before one of them is stored.
  EXPECT_EQ(CCodecSettings::Configure("1024", KeyFile(kKey, 0644).c_str()), EConfigured::KeyFileNotPrivate);
  EXPECT_EQ(DefaultKey(), u"(none)");
  EXPECT_EQ(CCodecSettings::GetMaxPlainSize(), kDefaultMaxPlainSize);
  // The message has to name the variable and its range, so that whoever configures the host can
  // correct it.
  EXPECT_NE(CCodecSettings::Explain(EConfigured::MaxPlainSizeMalformed)
                .find("QZ_STATE_PLAIN_MAX_BYTES must be a whole number from 1 to 4294967295"),
            std::string::npos);
}

}  // namespace
}  // namespace qz
