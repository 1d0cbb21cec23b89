#pragma once
// Control surface of the stand-in web-server service "Oxta" inside libqzhostrt.so.
// A test makes request objects, sets what they answer, makes one the current request
// of its thread (the service's request context answers the calling thread's request),
// and reads back every answer sent (status, content type, body bytes), every header
// added and a log of the other request operations called.
//
// Exported C functions (looked up by these names):
//   void   HostWeb_Reset(void);                  forget settings and counts (requests stay)
//   void*  HostWeb_NewRequest(void);             a new request object (IWebRequest*)
//   void   HostWeb_FreeRequest(void* request);
//   void   HostWeb_ResetRequest(void* request)   the request as a new one for the next
//          post: what was set with SetAnswer, SetText, AddKnownPage, SetServedPage and
//          SetRunHook stays; parameters, answers, headers, log, parts and uploads go
//   void   HostWeb_SetThreadRequest(void* request);  the calling thread's current request
//   void   HostWeb_SetAnswer(void* request, const char* operation, intptr_t value);
//          "GetServerFlag", "GetRequestKind", "IsUtf8Answer", "GetAjaxLoadMode", "ServerPageTest",
//          "ServedPageUnknown" (GetServedPage answers 0), "QueryInteger", "QueryIntegerPlain",
//          "SetBooleanSetting" (default 0)
//   void   HostWeb_SetText(void* request, const char* what, const char16_t* text);
//          "SiteDirectory", "BasePath", "PageUrl", "ElementExtra", "ElementLanguage", "WebFolder",
//          "Scheme" and "Host" (GetUrlPrefix), "PathText" (GetPathText), "RequestedPageName"
//          and "RequestedPageAlias" (GetRequestedPage; no page while the name is unset),
//          "QueryText", "QueryBuffer" (as UTF-8), "Css<kind>" (GetCssText of that kind; unset:
//          "css-<kind>"). QueryInteger, QueryIntegerPlain,
//          QueryText, SetBooleanSetting, QueryBuffer, SetMode and ConvertText (which
//          answers its text as UTF-8) go to the log with their arguments.
//   void*  HostWeb_NewDigest(void* request)   a new digest object of the request (an
//          IDigestObject*, SHA-1; its release is logged as "StorageRelease")
//   ControlCommand goes to the log ("ControlCommand <kind> <control or null>") and
//   answers "ControlCommand" (1 unless set). GetStorageObject answers a new digest
//   object (SHA-1) that logs "StorageRelease" when released.
//   void   HostWeb_AddKnownPage(void* request, const char16_t* name);   IsKnownPage answers 1
//   void   HostWeb_SetParameter(void* request, const char* name, const char* value);
//   void   HostWeb_AddParameterEntry(void* request, const char* name, const char* raw,
//                                    const char16_t* value);
//          appends a parameter the collection answers by position (UTF-8 name, raw
//          bytes, value text); its complete text is the text "CompleteParameters".
//          An answer sent with a page's answer part logs "AnswerPage <value> <text>".
//          NoteControl goes to the log ("NoteControl <kind> <control or null>") and
//          answers "NoteControl" (1 unless set).
//   void   HostWeb_SetField(void* request, const char* name, const char16_t* first,
//                           const char16_t* second, const char16_t* third);
//          the parts GetFieldParts answers for the field (a null first part removes it)
//   void   HostWeb_SetAnswer(request, "OfferTarget", n): what OfferTarget answers
//   void   HostWeb_SetRouteFile(void* request, const uint8_t* bytes, size_t size);
//          the route file ReadRouteFile answers (null: none, the default); the request's
//          page address (GetPageAddress) is "/addr/" and the target's text; both calls
//          go to the parts log ("ReadRouteFile <text> <format>", "PageAddress <text> <escaping>")
//   void   HostWeb_SetNameParser(void* request, int on);  GetNameParser answers a parser
//          (default: none) that puts the page part after the last "." in both texts
//          of both pairs and answers 73
//   size_t HostWeb_GetPartsLogCount(void* request);
//   int    HostWeb_GetPartsLogLine(void* request, size_t i, char* out, size_t capacity);
//          "OfferTarget <target text> <value>" and "ParseName <name>", in order
//   void   HostWeb_SetServerVariable(void* request, const char* name, const char16_t* value);
//   void   HostWeb_SetServerVariableBlock(void* request, const char* block, size_t size);
//          a server variable of the request (GetServerVariable, GetServerVariableAt in the
//          order set; null value: removed);
//   void   HostWeb_SetServerVariableSource(void* request,
//                           size_t (*source)(void* context, const char** block), void* context);
//          the block made only when a variable is first asked for: `source` answers it
//          (its size, and the bytes at *block, kept until the call returns) and is called
//          at most once (null: none; a reset of the request forgets it); HostWeb_SetAnswer(request,
//          "ServerVariableSource", 1) makes the request say that its variables are the
//          process environment (a one-request-per-process host)
//   void   HostWeb_SetInfoRecord(void* request, const int32_t* words, const char* text,
//                                size_t size);  the five words and the text of the
//          information record (null words: none, the default); calls log "GetInfoRecord"
//   void   HostWeb_ClearTasks(void); size_t HostWeb_GetTaskCount(void);
//          the server's scheduled tasks, shared by every request: AddTask and a commit
//          of a record store the task (replacing the one of its name), ModifyTask
//          replaces, a commit by name answers whether it exists, RemoveTask removes by
//          name, ListTasks lists them in order (0 while "ListTasksRefused" is set); each
//          call is logged ("AddTask <name> <pending>", "CommitTask record|name <name>
//          <context>", "RemoveTask ...", "ListTasks <context>")
//   void   HostWeb_SetServedPage(void* request, void* facade);  the page GetServedPage
//          answers (null: none, the default)
//   void   HostWeb_SetRunHook(void* request, void (*hook)(void*, CElementFacade*, CXError*), void* argument);
//          called inside RunPage with the page run and the run's error object (the page's
//          code as the test writes it; what it throws passes to the module); RunPage
//          answers "RunPage" (default 0).
//          DisplayPage, RedirectToFile, Redirect, SetPageContext, RunPage, EndRun and
//          AfterRun go to the log: "DisplayPage <page>", "RedirectToFile <name> <status>",
//          "Redirect <url> <second or (null)> <status>", "RunPage <page> <calling> <argument>"
//   size_t HostWeb_GetAnswerCount(void* request);
//   int    HostWeb_GetAnswer(void* request, size_t i, HostWebAnswer* out);   1, or 0 past the end
//   size_t HostWeb_GetAnswerBody(void* request, size_t i, char* out, size_t capacity);  body size
//   int    HostWeb_TakeAnswer(void* request, size_t i, int32_t* status, int32_t* kind,
//                             std::string* contentType, std::string* body);
//          the answer's status, kind, content type and body handed over whole (the kept
//          answer is left with an empty type and body); 1, or 0 past the end
//   size_t HostWeb_GetHeaderCount(void* request);
//   int    HostWeb_GetHeader(void* request, size_t i, HostWebHeader* out);
//   size_t HostWeb_GetLogCount(void* request);
//   int    HostWeb_GetLogLine(void* request, size_t i, char* out, size_t capacity);
//   void   HostWeb_GetServiceCounts(size_t* created, size_t* released);
//   void   HostWeb_SetServiceAvailable(int on);  whether "Oxta" is served (default 1)
//   void   HostWeb_SetContextHook(void (*hook)(void*), void* argument);
//          called inside every GetRequestContext (null: none)
// GetBaseUrl answers "http://" (scheme code 0), "https://" (1) or "" (2), then the host.
// OpenPopup and ShowPopup go to the log with the calling function's name and every
// argument: "OpenPopup <function> <text> <alias or (none)> <position> <x> <y> <width>",
// "ShowPopup <function> <alias> <effect> <first> <second> <mode> <delay>".
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

