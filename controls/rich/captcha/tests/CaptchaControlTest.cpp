// The captcha's rules: where a challenge's characters come from (the operating
// system's source, the shared generator only in the deterministic mode), the
// deterministic mode's distortion, the preview, the answer's normalisation and check,
// the warp's sampling on a small picture, the saved block and its refusals, and what
// the posted-value handler keeps and refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "controls/rich/captcha/CaptchaEventHelper.h"
#include "controls/rich/captcha/CaptchaGenerator.h"
#include "controls/rich/captcha/CaptchaWarp.h"
#include "foundation/core/ByteBuffer.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/core/RandomSource.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace captcha_control {

using CaptchaPtr = std::unique_ptr<CCaptchaControl, void (*)(CCaptchaControl*)>;

// Words handed out in turn, from the start again after the last.
class CScriptedRandom final : public IRandomSource {
 public:
  explicit CScriptedRandom(std::vector<uint32_t> words) : m_words(std::move(words)) {}
  void Fill(void* bytes, size_t count) override {
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
      const uint32_t word = m_words[m_next++ % m_words.size()];
      const size_t n = std::min<size_t>(count, 4);
      std::memcpy(out, &word, n);
      out += n;
      count -= n;
    }
  }

 private:
  std::vector<uint32_t> m_words;
  size_t m_next = 0;
  CScopedService<IRandomSource*> m_scope{ModuleServices().foundation.randomSource, this};
};

class CaptchaControlTest : public ElementFixture {
 protected:
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    ElementFixture::TearDown();
  }
  static CaptchaPtr Captcha() {
    CaptchaPtr captcha(new CCaptchaControl(nullptr), [](CCaptchaControl* c) { c->Release(); });
    captcha->SetName(u"CAPTCHA_Code");
    return captcha;
  }
  static void SetValue(CCaptchaControl& captcha, int32_t property, const CValue& value) {
    captcha.SetPropertyByNumber(property, value, 0);
  }
  static CValue Int(int32_t n) {
    CValue value;
    (void)value.SetInt(n);
    return value;
  }
  static std::vector<uint8_t> Saved(CCaptchaControl& captcha) {
    CSerialStream stream;
    captcha.SaveState(stream, {});
    return {stream.GetData(), stream.GetData() + stream.GetLength()};
  }
  // Loads bytes as the child list does (the type code first); the error raised, 0 when none.
  static int32_t Load(CCaptchaControl& captcha, const std::vector<uint8_t>& bytes) {
    CSerialStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kSeekFromStart);
    try {
      (void)stream.ReadDwordValue();
      captcha.LoadState(stream, {});
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  }
  static std::vector<uint8_t> HandlerSaved(CCaptchaControl& captcha) {
    CCaptchaEventHelper helper(captcha, false);
    CByteBuffer buffer;
    EXPECT_EQ(helper.Save(buffer), 1);
    return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
  }
  static int32_t HandlerLoad(CCaptchaControl& captcha, const std::vector<uint8_t>& bytes) {
    CCaptchaEventHelper helper(captcha, false);
    CByteBuffer buffer;
    buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    return helper.Load(buffer);
  }
};

// The challenge's characters are words of the operating system's source, unbiased
// (a word that would favour the low characters is drawn again), mapped over the
// enabled alphabets in class order; the shared generator plays no part.
TEST_F(CaptchaControlTest, ChallengeCharactersComeFromTheOperatingSystemsSource) {
  // Small letters (22) and digits (10): 32 characters.
  SeedSharedCaptchaGenerator(5);
  CaptchaPtr captcha = Captcha();
  {
    CScriptedRandom random({0, 21, 0xFFFFFFF0u, 22, 31, 37});
    SetValue(*captcha, kPropSize, Int(5));  // a new challenge of that length
    EXPECT_EQ(captcha->GetChallenge(), u"ay09f");
  }
  SeedSharedCaptchaGenerator(6);  // the shared generator changes nothing
  CScriptedRandom again({0, 21, 0xFFFFFFF0u, 22, 31, 37});
  captcha->NewChallenge();
  EXPECT_EQ(captcha->GetChallenge(), u"ay09f");
}

// Only the first characters of each alphabet are drawn: 22 small letters, 21 capitals.
TEST_F(CaptchaControlTest, EachClassDrawsItsCountedCharactersOnly) {
  SeedSharedCaptchaGenerator(1);
  CaptchaPtr captcha = Captcha();
  CScriptedRandom random({21, 22, 42, 43});
  captcha->SetClassEnabled(kCaptchaUpperCase, true);  // 22 + 21 + 10 = 53
  SetValue(*captcha, kPropSize, Int(4));
  EXPECT_EQ(captcha->GetChallenge(), u"yAX0");
}

