// What a column forwards to its cell control, the host description of its bound item,
// the data-item link through which a table moves values between a row's cells and the
// bound item, and the column values kept around a posted row.
#include <memory>
#include <string>

#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

// The message of a column that cannot be linked to its item.
constexpr int32_t kMessageColumnNotLinked = 5887;
// A store whose value the item changed: the cell is read back all the same.
constexpr int32_t kCodeStoredWithChange = 2424;

// What a forwarded getter answers when the cell control lacks the property: an
// integer 0, false or an empty text; kNone passes the error on.
enum class Fallback { kNone, kZero, kFalse, kEmptyText };

Fallback FallbackOf(int32_t property) {
  switch (property) {
    case kPropInputCurrency:
    case kPropValueCurrency:
    case kPropOccurrence: return Fallback::kZero;
    case kPropStoredOption:
    case kPropSorted: return Fallback::kFalse;
    case kPropFilterValue:
    case kPropInitialContent:
    case kPropStorageFormat: return Fallback::kEmptyText;
    default: return Fallback::kNone;
  }
}

// The properties an edit snapshot keeps: the column's colours, alignments and tooltip,
// which the events run for a posted row may change for that row only.
constexpr int32_t kSnapshotProperties[] = {10, 11, 53, 54, 131};

// Whether a kept value still stands: numbers by value, texts by their characters.
bool SameSnapshotValue(const CValue& a, const CValue& b) {
  int64_t x = 0;
  int64_t y = 0;
  if (a.GetInt64Widened(x) == 0 && b.GetInt64Widened(y) == 0) return x == y;
  CRefString ta;
  CRefString tb;
  if (CValue::CopyAsString(a, 0, nullptr, ta) != 0 || CValue::CopyAsString(b, 0, nullptr, tb) != 0) return false;
  const std::u16string_view va = ta.GetText() ? ta.GetText() : u"";
  const std::u16string_view vb = tb.GetText() ? tb.GetText() : u"";
  return va == vb;
}

}  // namespace

// ---- Forwarded properties -----------------------------------------------------------

void CTableColumn::ForwardSet(int32_t property, const CValue& value) {
  const bool tolerant = FallbackOf(property) != Fallback::kNone;
  try {
    if (!m_pCellControl) PropertyNotImplemented();
    m_pCellControl->SetPropertyByNumber(property, value, 0);
  } catch (const CXPropNomImplemente&) {
    if (!tolerant) throw;
  }
}

void CTableColumn::ForwardGet(int32_t property, CValue& result) {
  const Fallback fallback = FallbackOf(property);
  try {
    if (!m_pCellControl) PropertyNotImplemented();
    m_pCellControl->GetPropertyByNumber(property, result);
  } catch (const CXPropNomImplemente&) {
    switch (fallback) {
      case Fallback::kNone: throw;
      case Fallback::kZero: result.SetInt(0); break;
      case Fallback::kFalse: result.SetBoolean(0); break;
      case Fallback::kEmptyText: RequireRefOk(result.SetText(u"")); break;
    }
  }
}


// ---- The bound item's description ---------------------------------------------------

void CTableColumn::ReleaseItemDescription() {
  IHostDataItem* item = m_pDescriptionItem;
  m_pDescriptionItem = nullptr;
  m_sDescriptionSource.clear();
  m_sDescriptionItem.clear();
  if (item) item->Release();
}

IHostItemDescription* CTableColumn::GetItemDescription() {
  CTableControl* table = GetTable();
  if (!table || !IsBound()) return nullptr;
  const int32_t kind = table->GetSourceKind();
  if (kind != kSourceBrowsedFile && kind != kSourceCopiedFile) return nullptr;
  const std::u16string& source = table->GetSourceName();
  const std::u16string item = GetBoundItemName();
  if (source.empty() || item.empty()) return nullptr;
  if (m_pDescriptionItem && m_sDescriptionSource == source && m_sDescriptionItem == item) {
    IHostItemDescription* kept = m_pDescriptionItem->GetDescription();
    if (kept && kept->IsValid()) return kept;
  }
  ReleaseItemDescription();
  IHostRecordContext* context = table->RecordContext();
  IHostDataItem* accessor = context ? context->ItemAccessor(source.c_str(), item.c_str()) : nullptr;
  if (!accessor) return nullptr;
  m_pDescriptionItem = accessor;
  m_sDescriptionSource = source;
  m_sDescriptionItem = item;
  return accessor->GetDescription();
}

