// The dashboard's widgets with their pages: making, showing and removing the widget
// pages, the events run for a widget, the user's actions that change the widgets, and
// what the language asks of the widgets (refreshes, sizes and cells, pages added
// hidden, everything removed).
#include <algorithm>
#include <limits>
#include <cmath>
#include <string>
#include <vector>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "controls/rich/dashboard/DashboardFacade.h"
#include "controls/rich/dashboard/DashboardWidgetPage.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The element held for a scope (a reference added and dropped).
class CDashHold {
 public:
  // Null is accepted, and then neither reference call is made.
  explicit CDashHold(CElement* element) : m_pElement(element) {
    if (m_pElement) m_pElement->AddRef();
  }
  ~CDashHold() {
    if (m_pElement) m_pElement->Release();
  }
  CDashHold(const CDashHold&) = delete;
  CDashHold& operator=(const CDashHold&) = delete;

 private:
  CElement* m_pElement;
};

// Spans below 1 make both 1.
void DashNormaliseSpans(CDashboardPlacement& p) {
  // Both spans are reset together: 0 by 3 becomes 1 by 1, not 1 by 3.
  if (p.nColumnSpan < 1 || p.nRowSpan < 1) p.nColumnSpan = p.nRowSpan = 1;
}

// Division rounded up, for a positive b: 250 by 100 gives 349 / 100 = 3. A negative a relies on
// division truncating toward zero, so -250 by 100 gives -2.
int64_t DashCeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

bool DashEqualsIgnoreCase(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  // The sizes are compared first, since std::equal reads as many characters from b as a has. Only
  // A to Z are folded.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

}  // namespace

// --- Widget pages ---

int32_t CDashboardControl::FindWidgetOfPage(const CElement* page) const {
  // Without this test a null page would match the first record that has no page.
  if (!page) return -1;
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    if (m_aWidgets[i].GetPage() == page) return i;
  }
  return -1;
}

// Returns the page with one reference for the caller, or null when it could not be opened. The
// record is not touched; callers store the page with SetPage and then release their reference.
CElement* CDashboardControl::CreateWidgetPage(int32_t index, const std::u16string& pageName,
                                              const std::vector<CValue>* parameters,
                                              const CDashboardPlacement& placement, CXError* error) {
  // This placeholder gets no name, is not added as a child and opens nothing, so it must not go
  // through RemovePageElement when its widget is deleted.
  if (IsPageFlag3()) return CreateWidgetPageElement(*this, kWidgetPageNoLivePage, placement.inner);
  CElementRef made(CreateWidgetPageElement(*this, kWidgetPageShown, placement.inner));
  auto* page = static_cast<CDashboardWidgetPage*>(made.Get());
  // Its name: the dashboard's, the widget's index and the page name.
  std::u16string name = GetName() ? GetName() : u"";
  // The empty first piece is skipped. Dashboard "Main", index 2 and page "Sales" give
  // "Main_2_Sales"; a dashboard without a name gives "2_Sales".
  for (const std::u16string& piece : {std::u16string(), [&] {
                                        const std::string digits = std::to_string(index);
                                        return std::u16string(digits.begin(), digits.end());
                                      }(),
                                      pageName}) {
    if (piece.empty()) continue;
    if (!name.empty()) name += u'_';
    name += piece;
  }
  page->SetName(name.c_str());
  AddChild(page, true);
  CXError own;
  CXError* target = error ? error : &own;
  bool opened = false;
  try {
    opened = page->OpenPage(pageName.c_str(), parameters, target);
  } catch (const CXError& failed) {
    // A thrown error is turned into the same outcome as a false answer, so the clean-up below
    // serves both.
    target->CopyFrom(failed);
  }
  if (!opened) {
    // The element is already a child of the dashboard here, so it has to be taken out again and
    // not just released.
    RemovePageElement(page);
    return nullptr;
  }
  page->SetVisible(true, false);
  page->AddRef();
  return page;
}

