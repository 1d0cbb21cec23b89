#include "functions/GeneralFunctions.h"

#include <cstring>
#include <string>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "engine/host/HostServices.h"
#include "engine/ServerVariables.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/Date.h"
#include "functions/CallContext.h"


namespace qz {
namespace {

inline constexpr uint32_t kResultBoolean = 0x01;
inline constexpr uint32_t kResultInteger = 0x08;
inline constexpr uint32_t kResultText79 = 0x79;
inline constexpr uint32_t kResultText82 = 0x82;

bool HasType(const CElement* element, int32_t type) { return element && element->GetTypeCode() == type; }

// Text arguments arrive as the text pointer held in the argument's storage.
const char16_t* TextArgument(void* const* arguments, int index) {
  return *static_cast<char16_t* const*>(arguments[index]);
}

// Controls given as the element itself.
CElement* ElementArgument(void* const* arguments, int index) { return *static_cast<CElement* const*>(arguments[index]); }

int32_t ArgumentInt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

// Hands a text back and lets the stub's reference go (the host took its own).
int32_t HandBackText(const CLanguageCall& call, CRefString& text, uint32_t resultWord) {
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, resultWord);
  return 0;
}

int32_t WrapInEsc(const CLanguageCall& call, void* const* arguments, const char16_t* mark) {
  CRefString text;
  RequireRefOk(text.Concat({mark, TextArgument(arguments, 0), mark}));
  return HandBackText(call, text, kResultText82);
}

}  // namespace

int32_t CountComponentCalls(const CLanguageCall& call, void* const*, uint32_t) {
  const int32_t count = call.Component() ? call.Component()->IncrementCallCounter() : 0;
  call.HandBack(&count, kResultInteger);
  return 0;
}

int32_t WrapInEscV(const CLanguageCall& call, void* const* arguments, uint32_t) { return WrapInEsc(call, arguments, u"\x1BV"); }

int32_t WrapInEscI(const CLanguageCall& call, void* const* arguments, uint32_t) { return WrapInEsc(call, arguments, u"\x1BI"); }

int32_t AnswerTrue(const CLanguageCall& call, void* const*, uint32_t) {
  const int32_t yes = 1;
  call.HandBack(&yes, kResultBoolean);
  return 0;
}

// The request's own header (a server variable of the current request).
int32_t ReadUserAgent(const CLanguageCall& call, void* const*, uint32_t) {
  CRefString text;
  (void)ReadServerVariable("HTTP_USER_AGENT", text, call.Error());
  return HandBackText(call, text, kResultText79);
}

namespace {

// Nothing is written when an argument cannot be converted (310009 is recorded) or when
// there is no current request.
int32_t WriteAnswerLines(const CLanguageCall& call, void* const* arguments, int32_t flag) {
  CRefString lines;
  if (!call.BuildAnswerLines(*static_cast<const char16_t* const*>(arguments[0]), lines)) return 0;
  CRefString name;
  call.GetCurrentFunctionName(name);
  CServiceCallContext context(nullptr, name.IsEmpty() ? u"" : name.GetText());
  CXError noRequest;
  CallOnCurrentRequest(nullptr, &context, lines.IsEmpty() ? u"" : lines.GetText(), flag, &noRequest);
  context.Release();
  return 0;
}

}  // namespace

int32_t WriteAnswerLines0(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return WriteAnswerLines(call, arguments, 0);
}

int32_t WriteAnswerLines1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return WriteAnswerLines(call, arguments, 1);
}

// Function 186: the component's text field shares the text.
int32_t ShareTextIntoComponent(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (IFunctionComponent* component = call.Component()) {
    CRefString& field = component->GetSharedText();
    field.Empty();
    field.ShareData(*static_cast<char16_t* const*>(arguments[0]));
  }
  return 0;
}

// Function 193: the name of the tab pane that holds the control; empty when the control's
// nearest enclosing container is no tab pane (or the argument is no control).
int32_t EnclosingTabPaneName(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRefString name;
  CElement* element = ElementArgument(arguments, 0);
  if (element && element->AsControl()) {
    CElement* container = element->FindEnclosing(0);
    if (HasType(container, kTypeTabPane)) name.AssignText(NameOf(container));
  }
  return HandBackText(call, name, kResultText79);
}

// Function 343: a text with a mode of 1 to 3 becomes the pending text; anything else
// clears it.
int32_t KeepPendingText(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IFunctionComponent* component = call.Component();
  if (!component) return 0;
  CPendingText& pending = component->GetPendingText();
  char16_t* text = *static_cast<char16_t* const*>(arguments[0]);
  const int32_t mode = ArgumentInt(arguments, 1);
  pending.oText.Empty();
  pending.nMode = 0;
  if (text && *text && mode >= 1 && mode <= 3) {
    pending.oText.ShareData(text);
    pending.nMode = mode;
  }
  return 0;
}

namespace {

// Functions 198 and 199 work on calendars only: any other control is the element error
// naming the calendar kind, with the neutral result.
CCalendarControl* CheckCalendar(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CElement* element = ElementArgument(arguments, 0);
  auto* calendar = HasType(element, kTypeCalendar) ? dynamic_cast<CCalendarControl*>(element) : nullptr;
  if (!calendar) {
    call.RaiseElementError(element, kMsgCalendar);
    call.HandBackNeutral(resultWord);
  }
  return calendar;
}

}  // namespace

// Function 198: the calendar's selected date ("YYYYMMDD", empty when none).
int32_t CalendarSelectedDate(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CCalendarControl* calendar = CheckCalendar(call, arguments, resultWord);
  if (!calendar) return 0;
  CRefString date;
  const std::u16string text(calendar->GetSelectedDate());
  if (!text.empty()) date.AssignText(text.c_str());
  return HandBackText(call, date, kResultText79);
}

// Function 199: 1 when the calendar's selected date is a valid date, else 0.
int32_t CalendarDateIsValid(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CCalendarControl* calendar = CheckCalendar(call, arguments, resultWord);
  if (!calendar) return 0;
  const int32_t valid = IsValidDateText(calendar->GetSelectedDate()) ? 1 : 0;
  call.HandBack(&valid, kResultInteger);
  return 0;
}

}  // namespace qz
