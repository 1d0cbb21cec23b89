// Stand-in of the runtime's data-binding side: the binding accessors it makes for the
// module's item links, the peers of controls and the rewriting of binding texts.
//
// Language variables are names the test declares (HostStub_DefineVariable); binding a
// name that is not declared fails. The value transfers themselves belong to the host's
// interpreter: here each is recorded with what it would move (the link's owner, the
// element handed over, the occurrence) and answers what the test set through
// HostStub_SetBindingAnswer (true by default). Peers of controls are made only when
// the answer "CreatePeer" is set to 1. Every call is recorded under
// "Binding.<operation>". HostStub_GetLiveAccessors and HostStub_GetLivePeers count
// the objects not yet released.
#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/binding/HostBinding.h"
#include "foundation/values/ElementObject.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

struct BindingState {
  std::mutex lock;
  std::set<std::u16string> variables;  // upper-case ASCII names
  CNamedAnswers answers;
  std::atomic<int32_t> liveAccessors{0};
  std::atomic<int32_t> livePeers{0};
};

BindingState& Binding() {
  static auto* state = new BindingState();  // outlives every module that calls in
  return *state;
}

std::u16string UpperAscii(const char16_t* text, size_t n) {
  std::u16string out;
  for (size_t i = 0; text && i < n && text[i]; ++i) {
    const char16_t c = text[i];
    out.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c);
  }
  return out;
}

size_t Length(const char16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

// The variable part of a bound name: up to a TAB (a property name follows it), then up
// to the first "." or ":" (a member of the variable).
bool IsDeclared(const char16_t* name) {
  size_t n = 0;
  while (name && name[n] && name[n] != u'\t' && name[n] != u'.' && name[n] != u':') ++n;
  if (n == 0) return false;
  BindingState& s = Binding();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.variables.count(UpperAscii(name, n)) != 0;
}

bool Answer(const char* operation) { return Binding().answers.Get(operation, 1) != 0; }

// The text with a leading source (after an optional ":") renamed; null when the text
// does not start with the old source followed by ".".
const char16_t* Rewrite(const char16_t* text, const char16_t* oldSource, const char16_t* newSource) {
  thread_local std::u16string rewritten;
  if (!text || !oldSource || !newSource) return nullptr;
  const size_t skip = text[0] == u':' ? 1 : 0;
  const size_t n = Length(oldSource);
  if (n == 0 || Length(text) < skip + n + 1 || text[skip + n] != u'.') return nullptr;
  if (UpperAscii(text + skip, n) != UpperAscii(oldSource, n)) return nullptr;
  rewritten.assign(text, skip);
  rewritten.append(newSource);
  rewritten.append(text + skip + n);
  return rewritten.c_str();
}

class StubBindingAccessor final : public IHostBindingAccessor {
 public:
  explicit StubBindingAccessor(CItemLink* link) : m_pLink(link) { ++Binding().liveAccessors; }

  void Release() override {
    RecordHostCall("Binding.Release", {AsInt(this)});
    --Binding().liveAccessors;
    delete this;
  }
  bool BindVariable(const char16_t* name, intptr_t& handle, CXError* error) override {
    RecordHostCall("Binding.BindVariable", {AsInt(this), AsInt(error)}, Utf8(name).c_str());
    if (!IsDeclared(name) || !Answer("BindVariable")) return false;
    handle = ++m_nBinds;
    return true;
  }
  bool BindItem(IHostExecution* context, const char16_t* source, const char16_t* item, intptr_t& handle,
                CXError* error) override {
    const std::string text = Utf8(source) + "." + Utf8(item);
    RecordHostCall("Binding.BindItem", {AsInt(this), AsInt(context), AsInt(error)}, text.c_str());
    if (!Answer("BindItem")) return false;
    handle = ++m_nBinds;
    return true;
  }
  void Unbind() override { RecordHostCall("Binding.Unbind", {AsInt(this)}); }
  // The variable moves into the link's owner: the owner is asked for (and let go).
  bool LoadVariable(CXError* error, int32_t zero) override {
    return Transfer("Binding.LoadVariable", "LoadVariable", error, zero);
  }
  bool LoadIntoElement(IHostExecution* context, IElementObject* element, CXError* error, int32_t zero) override {
    RecordHostCall("Binding.LoadIntoElement", {AsInt(this), AsInt(context), AsInt(element), zero});
    static_cast<void>(error);
    return Answer("LoadIntoElement");
  }
  bool StoreVariable(CXError* error, int32_t zero) override {
    return Transfer("Binding.StoreVariable", "StoreVariable", error, zero);
  }
  bool StoreFromElement(IHostExecution* context, IElementObject* element, CXError* error, int32_t zero) override {
    RecordHostCall("Binding.StoreFromElement", {AsInt(this), AsInt(context), AsInt(element), zero});
    static_cast<void>(error);
    return Answer("StoreFromElement");
  }
  bool LoadOccurrence(int32_t i, IElementObject* occurrence, CXError* error, int32_t zero) override {
    RecordHostCall("Binding.LoadOccurrence", {AsInt(this), i, AsInt(occurrence), zero});
    static_cast<void>(error);
    return Answer("LoadOccurrence");
  }
  bool StoreOccurrence(int32_t i, IElementObject* occurrence, CXError* error, int32_t zero) override {
    RecordHostCall("Binding.StoreOccurrence", {AsInt(this), i, AsInt(occurrence), zero});
    static_cast<void>(error);
    return Answer("StoreOccurrence");
  }
  const char16_t* RewriteBindingText(const char16_t* text, const char16_t* oldSource,
                                     const char16_t* newSource) override {
    RecordHostCall("Binding.RewriteBindingText", {AsInt(this)}, Utf8(text).c_str());
    return Rewrite(text, oldSource, newSource);
  }

 private:
  ~StubBindingAccessor() = default;

  bool Transfer(const char* record, const char* operation, CXError* error, int32_t zero) {
    IElementObject* owner = m_pLink ? m_pLink->GetOwner() : nullptr;
    RecordHostCall(record, {AsInt(this), AsInt(owner), AsInt(error), zero});
    if (owner) owner->Release();
    return Answer(operation);
  }

  CItemLink* m_pLink;
  intptr_t m_nBinds = 0;
};

}  // namespace

