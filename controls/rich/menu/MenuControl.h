#pragma once
// The menu (MENU) and its option tree. The tree hangs from a root option the menu
// holds; every option that holds further options is a menu option (OPT, CMenuOption),
// the leaves are plain options (COptionElement) or popup-menu options. The menu passes
// every tree-wide operation on to its root, and each menu option to its sub-options, so
// that the options register their names, refresh, prepare their output and are counted
// like children. Options take their size from the menu's inner size and from their
// parent's orientation (Layout).
//
// The engine side of the kinds (client state, creators) lives in
// engine/kinds/MenuKind.{h,cpp}.
#include <cstdint>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/items/ItemListPart.h"
#include "controls/framework/items/OptionElement.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class CByteBuffer;

inline constexpr int32_t kMenuOptionVersion = 702;
inline constexpr int32_t kMenuOptionOldestVersion = 700;
inline constexpr int32_t kMenuOptionNewestVersion = 799;
// The first version with a block length and the three layout words.
inline constexpr int32_t kMenuOptionLengthVersion = 701;
inline constexpr int32_t kMenuVersion = 18400;
inline constexpr int32_t kMenuOldestVersion = 18400;
inline constexpr int32_t kMenuNewestVersion = 18499;
// In the page-description form the menu's own block follows this word.
inline constexpr int32_t kMenuMarker = static_cast<int32_t>(0xA12E45E9u);
// The fewest bytes a saved sub-option takes (its type code and a block header):
// counts read from saved bytes are checked against it before any option is made.
inline constexpr uint32_t kMenuOptionMinimumBytes = 12;
// Positions past the end append.
inline constexpr int32_t kMenuOptionAppend = 0x7FFFFFFE;

// A menu option's sub-options are an item list whose items are children of the tree
// themselves.
using CMenuSubOptions = TItemListPart<COptionElement, COptionElement, ItemListShape{true, 0, true}>;

// An option that holds sub-options (type 55).
class CMenuOption : public CMenuSubOptions, public IMenuOptionSite {
 public:
  explicit CMenuOption(CElement* owner, int32_t vertical = 1);
  ~CMenuOption() override;

