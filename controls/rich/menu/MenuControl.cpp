/*
 * Keeps a menu's options as a tree of counted objects, sizes them, saves and reads them, and runs
 * the one a browser event names. The menu holds one reference to its root, and each menu option
 * one to every entry of m_tabItems; an option's owner pointer is set when it enters a list and
 * cleared when it leaves. Reading builds new options in a separate record or root and swaps them
 * in only after the bytes were accepted, so a failed read keeps the old tree. A posted path goes
 * from the event helper to ChooseMenuOption, which walks the names down from the root.
 */
#include "controls/rich/menu/MenuControl.h"

#include <optional>
#include <string>
#include <utility>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/menu/MenuFacades.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/HostStringService.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace menu_detail {

// A new option of the kind under the owner (one reference).
COptionElement* NewOption(CMenuOption* owner, int32_t kind) {
  if (kind == kTypeMenuOption) return new CMenuOption(owner, 1);
  if (kind == kTypeOption) return new COptionElement(owner);
  return new CPopupMenuOption(owner);
}

// The option's size from its owner, then its sub-options' (a plain option has none).
void LayoutOption(COptionElement& option, bool flag) {
  if (CMenuOption* menuOption = option.AsMenuOption()) {
    menuOption->Layout(flag);
    return;
  }
  if (!flag) return;
  CElement* owner = option.GetOwner();
  CMenuOption* parent = owner ? owner->AsMenuOption() : nullptr;
  if (!parent) return;
  // Options one below the other share the parent's item width, options side by side its item
  // height; the other dimension is not touched here.
  if (parent->GetVertical()) {
    option.SetOptionWidth(parent->GetItemWidth());
  } else {
    option.SetOptionHeight(parent->GetItemHeight());
  }
}

// The owner is cleared before the release because someone else may still hold a reference: the
// option then lives on, and must not point to an owner that may be gone.
void DropOption(COptionElement* option) {
  if (!option) return;
  option->SetOwner(nullptr);
  option->Release();
}

// The options a saved block reads, released unless the option takes them.
struct CLoadedOptions {
  CLoadedOptions() = default;
  CLoadedOptions(const CLoadedOptions&) = delete;
  CLoadedOptions& operator=(const CLoadedOptions&) = delete;
  // After TakeSubOptions has swapped the lists, this one holds the options that were replaced, so
  // the same destructor cleans up after a failed read and after a successful one.
  ~CLoadedOptions() {
    for (COptionElement* option : options) DropOption(option);
  }
  std::vector<COptionElement*> options;
};

// The kinds an option tree holds (the menu's own items).
bool IsOptionKind(int32_t kind) {
  if (kind == kTypeMenuOption) return true;
  if (kind == kTypeOption) return true;
  return kind == kTypePopupMenuOption;
}

// Saved sub-options carry their type code: only the option kinds are read.
int32_t CheckedOptionKind(int32_t kind, CSerialStream& stream) {
  // NewOption makes a popup-menu option of any code it does not know, so an unknown code has to be
  // stopped here, before it reaches that function.
  if (!IsOptionKind(kind)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  return kind;
}

// Below version 702 a description names a sub-option's kind by a flag: a menu option or not.
int32_t KindOfFlag(int32_t flag) {
  if (flag != 0) return kTypeMenuOption;
  return kTypeOption;
}

// Only the bits pass down; the other two fields start again at -1, so a level picked for the
// parent is not imposed on its sub-options.
CSerialOptions SubOptionOptions(const CSerialOptions& options) { return {options.nBits, -1, -1}; }

}  // namespace menu_detail

using menu_detail::CLoadedOptions;

// --- CMenuOption ---

CMenuOption::CMenuOption(CElement* owner, int32_t vertical) : CMenuSubOptions(owner), m_bVerticalSubOptions(vertical) {}

CMenuOption::~CMenuOption() { DropSubOptions(m_tabItems); }

// The list is emptied by the swap before the first release, so code that runs during a release
// finds no half-released entries in it.
void CMenuOption::DropSubOptions(std::vector<COptionElement*>& options) {
  std::vector<COptionElement*> gone;
  gone.swap(options);
  for (COptionElement* option : gone) menu_detail::DropOption(option);
}

