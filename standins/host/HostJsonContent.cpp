// Stand-in of the host's JSON service "ContenuJSON": texts parsed with RapidJSON into
// documents whose members the module walks in order; and the stand-in code
// contexts (the project's, the page's) whose variables posted JSON sets. Controls in
// HostJsonContentStub.h.
#include "standins/host/HostJsonContent.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/host/HostJsonContent.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/HostRecord.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// Documents stay in UTF-8 (RapidJSON's UTF-16 target refuses, by assertion, the lone
// surrogates a "\\u" escape can name); names and texts reach the module in UTF-16
// through the platform codec.
using JsonDocument = rapidjson::Document;
using JsonValue = rapidjson::Value;

// Encoding checked; nesting parsed with the parser's own stack, not the thread's.
constexpr unsigned kJsonParseFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

// The length travels with the text, so an escaped zero character inside a JSON string does not cut
// it short.
std::u16string JsonTextAsUtf16(const JsonValue& text) {
  return platform::Utf8ToUtf16(std::string_view(text.GetString(), text.GetStringLength()));
}

// Counts parsed roots, services and variable objects. The views made during a walk and the two
// contexts are not counted.
std::atomic<int32_t> g_liveJsonObjects{0};
std::atomic<bool> g_jsonServiceAvailable{true};

class CParsedJson;

// A value of a parsed document; member values live as long as their visit.
class CJsonContentView : public IHostJsonContent {
 public:
  CJsonContentView(CParsedJson& root, const JsonValue& value) : m_root(root), m_value(value) {}
  // A member's view sits on the stack of the walk that made it, so releasing it must do nothing.
  // The root overrides this to delete itself.
  void Release() override {}
  int32_t GetKind() override;
  int32_t WalkMembers(IHostJsonMemberVisitor* visitor) override;
  int32_t WalkElements(IHostJsonMemberVisitor* visitor) override;
  const char16_t* GetText(int32_t* length) override;
  // A number outside the signed 64-bit range, or one written with a fraction, gives 0 here:
  // 9223372036854775808 is of the real kind and has to be read with GetReal.
  int64_t GetInteger() override { return m_value.IsInt64() ? m_value.GetInt64() : 0; }
  double GetReal() override { return m_value.IsNumber() ? m_value.GetDouble() : 0; }

 protected:
  CParsedJson& m_root;
  const JsonValue& m_value;
};

// The root: it owns the document and the texts handed out for its values.
class CParsedJson final : public CJsonContentView {
 public:
  // The base is built before m_document exists and only binds references to it, so the base
  // constructor must not read the value.
  CParsedJson() : CJsonContentView(*this, m_document) { ++g_liveJsonObjects; }
  ~CParsedJson() { --g_liveJsonObjects; }
  bool Parse(const char* text, size_t length) {
    m_document.Parse<kJsonParseFlags>(text, length);
    return !m_document.HasParseError();
  }
  // There is no reference count: a single call ends the document, and with it every view and every
  // text pointer obtained from it.
  void Release() override { delete this; }
  // Appending to a deque leaves its existing elements where they are, so pointers from earlier
  // GetText calls stay valid. A vector would move its strings when growing, and short ones keep
  // their characters inside the string object. Each call adds a copy that lasts until the root
  // goes.
  const std::u16string& Keep(std::u16string text) { return m_texts.emplace_back(std::move(text)); }

 private:
  JsonDocument m_document;
  std::deque<std::u16string> m_texts;
};

// The integer test must precede the number test, since an integer passes both. 3 is an integer,
// 3.0 a real, and null is what remains at the end.
int32_t CJsonContentView::GetKind() {
  if (m_value.IsObject()) return kHostJsonObject;
  if (m_value.IsArray()) return kHostJsonArray;
  if (m_value.IsString()) return kHostJsonText;
  if (m_value.IsInt64()) return kHostJsonInteger;
  if (m_value.IsNumber()) return kHostJsonReal;
  if (m_value.IsBool()) return kHostJsonBoolean;
  return kHostJsonNull;
}

// Answers 0 without a record when the value is no object, 1 after a full walk, and otherwise the
// first visitor answer that is not 1, which stops the walk. Members with the same name are each
// visited. The name and the view passed to the visitor die when its call returns.
int32_t CJsonContentView::WalkMembers(IHostJsonMemberVisitor* visitor) {
  if (!m_value.IsObject()) return 0;
  RecordHostCall("Json.WalkMembers", {static_cast<intptr_t>(m_value.MemberCount())});
  for (auto member = m_value.MemberBegin(); member != m_value.MemberEnd(); ++member) {
    CJsonContentView value(m_root, member->value);
    const std::u16string name = JsonTextAsUtf16(member->name);
    const int32_t answer =
        visitor ? visitor->VisitMember(name.c_str(), static_cast<int32_t>(name.size()), &value) : 1;
    if (answer != 1) return answer;
  }
  return 1;
}

