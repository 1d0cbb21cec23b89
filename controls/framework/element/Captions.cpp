// The caption of captioned elements: plain, dynamic ("[%" ... "%]" parts the host
// evaluates) and multilingual texts, and the host queries of containers and
// captioned elements.
#include <string>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// Stores a caption together with a state that says how it must be read, and answers host queries
// for containers and captioned elements. SetCaption chooses the state, asking the host's text
// service whether a text with dynamic parts is acceptable. The getters then return the stored
// text, have the host evaluate it, or fetch the element's event code, depending on that state and
// on host flag 4. Queries that a captioned element does not handle pass to the container, and from
// there to the base element.
constexpr int32_t kEventBrowserCode = 7;
constexpr int32_t kEventCloneInit = 13;
constexpr int32_t kCloneRootState = 2;

// Null when the element has no host object; callers then go on without the service.
IHostTextService* TextServiceOf(CElement& element) {
  IHostExecution* host = element.GetHostObject();
  return host ? static_cast<IHostTextService*>(host->GetHostService(kHostServiceText)) : nullptr;
}

// The output is emptied first and a conversion result is ignored, so an empty value reads as "".
void ValueText(const CValue& value, CRefString& out) {
  out.Empty();
  if (!value.IsEmpty()) static_cast<void>(CValue::CopyAsString(value, 0, nullptr, out));
}

// A cheap test that spares the host call for ordinary texts; the host's answer decides.
bool HasDynamicParts(const CRefString& text) { return text.Find(u"[%") >= 0 && text.Find(u"%]") >= 0; }

// Whether the host accepts the text as the element's dynamic text (a refusal or an
// error: no).
bool HostAcceptsDynamicText(CElement& element, const CRefString& text) {
  IHostTextService* service = TextServiceOf(element);
  if (!service) return false;
  const std::string utf8 = platform::Utf16ToUtf8(std::u16string_view(text.GetText(), static_cast<size_t>(text.GetLength())));
  // Holds the facade until the host call is over and lets it go on every way out, a throw
  // included.
  const CIfacePtr<CElementFacade> facade(element.GetFacade());
  const int32_t accepted = service->RegisterDynamicText(facade.Get(), utf8.c_str());
  return accepted == 1;
}

// The value's text evaluated by the host's text service for the element, into the
// value: false when the host gives no text service; a failed evaluation throws.
bool EvaluateWithHost(CElement& element, CValue& result) {
  IHostTextService* service = TextServiceOf(element);
  if (!service) return false;
  CRefString text;
  ValueText(result, text);
  const CIfacePtr<CElementFacade> facade(element.GetFacade());
  const char16_t* message = nullptr;
  const char16_t* evaluated = service->EvaluateText(facade.Get(), text.GetText(), &message);
  // A null text means failure. The host's message is optional, so a missing one is raised as an
  // empty text.
  if (!evaluated) ThrowModuleError(errors::kErrWrappedCall, element.GetName(), message ? message : u"");
  RequireRefOk(result.SetText(evaluated));
  return true;
}

// The caption value made 8-bit (narrow) or wide.
void CaptionAs(const CValue& caption, bool narrow, CValue& result) {
  // Works on a copy, so the stored caption keeps its own kind.
  result.Assign(caption);
  if (result.IsEmpty()) {
    // An empty value becomes an empty text first, so the caller gets a text that the step below
    // can still make narrow. Values that are not text, such as numbers, keep their kind.
    RequireRefOk(result.SetText(u""));
  }
  const uint8_t kind = result.GetTypeCode();
  if (narrow && CValue::IsWideText(kind)) {
    static_cast<void>(CValue::ConvertToTextKind(0, 0, result));
  } else if (!narrow && CValue::IsNarrowTextType(kind)) {
    static_cast<void>(CValue::WidenTextKind(result));
  }
}

}  // namespace

// Stores the text without asking the host about dynamic parts, whatever state the caption had
// before.
void CCaptionedElement::SetCaptionText(const char16_t* text) {
  RequireRefOk(m_oCaption.SetText(text ? text : u""));
  m_nCaptionState = kCaptionPlain;
}

void CCaptionedElement::GetCaptionText(COwnedString& out) const {
  CRefString text;
  ValueText(m_oCaption, text);
  // An empty caption is handed out as null, not as "".
  out.Set(text.GetLength() > 0 ? text.GetText() : nullptr);
}

