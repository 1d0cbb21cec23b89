// Stand-in of the host's web-server service "Oxta" and the requests it serves. Every
// answer sent through a request is kept (status, content type, kind, body bytes) with
// the headers added, so that tests compare answers byte for byte; other request
// operations are logged as text lines.
#include "standins/host/HostWebServer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "foundation/serial/TokenRequest.h"
#include "functions/DeclaredTypes.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/HostUploadStore.h"
#include "standins/host/HostWebRequestParts.h"
#include "standins/host/HostWebServerStub.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// A scheduled task as the server keeps it.
struct StoredTask {
  std::u16string name;
  std::u16string procedure;
  CScheduledTimeRule schedule;
  std::string parameters;
  int32_t counter = 0;
  int32_t option = 0;
  std::u16string firstText;
  std::u16string secondText;
  int32_t extra = 0;
  int32_t time = -1;
};

// Copies the record's texts into strings the task owns, so the stored task does not depend on the
// caller's texts once AddTask, ModifyTask or CommitTask returns.
StoredTask TaskOf(const CScheduledTaskRecord& record) {
  StoredTask task;
  task.name = record.sName.GetText();
  task.procedure = record.sProcedure.GetText();
  task.schedule = record.oSchedule;
  // The length is passed along with the address, so parameter bytes that contain a NUL are kept
  // whole instead of ending at it.
  task.parameters.assign(record.oParameters.GetText(), size_t(record.oParameters.GetLength()));
  task.counter = record.nCounter;
  task.option = record.bOption;
  task.firstText = record.sFirstText.GetText();
  task.secondText = record.sSecondText.GetText();
  task.extra = record.bExtra;
  task.time = record.nTime;
  return task;
}

// State shared by the requests and services of the process. The lock guards the tasks and the hook
// with its argument; the atomic members are also read and written without it.
struct WebState {
  std::mutex lock;
  // The server's scheduled tasks (shared by its requests), in the order added.
  std::vector<StoredTask> tasks;
  // Counted up by the constructor of StubWebService, while `released` is counted up by its
  // destructor. With no reset in between, the difference is the number of services still alive.
  std::atomic<size_t> created{0};
  std::atomic<size_t> released{0};
  std::atomic<bool> available{true};
  // Called by GetRequestContext with hookArgument; null means no hook. The two are set and read
  // together under the lock, so a hook is not paired with the argument of another one.
  void (*hook)(void*) = nullptr;
  void* hookArgument = nullptr;
};

WebState& Web() {
  static WebState* state = new WebState();  // outlives every module that calls in
  return *state;
}

// The request that GetRequestContext hands out on this thread, null until HostWeb_SetThreadRequest
// is called here. The pointer is borrowed: HostWeb_FreeRequest clears it on the thread that frees
// the request.
thread_local IWebRequest* tCurrentRequest = nullptr;

class StubParameters;
class StubJson;

// SHA-1 (FIPS 180-4): the digest the stand-in server gives its storage objects.
class CSha1 {
 public:
  // Must run before the first Add, because the members start as zeros and not as the start values.
  // Old bytes in m_block need no clearing: with m_used at 0 they are overwritten before the next
  // Compress.
  void Begin() {
    static constexpr uint32_t kStart[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::memcpy(m_h, kStart, sizeof m_h);
    m_length = 0;
    m_used = 0;
  }
  // Collects bytes until a block of 64 is full and then compresses it. What is left waits in
  // m_block for the next call, so the digest does not depend on how the data was cut into calls.
  void Add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      m_block[m_used++] = bytes[i];
      if (m_used == 64) Compress();
    }
    m_length += uint64_t(count) * 8;
  }
  // Pads and finishes the digest; `out` must have room for 20 bytes. For the 3 bytes "abc" the
  // 0x80 goes to position 3, zeros fill 4 to 55, and the bit length 24 takes the last 8 bytes,
  // which completes the block. With 60 bytes the padding runs over into a second block. The state
  // is used up afterwards, so Begin must come before new data.
  void End(uint8_t* out) {
    // Taken before the padding, since Add counts the padding bytes into m_length as well.
    const uint64_t length = m_length;
    const uint8_t one = 0x80;
    Add(&one, 1);
    const uint8_t zero = 0;
    while (m_used != 56) Add(&zero, 1);
    // The length goes in with its highest byte first. After the eighth byte m_used reaches 64, and
    // that Add runs the last Compress.
    for (int i = 7; i >= 0; --i) {
      const uint8_t byte = uint8_t(length >> (i * 8));
      Add(&byte, 1);
    }
    // Writes the five words with the highest byte first. For example, byte 5 comes from m_h[1]
    // shifted right by 16.
    for (int i = 0; i < 20; ++i) out[i] = uint8_t(m_h[i / 4] >> (24 - 8 * (i % 4)));
  }

 private:
  // `n` must lie between 1 and 31, because n = 0 would shift a 32-bit value by 32, which is
  // undefined. The callers use 1, 5 and 30.
  static uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
  // Mixes the full m_block into m_h. It expects 64 valid bytes and sets m_used back to 0, which
  // Add relies on to keep its next write inside the block.
  void Compress() {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      // The bytes are widened to uint32_t before the shift. As plain int, a byte of 0x80 or more
      // shifted by 24 would reach the sign bit.
      w[i] = uint32_t(m_block[4 * i]) << 24 | uint32_t(m_block[4 * i + 1]) << 16 | uint32_t(m_block[4 * i + 2]) << 8 |
             m_block[4 * i + 3];
    }
    // Stretches the 16 words of the block to the 80 the rounds use; each new word depends on
    // earlier ones, so the order must be ascending.
    for (int i = 16; i < 80; ++i) w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f = 0;
      uint32_t k = 0;
      if (i < 20) {
        // A bit of b picks the bit of c where it is 1 and that of d where it is 0.
        f = (b & c) | (~b & d);
        k = 0x5A827999u;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1u;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        // A result bit is 1 when at least two of b, c and d have it set.
        k = 0x8F1BBCDCu;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6u;
      }
      const uint32_t t = Rotate(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = Rotate(b, 30);
      b = a;
      a = t;
    }
    // The round result is added to the previous state, not stored over it, which chains this block
    // to those before it.
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
    m_used = 0;
  }
  uint32_t m_h[5] = {};
  uint8_t m_block[64] = {};
  size_t m_used = 0;
  uint64_t m_length = 0;
};

