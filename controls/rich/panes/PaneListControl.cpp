/*
 * Keeps an ordered list of items beside a control's children, holds a reference to each and tracks
 * which one is selected. Inserting, deleting or swapping an item changes the vector first, then
 * registers the names again, then calls a virtual hook that corrects the selection. The tab
 * control and the banner share the 0-based m_nSelected and hand it out counted from 1, so 0 stands
 * for no selection. Because an item can stop being selectable at any time, the selection is
 * validated again on reading and before output. Loading gathers new items in a holder and swaps
 * them in once the block is read.
 */
#include "controls/rich/panes/PaneListControl.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/HostCalls.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/Panes.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/panes/PaneFacades.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/PostedInteger.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// Takes the owner away from an item and releases the list's reference.
void DropItem(CElement* item) {
  if (!item) return;
  // Others may still hold a reference, and the item would then live on pointing to an owner that
  // has let go of it.
  item->SetOwner(nullptr);
  item->Release();
}

// The rows are handed out by address, so callers pass static arrays. The stride is in bytes: two
// rows of three uint16_t give count 2 and stride 6.
template <size_t N>
const uint16_t* AnswerRows(const uint16_t (&rows)[N][3], int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(N);
  stride = static_cast<int32_t>(sizeof(rows[0]));
  return rows[0];
}

// The banner's browser events: event 22 is the pane the browser shows.
class CBannerEventHelper final : public CControlEventHelper {
 public:
  CBannerEventHelper(CBannerControl& banner, bool ownedByHandler)
      : CControlEventHelper(&banner, ownedByHandler), m_banner(banner) {}
  const char* ParsePostedValue(const char* text, CXError* error) override {
    return m_banner.ParsePostedPaneNumber(text, error);
  }
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override {
    if (event != kBannerEventPaneShown) return CControlEventHelper::ProcessEvent(event, data, error);
    CValue value;
    // Without a value the handler is not run: the answer is 1 when an error was recorded and 0
    // otherwise.
    if (!TryGetProperty(&m_banner, kPropValue, value, error)) return error && error->GetId() != 0 ? 1 : 0;
    const int32_t ran = RunEventWithArguments(&m_banner, kBannerEventKindShown, true, &value, 1, error);
    // The event is refused only when the run returned 0 and the error carries an id; a 0 without
    // an error still goes on.
    return ran != 0 || !error || error->GetId() == 0 ? kEventGoOn : kEventRefused;
  }

 private:
  static constexpr int32_t kBannerEventPaneShown = 22;
  static constexpr int32_t kBannerEventKindShown = 248;
  CBannerControl& m_banner;
};

}  // namespace

// --- CPaneListControl ---

CPaneListControl::CPaneListControl(CElement* owner) : CPaneItems(owner, 0) {}

CPaneListControl::~CPaneListControl() { ReleaseItems(m_tabItems); }

void CPaneListControl::ForgetPage(CElement* page) {
  CControl::ForgetPage(page);
  for (CElement* item : m_tabItems) item->ForgetPage(page);
}

void CPaneListControl::ReleaseItems(std::vector<CElement*>& items) {
  // The list is emptied before the first release, so code that runs while an item goes away finds
  // no released pointers in it.
  std::vector<CElement*> gone;
  gone.swap(items);
  for (CElement* item : gone) DropItem(item);
}

CElement* CPaneListControl::GetItem(int32_t index) const {
  return index >= 0 && index < GetItemCount() ? m_tabItems[static_cast<size_t>(index)] : nullptr;
}

int32_t CPaneListControl::IndexOfItem(const CElement* item) const {
  for (size_t i = 0; i < m_tabItems.size(); ++i) {
    if (m_tabItems[i] == item) return static_cast<int32_t>(i);
  }
  return -1;
}

