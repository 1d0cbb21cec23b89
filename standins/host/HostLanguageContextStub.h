#pragma once
// Control surface of the stand-in host's language context (in libqzhostrt.so): the
// object through which the page engine loads page descriptions, hands parameters to
// pages and switches the active page. A test makes contexts, sets what they answer
// and reads back a log of every operation called ("Operation arg arg ...").
//
// Exported C functions:
//   void*  HostLang_New(void);                    a new context (IHostLanguageContext*; also
//          an IHostVmContext, whose Release is logged as "Release" and deletes nothing)
//   void   HostLang_Free(void* context);
//   void   HostLang_SetAnswer(void* context, const char* operation, intptr_t value);
//          "GetPageLoadMode", "GetLoadValue", "IsPageCallRunning", "FindComponent",
//          "ParameterMinimum", "ParameterMaximum", "ParameterAnyNumber",
//          "HeldObject" (word 17 of every load), "PageKind" (word 13), "EmptyPath"
//          (word 14), "GetServerPageOffer"; unset answers are 0
//   void   HostLang_SetPath(void* context, const char16_t* path);   copied into word 8
//   void   HostLang_SetDescription(void* context, const void* bytes, size_t size);
//          the compiled description every load puts in the description buffer
//   void   HostLang_QueueDescription(void* context, const void* bytes, size_t size);
//          descriptions for the next loads, in order, before the one set above
//   void   HostLang_SetOfferText(void* context, const char16_t* text);  the text
//          GetServerPageOffer fills (empty until set)
//   void   HostLang_QueueLoadAnswer(void* context, void* error);     answers of
//          LoadPageDescription in order (a CXError* or null); once empty, null
//   void   HostLang_AddMember(void* context, const char16_t* owner, const char16_t* member,
//                             const char16_t* identifier);           FindMember finds it
//   void   HostLang_AddObject(void* context, const char16_t* name, void* element);
//   size_t HostLang_GetLogCount(void* context);
//   int    HostLang_GetLogLine(void* context, size_t i, char* out, size_t capacity);
//   int32_t HostLang_GetMemberReleases(void* context);
//   void   HostLang_SetParameterHook(void* context, void (*hook)(void*, const char16_t*), void* argument);
//          called with each text parameter PushTextParameter hands over (null removes it)
//   void   HostLang_SetProcedureHook(void* context, int32_t (*hook)(void* argument,
//              const char16_t* procedure, intptr_t a, intptr_t b, CValue* out, CXError* error),
//              void* argument);   the code of the page procedures RunPageProcedure runs
//          ("DescribePageProcedure" answers 0, 1 or 2; "ProcedureHandle" the handle)
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
#include <vector>

#include "engine/host/LanguageContext.h"
#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

class HostLanguageClient : private CStubBinder {
 public:
  explicit HostLanguageClient(platform::ModuleHandle module) : CStubBinder(module) {
    Bind(m_new, "HostLang_New");
    Bind(m_free, "HostLang_Free");
    Bind(m_setAnswer, "HostLang_SetAnswer");
    Bind(m_setPath, "HostLang_SetPath");
    Bind(m_setDescription, "HostLang_SetDescription");
    Bind(m_queueDescription, "HostLang_QueueDescription");
    Bind(m_setOfferText, "HostLang_SetOfferText");
    Bind(m_queue, "HostLang_QueueLoadAnswer");
    Bind(m_addMember, "HostLang_AddMember");
    Bind(m_addObject, "HostLang_AddObject");
    Bind(m_logCount, "HostLang_GetLogCount");
    Bind(m_logLine, "HostLang_GetLogLine");
    Bind(m_memberReleases, "HostLang_GetMemberReleases");
    Bind(m_parameterHook, "HostLang_SetParameterHook");
    Bind(m_procedureHook, "HostLang_SetProcedureHook");
  }

  bool IsLoaded() const { return m_bound; }
  IHostLanguageContext* New() const { return static_cast<IHostLanguageContext*>(m_new()); }
  void Free(IHostLanguageContext* context) const { m_free(context); }
  void SetAnswer(IHostLanguageContext* context, const char* operation, intptr_t value) const {
    m_setAnswer(context, operation, value);
  }
  void SetPath(IHostLanguageContext* context, const char16_t* path) const { m_setPath(context, path); }
  void SetDescription(IHostLanguageContext* context, const void* bytes, size_t size) const {
    m_setDescription(context, bytes, size);
  }
  void QueueDescription(IHostLanguageContext* context, const void* bytes, size_t size) const {
    m_queueDescription(context, bytes, size);
  }
  void SetOfferText(IHostLanguageContext* context, const char16_t* text) const { m_setOfferText(context, text); }
  void QueueLoadAnswer(IHostLanguageContext* context, void* error) const { m_queue(context, error); }
  void AddMember(IHostLanguageContext* context, const char16_t* owner, const char16_t* member,
                 const char16_t* identifier) const {
    m_addMember(context, owner, member, identifier);
  }
  void AddObject(IHostLanguageContext* context, const char16_t* name, void* element) const {
    m_addObject(context, name, element);
  }
  int32_t MemberReleases(IHostLanguageContext* context) const { return m_memberReleases(context); }
  void SetParameterHook(IHostLanguageContext* context, void (*hook)(void*, const char16_t*), void* argument) const {
    m_parameterHook(context, hook, argument);
  }
  using ProcedureHook = int32_t (*)(void*, const char16_t*, intptr_t, intptr_t, CValue*, CXError*);
  void SetProcedureHook(IHostLanguageContext* context, ProcedureHook hook, void* argument) const {
    m_procedureHook(context, hook, argument);
  }
  std::vector<std::string> Log(IHostLanguageContext* context) const {
    return ReadLog(m_logCount, m_logLine, static_cast<void*>(context));
  }

 private:
  void* (*m_new)() = nullptr;
  void (*m_free)(void*) = nullptr;
  void (*m_setAnswer)(void*, const char*, intptr_t) = nullptr;
  void (*m_setPath)(void*, const char16_t*) = nullptr;
  void (*m_setDescription)(void*, const void*, size_t) = nullptr;
  void (*m_queueDescription)(void*, const void*, size_t) = nullptr;
  void (*m_setOfferText)(void*, const char16_t*) = nullptr;
  void (*m_queue)(void*, void*) = nullptr;
  void (*m_addMember)(void*, const char16_t*, const char16_t*, const char16_t*) = nullptr;
  void (*m_addObject)(void*, const char16_t*, void*) = nullptr;
  size_t (*m_logCount)(void*) = nullptr;
  int (*m_logLine)(void*, size_t, char*, size_t) = nullptr;
  int32_t (*m_memberReleases)(void*) = nullptr;
  void (*m_parameterHook)(void*, void (*)(void*, const char16_t*), void*) = nullptr;
  void (*m_procedureHook)(void*, ProcedureHook, void*) = nullptr;
};

}  // namespace qz::standin
#endif
