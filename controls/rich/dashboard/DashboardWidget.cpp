/*
 * Keeps the widgets of a dashboard as a list of reference-counted records and carries them between
 * live objects, a compact text, a binary stream and members handed over one by one from JSON. One
 * table of six numbered fields holds the names, limits and row keys, and the text, stream and JSON
 * roads check their numbers against it. The list owns a reference to each record it holds, and a
 * record owns one to its page. The config reader is a small state machine: the array is entered
 * first, then an object, which appends the record that the following members fill. A read that
 * fails midway leaves the records appended so far in the list.
 */
#include "controls/rich/dashboard/DashboardWidget.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "controls/framework/element/Element.h"
#include "controls/rich/RichBlock.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"

namespace qz {
namespace {

// Indexed by field number minus 1, so the order must match the cases of GetField and SetField and
// the order of the fields in the record text. The fifth entry has neither JSON names nor a row
// key: it travels in text and stream only and takes no list of values.
constexpr std::array<CDashboardFieldRange, kDashboardFieldCount> kFields{{
    {u"m_nColonne", u"m_tabColonne", kWidgetRowColumn, -1, kWidgetMaxCell},
    {u"m_nLigne", u"m_tabLigne", kWidgetRowRow, -1, kWidgetMaxCell},
    {u"m_nLargeur", u"m_tabLargeur", kWidgetRowColumnSpan, 1, kWidgetMaxSpan},
    {u"m_nHauteur", u"m_tabHauteur", kWidgetRowRowSpan, 1, kWidgetMaxSpan},
    {nullptr, nullptr, -1, 0, std::numeric_limits<int32_t>::max()},
    {u"m_bVisible", u"m_tabVisible", kWidgetRowVisible, 0, 1},
}};

// Leading blanks, an optional sign, then digits (0 without digits), saturating.
int64_t ReadDecimal(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  // A sign with no digits after it still gives 0, and reading stops at the first other character:
  // "12x" gives 12.
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t n = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // The cap of 2^40 keeps n * 10 + 9 far from overflowing and still lies beyond the limits of
    // the table. "4294967296" therefore stays too large and is refused, where a 32-bit wrap would
    // turn it into a valid 0.
    n = std::min<int64_t>(n * 10 + (text[i] - u'0'), int64_t(1) << 40);
  }
  return negative ? -n : n;
}

bool InRange(int64_t n, const CDashboardFieldRange& range) { return n >= range.nMinimum && n <= range.nMaximum; }

std::u16string Decimal(int64_t n) {
  // The longest value, the minimum of int64_t, takes 20 characters and the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%" PRId64, n);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

void SetFieldError(CXError* error, std::u16string_view text, int32_t fieldNumber) {
  if (error) error->SetError(errors::kErrBadLayoutField, std::u16string(text), fieldNumber);
}

}  // namespace

// Edges that only touch do not meet: 0 to 10 and 10 to 20 give left = right = 10. An empty
// rectangle meets nothing, for the same reason.
bool RectsMeet(const RECT& a, const RECT& b) {
  const int32_t left = std::max(a.left, b.left), right = std::min(a.right, b.right);
  const int32_t top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
  return left < right && top < bottom;
}

// The field must be 1 to kDashboardFieldCount; the index is not checked.
const CDashboardFieldRange& DashboardField(int32_t field) { return kFields[static_cast<size_t>(field - 1)]; }

// --- CDashboardWidget ---

CDashboardWidget::~CDashboardWidget() { SetPage(nullptr); }

void CDashboardWidget::Release() {
  if (--m_nRefCount == 0) delete this;
}

// The new page is referenced before the old one is released, and the member is already switched by
// then, so whatever the release sets off finds the widget with its new page.
void CDashboardWidget::SetPage(CElement* page) {
  if (page == m_pPage) return;
  if (page) page->AddRef();
  CElement* old = m_pPage;
  m_pPage = page;
  if (old) old->Release();
}

// The copy shares the page, taking its own reference through SetPage; a plain pointer assignment
// would leave the count one short. The reference count of the record itself is not copied.
void CDashboardWidget::CopyFrom(const CDashboardWidget& other) {
  if (&other == this) return;
  m_sPageName = other.m_sPageName;
  m_sCaption = other.m_sCaption;
  m_oPlacement = other.m_oPlacement;
  m_nFlags = other.m_nFlags;
  m_bVisible = other.m_bVisible;
  m_nItemWord = other.m_nItemWord;
  SetPage(other.m_pPage);
  m_tabParameters = other.m_tabParameters;
  m_oPerState = other.m_oPerState;
}

int32_t CDashboardWidget::GetField(int32_t field) const {
  switch (field) {
    case 1: return m_oPlacement.nColumn;
    case 2: return m_oPlacement.nRow;
    case 3: return m_oPlacement.nColumnSpan;
    case 4: return m_oPlacement.nRowSpan;
    // Flags with the top bit set come out negative here, which is below the field's minimum of 0.
    case 5: return static_cast<int32_t>(m_nFlags);
    default: return m_bVisible;
  }
}

void CDashboardWidget::SetField(int32_t field, int32_t value) {
  switch (field) {
    case 1: m_oPlacement.nColumn = value; break;
    case 2: m_oPlacement.nRow = value; break;
    case 3: m_oPlacement.nColumnSpan = value; break;
    case 4: m_oPlacement.nRowSpan = value; break;
    case 5: m_nFlags = static_cast<uint32_t>(value); break;
    default: m_bVisible = value; break;
  }
}

// The pointer leads into the table's own rows, so do not keep it past a change of the table.
const CKeyedValueTable::Row* CDashboardWidget::FindPerStateRow(int32_t key) const {
  for (const auto& row : m_oPerState.GetRows()) {
    if (row.nKey == key) return &row;
  }
  return nullptr;
}

// Refuses an empty or too long row, a key already present, and a row whose length differs from the
// first one's. After two values for the column, for instance, three values for the row field are
// refused and the table stays as it was.
bool CDashboardWidget::AddPerStateRow(int32_t key, std::vector<CValue>&& values) {
  const auto n = static_cast<int32_t>(values.size());
  if (n < 1 || n > kWidgetMaxRowValues || FindPerStateRow(key)) return false;
  if (m_oPerState.GetRows().empty()) {
    // The first row is preceded by one with key -1 and the same number of values, which fixes the
    // width of the table.
    m_oPerState.AddRow(-1, n, nullptr);
  } else if (m_oPerState.GetValuesPerRow() != n) {
    return false;
  }
  m_oPerState.AddRow(key, n, values.data());
  return true;
}

// Writes the page name, then the six fields in table order, each followed by its row values after
// bars. Column 0 with the row values 1 and 3 gives ",0|1|3".
std::u16string CDashboardWidget::BuildRecordText() const {
  std::u16string text = m_sPageName;
  for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
    text += u',';
    text += Decimal(GetField(field));
    const CKeyedValueTable::Row* row = FindPerStateRow(DashboardField(field).nRowKey);
    // The key test is needed because the fifth field's key, -1, is also the key of the table's
    // leading row, which the search would find. A row of one value is not written.
    if (DashboardField(field).nRowKey < 0 || !row || row->tabValues.size() <= 1) continue;
    for (const CValue& value : row->tabValues) {
      int32_t n = 0;
      // A value that does not convert is written as 0, so the values after it keep their
      // positions.
      if (value.GetInt(n) != 0) n = 0;
      text += u'|';
      text += Decimal(n);
    }
  }
  return text;
}

