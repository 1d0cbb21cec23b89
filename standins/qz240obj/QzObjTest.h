#pragma once
// Control surface of the stand-in qz240obj (libqz240obj.so). It records every call it
// receives as a text line:
//   "CheckVersion" | "bExternalInitLibrary" | "bInitVKConvFromVM <runtime?> 2 1" |
//   "pQueryProxy <id>" | "SetHostMainObject" | "CreateUiWindow flag=<f>" |
//   "Message <n> param=<p> onWindowThread=<0|1>" | "OnWindowThreadEnd window=<0|1>" |
//   "Release" | "ExternalTermLibrary"
// Exported C functions:
//   void   QzObj_Reset(void);                     clear the log and the settings
//   size_t QzObj_GetLogCount(void);
//   int    QzObj_GetLogLine(size_t i, char* out, size_t capacity);
//   int    QzObj_GetLiveObjects(void);            interfaces and windows not yet released
//   void   QzObj_SetWindowFails(int on);          CreateUiWindow answers 0 (no window)
//   void   QzObj_HoldWindows(int on);             CreateUiWindow, its line logged, waits
//                                                 until the hold is lifted (Reset lifts it)
//   int    QzObj_WaitForLine(const char* line, int timeoutMs);
//                                                 1 once the record holds the line
//   int    QzObj_GetReferences(void);             references held on the interfaces
//   int    QzObj_WaitForReferences(int count, int timeoutMs);
//                                                 1 once exactly `count` are held
//   void   QzObj_SetRateTable(const int32_t* rates, const char16_t* names, int count,
//                             int inputDefault, int valueDefault);
//          the exchange-rate table OBJ_pclGetTauxDeChange answers: `count` rates and
//          names of eight characters each; a negative count answers no table. Reset
//          restores the default table (EUR 1000000, FRF 6559570, USD 1100000).
#include <stddef.h>

#ifdef __cplusplus
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Module.h"

namespace qz::standin {

class QzObjClient {
 public:
  explicit QzObjClient(const std::string& path) : m_module(platform::LoadModule(path)) {
    if (!m_module) return;
    m_reset = platform::GetModuleFunction<void (*)()>(m_module, "QzObj_Reset");
    m_count = platform::GetModuleFunction<size_t (*)()>(m_module, "QzObj_GetLogCount");
    m_line = platform::GetModuleFunction<int (*)(size_t, char*, size_t)>(m_module, "QzObj_GetLogLine");
    m_live = platform::GetModuleFunction<int (*)()>(m_module, "QzObj_GetLiveObjects");
    m_windowFails = platform::GetModuleFunction<void (*)(int)>(m_module, "QzObj_SetWindowFails");
    m_holdWindows = platform::GetModuleFunction<void (*)(int)>(m_module, "QzObj_HoldWindows");
    m_waitForLine = platform::GetModuleFunction<int (*)(const char*, int)>(m_module, "QzObj_WaitForLine");
    m_references = platform::GetModuleFunction<int (*)()>(m_module, "QzObj_GetReferences");
    m_waitForReferences = platform::GetModuleFunction<int (*)(int, int)>(m_module, "QzObj_WaitForReferences");
    m_rateTable = platform::GetModuleFunction<RateTableFn>(m_module, "QzObj_SetRateTable");
  }
  ~QzObjClient() { platform::FreeModule(m_module); }
  QzObjClient(const QzObjClient&) = delete;
  QzObjClient& operator=(const QzObjClient&) = delete;

  bool IsLoaded() const {
    return m_reset && m_count && m_line && m_live && m_windowFails && m_holdWindows && m_waitForLine && m_references &&
           m_waitForReferences && m_rateTable;
  }
  void Reset() const { m_reset(); }
  int LiveObjects() const { return m_live(); }
  void SetWindowFails(bool on) const { m_windowFails(on ? 1 : 0); }
  void HoldWindows(bool on) const { m_holdWindows(on ? 1 : 0); }
  // The waits for what another thread does: a minute at most, which no load reaches.
  bool WaitForLine(const std::string& line) const { return m_waitForLine(line.c_str(), kWaitLimitMs) != 0; }
  int References() const { return m_references(); }
  bool WaitForReferences(int count) const { return m_waitForReferences(count, kWaitLimitMs) != 0; }
  // Rates with their names (each name at most eight characters).
  void SetRateTable(const std::vector<std::pair<int32_t, std::u16string>>& currencies, int inputDefault = 0,
                    int valueDefault = 0) const {
    std::vector<int32_t> rates;
    std::u16string names;
    for (const auto& [rate, name] : currencies) {
      rates.push_back(rate);
      std::u16string padded = name.substr(0, 8);
      padded.resize(8, u'\0');
      names += padded;
    }
    m_rateTable(rates.data(), names.data(), static_cast<int>(rates.size()), inputDefault, valueDefault);
  }
  void SetNoRateTable() const { m_rateTable(nullptr, nullptr, -1, 0, 0); }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < m_count(); ++i) {
      char line[160];
      if (m_line(i, line, sizeof line)) lines.emplace_back(line);
    }
    return lines;
  }

 private:
  platform::ModuleHandle m_module;
  void (*m_reset)() = nullptr;
  size_t (*m_count)() = nullptr;
  int (*m_line)(size_t, char*, size_t) = nullptr;
  int (*m_live)() = nullptr;
  void (*m_windowFails)(int) = nullptr;
  static constexpr int kWaitLimitMs = 60000;
  void (*m_holdWindows)(int) = nullptr;
  int (*m_waitForLine)(const char*, int) = nullptr;
  int (*m_references)() = nullptr;
  int (*m_waitForReferences)(int, int) = nullptr;
  using RateTableFn = void (*)(const int32_t*, const char16_t*, int, int, int);
  RateTableFn m_rateTable = nullptr;
};

}  // namespace qz::standin
#endif
