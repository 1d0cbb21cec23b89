// The table and its data file: writing a row's record (added or modified) and deleting
// it through the host's record context; the columns' values kept around a posted row;
// the table family's row object and operation; the current row's background.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/indexed/IndexedElements.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The error kind the data file's errors are asked for.
constexpr int32_t kDataFileErrorKind = 2000;

// Releases an item accessor of the record context.
struct CItemHolder {
  IHostDataItem* pItem;
  ~CItemHolder() {
    if (pItem) pItem->Release();
  }
};

// The data file's error as the table throws it: the context's error object, its code
// of the data-file kind asked for (which also clears it).
[[noreturn]] void ThrowDataFileError(IHostRecordContext& context) {
  _CXErrorModule31 failure(context.ErrorObject());
  int32_t code = 0;
  static_cast<void>(context.LastError(&code, kDataFileErrorKind));
  if (failure.IsCleared()) failure.SetError(gModuleErrorSource, errors::kErrCannotExecute);
  throw failure;
}

}  // namespace

// ---- Records into rows --------------------------------------------------------------

int32_t CTableControl::GetValueCount() { return GetColumnCount(); }

void CTableControl::ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) {
  (void)flags;
  if (!values) return;
  const char16_t* file = GetSourceName().c_str();
  const int32_t columns = std::min(count, GetColumnCount());
  for (int32_t i = 0; i < columns; ++i) {
    CTableColumn* column = m_tabColumns[size_t(i)];
    CValue& value = values[i];
    // The column's empty value stands when its item cannot be read.
    column->ReadBoundValue(context, file, value);
    CValue stored;
    if (column->StoreCellValue(stored, value, -1) == 0) value = std::move(stored);
  }
}

std::unique_ptr<CTableCells> CTableControl::CellsFromRecord(CValue* values, int32_t count) {
  auto cells = CTableCells::Create(m_tabColumns.size());
  for (size_t i = 0; i < cells->size(); ++i) {
    CValue& cell = (*cells)[i].oValue;
    if (values && i < size_t(std::max(count, 0))) {
      cell = std::move(values[i]);
    } else {
      m_tabColumns[i]->ResetToEmptyValue(cell);
    }
  }
  return cells;
}

void CTableControl::ReplaceRowCells(CListRowEntry& entry, std::unique_ptr<CTableCells> cells) {
  auto* old = static_cast<CTableCells*>(entry.pStyles);
  if (m_bFiltered && old) {
    // While filtered the all-rows copy owns the cells: the row's entry there follows.
    for (CHiddenRow& hidden : m_tabAllRows) {
      if (hidden.pCells.get() == old) {
        entry.pStyles = cells.get();
        hidden.pCells = std::move(cells);
        return;
      }
    }
  }
  ReleaseRowData(entry);
  entry.pStyles = cells.release();
}

int64_t CTableControl::AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) {
  std::unique_ptr<CTableCells> cells = CellsFromRecord(values, count);
  // The list keeps the first value's text as the row's text.
  CValue first;
  if (!cells->empty()) first = cells->front().oValue;
  const int64_t row = CListControl::AddRow(&first, 1, position, element);
  if (row < 0) return -1;
  MutableRowEntry(row)->pStyles = cells.release();
  return row;
}

int32_t CTableControl::SetRow(int64_t row, CValue* values, int32_t count, int32_t position,
                              IHostContentElement* element) {
  if (row < 0 || row >= GetEntryCount()) return 0;
  std::unique_ptr<CTableCells> cells = CellsFromRecord(values, count);
  CValue first;
  if (!cells->empty()) first = cells->front().oValue;
  if (!CListControl::SetRow(row, &first, 1, position, element)) return 0;
  ReplaceRowCells(*MutableRowEntry(row), std::move(cells));
  return 1;
}

void CTableControl::OnRecordRowAdded(IHostRecordContext& context, int64_t row) {
  CListRowEntry* entry = MutableRowEntry(row);
  if (!entry) return;
  const int32_t count = GetValueCount();
  std::vector<CValue> values(size_t(std::max(count, 0)));
  ReadRecordValues(&context, values.data(), count, 0);
  // The row keeps the list's text (display and stored item); its cells are the record's.
  ReplaceRowCells(*entry, CellsFromRecord(values.data(), count));
}

// ---- A renamed source ------------------------------------------------------------------

