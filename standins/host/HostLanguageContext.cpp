// Stand-in of the host's language context: answers the tests set, a queue of answers
// for the page-description loader, and a log of every operation called.
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/host/HostServices.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "foundation/core/ByteBuffer.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// Plays the host's language context from a script. The exported HostLang_ functions at the end
// store answers, names, queued loads and hooks in a context, and the context's virtual operations
// read them back when the engine calls. Most operations also append a line to the context's log,
// which is read back by index. HostLang_New hands the context out as an untyped pointer that the
// other exports convert back through AsLanguageStub. All state belongs to one context and is
// reached without a lock, so set it up before the calls that depend on it.
std::string LangPointerText(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// Each successful FindMember makes one of these on the heap, and its receiver ends it with
// Release. It counts into the context's own counter by reference, so the context must outlive its
// members.
class StubMember final : public IHostLanguageMember {
 public:
  StubMember(std::u16string identifier, int32_t& releases) : m_identifier(std::move(identifier)), m_releases(releases) {}
  void Release() override {
    // Counted before the delete, because the reference is itself a field of the object being
    // destroyed.
    ++m_releases;
    delete this;
  }
  // The pointer leads into the member's own string and ends with Release.
  const char16_t* GetIdentifierText() override { return m_identifier.c_str(); }

 private:
  std::u16string m_identifier;
  int32_t& m_releases;
};

// The fields are public because the exported functions write them directly. Answers are filed by
// name, either an operation's or that of a single output such as "PageKind".
class StubLanguageContext final : public IHostVmContext {
 public:
  // A context the host hands out as its "VM" execution object is released by its
  // receiver: logged, never deleted here (the test frees it).
  void Release() override { Log("Release"); }
  CComponentObject* FindComponent(int32_t moduleNumber) override {
    Log("FindComponent " + std::to_string(moduleNumber));
    // The module number is logged but does not choose the answer: one stored pointer serves all
    // numbers.
    return reinterpret_cast<CComponentObject*>(Get("FindComponent"));
  }
  IHostProject* GetProject() override { return reinterpret_cast<IHostProject*>(Get("GetProject")); }
  CElement* GetElement() override { return reinterpret_cast<CElement*>(Get("GetElement")); }
  bool IsPageCallRunning() override {
    Log("IsPageCallRunning");
    return Get("IsPageCallRunning") != 0;
  }
  IHostLanguageMember* FindMember(const char16_t* owner, const char16_t* member) override {
    // The key must be built exactly as in HostLang_AddMember: owner "Page1" and member "Edit1"
    // give "Page1|Edit1", and a null owner gives "|Edit1".
    const std::u16string key = std::u16string(owner ? owner : u"") + u"|" + (member ? member : u"");
    Log("FindMember " + Utf8(key.c_str()));
    auto found = m_members.find(key);
    return found == m_members.end() ? nullptr : new StubMember(found->second, m_nMemberReleases);
  }
  bool FindObject(const char16_t* name, CElement*& element) override {
    Log("FindObject " + Utf8(name));
    auto found = m_objects.find(name ? name : u"");
    // The stored pointer is cast straight from void*, so HostLang_AddObject must be given a
    // CElement*, not a pointer to another base of the object.
    element = found == m_objects.end() ? nullptr : static_cast<CElement*>(found->second);
    // Success depends on the name being registered, so a name added with a null element answers
    // true with a null element.
    return found != m_objects.end();
  }
  int32_t GetPageLoadMode(const char16_t* resolvedName) override {
    Log("GetPageLoadMode " + Utf8(resolvedName));
    return int32_t(Get("GetPageLoadMode"));
  }
  CXError* LoadPageDescription(CLoadDescription* description) override {
    Log("LoadPageDescription mode=" + std::to_string(description->nLoadMode) +
        " flags=" + std::to_string(description->nFlags) + " caller=" + LangPointerText(description->pCallingPage) +
        " caller2=" + LangPointerText(description->pCallingPageAgain) + " raise=" + std::to_string(description->nRaise) +
        " value=" + std::to_string(description->nCallerValue) + " w6=" + std::to_string(description->nLoadValue) +
        " w20=" + std::to_string(description->anHost19[1]));
    // The outputs are filled before the answer is chosen, so a load that returns an error still
    // delivers its fields, path and bytes.
    description->pHeldObject = reinterpret_cast<void*>(Get("HeldObject"));
    description->nPageKind = int32_t(Get("PageKind"));
    description->nEmptyPath = int32_t(Get("EmptyPath"));
    if (description->pDataContext) *description->pDataContext = reinterpret_cast<void*>(Get("DataContext"));
    if (description->pPathBuffer) {
      size_t i = 0;
      // The bound keeps one place for the terminator: with a buffer of 4 characters, "abcdef"
      // stops at i = 3 and arrives as "abc".
      for (; i < m_path.size() && i + 1 < size_t(kPathBufferChars); ++i) description->pPathBuffer[i] = m_path[i];
      description->pPathBuffer[i] = u'\0';
    }
    // Copied, so the standing description remains for later loads, while a queued one is moved out
    // and serves a single load. An empty queued entry is used up too: that load gets no bytes
    // instead of falling back to the standing ones.
    std::vector<uint8_t> bytes = m_description;
    if (!m_queuedDescriptions.empty()) {
      bytes = std::move(m_queuedDescriptions.front());
      m_queuedDescriptions.pop_front();
    }
    // Without bytes the buffer is not resized and keeps what it held.
    if (description->pDescriptionBuffer && !bytes.empty()) {
      // The module's own buffer: sized through its virtual operation, then filled.
      auto* buffer = static_cast<CByteBuffer*>(description->pDescriptionBuffer);
      buffer->Resize(int32_t(bytes.size()));
      // The size is read back because the copy would overrun the buffer if Resize had not reached
      // the requested size.
      if (buffer->GetSize() == int32_t(bytes.size())) std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    }
    // A queued null takes its turn like an error: after queuing null and then E, the first load
    // answers null, the second E and the third null. The pointers are passed on and not freed
    // here.
    if (m_loadAnswers.empty()) return nullptr;
    CXError* answer = m_loadAnswers.front();
    m_loadAnswers.pop_front();
    return answer;
  }
  intptr_t GetServerPageOffer(IOutText* text) override {
    Log("GetServerPageOffer");
    if (text) text->SetText(m_offerText.c_str(), static_cast<int32_t>(m_offerText.size()));
    return Get("GetServerPageOffer");
  }
  void ReleaseHeldObject(void* held) override { Log("ReleaseHeldObject " + LangPointerText(held)); }
  void PushValueParameter(const CValue&) override { Log("PushValueParameter"); }
  void RunServerPage(int32_t a, int32_t b, int32_t c, int32_t d, CXError*) override {
    Log("RunServerPage " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
        std::to_string(d));
  }
  int32_t GetLoadValue() override { return int32_t(Get("GetLoadValue")); }
  IHostCountedObject* GetLoaderObject() override { return nullptr; }
  void PushIntegerParameter(int64_t value) override { Log("PushIntegerParameter " + std::to_string(value)); }
  void UseParameterDefault(CXError*) override { Log("UseParameterDefault"); }
  // Only the flag code is logged. Limits that were not set come out as 0.
  void GetParameterLimits(uint64_t, uint32_t flagCode, int32_t& minimum, int32_t& maximum, int32_t& anyNumber,
                          CXError*) override {
    Log("GetParameterLimits " + std::to_string(flagCode));
    minimum = int32_t(Get("ParameterMinimum"));
    maximum = int32_t(Get("ParameterMaximum"));
    anyNumber = int32_t(Get("ParameterAnyNumber"));
  }
  void PushPostedParameter(const char16_t* text, CXError*) override { Log("PushPostedParameter " + Utf8(text)); }
  void SwitchPageContext(void* holder) override { Log("SwitchPageContext " + LangPointerText(holder)); }
  void PushTextParameter(const char16_t* text, int32_t zero) override {
    Log("PushTextParameter " + Utf8(text) + " " + std::to_string(zero));
    // The hook runs inside the call and after the log line, so lines logged by operations it calls
    // come later.
    if (m_parameterHook) m_parameterHook(m_parameterHookArgument, text);
  }
  // The procedure is the text after the name's last '.', its page the text before; the
  // answer is "DescribePageProcedure" (0 unless set).
  int32_t DescribePageProcedure(const char16_t* name, CPageProcedureCall* call) override {
    const std::u16string text(name ? name : u"");
    Log("DescribePageProcedure " + Utf8(text.c_str()));
    const int32_t answer = int32_t(Get("DescribePageProcedure"));
    // On answer 0 the caller's structure is left untouched.
    if (answer != 0 && call) {
      // The last dot splits the name: "A.B.C" gives page "A.B" and procedure "C", and "C" alone
      // gives an empty page.
      const size_t dot = text.rfind(u'.');
      call->sPageName = dot == std::u16string::npos ? std::u16string() : text.substr(0, dot);
      call->sProcedureName = dot == std::u16string::npos ? text : text.substr(dot + 1);
      call->nHandle = Get("ProcedureHandle");
    }
    return answer;
  }
  // Logged as "RunPageProcedure <page>.<procedure> <a> <b>"; the procedure hook, when
  // set, runs as the procedure's code (it gives the value and the error) and answers;
  // without one the procedure runs and gives nothing.
  int32_t RunPageProcedure(const CPageProcedureCall* call, intptr_t a, intptr_t b, CValue* out,
                           CXError* error) override {
    const std::u16string page = call ? call->sPageName : u"";
    const std::u16string procedure = call ? call->sProcedureName : u"";
    Log("RunPageProcedure " + Utf8(page.c_str()) + "." + Utf8(procedure.c_str()) + " " + std::to_string(a) + " " +
        std::to_string(b));
    // The hook's result is returned unchanged. It receives the procedure's name but not the
    // page's, which appears only in the log line.
    if (m_procedureHook) return m_procedureHook(m_procedureHookArgument, procedure.c_str(), a, b, out, error);
    return 1;
  }
  // Null until set. The argument below is handed back as the hook's first parameter and remains
  // the setter's property.
  int32_t (*m_procedureHook)(void*, const char16_t*, intptr_t, intptr_t, CValue*, CXError*) = nullptr;
  void* m_procedureHookArgument = nullptr;

  // Called with each text parameter handed over (the page's code receiving it, as a
  // test writes it).
  void (*m_parameterHook)(void*, const char16_t*) = nullptr;
  void* m_parameterHookArgument = nullptr;

  intptr_t Get(const char* name) const {
    auto found = m_answers.find(name);
    // An unset name gives 0, which callers turn into a null pointer, false or the number 0.
    return found == m_answers.end() ? 0 : found->second;
  }
  // Kept while the host records its calls (a server records none: its log would grow
  // with every page it loads).
  void Log(std::string line) {
    if (IsRecordingHostCalls()) m_log.push_back(std::move(line));
  }

  // Holds numbers and pointers alike, and the pointers are not owned.
  std::map<std::string, intptr_t> m_answers;
  std::map<std::u16string, std::u16string> m_members;
  std::map<std::u16string, void*> m_objects;
  std::deque<CXError*> m_loadAnswers;
  std::u16string m_path;
  std::vector<uint8_t> m_description;
  std::deque<std::vector<uint8_t>> m_queuedDescriptions;
  std::u16string m_offerText;
  std::vector<std::string> m_log;
  int32_t m_nMemberReleases = 0;
};

StubLanguageContext* AsLanguageStub(void* context) {
  // The void pointer was made from an IHostLanguageContext*, so it must return to that type before
  // the downcast. Casting directly to the class would skip any adjustment between the base and the
  // whole object.
  return static_cast<StubLanguageContext*>(static_cast<IHostLanguageContext*>(context));
}

}  // namespace
}  // namespace qz::standin

