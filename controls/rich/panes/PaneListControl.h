#pragma once
// The pane list: the controls that hold an ordered list of items that are not
// ordinary children (the tab control's panes, the banner's items, the navigation
// control's three items, the DISP control's panes). CPaneListControl keeps the items
// (one reference each, this control their owner), passes every tree-wide operation of
// the control on to them after the control itself, and keeps the selection of the
// kinds that have one: the tab control (TAB) and the banner (BAN), whose value is the
// selected item's number.
//
// The engine side of the kinds (client state, creators) lives in
// engine/kinds/PaneKinds.{h,cpp}.
#include <cstdint>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/ItemListPart.h"
#include "controls/framework/items/PaneNaming.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"

namespace qz {

class CByteBuffer;
class CXError;

inline constexpr int32_t kTabVersion = 12001;
inline constexpr int32_t kTabOldestVersion = 12000;
inline constexpr int32_t kTabNewestVersion = 12099;
inline constexpr int32_t kBannerVersion = 22202;
inline constexpr int32_t kBannerOldestVersion = 22201;
inline constexpr int32_t kBannerNewestVersion = 22299;

// The fewest bytes an item's saved state takes: item counts read from saved bytes are
// checked against it before any item is made.
inline constexpr uint32_t kPaneItemMinimumBytes = 8;

// The banner's option bit: scrolling active.
inline constexpr int32_t kBannerScrolling = 0x1;

// The panes are an item list whose items stand in the tree only by their subtrees.
using CPaneItems = TItemListPart<CControl, CElement, ItemListShape{}>;

class CPaneListControl : public CPaneItems, public IPaneOwner {
 public:
  explicit CPaneListControl(CElement* owner);
  ~CPaneListControl() override;

  // --- The items ---
  int32_t GetItemCount() const { return static_cast<int32_t>(m_tabItems.size()); }
  // The item at a 0-based index; null outside the list.
  CElement* GetItem(int32_t index) const;
  // CreateItem, then InsertItem at the position; the new item (the list's reference).
  CElement* CreateItemAt(int32_t position);
  // The position clamped to 0..count; the item joins the list with a reference taken,
  // this control its owner; the names registered again; OnItemInserted.
  void InsertItem(CElement* item, int32_t position);
  // InsertItem of the facade's element; nothing for a null facade.
  void InsertItemFromFacade(CElementFacade* facade, int32_t position);
  // 0 (nothing) for an invalid index; else the item leaves the list, the names are
  // registered again and OnItemRemoved; answers 1.
  int32_t DeleteItem(int32_t index);
  void DeleteAllItems();
  // Both indexes valid: the items change places, names again, OnItemsSwapped.
  void SwapItems(int32_t a, int32_t b);
  // The item's facade with a reference; null outside the list.
  CElementFacade* GetItemFacade(int32_t index);
  // The item's 0-based index; -1 when it is not in the list.
  int32_t IndexOfItem(const CElement* item) const;
  // With the clear flag each item's alias is cleared first; then each item (and the
  // controls it holds) registers its name with the mode and the page.
  void ReregisterItemNames(int32_t mode, bool clear, IPageSite* page);

  // --- Selection (tab control and banner) ---
  int32_t GetSelected() const { return m_nSelected; }
  void SetSelected(int32_t index) { m_nSelected = index; }
  // Visible by itself and in state 0.
  bool IsItemSelectable(int32_t index) const;
  bool HasSelectableItem() const;
  int32_t CountSelectableItems() const;
  // Into 0..count-1 by adding or taking away the count.
  int32_t Wrap(int32_t index) const;
  // From `start`, the first selectable item going by `step` (wrapping); nothing when
  // the list is empty or holds no selectable item.
  void SelectFrom(int32_t start, int32_t step);
  // The selection kept when valid and selectable (or host flag 4); else the default
  // choice when an item is selectable; else none.
  void ValidateSelection();

  // --- The kind's item rules ---
  // A new item of the control's kind, owned by the control (one reference).
  virtual CElement* CreateItem() = 0;
  virtual void OnItemRemoved(int32_t index);
  virtual void OnItemsCleared();
  virtual void OnItemsSwapped(int32_t a, int32_t b);
  virtual void OnItemsLoaded();
  virtual void OnItemInserted(int32_t index);
  virtual void ChooseDefaultSelection();

