/*
 * Keeps a pane's open flag with one height for each state, and carries them through property
 * access, applying and serialization. The current height belongs to whichever state m_bOpen names,
 * so property 5 and ApplyPendingValue write it to the open or the closed field accordingly. The
 * open flag itself is not written to the stream: a loaded pane takes its state from m_bInitialOpen
 * once ApplyPendingValue runs with kHsApplyInitialState.
 */
#include "controls/rich/pane/HsControl.h"

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/pane/HsFacade.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

CElementFacade* CHsControl::CreateFacade() {
  auto* facade = new CHsFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CHsControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // Static, since the caller receives a bare pointer to the rows; the stride is 6 bytes, three
  // 16-bit words. The count below must follow the number of rows.
  static const uint16_t kRows[4][3] = {{12, 0xFFFF, 2}, {107, 0xFFFF, 0}, {259, 0xFFFF, 5}, {260, 0xFFFF, 0}};
  count = 4;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

void CHsControl::SetOpenHeight(int32_t height) {
  m_nOpenHeight = height;
  if (height < m_nClosedHeight) m_nClosedHeight = height;
}

void CHsControl::SetProperty1(const CValue& value) {
  const int32_t b = value.GetAsBoolean(0) ? 1 : 0;
  if (b != m_bOpen) m_bOpen = m_bOpen ? 0 : 1;
  // Sent even when the state did not change. Property 127 also arrives here, so it notifies under
  // kPropValue too.
  NotifyPropertyChange(kPropValue);
}
void CHsControl::GetProperty1(CValue& result) { (void)result.SetBoolean(m_bOpen); }

void CHsControl::SetProperty127(const CValue& value) {
  CValue inverse;
  (void)inverse.SetBoolean(value.GetAsBoolean(0) ? 0 : 1);
  SetProperty1(inverse);
}
void CHsControl::GetProperty127(CValue& result) { (void)result.SetBoolean(m_bOpen ? 0 : 1); }

void CHsControl::SetProperty16(const CValue& value) { m_bInitialOpen = value.GetAsBoolean(0) ? 1 : 0; }
void CHsControl::GetProperty16(CValue& result) { (void)result.SetBoolean(m_bInitialOpen); }

void CHsControl::SetProperty96(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CHsControl::GetProperty96(CValue& /*result*/) { throw CXPropNomImplemente(); }

void CHsControl::SetProperty5(const CValue& value) {
  const int32_t a = ValueToInteger(this, true, value);
  if (m_bOpen) {
    CCellControl::SetProperty5(value);
    m_nOpenHeight = a;
  } else {
    CValue height;
    // While closed, the cell's height moves by the change in closed height: at height 40 with a
    // closed height of 24, a new value of 30 gives 40 + 30 - 24 = 46.
    height.SetInt(GetHeight() + a - m_nClosedHeight);
    CCellControl::SetProperty5(height);
    m_nClosedHeight = a;
  }
}

int32_t CHsControl::ApplyPendingValue(int32_t flags) {
  const int32_t applied = CCellControl::ApplyPendingValue(flags);
  if (flags & kHsApplyInitialState) m_bOpen = m_bInitialOpen;
  (m_bOpen ? m_nOpenHeight : m_nClosedHeight) = GetHeight();
  // The open height wins: a pane closed at height 250 with an open height of 200 ends with a
  // closed height of 200.
  if (m_nOpenHeight < m_nClosedHeight) m_nClosedHeight = m_nOpenHeight;
  return applied;
}

void CHsControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCellControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeHs)) return;
  CRichBlockWriter block(stream, kHsVersion);
  // LoadHsLevel reads the fields in this same order; changing it needs a new version.
  stream.WriteFields(m_bInitialOpen, m_nClosedHeight, m_nOpenHeight, m_nSetting1, m_nSetting2);
  block.End();
}

void CHsControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CCellControl::LoadState(stream, options);
  if (OwnsLevel(options, kTypeHs)) LoadHsLevel(stream, options);
}

void CHsControl::LoadHsLevel(CSerialStream& stream, const CSerialOptions& options) {
  // Read into locals first, so a read that throws leaves this level's fields as they were.
  // m_nSetting2 is the starting value because a description of version 1100 does not carry that
  // word.
  int32_t initial = 0, closed = 0, open = 0, setting1 = 0, setting2 = m_nSetting2;
  if (IsDescriptionForm(options)) {
    // The page description: the version and four words come before the length.
    const int32_t version = stream.ReadBoundedInt(kHsOldestVersion, kHsNewestVersion);
    stream.ReadFields(initial, closed, open, setting1);
    CRichBlockReader block(stream, LengthOnlyBlock{version});
    if (version >= kHsVersion) setting2 = stream.ReadDwordValue();
    block.End();
  } else {
    CRichBlockReader block(stream, kHsOldestVersion, kHsNewestVersion);
    stream.ReadFields(initial, closed, open, setting1, setting2);
    block.End();
  }
  m_bInitialOpen = initial;
  m_nClosedHeight = closed;
  m_nOpenHeight = open;
  m_nSetting1 = setting1;
  m_nSetting2 = setting2;
}

QZ_KIND_PROPERTY_TABLE(Hs, QZ_HS_PROPERTIES)

}  // namespace qz
