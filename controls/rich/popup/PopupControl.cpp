/*
 * Implements two controls that share one saving scheme: a popup with a mode and a delay, and a
 * second control with three texts. Saving runs the base level first, then writes a versioned block
 * of the control's own fields. Loading follows the same order but reads into locals, and the
 * members change only once the block has ended. The property accessors of the second control all
 * go through one indexed pair, SetTextOf and GetTextOf.
 */
#include "controls/rich/popup/PopupControl.h"

#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/popup/PopupFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The control flags a popup is made with: positions reset and kept (bits 1 to 3).
constexpr int32_t kPopupControlFlags[] = {1, 2, 3};

constexpr uint16_t kNone = 0xFFFF;
// GetPropertyTable hands these rows out as a flat pointer with a row count of 9 and a stride of 6
// bytes (three 16-bit words). A row added here needs the count there raised too.
constexpr uint16_t kCmpEvents[9][3] = {{0, kNone, 2},   {12, kNone, 2},  {31, kNone, 0},
                                       {46, kNone, 0},  {251, kNone, 0}, {252, kNone, 2},
                                       {253, kNone, 0}, {254, kNone, 0}, {234, kNone, 2}};

}  // namespace

CPopupControl::CPopupControl(CElement* owner) : CControlTemplate(owner) {
  SetVisible(false, false);
  for (int32_t bit : kPopupControlFlags) SetBindingFlag(bit, true);
}

CElementFacade* CPopupControl::CreateFacade() {
  auto* facade = new CPopupFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CPopupControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypePopup);
  CControlTemplate::SaveState(stream, level);
  // The base level has already been written by now. The popup's own block follows only when the
  // copied options carry -1; LoadState makes the same test, so both sides agree on whether a block
  // is there.
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kPopupVersion);
  stream.WriteDword(m_nPopupMode);
  stream.WriteDword(m_nPopupDelay);
  block.End();
}

void CPopupControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypePopup);
  CControlTemplate::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockReader block(stream, kPopupOldestVersion, kPopupNewestVersion);
  // The locals start from the current members, so a block of version 17100, which holds neither
  // field, leaves mode and delay as they were.
  int32_t mode = m_nPopupMode;
  int32_t delay = m_nPopupDelay;
  if (block.Version() >= kPopupVersion) {
    mode = stream.ReadDwordValue();
    delay = stream.ReadDwordValue();
  }
  block.End();
  m_nPopupMode = mode;
  m_nPopupDelay = delay;
}

CElementFacade* CCmpControl::CreateFacade() {
  auto* facade = new CStaticFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CCmpControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 9;
  stride = sizeof(kCmpEvents[0]);
  return kCmpEvents[0];
}

void CCmpControl::SetTextOf(int32_t i, const CValue& value) {
  COwnedString text;
  GetValueText(*this, value, text);
  // A value without text is stored as an empty string, since a std::u16string can't be assigned
  // from a null pointer.
  m_asTexts[static_cast<size_t>(i)] = text.GetText() ? text.GetText() : u"";
}

void CCmpControl::GetTextOf(int32_t i, CValue& result) {
  RequireRefOk(result.SetText(m_asTexts[static_cast<size_t>(i)].c_str()));
  ConvertTextValueToAnsi(*this, result);
}

void CCmpControl::SetProperty119(const CValue& value) { SetTextOf(0, value); }
void CCmpControl::GetProperty119(CValue& result) { GetTextOf(0, result); }
void CCmpControl::SetProperty120(const CValue& value) { SetTextOf(1, value); }
void CCmpControl::GetProperty120(CValue& result) { GetTextOf(1, result); }
void CCmpControl::SetProperty121(const CValue& value) { SetTextOf(2, value); }
void CCmpControl::GetProperty121(CValue& result) { GetTextOf(2, result); }

void CCmpControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCmp);
  CCmpControlBase::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kCmpVersion);
  for (const std::u16string& text : m_asTexts) stream.WriteTaggedUtf8(text.c_str(), true);
  block.End();
}

void CCmpControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCmp);
  CCmpControlBase::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockReader block(stream, kCmpOldestVersion, kCmpNewestVersion);
  // These start empty, so a block older than 22002 clears the three texts, whereas the popup keeps
  // its present values in that case.
  std::u16string texts[3];
  if (block.Version() >= kCmpVersion) {
    for (std::u16string& text : texts) {
      if (!stream.ReadText(text, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
    }
  }
  block.End();
  // Reached only when each read has succeeded: a failed one throws above and leaves the old texts
  // in place.
  for (size_t i = 0; i < 3; ++i) m_asTexts[i] = std::move(texts[i]);
}

QZ_KIND_PROPERTY_TABLE(Cmp, QZ_CMP_PROPERTIES)

}  // namespace qz
