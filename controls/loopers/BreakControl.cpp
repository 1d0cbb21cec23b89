/*
 * A band is one strip of a table's break, and most of what it answers comes from the table that
 * owns it. It finds that table through its owner on demand, asks it for the index of the break
 * pair holding the band, and uses that index with the current row to read or set a group's state.
 * Controls inside the band talk to its nested column host, which passes their requests on to the
 * same table and falls back to a neutral answer when there is none. The band keeps only its height
 * and its header flag itself. Of these two, the saving code here writes just the height, and
 * loading accepts a current and a legacy layout.
 */
#include "controls/loopers/BreakControl.h"

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/loopers/LooperControl.h"
#include "controls/tables/table/TableControl.h"
#include "controls/loopers/LooperFacade.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kLegacyCommonVersion = 1002;
constexpr int32_t kLegacyVisibleVersion = 1003;

}  // namespace

CBreakControl::CBreakControl(CElement* owner, bool header) : CContainerElement(owner), m_bHeader(header ? 1 : 0) {}

CElementFacade* CBreakControl::CreateFacade() {
  auto* facade = new CBreakFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CTableControl* CBreakControl::GetTable() const { return m_pOwner ? m_pOwner->AsTable() : nullptr; }

// The out argument is required by the table's lookup, but its answer is dropped here, because the
// band already knows from its own flag which side it is.
int32_t CBreakControl::GetBreakIndex() const {
  CTableControl* table = GetTable();
  int32_t header = 0;
  return table ? table->FindBreakOfBand(this, header) : -1;
}

// The group of the table's current row at the band's break, as the table keeps it.
void CBreakControl::SetProperty72(const CValue& value) {
  if (!IsHeader()) ThrowModuleError(errors::kErrPropertyNotOnBreakFooter, kPropCollapsed);
  CTableControl* table = GetTable();
  const int64_t row = table ? table->GetValidCurrentRow() : -1;
  const int32_t index = GetBreakIndex();
  // Both values stay at -1 without a table, so this test also guards the pointer used below. An
  // empty table or a band outside any pair makes the call a silent no-op.
  if (row < 0 || index < 0) return;
  table->SetGroupState(row, index, value.GetAsBoolean(0) != 0 ? 1 : 0, 0);
}

void CBreakControl::GetProperty72(CValue& result) {
  if (!IsHeader()) ThrowModuleError(errors::kErrPropertyNotOnBreakFooter, kPropCollapsed);
  CTableControl* table = GetTable();
  const int64_t row = table ? table->GetValidCurrentRow() : -1;
  const int32_t index = GetBreakIndex();
  // The comparisons run before the table is touched, so a band without a table, current row or
  // pair reads as false.
  result.SetBoolean(row >= 0 && index >= 0 && table->GetGroupState(row, index) != 0 ? 1 : 0);
}

void CBreakControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::SaveState(stream, options);
  // A level type other than -1 ends the record after the container's part. LoadState makes the
  // same test at the same place, and the two must stay in step or the stream is misread.
  if (CSerialOptions::CopyForLevel(options, kTypeBreak).nLevelType != -1) return;
  CStateBlockWriter block(stream, kBreakVersion);
  stream.WriteDword(m_nInteger);
  block.End();
}

void CBreakControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacy(stream, options);
    return;
  }
  CContainerElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeBreak).nLevelType != -1) return;
  CStateBlockReader block(stream, kBreakOldestVersion, kBreakNewestVersion);
  const int32_t integer = stream.ReadDwordValue();
  block.End();
  // The height is assigned after the block has been closed, so an exception thrown while reading
  // leaves the old one in place.
  m_nInteger = integer;
}

// The older layout puts the version first, then the children, the height and a block whose content
// grew with the version. Version 1001 has no name, 1002 adds name and identifier, and 1003 adds
// visibility and alias. The reads must keep this order.
void CBreakControl::LoadLegacy(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t version = stream.ReadBoundedInt(kBreakOldestVersion, kBreakNewestVersion);
  LoadChildList(stream, options);
  m_nInteger = stream.ReadDwordValue();
  CStateBlockReader block(stream, LengthOnlyBlock{version});
  if (version >= kLegacyCommonVersion) LoadNameAndIdentifier(stream);
  if (version >= kLegacyVisibleVersion) {
    SetVisible(stream.ReadDwordValue() != 0, true);
    CRefBuffer alias;
    if (!stream.ReadNarrowText(alias)) ThrowModuleError(errors::kErrStreamOverrun);
    SetAlias(alias.GetText());
  }
  block.End();
}

// ---- The band's column host ---------------------------------------------------------

ITableColumnHost* CBreakControl::CBandHost::Table() const { return m_band.GetTable(); }

bool CBreakControl::CBandHost::HasAttributeColumn(CElement* control, int32_t property) {
  ITableColumnHost* table = Table();
  return table && table->HasAttributeColumn(control, property);
}

CTableColumn* CBreakControl::CBandHost::FindAttributeColumn(CElement* control, int32_t property, int32_t& index) {
  // Set before the table is looked for, so the caller gets a defined index even when there is no
  // table.
  index = -1;
  ITableColumnHost* table = Table();
  return table ? table->FindAttributeColumn(control, property, index) : nullptr;
}

CTableColumn* CBreakControl::CBandHost::CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) {
  index = -1;
  ITableColumnHost* table = Table();
  return table ? table->CreateAttributeColumnFor(control, property, index) : nullptr;
}

bool CBreakControl::CBandHost::IsBoundToTableSource(CElement* control) {
  ITableColumnHost* table = Table();
  return table && table->IsBoundToTableSource(control);
}

const char16_t* CBreakControl::CBandHost::GetTableName() {
  ITableColumnHost* table = Table();
  return table ? table->GetTableName() : u"";
}

int64_t CBreakControl::CBandHost::AddEmptyRow() {
  ITableColumnHost* table = Table();
  return table ? table->AddEmptyRow() : -1;
}

// Asks the table for its pending row directly, where the neighbouring methods go through the host
// interface.
bool CBreakControl::CBandHost::IsInputPlaceholderRow(int64_t row) {
  CTableControl* table = m_band.GetTable();
  return table && table->IsPendingRow(row);
}

bool CBreakControl::CBandHost::SetCellValue(int32_t column, int64_t row, const CValue& value) {
  ITableColumnHost* table = Table();
  return table && table->SetCellValue(column, row, value);
}

const CValue* CBreakControl::CBandHost::GetCellValuePtr(int32_t column, int64_t row) {
  ITableColumnHost* table = Table();
  return table ? table->GetCellValuePtr(column, row) : nullptr;
}

CElement* CBreakControl::CBandHost::GetTable() {
  ITableColumnHost* table = Table();
  return table ? table->GetTable() : nullptr;
}

bool CBreakControl::CBandHost::CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) {
  ITableColumnHost* table = Table();
  return table && table->CopyBindingToColumn(control, column, flag);
}

}  // namespace qz

namespace qz {

// The registry's row 65: a header band (a footer is a header told otherwise).
int32_t CreateBreak(CElement** out, CElement* parent) {
  *out = new CBreakControl(parent, true);
  return 1;
}

QZ_KIND_PROPERTY_TABLE(Break, QZ_BREAK_PROPERTIES)

}  // namespace qz
