// The table's saved block (621): its options, then its saved columns, each as its kind,
// its name and its own state, the header grid when it is used, then its breaks (the
// count, then each break pair's block).
// Automatic columns are never saved: loading drops the ones present before reading.
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// A column record is at least its kind, an empty name and the column's own state.
constexpr uint32_t kSmallestColumnRecord = 12;
// A break pair's record is at least its element block and its own block's version and
// length.
constexpr uint64_t kSmallestBreakRecord = 16;
// The description layout keeps breaks from this version.
constexpr int32_t kDescriptionBreaksVersion = 619;
// Columns save their own levels from this version.
constexpr int32_t kOwnColumnLevelsVersion = 620;

// Whether the page that holds the element was made by a format before `format` (no
// page: it was not).
bool TablePageFormatBefore(CElement& element, uint32_t format) {
  IPageSite* page = element.GetPage();
  return page && page->GetPageFormat() < format;
}

}  // namespace

void CTableControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeTable);
  PutRowStylesIntoRecord();  // the control level saves the record
  CListControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kTableVersion);
  stream.WriteDword(m_nSelectionMode);
  stream.WriteDword(m_nRowsPerPage);
  stream.WriteDword(m_nBrowserMode);
  stream.WriteDword(m_nTableOptions);
  stream.WriteDword(m_nDefaultFilterOp);
  CHeaderGroupStore* grid = m_bHeaderGroups ? GetHeaderGroups(false) : nullptr;
  stream.WriteDword(grid ? 1 : 0);
  stream.WriteDword(m_nHostValue);
  const int32_t saved = GetSavedColumnCount();
  stream.WriteDword(saved);
  for (int32_t i = 0; i < static_cast<int32_t>(m_tabColumns.size()); ++i) {
    CTableColumn* column = m_tabColumns[size_t(i)];
    if (column->IsAutomatic()) continue;
    stream.WriteDword(column->GetCellKind());
    stream.WriteTaggedUtf8(column->GetName(), true);
    column->SaveState(stream, CSerialOptions{options.nBits, -1, -1});
  }
  if (grid) grid->Save(stream);
  stream.WriteDword(m_bQuietAdd);
  SaveBreakList(stream, CSerialOptions{options.nBits, -1, -1});
  block.End();
}

void CTableControl::DropHeaderGroups() {
  CHeaderGroupStore* grid = m_pHeaderGroups.pStore;
  if (!grid) return;
  m_pHeaderGroups.pStore = nullptr;
  grid->DetachTable();
  grid->Release();
}

void CTableControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeTable);
  CListControl::LoadState(stream, level);
  TakeRowStylesFromRecord();  // the control level loaded the record
  if (level.nLevelType != -1) return;
  LoadTableLevel(stream, options);
}