// Takes a page element down in order: its children, its link to the host's context object, then
// its place among the dashboard's children. Callers clear the record's page first, so the record
// no longer names an element being taken down.
void CDashboardControl::RemovePageElement(CElement* page) {
  if (!page) return;
  // RemoveChild may drop the last reference to the page while it is still in use.
  CDashHold hold(page);
  if (CContainerElement* container = page->AsContainer()) {
    container->RemoveAllChildren();
    container->Detach(GetContextHolder() ? GetContextHolder()->GetObject() : nullptr);
  }
  RemoveChild(page);
}

void CDashboardControl::UpdatePageGeometry(CDashboardWidget& widget) {
  CElement* page = widget.GetPage();
  CVisualElement* visual = page ? page->AsVisual() : nullptr;
  // A widget without a page, or whose element is on no page, keeps its placement in the record
  // only.
  if (!visual || !page->GetPage()) return;
  const RECT& inner = widget.m_oPlacement.inner;
  visual->SetPositionWords(inner.left, inner.top);
  visual->SetSize(inner.right - inner.left, inner.bottom - inner.top);
}

// Runs one of the dashboard's own events for a widget. The index may be out of range or the widget
// without a page; the event still runs, but the host's current widget is not set.
void CDashboardControl::RunWidgetEvent(int32_t event, int32_t index, CXError* error, bool* cancel) {
  if (cancel) *cancel = false;
  IHostExecution* host = GetHostObject();
  if (!host) return;
  const CDashboardWidget* widget = m_aWidgets.At(index);
  if (widget && widget->GetPage()) {
    CIfacePtr<CElementFacade> facade(widget->GetPage()->GetFacade());
    host->SetCurrentWidget(facade.Get());
  }
  CValue result;
  CXError own;
  (void)RunElementEventCode(event, this, host, error ? error : &own, cancel ? &result : nullptr);
  // Only an answer that is present and reads as false cancels. Event code that returns nothing
  // lets the action go on.
  if (cancel && !result.IsEmpty() && !result.GetAsBoolean(1)) *cancel = true;
}

// Runs once. It gives each visible widget a cell and rectangles, so that pages can later be made
// at their final place.
void CDashboardControl::PrepareWidgets(CXError* error) {
  if (m_bPrepared) return;
  m_bPrepared = 1;
  // The copy is taken before the stored arrangement is loaded, so it holds the widgets as they
  // were without the user's changes.
  m_aInitial.CopyAllFrom(m_aWidgets);
  LoadUserArrangement(error);
  m_aWidgets.ForEach(
      [&](int32_t, CDashboardWidget& widget) {
        CDashboardPlacement& p = widget.m_oPlacement;
        DashNormaliseSpans(p);
        if (!p.HasCell()) {
          int32_t w, h;
          GetCellSize(w, h);
          // The wanted size is the cell size times the spans, in 64 bits so that large spans
          // cannot overflow.
          const CDashboardPlacement found = FindFreePlace(int64_t(w) * p.nColumnSpan, int64_t(h) * p.nRowSpan);
          if (!found.HasCell()) {
            HideWithoutPlace(widget);
            return true;
          }
          // The place is written back at once, before the next widget is looked at.
          p = found;
        }
        ComputeRects(p);
        return true;
      },
      1);
}

void CDashboardControl::CreateWidgetPages(CXError* error) {
  PrepareWidgets(error);
  if (m_bPagesCreated || IsPageFlag3()) return;
  CDashHold hold(this);
  // Set before the loop, so a nested call returns at the check above instead of making the pages
  // twice.
  m_bPagesCreated = 1;
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    // Tested before each widget; when it fails, the remaining widgets are left without pages.
    if (!IsPageFlag3Or0()) break;
    CDashboardWidget& widget = m_aWidgets[i];
    if (!widget.IsVisible() || widget.GetPage()) continue;
    CXError failed;
    CElement* page = CreateWidgetPage(i, widget.m_sPageName, &widget.m_tabParameters, widget.m_oPlacement, &failed);
    if (page) {
      widget.SetPage(page);
      // SetPage added the record's own reference, so the one that came from CreateWidgetPage is
      // given back.
      page->Release();
      continue;
    }
    // A page that fails to open hides only its own widget. The error is reported and the loop goes
    // on with the next one.
    widget.m_bVisible = 0;
    if (!failed.IsCleared()) ReportPreparedError(this, failed);
  }
}