struct HostWebAnswer {
  int32_t nStatus;
  int32_t nKind;
  char szContentType[128];
  size_t nBodySize;
};

struct HostWebHeader {
  char szName[64];
  char szValue[256];
  int32_t nOption;
};

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz {
class CElementFacade;
class CXError;
class IDigestObject;
}

namespace qz::standin {

class HostWebClient : private CStubBinder {
 public:
  explicit HostWebClient(platform::ModuleHandle module) : CStubBinder(module) {
    Bind(m_reset, "HostWeb_Reset");
    Bind(m_newRequest, "HostWeb_NewRequest");
    Bind(m_freeRequest, "HostWeb_FreeRequest");
    Bind(m_resetRequest, "HostWeb_ResetRequest");
    Bind(m_setThreadRequest, "HostWeb_SetThreadRequest");
    Bind(m_setAnswer, "HostWeb_SetAnswer");
    Bind(m_setText, "HostWeb_SetText");
    Bind(m_addKnownPage, "HostWeb_AddKnownPage");
    Bind(m_setParameter, "HostWeb_SetParameter");
    Bind(m_getAnswerCount, "HostWeb_GetAnswerCount");
    Bind(m_getAnswer, "HostWeb_GetAnswer");
    Bind(m_getAnswerBody, "HostWeb_GetAnswerBody");
    Bind(m_takeAnswer, "HostWeb_TakeAnswer");
    Bind(m_getHeaderCount, "HostWeb_GetHeaderCount");
    Bind(m_getHeader, "HostWeb_GetHeader");
    Bind(m_getLogCount, "HostWeb_GetLogCount");
    Bind(m_getLogLine, "HostWeb_GetLogLine");
    Bind(m_getServiceCounts, "HostWeb_GetServiceCounts");
    Bind(m_setServiceAvailable, "HostWeb_SetServiceAvailable");
    Bind(m_setContextHook, "HostWeb_SetContextHook");
    Bind(m_setField, "HostWeb_SetField");
    Bind(m_setNameParser, "HostWeb_SetNameParser");
    Bind(m_setRouteFile, "HostWeb_SetRouteFile");
    Bind(m_getPartsLogCount, "HostWeb_GetPartsLogCount");
    Bind(m_getPartsLogLine, "HostWeb_GetPartsLogLine");
    Bind(m_setServedPage, "HostWeb_SetServedPage");
    Bind(m_setRunHook, "HostWeb_SetRunHook");
    Bind(m_newDigest, "HostWeb_NewDigest");
    Bind(m_addParameterEntry, "HostWeb_AddParameterEntry");
    Bind(m_setServerVariable, "HostWeb_SetServerVariable");
    Bind(m_setServerVariableBlock, "HostWeb_SetServerVariableBlock");
    Bind(m_setServerVariableSource, "HostWeb_SetServerVariableSource");
    Bind(m_setInfoRecord, "HostWeb_SetInfoRecord");
    Bind(m_clearTasks, "HostWeb_ClearTasks");
    Bind(m_getTaskCount, "HostWeb_GetTaskCount");
  }

