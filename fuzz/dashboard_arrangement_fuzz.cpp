// The dashboard's arrangement text (the setting store's and the language's form) read
// from arbitrary bytes, one character per byte. A text that reads holds only numbers
// within the ranges, and the text written from it reads back to itself; applied to a
// dashboard of three widgets (checked against their pages' names, reconciled or
// refused), it leaves widgets within the same ranges (a widget the reconciliation
// cannot place at a row a widget can name is kept hidden) and a grid whose free place
// and packing end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/errors/XError.h"
#include "fuzz/DashboardFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace dashboard_arrangement_fuzz {

using namespace qz;

}  // namespace dashboard_arrangement_fuzz

extern "C" int QzFuzz_dashboard_arrangement(const uint8_t* data, size_t size) {
  using namespace dashboard_arrangement_fuzz;
  if (size > 0x4000) return 0;
  const std::u16string text(data, data + size);
  CDashboardWidgetArray list;
  CXError error;
  bool read = false;
  if (!fuzz::Loads([&] { read = list.ParseArrangementText(text, &error); })) return 0;
  if (!fuzz::WidgetsInRanges(list)) std::abort();  // a refused piece leaves only the records before it
  if (read) {
    const std::u16string first = list.BuildArrangementText();
    CDashboardWidgetArray again;
    if (!again.ParseArrangementText(first, nullptr) || again.BuildArrangementText() != first) std::abort();
  }
  auto* owner = new fuzz::CKindFuzzOwner();
  auto* board = dynamic_cast<CDashboardControl*>(fuzz::MakeOwnedControl(kTypeDashboard, *owner));
  if (!board) std::abort();
  board->SetSize(700, 500);
  for (const char16_t* name : {u"A", u"B", u"C"}) (void)board->AddWidget(name, name);
  CXError applied;
  if (fuzz::Loads([&] { (void)board->SetArrangementText(text, &applied); })) {
    if (!fuzz::WidgetsInRanges(board->Widgets())) std::abort();
    int32_t w = 0, h = 0;
    board->GetCellSize(w, h);
    const CDashboardPlacement place = board->FindFreePlace(w, int64_t(h) * 3);
    if (place.HasCell() && place.nRow > kWidgetMaxCell) std::abort();
    (void)board->Compact();
    if (!fuzz::WidgetsInRanges(board->Widgets())) std::abort();
  }
  owner->Release();
  return 0;
}