// Reads what BuildRecordText writes. Fields are stored as they are read, so after a failure the
// record may be partly filled and should be discarded, as ParseArrangementText does.
bool CDashboardWidget::ParseRecordText(std::u16string_view text, CXError* error) {
  std::vector<std::u16string_view> fields;
  // Empty pieces are kept, so fields stay at their positions. An empty piece later reads as 0,
  // which a column accepts but a span, with its minimum of 1, refuses.
  for (size_t start = 0;;) {
    const size_t comma = text.find(u',', start);
    fields.push_back(text.substr(start, comma == text.npos ? text.npos : comma - start));
    if (comma == text.npos) break;
    start = comma + 1;
  }
  if (text.empty()) {
    SetFieldError(error, text, 1);
    return false;
  }
  m_sPageName.assign(fields[0]);
  // Visibility is held back and stored only once the whole record has been read.
  int32_t visible = m_bVisible;
  for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
    if (static_cast<size_t>(field) >= fields.size()) {
      // Errors count the page name as field 1, so table field 1, the column, is reported as 2.
      // Pieces beyond the last field are ignored.
      SetFieldError(error, text, field + 1);
      return false;
    }
    const CDashboardFieldRange& range = DashboardField(field);
    std::vector<std::u16string_view> parts;
    for (size_t start = 0;;) {
      const size_t bar = fields[field].find(u'|', start);
      parts.push_back(fields[field].substr(start, bar == text.npos ? text.npos : bar - start));
      if (bar == text.npos) break;
      start = bar + 1;
    }
    const int64_t first = ReadDecimal(parts[0]);
    if (!InRange(first, range) || parts.size() - 1 > static_cast<size_t>(kWidgetMaxRowValues)) {
      SetFieldError(error, text, field + 1);
      return false;
    }
    // Values after a bar in a field without a row key are neither read nor checked.
    if (parts.size() > 1 && range.nRowKey >= 0) {
      std::vector<CValue> values(parts.size() - 1);
      for (size_t i = 1; i < parts.size(); ++i) {
        const int64_t n = ReadDecimal(parts[i]);
        if (!InRange(n, range)) {
          SetFieldError(error, text, field + 1);
          return false;
        }
        values[i - 1].SetInt(static_cast<int32_t>(n));
      }
      (void)AddPerStateRow(range.nRowKey, std::move(values));  // a refused row leaves the field without values
    }
    if (field == kDashboardFieldCount) {
      visible = static_cast<int32_t>(first);
    } else {
      SetField(field, static_cast<int32_t>(first));
    }
  }
  m_bVisible = visible;
  return true;
}