  struct Answer {
    int32_t nStatus;
    int32_t nKind;
    std::string sContentType;
    std::string sBody;
  };
  struct Header {
    std::string sName;
    std::string sValue;
    int32_t nOption;
  };

  bool IsLoaded() const { return m_bound; }
  void Reset() const { m_reset(); }
  void* NewRequest() const { return m_newRequest(); }
  void FreeRequest(void* request) const { m_freeRequest(request); }
  void ResetRequest(void* request) const { m_resetRequest(request); }
  void SetThreadRequest(void* request) const { m_setThreadRequest(request); }
  void SetAnswer(void* request, const char* operation, intptr_t value) const { m_setAnswer(request, operation, value); }
  void SetText(void* request, const char* what, const char16_t* text) const { m_setText(request, what, text); }
  void AddKnownPage(void* request, const char16_t* name) const { m_addKnownPage(request, name); }
  void SetParameter(void* request, const char* name, const char* value) const { m_setParameter(request, name, value); }
  void SetField(void* request, const char* name, const char16_t* first, const char16_t* second = u"",
                const char16_t* third = u"") const {
    m_setField(request, name, first, second, third);
  }
  void AddParameterEntry(void* request, const char* name, const char* raw, const char16_t* value) const {
    m_addParameterEntry(request, name, raw, value);
  }
  void SetNameParser(void* request, bool on) const { m_setNameParser(request, on ? 1 : 0); }
  void SetRouteFile(void* request, const std::vector<uint8_t>& bytes) const {
    m_setRouteFile(request, bytes.data(), bytes.size());
  }
  // The offers and names parsed, in order.
  std::vector<std::string> PartsLog(void* request) const {
    return ReadLog(m_getPartsLogCount, m_getPartsLogLine, request);
  }
  void SetServedPage(void* request, void* facade) const { m_setServedPage(request, facade); }
  // A server variable of the request (null value: removed).
  void SetServerVariable(void* request, const char* name, const char16_t* value) const {
    m_setServerVariable(request, name, value);
  }
  // The request's server variables as one block of UTF-8 entries "NAME=value", each ended
  // by a NUL (`size` bytes in all), kept beside those set one by one (which come first).
  void SetServerVariableBlock(void* request, const char* block, size_t size) const {
    m_setServerVariableBlock(request, block, size);
  }
  // Or the block made by `source` when the module first asks for a server variable (the
  // source and its context must stay valid until the request is reset).
  void SetServerVariableSource(void* request, size_t (*source)(void*, const char**), void* context) const {
    m_setServerVariableSource(request, source, context);
  }
  void SetInfoRecord(void* request, const int32_t* words, const std::string& text) const {
    m_setInfoRecord(request, words, text.data(), text.size());
  }
  void ClearTasks() const { m_clearTasks(); }
  size_t TaskCount() const { return m_getTaskCount(); }
  void SetRunHook(void* request, void (*hook)(void*, CElementFacade*, CXError*), void* argument) const {
    m_setRunHook(request, hook, argument);
  }
  // The request's digest object as the state tokens take it (one reference).
  IDigestObject* NewDigest(void* request) const { return static_cast<IDigestObject*>(m_newDigest(request)); }
  void SetServiceAvailable(bool on) const { m_setServiceAvailable(on ? 1 : 0); }
  void SetContextHook(void (*hook)(void*), void* argument) const { m_setContextHook(hook, argument); }
  void ServiceCounts(size_t& created, size_t& released) const { m_getServiceCounts(&created, &released); }

