// Stand-in of the object-services module qz240obj: it answers the entry points the
// page engine binds and hands out its object-services interface (proxy 18), which
// makes the user-interface thread's window. The window records the messages it
// handles and closes itself on the close message. A test can hold the window's making
// and wait for a line of the record or for the interfaces' references to come down.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/basic/edit/ExchangeRateTable.h"
#include "engine/UiThread.h"
#include "platform/Export.h"

#ifndef QZ_OBJ_VERSION
#define QZ_OBJ_VERSION 24
#endif

namespace {

struct ObjState {
  std::mutex lock;
  std::condition_variable changed;  // a line logged, a reference taken or let go, the hold lifted
  std::vector<std::string> log;
  std::atomic<int> live{0};
  std::atomic<bool> windowFails{false};
  bool holdWindows = false;  // CreateUiWindow waits until the hold is lifted
  int references = 0;        // held on the object-services interfaces
  // The exchange-rate table OBJ_pclGetTauxDeChange answers (null when `noTable`).
  std::vector<int32_t> rates;
  std::vector<std::array<char16_t, qz::kCurrencyNameChars>> names;
  qz::CExchangeRateTable table{};
  bool noTable = false;
};

using NameRow = const char16_t (*)[qz::kCurrencyNameChars];
NameRow NamesOf(ObjState& s) { return reinterpret_cast<NameRow>(s.names.data()); }

// The table a build without a configured one answers: the reference currency and two
// others.
void SetDefaultRates(ObjState& s) {
  s.rates = {1000000, 6559570, 1100000};
  s.names = {{u'E', u'U', u'R'}, {u'F', u'R', u'F'}, {u'U', u'S', u'D'}};
  s.table = {s.rates.data(), NamesOf(s), 3, 0, 0};
  s.noTable = false;
}

// Destroyed when the module is unloaded; its user-interface threads have ended by then
// (the module stays loaded while one may still run).
ObjState& State() {
  static ObjState state;
  static const bool ratesSet = (SetDefaultRates(state), true);
  (void)ratesSet;
  return state;
}

void Log(const std::string& line) {
  ObjState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.log.push_back(line);
  }
  s.changed.notify_all();
}

// Adds `step` to the references held on the interfaces.
void CountReferences(int step) {
  ObjState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.references += step;
  }
  s.changed.notify_all();
}

// Waits until `ready` holds (checked under the state's lock), at most `timeoutMs`.
template <typename Ready>
int WaitUntil(int timeoutMs, Ready ready) {
  ObjState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready) ? 1 : 0;
}

class StubWindow final : public qz::IUiWindow {
 public:
  StubWindow() : m_thread(std::this_thread::get_id()) { ++State().live; }
  ~StubWindow() { --State().live; }
  intptr_t HandleMessage(uint32_t message, intptr_t /*wParam*/, intptr_t lParam) override {
    if (message == qz::kUiMessageClose) {
      m_open = false;
      Log("Message close");
      return 0;
    }
    Log("Message " + std::to_string(message) + " param=" + std::to_string(lParam) +
        " onWindowThread=" + (std::this_thread::get_id() == m_thread ? "1" : "0"));
    return lParam;
  }
  int32_t IsWindow() override { return m_open ? 1 : 0; }

 private:
  std::thread::id m_thread;
  std::atomic<bool> m_open{true};
};

class StubObjectServices final : public qz::IObjectServices {
 public:
  StubObjectServices() {
    ++State().live;
    CountReferences(1);
  }
  int32_t QueryInterface(const void*, void** out) override {
    if (out) *out = nullptr;
    return -1;
  }
  uint32_t AddRef() override {
    CountReferences(1);
    return static_cast<uint32_t>(++m_refs);
  }
  uint32_t Release() override {
    CountReferences(-1);
    const int remaining = --m_refs;
    if (remaining == 0) {
      Log("Release");
      --State().live;
      delete this;
    }
    return static_cast<uint32_t>(remaining);
  }
  int32_t CreateUiWindow(qz::CWindowRequest* request, qz::CXError* /*error*/) override {
    Log("CreateUiWindow flag=" + std::to_string(request ? request->nWindowFlag : -1));
    {
      ObjState& s = State();
      std::unique_lock<std::mutex> guard(s.lock);
      s.changed.wait(guard, [&] { return !s.holdWindows; });
    }
    if (!request || State().windowFails.load()) return 0;
    request->hWindow = new StubWindow();
    return 1;
  }
  void OnWindowThreadEnd(qz::IUiWindow* window) override {
    Log(std::string("OnWindowThreadEnd window=") + (window ? "1" : "0"));
    delete static_cast<StubWindow*>(window);
  }
  void SetHostMainObject(qz::IHostMainObject* /*main*/) override { Log("SetHostMainObject"); }

