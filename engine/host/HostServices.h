#pragma once
// The host's web services as the module sees them: the web-server service "Oxta" and
// the request it serves, the objects the request hands out, the answer descriptors the
// module sends bodies with, and the module's side of the exchange (the current-request
// lookup, answers, headers, request parameters).
//
// Host objects are listed in slot order (positions count from 0, in comments); slots
// the module never calls are reserved so that the order stays visible.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/HttpAnswer.h"
#include "foundation/core/ComUnknown.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/ScheduledTimeRule.h"

namespace qz {

class CElementFacade;
class CValue;
class CXError;
class CXmlWriter;
class CComponentObject;
class IHostMainObject;
class IPaintSurface;
class CServiceCallContext;

#define QZ_HOST_RESERVED_SLOT(n) \
  virtual void Reserved##n() {}

// An out text the host fills (a wide text of `length` characters, -1: up to the zero).
class IOutText {
 public:
  virtual void SetText(const char16_t* text, int32_t length) = 0;

 protected:
  ~IOutText() = default;
};

// An out text over a CRefString of the module.
class COutText final : public IOutText {
 public:
  explicit COutText(CRefString& target) : m_target(target) {}
  void SetText(const char16_t* text, int32_t length) override;

 private:
  CRefString& m_target;
};

// Out bytes the host fills (route files).
class IOutBytes {
 public:
  virtual void SetBytes(const void* bytes, size_t count) = 0;

 protected:
  ~IOutBytes() = default;
};

// The visitor of ListUploadedFiles: one call per file of the upload request.
class IUploadedFileVisitor {
 public:
  virtual void VisitFile(const char16_t* path) = 0;

 protected:
  ~IUploadedFileVisitor() = default;
};

// The pair handed to RegisterRequestObject: kind 1 a control's facade, kind 2 the
// callback object of the image-information cache.
struct CRequestObjectPair {
  int32_t nKind;
  void* pObject;
};

class CHttpContent;

// The object a request hands out at its position 50 (the image-information store keeps
// it while its data file is open); released through its position 7.
class IHostRequestStorage {
 public:
  QZ_HOST_RESERVED_SLOT(0)
  QZ_HOST_RESERVED_SLOT(1)
  QZ_HOST_RESERVED_SLOT(2)
  QZ_HOST_RESERVED_SLOT(3)
  QZ_HOST_RESERVED_SLOT(4)
  QZ_HOST_RESERVED_SLOT(5)
  QZ_HOST_RESERVED_SLOT(6)
  virtual void Release() = 0;  // 7
  QZ_HOST_RESERVED_SLOT(8)
  QZ_HOST_RESERVED_SLOT(9)
  // 10 to 12: the server's digest (20 bytes) over the bytes added since it began.
  virtual void AddBytes(const void* address, uint32_t count) = 0;  // 10
  virtual void EndDigest(uint8_t* area) = 0;                       // 11: writes the 20 bytes
  virtual void BeginDigest() = 0;                                  // 12

 protected:
  ~IHostRequestStorage() = default;
};

// The parameter collection of a request (IWebRequest::GetParameters).
class IRequestParameters {
 public:
  QZ_HOST_RESERVED_SLOT(0)
  virtual void Release() = 0;  // 1
  QZ_HOST_RESERVED_SLOT(2)
  virtual intptr_t GetJsonOption() = 0;  // 3: the option value for ParseJson
  // 4: the parts of a named field; non-zero when the field exists.
  virtual int32_t GetFieldParts(const char* name, IOutText* first, IOutText* second, IOutText* third) = 0;
  // 5: the value of a named parameter (narrow text owned by the collection), or null.
  virtual const char* GetValue(const char* name) = 0;
  // --- the parameters by position ---
  virtual int32_t GetCount() = 0;  // 6: the number of parameters
  // 7: parameter `index` (from 0): its name (UTF-8 bytes), its raw value bytes and its
  // value as text; 0 (nothing written) outside 0 .. count - 1.
  virtual int32_t GetEntry(int32_t index, IOutBytes* name, IOutBytes* raw, IOutText* value) = 0;
  // 8: the request's complete parameter text, as the browser sent it.
  virtual void GetCompleteText(IOutText* out) = 0;