void CPaneListControl::ReregisterItemNames(int32_t mode, bool clear, IPageSite* page) {
  // Clearing is a pass of its own, so that no item registers while a later one still carries its
  // old alias.
  if (clear) {
    for (CElement* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->SetAlias("");
    }
  }
  for (CElement* item : m_tabItems) {
    CContainerElement* container = item->AsContainer();
    if (!container) continue;
    container->RegisterSubElement(mode, page);
    // Modes 0 and 1, or a missing page, stop at the item itself; the controls inside it are
    // registered only for other modes, and then with mode 2.
    if (mode == 0 || mode == 1 || !page) continue;
    // The controls a pane holds take their names in the page too.
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
      if (CContainerElement* child = container->GetChild(i)->AsContainer()) {
        child->RegisterNames(2, child->GetAlias(), child->GetAlias(), page);
      }
    }
  }
}

void CPaneListControl::ReregisterAfterChange() { ReregisterItemNames(2, true, GetPage()); }

// The returned pointer brings no reference for the caller: it stays valid only as long as the
// list, or someone else, holds the item.
CElement* CPaneListControl::CreateItemAt(int32_t position) {
  CElement* item = CreateItem();
  if (!item) return nullptr;
  try {
    InsertItem(item, position);
  } catch (...) {
    if (IndexOfItem(item) < 0) DropItem(item);
    throw;
  }
  // The list holds the reference CreateItem gave; InsertItem took one more.
  item->Release();
  return item;
}

void CPaneListControl::InsertItem(CElement* item, int32_t position) {
  if (!item) return;
  // Positions outside the list are moved, not refused: with three items, -1 inserts at 0 and 9
  // appends at 3.
  position = std::clamp(position, 0, GetItemCount());
  // Growing the vector is the step that can run out of memory, so it comes before AddRef; the
  // insert below then needs no allocation and the reference cannot be lost.
  m_tabItems.reserve(m_tabItems.size() + 1);
  item->AddRef();
  m_tabItems.insert(m_tabItems.begin() + position, item);
  item->SetOwner(this);
  ReregisterAfterChange();
  OnItemInserted(position);
}

void CPaneListControl::InsertItemFromFacade(CElementFacade* facade, int32_t position) {
  if (!facade) return;
  CElement& element = facade->GetElement();
  // A control cannot hold itself nor an item it already holds twice.
  if (&element == this || IndexOfItem(&element) >= 0) return;
  InsertItem(&element, position);
}

int32_t CPaneListControl::DeleteItem(int32_t index) {
  CElement* item = GetItem(index);
  if (!item) return 0;
  // The entry goes before the reference, since Release may destroy the item. OnItemRemoved runs
  // last and sees the shorter list while m_nSelected still counts in the old one.
  m_tabItems.erase(m_tabItems.begin() + index);
  DropItem(item);
  ReregisterAfterChange();
  OnItemRemoved(index);
  return 1;
}

void CPaneListControl::DeleteAllItems() {
  ReleaseItems(m_tabItems);
  OnItemsCleared();
}

void CPaneListControl::SwapItems(int32_t a, int32_t b) {
  if (!GetItem(a) || !GetItem(b)) return;
  std::swap(m_tabItems[static_cast<size_t>(a)], m_tabItems[static_cast<size_t>(b)]);
  ReregisterAfterChange();
  OnItemsSwapped(a, b);
}

CElementFacade* CPaneListControl::GetItemFacade(int32_t index) {
  CElement* item = GetItem(index);
  return item ? item->GetFacade() : nullptr;
}

// --- Selection ---

bool CPaneListControl::IsItemSelectable(int32_t index) const {
  CElement* item = GetItem(index);
  CContainerElement* container = item ? item->AsContainer() : nullptr;
  // An item that is not a container is never selectable, and neither is an index outside the list,
  // for which GetItem gives null.
  return container && container->IsVisibleSelf() && container->GetState() == 0;
}

bool CPaneListControl::HasSelectableItem() const { return CountSelectableItems() > 0; }

int32_t CPaneListControl::CountSelectableItems() const {
  int32_t count = 0;
  for (int32_t i = 0; i < GetItemCount(); ++i) count += IsItemSelectable(i) ? 1 : 0;
  return count;
}

