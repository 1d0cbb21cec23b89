/*
 * Implements menu options and popup menu options: where their size, link mode, colours and font
 * come from, what running one does, and how they are saved and restored. Colours, alignments and
 * opacity are read through one lookup, which yields the option's own font-and-colour set or else
 * that of the nearest control above. Setters first copy the inherited set, change one entry, and
 * drop the copy again if it ends up equal. Saving and loading use versioned blocks whose fields
 * must be read in the order they were written; the older layout has its own reader. The popup
 * variant extends the same steps with a path that is resolved on demand.
 */
#include "controls/framework/items/OptionElement.h"

#include <utility>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/CloneLinks.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/ItemState.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kLinkKind = 1;
constexpr int32_t kNoMenuLinkMode = 2;
constexpr int32_t kEventAction = 26;
constexpr int32_t kDefaultAlignH = 0;
constexpr int32_t kDefaultAlignV = 1;
constexpr int32_t kDefaultOpacity = 100;
constexpr int32_t kQueryOptionScript = 7;
constexpr int32_t kQueryOptionAction = 23;

// The element property table: {identifier, source, flags}.
constexpr uint16_t kOptionPropertyRows[] = {48, 0xFFFF, 0, 26, 0xFFFF, 3, 193, 26, 0};

// Climbs the owner chain starting one level above the element, so a menu passed in does not find
// itself. The climb ends at a page, so a menu further out than the page is not picked up. Null in
// gives null out.
CElement* FindMenuOf(CElement* element) {
  for (CElement* e = element ? element->GetOwner() : nullptr; e; e = e->GetOwner()) {
    const int32_t type = e->GetTypeCode();
    if (type == kTypeMenu) return e;
    if (type == kTypePage) break;
  }
  return nullptr;
}

// A missing menu and a menu that does not implement IMenuSite both come out of the cast as null,
// and both give mode 2.
int32_t InitialLinkMode(CElement* option) {
  auto* menu = dynamic_cast<IMenuSite*>(FindMenuOf(option));
  return menu ? menu->GetLinkMode() : kNoMenuLinkMode;
}

}  // namespace

// The base receives the owner before m_oLink is initialised; InitialLinkMode depends on that
// order, because it climbs from this element through GetOwner.
COptionElement::COptionElement(CElement* owner)
    : CCaptionedElement(owner, kCaptionPlain),
      m_oLink(kLinkKind, InitialLinkMode(this)),
      m_nDefaultTextColour(kNoColour) {
  // A menu option hands down one dimension: the width when its layout flag is non-zero, otherwise
  // the height. The other one keeps its -1. With flag 0 and an option height of 24, the new option
  // starts with height 24 and width -1.
  if (auto* site = dynamic_cast<IMenuOptionSite*>(GetOwnerMenuOption())) {
    if (site->GetLayoutFlag()) {
      m_nWidth = site->GetOptionWidth();
    } else {
      m_nHeight = site->GetOptionHeight();
    }
  }
}

// Gives back the one reference held on the set and on the procedure. The parameter is not counted:
// AttachProcedure allocated it for this option, so it is deleted.
COptionElement::~COptionElement() {
  if (m_pFontColours) m_pFontColours->Release();
  if (m_pProcedure) m_pProcedure->Release();
  delete m_pParameter;
}

CElementFacade* COptionElement::CreateFacade() {
  auto* facade = new COptionElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Skips one level when the owner's owner is a menu. In menu, option, sub-option, the sub-option
// answers with the menu's facade and not with that of the option holding it. In other cases the
// direct owner answers, and without an owner the result is null.
CElementFacade* COptionElement::GetOwnerFacade() {
  CElement* parent = m_pOwner;
  CElement* grand = parent ? parent->GetOwner() : nullptr;
  CElement* target = grand && grand->GetTypeCode() == kTypeMenu ? grand : parent;
  return target ? target->GetFacade() : nullptr;
}

// The stride is in bytes and the count in rows: nine 16-bit values make 3 rows of 6 bytes. The
// count is written by hand, so a row added to the table must be counted here too.
const uint16_t* COptionElement::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 3;
  stride = 3 * sizeof(uint16_t);
  return kOptionPropertyRows;
}

