// Stand-in of the host's side of the message and dialog boxes (the execution object's
// service kind 11): it "runs" a built-in page call by handing the call's parameters to a
// language context of its own and answering what the test set, as a visitor would by
// pressing a button of the box. Every call is recorded ("Dialog.<operation>"):
//   "Dialog.CanCallPage" (text: the target)
//   "Dialog.Run" (entry count; text: the entries, "<target>+<first source><second source>"
//                 with R for the module's resource and 0 for none)
//   "Dialog.PushText", "Dialog.PushInteger", "Dialog.PushValue" (the parameters pushed)
//   "Dialog.Json" (text: the JSON object made for the dialog, as it reads when the page runs;
//                  whole through HostDialog_GetLastJson)
//   "Dialog.Callback" (the answer a procedure is called back with; text: the procedure's name)
// Answers (HostDialog_SetAnswer): "CanCallPage" (0 callable, 1 exists but cannot be called,
// 2 unknown; default 2: the host knows no dialog page until a test gives it one), "Ran" (1), "Status" (0), "Answer" (1), "HasResult" (1),
// "Styled" (0), "Json" (1: a JSON object can be made).
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/framework/element/HostServices.h"
#include "engine/dialogs/DialogHost.h"
#include "engine/dialogs/NestedPageCall.h"
#include "engine/host/LanguageContext.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

CNamedAnswers& DialogAnswers() {
  static auto* answers = new CNamedAnswers();
  return *answers;
}

// Escapes a text for the JSON the dialog page would read.
std::string DialogJsonString(const char16_t* text) {
  std::string out = "\"";
  for (const char c : Utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A JSON object or array of the host, rendered as text in the order its members are set.
class DialogJsonNode final : public IHostJsonBuilder {
 public:
  explicit DialogJsonNode(bool array) : m_array(array) {}
  void SetText(const char16_t* member, const char16_t* text) override {
    m_parts.push_back({Key(member) + DialogJsonString(text), nullptr});
  }
  void SetInteger(const char16_t* member, int64_t value) override {
    m_parts.push_back({Key(member) + std::to_string(value), nullptr});
  }
  IHostJsonBuilder* AddObject(const char16_t* member) override { return AddChild(member, false); }
  IHostJsonBuilder* AddArray(const char16_t* member) override { return AddChild(member, true); }
  // A language value is shown by its place (the runtime would convert it).
  IHostJsonBuilder* SetValue(const char16_t* member, const CValue&) override {
    m_parts.push_back({Key(member) + "null", nullptr});
    m_children.push_back(std::make_unique<DialogJsonNode>(false));
    return m_children.back().get();
  }
  std::string Text() const {
    std::string out = m_array ? "[" : "{";
    for (size_t i = 0; i < m_parts.size(); ++i) {
      out += (i ? "," : "") + m_parts[i].first + (m_parts[i].second ? m_parts[i].second->Text() : "");
    }
    return out + (m_array ? "]" : "}");
  }

 private:
  std::string Key(const char16_t* member) const { return m_array || !member ? "" : DialogJsonString(member) + ":"; }
  IHostJsonBuilder* AddChild(const char16_t* member, bool array) {
    m_children.push_back(std::make_unique<DialogJsonNode>(array));
    m_parts.push_back({Key(member), m_children.back().get()});
    return m_children.back().get();
  }
  bool m_array;
  std::vector<std::pair<std::string, const DialogJsonNode*>> m_parts;
  std::vector<std::unique_ptr<DialogJsonNode>> m_children;
};

// The language context the dialog page runs in: it records the parameters it is given.
class DialogPageContext final : public IHostLanguageContext {
 public:
  CComponentObject* FindComponent(int32_t) override { return nullptr; }
  IHostProject* GetProject() override { return nullptr; }
  CElement* GetElement() override { return nullptr; }
  bool IsPageCallRunning() override { return false; }
  IHostLanguageMember* FindMember(const char16_t*, const char16_t*) override { return nullptr; }
  bool FindObject(const char16_t*, CElement*& element) override {
    element = nullptr;
    return false;
  }
  int32_t GetPageLoadMode(const char16_t*) override { return 0; }
  CXError* LoadPageDescription(CLoadDescription*) override { return nullptr; }
  intptr_t GetServerPageOffer(IOutText*) override { return 0; }
  void ReleaseHeldObject(void*) override {}
  void PushValueParameter(const CValue&) override { RecordHostCall("Dialog.PushValue", {}); }
  void RunServerPage(int32_t, int32_t, int32_t, int32_t, CXError*) override {}
  int32_t GetLoadValue() override { return 0; }
  IHostCountedObject* GetLoaderObject() override { return nullptr; }
  void PushIntegerParameter(int64_t value) override {
    RecordHostCall("Dialog.PushInteger", {static_cast<intptr_t>(value)});
  }
  void UseParameterDefault(CXError*) override {}
  void GetParameterLimits(uint64_t, uint32_t, int32_t& minimum, int32_t& maximum, int32_t& anyNumber,
                          CXError*) override {
    minimum = maximum = anyNumber = 0;
  }
  void PushPostedParameter(const char16_t*, CXError*) override {}
  void SwitchPageContext(void*) override {}
  void PushTextParameter(const char16_t* text, int32_t zero) override {
    RecordHostCall("Dialog.PushText", {zero}, Utf8(text).c_str());
  }
  int32_t DescribePageProcedure(const char16_t*, CPageProcedureCall*) override { return 0; }
  int32_t RunPageProcedure(const CPageProcedureCall*, intptr_t, intptr_t, CValue*, CXError*) override { return 0; }
};

class StubDialogService final : public IHostDialogService {
 public:
  int32_t CanCallPage(const char16_t* target) override {
    RecordHostCall("Dialog.CanCallPage", {}, Utf8(target).c_str());
    return static_cast<int32_t>(DialogAnswers().Get("CanCallPage", kHostPageUnknown));
  }
  int32_t RunPageEntries(const CBuiltInPageEntry* entries, int32_t count, IPageParameterPusher* pusher,
                         int32_t* status, int64_t* result, int32_t* hasResult, CXError* /*error*/) override {
    std::string text;
    for (int32_t i = 0; entries && i < count; ++i) {
      text += (i ? " " : "") + Utf8(entries[i].target) + "+" + (entries[i].firstFromResource ? "R" : "0") +
              (entries[i].secondFromResource ? "R" : "0");
    }
    RecordHostCall("Dialog.Run", {count}, text.c_str());
    if (!DialogAnswers().Get("Ran", 1)) return 0;
    DialogPageContext context;
    if (pusher) (void)pusher->PushParameters(context);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_json) {
        m_lastJson = m_json->Text();
        RecordHostCall("Dialog.Json", {}, m_lastJson.c_str());
      }
      m_json.reset();
    }
    if (status) *status = static_cast<int32_t>(DialogAnswers().Get("Status", 0));
    if (result) *result = static_cast<int64_t>(DialogAnswers().Get("Answer", 1));
    if (hasResult) *hasResult = static_cast<int32_t>(DialogAnswers().Get("HasResult", 1));
    return 1;
  }
  IHostJsonBuilder* CreateJsonObject(CValue* /*out*/) override {
    RecordHostCall("Dialog.CreateJsonObject", {});
    if (!DialogAnswers().Get("Json", 1)) return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    m_json = std::make_unique<DialogJsonNode>(false);
    return m_json.get();
  }
  const char16_t* GetOptionalLabel() override { return u"(facultatif)"; }
  int32_t IsProjectStyled() override { return static_cast<int32_t>(DialogAnswers().Get("Styled", 0)); }
  const char16_t* GetExecutionName() override { return u"PROJET"; }

  std::string LastJson() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastJson;
  }
  void Forget() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastJson.clear();
    m_json.reset();
  }

 private:
  std::string m_lastJson;  // the last dialog's object, whole
  std::mutex m_lock;
  std::unique_ptr<DialogJsonNode> m_json;  // the dialog's object until its page has run
};

