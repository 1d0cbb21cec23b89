/*
 * Carries a captcha's challenge from one request to the next as a flat run of bytes. Save writes
 * the fields in the same order in which Load reads them back, so the two must change together.
 * Load goes through a bounded reader that hands out pointers into the caller's buffer, and touches
 * the control only once every field has been read.
 */
#include "controls/rich/captcha/CaptchaEventHelper.h"

#include <cstring>
#include <string>

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

namespace {

// Reads the bytes front to back; every length is checked against what remains.
class CHandlerBytes {
 public:
  CHandlerBytes(const uint8_t* data, int32_t size) : m_data(data), m_left(size > 0 ? uint32_t(size) : 0) {}
  bool Word(int32_t& out) {
    if (m_left < 4) return false;
    std::memcpy(&out, m_data, 4);
    Skip(4);
    return true;
  }
  // A length word and that many bytes.
  bool Span(const uint8_t*& at, int32_t& length) {
    // The sign is tested before the cast, since -1 as unsigned would be 4294967295. A length of 10
    // with 8 bytes left fails here, before any pointer is handed out.
    if (!Word(length) || length < 0 || uint32_t(length) > m_left) return false;
    at = m_data;
    Skip(uint32_t(length));
    return true;
  }

 private:
  void Skip(uint32_t n) {
    m_data += n;
    m_left -= n;
  }
  const uint8_t* m_data;
  uint32_t m_left;
};

}  // namespace

CCaptchaEventHelper::CCaptchaEventHelper(CCaptchaControl& captcha, bool ownedByHandler)
    : CControlEventHelper(&captcha, ownedByHandler), m_captcha(captcha) {}

void CCaptchaEventHelper::OnPrepareOutput() {
  if (HasHostFlag4() || m_bPrepared || !m_bAjax) return;
  CXError error;
  if (!m_captcha.RegisterWithRequest(&error)) throw _CXErrorModule31(error);
  // Set only after the registration succeeds, so a refusal that throws leaves the next call free
  // to try again.
  m_bPrepared = 1;
}

int32_t CCaptchaEventHelper::Save(CByteBuffer& buffer) {
  const std::u16string& text = m_captcha.GetChallenge();
  CSerialStream stream;
  stream.WriteDword(m_captcha.GetChallengeNumber());
  stream.WriteDword(kCaptchaBlockSize);
  stream.Write(&m_captcha.GetDistortion(), kCaptchaBlockSize);
  stream.WriteDword(static_cast<int32_t>(text.size() * sizeof(char16_t)));
  stream.Write(text.data(), static_cast<uint32_t>(text.size() * sizeof(char16_t)));
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  return 1;
}

int32_t CCaptchaEventHelper::Load(const CByteBuffer& bytes) {
  CHandlerBytes reader(bytes.GetData(), bytes.GetSize());
  int32_t number = 0;
  const uint8_t* block = nullptr;
  int32_t blockLength = 0;
  const uint8_t* text = nullptr;
  int32_t textLength = 0;
  if (!reader.Word(number) || !reader.Span(block, blockLength) || !reader.Span(text, textLength) ||
      textLength % 2 != 0) {
    return 0;
  }
  // The text is copied rather than read in place, because its bytes may start at an address not
  // aligned for char16_t. Eight bytes give four characters.
  std::u16string challenge(size_t(textLength) / 2, u'\0');
  if (textLength > 0) std::memcpy(challenge.data(), text, size_t(textLength));
  // The text goes first: setting a value draws a distortion for it, and the saved number and block
  // must then replace that one, or the picture would change between requests.
  m_captcha.SetChallenge(challenge);
  m_captcha.SetChallengeNumber(number);
  m_captcha.SetChallengeBlock(block, blockLength);
  return 1;
}

const char* CCaptchaEventHelper::ParsePostedValue(const char* /*text*/, CXError* /*error*/) { return nullptr; }

}  // namespace qz