// Clears kFindSelf before the base search unless the direct owner is a menu option; the other flag
// bits pass through unchanged.
CElement* COptionElement::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  if (!GetOwnerMenuOption()) flags &= ~kFindSelf;
  return CCaptionedElement::FindElement(name, alias, flags);
}

int32_t COptionElement::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  switch (query.GetKind()) {
    case kQueryOptionScript: RequireRefOk(answer.oResult.SetBufferFromText("")); return 1;
    case kQueryOptionAction:
      // The whole || expression is the condition of the ?: operator, so either half alone is
      // enough for "1".
      RequireRefOk(answer.oResult.SetBufferFromText(m_pProcedure || GetChildCount() > 0 ? "1" : "0"));
      return 1;
    default:
      return CCaptionedElement::QueryInfo(query, answer);
  }
}

int32_t COptionElement::GetCloneState() {
  return (m_nOptionBits & kBitAddedByCode) ? 1 : CCaptionedElement::GetCloneState();
}

// Tests the direct owner and no ancestor beyond it. The pointer is borrowed, and callers may pass
// it straight to dynamic_cast, which turns null into null.
CElement* COptionElement::GetOwnerMenuOption() const {
  return m_pOwner && m_pOwner->GetTypeCode() == kTypeMenuOption ? m_pOwner : nullptr;
}

// --- Font-and-colour set ---

CFontColourSet* COptionElement::GetEffectiveFontColours() const {
  if (m_pFontColours) return m_pFontColours;
  // The search ends at the first ancestor that is a control, even when that control is no
  // IFontColourSource or keeps no set; controls further up are not asked. No reference is taken
  // for the caller.
  for (CElement* e = m_pOwner; e; e = e->GetOwner()) {
    if (!e->AsControl()) continue;
    auto* source = dynamic_cast<IFontColourSource*>(e);
    return source ? source->GetFontColourSet() : nullptr;
  }
  return nullptr;
}

// Copies on first write. The inherited set must be looked up before m_pFontColours is assigned, or
// GetEffectiveFontColours would return the new, still unfilled set. The copy is a snapshot: while
// the option keeps it, later changes to the control's set do not reach the option. Callers change
// an entry and then call DropOwnSetIfInherited.
CFontColourSet& COptionElement::OwnFontColours() {
  if (!m_pFontColours) {
    CFontColourSet* inherited = GetEffectiveFontColours();
    m_pFontColours = new CFontColourSet();
    if (inherited) m_pFontColours->CopyFrom(*inherited);
  }
  return *m_pFontColours;
}

// Clears the member for a moment so that GetEffectiveFontColours looks past the own set to the
// control's. If the inherited text colour is 0 and the option was set to 255, the sets differ and
// the own one is put back; setting the colour to 0 again makes them equal, and the option returns
// to inheriting. With nothing to inherit from, the own set stays.
void COptionElement::DropOwnSetIfInherited() {
  if (!m_pFontColours) return;
  CFontColourSet* own = m_pFontColours;
  m_pFontColours = nullptr;
  CFontColourSet* inherited = GetEffectiveFontColours();
  if (inherited && inherited->IsSame(*own)) {
    own->Release();
  } else {
    m_pFontColours = own;
  }
}

void COptionElement::GetTextColour(uint32_t& colour) {
  CFontColourSet* set = GetEffectiveFontColours();
  colour = set ? set->Entry(kTextEntry).colour : kNoColour;
}

void COptionElement::GetBackColour(uint32_t& colour) {
  CFontColourSet* set = GetEffectiveFontColours();
  colour = set ? set->Entry(kBackEntry).colour : kNoColour;
}

