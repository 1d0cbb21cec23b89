#pragma once
// CRefObjArray: an array of pointers to CRefCountedObjects, each holding one
// reference that the array releases when it is emptied or destroyed.
#include "foundation/core/QZUnknown.h"
#include "foundation/containers/TypedArray.h"

namespace qz {

class CRefObjArray : public CTypedArray<CRefCountedObject*> {
 public:
  explicit CRefObjArray(int32_t growthStep) : CTypedArray<CRefCountedObject*>(growthStep) {}
  ~CRefObjArray() override { ReleaseAll(); }

  // Releases every non-null element; count 0 (the storage stays).
  void ReleaseAll() {
    for (CRefCountedObject* object : *this) {
      if (object != nullptr) object->Release();
    }
    SetCount(0);
  }
  // Releases every element and frees the storage.
  void ReleaseAllAndFree() {
    ReleaseAll();
    Destroy();
  }
};

}  // namespace qz