CElementFacade* CMenuOption::CreateFacade() {
  auto* facade = new CMenuOptionFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

COptionElement* CMenuOption::GetSubOption(int32_t index) const {
  return index >= 0 && index < GetSubOptionCount() ? m_tabItems[size_t(index)] : nullptr;
}

// Compares addresses only and never follows the pointer, so callers may also ask about an option
// that might already be gone. Null gives -1, as the list holds no null entries.
int32_t CMenuOption::IndexOfSubOption(const CElement* option) const {
  for (size_t i = 0; i < m_tabItems.size(); ++i) {
    if (m_tabItems[i] == option) return int32_t(i);
  }
  return -1;
}

COptionElement* CMenuOption::CreateSubOption(const char16_t* name, int32_t position, int32_t kind) {
  if (position < -1) return nullptr;
  COptionElement* option = menu_detail::NewOption(this, kind);
  try {
    if (name) option->SetName(name);
    // The option goes behind the one at `position`: -1 becomes index 0, the front, and 2 becomes
    // index 3. INT32_MAX is passed on unchanged because adding 1 would overflow; as an index it
    // lies past the end and appends.
    InsertSubOption(option, position == INT32_MAX ? position : position + 1);
  } catch (...) {
    if (IndexOfSubOption(option) < 0) option->Release();
    throw;
  }
  // The list holds the reference InsertSubOption took.
  option->Release();
  return option;
}

void CMenuOption::InsertSubOption(COptionElement* option, int32_t index) {
  if (!option || option == this) return;
  // Room is made before the reference is taken, so running out of memory leaves both the list and
  // the option's count as they were. The insertion below then needs no allocation.
  m_tabItems.reserve(m_tabItems.size() + 1);
  option->AddRef();
  // A negative index appends too, just like one at or past the end.
  if (index >= 0 && index < GetSubOptionCount()) {
    m_tabItems.insert(m_tabItems.begin() + index, option);
  } else {
    m_tabItems.push_back(option);
  }
  // The owner must be set before the layout, which reads the orientation and the item size from
  // it.
  option->SetOwner(this);
  menu_detail::LayoutOption(*option, true);
}

void CMenuOption::RemoveSubOption(COptionElement* option, int32_t index) {
  // Option and index must agree; a stale index, or one outside the list, changes nothing.
  if (!option || GetSubOption(index) != option) return;
  m_tabItems.erase(m_tabItems.begin() + index);
  // The list's reference may be the last one, so a caller that still needs the option afterwards
  // must hold its own, as ReplaceSubOption does.
  menu_detail::DropOption(option);
}

void CMenuOption::ReplaceSubOption(COptionElement* oldOption, COptionElement* newOption) {
  const int32_t index = IndexOfSubOption(oldOption);
  if (index < 0 || !newOption || newOption == oldOption) return;
  oldOption->ExchangeLinkedObject(*newOption);
  // The old option's state at the option-element level goes into the new one.
  {
    CSerialStream stream(0, 65536);
    const CSerialOptions level{0, -1, -1};
    // The qualified calls go round the overrides of the derived kinds: a menu option's sub-options
    // are not written, and the new option reads just the part that both kinds share. Writer and
    // reader must use the same options value, or the bytes would not line up.
    oldOption->COptionElement::SaveState(stream, level);
    stream.Rewind();
    newOption->COptionElement::LoadState(stream, level);
  }
  oldOption->AddRef();
  RemoveSubOption(oldOption, index);
  // The same index serves for removal and insertion. With three options and index 1, two remain
  // and the new one goes between them; with index 2 the index equals the remaining count, so the
  // new one is appended, which is again the old place.
  InsertSubOption(newOption, index);
  oldOption->Release();
}

COptionElement* CMenuOption::ConvertToPopupOption(COptionElement* oldOption, const char16_t* popupName,
                                                  int32_t value) {
  if (IndexOfSubOption(oldOption) < 0) return nullptr;
  auto* popup = new CPopupMenuOption(this);
  try {
    // The replacement comes first because it copies the old option's state into the popup; the
    // path and the flag set after it cannot be overwritten by that copy.
    ReplaceSubOption(oldOption, popup);
    popup->SetPopupPath(popupName);
    popup->SetPopupFlag(value);
    popup->ResetLinkedObject();
  } catch (...) {
    popup->Release();
    throw;
  }
  popup->Release();
  // The creation reference is already given back, so the popup lives by the list's reference
  // alone. The search compares addresses without reading the popup, and null is returned if the
  // list does not hold it.
  return IndexOfSubOption(popup) >= 0 ? popup : nullptr;
}

void CMenuOption::SetOrientation(bool vertical) {
  if (!GetOwnerMenuOption()) return;
  if (vertical) {
    m_nItemHeight = -1;
  } else {
    m_nItemWidth = -1;
  }
  // This pass still runs under the old orientation so that the cleared size reaches the
  // sub-options. Going from horizontal to vertical, the item height becomes -1 and is handed out
  // as each sub-option's height; only then does the flag change, and the second pass hands out the
  // width. Changing the flag first would leave the old heights in place.
  Layout(false);
  m_bVerticalSubOptions = vertical ? 1 : 0;
  Layout(true);
}

void CMenuOption::Layout(bool flag) {
  if (flag && m_pOwner) {
    // Directly under the menu, the menu's inner size becomes the item size for the sub-options. A
    // root starts horizontal, so an inner height of 30 gives an item height of 30, and each
    // top-level option gets the height 30.
    if (m_pOwner->GetTypeCode() == kTypeMenu) {
      if (auto* menu = dynamic_cast<CVisualElement*>(m_pOwner)) {
        if (m_bVerticalSubOptions) {
          m_nItemWidth = menu->GetInnerWidth();
        } else {
          m_nItemHeight = menu->GetInnerHeight();
        }
      }
    } else if (CMenuOption* parent = m_pOwner->AsMenuOption()) {
      // Under another menu option it is the parent's orientation that decides which of this
      // option's sizes is set; its own orientation only matters for its sub-options.
      if (parent->m_bVerticalSubOptions) {
        SetOptionWidth(parent->m_nItemWidth);
      } else {
        SetOptionHeight(parent->m_nItemHeight);
      }
    }
  }
  // The sub-options are laid out in full whatever the flag says: it only decides whether this
  // option takes its own size from its owner.
  for (COptionElement* option : m_tabItems) menu_detail::LayoutOption(*option, true);
}

void CMenuOption::PropagateFontSet(const CFontColourSet& set) {
  DropOwnSetEqualTo(set);
  for (COptionElement* option : m_tabItems) {
    if (CMenuOption* menuOption = option->AsMenuOption()) {
      menuOption->PropagateFontSet(set);
    } else {
      option->DropOwnSetEqualTo(set);
    }
  }
}

// --- Tree-wide operations ---




void CMenuOption::RegisterOwnName(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  // The container's registration without its children's (an option has none of its own).
  if (GetOwnerMenuOption()) COptionElement::RegisterNames(0, keyAlias, wantedAlias, page);
  (void)mode;
}

// The sub-options get mode 2 whatever non-zero mode came in, so the whole subtree below is
// registered the same way.
void CMenuOption::RegisterSubOptionNames(int32_t mode, IPageSite* page) {
  if (mode == 0) return;
  for (COptionElement* option : m_tabItems) option->RegisterSubElement(2, page);
}

void CMenuOption::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  // Mode 1 does nothing here, mode 0 registers the option's own name alone, and any other mode the
  // own name and then the sub-options.
  if (mode == 1) return;
  RegisterOwnName(mode, keyAlias, wantedAlias, page);
  RegisterSubOptionNames(mode, page);
}









