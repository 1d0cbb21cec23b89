// Stand-in of the host's execution object: the object a context holder keeps, through
// which element code runs and to which elements report warnings and errors. Every call
// is recorded (names "Exec.<operation>"); the answers are settings the tests choose.
#include "standins/host/HostValueArray.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/XError.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

// Answers by operation name; every operation not set answers its default.
CNamedAnswers& ExecSettings() {
  static auto* settings = new CNamedAnswers();
  return *settings;
}

// The object that describes an element to the error sink.
class StubDescription final : public IHostCountedObject {
 public:
  void AddRef() override { RecordHostCall("Exec.Description.AddRef", {AsInt(this)}); }
  void Release() override { RecordHostCall("Exec.Description.Release", {AsInt(this)}); }
};

// An object the host attaches to an element (made for a clone's copy): counted, and
// counted live so that a test sees it released.
std::atomic<int32_t> g_liveAttached{0};
class StubAttachedObject final : public IHostCountedObject {
 public:
  StubAttachedObject() { ++g_liveAttached; }
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) delete this;
  }

 private:
  ~StubAttachedObject() { --g_liveAttached; }
  std::atomic<int32_t> m_refs{1};
};

struct EventHook {
  void (*function)(void*, int32_t) = nullptr;
  void* argument = nullptr;
};
EventHook& TheEventHook() {
  static EventHook hook;
  return hook;
}
// The event code of the page the thread serves (a host serving several pages runs each
// request's code on the request's thread): called with the element's identifier.
struct ThreadEventCode {
  void (*function)(void*, uint64_t, int32_t) = nullptr;
  void* argument = nullptr;
};
thread_local ThreadEventCode t_eventCode;

