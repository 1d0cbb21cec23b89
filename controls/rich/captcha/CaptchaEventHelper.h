#pragma once
// The captcha's browser-event helper. During AJAX exchanges it registers the control
// with the current request once, so that the host keeps the challenge between requests
// through the handler's Save and Load:
//
//   challenge number   32 bits   the distortion mode of the picture shown
//   block length       32 bits   104 when written
//   challenge block    bytes     the distortion of the picture (13 doubles)
//   text length        32 bits   bytes of the text (twice its characters)
//   value text         bytes     the challenge as UTF-16, no terminator
//
// These bytes stay with the host; the browser never sees them. Whatever the browser
// posts for the control is consumed here and never becomes its value: the challenge
// is the server's alone.
#include <cstdint>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

class CCaptchaControl;

class CCaptchaEventHelper final : public CControlEventHelper {
 public:
  CCaptchaEventHelper(CCaptchaControl& captcha, bool ownedByHandler);

  // Outside host flag 4, in an AJAX exchange, once: the control's facade registered
  // with the request (its refusal raised as a module error).
  void OnPrepareOutput() override;
  // The stream above; answers 1.
  int32_t Save(CByteBuffer& buffer) override;
  // Bytes whose lengths are negative, run past the end or give an odd text length
  // answer 0 and change nothing; otherwise the value, the number and the block are
  // taken (the block's first 104 bytes at most); answers 1.
  int32_t Load(const CByteBuffer& bytes) override;
  // The posted text is consumed: null, the control unchanged.
  const char* ParsePostedValue(const char* text, CXError* error) override;

 private:
  CCaptchaControl& m_captcha;
};

}  // namespace qz