 protected:
  ~IRequestParameters() = default;
};

// A JSON value the host parsed (IWebRequest::ParseJson).
class IHostJsonObject {
 public:
  QZ_HOST_RESERVED_SLOT(0)
  virtual void Release() = 0;  // 1
  QZ_HOST_RESERVED_SLOT(2)
  QZ_HOST_RESERVED_SLOT(3)
  QZ_HOST_RESERVED_SLOT(4)
  // 5: a member's value by name, as narrow UTF-8 text owned by the object; null when absent.
  virtual const char* GetMember(const char* name) = 0;

 protected:
  ~IHostJsonObject() = default;
};

// The request's information record: five words and an 8-bit text (null: none).
struct CRequestInfoRecord {
  int32_t anWords[5];
  const char* pszText;
  int32_t nTextLength;  // bytes of the text (it may hold zero bytes)
};

struct CScheduledTaskRecord;

// One scheduled task as the host hands it over when it lists them: every text and
// byte block is the host's, copied by the receiver.
struct CScheduledTaskView {
  const char16_t* pszName;
  const char16_t* pszProcedure;
  const CScheduledTimeRule* pSchedule;
  const uint8_t* pParameters;  // the saved parameter object
  int32_t nParameterSize;
  int32_t nCounter;
  int32_t bOption;
  const char16_t* pszFirstText;
  const char16_t* pszSecondText;
  int32_t bExtra;
  int32_t nTime;
};

// What ListTasks fills: the host asks for the room of its count first (answer: the
// entries made, 0 when none could be), then sets each entry.
class IScheduledTaskList {
 public:
  virtual int32_t Allocate(int32_t count) = 0;                               // 0
  virtual int32_t SetEntry(int32_t index, const CScheduledTaskView& entry) = 0;  // 1: 0 outside the entries