// A request whose answers are set from outside and whose operations leave traces in m_log,
// m_answers and m_headers. m_lock guards these members and is not recursive: Log, Int, Text and
// LogAnswerPage may take it themselves, so a method must call them before it takes the lock or
// after it lets it go.
class StubRequest final : public IWebRequest {
 public:
  // The request's storage object: the server's digest (SHA-1 here) of the bytes added
  // since it began.
  // The same object is the state tokens' digest object where a test hands it to them
  // directly (HostWeb_NewDigest).
  class StubStorage final : public IHostRequestStorage, public IDigestObject {
   public:
    // The storage keeps a reference to the request for its release log, so the request has to
    // outlive it.
    explicit StubStorage(StubRequest& request) : m_request(request) { m_sha.Begin(); }
    // The line is logged before the delete, because m_request is a member of the object being
    // destroyed.
    void Release() override {
      m_request.Log("StorageRelease");
      delete this;
    }
    void AddBytes(const void* address, uint32_t count) override {
      m_sha.Add(static_cast<const uint8_t*>(address), count);
    }
    // Writes 20 bytes to the area and starts over. With a null area the bytes gathered so far are
    // dropped, and the next digest still starts fresh.
    void EndDigest(uint8_t* area) override {
      if (area) m_sha.End(area);
      m_sha.Begin();
    }
    void BeginDigest() override { m_sha.Begin(); }

   private:
    // Private, so code outside the class cannot delete the object or place it on the stack; it
    // ends through Release.
    ~StubStorage() = default;
    StubRequest& m_request;
    CSha1 m_sha;
  };

  // One answer as sent. Status stays 0 when there is no CHttpAnswer to take it from, and for
  // SendFile the body holds the file's name, not its contents.
  struct Answer {
    int32_t status;
    int32_t kind;
    std::string contentType;
    std::string body;
  };

