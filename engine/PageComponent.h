#pragma once
// The component object the host's virtual machine calls the module's language
// functions with. The host creates it through pQueryProxy 60 or the descriptor's
// factory and destroys it through Destroy. The call record, error object and threads
// join it with the language functions.
#include <cstdint>

namespace qz {

class CComponentObject {
 public:
  virtual int32_t GetKind() = 0;          // slot 0
  virtual int32_t GetVersion() = 0;       // slot 1
  virtual int32_t GetModuleNumber() = 0;  // slot 2
  virtual void Hook3() {}                 // slot 3
  virtual void Hook4() {}                 // slot 4
  virtual void Hook5() {}                 // slot 5
  // Slot 6: deletes the object; answers 0.
  virtual int32_t Destroy();

 protected:
  virtual ~CComponentObject() = default;
};

class CPageComponent final : public CComponentObject {
 public:
  int32_t GetKind() override { return 8; }
  int32_t GetVersion() override { return 2; }
  int32_t GetModuleNumber() override { return 31; }
};

// A new component for the host, or null when it cannot be made. Never throws.
void* CreatePageComponent() noexcept;

}  // namespace qz
