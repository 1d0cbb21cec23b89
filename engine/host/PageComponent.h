#pragma once
// The component object the host's virtual machine calls the module's language
// functions with. The host creates it through pQueryProxy 60 or the descriptor's
// factory and destroys it through Destroy. It carries the error object in which a
// function records its numbered errors, the call record of the function being run,
// and the threads that created it and that run the current call.
#include <cstdint>

#include "engine/host/FunctionComponent.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

class IHostExecution;

// The host's call record of a language function: its first word is the call's
// language execution object, the third the function number (1-based entry of the
// function table), the fourth an extra value.
struct CHostCallRecord {
  void* pExecution;
  intptr_t nWord1;
  int32_t nFunctionNumber;
  intptr_t nExtra;
};

class CComponentObject {
 public:
  CComponentObject();
  CComponentObject(const CComponentObject&) = delete;
  CComponentObject& operator=(const CComponentObject&) = delete;

  virtual int32_t GetKind() = 0;          // 0
  virtual int32_t GetVersion() = 0;       // 1
  virtual int32_t GetModuleNumber() = 0;  // 2
  virtual void Hook3() {}                 // 3
  virtual void Hook4() {}                 // 4
  virtual void Hook5() {}                 // 5
  // 6: deletes the object; answers 0.
  virtual int32_t Destroy();
  virtual intptr_t Query(intptr_t /*argument*/) { return 0; }  // 7
  virtual CXError* GetError() { return m_pError; }             // 8
  virtual int32_t CallIsReady() { return IsReady(); }           // 9
  virtual void CallNotify() { Notify(); }                       // 10
  // 11: option 1 sets the creating thread to the value (answers 1); others answer 0.
  virtual int32_t SetOption(int32_t option, intptr_t value);
  // 12: installs the call record, records the calling thread, answers the previous record.
  virtual CHostCallRecord* SwapCaller(CHostCallRecord* call);
  // 13: runs the record's function with the record installed; the previous record is
  // put back also when Run throws. Answers Run's answer.
  virtual intptr_t CallWithCaller(CHostCallRecord* call);
  // 14: the same with RunEx; answers 1 when the error object is cleared afterwards.
  virtual int32_t CallWithCallerEx(CHostCallRecord* call);
  virtual void CallRunEnd(intptr_t argument) { RunEnd(argument); }  // 15
  virtual void Hook16(intptr_t /*argument*/) {}                     // 16
  virtual void Hook17() {}                                          // 17
  virtual ~CComponentObject();                                      // 18 (releases the error object)
  virtual int32_t IsReady() { return 1; }                           // 19
  virtual void Notify() {}                                          // 20
  virtual intptr_t Run(int32_t /*functionNumber*/) { return 0; }    // 21
  virtual void RunEx(int32_t /*functionNumber*/, intptr_t /*extra*/) {}  // 22
  virtual void RunEnd(intptr_t /*argument*/) {}                     // 23

  // --- for the language functions ---
  CHostCallRecord* GetCurrentCall() const { return m_pCurrentCall; }
  // The call's language execution object, null outside a call.
  void* GetCallExecution() const { return m_pCurrentCall ? m_pCurrentCall->pExecution : nullptr; }
  uint32_t GetCreatingThread() const { return m_nCreatingThread; }
  uint32_t GetCallingThread() const { return m_nCallingThread; }
  // The name of the function of the current call; empty outside a call and while the
  // host's descriptor names cannot name it.
  void GetCurrentFunctionName(CRefString& out) const;

 protected:
  CHostCallRecord* m_pCurrentCall = nullptr;
  CXError* m_pError;
  uint32_t m_nCreatingThread;
  uint32_t m_nCallingThread = 0;
};

// The component the host's virtual machine passes to every entry stub; its function side
// gives the stubs its error object, call counter, shared text and pending text.
class CPageComponent : public CComponentObject, public IFunctionComponent {
 public:
  CPageComponent() = default;
  int32_t GetKind() override { return 8; }
  int32_t GetVersion() override { return 2; }
  int32_t GetModuleNumber() override { return 31; }
  ~CPageComponent() override;

  // --- IFunctionComponent ---
  CXError* GetCallError() override { return GetError(); }
  // The stub's own call record serves as the current call: the component keeps the
  // host's call record (GetCurrentCall), not the stub's.
  CFunctionCallContext* GetFunctionCall() override { return nullptr; }
  // The first word is the call counter, incremented atomically.
  int32_t IncrementCallCounter() override;
  CRefString& GetSharedText() override { return m_sTextA; }
  CPendingText& GetPendingText() override { return m_oPendingText; }

  // The nesting pair: while a page runs nested, the 0-based function-table positions of
  // the function that started the run and of the one that ends it; null outside
  // nested runs. The run puts the previous pair back on every exit.
  const int32_t* GetNestingPair() const { return m_pNestingPair; }
  const int32_t* SwapNestingPair(const int32_t* pair) {
    const int32_t* previous = m_pNestingPair;
    m_pNestingPair = pair;
    return previous;
  }
  // Set by the page loader while a newly loaded page's opening code runs: a refresh asked
  // from there is refused with a warning.
  bool m_bRefreshBlocked = false;
  // Non-zero while the component opens a page (the opening sequence puts the previous
  // value back however the opening ends).
  int32_t m_nOpeningPage = 0;

  // The three words and texts the language functions use. The third word is also set
  // by the host through the control proxy.
  int32_t m_anWordsA[3] = {};
  CRefString m_sTextA;
  int32_t m_anWordsB[3] = {};
  CRefString m_sTextB;
  CPendingText m_oPendingText;

 private:
  const int32_t* m_pNestingPair = nullptr;
};

// Records a numbered error of the source with its inserts in the component's error
// object; the language function then returns normally.
template <typename... Inserts>
void SetError(CComponentObject& component, const CErrorSource& source, int32_t id, const Inserts&... inserts) {
  component.GetError()->SetError(source, id, inserts...);
}
// Copies an error into the component's error object; null clears it.
void TakeError(CComponentObject& component, const CXError* error);

// A new component for the host, or null when it cannot be made. Never throws.
void* CreatePageComponent() noexcept;

}  // namespace qz
