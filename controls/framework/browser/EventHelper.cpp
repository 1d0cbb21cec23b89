/*
 * Carries browser events, posted text and saved data from the host to a control, and turns
 * exceptions into an error object and a plain answer. Calls arrive through the counted adapter or,
 * for a default helper, straight through its handler part; both forward to the helper's guarded
 * methods, which call the virtual CheckEvent, ProcessEvent, Save, Load or ParsePostedValue. An
 * event passes CheckEvent before ProcessEvent, which runs the control's event code through the
 * browser services. The free functions at the end create default helpers and split, check and
 * apply comma-separated posted text.
 */
#include "controls/framework/browser/EventHelper.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/text/PostedInteger.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// Event numbers of the common handler.
constexpr int32_t kEventClick = 0;
constexpr int32_t kEventSecond = 1;
constexpr int32_t kEventPlane = 23;

// Runs a handler operation so that nothing thrown inside leaves it: a property the
// control does not implement becomes the matching numbered error naming the control;
// anything else takes the entry guard's mapping (a module error copied, memory running
// out reported); the answer is then `failed`.
template <typename Result, typename Body>
Result GuardHandlerCall(CElement* control, CXError* error, Result failed, Body&& body) noexcept {
  try {
    return body();
  } catch (const CXPropNomImplemente&) {
    // This function is noexcept, so an exception thrown while the error is being reported would
    // end the process; the report therefore runs under a guard of its own.
    GuardedAction(error, [&] { ReportPropertyNotImplemented(control, -1, error); });
  } catch (...) {
    RecordEntryFailure(error);
  }
  return failed;
}

}  // namespace

int32_t ClickEventKindOf(int32_t typeCode) {
  // Event 0 is a change of value for the kinds whose click changes it, and the
  // composite control's own event.
  switch (ClickEventOfKind(typeCode)) {
    case EKindClickEvent::kValueChange: return kEventKindValueChange;
    case EKindClickEvent::kComposite: return kEventKindComposite;
    case EKindClickEvent::kClick: break;
  }
  return kEventKindClick;
}

// --- CPostedValueHandlerAdapter ---

void CPostedValueHandlerAdapter::Release() noexcept {
  GuardedEntry([&] {
    // fetch_sub answers the count before the subtraction, so 1 means the last reference has just
    // gone. The acquire-release order makes writes of other threads that released earlier visible
    // before the delete.
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  });
}

int32_t CPostedValueHandlerAdapter::HandlePosted(int32_t event, CValue* data, CXError* error) noexcept {
  // Once the helper is gone the answer 0 equals kEventGoOn, so the host sees the event as done.
  return GuardedEntry<int32_t>(
      0, error, [&]() -> int32_t { return m_pHelper ? m_pHelper->HandlePosted(event, data, error) : 0; });
}

int32_t CPostedValueHandlerAdapter::Save(CByteBuffer& buffer) noexcept {
  return m_pHelper ? m_pHelper->GuardedSave(buffer) : 0;
}

int32_t CPostedValueHandlerAdapter::Load(const CByteBuffer& bytes) noexcept {
  return m_pHelper ? m_pHelper->GuardedLoad(bytes) : 0;
}

const char* CPostedValueHandlerAdapter::ParsePostedValue(const char* text, CXError* error) noexcept {
  // Without its helper the adapter does nothing and answers null: no value to apply.
  return m_pHelper ? m_pHelper->GuardedParsePostedValue(text, error) : nullptr;
}

// --- CControlEventHelperBase ---

CControlEventHelperBase::CControlEventHelperBase(CContainerElement* control, bool ownedByHandler)
    : m_pControl(control), m_bOwnedByHandler(ownedByHandler) {}

CControlEventHelperBase::~CControlEventHelperBase() {
  if (m_pAdapter) {
    // Must come before Release: if the host still holds a reference (count 2 going to 1) the
    // adapter lives on and would keep a dangling helper pointer; if not, Release deletes it and it
    // can't be touched afterwards.
    m_pAdapter->ForgetHelper();
    m_pAdapter->Release();
    m_pAdapter = nullptr;
  }
}

void CControlEventHelperBase::CHandlerPart::Release() noexcept {
  // This part is a member of the helper it deletes, so nothing may use either of them after this
  // line.
  if (m_helper.m_bOwnedByHandler) delete &m_helper;
}

IPostedValueHandler* CControlEventHelperBase::GetPostedValueHandler() {
  // No count is kept on this path: the first Release deletes the helper, so the handler must be
  // released once, however often it was asked for.
  if (m_bOwnedByHandler) return &m_oHandler;
  if (!m_pAdapter) m_pAdapter = new CPostedValueHandlerAdapter(this);
  // A new adapter starts at 1 for the helper and this makes it 2; a second request gives the same
  // adapter with 3.
  m_pAdapter->AddRef();
  return m_pAdapter;
}

