/*
 * Implements tab panes, banner items and DISP panes, the items an owning control is made of: their
 * texts or frame, visibility and saved state. CNamedPane supplies the naming: reading a name
 * applies the owner-based rule and stores the result, so the name follows a changed owner name or
 * position at the next read. Each class saves its base level first, then its own versioned block,
 * and loads in the same order. Tab panes also read the older layout here, while the other two
 * leave it to their base class.
 */
#include "controls/framework/items/Panes.h"

#include <algorithm>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/items/ItemState.h"
#include "controls/framework/items/PaneNaming.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kTabPaneNamesVersion = 12101;
constexpr int32_t kPaneShareMax = 100;

class CBannerItemFacade final : public CElementFacade {
 public:
  explicit CBannerItemFacade(CElement& item) : CElementFacade(item) {}
};

class CDispPaneFacade final : public CElementFacade {
 public:
  explicit CDispPaneFacade(CElement& pane) : CElementFacade(pane) {}
};

void SetTextFromValue(COwnedString& out, const CValue& value) {
  CValue copy(value);
  out.Set(copy.GetTextPtr());
}

void TextToValue(const COwnedString& text, CValue& result) {
  RequireRefOk(result.SetText(text.GetText() ? text.GetText() : u""));
}

}  // namespace

// --- Naming ---

template <typename Base>
const char16_t* CNamedPane<Base>::GetName() const {
  // The name is worked out on each call because the owner's name and the pane's position can
  // change between calls. The stored name is read through CElement, since a virtual call would
  // come back here.
  COwnedString name;
  PaneNameFor(this, name);
  if (!name.Equals(CElement::GetName())) {
    // The pane keeps the name the rule gives it; only the stored text changes.
    const_cast<CNamedPane*>(this)->CElement::SetName(name.GetText());
  }
  // Returns the text the element stores; the local name is destroyed on return.
  return CElement::GetName();
}

template <typename Base>
void CNamedPane<Base>::RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) {
  // Mode 1 goes to the base with its arguments unchanged. In other modes the aliases and page
  // passed in are ignored and the alias is derived from the owner.
  if (mode == 1) {
    Base::RegisterNames(mode, keyAlias, wantedAlias, page);
    return;
  }
  this->SetAlias(PaneAliasFor(this).c_str());
}

// The template bodies are in this source file, so each base class in use needs an instantiation
// here; without it, other files fail to link.
template class CNamedPane<CCaptionedElement>;
template class CNamedPane<CContainerElement>;

// --- Tab panes ---

CElementFacade* CTabPane::CreateFacade() {
  auto* facade = new CControlFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CTabPane::SetProperty3(const CValue& value) {
  COwnedString text;
  SetTextFromValue(text, value);
  SetCaptionText(text.GetText());
}
void CTabPane::GetProperty3(CValue& result) { GetCaptionValue(result); }
void CTabPane::SetProperty96(const CValue& value) { SetCaption(value); }
void CTabPane::GetProperty96(CValue& result) { GetCaption(result, false); }
void CTabPane::SetProperty34(const CValue& value) { SetTextFromValue(m_sImage, value); }
void CTabPane::GetProperty34(CValue& result) { TextToValue(m_sImage, result); }
void CTabPane::SetProperty39(const CValue& value) { SetTextFromValue(m_sTooltip, value); }
void CTabPane::GetProperty39(CValue& result) { TextToValue(m_sTooltip, result); }

void CTabPane::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCaptionedElement::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeTabPane).nLevelType != -1) return;
  CStateBlockWriter block(stream, kVersion);
  WriteItemText(stream, m_sImage.GetText());
  WriteItemText(stream, m_sTooltip.GetText());
  block.End();
}

void CTabPane::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacy(stream, options);
    return;
  }
  CCaptionedElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeTabPane).nLevelType != -1) return;
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  ReadItemText(stream, m_sImage, kTextModeTaggedOrZero);
  ReadItemText(stream, m_sTooltip, kTextModeTaggedOrZero);
  block.End();
}

