#pragma once
// CCaptchaFacade: the image facade of a captcha with its settings after it, in the
// host's order. Classes and modes are bits 0 to 31 of one word each.
#include <cstdint>

#include "controls/basic/image/ImageFacade.h"

namespace qz {

class CCaptchaControl;

class CCaptchaFacade : public CImageFacade {
 public:
  explicit CCaptchaFacade(CCaptchaControl& captcha);

  virtual void SetClassEnabled(int32_t n, int32_t on) noexcept;
  virtual int32_t IsClassEnabled(int32_t n) noexcept;
  virtual void SetDistortionMode(int32_t mode) noexcept;
  virtual int32_t GetDistortionMode() noexcept;
  virtual void SetModeAllowed(int32_t n, int32_t on) noexcept;
  virtual int32_t IsModeAllowed(int32_t n) noexcept;
  ~CCaptchaFacade() override = default;

 private:
  CCaptchaControl& m_captcha;
};

}  // namespace qz
