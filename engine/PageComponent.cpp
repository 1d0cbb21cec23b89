/*
 * Implements the object through which the host runs language functions. Each call installs its
 * call record and thread id, runs the function, and puts the earlier record back, so nested calls
 * unwind in order. The error object is shared state: it is held from construction to destruction,
 * and its cleared state decides the answer of CallWithCallerEx.
 */
#include "engine/host/PageComponent.h"

#include <atomic>
#include <new>

#include "engine/ThreadId.h"

namespace qz {

CComponentObject::CComponentObject() : m_pError(new CXError()), m_nCreatingThread(CurrentThreadId()) {
  m_pError->AddRef();
}

CComponentObject::~CComponentObject() {
  CXError* error = m_pError;
  m_pError = nullptr;
  if (error) error->Release();
}

int32_t CComponentObject::Destroy() {
  // Needs an object made with new, as CreatePageComponent does; no member may be touched
  // afterwards.
  delete this;
  return 0;
}

int32_t CComponentObject::SetOption(int32_t option, intptr_t value) {
  if (option != 1) return 0;
  m_nCreatingThread = static_cast<uint32_t>(value);
  return 1;
}

// Restores nothing itself: the caller must pass the returned record back in later.
CHostCallRecord* CComponentObject::SwapCaller(CHostCallRecord* call) {
  CHostCallRecord* previous = m_pCurrentCall;
  m_pCurrentCall = call;
  m_nCallingThread = CurrentThreadId();
  return previous;
}

namespace {

// Puts the remembered call record back when the call ends, thrown or not.
class CCallerRestore {
 public:
  CCallerRestore(CHostCallRecord*& slot, uint32_t& thread, CHostCallRecord* call)
      : m_slot(slot), m_thread(thread), m_previous(slot) {
    m_slot = call;
    m_thread = CurrentThreadId();
  }
  ~CCallerRestore() {
    // The thread id is not rolled back: after a nested call it names the thread that ended that
    // call.
    m_thread = CurrentThreadId();
    m_slot = m_previous;
  }
  CCallerRestore(const CCallerRestore&) = delete;
  CCallerRestore& operator=(const CCallerRestore&) = delete;

 private:
  CHostCallRecord*& m_slot;
  uint32_t& m_thread;
  CHostCallRecord* m_previous;
};

}  // namespace

intptr_t CComponentObject::CallWithCaller(CHostCallRecord* call) {
  CCallerRestore restore(m_pCurrentCall, m_nCallingThread, call);
  return Run(call ? call->nFunctionNumber : 0);
}

int32_t CComponentObject::CallWithCallerEx(CHostCallRecord* call) {
  {
    // The inner scope puts the outer record back before the error is read.
    CCallerRestore restore(m_pCurrentCall, m_nCallingThread, call);
    RunEx(call ? call->nFunctionNumber : 0, call ? call->nExtra : 0);
  }
  return m_pError->IsCleared() ? 1 : 0;
}

void CComponentObject::GetCurrentFunctionName(CRefString& out) const {
  // The host's descriptor names give the name of the call's function (its number counts
  // table entries from 1); empty outside a call.
  out.Empty();
  if (m_pCurrentCall && m_pCurrentCall->nFunctionNumber > 0) {
    // Function number 1 reads table entry 0; the check above keeps 0 from wrapping round in the
    // unsigned index.
    LoadFunctionName(out, static_cast<uint32_t>(m_pCurrentCall->nFunctionNumber - 1));
  }
}

CPageComponent::~CPageComponent() {
  m_sTextA.Empty();
  m_sTextB.Empty();
  m_oPendingText.oText.Empty();
}

int32_t CPageComponent::IncrementCallCounter() {
  // Answers the value after adding, so simultaneous callers get different numbers; relaxed order
  // synchronises no other data.
  return std::atomic_ref<int32_t>(m_anWordsA[0]).fetch_add(1, std::memory_order_relaxed) + 1;
}

void TakeError(CComponentObject& component, const CXError* error) {
  CXError* own = component.GetError();
  if (error) {
    own->CopyFrom(*error);
  } else {
    // A null error means success and wipes what an earlier call left.
    own->Clear();
  }
}

void* CreatePageComponent() noexcept {
  try {
    CComponentObject* component = new CPageComponent();
    return component;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace qz