 protected:
  ~IScheduledTaskList() = default;
};

// The request being served and its answer. The module never releases it.
class IWebRequest {
 public:
  // 0: writes the text into the answer.
  virtual intptr_t WriteAnswerText(CServiceCallContext* context, const char16_t* text, int32_t one) = 0;
  QZ_HOST_RESERVED_SLOT(1)
  virtual IRequestParameters* GetParameters(CXError* error) = 0;                      // 2
  virtual IHostJsonObject* ParseJson(const char* text, intptr_t option) = 0;          // 3
  virtual int32_t GetFieldPart(const char* field, int32_t part, IOutText* out) = 0;   // 4
  QZ_HOST_RESERVED_SLOT(5)
  QZ_HOST_RESERVED_SLOT(6)
  virtual int32_t GetServerFlag() = 0;  // 7: the user-interface thread and timed image loading are allowed
  QZ_HOST_RESERVED_SLOT(8)
  QZ_HOST_RESERVED_SLOT(9)
  virtual void GetSiteDirectory(IOutText* out) = 0;  // 10
  QZ_HOST_RESERVED_SLOT(11)
  virtual int32_t GetRequestKind() = 0;            // 12: 1 for an AJAX request
  virtual void BeginCall(void* languageContext) = 0;  // 13: always paired with EndCall
  QZ_HOST_RESERVED_SLOT(14)
  virtual void JoinUrl(const char16_t* url, const char16_t* parameters, IOutText* out) = 0;  // 15
  QZ_HOST_RESERVED_SLOT(16)
  virtual intptr_t Operation17() = 0;  // 17 (the manager's second interface forwards it)
  virtual void EndCall() = 0;          // 18
  // 19: the bytes (never null) become the answer body described by the content.
  [[nodiscard]] virtual int32_t SendData(const void* bytes, uint32_t count, CHttpContent* content) = 0;
  QZ_HOST_RESERVED_SLOT(20)
  virtual void GetBasePath(IOutText* out) = 0;  // 21
  // --- queries and settings the language functions hand over unchanged ---
  // 22: the integer query with one integer: the request's level (-1 only reads it).
  virtual int32_t QueryInteger(int32_t argument) = 0;
  virtual int32_t QueryIntegerPlain() = 0;              // 23: the integer query without argument
  [[nodiscard]] virtual int32_t RegisterRequestObject(const CRequestObjectPair* pair, CXError* error) = 0;  // 24
  virtual void QueryText(IOutText* out) = 0;              // 25: the request's text query
  virtual int32_t SetBooleanSetting(int32_t on) = 0;     // 26: answers a boolean
  virtual void QueryBuffer(int32_t zero, IOutBytes* out) = 0;  // 27: the buffer query as 8-bit text
  virtual void SetMode(int32_t mode) = 0;                // 28: a mode of 0, 1 or 2
  // 29: the text with the integer converted into 8-bit text.
  virtual void ConvertText(const char16_t* text, int32_t integer, IOutBytes* out) = 0;
  QZ_HOST_RESERVED_SLOT(30)
  // 31: null when the page's description was loaded, else the error.
  virtual CXError* LoadPageDescription(CElementFacade* page, void* loadDescription, void* languageContext,
                                       void* descriptionBuffer, IOutText* text, void* entries) = 0;
  QZ_HOST_RESERVED_SLOT(32)
  QZ_HOST_RESERVED_SLOT(33)
  virtual void GetWebFolder(intptr_t vmProject, void* project, IOutText* out) = 0;  // 34
  QZ_HOST_RESERVED_SLOT(35)
  virtual const char* GetCssText(int32_t kind, const CValue* value) = 0;  // 36
  virtual void SetKind5Page(CElementFacade* page) = 0;                    // 37
  QZ_HOST_RESERVED_SLOT(38)
  // 39: the scheme and host part of an absolute URL (scheme code 0 http, 1 https, 2 other).
  virtual void GetBaseUrl(int32_t schemeCode, const char16_t* host, IOutText* out) = 0;
  virtual void GetPageUrl(CElementFacade* element, IOutText* out) = 0;  // 40
  QZ_HOST_RESERVED_SLOT(41)
  virtual void SetChangedElement(CElementFacade* element) = 0;                      // 42
  [[nodiscard]] virtual int32_t AcceptUploadedFile(const char16_t* path, CXError* error) = 0;  // 43
  virtual void ReleaseUploadedFile(const char16_t* path) = 0;                       // 44
  virtual int32_t ListUploadedFiles(IUploadedFileVisitor* visitor, CXError* error) = 0;  // 45
  [[nodiscard]] virtual int32_t ReadRouteFile(void* targetParts, uint32_t formatCode, IOutBytes* out,
                                              CXError* error) = 0;                                       // 46
  virtual void GetPageAddress(void* targetParts, intptr_t a, int32_t escaping, IOutText* out) = 0;       // 47
  virtual int32_t IsUtf8Answer() = 0;  // 48
  QZ_HOST_RESERVED_SLOT(49)
  virtual void* GetStorageObject() = 0;  // 50
  QZ_HOST_RESERVED_SLOT(51)
  QZ_HOST_RESERVED_SLOT(52)
  // 53: the language code text to use for the element (owned by the request), or null.
  virtual const char16_t* GetElementLanguage(CElementFacade* element) = 0;
  QZ_HOST_RESERVED_SLOT(54)
  QZ_HOST_RESERVED_SLOT(55)
  virtual void GetElementExtra(CElementFacade* element, int32_t zero, IOutText* out) = 0;  // 56
  // --- navigation between pages ---
  // 57: the page (its facade, borrowed for the call) is the page of the answer.
  virtual void DisplayPage(CElementFacade* page) = 0;
  // 58: the browser is sent to the file or page name, with the answer's status.
  virtual void RedirectToFile(const char16_t* name, CHttpAnswerRef* answer) = 0;
  // 59: the browser is sent to the URL (8-bit, already escaped; the second text may be
  // null), with the answer's status (301 or 302).
  virtual void Redirect(const char* url, const char* second, CHttpAnswerRef* answer) = 0;
  // 60: the page the request is serving (borrowed; null when none); 0 when the request
  // cannot tell.
  virtual int32_t GetServedPage(CElementFacade** page) = 0;
  // 61: the context of the page about to run nested.
  virtual void SetPageContext(void* contextHolder) = 0;
  // 62: runs the page nested (the page's code, until the page closes or the code
  // ends); answers the status (0 when the run ended normally).
  virtual int32_t RunPage(CElementFacade* page, CElementFacade* calling, intptr_t argument, CXError* error) = 0;
  virtual void EndRun() = 0;    // 63
  virtual void AfterRun() = 0;  // 64
  QZ_HOST_RESERVED_SLOT(65)
  QZ_HOST_RESERVED_SLOT(66)
  QZ_HOST_RESERVED_SLOT(67)
  QZ_HOST_RESERVED_SLOT(68)
  virtual int32_t GetAjaxLoadMode() = 0;                                // 69
  virtual int32_t IsKnownPage(const char16_t* name, void* project) = 0;  // 70
  virtual int32_t OfferTarget(void* target, intptr_t value) = 0;        // 71
  virtual void AddHeader(const char16_t* name, const char16_t* value, int32_t option) = 0;  // 72
  virtual void* GetNameParser() = 0;                                    // 73
  // --- uploaded files, direct answers and site images ---
  // 74: the folder that holds the request's uploaded files (empty when none).
  virtual void GetUploadFolder(IOutText* out) = 0;
  // 75: the uploaded-file information of a posted field (8-bit field and file names):
  // the server path (serverPath 1) or the browser's name; 0 when there is none.
  virtual int32_t GetUploadedFile(const char* field, const char* fileName, int32_t serverPath, IOutText* out) = 0;
  // 76: the file becomes the answer body described by the answer.
  [[nodiscard]] virtual int32_t SendFile(const char16_t* file, CHttpAnswer* answer, CXError* error) = 0;
  virtual int32_t CanStoreImages() = 0;  // 77: non-zero when the site image store is offered
  // 78: copies an image into the site; non-zero when it was stored.
  virtual int32_t StoreImage(const char16_t* source, const char16_t* destination, CXError* error) = 0;
  // 79: the image operation on a site image; non-zero when it was applied.
  virtual int32_t ApplyImageOperation(const char16_t* path, CXError* error) = 0;
  // 80: non-zero when the browser passes the test of the two codes.
  virtual int32_t TestBrowser(int32_t code, int32_t secondCode) = 0;
  // 81: the AJAX option of the request; 0 with the error when refused.
  virtual int32_t SetAjaxOption(int32_t flag, CXError* error) = 0;
  // --- control commands and address parts ---
  // 82: a control command for the answer: the record {kind, control facade or null}.
  virtual int32_t ControlCommand(const CRequestObjectPair* record, CXError* error) = 0;
  // 83: the 8-bit URL prefix (scheme and host) for a scheme choice (0 plain http, 1
  // https, 2 the request's own) and a host (null: the request's own).
  virtual void GetUrlPrefix(int32_t schemeChoice, const char16_t* host, IOutBytes* out) = 0;
  // 84: the 8-bit path text of the request for an option text (null: none).
  virtual void GetPathText(const char16_t* option, IOutBytes* out) = 0;
  // --- controls noted for the AJAX answer ---
  // 85: the record {0, control facade (borrowed for the call)}; 0 with the error when
  // refused.
  virtual int32_t NoteControl(const CRequestObjectPair* record, CXError* error) = 0;
  // --- the page the request addresses ---
  // 86: the server-page test: non-zero when the request serves a server page itself.
  virtual int32_t ServerPageTest() = 0;
  // 87: the description of the page the request addresses: its name and alias; 0 when
  // it addresses none.
  virtual int32_t GetRequestedPage(IOutText* name, IOutText* alias) = 0;
  // --- server variables (the client's address and certificate, the HTTP headers) ---
  // 88: where the request's server variables are: kServerVariablesOfRequest (read
  // through 89 and 90), or kServerVariablesOfProcess for a host that serves one
  // request per process (CGI), whose variables are the process environment.
  virtual int32_t GetServerVariableSource() = 0;
  // 89: the value of the server variable (ASCII name); 1 when it exists, 0 otherwise.
  virtual int32_t GetServerVariable(const char* name, IOutText* out) = 0;
  // 90: server variable `index` (from 0) as "NAME=value"; 0 past the last one.
  virtual int32_t GetServerVariableAt(int32_t index, IOutText* out) = 0;
  // --- the request's information record and the scheduled tasks ---
  // 91: the information record (owned by the request; valid until the next call), or
  // null when the request has none.
  virtual const CRequestInfoRecord* GetInfoRecord() = 0;
  // 92 and 93: adds or changes the task the record describes, with the component's
  // pending text (null: none); non-zero when done.
  virtual int32_t AddTask(const CScheduledTaskRecord* record, const char16_t* pendingText, CXError* error) = 0;
  virtual int32_t ModifyTask(const CScheduledTaskRecord* record, const char16_t* pendingText, CXError* error) = 0;
  // 94 and 95: commits or removes the task designated by its record, or (record null)
  // by a name; `context` is the component's task context word. Non-zero when done.
  virtual int32_t CommitTask(const CScheduledTaskRecord* record, const char16_t* name, int32_t context,
                             CXError* error) = 0;
  virtual int32_t RemoveTask(const CScheduledTaskRecord* record, const char16_t* name, int32_t context,
                             CXError* error) = 0;
  // 96: fills the list with the server's scheduled tasks; 0 when it cannot.
  virtual int32_t ListTasks(IScheduledTaskList* list, int32_t context, CXError* error) = 0;
  // --- popups in the browser (the browser side is the host's) ---
  // 97: opens a popup: a page (its text; alias null) or a popup control of the page (its
  // alias; the text empty), at a position code and x, y and a width (-1: the host's
  // choice). A host without popups ignores it.
  virtual void OpenPopup(CServiceCallContext* /*context*/, const char16_t* /*text*/, const char* /*alias*/,
                         int32_t /*position*/, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/) {}
  // 98: shows a popup control (its alias) with an effect and its two values, and the
  // popup's mode and delay. A host without popups ignores it.
  virtual void ShowPopup(CServiceCallContext* /*context*/, const char* /*alias*/, int32_t /*effect*/,
                         int32_t /*first*/, int32_t /*second*/, int32_t /*mode*/, int32_t /*delay*/) {}