  intptr_t WriteAnswerText(CServiceCallContext* /*context*/, const char16_t* text, int32_t one) override {
    Log("WriteAnswerText " + Utf8(text) + " " + std::to_string(one));
    return 1;
  }
  // Defined further down, as is ParseJson, because the classes they create must be complete there
  // and StubParameters itself needs the complete StubRequest.
  IRequestParameters* GetParameters(CXError* error) override;
  IHostJsonObject* ParseJson(const char* text, intptr_t option) override;
  // The posted "Filedata" field answers the last file of the request's upload store.
  int32_t GetFieldPart(const char* field, int32_t part, IOutText* out) override {
    Log(std::string("GetFieldPart ") + (field ? field : "") + " " + std::to_string(part));
    // The upload store is keyed by the address of the IWebRequest base. The cast gives the same
    // address that the HostWeb functions receive, so both sides reach the same entry.
    return ReadUploadFieldPart(static_cast<IWebRequest*>(this), field, part, out);
  }
  int32_t GetServerFlag() override { return Int("GetServerFlag"); }
  // The queries and settings the language functions hand over: each is logged with its
  // arguments and answers what was set under its name.
  int32_t QueryInteger(int32_t argument) override {
    Log("QueryInteger " + std::to_string(argument));
    return Int("QueryInteger");
  }
  int32_t QueryIntegerPlain() override {
    Log("QueryIntegerPlain");
    return Int("QueryIntegerPlain");
  }
  void QueryText(IOutText* out) override {
    Log("QueryText");
    Text("QueryText", out);
  }
  int32_t SetBooleanSetting(int32_t on) override {
    Log("SetBooleanSetting " + std::to_string(on));
    return Int("SetBooleanSetting");
  }
  // The text "QueryBuffer" as UTF-8.
  void QueryBuffer(int32_t zero, IOutBytes* out) override {
    Log("QueryBuffer " + std::to_string(zero));
    std::u16string text;
    {
      // The text is copied in a short locked block. The conversion and the call to `out` then run
      // unlocked, so the receiver may use the request again.
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = m_texts.find("QueryBuffer");
      if (found != m_texts.end()) text = found->second;
    }
    const std::string bytes = Utf8(text.c_str());
    if (out) out->SetBytes(bytes.data(), bytes.size());
  }
  void SetMode(int32_t mode) override { Log("SetMode " + std::to_string(mode)); }
  // The text as UTF-8 (the integer is logged).
  void ConvertText(const char16_t* text, int32_t integer, IOutBytes* out) override {
    const std::string bytes = Utf8(text);
    Log("ConvertText " + bytes + " " + std::to_string(integer));
    if (out) out->SetBytes(bytes.data(), bytes.size());
  }
  void GetSiteDirectory(IOutText* out) override { Text("SiteDirectory", out); }
  int32_t GetRequestKind() override { return Int("GetRequestKind"); }
  void BeginCall(void* languageContext) override { Log("BeginCall " + Pointer(languageContext)); }
  void JoinUrl(const char16_t* url, const char16_t* parameters, IOutText* out) override {
    std::u16string joined = url ? url : u"";
    // Null and empty parameters both leave the address without a question mark. "/a" with "x=1"
    // becomes "/a?x=1".
    if (parameters && *parameters) {
      joined += u'?';
      joined += parameters;
    }
    if (out) out->SetText(joined.c_str(), -1);
  }
  intptr_t Operation17() override {
    Log("Operation17");
    return Int("Operation17");
  }
  void EndCall() override { Log("EndCall"); }
  int32_t SendData(const void* bytes, uint32_t count, CHttpContent* content) override {
    // Built from address and count, so a body with NUL bytes is kept to its full length. Status
    // and kind stay 0 and the content type empty when no content object is given.
    Answer answer{0, 0, "", std::string(static_cast<const char*>(bytes), count)};
    if (content) {
      answer.kind = content->GetKind();
      answer.contentType = content->GetContentType() ? content->GetContentType() : "";
      if (CHttpAnswer* owner = content->GetOwner()) {
        answer.status = owner->GetStatus();
        // Has to come before the guard below, since LogAnswerPage may call Log, which takes m_lock
        // itself; holding it here would deadlock.
        LogAnswerPage(*owner);
      }
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(std::move(answer));
    return 1;
  }
  void GetBasePath(IOutText* out) override { Text("BasePath", out); }
  int32_t RegisterRequestObject(const CRequestObjectPair* pair, CXError* /*error*/) override {
    // A null pair is logged as kind -1, and the answer is 1 in both cases.
    Log("RegisterRequestObject " + std::to_string(pair ? pair->nKind : -1));
    return 1;
  }
  CXError* LoadPageDescription(CElementFacade*, void*, void*, void*, IOutText*, void*) override {
    Log("LoadPageDescription");
    return nullptr;
  }
  void GetWebFolder(intptr_t vmProject, void* project, IOutText* out) override {
    Log("GetWebFolder " + std::to_string(vmProject) + " " + Pointer(project));
    Text("WebFolder", out);
  }
  // The CSS text of a kind: the text set as "Css<kind>", else "css-<kind>" (valid until
  // the next call).
  const char* GetCssText(int32_t kind, const CValue* /*value*/) override {
    Log("GetCssText " + std::to_string(kind));
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_texts.find("Css" + std::to_string(kind));
    // Kept in a member so that the returned pointer outlives the call. HostWeb_ResetRequest
    // empties this text too, which also ends the use of a pointer handed out earlier.
    m_css = found != m_texts.end() ? Utf8(found->second.c_str()) : "css-" + std::to_string(kind);
    return m_css.c_str();
  }
  void SetKind5Page(CElementFacade* page) override { Log("SetKind5Page " + Pointer(page)); }
  void GetBaseUrl(int32_t schemeCode, const char16_t* host, IOutText* out) override {
    std::u16string url = schemeCode == 0 ? u"http://" : schemeCode == 1 ? u"https://" : u"";
    url += host ? host : u"";
    if (out) out->SetText(url.c_str(), -1);
  }
  void GetPageUrl(CElementFacade* element, IOutText* out) override {
    Log("GetPageUrl " + Pointer(element));
    Text("PageUrl", out);
  }
  void SetChangedElement(CElementFacade* element) override { Log("SetChangedElement " + Pointer(element)); }
  // Only the files of the request's own upload store are taken in charge.
  int32_t AcceptUploadedFile(const char16_t* path, CXError*) override {
    Log("AcceptUploadedFile " + Utf8(path));
    return TakeUploadedFile(static_cast<IWebRequest*>(this), path);
  }
  void ReleaseUploadedFile(const char16_t* path) override {
    Log("ReleaseUploadedFile " + Utf8(path));
    LetUploadedFileGo(static_cast<IWebRequest*>(this), path);
  }
  int32_t ListUploadedFiles(IUploadedFileVisitor* visitor, CXError*) override {
    Log("ListUploadedFiles");
    return ListRequestUploads(static_cast<IWebRequest*>(this), visitor);
  }
  int32_t ReadRouteFile(void* target, uint32_t format, IOutBytes* out, CXError*) override {
    return AnswerRouteFile(static_cast<IWebRequest*>(this), target, format, out);
  }
  void GetPageAddress(void* target, intptr_t, int32_t escaping, IOutText* out) override {
    AnswerPageAddress(static_cast<IWebRequest*>(this), target, escaping, out);
  }
  int32_t IsUtf8Answer() override { return Int("IsUtf8Answer"); }
  // A new storage object that logs its release with the request.
  void* GetStorageObject() override {
    Log("GetStorageObject");
    // The caller owns the object and ends it with Release. The address is that of the
    // IHostRequestStorage base, so the untyped pointer must be cast back to that type: the class
    // has a second base at another address.
    return static_cast<IHostRequestStorage*>(new StubStorage(*this));
  }
  const char16_t* GetElementLanguage(CElementFacade* element) override {
    Log("GetElementLanguage " + Pointer(element));
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_texts.find("ElementLanguage");
    // Points into m_texts without a copy. It stays valid until HostWeb_SetText changes or removes
    // "ElementLanguage" or the request is freed. Null tells an unset language from an empty one.
    return found == m_texts.end() ? nullptr : found->second.c_str();
  }
  void GetElementExtra(CElementFacade* element, int32_t zero, IOutText* out) override {
    Log("GetElementExtra " + Pointer(element) + " " + std::to_string(zero));
    Text("ElementExtra", out);
  }
  int32_t GetAjaxLoadMode() override { return Int("GetAjaxLoadMode"); }
  int32_t IsKnownPage(const char16_t* name, void* /*project*/) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // Names must match exactly, and a null name counts as the empty one. HostWeb_ResetRequest
    // leaves the known pages in place.
    return m_knownPages.count(name ? name : u"") ? 1 : 0;
  }
  // Records the offer; answers what "OfferTarget" was set to (0 by default).
  int32_t OfferTarget(void* target, intptr_t value) override {
    // This goes to the record kept with the request's field parts, not to m_log, so it is read
    // back with HostWeb_GetPartsLogLine.
    RecordOfferedTarget(static_cast<IWebRequest*>(this), target, value);
    return Int("OfferTarget");
  }
  void AddHeader(const char16_t* name, const char16_t* value, int32_t option) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_headers.push_back({Utf8(name), Utf8(value), option});
  }
  void* GetNameParser() override { return RequestNameParser(static_cast<IWebRequest*>(this)); }
  void GetUploadFolder(IOutText* out) override { ReadUploadFolder(static_cast<IWebRequest*>(this), out); }
  int32_t GetUploadedFile(const char* field, const char* fileName, int32_t serverPath, IOutText* out) override {
    Log(std::string("GetUploadedFile ") + (field ? field : "") + " " + (fileName ? fileName : "") + " " +
        std::to_string(serverPath));
    // Without a text set as "UploadedFile" the caller gets an empty text, and the answer is still
    // 1.
    Text("UploadedFile", out);
    return 1;
  }
  // The file's name becomes the body of an answer of kind 2.
  int32_t SendFile(const char16_t* file, CHttpAnswer* answer, CXError*) override {
    // The status is 0 when no answer object is given. The content type starts empty and is filled
    // on the next line if the answer has one.
    Answer sent{answer ? answer->GetStatus() : 0, 2, "", Utf8(file)};
    if (answer && answer->Content().GetContentType()) sent.contentType = answer->Content().GetContentType();
    if (answer) LogAnswerPage(*answer);
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(sent);
    return 1;
  }
  int32_t CanStoreImages() override { return Int("CanStoreImages"); }
  int32_t StoreImage(const char16_t* source, const char16_t* destination, CXError*) override {
    Log("StoreImage " + Utf8(source) + " " + Utf8(destination));
    return 1;
  }
  int32_t ApplyImageOperation(const char16_t* path, CXError*) override {
    Log("ApplyImageOperation " + Utf8(path));
    return 1;
  }
  int32_t TestBrowser(int32_t code, int32_t secondCode) override {
    Log("TestBrowser " + std::to_string(code) + " " + std::to_string(secondCode));
    return Int("TestBrowser");
  }
  int32_t SetAjaxOption(int32_t flag, CXError*) override {
    Log("SetAjaxOption " + std::to_string(flag));
    return 1;
  }
  // Logged as "ControlCommand <kind> <control or null>"; answers "ControlCommand" (1
  // unless set).
  int32_t ControlCommand(const CRequestObjectPair* record, CXError*) override {
    Log("ControlCommand " + std::to_string(record ? record->nKind : -1) + " " +
        FacadeName(record ? static_cast<CElementFacade*>(record->pObject) : nullptr));
    std::lock_guard<std::mutex> guard(m_lock);
    // Looked up directly instead of through Int, because Int answers 0 for a missing name while
    // the default here is 1.
    auto found = m_ints.find("ControlCommand");
    return found == m_ints.end() ? 1 : static_cast<int32_t>(found->second);
  }
  // Logged as "NoteControl <kind> <control or null>"; answers "NoteControl" (1 unless
  // set).
  int32_t NoteControl(const CRequestObjectPair* record, CXError*) override {
    Log("NoteControl " + std::to_string(record ? record->nKind : -1) + " " +
        FacadeName(record ? static_cast<CElementFacade*>(record->pObject) : nullptr));
    std::lock_guard<std::mutex> guard(m_lock);
    // As in ControlCommand, the direct lookup gives 1 for a missing name; a value of 0 set with
    // HostWeb_SetAnswer is still honoured.
    auto found = m_ints.find("NoteControl");
    return found == m_ints.end() ? 1 : static_cast<int32_t>(found->second);
  }
  // "http://" (0), "https://" (1) or the text "Scheme" (2, "http://" when not set), then
  // the host given or the text "Host".
  void GetUrlPrefix(int32_t schemeChoice, const char16_t* host, IOutBytes* out) override {
    Log("GetUrlPrefix " + std::to_string(schemeChoice) + " " + (host ? Utf8(host) : std::string("(null)")));
    std::string prefix = schemeChoice == 0 ? "http://" : schemeChoice == 1 ? "https://" : "";
    std::lock_guard<std::mutex> guard(m_lock);
    if (schemeChoice == 2) {
      auto scheme = m_texts.find("Scheme");
      prefix = scheme == m_texts.end() ? "http://" : Utf8(scheme->second.c_str());
    }
    auto own = m_texts.find("Host");
    prefix += host ? Utf8(host) : own == m_texts.end() ? std::string() : Utf8(own->second.c_str());
    // Called with m_lock held, so the receiver must not call an operation of this request that
    // takes the lock.
    if (out) out->SetBytes(prefix.data(), prefix.size());
  }
  // The text "PathText", then "?" and the option when one is given.
  void GetPathText(const char16_t* option, IOutBytes* out) override {
    std::lock_guard<std::mutex> guard(m_lock);
    auto path = m_texts.find("PathText");
    std::string text = path == m_texts.end() ? std::string() : Utf8(path->second.c_str());
    // With "PathText" set to "/p", the option "a" gives "/p?a", while a null or empty option gives
    // "/p".
    if (option && *option) text += "?" + Utf8(option);
    if (out) out->SetBytes(text.data(), text.size());
  }
  // Answers "ServerPageTest" (0 unless set).
  int32_t ServerPageTest() override {
    Log("ServerPageTest");
    return Int("ServerPageTest");
  }
  // The texts "RequestedPageName" and "RequestedPageAlias"; 0 while no name is set.
  int32_t GetRequestedPage(IOutText* name, IOutText* alias) override {
    Log("GetRequestedPage");
    {
      // The check has its own block so that the lock is free again before Text takes it. When no
      // name is set, neither output is touched.
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_texts.find("RequestedPageName") == m_texts.end()) return 0;
    }
    Text("RequestedPageName", name);
    Text("RequestedPageAlias", alias);
    return 1;
  }
  void DisplayPage(CElementFacade* page) override { Log("DisplayPage " + FacadeName(page)); }
  void RedirectToFile(const char16_t* name, CHttpAnswerRef* answer) override {
    Log("RedirectToFile " + Utf8(name) + " " + std::to_string(answer ? answer->GetStatus() : 0));
  }
  void Redirect(const char* url, const char* second, CHttpAnswerRef* answer) override {
    Log(std::string("Redirect ") + (url ? url : "") + " " + (second ? second : "(null)") + " " +
        std::to_string(answer ? answer->GetStatus() : 0));
  }
  // Answers the page set by HostWeb_SetServedPage (none by default); answers 0 (the
  // request cannot tell) while "ServedPageUnknown" is set.
  int32_t GetServedPage(CElementFacade** page) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // The page is written before the answer is chosen, so the caller's pointer is overwritten,
    // possibly with null, even when the answer is 0.
    if (page) *page = static_cast<CElementFacade*>(m_pServedPage);
    auto unknown = m_ints.find("ServedPageUnknown");
    return unknown != m_ints.end() && unknown->second != 0 ? 0 : 1;
  }
  void SetPageContext(void* contextHolder) override { Log("SetPageContext " + Pointer(contextHolder)); }
  // The page's code is not interpreted here: the run is recorded, the test's run hook (the
  // page's code, as the test writes it) is called with the page, and the status set under
  // "RunPage" is answered (0 by default). What the hook throws passes to the caller.
  int32_t RunPage(CElementFacade* page, CElementFacade* calling, intptr_t argument, CXError* error) override {
    Log("RunPage " + FacadeName(page) + " " + FacadeName(calling) + " " + std::to_string(argument));
    void (*hook)(void*, CElementFacade*, CXError*) = nullptr;
    void* hookArgument = nullptr;
    {
      // Hook and argument are copied under the lock and the hook is called without it. The page
      // code it stands for can therefore log, send answers and use the other operations of this
      // request without a deadlock.
      std::lock_guard<std::mutex> guard(m_lock);
      hook = m_runHook;
      hookArgument = m_runHookArgument;
    }
    if (hook) hook(hookArgument, page, error);
    // Read after the hook has returned, so a hook can still choose the status by setting "RunPage"
    // with HostWeb_SetAnswer.
    return Int("RunPage");
  }
  void EndRun() override { Log("EndRun"); }
  void AfterRun() override { Log("AfterRun"); }

  // --- server variables: the request's own, set one by one with
  // HostWeb_SetServerVariable, then those of the block HostWeb_SetServerVariableBlock gave ---
  int32_t GetServerVariableSource() override { return Int("ServerVariableSource"); }
  int32_t GetServerVariable(const char* name, IOutText* out) override {
    const std::string_view wanted = name ? name : "";
    std::u16string value;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The variables set singly are searched first and hide an entry of the same name in the
      // block. The comparison is case-sensitive.
      auto found = std::find_if(m_variables.begin(), m_variables.end(), [&](const auto& v) { return v.first == wanted; });
      if (found != m_variables.end()) {
        value = found->second;
      } else {
        // Needed because an empty value is a valid find: "HOST=" answers 1 with an empty text,
        // while a missing name answers 0.
        bool inBlock = false;
        ForEachBlockVariable([&](std::string_view entry) {
          // The name must be followed directly by '='. For "HOST", the entry "HOST=a" matches with
          // '=' at position 4, but "HOSTNAME=a" has 'N' there and is passed over. Answering true
          // here means to go on with the next entry.
          if (entry.size() <= wanted.size() || entry[wanted.size()] != '=' || !entry.starts_with(wanted)) return true;
          value = platform::Utf8ToUtf16(entry.substr(wanted.size() + 1));
          inBlock = true;
          return false;
        });
        if (!inBlock) return 0;
      }
    }
    if (out) out->SetText(value.c_str(), static_cast<int32_t>(value.size()));
    return 1;
  }
  // Numbers the variables set singly first and the block's entries after them, and answers them as
  // "NAME=value". An index below 0 or past the last entry answers 0 and leaves `out` alone.
  int32_t GetServerVariableAt(int32_t index, IOutText* out) override {
    if (index < 0) return 0;
    std::u16string entry;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (static_cast<size_t>(index) < m_variables.size()) {
        const auto& [name, value] = m_variables[static_cast<size_t>(index)];
        entry.assign(name.begin(), name.end());
        entry += u'=';
        entry += value;
      } else {
        // The position within the block. With 2 single variables, index 3 gives 1, so the visitor
        // lets one entry pass and takes the second.
        size_t left = static_cast<size_t>(index) - m_variables.size();
        ForEachBlockVariable([&](std::string_view text) {
          if (left-- != 0) return true;
          entry = platform::Utf8ToUtf16(text);
          return false;
        });
        // Empty entries are skipped by ForEachBlockVariable, so an empty text here means that the
        // index lies past the end of the block.
        if (entry.empty()) return 0;
      }
    }
    if (out) out->SetText(entry.c_str(), static_cast<int32_t>(entry.size()));
    return 1;
  }
  // Each entry of the block in order, until `visit` answers false (under m_lock).
  template <typename Visit>
  void ForEachBlockVariable(Visit visit) {
    if (m_variableSource) {
      // The block is made on the first question.
      const char* made = nullptr;
      // Runs with m_lock held, so the source must not call back into this request. Its bytes are
      // copied on the next line, and a null pointer gives an empty block.
      const size_t size = m_variableSource(m_variableSourceContext, &made);
      m_variableBlock.assign(made ? made : "", made ? size : 0);
      // Cleared after the first use, so the source is asked once even when it made an empty block,
      // and later questions read the stored copy.
      m_variableSource = nullptr;
      m_variableSourceContext = nullptr;
    }
    const std::string_view block = m_variableBlock;
    // Cuts the block at the NULs. "A=1", two NULs and "B=2" give the pieces 0 to 3, 4 to 4 and 5
    // to 8: the empty middle one is skipped, and the last is accepted without a closing NUL.
    for (size_t at = 0; at < block.size();) {
      size_t end = block.find('\0', at);
      if (end == std::string_view::npos) end = block.size();
      if (end > at && !visit(block.substr(at, end - at))) return;
      at = end + 1;
    }
  }
  const CRequestInfoRecord* GetInfoRecord() override {
    Log("GetInfoRecord");
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bInfoRecord) return nullptr;
    // Pointer and length are set again for this call because HostWeb_SetInfoRecord may have
    // replaced the text and moved its storage. The record returned belongs to the request and
    // changes with the next such call.
    m_info.pszText = m_sInfoText.c_str();
    m_info.nTextLength = static_cast<int32_t>(m_sInfoText.size());
    return &m_info;
  }
  // Tasks are the server's: added, changed, committed and removed by name.
  int32_t AddTask(const CScheduledTaskRecord* record, const char16_t* pending, CXError*) override {
    if (!record) return 0;
    Log("AddTask " + Utf8(record->sName.GetText()) + " " + (pending ? Utf8(pending) : std::string("(null)")));
    StoreTask(TaskOf(*record), true);
    return 1;
  }
  int32_t ModifyTask(const CScheduledTaskRecord* record, const char16_t* pending, CXError*) override {
    if (!record) return 0;
    Log("ModifyTask " + Utf8(record->sName.GetText()) + " " + (pending ? Utf8(pending) : std::string("(null)")));
    // Answers 0 when the server has no task of that name; nothing is added then.
    return StoreTask(TaskOf(*record), false) ? 1 : 0;
  }
  // A record is stored (added or replacing the task of its name); a name answers
  // whether the server has a task of that name.
  int32_t CommitTask(const CScheduledTaskRecord* record, const char16_t* name, int32_t context, CXError*) override {
    // The record's name takes precedence over the separate name, and with neither the key is the
    // empty text.
    const std::u16string key = record ? record->sName.GetText() : name ? name : u"";
    Log(std::string("CommitTask ") + (record ? "record " : "name ") + Utf8(key.c_str()) + " " +
        std::to_string(context));
    if (record) {
      StoreTask(TaskOf(*record), true);
      return 1;
    }
    WebState& w = Web();
    std::lock_guard<std::mutex> guard(w.lock);
    return std::any_of(w.tasks.begin(), w.tasks.end(), [&](const StoredTask& t) { return t.name == key; }) ? 1 : 0;
  }
  int32_t RemoveTask(const CScheduledTaskRecord* record, const char16_t* name, int32_t context, CXError*) override {
    const std::u16string key = record ? record->sName.GetText() : name ? name : u"";
    Log(std::string("RemoveTask ") + (record ? "record " : "name ") + Utf8(key.c_str()) + " " +
        std::to_string(context));
    WebState& w = Web();
    std::lock_guard<std::mutex> guard(w.lock);
    // The size before and after tells whether a task was removed. A record serves just for its
    // name here; its other fields are not compared.
    const size_t before = w.tasks.size();
    std::erase_if(w.tasks, [&](const StoredTask& t) { return t.name == key; });
    return w.tasks.size() < before ? 1 : 0;
  }
  // Refused (0) while "ListTasksRefused" is set.
  int32_t ListTasks(IScheduledTaskList* list, int32_t context, CXError*) override {
    Log("ListTasks " + std::to_string(context));
    if (Int("ListTasksRefused") != 0 || !list) return 0;
    // The tasks are copied so that the list is called without the server's lock. The list may then
    // add or remove tasks, and the entries it receives still show the state at the start.
    std::vector<StoredTask> tasks;
    {
      WebState& w = Web();
      std::lock_guard<std::mutex> guard(w.lock);
      tasks = w.tasks;
    }
    // The list answers how many entries it made room for. The loop stops at that number or at the
    // number of tasks, whichever is smaller, so a list that made fewer gets the first ones.
    const int32_t made = list->Allocate(static_cast<int32_t>(tasks.size()));
    for (int32_t i = 0; i < made && static_cast<size_t>(i) < tasks.size(); ++i) {
      const StoredTask& t = tasks[static_cast<size_t>(i)];
      // The view borrows its pointers from the local copy, which is gone when this method returns,
      // so a list must copy what it wants to keep.
      const CScheduledTaskView view{t.name.c_str(),
                                    t.procedure.c_str(),
                                    &t.schedule,
                                    reinterpret_cast<const uint8_t*>(t.parameters.data()),
                                    static_cast<int32_t>(t.parameters.size()),
                                    t.counter,
                                    t.option,
                                    t.firstText.c_str(),
                                    t.secondText.c_str(),
                                    t.extra,
                                    t.time};
      list->SetEntry(i, view);
    }
    return 1;
  }
  // The popups go to the log with the calling function's name and every argument:
  // "OpenPopup <function> <text> <alias or (none)> <position> <x> <y> <width>" and
  // "ShowPopup <function> <alias> <effect> <first> <second> <mode> <delay>".
  void OpenPopup(CServiceCallContext* context, const char16_t* text, const char* alias, int32_t position, int32_t x,
                 int32_t y, int32_t width) override {
    Log("OpenPopup " + CallerName(context) + " " + Utf8(text) + " " + (alias ? alias : "(none)") + " " +
        std::to_string(position) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width));
  }
  void ShowPopup(CServiceCallContext* context, const char* alias, int32_t effect, int32_t first, int32_t second,
                 int32_t mode, int32_t delay) override {
    Log("ShowPopup " + CallerName(context) + " " + (alias ? alias : "(none)") + " " + std::to_string(effect) + " " +
        std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(mode) + " " +
        std::to_string(delay));
  }
  static std::string CallerName(CServiceCallContext* context) {
    // The log line keeps its shape without a context: the words "(no context)" take the place of
    // the function's name.
    return context ? Utf8(context->GetFunctionName().GetText()) : "(no context)";
  }

  // --- control ---
  std::mutex m_lock;
  // Answers by operation name, set with HostWeb_SetAnswer. These, like the texts below, are
  // settings and not results, so HostWeb_ResetRequest keeps them.
  std::map<std::string, intptr_t> m_ints;
  std::map<std::string, std::u16string> m_texts;
  std::set<std::u16string> m_knownPages;
  // The parameters by name (a request has a few; the storage stays for the next request).
  std::vector<std::pair<std::string, std::string>> m_parameters;
  // The caller must hold m_lock. The pointer leads into the vector, so it is valid until a
  // parameter is added or the list is cleared.
  std::pair<std::string, std::string>* FindParameter(std::string_view name) {
    for (auto& parameter : m_parameters) {
      if (parameter.first == name) return &parameter;
    }
    return nullptr;
  }
  // An entry for GetCount and GetEntry. This list is separate from m_parameters, which GetValue
  // searches: filling one does not fill the other.
  struct ParameterEntry {
    std::string name;
    std::string raw;
    std::u16string value;
  };
  std::vector<ParameterEntry> m_entries;
  std::vector<Answer> m_answers;
  std::vector<HostWebClient::Header> m_headers;
  std::vector<std::string> m_log;
  std::string m_css;
  // Borrowed, untyped as HostWeb_SetServedPage receives it. It has to be the address of a
  // CElementFacade, because GetServedPage casts it back to that, and it survives
  // HostWeb_ResetRequest.
  void* m_pServedPage = nullptr;
  std::vector<std::pair<std::string, std::u16string>> m_variables;
  std::string m_variableBlock;  // UTF-8 entries "NAME=value", each ended by a NUL
  // What makes the block when a variable is first asked for (none: the block is given).
  size_t (*m_variableSource)(void*, const char**) = nullptr;
  void* m_variableSourceContext = nullptr;
  bool m_bInfoRecord = false;
  CRequestInfoRecord m_info{};
  std::string m_sInfoText;
  void (*m_runHook)(void*, CElementFacade*, CXError*) = nullptr;
  void* m_runHookArgument = nullptr;

  // Takes m_lock for the one append, so a caller must not hold it already. Lines from several
  // threads get the order in which they obtain the lock.
  void Log(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_log.push_back(line);
  }

  // Adds the task or replaces the one of its name; false when `add` is off and the
  // server has none of that name.
  static bool StoreTask(StoredTask task, bool add) {
    WebState& w = Web();
    std::lock_guard<std::mutex> guard(w.lock);
    // Search and change happen under one lock, so two threads storing the same name cannot both
    // append it. A task that is replaced keeps its place in the order.
    auto found = std::find_if(w.tasks.begin(), w.tasks.end(), [&](const StoredTask& t) { return t.name == task.name; });
    if (found != w.tasks.end()) {
      *found = std::move(task);
      return true;
    }
    if (!add) return false;
    w.tasks.push_back(std::move(task));
    return true;
  }

 private:
  // Writes a fixed word instead of the address, so the log lines are the same from one run to the
  // next and can be compared as text.
  static std::string Pointer(const void* p) { return p ? "object" : "null"; }
  // An answer that carries a page's answer part: "AnswerPage <value> <text>".
  void LogAnswerPage(CHttpAnswer& answer) {
    const intptr_t value = answer.GetPageValue();
    const std::string text = Utf8(answer.GetPageText());
    // Nothing is logged when the value is 0 and the text is empty, so ordinary answers leave no
    // "AnswerPage" line.
    if (value != 0 || !text.empty()) Log("AnswerPage " + std::to_string(value) + " " + text);
  }
  // A facade by its element's name.
  static std::string FacadeName(CElementFacade* facade) {
    if (!facade) return "null";
    const char16_t* name = facade->GetElement().GetName();
    return Utf8(name ? name : u"");
  }
  // The answer set for the name, or 0 when there is none. Values are stored as intptr_t and cut to
  // 32 bits here. It takes m_lock itself.
  int32_t Int(const char* name) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_ints.find(name);
    return found == m_ints.end() ? 0 : static_cast<int32_t>(found->second);
  }
  // Hands over the text set for the name, or an empty one, so a given `out` gets a SetText call in
  // both cases. The call is made after the lock is released.
  void Text(const char* name, IOutText* out) {
    if (!out) return;
    std::u16string text;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = m_texts.find(name);
      if (found != m_texts.end()) text = found->second;
    }
    out->SetText(text.c_str(), static_cast<int32_t>(text.size()));
  }
};