// Compares with the set the caller passes, without looking up the owner chain, so it also works
// when that set is not the one the option would inherit.
void COptionElement::DropOwnSetEqualTo(const CFontColourSet& set) {
  if (m_pFontColours && m_pFontColours->IsSame(set)) {
    m_pFontColours->Release();
    m_pFontColours = nullptr;
  }
}

// The new reference is taken before the old one is released, so passing the set the option already
// holds cannot destroy it in between. The set is shared and not copied: a later property setter
// changes it in place for its other holders too.
void COptionElement::SetOwnFontColours(CFontColourSet* set) {
  if (set) set->AddRef();
  if (m_pFontColours) m_pFontColours->Release();
  m_pFontColours = set;
}

void COptionElement::ResetLinkedObject() {
  m_nOptionBits &= ~kBitPre707;
  SetCloneRecord(nullptr);
}

void COptionElement::ExchangeLinkedObject(COptionElement& other) {
  std::swap(m_pProcedure, other.m_pProcedure);
  std::swap(m_pParameter, other.m_pParameter);
}

// --- Properties ---

void COptionElement::SetProperty1(const CValue& /*value*/) { PropertyNotImplemented(); }
void COptionElement::GetProperty1(CValue& /*result*/) { PropertyNotImplemented(); }
void COptionElement::SetProperty21(const CValue& /*value*/) { PropertyNotImplemented(); }
void COptionElement::GetProperty21(CValue& /*result*/) { PropertyNotImplemented(); }

// The counterpart of the constructor: a menu option with layout flag 0 dictates the height, so
// setting it is refused there unless HasHostFlag4 lifts the rule. Outside a menu option the height
// is free.
bool COptionElement::MaySetHeight() {
  if (HasHostFlag4()) return true;
  auto* site = dynamic_cast<IMenuOptionSite*>(GetOwnerMenuOption());
  return !site || site->GetLayoutFlag() != 0;
}

// Mirrors MaySetHeight with the flag reversed and adds one condition: the width is also fixed when
// the owning menu option sits inside another menu option.
bool COptionElement::MaySetWidth() {
  if (HasHostFlag4()) return true;
  CElement* menuOption = GetOwnerMenuOption();
  auto* site = dynamic_cast<IMenuOptionSite*>(menuOption);
  if (!site) return true;
  // A non-null site implies a non-null menuOption, so its owner can be read without another test.
  CElement* above = menuOption->GetOwner();
  return site->GetLayoutFlag() == 0 && !(above && above->GetTypeCode() == kTypeMenuOption);
}

// A write that is not allowed is dropped without an error, and the value is not even converted.
// SetProperty6 behaves the same way for the width.
void COptionElement::SetProperty5(const CValue& value) {
  if (MaySetHeight()) m_nHeight = ValueToInteger(this, true, value);
}
void COptionElement::GetProperty5(CValue& result) { result.SetInt(m_nHeight); }

void COptionElement::SetProperty6(const CValue& value) {
  if (MaySetWidth()) m_nWidth = ValueToInteger(this, true, value);
}
void COptionElement::GetProperty6(CValue& result) { result.SetInt(m_nWidth); }

// Shows the pattern of the colour, opacity and alignment setters: convert the value, change one
// field of the own set, then drop that set if it matches the inherited one again. Converting first
// means that a conversion error leaves no new own set behind.
void COptionElement::SetProperty10(const CValue& value) {
  const int32_t colour = ValueToIntegerOrDefault(this, true, value, static_cast<int32_t>(m_nDefaultTextColour), -2);
  OwnFontColours().Entry(kTextEntry).colour = static_cast<uint32_t>(colour);
  DropOwnSetIfInherited();
}
// The unsigned colour is returned as a signed integer. With no set in reach, kNoColour,
// 0xFBADC0DE, reads as -72498978.
void COptionElement::GetProperty10(CValue& result) {
  uint32_t colour = 0;
  GetTextColour(colour);
  result.SetInt(static_cast<int32_t>(colour));
}

