#pragma once
// CQZUnknown: the reference-counted base of the module's own objects (error
// objects, streams, the serialization stream, the named-node collection).
// Layout: vptr, then the 32-bit count. Virtual slot 0 is the deleting
// destructor, slot 1 Release.
#include <cstdint>

namespace qz {

class CQZUnknown {
 public:
  CQZUnknown() = default;
  CQZUnknown(const CQZUnknown&) = delete;
  CQZUnknown& operator=(const CQZUnknown&) = delete;

  virtual ~CQZUnknown() = default;  // slot 0
  // Slot 1: interlocked decrement; at 0 the object is deleted and 0 answered,
  // else the new count.
  virtual int32_t Release();

  // Interlocked increment; answers the new count.
  int32_t AddRef();
  int32_t GetRefCount() const;

 protected:
  int32_t m_refCount = 1;
};

// CRefCountedObject: the count lives in the word after the vptr; Release
// deletes through the deleting destructor at 0.
class CRefCountedObject {
 public:
  CRefCountedObject() = default;
  CRefCountedObject(const CRefCountedObject&) = delete;
  CRefCountedObject& operator=(const CRefCountedObject&) = delete;
  virtual ~CRefCountedObject() = default;

  int32_t AddRef();
  int32_t Release();
  int32_t GetRefCount() const;

 protected:
  int32_t m_refCount = 1;
};

}  // namespace qz
