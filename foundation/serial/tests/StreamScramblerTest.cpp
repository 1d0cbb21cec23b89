#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/serial/CodecError.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/serial/StreamScrambler.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;
using Key = std::array<uint8_t, kScramblerKeySize>;

// The default key setting is module-wide: every test starts without it, and the
// setting before the test comes back after it.
class StreamScramblerTest : public ::testing::Test {
 protected:
  using KeySetting = std::shared_ptr<const CScramblerKeySetting>;
  const CScopedService<KeySetting> m_noDefaultKey{ModuleServices().foundation.defaultScramblerKey, nullptr};

  Key FromText(const char16_t* text) {
    Key key{};
    scrambler.DeriveKeyFromText(key.data(), text);
    return key;
  }

  CStreamScrambler scrambler;
};

Bytes Sample(size_t n) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + 11);
  return bytes;
}

TEST_F(StreamScramblerTest, UnscrambleUndoesScrambleForEveryLength) {
  const Key key = FromText(u"clef de session 2024");
  scrambler.SetKeyBlock(FromText(u"interne").data());
  for (size_t n : {0, 1, 2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 1000, 1001}) {
    SCOPED_TRACE(n);
    const Bytes plain = Sample(n);
    for (const uint8_t* state : {static_cast<const uint8_t*>(key.data()), static_cast<const uint8_t*>(nullptr)}) {
      Bytes data = plain;
      scrambler.Scramble(data.data(), data.size(), state);
      if (n > 0) {
        EXPECT_NE(data, plain);
      }
      scrambler.Unscramble(data.data(), data.size(), state);
      EXPECT_EQ(data, plain);
    }
  }
  EXPECT_EQ(scrambler.ScrambledSize(77), 77u);
  EXPECT_EQ(scrambler.PlainSizeOf(77), 77u);
}

TEST_F(StreamScramblerTest, FixedValuesNeverChange) {
  // Saved states depend on these bytes: a change here breaks every stored state.
  EXPECT_EQ(FromText(nullptr), (Key{0x1B, 0xB4, 0xC9, 0x1F, 0xFE, 0xE3, 0xFE, 0xCC, 0xE2, 0x24, 0x74, 0xF3,
                                   0xC1, 0x67, 0xC9, 0xB3}));
  const Key key = FromText(u"clé de test");
  EXPECT_EQ(key, (Key{0x3D, 0x78, 0x71, 0xFA, 0x12, 0x70, 0xDA, 0xB2, 0x22, 0xA0, 0xAC, 0xFA, 0xC6, 0x2B, 0x9F, 0x5C}));
  Bytes odd(reinterpret_cast<const uint8_t*>("abcdefghijk"), reinterpret_cast<const uint8_t*>("abcdefghijk") + 11);
  scrambler.Scramble(odd.data(), odd.size(), key.data());
  EXPECT_EQ(odd, (Bytes{0xE5, 0x66, 0x0A, 0x7E, 0x4C, 0xCA, 0x35, 0x27, 0xDD, 0x96, 0x13}));
  uint8_t one = 'a';
  scrambler.Scramble(&one, 1, key.data());
  EXPECT_EQ(one, 0xE6);
}

