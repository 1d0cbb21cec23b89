#pragma once
// The dashboard as the engine meets it: the arrangement document (the browser's JSON)
// read through the host's JSON service by the configuration reader, and the browser
// helper that takes the widget, the change flag and the arrangement the browser posts
// with events 17 to 21. Elements of the registry's row 111 are of this class.
#include <cstdint>
#include <memory>

#include "controls/framework/browser/EventHelper.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// Reads an arrangement document (an array of widget objects) through the host's JSON
// service into the list; false, with the reader's error (310192 for a number out of
// range), when it is not such a document.
bool ReadArrangementDocument(const char* text, CDashboardWidgetArray& list, CXError* error);

class CDashboardEventHelper final : public CControlEventHelper {
 public:
  explicit CDashboardEventHelper(CDashboardControl& dashboard, bool ownedByHandler = false)
      : CControlEventHelper(&dashboard, ownedByHandler), m_dashboard(dashboard) {}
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

class CDashboardKind final : public CDashboardControl, public ITrackedKind {
 public:
  explicit CDashboardKind(CElement* owner) : CDashboardControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  bool ParseArrangementDocument(const char* text, CDashboardWidgetArray& list, CXError* error) override {
    return ReadArrangementDocument(text, list, error);
  }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override {
    return mode == kBrowserHelperMode ? new CDashboardEventHelper(*this) : nullptr;
  }
  IPostedValueHandler* GetPostedValueHandler() override {
    if (!GetEventHelper()) CreatePainterAndHelper(kBrowserHelperMode, kBrowserHelperMode);
    return CDashboardControl::GetPostedValueHandler();
  }
};

}  // namespace qz
