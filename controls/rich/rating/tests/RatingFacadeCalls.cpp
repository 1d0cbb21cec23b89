// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/rich/rating/RatingFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, RatingFacadeCalls, kTypeRating,
    QZ_CALL(CRatingFacade, SetGranularity, c.SetGranularity(2)),
    QZ_CALL(CRatingFacade, SetImagePerValue, c.SetImagePerValue(1)),
    QZ_CALL(CRatingFacade, SetDrawPreviousWithZero, c.SetDrawPreviousWithZero(1)),
    QZ_CALL(CRatingFacade, SetText2, c.SetText2(u"text")))
// clang-format on

}  // namespace qz::test