 protected:
  ~IWebRequest() = default;
};

inline constexpr int32_t kServerVariablesOfRequest = 0;
inline constexpr int32_t kServerVariablesOfProcess = 1;

// The object at position 4 of a request context: its position 5 is the request.
class IWebRequestSource {
 public:
  QZ_HOST_RESERVED_SLOT(0)
  QZ_HOST_RESERVED_SLOT(1)
  QZ_HOST_RESERVED_SLOT(2)
  QZ_HOST_RESERVED_SLOT(3)
  QZ_HOST_RESERVED_SLOT(4)
  virtual IWebRequest* GetRequest() = 0;  // 5

 protected:
  ~IWebRequestSource() = default;
};

class IWebRequestContext {
 public:
  QZ_HOST_RESERVED_SLOT(0)
  QZ_HOST_RESERVED_SLOT(1)
  virtual void Release() = 0;  // 2
  QZ_HOST_RESERVED_SLOT(3)
  virtual IWebRequestSource* GetSource() = 0;  // 4

 protected:
  ~IWebRequestContext() = default;
};

// The web-server service "Oxta" (GetService kind 19, id 62).
class IWebServerService {
 public:
  virtual void Release() = 0;  // 0: destroys the service object
  QZ_HOST_RESERVED_SLOT(1)
  virtual IWebRequestContext* GetRequestContext() = 0;  // 2: a new reference