int32_t CDashboardControl::OnOutputPass1(int32_t b) {
  CXError error;
  // Pages come first, because ProcessRefreshes clears the mark of a widget without a page and runs
  // nothing for it.
  if (!m_bPagesCreated) CreateWidgetPages(&error);
  // The refreshes the request's code asked for run before the answer is written.
  if (!ProcessRefreshes(&error)) return 0;
  return CCellControl::OnOutputPass1(b);
}

// Takes an index from 1, unlike the other methods here, which count from 0.
CElementFacade* CDashboardControl::GetItemByIndex(int32_t index, CXError* error) {
  CDashboardWidget* widget = m_aWidgets.At(index - 1);
  if (!widget) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), m_aWidgets.GetCount());
    return nullptr;
  }
  if (!widget->GetPage()) {
    // Until the pages are made a widget without one is an error. Afterwards a widget still without
    // one, such as a hidden widget, is given a placeholder.
    if (!m_bPagesCreated) {
      if (error) error->SetError(errors::kErrWidgetNotYetMade, index);
      return nullptr;
    }
    CElementRef placeholder(CreateWidgetPageElement(*this, kWidgetPageEarlyItem, widget->m_oPlacement.inner));
    // Keeping the placeholder in the record gives later calls the same element, and lets
    // SetWidgetVisible find the record when code sets Visible on it.
    widget->SetPage(placeholder.Get());
  }
  return widget->GetPage()->GetFacade();
}

// --- The user's actions ---

bool CDashboardControl::ShowWidget(int32_t index, CXError* error) {
  // Gives a hidden widget a new free place and opens its page there. The record is changed only
  // after both have succeeded, so a failure leaves it as it was.
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) return false;
  CDashHold hold(this);
  int32_t w, h;
  GetCellSize(w, h);
  const CDashboardPlacement& p = widget->m_oPlacement;
  const CDashboardPlacement placement =
      FindFreePlace(int64_t(w) * std::max(p.nColumnSpan, 1), int64_t(h) * std::max(p.nRowSpan, 1));
  if (!placement.HasCell()) {
    // No row a widget can name has room for it.
    if (error) error->SetError(errors::kErrOperationImpossible);
    return false;
  }
  CXError failed;
  CElement* page = nullptr;
  // Before the pages are made, marking the record visible is enough: CreateWidgetPages opens its
  // page with the others.
  if (m_bPagesCreated) {
    page = CreateWidgetPage(index, widget->m_sPageName, &widget->m_tabParameters, placement, &failed);
    if (!page) {
      if (!failed.IsCleared()) {
        ReportPreparedError(this, failed);
        if (error) error->CopyFrom(failed);
      }
      return false;
    }
  }
  // Both reasons for being hidden are cleared, whether the user or the code hid the widget.
  widget->m_nFlags &= ~(kWidgetRemovedByUser | kWidgetHiddenByCode);
  widget->m_bVisible = 1;
  widget->m_oPlacement = placement;
  if (page) {
    widget->SetPage(page);
    page->Release();
  }
  AfterUserAction(kUserActionShown, index);
  if (CElement* shown = widget->GetPage()) {
    CXError own;
    (void)RunElementEventCode(kDashboardEventWidgetRefresh, shown, shown->GetHostObject(), error ? error : &own);
  }
  return true;
}

bool CDashboardControl::RemoveWidgetByUser(int32_t index, CXError* error) {
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) return false;
  CDashHold hold(this);
  bool cancelled = false;
  // The event runs before anything is changed, so a cancelled removal has nothing to undo.
  RunWidgetEvent(kDashboardEventWidgetRemoving, index, error, &cancelled);
  // The event's code may have changed the widgets.
  widget = m_aWidgets.At(index);
  if (cancelled || !widget) return false;
  widget->m_nFlags |= kWidgetRemovedByUser;
  widget->m_bVisible = 0;
  if (CElement* page = widget->GetPage()) {
    // SetPage(nullptr) releases the record's reference, and the page is still needed for
    // RemovePageElement.
    CDashHold keep(page);
    widget->SetPage(nullptr);
    RemovePageElement(page);
  }
  AfterUserAction(kUserActionRemoved, index);
  return true;
}