// A view of the request's parameters, made anew by each GetParameters call and ended with Release.
// It reads the request's lists at the time of the question, so the request must outlive it.
class StubParameters final : public IRequestParameters {
 public:
  explicit StubParameters(StubRequest& request) : m_request(request) {}
  void Release() override { delete this; }
  // A fixed number; a caller that passes it on to ParseJson leaves it at the end of the
  // "ParseJson" log line.
  intptr_t GetJsonOption() override { return 7; }
  int32_t GetFieldParts(const char* name, IOutText* first, IOutText* second, IOutText* third) override {
    m_request.Log(std::string("GetFieldParts ") + (name ? name : ""));
    return ReadRequestFieldParts(static_cast<IWebRequest*>(&m_request), name, first, second, third);
  }
  const char* GetValue(const char* name) override {
    std::lock_guard<std::mutex> guard(m_request.m_lock);
    auto* found = m_request.FindParameter(name ? name : "");
    if (!found) return nullptr;
    // Copied into this object, so the pointer survives a later change of the request's parameters.
    // It ends with the next successful GetValue on the same object or with Release.
    m_value = found->second;
    return m_value.c_str();
  }
  // The entries added with HostWeb_AddParameterEntry, in order.
  int32_t GetCount() override {
    std::lock_guard<std::mutex> guard(m_request.m_lock);
    return static_cast<int32_t>(m_request.m_entries.size());
  }
  int32_t GetEntry(int32_t index, IOutBytes* name, IOutBytes* raw, IOutText* value) override {
    std::lock_guard<std::mutex> guard(m_request.m_lock);
    // An index outside the list answers 0 and leaves the outputs untouched. Below, null outputs
    // are skipped, and the others are filled with the request's lock held, so they must not call
    // back into it.
    if (index < 0 || static_cast<size_t>(index) >= m_request.m_entries.size()) return 0;
    const StubRequest::ParameterEntry& entry = m_request.m_entries[static_cast<size_t>(index)];
    if (name) name->SetBytes(entry.name.data(), entry.name.size());
    if (raw) raw->SetBytes(entry.raw.data(), entry.raw.size());
    if (value) value->SetText(entry.value.c_str(), static_cast<int32_t>(entry.value.size()));
    return 1;
  }
  // The text set as "CompleteParameters".
  void GetCompleteText(IOutText* out) override {
    // Logged before the guard, because Log takes the same lock.
    m_request.Log("GetCompleteText");
    std::lock_guard<std::mutex> guard(m_request.m_lock);
    auto found = m_request.m_texts.find("CompleteParameters");
    const std::u16string text = found == m_request.m_texts.end() ? std::u16string() : found->second;
    if (out) out->SetText(text.c_str(), static_cast<int32_t>(text.size()));
  }

