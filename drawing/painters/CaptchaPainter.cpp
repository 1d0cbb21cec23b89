/*
 * Paints by delegating to the captcha control; with a null control, nothing is drawn.
 */
#include "drawing/painters/CaptchaPainter.h"

#include "drawing/painters/PaintedControls.h"

namespace qz {

CCaptchaPainter::CCaptchaPainter(ICaptchaControl* control) : CPainter(control), m_pCaptcha(control) {}

void CCaptchaPainter::Paint(CDrawContext& target) {
  if (!m_pCaptcha) return;
  // Precedes DrawChallenge so that the picture drawn is the preview.
  if (m_pCaptcha->IsDesignTime()) m_pCaptcha->ShowPreview();
  m_pCaptcha->DrawChallenge(target);
}

}  // namespace qz
