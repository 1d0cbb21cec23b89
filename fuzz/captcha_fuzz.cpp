// The captcha's readers of outside bytes and texts. The first byte picks one (its
// value modulo 3), the rest is the input:
//   0  the captcha's own saved block, after the blocks of the levels below it as a new
//      control saves them: a control that loads saves bytes that load into another and
//      save the same;
//   1  the bytes the host hands back to the posted-value handler's Load: refused bytes
//      change nothing; taken ones save (Save) bytes that load into another captcha and
//      give the same challenge and block, and their distortion warps a small picture;
//   2  a text the browser posts for the control and a visitor's answer: the posted
//      text never changes the challenge, the check answers and renews it, and an answer
//      matches only a challenge that is not empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "controls/rich/captcha/CaptchaEventHelper.h"
#include "controls/rich/captcha/CaptchaWarp.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/TextCodec.h"

namespace captcha_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

void Check(bool ok) {
  if (!ok) std::abort();
}

CCaptchaControl* MakeCaptcha(fuzz::CKindFuzzOwner& owner) {
  auto* captcha = dynamic_cast<CCaptchaControl*>(fuzz::MakeOwnedControl(kTypeCaptcha, owner));
  Check(captcha != nullptr);
  return captcha;
}

void Block(fuzz::CKindFuzzOwner& owner, const uint8_t* data, size_t size) {
  const CByteBuffer input = fuzz::WithLastBlock(*MakeCaptcha(owner), data, size);
  CCaptchaControl* loaded = MakeCaptcha(owner);
  if (!Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) return;
  CByteBuffer first;
  loaded->SaveToBuffer(first);
  CCaptchaControl* again = MakeCaptcha(owner);
  Check(Loads([&] { again->LoadFromBuffer(first, nullptr); }));
  CByteBuffer second;
  again->SaveToBuffer(second);
  Check(SameBytes(first, second));
}

void HandlerBytes(fuzz::CKindFuzzOwner& owner, const uint8_t* data, size_t size) {
  CCaptchaControl* captcha = MakeCaptcha(owner);
  captcha->SetChallenge(u"before");
  const CCaptchaDistortion before = captcha->GetDistortion();
  CCaptchaEventHelper helper(*captcha, false);
  CByteBuffer bytes;
  bytes.Assign(data, int32_t(size));
  if (helper.GuardedLoad(bytes) == 0) {
    Check(captcha->GetChallenge() == u"before");
    Check(std::memcmp(&captcha->GetDistortion(), &before, kCaptchaBlockSize) == 0);
    return;
  }
  CByteBuffer saved;
  Check(helper.GuardedSave(saved) == 1);
  CCaptchaControl* other = MakeCaptcha(owner);
  CCaptchaEventHelper otherHelper(*other, false);
  Check(otherHelper.GuardedLoad(saved) == 1);
  Check(other->GetChallenge() == captcha->GetChallenge());
  Check(std::memcmp(&other->GetDistortion(), &captcha->GetDistortion(), kCaptchaBlockSize) == 0);
  // The parameters, whatever they hold, warp a small picture: every pixel the warp
  // writes is one of the picture's blends (no alpha), or left as it was.
  constexpr int32_t kWidth = 7, kHeight = 5;
  uint32_t source[kWidth * kHeight], warped[kWidth * kHeight];
  for (int32_t i = 0; i < kWidth * kHeight; ++i) source[i] = uint32_t(i) * 0x0B0705u;
  std::memset(warped, 0xAB, sizeof warped);
  WarpCaptchaPixels(captcha->GetDistortion(), source, warped, kWidth, kHeight, 0xFFFFFFu);
  for (const uint32_t pixel : warped) Check(pixel == 0xABABABABu || pixel <= 0xFFFFFFu);
  (void)captcha->CheckAnswer(u"x");  // the picture's parameters, whatever they hold, are drawn from
}

void PostedAnswer(fuzz::CKindFuzzOwner& owner, const uint8_t* data, size_t size) {
  CCaptchaControl* captcha = MakeCaptcha(owner);
  const std::string text(reinterpret_cast<const char*>(data), size);
  captcha->SetPropertyByNumber(kPropSize, [&] {
    CValue length;
    (void)length.SetInt(size > 0 ? int32_t(data[0] % 12) - 2 : 8);
    return length;
  }(), 0);
  const std::u16string shown = captcha->GetChallenge();
  CCaptchaEventHelper helper(*captcha, false);
  CXError error;
  Check(helper.GuardedParsePostedValue(text.c_str(), &error) == nullptr);
  Check(captcha->GetChallenge() == shown);
  const std::u16string answer = platform::Utf8ToUtf16(text);
  const bool right = captcha->CheckAnswer(answer);
  Check(!right || !shown.empty());
  Check(!right || captcha->Normalise(answer) == captcha->Normalise(shown));
  // Renewed: the same answer does not pass again unless the new challenge reads the same.
  if (right && captcha->Normalise(captcha->GetChallenge()) != captcha->Normalise(shown)) {
    Check(!captcha->CheckAnswer(answer));
  }
}

}  // namespace captcha_fuzz

extern "C" int QzFuzz_captcha(const uint8_t* data, size_t size) {
  using namespace captcha_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  auto* owner = new fuzz::CKindFuzzOwner();
  switch (data[0] % 3) {
    case 0: Block(*owner, data + 1, size - 1); break;
    case 1: HandlerBytes(*owner, data + 1, size - 1); break;
    default: PostedAnswer(*owner, data + 1, size - 1); break;
  }
  owner->Release();
  return 0;
}