// In the deterministic mode the shared generator draws the characters (v mod 10 for
// digits) and every distortion draw is its mean; the sign steps still take place.
TEST_F(CaptchaControlTest, TheDeterministicModeRepeatsAndDrawsMeans) {
  ControlServices().framework.hostFlag4.store(true);
  CaptchaPtr captcha = Captcha();
  captcha->SetClassEnabled(kCaptchaLowerCase, false);
  SeedSharedCaptchaGenerator(7);
  SetValue(*captcha, kPropSize, Int(6));
  CLaggedGenerator expected(7);
  std::u16string digits;
  for (int i = 0; i < 6; ++i) digits += static_cast<char16_t>(u'0' + expected.Next() % 10);
  EXPECT_EQ(captcha->GetChallenge(), digits);
  // The mode choice and the three signs: four steps, then the generator goes on.
  for (int i = 0; i < 4; ++i) (void)expected.Next();
  EXPECT_EQ(NextSharedCaptchaRandom(), expected.Next());

  const CCaptchaDistortion& d = captcha->GetDistortion();
  const double means[] = {5, 3, 1, 20, 14, 7, 11.0 / 9, 5, 20, 1, 5, 20, 1};
  const double got[] = {d.a0, d.a1, d.a2, d.p0, d.p1, d.p2, d.s, d.ax, d.px, d.fx, d.ay, d.py, d.fy};
  for (size_t i = 0; i < std::size(means); ++i) EXPECT_DOUBLE_EQ(got[i], means[i]) << "parameter " << i;
}

// The preview text always gets the same distortion, whatever the shared generator
// holds; other values draw from the shared one.
TEST_F(CaptchaControlTest, ThePreviewPictureIsAlwaysTheSame) {
  CaptchaPtr first = Captcha();
  CaptchaPtr second = Captcha();
  SeedSharedCaptchaGenerator(11);
  first->ShowPreview();
  SeedSharedCaptchaGenerator(12);
  second->ShowPreview();
  EXPECT_EQ(first->GetChallenge(), u"captcha");
  EXPECT_EQ(std::memcmp(&first->GetDistortion(), &second->GetDistortion(), kCaptchaBlockSize), 0);
  SetValue(*second, kPropValue, [] {
    CValue value;
    RequireRefOk(value.SetText(u"other"));
    return value;
  }());
  EXPECT_NE(std::memcmp(&first->GetDistortion(), &second->GetDistortion(), kCaptchaBlockSize), 0);
}

// Look-alike characters compare equal and "21" reads as "u"; without host mapping the
// case of letters counts when both letter classes are enabled.
TEST_F(CaptchaControlTest, AnswersAreComparedInTheirNormalisedForm) {
  struct Case {
    const char16_t* challenge;
    const char16_t* answer;
    bool right;
  };
  const Case cases[] = {
      {u"b1u", u"Gl21", true},  {u"OQo", u"000", true}, {u"iIl", u"111", true},
      {u"abc", u"ABC", false},  {u"abc", u"abd", false}, {u"abc", u"abc ", false},
  };
  for (const Case& c : cases) {
    CaptchaPtr captcha = Captcha();
    captcha->SetClassEnabled(kCaptchaUpperCase, true);
    captcha->SetChallenge(c.challenge);
    EXPECT_EQ(captcha->CheckAnswer(c.answer), c.right)
        << std::string(c.challenge, c.challenge + std::char_traits<char16_t>::length(c.challenge));
  }
}

// A right answer passes once: the check renews the challenge, so replaying it fails;
// an empty challenge (a length of 0 or below) never matches, not even an empty answer.
TEST_F(CaptchaControlTest, AnAnswerIsGoodOnceAndAnEmptyChallengeNeverMatches) {
  CaptchaPtr captcha = Captcha();
  captcha->NewChallenge();
  const std::u16string shown = captcha->GetChallenge();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_TRUE(captcha->CheckAnswer(shown));
  EXPECT_NE(captcha->GetChallenge(), shown);
  EXPECT_FALSE(captcha->CheckAnswer(shown));

  for (const int32_t length : {0, -5}) {
    SetValue(*captcha, kPropSize, Int(length));
    EXPECT_TRUE(captcha->GetChallenge().empty());
    EXPECT_FALSE(captcha->CheckAnswer(u""));
  }
}