  // IPaneOwner: 1-based, 0 when the element is not an item.
  int32_t GetPanePosition(const CElement* pane) override { return IndexOfItem(pane) + 1; }

  // --- Tree-wide operations: the control, then every item ---
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
  // The plain control's preparation twice, then each item's.
  void PrepareOutput(int32_t argument) override;
  // The panes are items, not children: they forget a page going away with the list.
  void ForgetPage(CElement* page) override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // 1-based; outside 1..count 310038 (n, name, count) and null.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;

  void GetProperty14(CValue& result) override;       // the item count
  void SetProperty35(const CValue& value) override;  // "ALIAS", then the items' names

 protected:
  // The item list's saved form: the count, then each item's state.
  void SaveItems(CSerialStream& stream, const CSerialOptions& options);
  // Items read from saved bytes, released unless taken.
  struct CLoadedItems {
    CLoadedItems() = default;
    CLoadedItems(const CLoadedItems&) = delete;
    CLoadedItems& operator=(const CLoadedItems&) = delete;
    ~CLoadedItems();
    std::vector<CElement*> tabItems;
  };
  // Reads `count` items (owned by this control) into `loaded`.
  void LoadItems(CSerialStream& stream, int32_t count, const CSerialOptions& options, CLoadedItems& loaded);
  // The loaded items replace the list (the old items released with `loaded`).
  void TakeItems(CLoadedItems& loaded);
  // The options the items are saved and loaded with.
  static CSerialOptions ItemOptions(const CSerialOptions& options) { return {options.nBits, -1, options.nTypeCode}; }
  static void ReleaseItems(std::vector<CElement*>& items);
  // The names again with aliases cleared, under the control's page.
  void ReregisterAfterChange();

  int32_t m_nSelected = -1;
};

// The properties of the tab control: number, name, accessors, capability cell.
#define QZ_TAB_PROPERTIES(X)   \
  X(1, Value, GetSet, 0)      \
  X(14, Occurrence, Base, 0)  \
  X(35, Alias, Base, 0)

class CTabControl : public CPaneListControl {
 public:
  explicit CTabControl(CElement* owner) : CPaneListControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeTabControl; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElement* CreateItem() override;
  // Validates the selection and hands selected + 1 to the pending value first.
  void PrepareOutput(int32_t argument) override;
  // The default helper reads the posted pane number (ParsePostedPaneNumber).
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  // The number of the pane the browser posts, from 1, handed on as the value; a text
  // that is not exactly the number of one of the panes is refused (310015, null).
  const char* ParsePostedPaneNumber(const char* text, CXError* error);

  QZ_KIND_ACCESSORS(QZ_TAB_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // Value write and read of the tab control and the banner.
  void SetSelectedNumber(const CValue& value);
  void GetSelectedNumber(CValue& result);
  void PrepareSelection();
};

// The properties of the banner.
#define QZ_BANNER_PROPERTIES(X) \
  X(1, Value, Base, 0)         \
  X(14, Occurrence, Base, 0)   \
  X(35, Alias, Base, 0)

class CBannerControl : public CTabControl {
 public:
  explicit CBannerControl(CElement* owner) : CTabControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeBanner; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElement* CreateItem() override;
  void ChooseDefaultSelection() override;
  // The tab control's, then the scrolling bit copied into the output options.
  void PrepareOutput(int32_t argument) override;
  // Mode 2 and the default: the banner's helper (the pane the browser shows).
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  bool IsScrolling() const { return (m_nBannerOptions & kBannerScrolling) != 0; }
  void SetScrolling(bool on) { m_nBannerOptions = on ? (m_nBannerOptions | kBannerScrolling) : (m_nBannerOptions & ~kBannerScrolling); }
  int32_t GetOutputOptions() const { return m_nOutputOptions; }

 private:
  int32_t m_nBannerOptions = kBannerScrolling;
  int32_t m_nOutputOptions = 1;
};

}  // namespace qz
