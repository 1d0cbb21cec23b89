#pragma once
// A COM-style interface as the host hands them out: slot 0 asks for another
// interface, slot 1 adds a reference, slot 2 releases one.
#include <cstdint>

namespace qz {

class IComUnknown {
 public:
  virtual int32_t QueryInterface(const void* interfaceId, void** out) = 0;  // slot 0
  virtual uint32_t AddRef() = 0;                                             // slot 1
  virtual uint32_t Release() = 0;                                            // slot 2

 protected:
  ~IComUnknown() = default;
};

}  // namespace qz