// --- CDashboardWidgetArray ---

void CDashboardWidgetArray::RemoveAll() {
  // The list is already empty when the releases run, so nothing they set off can reach a record
  // that is being deleted.
  std::vector<CDashboardWidget*> old;
  old.swap(m_tabWidgets);
  for (CDashboardWidget* widget : old) widget->Release();
}

// Takes over the caller's reference, and releases it if the list cannot grow; the caller must not
// release the record in either case.
void CDashboardWidgetArray::AppendTaken(CDashboardWidget* record) {
  try {
    m_tabWidgets.push_back(record);
  } catch (...) {
    record->Release();
    throw;
  }
}

// The returned reference outlives growth of the list, which moves only pointers; it ends when the
// record's last reference is released.
CDashboardWidget& CDashboardWidgetArray::AppendNew() {
  auto* record = new CDashboardWidget();
  AppendTaken(record);
  return *record;
}

// Answers the index of the new record. A null parameters pointer leaves the record's parameters as
// created.
int32_t CDashboardWidgetArray::AppendRecord(const std::u16string& pageName, const std::vector<CValue>* parameters,
                                            const std::u16string& caption, CElement* page,
                                            const CDashboardPlacement& placement) {
  CDashboardWidget& record = AppendNew();
  record.m_sPageName = pageName;
  record.m_sCaption = caption;
  record.m_oPlacement = placement;
  record.SetPage(page);
  if (parameters) record.m_tabParameters = *parameters;
  return GetCount() - 1;
}

void CDashboardWidgetArray::InsertCopy(int32_t index, const CDashboardWidget& source,
                                       const CDashboardPlacement& placement) {
  auto* record = new CDashboardWidget();
  try {
    record->CopyFrom(source);
    record->m_oPlacement = placement;
    // An index outside the list is clamped: in a list of 4, -3 inserts at the front and 9 appends.
    const int32_t at = std::min(std::max(index, 0), GetCount());
    m_tabWidgets.insert(m_tabWidgets.begin() + at, record);
  } catch (...) {
    // Until the insertion succeeds the list does not own the record, so it is released here.
    record->Release();
    throw;
  }
}

void CDashboardWidgetArray::DeleteAt(int32_t index) {
  if (!IsValidIndex(index)) return;
  CDashboardWidget* record = m_tabWidgets[static_cast<size_t>(index)];
  m_tabWidgets.erase(m_tabWidgets.begin() + index);
  record->Release();
}

// Unlike AppendTaken, this leaves the caller's reference alone and adds one for the list.
void CDashboardWidgetArray::ReplaceAt(int32_t index, CDashboardWidget* record) {
  if (!IsValidIndex(index) || !record) return;
  record->AddRef();
  // After the swap, record points to the replaced widget, which the next line releases. Having
  // added the reference first, replacing a widget by itself cannot drop its count to zero.
  std::swap(m_tabWidgets[static_cast<size_t>(index)], record);
  record->Release();
}

// The target is the index after removal: moving 0 to 2 in A B C D gives B C A D. The reference
// simply travels with the pointer.
void CDashboardWidgetArray::Move(int32_t from, int32_t to) {
  if (!IsValidIndex(from) || !IsValidIndex(to) || from == to) return;
  CDashboardWidget* record = m_tabWidgets[static_cast<size_t>(from)];
  m_tabWidgets.erase(m_tabWidgets.begin() + from);
  m_tabWidgets.insert(m_tabWidgets.begin() + to, record);
}

