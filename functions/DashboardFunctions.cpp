/*
 * Carries out the built-in functions that a program calls on dashboards. Each work function reads
 * its arguments through an array of pointers, obtains the dashboard from its first argument or
 * from the page whose code runs, and passes the request on to the control. Widget numbers count
 * from 1 for the caller and from 0 inside the control, so the shift by one happens here. Results
 * and errors travel through the call object, while the work functions themselves return 0. The
 * placements of function 298 have to come before the dashboard creates its pages; sizes and
 * positions set by 304 and 305 take a separate path through the control.
 */
#include "functions/DashboardFunctions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "controls/rich/dashboard/DashboardWidgetPage.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/FunctionTable.h"
#include "functions/ListCallSupport.h"

namespace qz {

namespace {

constexpr uint32_t kDashResultText = 0x7E;
// Function 300's questions.
constexpr int32_t kDashCountAll = 1;
constexpr int32_t kDashCountVisible = 3;
constexpr int32_t kDashCountVisibleToo = 4;
// Function 299: the allowed actions it sets alone.
constexpr int32_t kDashEditModeAlone = 2;
constexpr uint32_t kDashEditModeBits = 7;
// The row of function 305 (it shares 304's stubs).
constexpr uint32_t kDashPositionRow = 305 - 1;
// The walk up from the running element ends after this many owners.
constexpr int32_t kDashOwnerWalkLimit = 4096;

// Each entry of the array points at the argument's storage and is not the argument itself, hence
// the dereference. T must be exactly the type stored there, since the cast checks nothing: a
// control is read as CElement*, a number as int32_t. The caller must also keep i within the
// arguments its stub really has.
template <typename T>
T DashArg(void* const* arguments, int32_t i) {
  return *static_cast<const T*>(arguments[i]);
}

std::u16string DashText(void* const* arguments, int32_t i) { return list_args::Text(arguments, i); }

// The text is first copied into a local CRefString, which lives until the function ends, so the
// pointer stays valid for the whole HandBack call. An empty text is handed over as a null pointer,
// not as a pointer to a lone terminator.
void DashHandBackText(const CLanguageCall& call, const std::u16string& text) {
  CRefString held;
  held.AssignText(text.c_str());
  const char16_t* data = held.IsEmpty() ? nullptr : held.GetText();
  // The result is itself a pointer, so its address is passed, as with the structure in
  // DashHandBackPlacement.
  call.HandBack(&data, kDashResultText);
}

// 298: a widget's cell and spans, before the pages exist. Column and row from 1 (below
// 1: placed automatically); a span of 0 keeps the current one.
void DashPlaceWidget(const CLanguageCall& call, CDashboardControl& dashboard, int32_t number, const int32_t* values,
                     int32_t count) {
  // With the pages in place the call fails before anything is touched, so the widget keeps both
  // its cell and its visibility.
  if (dashboard.ArePagesCreated()) {
    call.SetError(errors::kErrWidgetsAlreadyPlaced);
    return;
  }
  CDashboardWidget* widget = dashboard.Widgets().At(number - 1);
  if (!widget) {
    call.SetError(errors::kErrIndexOutOfRange, number, dashboard.GetName(), dashboard.Widgets().GetCount());
    return;
  }
  // Integers the caller left out read as 0, which means automatic for column and row and unchanged
  // for the spans. With count 1 and values {3}, the column is 3, the row is automatic and both
  // spans stay as they were.
  const auto value = [&](int32_t i) { return i < count ? values[i] : 0; };
  // The grid's ranges hold on this road too.
  const auto cell = [](int32_t v) { return v < 1 ? -1 : std::min(v - 1, kWidgetMaxCell); };
  // Turns a cell number from 1 into an index from 0: 1 gives 0, 5 gives 4, and 0 or below gives -1
  // for automatic. The test for v < 1 comes first, so the subtraction cannot overflow, and large
  // numbers stop at kWidgetMaxCell.
  CDashboardPlacement& p = widget->m_oPlacement;
  // Placing a widget also shows it, even when its column and row are left automatic.
  widget->m_bVisible = 1;
  p.nColumn = cell(value(0));
  p.nRow = cell(value(1));
  // Only 0 means unchanged. A negative span is not ignored but raised to 1, and one above
  // kWidgetMaxSpan is lowered to it.
  if (value(2) != 0) p.nColumnSpan = std::clamp(value(2), 1, kWidgetMaxSpan);
  if (value(3) != 0) p.nRowSpan = std::clamp(value(3), 1, kWidgetMaxSpan);
  // Must follow the assignments above, because the rectangles are derived from the cell and the
  // spans just stored.
  if (p.HasCell()) dashboard.ComputeRects(p);
}

// 304 (size) or 305 (position) of widget `index` (from 0).
void DashSizeOrPosition(const CLanguageCall& call, CDashboardControl& dashboard, int32_t index, int32_t a, int32_t b,
                        int32_t mode) {
  // The position in the context counts functions from 0, so function 305 appears as 304. A call
  // without a context is treated as a size request.
  const bool position = call.Context() && call.Context()->nFunctionPosition == kDashPositionRow;
  // Mode is a pair of bits: bit 0 chooses pixels over grid units, bit 1 asks for a reflow. Mode 3
  // is pixels with reflow, 2 is grid units with reflow, and 0 is grid units without it.
  const int32_t reflow = (mode >> 1) & 1;
  const bool pixels = (mode & 1) != 0;
  if (position) {
    if (pixels) {
      dashboard.SetWidgetPositionPixels(index, a, b, reflow, call.Error());
    } else {
      // Only cells are shifted by one, since they are numbered from 1 for the caller. Spans are
      // counts and pixels are distances, so the other three calls pass a and b unchanged.
      dashboard.SetWidgetCell(index, a - 1, b - 1, reflow, call.Error());
    }
  } else if (pixels) {
    dashboard.SetWidgetSizePixels(index, a, b, reflow, call.Error());
  } else {
    dashboard.SetWidgetSpan(index, a, b, reflow, call.Error());
  }
}

// 335: (left, top) of the widget's outer rectangle with flags bit 0, else its column and
// row from 1; (-1, -1) without the widget.
void DashHandBackPlacement(const CLanguageCall& call, CDashboardControl* dashboard, int32_t index, int32_t flags) {
  int64_t first = -1, second = -1;
  // A null dashboard and an index that finds no widget both skip the block, so the caller still
  // receives a pair, (-1, -1).
  if (const CDashboardWidget* widget = dashboard ? dashboard->Widgets().At(index) : nullptr) {
    const CDashboardPlacement& p = widget->m_oPlacement;
    if (flags & 1) {
      first = p.outer.left;
      second = p.outer.top;
    } else {
      // Widened to 64 bits before adding, so the sum cannot overflow. An automatic cell, stored as
      // -1, comes out as 0 and differs from the -1 of a missing widget.
      first = int64_t(p.nColumn) + 1;
      second = int64_t(p.nRow) + 1;
    }
  }
  IVMCallHost* host = call.Host();
  IHostStructure* structure = host && call.Context() ? host->CreateStructure(call.Context()->pCallHandle, 2) : nullptr;
  if (structure) {
    (void)structure->SetMemberInteger(0, first);
    (void)structure->SetMemberInteger(1, second);
  } else {
    call.SetError(errors::kErrOutOfMemory, 2);
  }
  // The host takes its own reference of what it is handed.
  call.HandBack(&structure, kResultStructure);
  // Gives up the reference that came with CreateStructure. It has to come after HandBack, because
  // until then this may be the reference that keeps the structure alive.
  if (structure) structure->Release();
}

}  // namespace

// The type code is tested first and the cast then confirms the C++ class, so callers get a usable
// pointer or null. A null element takes the same error path as one of another kind. Callers need
// only stop on null, as the error is already raised.
CDashboardControl* CheckDashboardControl(const CLanguageCall& call, CElement* element) {
  if (element && element->GetTypeCode() == kTypeDashboard) {
    if (auto* dashboard = dynamic_cast<CDashboardControl*>(element)) return dashboard;
  }
  call.RaiseElementError(element, kMsgDashboard);
  return nullptr;
}

// Starts at the element that owns the running code and climbs from owner to owner until it meets a
// widget page that knows its dashboard. The output index is set to -1 at once, so it is defined on
// every way out. Reaching an ordinary page, running out of owners or hitting the step limit ends
// in the error below the loop.
CDashboardControl* FindEnclosingDashboard(const CLanguageCall& call, int32_t& widget) {
  widget = -1;
  IVMCallHost* host = call.Host();
  CElementFacade* facade = host && call.Context() ? host->GetCodeOwner(call.Context()->pCallHandle) : nullptr;
  CElement* start = facade ? &facade->GetElement() : nullptr;
  CElement* element = start;
  for (int32_t step = 0; element && element->GetTypeCode() != kTypePage && step < kDashOwnerWalkLimit; ++step) {
    CElement* owner = element->GetOwner();
    // Coming back to the starting element means the owners form a ring. A ring that does not
    // include the start is not noticed here and is ended by the step limit.
    if (!owner || owner == start) break;
    // An internal page that a dashboard owns is one of its widget pages.
    const auto* widgetPage = dynamic_cast<const CDashboardWidgetPage*>(element);
    if (CDashboardControl* dashboard = widgetPage ? widgetPage->Dashboard() : nullptr) {
      // The dashboard is returned even if the lookup does not find the page, so the index can
      // still be negative for the caller.
      widget = dashboard->FindWidgetOfPage(element);
      return dashboard;
    }
    element = owner;
  }
  CRefString name;
  call.GetCurrentFunctionName(name);
  call.SetError(errors::kErrNoDashboard, name.GetText() ? name.GetText() : u"");
  return nullptr;
}

// 295 (dashboard): every widget; (dashboard, page name): the widgets showing it.
int32_t RefreshAllDashboardWidgetsWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    dashboard->MarkForRefreshByName(u"");
  }
  return 0;
}
int32_t RefreshDashboardWidgetsWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    dashboard->MarkForRefreshByName(DashText(arguments, 1));
  }
  return 0;
}
// 295 (dashboard, widget number).
int32_t RefreshDashboardWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    // The control works with indexes from 0 and receives the call's error object, so it can report
    // a bad number itself.
    dashboard->MarkForRefresh(DashArg<int32_t>(arguments, 1) - 1, call.Error());
  }
  return 0;
}

