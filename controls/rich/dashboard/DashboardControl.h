#pragma once
// The dashboard (DASH, kind 111): widgets on a grid of equal cells. Each widget is a
// record of CDashboardWidgetArray placed on a rectangle of whole cells; in edit mode
// the browser moves, resizes, adds and removes widgets, within the actions the
// dashboard allows; the user's arrangement is kept in the host's setting store under
// the dashboard's key and restored on the next visit.
//
// Placement questions (FindFreePlace, Compact) are answered over the occupancy bitmap
// of the cells (CDashboardGrid) built from the widgets' inner rectangles, so that their
// cost grows with the rows and the widgets, not with their product per cell.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/dashboard/DashboardGrid.h"
#include "controls/rich/dashboard/DashboardWidget.h"
#include "controls/tables/cell/CellControl.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

class CDashboardWidgetItem;
class CDashboardWidgetPage;

inline constexpr int32_t kDashboardVersion = 200;
inline constexpr int32_t kDashboardOldestVersion = 190;
inline constexpr int32_t kDashboardNewestVersion = 290;

// Allowed actions.
inline constexpr uint32_t kDashboardMove = 0x1;
inline constexpr uint32_t kDashboardDelete = 0x2;
inline constexpr uint32_t kDashboardResize = 0x4;
inline constexpr uint32_t kDashboardAdd = 0x8;
inline constexpr uint32_t kDashboardAllActions = 0xF;

// Browser events.
inline constexpr int32_t kDashboardEventShow = 17;
inline constexpr int32_t kDashboardEventRemove = 18;
inline constexpr int32_t kDashboardEventMoved = 19;
inline constexpr int32_t kDashboardEventResized = 20;
inline constexpr int32_t kDashboardEventRestore = 21;

// Flags of ApplyConfiguration.
inline constexpr uint32_t kApplyReplace = 0x1;
inline constexpr uint32_t kApplyVisibility = 0x2000;
inline constexpr uint32_t kApplyOnlyVisibility = 0x4000;
inline constexpr uint32_t kApplyReplace15 = 0x8000;

// Dashboard events run for a widget (its page the host's current widget).
inline constexpr int32_t kDashboardEventWidgetShown = 194;
inline constexpr int32_t kDashboardEventWidgetRemoving = 195;
inline constexpr int32_t kDashboardEventWidgetMoved = 196;
inline constexpr int32_t kDashboardEventWidgetResized = 197;
// The widget page's event of a refresh.
inline constexpr int32_t kDashboardEventWidgetRefresh = 198;

// Types of AfterUserAction.
inline constexpr int32_t kUserActionMoved = 0;
inline constexpr int32_t kUserActionResized = 1;
inline constexpr int32_t kUserActionShown = 2;
inline constexpr int32_t kUserActionRemoved = 3;

// The hit-test codes of HitTestWidget: no widget, and the zones of a widget (its inside,
// its left, right, top and bottom edges, its bottom-right corner; -1 for none of them).
inline constexpr int32_t kDashboardHitNothing = -2;
inline constexpr int32_t kDashboardHitOther = -1;
inline constexpr int32_t kDashboardHitInside = 1;
inline constexpr int32_t kDashboardHitLeft = 10;
inline constexpr int32_t kDashboardHitRight = 11;
inline constexpr int32_t kDashboardHitTop = 12;
inline constexpr int32_t kDashboardHitBottom = 15;
inline constexpr int32_t kDashboardHitBottomRight = 17;

// Mode of SetWidgetSpan, SetWidgetCell and Reflow: 0 pushes the widgets met aside.
inline constexpr int32_t kReflowPushAside = 0;

// Setting store lifetimes.
inline constexpr int32_t kDashboardStoreLifetime = 30;
inline constexpr int32_t kDashboardForgetLifetime = static_cast<int32_t>(0x80000000u);

#define QZ_DASHBOARD_PROPERTIES(X) \
  X(14, Occurrence, Get, 0)        \
  X(96, HtmlCaption, GetSet, 0)    \
  X(100, Columns, GetSet, 0)       \
  X(101, CellWidth, GetSet, 0)     \
  X(102, CellHeight, GetSet, 0)    \
  X(103, Compact, GetSet, 0)       \
  X(104, SpacingX, GetSet, 0)      \
  X(105, SpacingY, GetSet, 0)