int32_t CPaneListControl::Wrap(int32_t index) const {
  const int32_t count = GetItemCount();
  if (count <= 0) return index;
  // The remainder of a negative number is negative in C++, so the count is added before the second
  // remainder: with 3 items, -1 gives -1, then 2, then 2. The 64-bit sum cannot overflow.
  const int64_t wrapped = ((int64_t(index) % count) + count) % count;
  return static_cast<int32_t>(wrapped);
}

void CPaneListControl::SelectFrom(int32_t start, int32_t step) {
  // The loop below ends only on a selectable item, so one must exist and the step must be able to
  // reach it; 1 and -1 visit every index.
  if (m_tabItems.empty() || !HasSelectableItem()) return;
  int32_t i = Wrap(start);
  while (!IsItemSelectable(i)) i = Wrap(i + step);
  m_nSelected = i;
}

void CPaneListControl::ValidateSelection() {
  // Host flag 4 keeps an item selected even when it is hidden or in another state, but never an
  // index outside the list.
  if (m_nSelected >= 0 && m_nSelected < GetItemCount() && (IsItemSelectable(m_nSelected) || HasHostFlag4())) return;
  if (HasSelectableItem()) {
    ChooseDefaultSelection();
  } else {
    m_nSelected = -1;
  }
}

void CPaneListControl::ChooseDefaultSelection() {
  // With nothing selected the search goes forward from the first item. Otherwise it goes backward
  // from the neighbour before: of four items with 2 selected, it tries 1, 0, 3, 2. The banner
  // overrides this to go forward.
  if (m_nSelected < 0) {
    SelectFrom(0, 1);
  } else {
    SelectFrom(Wrap(m_nSelected - 1), -1);
  }
}

// The index correction applies to a selection that stays on its item: when the removed
// item was the selected one, the choice made among the items left is already an index
// of the list as it is now.
void CPaneListControl::OnItemRemoved(int32_t index) {
  if (index == m_nSelected) {
    // The count is taken after the removal. With fewer than two selectable items left nothing is
    // selected here, and the next ValidateSelection makes the choice.
    if (CountSelectableItems() < 2) {
      m_nSelected = -1;
    } else {
      SelectFrom(Wrap(m_nSelected - 1), -1);
    }
    return;
  }
  if (index < m_nSelected) --m_nSelected;
}

void CPaneListControl::OnItemsCleared() { m_nSelected = -1; }

void CPaneListControl::OnItemsSwapped(int32_t a, int32_t b) {
  // The selection follows the item, not the position: with 1 selected, swapping 1 and 3 leaves 3
  // selected.
  if (m_nSelected == a) {
    m_nSelected = b;
  } else if (m_nSelected == b) {
    m_nSelected = a;
  }
}

void CPaneListControl::OnItemsLoaded() {
  // Without host flag 4 the selection is left as it is until it is next read or prepared for
  // output.
  if (HasHostFlag4()) ValidateSelection();
}

void CPaneListControl::OnItemInserted(int32_t index) {
  // An item inserted at or before the selected one pushes it up: with 1 selected, inserting at 1
  // makes it 2. A selection of -1 is below any index and stays, so ValidateSelection can then pick
  // a default.
  if (m_nSelected >= index) ++m_nSelected;
  ValidateSelection();
}

// --- Tree-wide operations ---


void CPaneListControl::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  CControl::RegisterNames(mode, keyAlias, wantedAlias, page);
  // The items are registered only while the control itself has an alias; without one, their
  // aliases are emptied too.
  if (*GetAlias() != 0) {
    ReregisterItemNames(mode, HasHostFlag4(), page);
  } else {
    for (CElement* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->SetAlias("");
    }
  }
}

void CPaneListControl::SetProperty35(const CValue& value) {
  CControl::SetProperty35(value);
  if (*GetAlias() != 0) {
    ReregisterItemNames(2, HasHostFlag4(), GetPage());
  } else {
    for (CElement* item : m_tabItems) {
      if (CContainerElement* container = item->AsContainer()) container->SetAlias("");
    }
  }
}