void CCaptionedElement::SetCaption(const CValue& value) {
  CRefString text;
  ValueText(value, text);
  const bool hostMode4 = HasHostFlag4();
  // Under host flag 4 an empty text leaves a caption in any state but plain untouched.
  if (hostMode4 && text.GetLength() == 0 && m_nCaptionState != kCaptionPlain) return;
  if (m_nCaptionState < kCaptionDynamic) {
    bool dynamic = false;
    if (!hostMode4 && HasDynamicParts(text)) {
      // A host error counts as a refusal here: the text is still stored, only as plain.
      try {
        dynamic = HostAcceptsDynamicText(*this, text);
      } catch (const CXError&) {
        dynamic = false;
      }
    }
    RequireRefOk(m_oCaption.SetString(text));
    m_nCaptionState = dynamic ? kCaptionEvaluated : kCaptionPlainChecked;
    return;
  }
  // The caption is already dynamic. Under host flag 4 the text is dropped and just the dynamic
  // state is kept; otherwise the new text must be accepted by the host, and a refused one leaves
  // both text and state as they were. Unlike above, a host error reaches the caller.
  if (hostMode4) {
    RequireRefOk(m_oCaption.SetText(u""));
    m_nCaptionState = kCaptionDynamic;
  } else if (HostAcceptsDynamicText(*this, text)) {
    RequireRefOk(m_oCaption.SetString(text));
    m_nCaptionState = kCaptionEvaluated;
  }
}

void CCaptionedElement::GetCaptionValue(CValue& result) {
  CaptionAs(m_oCaption, !IsUnicodeElement(), result);
  if (m_nCaptionState == kCaptionPlain) return;
  if (HasHostFlag4()) {
    RequireRefOk(result.SetText(u""));
    return;
  }
  // Without a text service the stored text, already in the right width, is the answer.
  if (!EvaluateWithHost(*this, result)) return;
  // The evaluation puts a wide text in the result, so the narrowing done by CaptionAs has to be
  // repeated.
  if (!IsUnicodeElement()) static_cast<void>(CValue::ConvertToTextKind(0, 0, result));
}

void CCaptionedElement::GetCaption(CValue& result, bool narrow) {
  // Under host flag 4 the stored text is given out only in the checked plain state; the others
  // read as empty.
  if (HasHostFlag4() && m_nCaptionState != kCaptionPlainChecked) {
    RequireRefOk(result.SetText(u""));
    return;
  }
  CaptionAs(m_oCaption, narrow && !IsUnicodeElement(), result);
  switch (m_nCaptionState) {
    case kCaptionPlain: {
      // The answer is ignored on purpose of the flow: with no text service the result still holds
      // the stored caption.
      EvaluateWithHost(*this, result);
      return;
    }
    case kCaptionDynamic: {
      // The element's browser code (event 7) from the page's code buffer, in UTF-8; a
      // page that keeps none gives the empty text.
      std::string code;
      GetEventCodeText(*this, GetPage(), code);
      RequireRefOk(result.SetText(platform::Utf8ToUtf16(code).c_str()));
      return;
    }
    default: return;
  }
}

int32_t CContainerElement::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  switch (query.GetKind()) {
    case kQueryCloneEvents:
      // Other sub-kinds run no event, yet the query still counts as answered.
      if (query.GetSubKind() == 1) {
        IHostExecution* host = GetHostObject();
        for (CElement* child : m_tabChildren) {
          if (host && child->GetCloneState() == kCloneRootState) {
            const CKeptStateForgetScope forget;  // the event's code may change any control
            host->RunEventCode(child->GetElementObject(), child->GetUniqueId(), kEventCloneInit, nullptr);
          }
        }
      }
      return 1;
    case kQueryJsonValue:
    case kQueryJsonObject:
    case kQueryJsonManagerObject: return AnswerJsonQuery(query, answer);
    case kQueryAnyChildVisible: {
      bool visible = false;
      // Looks at direct children and their own visibility only; a container without children
      // answers false.
      for (CElement* child : m_tabChildren) visible = visible || child->IsVisibleSelf();
      answer.oResult.SetBoolean(visible ? 1 : 0);
      return 1;
    }
    default: return CElement::QueryInfo(query, answer);
  }
}

int32_t CCaptionedElement::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  // Plain captions are copied into the answer. In other states event 7 runs on the host and this
  // method leaves the result alone; without a host the query is still answered with 1.
  if (query.GetKind() != kQueryCaption) return CContainerElement::QueryInfo(query, answer);
  if (m_nCaptionState == kCaptionPlain || m_nCaptionState == kCaptionPlainChecked) {
    answer.oResult.Assign(m_oCaption);
  } else if (IHostExecution* host = GetHostObject()) {
    const CKeptStateForgetScope forget;  // the event's code may change any control
    host->RunEventCode(GetElementObject(), GetUniqueId(), kEventBrowserCode, nullptr);
  }
  return 1;
}

}  // namespace qz
