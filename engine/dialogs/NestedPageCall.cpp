/*
 * Shows message and dialog boxes by running built-in pages. ShowMessageBox and ShowDialogBox each
 * build a call object on the stack and give it to the site's runner as pusher, so PushParameters
 * is reached from inside RunBuiltInPageCall. The call object must therefore outlive that run, and
 * its destructor drops the page reference afterwards.
 */
#include "engine/dialogs/NestedPageCall.h"

#include "engine/host/PageComponent.h"
#include "engine/host/LanguageContext.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

bool HasTitleText(const char16_t* text) { return text != nullptr && *text != u'\0'; }

}  // namespace

CNestedPageCall::CNestedPageCall(INestedCallPage* target, INestedCallPage* calling, CComponentObject* component,
                                 int32_t value)
    : m_pTarget(target), m_pCalling(calling), m_pComponent(component), m_nValue(value) {
  if (m_pTarget) {
    m_pTarget->AddRef();
    const char16_t* name = m_pTarget->GetContextName();
    m_sTargetName = CRefString(name ? name : u"");
  }
  if (m_pCalling) m_pCalling->NestedCallBegins();
}

CNestedPageCall::~CNestedPageCall() {
  // The context value is read from the target, so this must come before the Release below.
  if (m_pCalling) m_pCalling->NestedCallEnds(m_pTarget ? m_pTarget->GetContextValue() : 0);
  m_sTargetName.Empty();
  if (m_pTarget) m_pTarget->Release();
}

// The base gets no calling page, so a titled call sends no begin or end notice. The current page
// may be null too, hence the check on GetTarget() below.
CTitledPageCall::CTitledPageCall(IDialogCallSite& site, INestedCallPage* target, bool flag)
    : CNestedPageCall(target ? target : site.GetCurrentPage(), nullptr, site.GetComponent(), 0),
      m_pNumbers(flag ? &kTitledCallNumbersSet : &kTitledCallNumbersClear) {
  const char16_t* componentTitle = site.GetComponentTitle();
  if (HasTitleText(componentTitle)) {
    m_bTitleFromComponent = true;
    m_sTitle = CRefString(componentTitle);
  } else if (GetTarget() && HasTitleText(GetTarget()->GetTitle())) {
    m_sTitle = CRefString(GetTarget()->GetTitle());
  } else {
    const char16_t* name = site.GetExecutionName();
    m_sTitle = CRefString(name ? name : u"");
  }
}

CMessageBoxCall::CMessageBoxCall(IDialogCallSite& site, const char16_t* message, int32_t type, int32_t kind)
    : CTitledPageCall(site, nullptr, false),
      m_sMessage(message ? message : u""),
      m_nType(type),
      m_nKind(NormaliseMessageBoxKind(type, kind)) {}

int32_t CMessageBoxCall::PushParameters(IHostLanguageContext& context) {
  context.PushTextParameter(GetTitle().GetText(), 0);
  context.PushTextParameter(m_sMessage.GetText(), 0);
  context.PushIntegerParameter(m_nType);
  context.PushIntegerParameter(m_nKind);
  return kMessageBoxParameterCount;
}

CDialogBoxCall::CDialogBoxCall(IDialogCallSite& site, CDialogBoxDescription& description)
    : CTitledPageCall(site, nullptr, false), m_site(site), m_description(description) {
  // Overwrites the caller's description, whose title WriteDialogJson later reads.
  m_description.title = GetTitle();
}

int32_t CDialogBoxCall::PushParameters(IHostLanguageContext& context) {
  CValue json;
  IHostJsonBuilder* object = m_site.CreateJsonObject(json);
  if (object == nullptr) return 0;
  const char16_t* label = m_site.GetOptionalLabel();
  // A place for the "valeur" member is asked for only with an input, so m_pValeur otherwise stays
  // null. On failure nothing is pushed and the count is 0.
  if (!WriteDialogJson(m_description, label, *object, m_description.input ? &m_pValeur : nullptr)) return 0;
  context.PushValueParameter(json);
  return 1;
}

int32_t ShowMessageBox(IDialogCallSite& site, const char16_t* message, int32_t type, int32_t kind) {
  CMessageBoxCall call(site, message, type, kind);
  bool answered = false;
  const int64_t answer = RunBuiltInPageCall(site.GetRunner(call), MessageBoxEntries(site.IsProjectStyled()),
                                            kMessageBoxCallName, kMessageBoxCallName, answered);
  // `answered` needs no check here: an unanswered run gives 0, which is also the result for
  // answers outside 1 to 7.
  return MessageBoxButton(answer);
}

int64_t ShowDialogBox(IDialogCallSite& site, CDialogBoxDescription& description) {
  CDialogBoxCall call(site, description);
  bool answered = false;
  const int64_t answer =
      RunBuiltInPageCall(site.GetRunner(call), DialogBoxEntries(), kDialogBoxCallName, kDialogBoxCallName, answered);
  // The input is written before the callback runs, so the callback already finds the new value
  // there. A failed read leaves the input as it was.
  if (answered && description.input != nullptr && call.GetValeur() != nullptr) {
    CValue value;
    if (call.GetValeur()->ReadValue(value)) static_cast<void>(description.input->WriteValue(value));
  }
  // The procedure given is called back with the answer once the dialog has ended.
  if (answered && description.callback != nullptr) {
    CComponentObject* component = site.GetComponent();
    description.callback->Call(answer, component ? component->GetError() : nullptr);
  }
  return answer;
}

}  // namespace qz