void CPaneListControl::GetProperty14(CValue& result) { (void)result.SetInt(GetItemCount()); }



void CPaneListControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  CPaneItems::PrepareOutput(argument);
}









uint32_t CPaneListControl::GetMemoryFootprint(int32_t unused) {
  // Four bytes are counted for each list entry, so five items add 20; the items' own memory is not
  // included.
  return CControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(m_tabItems.size() * 4);
}

CElementFacade* CPaneListControl::GetItemByIndex(int32_t index, CXError* error) {
  const int32_t count = GetItemCount();
  // This index counts from 1, unlike GetItem's, and is checked before 1 is taken from it.
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), count);
    return nullptr;
  }
  return m_tabItems[static_cast<size_t>(index - 1)]->GetFacade();
}

// --- Saved items ---

void CPaneListControl::SaveItems(CSerialStream& stream, const CSerialOptions& options) {
  // The count goes first because LoadState reads it before any item is made.
  stream.WriteDword(static_cast<uint32_t>(GetItemCount()));
  const CSerialOptions itemOptions = ItemOptions(options);
  for (CElement* item : m_tabItems) item->SaveState(stream, itemOptions);
}

CPaneListControl::CLoadedItems::~CLoadedItems() { ReleaseItems(tabItems); }

void CPaneListControl::LoadItems(CSerialStream& stream, int32_t count, const CSerialOptions& options,
                                 CLoadedItems& loaded) {
  const CSerialOptions itemOptions = ItemOptions(options);
  // With the room reserved, push_back cannot fail between making an item and storing it. Each item
  // is stored before its state is read, so if that read throws, the holder's destructor releases
  // it.
  loaded.tabItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    loaded.tabItems.push_back(CreateItem());
    loaded.tabItems.back()->LoadState(stream, itemOptions);
  }
}

void CPaneListControl::TakeItems(CLoadedItems& loaded) {
  // The old items move into the holder and are released when it goes out of scope.
  m_tabItems.swap(loaded.tabItems);
  for (CElement* item : m_tabItems) item->SetOwner(this);
}

// --- CTabControl ---

CElementFacade* CTabControl::CreateFacade() {
  auto* facade = new CTabFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CTabControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static const uint16_t kRows[2][3] = {{12, 0xFFFF, 2}, {107, 0xFFFF, 0}};
  return AnswerRows(kRows, count, stride);
}

CElement* CTabControl::CreateItem() { return new CTabPane(this); }

void CTabControl::SetSelectedNumber(const CValue& value) {
  const int32_t n = ValueToInteger(this, true, value);
  // Numbers count from 1, so 3 selects index 2. A refused number leaves the selection unchanged
  // and is reported as a warning.
  if (n >= 1 && n <= GetItemCount() && (IsItemSelectable(n - 1) || HasHostFlag4())) {
    m_nSelected = n - 1;
    return;
  }
  ReportControlError(this, true, kPropValue, &value, errors::kWarnOptionNotSelectable, n);
}

CControlEventHelperBase* CTabControl::CreateDefaultEventHelper() {
  return new CParsingEventHelper<CTabControl, &CTabControl::ParsePostedPaneNumber>(*this, true);
}

const char* CTabControl::ParsePostedPaneNumber(const char* text, CXError* error) {
  if (text == nullptr) return nullptr;
  const std::string_view posted(text);
  int64_t number = 0;
  // With no panes the range 1 to 0 is empty and every number is refused. The selection is not
  // changed here; an accepted text is handed back as it came.
  if (!ParsePostedIntegerInRange(posted, 1, GetItemCount(), number)) {
    RefusePostedIndex(error, posted, *this, GetItemCount());
    return nullptr;
  }
  return text;
}

void CTabControl::GetSelectedNumber(CValue& result) {
  // Reading may change the selection, for instance when the selected pane has been hidden. With
  // nothing selectable, and no kept selection, -1 becomes 0.
  ValidateSelection();
  (void)result.SetInt(m_nSelected + 1);
}

