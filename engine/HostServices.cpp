/*
 * Finds the web request the calling thread is serving and runs small operations on it, such as
 * reading fields, parsing JSON and sending answers. A lookup first tries a per-thread cache marked
 * with its holder's serial. Failing that, it borrows the host's web-server service, goes through
 * context and source to the request, and gives context and service back. Overlapping lookups share
 * one service through a use count kept under a lock. Without a request the operations do nothing
 * or give an empty answer such as 0 or null.
 */
#include "engine/host/HostServices.h"

#include <cstring>
#include <mutex>

#include "engine/ModuleFrame.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "foundation/errors/XError.h"
#include "foundation/writers/XmlWriter.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// The web-server service exists only while lookups run. Several request threads look
// up their request at once: the use counter is atomic and the lock makes "first user
// creates, last user releases" one step each, so no thread ever uses a service another
// thread has released. The host is called without the lock held while the context is
// asked for, so a lookup nested inside the host's answer shares the service.
struct WebServiceState {
  std::recursive_mutex lock;
  std::atomic<int32_t> nUseCount{0};
  IWebServerService* pService = nullptr;
};

WebServiceState& WebService() {
  static WebServiceState state;
  return state;
}

IWebServerService* AcquireWebService(IHostMainObject* main, CXError* error) {
  WebServiceState& s = WebService();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // fetch_add gives the count before this use: 0 means first user, who asks the host, while 1 or
  // more means the stored service is shared.
  if (s.nUseCount.fetch_add(1) <= 0) {
    // A failure (an answer without service, or anything thrown) leaves the count and
    // the service as they were, so that the next use asks the host again.
    IWebServerService* service = nullptr;
    try {
      service = static_cast<IWebServerService*>(
          main->GetService(kServiceWebServer.nKind, kServiceWebServer.nId, kServiceWebServer.pszName, error));
      if (service) main->GetServiceModule(kServiceWebServer.nId, error);
    } catch (...) {
      if (service) service->Release();
      // Were the count left at 1, the next caller would skip the creation and get a null service.
      s.nUseCount.fetch_sub(1);
      throw;
    }
    if (!service) {
      s.nUseCount.fetch_sub(1);
      return nullptr;
    }
    s.pService = service;
  }
  return s.pService;
}

void ReleaseWebService() {
  WebServiceState& s = WebService();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.nUseCount.fetch_sub(1) - 1 <= 0) {
    IWebServerService* service = s.pService;
    // The shared pointer is cleared before the release, so a lookup made on this thread from
    // inside Release asks the host for a new service.
    s.pService = nullptr;
    if (service) service->Release();
  }
}

CRequestHolder* HolderOrManagers(CRequestHolder* holder) {
  if (holder) return holder;
  CPageEngine* manager = GetPageEngine();
  return manager ? manager->GetRequestHolder() : nullptr;
}

std::string NarrowUtf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  size_t n = 0;
  while (text[n]) ++n;
  out = platform::Utf16ToUtf8(std::u16string_view(text, n));
  return out;
}

}  // namespace

// ---- answer descriptors ------------------------------------------------------------------

void COutText::SetText(const char16_t* text, int32_t length) {
  // Null text becomes an empty string, and the length given with it is ignored.
  RequireRefOk(m_target.Assign(text ? text : u"", text ? length : 0));
}

CServiceCallContext::CServiceCallContext(IComUnknown* service, const char16_t* functionName)
    : m_pService(service), m_pServiceAgain(service), m_sFunctionName(functionName) {}

CServiceCallContext::CServiceCallContext(CComponentObject& component)
    : m_pService(nullptr), m_pServiceAgain(nullptr) {
  component.GetCurrentFunctionName(m_sFunctionName);
}

void CServiceCallContext::Release() {
  m_sFunctionName.Empty();
  IComUnknown* service = m_pService;
  // Both pointers name the same service, which is released once. Clearing them first makes a
  // second call do nothing to it.
  m_pService = m_pServiceAgain = nullptr;
  if (service) service->Release();
}

