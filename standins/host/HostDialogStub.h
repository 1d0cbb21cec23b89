#pragma once
// Control surface of the stand-in host's dialog service (HostDialogs.cpp, in
// libqzhostrt.so):
//   void   HostDialog_SetAnswer(const char* operation, intptr_t answer)
//          what the service answers ("CanCallPage", "Ran", "Status", "Answer",
//          "HasResult", "Styled", "Json"); HostStub_Reset forgets them. The host knows
//          no dialog page until "CanCallPage" is set to 0
//   size_t HostDialog_GetLastJson(char* out, size_t capacity)
//          the JSON text of the last dialog that ran, and its length
//   void*  HostDialog_NewCallback(const char* name, int32_t valid)
//          a procedure object for a dialog box (an IDialogCallback with one reference)
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/Module.h"

namespace qz::standin {

class HostDialogClient {
 public:
  explicit HostDialogClient(platform::ModuleHandle module)
      : m_setAnswer(platform::GetModuleFunction<SetAnswerFn>(module, "HostDialog_SetAnswer")),
        m_lastJson(platform::GetModuleFunction<LastJsonFn>(module, "HostDialog_GetLastJson")),
        m_newCallback(platform::GetModuleFunction<NewCallbackFn>(module, "HostDialog_NewCallback")) {}

  bool IsLoaded() const { return m_setAnswer && m_lastJson && m_newCallback; }
  void SetAnswer(const char* operation, intptr_t answer) const { m_setAnswer(operation, answer); }
  std::string LastJson() const {
    std::string text(m_lastJson(nullptr, 0) + 1, '\0');
    m_lastJson(text.data(), text.size());
    text.pop_back();
    return text;
  }
  void* NewCallback(const char* name, bool valid) const { return m_newCallback(name, valid ? 1 : 0); }

 private:
  using SetAnswerFn = void (*)(const char*, intptr_t);
  using LastJsonFn = size_t (*)(char*, size_t);
  using NewCallbackFn = void* (*)(const char*, int32_t);
  SetAnswerFn m_setAnswer;
  LastJsonFn m_lastJson;
  NewCallbackFn m_newCallback;
};

}  // namespace qz::standin