  int32_t GetTypeCode() const override { return kTypeMenuOption; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CMenuOption* AsMenuOption() override { return this; }
  CElementFacade* CreateFacade() override;

  // --- The sub-options ---
  int32_t GetSubOptionCount() const { return static_cast<int32_t>(m_tabItems.size()); }
  // The sub-option at a 0-based index; null outside the list.
  COptionElement* GetSubOption(int32_t index) const;
  // The option's 0-based index; -1 when it is not a sub-option of this one.
  int32_t IndexOfSubOption(const CElement* option) const;
  // A new sub-option of the kind (55 a menu option, 57 a plain option, any other a
  // popup-menu option) named `name` (none for null), inserted at position + 1; null
  // (nothing made) for a position below -1. The answer is the list's.
  COptionElement* CreateSubOption(const char16_t* name, int32_t position, int32_t kind);
  // Takes a reference; before the sub-option at the index, appended past the end; the
  // option's owner becomes this option and it lays itself out.
  void InsertSubOption(COptionElement* option, int32_t index);
  // The option leaves the list: its owner cleared, the list's reference released.
  void RemoveSubOption(COptionElement* option, int32_t index);
  // The new option takes the old one's place, its linked object and its state at the
  // option-element level.
  void ReplaceSubOption(COptionElement* oldOption, COptionElement* newOption);
  // The old option replaced by a popup-menu option holding the popup's name and the
  // value; the new option (the list's), null when the old one is not a sub-option.
  COptionElement* ConvertToPopupOption(COptionElement* oldOption, const char16_t* popupName, int32_t value);
  // Only for an option under a menu option: the other orientation's size cleared, the
  // sub-options laid out under the orientation kept, then under the new one.
  void SetOrientation(bool vertical);
  // The option's size from its owner (only with the flag), then each sub-option's.
  void Layout(bool flag);
  // Each option of the subtree drops its own font-and-colour set when it equals `set`.
  void PropagateFontSet(const CFontColourSet& set);

  int32_t GetVertical() const { return m_bVerticalSubOptions; }
  int32_t GetItemHeight() const { return m_nItemHeight; }
  int32_t GetItemWidth() const { return m_nItemWidth; }
  void SetItemHeight(int32_t height) { m_nItemHeight = height; }
  void SetItemWidth(int32_t width) { m_nItemWidth = width; }

  // IMenuOptionSite: what a new sub-option takes its size from.
  int32_t GetLayoutFlag() override { return m_bVerticalSubOptions; }
  int32_t GetOptionWidth() override { return m_nItemWidth; }
  int32_t GetOptionHeight() override { return m_nItemHeight; }

  // --- Tree-wide operations: the option, then every sub-option ---
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
  // Kind 7: each sub-option with clone state 1 handed with its clone style to the
  // query's collector, then the empty answer; kind 23: whether a procedure or
  // sub-options are there; others as the option element.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  void GetProperty14(CValue& result) override;  // the sub-option count

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // This level alone, into a byte buffer: {no bits, -1, -1}.
  void SaveAllLevels(CByteBuffer& buffer);

 protected:
  // The option's own registration (only under a parent option).
  void RegisterOwnName(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page);
  void RegisterSubOptionNames(int32_t mode, IPageSite* page);

 private:
  struct CLoadedLevel;
  void LoadSavedLevel(CSerialStream& stream, const CSerialOptions& options);
  void LoadDescriptionLevel(CSerialStream& stream, const CSerialOptions& options);
  void TakeSubOptions(std::vector<COptionElement*>& options);
  static void DropSubOptions(std::vector<COptionElement*>& options);

  int32_t m_bVerticalSubOptions;
  int32_t m_nItemHeight = -1;
  int32_t m_nItemWidth = -1;
};

// The root of a menu's tree: registers only its sub-options, never itself.
class CMenuRootOption final : public CMenuOption {
 public:
  explicit CMenuRootOption(CElement* menu);
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
};

class CMenuControl : public CControl, public IMenuSite, public IFontColourSource {
 public:
  explicit CMenuControl(CElement* owner);
  ~CMenuControl() override;

  int32_t GetTypeCode() const override { return kTypeMenu; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;

  CMenuOption& Root() { return *m_pRoot; }
  int32_t GetOptionCaptionMode() const { return m_nOptionCaptionMode; }
  void SetOptionCaptionMode(int32_t mode) { m_nOptionCaptionMode = mode; }

  // The option a dotted name designates: the binding name (or its part before its last
  // dot), a dot, then option names from the top level down; null when none.
  CElement* FindOptionByBindingName(const char16_t* name);

  // IMenuSite, IFontColourSource.
  int32_t GetLinkMode() override { return m_nOptionCaptionMode; }
  CFontColourSet* GetFontColourSet() override { return m_pRoot->GetOwnFontColours(); }

  // --- Tree-wide operations: the control, then the root ---
  void SetOwner(CElement* owner) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  int32_t VisitChildren(CElementVisitHelper& helper, int32_t context) override;
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
  void Refresh(int32_t first, int32_t second) override;
  void CreateHelpers(int32_t argument) override;
  void PrepareOutput(int32_t argument) override;
  void Detach(void* record) override;
  void CollectChildren(std::vector<CElement*>& out, int32_t argument) override;
  int32_t CountDescendants() override;
  CElement* GetDescendant(int32_t n) override;
  void AddIfMatching(const char16_t* groupName, std::vector<CElement*>& out) override;
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t flag) override;
  void SetProperty5(const CValue& value) override;
  void SetProperty6(const CValue& value) override;
  // Mode 2 and the default: the menu's helper (a posted option path runs the option).
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  // The root read from the bytes into a new root; the menu takes it only once read.
  CMenuRootOption* LoadRoot(CSerialStream& stream, const CSerialOptions& options);
  void TakeRoot(CMenuRootOption* root);

  CMenuRootOption* m_pRoot;
  int32_t m_nOptionCaptionMode = 2;
};

// The option a posted option path designates, run as its click: null when the path
// designates no option that can be chosen (hidden or not in state 0).
COptionElement* ChooseMenuOption(CMenuControl& menu, const char16_t* path, CXError* error);

}  // namespace qz