int32_t CControlEventHelperBase::CheckEvent(int32_t event, int32_t mode, CXError* error) {
  if (!m_pControl) return kEventIgnored;
  const int32_t stateWord = m_pControl->GetStateWord();
  // A control in another state word drops the event without touching the error, unlike the refusal
  // below.
  if (stateWord != 1 && stateWord != 5) return kEventIgnored;
  if (mode == kCheckStateWordOnly) return kEventGoOn;
  const int32_t state = m_pControl->GetState();
  // State 0 passes in each mode, while state 1 passes here only with kCheckStateAtMost1; with
  // kCheckState0Only it is refused, as is state 2 in both modes.
  if (state == 0 || (state == 1 && mode == kCheckStateAtMost1)) return kEventGoOn;
  if (error) {
    error->SetError(errors::kErrEventRefused, event, m_pControl->GetName());
    error->AppendResourceMessage(gModuleErrorSource, kMsgEventNotAllowedNow);
  }
  return kEventRefused;
}

int32_t CControlEventHelperBase::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  return ProcessCommonEvent(event, data, error);
}

int32_t CControlEventHelperBase::ProcessCommonEvent(int32_t event, CValue* data, CXError* error) {
  switch (event) {
    case kEventClick:
      RunControlEvent(kEventKindClick, error);
      // Done even when the event code failed; such a failure shows in the error object alone.
      return kEventGoOn;
    case kEventSecond:
      RunControlEvent(kEventKindEvent1, error);
      return kEventGoOn;
    case kEventPlane:
      if (m_pControl && m_pControl->GetPlaneState() && data && data->GetTypeCode() == kTypeInt32) {
        // The property is set before the event runs, so the event code already finds the new
        // plane, and a refused value runs no event.
        if (!TrySetProperty(m_pControl, kPropPlane, *data, 1, error)) return kEventRefused;
        RunControlEvent(kEventKindPlaneChange, 1, error);
        return kEventGoOn;
      }
      return RefuseUnknownEvent(event, error);
    default:
      return RefuseUnknownEvent(event, error);
  }
}

int32_t CControlEventHelperBase::RefuseUnknownEvent(int32_t event, CXError* error) {
  // The arguments are the name, then the number, the reverse of the order kErrEventRefused gets in
  // CheckEvent.
  if (error) error->SetError(errors::kErrEventUnknown, NameOf(m_pControl), event);
  return kEventRefused;
}

void CControlEventHelperBase::RunControlEvent(int32_t kind, CXError* error) {
  if (!m_pControl) return;
  // Any non-zero page run mode counts as 1, so 2 and 3 run the event alike.
  const int32_t runMode = BrowserServicesOf(*m_pControl).GetPageRunMode(*m_pControl) != 0 ? 1 : 0;
  RunControlEvent(kind, runMode, error);
}

void CControlEventHelperBase::RunControlEvent(int32_t kind, int32_t runMode, CXError* error) {
  if (!m_pControl) return;
  // The answer of the event code is not used: its failures are in the error object.
  (void)BrowserServicesOf(*m_pControl).RunEvent(*m_pControl, kind, runMode, error);
}

int32_t CControlEventHelperBase::HandlePosted(int32_t event, CValue* data, CXError* error) {
  ForgetKeptState(m_pControl);
  return GuardHandlerCall<int32_t>(m_pControl, error, kEventRefused, [&] {
    // With this mode the base CheckEvent tests the state word but not the control's state; a
    // stricter test needs a further call with another mode.
    const int32_t check = CheckEvent(event, kCheckStateWordOnly, error);
    if (check != kEventGoOn) return check;
    return ProcessEvent(event, data, error);
  });
}

int32_t CControlEventHelperBase::GuardedSave(CByteBuffer& buffer) {
  // There is no error object here, so a failure looks the same as the base Save's answer of 0.
  return GuardHandlerCall<int32_t>(m_pControl, nullptr, 0, [&] { return Save(buffer); });
}

int32_t CControlEventHelperBase::GuardedLoad(const CByteBuffer& bytes) {
  ForgetKeptState(m_pControl);
  return GuardHandlerCall<int32_t>(m_pControl, nullptr, 0, [&] { return Load(bytes); });
}

const char* CControlEventHelperBase::GuardedParsePostedValue(const char* text, CXError* error) {
  ForgetKeptState(m_pControl);
  // Null after a failure equals the answer for consumed text; PushPostedParameters then passes the
  // raw text on.
  return GuardHandlerCall<const char*>(m_pControl, error, nullptr, [&] { return ParsePostedValue(text, error); });
}

// --- CControlEventHelper ---

CControlEventHelper::CControlEventHelper(CContainerElement* control, bool ownedByHandler)
    : CControlEventHelperBase(control, ownedByHandler),
      m_bAjax(control && BrowserServicesOf(*control).IsAjaxRequest() ? 1 : 0) {}

