#include "foundation/values/ValueArray.h"

#include <memory>

#include "foundation/values/Value.h"

namespace qz {

CValueArray::CValueArray() : CTypedArray<CValue*>(20) {}

CValueArray::~CValueArray() { Clear(); }

CValue* CValueArray::AddCopy(const CValue& value) {
  auto copy = std::make_unique<CValue>(value);
  Add(copy.get());  // may throw when growing; the copy is freed then
  return copy.release();
}

void CValueArray::Clear() {
  for (CValue* value : *this) delete value;
  SetCount(0);
}

}  // namespace qz
