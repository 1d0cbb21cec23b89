// One shown cell as the answer writer reads it: its colours, then its value as its
// column shows it. Both run once per cell of the window the writer sends, so the cell
// of a loaded row is found straight from the row's entry, and the column the caller
// holds is not looked up again.
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableCells.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

namespace {

// The cell of the column in a row's cells (null: none there).
const CTableCell* CellOf(const CListRowEntry* entry, int32_t index) {
  const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
  return cells && index >= 0 && size_t(index) < cells->size() ? &(*cells)[size_t(index)] : nullptr;
}

// The writer reads a row's cells one after the other: the cell data of the next cell
// of the row is fetched ahead while this one is shown.
void FetchNextCellData(const CListRowEntry* entry, int32_t index) {
  const auto* cells = static_cast<const CTableCells*>(entry->pStyles);
  if (size_t(index) + 1 < cells->size()) __builtin_prefetch((*cells)[size_t(index) + 1].pData.get());
}

}  // namespace

bool CTableControl::GetShownCellColours(int64_t row, int32_t index, const CTableColumn* column, bool nullForRow,
                                        uint32_t& text, uint32_t& back) {
  // No cell of a table that never had cell data has colours of its own: a column
  // without a style then has nothing to send, and the cell is not read.
  if (!m_bCellDataMade && nullForRow) {
    if (!column) column = GetTableColumn(index);
    if (!column || !column->GetStyle()) return false;
  }
  // A loaded row is neither the pending row nor the placeholder while no row is
  // pending (the placeholder follows the last row).
  const CTableCell* cell = nullptr;
  if (m_nPendingRow < 0 && row >= 0 && row < GetEntryCount()) {
    const CListRowEntry* entry = KeepsRowsInWindow() ? GetRowEntry(row) : MemoryRowEntry(row);
    cell = CellOf(entry, index);
    if (cell && cell->pData) FetchNextCellData(entry, index);
  } else {
    cell = GetCellPtr(index, row);
  }
  const CCellData* data = cell ? cell->pData.get() : nullptr;
  if (!column) column = GetTableColumn(index);
  const CTextStyle* columnStyle = column ? column->GetStyle() : nullptr;
  if (!data && !columnStyle && nullForRow) return false;
  // The cell's own colours first (else the column's, else the row's); a colour left
  // unset comes from the column (for cell data), then from the row, as in the merged
  // style. The colours are kept in locals until the end.
  uint32_t shownText = 0;
  uint32_t shownBack = 0;
  if (data) {
    shownText = data->GetTextColour();
    shownBack = data->GetBackColour();
  } else {
    const CTextStyle& first = columnStyle ? *columnStyle : GetRowStyle(row);
    shownText = first.GetTextColour();
    shownBack = first.GetBackColour();
  }
  if ((IsNoColour(shownText) || IsNoColour(shownBack)) && (data || columnStyle)) {
    const auto fill = [&](const CTextStyle& style) {
      if (IsNoColour(shownText) && !IsNoColour(style.GetTextColour())) shownText = style.GetTextColour();
      if (IsNoColour(shownBack) && !IsNoColour(style.GetBackColour())) shownBack = style.GetBackColour();
    };
    if (data && columnStyle) fill(*columnStyle);
    fill(GetRowStyle(row));
  }
  text = shownText;
  back = shownBack;
  return true;
}

void CTableControl::GetShownCellValue(CValue& out, int64_t row, int32_t index, CTableColumn& column) {
  const CValue* value = nullptr;
  bool plain = false;
  if (m_nPendingRow < 0 && row >= 0 && row < GetEntryCount()) {
    // A loaded row's cell is read once, and a cell without property values of its own
    // in a table without cell attributes has nothing to apply (ApplyCellAttributes
    // would find nothing).
    if (const CTableCell* cell = CellOf(KeepsRowsInWindow() ? GetRowEntry(row) : MemoryRowEntry(row), index)) {
      value = &cell->oValue;
      const CPropertyEntryMap* map = cell->pData ? cell->pData->GetProperties() : nullptr;
      plain = !HasCellAttributes() && (!map || map->GetCount() == 0);
    }
  } else {
    value = GetCellValuePtr(index, row);
  }
  if (value && !value->IsEmpty()) {
    // The row's own properties of the column's control apply while the cell is shown.
    column.GetDisplayedValue(row, *value, 0, out, plain);
    return;
  }
  column.ResetToEmptyValue(out);
}

}  // namespace qz