void CTableControl::OnSourceRenamed(const std::u16string& oldName, const std::u16string& newName) {
  SetSourceName(newName.c_str());
  for (CTableColumn* column : m_tabColumns) {
    column->RenameSource(oldName, newName);
    // A link made for the old source is made again, for the new one, when next bound.
    if (column->HasResolver() && !oldName.empty() && column->GetResolvedSource() == oldName) column->ResetDataItem();
  }
}

void CTableControl::SetProperty22(const CValue& value) {
  CRefString text;
  const std::u16string newName =
      CValue::CopyAsString(value, 0, nullptr, text) == 0 && text.GetText() ? text.GetText() : u"";
  const std::u16string oldName = GetSourceName();
  if (oldName != newName) OnSourceRenamed(oldName, newName);
  // The list reads the renamed source again.
  CListControl::SetProperty22(value);
}

// ---- Writing and deleting records ---------------------------------------------------

void CTableControl::WriteRowRecord(int64_t row, bool isNew) {
  IHostRecordContext* context = RecordContext();
  if (!context || GetSourceName().empty()) ThrowModuleError(errors::kErrNoDataContext);
  // The record's position first: finding it may read the row, whose cells follow.
  const int32_t recordPosition = isNew || IsPendingRow(row) ? -1 : RecordPositionOfRow(row);
  CTableCells* cells = GetRowCells(row);
  if (!cells) return;
  const std::u16string recordFile = RecordFileOfRow(row);
  const char16_t* file = recordFile.c_str();
  CListRowEntry* entry = IsPendingRow(row) ? nullptr : MutableRowEntry(row);
  if (recordPosition != -1 && !context->RestorePosition(recordPosition, kRestoreCurrent)) {
    ThrowDataFileError(*context);
  }
  // The bound columns' cells go into their items, then the record is written.
  for (size_t i = 0; i < m_tabColumns.size() && i < cells->size(); ++i) {
    CTableColumn* column = m_tabColumns[i];
    if (!column->IsBound() || !IsColumnOfFile(*column, recordFile)) continue;
    const std::u16string item = column->GetBoundItemName();
    if (item.empty()) continue;
    CItemHolder holder{context->ItemAccessor(file, item.c_str())};
    if (!holder.pItem || !holder.pItem->Write((*cells)[i].oValue, 1, 0)) ThrowDataFileError(*context);
  }
  BeforeRecordWritten(*context, file);
  if (!(isNew ? context->AddRecord(file) : context->ModifyRecord(file))) ThrowDataFileError(*context);
  // A copied file's new row keeps the position of its record from now on.
  if (isNew && entry && GetSourceKind() == kSourceCopiedFile) {
    int32_t position = -1;
    if (context->SavePosition(&position, file, GetBrowseItem().c_str(), 0)) {
      if (entry->nPosition != -1) context->FreePosition(entry->nPosition);
      entry->nPosition = position;
    }
  }
}

bool CTableControl::DeleteRecordRow(int64_t row, CXError* error) {
  IHostRecordContext* context = RecordContext();
  if (!context || GetSourceName().empty()) {
    if (error) error->SetError(errors::kErrNoDataContext);
    return false;
  }
  if (GetSourceKind() == kSourceBrowsedFile && row >= GetRowCount()) static_cast<void>(ComputeRowCount(row));
  const int32_t recordPosition = RecordPositionOfRow(row);
  if (recordPosition == -1) {
    const std::u16string oneBased = platform::Utf8ToUtf16(std::to_string(row + 1));
    if (error) error->SetError(errors::kErrRowWithoutRecord, oneBased.c_str(), NameForErrors());
    return false;
  }
  const std::u16string recordFile = RecordFileOfRow(row);
  const char16_t* file = recordFile.c_str();
  if (!context->RestorePosition(recordPosition, kRestoreCurrent) || !context->DeleteRecord(file)) {
    if (error && error->IsCleared()) error->CopyFrom(context->ErrorObject());
    int32_t code = 0;
    static_cast<void>(context->LastError(&code, kDataFileErrorKind));
    return false;
  }
  if (GetSourceKind() == kSourceBrowsedFile) {
    // The window is read again from the file: the deleted record is no longer there.
    const int64_t current = GetCurrentRow();
    RefreshFromFile();
    if (current >= 0 && GetRowCount() > 0) SetCurrentRow(std::min(current, GetRowCount() - 1), 2);
  }
  return true;
}

// ---- Edit snapshots -----------------------------------------------------------------