 protected:
  ~IWebServerService() = default;
};

// The image service "MainIMG": position 7 hands out the image object (a reference
// for the caller).
class IHostMainImageService : public IComUnknown {  // 0 QueryInterface, 1 AddRef, 2 Release
 public:
  QZ_HOST_RESERVED_SLOT(3)
  QZ_HOST_RESERVED_SLOT(4)
  QZ_HOST_RESERVED_SLOT(5)
  QZ_HOST_RESERVED_SLOT(6)
  virtual IComUnknown* GetImageObject() = 0;  // 7
  // 8: the surface written to the file as an image of the type (1 BMP, 2 JPEG, 3 GIF)
  // with the type's option (BMP: 4 for 16 bits; JPEG and GIF: the quality) at the bit
  // depth; false, with the reason in the error object, when nothing was written.
  virtual int32_t SaveSurface(IPaintSurface* surface, const char16_t* fileName, int32_t type, int32_t option,
                              int32_t bitDepth, CXError* error) = 0;

 protected:
  ~IHostMainImageService() = default;
};

// The Unicode service "UnicodeManager": the text mappings of the host's language.
class IHostUnicodeService : public IComUnknown {  // 0 QueryInterface, 1 AddRef, 2 Release
 public:
  // 3: maps `length` characters of the text in place by the mode (kUnicodeMapFold: the
  // form in which texts typed in either case compare equal); 1 when mapped, 0 when the
  // mode is unknown (the text left as it was).
  virtual int32_t MapText(char16_t* text, int32_t length, int32_t mode) = 0;

