// Column filters: operator tests, row evaluation and the text forms (ColumnFilter.h).
#include "controls/tables/filter/ColumnFilter.h"

#include <algorithm>

#include "controls/basic/edit/EditControl.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/TextComparer.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// Comparison words: the texts of cells and filter values, and the column names.
constexpr int32_t kFilterCompareWord = 0x10000003;
constexpr int32_t kNameCompareWord = 3;

// The text of a value; false when it has none (untyped, NULL or not convertible).
bool TextOf(const CValue& value, std::u16string& out) {
  out.clear();
  if (value.IsEmpty() || value.IsNull()) return false;
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return false;
  if (text.GetText() != nullptr) out.assign(text.GetText(), static_cast<size_t>(text.GetLength()));
  return true;
}

int32_t CompareTexts(const char16_t* a, const char16_t* b, int32_t count) {
  return CTextComparer().Compare(a, b, count, 0, kFilterCompareWord);
}

bool IsEmptyTextValue(const CValue& value) {
  return CValue::IsTextType(value.GetTypeCode()) && CValue::IsEmptyText(value);
}

// The filter value as the cell's type when the cell is a number and the value a text.
CValue ValueForCell(const CValue& cell, const CValue& filterValue) {
  CValue w(filterValue);
  const uint8_t code = cell.GetTypeCode();
  if (IsNumberCode(code) && CValue::IsTextType(w.GetTypeCode())) {
    CValue converted(w);
    if (converted.ConvertTo(code, nullptr, 0) == kValueDone) w = converted;
  }
  return w;
}

// The runtime's order answer as a truth: -1 when the values cannot be compared.
int32_t Ordered(int32_t answer) { return (answer == 0 || answer == 1) ? answer : -1; }

// The test of one operator (negations included); `equalText` is the cell text the
// equality tests use (cut or padded on time columns).
bool TestOperator(int32_t op, const CValue& cell, const std::u16string* equalText, const CValue& filterValue);

bool TextTest(int32_t op, const CValue& cell, const std::u16string* equalText, const CValue& w) {
  std::u16string c, v;
  if (!TextOf(cell, c) || !TextOf(w, v)) return false;
  const auto lc = static_cast<int32_t>(c.size());
  const auto lv = static_cast<int32_t>(v.size());
  switch (op) {
    case kFilterEquals: return CompareTexts(equalText ? equalText->c_str() : c.c_str(), v.c_str(), -1) == 0;
    case kFilterStartsWith: return lc >= lv && CompareTexts(c.c_str(), v.c_str(), lv) == 0;
    case kFilterContains:
      for (int32_t i = 0; i + lv <= lc; ++i) {
        if (CompareTexts(c.c_str() + i, v.c_str(), lv) == 0) return true;
      }
      return false;
    case kFilterEndsWith: return lc >= lv && CompareTexts(c.c_str() + (lc - lv), v.c_str(), -1) == 0;
    default: return false;
  }
}

bool OrderTest(int32_t op, const CValue& cell, const CValue& w) {
  if (IsEmptyTextValue(cell)) return false;
  if (op != kFilterGreater && (cell.IsNull() || w.IsNull())) return false;
  switch (op) {
    case kFilterGreater: return Ordered(CValue::IsGreater(cell, w, nullptr)) == 1;
    case kFilterGreaterOrEqual: return Ordered(CValue::IsLess(cell, w, nullptr)) == 0;
    case kFilterLess: return Ordered(CValue::IsLess(cell, w, nullptr)) == 1;
    case kFilterLessOrEqual: return Ordered(CValue::IsGreater(cell, w, nullptr)) == 0;
    default: return false;
  }
}

bool BetweenTest(const CValue& cell, const CValue& filterValue) {
  std::u16string bounds;
  if (!TextOf(filterValue, bounds)) return false;
  const size_t tab = bounds.find(u'\t');
  const std::u16string low = bounds.substr(0, tab);
  const std::u16string high = tab == std::u16string::npos ? std::u16string() : bounds.substr(tab + 1);
  CValue lowValue, highValue;
  RequireRefOk(lowValue.SetText(low.c_str()));
  RequireRefOk(highValue.SetText(high.c_str()));
  return TestOperator(kFilterGreaterOrEqual, cell, nullptr, lowValue) &&
         TestOperator(kFilterLessOrEqual, cell, nullptr, highValue);
}