// Elements share the members' visitor: the name is null and the index takes the place of the
// name's length. For [10,20] the visitor gets (null, 0) and then (null, 1).
int32_t CJsonContentView::WalkElements(IHostJsonMemberVisitor* visitor) {
  if (!m_value.IsArray()) return 0;
  RecordHostCall("Json.WalkElements", {static_cast<intptr_t>(m_value.Size())});
  int32_t index = 0;
  for (auto element = m_value.Begin(); element != m_value.End(); ++element, ++index) {
    CJsonContentView value(m_root, *element);
    const int32_t answer = visitor ? visitor->VisitMember(nullptr, index, &value) : 1;
    if (answer != 1) return answer;
  }
  return 1;
}

// Objects, arrays and null give a null pointer with length 0, while an empty string gives a valid
// pointer with length 0. Numbers and booleans are written out as JSON, so true becomes "true" with
// length 4. The length counts UTF-16 units without the terminator.
const char16_t* CJsonContentView::GetText(int32_t* length) {
  if (length) *length = 0;
  std::u16string text;
  if (m_value.IsString()) {
    text = JsonTextAsUtf16(m_value);
  } else if (m_value.IsNumber() || m_value.IsBool()) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    m_value.Accept(writer);
    text = platform::Utf8ToUtf16(std::string_view(buffer.GetString(), buffer.GetSize()));
  } else {
    return nullptr;
  }
  const std::u16string& kept = m_root.Keep(std::move(text));
  if (length) *length = static_cast<int32_t>(kept.size());
  return kept.c_str();
}

class CJsonContentService final : public IHostJsonContentService {
 public:
  CJsonContentService() { ++g_liveJsonObjects; }
  ~CJsonContentService() { --g_liveJsonObjects; }
  void Release() override { delete this; }
  IHostJsonContent* Parse(const char* text, size_t length) override {
    RecordHostCall("Json.Parse", {static_cast<intptr_t>(length)});
    if (!text) return nullptr;
    // Memory running out while parsing throws, as new does, and leaves nothing behind.
    std::unique_ptr<CParsedJson> parsed(new CParsedJson());
    // On a syntax error the unique_ptr deletes the root, which also brings the live count back
    // down. On success the caller owns the root, which keeps no link to the service and may
    // outlive it.
    if (!parsed->Parse(text, length)) return nullptr;
    return parsed.release();
  }
};

// ---- variables -------------------------------------------------------------------------

struct PostedVariableRecord {
  bool accepts = true;
  bool synchronise = false;
  int32_t sets = 0;
  std::string text;  // UTF-8
};

class CStandinVariable;

// The variables of the two contexts, and the variable objects handed out (one per
// variable while it is referenced, as a host hands out its variables).
struct PostedVariableStore {
  // Guards both pairs of maps and also the reference count of each variable object.
  std::mutex lock;
  std::map<std::string, PostedVariableRecord> variables[2];
  // These pointers own nothing: the last Release of an object removes its entry.
  std::map<std::string, CStandinVariable*> objects[2];
};

PostedVariableStore& PostedVariables() {
  static auto* store = new PostedVariableStore();
  return *store;
}

