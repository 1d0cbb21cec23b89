/*
 * Turns host calls into operations on one dashboard and lets the host edit single widgets. The
 * facade forwards to its CDashboardControl inside GuardedEntry and adds no state beyond that
 * reference. An item from GetWidgetItem shares the widget's counted record, so its property writes
 * land in the record the dashboard lays out. While the item knows its dashboard, size and position
 * writes go through it as lengths and coordinates; after ForgetDashboard they change just the cell
 * numbers in the record.
 */
#include "controls/rich/dashboard/DashboardFacade.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

// --- CDashboardWidgetItem ---

CDashboardWidgetItem::CDashboardWidgetItem(CDashboardControl* dashboard, CDashboardWidget& record)
    : m_pDashboard(dashboard), m_pRecord(&record) {
  // Held until the destructor, so the record outlives its removal from the dashboard's list for as
  // long as the host keeps the item.
  m_pRecord->AddRef();
}

CDashboardWidgetItem::~CDashboardWidgetItem() { m_pRecord->Release(); }

void CDashboardWidgetItem::AddRef() noexcept { ++m_nRefCount; }

// The count starts at 1 for whoever created the item. The object deletes itself, so it must come
// from new, and the caller may not touch it after giving up the last reference.
void CDashboardWidgetItem::Release() noexcept {
  if (--m_nRefCount == 0) delete this;
}

void CDashboardWidgetItem::SetItemWord(int32_t word) noexcept { m_pRecord->m_nItemWord = word; }

// The answer is 1 once Apply has returned; when Apply throws, as it does for an unknown property,
// GuardedEntry gives its fallback 0.
int32_t CDashboardWidgetItem::SetPropertyValue(int32_t property, const CValue* value) noexcept {
  if (!value) return 0;
  return GuardedEntry(0, [&] {
    Apply(property, *value);
    return 1;
  });
}

void CDashboardWidgetItem::Apply(int32_t property, const CValue& value) {
  CDashboardWidget& record = *m_pRecord;
  CDashboardPlacement& p = record.m_oPlacement;
  // The text is read completely before it is assigned, so a read that throws leaves the record's
  // old text in place. A null text pointer becomes the empty string.
  const auto text = [&] {
    CRefString read;
    RequireRefOk(value.GetAsString(read, nullptr));
    return std::u16string(read.GetText() ? read.GetText() : u"");
  };
  const auto number = [&] { return ValueToInteger(m_pDashboard, false, value); };
  switch (property) {
    case kPropCaption: record.m_sCaption = text(); return;
    case kPropMapMode: record.m_sPageName = text(); return;
    case kPropVisible:
      record.m_bVisible = value.GetAsBoolean(0) ? 1 : 0;
      // Runs for hiding as well as showing, after the flag is stored, so the dashboard works with
      // the new state.
      if (m_pDashboard) m_pDashboard->PushOthers(record, p);
      return;
    default: break;
  }
  // Checked before the value is read, so an unknown number fails as a bad parameter whatever the
  // value holds.
  if (property != kPropHeight && property != kPropWidth && property != kPropPositionX && property != kPropPositionY) {
    ThrowModuleError(errors::kErrBadParameterValue, property, 0);
  }
  const int32_t n = number();
  if (!m_pDashboard) {
    // Without its dashboard the record alone takes the value, within the grid's ranges.
    if (property == kPropHeight) p.nRowSpan = std::clamp(n, 1, kWidgetMaxSpan);
    if (property == kPropWidth) p.nColumnSpan = std::clamp(n, 1, kWidgetMaxSpan);
    // Host positions count from 1 and cells from 0, so 3 is stored as 2. Here 0 or less gives -1,
    // whereas with a dashboard it ends up as cell 0.
    if (property == kPropPositionX) p.nColumn = std::clamp(n - 1, -1, kWidgetMaxCell);
    if (property == kPropPositionY) p.nRow = std::clamp(n - 1, -1, kWidgetMaxCell);
    // The rectangles are left as they were, since the cell size is known to the dashboard alone.
    return;
  }
  CDashboardControl& dashboard = *m_pDashboard;
  int32_t w, h;
  dashboard.GetCellSize(w, h);
  if (property == kPropHeight || property == kPropWidth) {
    const int64_t cells = std::clamp(n, 1, kWidgetMaxSpan);
    // Just one dimension changes; the other is taken from the current outer rectangle. With cells
    // 100 wide, a width of 3 asks for 300 and the present height.
    const int64_t width = property == kPropWidth ? cells * w : int64_t(p.outer.right) - p.outer.left;
    const int64_t height = property == kPropHeight ? cells * h : int64_t(p.outer.bottom) - p.outer.top;
    dashboard.ResizeWidget(record, static_cast<int32_t>(width), static_cast<int32_t>(height));
    return;
  }
  const int32_t cell = std::clamp(n - 1, 0, kWidgetMaxCell);
  // A widget without a cell cannot be moved yet, so the coordinate is only stored. The host may
  // therefore set column and row in either order.
  if (!p.HasCell()) {
    (property == kPropPositionX ? p.nColumn : p.nRow) = cell;
    // The write that completes the cell is the one that brings the rectangles in line with it.
    if (p.HasCell()) dashboard.ComputeRects(p);
    return;
  }
  // The left offset applies to columns only; rows start at 0. With offset 10 and cells 100 wide,
  // position 3 is cell 2 and x is 210. The axis not being set keeps its outer edge.
  const int64_t x = property == kPropPositionX ? int64_t(dashboard.GetLeftOffset()) + int64_t(cell) * w : p.outer.left;
  const int64_t y = property == kPropPositionY ? int64_t(cell) * h : p.outer.top;
  // The products are formed in 64 bits and capped, so a far cell cannot wrap to a negative
  // coordinate.
  dashboard.MoveWidget(record, static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX)));
}