void CDashboardWidgetArray::CopyAllFrom(const CDashboardWidgetArray& other) {
  // Without this test the list would empty itself before copying.
  if (&other == this) return;
  RemoveAll();
  m_tabWidgets.reserve(other.m_tabWidgets.size());
  for (const CDashboardWidget* source : other.m_tabWidgets) AppendNew().CopyFrom(*source);
}

// Pairs widgets by index, so lists of different lengths are left alone. The tables are copied
// first, since copying may fail, and swapped in only when all copies exist.
void CDashboardWidgetArray::CopyPlacementsFrom(const CDashboardWidgetArray& other) {
  if (other.GetCount() != GetCount()) return;
  std::vector<CKeyedValueTable> tables;
  tables.reserve(static_cast<size_t>(GetCount()));
  for (int32_t i = 0; i < GetCount(); ++i) tables.push_back(other[i].m_oPerState);
  for (int32_t i = 0; i < GetCount(); ++i) {
    (*this)[i].m_oPlacement = other[i].m_oPlacement;
    std::swap((*this)[i].m_oPerState, tables[static_cast<size_t>(i)]);
  }
}

void CDashboardWidgetArray::CopyVisibilityFrom(const CDashboardWidgetArray& other) {
  // Unlike CopyPlacementsFrom, this accepts different lengths and covers the common leading part.
  const int32_t n = std::min(GetCount(), other.GetCount());
  for (int32_t i = 0; i < n; ++i) {
    (*this)[i].m_nFlags = other[i].m_nFlags;
    (*this)[i].m_bVisible = other[i].m_bVisible;
  }
}

// Order counts, as widgets are compared index by index. Captions, flags, rectangles and per-state
// rows are not compared.
bool CDashboardWidgetArray::SameArrangement(const CDashboardWidgetArray& other) const {
  if (other.GetCount() != GetCount()) return false;
  for (int32_t i = 0; i < GetCount(); ++i) {
    const CDashboardWidget& a = (*this)[i];
    const CDashboardWidget& b = other[i];
    if (a.m_sPageName != b.m_sPageName || !a.m_oPlacement.SameCell(b.m_oPlacement) ||
        !a.m_oPlacement.SameSpans(b.m_oPlacement) || a.m_bVisible != b.m_bVisible) {
      return false;
    }
  }
  return true;
}

// Option 1 visits visible widgets, 2 hidden ones, any other value both; a visitor answering false
// ends the walk. The index passed is the position in the list, not a count of visits. A visitor
// that deletes its own record makes the walk skip the one that moves into its place.
void CDashboardWidgetArray::ForEach(const std::function<bool(int32_t, CDashboardWidget&)>& visitor,
                                    int32_t option) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    CDashboardWidget& record = (*this)[i];
    if (option == 1 && !record.IsVisible()) continue;
    if (option == 2 && record.IsVisible()) continue;
    if (!visitor(i, record)) return;
  }
}

// Tests inner rectangles of visible widgets in list order and answers the first index, or -1. The
// excluded widget is recognised by address, so a copy of it still counts.
int32_t CDashboardWidgetArray::FirstMeeting(const RECT& rect, const CDashboardWidget* excluded) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    const CDashboardWidget& record = (*this)[i];
    if (&record == excluded || !record.IsVisible()) continue;
    if (RectsMeet(record.m_oPlacement.inner, rect)) return i;
  }
  return -1;
}

std::u16string CDashboardWidgetArray::BuildArrangementText() const {
  std::u16string text;
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (i > 0) text += u'.';
    text += (*this)[i].BuildRecordText();
  }
  return text;
}

// The old content is gone even when the text is refused. An empty text or a trailing dot yields an
// empty piece, which ParseRecordText refuses.
bool CDashboardWidgetArray::ParseArrangementText(std::u16string_view text, CXError* error) {
  RemoveAll();
  for (size_t start = 0;;) {
    const size_t dot = text.find(u'.', start);
    const std::u16string_view piece = text.substr(start, dot == text.npos ? text.npos : dot - start);
    auto* record = new CDashboardWidget();
    bool read = false;
    try {
      read = record->ParseRecordText(piece, error);
    } catch (...) {
      record->Release();
      throw;
    }
    if (!read) {
      record->Release();
      return false;
    }
    // Stays outside the try block because AppendTaken releases the record itself when it fails; a
    // second release would be one too many.
    AppendTaken(record);
    if (dot == text.npos) return true;
    start = dot + 1;
  }
}

