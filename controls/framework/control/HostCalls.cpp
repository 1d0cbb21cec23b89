/*
 * Runs event code, host procedures and page code for an element through the host execution object.
 * A list of values does not travel in the call itself: the values are pushed to the host one by
 * one, the list is closed, and only then does the event or procedure start. Both procedure calls
 * meet in CallHostProcedure, where scope objects hold the facade reference and the switched mode
 * while the host runs. Without a host object the procedure calls answer 0 and the object query
 * answers null.
 */
#include "controls/framework/control/HostCalls.h"

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/KeptState.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

// Switches a host mode to a value for its lifetime and puts the previous value back,
// however the scope is left.
class CHostModeScope {
 public:
  // SetModeValue answers the value it replaces, which is what the destructor puts back; with a
  // null host both ends do nothing.
  CHostModeScope(IHostExecution* host, int32_t mode, int32_t value)
      : m_pHost(host), m_nMode(mode), m_nPrevious(host ? host->SetModeValue(mode, value) : 0) {}
  ~CHostModeScope() {
    if (m_pHost) m_pHost->SetModeValue(m_nMode, m_nPrevious);
  }
  CHostModeScope(const CHostModeScope&) = delete;
  CHostModeScope& operator=(const CHostModeScope&) = delete;

 private:
  IHostExecution* m_pHost;
  int32_t m_nMode;
  int32_t m_nPrevious;
};

// Holds the reference GetFacade takes on the element.
class CFacadeReference {
 public:
  explicit CFacadeReference(CElement& element) : m_rElement(element), m_pFacade(element.GetFacade()) {}
  ~CFacadeReference() { m_rElement.Release(); }
  CFacadeReference(const CFacadeReference&) = delete;
  CFacadeReference& operator=(const CFacadeReference&) = delete;
  CElementFacade* Get() const { return m_pFacade; }

 private:
  CElement& m_rElement;
  CElementFacade* m_pFacade;
};

}  // namespace

int32_t RunEventWithArguments(CElement* element, int32_t event, bool forced, const CValue* values, int32_t count,
                              CXError* error) {
  if (!element) return 0;
  // With null values nothing is pushed, yet the list is still closed. Without a host object the
  // values are dropped and the event runs all the same.
  if (IHostExecution* host = element->GetHostObject()) {
    for (int32_t i = 0; values && i < count; ++i) host->PushArgument(values[i]);
    host->CloseArguments();
  }
  return RunEventWithMode(element, event, forced, error);
}

int32_t CallHostProcedure(CElement& element, void* procedure, void* arguments, bool modeFlag, IHostExecution* host,
                          CXError* error) {
  if (!host) return 0;
  const CKeptStateForgetScope forget;  // the procedure may change any control
  CFacadeReference facade(element);
  if (!modeFlag) return host->CallProcedure(procedure, arguments, facade.Get(), error);
  // Declared after the facade, so on the way out the mode goes back first and the element is
  // released after it.
  CHostModeScope mode(host, kHostModeProcedureCall, 1);
  return host->CallProcedure(procedure, arguments, facade.Get(), error);
}

int32_t CallProcedureWithValues(CElement& element, void* procedure, const CValue* values, int32_t count,
                                CXError* error) {
  IHostExecution* host = element.GetHostObject();
  if (!host) return 0;
  // Values must point to at least count entries; null is fine only with a count of 0.
  for (int32_t i = 0; i < count; ++i) host->PushArgument(values[i]);
  host->CloseArguments();
  return CallHostProcedure(element, procedure, nullptr, false, host, error);
}

void* QueryHostService31(CElement& element, void* argument) {
  IHostExecution* host = element.GetHostObject();
  return host ? host->QueryObject(kHostObjectKind31, argument) : nullptr;
}

int32_t CallEventCode(CContainerElement& element, int32_t event, IPageSite* page, IEventCodeExecutor& executor) {
  uint32_t offset = 0;
  uint32_t length = 0;
  // Leaves before the facade is taken, so an event without code takes no reference.
  if (!FindEventCodeInPage(element, page, event, offset, length)) return event == kEventInitialise ? 1 : 0;
  CFacadeReference facade(element);
  return executor.RunCode(offset, length, facade.Get());
}

void SendTextToRequest(CElement& element, const char16_t* text) {
  CXError ignored;
  if (IPageEngineLink* manager = PageEngineLinkOf(element)) manager->WriteRequestAnswerText(text, 1, &ignored);
}

}  // namespace qz
