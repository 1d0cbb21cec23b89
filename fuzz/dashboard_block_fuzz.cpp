// The dashboard's saved block read from arbitrary bytes: the input takes the place of
// the block a new dashboard saves (from its version word on, so that the older forms
// 190 to 199 are read too). A dashboard that loads is saved again; those bytes must
// load into a new dashboard and save the same, and its grid must answer a free place
// and pack its widgets whatever the placements it took.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/core/ByteBuffer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace dashboard_block_fuzz {

using namespace qz;

CDashboardControl* MakeDashboard(fuzz::CKindFuzzOwner& owner) {
  auto* board = dynamic_cast<CDashboardControl*>(fuzz::MakeOwnedControl(kTypeDashboard, owner));
  if (!board) std::abort();
  board->SetSize(700, 500);
  return board;
}

}  // namespace dashboard_block_fuzz

extern "C" int QzFuzz_dashboard_block(const uint8_t* data, size_t size) {
  using namespace dashboard_block_fuzz;
  if (size > 0x10000) return 0;
  auto* owner = new fuzz::CKindFuzzOwner();
  CDashboardControl* board = MakeDashboard(*owner);
  const CByteBuffer input = fuzz::WithLastBlock(*board, data, size);
  CDashboardControl* loaded = MakeDashboard(*owner);
  if (fuzz::Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
    CByteBuffer first;
    loaded->SaveToBuffer(first);
    CDashboardControl* again = MakeDashboard(*owner);
    if (!fuzz::Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    if (!fuzz::SameBytes(first, second)) std::abort();
    // Every loaded placement is within the ranges: the grid's questions end, and a free
    // place (none when every row a widget can name is taken) lies within them too.
    int32_t w = 0, h = 0;
    loaded->GetCellSize(w, h);
    const CDashboardPlacement place = loaded->FindFreePlace(int64_t(w) * 2, h);
    if (place.nRow > kWidgetMaxCell) std::abort();
    (void)loaded->Compact();
  }
  owner->Release();
  return 0;
}
