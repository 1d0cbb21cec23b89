#pragma once
// CHostCallInfo: the call-information block passed to the host's runtime and
// data interfaces: {vptr (deleting destructor only), size word 36, host object,
// 0, caller context, four zero words}. The size word keeps the value 36 that
// the host checks; on x86-64 the pointer fields are pointer-sized, so the block
// itself is larger.
#include <cstdint>

namespace qz {

inline constexpr uint32_t kHostCallInfoSize = 36;

class CHostCallInfo {
 public:
  CHostCallInfo(void* hostObject, void* callerContext) : m_hostObject(hostObject), m_callerContext(callerContext) {}
  virtual ~CHostCallInfo() = default;  // slot 0

  uint32_t m_size = kHostCallInfoSize;
  void* m_hostObject = nullptr;
  uint32_t m_reserved = 0;
  void* m_callerContext = nullptr;
  uint32_t m_zero[4] = {0, 0, 0, 0};
};

#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(sizeof(CHostCallInfo) == 36, "CHostCallInfo is 36 bytes on 32-bit x86");
#endif

}  // namespace qz
