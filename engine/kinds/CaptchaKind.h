#pragma once
// The captcha as the engine meets it: the image family's answers to change tracking
// and to the AJAX answer writer (a new challenge reloads the picture's address; the
// challenge itself is never written), the image family's client state, and the
// current request told about the control and keeping it between requests. Elements
// of the registry's row 82 are of this class (CreateCaptcha).
#include <cstdint>

#include "controls/rich/captcha/CaptchaControl.h"
#include "engine/kinds/ImageFamilyKinds.h"

namespace qz {

class CCaptchaKind final : public CImageFamilyKind<CCaptchaControl> {
 public:
  explicit CCaptchaKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  // The facade registered with the current request (kind 1).
  bool RegisterWithRequest(CXError* error) override;

 protected:
  // The current request's changed element becomes this control's facade.
  void NoteImageToRequest() override;
};

}  // namespace qz