int32_t CMenuOption::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  constexpr int32_t kQueryCloneStyles = 7;
  constexpr int32_t kQueryOptionAction = 23;
  switch (query.GetKind()) {
    case kQueryCloneStyles:
      // The host gives no collector for the styles here: the answer is the empty one.
      answer.SetNoAnswer();
      return 1;
    case kQueryOptionAction:
      // The answer is the text "1" or "0", not a number; an option without a procedure still
      // answers "1" when it has sub-options.
      RequireRefOk(answer.oResult.SetBufferFromText(GetProcedure() || !m_tabItems.empty() ? "1" : "0"));
      return 1;
    default:
      return COptionElement::QueryInfo(query, answer);
  }
}

void CMenuOption::GetProperty14(CValue& result) { result.SetInt(GetSubOptionCount()); }

// --- Saved state ---

void CMenuOption::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeMenuOption);
  COptionElement::SaveState(stream, level);
  // With a single level asked for, the option-element part is all that is written: no block, no
  // count and no sub-options. LoadState stops at the same point.
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kMenuOptionVersion);
  stream.WriteDword(static_cast<uint32_t>(GetSubOptionCount()));
  const CSerialOptions subOptions = menu_detail::SubOptionOptions(options);
  for (COptionElement* option : m_tabItems) {
    stream.WriteDword(option->GetTypeCode());
    option->SaveState(stream, subOptions);
  }
  // Both readers take these three words in this order, orientation, height, width; a change here
  // needs the same change there.
  stream.WriteFields(m_bVerticalSubOptions, m_nItemHeight, m_nItemWidth);
  block.End();
}

