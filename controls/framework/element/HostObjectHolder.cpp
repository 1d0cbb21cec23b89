/*
 * Moves a counted host object in and out of a holder by atomic exchange, so that each reference is
 * released only by the call that took the pointer out.
 */
#include "controls/framework/element/HostObjectHolder.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/facades/ElementFacade.h"

namespace qz {
namespace {

constexpr int32_t kNotifyHolderReleases = 13;
constexpr int32_t kEmptyMode = 3;

}  // namespace


CHostObjectHolder::~CHostObjectHolder() {
  // Only the reference is dropped here: unlike Detach, no owner call and no notification 13.
  if (IHostExecution* host = m_pHost.exchange(nullptr)) host->Release();
}

void CHostObjectHolder::Attach(IHostExecution* host, CElement* owner) {
  // Counted before the old object is released, so attaching the object already held cannot drop
  // its last reference.
  if (host) host->AddRef();
  if (IHostExecution* old = m_pHost.exchange(host, std::memory_order_acq_rel)) old->Release();
  if (host && owner) {
    // The owner's facade without a reference of the host.
    CElementFacade* facade = owner->GetFacade();
    host->SetOwnerFacade(facade);
    facade->Release();
  }
  m_nMode.store(host ? host->GetMode() : kEmptyMode, std::memory_order_relaxed);
  m_nTextWidth.store(host ? host->GetTextWidth() : 0, std::memory_order_relaxed);
}

void CHostObjectHolder::Detach(bool first, bool second) {
  IHostExecution* host = m_pHost.exchange(nullptr, std::memory_order_acq_rel);
  if (host) {
    // With both flags set only ClearOwner runs; with neither, the object just gets the
    // notification.
    if (first) {
      host->ClearOwner();
    } else if (second) {
      host->ClearOwnerFinal();
    }
    // Must precede Release, which may give up the last reference.
    host->Notify(kNotifyHolderReleases);
    host->Release();
  }
  m_nMode.store(kEmptyMode, std::memory_order_relaxed);
  m_nTextWidth.store(0, std::memory_order_relaxed);
}

CHostObjectHolder& DefaultHostObjectHolder() {
  // Statically initialised; its destructor releases the object at process exit.
  static CHostObjectHolder holder;
  return holder;
}


}  // namespace qz