// A procedure handed to a dialog box, named for the record.
class StubDialogCallback final : public IDialogCallback {
 public:
  StubDialogCallback(std::string name, bool valid) : m_name(std::move(name)), m_valid(valid) {}
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      RecordHostCall("Dialog.CallbackGone", {}, m_name.c_str());
      delete this;
    }
  }
  int32_t IsValid() override { return m_valid ? 1 : 0; }
  void Call(int64_t answer, CXError*) override {
    RecordHostCall("Dialog.Callback", {static_cast<intptr_t>(answer)}, m_name.c_str());
  }

 private:
  std::string m_name;
  bool m_valid;
  std::atomic<int32_t> m_refs{1};
};

StubDialogService& DialogService() {
  static auto* service = new StubDialogService();  // outlives every module that calls in
  return *service;
}

}  // namespace

void* StandinDialogService() { return static_cast<IHostDialogService*>(&DialogService()); }

void ResetDialogSettings() {
  DialogAnswers().Clear();
  DialogService().Forget();
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostDialog_SetAnswer(const char* operation, intptr_t answer) { DialogAnswers().Set(operation, answer); }

// The JSON text of the last dialog that ran (UTF-8, cut to fit); its length.
QZ_EXPORT size_t HostDialog_GetLastJson(char* out, size_t capacity) {
  const std::string json = DialogService().LastJson();
  if (out && capacity) std::snprintf(out, capacity, "%s", json.c_str());
  return json.size();
}

// A procedure object for a dialog box (one reference for the caller); `valid` is what
// its own validity test answers.
QZ_EXPORT void* HostDialog_NewCallback(const char* name, int32_t valid) {
  return static_cast<qz::IDialogCallback*>(new StubDialogCallback(name ? name : "", valid != 0));
}