// Common end of the user's actions: close gaps if compacting is on, run the action's event, then
// store. The event therefore sees the compacted places, and what its code changes is stored too.
void CDashboardControl::AfterUserAction(int32_t type, int32_t index) {
  if (m_bCompact && Compact()) {
    // Compacting may move any visible widget, so all their pages are repositioned, not just the
    // one acted on.
    m_aWidgets.ForEach([&](int32_t, CDashboardWidget& widget) { return UpdatePageGeometry(widget), true; }, 1);
  }
  m_bChanged = 1;
  CDashHold hold(this);
  static constexpr int32_t kEventOfAction[] = {kDashboardEventWidgetMoved, kDashboardEventWidgetResized,
                                               kDashboardEventWidgetShown};
  // The action number is the position in the table: 0 moved, 1 resized, 2 shown. Other numbers run
  // no event but are still stored.
  if (type >= 0 && type < 3) RunWidgetEvent(kEventOfAction[type], index, nullptr, nullptr);
  // The changed flag is read again after the event, so nothing is stored if it was cleared in the
  // meantime.
  if (m_bPersistent && GetPage() && m_aWidgets.GetCount() > 0 && m_bChanged) StoreArrangement();
}

void CDashboardControl::RemoveWidget(int32_t index) {
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) return;
  if (CElement* page = widget->GetPage()) {
    CDashHold keep(page);
    widget->SetPage(nullptr);
    const auto* widgetPage = dynamic_cast<const CDashboardWidgetPage*>(page);
    // Placeholders are not children of the dashboard; for them the released references are enough.
    if (!IsPageFlag3() && !(widgetPage && widgetPage->IsPlaceholder())) RemovePageElement(page);
  }
  // The record is counted and can outlive its slot, for example when it belongs to a widget item.
  // It then reads as hidden.
  widget->m_bVisible = 0;
  m_aWidgets.DeleteAt(index);
}

// Handles the Visible property of a widget page. Hiding removes the element; showing a hidden
// widget, reached through its placeholder, finds a place and opens a new page. Failures to show
// are thrown.
void CDashboardControl::SetWidgetVisible(CDashboardWidgetPage& page, bool visible) {
  const int32_t index = FindWidgetOfPage(&page);
  if (index < 0) return;
  // Clearing or replacing the record's page may drop the last reference to the element whose
  // property is being set.
  CDashHold hold(&page);
  CDashboardWidget& widget = m_aWidgets[index];
  if (!visible) {
    widget.m_bVisible = 0;
    widget.m_nFlags |= kWidgetHiddenByCode;
    widget.SetPage(nullptr);
    RemovePageElement(&page);
    return;
  }
  if (widget.IsVisible()) return;
  DashNormaliseSpans(widget.m_oPlacement);
  int32_t w, h;
  GetCellSize(w, h);
  const CDashboardPlacement found =
      FindFreePlace(int64_t(w) * widget.m_oPlacement.nColumnSpan, int64_t(h) * widget.m_oPlacement.nRowSpan);
  if (!found.HasCell()) {
    // No row a widget can name has room for it: it stays hidden.
    CXError full;
    full.SetError(errors::kErrOperationImpossible);
    throw _CXErrorModule31(full);
  }
  widget.m_nFlags &= ~kWidgetHiddenByCode;
  widget.m_bVisible = 1;
  widget.m_oPlacement = found;
  CXError failed;
  CElement* made = CreateWidgetPage(index, widget.m_sPageName, &widget.m_tabParameters, widget.m_oPlacement, &failed);
  if (!made) {
    widget.m_bVisible = 0;
    throw _CXErrorModule31(failed);
  }
  // The new page takes the place of the placeholder, whose reference the record gives up.
  widget.SetPage(made);
  made->Release();
}

// --- What the language asks ---

bool CDashboardControl::MarkForRefresh(int32_t index, CXError* error) {
  // The index counts from 0, but the error names it from 1.
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) {
    if (error) error->SetError(errors::kErrIndexOutOfRange, index + 1, GetName(), m_aWidgets.GetCount());
    return false;
  }
  // Only marks the widget. The event runs later, in ProcessRefreshes, so several marks before that
  // give a single refresh.
  widget->m_nFlags |= kWidgetRefreshPending;
  m_bRefreshPending = 1;
  return true;
}