class CDashboardControl : public CCellControl, public IExtraSwitches {
 public:
  // Editing (38), restoring the first layout (39) and adding and removing widgets (40).
  std::span<const int32_t> GetExtraSwitches() const override {
    static constexpr int32_t kSwitches[] = {38, 39, 40};
    return kSwitches;
  }
  explicit CDashboardControl(CElement* owner) : CCellControl(owner, 0) {}
  ~CDashboardControl() override;

  int32_t GetTypeCode() const override { return kTypeDashboard; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  QZ_KIND_ACCESSORS(QZ_DASHBOARD_PROPERTIES)
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t reason) override;
  CElementFacade* CreateFacade() override;
  // Mode 1: the dashboard's painter (the edit grid's empty cells, then the widgets).
  CPainter* CreatePainter(int32_t mode) override;
  // The first preparation of the output (the page open and running) makes the widget
  // pages; every preparation runs the refreshes asked for (0 when one answered 0).
  int32_t OnOutputPass1(int32_t b) override;
  // The facade of widget n's page (from 1): 310038 for a bad n; a widget without page
  // gets a placeholder once the pages exist, else 310194.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;

  // --- The grid ---
  // The cell size, effective columns, left offset and spacing of the present layout.
  CDashboardGeometry Geometry();
  void GetCellSize(int32_t& w, int32_t& h);
  int32_t GetEffectiveColumns();
  int32_t GetLeftOffset();
  // The placement of a widget of that size at the linear index; false when it does not fit.
  bool Place(int64_t index, int64_t width, int64_t height, CDashboardPlacement& out, int32_t mode);
  int32_t LinearIndex(const CDashboardPlacement& p) { return p.nColumn + p.nRow * GetEffectiveColumns(); }
  // The rectangles of a placement from its cell and spans.
  void ComputeRects(CDashboardPlacement& p);
  // The first place (in cell order) where a widget of that size meets no visible
  // widget of the list (and not the excluded rectangle), at a row a widget can name; a
  // placement without cell (HasCell false) when there is none.
  CDashboardPlacement FindFreePlace(int64_t width, int64_t height, const RECT* excluded = nullptr);
  CDashboardPlacement FindFreePlaceIn(const CDashboardWidgetArray& list, int64_t width, int64_t height,
                                      const RECT* excluded);
  // The cell under a point; false (both -1) when none.
  bool HitTest(int32_t x, int32_t y, int32_t& column, int32_t& row);
  // The widget under a point: the zone is the painter's (the first visible widget it
  // finds there), the cell the grid's. 1 with the column, the row and the zone's
  // hit-test code when the cell under the point holds a visible widget; otherwise 0
  // with -1, -1 and kDashboardHitNothing.
  int32_t HitTestWidget(int32_t x, int32_t y, int32_t& column, int32_t& row, int32_t& zone);
  void GetUsedSize(int32_t& width, int32_t& height);
  // Packs the visible widgets upward; true when one moved.
  bool Compact();
  void Relayout();
  void FitWidget(CDashboardWidget& widget);

  // --- Widgets ---
  CDashboardWidgetArray& Widgets() { return m_aWidgets; }
  CDashboardWidgetArray& InitialArrangement() { return m_aInitial; }
  int32_t AddWidget(const std::u16string& pageName, const std::u16string& caption);
  void RemoveWidget(int32_t index);
  int32_t FindWidgetByName(const std::u16string& name) const;
  int32_t CountVisibleWidgets() const;
  bool ResizeWidget(CDashboardWidget& widget, int32_t width, int32_t height);
  bool MoveWidget(CDashboardWidget& widget, int32_t x, int32_t y);
  bool MoveWidgetTo(CDashboardWidget& widget, int32_t row, int32_t column, int32_t width, int32_t height);
  // In push mode, the widgets the placement meets move to free places and the widget
  // takes it: true when it took over; `refused` true (nothing moved) when a widget
  // pushed aside found no room.
  bool PushOthers(CDashboardWidget& widget, const CDashboardPlacement& placement, bool* refused = nullptr);
  // A widget for which no row has room: hidden as an arrangement hides it (its page
  // removed).
  void HideWithoutPlace(CDashboardWidget& widget);
  bool ApplyConfiguration(const CDashboardWidgetArray& list, uint32_t flags, CXError* error);
  bool CheckArrangement(CDashboardWidgetArray& list, int32_t mode, CXError* error);
  bool ApplyLoadedArrangement(CDashboardWidgetArray& list, CXError* error);
  bool SetArrangementText(std::u16string_view text, CXError* error);
  void LoadUserArrangement(CXError* error);
  void RestoreInitialArrangement(CXError* error);
  // Copies the widgets into the initial arrangement and loads the user's (once).
  void PrepareWidgets(CXError* error);
  // PrepareWidgets, then (once, on a live page) a page for every visible widget; a
  // widget whose page cannot be shown becomes invisible and the error is reported.
  void CreateWidgetPages(CXError* error);
  bool ArePagesCreated() const { return m_bPagesCreated != 0; }
  bool ShowWidget(int32_t index, CXError* error);
  // Event 195 first: when its code answers false, nothing changes.
  bool RemoveWidgetByUser(int32_t index, CXError* error);
  void AfterUserAction(int32_t type, int32_t index);