using qz::standin::AsLanguageStub;

QZ_EXPORT void* HostLang_New() {
  return static_cast<qz::IHostLanguageContext*>(new qz::standin::StubLanguageContext());
}
// This is what destroys a context, since Release just logs. A null pointer stays null through the
// casts and the delete does nothing.
QZ_EXPORT void HostLang_Free(void* context) { delete AsLanguageStub(context); }
QZ_EXPORT void HostLang_SetAnswer(void* context, const char* operation, intptr_t value) {
  AsLanguageStub(context)->m_answers[operation ? operation : ""] = value;
}
QZ_EXPORT void HostLang_SetPath(void* context, const char16_t* path) { AsLanguageStub(context)->m_path = path ? path : u""; }
QZ_EXPORT void HostLang_SetDescription(void* context, const void* bytes, size_t size) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the caller may free its own. Null bytes clear the description
  // whatever the size.
  AsLanguageStub(context)->m_description.assign(first, first + (bytes ? size : 0));
}
QZ_EXPORT void HostLang_QueueDescription(void* context, const void* bytes, size_t size) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  // Null bytes still queue an entry, an empty one that takes up one load.
  AsLanguageStub(context)->m_queuedDescriptions.emplace_back(first, first + (bytes ? size : 0));
}
QZ_EXPORT void HostLang_SetOfferText(void* context, const char16_t* text) {
  AsLanguageStub(context)->m_offerText = text ? text : u"";
}
QZ_EXPORT void HostLang_QueueLoadAnswer(void* context, void* error) {
  AsLanguageStub(context)->m_loadAnswers.push_back(static_cast<qz::CXError*>(error));
}
QZ_EXPORT void HostLang_AddMember(void* context, const char16_t* owner, const char16_t* member,
                                  const char16_t* identifier) {
  // Adding the same pair again replaces its identifier. A null identifier makes a member that is
  // found with empty text, not a missing one.
  AsLanguageStub(context)->m_members[std::u16string(owner ? owner : u"") + u"|" + (member ? member : u"")] =
      identifier ? identifier : u"";
}
QZ_EXPORT void HostLang_AddObject(void* context, const char16_t* name, void* element) {
  AsLanguageStub(context)->m_objects[name ? name : u""] = element;
}
QZ_EXPORT size_t HostLang_GetLogCount(void* context) { return AsLanguageStub(context)->m_log.size(); }
QZ_EXPORT int HostLang_GetLogLine(void* context, size_t i, char* out, size_t capacity) {
  const auto& log = AsLanguageStub(context)->m_log;
  // Past the end or with no room, nothing is written and the answer is 0.
  if (i >= log.size() || capacity == 0) return 0;
  // A longer line is cut but still terminated, and the answer stays 1: capacity 8 turns
  // "FindMember" into "FindMem".
  std::snprintf(out, capacity, "%s", log[i].c_str());
  return 1;
}
QZ_EXPORT void HostLang_SetParameterHook(void* context, void (*hook)(void*, const char16_t*), void* argument) {
  // The argument is stored as given, so it must stay valid while the hook is set.
  AsLanguageStub(context)->m_parameterHook = hook;
  AsLanguageStub(context)->m_parameterHookArgument = argument;
}
QZ_EXPORT int32_t HostLang_GetMemberReleases(void* context) { return AsLanguageStub(context)->m_nMemberReleases; }
QZ_EXPORT void HostLang_SetProcedureHook(void* context,
                                         int32_t (*hook)(void*, const char16_t*, intptr_t, intptr_t, qz::CValue*,
                                                         qz::CXError*),
                                         void* argument) {
  AsLanguageStub(context)->m_procedureHook = hook;
  AsLanguageStub(context)->m_procedureHookArgument = argument;
}
