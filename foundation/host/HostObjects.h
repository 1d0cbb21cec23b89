#pragma once
// The host's objects and values that every layer of the module may read: the factory
// of named host services (the main object) and the sub-codes of the host's own
// Execution export, with the host flag the module tests. The runtime, the string
// service and the other host objects are declared by the layers that call them
// (engine/host/HostInterfaces.h, foundation/text/HostStringService.h).
#include <cstdint>

namespace qz {

class CXError;  // the module's error object

// Sub-code 7 or word 4 of the attach block: the factory of named host services.
class IHostMainObject {
 public:
  virtual void Reserved0() = 0;  // slot 0
  virtual void Reserved1() = 0;  // slot 1
  virtual void Reserved2() = 0;  // slot 2
  virtual void Reserved3() = 0;  // slot 3
  virtual void Reserved4() = 0;  // slot 4
  virtual void Reserved5() = 0;  // slot 5
  // Slot 6: a new service object of that name, or null (the error object says why).
  virtual void* GetService(int32_t kind, int32_t id, const char16_t* name, CXError* error) = 0;
  virtual void Reserved7() = 0;  // slot 7
  virtual void Reserved8() = 0;  // slot 8
  // Slot 9: a new object of that name, or null.
  virtual void* GetNamedObject(int32_t kind, int32_t zero, int32_t fifteen, int32_t one, const char16_t* name,
                               int32_t moduleNumber, CXError* error) = 0;
  // Slot 10: the module handle of the host module that serves a service id.
  virtual void* GetServiceModule(int32_t serviceId, CXError* error) = 0;

 protected:
  ~IHostMainObject() = default;
};

// Command and sub-codes of the host's own Execution export.
inline constexpr unsigned int kHostCommandService = 3053;
enum HostSubCode : intptr_t {
  kHostVersion8 = 8,
  kHostFlags = 4,
  kHostMainObject = 7,
  kHostRuntime = 9,
  kHostStringService = 12,
  kHostAllocator = 13,
  kHostDescriptorNames = 15,
};

// The host's Execution export: command 3053 with a sub-code answers a host object or value.
using HostExecutionFn = intptr_t (*)(unsigned int command, intptr_t subcode);

// The host flag the module tests (the bit of value 4 of the host flags word).
inline constexpr uint32_t kHostFlag4 = 4;

}  // namespace qz