  // --- Widget pages ---
  // The widget whose page the element is; -1 when none.
  int32_t FindWidgetOfPage(const CElement* page) const;
  // A page for widget `index` showing the named page at the placement: a placeholder
  // without a live page; null (the error in `error`) when the page cannot be shown.
  CElement* CreateWidgetPage(int32_t index, const std::u16string& pageName, const std::vector<CValue>* parameters,
                             const CDashboardPlacement& placement, CXError* error);
  // Takes the page out of the dashboard (its content forgotten).
  void RemovePageElement(CElement* page);
  // The widget's page takes the widget's inner rectangle.
  void UpdatePageGeometry(CDashboardWidget& widget);
  // Dashboard event 194 to 197 for widget `index`, its page given to the host as the
  // current widget; with `cancel`, true when the code answered a value that is false.
  void RunWidgetEvent(int32_t event, int32_t index, CXError* error, bool* cancel);
  // Property 18 of a widget page; throws a module error when the page cannot be shown.
  void SetWidgetVisible(CDashboardWidgetPage& page, bool visible);

  // --- What the language asks ---
  // 310015 for a bad index.
  bool MarkForRefresh(int32_t index, CXError* error);
  // Every visible widget showing that page (every one for the empty name), once the
  // pages exist.
  void MarkForRefreshByName(const std::u16string& name);
  // Event 198 on the page of every widget marked; false when one answered 0.
  bool ProcessRefreshes(CXError* error);
  // A hidden widget sized to the named page (its description's size), placed nowhere;
  // -1 when the page cannot be read.
  int32_t AddWidgetSizedToPage(const std::u16string& pageName, const std::vector<CValue>& parameters,
                               const std::u16string& caption, CXError* error);
  void RemoveAllWidgets();
  // Spans from a size in pixels; 310200 when a span had to be raised to 1.
  bool SetWidgetSizePixels(int32_t index, int32_t width, int32_t height, int32_t mode, CXError* error);
  // The widget takes the spans (a span past the last column clips its rectangles, not
  // the span); 310200 when a span below 1 became 1.
  bool SetWidgetSpan(int32_t index, int32_t columns, int32_t rows, int32_t mode, CXError* error);
  // The cell from a position in pixels; 310199 when the cell had to be corrected.
  bool SetWidgetPositionPixels(int32_t index, int32_t x, int32_t y, int32_t mode, CXError* error);
  bool SetWidgetCell(int32_t index, int32_t column, int32_t row, int32_t mode, CXError* error);
  // The widget takes the placement; in mode 0 the visible widgets it meets move to free
  // places first.
  void Reflow(CDashboardWidget& widget, CDashboardPlacement placement, int32_t mode);
  // The child control named by the menu-button alias; null when none.
  CElement* GetMenuButtonControl();
  // Where the menu button shows (the host word; 0: no menu button).
  int32_t GetMenuButtonPosition() const { return m_nHostWord; }
  // The numbers of columns per layout (the row of property 100 of the dashboard's
  // per-layout values); null when the dashboard has none.
  const CKeyedValueTable::Row* FindColumnsPerLayout() const;