// No class enabled gives digits (no division by zero); a huge length is bounded.
TEST_F(CaptchaControlTest, NoClassGivesDigitsAndTheLengthIsBounded) {
  CaptchaPtr captcha = Captcha();
  for (int32_t n = 0; n < 32; ++n) captcha->SetClassEnabled(n, false);
  SetValue(*captcha, kPropSize, Int(12));
  ASSERT_EQ(captcha->GetChallenge().size(), 12u);
  for (const char16_t c : captcha->GetChallenge()) EXPECT_TRUE(c >= u'0' && c <= u'9');
  SetValue(*captcha, kPropSize, Int(2000000000));
  EXPECT_EQ(captcha->GetChallenge().size(), size_t(kCaptchaMaxLength));
}

// The output preparation makes a new challenge whatever pending value was set from
// outside, and the pending value does not stay.
TEST_F(CaptchaControlTest, APendingValueNeverBecomesTheChallenge) {
  CaptchaPtr captcha = Captcha();
  CValue chosen;
  RequireRefOk(chosen.SetText(u"chosen"));
  SetValue(*captcha, kPropPendingValue, chosen);
  captcha->PrepareOutput(0);
  EXPECT_NE(captcha->GetChallenge(), u"chosen");
  EXPECT_EQ(captcha->GetChallenge().size(), 8u);
  EXPECT_TRUE(captcha->GetPendingValue().IsEmpty());
}

// Bilinear sampling on a 4 x 2 picture: a wave that moves pixel (1, 0) and (3, 0) by
// half a pixel across mixes two neighbours, rounded by adding 0.5; unmoved pixels copy
// their source; a sample of the background colour leaves the destination as it was;
// parameters that give no finite coordinate (periods of 0, as a handler's bytes may
// hold) sample the first pixel.
TEST_F(CaptchaControlTest, TheWarpSamplesBilinearlyAndKeepsWhatTheBackgroundLeaves) {
  constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0x0000FF, D = 0x123456;
  const uint32_t source[] = {W, K, W, K,  //
                             R, W, R, W};
  CCaptchaDistortion d;
  d.p0 = d.p1 = d.p2 = 1;  // amplitudes 0: no move across
  d.px = 2 / M_PI;         // sin((x - y) / px) = 1 where x - y = 1, -1 where it is 3
  d.ax = 0.5;
  d.fx = 1;
  d.py = 1;  // ay 0: no move down
  uint32_t destination[8];
  std::fill(std::begin(destination), std::end(destination), D);
  WarpCaptchaPixels(d, source, destination, 4, 2, W);
  // (0,0): x - y = 0, X = 0: white, the background: kept. (1,0): X = 1.5, half black
  // and half white. (2,0): x - y = 2, sin(pi) ~ 0: white, kept. (3,0): X = 2.5.
  // (0,1): x - y = -1, X = -0.5: clamped to the first pixel, red. (1,1): X = 1:
  // white, kept. (2,1): X = 2.5, half red and half white. (3,1): X = 3: white, kept.
  const uint32_t expected[] = {D, 0x808080, D, 0x808080,  //
                               R, D, 0x8080FF, D};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(destination[i], expected[i]) << "pixel " << i;

  CCaptchaDistortion broken;  // every period 0
  std::fill(std::begin(destination), std::end(destination), D);
  WarpCaptchaPixels(broken, source, destination, 4, 2, R);
  for (const uint32_t pixel : destination) EXPECT_EQ(pixel, W);
}

// Block 16100 round trips byte for byte; versions outside 16100..16199 and a cut block
// are refused, the control unchanged; a newer block with longer arrays loads.
TEST_F(CaptchaControlTest, TheBlockRoundTripsAndRefusesWhatItCannotRead) {
  CaptchaPtr captcha = Captcha();
  captcha->SetClassEnabled(kCaptchaUpperCase, true);
  captcha->SetDistortionMode(0);
  captcha->SetModeAllowed(3, false);
  SetValue(*captcha, kPropSize, Int(6));
  const std::vector<uint8_t> saved = Saved(*captcha);
  CaptchaPtr loaded = Captcha();
  ASSERT_EQ(Load(*loaded, saved), 0);
  EXPECT_EQ(Saved(*loaded), saved);
  EXPECT_EQ(loaded->GetLength(), 6);
  EXPECT_EQ(loaded->GetClasses(), -1);
  EXPECT_EQ(loaded->GetDistortionMode(), 0);
  EXPECT_FALSE(loaded->IsModeAllowed(3));
  EXPECT_EQ(loaded->GetImageKind(), kImageKindAuto);

  // The block: version, length, the length, the classes (count 1, word), the mode,
  // the modes (count 1, word): 32 bytes at the end.
  const size_t at = saved.size() - 32;
  int32_t version = 0;
  std::memcpy(&version, saved.data() + at, 4);
  ASSERT_EQ(version, kCaptchaVersion);
  struct Refusal {
    int32_t version;
    size_t cut;
    int32_t error;
  };
  for (const Refusal& r : {Refusal{16099, 0, 310014}, Refusal{16200, 0, 310084}, Refusal{16100, 6, 310011}}) {
    std::vector<uint8_t> bytes = saved;
    std::memcpy(bytes.data() + at, &r.version, 4);
    bytes.resize(bytes.size() - r.cut);
    CaptchaPtr refused = Captcha();
    EXPECT_EQ(Load(*refused, bytes), r.error) << r.version;
    EXPECT_EQ(refused->GetLength(), kCaptchaDefaultLength);
  }
}