// 296 (dashboard, page name, caption, parameters...): the new widget's number, 0 when
// none was added.
int32_t AddDashboardWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t answer = 0;
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    std::vector<CValue> parameters;
    const uint32_t count = call.Context() ? call.Context()->nArgumentCount : 0;
    // Positions count from 1 here, while DashArg counts from 0: dashboard, page name and caption
    // are positions 1 to 3. A call with six arguments therefore yields the parameters at positions
    // 4, 5 and 6, provided kLastArgumentLine allows them.
    for (uint32_t position = 4; position <= count && position <= uint32_t(kLastArgumentLine); ++position) {
      CValue value;
      (void)call.GetArgument(static_cast<int32_t>(position), value);
      // Added whether or not GetArgument succeeded, so the later parameters keep their places.
      parameters.push_back(std::move(value));
    }
    // The control answers with an index from 0, or -1 when it added nothing. Adding 1 turns these
    // into the widget's number and 0.
    answer = dashboard->AddWidgetSizedToPage(DashText(arguments, 1), parameters, DashText(arguments, 2),
                                             call.Error()) +
             1;
  }
  HandBackInteger(call, answer);
  return 0;
}

// 297 (dashboard, arrangement text).
int32_t SetDashboardArrangementWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  // Without a dashboard the right side is not evaluated, and the caller gets false.
  HandBackBoolean(call, dashboard && dashboard->SetArrangementText(DashText(arguments, 1), call.Error()));
  return 0;
}

