#pragma once
// Control surface of the stand-in host's kit for the rich controls, inside
// libqzhostrt.so: the chart drawing service "GrfGate" (main object service 42, 6), the
// model service "MainModel" (11, 70) with its planning objects and resource lists, the
// per-user setting store (execution object service kind 9) and the code contexts that
// the execution object makes for composite controls. HostKitBytes.h gives the bytes
// of series, annexes, planning objects and resource lists.
//
// Exported C functions (looked up by these names):
//   void   HostChart_Reset(void);                       answers cleared, service on
//   void   HostChart_SetAvailable(int on);              whether "GrfGate" is served
//   void   HostChart_SetAnswer(const char* op, intptr_t answer);
//          op: CreateGateway, CreateEngine, CreateSeries (0: the call answers null);
//          LendBlocks (1: engines point the chart at their own parameter blocks),
//          CreateSeriesUnlisted (1: an engine's new series is answered but not listed)
//   void   HostChart_SetValueText(const char* utf8);   what engines answer as the chart's
//                                                       value (null: no value)
//   void   HostChart_RaiseChange(intptr_t what);       every engine with a host callback
//                                                       tells it that it changed the chart
//   size_t HostChart_GetLiveObjects(void);   services, gateways, engines, series, annexes
//   void   HostPlanning_Reset(void);
//   void   HostPlanning_SetAvailable(int on);           whether "MainModel" is served
//   void   HostPlanning_SetAnswer(const char* op, intptr_t answer);
//          Factory, CreatePlanning, MakeValue, Add, Save (0: they fail); Level (16),
//          Option (1), Restricted (0), AllDayZone (1), PlainWeekNumber (0), WeekFormat
//          (0; 1: "S%1"; 2: "%s%n %1 %d%%"), ResourceKind (1, for lists made afterwards),
//          HiddenWeekdays (0; bit d - 1 hides weekday d, 1 Monday ... 7 Sunday),
//          WeekLabelFlag (0)
//   void   HostPlanning_SetDayColour(const char* resource, uint32_t dateWord, uint32_t colour);
//          the colour every planning object's colour provider gives the date (CDate's
//          word) for the resource (UTF-8; "" the planning object's own); 0xFF000000
//          takes it back
//   size_t HostPlanning_GetLiveObjects(void);  services, model objects, factories,
//                                              planning objects, appointments, resource
//                                              lists and values alive
//   intptr_t HostPlanning_Notify(const char* what, intptr_t a, intptr_t b, CDateTime* date);
//          the planning object whose control registered last reports to it: "Changed"
//          (change a, the appointment at index b), "Colour" (of the appointment at a),
//          "Removed" (the appointment at a goes, flags b), "Redraw", "Period" (a, b),
//          "RefreshRequest", "State" (flags a), "Painter", "FirstDay" (a: 1 Monday ... 7),
//          "State76", "Month" (the date), "Painter2", "Reset", "RangeReset" (the date or
//          null), "DisplayWord" (a); its resource list's "Res.Redraw", "Res.PeriodStart"
//          (kind a, the date, flag b), "Res.Period", "Res.FirstDay" (fills the date),
//          "Res.Twelve", "Res.Holiday" (of the date)
//   void   HostSettings_Reset(void);                    the store emptied
//   void   HostSettings_SetAnswer(const char* op, intptr_t answer);   Write (0: refused)
//   int32_t HostSettings_GetLifetime(const char* key);  the lifetime kept, -1 when none
//   void   HostSettings_SetThreadScope(const void* scope);  whose keys the thread's calls
//          read and write (a visitor's session; null: the process's own)
//   void   HostSettings_ForgetScope(const void* scope);   the keys of a scope forgotten
//   size_t HostStub_GetLiveContexts(void);              child code contexts alive
//
// Recorded calls (HostStub.h's record): "Chart.<operation>" (engines, gateways and the
// service; the first argument is the object), "Plan.<operation>", "Settings.Read"
// (text: the key), "Settings.Write" (lifetime, the four words OR-ed; text key=value),
// "Exec.CreateChildContext" (0, 4, parent identifier, host object),
// "Exec.GetContextId", "Exec.NotifyReset", "Exec.NotifyInitialised",
// "Exec.ContextGone" (the context's identifier), "Exec.RunEventCode" (text: "context
// <identifier>"). The process's execution object has identifier 1; child contexts are
// numbered from 2.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz {
class CDateTime;
}  // namespace qz

