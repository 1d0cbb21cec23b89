// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/slider/SliderFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, SliderFacadeCalls, kTypeSlider,
    QZ_CALL(CSliderFacade, SetOption2, c.SetOption2(1)),
    QZ_CALL(CSliderFacade, SetOption3, c.SetOption3(1)),
    QZ_CALL(CSliderFacade, SetOption4, c.SetOption4(1)),
    QZ_CALL(CSliderFacade, SetSelectionMode, c.SetSelectionMode(1)),
    QZ_CALL(CSliderFacade, SetBackgroundExtension, c.SetBackgroundExtension(1)))

QZ_KIND_ROWS(CFacadeCall, RangeSliderFacadeCalls, kTypeRangeSlider,
    QZ_CALL(CRangeSliderFacade, SetUpperBinding, c.SetUpperBinding(u"FILE.UPPER")))
// clang-format on

}  // namespace qz::test
