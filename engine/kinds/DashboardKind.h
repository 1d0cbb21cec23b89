#pragma once
// The dashboard as the engine meets it: the arrangement document (the browser's JSON)
// read through the host's JSON service by the configuration reader, the browser
// helper that takes the widget, the change flag and the arrangement the browser posts
// with events 17 to 21, and the client-state writer that tells the browser the grid,
// the edit mode with what the user may do, and the widgets' arrangements (the first
// and the current one, in the members the configuration reader reads back). Elements
// of the registry's row 111 are of this class.
#include <cstdint>
#include <memory>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// Reads an arrangement document (an array of widget objects) through the host's JSON
// service into the list; false, with the reader's error (310192 for a number out of
// range), when it is not such a document.
bool ReadArrangementDocument(IBrowserServices& services, const char* text, CDashboardWidgetArray& list, CXError* error);

// The dashboard's automatic features (feature switches): editing the arrangement,
// restoring the first one, adding and removing widgets.
inline constexpr int32_t kDashboardSwitchEdit = 38;
inline constexpr int32_t kDashboardSwitchRestore = 39;
inline constexpr int32_t kDashboardSwitchAddRemove = 40;

// The feature switch a browser event of the dashboard needs; -1 for an event that
// needs none.
int32_t DashboardEventSwitch(int32_t event);

class CDashboardEventHelper final : public CControlEventHelper {
 public:
  explicit CDashboardEventHelper(CDashboardControl& dashboard, bool ownedByHandler = false)
      : CControlEventHelper(&dashboard, ownedByHandler), m_dashboard(dashboard) {}
  // Events 17 to 21 need their feature in effect (310165 otherwise, nothing appended),
  // then a dashboard in state 0.
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override;
  // "widget,changed,arrangement": consumed (null); an empty text is answered as it is.
  const char* ParsePostedValue(const char* text, CXError* error) override;
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;

  int32_t m_nWidget = -1;
  int32_t m_bChanged = 0;
  int32_t m_bLastChanged = 0;
  std::unique_ptr<CDashboardWidgetArray> m_pLayout;

 private:
  CDashboardControl& m_dashboard;
};

// What the browser keeps of a dashboard: its grid (static members), its edit mode with
// the features in effect and the actions allowed, and the widgets' arrangements, one
// tile object per widget.
class CDashboardClientState final : public CClientState {
 public:
  explicit CDashboardClientState(CDashboardControl& dashboard);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  // Kind 0: the dashboard's events 3, 4 and 5 run, in that order, when it is in a page.
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // "name":[ one tile object per widget of the list ] (a comma follows unless last).
  void WriteTileConfigurations(const char* name, const CDashboardWidgetArray& list, bool last,
                               CJsObjectWriter& writer);

 private:
  CDashboardControl& m_dashboard;
};

class CDashboardKind final : public CDashboardControl, public ITrackedKind {
 public:
  explicit CDashboardKind(CElement* owner) : CDashboardControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CDashboardClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CDashboardClientState>(*this);
    return *m_pClientState;
  }
  // Kinds 0, 14 and 15 are the client-state writer's.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  bool ParseArrangementDocument(const char* text, CDashboardWidgetArray& list, CXError* error) override {
    return ReadArrangementDocument(BrowserServicesOf(*this), text, list, error);
  }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override {
    return mode == kBrowserHelperMode ? new CDashboardEventHelper(*this) : nullptr;
  }
  IPostedValueHandler* GetPostedValueHandler() override {
    if (!GetEventHelper()) CreatePainterAndHelper(kBrowserHelperMode, kBrowserHelperMode);
    return CDashboardControl::GetPostedValueHandler();
  }

 private:
  std::unique_ptr<CDashboardClientState> m_pClientState;
};

}  // namespace qz