// The runtime's service object: what it is handed is recorded as
// "Exec.Service.Forward" (number, flag bits; texts joined by '|').
std::string FormatWithParameters(const std::vector<std::string>& pushed) {
  const std::string format = pushed.empty() ? std::string() : pushed.front();
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && next == '%') {
      out += '%';
      ++i;
    } else if (format[i] == '%' && next >= '1' && next <= '9') {
      const size_t n = static_cast<size_t>(next - '0');
      if (n < pushed.size()) out += pushed[n];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

class StubRuntimeService final : public IHostRuntimeService {
 public:
  void Release() override { RecordHostCall("Exec.Service.Release", {}); }
  void Forward(const char16_t* first, const char16_t* second, int32_t number, const char16_t* fourth,
               const char16_t* fifth, int32_t flag0, int32_t flag1) override {
    const std::string texts = Utf8(first) + "|" + Utf8(second) + "|" + Utf8(fourth) + "|" + Utf8(fifth);
    RecordHostCall("Exec.Service.Forward", {number, flag0, flag1}, texts.c_str());
  }
};

std::atomic<size_t> g_liveChildContexts{0};

// The process's execution object (identifier 1), or a code context made inside
// another for a composite control (identifiers from 2 on), which goes with its last
// reference.
class StubExecution final : public IHostExecution {
 public:
  StubExecution() = default;
  explicit StubExecution(uint64_t id) : m_id(id), m_child(true), m_refs(1) {
    ++g_liveChildContexts;
  }
  void AddRef() override {
    RecordHostCall("Exec.AddRef", {});
    m_refs.fetch_add(1);
  }
  void Release() override {
    RecordHostCall("Exec.Release", {});
    if (m_refs.fetch_sub(1) == 1 && m_child) {
      RecordHostCall("Exec.ContextGone", {static_cast<intptr_t>(m_id)});
      --g_liveChildContexts;
      delete this;
    }
  }
  IHostExecution* CreateChildContext(int32_t zero, int32_t four, uint64_t parentId, void* hostObject) override {
    RecordHostCall("Exec.CreateChildContext",
                   {zero, four, static_cast<intptr_t>(parentId), AsInt(hostObject)});
    if (!ExecSettings().Get("CreateChildContext", 1)) return nullptr;
    static std::atomic<uint64_t> nextId{2};
    return new StubExecution(nextId.fetch_add(1));
  }
  uint64_t GetContextId() override {
    RecordHostCall("Exec.GetContextId", {static_cast<intptr_t>(m_id)});
    return m_id;
  }
  void NotifyReset() override { RecordHostCall("Exec.NotifyReset", {static_cast<intptr_t>(m_id)}); }
  void NotifyInitialised() override { RecordHostCall("Exec.NotifyInitialised", {static_cast<intptr_t>(m_id)}); }
  // Refused while "CreateValueArray" is set to 0.
  IHostValueArray* CreateValueArray() override {
    RecordHostCall("Exec.CreateValueArray", {});
    if (!ExecSettings().Get("CreateValueArray", 1)) return nullptr;
    return new StubValueArray();
  }
  void SetCurrentWidget(CElementFacade* page) override {
    RecordHostCall("Exec.SetCurrentWidget", {AsInt(page), static_cast<intptr_t>(m_id)});
  }
  // Recorded with the facade's element name; "CreateAttachedObject" set to 0 makes none.
  IHostCountedObject* CreateAttachedObject(CElementFacade* facade) override {
    RecordHostCall("Exec.CreateAttachedObject", {AsInt(facade)}, facade ? Utf8(facade->GetName()).c_str() : "");
    if (!facade || ExecSettings().Get("CreateAttachedObject", 1) == 0) return nullptr;
    return new StubAttachedObject();
  }
  // The week of the year by the rule "<ISO8601>" (weeks from Monday, week 1 holding
  // the year's first Thursday); any other rule, an invalid date, or "ComputeWeekNumber"
  // set to 0 fails; set to -1, the host offers no such computation.
  int32_t ComputeWeekNumber(const CDateTime& date, const char16_t* rule, int32_t* number) override {
    const std::string ruleText = Utf8(rule ? rule : u"");
    RecordHostCall("Exec.ComputeWeekNumber", {static_cast<intptr_t>(date.m_date.Word())}, ruleText.c_str());
    const auto answer = static_cast<int32_t>(ExecSettings().Get("ComputeWeekNumber", 1));
    if (answer != 1) return answer;
    namespace ch = std::chrono;
    const ch::year_month_day day{ch::year{date.m_date.m_nYear}, ch::month{date.m_date.m_nMonth},
                                 ch::day{date.m_date.m_nDay}};
    if (ruleText != "<ISO8601>" || !day.ok() || !number) return 0;
    const ch::sys_days days{day};
    // The Thursday of the date's week decides the year the week belongs to.
    const ch::sys_days thursday = days + ch::days{3 - static_cast<int>(ch::weekday{days}.iso_encoding() - 1)};
    const ch::sys_days firstOfYear{ch::year_month_day{thursday}.year() / ch::January / 1};
    *number = static_cast<int32_t>((thursday - firstOfYear).count() / 7 + 1);
    return 1;
  }
  int32_t GetMode() override {
    RecordHostCall("Exec.GetMode", {});
    return static_cast<int32_t>(ExecSettings().Get("GetMode", 1));
  }
  int32_t GetTextWidth() override {
    RecordHostCall("Exec.GetTextWidth", {});
    return static_cast<int32_t>(ExecSettings().Get("GetTextWidth", 0));
  }
  void SetOwnerFacade(CElementFacade* owner) override {
    RecordHostCall("Exec.SetOwnerFacade", {AsInt(owner), static_cast<intptr_t>(m_id)});
  }
  void ClearOwner() override { RecordHostCall("Exec.ClearOwner", {}); }
  void ClearOwnerFinal() override { RecordHostCall("Exec.ClearOwnerFinal", {}); }
  void Notify(int32_t code) override { RecordHostCall("Exec.Notify", {code}); }
  int32_t QueryFlag(uint64_t elementId, int32_t flag, void* attached) override {
    RecordHostCall("Exec.QueryFlag", {static_cast<intptr_t>(elementId), flag, AsInt(attached)});
    // One flag may be answered on its own ("QueryFlag.<flag>"), the others by "QueryFlag".
    const std::string single = "QueryFlag." + std::to_string(flag);
    return static_cast<int32_t>(ExecSettings().Get(single.c_str(), ExecSettings().Get("QueryFlag", 0)));
  }
  int32_t QueryFlag16(uint64_t elementId, void* attached) override {
    RecordHostCall("Exec.QueryFlag16", {static_cast<intptr_t>(elementId), AsInt(attached)});
    return static_cast<int32_t>(ExecSettings().Get("QueryFlag16", 0));
  }
  // Answers the facade set under "FindElementByPath" (with a reference), else null.
  CElementFacade* FindElementByPath(const char16_t* path) override {
    RecordHostCall("Exec.FindElementByPath", {}, Utf8(path).c_str());
    auto* facade = reinterpret_cast<CElementFacade*>(ExecSettings().Get("FindElementByPath", 0));
    if (facade) facade->AddRef();
    return facade;
  }
  int32_t WantsReports() override {
    RecordHostCall("Exec.WantsReports", {});
    return static_cast<int32_t>(ExecSettings().Get("WantsReports", 1));
  }
  int32_t AcceptsWarnings1() override {
    RecordHostCall("Exec.AcceptsWarnings1", {});
    return static_cast<int32_t>(ExecSettings().Get("AcceptsWarnings1", 1));
  }
  int32_t AcceptsWarnings2() override {
    RecordHostCall("Exec.AcceptsWarnings2", {});
    return static_cast<int32_t>(ExecSettings().Get("AcceptsWarnings2", 1));
  }
  int32_t AcceptsWarnings3() override {
    RecordHostCall("Exec.AcceptsWarnings3", {});
    return static_cast<int32_t>(ExecSettings().Get("AcceptsWarnings3", 1));
  }
  int32_t AcceptsOtherReports() override {
    RecordHostCall("Exec.AcceptsOtherReports", {});
    return static_cast<int32_t>(ExecSettings().Get("AcceptsOtherReports", 1));
  }
  // The error's id and severity, and its context lines (the trace text).
  void ReportWarning(const CXError& error) override {
    RecordHostCall("Exec.ReportWarning", {error.GetId(), error.GetSeverity()}, Utf8(error.GetContext()).c_str());
  }
  void ReportError(const CXError& error, IHostCountedObject* element) override {
    RecordHostCall("Exec.ReportError", {error.GetId(), error.GetSeverity(), AsInt(element)},
                   Utf8(error.GetContext()).c_str());
  }
  IHostCountedObject* DescribeElement(const char16_t* argument, uint64_t elementId) override {
    RecordHostCall("Exec.DescribeElement", {static_cast<intptr_t>(elementId)}, Utf8(argument).c_str());
    return &m_description;
  }
  int32_t IsPropertyAllowed(uint64_t elementId, int32_t property) override {
    RecordHostCall("Exec.IsPropertyAllowed", {static_cast<intptr_t>(elementId), property});
    return static_cast<int32_t>(ExecSettings().Get("IsPropertyAllowed", 1));
  }
  int32_t RunEventCode(IElementObject* element, uint64_t elementId, int32_t event, CXError* error) override {
    RecordHostCall("Exec.RunEventCode", {AsInt(element), static_cast<intptr_t>(elementId), event, AsInt(error)},
                   ("context " + std::to_string(m_id)).c_str());
    // The event's code: the page's the thread serves, and as a test writes it.
    if (t_eventCode.function) t_eventCode.function(t_eventCode.argument, elementId, event);
    if (EventHook& hook = TheEventHook(); hook.function) hook.function(hook.argument, event);
    // The code returns the integer set under "EventResult" (nothing when none is set).
    const intptr_t result = ExecSettings().Get("EventResult", kNoEventResult);
    if (m_pResultHolder && result != kNoEventResult) m_pResultHolder->SetInteger(result);
    return static_cast<int32_t>(ExecSettings().Get("RunEventCode", 1));
  }
  void SetResultHolder(IHostResultHolder* holder) override {
    RecordHostCall("Exec.SetResultHolder", {AsInt(holder)});
    m_pResultHolder = holder;
  }

  void* GetHostService(int32_t kind) override { return GetStandinHostService(kind); }
  // The value's type code and the first 32-bit word of its payload (an integer's
  // value).
  void PushArgument(const CValue& value) override {
    int32_t word = 0;
    std::memcpy(&word, value.m_oData.m_abyPayload, sizeof(word));
    // A wide text is recorded with its UTF-8, so that tests read what was pushed.
    std::string wide;
    if (value.GetTypeCode() == kTypeWideText) {
      const char16_t* text = nullptr;  // the payload starts with the text's characters
      std::memcpy(&text, value.m_oData.m_abyPayload, sizeof text);
      if (text) wide = platform::Utf16ToUtf8(text);
    }
    RecordHostCall("Exec.PushArgument", {value.GetTypeCode(), word}, wide.empty() ? nullptr : wide.c_str());
    // 8-bit texts are kept for the runtime function they are pushed for (the payload
    // starts with the address of the text's counted block).
    const char* text = nullptr;
    if (value.GetTypeCode() == kTypeNarrowText) std::memcpy(&text, value.m_oData.m_abyPayload, sizeof text);
    // Wide texts by their UTF-8, integers by their decimal digits.
    if (!wide.empty()) {
      m_pushedTexts.push_back(wide);
    } else if (IsIntegerCode(value.GetTypeCode())) {
      m_pushedTexts.push_back(std::to_string(word));
    } else {
      m_pushedTexts.emplace_back(text ? text : "");
    }
  }
  void CloseArguments() override { RecordHostCall("Exec.CloseArguments", {}); }
  // Modes keep the values set (answers "Mode.<n>" until then, 0 by default).
  int32_t SetModeValue(int32_t mode, int32_t value) override {
    RecordHostCall("Exec.SetModeValue", {mode, value});
    const std::string name = "Mode." + std::to_string(mode);
    const auto previous = static_cast<int32_t>(ExecSettings().Get(name.c_str(), 0));
    ExecSettings().Set(name.c_str(), value);
    return previous;
  }
  // Records the call with the mode 159 in force at that moment (not the error object).
  int32_t CallProcedure(void* procedure, void* arguments, CElementFacade* current, CXError* error) override {
    RecordHostCall("Exec.CallProcedure",
                   {AsInt(procedure), AsInt(arguments), AsInt(current), ExecSettings().Get("Mode.159", 0)});
    (void)error;
    // "CallProcedure.ZeroAt" n: the n-th call since the reset answers 0 (a procedure
    // that asks a walk to stop).
    const intptr_t count = ExecSettings().Get("CallProcedure.Count", 0) + 1;
    ExecSettings().Set("CallProcedure.Count", count);
    if (count == ExecSettings().Get("CallProcedure.ZeroAt", 0)) return 0;
    return static_cast<int32_t>(ExecSettings().Get("CallProcedure", 1));
  }
  void* QueryObject(int32_t kind, void* argument) override {
    RecordHostCall("Exec.QueryObject", {kind, AsInt(argument)});
    return reinterpret_cast<void*>(ExecSettings().Get("QueryObject", 0));
  }

  // Function 61 of family 10 (the URL fetch) keeps the texts pushed for it; function 62
  // answers them as a buffer "<url>|<body>" (what a fetch of the URL answers here; no
  // network). "Runtime.<family>.<number>" set to 0 makes the call fail (the runtime's
  // error object is left to the caller).
  int32_t CallRuntimeFunction(int32_t family, int32_t number, int32_t overload, int32_t argumentCount,
                              IHostBufferOut* result, CXError* /*error*/) override {
    std::vector<std::string> pushed;
    pushed.swap(m_pushedTexts);
    std::string line;
    for (const std::string& text : pushed) line += "[" + text + "]";
    RecordHostCall("Exec.CallRuntimeFunction", {family, number, overload, argumentCount}, line.c_str());
    const std::string name = "Runtime." + std::to_string(family) + "." + std::to_string(number);
    if (ExecSettings().Get(name.c_str(), 1) == 0) return 0;
    if (family == 10 && number == 61) m_fetched = pushed;
    // The runtime's own function 81 formats its first argument with the others: "%n"
    // becomes the n-th parameter (n from 1 to 9), "%%" a single "%".
    if (family == 0 && number == 81 && result) {
      const std::string answer = FormatWithParameters(pushed);
      result->SetBytes(answer.data(), answer.size());
    }
    if (family == 10 && number == 62 && result) {
      const std::string url = m_fetched.empty() ? std::string() : m_fetched.front();
      const std::string body = m_fetched.size() < 4 ? std::string() : m_fetched[3];
      const std::string answer = url + "|" + body;
      result->SetBytes(answer.data(), answer.size());
    }
    return 1;
  }
  int32_t AnswerQuestion(int32_t question) override {
    RecordHostCall("Exec.AnswerQuestion", {question});
    const std::string name = "Question." + std::to_string(question);
    return static_cast<int32_t>(ExecSettings().Get(name.c_str(), 0));
  }
  // The text between "[" and "]", recorded with its kind; "ResolveText" set to 0 makes
  // it fail.
  int32_t ResolveText(int32_t kind, const char16_t* text, IHostBufferOut* out, CXError* /*error*/) override {
    const std::string given = Utf8(text ? text : u"");
    RecordHostCall("Exec.ResolveText", {kind}, given.c_str());
    if (ExecSettings().Get("ResolveText", 1) == 0) return 0;
    const std::string resolved = "[" + given + "]";
    if (out) out->SetBytes(resolved.data(), resolved.size());
    return 1;
  }
  // The runtime's service object unless "GetRuntimeService" is set to 0.
  IHostRuntimeService* GetRuntimeService() override {
    RecordHostCall("Exec.GetRuntimeService", {});
    return ExecSettings().Get("GetRuntimeService", 1) ? &m_service : nullptr;
  }

  int32_t RefCount() const { return m_refs.load(); }

  // Texts pushed for a runtime function that was never called go with the test that
  // pushed them.
  void ForgetPushedTexts() { m_pushedTexts.clear(); }

 private:
  static constexpr intptr_t kNoEventResult = INTPTR_MIN;
  uint64_t m_id = 1;
  bool m_child = false;
  std::atomic<int32_t> m_refs{0};
  StubDescription m_description;
  StubRuntimeService m_service;
  IHostResultHolder* m_pResultHolder = nullptr;
  std::vector<std::string> m_pushedTexts;
  std::vector<std::string> m_fetched;
};

StubExecution& Execution() {
  static auto* object = new StubExecution();  // outlives every holder
  return *object;
}

}  // namespace

intptr_t ExecutionAnswer(const char* operation, intptr_t fallback) { return ExecSettings().Get(operation, fallback); }

void ResetExecutionSettings() {
  ExecSettings().Clear();
  Execution().ForgetPushedTexts();
  TheEventHook() = EventHook{};
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void* HostStub_GetExecutionObject() { return static_cast<qz::IHostExecution*>(&Execution()); }

QZ_EXPORT void HostStub_SetExecutionAnswer(const char* operation, intptr_t answer) {
  ExecSettings().Set(operation, answer);
}

QZ_EXPORT int32_t HostStub_GetExecutionRefCount() { return Execution().RefCount(); }

QZ_EXPORT size_t HostStub_GetLiveContexts() { return g_liveChildContexts.load(); }
QZ_EXPORT int32_t HostStub_GetLiveAttachedObjects() { return g_liveAttached.load(); }

QZ_EXPORT void HostStub_SetThreadEventCode(void (*code)(void*, uint64_t, int32_t), void* argument) {
  t_eventCode = ThreadEventCode{code, argument};
}

QZ_EXPORT void HostStub_SetEventHook(void (*hook)(void*, int32_t), void* argument) {
  TheEventHook() = EventHook{hook, argument};
}