  // --- Widget items (the facade's) ---
  // A new item for the record, kept until the dashboard goes; one reference for the
  // caller.
  CDashboardWidgetItem* KeepWidgetItem(CDashboardWidget& record);
  // The widget an item describes: with a page when it is visible, else its record as
  // it is; the item's record takes the new slot. Its index, or -1.
  int32_t AddWidgetOfItem(CDashboardWidgetItem& item);
  // The store step: the arrangement text under the dashboard's key.
  void StoreArrangement();
  std::u16string GetWidgetKey();

  // --- Edit mode and the browser's events ---
  void SetEditMode(uint32_t allowed) {
    m_nAllowedActions = allowed;
    if (!m_bEditMode) m_bEditMode = 1;
  }
  void LeaveEditMode() {
    if (!m_bEditMode) return;
    m_bEditMode = 0;
    m_nAllowedActions = 0;
  }
  // The allowed actions alone (edit mode as it is).
  void SetAllowedActions(uint32_t allowed) { m_nAllowedActions = allowed; }
  bool IsEditMode() const { return m_bEditMode != 0; }
  uint32_t GetAllowedActions() const { return m_nAllowedActions; }
  // Whether the event may change the widgets: edit mode, and the allowed actions that
  // the event (and, for 19 and 20, the posted arrangement against the current one)
  // needs. 310165 when not.
  bool CheckUserAction(int32_t event, const CDashboardWidgetArray* posted, CXError* error);
  // Whether every visible widget of a posted arrangement lies inside the grid's columns
  // and no two of them share a cell. 310193 when not.
  bool CheckPostedArrangement(const CDashboardWidgetArray& posted, CXError* error);
  // One browser event with its widget (-1 none) and posted arrangement (may be null):
  // 0 done, 1 refused or nothing to do.
  int32_t ProcessUserEvent(int32_t event, int32_t widget, CDashboardWidgetArray* posted, CXError* error);

  // Reads an arrangement document (JSON) into the list; the engine's side reads it
  // through the host. False without a reader.
  virtual bool ParseArrangementDocument(const char* text, CDashboardWidgetArray& list, CXError* error);

  int32_t m_bPersistent = 1;
  int32_t m_nSpacingX = 10, m_nSpacingY = 10;
  int32_t m_nColumnCount = 3;
  int32_t m_nCellWidth = 150, m_nCellHeight = 150;
  int32_t m_bCompact = 0;
  int32_t m_nLayoutMode = 0;
  int32_t m_nHostWord = 0;
  int32_t m_nHostWord2 = 0;
  int32_t m_bPushMode = 0;
  int32_t m_bChanged = 0;
  int32_t m_bPagesCreated = 0;
  uint8_t m_bRefreshPending = 0;
  std::u16string m_sMenuButtonAlias;

 private:
  // What the painter reads of the dashboard: the visible widgets' inner rectangles and
  // the cells of the grid.
  class CPaintView final : public IDashboardControl {
   public:
    explicit CPaintView(CDashboardControl& dashboard) : m_dashboard(dashboard) {}
    int32_t GetInnerWidth() override { return m_dashboard.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_dashboard.GetInnerHeight(); }
    bool TestState4() override { return m_dashboard.TestState4() != 0; }
    bool IsEditMode() override { return m_dashboard.IsEditMode(); }
    int32_t GetWidgetCount() override { return m_dashboard.m_aWidgets.GetCount(); }
    CDashboardWidgetView GetWidget(int32_t index) override;
    void GetCellSize(int32_t& columns, int32_t& cellHeight) override;
    RECT GetCellRect(int32_t index) override;
    bool IsCellCovered(int32_t index) override;
    // The edit grid's empty cells are the browser's to draw.
    IDashboardDrawer* GetEmptyCellDrawer() override { return nullptr; }

   private:
    CDashboardControl& m_dashboard;
  };

  CPaintView m_paintView{*this};
  CDashboardWidgetArray m_aWidgets;
  CDashboardWidgetArray m_aInitial;
  std::vector<CDashboardWidgetItem*> m_tabItems;  // counted
  int32_t m_bEditMode = 0;
  uint32_t m_nAllowedActions = kDashboardAllActions;
  int32_t m_bPrepared = 0;
  int32_t m_nLayoutOverride = -1;
};

}  // namespace qz