CUrlEscapeOptions::CUrlEscapeOptions(IHostOptionQuery* context) {
  constexpr int32_t kOptionQueryA = 13;
  constexpr int32_t kOptionQueryB = 8;
  // A yes from the host clears bit 1 and leaves the other bits: 3 would become 1.
  if (context && context->QueryOption(kOptionQueryA, kOptionQueryB)) m_nWord &= ~2u;
}

// ---- the current request -----------------------------------------------------------------

namespace {

// The calling thread's cached request and the holder that set it.
struct CThreadRequest {
  uint64_t nHolder = 0;
  IWebRequest* pRequest = nullptr;
};
thread_local CThreadRequest tCachedRequest;
std::atomic<uint64_t> gHolderSerials{0};

}  // namespace

// Serials start at 1, which leaves 0 for an empty cache. Unlike an address, a serial is not reused
// by a later holder, so an entry left on some thread cannot match a new one.
CRequestHolder::CRequestHolder() : m_nSerial(gHolderSerials.fetch_add(1) + 1) {}

CRequestHolder::~CRequestHolder() {
  // Only the calling thread's entry can be cleared here; entries on other threads stay, but their
  // serial matches no living holder.
  if (tCachedRequest.nHolder == m_nSerial) tCachedRequest = {};
}

// A thread has one entry for all holders, so setting a request displaces another holder's. Null
// clears the entry only if this holder set it.
void CRequestHolder::SetCurrentRequest(IWebRequest* request) {
  if (request) {
    tCachedRequest = {m_nSerial, request};
  } else if (tCachedRequest.nHolder == m_nSerial) {
    tCachedRequest = {};
  }
}

IWebRequest* CRequestHolder::GetCachedRequest() {
  return tCachedRequest.nHolder == m_nSerial ? tCachedRequest.pRequest : nullptr;
}

IHostMainObject* GetHostMainObject() { return Module().pHostMainObject; }

// The cache is tried before the host object is needed, so a cached request is found even without
// one. A request found through the host is not stored; only SetCurrentRequest fills the cache.
IWebRequest* GetCurrentRequest(CRequestHolder* holder, CXError* error) {
  if (holder) {
    if (IWebRequest* cached = holder->GetCachedRequest()) return cached;
  }
  IHostMainObject* main = GetHostMainObject();
  if (!main) return nullptr;
  if (!holder) {
    holder = HolderOrManagers(nullptr);
    if (!holder) return nullptr;
    if (IWebRequest* cached = holder->GetCachedRequest()) return cached;
  }
  IWebServerService* service = AcquireWebService(main, error);
  // A failed acquire has already taken its use back, so the guard that releases it must be created
  // only after this test.
  if (!service) return nullptr;
  // The service and the request context are let go on every path.
  struct CServiceUse {
    ~CServiceUse() { ReleaseWebService(); }
  } use;
  IWebRequestContext* context = service->GetRequestContext();
  if (context == nullptr) return nullptr;
  // Declared after the service guard and therefore destroyed first: the context goes before the
  // service it came from.
  struct CContextRelease {
    IWebRequestContext* p;
    ~CContextRelease() { p->Release(); }
  } release{context};
  IWebRequestSource* source = context->GetSource();
  return source ? source->GetRequest() : nullptr;
}

IWebRequest* FindCurrentRequest(CRequestHolder* holder, CXError* error) {
  if (error) return GetCurrentRequest(holder, error);
  // The host calls still get an error object to fill; its content is dropped on return.
  CXError temporary;
  return GetCurrentRequest(holder, &temporary);
}

int32_t GetWebServiceUseCount() { return WebService().nUseCount.load(); }

bool IsAjaxRequest(CRequestHolder* holder) {
  IWebRequest* request = FindCurrentRequest(holder);
  return request && request->GetRequestKind() == 1;
}