// --- CDashboardFacade ---

CDashboardFacade::CDashboardFacade(CDashboardControl& dashboard)
    : CExtendedControlFacade(dashboard), m_dashboard(dashboard) {}

// Reads the current options and changes one bit, so the others survive: bit 1 gives mask 2.
void CDashboardFacade::SetPlaneOption(int32_t bit, int32_t on) {
  CPlaneState* plane = m_dashboard.GetPlaneState();
  const uint32_t mask = 1u << bit;
  plane->SetOptions(on ? (plane->GetOptions() | mask) : (plane->GetOptions() & ~mask));
}

void CDashboardFacade::SetPlaneOption0(int32_t on) noexcept {
  GuardedEntry([&] { SetPlaneOption(0, on); });
}
int32_t CDashboardFacade::GetPlaneOption0() noexcept {
  return GuardedEntry([&] { return m_dashboard.GetPlaneState()->HasOption(0) ? 1 : 0; });
}
void CDashboardFacade::SetPlaneOption1(int32_t on) noexcept {
  GuardedEntry([&] { SetPlaneOption(1, on); });
}
int32_t CDashboardFacade::GetPlaneOption1() noexcept {
  return GuardedEntry([&] { return m_dashboard.GetPlaneState()->HasOption(1) ? 1 : 0; });
}

int32_t CDashboardFacade::GetCellRect(int32_t index, RECT* out) noexcept {
  return GuardedEntry([&] {
    int32_t w, h;
    m_dashboard.GetCellSize(w, h);
    CDashboardPlacement placement;
    // Asking for exactly one cell's width and height yields a one-cell place. A null out still
    // gets the yes or no answer.
    if (!m_dashboard.Place(index, w, h, placement, 0)) return 0;
    if (out) *out = placement.inner;
    return 1;
  });
}

int32_t CDashboardFacade::GetWidgetCount() noexcept {
  return GuardedEntry([&] { return m_dashboard.Widgets().GetCount(); });
}

CDashboardWidgetItem* CDashboardFacade::GetWidgetItem(int32_t index) noexcept {
  return GuardedEntry<CDashboardWidgetItem*>(nullptr, [&]() -> CDashboardWidgetItem* {
    CDashboardWidget* record = m_dashboard.Widgets().At(index);
    // The reference that comes with the item passes to the host, which has to release it;
    // AddEmptyWidget releases its own the same way.
    return record ? m_dashboard.KeepWidgetItem(*record) : nullptr;
  });
}

void CDashboardFacade::MoveWidgetInList(int32_t from, int32_t to) noexcept {
  GuardedEntry([&] {
    // Both ends are checked first, so one bad index leaves the list order unchanged.
    if (m_dashboard.Widgets().IsValidIndex(from) && m_dashboard.Widgets().IsValidIndex(to)) {
      m_dashboard.Widgets().Move(from, to);
    }
  });
}

void CDashboardFacade::RemoveWidget(int32_t index) noexcept {
  GuardedEntry([&] { m_dashboard.RemoveWidget(index); });
}

int32_t CDashboardFacade::AddWidget(CDashboardWidgetItem* item) noexcept {
  if (!item) return -1;
  return GuardedEntry(-1, [&] { return m_dashboard.AddWidgetOfItem(*item); });
}