void CDashboardControl::MarkForRefreshByName(const std::u16string& name) {
  if (!m_bPagesCreated) return;
  m_aWidgets.ForEach(
      [&](int32_t, CDashboardWidget& widget) {
        // An empty name marks every visible widget that has a page.
        if (widget.GetPage() && (name.empty() || DashEqualsIgnoreCase(widget.m_sPageName, name))) {
          widget.m_nFlags |= kWidgetRefreshPending;
        }
        return true;
      },
      1);
  m_bRefreshPending = 1;
}

bool CDashboardControl::ProcessRefreshes(CXError* error) {
  if (!m_bRefreshPending) return true;
  // Cleared before any event runs, so a mark made by event code sets it again for a later call.
  // While widget 2 refreshes, a mark on widget 4 is still served in this loop, and one on widget 1
  // waits.
  m_bRefreshPending = 0;
  CDashHold hold(this);
  bool all = true;
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    CDashboardWidget& widget = m_aWidgets[i];
    if (!(widget.m_nFlags & kWidgetRefreshPending)) continue;
    widget.m_nFlags &= ~kWidgetRefreshPending;
    CElement* page = widget.GetPage();
    if (!page) continue;
    CDashHold keep(page);
    CXError own;
    if (RunElementEventCode(kDashboardEventWidgetRefresh, page, page->GetHostObject(), error ? error : &own) == 0) {
      // A failed refresh does not stop the others; it only makes the result false.
      all = false;
    }
  }
  return all;
}

// Appends a hidden widget whose spans are worked out from the size of its page, and returns its
// index. The answer is -1, with nothing appended, when the page cannot be loaded or does not hold
// exactly one visual child. The parameters are only stored for later.
int32_t CDashboardControl::AddWidgetSizedToPage(const std::u16string& pageName, const std::vector<CValue>& parameters,
                                                const std::u16string& caption, CXError* error) {
  IPageSite* site = GetPage();
  if (!site || pageName.empty()) return -1;
  // The page is read only for its size: a widget page that is never shown loads it.
  CElementRef reader(CreateWidgetPageElement(*this, kWidgetPageEarlyItem, RECT{}));
  CHostObjectHolder* holder = site->GetPageHolder();
  CElementRef loaded(static_cast<CDashboardWidgetPage*>(reader.Get())
                         ->CreatePageObject(site->GetPageElement(), pageName.c_str(), nullptr,
                                            holder ? holder->GetObject() : nullptr, error));
  CContainerElement* hosted = loaded ? loaded->AsContainer() : nullptr;
  CElement* description = hosted && hosted->GetChildCount() == 1 ? hosted->GetChild(0) : nullptr;
  CVisualElement* visual = description ? description->AsVisual() : nullptr;
  if (!visual) return -1;
  int32_t w, h;
  GetCellSize(w, h);
  CDashboardPlacement placement;
  // Rounded up so the page fits: 250 wide in cells of 100 takes 3 columns. The cell stays at -1,
  // since a place is looked for when the widget is shown.
  placement.nColumnSpan = static_cast<int32_t>(std::clamp<int64_t>(DashCeilDiv(visual->GetWidth(), w), 1, kWidgetMaxSpan));
  placement.nRowSpan = static_cast<int32_t>(std::clamp<int64_t>(DashCeilDiv(visual->GetHeight(), h), 1, kWidgetMaxSpan));
  const int32_t index = m_aWidgets.AppendRecord(pageName, &parameters, caption, nullptr, placement);
  m_aWidgets[index].m_bVisible = 0;
  m_aWidgets[index].m_nFlags = kWidgetAddedHidden;
  return index;
}

// Each page is detached from its record and taken down while the list is still whole; the records
// go last.
void CDashboardControl::RemoveAllWidgets() {
  CDashHold hold(this);
  for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
    CDashboardWidget& widget = m_aWidgets[i];
    CElement* page = widget.GetPage();
    if (!page) continue;
    CDashHold keep(page);
    widget.SetPage(nullptr);
    const auto* widgetPage = dynamic_cast<const CDashboardWidgetPage*>(page);
    if (!(widgetPage && widgetPage->IsPlaceholder())) RemovePageElement(page);
  }
  m_aWidgets.RemoveAll();
}