void COptionElement::SetProperty11(const CValue& value) {
  const int32_t colour = ValueToIntegerOrDefault(this, true, value, static_cast<int32_t>(m_nDefaultBackColour), -2);
  OwnFontColours().Entry(kBackEntry).colour = static_cast<uint32_t>(colour);
  DropOwnSetIfInherited();
}
void COptionElement::GetProperty11(CValue& result) {
  uint32_t colour = 0;
  GetBackColour(colour);
  result.SetInt(static_cast<int32_t>(colour));
}

void COptionElement::GetProperty14(CValue& result) { result.SetInt(0); }

void COptionElement::SetProperty34(const CValue& value) {
  // The text pointer belongs to this copy, so the text has to be stored before the method ends.
  // The caller's value is left as it was.
  CValue copy(value);
  m_sImage.Set(copy.GetTextPtr());
}
void COptionElement::GetProperty34(CValue& result) {
  // A string without text can return null, so an empty text is passed on in its place.
  RequireRefOk(result.SetText(m_sImage.GetText() ? m_sImage.GetText() : u""));
}

void COptionElement::SetProperty38(const CValue& value) {
  CValue copy(value);
  RequireRefOk(m_oLink.m_sImageName.SetText(copy.GetTextPtr()));
}
void COptionElement::GetProperty38(CValue& result) {
  RequireRefOk(result.SetText(m_oLink.m_sImageName.GetText() ? m_oLink.m_sImageName.GetText() : u""));
}

void COptionElement::SetProperty39(const CValue& value) {
  CValue copy(value);
  m_sTooltip.Set(copy.GetTextPtr());
}
void COptionElement::GetProperty39(CValue& result) {
  RequireRefOk(result.SetText(m_sTooltip.GetText() ? m_sTooltip.GetText() : u""));
}

// The same 100 is the fallback here and the answer of GetProperty52 when no set is in reach.
void COptionElement::SetProperty52(const CValue& value) {
  const int32_t opacity = ValueToIntegerOrDefault(this, true, value, kDefaultOpacity, kDefaultOpacity);
  OwnFontColours().Entry(kTextEntry).percentage = opacity;
  DropOwnSetIfInherited();
}
void COptionElement::GetProperty52(CValue& result) {
  CFontColourSet* set = GetEffectiveFontColours();
  result.SetInt(set ? set->Entry(kTextEntry).percentage : kDefaultOpacity);
}

// The entry's flag field carries the horizontal alignment, and its word field, used by property
// 54, the vertical one. Their defaults without a set differ: 0 and 1.
void COptionElement::SetProperty53(const CValue& value) {
  OwnFontColours().Entry(kTextEntry).flag = ValueToInteger(this, true, value);
  DropOwnSetIfInherited();
}
void COptionElement::GetProperty53(CValue& result) {
  CFontColourSet* set = GetEffectiveFontColours();
  result.SetInt(set ? set->Entry(kTextEntry).flag : kDefaultAlignH);
}

void COptionElement::SetProperty54(const CValue& value) {
  OwnFontColours().Entry(kTextEntry).word = ValueToInteger(this, true, value);
  DropOwnSetIfInherited();
}
void COptionElement::GetProperty54(CValue& result) {
  CFontColourSet* set = GetEffectiveFontColours();
  result.SetInt(set ? set->Entry(kTextEntry).word : kDefaultAlignV);
}

void COptionElement::SetProperty55(const CValue& value) {
  m_nOptionBits = value.GetAsBoolean(1) ? (m_nOptionBits | kBitSelected) : (m_nOptionBits & ~kBitSelected);
}
void COptionElement::GetProperty55(CValue& result) { result.SetBoolean((m_nOptionBits & kBitSelected) != 0); }

void COptionElement::SetOptionFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText,
                                   uint32_t colour) {
  // This reference points into the own set. It must not be used after DropOwnSetIfInherited, which
  // may release that set.
  CFontColourSet::CEntry& entry = OwnFontColours().Entry(kTextEntry);
  entry.font.SetLogFont(font, sizeText, faceText);
  if (colour != kNoColour) entry.colour = colour;
  DropOwnSetIfInherited();
}

