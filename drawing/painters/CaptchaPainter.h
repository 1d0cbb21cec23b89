#pragma once
// The captcha's painter: it has the control draw its current challenge picture. Only
// at design time (host flag 4, where no visitor answers) does it show the preview text
// first; on a served page the painting never changes the challenge.
#include "drawing/painters/Painter.h"

namespace qz {

class ICaptchaControl;

class CCaptchaPainter final : public CPainter {
 public:
  explicit CCaptchaPainter(ICaptchaControl* control);
  void Paint(CDrawContext& target) override;

 private:
  ICaptchaControl* m_pCaptcha;
};

}  // namespace qz
