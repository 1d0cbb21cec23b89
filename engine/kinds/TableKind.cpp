#include "engine/kinds/TableKind.h"

#include <algorithm>

#include "controls/framework/refs/SubElementRefs.h"
#include "engine/tracking/PropertyRef.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

// ---- Columns ------------------------------------------------------------------------

std::u16string CTableColumnAjax::GetTitle() {
  COwnedString caption;
  Column().GetCaptionText(caption);
  return caption.GetText();
}

bool CTableColumnAjax::GetWidth(int32_t& width) {
  if (!Column().IsWidthSet()) return false;
  width = Column().GetWidth();
  return true;
}

namespace {

// The column's table and its index there, the index found last tried first: once or
// twice per displayed cell. Null when the column is in no table.
CTableControl* ShownTable(CTableColumn& column, int32_t& index) {
  CTableControl* table = column.GetTable();
  if (!table) return nullptr;
  index = column.GetColumnIndexHint();
  if (table->GetTableColumn(index) != &column) index = column.GetColumnIndexIn(*table);
  return index >= 0 ? table : nullptr;
}

}  // namespace

void CTableColumnAjax::GetCellValue(int64_t row, CValue& value) {
  CTableColumn& column = Column();
  int32_t index = -1;
  CTableControl* table = ShownTable(column, index);
  if (!table) {
    value.Clear();
    return;
  }
  table->GetShownCellValue(value, row, index, column);
}

void CTableColumnAjax::GetCellColours(int64_t row, uint32_t& text, uint32_t& back) {
  CTableColumn& column = Column();
  int32_t index = -1;
  CTableControl* table = ShownTable(column, index);
  // Only what the cell or its column sets is sent: the row styles are the browser's.
  // Once per displayed cell: the colours are looked up without merging the styles.
  if (!table || !table->GetShownCellColours(row, index, &column, true, text, back)) {
    text = back = kColumnColourNone;
  }
}

// ---- Table --------------------------------------------------------------------------

const char16_t* CTableAjaxList::GetInnerPartText(int32_t query) {
  // A table without a source is designated by no text (not even the empty one).
  const std::u16string& source = Table().GetSourceName();
  return query == 0 && !source.empty() ? source.c_str() : nullptr;
}

bool CTableAjaxList::ApplyListAnswer(const CPendingListAnswer& answer) {
  CTableControl& table = Table();
  // A tree-view table's answer counts rows by display position, which are not the
  // rows tracked: nothing is taken off there, and what remains is forgotten whole.
  if (table.GetTypeCode() != kTypeTreeViewTable && answer.m_nCount > 0) {
    table.PruneTracking(answer.m_llStart, answer.m_nCount);
  }
  return table.GetChangedFrom() != -1 || !table.GetChangedRows().empty();
}

int64_t CTableAjaxList::GetRowCount() { return Table().GetRowCount(); }

int64_t CTableAjaxList::GetRowPosition(int64_t displayIndex) {
  return displayIndex >= 0 && displayIndex < Table().GetRowCount() ? displayIndex : -1;
}

void CTableAjaxList::GetSelectedRows(std::vector<int64_t>& rows) { rows = Table().GetSelection(); }

int64_t CTableAjaxList::GetSelectedRow() { return Table().GetSelectionCount() > 0 ? Table().GetSelectedRow(0) : -1; }

int64_t CTableAjaxList::GetFirstDisplayedRow() { return Table().CListControl::GetFirstDisplayedRow(); }

int64_t CTableAjaxList::GetDisplayedRowCount() { return Table().GetDisplayedCount(); }

void CTableAjaxList::SetFirstDisplayedRow(int64_t row) { Table().CListControl::SetFirstDisplayedRow(row); }

void CTableAjaxList::AdjustScroll(int64_t& start, int32_t& count, int64_t& total, int32_t& end) {
  const int64_t rows = Table().GetRowCount();
  total = rows;
  if (start < 0) start = 0;
  if (start > rows) start = rows;
  if (count < 0) count = 0;
  if (start + count > rows) count = static_cast<int32_t>(rows - start);
  end = start + count >= rows ? 1 : 0;
  Table().CListControl::SetFirstDisplayedRow(start);
}

IAjaxListColumn* CTableAjaxList::GetColumn(int32_t i) {
  return dynamic_cast<IAjaxListColumn*>(Table().GetTableColumn(i));
}

CTableColumn* CTableKind::CreateColumn(const char16_t* name, int32_t kind) {
  if (kind == kTypeCell) return new CCellTableColumnKind(this, name);
  return new CTableColumnKind(this, name, kind);
}

// ---- Creators of the catalogue's rows -----------------------------------------------

namespace {

template <class Element>
int32_t CreatePlain(CElement** out, CElement* parent) {
  *out = new Element(parent);
  return 1;
}

}  // namespace

int32_t CreateTable(CElement** out, CElement* parent) { return CreateKind<CTableKind>(out, parent); }
// Rows 41 and 56: an edit column without a name.
int32_t CreateTableColumn(CElement** out, CElement* parent) {
  *out = new CTableColumnKind(parent, nullptr, kTypeEdit);
  return 1;
}
int32_t CreateCell(CElement** out, CElement* parent) { return CreateKind<CCellControl>(out, parent); }
int32_t CreateCellEx(CElement** out, CElement* parent) { return CreateKind<CCellControlEx>(out, parent); }
int32_t CreateRta(CElement** out, CElement* parent) { return CreateKind<CRtaControl>(out, parent); }
int32_t CreateNavItem(CElement** out, CElement* parent) { return CreatePlain<CNavItem>(out, parent); }

int32_t CreateRowCellRef(CElement** out, CElement* parent) {
  *out = new CRowCellRef(parent, kNoRow, -1);
  return 1;
}

}  // namespace qz
