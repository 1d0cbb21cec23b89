// Stand-in of the host's per-user setting store (the execution object's service kind
// 9): texts kept in memory under their keys for the whole process, as the stand-in
// host keeps its other stores, so that a text written for one page or request is read
// back by the next. A lifetime of 0x80000000 with an empty text forgets the key. Every
// call is recorded ("Settings.<operation>").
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

struct SettingEntry {
  std::u16string text;
  std::string narrow;
  int32_t lifetime = 0;
};

class StubSettingStore final : public IHostSettingStore {
 public:
  int32_t Read(const char16_t* key, const char16_t** text, const char** narrow) override {
    RecordHostCall("Settings.Read", {}, Utf8(key).c_str());
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_entries.find(key ? key : u"");
    // The answers stay valid until the next call (of any thread: tests call one at a time).
    m_text = found == m_entries.end() ? std::u16string() : found->second.text;
    m_narrow = found == m_entries.end() ? std::string() : found->second.narrow;
    if (text) *text = m_text.c_str();
    if (narrow) *narrow = m_narrow.c_str();
    return found != m_entries.end();
  }
  int32_t Write(const char16_t* key, const char16_t* text, int32_t lifetime, int32_t zero1, int32_t zero2,
                int32_t zero3, int32_t zero4) override {
    RecordHostCall("Settings.Write", {lifetime, zero1 | zero2 | zero3 | zero4}, (Utf8(key) + "=" + Utf8(text)).c_str());
    if (!m_answers.Get("Write", 1)) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const std::u16string name = key ? key : u"";
    const std::u16string value = text ? text : u"";
    if (value.empty() && lifetime == kForgetLifetime) {
      m_entries.erase(name);
    } else {
      m_entries[name] = SettingEntry{value, platform::Utf16ToUtf8(value), lifetime};
    }
    return 1;
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
    m_answers.Clear();
  }
  // The lifetime kept with a key, -1 when the key holds nothing.
  int32_t Lifetime(const std::u16string& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_entries.find(key);
    return found == m_entries.end() ? -1 : found->second.lifetime;
  }
  CNamedAnswers m_answers;

 private:
  std::mutex m_lock;
  std::map<std::u16string, SettingEntry> m_entries;
  std::u16string m_text;
  std::string m_narrow;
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

QZ_EXPORT void HostSettings_SetAnswer(const char* operation, intptr_t answer) {
  SettingStore().m_answers.Set(operation, answer);
}

QZ_EXPORT int32_t HostSettings_GetLifetime(const char* key) {
  return SettingStore().Lifetime(qz::platform::Utf8ToUtf16(key ? key : ""));
}