// The handler keeps the challenge number, the 104-byte block and the text; bytes whose
// lengths do not read change nothing; a short block replaces its first bytes only.
TEST_F(CaptchaControlTest, TheHandlerKeepsTheChallengeAndRefusesBytesThatDoNotRead) {
  CaptchaPtr shown = Captcha();
  shown->SetChallenge(u"k3p9");
  const std::vector<uint8_t> saved = HandlerSaved(*shown);
  ASSERT_EQ(saved.size(), 4 + 4 + 104 + 4 + 8u);
  int32_t word = 0;
  std::memcpy(&word, saved.data() + 4, 4);
  EXPECT_EQ(word, 104);
  std::memcpy(&word, saved.data() + 112, 4);
  EXPECT_EQ(word, 8);

  CaptchaPtr restored = Captcha();
  ASSERT_EQ(HandlerLoad(*restored, saved), 1);
  EXPECT_EQ(restored->GetChallenge(), u"k3p9");
  EXPECT_EQ(std::memcmp(&restored->GetDistortion(), &shown->GetDistortion(), kCaptchaBlockSize), 0);
  EXPECT_TRUE(restored->CheckAnswer(u"k3p9"));

  auto withWord = [&](size_t at, int32_t value, size_t size) {
    std::vector<uint8_t> bytes = saved;
    std::memcpy(bytes.data() + at, &value, 4);
    bytes.resize(size);
    return bytes;
  };
  const std::vector<std::vector<uint8_t>> refused = {
      withWord(112, 7, saved.size()),            // odd text length
      withWord(112, 10, saved.size()),           // past the end
      withWord(112, -2, saved.size()),           // negative
      withWord(4, 200, saved.size()),            // the block past the end
      withWord(4, -1, saved.size()),             // a negative block
      std::vector<uint8_t>(saved.begin(), saved.begin() + 3),
  };
  for (const std::vector<uint8_t>& bytes : refused) {
    CaptchaPtr kept = Captcha();
    kept->SetChallenge(u"same");
    const CCaptchaDistortion before = kept->GetDistortion();
    EXPECT_EQ(HandlerLoad(*kept, bytes), 0);
    EXPECT_EQ(kept->GetChallenge(), u"same");
    EXPECT_EQ(std::memcmp(&kept->GetDistortion(), &before, kCaptchaBlockSize), 0);
  }

  // A block of 8 bytes: a0 only.
  std::vector<uint8_t> shortBlock = {0, 0, 0, 0, 8, 0, 0, 0};
  const double a0 = 42.5;
  shortBlock.insert(shortBlock.end(), reinterpret_cast<const uint8_t*>(&a0), reinterpret_cast<const uint8_t*>(&a0) + 8);
  shortBlock.insert(shortBlock.end(), {2, 0, 0, 0, 'x', 0});
  CaptchaPtr partly = Captcha();
  ASSERT_EQ(HandlerLoad(*partly, shortBlock), 1);
  EXPECT_EQ(partly->GetChallenge(), u"x");
  EXPECT_EQ(partly->GetDistortion().a0, 42.5);
}

// Whatever the browser posts for the captcha is consumed: nothing for the host to set.
TEST_F(CaptchaControlTest, APostedFieldNeverSetsTheChallenge) {
  CaptchaPtr captcha = Captcha();
  captcha->NewChallenge();
  const std::u16string shown = captcha->GetChallenge();
  CCaptchaEventHelper helper(*captcha, false);
  CXError error;
  EXPECT_EQ(helper.ParsePostedValue("attacker", &error), nullptr);
  EXPECT_EQ(captcha->GetChallenge(), shown);
}

}  // namespace captcha_control
}  // namespace qz::test
