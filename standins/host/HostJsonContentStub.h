#pragma once
// Control surface of the stand-in JSON service "ContenuJSON" and of the stand-in code
// contexts' variables inside libqzhostrt.so:
//   void    HostJson_Reset(void)                 forgets the variables, switches the service on
//   void    HostJson_SetAvailable(int32_t on)    0: the main object hands out no service
//   void    HostJson_SetVariable(int32_t context, const char* fullName, int32_t accepts,
//                                int32_t synchronise)
//           declares a variable (context 0: the project's, 1: the page code context's);
//           `accepts` is its answer to the acceptance check of a set (47), `synchronise`
//           its wish to be synchronised with the browser
//   int32_t HostJson_GetVariable(int32_t context, const char* fullName, char* out, size_t capacity)
//           -1 for an unknown variable, else the number of texts it was given, the last
//           one (UTF-8) in out when it fits
//   void*   HostJson_GetVariableContext(int32_t context)   the context (IHostVariableContext*)
//   int32_t HostJson_GetLiveObjects(void)        services, parsed values and variable
//           references not yet released
// The service parses with RapidJSON (UTF-8 in, the text's encoding checked, nesting
// parsed without recursion) and hands names and texts out in UTF-16 through the
// platform codec; an object's members are visited in their order in the text.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
#include <vector>

#include "standins/host/StubBinder.h"

namespace qz::standin {

class HostJsonClient : public CStubBinder {
 public:
  explicit HostJsonClient(platform::ModuleHandle module) : CStubBinder(module) {
    Bind(m_reset, "HostJson_Reset");
    Bind(m_available, "HostJson_SetAvailable");
    Bind(m_set, "HostJson_SetVariable");
    Bind(m_get, "HostJson_GetVariable");
    Bind(m_context, "HostJson_GetVariableContext");
    Bind(m_live, "HostJson_GetLiveObjects");
  }
  bool IsLoaded() const { return m_bound; }
  void Reset() const { m_reset(); }
  void SetAvailable(bool on) const { m_available(on ? 1 : 0); }
  void SetVariable(int32_t context, const char* fullName, bool accepts = true, bool synchronise = false) const {
    m_set(context, fullName, accepts ? 1 : 0, synchronise ? 1 : 0);
  }
  // -1 for an unknown variable, else the number of sets; the last text in text.
  int32_t GetVariable(int32_t context, const char* fullName, std::string* text = nullptr) const {
    std::vector<char> buffer(1024);
    const int32_t sets = m_get(context, fullName, buffer.data(), buffer.size());
    if (text) *text = buffer.data();
    return sets;
  }
  void* VariableContext(int32_t context) const { return m_context(context); }
  int32_t LiveObjects() const { return m_live(); }

 private:
  void (*m_reset)() = nullptr;
  void (*m_available)(int32_t) = nullptr;
  void (*m_set)(int32_t, const char*, int32_t, int32_t) = nullptr;
  int32_t (*m_get)(int32_t, const char*, char*, size_t) = nullptr;
  void* (*m_context)(int32_t) = nullptr;
  int32_t (*m_live)() = nullptr;
};

}  // namespace qz::standin
#endif
