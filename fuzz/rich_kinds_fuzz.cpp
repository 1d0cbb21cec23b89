// The saved blocks of the rich value kinds (slider, range slider, progress bar,
// rating, collapsible pane, peel, bar code, calendar, pager, organizer, the pane lists,
// the scheduler and the menu with its tree of options) read from arbitrary
// bytes. The first byte picks the kind (its value modulo the number of kinds); the rest
// stands in for the kind's own block after the blocks of the levels below it, as a new
// control of the kind saves them. A control that loads is saved again; those bytes must
// load into a new control and save the same. The pager also takes the bytes as the row
// a browser posts to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/barcode/BarCodeControl.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "controls/rich/menu/MenuControl.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "controls/rich/pager/PagerControl.h"
#include "controls/rich/pane/HsControl.h"
#include "controls/rich/panes/NavDispControls.h"
#include "controls/rich/panes/PaneListControl.h"
#include "controls/rich/peel/PeelControl.h"
#include "controls/rich/progress/ProgressBarControl.h"
#include "controls/rich/rating/RatingControl.h"
#include "controls/rich/scheduler/SchedulerControl.h"
#include "controls/rich/slider/SliderControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace rich_kinds_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

struct CKindCase {
  int32_t nType;
  int32_t nVersion;  // the version of the kind's own block, last in its bytes
};
constexpr CKindCase kKinds[] = {
    {kTypeSlider, kSliderVersion},
    {kTypeRangeSlider, kRangeSliderVersion},
    {kTypeProgressBar, kProgressBarVersion},
    {kTypeRating, kRatingVersion},
    {kTypeHs, kHsVersion},
    {kTypePeel, kPeelVersion},
    {kTypeBarCode, kBarCodeVersion},
    {kTypeCalendar, kCalendarVersion},
    {kTypePager, kPagerVersion},
    {kTypeOrganizer, kOrganizerVersion},
    {kTypeTabControl, kTabVersion},
    {kTypeBanner, kBannerVersion},
    {kTypeNav, kNavVersion},
    {kTypeDisp, kDispVersion},
    {kTypeScheduler, kSchedulerVersion},
    {kTypeMenu, kMenuVersion},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace rich_kinds_fuzz

extern "C" int QzFuzz_rich_kinds(const uint8_t* data, size_t size) {
  using namespace rich_kinds_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  const CKindCase& kind = kKinds[data[0] % kKindCount];
  auto* owner = new fuzz::CKindFuzzOwner();
  CControl* control = fuzz::MakeOwnedControl(kind.nType, *owner);
  const CByteBuffer input = fuzz::WithOwnBlock(*control, kind.nVersion, data + 1, size - 1);
  if (auto* pager = dynamic_cast<CPagerControl*>(control)) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CValue posted;
    if (posted.SetBufferFromText(text.c_str()) < 100) pager->GoToPostedRow(&posted);
  }
  CControl* loaded = fuzz::MakeOwnedControl(kind.nType, *owner);
  if (Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
    CByteBuffer first;
    loaded->SaveToBuffer(first);
    CControl* again = fuzz::MakeOwnedControl(kind.nType, *owner);
    if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    if (!SameBytes(first, second)) std::abort();
  }
  owner->Release();
  return 0;
}
