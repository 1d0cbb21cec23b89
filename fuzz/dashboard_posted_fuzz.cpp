// What a browser posts to a dashboard, read through the dashboard's handler with the
// host's JSON service (the stand-in host's): "widget,changed," then the arrangement
// document, followed by one of the events 17 to 21. The first byte chooses the event
// (its value modulo 5), whether the dashboard is in edit mode (bit 3) and the actions
// it allows (bits 4 to 7). An event the dashboard does not allow changes nothing; any
// arrangement the dashboard ends with holds numbers within the ranges and writes a
// text that reads back to itself; no parsed value of the host is left behind.
//
// The stand-in (libqzhostrt.so) is found in the build's library folder beside bin/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/kinds/DashboardKind.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/ValueHooks.h"
#include "fuzz/DashboardFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/Module.h"

namespace dashboard_posted_fuzz {

using namespace qz;

}  // namespace dashboard_posted_fuzz

extern "C" int QzFuzz_dashboard_posted(const uint8_t* data, size_t size) {
  using namespace dashboard_posted_fuzz;
  const fuzz::CFuzzStandInHost& host = fuzz::CFuzzStandInHost::Attached();
  if (size == 0 || size > 0x10000) return 0;
  const int32_t live = host.LiveJsonObjects();
  const uint8_t mode = data[0];
  const int32_t event = kDashboardEventShow + mode % 5;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto* owner = new fuzz::CKindFuzzOwner();
  auto* board = dynamic_cast<CDashboardKind*>(fuzz::MakeOwnedControl(kTypeDashboard, *owner));
  if (!board) std::abort();
  board->SetSize(700, 500);
  for (const char16_t* name : {u"A", u"B", u"C"}) (void)board->AddWidget(name, name);
  board->PrepareWidgets(nullptr);
  if (mode & 8) board->SetEditMode(mode >> 4);
  const std::u16string before = board->Widgets().BuildArrangementText();

  CIfacePtr<CElementFacade> facade(board->GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  if (!handler) std::abort();
  CXError error;
  const char* left = handler->ParsePostedValue(text.c_str(), &error);
  if (text.c_str()[0] != '\0' && left != nullptr) std::abort();  // a value (up to its first NUL) is consumed
  const int32_t answer = error.IsCleared() ? handler->HandlePosted(event, nullptr, &error) : 1;
  handler->Release();
  facade.Reset();

  const std::u16string after = board->Widgets().BuildArrangementText();
  // Out of edit mode nothing the browser posts changes the widgets.
  if (!(mode & 8) && after != before) std::abort();
  if (answer != 0 && answer != 1) std::abort();
  if (!fuzz::WidgetsInRanges(board->Widgets())) std::abort();
  CDashboardWidgetArray again;
  if (!again.ParseArrangementText(after, nullptr) || again.BuildArrangementText() != after) std::abort();
  owner->Release();
  if (host.LiveJsonObjects() != live) std::abort();
  return 0;
}
