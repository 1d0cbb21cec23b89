#include "functions/ControlFunctions.h"

#include <atomic>
#include <string_view>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/page/PageNavigation.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"
#include "functions/PaneElementFunctions.h"
#include "functions/NavigationCallReader.h"

namespace qz {
namespace {

constexpr uint32_t kResultText = 0x79;

// Pending values applied when asked (true) and otherwise.
constexpr int32_t kApplyModeAsked = 2;
constexpr int32_t kApplyModePlain = 3;

// The property a control's value is.
constexpr int32_t kValueProperty = 1;

std::atomic<int32_t> g_nAutomaticColour{0};

// The loaded page a name designates (empty: the current page); null when none.
CPage* FindPage(const CLanguageCall& call, const char16_t* name) {
  auto* component = dynamic_cast<CPageComponent*>(call.Component());
  if (!component) return nullptr;
  CNavigationCallReader reader(call);
  CPageNavigation navigation(*component, reader);
  return navigation.FindPage(name);
}

CPage* CurrentPage() {
  CPageEngine* engine = GetPageEngine();
  IEnginePage* current = engine ? engine->GetCurrentPage() : nullptr;
  return current ? dynamic_cast<CPage*>(current->GetPageElement()) : nullptr;
}

const char16_t* Text(void* const* arguments, int index) { return list_args::Text(arguments, index); }

void HandBackText(const CLanguageCall& call, const CRefString& text) {
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kResultText);
}

// The controls of the page that match the filter, in page order: an empty filter
// matches every control, another the controls whose binding it names.
std::vector<CControl*> MatchingControls(CPage& page, const char16_t* filter) {
  std::vector<CElement*> elements;
  page.CollectChildren(elements, 0);
  std::vector<CControl*> controls;
  for (CElement* element : elements) {
    CControl* control = element->AsControl();
    if (!control) continue;
    if (filter && *filter && !control->MatchesBindingName(filter)) continue;
    controls.push_back(control);
  }
  return controls;
}

// Functions 2 and 3: the page's matching controls read from (or write into) their bound
// variables; the first failure stops the walk.
void MoveValues(const CLanguageCall& call, const char16_t* name, const char16_t* filter, bool read) {
  CPage* page = FindPage(call, name);
  if (!page) {
    call.SetError(errors::kErrPageNotFoundByName, name ? name : u"");
    return;
  }
  const CElementRef hold((page->AddRef(), page));
  for (CControl* control : MatchingControls(*page, filter)) {
    CXError* error = call.Error();
    if (read) {
      if (!control->ReadBoundValue(error)) return;
      const char16_t* binding = control->GetBindingText();
      if (binding && *binding) (void)MarkPropertyModified(control, kValueProperty);
    } else if (!control->WriteBoundValue(error)) {
      return;
    }
  }
}

// Every control below the element (pre-order) applies its pending value.
void ApplyBelow(CElement& element, int32_t mode) {
  std::vector<CElement*> elements;
  if (CContainerElement* container = element.AsContainer()) container->CollectChildren(elements, 0);
  for (CElement* below : elements) {
    if (CControl* control = below->AsControl()) (void)control->ApplyPendingValueGuarded(mode);
  }
}

int32_t ApplyMode(bool asked) { return asked ? kApplyModeAsked : kApplyModePlain; }

void ApplyPage(const CLanguageCall& call, bool asked) {
  CPage* page = CurrentPage();
  if (!page) {
    call.SetError(errors::kErrNoPage);
    return;
  }
  const CElementRef hold((page->AddRef(), page));
  ApplyBelow(*page, ApplyMode(asked));
}

// Function 4 with a control: a container that prefixes the identifiers inside it (an
// internal page, a composite control, a template, a popup) applies the values of every
// control below it; a group those of its members; any other kind is refused.
void ApplyElement(const CLanguageCall& call, CElement* element, bool asked) {
  if (!element) {
    call.SetError(errors::kErrElementNotFound, u"", u"?");
    return;
  }
  const int32_t mode = ApplyMode(asked);
  if (HasKindFlag(element->GetTypeCode(), kKindIdOwner)) {
    ApplyBelow(*element, mode);
    return;
  }
  if (element->GetTypeCode() == kTypeGroup) {
    auto* page = dynamic_cast<CPage*>(element->GetPage());
    if (!page) return;
    std::vector<CElement*> members;
    page->CollectGroupMembers(NameOf(element), members);
    for (CElement* member : members) {
      if (CControl* control = member->AsControl()) (void)control->ApplyPendingValueGuarded(mode);
    }
    return;
  }
  COwnedString label;
  GetElementTypeLabel(element, label);
  call.SetError(errors::kErrElementNotFound, NameOf(element), label);
}

// Function 200: the calendar's date, for mode 1.
int32_t CalendarDateText(const CLanguageCall& call, CElement* element, int32_t mode) {
  CRefString text;
  auto* calendar = element && element->GetTypeCode() == kTypeCalendar ? dynamic_cast<CCalendarControl*>(element)
                                                                      : nullptr;
  if (!calendar) {
    // An argument that designates no element has no name for the element error.
    if (element) {
      call.RaiseElementError(element, kMsgCalendar);
    } else {
      call.SetError(errors::kErrWrongElementKind, u"", u"", u"", u"");
    }
  } else if (mode == 1) {
    const std::u16string_view date = calendar->GetSelectedDate();
    text.AssignText(std::u16string(date).c_str());
  }
  HandBackText(call, text);
  return 0;
}

int32_t AutomaticColour(const CLanguageCall& call, int32_t index, int32_t mode) {
  int64_t n = index == -1 ? int64_t{g_nAutomaticColour.fetch_add(1)} : int64_t{index} - 1;
  if (n < 0) n = 0;
  CPageEngine* engine = GetPageEngine();
  HandBackInteger(call, static_cast<int32_t>(GetAutoColour(n, mode, engine ? &engine->GetPaletteColours() : nullptr)));
  return 0;
}

// The warning that the function is not available here (the code goes on).
void ReportNotAvailable(const CLanguageCall& call) {
  CRefString name;
  call.GetCurrentFunctionName(name);
  CListCall(call).Warn(errors::kInfoMessage, name.GetText());
}

int32_t ReportPageFunction(const CLanguageCall& call, const char16_t* name) {
  if (FindPage(call, name)) {
    ReportNotAvailable(call);
  } else if (name && *name) {
    call.SetError(errors::kErrPageNotFoundByName, name);
  }
  return 0;
}

}  // namespace