int32_t GetRequestServerFlag(CRequestHolder* holder) {
  IWebRequest* request = FindCurrentRequest(holder);
  return request ? request->GetServerFlag() : 0;
}

intptr_t CallOnCurrentRequest(CRequestHolder* holder, CServiceCallContext* context, const char16_t* text,
                              int32_t option, CXError* error) {
  IWebRequest* request = FindCurrentRequest(holder, error);
  return request ? request->WriteAnswerText(context, text, option) : 0;
}

int32_t SendResponseData(CRequestHolder* holder, const void* bytes, uint32_t count, CHttpContent* content,
                         CXError* error) {
  IWebRequest* request = FindCurrentRequest(holder, error);
  if (!request) return 0;
  // Null bytes send an empty answer; the count is reset too, so that nothing is read beyond the
  // empty string.
  if (!bytes) {
    bytes = "";
    count = 0;
  }
  static_cast<void>(request->SendData(bytes, count, content));
  // 1 says that a request was there to send to, not that the sending succeeded.
  return 1;
}

int32_t SendXmlAnswer(CRequestHolder* holder, const CXmlWriter& xml, intptr_t value, const void* data,
                      CXError* error) {
  CHttpAnswerEx answer(nullptr, "text/xml", xml.IsUtf8Output() ? "utf-8" : "ISO-8859-1", data, value, 0);
  return SendResponseData(holder, xml.GetData(), static_cast<uint32_t>(xml.GetUsed()), &answer.Content(), error);
}

int32_t GetRequestFieldParts(CRequestHolder* holder, const char16_t* field, CRefString& first, CRefString& second,
                             CRefString& third, CXError* error) {
  int32_t answer = 0;
  if (IWebRequest* request = FindCurrentRequest(holder, error)) {
    if (IRequestParameters* parameters = request->GetParameters(error)) {
      COutText a(first), b(second), c(third);
      answer = parameters->GetFieldParts(NarrowUtf8(field).c_str(), &a, &b, &c);
      parameters->Release();
      return answer;
    }
  }
  // Reached without a request or its parameters; the strings are emptied so that old content is
  // not taken for an answer.
  first.Empty();
  second.Empty();
  third.Empty();
  return 0;
}

bool GetRequestParameter(CRequestHolder* holder, const char* name, std::string& value, CXError* error) {
  IWebRequest* request = FindCurrentRequest(holder, error);
  if (!request) return false;
  IRequestParameters* parameters = request->GetParameters(error);
  if (!parameters) return false;
  const char* text = parameters->GetValue(name ? name : "");
  // The text is copied before the parameters that supplied it are released. A missing parameter
  // leaves the value as it was and answers false; one present but empty gives an empty value and
  // true.
  if (text) value = text;
  parameters->Release();
  return text != nullptr;
}

IHostJsonObject* ParseRequestJson(CRequestHolder* holder, const char* text, int32_t length, CXError* error) {
  // A negative length means zero-terminated text.
  if (!text || length == 0 || (length < 0 && !*text)) return nullptr;
  IWebRequest* request = FindCurrentRequest(holder, error);
  if (!request) return nullptr;
  // ParseJson gets no length, so the copy supplies the terminator: with length 7, {"a":1}xyz is
  // passed as {"a":1}.
  const std::string copy = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  intptr_t option = 0;
  if (IRequestParameters* parameters = request->GetParameters(error)) {
    // The option stays 0 when the request has no parameters, and the text is still parsed.
    option = parameters->GetJsonOption();
    parameters->Release();
  }
  return request->ParseJson(copy.c_str(), option);
}

void AddResponseHeader(CRequestHolder* holder, const char16_t* name, const char16_t* value, int32_t option) {
  if (IWebRequest* request = FindCurrentRequest(holder)) request->AddHeader(name, value, option);
}

}  // namespace qz