bool CDashboardControl::SetWidgetSizePixels(int32_t index, int32_t width, int32_t height, int32_t mode,
                                            CXError* error) {
  int32_t w, h;
  GetCellSize(w, h);
  int64_t columns = 1, rows = 1;
  // The first column holds the cell width less the spacing, and each further one a full cell
  // width. With cells of 100 and spacing 10, a width of 90 takes 1 column, 91 to 190 take 2, and
  // 191 takes 3.
  if (width > int64_t(w) - m_nSpacingX) columns = 1 + DashCeilDiv(int64_t(width) - (int64_t(w) - m_nSpacingX), w);
  if (height > int64_t(h) - m_nSpacingY) rows = 1 + DashCeilDiv(int64_t(height) + m_nSpacingY - h, h);
  // Spans past the largest one are held at it by SetWidgetSpan.
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  return SetWidgetSpan(index, static_cast<int32_t>(std::min(columns, kMost)), static_cast<int32_t>(std::min(rows, kMost)),
                       mode, error);
}

bool CDashboardControl::SetWidgetSpan(int32_t index, int32_t columns, int32_t rows, int32_t mode, CXError* error) {
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) {
    if (error) error->SetError(errors::kErrIndexOutOfRange, index + 1, GetName(), m_aWidgets.GetCount());
    return false;
  }
  // The widget keeps its spans; one that reaches past the last column has its
  // rectangles clipped there (ComputeRects). Only a span below 1 is a corrected size;
  // one past the largest span is held at it.
  CDashboardPlacement placement = widget->m_oPlacement;
  placement.nColumnSpan = std::clamp(columns, 1, kWidgetMaxSpan);
  placement.nRowSpan = std::clamp(rows, 1, kWidgetMaxSpan);
  if ((columns < 1 || rows < 1) && error) error->SetError(errors::kErrWidgetSizeCorrected, index + 1, GetName());
  Reflow(*widget, placement, mode);
  return true;
}

bool CDashboardControl::SetWidgetPositionPixels(int32_t index, int32_t x, int32_t y, int32_t mode, CXError* error) {
  int32_t w, h;
  GetCellSize(w, h);
  // Adding 0.5 before rounding down picks the nearest column.
  const double column = std::floor(double(int64_t(x) - m_nSpacingX - GetLeftOffset()) / double(int64_t(m_nSpacingX) + w) + 0.5);
  const double row = std::floor(double(int64_t(y) - m_nSpacingY) / double(int64_t(m_nSpacingY) + h) + 0.5);
  // The limits lie one step outside the valid cells on purpose. The conversion to an integer stays
  // in range, while SetWidgetCell still sees -1 or 1001 as out of range and reports the
  // correction.
  return SetWidgetCell(index, static_cast<int32_t>(std::clamp(column, -1.0, double(kWidgetMaxCell) + 1)),
                       static_cast<int32_t>(std::clamp(row, -1.0, double(kWidgetMaxCell) + 1)), mode, error);
}

// Moves a widget to a cell, correcting the cell where needed. A corrected cell sets the error but
// the move is still made and the answer is true; false means a bad index.
bool CDashboardControl::SetWidgetCell(int32_t index, int32_t column, int32_t row, int32_t mode, CXError* error) {
  CDashboardWidget* widget = m_aWidgets.At(index);
  if (!widget) {
    if (error) error->SetError(errors::kErrIndexOutOfRange, index + 1, GetName(), m_aWidgets.GetCount());
    return false;
  }
  CDashboardPlacement placement = widget->m_oPlacement;
  DashNormaliseSpans(placement);
  const int32_t columns = GetEffectiveColumns();
  int32_t c = std::clamp(column, 0, kWidgetMaxCell), r = std::clamp(row, 0, kWidgetMaxCell);
  // Keeps the right edge inside the grid: in 12 columns, a widget 4 wide asked for column 10 goes
  // to 8. One wider than the grid starts at column 0. Rows have no such limit.
  if (int64_t(c) + placement.nColumnSpan > columns) c = std::max(columns - placement.nColumnSpan, 0);
  if ((c != column || r != row) && error) error->SetError(errors::kErrWidgetColumnCorrected, index + 1, GetName());
  placement.nColumn = c;
  placement.nRow = r;
  Reflow(*widget, placement, mode);
  return true;
}