// On false the caller's font is left untouched. The two nulls leave out the size and face texts
// that SetOptionFont accepts.
bool COptionElement::GetOptionFont(LOGFONTW& font) {
  CFontColourSet* set = GetEffectiveFontColours();
  if (!set) return false;
  set->Entry(kTextEntry).font.GetLogFont(&font, nullptr, nullptr);
  return true;
}

// --- Procedure ---

void COptionElement::AttachProcedure(IHostProcedure* procedure, const CValue* parameter) {
  // Taking the new reference first keeps the procedure alive when it is the one already attached.
  if (procedure) procedure->AddRef();
  if (m_pProcedure) m_pProcedure->Release();
  m_pProcedure = procedure;
  delete m_pParameter;
  // A null here is what tells RunAction to run the procedure without a parameter.
  m_pParameter = parameter ? new CValue(*parameter) : nullptr;
}

// Afterwards both options hold a reference to the same procedure, but each owns its own CValue for
// the parameter.
void COptionElement::TakeProcedureFrom(const COptionElement& other) {
  AttachProcedure(other.m_pProcedure, other.m_pParameter);
}

int32_t COptionElement::RunAction(CXError* error) {
  if (!m_pProcedure) return RunElementEventCode(kEventAction, this, GetHostObject(), error);
  IHostProcedureCall* call = m_pProcedure->PrepareCall();
  // When no call can be made the answer is 0; the element's event is not run as a substitute.
  if (!call) return 0;
  int32_t answer = 0;
  // The call carries one reference from PrepareCall, so both ways out must reset and release it.
  // Adding the parameter is inside the try so that a throw there is covered as well.
  try {
    if (m_pParameter) call->AddParameter(*m_pParameter);
    answer = call->Run(error);
  } catch (...) {
    call->Reset();
    call->Release();
    throw;
  }
  call->Reset();
  call->Release();
  return answer;
}

// --- Saved state ---

void COptionElement::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCaptionedElement::SaveState(stream, options);
  // Any level type other than -1 leaves out this block and the clone handle after it. LoadState
  // makes the same test, so both sides need matching options or the reader gets out of step.
  if (CSerialOptions::CopyForLevel(options, kTypeOption).nLevelType != -1) return;
  {
    CStateBlockWriter block(stream, kVersion);
    WriteItemText(stream, m_sImage.GetText());
    WriteItemText(stream, m_sTooltip.GetText());
    stream.WriteDword(static_cast<int32_t>(m_nOptionBits));
    m_oLink.SaveState(stream);
    stream.WriteDword(m_nWidth);
    stream.WriteDword(m_nHeight);
    // The 1 or 0 tells the loader whether a set follows. An inherited set is not written, so the
    // loaded option goes on inheriting from the control above it.
    stream.WriteDword(m_pFontColours ? 1 : 0);
    if (m_pFontColours) m_pFontColours->Save(stream);
    block.End();
  }
  // A clone copy links the loaded option to this one by a handle, never an address.
  if (options.Has(CSerialOptions::kSaveCloneCopy)) {
    stream.WriteDword(static_cast<int32_t>(CCloneLinks::Register(this)));
  }
}

void COptionElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The older layout carries the name, caption and visibility in its own order, so its reader
  // replaces the base class's load and does not follow it.
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacy(stream);
    return;
  }
  CCaptionedElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeOption).nLevelType != -1) return;
  {
    CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
    ReadItemText(stream, m_sImage, kTextModeTaggedOrZero);
    ReadItemText(stream, m_sTooltip, kTextModeTaggedOrZero);
    m_nOptionBits = static_cast<uint32_t>(stream.ReadDwordValue());
    m_oLink.LoadState(stream, options);
    m_nWidth = stream.ReadDwordValue();
    m_nHeight = stream.ReadDwordValue();
    const int32_t hasSet = stream.ReadDwordValue();
    if (hasSet) {
      // Loads into a local set first. If the load throws, the new set is released and the option
      // still holds the one it had.
      auto* set = new CFontColourSet();
      try {
        set->Load(stream);
      } catch (...) {
        set->Release();
        throw;
      }
      if (m_pFontColours) m_pFontColours->Release();
      m_pFontColours = set;
    } else if (m_pFontColours) {
      // No set in the stream means the option inherits, so a set held from before must go.
      m_pFontColours->Release();
      m_pFontColours = nullptr;
    }
    block.End();
  }
  if (options.Has(CSerialOptions::kLoadCloneCopy)) {
    // The procedure and its parameter are not among the saved fields, so a clone copy fetches them
    // from the original option through the handle. If the handle does not lead to an option, they
    // stay as they are.
    CElementRef origin(CCloneLinks::Take(static_cast<uint32_t>(stream.ReadDwordValue())));
    if (auto* option = dynamic_cast<COptionElement*>(origin.Get())) TakeProcedureFrom(*option);
  }
}

