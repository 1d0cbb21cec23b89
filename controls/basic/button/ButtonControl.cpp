/*
 * Gives button and link controls their properties, their saved state and, for links, their
 * address. A button keeps its image name in an image record; a link derives from it but routes
 * property 38 to an address value of its own. State is read level by level, the base control
 * first, and the link reuses the button's loader, whose returned version tells it how to read
 * older link data. Each level reads its fields into locals and assigns them once reading has
 * succeeded, so a throw while reading leaves that level's members as they were.
 */
#include "controls/basic/button/ButtonControl.h"

#include <iterator>
#include <optional>

#include "controls/basic/button/ButtonFacades.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kButtonPropertyRows[][3] = {
    {12, kNone, 2}, {30, kNone, 0},  {16, kNone, 3},  {181, 16, 0},   {25, kNone, 1}, {33, kNone, 1},
    {34, kNone, 1}, {35, kNone, 1},  {36, kNone, 1},  {40, kNone, 1}, {37, kNone, 1}, {39, kNone, 1},
    {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1}, {41, kNone, 1}, {42, kNone, 1}, {44, kNone, 1},
};

// The text of a value as a wide text (empty when it has none).
void TextOf(const CValue& value, CRefString& out) {
  // A value that cannot be copied as text counts as empty, so callers have no status to check.
  if (CValue::CopyAsString(value, 0, nullptr, out) != kValueDone) RequireRefOk(out.SetText(u""));
}

// A text of the older button block, in the control's code page.
void ReadLegacyText(CSerialStream& stream, uint32_t codePage, COwnedString& out) {
  if (!stream.ReadText(out, kTextModeCodePage, codePage)) ThrowModuleError(errors::kErrStreamOverrun);
}

}  // namespace

// --- CButtonControl ---

CButtonControl::CButtonControl(CElement* owner, int32_t actionKind) : CControl(owner, 0), m_action(actionKind, 0) {}

uint32_t CButtonControl::GetMemoryFootprint(int32_t unused) {
  // Texts are counted at two bytes per UTF-16 unit: a ten-character image name adds 20, the
  // terminator not included.
  return CControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(sizeof(CImageRecord)) +
         static_cast<uint32_t>(2 * m_action.m_sImageName.GetLength()) +
         static_cast<uint32_t>(m_action.m_oImageBytes.GetSize());
}

const uint16_t* CButtonControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // Count and stride both come from the array, so a new row needs no other change; the stride is
  // in bytes, three 16-bit words making 6.
  count = static_cast<int32_t>(std::size(kButtonPropertyRows));
  stride = static_cast<int32_t>(sizeof(kButtonPropertyRows[0]));
  return kButtonPropertyRows[0];
}

void CButtonControl::StoreValue(const CValue& value, CValue& target) {
  (void)CopyValueCheckText(value, GetControlCodePage(this), target);
}

CElementFacade* CButtonControl::CreateFacade() {
  auto* facade = new CButtonFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Clears the flags and prefix of the converted element, so the link starts with its value as the
// caption and no prefix. A null facade is passed on to the caller.
CElementFacade* CButtonControl::MakeLinkCopy() {
  CElementFacade* facade = ConvertToType(kTypeLink);
  if (facade) {
    if (auto* link = dynamic_cast<CLinkControl*>(&facade->GetElement())) link->ResetLinkFlags();
  }
  return facade;
}

void CButtonControl::SetProperty38(const CValue& value) {
  CRefString text;
  TextOf(value, text);
  RequireRefOk(m_action.m_sImageName.SetText(text.GetText() ? text.GetText() : u""));
  NotifyPropertyChange(38);
}

void CButtonControl::GetProperty38(CValue& result) {
  (void)result.SetText(m_action.m_sImageName.GetText() ? m_action.m_sImageName.GetText() : u"");
}

// The button's block is written only when the level for kTypeButton comes out as -1.
// LoadButtonLevel makes the same test; the two must stay alike or the stream is read out of step.
void CButtonControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeButton).nLevelType != -1) return;
  CStateBlockWriter block(stream, kButtonVersion);
  m_action.SaveState(stream);
  block.End();
}

void CButtonControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  (void)LoadButtonLevel(stream, options);
}

// Returns the version of the button data, or 0 when this level is not selected and only the base
// state was read.
int32_t CButtonControl::LoadButtonLevel(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeButton).nLevelType != -1) return 0;
  if (options.Has(CSerialOptions::kLoadLegacy)) return LoadLegacyButtonBlock(stream, options);
  CStateBlockReader block(stream, kButtonOldestVersion, kButtonNewestVersion);
  CImageRecord action = m_action;
  action.LoadState(stream, options);
  block.End();
  m_action = std::move(action);
  return block.Version();
}

