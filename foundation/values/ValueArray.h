#pragma once
// CValueArray: a dynamic array of language values it owns, held by pointer
// (growth step 20). Emptying or destroying the array destroys the values.
#include <cstdint>

#include "foundation/containers/TypedArray.h"

namespace qz {

class CValue;

class CValueArray : public CTypedArray<CValue*> {
 public:
  CValueArray();
  ~CValueArray() override;

  // Appends a new heap copy of the value; answers the copy.
  CValue* AddCopy(const CValue& value);
  // Destroys every value; count 0 (the storage stays).
  void Clear();

  // Two words kept beside the array for its owner; zero after construction and
  // untouched by the array's own operations.
  int32_t m_nExtra1 = 0;
  int32_t m_nExtra2 = 0;
};

}  // namespace qz