void CMenuOption::SaveAllLevels(CByteBuffer& buffer) {
  CSerialStream stream(0, 0);
  SaveState(stream, CSerialOptions{0, -1, -1});
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
}

// What one menu-option level holds, read whole before the option takes it.
struct CMenuOption::CLoadedLevel {
  // The readers fill this record with a braced list in member order, so swapping the height and
  // the width here would silently swap their values.
  CLoadedOptions subOptions;
  int32_t bVertical;
  int32_t nItemHeight;
  int32_t nItemWidth;
};

// Nothing is allocated here, so the exchange cannot stop halfway for lack of memory. The caller's
// list comes back holding the previous sub-options and must still be dropped by the caller.
void CMenuOption::TakeSubOptions(std::vector<COptionElement*>& options) {
  std::vector<COptionElement*> old;
  old.swap(m_tabItems);
  m_tabItems.swap(options);
  for (COptionElement* option : m_tabItems) option->SetOwner(this);
  options.swap(old);  // released with the caller's list
}

void CMenuOption::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeMenuOption);
  if (IsDescriptionForm(level)) {
    if (level.nLevelType == -1) {
      // In the description form the version word stands before the option-element part, in the
      // saved form after it. That is why LoadDescriptionLevel reads that part itself, while the
      // saved path below reads it first.
      LoadDescriptionLevel(stream, level);
    } else {
      COptionElement::LoadState(stream, level);
    }
    return;
  }
  COptionElement::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  LoadSavedLevel(stream, options);
}

void CMenuOption::LoadSavedLevel(CSerialStream& stream, const CSerialOptions& options) {
  // Version 700 has no block length: the nesting is counted all the same.
  CRichBlockDepth depth;
  const int32_t version = stream.ReadBoundedInt(kMenuOptionOldestVersion, kMenuOptionNewestVersion);
  std::optional<CRichBlockReader> block;
  if (version >= kMenuOptionLengthVersion) block.emplace(stream, LengthOnlyBlock{version});
  // The record starts with the current layout values: a version 700 block carries no layout words,
  // and the option then keeps what it has.
  CLoadedLevel loaded{{}, m_bVerticalSubOptions, m_nItemHeight, m_nItemWidth};
  const int32_t count = ReadBoundedCount(stream, kMenuOptionMinimumBytes);
  const CSerialOptions subOptions = menu_detail::SubOptionOptions(options);
  // With the room reserved, adding a new option to the list cannot fail, so no option is ever left
  // without a holder.
  loaded.subOptions.options.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t kind = menu_detail::CheckedOptionKind(stream.ReadDwordValue(), stream);
    // The option joins the list before it reads its state; if that read throws, the record's
    // destructor releases it along with those read earlier.
    loaded.subOptions.options.push_back(menu_detail::NewOption(this, kind));
    loaded.subOptions.options.back()->LoadState(stream, subOptions);
  }
  if (version >= kMenuOptionLengthVersion) {
    loaded.bVertical = stream.ReadDwordValue();
    loaded.nItemHeight = stream.ReadDwordValue();
    loaded.nItemWidth = stream.ReadDwordValue();
  }
  if (block) block->End();
  // The sub-options and the layout words change only from here on, once the block has ended
  // properly. The option-element part, read by LoadState beforehand, is already in place.
  TakeSubOptions(loaded.subOptions.options);
  m_bVerticalSubOptions = loaded.bVertical;
  m_nItemHeight = loaded.nItemHeight;
  m_nItemWidth = loaded.nItemWidth;
}

