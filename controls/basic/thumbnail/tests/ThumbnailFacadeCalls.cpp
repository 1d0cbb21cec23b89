// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/thumbnail/ThumbnailFacade.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, ThumbnailFacadeCalls, kTypeThumbnail,
    // A descriptor naming a file outside the site, one naming nothing, and none.
    QZ_CALL(CThumbnailFacade, FillDescriptorContent,
            CImageDescriptor* outside;
            CImageDescriptor* empty;
            {
              const AllocationSweep::Spare spare;
              outside = new CImageDescriptor();
              outside->SetPath(u"../../../../etc/passwd");
              empty = new CImageDescriptor();
            }
            c.FillDescriptorContent(outside);
            c.FillDescriptorContent(empty);
            outside->Release();
            empty->Release();
            c.FillDescriptorContent(nullptr)),
    // Its own saved form as an image read back, then bytes cut short, then none.
    QZ_CALL(CThumbnailFacade, LoadAsImage,
            LoadOwnFormBack(c, &CThumbnailFacade::SaveAsImage, &CThumbnailFacade::LoadAsImage)))
// clang-format on

}  // namespace qz::test