// The version, read first, selects the layout. Below 7005 the record's fields lie loose in the
// stream beside a value text; from 7005 on they sit in a block and the record loads itself. The
// reading order is the format, so even unused fields must be consumed.
int32_t CButtonControl::LoadLegacyButtonBlock(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t version = stream.ReadBoundedInt(kButtonOldestVersion, kButtonNewestVersion);
  const uint32_t codePage = GetControlCodePage(this);
  std::optional<CStateBlockReader> block;
  if (version >= 7005) block.emplace(stream, LengthOnlyBlock{version});
  const int32_t word = stream.ReadDwordValue();
  COwnedString valueText;
  if (version < 7005) ReadLegacyText(stream, codePage, valueText);
  // The old texts are read whatever this flag says, to keep the position right, but stored only
  // when it is set.
  const bool keepOld = HasHostFlag4();
  COwnedString old1;
  COwnedString old2;
  ReadLegacyText(stream, codePage, old1);
  if (version < 7007) ReadLegacyText(stream, codePage, old2);
  CImageRecord action = m_action;
  if (version < 7005) {
    action.m_nKind = stream.ReadDwordValue();
    ReadLegacyText(stream, codePage, action.m_sSecondText);
    action.m_nNumber = stream.ReadDwordValue();
    COwnedString first;
    if (version >= 7002) ReadLegacyText(stream, codePage, first);
    // Checked before the seek, so that data too short for the 20 skipped bytes raises the overrun
    // here.
    if (stream.Remaining() < 20) ThrowModuleError(errors::kErrStreamOverrun);
    stream.Seek(20, kSeekFromPosition);
    RequireRefOk(action.m_sImageName.SetText(first.GetText() ? first.GetText() : u""));
  } else {
    // Default options are used because the caller's carry the legacy flag.
    action.LoadState(stream, CSerialOptions{});
  }
  (void)options;
  // This must follow the record's own load: at version 7005 the leading word replaces the value
  // just loaded. From 7006 on the word is read and dropped.
  if (version < 7006) action.m_nValue = word;
  if (block) block->End();

  // Everything read: the control takes it.
  m_action = std::move(action);
  if (version < 7008 && keepOld) RequireRefOk(m_oldText1.SetText(old1.GetText() ? old1.GetText() : u""));
  if (version < 7007 && keepOld) RequireRefOk(m_oldText2.SetText(old2.GetText() ? old2.GetText() : u""));
  // Version 7004 still carries a value text, but it is read only to pass over it; below that, the
  // text is set as property 1.
  if (version < 7004) {
    CValue value;
    (void)value.SetText(valueText.GetText() ? valueText.GetText() : u"");
    try {
      SetProperty1(value);
    } catch (const CXPropNomImplemente&) {
      // A kind without a value setter keeps its value.
    }
  }
  return version;
}

// --- CLinkControl ---

uint32_t CLinkControl::GetMemoryFootprint(int32_t unused) {
  return CButtonControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(sizeof(CValue)) +
         static_cast<uint32_t>(2 * m_addressPrefix.size());
}

// Adds the prefix only where it is missing, so storing an address twice does not double it: with
// prefix "a/", both "b" and "a/b" give "a/b". An empty value gives the prefix alone.
void CLinkControl::StoreValue(const CValue& value, CValue& target) {
  CRefString text;
  if (ValueToText(*this, value, GetControlCodePage(this), text) != kValueDone) RequireRefOk(text.SetText(u""));
  std::u16string address(text.GetText() ? text.GetText() : u"");
  if ((m_linkFlags & kLinkHasPrefix) && !m_addressPrefix.empty() && !address.starts_with(m_addressPrefix)) {
    address.insert(0, m_addressPrefix);
  }
  (void)target.SetText(address.c_str());
}

// The pending value becomes the address directly, without the prefix step of StoreValue. The
// caption taken here is what GetProperty16 answers later.
void CLinkControl::PrepareOutput(int32_t argument) {
  CButtonControl::PrepareOutput(argument);
  m_address.Assign(m_oPendingValue);
  if (!(m_linkFlags & kLinkValueIsAddress)) GetProperty3(m_shownCaption);
}

// Returns 0 when nothing is pending, otherwise 1, even if no change was recorded.
int32_t CLinkControl::ApplyPendingValue(int32_t flags) {
  if (m_oPendingValue.IsEmpty()) return 0;
  const CValue pending(m_oPendingValue);
  SetProperty38(pending);
  if (!(flags & kApplyNoChange)) {
    IPageSite* page = nullptr;
    const bool refreshPending = GetRefreshRecord() && GetRefreshRecord()->bPending;
    // The page pointer is used only after PageTracksChanges has answered true; a pending refresh
    // skips the record altogether.
    if (!refreshPending && PageTracksChanges(page)) {
      page->RecordPropertyChange(this, CPropertyChange{38, {-1, -1, -1, -1, -1}});
    }
  }
  return 1;
}