void CMenuOption::LoadDescriptionLevel(CSerialStream& stream, const CSerialOptions& options) {
  CRichBlockDepth depth;
  const int32_t version = stream.ReadBoundedInt(kMenuOptionOldestVersion, kMenuOptionNewestVersion);
  COptionElement::LoadState(stream, options);
  CLoadedLevel loaded{{}, m_bVerticalSubOptions, m_nItemHeight, m_nItemWidth};
  // Each sub-option takes at least its 4-byte kind word in this form, hence the smaller bound than
  // for saved blocks.
  const int32_t count = ReadBoundedCount(stream, 4);
  loaded.subOptions.options.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t word = stream.ReadDwordValue();
    // The word's meaning depends on the version: in version 701 a 1 means a menu option and a 0 a
    // plain one, while from 702 on it is a type code and is checked as in saved blocks.
    const int32_t kind =
        version < kMenuOptionVersion ? menu_detail::KindOfFlag(word) : menu_detail::CheckedOptionKind(word, stream);
    loaded.subOptions.options.push_back(menu_detail::NewOption(this, kind));
    loaded.subOptions.options.back()->LoadState(stream, menu_detail::SubOptionOptions(options));
  }
  if (version >= kMenuOptionLengthVersion) {
    stream.ReadDwordValue();  // the block length of this layout, not checked
    loaded.bVertical = stream.ReadDwordValue();
    loaded.nItemHeight = stream.ReadDwordValue();
    loaded.nItemWidth = stream.ReadDwordValue();
  }
  TakeSubOptions(loaded.subOptions.options);
  m_bVerticalSubOptions = loaded.bVertical;
  m_nItemHeight = loaded.nItemHeight;
  m_nItemWidth = loaded.nItemWidth;
}

// --- CMenuRootOption ---

CMenuRootOption::CMenuRootOption(CElement* menu) : CMenuOption(menu, 0) {
  // The root has a font-and-colour set from the start; it is the one the menu hands out in
  // GetFontColourSet and compares its options with when saving.
  auto* set = new CFontColourSet();
  SetOwnFontColours(set);
  set->Release();
}

void CMenuRootOption::RegisterNames(int32_t mode, const char* /*keyAlias*/, const char* /*wantedAlias*/,
                                    IPageSite* page) {
  // Unlike other menu options, the root does not skip mode 1: every mode except 0 registers the
  // sub-options.
  RegisterSubOptionNames(mode == 0 ? 0 : 2, page);
}

// --- CMenuControl ---

namespace menu_detail {

// A menu's browser events: the posted text names an option by its path.
class CMenuEventHelper final : public CControlEventHelper {
 public:
  CMenuEventHelper(CMenuControl& menu, bool ownedByHandler) : CControlEventHelper(&menu, ownedByHandler), m_menu(menu) {}
  // The answer is null whether or not an option was found; a failed choice shows only in `error`.
  // A null text counts as an empty path, which designates nothing.
  const char* ParsePostedValue(const char* text, CXError* error) override {
    (void)ChooseMenuOption(m_menu, platform::Utf8ToUtf16(text ? text : "").c_str(), error);
    return nullptr;
  }

 private:
  CMenuControl& m_menu;
};

}  // namespace menu_detail

// The root's creation reference belongs to the menu; the destructor and TakeRoot give it back
// through DropOption.
CMenuControl::CMenuControl(CElement* owner) : CControl(owner, 0), m_pRoot(new CMenuRootOption(this)) {}

CMenuControl::~CMenuControl() { menu_detail::DropOption(m_pRoot); }

