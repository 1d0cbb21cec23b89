#pragma once
// Control surface of the stand-in host's execution object (in libqzhostrt.so):
//   void*   HostStub_GetExecutionObject(void)       the IHostExecution (one per process)
//   void    HostStub_SetExecutionAnswer(const char* operation, intptr_t answer)
//           what an operation answers (by its name: "GetMode", "WantsReports",
//           "AcceptsWarnings1", "FindElementByPath", ...; "QueryFlag.<n>" answers flag n
//           alone, before "QueryFlag"); HostStub_Reset forgets them
//   int32_t HostStub_GetExecutionRefCount(void)     references held on the object
//   void    HostStub_SetEventHook(void (*hook)(void*, int32_t event), void* argument)
//           called inside RunEventCode with the event (the event's code as a test
//           writes it; null removes it; HostStub_Reset removes it)
//   void    HostStub_SetThreadEventCode(void (*code)(void*, uint64_t elementId, int32_t event),
//                                       void* argument)
//           the event code of the page the calling thread serves, called inside
//           RunEventCode (before the hook) with the element's identifier and the event,
//           on this thread only (null removes it)
// ResolveText answers its text between "[" and "]" (answer "ResolveText" 0: it fails).
// ComputeWeekNumber answers the ISO 8601 week for the rule "<ISO8601>" (answer
// "ComputeWeekNumber" 0: it fails; -1: the host offers no such computation).
// CreateAttachedObject makes a counted object (answer "CreateAttachedObject" 0: none);
//   int32_t HostStub_GetLiveAttachedObjects(void) counts those not yet released.
// Calls are recorded as "Exec.<operation>"; reports carry the error's id and severity
// and, as text, its context lines (the trace text).
#include <stdint.h>

#ifdef __cplusplus
#include "controls/framework/element/HostExecution.h"
#include "platform/Module.h"

namespace qz::standin {

class HostExecutionClient {
 public:
  explicit HostExecutionClient(platform::ModuleHandle module)
      : m_get(platform::GetModuleFunction<void* (*)()>(module, "HostStub_GetExecutionObject")),
        m_set(platform::GetModuleFunction<void (*)(const char*, intptr_t)>(module, "HostStub_SetExecutionAnswer")),
        m_refs(platform::GetModuleFunction<int32_t (*)()>(module, "HostStub_GetExecutionRefCount")),
        m_hook(platform::GetModuleFunction<void (*)(void (*)(void*, int32_t), void*)>(module, "HostStub_SetEventHook")),
        m_threadCode(platform::GetModuleFunction<void (*)(void (*)(void*, uint64_t, int32_t), void*)>(
            module, "HostStub_SetThreadEventCode")) {}

  bool IsLoaded() const { return m_get && m_set && m_refs; }
  IHostExecution* Object() const { return static_cast<IHostExecution*>(m_get()); }
  void SetAnswer(const char* operation, intptr_t answer) const { m_set(operation, answer); }
  int32_t RefCount() const { return m_refs(); }
  void SetEventHook(void (*hook)(void*, int32_t), void* argument) const { m_hook(hook, argument); }
  void SetThreadEventCode(void (*code)(void*, uint64_t, int32_t), void* argument) const {
    if (m_threadCode) m_threadCode(code, argument);
  }

 private:
  void* (*m_get)();
  void (*m_set)(const char*, intptr_t);
  int32_t (*m_refs)();
  void (*m_hook)(void (*)(void*, int32_t), void*);
  void (*m_threadCode)(void (*)(void*, uint64_t, int32_t), void*);
};

}  // namespace qz::standin
#endif