int32_t CControlEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  if (event == kEventClick && m_pControl) {
    const int32_t kind = ClickEventKindOf(m_pControl->GetTypeCode());
    // Value-change and composite kinds run their own event (47 or 252) here; a plain click falls
    // through to the common handling, which runs 16.
    if (kind != kEventKindClick) {
      RunControlEvent(kind, error);
      return kEventGoOn;
    }
  }
  return ProcessCommonEvent(event, data, error);
}

IElementSite* CControlEventHelper::FindTarget(int32_t eventKind, CElement*& out) {
  out = nullptr;
  if (!m_pControl) return nullptr;
  // The search starts at the owner, not the control itself, and ends at the first site even if
  // that resolves no element, so a site can come back with a null out.
  for (CElement* owner = m_pControl->GetOwner(); owner; owner = owner->GetOwner()) {
    if (IElementSite* site = owner->GetEventSite()) {
      out = BrowserServicesOf(*m_pControl).ResolveEventSite(*site, *m_pControl, eventKind);
      return site;
    }
  }
  return nullptr;
}

// --- Creation ---

CControlEventHelperBase* CreateDefaultEventHelper(CContainerElement* control, bool isPage) {
  if (isPage) return new CControlEventHelperBase(control, true);
  return new CControlEventHelper(control, true);
}

IPostedValueHandler* GetControlPostedValueHandler(CControlEventHelperBase* helper, CContainerElement* control,
                                                  bool isPage) {
  if (helper) return helper->AsEventHelper()->GetPostedValueHandler();
  // Nothing else keeps the new helper: the returned handler is its sole owner.
  return CreateDefaultEventHelper(control, isPage)->GetPostedValueHandler();
}

std::string_view PostedField(const char* text, const char*& rest) {
  rest = nullptr;
  if (text == nullptr) return {};
  const char* comma = std::strchr(text, ',');
  // "3,4" gives "3" with rest "4"; "3," gives "3" with rest "", which still counts as one more
  // field; "3" leaves rest null. The answer is a view into text and is valid only as long as text
  // is.
  if (comma) rest = comma + 1;
  return comma ? std::string_view(text, size_t(comma - text)) : std::string_view(text);
}

const char* SetPropertyFromPostedField(CElement* element, int32_t property, const char* text, CXError* error) {
  const char* rest = nullptr;
  // Copied because the view may end at a comma, while SetBufferFromText needs a terminated string.
  const std::string field(PostedField(text, rest));
  if (text == nullptr) return nullptr;
  CValue value;
  if (value.SetBufferFromText(field.c_str()) == 100) throw std::bad_alloc();
  CXError local;
  // A refusal doesn't stop the caller: the rest is answered all the same, so later fields can
  // still be applied.
  if (!TrySetProperty(element, property, value, 1, &local) && error) error->CopyFrom(local);
  return rest;
}

std::u16string ShownPosted(std::string_view posted) {
  // The most characters of a refused posted text an error repeats.
  constexpr size_t kShownPostedChars = 32;
  // The cut counts UTF-8 bytes, so text beyond ASCII shows fewer than 32 characters.
  return platform::Utf8ToUtf16(posted.substr(0, kShownPostedChars));
}

void RefusePostedIndex(CXError* error, std::string_view posted, CElement& control, int64_t count) {
  if (error) error->SetError(errors::kErrIndexOutOfRange, ShownPosted(posted).c_str(), control.GetName(), count);
}

void RefusePostedValue(CXError* error, std::string_view posted) {
  if (error) error->SetError(errors::kErrInvalidValue, ShownPosted(posted).c_str());
}

bool CheckPostedNumberFields(const char* text, const CPostedNumber* numbers, size_t count, CXError* error) {
  for (size_t i = 0; i < count; ++i) {
    const CPostedNumber& number = numbers[i];
    const char* rest = nullptr;
    const std::string_view field = PostedField(text, rest);
    double real = 0;
    int64_t whole = 0;
    // Whole bounds are narrowed inwards, so 0.5 to 3.5 takes 1 to 3. A null text is a missing
    // field: "5" checked for two numbers fails on the second with an empty text in the error.
    const bool read = text && (number.bWhole ? number.dLeast <= number.dMost &&
                                                   ParsePostedIntegerInRange(field, int64_t(std::ceil(number.dLeast)),
                                                                             int64_t(std::floor(number.dMost)), whole)
                                             : ParsePostedRealInRange(field, number.dLeast, number.dMost, real));
    if (!read) {
      RefusePostedValue(error, field);
      return false;
    }
    text = rest;
  }
  // Fields beyond count are not looked at: "1,2,x" passes when two numbers are asked for and both
  // fit.
  return true;
}

}  // namespace qz
