/*
 * Stores a button's value as text, together with a mode word, and serves the same value through
 * properties 1 and 34. Writing converts to text, applying a pending value reduces the stored path,
 * and reading converts only the copy handed out.
 */
#include "controls/rich/peel/PeelControl.h"

#include <iterator>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/peel/PeelFacade.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kPeelPropertyRows[][3] = {{12, kNone, 2}, {30, kNone, 0}, {16, kNone, 3}, {181, 16, 0}};

// Texts of older blocks were read in this code page.
constexpr uint32_t kPeelOldCodePage = 1252;

}  // namespace

CElementFacade* CPeelControl::CreateFacade() {
  auto* facade = new CPeelFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

uint32_t CPeelControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = 0;
  // A value whose size cannot be told counts as 0 bytes, whatever the failed call left in size.
  if (m_oValue.Data().GetDataSize(&size) >= kValueFirstError) size = 0;
  return CButtonControl::GetMemoryFootprint(unused) + size;
}

const uint16_t* CPeelControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kPeelPropertyRows));
  stride = static_cast<int32_t>(sizeof(kPeelPropertyRows[0]));
  return kPeelPropertyRows[0];
}

void CPeelControl::SetProperty1(const CValue& value) {
  CValue copy;
  // The conversion goes into a local, so the stored value is replaced only after it has finished.
  CopyValueAsText(value, true, copy);
  m_oValue.Assign(copy);
}

void CPeelControl::GetProperty1(CValue& result) {
  result.Assign(m_oValue);
  ConvertTextValueToAnsiCP(*this, result);
}

void CPeelControl::SetProperty34(const CValue& value) { SetProperty1(value); }
void CPeelControl::GetProperty34(CValue& result) { GetProperty1(result); }

int32_t CPeelControl::ApplyPendingValue(int32_t flags) {
  // When the button applied nothing, the stored value is not reduced again.
  if (!CButtonControl::ApplyPendingValue(flags)) return 0;
  (void)ReduceResourcePathValue(*this, m_oValue, false);
  return 1;
}

void CPeelControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CButtonControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypePeel)) return;
  CRichBlockWriter block(stream, kPeelVersion);
  stream.WriteFields(m_nMode);
  m_oValue.Save(stream);
  block.End();
}

void CPeelControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CButtonControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypePeel)) return;
  CRichBlockReader block(stream, kPeelOldestVersion, kPeelNewestVersion);
  // The fields are read in the order SaveState writes them, into locals, so a read that throws
  // leaves the old mode and value.
  const int32_t mode = stream.ReadDwordValue();
  CValue value;
  value.Load(stream);
  // Only version 15001 texts need widening; later blocks are taken as loaded.
  if (block.Version() == kPeelNarrowTextVersion) WidenTextValueIn(value, kPeelOldCodePage);
  block.End();
  m_nMode = mode;
  m_oValue.Assign(value);
}

QZ_KIND_PROPERTY_TABLE(Peel, QZ_PEEL_PROPERTIES)

}  // namespace qz