void CTabPane::LoadLegacy(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t version = stream.ReadBoundedInt(kOldestVersion, kNewestVersion);
  // In this layout the children come before the pane's own name, so they must be read first.
  LoadChildList(stream, options);
  stream.ReadDwordValue();  // the block length of this layout, not checked
  LoadNameAndIdentifier(stream);
  // The comparison is > here but < further down, so version 12101 itself is a mixed case: its
  // caption is still in the older form, while its alias is already read from the stream.
  if (version > kTabPaneNamesVersion) {
    m_oCaption.Load(stream);
  } else {
    COwnedString caption;
    ReadOlderCaption(stream, caption, kCodePage1252);
    SetCaptionText(caption.GetText());
  }
  ReadItemText(stream, m_sImage, 0, kCodePage1252);
  ReadItemText(stream, m_sTooltip, 0, kCodePage1252);
  ApplyState(stream.ReadDwordValue());
  SetVisible(stream.ReadDwordValue() != 0, true);
  if (version < kTabPaneNamesVersion) {
    RegisterNames(2, GetAlias(), GetAlias(), GetPage());
    return;
  }
  if (!ReadAliasText(stream, m_sAlias)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  // A pane with a stored name but an empty alias gets one through RegisterNames; a pane without a
  // stored name keeps the empty alias.
  if (m_sAlias.GetLength() == 0 && CElement::GetName()[0] != 0) {
    RegisterNames(2, GetAlias(), GetAlias(), GetPage());
  }
}

// --- Banner items ---

CElementFacade* CBannerItem::CreateFacade() {
  auto* facade = new CBannerItemFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CBannerItem::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kLevelType).nLevelType != -1) return;
  // The block has no fields, but LoadState expects its frame, so both sides must keep it.
  CStateBlockWriter block(stream, kVersion);
  block.End();
}

void CBannerItem::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::LoadState(stream, options);
  // For the older layout the base load is all there is to read; no block of this level follows.
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  if (CSerialOptions::CopyForLevel(options, kLevelType).nLevelType != -1) return;
  CStateBlockReader block(stream, kVersion, kNewestVersion);
  block.End();
}

// --- DISP panes ---

CElementFacade* CDispPane::CreateFacade() {
  auto* facade = new CDispPaneFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Needs the base to be visible and at least one child to count. A container child counts by its
// own visibility, a child that is no container counts as visible, and a pane without children
// answers 0.
int32_t CDispPane::IsVisible() {
  if (!CContainerElement::IsVisible()) return 0;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    CContainerElement* child = GetChild(i)->AsContainer();
    if (!child || child->IsVisibleSelf()) return 1;
  }
  return 0;
}

void CDispPane::SetProperty11(const CValue& value) {
  auto* owner = dynamic_cast<IDispOwner*>(m_pOwner);
  // The fallback colour comes from the owner when it is an IDispOwner; otherwise it is
  // kStyleColourNone.
  const auto fallback = static_cast<int32_t>(owner ? owner->GetDefaultPaneBackColour() : kStyleColourNone);
  m_oFrame.SetBackColour(static_cast<uint32_t>(ValueToIntegerOrDefault(this, true, value, fallback, -2)));
}
void CDispPane::GetProperty11(CValue& result) { result.SetInt(static_cast<int32_t>(m_oFrame.GetBackColour())); }

// Writing sets the pane's own visibility, but reading goes through IsVisible, which also looks at
// the children. A pane without children therefore reads false even after true was set.
void CDispPane::SetProperty18(const CValue& value) { SetVisible(value.GetAsBoolean(1) != 0, false); }
void CDispPane::GetProperty18(CValue& result) { result.SetBoolean(IsVisible() != 0); }

void CDispPane::SetProperty52(const CValue& value) {
  // Values outside 0 to 100 are pulled to the nearest end: 150 is stored as 100 and -5 as 0.
  m_oFrame.SetOpacity(std::clamp(ValueToInteger(this, true, value), 0, kPaneShareMax));
}
void CDispPane::GetProperty52(CValue& result) { result.SetInt(m_oFrame.GetOpacity()); }

void CDispPane::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeDispPane).nLevelType != -1) return;
  CStateBlockWriter block(stream, kVersion);
  m_oFrame.Save(stream);
  block.End();
}

void CDispPane::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::LoadState(stream, options);
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  if (CSerialOptions::CopyForLevel(options, kTypeDispPane).nLevelType != -1) return;
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  m_oFrame.Load(stream);
  block.End();
}

int32_t CreateTabPane(CElement** out, CElement* parent) {
  *out = new CTabPane(parent);
  return 1;
}

int32_t CreateBannerItem(CElement** out, CElement* parent) {
  *out = new CBannerItem(parent);
  return 1;
}

// Hands the new pane to the caller through out. A failing constructor leaves by exception, so 1 is
// the one value returned.
int32_t CreateDispPane(CElement** out, CElement* parent) {
  *out = new CDispPane(parent);
  return 1;
}

}  // namespace qz
