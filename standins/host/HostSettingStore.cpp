// Stand-in of the host's per-user setting store (the execution object's service kind
// 9): texts kept in memory under their keys, so that a text written for one page or
// request is read back by the next. The keys are the user's: a host serving visitors
// names, for each thread, whose call it serves (HostSettings_SetThreadScope: a visitor's
// session), and each scope keeps keys of its own; calls outside any scope share the
// process's. A lifetime of 0x80000000 with an empty text forgets the key. Every call is
// recorded ("Settings.<operation>").
#include <map>
#include <mutex>
#include <string>

#include "controls/framework/element/HostServices.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

constexpr int32_t kForgetLifetime = static_cast<int32_t>(0x80000000u);

// The user whose calls this thread serves (null: the process's own keys).
thread_local const void* t_scope = nullptr;

struct SettingEntry {
  std::u16string text;
  std::string narrow;
  int32_t lifetime = 0;
};

class StubSettingStore final : public IHostSettingStore {
 public:
  int32_t Read(const char16_t* key, const char16_t** text, const char** narrow) override {
    RecordHostCall("Settings.Read", {}, Utf8(key).c_str());
    // The answers stay valid until the thread's next call.
    thread_local std::u16string answerText;
    thread_local std::string answerNarrow;
    bool kept = false;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      const SettingEntry* found = Find(key ? key : u"");
      kept = found != nullptr;
      answerText = kept ? found->text : std::u16string();
      answerNarrow = kept ? found->narrow : std::string();
    }
    if (text) *text = answerText.c_str();
    if (narrow) *narrow = answerNarrow.c_str();
    return kept;
  }
  int32_t Write(const char16_t* key, const char16_t* text, int32_t lifetime, int32_t zero1, int32_t zero2,
                int32_t zero3, int32_t zero4) override {
    RecordHostCall("Settings.Write", {lifetime, zero1 | zero2 | zero3 | zero4}, (Utf8(key) + "=" + Utf8(text)).c_str());
    if (!m_answers.Get("Write", 1)) return 0;
    const std::u16string name = key ? key : u"";
    const std::u16string value = text ? text : u"";
    std::lock_guard<std::mutex> guard(m_lock);
    Entries& entries = m_scopes[t_scope];
    if (value.empty() && lifetime == kForgetLifetime) {
      entries.erase(name);
    } else {
      entries[name] = SettingEntry{value, platform::Utf16ToUtf8(value), lifetime};
    }
    return 1;
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_scopes.clear();
    m_answers.Clear();
  }
  // The keys of a scope forgotten (its visitor's session ended).
  void Forget(const void* scope) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_scopes.erase(scope);
  }
  // The lifetime kept with a key of the thread's scope, -1 when the key holds nothing.
  int32_t Lifetime(const std::u16string& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    const SettingEntry* found = Find(key);
    return found ? found->lifetime : -1;
  }
  CNamedAnswers m_answers;

 private:
  using Entries = std::map<std::u16string, SettingEntry>;
  // The thread's scope's entry of the key (the lock held), null when none.
  const SettingEntry* Find(const std::u16string& key) const {
    const auto scope = m_scopes.find(t_scope);
    if (scope == m_scopes.end()) return nullptr;
    const auto found = scope->second.find(key);
    return found == scope->second.end() ? nullptr : &found->second;
  }
  std::mutex m_lock;
  std::map<const void*, Entries> m_scopes;
};

StubSettingStore& SettingStore() {
  static auto* store = new StubSettingStore();  // outlives every module that calls in
  return *store;
}

}  // namespace

void* StandinSettingStore() { return static_cast<IHostSettingStore*>(&SettingStore()); }

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostSettings_Reset() { SettingStore().Clear(); }

QZ_EXPORT void HostSettings_SetThreadScope(const void* scope) { t_scope = scope; }

QZ_EXPORT void HostSettings_ForgetScope(const void* scope) { SettingStore().Forget(scope); }

QZ_EXPORT void HostSettings_SetAnswer(const char* operation, intptr_t answer) {
  SettingStore().m_answers.Set(operation, answer);
}

QZ_EXPORT int32_t HostSettings_GetLifetime(const char* key) {
  return SettingStore().Lifetime(qz::platform::Utf8ToUtf16(key ? key : ""));
}