 private:
  StubRequest& m_request;
  std::string m_value;
};

class StubJson final : public IHostJsonObject {
 public:
  explicit StubJson(std::string text) : m_text(std::move(text)) {}
  void Release() override { delete this; }
  // The name is ignored: whichever member is asked for, the answer is the complete text given to
  // ParseJson, valid until Release.
  const char* GetMember(const char* /*name*/) override { return m_text.c_str(); }

 private:
  std::string m_text;
};

IRequestParameters* StubRequest::GetParameters(CXError* /*error*/) { return new StubParameters(*this); }

// The text is not parsed or checked. A null text is logged and kept as an empty one, and the
// caller must Release the object returned.
IHostJsonObject* StubRequest::ParseJson(const char* text, intptr_t option) {
  Log(std::string("ParseJson ") + (text ? text : "") + " " + std::to_string(option));
  return new StubJson(text ? text : "");
}

// Context and source are one object: GetSource answers the object itself and adds no reference, so
// the source ends when the context is released. The request is borrowed and may be null.
class StubRequestContext final : public IWebRequestContext, public IWebRequestSource {
 public:
  explicit StubRequestContext(IWebRequest* request) : m_request(request) {}
  void Release() override { delete this; }
  IWebRequestSource* GetSource() override { return this; }
  IWebRequest* GetRequest() override { return m_request; }