 private:
  std::atomic<int> m_refs{1};
};

}  // namespace

#ifndef QZ_OBJ_WITHOUT_CHECKVERSION
QZ_EXPORT int CheckVersion() {
  Log("CheckVersion");
  return QZ_OBJ_VERSION;
}
#endif

QZ_EXPORT int bExternalInitLibrary(void* /*module*/) {
  Log("bExternalInitLibrary");
  return 1;
}

QZ_EXPORT void ExternalTermLibrary() { Log("ExternalTermLibrary"); }

QZ_EXPORT int bInitVKConvFromVM(void* runtime, int a, int b) {
  Log(std::string("bInitVKConvFromVM ") + (runtime ? "runtime" : "null") + " " + std::to_string(a) + " " +
      std::to_string(b));
  return 1;
}

QZ_EXPORT void* pQueryProxy(int id) {
  Log("pQueryProxy " + std::to_string(id));
  if (id != 18) return nullptr;
  return static_cast<qz::IObjectServices*>(new StubObjectServices());
}

QZ_EXPORT void* pQueryProxyEx(int /*id*/, void* /*argument*/) { return nullptr; }

QZ_EXPORT void DeclareProxy(void** proxy1, uint16_t* word1, void** proxy2, uint16_t* word2) {
  if (proxy1) *proxy1 = nullptr;
  if (word1) *word1 = 0;
  if (proxy2) *proxy2 = nullptr;
  if (word2) *word2 = 0;
}

QZ_EXPORT intptr_t CommandeComposante(int /*command*/, void* /*argument*/) { return 0; }

QZ_EXPORT void QzObj_Reset() {
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log.clear();
  s.windowFails = false;
  s.holdWindows = false;
  SetDefaultRates(s);
  s.changed.notify_all();
}

// The exchange-rate table (no arguments); the caller reads it and never frees it.
QZ_EXPORT const qz::CExchangeRateTable* OBJ_pclGetTauxDeChange() {
  Log("OBJ_pclGetTauxDeChange");
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.noTable ? nullptr : &s.table;
}

QZ_EXPORT void QzObj_SetRateTable(const int32_t* rates, const char16_t* names, int count, int inputDefault,
                                  int valueDefault) {
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (count < 0) {
    s.noTable = true;
    return;
  }
  s.rates.assign(rates, rates + count);
  s.names.assign(static_cast<size_t>(count), {});
  for (int i = 0; i < count; ++i) {
    auto& row = s.names[static_cast<size_t>(i)];
    for (size_t c = 0; c < qz::kCurrencyNameChars; ++c) row[c] = names[static_cast<size_t>(i) * 8 + c];
  }
  s.table = {s.rates.data(), NamesOf(s), static_cast<uint16_t>(count), static_cast<int16_t>(inputDefault),
             static_cast<int16_t>(valueDefault)};
  s.noTable = false;
}

QZ_EXPORT size_t QzObj_GetLogCount() {
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.log.size();
}

QZ_EXPORT int QzObj_GetLogLine(size_t i, char* out, size_t capacity) {
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (i >= s.log.size()) return 0;
  if (out && capacity) std::snprintf(out, capacity, "%s", s.log[i].c_str());
  return 1;
}

QZ_EXPORT int QzObj_GetLiveObjects() { return State().live.load(); }
QZ_EXPORT void QzObj_SetWindowFails(int on) { State().windowFails.store(on != 0); }

QZ_EXPORT void QzObj_HoldWindows(int on) {
  ObjState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.holdWindows = on != 0;
  }
  s.changed.notify_all();
}

QZ_EXPORT int QzObj_WaitForLine(const char* line, int timeoutMs) {
  const std::string wanted = line ? line : "";
  return WaitUntil(timeoutMs, [&] {
    const std::vector<std::string>& log = State().log;
    return std::find(log.begin(), log.end(), wanted) != log.end();
  });
}

QZ_EXPORT int QzObj_GetReferences() {
  ObjState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.references;
}

QZ_EXPORT int QzObj_WaitForReferences(int count, int timeoutMs) {
  return WaitUntil(timeoutMs, [&] { return State().references == count; });
}
