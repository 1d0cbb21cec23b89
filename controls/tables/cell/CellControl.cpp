/*
 * Implements a cell with two texts, a plane state and an optional value that is its caption, then
 * the kinds built on it and a navigation item. State is saved and loaded from the base class
 * outwards: each level derives its own options with CopyForLevel, lets its base run, and handles
 * its own block only if nLevelType is -1. The two directions must keep the same order, or a block
 * would be read as another level's.
 */
#include "controls/tables/cell/CellControl.h"

#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// A value that cannot be turned into text gives an empty text, so setting property 22 or 23 to
// such a value clears the old text instead of keeping it.
std::u16string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != 0 || !text.GetText()) return {};
  return text.GetText();
}

std::u16string ReadCellText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, kTextModeTaggedOrZero, kCodePage1252)) ThrowModuleError(310011);
  return text;
}

// An empty block after the version of a derived level.
void LoadEmptyLevel(CSerialStream& stream, int32_t oldest, int32_t newest, int32_t* version = nullptr) {
  // The block holds nothing but its version, yet it must be opened and closed so that the stream
  // moves past what SaveEmptyLevel wrote.
  CStateBlockReader block(stream, oldest, newest);
  if (version) *version = block.Version();
  block.End();
}

void SaveEmptyLevel(CSerialStream& stream, int32_t version) {
  CStateBlockWriter block(stream, version);
  block.End();
}

}  // namespace

CCellControl::CCellControl(CElement* owner, int32_t captionMode) : CControl(owner, captionMode) {}

uint32_t CCellControl::GetMemoryFootprint(int32_t unused) {
  // Each character takes 2 bytes: texts of 5 and 3 characters add 2 * 8 + 4 = 20 to the base
  // figure.
  return CControl::GetMemoryFootprint(unused) + 2 * static_cast<uint32_t>(m_sText1.size() + m_sText2.size()) + 4;
}

const uint16_t* CCellControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // {identifier, -1, kind} per row.
  static const uint16_t kRows[9][3] = {{12, 0xFFFF, 2},  {30, 0xFFFF, 0},  {37, 0xFFFF, 0},
                                       {259, 0xFFFF, 5}, {260, 0xFFFF, 0}, {39, 0xFFFF, 1},
                                       {38, 0xFFFF, 1},  {268, 0xFFFF, 1}, {269, 0xFFFF, 1}};
  count = 9;
  // The stride is in bytes: three 16-bit words make 6. The table is static, so the pointer
  // returned stays valid.
  stride = sizeof(kRows[0]);
  return kRows[0];
}

void CCellControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  // The getter of property 96 refuses a cell without the value bit, so such a cell must leave
  // before the caption is read.
  if (!HasValue()) return;
  CValue caption;
  GetPropertyByNumber(96, caption);
  m_oPendingValue = caption;
}

bool CCellControl::OnPlaneChanged(int32_t plane) {
  // Only the low byte counts: plane 1 gives true, plane 256 gives false.
  m_oPlaneState.OnPlaneChanged((plane & 0xFF) != 0, this);
  return true;
}

// Properties 1 and 96 lead to the same caption, and both are refused while the kCellHasValue bit
// is off.
void CCellControl::SetProperty1(const CValue& value) {
  if (!HasValue()) PropertyNotImplemented();
  SetProperty96(value);
}

void CCellControl::GetProperty1(CValue& result) {
  if (!HasValue()) PropertyNotImplemented();
  GetProperty96(result);
}

void CCellControl::SetProperty96(const CValue& value) {
  if (!HasValue()) PropertyNotImplemented();
  SetCaption(value);
}

void CCellControl::GetProperty96(CValue& result) {
  if (!HasValue()) PropertyNotImplemented();
  GetCaption(result, false);
}

// Properties 22 and 23 do not depend on the value bit, so they work on a plain cell too.
void CCellControl::SetProperty22(const CValue& value) { m_sText1 = TextOf(value); }
void CCellControl::GetProperty22(CValue& result) { RequireRefOk(result.SetText110(m_sText1.c_str())); }
void CCellControl::SetProperty23(const CValue& value) { m_sText2 = TextOf(value); }
void CCellControl::GetProperty23(CValue& result) { RequireRefOk(result.SetText110(m_sText2.c_str())); }

void CCellControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCell);
  CControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kCellVersion);
  stream.WriteTaggedUtf8(m_sText1.c_str(), true);
  stream.WriteTaggedUtf8(m_sText2.c_str(), true);
  const auto word = static_cast<int32_t>(m_oPlaneState.GetOptions());
  stream.WriteIntArray(&word, 1);
  block.End();
}

void CCellControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCell);
  CControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  LoadCellLevel(stream, level);
}

void CCellControl::LoadCellLevel(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // Legacy data puts the children ahead of the cell's block, so they must be read before the tag
    // can be looked for.
    LoadChildren(stream, options);
    if (stream.ReadOptionalTag(static_cast<int32_t>(kCellBlockTag)) != 2) return;
  }
  CStateBlockReader block(stream, kCellOldestVersion, kCellNewestVersion);
  const int32_t version = block.Version();
  std::u16string text1 = ReadCellText(stream);
  std::u16string text2 = ReadCellText(stream);
  int32_t extra = -1;
  // Version 15002 alone has this extra word, and the plane word starts with 15004; a 15003 block
  // therefore holds just the two texts.
  if (version == 15002) extra = stream.ReadDwordValue();
  int32_t word = static_cast<int32_t>(m_oPlaneState.GetOptions());
  if (version >= 15004) {
    // The present options serve as the fallback, and for versions before 15004 they are simply set
    // again below, so the plane state does not change.
    const int32_t fallback = word;
    static_cast<void>(stream.ReadIntArray(&word, 1, &fallback));
  }
  block.End();
  // The cell's own fields change only from here on, after the whole block has been read, so a read
  // that throws above leaves them as they were.
  m_oPendingValue.Clear();
  m_sText1 = std::move(text1);
  m_sText2 = std::move(text2);
  // Only bit 0 is taken from the extra word: options 6 with extra 3 become 7. The value -1 means
  // that no word was there.
  if (extra != -1) SetOptions((GetOptions() & ~1u) | (static_cast<uint32_t>(extra) & 1u));
  m_oPlaneState.SetOptions(static_cast<uint32_t>(word));
}

void CCellControlEx::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCellEx);
  CCellControl::SaveState(stream, level);
  if (level.nLevelType == -1) SaveEmptyLevel(stream, kCellExVersion);
}

void CCellControlEx::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCellEx);
  CCellControl::LoadState(stream, level);
  if (level.nLevelType == -1) LoadEmptyLevel(stream, kCellExVersion, kCellExNewestVersion);
}

CRtaControl::CRtaControl(CElement* owner) : CCellControl(owner, kCaptionDynamic) {
  // An RTA control has its value bit on from the start, so properties 1 and 96 work without
  // further setup.
  SetOptions(GetOptions() | kCellHasValue);
}

void CRtaControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeRta);
  CCellControl::SaveState(stream, level);
  if (level.nLevelType == -1) SaveEmptyLevel(stream, kRtaVersion);
}

void CRtaControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeRta);
  CCellControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  int32_t version = 0;
  LoadEmptyLevel(stream, kRtaOldestVersion, kRtaNewestVersion, &version);
  // This must follow the base load, which has restored the caption state by now. Only blocks of
  // version 19001 are converted; one saved again carries 19002 and keeps its state.
  if (version < 19002 && GetCaptionState() == kCaptionPlainChecked) SetCaptionState(kCaptionDynamic);
}

int32_t CNavItem::GetPositionIn(CContainerElement* navigation) const {
  if (!navigation) return 0;
  // Compares addresses among direct children only. Since 0 is also the first child's position, the
  // answer alone does not show whether the item was found.
  for (int32_t i = 0; i < navigation->GetChildCount(); ++i) {
    if (navigation->GetChild(i) == this) return i;
  }
  return 0;
}

void CNavItem::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeNavItem);
  CContainerElement::SaveState(stream, level);
  if (level.nLevelType == -1) SaveEmptyLevel(stream, kNavItemVersion);
}

void CNavItem::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeNavItem);
  CContainerElement::LoadState(stream, level);
  if (level.nLevelType == -1) LoadEmptyLevel(stream, kNavItemVersion, kNavItemNewestVersion);
}

QZ_KIND_PROPERTY_TABLE(Cell, QZ_CELL_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(Rta, QZ_RTA_PROPERTIES)

}  // namespace qz
