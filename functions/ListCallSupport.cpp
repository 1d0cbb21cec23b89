/*
 * Gives the list and table functions their shared steps: turning an element into a list or table,
 * turning row and column arguments into 0-based indexes, and recording errors and changes. A
 * typical call resolves its control first, then validates the row or reads the column values, acts
 * on the control and finally records the change. The helpers record their own errors in the
 * component's error object in most failures and answer null, false or -1, so a caller just stops.
 * That shared error object is also how a missing argument is told from a failed read.
 */
#include "functions/ListCallSupport.h"

#include <algorithm>

#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/list/ListControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/host/PageComponent.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/OwnedString.h"
#include "functions/CallContext.h"

namespace qz {

CListControl* GetListControl(CElement* element) { return element ? element->AsRowList() : nullptr; }

bool IsFileBound(CListControl& list) { return list.GetSourceKind() == kSourceBrowsedFile; }

void RecordWholeChange(CElement* control) {
  if (control) (void)MarkPropertyRefModified(control, CPropertyRef::Form2(-1));
}

void RecordRowChange(CElement* control, int64_t row) {
  if (control) (void)MarkPropertyRefModified(control, CPropertyRef::Form1(row, -1));
}

void RecordRowsChange(CElement* control, int64_t first, int64_t second) {
  if (control) (void)MarkPropertyRefModified(control, CPropertyRef::Form0(first, second));
}

CElement* list_args::FacadeElement(void* const* arguments, int index) {
  CElementFacade* facade = *static_cast<CElementFacade* const*>(arguments[index]);
  // The slot holds the address of a facade pointer, hence the extra dereference. A null facade
  // becomes a null element, which the later casts handle.
  return facade ? &facade->GetElement() : nullptr;
}

void HandBackInteger(const CLanguageCall& call, int32_t value) { call.HandBack(&value, 0x08); }
void HandBackBoolean(const CLanguageCall& call, bool value) {
  // The flag is widened to a 32-bit word before its address is handed over, so a reader of four
  // bytes finds exactly 0 or 1.
  const int32_t word = value ? 1 : 0;
  call.HandBack(&word, 0x01);
}
void HandBackInteger64(const CLanguageCall& call, int64_t value) { call.HandBack(&value, 0x09); }

int32_t CListCall::FunctionRow() const {
  return m_call.Context() ? static_cast<int32_t>(m_call.Context()->nFunctionPosition) : -1;
}

bool CListCall::HasError() const {
  const CXError* error = Error();
  // Severity 1 stands for no error here; any other value counts, including an error that was
  // lowered to a warning of severity 2.
  return error && error->GetSeverity() != 1;
}

void CListCall::WarnV(int32_t id, MessageInserts inserts) const {
  auto* component = dynamic_cast<CComponentObject*>(m_call.Component());
  // The host execution hangs on the component object, so the function side is cast back to it;
  // without one the listener is null.
  RaiseListenerErrorV(component ? static_cast<IHostExecution*>(component->GetCallExecution()) : nullptr, id, inserts);
}

void CListCall::RaiseTypedError(CElement* element, int32_t error) const {
  COwnedString label;
  GetElementTypeLabel(element, label);
  SetError(error, NameOf(element), label);
}

void CListCall::RaiseReferenceError(CElement* reference, int32_t error) const { RaiseTypedError(reference, error); }

CTableControl* CListCall::GetTableControl(CElement* element, int32_t position) const {
  if (CTableControl* table = element ? element->AsTable() : nullptr) return table;
  // FunctionRow is -1 outside a call. The test for position >= 0 keeps a caller that passes -1
  // from matching it, so such callers get 310010.
  const bool current = position >= 0 && position == FunctionRow();
  RaiseTypedError(element, current ? errors::kErrTableInUse : errors::kErrTableNotAccessible);
  return nullptr;
}

CTableControl* CListCall::GetTableNotLooper(CElement* element) const {
  CTableControl* table = GetTableControl(element, 173);
  // A second looper passes the table cast above, so it has to be refused by its type code.
  if (table && table->GetTypeCode() == kTypeLLooper) {
    RaiseTypedError(element, errors::kErrTableInUse);
    return nullptr;
  }
  return table;
}

CTableControl* CListCall::GetMemoryTable(CElement* element) const {
  const int32_t type = element ? element->GetTypeCode() : 0;
  CTableControl* table = element ? element->AsTable() : nullptr;
  // The kind is settled before the binding is looked at, so a wrong kind gets 310108 and a bound
  // table gets 310168.
  if (!table || !IsListLikeKind(type) || type == kTypeLLooper) {
    RaiseTypedError(element, errors::kErrTableInUse);
    return nullptr;
  }
  if (table->IsBound()) {
    SetError(errors::kErrContainsSearchUnavailable, NameOf(element));
    return nullptr;
  }
  return table;
}

int32_t CListCall::GetColumnIndex(CTableControl& table, const char16_t* name) const {
  const int32_t index = table.FindColumnIndexByName(name ? name : u"");
  if (index < 0) SetError(errors::kErrSortKeyNoColumn, name ? name : u"", NameOf(&table));
  return index;
}

bool CListCall::FindColumnWithDirection(CTableControl& table, const char16_t* designation, int32_t& index,
                                        int32_t& direction) const {
  const char16_t* name = designation ? designation : u"";
  direction = kSortAscending;
  // One sign at most is taken off: "-Price" gives Price descending, while "+-Price" looks for a
  // column called "-Price".
  if (*name == u'+') {
    ++name;
  } else if (*name == u'-') {
    direction = kSortDescending;
    ++name;
  }
  index = -1;
  // The page's element of that name, when it is a column of this table.
  if (CElement* found = table.FindElement(name, nullptr, 0)) {
    // The element found may be no column, or a column of another table. Both leave the index at
    // -1, so the table's own names are tried next.
    if (CTableColumn* column = found->AsColumn(); column && column->GetTable() == &table) {
      index = table.IndexOfColumn(column);
    }
  }
  if (index < 0) index = table.FindColumnIndexByName(name);
  if (index >= 0) return true;
  SetError(errors::kErrSortKeyNoColumn, name, NameOf(&table));
  return false;
}

bool CListCall::ReadColumnValues(CTableControl& table, int32_t first, std::vector<CValue>& values) const {
  const int32_t count = table.GetColumnCount();
  // One slot per column is made up front, so a value's index is its column index whatever number
  // of arguments follows.
  values.assign(static_cast<size_t>(count), CValue());
  auto defaultOf = [&](int32_t column, CValue& out) {
    if (CTableColumn* c = table.GetTableColumn(column)) c->ResetToEmptyValue(out);
  };
  for (int32_t j = 0; j < count; ++j) {
    CValue& value = values[static_cast<size_t>(j)];
    if (!m_call.GetArgument(first + j, value)) {
      // GetArgument answers false both for a missing argument and for a failed read; the error
      // object tells them apart.
      if (HasError()) return false;
      // With 4 columns and 2 values the loop stops at j = 2, and columns 2 and 3 get their empty
      // values.
      for (int32_t k = j; k < count; ++k) defaultOf(k, values[static_cast<size_t>(k)]);
      return true;
    }
    if (value.IsEmpty()) defaultOf(j, value);
  }
  // Values beyond the columns are counted and ignored.
  const int32_t given = m_call.Context() ? static_cast<int32_t>(m_call.Context()->nArgumentCount) - first + 1 : 0;
  // Reached when every column had an argument. With first = 2 and 6 arguments, 5 values were
  // given; for 3 columns the warning carries 5 and 3.
  if (given > count) Warn(errors::kWarnExtraColumnValues, given, count);
  return true;
}

bool CListCall::SortTable(CTableControl& table, bool flag, int32_t direction) const {
  // The rows of a bound table are not sorted here; the caller gets a warning and still the answer
  // true.
  if (table.IsBound()) {
    Warn(errors::kWarnFileListNotSorted);
    return true;
  }
  if (!flag) {
    table.DiscardSortSpec(0);
    return true;
  }
  if (table.HasStoredSortSpec()) {
    const CTableSortSpec& spec = table.GetSortSpec();
    // The spec is a reference into the table. Sorting from a copy keeps the key arrays valid even
    // if SortRows changes the stored spec.
    const CTableSortSpec copy = spec;
    (void)table.SortRows(copy.tabColumns.data(), copy.tabDirections.data(), copy.GetCount(), kSortKeepSpec, -1, -1);
    return true;
  }
  // Without a stored spec the leading columns become the keys in their own order, all in one
  // direction: a table of 3 columns sorts by 0, then 1, then 2.
  const int32_t count = std::min(table.GetColumnCount(), kMaxSortKeys);
  std::vector<int32_t> columns(static_cast<size_t>(count));
  std::vector<int32_t> directions(static_cast<size_t>(count), direction);
  for (int32_t i = 0; i < count; ++i) columns[static_cast<size_t>(i)] = i;
  (void)table.SortRows(columns.data(), directions.data(), count, 0, -1, -1);
  return true;
}

CElement* CListCall::ResolveListControl(CElementFacade* facade, int32_t error) const {
  return ResolveListControl(facade ? &facade->GetElement() : nullptr, error);
}

CElement* CListCall::ResolveListControl(CElement* element, int32_t error) const {
  CElement* control = element;
  // A column stands for its table. Any other element that is not a control ends as null and is
  // reported below.
  if (element && !element->AsControl()) {
    CTableColumn* column = element->AsColumn();
    control = column ? static_cast<CElement*>(column->GetTable()) : nullptr;
  }
  if (control && GetListControl(control)) return control;
  SetError(error, NameOf(element));
  if (element && element->GetTypeCode() == kTypeRowCellRef) {
    // This message is appended to the error set just above, so SetError has to come first.
    if (CXError* record = Error()) {
      CRefString function;
      m_call.GetCurrentFunctionName(function);
      COwnedString value;
      COwnedString content;
      LoadPropertyName(value, 1);
      LoadPropertyName(content, 63);
      record->AppendResourceMessage(gModuleErrorSource, 8678, function.GetText(), value, content);
    }
  }
  return nullptr;
}

bool CListCall::ValidateRowArgument(CElement* control, int64_t row, int64_t& out) const {
  CListControl* list = GetListControl(control);
  if (!list) return false;
  if (row == -1) {
    // Having no current row answers false without recording an error, unlike a failed ValidateRow.
    out = list->GetCurrentRow();
    if (out < 0) return false;
  } else {
    // Row 3 becomes 2. Row 0 becomes -1 and is left to ValidateRow to judge.
    out = row - 1;
  }
  return list->ValidateRow(out, kRowMustExistIndex, Error()) != 0;
}

}  // namespace qz
