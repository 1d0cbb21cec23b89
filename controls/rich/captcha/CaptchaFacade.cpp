/*
 * Passes the captcha's settings through to the control, each call wrapped in GuardedEntry. The
 * methods are noexcept, so an exception that got past the guard would terminate the process.
 */
#include "controls/rich/captcha/CaptchaFacade.h"

#include "controls/rich/captcha/CaptchaControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CCaptchaFacade::CCaptchaFacade(CCaptchaControl& captcha) : CImageFacade(captcha), m_captcha(captcha) {}

void CCaptchaFacade::SetClassEnabled(int32_t n, int32_t on) noexcept {
  // Any nonzero value switches the class on, so 2 acts like 1.
  GuardedEntry([&] { m_captcha.SetClassEnabled(n, on != 0); });
}

int32_t CCaptchaFacade::IsClassEnabled(int32_t n) noexcept {
  return GuardedEntry([&] { return m_captcha.IsClassEnabled(n) ? 1 : 0; });
}

void CCaptchaFacade::SetDistortionMode(int32_t mode) noexcept {
  // The mode is stored as given, with no range check on the way; -1 leaves the choice to the
  // control.
  GuardedEntry([&] { m_captcha.SetDistortionMode(mode); });
}

int32_t CCaptchaFacade::GetDistortionMode() noexcept {
  return GuardedEntry([&] { return m_captcha.GetDistortionMode(); });
}

void CCaptchaFacade::SetModeAllowed(int32_t n, int32_t on) noexcept {
  GuardedEntry([&] { m_captcha.SetModeAllowed(n, on != 0); });
}

int32_t CCaptchaFacade::IsModeAllowed(int32_t n) noexcept {
  return GuardedEntry([&] { return m_captcha.IsModeAllowed(n) ? 1 : 0; });
}

}  // namespace qz