void CTableControl::TakeEditSnapshots(int64_t row) {
  m_tabEditSnapshots.clear();
  m_bEditSnapshots = false;
  if (!m_bSnapshotFlag || m_nInputState == 2) return;
  m_tabEditSnapshots.reserve(m_tabColumns.size());
  for (CTableColumn* column : m_tabColumns) {
    m_tabEditSnapshots.push_back(std::make_unique<CPropertySnapshot>());
    column->TakeSnapshot(*m_tabEditSnapshots.back(), row);
  }
  m_bEditSnapshots = true;
}

void CTableControl::RestoreEditSnapshots() {
  if (!m_bEditSnapshots) return;
  for (size_t i = m_tabEditSnapshots.size(); i-- > 0;) {
    if (i < m_tabColumns.size()) m_tabColumns[i]->RestoreSnapshot(*m_tabEditSnapshots[i]);
  }
  m_tabEditSnapshots.clear();
  m_bEditSnapshots = false;
}

// ---- The key item of an inserted row ------------------------------------------------

void CTableControl::CopyKeyItemToRow(int64_t row) {
  if (GetSourceName().empty() || GetSourceKind() == kSourceInMemory || GetBrowseItem().empty()) return;
  IHostRecordContext* context = RecordContext();
  if (!context) return;
  const int32_t column = FindColumnByBoundItem(GetBrowseItem(), false);
  if (column < 0) return;
  CItemHolder holder{context->ItemAccessor(GetSourceName().c_str(), GetBrowseItem().c_str())};
  CValue key;
  if (holder.pItem && holder.pItem->Read(key, 1, 0)) static_cast<void>(StoreCellValue(column, row, key));
}

// ---- The table family ---------------------------------------------------------------

CElement* CTableControl::MakeTableObject(intptr_t argument) {
  const int64_t row = static_cast<int64_t>(argument) - 1;
  if (argument < 1 || row >= GetRowCount()) return nullptr;
  return new CTableRowElement(this, row);
}

intptr_t CTableControl::RunTableOperation(intptr_t value, CXError* error) {
  const int64_t row = static_cast<int64_t>(value) - 1;
  if (value < 1 || !ValidateRow(row, kRowMustExist, error)) return 0;
  SetCurrentRow(row, 2);
  return 1;
}

// ---- Cell colours --------------------------------------------------------------------

bool CTableControl::GetEffectiveCellColours(int64_t row, int32_t column, bool nullForRow, uint32_t& text,
                                            uint32_t& back) {
  return GetShownCellColours(row, column, nullptr, nullForRow, text, back);
}

// ---- The current row's background ----------------------------------------------------

uint32_t CTableControl::GetFirstCellBackColour(int64_t row) {
  const CCellData* data = GetCellData(row, 0);
  return data ? data->GetBackColour() : GetRowStyle(row).GetBackColour();
}

bool CTableControl::GetRowColour(int64_t row, int32_t property, uint32_t& colour) {
  const CCellData* data = GetCellData(row, 0);
  if (!data) return false;
  colour = property == kPropColour ? data->GetTextColour() : data->GetBackColour();
  return true;
}

bool CTableControl::GetEffectiveRowTextColour(int64_t row, uint32_t& colour) {
  if (row < 0 || row >= GetRowCount()) return false;
  colour = GetRowStyle(row).GetTextColour();
  return !IsNoColour(colour);
}

void CTableControl::InsertOrReplaceRow(int64_t row, const CRefString& text) {
  const std::u16string_view line = text.GetText() ? std::u16string_view(text.GetText()) : std::u16string_view();
  if (row < GetRowCount() || IsPendingRow(row)) {
    static_cast<void>(ModifyRowFromText(line, row));
  } else {
    static_cast<void>(InsertRowFromText(line, row, 0));
  }
}

CElement* CTableControl::GetColumnContainer(int32_t column) {
  CTableColumn* col = GetTableColumn(column);
  return col && col->AsContainer() ? col : nullptr;
}

bool CTableControl::GetCurrentRowBackColour(uint32_t& colour) {
  int64_t row = GetDisplayEventRow();
  if (row < 0) row = GetCurrentRow();
  if (row < 0) return false;
  colour = GetFirstCellBackColour(row);
  if (IsNoColour(colour)) colour = GetRowStyle(row).GetBackColour();
  return !IsNoColour(colour);
}

}  // namespace qz