class CStandinVariable final : public IHostVariable {
 public:
  // Runs with the store's lock already held by FindVariable, so it must not take that lock, which
  // is not recursive.
  CStandinVariable(int32_t context, std::string name) : m_context(context), m_name(std::move(name)) {
    ++g_liveJsonObjects;
  }
  void AddRef() override {
    std::lock_guard<std::mutex> guard(PostedVariables().lock);
    ++m_refs;
  }
  // The count drops and the entry goes under one lock, so FindVariable cannot hand out an object
  // that is about to be deleted.
  void Release() override {
    PostedVariableStore& s = PostedVariables();
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (--m_refs > 0) return;
      s.objects[m_context].erase(m_name);
    }
    delete this;
  }
  // Under the store's lock.
  void AddRefLocked() { ++m_refs; }
  int32_t WantsSynchronisation() override { return With([](PostedVariableRecord& r) { return r.synchronise ? 1 : 0; }); }
  int32_t AcceptsOperation(int32_t kind) override {
    return With([kind](PostedVariableRecord& r) { return kind == 47 && r.accepts ? 1 : 0; });
  }
  // The call is recorded even when the variable's record is gone; the text is then dropped.
  void SetText(const char16_t* text) override {
    RecordHostCall("Json.SetVariable", {m_context}, m_name.c_str());
    const std::string utf8 = Utf8(text);
    With([&utf8](PostedVariableRecord& r) {
      r.text = utf8;
      return ++r.sets;
    });
  }

 private:
  ~CStandinVariable() { --g_liveJsonObjects; }
  // Looks the record up by name on each call because HostJson_Reset can remove it while the object
  // is still held; the answer is then 0. The function passed in runs under the lock and must not
  // call AddRef or Release.
  template <typename Fn>
  int32_t With(Fn fn) {
    PostedVariableStore& s = PostedVariables();
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = s.variables[m_context].find(m_name);
    return found == s.variables[m_context].end() ? 0 : fn(found->second);
  }

  int32_t m_refs = 1;  // under the store's lock
  int32_t m_context;
  std::string m_name;
};

class CStandinVariableContext final : public IHostVariableContext {
 public:
  explicit CStandinVariableContext(int32_t context) : m_context(context) {}
  IHostVariable* FindVariable(const char16_t* fullName) override {
    const std::string name = Utf8(fullName);
    RecordHostCall("Json.FindVariable", {m_context}, name.c_str());
    PostedVariableStore& s = PostedVariables();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.variables[m_context].count(name) == 0) return nullptr;
    // A new slot starts as null, so the first lookup creates the object with one reference, and
    // later ones add a reference to the same object.
    CStandinVariable*& object = s.objects[m_context][name];
    if (object) {
      object->AddRefLocked();
    } else {
      object = new CStandinVariable(m_context, name);
    }
    return object;
  }

 private:
  int32_t m_context;
};

CStandinVariableContext* PostedVariableContext(int32_t context) {
  static auto* project = new CStandinVariableContext(0);
  static auto* page = new CStandinVariableContext(1);
  return context == 0 ? project : context == 1 ? page : nullptr;
}

}  // namespace

// Each call makes a new service that the caller must release. The cast to the interface comes
// before the conversion to void*, so the pointer must be cast back to that same interface type.
void* NewJsonContentService() {
  if (!g_jsonServiceAvailable.load()) return nullptr;
  return static_cast<IHostJsonContentService*>(new CJsonContentService());
}

void* GetStandinPageVariables() { return static_cast<IHostVariableContext*>(PostedVariableContext(1)); }

}  // namespace qz::standin

using namespace qz::standin;

// Only the records go. Variable objects still referenced stay alive and counted, and work again
// once their name is declared anew.
QZ_EXPORT void HostJson_Reset() {
  g_jsonServiceAvailable.store(true);
  PostedVariableStore& s = PostedVariables();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& context : s.variables) context.clear();
}

QZ_EXPORT void HostJson_SetAvailable(int32_t on) { g_jsonServiceAvailable.store(on != 0); }

// Declaring a known variable again changes its two flags but keeps its text and its count of sets.
QZ_EXPORT void HostJson_SetVariable(int32_t context, const char* fullName, int32_t accepts, int32_t synchronise) {
  if (!fullName || context < 0 || context > 1) return;
  PostedVariableStore& s = PostedVariables();
  std::lock_guard<std::mutex> guard(s.lock);
  PostedVariableRecord& record = s.variables[context][fullName];
  record.accepts = accepts != 0;
  record.synchronise = synchronise != 0;
}

// Answers how often the text was set, or -1 for an unknown variable. The text is copied only if it
// fits with its terminator: "abc" needs a capacity of 4, and with 3 the output is left empty.
QZ_EXPORT int32_t HostJson_GetVariable(int32_t context, const char* fullName, char* out, size_t capacity) {
  if (out && capacity > 0) out[0] = 0;
  if (!fullName || context < 0 || context > 1) return -1;
  PostedVariableStore& s = PostedVariables();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.variables[context].find(fullName);
  if (found == s.variables[context].end()) return -1;
  if (out && capacity > found->second.text.size()) {
    std::memcpy(out, found->second.text.c_str(), found->second.text.size() + 1);
  }
  return found->second.sets;
}

QZ_EXPORT void* HostJson_GetVariableContext(int32_t context) {
  return static_cast<qz::IHostVariableContext*>(PostedVariableContext(context));
}

QZ_EXPORT int32_t HostJson_GetLiveObjects() { return g_liveJsonObjects.load(); }