// Reads one flat sequence in which the version decides which fields exist, so the order of the
// reads is the format. For version 705 the caption is in the older form, the link and the size
// part are present, the alias is derived instead of read, and kBitPre707 is set without reading a
// value.
void COptionElement::LoadLegacy(CSerialStream& stream) {
  const int32_t version = stream.ReadBoundedInt(kOldestVersion, kNewestVersion);
  LoadNameAndIdentifier(stream);
  // Versions before 708 wrote their texts in the element's code page (1252 here).
  const uint32_t codePage = kCodePage1252;
  COwnedString caption;
  if (version < 709) {
    ReadOlderCaption(stream, caption, codePage);
    SetCaptionText(caption.GetText());
  } else {
    m_oCaption.Load(stream);
  }
  ReadItemText(stream, m_sImage, 0, kCodePage1252);
  SetVisible(stream.ReadDwordValue() != 0, true);
  ReadItemText(stream, m_sTooltip, 0, codePage);
  const bool older = stream.ReadDwordValue() != 0;
  const bool selected = stream.ReadDwordValue() != 0;
  // Assigns the whole word, so bits from before the load are lost; kBitPre707 is decided again at
  // the end.
  m_nOptionBits = (older ? kBitOlder : 0) | (selected ? kBitSelected : 0);
  CRefBuffer groups;
  if (!stream.ReadNarrowText(groups)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  if (groups.GetLength() > 0) {
    COwnedString wide;
    // Widens byte by byte. The cast to unsigned char prevents sign extension where char is signed:
    // byte 0xE9 becomes 0x00E9 and not 0xFFE9.
    for (int32_t i = 0; i < groups.GetLength(); ++i) wide.AppendChar(static_cast<unsigned char>(groups.GetText()[i]));
    SetGroups(wide.GetText());
  }
  if (version > 703) m_oLink.LoadState(stream, CSerialOptions{});
  if (version > 704) {
    stream.ReadDwordValue();  // the block length of this layout, not checked
    ApplyState(stream.ReadDwordValue());
    m_nWidth = stream.ReadDwordValue();
    m_nHeight = stream.ReadDwordValue();
    if (stream.ReadDwordValue()) {
      auto* set = new CFontColourSet();
      try {
        set->Load(stream);
      } catch (...) {
        set->Release();
        throw;
      }
      if (m_pFontColours) m_pFontColours->Release();
      m_pFontColours = set;
    }
  }
  if (version < 706) {
    RegisterNames(2, GetAlias(), GetAlias(), GetPage());
  } else if (!ReadAliasText(stream, m_sAlias)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  // Below 707 the stream has no value for this bit and it is taken as set; from 707 on one more
  // value must be read, and it decides.
  if (version < 707) {
    m_nOptionBits |= kBitPre707;
  } else if (stream.ReadDwordValue() != 0) {
    m_nOptionBits |= kBitPre707;
  } else {
    m_nOptionBits &= ~kBitPre707;
  }
}

// --- Popup menu options ---

class CPopupMenuOptionFacade final : public COptionElementFacade {
 public:
  // m_second receives a facade that is still under construction, so it just stores the reference
  // and reads the element when one of its methods is called.
  explicit CPopupMenuOptionFacade(CPopupMenuOption& option) : COptionElementFacade(option), m_second(*this) {}

  // The second interface: the popup path and flag.
  class CPopupFields {
   public:
    explicit CPopupFields(CPopupMenuOptionFacade& facade) : m_facade(facade) {}
    virtual ~CPopupFields() = default;
    virtual void SetPopupPath(const char16_t* path) { Option().SetPopupPath(path); }
    virtual const char16_t* GetPopupPath() { return Option().GetPopupPath().GetText(); }
    virtual void SetPopupFlag(int32_t flag) { Option().SetPopupFlag(flag); }
    virtual int32_t GetPopupFlag() { return Option().GetPopupFlag(); }

   private:
    // The static_cast relies on the facade's element being the CPopupMenuOption its constructor
    // was given.
    CPopupMenuOption& Option() { return static_cast<CPopupMenuOption&>(m_facade.GetElement()); }
    CPopupMenuOptionFacade& m_facade;
  };

  CPopupFields& Second() { return m_second; }

 private:
  CPopupFields m_second;
};

CPopupMenuOption::CPopupMenuOption(CElement* owner) : COptionElement(owner) {
  CElement* grand = owner ? owner->GetOwner() : nullptr;
  auto* site = dynamic_cast<IMenuOptionSite*>(owner);
  // The || is evaluated before the ?: operator. The flag is 1 when the owner's owner is missing or
  // no control, or when the owner is a menu option with a non-zero layout flag; otherwise it is 0.
  m_bPopupFlag = !(grand && grand->AsControl()) || (site && site->GetLayoutFlag()) ? 1 : 0;
}

CElementFacade* CPopupMenuOption::CreateFacade() {
  auto* facade = new CPopupMenuOptionFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElement* CPopupMenuOption::FindPopup() {
  if (m_sPopup.Length() == 0) return nullptr;
  CElement* found = FindElementByPath(m_sPopup.GetText());
  // The path search hands over a reference. An element of another type must be released here,
  // while a popup's reference passes on to the caller.
  if (found && found->GetTypeCode() != kPopupType) {
    found->Release();
    return nullptr;
  }
  return found;
}

// The alias is copied into a member before the popup is released, because the text belongs to the
// popup. The returned pointer refers to that member, so a later call may invalidate it. Null means
// no popup, an empty text a popup without an alias.
const char* CPopupMenuOption::GetPopupAlias() {
  CElement* popup = FindPopup();
  if (!popup) return nullptr;
  m_sPopupAlias.AssignText(popup->GetAlias());
  popup->Release();
  return m_sPopupAlias.GetText() ? m_sPopupAlias.GetText() : "";
}

// The popup block comes after all that the option level wrote, including a clone handle, and
// LoadState reads in the same order.
void CPopupMenuOption::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  COptionElement::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypePopupMenuOption).nLevelType != -1) return;
  CStateBlockWriter block(stream, kPopupVersion);
  WriteItemText(stream, m_sPopup.GetText());
  stream.WriteDword(m_bPopupFlag);
  block.End();
}

void CPopupMenuOption::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  COptionElement::LoadState(stream, options);
  // The older layout ends with the option's fields, so the path and flag keep their values. The
  // test must come after the base load, which reads that layout.
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  if (CSerialOptions::CopyForLevel(options, kTypePopupMenuOption).nLevelType != -1) return;
  CStateBlockReader block(stream, kPopupVersion, kPopupLastVersion);
  ReadItemText(stream, m_sPopup, 0);
  m_bPopupFlag = stream.ReadDwordValue();
  block.End();
}

int32_t CreateOptionElement(CElement** out, CElement* parent) {
  *out = new COptionElement(parent);
  return 1;
}

int32_t CreatePopupMenuOption(CElement** out, CElement* parent) {
  *out = new CPopupMenuOption(parent);
  return 1;
}

}  // namespace qz