 private:
  IWebRequest* m_request;
};

class StubWebService final : public IWebServerService {
 public:
  // Counts the service as made; the destructor that Release leads to counts it as released.
  // HostWeb_GetServiceCounts reports both, so a service that was not released shows up.
  StubWebService() { ++Web().created; }
  ~StubWebService() { ++Web().released; }
  void Release() override { delete this; }
  IWebRequestContext* GetRequestContext() override {
    WebState& w = Web();
    void (*hook)(void*) = nullptr;
    void* argument = nullptr;
    {
      // The hook is copied under the lock and called without it, so it may call HostWeb functions
      // that take the server's lock.
      std::lock_guard<std::mutex> guard(w.lock);
      hook = w.hook;
      argument = w.hookArgument;
    }
    if (hook) hook(argument);
    // tCurrentRequest is read after the hook has run, so a hook can still choose the request for
    // this thread with HostWeb_SetThreadRequest. The caller must Release the context.
    return new StubRequestContext(tCurrentRequest);
  }
};

// The untyped pointer must come from an IWebRequest*, as HostWeb_NewRequest returns it. The cast
// goes back through that type first, because a void* may be cast back just to the type it was made
// from.
StubRequest* AsRequest(void* request) { return static_cast<StubRequest*>(static_cast<IWebRequest*>(request)); }