int32_t CDashboardFacade::AddEmptyWidget() noexcept {
  return GuardedEntry(-1, [&] {
    auto* record = new CDashboardWidget();
    CDashboardWidgetItem* item = nullptr;
    // Until an item holds the record, the creating reference is the only one, so it must be
    // dropped here if making the item throws.
    try {
      item = m_dashboard.KeepWidgetItem(*record);
    } catch (...) {
      record->Release();
      throw;
    }
    record->Release();  // the item holds it
    // Releases the item on every way out, including a throw from AddWidgetOfItem, and not before
    // that call has produced its answer.
    struct CDrop {
      CDashboardWidgetItem* pItem;
      ~CDrop() { pItem->Release(); }
    } drop{item};
    return m_dashboard.AddWidgetOfItem(*item);
  });
}

void CDashboardFacade::SetHostWord2(int32_t word) noexcept {
  GuardedEntry([&] { m_dashboard.m_nHostWord2 = word; });
}
void CDashboardFacade::EnterEditMode(uint32_t allowed) noexcept {
  GuardedEntry([&] { m_dashboard.SetEditMode(allowed); });
}
void CDashboardFacade::LeaveEditMode() noexcept {
  GuardedEntry([&] { m_dashboard.LeaveEditMode(); });
}

int32_t CDashboardFacade::FindFreePosition(int32_t columns, int32_t rows, int32_t* column, int32_t* row) noexcept {
  if (!column || !row) return 0;
  return GuardedEntry([&] {
    int32_t w, h;
    m_dashboard.GetCellSize(w, h);
    // Counts below 1 are searched as 1, and the cell size is widened first so the product is
    // formed in 64 bits.
    const CDashboardPlacement found = m_dashboard.FindFreePlace(int64_t(w) * std::clamp(columns, 1, kWidgetMaxSpan),
                                                                int64_t(h) * std::clamp(rows, 1, kWidgetMaxSpan));
    *column = found.nColumn;
    *row = found.nRow;
    // Both outputs are written even when nothing was found, so the host must check the answer.
    // They count from 0, while an item's position properties count from 1.
    return found.HasCell() ? 1 : 0;
  });
}

void CDashboardFacade::SetPushMode(int32_t on) noexcept {
  GuardedEntry([&] { m_dashboard.m_bPushMode = on; });
}
void CDashboardFacade::SetPersistent(int32_t on) noexcept {
  GuardedEntry([&] { m_dashboard.m_bPersistent = on; });
}
int32_t CDashboardFacade::GetPersistent() noexcept {
  return GuardedEntry([&] { return m_dashboard.m_bPersistent; });
}
void CDashboardFacade::SetLayoutMode(int32_t mode) noexcept {
  GuardedEntry([&] {
    if (mode >= 0 && mode <= 2) m_dashboard.m_nLayoutMode = mode;
  });
}
int32_t CDashboardFacade::GetLayoutMode() noexcept {
  return GuardedEntry([&] { return m_dashboard.m_nLayoutMode; });
}
void CDashboardFacade::SetHostWord(int32_t word) noexcept {
  GuardedEntry([&] { m_dashboard.m_nHostWord = word; });
}
int32_t CDashboardFacade::GetHostWord() noexcept {
  return GuardedEntry([&] { return m_dashboard.m_nHostWord; });
}
void CDashboardFacade::SetMenuButtonAlias(const char16_t* alias) noexcept {
  GuardedEntry([&] { m_dashboard.m_sMenuButtonAlias = alias ? alias : u""; });
}
const char16_t* CDashboardFacade::GetMenuButtonAlias() noexcept {
  // The pointer leads into the dashboard's own string, so the host must copy the text before the
  // alias is set again.
  return GuardedEntry<const char16_t*>(u"", [&] { return m_dashboard.m_sMenuButtonAlias.c_str(); });
}

void CDashboardFacade::GetUsedSize(int32_t* width, int32_t* height) noexcept {
  if (!width || !height) return;
  GuardedEntry([&] { m_dashboard.GetUsedSize(*width, *height); });
}

int32_t CDashboardFacade::HitTest(int32_t x, int32_t y, int32_t* column, int32_t* row) noexcept {
  return GuardedEntry([&] {
    int32_t zone = 0;
    // The null check and the resetting of the outputs happen in HitTestZone; the zone is dropped.
    return HitTestZone(x, y, column, row, &zone);
  });
}

int32_t CDashboardFacade::HitTestZone(int32_t x, int32_t y, int32_t* column, int32_t* row, int32_t* zone) noexcept {
  if (!column || !row || !zone) return 0;
  *column = *row = -1;
  *zone = kDashboardHitNothing;
  // Column, row and zone already hold their "nothing" values, so they are defined for the host
  // even if the hit test throws.
  return GuardedEntry([&] { return m_dashboard.HitTestWidget(x, y, *column, *row, *zone); });
}

}  // namespace qz
