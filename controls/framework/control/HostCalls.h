#pragma once
// Element operations that go through the host execution object: event code run with
// arguments, host procedure calls, the host's objects by kind, event code run through
// a caller's executor, and texts sent to the current web request.
#include <cstdint>

namespace qz {

class CContainerElement;
class CElement;
class CElementFacade;
class CValue;
class CXError;
class IHostExecution;
class IPageSite;

// The host mode that a procedure call may switch on for its duration.
inline constexpr int32_t kHostModeProcedureCall = 159;
// The kind of host object QueryHostService31 asks for.
inline constexpr int32_t kHostObjectKind31 = 31;

// Pushes each of the `count` values to the element's host execution object, closes the
// argument list, then runs the event (RunEventWithMode). 0 without element.
int32_t RunEventWithArguments(CElement* element, int32_t event, bool forced, const CValue* values, int32_t count,
                              CXError* error);

// Calls a host procedure on `host` with the element's facade as the current object.
// With `modeFlag`, the host's mode 159 is 1 during the call and gets its previous
// value back afterwards, also when the call throws. Answers the host's result (0
// without host object).
int32_t CallHostProcedure(CElement& element, void* procedure, void* arguments, bool modeFlag, IHostExecution* host,
                          CXError* error);

// A procedure of the page's language called once with values: each value is pushed to
// the element's host execution object, the argument list closed, and the procedure run
// through CallHostProcedure (without mode 159). Answers the procedure's answer; 0
// without host object. The enumerations of the trees hand their nodes over this way.
int32_t CallProcedureWithValues(CElement& element, void* procedure, const CValue* values, int32_t count,
                                CXError* error);

// The host's object of kind 31 made from the argument; null without host object.
void* QueryHostService31(CElement& element, void* argument);

// Runs code blocks of the page for a caller (the code block's place in the page's
// code buffer and the element's facade).
class IEventCodeExecutor {
 public:
  virtual int32_t RunCode(uint32_t offset, uint32_t length, CElementFacade* element) = 0;

 protected:
  ~IEventCodeExecutor() = default;
};

// Runs the element's code of the event in `page` through the executor with the
// element's facade and answers the executor's answer; without code, answers 1 for the
// initialisation event (12) and 0 for any other.
int32_t CallEventCode(CContainerElement& element, int32_t event, IPageSite* page, IEventCodeExecutor& executor);

// Sends a text to the current web request of the manager of the element's page;
// errors are ignored (nothing is sent for an element of no manager).
void SendTextToRequest(CElement& element, const char16_t* text);

}  // namespace qz