bool TestOperator(int32_t op, const CValue& cell, const std::u16string* equalText, const CValue& filterValue) {
  if (op == kFilterBetween) return BetweenTest(cell, filterValue);
  if (op >= kFilterNotEquals && op <= kFilterNotEndsWith) {
    return !TestOperator(op - (kFilterNotEquals - kFilterEquals), cell, equalText, filterValue);
  }
  const CValue w = ValueForCell(cell, filterValue);
  if (op >= kFilterEquals && op <= kFilterEndsWith) return TextTest(op, cell, equalText, w);
  if (op >= kFilterGreater && op <= kFilterLessOrEqual) return OrderTest(op, cell, w);
  return false;  // an unknown operator fails every row
}

// A decimal field of digits only (at most nine, so it never overflows).
bool ParseDecimal(std::u16string_view field, int32_t& out) {
  if (field.empty() || field.size() > 9) return false;
  int32_t value = 0;
  for (char16_t c : field) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  out = value;
  return true;
}

// The types a value read from an exchange text may take: texts, numbers, currency,
// dates, times, date-times and durations. Untyped (0) only with an empty text.
bool IsExchangeType(int32_t code) {
  switch (code) {
    case kTypeBoolean:
    case kTypeUInt8:
    case kTypeUInt16:
    case kTypeUInt32:
    case kTypeUInt64:
    case kTypeInt8:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64:
    case kTypeCurrency:
    case kTypeFloat:
    case kTypeDouble:
    case kTypeInt32Second:
    case kTypeInt32Alias:
    case kTypeWideText:
    case kTypeNarrowChar:
    case kTypeNarrowOwned:
    case kTypeNarrowText:
    case kTypeFixedWide8:
    case kTypeFixedWide9:
    case kTypeDateTime:
    case kTypeBytes8:
    case kTypeWideChar:
    case kTypeWideOwned:
    case kTypeFixedNarrow8:
    case kTypeFixedNarrow9:
    case kTypeWideText148:
    case kTypeWideText149: return true;
    default: return false;
  }
}

std::u16string Decimal(int64_t n) { return platform::Utf8ToUtf16(std::to_string(n)); }

const char16_t* ColumnName(CTableControl& table, int32_t column) {
  CTableColumn* col = table.GetTableColumn(column);
  const char16_t* name = col ? col->GetName() : nullptr;
  return name ? name : u"";
}

// One line of an exchange text read into a filter; false when it does not qualify.
bool ReadExchangeLine(std::u16string_view line, CTableControl& table, CColumnFilterList& list) {
  // index, name and operator, then the value up to the last TAB (a "between" value
  // holds one itself), then the type.
  size_t start = 0;
  std::u16string_view head[3];
  for (std::u16string_view& field : head) {
    const size_t tab = line.find(u'\t', start);
    if (tab == std::u16string_view::npos) return false;
    field = line.substr(start, tab - start);
    start = tab + 1;
  }
  const size_t lastTab = line.rfind(u'\t');
  if (lastTab == std::u16string_view::npos || lastTab + 1 <= start) return false;
  const std::u16string valueText(line.substr(start, lastTab - start));
  const std::u16string_view typeField = line.substr(lastTab + 1);

  int32_t column = -1, op = 0, type = -1;
  if (!ParseDecimal(head[0], column) || !table.IsValidColumnIndex(column)) return false;
  const std::u16string name(head[1]);
  if (CTextComparer().Compare(name.c_str(), ColumnName(table, column), -1, 0, kNameCompareWord) != 0) return false;
  if (!ParseDecimal(head[2], op) || !(IsFilterOperator(op) || op == kFilterBetween)) return false;
  // Only a "between" value holds a TAB (one, between its bounds).
  const auto tabs = std::count(valueText.begin(), valueText.end(), u'\t');
  if (tabs > (op == kFilterBetween ? 1 : 0)) return false;
  if (!ParseDecimal(typeField, type)) return false;
  CValue value;
  if (type == kTypeEmpty) {
    if (!valueText.empty()) return false;
  } else {
    if (!IsExchangeType(type)) return false;
    RequireRefOk(value.SetText(valueText.c_str()));
    if (value.ConvertTo(static_cast<uint16_t>(type), nullptr, 0) != kValueDone) return false;
    if (value.GetTypeCode() != type) return false;
  }
  list.Add(column, op, value);
  return true;
}

}  // namespace