IHostBindingAccessor* NewStubBindingAccessor(CItemLink* link) {
  RecordHostCall("Binding.CreateAccessor", {AsInt(link)});
  if (!Answer("CreateAccessor")) return nullptr;
  return new StubBindingAccessor(link);
}

const char16_t* StubRewriteBindingText(const char16_t* text, const char16_t* oldSource, const char16_t* newSource) {
  RecordHostCall("Binding.RuntimeRewrite", {}, Utf8(text).c_str());
  return Rewrite(text, oldSource, newSource);
}

namespace {

// A control's peer: counted; it holds nothing of the control.
class StubPeer final : public IElementObject {
 public:
  StubPeer() { ++Binding().livePeers; }
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) {
      --Binding().livePeers;
      delete this;
    }
  }
  IElementObject* QueryElementObject() override {
    AddRef();
    return this;
  }
  int32_t Answer1() override { return 1; }
  void Nothing4() override {}
  void Nothing5() override {}
  int32_t Answer2() override { return 2; }
  int32_t Answer0() override { return 0; }
  CElementFacade* GetFacade() override { return nullptr; }

 private:
  ~StubPeer() = default;
  int32_t m_refs = 1;
};

}  // namespace

// Peers are made only when the test asks for them (answer "CreatePeer" set to 1).
IElementObject* StubCreatePeer(IElementObject* object) {
  RecordHostCall("Binding.CreatePeer", {AsInt(object)});
  if (Binding().answers.Get("CreatePeer", 0) == 0) return nullptr;
  return new StubPeer();
}

void ResetBindingSettings() {
  BindingState& s = Binding();
  s.answers.Clear();
  std::lock_guard<std::mutex> guard(s.lock);
  s.variables.clear();
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostStub_DefineVariable(const char16_t* name) {
  if (!name || !*name) return;
  BindingState& s = Binding();
  std::lock_guard<std::mutex> guard(s.lock);
  s.variables.insert(UpperAscii(name, Length(name)));
}

QZ_EXPORT void HostStub_SetBindingAnswer(const char* operation, intptr_t answer) {
  Binding().answers.Set(operation, answer);
}

QZ_EXPORT int32_t HostStub_GetLiveAccessors() { return Binding().liveAccessors.load(); }

QZ_EXPORT int32_t HostStub_GetLivePeers() { return Binding().livePeers.load(); }