void CTableControl::LoadTableLevel(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t version = stream.ReadBoundedInt(kTableOldestVersion, kTableNewestVersion);
  std::unique_ptr<CStateBlockReader> block;
  if (version >= 613) block = std::make_unique<CStateBlockReader>(stream, LengthOnlyBlock{version});
  const bool description = options.Has(CSerialOptions::kLoadLegacy);
  const int32_t selectionMode = stream.ReadDwordValue();
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  if (description) {
    a = stream.ReadDwordValue();
    b = stream.ReadDwordValue();
    c = stream.ReadDwordValue();
  }
  const int32_t rowsPerPage = stream.ReadDwordValue();
  const int32_t browserMode = stream.ReadDwordValue();
  int32_t tableOptions = stream.ReadDwordValue();
  if (description) {
    tableOptions = (tableOptions & ~0x18) | ((a & 1) << 3) | ((b & 1) << 4);
    if (version < 614 && !TablePageFormatBefore(*this, 7024)) tableOptions |= 0x1;
    if (version < 615 && TablePageFormatBefore(*this, 7114)) tableOptions &= ~0x2;
    if (version < 618) tableOptions &= ~0x4;
  }
  const int32_t filterOp = stream.ReadDwordValue();
  const int32_t headerGroups = stream.ReadDwordValue();
  const int32_t hostValue = stream.ReadDwordValue();
  const int32_t count = stream.ReadDwordValue();
  if (count < 0 || static_cast<uint64_t>(count) * kSmallestColumnRecord > stream.Remaining()) ThrowModuleError(310011);

  // The columns are read into a table of their own first: a refused block leaves the
  // table's columns as they were.
  std::vector<std::unique_ptr<CElementRef>> columns;
  columns.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t kind = stream.ReadDwordValue();
    std::u16string unused;
    if (!stream.ReadText(unused, kTextModeTaggedOrZero, kCodePage1252)) ThrowModuleError(310011);
    // The holder first: the column, once made, is never without one.
    columns.push_back(std::make_unique<CElementRef>());
    CTableColumn* column = CreateColumn(nullptr, kind);
    columns.back()->Reset(column);
    column->SetOwner(this);
    // Blocks before 620 hold the plain column's level only, whatever the column.
    if (version < kOwnColumnLevelsVersion) {
      column->CTableColumn::LoadState(stream, CSerialOptions{options.nBits, -1, -1});
    } else {
      column->LoadState(stream, CSerialOptions{options.nBits, -1, -1});
    }
  }
  // The grid's block is read once the columns it follows are the table's: it is
  // stepped over here and read again below.
  uint32_t gridAt = 0;
  if (headerGroups != 0) {
    gridAt = stream.GetPosition();
    const int32_t tag = stream.ReadDwordValue();
    CStateBlockReader(stream, LengthOnlyBlock{tag}).Skip();
  }
  int32_t quietAdd = m_bQuietAdd;
  if (!description || version >= 617) quietAdd = stream.ReadDwordValue();
  // The breaks are read into a list of their own too.
  std::vector<std::unique_ptr<CElementRef>> breaks;
  const bool hasBreaks = !description || version >= kDescriptionBreaksVersion;
  if (hasBreaks) ReadBreakList(stream, CSerialOptions{options.nBits, -1, -1}, breaks);
  if (block) block->End();

  // The new column lists are made before the old columns go: taking them over cannot fail.
  std::vector<CTableColumn*> taken;
  std::vector<int32_t> order;
  taken.reserve(columns.size());
  order.reserve(columns.size());
  DeleteAllColumns();
  DeleteAllRows();
  for (const std::unique_ptr<CElementRef>& column : columns) {
    auto* made = static_cast<CTableColumn*>(column->Get());
    order.push_back(static_cast<int32_t>(taken.size()));
    taken.push_back(made);
    made->AddRef();
  }
  m_tabColumns.swap(taken);
  m_tabColumnOrder.swap(order);
  if (hasBreaks) ReplaceBreaks(breaks);
  m_nSelectionMode = m_nEffectiveSelectionMode = selectionMode;
  m_nRowsPerPage = rowsPerPage;
  // The list's block holds the windowed-browsing bit: the mode is taken as it is.
  m_nBrowserMode = browserMode;
  if (description) SetOption(kListTableBit, (c & 1) != 0);
  m_nTableOptions = version < 621 ? (tableOptions | kTableLinkRowControls) : tableOptions;
  m_nDefaultFilterOp = filterOp;
  m_nHostValue = hostValue;
  m_bQuietAdd = quietAdd;
  m_bHeaderGroups = 0;
  if (headerGroups != 0) {
    const uint32_t after = stream.GetPosition();
    stream.Seek(gridAt, kSeekFromStart);
    CHeaderGroupStore* grid = GetHeaderGroups(true);
    grid->Load(stream);
    stream.Seek(after, kSeekFromStart);
    if (grid->GetLevelCount() > 0) {
      m_bHeaderGroups = 1;
    } else {
      DropHeaderGroups();
    }
  }
  // A value still holding an empty text is the empty saved content.
  if (CValue::IsTextType(GetInitialContent().GetTypeCode()) && CValue::IsEmptyText(GetInitialContent())) {
    CValue bytes;
    RequireRefOk(bytes.SetBinary(CRefBuffer()));
    CListControl::SetProperty30(bytes);
  }
}

// ---- The break list of the block ----------------------------------------------------

void CTableControl::SaveBreakList(CSerialStream& stream, const CSerialOptions& options) {
  stream.WriteDword(GetBreakCount());
  for (int32_t i = 0; i < GetBreakCount(); ++i) GetBreak(i)->SaveState(stream, options);
}

void CTableControl::ReadBreakList(CSerialStream& stream, const CSerialOptions& options,
                                  std::vector<std::unique_ptr<CElementRef>>& breaks) {
  const int32_t count = stream.ReadDwordValue();
  if (count < 0 || static_cast<uint64_t>(count) * kSmallestBreakRecord > stream.Remaining()) {
    ThrowModuleError(310011);
  }
  breaks.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    breaks.push_back(std::make_unique<CElementRef>());
    breaks.back()->Reset(new CBreakPair(this));
    (*breaks.back())->LoadState(stream, options);
  }
}

void CTableControl::ReplaceBreaks(std::vector<std::unique_ptr<CElementRef>>& breaks) {
  m_oBreaks.Reserve(breaks.size());
  while (GetBreakCount() > 0) RemoveBreak(GetBreakCount() - 1);
  for (const auto& pair : breaks) InsertBreak(-1, static_cast<CBreakPair*>(pair->Get()));
  m_oBreaks.ForgetGroupMarks();
}

}  // namespace qz