void ResetAutomaticColourCounter() { g_nAutomaticColour.store(0); }

int32_t ReadPageValues0(const CLanguageCall& call, void* const*, uint32_t) {
  MoveValues(call, u"", u"", true);
  return 0;
}
int32_t ReadPageValues1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  MoveValues(call, Text(arguments, 0), u"", true);
  return 0;
}
int32_t ReadPageValues2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  MoveValues(call, Text(arguments, 0), Text(arguments, 1), true);
  return 0;
}
int32_t WritePageValues0(const CLanguageCall& call, void* const*, uint32_t) {
  MoveValues(call, u"", u"", false);
  return 0;
}
int32_t WritePageValues1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  MoveValues(call, Text(arguments, 0), u"", false);
  return 0;
}
int32_t WritePageValues2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  MoveValues(call, Text(arguments, 0), Text(arguments, 1), false);
  return 0;
}

int32_t ApplyPageValues0(const CLanguageCall& call, void* const*, uint32_t) {
  ApplyPage(call, false);
  return 0;
}
int32_t ApplyPageValues1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  ApplyPage(call, list_args::Int(arguments, 0) != 0);
  return 0;
}
int32_t ApplyElementValues1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  ApplyElement(call, list_args::FacadeElement(arguments, 0), false);
  return 0;
}
int32_t ApplyElementValues2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  ApplyElement(call, list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1) != 0);
  return 0;
}

int32_t CalendarDateText1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CalendarDateText(call, list_args::Element(arguments, 0), 1);
}
int32_t CalendarDateText2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CalendarDateText(call, list_args::Element(arguments, 0), list_args::Int(arguments, 1));
}

// Function 204: an 8-character date looked up in the manager's holiday list.
int32_t IsHolidayFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CPageEngine* engine = GetPageEngine();
  bool holiday = false;
  if (!engine || !engine->AreHolidaysDefined()) {
    CRefString name;
    call.GetCurrentFunctionName(name);
    call.SetError(errors::kErrNoHolidayList, name.GetText());
  } else {
    const std::u16string_view date(Text(arguments, 0));
    holiday = date.size() == 8 && engine->Holidays().IsHoliday(date);
  }
  HandBackBoolean(call, holiday);
  return 0;
}

// Function 205: lines of 2 or of 4 to 8 characters separated by CR LF; another line
// stops the walk with 310133 naming it, the lines before it added.
int32_t AddHolidaysFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CPageEngine* engine = GetPageEngine();
  if (!engine) return 0;
  CRefString bad;
  if (engine->Holidays().AddPatternLines(Text(arguments, 0), &bad) != 0) {
    call.SetError(errors::kErrBadHolidayLine, bad.GetText());
  }
  return 0;
}

int32_t ListHolidaysFunction(const CLanguageCall& call, void* const*, uint32_t) {
  CRefString text;
  if (CPageEngine* engine = GetPageEngine()) {
    std::u16string lines;
    const CHolidayList& list = engine->Holidays();
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (i > 0) lines += u"\r\n";
      lines += list.Pattern(i);
    }
    text.AssignText(lines.c_str());
  }
  HandBackText(call, text);
  return 0;
}

// Function 207: the list becomes present and empty.
int32_t PresentEmptyHolidays(const CLanguageCall&, void* const*, uint32_t) {
  if (CPageEngine* engine = GetPageEngine()) engine->ClearHolidays();
  return 0;
}

int32_t AutomaticColour0(const CLanguageCall& call, void* const*, uint32_t) { return AutomaticColour(call, -1, 0); }
int32_t AutomaticColour1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AutomaticColour(call, list_args::Int(arguments, 0), 0);
}
int32_t AutomaticColour2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AutomaticColour(call, list_args::Int(arguments, 0), list_args::Int(arguments, 1));
}

namespace {

// Function 342: a control writes its value into its bound variable; any other element
// (or none) writes nothing.
void WriteControlValue(const CLanguageCall& call, CElement* element) {
  if (CControl* control = element ? element->AsControl() : nullptr) (void)control->WriteBoundValue(call.Error());
}

}  // namespace

// Without argument: the element whose code runs.
int32_t WriteRunningControlValue(const CLanguageCall& call, void* const*, uint32_t) {
  WriteControlValue(call, GetCurrentElement(call));
  return 0;
}

int32_t WriteControlValueFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  WriteControlValue(call, list_args::Element(arguments, 0));
  return 0;
}

int32_t ReportNotAvailableFunction(const CLanguageCall& call, void* const*, uint32_t) {
  ReportNotAvailable(call);
  return 0;
}

int32_t ReportPageFunctionNotAvailable0(const CLanguageCall& call, void* const*, uint32_t) {
  return ReportPageFunction(call, u"");
}
int32_t ReportPageFunctionNotAvailable1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ReportPageFunction(call, Text(arguments, 0));
}

}  // namespace qz