void CLinkControl::SetValueIsAddress(bool on) {
  m_linkFlags = on ? (m_linkFlags | kLinkValueIsAddress) : (m_linkFlags & ~kLinkValueIsAddress);
}

// Flag and text change together: StoreValue needs both, and SaveState writes the text whenever the
// flag is set.
void CLinkControl::SetAddressPrefix(bool on, std::u16string_view prefix) {
  if (on) {
    m_linkFlags |= kLinkHasPrefix;
    m_addressPrefix.assign(prefix);
  } else {
    m_linkFlags &= ~kLinkHasPrefix;
    m_addressPrefix.clear();
  }
}

void CLinkControl::ResetLinkFlags() {
  m_linkFlags = 0;
  m_addressPrefix.clear();
}

CElementFacade* CLinkControl::CreateFacade() {
  auto* facade = new CLinkFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElementFacade* CLinkControl::MakeButtonCopy() { return ConvertToType(kTypeButton); }

// Property 1 stands for property 38 or property 3 depending on the flag; GetProperty1 makes the
// same choice, so a value is read from where it was set.
void CLinkControl::SetProperty1(const CValue& value) {
  if (m_linkFlags & kLinkValueIsAddress) {
    SetProperty38(value);
  } else {
    SetProperty3(value);
  }
}

void CLinkControl::GetProperty1(CValue& result) {
  if (!(m_linkFlags & kLinkValueIsAddress)) {
    GetProperty3(result);
    return;
  }
  result.Assign(m_address);
  ConvertTextValueToAnsi(*this, result);
}

void CLinkControl::GetProperty16(CValue& result) {
  if (HasHostFlag4()) throw CXPropNomImplemente();
  if (m_linkFlags & kLinkValueIsAddress) {
    // Builds the prefixed address in the result and leaves m_address untouched.
    StoreValue(m_oPendingValue, result);
    return;
  }
  result.Assign(m_shownCaption);
}

void CLinkControl::SetProperty38(const CValue& value) {
  StoreValue(value, m_address);
  NotifyPropertyChange(38);
}

void CLinkControl::GetProperty38(CValue& result) {
  // An empty address is answered as an empty text, not as an empty value.
  if (m_address.IsEmpty()) {
    (void)result.SetText110(u"");
    return;
  }
  result.Assign(m_address);
}

void CLinkControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CButtonControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeLink));
  if (CSerialOptions::CopyForLevel(options, kTypeLink).nLevelType != -1) return;
  CStateBlockWriter block(stream, kLinkVersion);
  stream.WriteDword(static_cast<int32_t>(m_linkFlags));
  // The prefix is present only if its flag is set; LoadState tests the same bit in the flags word
  // before it.
  if (m_linkFlags & kLinkHasPrefix) stream.WriteTaggedUtf8(m_addressPrefix.c_str(), true);
  block.End();
}

// Below 7003 no link words are stored: the value is taken as the address and the present prefix
// stays. From 7003 on come two words, each true when non-zero, then the prefix if flagged, then a
// word that is read and dropped.
void CLinkControl::LoadLegacyLinkWords(CSerialStream& stream, int32_t buttonVersion) {
  uint32_t flags = 0;
  std::u16string prefix;
  if (buttonVersion < 7003) {
    flags = m_linkFlags | kLinkValueIsAddress;
    prefix = m_addressPrefix;
  } else {
    if (stream.ReadDwordValue() != 0) flags |= kLinkValueIsAddress;
    if (stream.ReadDwordValue() != 0) flags |= kLinkHasPrefix;
    // Older data wrote the prefix either tagged or as a zero-terminated 8-bit text.
    if ((flags & kLinkHasPrefix) && !stream.ReadText(prefix, 0, 1252)) {
      ThrowModuleError(errors::kErrStreamOverrun);
    }
    (void)stream.ReadDwordValue();
  }
  m_linkFlags = flags;
  m_addressPrefix = std::move(prefix);
}

void CLinkControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeLink);
  const bool selected = level.nLevelType == -1;
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // The link's words come straight after the button data, so the button level must be read
    // first, and its version decides whether there are any.
    const int32_t version = LoadButtonLevel(stream, level);
    if (selected) LoadLegacyLinkWords(stream, version);
    return;
  }
  (void)LoadButtonLevel(stream, level);
  if (!selected) return;
  CStateBlockReader block(stream, kLinkOldestVersion, kLinkNewestVersion);
  const auto flags = static_cast<uint32_t>(stream.ReadDwordValue());
  std::u16string prefix;
  if (flags & kLinkHasPrefix) {
    if (!stream.ReadText(prefix, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  }
  block.End();
  m_linkFlags = flags;
  m_addressPrefix = std::move(prefix);
}

QZ_KIND_PROPERTY_TABLE(Button, QZ_BUTTON_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(Link, QZ_LINK_PROPERTIES)

}  // namespace qz
