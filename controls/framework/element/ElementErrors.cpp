/*
 * Turns failures around an element into a report to its host or an entry in the caller's error
 * object. A report is built only once the host has said it wants one; SendToHost then picks the
 * sink from the warning flag and the page's flags word. Listener errors come with a host but no
 * element, so their severity picks the gate instead. The property accessors turn the two exception
 * types they know into a 0 result and a filled error object, and let others through to their
 * caller.
 */
#include "controls/framework/element/ElementErrors.h"

#include <atomic>

#include "controls/ControlServices.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr uint32_t kPageFlagWarnings = 0x1;
constexpr int32_t kSeverityWarning3 = 0x10003;
constexpr int32_t kSeverityWarning6 = 0x10006;


// A warning-flagged report stays a warning without a page or when the page says so.
bool GoesToWarningSink(CElement* element, bool warning) {
  if (!warning) return false;
  IPageSite* page = element->GetPage();
  return !page || (page->GetFlagsWord() & kPageFlagWarnings) != 0;
}

void SendToHost(CElement* element, IHostExecution* host, const CXError& error, bool warning) {
  if (GoesToWarningSink(element, warning)) {
    host->ReportWarning(error);
    return;
  }
  // The host may give no description, and ReportError then gets the null as it is. A description
  // it does give is a counted reference that is released here once the host has had it.
  IHostCountedObject* description = element->NotifyHostFullName();
  host->ReportError(error, description);
  if (description) description->Release();
}

}  // namespace

void LoadPropertyName(COwnedString& out, int32_t property) {
  // Emptied first, so that a number out of range or an absent loader leaves no text from an
  // earlier use. The loader is read once, so the pointer tested is the one called.
  out.Set(nullptr);
  const PropertyNameLoaderFn loader = ControlServices().framework.propertyNameLoader.load();
  if (loader && property >= 0 && property < kPropertyNumberCount) loader(out, property);
}

void GetElementTypeLabel(CElement* element, COwnedString& out) {
  if (element) {
    element->GetTypeDisplayName(out);
  } else {
    GetControlTypeDisplayName(-1, out);
  }
}

void BuildTraceText(CElement* element, int32_t property, const CValue* value, COwnedString& out) {
  COwnedString fullName;
  if (element) element->GetFullName(fullName);
  // A null element gives empty brackets. With full name A.B, property name Width and the text x1
  // the result is <A.B>..Width = 'x1' : and the message follows. Property 0 counts as a property;
  // a negative number leaves the name part out.
  out.SetConcat(u"<", fullName.GetText(), u">");
  if (property >= 0) {
    COwnedString name;
    LoadPropertyName(name, property);
    out.AppendConcat(u"..", name.GetText());
  }
  if (value) {
    CRefString text;
    // A value that cannot be copied as text loses its whole " = " part, and the report still goes
    // out. Quotes follow the type of the original value, so the number 5 and the text '5' can be
    // told apart.
    if (CValue::CopyAsString(*value, 0, nullptr, text) < kValueFirstError) {
      const bool quoted = CValue::IsTextType(value->GetTypeCode());
      out.Append(u" = ");
      if (quoted) out.AppendChar(u'\'');
      out.Append(text.GetText());
      if (quoted) out.AppendChar(u'\'');
    }
  }
  out.Append(u" : ");
}

int32_t ReportErrorV(CElement* element, bool warning, int32_t property, const CValue* value, int32_t number,
                     MessageInserts inserts) {
  if (!element) return 0;
  try {
    IHostExecution* host = element->GetHostObject();
    // Asked before anything is formatted, so an unwanted report costs neither the value's
    // conversion nor the lookup of names.
    if (!host || !host->WantsReports()) return 0;
    CXError error;
    error.SetErrorV(gModuleErrorSource, number, inserts);
    COwnedString trace;
    BuildTraceText(element, property, value, trace);
    trace.Append(error.GetMessage());
    error.AppendContextText(trace.GetText());
    SendToHost(element, host, error, warning);
  } catch (...) {
    // Reporting never throws; a report that cannot be built is dropped.
  }
  return 0;
}

int32_t ReportPreparedError(CElement* element, const CXError& error) {
  if (!element) return 0;
  try {
    IHostExecution* host = element->GetHostObject();
    if (!host || !host->WantsReports()) return 0;
    // Sent as it stands, without the trace text ReportErrorV adds.
    SendToHost(element, host, error, true);
  } catch (...) {
  }
  return 0;
}

bool HostWantsWarnings(IHostExecution* host) { return host && host->AcceptsWarnings1(); }

void DispatchErrorByKind(IHostExecution* host, const CXError& error) {
  if (!host) return;
  bool open = false;
  // Severities without a case of their own use the last gate. Whichever gate opens, the error goes
  // to the warning sink, never to ReportError.
  switch (error.GetSeverity()) {
    case kSeverityWarning1:
    case kSeverityWarning5: open = host->AcceptsWarnings1(); break;
    case kSeverityWarning2:
    case kSeverityWarning6: open = host->AcceptsWarnings2(); break;
    case kSeverityWarning3: open = host->AcceptsWarnings3(); break;
    default: open = host->AcceptsOtherReports(); break;
  }
  if (open) host->ReportWarning(error);
}

void RaiseListenerErrorV(IHostExecution* host, int32_t number, MessageInserts inserts) {
  // The first gate screens each listener error, whatever its severity: one that belongs to the
  // second gate needs both open.
  if (!HostWantsWarnings(host)) return;
  try {
    CXError error;
    error.SetErrorV(gModuleErrorSource, number, inserts);
    DispatchErrorByKind(host, error);
  } catch (...) {
  }
}

