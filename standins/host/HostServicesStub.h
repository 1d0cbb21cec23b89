#pragma once
// Control surface of the stand-in host services (text, XML, images, loader) inside
// libqzhostrt.so, reached by the execution object's GetHostService:
//   void    HostServices_SetAnswer(const char* operation, intptr_t answer)
//           "RegisterDynamicText" (1 accepts), "EvaluateText" (0 fails), "CreateImage"
//           (0: no image object), "Service<kind>" (0: the service is not offered)
//   void    HostServices_Reset(void)            forget the answers
//   int32_t HostServices_GetLiveImages(void)    image objects not yet released
// Calls are recorded as "Services.<operation>". The text function evaluates "[%x%]"
// parts as "<x>"; the XML service answers a well-formed document in its raw form; the
// image objects load PNG files named by their path.
#include <stdint.h>

#ifdef __cplusplus
#include "platform/Module.h"

namespace qz::standin {

class HostServicesClient {
 public:
  explicit HostServicesClient(platform::ModuleHandle module)
      : m_set(platform::GetModuleFunction<void (*)(const char*, intptr_t)>(module, "HostServices_SetAnswer")),
        m_reset(platform::GetModuleFunction<void (*)()>(module, "HostServices_Reset")),
        m_live(platform::GetModuleFunction<int32_t (*)()>(module, "HostServices_GetLiveImages")) {}

  bool IsLoaded() const { return m_set && m_reset && m_live; }
  void SetAnswer(const char* operation, intptr_t answer) const { m_set(operation, answer); }
  void Reset() const { m_reset(); }
  int32_t LiveImages() const { return m_live(); }

 private:
  void (*m_set)(const char*, intptr_t);
  void (*m_reset)();
  int32_t (*m_live)();
};

}  // namespace qz::standin
#endif
