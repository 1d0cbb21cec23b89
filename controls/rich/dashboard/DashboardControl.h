#pragma once
// The dashboard (DASH, kind 111): widgets on a grid of equal cells. Each widget is a
// record of CDashboardWidgetArray placed on a rectangle of whole cells; in edit mode
// the browser moves, resizes, adds and removes widgets, within the actions the
// dashboard allows; the user's arrangement is kept in the host's setting store under
// the dashboard's key and restored on the next visit.
//
// Placement questions (FindFreePlace, Compact) are answered over an occupancy grid of
// the cells (CDashboardOccupancy) built from the widgets' inner rectangles, so that
// their cost grows with the cells and the widgets, not with their product per cell.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/dashboard/DashboardWidget.h"
#include "controls/tables/cell/CellControl.h"

namespace qz {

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

// The cells the visible widgets' inner rectangles meet, counted per cell.
class CDashboardOccupancy {
 public:
  int32_t Rows() const { return m_nRows; }
  int32_t Columns() const { return m_nColumns; }
  void Reset(int32_t columns, int32_t rows);
  // The column count alone (no cells yet).
  void Shape(int32_t columns);
  // Adds (delta 1) or removes (-1) the cells a rectangle meets.
  void Mark(const RECT& inner, int32_t delta);
  // Whether any cell of the block is taken (rows beyond the grid are free).
  bool AnyTaken(int32_t column, int32_t row, int32_t columnSpan, int32_t rowSpan) const;
  // The cell range a rectangle meets; false when it meets none.
  bool CellsOf(const RECT& rect, int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow, int32_t& lastRow) const;

  int32_t m_nLeft = 0, m_nCellW = 1, m_nCellH = 1;

 private:
  int32_t m_nColumns = 0, m_nRows = 0;
  std::vector<uint16_t> m_aCount;
};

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

  // --- The grid ---
  void GetCellSize(int32_t& w, int32_t& h);
  int32_t GetEffectiveColumns();
  int32_t GetLeftOffset();
  // The placement of a widget of that size at the linear index; false when it does not fit.
  bool Place(int64_t index, int64_t width, int64_t height, CDashboardPlacement& out, int32_t mode);
  int32_t LinearIndex(const CDashboardPlacement& p) { return p.nColumn + p.nRow * GetEffectiveColumns(); }
  // The rectangles of a placement from its cell and spans.
  void ComputeRects(CDashboardPlacement& p);
  // The first place (in cell order) where a widget of that size meets no visible
  // widget of the list (and not the excluded rectangle).
  CDashboardPlacement FindFreePlace(int64_t width, int64_t height, const RECT* excluded = nullptr);
  CDashboardPlacement FindFreePlaceIn(const CDashboardWidgetArray& list, int64_t width, int64_t height,
                                      const RECT* excluded);
  // The cell under a point; false (both -1) when none.
  bool HitTest(int32_t x, int32_t y, int32_t& column, int32_t& row);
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
  bool PushOthers(CDashboardWidget& widget, const CDashboardPlacement& placement);
  bool ApplyConfiguration(const CDashboardWidgetArray& list, uint32_t flags, CXError* error);
  bool CheckArrangement(CDashboardWidgetArray& list, int32_t mode, CXError* error);
  bool ApplyLoadedArrangement(CDashboardWidgetArray& list, CXError* error);
  bool SetArrangementText(std::u16string_view text, CXError* error);
  void LoadUserArrangement(CXError* error);
  void RestoreInitialArrangement(CXError* error);
  // Copies the widgets into the initial arrangement and loads the user's (once).
  void PrepareWidgets(CXError* error);
  bool ShowWidget(int32_t index, CXError* error);
  bool RemoveWidgetByUser(int32_t index, CXError* error);
  void AfterUserAction(int32_t type, int32_t index);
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
  bool IsEditMode() const { return m_bEditMode != 0; }
  uint32_t GetAllowedActions() const { return m_nAllowedActions; }
  // Whether the event may change the widgets: edit mode, and the allowed actions that
  // the event (and, for 19 and 20, the posted arrangement against the current one)
  // needs. 310165 when not.
  bool CheckUserAction(int32_t event, const CDashboardWidgetArray* posted, CXError* error);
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
  void BuildOccupancy(CDashboardOccupancy& grid, const CDashboardWidgetArray& list, const CDashboardWidget* skip);
  bool PlaceFree(const CDashboardOccupancy& grid, int64_t index, int64_t width, int64_t height,
                 CDashboardPlacement& out, const RECT* excluded);

  CDashboardWidgetArray m_aWidgets;
  CDashboardWidgetArray m_aInitial;
  int32_t m_bEditMode = 0;
  uint32_t m_nAllowedActions = kDashboardAllActions;
  int32_t m_bPrepared = 0;
  int32_t m_nLayoutOverride = -1;
};

}  // namespace qz
