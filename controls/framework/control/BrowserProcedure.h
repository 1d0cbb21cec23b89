#pragma once
// A server procedure of a control that the browser called: what the host hands the
// control (the call with its answer object, answer flags and posted parameters) and
// what it runs on the host's side (arguments, the procedure, the host's call state).
// CControl::AnswerBrowserProcedureCall drives it; the answer leaves through the
// web-server service (ProcedureAnswer.h).
#include <cstdint>

namespace qz {

class CElementFacade;
class CValue;
class CXError;

// The host's answer object of the call.
class IProcedureAnswerObject {
 public:
  // Slot 0: 1 when the module is to send the answer.
  virtual int32_t GetMode() = 0;
  // Slot 1: an error met while the answer was written.
  virtual void ReportError(const CXError& error) = 0;

 protected:
  ~IProcedureAnswerObject() = default;
};

class IBrowserProcedureCall {
 public:
  // Bits 0 and 1 of the answer flags: an AJAX answer is wanted (bit 0 also selects
  // tracking state 2 over 3).
  static constexpr uint32_t kAnswerAjaxBits = 0x3;
  static constexpr uint32_t kAnswerAjaxFull = 0x1;
  // The host's call state in which no answer is sent.
  static constexpr int32_t kCallStateNoAnswer = 14;

  virtual IProcedureAnswerObject* GetAnswerObject() = 0;  // slot 0
  virtual uint32_t GetAnswerFlags() = 0;                  // slot 1
  // Slots 2 and 3: the posted parameters, as UTF-8 texts.
  virtual int32_t GetParameterCount() = 0;
  virtual const char* GetParameter(int32_t index) = 0;
  // Slots 4 and 5: one argument for the procedure, a converted value or the raw text.
  virtual void PushArgument(const CValue& value) = 0;
  virtual void PushRawArgument(const char* text) = 0;
  // Slot 6: runs the procedure with the facade as the host's current object and the
  // answer object; the result value receives what it returned. Answers true when the
  // host ran it; a failure is thrown as CXError.
  virtual bool RunProcedure(CElementFacade* current, IProcedureAnswerObject* answer, CValue& result) = 0;
  // Slot 7: the host's call state after the run.
  virtual int32_t GetCallState() = 0;

 protected:
  ~IBrowserProcedureCall() = default;
};

}  // namespace qz