 protected:
  ~IHostUnicodeService() = default;
};

#undef QZ_HOST_RESERVED_SLOT

// Named services of IHostMainObject::GetService.
struct CNamedService {
  int32_t nKind;
  int32_t nId;
  const char16_t* pszName;
};
inline constexpr CNamedService kServiceWebServer{19, 62, u"Oxta"};
inline constexpr CNamedService kServiceMainModel{kModelServiceKind, kModelServiceNumber, kModelServiceName};
inline constexpr CNamedService kServiceImage{1, 25, u"MainIMG"};
inline constexpr CNamedService kServiceUnicode{76, 59, u"UnicodeManager"};

// The context of a service call handed to WriteAnswerText and the upload operations:
// the service object of the call's execution object (twice) and the name of the
// language function being executed.
class CServiceCallContext {
 public:
  // `service` is taken as a reference the caller already holds (released by Release).
  CServiceCallContext(IComUnknown* service, const char16_t* functionName);
  // From a component: its current call's function name; no service object.
  explicit CServiceCallContext(CComponentObject& component);
  CServiceCallContext(const CServiceCallContext&) = delete;
  CServiceCallContext& operator=(const CServiceCallContext&) = delete;
  ~CServiceCallContext() { Release(); }
  // The text, then the service object.
  void Release();

  IComUnknown* GetService() const { return m_pService; }
  const CRefString& GetFunctionName() const { return m_sFunctionName; }

 private:
  IComUnknown* m_pService;
  IComUnknown* m_pServiceAgain;
  CRefString m_sFunctionName;
};

// The option word of URL escaping: 2 by default; bit value 2 is cleared when the
// host context answers true to its option query (13, 8).
class IHostOptionQuery {
 public:
  virtual int32_t QueryOption(int32_t a, int32_t b) = 0;