bool IsFilterOperator(int32_t code) { return code >= kFilterEquals && code <= kFilterLessOrEqual; }

int32_t EvaluateFilter(const CValue& cell, const CColumnFilter& filter, const CCompiledFilterItem& item) {
  if (item.bNoValue != 0) return 1;
  if (cell.IsEmpty()) return 0;
  std::u16string equalText;
  const std::u16string* equal = nullptr;
  if (item.nTextLength > 0) {
    if (TextOf(cell, equalText)) {
      equalText.resize(static_cast<size_t>(item.nTextLength), u'0');
      equal = &equalText;
    }
  }
  return TestOperator(filter.nOperator, cell, equal, filter.oValue) ? 1 : 0;
}

CCompiledFilters::CCompiledFilters(CTableControl& table, const CColumnFilterList& filters) {
  m_tabItems.reserve(filters.Size());
  for (size_t i = 0; i < filters.Size(); ++i) {
    const CColumnFilter& filter = filters.At(i);
    CCompiledFilterItem item;
    if (CTableColumn* column = table.GetTableColumn(filter.nColumn)) {
      auto* edit = dynamic_cast<CEditControl*>(column->GetCellControl());
      if (edit && edit->GetEffectiveInputKind() == kEditKindTime) {
        item.nTextLength = static_cast<int32_t>(std::min<size_t>(edit->GetStorageFormat().size(), INT32_MAX));
      }
    }
    item.bNoValue = filter.oValue.IsEmpty() ? 1 : 0;
    m_tabItems.push_back(item);
  }
}

void CColumnFilterList::Add(int32_t column, int32_t op, const CValue& value) {
  auto filter = std::make_unique<CColumnFilter>();
  filter->nColumn = column;
  filter->nLastColumn = column;
  filter->nOperator = op;
  filter->oValue = value;
  m_tabFilters.reserve(m_tabFilters.size() + 1);
  static_cast<void>(Remove(column));
  m_tabFilters.push_back(std::move(filter));
}

int32_t CColumnFilterList::Remove(int32_t column) {
  const auto it = std::find_if(m_tabFilters.begin(), m_tabFilters.end(),
                               [column](const std::unique_ptr<CColumnFilter>& f) { return f->nColumn == column; });
  if (it == m_tabFilters.end()) return 0;
  m_tabFilters.erase(it);
  return 1;
}

CColumnFilter* CColumnFilterList::Find(int32_t column) const {
  for (const std::unique_ptr<CColumnFilter>& filter : m_tabFilters) {
    if (filter->nColumn == column) return filter.get();
  }
  return nullptr;
}

void CColumnFilterList::OnColumnDeleted(int32_t column) {
  static_cast<void>(Remove(column));
  for (const std::unique_ptr<CColumnFilter>& filter : m_tabFilters) {
    if (filter->nColumn > column) filter->nLastColumn = --filter->nColumn;
  }
}

void CColumnFilterList::OnColumnsSwapped(int32_t a, int32_t b) {
  for (const std::unique_ptr<CColumnFilter>& filter : m_tabFilters) {
    if (filter->nColumn == a) {
      filter->nColumn = filter->nLastColumn = b;
    } else if (filter->nColumn == b) {
      filter->nColumn = filter->nLastColumn = a;
    }
  }
}