// The order of writes is the format: LoadList must read the same items in the same order.
void CDashboardWidgetArray::SaveList(CSerialStream& stream) const {
  stream.WriteDword(GetCount());
  for (const CDashboardWidget* record : m_tabWidgets) {
    stream.WriteTaggedUtf8(record->m_sPageName.c_str(), true);
    stream.WriteTaggedUtf8(record->m_sCaption.c_str(), true);
    const CDashboardPlacement& p = record->m_oPlacement;
    stream.WriteFields(static_cast<int32_t>(record->m_nFlags), record->m_bVisible, p.nColumn, p.nRow, p.nColumnSpan,
                       p.nRowSpan);
    stream.WriteFields(p.outer.left, p.outer.top, p.outer.right, p.outer.bottom);
    stream.WriteFields(p.inner.left, p.inner.top, p.inner.right, p.inner.bottom);
    stream.WriteDword(static_cast<int32_t>(record->m_tabParameters.size()));
    for (const CValue& value : record->m_tabParameters) const_cast<CValue&>(value).Save(stream);
    const_cast<CKeyedValueTable&>(record->m_oPerState).Save(stream);
  }
}

// The 62 bytes are the least a record takes: 2 for the texts and 15 x 4 for six fields, eight
// rectangle edges and the parameter count.
void CDashboardWidgetArray::LoadList(CSerialStream& stream, int32_t version) {
  RemoveAll();
  // Two texts of at least a byte, fifteen words.
  const int32_t count = ReadBoundedCount(stream, 62);
  m_tabWidgets.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // The record joins the list before it is read, so an exception further on cannot leak it.
    CDashboardWidget& record = AppendNew();
    COwnedString name, caption;
    if (!stream.ReadDefaultText(name) || !stream.ReadDefaultText(caption)) ThrowModuleError(errors::kErrStreamOverrun);
    // A null text becomes an empty one, since a string must not be assigned from a null pointer.
    record.m_sPageName = name.Get() ? name.Get() : u"";
    record.m_sCaption = caption.Get() ? caption.Get() : u"";
    CDashboardPlacement& p = record.m_oPlacement;
    int32_t flags = 0;
    stream.ReadFields(flags, record.m_bVisible, p.nColumn, p.nRow, p.nColumnSpan, p.nRowSpan);
    stream.ReadFields(p.outer.left, p.outer.top, p.outer.right, p.outer.bottom);
    stream.ReadFields(p.inner.left, p.inner.top, p.inner.right, p.inner.bottom);
    record.m_nFlags = static_cast<uint32_t>(flags);
    // The same ranges as every other road in.
    for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
      // The rectangles are taken as stored; only the six fields are checked. Flags read as
      // negative are refused here too.
      if (!InRange(record.GetField(field), DashboardField(field))) ThrowModuleError(errors::kErrStreamOverrun);
    }
    const int32_t parameters = ReadBoundedCount(stream, 2);
    record.m_tabParameters.resize(static_cast<size_t>(parameters));
    for (CValue& value : record.m_tabParameters) value.Load(stream);
    // Streams below version 200 carry no such table, so the new record keeps the one it was
    // created with.
    if (version >= 200) record.m_oPerState.Load(stream);
  }
}

// Both numbers are padded to 16 hexadecimal digits, so the key is always 32 long and two different
// pairs cannot run together into the same key.
std::u16string DashboardWidgetKey(uint64_t pageId, uint64_t dashboardId) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64 "%016" PRIx64, pageId, dashboardId);
  return std::u16string(buffer, buffer + 32);
}

// --- CDashboardConfigReader ---

bool CDashboardConfigReader::IsArrayMember(std::u16string_view name) {
  for (const auto& field : kFields) {
    if (field.pszJsonArray && name == field.pszJsonArray) return true;
  }
  return false;
}

// Numbers the field as the text reader does, with the page name as 1, but reports the member's
// name as the text.
int32_t CDashboardConfigReader::Refuse(std::u16string_view name, int32_t field) {
  SetFieldError(m_pError, name, field + 1);
  return kStop;
}

int32_t CDashboardConfigReader::EnterArray() {
  // State 0 is before the array, 1 inside it, 2 just after an object opens, 3 once a member was
  // seen. A second or nested array is therefore refused.
  if (m_nState != 0) return kStop;
  m_nState = 1;
  return kEnter;
}