 protected:
  ~IHostOptionQuery() = default;
};
class CUrlEscapeOptions {
 public:
  explicit CUrlEscapeOptions(IHostOptionQuery* context);
  uint32_t GetWord() const { return m_nWord; }

 private:
  uint32_t m_nWord = 2;
};

// ---- the request holder and the current request ------------------------------------

// An object that may carry a cached current request. The manager owns one; the host
// sets the request at the start of a request and clears it afterwards. A host serves
// several requests at once, each on its own thread: the cached request is the calling
// thread's, so that one thread's request never answers another's lookup.
class CRequestHolder {
 public:
  CRequestHolder();
  CRequestHolder(const CRequestHolder&) = delete;
  CRequestHolder& operator=(const CRequestHolder&) = delete;

  virtual int32_t GetKind() { return 2; }                       // 0
  virtual int32_t AddRef() = 0;                                // 1
  virtual int32_t Release() = 0;                               // 2
  virtual void* GetSecondInterface() = 0;                      // 3
  virtual void SetCurrentRequest(IWebRequest* request);        // 4
  virtual IWebRequest* GetCachedRequest();                     // 5
  virtual int32_t ReportRequestError(int32_t kind, intptr_t argument, const char16_t* text) = 0;  // 6
  virtual ~CRequestHolder();                                   // 7

 private:
  // Tells this holder's cached request from another's (or a destroyed one's) in the
  // thread's slot.
  const uint64_t m_nSerial;
};

// The module's host main object (set by the attach; tests may replace it).
IHostMainObject* GetHostMainObject();

// The current request or null. A cached request of the holder answers directly;
// otherwise the web-server service is created (or shared while another lookup runs),
// asked for its request context and released when the last running lookup ends. A
// null holder means the manager's holder (null without a manager).
IWebRequest* GetCurrentRequest(CRequestHolder* holder, CXError* error);
// The same; without an error object a temporary one is used.
IWebRequest* FindCurrentRequest(CRequestHolder* holder, CXError* error = nullptr);

bool IsAjaxRequest(CRequestHolder* holder);
int32_t GetRequestServerFlag(CRequestHolder* holder);
intptr_t CallOnCurrentRequest(CRequestHolder* holder, CServiceCallContext* context, const char16_t* text,
                              int32_t option, CXError* error);
// SendData of the current request: 1, 0 without a request. No bytes send an empty
// text with count 0.
[[nodiscard]] int32_t SendResponseData(CRequestHolder* holder, const void* bytes, uint32_t count, CHttpContent* content,
                                       CXError* error);
// The XML buffer's bytes as "text/xml" with "utf-8" (UTF-8 buffer) or "ISO-8859-1".
[[nodiscard]] int32_t SendXmlAnswer(CRequestHolder* holder, const CXmlWriter& xml, intptr_t value, const void* data,
                                    CXError* error);
// The parts of a posted field (narrow name); 0 (the out texts emptied) without a
// request or a parameter collection.
int32_t GetRequestFieldParts(CRequestHolder* holder, const char16_t* field, CRefString& first, CRefString& second,
                             CRefString& third, CXError* error);
// The value of a named parameter as UTF-8 text; false without a request, collection or
// parameter.
bool GetRequestParameter(CRequestHolder* holder, const char* name, std::string& value, CXError* error);
// The host's JSON object of a text (length -1: zero-terminated); null for an empty text
// or without a request. The caller releases the answer.
IHostJsonObject* ParseRequestJson(CRequestHolder* holder, const char* text, int32_t length, CXError* error);
void AddResponseHeader(CRequestHolder* holder, const char16_t* name, const char16_t* value, int32_t option);

// Lookups in progress (for tests: 0 when no web-server service is alive).
int32_t GetWebServiceUseCount();

}  // namespace qz