// Answers the full size of the text, not the number of bytes copied. With "hello" and a capacity
// of 4, `out` gets "hel" and a NUL, and the answer is 5, which tells the caller that the text was
// cut. A null `out` or a capacity of 0 just asks for the size.
size_t CopyOut(const std::string& text, char* out, size_t capacity) {
  if (out && capacity) {
    // As far as the first NUL and the room allow, always terminated.
    const size_t n = std::min({std::strlen(text.c_str()), capacity - 1});
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }
  return text.size();
}

}  // namespace

// Answers null while the service is switched off, and then nothing is counted as created. The
// untyped address is that of the IWebServerService base; the caller ends the service with Release.
void* NewWebServerService() {
  if (!Web().available.load()) return nullptr;
  return static_cast<IWebServerService*>(new StubWebService());
}

}  // namespace qz::standin

using namespace qz::standin;

// Puts the server's own state back to its start; requests and the threads' current request are
// left as they are. A service still alive now raises `released` later without a matching
// `created`, so services should be released before this call when the counts are compared.
QZ_EXPORT void HostWeb_Reset() {
  WebState& w = Web();
  std::lock_guard<std::mutex> guard(w.lock);
  w.created = 0;
  w.released = 0;
  w.available = true;
  w.hook = nullptr;
  w.hookArgument = nullptr;
  w.tasks.clear();
}

// The caller owns the request and must end it with HostWeb_FreeRequest, which also clears what
// other stores keep under its address.
QZ_EXPORT void* HostWeb_NewRequest() { return static_cast<qz::IWebRequest*>(new StubRequest()); }

QZ_EXPORT void HostWeb_FreeRequest(void* request) {
  if (tCurrentRequest == request) tCurrentRequest = nullptr;
  // The field parts and uploads are kept by address outside the request. They are dropped with it,
  // or a later request at the same address would find them.
  ForgetRequestParts(request);
  ForgetRequestUploads(request);
  delete AsRequest(request);
}

// Clears what a request received and recorded, but keeps the settings: integer answers, texts,
// known pages, served page, info record and run hook. A request that is used again still answers
// as it was set up.
QZ_EXPORT void HostWeb_ResetRequest(void* request) {
  ForgetRequestParts(request);
  ForgetRequestUploads(request);
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_parameters.clear();
  r->m_entries.clear();
  r->m_answers.clear();
  r->m_headers.clear();
  r->m_log.clear();
  r->m_css.clear();
  r->m_variables.clear();
  r->m_variableBlock.clear();
  r->m_variableSource = nullptr;
  r->m_variableSourceContext = nullptr;
}

QZ_EXPORT void HostWeb_SetThreadRequest(void* request) { tCurrentRequest = static_cast<qz::IWebRequest*>(request); }

QZ_EXPORT void HostWeb_SetAnswer(void* request, const char* operation, intptr_t value) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_ints[operation ? operation : ""] = value;
}

// A null text removes the entry, while an empty one stays set. GetElementLanguage and
// GetRequestedPage tell these two cases apart.
QZ_EXPORT void HostWeb_SetText(void* request, const char* what, const char16_t* text) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  if (text) {
    r->m_texts[what ? what : ""] = text;
  } else {
    r->m_texts.erase(what ? what : "");
  }
}

QZ_EXPORT void HostWeb_AddKnownPage(void* request, const char16_t* name) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_knownPages.insert(name ? name : u"");
}

QZ_EXPORT void HostWeb_SetParameter(void* request, const char* name, const char* value) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  const std::string_view key = name ? name : "";
  // An existing parameter is overwritten in place, so a name occurs at most once in this list; a
  // null value is stored as an empty text.
  if (auto* found = r->FindParameter(key)) {
    found->second = value ? value : "";
  } else {
    r->m_parameters.emplace_back(key, value ? value : "");
  }
}

