#pragma once
// Control surface of the stand-in runtime's conversions (in libqzhostrt.so beside
// the host's Execution). The module under test binds the hooks itself through
// bInitVKConvFromVM; tests and benchmarks reach these control functions by name:
//   int32_t nConversionDepassementExt(...), void FinConversion(void*, int32_t),
//   void* pQueryProxy(int)                     the runtime's own exports
//   void    HostStub_SetRecording(int on)      record host calls at all (default 1; reset sets 1)
//   void    HostStub_FailConversions(int32_t code)    every conversion answers code (0: off)
//   int64_t HostStub_GetLiveValueObjects(void)        runtime objects not yet released
#include <stdint.h>

#ifdef __cplusplus
#include "platform/Module.h"

namespace qz::standin {

class HostConversionClient {
 public:
  explicit HostConversionClient(platform::ModuleHandle module)
      : m_setRecording(platform::GetModuleFunction<void (*)(int)>(module, "HostStub_SetRecording")),
        m_fail(platform::GetModuleFunction<void (*)(int32_t)>(module, "HostStub_FailConversions")),
        m_liveObjects(platform::GetModuleFunction<int64_t (*)()>(module, "HostStub_GetLiveValueObjects")) {}

  bool IsLoaded() const { return m_setRecording && m_fail && m_liveObjects; }
  void SetRecording(bool on) const { m_setRecording(on ? 1 : 0); }
  void FailConversions(int32_t code) const { m_fail(code); }
  int64_t LiveValueObjects() const { return m_liveObjects(); }

 private:
  void (*m_setRecording)(int);
  void (*m_fail)(int32_t);
  int64_t (*m_liveObjects)();
};

}  // namespace qz::standin
#endif
