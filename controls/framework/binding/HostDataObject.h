#pragma once
// Binary exchange with the host's data objects (the memo and binary values of data
// files): a text buffer filled from an object's content, and a new object made from
// a buffer's bytes.
#include <cstdint>

namespace qz {

class CByteBuffer;
class CRefBuffer;
class CXError;

class IHostDataObject {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual int64_t GetContentSize() = 0;
  // Reads the whole content into the buffer (sized to it); 1 when read.
  [[nodiscard]] virtual int32_t ReadContent(CByteBuffer& out, void* context, CXError* error) = 0;
  [[nodiscard]] virtual bool Initialise(int32_t kind) = 0;
  [[nodiscard]] virtual bool WriteContent(const void* bytes, int32_t n) = 0;

 protected:
  ~IHostDataObject() = default;
};

// The data context's maker of data objects.
class IHostDataObjectFactory {
 public:
  // A new object of the kind (one reference for the caller), or null.
  virtual IHostDataObject* CreateDataObject(int32_t kind) = 0;

 protected:
  ~IHostDataObjectFactory() = default;
};

inline constexpr int32_t kDataObjectKind = 2;
inline constexpr int32_t kDataObjectBinaryKind = 31;

// The object's content as binary bytes of the buffer. A missing object or empty
// content empties the buffer and answers 1; otherwise answers whether the read
// answered 1 (the buffer is left as it was when it did not).
[[nodiscard]] int32_t SetFromHostObject(CRefBuffer& buffer, IHostDataObject* object, void* context, CXError* error);
// A new object holding the buffer's bytes (the caller owns it), or null: 310027
// (insert 1) when no object could be made.
IHostDataObject* ToHostObject(const CRefBuffer& buffer, IHostDataObjectFactory* factory, CXError* error);

}  // namespace qz