TEST_F(StreamScramblerTest, KeyDerivation) {
  // The same text always gives the same state; different texts differ.
  EXPECT_EQ(FromText(u"alpha"), FromText(u"alpha"));
  const std::vector<const char16_t*> texts{u"alpha", u"alphb", u"Alpha", u"alpha ", u"", u"a", u"b",
                                           u"0123456789abcdefghij", u"0123456789abcdefghik"};
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(FromText(texts[i]), FromText(texts[j])) << i << " " << j;

  // A null or empty text is empty material: the initial state.
  Key empty{};
  scrambler.DeriveKeyFromBytes(empty.data(), nullptr, 0);
  EXPECT_EQ(FromText(nullptr), empty);
  EXPECT_EQ(FromText(u""), empty);

  // Material: code-page-1252 bytes when the text has them, else UTF-16 bytes.
  Key fromBytes{};
  const uint8_t cp1252[] = {'c', 'l', 0xE9, ' ', 0x80};
  scrambler.DeriveKeyFromBytes(fromBytes.data(), cp1252, sizeof cp1252);
  EXPECT_EQ(FromText(u"clé €"), fromBytes);
  const uint8_t utf16[] = {'a', 0, 0x00, 0x01};
  scrambler.DeriveKeyFromBytes(fromBytes.data(), utf16, sizeof utf16);
  EXPECT_EQ(FromText(u"a\u0100"), fromBytes);
  Key narrow{};
  scrambler.DeriveKeyFromNarrowText(narrow.data(), "cl\xE9 \x80");
  EXPECT_EQ(narrow, FromText(u"clé €"));

  // The internal block takes the same state; the derivation flag changes the state.
  scrambler.DeriveInternalKeyFromText(u"alpha");
  EXPECT_EQ(0, std::memcmp(scrambler.InternalKeyBlock(), FromText(u"alpha").data(), kScramblerKeySize));
  scrambler.DeriveInternalKeyFromNarrowText("alpha");
  EXPECT_EQ(0, std::memcmp(scrambler.InternalKeyBlock(), FromText(u"alpha").data(), kScramblerKeySize));
  const Key plainFlag = FromText(u"alpha");
  scrambler.SetScrambleMaterialWithState(true);
  EXPECT_NE(FromText(u"alpha"), plainFlag);

  const uint8_t shortRecord[3] = {1, 2, 3};
  scrambler.SetKeyBlockFromBytes(shortRecord, sizeof shortRecord);
  EXPECT_EQ(0, std::memcmp(scrambler.InternalKeyBlock(), Key{1, 2, 3}.data(), kScramblerKeySize));
}

TEST_F(StreamScramblerTest, UndefinedCodePagePositionsKeepTheirBytes) {
  // U+0081, U+008D, U+008F, U+0090 and U+009D stand for the five bytes code page
  // 1252 leaves undefined: the text keeps code-page material, one byte each.
  Key fromBytes{};
  const uint8_t material[] = {'k', 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F};
  scrambler.DeriveKeyFromBytes(fromBytes.data(), material, sizeof material);
  EXPECT_EQ(FromText(u"k\u0081\u008D\u008F\u0090\u009D\u0178"), fromBytes);
  // U+0080 is no character of the code page (the euro sign is 0x80): UTF-16 material.
  const uint8_t utf16[] = {'k', 0, 0x80, 0};
  scrambler.DeriveKeyFromBytes(fromBytes.data(), utf16, sizeof utf16);
  EXPECT_EQ(FromText(u"k\u0080"), fromBytes);
}

TEST_F(StreamScramblerTest, DefaultKeySetting) {
  Key key{};
  // Neither a key nor the setting: a clear error, nothing derived.
  try {
    scrambler.DeriveKeyFromDefaultSetting(key.data());
    FAIL() << "no error without the setting";
  } catch (const CCodecError& error) {
    EXPECT_EQ(error.Code(), CodecErrorCode::NoScramblerKey);
  }
  // The setting is a text of 39 characters; other lengths are refused.
  const std::u16string setting = u"Kx7-setting-of-the-host-configuration-9";
  ASSERT_EQ(setting.size(), 39u);
  EXPECT_EQ(CCodecSettings::MakeDefaultScramblerKey(setting.substr(0, 38)), nullptr);
  EXPECT_EQ(CCodecSettings::MakeDefaultScramblerKey(setting + u"!"), nullptr);
  std::u16string read;
  EXPECT_FALSE(CCodecSettings::GetDefaultScramblerKey(&read));
  {
    const KeySetting made = CCodecSettings::MakeDefaultScramblerKey(setting);
    ASSERT_NE(made, nullptr);
    const CScopedService<KeySetting> configured(ModuleServices().foundation.defaultScramblerKey, made);
    scrambler.DeriveKeyFromDefaultSetting(key.data());
    EXPECT_EQ(key, FromText(setting.c_str()));
    ASSERT_TRUE(CCodecSettings::GetDefaultScramblerKey(&read));
    EXPECT_EQ(read, setting);
  }
  // The scope's end takes the setting away again.
  EXPECT_THROW(scrambler.DeriveKeyFromDefaultSetting(key.data()), CCodecError);
}

TEST_F(StreamScramblerTest, ReleaseDeletesAtZero) {
  auto* shared = new CStreamScrambler();
  shared->AddRef();
  shared->AddRef();
  EXPECT_EQ(shared->Release(), 1);
  EXPECT_EQ(shared->Release(), 0);  // deleted; the sanitizer build checks it is not leaked
}

}  // namespace
}  // namespace qz
