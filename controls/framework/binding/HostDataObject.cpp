/*
 * Copies bytes between a text buffer and a host data object, one function for each direction, and
 * reports failure through the return value: 0 when filling the buffer, null when making an object.
 */
#include "controls/framework/binding/HostDataObject.h"

#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

namespace {
constexpr int32_t kBinaryAllocatorHint = 1;
}  // namespace

int32_t SetFromHostObject(CRefBuffer& buffer, IHostDataObject* object, void* context, CXError* error) {
  if (!object || object->GetContentSize() <= 0) {
    buffer.Empty();
    return 1;
  }
  CByteBuffer content;
  const int32_t read = object->ReadContent(content, context, error);
  // The && leaves the buffer untouched after a failed read and turns the answer into 1 or 0.
  return read == 1 && buffer.AssignBinary(content.GetData(), content.GetSize(), kBinaryAllocatorHint) == kRefOk;
}

IHostDataObject* ToHostObject(const CRefBuffer& buffer, IHostDataObjectFactory* factory, CXError* error) {
  IHostDataObject* object = factory ? factory->CreateDataObject(kDataObjectKind) : nullptr;
  if (!object) {
    if (error) error->SetError(errors::kErrOutOfMemory, 1);
    return nullptr;
  }
  if (!object->Initialise(kDataObjectBinaryKind)) {
    object->Release();
    return nullptr;
  }
  // An empty buffer skips the write and still yields an initialised object; a failed write drops
  // the creation reference.
  if (!buffer.IsEmpty() && !object->WriteContent(buffer.GetText(), buffer.GetLength())) {
    object->Release();
    return nullptr;
  }
  return object;
}

}  // namespace qz