int32_t CDashboardConfigReader::EnterObject() {
  // There is no call for the end of an object, so states 2 and 3 also accept the next one. Object
  // values of members do not come this way: Member stops at them.
  if (m_nState != 1 && m_nState != 3 && m_nState != 2) return kStop;
  m_list.AppendNew();
  m_nState = 2;
  return kEnter;
}

int32_t CDashboardConfigReader::Member(std::u16string_view name, Kind kind, int64_t integer, double real,
                                       std::u16string_view text) {
  if ((m_nState != 2 && m_nState != 3) || m_list.GetCount() == 0) return kStop;
  m_nState = 3;
  CDashboardWidget& record = m_list[m_list.GetCount() - 1];
  // Skipped whatever its kind, which is why this comes before the test for arrays and objects.
  if (name == u"m_sAlias") return kGoOn;
  if (kind == Kind::Array || kind == Kind::Object) return kStop;
  if (name == u"m_sNomFI" || name == u"m_sLibelle") {
    if (kind == Kind::Null) return kStop;
    (name == u"m_sNomFI" ? record.m_sPageName : record.m_sCaption).assign(text);
    return kGoOn;
  }
  for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
    const CDashboardFieldRange& range = DashboardField(field);
    if (!range.pszJsonName || name != range.pszJsonName) continue;
    int64_t n = 0;
    switch (kind) {
      case Kind::Integer:
      case Kind::Boolean: n = integer; break;
      case Kind::Real:
        // Written as a negation so that NaN is refused as well; converting it or a number outside
        // the range to an integer would be undefined. Fractions are cut: 2.9 gives 2.
        if (!(real >= -2147483648.0 && real <= 2147483647.0)) return Refuse(name, field);
        n = static_cast<int64_t>(real);
        break;
      default: return kStop;
    }
    if (!InRange(n, range)) return Refuse(name, field);
    record.SetField(field, static_cast<int32_t>(n));
    return kGoOn;
  }
  // An unknown name stops the read without setting an error, as a wrong kind does; only Refuse
  // reports one.
  return kStop;
}

int32_t CDashboardConfigReader::ArrayMember(std::u16string_view name, const std::vector<Element>& elements) {
  if ((m_nState != 2 && m_nState != 3) || m_list.GetCount() == 0) return kStop;
  m_nState = 3;
  CDashboardWidget& record = m_list[m_list.GetCount() - 1];
  for (int32_t field = 1; field <= kDashboardFieldCount; ++field) {
    const CDashboardFieldRange& range = DashboardField(field);
    if (!range.pszJsonArray || name != range.pszJsonArray) continue;
    if (elements.empty() || elements.size() > static_cast<size_t>(kWidgetMaxRowValues)) return Refuse(name, field);
    const bool booleans = range.nRowKey == kWidgetRowVisible;
    // Columns and rows are stored one higher than the JSON element: -1 becomes 0 and 4 becomes 5.
    // An element equal to kWidgetMaxCell is thus refused.
    const int32_t shift = (range.nRowKey == kWidgetRowColumn || range.nRowKey == kWidgetRowRow) ? 1 : 0;
    std::vector<CValue> values(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
      const Element& element = elements[i];
      // The visibility array takes booleans only, and the other arrays take none.
      if (booleans != (element.eKind == Kind::Boolean)) return kStop;
      if (!booleans && element.eKind != Kind::Integer && element.eKind != Kind::Real) return kStop;
      if (!(element.dNumber >= -2147483648.0 && element.dNumber <= 2147483647.0)) return Refuse(name, field);
      // The fraction is cut before the shift: 2.7 gives 2, stored as 3 for a column.
      const int64_t n = static_cast<int64_t>(static_cast<int32_t>(element.dNumber)) + shift;
      // The stored value (for column and row rows, the element plus 1) within the text's range.
      if (!InRange(n, range)) return Refuse(name, field);
      if (booleans) {
        values[i].SetBoolean(static_cast<int32_t>(n));
      } else {
        values[i].SetInt(static_cast<int32_t>(n));
      }
    }
    // A repeated array, or one whose length differs from the record's earlier arrays, stops the
    // read here, whereas the text reader carries on without the row.
    return record.AddPerStateRow(range.nRowKey, std::move(values)) ? kGoOn : kStop;
  }
  return kStop;
}

}  // namespace qz