// Integers is how many of column, row, column span and row span the called form supplies, in that
// order. They follow the dashboard and the widget, so they start at argument 2.
template <int32_t Integers>
int32_t PlaceDashboardWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  if (!dashboard) return 0;
  int32_t values[4] = {};
  for (int32_t i = 0; i < Integers; ++i) values[i] = DashArg<int32_t>(arguments, 2 + i);
  DashPlaceWidget(call, *dashboard, DashArg<int32_t>(arguments, 1), values, Integers);
  return 0;
}

// Differs from the numbered form only in finding the widget by its page name. A name without a
// widget sets an error that quotes the name, and nothing is placed.
template <int32_t Integers>
int32_t PlaceDashboardWidgetByNameWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  if (!dashboard) return 0;
  const std::u16string name = DashText(arguments, 1);
  const int32_t index = dashboard->FindWidgetByName(name);
  if (index < 0) {
    call.SetError(errors::kErrNoWidgetForPage, name.c_str());
    return 0;
  }
  int32_t values[4] = {};
  for (int32_t i = 0; i < Integers; ++i) values[i] = DashArg<int32_t>(arguments, 2 + i);
  // DashPlaceWidget expects a number from 1, so the index found is shifted up and shifted back
  // down there.
  DashPlaceWidget(call, *dashboard, index + 1, values, Integers);
  return 0;
}

// The header only declares these templates, yet its stub table takes their addresses. Each
// combination named there needs an instantiation here, or the program does not link.
template int32_t PlaceDashboardWidgetWork<0>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetWork<1>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetWork<2>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetWork<3>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetWork<4>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetByNameWork<0>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetByNameWork<1>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetByNameWork<2>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetByNameWork<3>(const CLanguageCall&, void* const*, uint32_t);
template int32_t PlaceDashboardWidgetByNameWork<4>(const CLanguageCall&, void* const*, uint32_t);

// 299 (dashboard, mode): 0 leaves edit mode, 2 sets the allowed actions alone, any
// other value enters edit mode with its low three bits as the allowed actions.
int32_t DashboardEditModeWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  if (!dashboard) return 0;
  const int32_t mode = DashArg<int32_t>(arguments, 1);
  if (mode == 0) {
    dashboard->LeaveEditMode();
  } else if (mode == kDashEditModeAlone) {
    dashboard->SetAllowedActions(kDashEditModeAlone);
  } else {
    // Only the low three bits are kept. Mode 10 gives 10 & 7 = 2, so it enters edit mode with the
    // same actions that mode 2 sets without entering it.
    dashboard->SetEditMode(static_cast<uint32_t>(mode) & kDashEditModeBits);
  }
  return 0;
}