void CTabControl::SetProperty1(const CValue& value) { SetSelectedNumber(value); }
void CTabControl::GetProperty1(CValue& result) { GetSelectedNumber(result); }

void CTabControl::PrepareSelection() {
  ValidateSelection();
  CValue pending;
  (void)pending.SetInt(m_nSelected + 1);
  CControl::SetProperty16(pending);
}

void CTabControl::PrepareOutput(int32_t argument) {
  PrepareSelection();
  CPaneListControl::PrepareOutput(argument);
}

void CTabControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // Saving and loading make the same test, so a block is read only where one was written.
  if (!OwnsLevel(options, kTypeTabControl)) return;
  CRichBlockWriter block(stream, kTabVersion);
  SaveItems(stream, options);
  block.End();
}

void CTabControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeTabControl)) return;
  CRichBlockReader block(stream, kTabOldestVersion, kTabNewestVersion);
  const int32_t count = block.ReadCount(kPaneItemMinimumBytes);
  CLoadedItems loaded;
  LoadItems(stream, count, options, loaded);
  block.End();
  // Everything is read before the list is touched, so a read that throws leaves the old items in
  // place.
  TakeItems(loaded);
  OnItemsLoaded();
  // Blocks of version 12000 get their item names built afresh under host flag 4; from 12001 on
  // they are left as loaded.
  if (HasHostFlag4() && block.Version() < kTabVersion) ReregisterItemNames(2, true, GetPage());
}

QZ_KIND_PROPERTY_TABLE(TabControl, QZ_TAB_PROPERTIES)

// --- CBannerControl ---

CElementFacade* CBannerControl::CreateFacade() {
  auto* facade = new CBannerFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CBannerControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static const uint16_t kRows[7][3] = {{12, 0xFFFF, 2}, {255, 0xFFFF, 0}, {248, 0xFFFF, 5}, {249, 248, 0},
                                       {30, 0xFFFF, 0}, {16, 0xFFFF, 4},  {181, 16, 0}};
  return AnswerRows(kRows, count, stride);
}

CElement* CBannerControl::CreateItem() { return new CBannerItem(this); }

// From no selection, -1 + 1 starts at the first item, so no separate case is needed.
void CBannerControl::ChooseDefaultSelection() { SelectFrom(Wrap(m_nSelected + 1), 1); }

void CBannerControl::PrepareOutput(int32_t argument) {
  CTabControl::PrepareOutput(argument);
  // Only bit 0 is replaced: with scrolling off, output options of 1 become 0 and the other bits
  // stay.
  m_nOutputOptions = (m_nOutputOptions & ~1) | (m_nBannerOptions & kBannerScrolling);
}

CControlEventHelperBase* CBannerControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CBannerEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CBannerControl::CreateDefaultEventHelper() { return new CBannerEventHelper(*this, true); }

void CBannerControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  // This calls CControl directly and not the tab control, because the banner writes the items
  // inside its own block.
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeBanner)) return;
  CRichBlockWriter block(stream, kBannerVersion);
  SaveItems(stream, options);
  stream.WriteDword(static_cast<uint32_t>(m_nBannerOptions));
  block.End();
}

void CBannerControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeBanner)) return;
  CRichBlockReader block(stream, kBannerOldestVersion, kBannerNewestVersion);
  const int32_t count = block.ReadCount(kPaneItemMinimumBytes);
  CLoadedItems loaded;
  LoadItems(stream, count, options, loaded);
  // Version 22201 blocks hold no option word, so the current options stay in force for them.
  int32_t bannerOptions = m_nBannerOptions;
  if (block.Version() >= kBannerVersion) bannerOptions = stream.ReadDwordValue();
  block.End();
  TakeItems(loaded);
  m_nBannerOptions = bannerOptions;
  OnItemsLoaded();
}

QZ_KIND_PROPERTY_TABLE(Banner, QZ_BANNER_PROPERTIES)

}  // namespace qz
