#pragma once
// Generic holders: each is one pointer, releases its object on destruction,
// nulls the pointer on Reset, and accepts null. They differ only in how the held
// object is released; that operation belongs to the held interface.
#include <cstdint>
#include <utility>

#include "foundation/core/QZUnknown.h"

namespace qz {

namespace holders {

// The release policies.
struct CallRelease {
  template <class T>
  static void Release(T* object) { object->Release(); }
};
struct CallReleaseZero {  // host data-layer objects: Release(0)
  template <class T>
  static void Release(T* object) { object->Release(0); }
};
struct CallDelete {
  template <class T>
  static void Release(T* object) { delete object; }
};

// A move-only holder that releases through Policy.
template <class T, class Policy>
class CReleasingPtr {
 public:
  CReleasingPtr() noexcept = default;
  explicit CReleasingPtr(T* object) noexcept : m_object(object) {}
  CReleasingPtr(const CReleasingPtr&) = delete;
  CReleasingPtr& operator=(const CReleasingPtr&) = delete;
  CReleasingPtr(CReleasingPtr&& other) noexcept : m_object(other.Detach()) {}
  CReleasingPtr& operator=(CReleasingPtr&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  ~CReleasingPtr() { Reset(); }

  // Releases the held object (if any) and holds `object` instead.
  void Reset(T* object = nullptr) noexcept {
    T* old = m_object;
    m_object = object;
    if (old) Policy::Release(old);
  }
  T* Detach() noexcept { return std::exchange(m_object, nullptr); }
  T* Get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T** GetAddress() noexcept { return &m_object; }
  explicit operator bool() const noexcept { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

}  // namespace holders

// A module object of the reference-counted family (AddRef/Release): copying
// shares; Assign adds a reference to the new object before releasing the old
// one and does nothing when the pointer is unchanged.
template <class T>
class CRefPtr {
 public:
  CRefPtr() noexcept = default;
  // Takes over one reference the caller owns.
  explicit CRefPtr(T* object) noexcept : m_object(object) {}
  CRefPtr(const CRefPtr& other) noexcept : m_object(other.m_object) {
    if (m_object) m_object->AddRef();
  }
  CRefPtr(CRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  CRefPtr& operator=(const CRefPtr& other) noexcept {
    Assign(other.m_object);
    return *this;
  }
  CRefPtr& operator=(CRefPtr&& other) noexcept {
    if (this != &other) {
      Release();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  ~CRefPtr() { Release(); }

  void Assign(T* object) noexcept {
    if (object == m_object) return;
    if (object) object->AddRef();
    T* old = std::exchange(m_object, object);
    if (old) old->Release();
  }
  // Takes over one reference without adding one.
  void Attach(T* object) noexcept {
    T* old = std::exchange(m_object, object);
    if (old) old->Release();
  }
  void Release() noexcept {
    T* old = std::exchange(m_object, nullptr);
    if (old) old->Release();
  }
  void Reset() noexcept { Release(); }
  T* Detach() noexcept { return std::exchange(m_object, nullptr); }
  T* Get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  explicit operator bool() const noexcept { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

// A host interface, released through its own Release.
template <class T>
using CIfacePtr = holders::CReleasingPtr<T, holders::CallRelease>;
// A host data-layer object, released through Release(0).
template <class T>
using CDataObjPtr = holders::CReleasingPtr<T, holders::CallReleaseZero>;
// A host runtime object (a bound variable or item).
template <class T>
using CHostObjPtr = holders::CReleasingPtr<T, holders::CallRelease>;
// A host description object.
template <class T>
using CHostDescPtr = holders::CReleasingPtr<T, holders::CallRelease>;
// A language-runtime object.
template <class T>
using CVmCodeRef = holders::CReleasingPtr<T, holders::CallRelease>;
// An attached object.
template <class T>
using CAttachedObjectPtr = holders::CReleasingPtr<T, holders::CallRelease>;
// An owned object, deleted through its deleting destructor.
template <class T>
using COwnedObjectPtr = holders::CReleasingPtr<T, holders::CallDelete>;
// A CRefCountedObject (or derived), released through CRefCountedObject::Release.
template <class T = CRefCountedObject>
using CRefCountedPtr = holders::CReleasingPtr<T, holders::CallRelease>;

// A plain pointer that is not released.
template <class T>
class CPointerHolder {
 public:
  CPointerHolder() noexcept = default;
  explicit CPointerHolder(T* pointer) noexcept : m_pointer(pointer) {}
  T* Get() const noexcept { return m_pointer; }
  void Reset(T* pointer = nullptr) noexcept { m_pointer = pointer; }

 private:
  T* m_pointer = nullptr;
};

// Saves a variable and writes the saved value back on destruction (on every path out of
// a scope that changes it for a while).
template <typename T>
class CScopedRestore {
 public:
  explicit CScopedRestore(T* variable) noexcept : m_variable(variable), m_saved(variable ? *variable : T{}) {}
  CScopedRestore(const CScopedRestore&) = delete;
  CScopedRestore& operator=(const CScopedRestore&) = delete;
  ~CScopedRestore() {
    if (m_variable) *m_variable = m_saved;
  }

 private:
  T* m_variable;
  T m_saved;
};

}  // namespace qz