int32_t ValueToInteger(CElement* element, bool warning, const CValue& value) {
  int32_t integer = 0;
  if (value.GetSmallInt(integer) == kValueDone) return integer;
  // Converted in a copy, because the warnings below need the type and text the value came with.
  CValue copy(value);
  const bool converted = copy.ConvertTo(kTypeInt32, nullptr, 0) < kValueFirstError;
  if (converted && copy.GetSmallInt(integer) != kValueDone) integer = 0;
  IHostExecution* host = element ? element->GetHostObject() : nullptr;
  // These warnings need two consents: the first gate here, then WantsReports inside ReportErrorV.
  if (HostWantsWarnings(host)) {
    if (!converted) {
      RaiseControlError(element, warning, errors::kWarnNotConverted);
    } else if (CValue::IsTextType(value.GetTypeCode())) {
      CRefString text;
      if (CValue::CopyAsString(value, 0, nullptr, text) < kValueFirstError) {
        const char16_t first = text.GetText()[0];
        // The warning does not change the result: a text "-5" that converted starts with a sign,
        // so it warns, and its integer is still returned.
        if (first < u'0' || first > u'9') RaiseControlError(element, warning, errors::kWarnNoLeadingDigit, text.GetText());
      }
    }
  }
  return converted ? integer : 0;
}

int32_t ValueToIntegerOrDefault(CElement* element, bool warning, const CValue& value, int32_t firstDefault,
                                int32_t secondDefault) {
  const int32_t integer = ValueToInteger(element, warning, value);
  constexpr auto kKeep = static_cast<int32_t>(CElement::kNoColour);
  // With a first default of 10, -3 becomes 10. A default is returned without a second test: -3
  // with a first default of -2 gives -2, not the second default. A value that failed to convert
  // arrives as 0 and selects neither.
  if (integer == -3 && firstDefault != kKeep) return firstDefault;
  if (integer == -2 && secondDefault != kKeep) return secondDefault;
  return integer;
}

void CheckPropertyAllowed(CElement* element, int32_t property, int32_t number) {
  if (!element) return;
  CHostObjectHolder* holder = element->GetContextHolder();
  IHostExecution* host = holder->GetObject();
  // Without a host object each property counts as allowed, and under flag 4 the host is not asked.
  if (!host || HasHostFlag4()) return;
  if (host->IsPropertyAllowed(element->GetUniqueId(), property)) return;
  COwnedString name;
  LoadPropertyName(name, property);
  ThrowModuleError(number, name.GetText(), element->GetName());
}

int32_t TrySetProperty(CElement* element, int32_t property, const CValue& value, int32_t notify, CXError* error) {
  if (!element) return 0;
  // Refused before the element is touched. TryGetProperty has no such test, so a property refused
  // here can still be asked for there.
  if (IsRefusedProperty(property)) {
    if (error) {
      COwnedString name;
      LoadPropertyName(name, property);
      error->SetError(errors::kErrPropertyRefused, name.GetText());
    }
    return 0;
  }
  try {
    element->SetPropertyByNumber(property, value, notify);
    return 1;
  } catch (const CXError& thrown) {
    // The caller's error object may be the very exception being handled; the address test avoids
    // copying it onto itself.
    if (error && error != &thrown) error->CopyFrom(thrown);
  } catch (const CXPropNomImplemente&) {
    ReportPropertyNotImplemented(element, property, error);
  }
  return 0;
}

int32_t TryGetProperty(CElement* element, int32_t property, CValue& result, CXError* error) {
  if (!element) return 0;
  try {
    element->GetPropertyByNumber(property, result);
    return 1;
  } catch (const CXError& thrown) {
    if (error && error != &thrown) error->CopyFrom(thrown);
  } catch (const CXPropNomImplemente&) {
    ReportPropertyNotImplemented(element, property, error);
  }
  return 0;
}

int32_t PropertyAccessFailed(CElement* element, int32_t property, CXError* error) noexcept {
  try {
    try {
      // Rethrows the exception the caller is handling so that the handlers below can sort it by
      // type. With none being handled, this would end the program through std::terminate.
      throw;
    } catch (const CXError& thrown) {
      if (error && error != &thrown) error->CopyFrom(thrown);
    } catch (const CXPropNomImplemente&) {
      ReportPropertyNotImplemented(element, property, error);
    }
  } catch (...) {
    // Also reached when filling the error object itself throws, which must not leave a noexcept
    // function.
    RecordEntryFailure(error);
  }
  return 0;
}

void ReportPropertyNotImplemented(CElement* element, int32_t property, CXError* error) {
  if (!error) return;
  COwnedString label;
  GetElementTypeLabel(element, label);
  if (property == kPropValue) {
    error->SetError(errors::kErrPropertyNotOnElement, NameOf(element), label.GetText());
    return;
  }
  COwnedString name;
  LoadPropertyName(name, property);
  // A cell's message depends on its owner: a break selects the break wording, while another owner,
  // or none, selects the ordinary one. A null element skips this and gets the general message
  // below.
  if (element && element->GetTypeCode() == kTypeRowCellRef) {
    CElement* owner = element->GetOwner();
    const bool inBreak = owner && owner->GetTypeCode() == kTypeBreak;
    error->SetError(inBreak ? errors::kErrPropertyNotOnBreakCell : errors::kErrPropertyNotOnCell, name.GetText());
    return;
  }
  error->SetError(errors::kErrPropertyNotOnControl, name.GetText(), NameOf(element), label.GetText());
}

}  // namespace qz