void CColumnFilterList::OnColumnInserted(int32_t column) {
  for (const std::unique_ptr<CColumnFilter>& filter : m_tabFilters) {
    if (filter->nColumn >= column) filter->nLastColumn = ++filter->nColumn;
  }
}

void CColumnFilterList::DropColumnsFrom(int32_t count) {
  std::erase_if(m_tabFilters, [count](const std::unique_ptr<CColumnFilter>& f) { return f->nColumn >= count; });
}

int32_t CColumnFilterList::RowPasses(const CValue* cells, int32_t count, const CCompiledFilters& compiled) const {
  for (size_t i = 0; i < m_tabFilters.size() && i < compiled.Size(); ++i) {
    const CColumnFilter& filter = *m_tabFilters[i];
    if (filter.nColumn < 0 || filter.nColumn >= count) continue;
    if (EvaluateFilter(cells[filter.nColumn], filter, compiled.Item(i)) == 0) return 0;
  }
  return 1;
}

int32_t CColumnFilterList::RowPassesByRow(int64_t row, int32_t columnCount, CTableControl& table,
                                          const CCompiledFilters& compiled) const {
  const CValue untyped;
  for (size_t i = 0; i < m_tabFilters.size() && i < compiled.Size(); ++i) {
    const CColumnFilter& filter = *m_tabFilters[i];
    if (filter.nColumn < 0 || filter.nColumn >= columnCount) continue;
    const CValue* cell = table.GetCellValuePtr(filter.nColumn, row);
    if (EvaluateFilter(cell ? *cell : untyped, filter, compiled.Item(i)) == 0) return 0;
  }
  return 1;
}

void CColumnFilterList::ToDisplayText(CTableControl& table, std::u16string& out) const {
  out.clear();
  std::u16string value;
  for (size_t i = 0; i < m_tabFilters.size(); ++i) {
    const CColumnFilter& filter = *m_tabFilters[i];
    if (i > 0) out += u"\r\n";
    static_cast<void>(TextOf(filter.oValue, value));
    out += ColumnName(table, filter.nColumn);
    out += u';';
    out += Decimal(filter.nOperator);
    out += u';';
    out += value;
  }
}

void CColumnFilterList::ToExchangeText(std::u16string& out, CTableControl& table) const {
  out.clear();
  std::u16string value;
  for (size_t i = 0; i < m_tabFilters.size(); ++i) {
    const CColumnFilter& filter = *m_tabFilters[i];
    if (i > 0) out += u"\r\n";
    static_cast<void>(TextOf(filter.oValue, value));
    out += Decimal(filter.nColumn);
    out += u'\t';
    out += ColumnName(table, filter.nColumn);
    out += u'\t';
    out += Decimal(filter.nOperator);
    out += u'\t';
    out += value;
    out += u'\t';
    out += Decimal(filter.oValue.GetTypeCode());
  }
}

namespace {

// The end of the exchange line that starts at `start`. The format has no escape: a
// value text holding CR LF (a multi-line text) is written as it is and splits its line.
// Such a line is read whole: it runs on to the first CR LF after the field that
// follows the operator (the value's end, or a "between" value's inner TAB), so the
// filter comes back with its value unchanged. The index, name and operator fields
// never hold a line break.
size_t ExchangeLineEnd(std::u16string_view text, size_t start) {
  const size_t lineBreak = text.find(u"\r\n", start);
  size_t at = start;
  for (int field = 0; field < 3; ++field) {
    at = text.find(u'\t', at);
    if (at == std::u16string_view::npos || at > lineBreak) return lineBreak;
    ++at;
  }
  const size_t afterValue = text.find(u'\t', at);
  if (afterValue == std::u16string_view::npos) return lineBreak;
  return text.find(u"\r\n", afterValue);
}

}  // namespace

int32_t CColumnFilterList::FromExchangeText(std::u16string_view text, CTableControl& table) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = ExchangeLineEnd(text, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (!ReadExchangeLine(text.substr(start, end - start), table, *this)) return 0;
    start = end + 2;
  }
  return 1;
}

}  // namespace qz