// 299 (dashboard): the allowed actions' low three bits in edit mode, else 0.
int32_t GetDashboardEditModeWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  // An answer of 0 has several meanings: no dashboard, not in edit mode, or in edit mode with none
  // of the three low bits set.
  HandBackInteger(call, dashboard && dashboard->IsEditMode()
                            ? static_cast<int32_t>(dashboard->GetAllowedActions() & kDashEditModeBits)
                            : 0);
  return 0;
}

// 300 (dashboard, question): 1 every widget, 3 or 4 the visible ones; 310042 otherwise.
int32_t CountDashboardWidgetsWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t answer = 0;
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    const int32_t question = DashArg<int32_t>(arguments, 1);
    if (question == kDashCountAll) {
      answer = dashboard->Widgets().GetCount();
    } else if (question == kDashCountVisible || question == kDashCountVisibleToo) {
      answer = dashboard->CountVisibleWidgets();
    } else {
      call.SetError(errors::kErrBadParameterValue, question, 0);
    }
  }
  // Runs after an error too, so the caller always receives an integer, 0 in that case.
  HandBackInteger(call, answer);
  return 0;
}

// 301 (dashboard): the arrangement text; empty without dashboard.
int32_t GetDashboardArrangementWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
  DashHandBackText(call, dashboard ? dashboard->Widgets().BuildArrangementText() : std::u16string());
  return 0;
}

// 302 (dashboard, widget number).
int32_t RemoveDashboardWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    dashboard->RemoveWidget(DashArg<int32_t>(arguments, 1) - 1);
  }
  return 0;
}

// 303 (dashboard).
int32_t RemoveAllDashboardWidgetsWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CDashboardControl* dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0))) {
    dashboard->RemoveAllWidgets();
  }
  return 0;
}

// The two integers start at argument 2 after a dashboard and a widget number, or at 0 when the
// running page supplies both. A mode word follows them directly. Functions 304 and 305 both arrive
// here, and DashSizeOrPosition tells them apart.
template <bool WithDashboard, bool WithMode>
int32_t SizeOrPositionWidgetWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t at = 0;
  int32_t widget = -1;
  CDashboardControl* dashboard = nullptr;
  if constexpr (WithDashboard) {
    dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
    widget = DashArg<int32_t>(arguments, 1) - 1;
    at = 2;
  } else {
    dashboard = FindEnclosingDashboard(call, widget);
  }
  if (!dashboard) return 0;
  // Forms without a mode word act as mode 0: grid units and no reflow.
  const int32_t mode = WithMode ? DashArg<int32_t>(arguments, at + 2) : 0;
  DashSizeOrPosition(call, *dashboard, widget, DashArg<int32_t>(arguments, at), DashArg<int32_t>(arguments, at + 1),
                     mode);
  return 0;
}

template int32_t SizeOrPositionWidgetWork<false, false>(const CLanguageCall&, void* const*, uint32_t);
template int32_t SizeOrPositionWidgetWork<false, true>(const CLanguageCall&, void* const*, uint32_t);
template int32_t SizeOrPositionWidgetWork<true, false>(const CLanguageCall&, void* const*, uint32_t);
template int32_t SizeOrPositionWidgetWork<true, true>(const CLanguageCall&, void* const*, uint32_t);

// Unlike the size and position function, this one does not leave early without a dashboard,
// because the caller expects a structure even then. The null pointer goes on to
// DashHandBackPlacement, which answers (-1, -1).
template <bool WithDashboard, bool WithFlags>
int32_t GetWidgetPlacementWork(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t at = 0;
  int32_t widget = -1;
  CDashboardControl* dashboard = nullptr;
  if constexpr (WithDashboard) {
    dashboard = CheckDashboardControl(call, DashArg<CElement*>(arguments, 0));
    widget = DashArg<int32_t>(arguments, 1) - 1;
    at = 2;
  } else {
    dashboard = FindEnclosingDashboard(call, widget);
  }
  DashHandBackPlacement(call, dashboard, widget, WithFlags ? DashArg<int32_t>(arguments, at) : 0);
  return 0;
}

template int32_t GetWidgetPlacementWork<false, false>(const CLanguageCall&, void* const*, uint32_t);
template int32_t GetWidgetPlacementWork<false, true>(const CLanguageCall&, void* const*, uint32_t);
template int32_t GetWidgetPlacementWork<true, false>(const CLanguageCall&, void* const*, uint32_t);
template int32_t GetWidgetPlacementWork<true, true>(const CLanguageCall&, void* const*, uint32_t);

}  // namespace qz