QZ_EXPORT void HostWeb_AddParameterEntry(void* request, const char* name, const char* raw, const char16_t* value) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  // Appended without a search, so the same name may occur several times and GetEntry answers the
  // entries in the order added.
  r->m_entries.push_back({name ? name : "", raw ? raw : "", value ? value : u""});
}

QZ_EXPORT void HostWeb_SetServerVariable(void* request, const char* name, const char16_t* value) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  const std::string key = name ? name : "";
  // The old value is removed and the new one added at the end, so setting a variable again moves
  // it to the last index among the single ones. A null value just removes it.
  std::erase_if(r->m_variables, [&](const auto& v) { return v.first == key; });
  if (value) r->m_variables.emplace_back(key, value);
}

QZ_EXPORT void HostWeb_SetServerVariableBlock(void* request, const char* block, size_t size) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_variableBlock.assign(block ? block : "", block ? size : 0);
  // A source still waiting would replace the block at the first question, so it is dropped here.
  // The block itself is copied and may contain NULs.
  r->m_variableSource = nullptr;
  r->m_variableSourceContext = nullptr;
}

QZ_EXPORT void HostWeb_SetServerVariableSource(void* request, size_t (*source)(void*, const char**), void* context) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  // The previous block is dropped, since the source takes its place. A null source leaves the
  // request without a block.
  r->m_variableBlock.clear();
  r->m_variableSource = source;
  r->m_variableSourceContext = source ? context : nullptr;
}

QZ_EXPORT void HostWeb_SetInfoRecord(void* request, const int32_t* words, const char* text, size_t textSize) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_bInfoRecord = words != nullptr;
  // `words` must point to at least as many bytes as anWords takes. A null pointer switches the
  // record off, so GetInfoRecord answers null, while the text is replaced in both cases.
  if (words) std::memcpy(r->m_info.anWords, words, sizeof r->m_info.anWords);
  r->m_sInfoText.assign(text ? text : "", text ? textSize : 0);
}

QZ_EXPORT void HostWeb_ClearTasks() {
  WebState& w = Web();
  std::lock_guard<std::mutex> guard(w.lock);
  w.tasks.clear();
}

QZ_EXPORT size_t HostWeb_GetTaskCount() {
  WebState& w = Web();
  std::lock_guard<std::mutex> guard(w.lock);
  return w.tasks.size();
}

QZ_EXPORT void HostWeb_SetServedPage(void* request, void* facade) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_pServedPage = facade;
}

QZ_EXPORT void* HostWeb_NewDigest(void* request) {
  StubRequest* r = AsRequest(request);
  // Creates the same class as GetStorageObject but answers the address of its IDigestObject base.
  // The two addresses are not interchangeable, so the caller must treat this one as an
  // IDigestObject. The request has to outlive it.
  return static_cast<qz::IDigestObject*>(new StubRequest::StubStorage(*r));
}

QZ_EXPORT void HostWeb_SetRunHook(void* request, void (*hook)(void*, qz::CElementFacade*, qz::CXError*),
                                  void* argument) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  r->m_runHook = hook;
  r->m_runHookArgument = argument;
}

QZ_EXPORT size_t HostWeb_GetAnswerCount(void* request) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  return r->m_answers.size();
}

QZ_EXPORT int HostWeb_GetAnswer(void* request, size_t i, HostWebAnswer* out) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  if (!out || i >= r->m_answers.size()) return 0;
  const StubRequest::Answer& a = r->m_answers[i];
  out->nStatus = a.status;
  out->nKind = a.kind;
  CopyOut(a.contentType, out->szContentType, sizeof out->szContentType);
  // The body's full size, with which the caller can make room before it calls
  // HostWeb_GetAnswerBody.
  out->nBodySize = a.body.size();
  return 1;
}

QZ_EXPORT size_t HostWeb_GetAnswerBody(void* request, size_t i, char* out, size_t capacity) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  if (i >= r->m_answers.size()) return 0;
  const std::string& body = r->m_answers[i].body;
  // Copies at most `capacity` bytes and adds no NUL, since a body may be binary. For a body of 10
  // bytes and a capacity of 4, 4 are copied and the answer is 10. A null `out` asks for the size
  // alone.
  if (out) std::memcpy(out, body.data(), body.size() < capacity ? body.size() : capacity);
  return body.size();
}

// Moves an answer's texts out without copying them. The answer stays in the list with its status
// and kind but empty texts, so the count and the indices of the others do not change. Since
// std::string objects cross the library's border, both sides must use the same C++ library.
QZ_EXPORT int HostWeb_TakeAnswer(void* request, size_t i, int32_t* status, int32_t* kind, std::string* contentType,
                                 std::string* body) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  if (i >= r->m_answers.size()) return 0;
  StubRequest::Answer& a = r->m_answers[i];
  if (status) *status = a.status;
  if (kind) *kind = a.kind;
  if (contentType) contentType->swap(a.contentType);
  if (body) body->swap(a.body);
  // After a swap the answer holds what the caller's strings contained before, so it is cleared. A
  // text the caller did not ask for is discarded here as well.
  a.contentType.clear();
  a.body.clear();
  return 1;
}

QZ_EXPORT size_t HostWeb_GetHeaderCount(void* request) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  return r->m_headers.size();
}

QZ_EXPORT int HostWeb_GetHeader(void* request, size_t i, HostWebHeader* out) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  // Answers 0 for a null `out` or an index past the end. Name and value are cut to the record's
  // arrays, and the answer is 1 even then.
  if (!out || i >= r->m_headers.size()) return 0;
  CopyOut(r->m_headers[i].sName, out->szName, sizeof out->szName);
  CopyOut(r->m_headers[i].sValue, out->szValue, sizeof out->szValue);
  out->nOption = r->m_headers[i].nOption;
  return 1;
}

QZ_EXPORT size_t HostWeb_GetLogCount(void* request) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  return r->m_log.size();
}

QZ_EXPORT int HostWeb_GetLogLine(void* request, size_t i, char* out, size_t capacity) {
  StubRequest* r = AsRequest(request);
  std::lock_guard<std::mutex> guard(r->m_lock);
  if (i >= r->m_log.size()) return 0;
  // The size CopyOut answers is not passed on, so a line that was cut cannot be told from a
  // complete one by the answer 1.
  CopyOut(r->m_log[i], out, capacity);
  return 1;
}

QZ_EXPORT void HostWeb_GetServiceCounts(size_t* created, size_t* released) {
  if (created) *created = Web().created.load();
  if (released) *released = Web().released.load();
}

QZ_EXPORT void HostWeb_SetServiceAvailable(int on) { Web().available.store(on != 0); }

// Replaces the previous hook; a null one removes it. A GetRequestContext call that has already
// copied the old hook may still run it after this returns, so its argument must stay valid until
// such calls are over.
QZ_EXPORT void HostWeb_SetContextHook(void (*hook)(void*), void* argument) {
  WebState& w = Web();
  std::lock_guard<std::mutex> guard(w.lock);
  w.hook = hook;
  w.hookArgument = argument;
}