// ---- The data-item link -------------------------------------------------------------

bool CTableColumn::LinkFailed(const char16_t* item, const char16_t* source, CXError* error) {
  if (error) {
    const char16_t* name = GetName();
    if ((!name || !*name) && IsAutomatic()) name = m_sAutomaticName.c_str();
    error->AppendResourceMessage(gModuleErrorSource, kMessageColumnNotLinked, name ? name : u"", item ? item : u"",
                                 source ? source : u"");
    if (error->IsCleared()) error->SetSeverity(kSeverityError);
  }
  return false;
}

bool CTableColumn::BindDataItem(IHostExecution* context, const char16_t* source, const char16_t* item, CXError* error) {
  if (m_sBoundItem.empty()) return true;
  m_sResolvedSource = source ? source : u"";
  if (!m_pResolver) m_pResolver = new CVariableResolver;
  if (m_pResolver->Link().BindItem(context, source, item, error)) return true;
  return LinkFailed(item, source, error);
}

bool CTableColumn::CheckDataItem(IHostExecution* context, const char16_t* source, CXError* error) {
  (void)context;
  if (m_sBoundItem.empty()) return true;
  // The link holds when it was bound: the host gave it an accessor.
  if (m_pResolver && m_pResolver->Link().PeekAccessor()) return true;
  const std::u16string item = GetBoundItemName();
  return LinkFailed(item.c_str(), source, error);
}

void CTableColumn::ResetDataItem() {
  m_sResolvedSource.clear();
  CVariableResolver* resolver = m_pResolver;
  m_pResolver = nullptr;
  if (resolver) {
    resolver->Link().Unbind();
    resolver->Release();
  }
}

CElement* CTableColumn::MakeCellReference(int64_t row) {
  CTableControl* table = GetTable();
  const int32_t index = GetColumnIndex();
  if (!table || index < 0 || row < 0) return nullptr;
  return CreateCellReference(*table, row, index);
}

CElement* CTableColumn::CreateCellReference(CTableControl& table, int64_t row, int32_t column) {
  return new CRowCellRef(&table, row, column);
}

bool CTableColumn::LoadCellFromItem(IHostExecution* context, int64_t row, CXError* error) {
  if (m_sBoundItem.empty() || !m_pResolver) return true;
  const CElementRef cell(MakeCellReference(row));
  if (!cell) {
    if (error) error->SetError(errors::kErrOutOfMemory, 56);
    return false;
  }
  return m_pResolver->Link().LoadIntoElement(context, cell->GetElementObject(), error);
}

bool CTableColumn::StoreCellToItem(IHostExecution* context, int64_t row, CXError* error) {
  if (m_sBoundItem.empty() || !m_pResolver) return true;
  const CElementRef cell(MakeCellReference(row));
  if (!cell) {
    if (error) error->SetError(errors::kErrOutOfMemory, 56);
    return false;
  }
  CXError local;
  CXError& target = error ? *error : local;
  const bool stored = m_pResolver->Link().StoreFromElement(context, cell->GetElementObject(), &target);
  if (stored || target.GetCode() == kCodeStoredWithChange) {
    CXError readBack;
    static_cast<void>(m_pResolver->Link().LoadIntoElement(context, cell->GetElementObject(), &readBack));
  }
  return stored;
}

// ---- Snapshots ----------------------------------------------------------------------

void CTableColumn::TakeSnapshot(CPropertySnapshot& snapshot, int64_t row) {
  snapshot.m_tabWords[0] = static_cast<int32_t>(row);
  for (int32_t property : kSnapshotProperties) {
    auto value = std::make_unique<CValue>();
    GetPropertyByNumber(property, *value);
    snapshot.Entries()[property] = CPropertySnapshot::CEntry{property, std::move(value)};
  }
}

void CTableColumn::RestoreSnapshot(CPropertySnapshot& snapshot) {
  for (int32_t property : kSnapshotProperties) {
    auto it = snapshot.Entries().find(property);
    if (it == snapshot.Entries().end() || !it->second.pValue) continue;
    // Only what changed is put back: a column without a style keeps none.
    CValue now;
    GetPropertyByNumber(property, now);
    if (!SameSnapshotValue(now, *it->second.pValue)) SetPropertyByNumber(property, *it->second.pValue, 0);
  }
}

}  // namespace qz
