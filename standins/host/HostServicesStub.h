#pragma once
// Control surface of the stand-in host services (text, XML, images, loader) inside
// libqzhostrt.so, reached by the execution object's GetHostService:
//   void    HostServices_SetAnswer(const char* operation, intptr_t answer)
//           "RegisterDynamicText" (1 accepts), "EvaluateText" (0 fails), "CreateImage"
//           (0: no image object), "Service<kind>" (0: the service is not offered)
//   void    HostServices_Reset(void)            forget the answers
//   int32_t HostServices_GetLiveImages(void)    image objects not yet released
//   void    HostServices_SetJsonVariable(const char* name, const char* json, int32_t synchronise)
//           a variable of the JSON service (its JSON text; its object asks to be
//           synchronised when `synchronise` is set); Reset forgets them
//   void*   HostServices_NewJsonWriter(void)    a JSON writer (IHostJsonWriter*) with an open object
//   size_t  HostServices_GetJsonWriterText(void* writer, char* out, size_t capacity)
//           closes the object and answers the text's size (written when it fits)
//   void    HostServices_FreeJsonWriter(void* writer)
//   void    HostServices_SetLocale(void* locale)   the locale object (IHostLocale*, a
//           reference taken) the locale service answers for pages and elements; null:
//           none (also after Reset)
//   void    HostServices_SetThreadLocale(void* locale)   the locale the service answers on
//           the calling thread, before the one above (a reference taken); null: none
//   void    HostServices_SetContentContext(void* context)   the content context
//           (IHostContentContext*, kept by address) the content service answers;
//           null: none (also after Reset)
// Calls are recorded as "Services.<operation>". The text function evaluates "[%x%]"
// parts as "<x>"; the XML service answers a well-formed document in its raw form; the
// image objects load PNG files named by their path; the JSON service reads its variables
// with RapidJSON (a text answers itself, a number or boolean its JSON form).
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"

namespace qz::standin {

class HostServicesClient {
 public:
  explicit HostServicesClient(platform::ModuleHandle module)
      : m_set(platform::GetModuleFunction<void (*)(const char*, intptr_t)>(module, "HostServices_SetAnswer")),
        m_reset(platform::GetModuleFunction<void (*)()>(module, "HostServices_Reset")),
        m_live(platform::GetModuleFunction<int32_t (*)()>(module, "HostServices_GetLiveImages")),
        m_setJson(platform::GetModuleFunction<void (*)(const char*, const char*, int32_t)>(
            module, "HostServices_SetJsonVariable")),
        m_newWriter(platform::GetModuleFunction<void* (*)()>(module, "HostServices_NewJsonWriter")),
        m_writerText(platform::GetModuleFunction<size_t (*)(void*, char*, size_t)>(
            module, "HostServices_GetJsonWriterText")),
        m_freeWriter(platform::GetModuleFunction<void (*)(void*)>(module, "HostServices_FreeJsonWriter")),
        m_setLocale(platform::GetModuleFunction<void (*)(void*)>(module, "HostServices_SetLocale")),
        m_setThreadLocale(platform::GetModuleFunction<void (*)(void*)>(module, "HostServices_SetThreadLocale")),
        m_setContent(platform::GetModuleFunction<void (*)(void*)>(module, "HostServices_SetContentContext")) {}

  bool IsLoaded() const { return m_set && m_reset && m_live && m_setJson && m_newWriter && m_writerText && m_freeWriter &&
                                m_setLocale && m_setThreadLocale && m_setContent; }
  void SetJsonVariable(const char* name, const char* json, bool synchronise = false) const {
    m_setJson(name, json, synchronise ? 1 : 0);
  }
  void* NewJsonWriter() const { return m_newWriter(); }
  std::string JsonWriterText(void* writer) const {
    std::string text(m_writerText(writer, nullptr, 0), '\0');
    std::vector<char> buffer(text.size() + 1);
    m_writerText(writer, buffer.data(), buffer.size());
    return std::string(buffer.data(), text.size());
  }
  void FreeJsonWriter(void* writer) const { m_freeWriter(writer); }
  void SetLocale(void* locale) const { m_setLocale(locale); }
  void SetThreadLocale(void* locale) const { m_setThreadLocale(locale); }
  void SetContentContext(void* context) const { m_setContent(context); }
  void SetAnswer(const char* operation, intptr_t answer) const { m_set(operation, answer); }
  void Reset() const { m_reset(); }
  int32_t LiveImages() const { return m_live(); }

 private:
  void (*m_set)(const char*, intptr_t);
  void (*m_reset)();
  int32_t (*m_live)();
  void (*m_setJson)(const char*, const char*, int32_t);
  void* (*m_newWriter)();
  size_t (*m_writerText)(void*, char*, size_t);
  void (*m_freeWriter)(void*);
  void (*m_setLocale)(void*);
  void (*m_setThreadLocale)(void*);
  void (*m_setContent)(void*);
};

}  // namespace qz::standin
#endif