CElementFacade* CMenuControl::CreateFacade() {
  auto* facade = new CMenuFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElement* CMenuControl::FindOptionByBindingName(const char16_t* name) {
  if (!name) return nullptr;
  const char16_t* binding = GetBindingName();
  if (!binding || !*binding) return nullptr;
  const std::u16string bound(binding);
  const std::u16string text(name);
  const size_t lastDot = bound.rfind(u'.');
  // Two prefixes are tried, the longer first. With the binding name "shop.menu", the name
  // "shop.File.Open" fails against all nine characters, then matches the first four, "shop", and
  // leaves "File.Open" to look up. A binding name without a dot makes the second length 0: the
  // whole name is then taken as a path from the root.
  for (const size_t n : {bound.size(), lastDot == std::u16string::npos ? size_t(0) : lastDot}) {
    if (n > text.size()) continue;
    if (n > 0) {
      if (CompareTextsN(text.c_str(), bound.c_str(), int32_t(n), kStrIgnoreCase | kStrIgnoreAccents) != 0) continue;
      // The prefix must end at a dot, otherwise the binding name "menu" would also match
      // "menus.File".
      if (n >= text.size() || text[n] != u'.') continue;
    }
    const std::u16string rest = text.substr(n > 0 ? n + 1 : 0);
    CElement* found = m_pRoot;
    size_t from = 0;
    for (;;) {
      const size_t dot = rest.find(u'.', from);
      const std::u16string part = rest.substr(from, dot == std::u16string::npos ? std::u16string::npos : dot - from);
      // An empty part, as in "File..Open" or after a final dot, ends this attempt without a
      // result.
      found = part.empty() ? nullptr : found->FindElement(part.c_str(), nullptr, 14);
      if (!found || dot == std::u16string::npos) break;
      from = dot + 1;
    }
    if (found) return found;
  }
  return nullptr;
}

void CMenuControl::SetOwner(CElement* owner) {
  CControl::SetOwner(owner);
  m_pRoot->SetOwner(this);
}

CElement* CMenuControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // The upward bit is held back so that the menu's own options are searched before the search with
  // flags 15 is made; passing it here could find an element elsewhere first.
  if (CElement* found = CControl::FindElement(name, alias, flags & ~kFindUpward)) return found;
  if (const int32_t rootFlags = ItemSearchFlags(flags); rootFlags != 0) {
    if (CElement* found = m_pRoot->FindElement(name, alias, rootFlags)) return found;
  }
  if (flags & kFindUpward) return CControl::FindElement(name, alias, 15);
  return nullptr;
}

int32_t CMenuControl::VisitChildren(CElementVisitHelper& helper, int32_t context) {
  if (!helper.HasKind(0)) return 2;
  return m_pRoot->VisitChildren(helper, context);
}

void CMenuControl::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  CControl::RegisterNames(mode, keyAlias, wantedAlias, page);
  if (mode != 0) m_pRoot->RegisterNames(2, m_pRoot->GetAlias(), m_pRoot->GetAlias(), page);
}

void CMenuControl::Refresh(int32_t first, int32_t second) {
  CControl::Refresh(first, second);
  m_pRoot->Refresh(first, second);
}

void CMenuControl::CreateHelpers(int32_t argument) {
  CControl::CreateHelpers(argument);
  m_pRoot->CreateHelpers(argument);
}

void CMenuControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  m_pRoot->PrepareOutput(argument);
}

void CMenuControl::Detach(void* record) {
  // The options are detached before the control, the reverse of the other passes.
  m_pRoot->Detach(record);
  CControl::Detach(record);
}

void CMenuControl::CollectChildren(std::vector<CElement*>& out, int32_t argument) {
  CControl::CollectChildren(out, argument);
  m_pRoot->CollectChildren(out, argument);
}

int32_t CMenuControl::CountDescendants() { return CControl::CountDescendants() + m_pRoot->CountDescendants(); }

CElement* CMenuControl::GetDescendant(int32_t n) {
  if (n < 0) return nullptr;
  const int32_t own = CControl::CountDescendants();
  if (n < own) return CControl::GetDescendant(n);
  // The control's own descendants come first in the numbering. With two of them, n = 3 is the
  // root's descendant 1. This must stay in step with CountDescendants.
  return m_pRoot->GetDescendant(n - own);
}

void CMenuControl::AddIfMatching(const char16_t* groupName, std::vector<CElement*>& out) {
  CControl::AddIfMatching(groupName, out);
  m_pRoot->AddIfMatching(groupName, out);
}

void CMenuControl::OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                                      int32_t flag) {
  CControl::OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, flag);
  // Option sizes derive from the menu's inner size, so they are worked out again once the control
  // has taken the change; the two property setters below do the same.
  m_pRoot->Layout(true);
}

void CMenuControl::SetProperty5(const CValue& value) {
  CControl::SetProperty5(value);
  m_pRoot->Layout(true);
}

void CMenuControl::SetProperty6(const CValue& value) {
  CControl::SetProperty6(value);
  m_pRoot->Layout(true);
}

CControlEventHelperBase* CMenuControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new menu_detail::CMenuEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CMenuControl::CreateDefaultEventHelper() {
  return new menu_detail::CMenuEventHelper(*this, true);
}

void CMenuControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeMenu);
  // Top-level options that repeat the menu's own set drop theirs first.
  if (HasHostFlag4()) {
    if (CFontColourSet* set = m_pRoot->GetOwnFontColours()) {
      // This changes the live options, not just the bytes written. The loop starts below the root:
      // PropagateFontSet on the root itself would compare the root's set with itself and drop it.
      for (int32_t i = 0; i < m_pRoot->GetSubOptionCount(); ++i) {
        COptionElement* option = m_pRoot->GetSubOption(i);
        if (CMenuOption* menuOption = option->AsMenuOption()) {
          menuOption->PropagateFontSet(*set);
        } else {
          option->DropOwnSetEqualTo(*set);
        }
      }
    }
  }
  CControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kMenuVersion);
  m_pRoot->SaveState(stream, menu_detail::SubOptionOptions(options));
  stream.WriteDword(m_nOptionCaptionMode);
  block.End();
}

CMenuRootOption* CMenuControl::LoadRoot(CSerialStream& stream, const CSerialOptions& options) {
  // The new root stays outside the menu until TakeRoot; up to then the caller must drop it on
  // failure.
  auto* root = new CMenuRootOption(this);
  try {
    root->LoadState(stream, menu_detail::SubOptionOptions(options));
  } catch (...) {
    menu_detail::DropOption(root);
    throw;
  }
  return root;
}

void CMenuControl::TakeRoot(CMenuRootOption* root) {
  CMenuRootOption* old = m_pRoot;
  // The new root is in place before the old one is dropped, so m_pRoot never points to a released
  // root.
  m_pRoot = root;
  m_pRoot->SetOwner(this);
  menu_detail::DropOption(old);
}

void CMenuControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeMenu);
  CControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  if (IsDescriptionForm(level)) {
    // The root comes first; the menu's own block only behind its marker.
    CMenuRootOption* root = LoadRoot(stream, options);
    // Without the marker no block follows, and the menu keeps its current caption mode.
    int32_t captionMode = m_nOptionCaptionMode;
    try {
      if (TakeLevelMarker(stream, level, kMenuMarker)) {
        CRichBlockReader block(stream, kMenuOldestVersion, kMenuNewestVersion);
        captionMode = stream.ReadDwordValue();
        block.End();
      }
    } catch (...) {
      menu_detail::DropOption(root);
      throw;
    }
    TakeRoot(root);
    m_nOptionCaptionMode = captionMode;
    return;
  }
  CRichBlockReader block(stream, kMenuOldestVersion, kMenuNewestVersion);
  // In the saved form the root lies inside the menu's block, followed by the caption mode, as
  // SaveState writes them. If the root fails to load, LoadRoot has already dropped it.
  CMenuRootOption* root = LoadRoot(stream, options);
  int32_t captionMode = 0;
  try {
    captionMode = stream.ReadDwordValue();
    block.End();
  } catch (...) {
    menu_detail::DropOption(root);
    throw;
  }
  TakeRoot(root);
  m_nOptionCaptionMode = captionMode;
}

COptionElement* ChooseMenuOption(CMenuControl& menu, const char16_t* path, CXError* error) {
  const std::u16string text(path ? path : u"");
  CElement* found = &menu.Root();
  size_t from = 0;
  for (;;) {
    const size_t dot = text.find(u'.', from);
    const std::u16string part = text.substr(from, dot == std::u16string::npos ? std::u16string::npos : dot - from);
    // A plain option has no sub-options and gives null here, so a path that goes on below a leaf
    // finds nothing.
    CMenuOption* parent = found->AsMenuOption();
    found = nullptr;
    if (parent && !part.empty()) {
      for (int32_t i = 0; i < parent->GetSubOptionCount() && !found; ++i) {
        COptionElement* option = parent->GetSubOption(i);
        const char16_t* name = option->GetName();
        // Names are compared exactly, case included, unlike the prefix in FindOptionByBindingName;
        // of two sub-options with the same name the first is taken.
        if (name && part == name) found = option;
      }
    }
    if (!found || dot == std::u16string::npos) break;
    from = dot + 1;
  }
  auto* option = dynamic_cast<COptionElement*>(found);
  // The root can never be the result: an empty path already clears `found` in the first round.
  if (!option || !option->IsVisibleSelf() || option->GetState() != 0) {
    if (error) error->SetError(errors::kErrElementNotFound, menu.GetName(), text.c_str());
    return nullptr;
  }
  (void)option->RunAction(error);
  return option;
}

}  // namespace qz
