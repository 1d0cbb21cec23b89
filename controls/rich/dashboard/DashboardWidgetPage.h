#pragma once
// A dashboard widget's page: an internal page owned by the dashboard that shows the
// page its widget record names. Its caption and visibility are the widget record's, its
// place and size the dashboard's placement (they cannot be set on the element). A
// placeholder stands in for a widget's page where none can be shown (the dashboard has
// no live page, or the widget was asked for before its pages were made): it opens no
// page and is left out of the page's element list.
#include <cstdint>
#include <string>

#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/internalpage/InternalPageControl.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CDashboardControl;
class CDashboardWidget;

// Kinds of widget page.
inline constexpr int32_t kWidgetPageShown = 0;
inline constexpr int32_t kWidgetPageNoLivePage = 2;  // placeholder: the dashboard has no live page
inline constexpr int32_t kWidgetPageEarlyItem = 3;   // placeholder: asked for before the pages exist

// The longest page path whose file name a dotted name takes.
inline constexpr size_t kWidgetPagePathMax = 260;

#define QZ_DASHBOARD_WIDGET_PAGE_PROPERTIES(ROW) \
  ROW(0, Name, Get, 0)                           \
  ROW(3, Caption, GetSet, 0)                     \
  ROW(5, Height, Set, 0)                         \
  ROW(6, Width, Set, 0)                          \
  ROW(18, Visible, GetSet, 0)                    \
  ROW(42, PositionY, Set, 0)                     \
  ROW(96, HtmlCaption, GetSet, 0)

class CDashboardWidgetPage final : public CInternalPageControl {
 public:
  CDashboardWidgetPage(CDashboardControl& dashboard, bool placeholder);

  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The dashboard's dotted name, then the part of the page name (DashboardPagePart).
  void GetFullName(COwnedString& out) override;
  QZ_KIND_ACCESSORS(QZ_DASHBOARD_WIDGET_PAGE_PROPERTIES)
  void SetProperty41(const CValue& value) override;  // "X"

  bool IsPlaceholder() const { return m_bPlaceholder != 0; }
  // The dashboard that owns the page; null once the page was taken out of it.
  CDashboardControl* Dashboard() const;

 private:
  // The widget record that holds this page; null when none does.
  CDashboardWidget* Record() const;

  int32_t m_bPlaceholder;
};

// What a page name adds to a dotted name: a project page path ("...\\Name.qze") gives
// its file name alone (empty for a path longer than kWidgetPagePathMax), any other
// name itself.
std::u16string DashboardPagePart(const std::u16string& pageName);

// A widget page of the kind at the rectangle, owned by the dashboard (one reference for
// the caller). A placeholder is taken out of the page's element list.
CDashboardWidgetPage* CreateWidgetPageElement(CDashboardControl& dashboard, int32_t kind, const RECT& rect);

}  // namespace qz
