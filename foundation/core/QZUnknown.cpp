// Interlocked reference counting of the module's own objects.
#include "foundation/core/QZUnknown.h"

#include <atomic>

namespace qz {

int32_t CQZUnknown::AddRef() { return std::atomic_ref<int32_t>(m_refCount).fetch_add(1) + 1; }

int32_t CQZUnknown::Release() {
  // fetch_sub answers the old count, so one less is this call's own result: of two releases racing
  // from 2, one gets 1, the other 0 and deletes.
  int32_t count = std::atomic_ref<int32_t>(m_refCount).fetch_sub(1) - 1;
  if (count == 0) delete this;
  // The local copy is answered because m_refCount is gone once the object is deleted.
  return count;
}

int32_t CQZUnknown::GetRefCount() const {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_refCount)).load();
}

int32_t CRefCountedObject::AddRef() { return std::atomic_ref<int32_t>(m_refCount).fetch_add(1) + 1; }

int32_t CRefCountedObject::Release() {
  int32_t count = std::atomic_ref<int32_t>(m_refCount).fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

int32_t CRefCountedObject::GetRefCount() const {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_refCount)).load();
}

}  // namespace qz