  std::vector<Answer> Answers(void* request) const {
    std::vector<Answer> answers;
    for (size_t i = 0; i < m_getAnswerCount(request); ++i) {
      HostWebAnswer raw{};
      if (!m_getAnswer(request, i, &raw)) break;
      std::string body(raw.nBodySize, '\0');
      m_getAnswerBody(request, i, body.data(), body.size());
      answers.push_back({raw.nStatus, raw.nKind, raw.szContentType, std::move(body)});
    }
    return answers;
  }
  // The answer i handed over whole (its body is not copied: the request keeps it empty);
  // false past the end.
  bool TakeAnswer(void* request, size_t i, Answer& out) const {
    return m_takeAnswer(request, i, &out.nStatus, &out.nKind, &out.sContentType, &out.sBody) != 0;
  }
  std::vector<Header> Headers(void* request) const {
    std::vector<Header> headers;
    for (size_t i = 0; i < m_getHeaderCount(request); ++i) {
      HostWebHeader raw{};
      if (!m_getHeader(request, i, &raw)) break;
      headers.push_back({raw.szName, raw.szValue, raw.nOption});
    }
    return headers;
  }
  std::vector<std::string> Log(void* request) const { return ReadLog(m_getLogCount, m_getLogLine, request); }

 private:
  void (*m_reset)() = nullptr;
  void* (*m_newRequest)() = nullptr;
  void (*m_freeRequest)(void*) = nullptr;
  void (*m_resetRequest)(void*) = nullptr;
  void (*m_setThreadRequest)(void*) = nullptr;
  void (*m_setAnswer)(void*, const char*, intptr_t) = nullptr;
  void (*m_setText)(void*, const char*, const char16_t*) = nullptr;
  void (*m_addKnownPage)(void*, const char16_t*) = nullptr;
  void (*m_setParameter)(void*, const char*, const char*) = nullptr;
  size_t (*m_getAnswerCount)(void*) = nullptr;
  int (*m_getAnswer)(void*, size_t, HostWebAnswer*) = nullptr;
  size_t (*m_getAnswerBody)(void*, size_t, char*, size_t) = nullptr;
  int (*m_takeAnswer)(void*, size_t, int32_t*, int32_t*, std::string*, std::string*) = nullptr;
  size_t (*m_getHeaderCount)(void*) = nullptr;
  int (*m_getHeader)(void*, size_t, HostWebHeader*) = nullptr;
  size_t (*m_getLogCount)(void*) = nullptr;
  int (*m_getLogLine)(void*, size_t, char*, size_t) = nullptr;
  void (*m_getServiceCounts)(size_t*, size_t*) = nullptr;
  void (*m_setServiceAvailable)(int) = nullptr;
  void (*m_setContextHook)(void (*)(void*), void*) = nullptr;
  void (*m_setField)(void*, const char*, const char16_t*, const char16_t*, const char16_t*) = nullptr;
  void (*m_setNameParser)(void*, int) = nullptr;
  void (*m_setRouteFile)(void*, const uint8_t*, size_t) = nullptr;
  size_t (*m_getPartsLogCount)(void*) = nullptr;
  int (*m_getPartsLogLine)(void*, size_t, char*, size_t) = nullptr;
  void (*m_setServedPage)(void*, void*) = nullptr;
  void (*m_setRunHook)(void*, void (*)(void*, CElementFacade*, CXError*), void*) = nullptr;
  void* (*m_newDigest)(void*) = nullptr;
  void (*m_addParameterEntry)(void*, const char*, const char*, const char16_t*) = nullptr;
  void (*m_setServerVariable)(void*, const char*, const char16_t*) = nullptr;
  void (*m_setServerVariableBlock)(void*, const char*, size_t) = nullptr;
  void (*m_setServerVariableSource)(void*, size_t (*)(void*, const char**), void*) = nullptr;
  void (*m_setInfoRecord)(void*, const int32_t*, const char*, size_t) = nullptr;
  void (*m_clearTasks)() = nullptr;
  size_t (*m_getTaskCount)() = nullptr;
};

}  // namespace qz::standin
#endif