namespace qz::standin {

// Inside the stand-in: the services' makers.
void* NewChartGateService();
void* NewModelService();
void* StandinSettingStore();

class HostKitClient : private CStubBinder {
 public:
  explicit HostKitClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_chartReset, "HostChart_Reset");
    Bind(m_chartAvailable, "HostChart_SetAvailable");
    Bind(m_chartAnswer, "HostChart_SetAnswer");
    Bind(m_chartValueText, "HostChart_SetValueText");
    Bind(m_chartRaise, "HostChart_RaiseChange");
    Bind(m_chartLive, "HostChart_GetLiveObjects");
    Bind(m_planReset, "HostPlanning_Reset");
    Bind(m_planAvailable, "HostPlanning_SetAvailable");
    Bind(m_planAnswer, "HostPlanning_SetAnswer");
    Bind(m_planColour, "HostPlanning_SetDayColour");
    Bind(m_planLive, "HostPlanning_GetLiveObjects");
    Bind(m_planNotify, "HostPlanning_Notify");
    Bind(m_settingsReset, "HostSettings_Reset");
    Bind(m_settingsAnswer, "HostSettings_SetAnswer");
    Bind(m_settingsLifetime, "HostSettings_GetLifetime");
    Bind(m_contexts, "HostStub_GetLiveContexts");
  }
  ~HostKitClient() { platform::FreeModule(m_module); }
  HostKitClient(const HostKitClient&) = delete;
  HostKitClient& operator=(const HostKitClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  void Reset() const {
    m_chartReset();
    m_planReset();
    m_settingsReset();
  }
  void SetChartAvailable(bool on) const { m_chartAvailable(on ? 1 : 0); }
  void SetChartAnswer(const char* operation, intptr_t answer) const { m_chartAnswer(operation, answer); }
  void SetChartValueText(const char* utf8) const { m_chartValueText(utf8); }
  void RaiseChartChange(intptr_t what) const { m_chartRaise(what); }
  void SetPlanningAvailable(bool on) const { m_planAvailable(on ? 1 : 0); }
  void SetPlanningAnswer(const char* operation, intptr_t answer) const { m_planAnswer(operation, answer); }
  // The day colour (0x00BBGGRR) of a date for a resource ("": the planning object's own).
  void SetPlanningDayColour(const char* resource, int year, int month, int day, uint32_t colour) const {
    m_planColour(resource, uint32_t(year) << 16 | uint32_t(month) << 8 | uint32_t(day), colour);
  }
  intptr_t NotifyPlanning(const char* what, intptr_t a = 0, intptr_t b = 0, CDateTime* date = nullptr) const {
    return m_planNotify(what, a, b, date);
  }
  void SetSettingsAnswer(const char* operation, intptr_t answer) const { m_settingsAnswer(operation, answer); }
  int32_t SettingLifetime(const char* key) const { return m_settingsLifetime(key); }
  // Kit objects alive (chart and planning objects, child contexts).
  size_t LiveObjects() const { return m_chartLive() + m_planLive() + m_contexts(); }

 private:
  void (*m_chartReset)() = nullptr;
  void (*m_chartAvailable)(int) = nullptr;
  void (*m_chartAnswer)(const char*, intptr_t) = nullptr;
  void (*m_chartValueText)(const char*) = nullptr;
  void (*m_chartRaise)(intptr_t) = nullptr;
  size_t (*m_chartLive)() = nullptr;
  void (*m_planReset)() = nullptr;
  void (*m_planAvailable)(int) = nullptr;
  void (*m_planAnswer)(const char*, intptr_t) = nullptr;
  void (*m_planColour)(const char*, uint32_t, uint32_t) = nullptr;
  size_t (*m_planLive)() = nullptr;
  intptr_t (*m_planNotify)(const char*, intptr_t, intptr_t, CDateTime*) = nullptr;
  void (*m_settingsReset)() = nullptr;
  void (*m_settingsAnswer)(const char*, intptr_t) = nullptr;
  int32_t (*m_settingsLifetime)(const char*) = nullptr;
  size_t (*m_contexts)() = nullptr;
};

// The setting store's scopes, for a host that serves several visitors: each thread's
// calls reach the keys of the visitor it serves.
class HostSettingScopeClient : private CStubBinder {
 public:
  explicit HostSettingScopeClient(platform::ModuleHandle module) : CStubBinder(module) {
    Bind(m_setScope, "HostSettings_SetThreadScope");
    Bind(m_forget, "HostSettings_ForgetScope");
  }
  bool IsLoaded() const { return m_module && m_bound; }
  void SetThreadScope(const void* scope) const { m_setScope(scope); }
  void Forget(const void* scope) const { m_forget(scope); }

 private:
  void (*m_setScope)(const void*) = nullptr;
  void (*m_forget)(const void*) = nullptr;
};

}  // namespace qz::standin
#endif