// Stores a new placement and moves the page to it. In push-aside mode the visible widgets it would
// cover are moved first; in other modes they stay and may overlap.
void CDashboardControl::Reflow(CDashboardWidget& widget, CDashboardPlacement placement, int32_t mode) {
  ComputeRects(placement);
  if (mode == kReflowPushAside) {
    for (int32_t i = 0; i < m_aWidgets.GetCount(); ++i) {
      CDashboardWidget& other = m_aWidgets[i];
      if (&other == &widget || !other.IsVisible() || !RectsMeet(other.m_oPlacement.inner, placement.inner)) continue;
      const RECT& outer = other.m_oPlacement.outer;
      // The new rectangle is passed to the search because the widget's own record still holds its
      // old place until after the loop.
      const CDashboardPlacement found =
          FindFreePlace(int64_t(outer.right) - outer.left, int64_t(outer.bottom) - outer.top, &placement.outer);
      // Without room elsewhere it stays where it is, under the widget.
      if (!found.HasCell()) continue;
      // Stored at once, so the tests and searches that follow work with the new place.
      other.m_oPlacement = found;
      UpdatePageGeometry(other);
    }
  }
  widget.m_oPlacement = placement;
  UpdatePageGeometry(widget);
}

CElement* CDashboardControl::GetMenuButtonControl() {
  if (m_sMenuButtonAlias.empty()) return nullptr;
  // Aliases are 8-bit texts.
  std::string alias;
  // Each UTF-16 unit outside ASCII becomes a question mark, so the alias keeps its length in
  // units.
  for (char16_t c : m_sMenuButtonAlias) alias += c < 0x80 ? static_cast<char>(c) : '?';
  return FindChild(nullptr, alias.c_str());
}

// --- Widget items ---

CDashboardWidgetItem* CDashboardControl::KeepWidgetItem(CDashboardWidget& record) {
  m_tabItems.reserve(m_tabItems.size() + 1);  // the item is made once it has its place
  auto* item = new CDashboardWidgetItem(this, record);
  m_tabItems.push_back(item);
  // The item list keeps one reference, and the caller gets this one.
  item->AddRef();
  return item;
}

// Puts an item's record into the widget list and returns its index, or -1 with nothing appended
// when there is no room or its page cannot be opened. A visible widget is placed as a single cell,
// whatever its spans say; a hidden one keeps its placement.
int32_t CDashboardControl::AddWidgetOfItem(CDashboardWidgetItem& item) {
  CDashboardWidget& record = item.Record();
  int32_t index = -1;
  if (record.IsVisible()) {
    int32_t w, h;
    GetCellSize(w, h);
    const CDashboardPlacement placement = FindFreePlace(w, h);
    if (!placement.HasCell()) return -1;
    // The page's name contains the index, so it is taken before the record exists: the next one
    // appended.
    index = m_aWidgets.GetCount();
    CXError failed;
    // Before the pages are made, CreateWidgetPages gives it its page with the others.
    CElement* page = m_bPagesCreated
                         ? CreateWidgetPage(index, record.m_sPageName, &record.m_tabParameters, placement, &failed)
                         : nullptr;
    if (m_bPagesCreated && !page) return -1;
    index = m_aWidgets.AppendRecord(record.m_sPageName, &record.m_tabParameters,
                                    record.m_sCaption.empty() ? record.m_sPageName : record.m_sCaption, page,
                                    placement);
    if (page) page->Release();
  } else {
    index = m_aWidgets.AppendRecord(record.m_sPageName, &record.m_tabParameters, record.m_sCaption, nullptr,
                                    record.m_oPlacement);
  }
  // The item's own record takes the slot.
  const CDashboardWidget& made = m_aWidgets[index];
  record.m_oPlacement = made.m_oPlacement;
  record.m_sCaption = made.m_sCaption;
  // This must come before ReplaceAt, which lets go of the appended record and with it that
  // record's reference to the page.
  record.SetPage(made.GetPage());
  m_aWidgets.ReplaceAt(index, &record);
  return index;
}

}  // namespace qz
