// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/captcha/CaptchaFacade.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, CaptchaFacadeCalls, kTypeCaptcha,
    QZ_CALL(CCaptchaFacade, SetClassEnabled,
            c.SetClassEnabled(0, 0); c.SetClassEnabled(-1, 1); c.SetClassEnabled(INT32_MAX, 1)),
    QZ_CALL(CCaptchaFacade, SetDistortionMode, c.SetDistortionMode(-1); c.SetDistortionMode(INT32_MAX)),
    QZ_CALL(CCaptchaFacade, SetModeAllowed,
            c.SetModeAllowed(0, 0); c.SetModeAllowed(-1, 1); c.SetModeAllowed(INT32_MAX, 1)))
// clang-format on

}  // namespace qz::test
