/*
 * Keeps the rows of a list and what depends on them: selection, current row, sorting, searching,
 * the displayed page, browse loops and reading from a data file or variable. Rows lie in m_tabRows
 * or, for a file browsed through a window, with the row source; KeepsRowsInWindow tells which, and
 * many methods branch on it. Refresh drops the rows and reads a first batch, and while
 * m_bRecordsLeft is set ComputeRowCount reads further as a row is asked for. Row numbers count
 * from 0 inside and from 1 in values and messages, with -1 for no row. Code that adds, removes or
 * reorders rows has to move the current row and the selection along and then recompute the
 * displayed range.
 */
#include "controls/lists/list/ListControl.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <utility>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/indexed/LenientAccess.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListFacade.h"
#include "controls/lists/list/ListRowStyles.h"
#include "controls/lists/list/SortedLines.h"
#include "foundation/core/Holders.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/PreparedCompare.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/EscFormatting.h"
#include "foundation/values/RowPositionToken.h"

namespace qz {

namespace {

// Fills the parent column of a property without a parent; in the table below only 182 names one,
// property 47.
constexpr uint16_t kNone = 0xFFFF;
// The property that sets the source kind.
// {property, parent, flag}
constexpr uint16_t kListPropertyRows[][3] = {
    {12, kNone, 2}, {29, kNone, 2}, {42, kNone, 0}, {15, kNone, 0},  {47, kNone, 3},  {182, 47, 0},   {41, kNone, 0},
    {30, kNone, 1}, {25, kNone, 1}, {33, kNone, 1}, {34, kNone, 1},  {35, kNone, 1},  {36, kNone, 1}, {40, kNone, 1},
    {37, kNone, 1}, {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1}, {44, kNone, 1},
};
static_assert(std::size(kListPropertyRows) == 20, "the list's property table has 20 rows");

// Comparison words of the searches and of sorting.
constexpr int32_t kCompareRowsWord = 0x10000003;
// The bisecting search and the sorts of SetContentFromText share this word. Were they to differ,
// rows loaded in one go could lie where a later insertion search does not expect them.
constexpr int32_t kBinaryFindWord = 0x10001003;
constexpr int32_t kExactCaseFindWord = 4096;
constexpr int32_t kLinearFindWord = 3;

// What a row's own styles count for in the memory footprint.
constexpr uint64_t kRowStylesFootprint = 612;

// The text of a value as a wide text (empty when it has none).
std::u16string TextOfValue(const CValue& value) {
  if (value.IsEmpty()) return {};
  CRefString text;
  // A value that cannot be turned into text reads as empty, so callers cannot tell it from an
  // empty text.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

void SetTextValue(CValue& out, std::u16string_view text) {
  // SetText is given a terminated string, which a view need not be: it may be a piece cut out of a
  // longer text.
  const std::u16string copy(text);
  RequireRefOk(out.SetText(copy.c_str()));
}

// A new owned copy of the text (new[]): null when memory runs out.
char16_t* CopyText(std::u16string_view text) {
  // One character more for the terminator. The copy belongs to the caller and goes with delete[],
  // unlike the shared texts further down.
  auto* copy = new (std::nothrow) char16_t[text.size() + 1];
  if (!copy) return nullptr;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  return copy;
}

// The text without its key section (ESC "K" ... ESC "K").
std::u16string_view ShownPart(std::u16string_view view) {
  // The text is cut at the first ESC "K": a row stored as "Paris" with the key section "75" behind
  // it shows "Paris".
  const size_t at = view.find(u"\x1bK");
  return at == std::u16string_view::npos ? view : view.substr(0, at);
}

std::u16string_view ShownPart(const char16_t* text) {
  return text ? ShownPart(std::u16string_view(text)) : std::u16string_view();
}

// The text a sorted list orders a row by: the text without its key section and, for a
// text holding ESC formatting (a multilingual or formatted text), its plain text.
std::u16string SortKeyOf(std::u16string_view shown) {
  // The common case, a text without ESC, skips the cost of the formatting pass.
  if (shown.find(kEsc) == std::u16string_view::npos) return std::u16string(shown);
  const std::u16string copy(shown);
  CValue plain;
  StripEscFormatting(copy.c_str(), true, plain, kEscPlainText);
  return TextOfValue(plain);
}

// The key section's text, when the row has one.
bool KeyPart(const char16_t* text, std::u16string& out) {
  // Emptied before any test, so that a caller using one string for many rows does not find the
  // previous row's key in it after a false.
  out.clear();
  if (!text || std::u16string_view(text).find(u"\x1bK") == std::u16string_view::npos) return false;
  CRefString key;
  if (!ExtractEscKeySectionText(text, key)) return false;
  out.assign(key.GetText(), static_cast<size_t>(key.GetLength()));
  return true;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// A decimal number (optional sign, spaces around it); false for anything else. The
// value saturates.
bool ParseRowNumber(std::u16string_view text, int64_t& out) {
  // " -12 " gives -12 and "+3" gives 3; an empty text, a lone sign, "1 2" and "- 5" are refused,
  // since spaces are dropped around the number but not inside it.
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    const int digit = c - u'0';
    // The limit is tested before multiplying, so the value stops at the largest int64 instead of
    // overflowing. From 922337203685477580, a digit 7 still fits exactly and a digit 8 saturates.
    // Saturation is not an error: the result is simply a row number beyond any list.
    value = value > (std::numeric_limits<int64_t>::max() - digit) / 10 ? std::numeric_limits<int64_t>::max()
                                                                       : value * 10 + digit;
  }
  out = negative ? -value : value;
  return true;
}

// The record context's item, released when the holder goes.
using ItemHolder = holders::CReleasingPtr<IHostDataItem, holders::CallRelease>;

}  // namespace

CListControl::CListControl(CElement* owner) : CControl(owner, 0) {}

CListControl::~CListControl() {
  // Row entries free nothing by themselves, so each is released by hand, while the context that
  // holds the saved file positions can still be reached through this control.
  for (CListRowEntry& entry : m_tabRows) ReleaseRowEntry(entry);
  ResetFileReading();
  EndElementBinding();
  // The extra first row's entry stands outside m_tabRows, so the loop above does not reach its
  // text.
  delete[] m_oExtraEntry.pText;
}

// ---- Element interface ------------------------------------------------------------

const uint16_t* CListControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kListPropertyRows));
  stride = static_cast<int32_t>(sizeof(kListPropertyRows[0]));
  return kListPropertyRows[0];
}

uint32_t CListControl::GetMemoryFootprint(int32_t unused) {
  // Added up in 64 bits and cut to the largest 32-bit number at the end, so that a very large list
  // does not wrap round to a small figure.
  uint64_t bytes = CControl::GetMemoryFootprint(unused) + 3 * sizeof(CValue) + sizeof(CListRowEntry);
  bytes += 2 * (m_sSourceName.size() + m_sBrowseItem.size() + m_sDisplayItem.size() + m_sStoredItem.size() +
                m_sDescriptionBrowseItem.size());
  bytes += 8 * m_oSelection.Size();
  // Guarded because an unsigned subtraction below zero would give a huge number.
  bytes = bytes > 10 ? bytes - 10 : 0;
  for (const CListRowEntry& entry : m_tabRows) {
    bytes += sizeof(CListRowEntry);
    if (entry.pText) bytes += 2 * (std::char_traits<char16_t>::length(entry.pText) + 1);
    // The cast below holds only for entries whose pStyles is a CListRowStyles, hence the tests on
    // the control's kind and on KeepsRowStyles.
    if (entry.pStyles && GetTypeCode() == kTypeList && KeepsRowStyles()) {
      const auto* styles = static_cast<const CListRowStyles*>(entry.pStyles);
      bytes += kRowStylesFootprint;
      if (styles->hasStoredValue) bytes += TextOfValue(styles->storedValue).size() * 2 + 2;
    }
  }
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

CElementFacade* CListControl::CreateFacade() {
  auto* facade = new CListFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElementFacade* CListControl::GetItemByIndex(int32_t index, CXError* error) {
  // The host counts from 1: index 1 is row 0. Widening before the subtraction keeps the smallest
  // int32 from overflowing. In lenient access an absent row still gets a facade, for row -1;
  // otherwise the answer is null and the error is filled.
  int64_t row = static_cast<int64_t>(index) - 1;
  if (IsLenientElementAccess()) {
    // No error: an index outside the rows designates no row. (Row -1 with the high
    // word 0x7FFFFFFF, the other form of "beyond the end", is this framework's
    // current-row marker, which would read the current row instead.)
    if (row < 0 || !ValidateRow(row, kRowTestMayRead, nullptr)) row = -1;
  } else if (!ValidateRow(row, kRowMustExist, error)) {
    return nullptr;
  }
  // The facade holds the row element's only reference.
  CElement* element = MakeListRow(this, row);
  CElementFacade* facade = element->GetFacade();
  element->Release();
  return facade;
}

void CListControl::PrepareOutput(int32_t argument) {
  // The initial content replaces the rows before the base class prepares the output. The range is
  // recomputed last, when the rows are settled.
  if (!m_oInitialContent.IsEmpty()) SetContentFromText(m_oInitialContent, 1);
  CControl::PrepareOutput(argument);
  UpdateDisplayedRange();
}

int32_t CListControl::ApplyPendingValue(int32_t flags) {
  IPageSite* page = nullptr;
  if ((flags & 0x20000) && !(flags & kApplyNoChange) && PageTracksChanges(page)) {
    page->RecordPropertyChange(this, CPropertyChange{-1, {-1, -1, -1, -1, -1}});
  }
  if (flags & 1) {
    if (!m_oInitialContent.IsEmpty()) SetContentFromText(m_oInitialContent, 1);
    // A bound list is read again, with mode 0, before the value is applied, so that the pending
    // value is sought among current rows.
    if (IsBound()) Refresh(0, nullptr);
  }
  const bool selectable = GetState() == 0;
  // With no pending value, a single-selection list in state 0 that has rows, no stored item and no
  // owning combo box takes the value 1, the number of its first row. In the other cases the base
  // class applies the pending value. A combo box's list is left out because the combo decides the
  // value itself.
  if (GetRowCount() > 0 && selectable && !IsMultiSelect() && m_sStoredItem.empty() && m_oPendingValue.IsEmpty() &&
      !GetOwnerComboBox()) {
    CValue first;
    (void)first.SetInt(1);
    SetProperty1(first);
    // PageTracksChanges is asked again because the call at the top is skipped when bit 0x20000 is
    // not set, and page would then still be null.
    if (!(flags & kApplyNoChange) && PageTracksChanges(page)) {
      page->RecordPropertyChange(this, CPropertyChange{kPropValue, {-1, -1, -1, -1, -1}});
    }
    return 1;
  }
  return CControl::ApplyPendingValue(flags);
}

void CListControl::Detach(void* record) {
  // The rows of a copied file hold positions saved in the data context. They are freed here,
  // before the base class detaches the control, because ReleaseRowEntry needs that context to free
  // them.
  if (m_nSourceKind == kSourceCopiedFile) {
    for (CListRowEntry& entry : m_tabRows) ReleaseRowEntry(entry);
    m_tabRows.clear();
    AfterRowEntriesReleased();
    m_oSelection.Clear();
    m_nCurrentRow = -1;
  }
  ResetFileReading();
  CControl::Detach(record);
}

IListComboOwner* CListControl::GetOwnerComboBox() const { return dynamic_cast<IListComboOwner*>(m_pOwner); }

void CListControl::TakeComboCurrentRow() {
  // The combo box keeps a current row of its own, so it is told when the list's may have changed;
  // a list that stands alone has nobody to tell.
  if (IListComboOwner* combo = GetOwnerComboBox()) combo->TakeListCurrentRow();
}

const char16_t* CListControl::NameForErrors() const {
  const char16_t* name = GetName();
  // A list that is a combo box's part may have no name of its own; messages then carry the name of
  // its owner.
  if ((!name || !*name) && m_pOwner) name = m_pOwner->GetName();
  return name ? name : u"";
}

// ---- Rows -------------------------------------------------------------------------

int64_t CListControl::GetRowCount() const {
  return KeepsRowsInWindow() ? m_nWindowRowCount : static_cast<int64_t>(m_tabRows.size());
}

void CListControl::SetSourceKind(int32_t kind) {
  // A kind the list does not know is refused: held, it would make a saved state that
  // no load reads.
  if (kind < kSourceInMemory || kind > kSourceMemoryContent) {
    COwnedString property;
    LoadPropertyName(property, kPropSourceKind);
    ThrowModuleError(errors::kErrBadPropertyValue, GetName() ? GetName() : u"", property.GetText());
  }
  // A tree-view table reads its levels into rows: it never browses a file in place.
  if (kind == kSourceBrowsedFile && GetLinkDescription()) kind = kSourceCopiedFile;
  // Compared after the replacement above: a tree-view table already on a copied file that is asked
  // for a browsed one stays as it is and keeps its rows.
  if (kind == m_nSourceKind) return;
  // The selection goes before the rows, because clearing it takes the selected flag off the row
  // entries and, for a window, empties the row source's marks.
  ClearSelection();
  m_nCurrentRow = -1;
  for (CListRowEntry& entry : m_tabRows) ReleaseRowEntry(entry);
  m_tabRows.clear();
  AfterRowEntriesReleased();
  ResetFileReading();
  m_nFirstDisplayed = 0;
  m_nSourceKind = kind;
  // A memory list is complete as it stands, empty. The file kinds get their rows, and with them
  // their displayed range, from a later Refresh.
  if (kind == kSourceInMemory) UpdateDisplayedRange();
  TakeComboCurrentRow();
}

int32_t CListControl::ValidateRow(int64_t row, int32_t mode, CXError* error) {
  if (KeepsRowsInWindow()) {
    // A browsed file's row is valid when its record is loaded, or (except in the test
    // without reading) when the row source can read it.
    if (row >= 0 && row == m_nBrowseRow) return 1;
    // A loaded record settles the question at once. kRowTestOnly stops after this, so a mere test
    // does not move the window or read the file.
    if (WindowRowEntry(row, false)) return 1;
    if (mode == kRowTestOnly) return 0;
    // Counting goes no further than the row asked for. With kRowTestNoReadAhead the count stays as
    // it is, but a row already counted can still be loaded by the next test.
    if (row >= 0 && m_bRecordsLeft && mode != kRowTestNoReadAhead) static_cast<void>(ComputeRowCount(row));
    if (WindowRowEntry(row, true)) return 1;
    if (mode == kRowTestMayRead) return 0;
  }
  int64_t count = GetRowCount();
  if (row >= 0 && row < count && !KeepsRowsInWindow()) return 1;
  if (row == m_nBrowseRow && row >= 0) return 1;
  if (m_nSourceKind == kSourceBrowsedFile && mode == kRowTestOnly) return 0;
  // A row beyond those read may still exist in the file, so the modes that may read fetch up to
  // that row before it is declared missing.
  if (row >= 0 && m_bRecordsLeft && (mode == kRowMustExist || mode == kRowMustExistIndex || mode == kRowTestMayRead)) {
    count = ComputeRowCount(row);
    if (row < count) return 1;
  }
  if (mode == kRowTestMayRead) return 0;
  // Without an error object the failure is told by the 0 alone; SelectExclusive uses the method
  // this way.
  if (!error) return 0;
  // Messages count rows as the user does: row 4 is reported as 5.
  const int64_t oneBased = row + 1;
  if (m_nSourceKind == kSourceBrowsedFile && mode == kRowMustExist) {
    error->SetError(errors::kErrRowWithoutRecord, oneBased, NameForErrors());
  } else if (count == 0) {
    error->SetError(errors::kErrEmptyListNoRow, oneBased, NameForErrors());
  } else if (mode == kRowMustExist) {
    error->SetError(errors::kErrRowColumnMissing, oneBased, NameForErrors(), count);
  } else if (mode == kRowMustExistIndex) {
    error->SetError(errors::kErrIndexOutOfRange, oneBased, NameForErrors(), count);
  }
  return 0;
}

const CListRowEntry* CListControl::GetRowEntry(int64_t row) const {
  // For memory rows the pointer leads into m_tabRows and holds only until rows are added, removed
  // or sorted. For a window, asking for an entry may load its record.
  if (KeepsRowsInWindow()) return WindowRowEntry(row, true);
  if (row < 0 || row >= GetEntryCount()) return nullptr;
  return &m_tabRows[static_cast<size_t>(row)];
}

const char16_t* CListControl::GetRowText(int64_t row) const {
  const CListRowEntry* entry = GetRowEntry(row);
  return entry ? entry->pText : nullptr;
}

uint32_t CListControl::RowFlags(int64_t row) const {
  const CListRowEntry* entry = GetRowEntry(row);
  return entry ? entry->nFlags : 0;
}

void CListControl::GetRowDisplayValue(CValue& out, int64_t row, int32_t flags) {
  const char16_t* text = GetRowText(row);
  // Bit 1 asks for the text as it is stored, with its key section and ESC formatting.
  if (flags & 2) {
    SetTextValue(out, text ? std::u16string_view(text) : std::u16string_view());
    return;
  }
  if (const CListRowStyles* styles = GetRowStyles(row);
      styles && styles->hasStoredValue && IsBoundToVariable() && !m_sStoredItem.empty()) {
    // A variable's row with a stored item answers its element's stored value.
    out.Assign(styles->storedValue);
    return;
  }
  GetRowShownText(out, row);
}

void CListControl::GetRowShownText(CValue& out, int64_t row) const {
  const std::u16string_view shown = ShownPart(GetRowText(row));
  if (shown.find(kEsc) == std::u16string_view::npos) {
    SetTextValue(out, shown);
    return;
  }
  const std::u16string copy(shown);
  StripEscFormatting(copy.c_str(), true, out, kEscPlainText);
}

int64_t CListControl::GetCurrentRow() const {
  // The order of these tests is the rule: the row of a running browse loop, then the row whose
  // display event runs, then the first selected row, then the stored one. With row 4 selected and
  // 2 stored the answer is 4; inside a loop standing on row 0 it is 0.
  if (m_nBrowseRow >= 0) return m_nBrowseRow;
  if (m_nDisplayEventRow >= 0) return m_nDisplayEventRow;
  if (!m_oSelection.IsEmpty()) return m_oSelection.First();
  return m_nCurrentRow;
}

int64_t CListControl::GetValidCurrentRow() const {
  const int64_t row = GetCurrentRow();
  if (row < 0) return -1;
  // During a display event the row being shown may lie past the rows counted so far, so the count
  // is not held against it.
  if (row >= GetRowCount() && m_nDisplayEventRow < 0) return -1;
  return GetRowText(row) ? row : -1;
}

void CListControl::SetCurrentRow(int64_t row, int32_t mode) {
  if (row == m_nCurrentRow && !(mode & 2)) return;
  m_nCurrentRow = row;
}

// ---- Selection ----------------------------------------------------------------------

void CListControl::SetRowSelectedFlag(int64_t row, bool on) {
  if (KeepsRowsInWindow()) {
    // Only a loaded row carries the flag (the selection and the marks hold the rest).
    if (const CListRowEntry* entry = WindowRowEntry(row, false); entry && entry != &m_oExtraEntry) {
      uint32_t& flags = const_cast<CListRowEntry*>(entry)->nFlags;
      flags = on ? flags | kRowSelected : flags & ~kRowSelected;
    }
    return;
  }
  if (row < 0 || row >= GetEntryCount()) return;
  // The flag repeats in the entry what m_oSelection holds, so that IsSelected can answer from the
  // row itself. The two have to change together.
  uint32_t& flags = m_tabRows[static_cast<size_t>(row)].nFlags;
  flags = on ? flags | kRowSelected : flags & ~kRowSelected;
}

bool CListControl::IsSelected(int64_t row) const {
  if (row >= 0 && row < GetEntryCount()) return (m_tabRows[static_cast<size_t>(row)].nFlags & kRowSelected) != 0;
  return m_oSelection.Contains(row);
}

int64_t CListControl::GetSelectedRow(int64_t index) const {
  return index < 0 ? -1 : m_oSelection.At(static_cast<size_t>(index));
}

int64_t CListControl::GetSelectedRowInOrder(int64_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= m_oSelection.Size()) return -1;
  if (m_oSelection.Size() == 1) return m_oSelection.First();
  // Works on a copy, since the selection keeps an order of its own. Rows selected as 7, 2, 5 give
  // 5 for n = 1; a partial sort is enough to find it.
  std::vector<int64_t> rows = m_oSelection.Rows();
  std::nth_element(rows.begin(), rows.begin() + n, rows.end());
  return rows[static_cast<size_t>(n)];
}

void CListControl::SelectExclusive(int64_t row) {
  // A row that does not exist leaves the selection as it was. The test may read further records to
  // find the row.
  if (!ValidateRow(row, kRowMustExistIndex, nullptr)) return;
  // Nothing to do when the row is already the sole selection; going on would drop its mark only to
  // set it again.
  if (m_oSelection.Size() == 1 && m_oSelection.First() == row) return;
  ClearSelection();
  // A browsed file's row keeps its record marked (multiple selection only), so that
  // the row stays known when the window moves away from it.
  if (KeepsRowsInWindow() && IsMultiSelect() && !(HasExtraFirstRow() && row == 0)) {
    static_cast<void>(m_oRowSource.MarkRow(SourceRowOf(row), nullptr));
  }
  static_cast<void>(m_oSelection.Add(row));
  SetRowSelectedFlag(row, true);
}

void CListControl::AddToSelection(int64_t row) {
  // A single-selection list does nothing here; its callers use SelectExclusive.
  if (row < 0 || !IsMultiSelect()) return;
  if (KeepsRowsInWindow() && !(HasExtraFirstRow() && row == 0)) {
    // The record is marked first; a row whose record cannot be reached is not taken.
    if (m_oSelection.Contains(row) || !WindowRowEntry(row, true) || !m_oRowSource.MarkRow(SourceRowOf(row), nullptr)) {
      return;
    }
  }
  if (m_oSelection.Add(row)) SetRowSelectedFlag(row, true);
}

void CListControl::RemoveFromSelection(int64_t row) {
  // A row that was not selected has no flag or mark to take back.
  if (!m_oSelection.Remove(row)) return;
  SetRowSelectedFlag(row, false);
  if (KeepsRowsInWindow() && !(HasExtraFirstRow() && row == 0)) {
    m_oRowSource.UnmarkRow(SourceRowOf(row));
  }
}

void CListControl::ClearSelection() {
  // The flags go first, because the selection is the list of rows that carry them; cleared before,
  // it could no longer tell which entries to reset.
  for (int64_t row : m_oSelection.Rows()) SetRowSelectedFlag(row, false);
  m_oSelection.Clear();
  if (KeepsRowsInWindow()) m_oRowSource.Marks().Clear();
}

void CListControl::SelectAll() {
  const int64_t count = GetRowCount();
  if (!IsMultiSelect() || count == 0) return;
  ClearSelection();
  int64_t first = 0;
  while (first < count && (RowFlags(first) & kRowHidden)) ++first;
  if (first >= count) return;
  // SelectRange starts from the first row of the selection, so that row is put there beforehand.
  // With rows 0 and 1 hidden out of 5, it begins at row 2 and runs to 4.
  AddToSelection(first);
  SelectRange(count - 1);
}

void CListControl::SelectRange(int64_t to) {
  const int64_t count = GetRowCount();
  if (to < 0 || to >= count) return;
  int64_t from = m_oSelection.First();
  // With nothing selected the range is the single row `to`. The start is read before
  // ClearSelection, which would lose it.
  if (from < 0) from = to;
  ClearSelection();
  const int64_t step = from <= to ? 1 : -1;
  // Runs from the start towards `to` in either direction, the start added first: 5 to 3 adds 5, 4,
  // 3. The test comes after the add, so that both ends are included.
  for (int64_t row = from;; row += step) {
    AddToSelection(row);
    if (row == to) break;
  }
  // AddToSelection did nothing for a single-selection list; such a list takes the end of the range
  // alone.
  if (!IsMultiSelect()) SelectExclusive(to);
}

void CListControl::SelectRow(int64_t row, bool keepPosition, bool tableFlag) {
  (void)tableFlag;
  if (BrowsesInPlace()) {
    if (!PrepareInPlaceSelection(row)) return;
  } else if (row < 0 || row >= GetRowCount()) {
    row = -1;
  }
  // Row -1, which a row outside the list has become above, means no selection and no current row.
  if (row == -1) {
    ClearSelection();
    SetCurrentRow(-1, 0);
    return;
  }
  // SelectExclusive and SetCurrentRow do not scroll, so the row is brought into view here unless
  // the caller asked to keep the position.
  if (!keepPosition) MakeRowVisible(row, 1);
  SelectExclusive(row);
  SetCurrentRow(row, 0);
}

std::vector<int64_t> CListControl::ParseRowListText(std::u16string_view text, bool oneBased) const {
  std::vector<int64_t> rows;
  const int64_t count = GetRowCount();
  while (true) {
    const size_t end = text.find(u';');
    // At the last entry `end` is npos, and substr then takes all that remains.
    const std::u16string_view entry = text.substr(0, end);
    int64_t number = 0;
    // Text that is no number is left out, while a number outside the rows is kept as -1. With 5
    // rows and numbers from 1, "2;x;9" gives 1 and -1.
    if (ParseRowNumber(entry, number)) {
      const int64_t row = oneBased ? (number == std::numeric_limits<int64_t>::min() ? -1 : number - 1) : number;
      rows.push_back(row >= 0 && row < count ? row : -1);
    }
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rows;
}

void CListControl::SelectFromText(std::u16string_view text, int32_t mode, bool oneBased, bool runEvent) {
  SelectFromRowList(text, mode, oneBased);
  if (runEvent) static_cast<void>(RunSelectionEvent(false, nullptr));
}

void CListControl::SelectFromRowList(std::u16string_view text, int32_t mode, bool oneBased) {
  std::vector<int64_t> rows = ParseRowListText(text, oneBased);
  // Only the first number counts in a single-selection list, even when it names no row: with 5
  // rows and numbers from 1, "9;1" selects nothing rather than row 0.
  if (!IsMultiSelect() && rows.size() > 1) rows.resize(1);
  if (GetTypeCode() == kTypeList && IsMultiSelect()) {
    // A multiple-selection list adds to what is selected, whatever mode was passed; in the other
    // cases the old selection goes first.
    mode = 1;
  } else {
    ClearSelection();
  }
  if (IsMultiSelect() && mode == 1) {
    for (int64_t row : rows) {
      if (row >= 0) AddToSelection(row);
    }
    return;
  }
  // The first number that names a row is taken and the rest are ignored.
  for (int64_t row : rows) {
    if (row < 0) continue;
    SelectRow(row, true, true);
    break;
  }
}

// ---- Events ------------------------------------------------------------------------

namespace {

// Bit 0 of the page's flags word: the page runs event code (cleared when it stops).
constexpr uint32_t kPageRunning = 0x1;

bool PageStopped(CElement& element) {
  IPageSite* page = element.GetPage();
  // A control without a page cannot have been stopped, so it answers false.
  return page && !(page->GetFlagsWord() & kPageRunning);
}

// A non-empty request parameter of that name.
bool HasPostedParameter(IBrowserServices& services, const std::string& name) {
  CRefBuffer value;
  return services.GetRequestParameter(name.c_str(), value, nullptr) && value.GetLength() > 0;
}

// Whether the host keeps code for the event on the element.
bool HostHasEventCode(CElement& element, int32_t event) {
  IHostExecution* host = element.GetHostObject();
  if (!host) return false;
  // The event number is first mapped for this element and host, as the host is asked about its own
  // code and not about the framework's number.
  const uint32_t code = MapEventCode(event, &element, host);
  return element.QueryHostFlag(static_cast<int32_t>(code), 0) != 0;
}

}  // namespace

int32_t CListControl::SelectWithEvent(int64_t row, int32_t bits, int32_t mode, CXError* error) {
  // Adding makes sense only beside an existing selection; with none, the row is selected alone,
  // which also works for single-selection lists.
  if ((bits & kSelectAdd) && !m_oSelection.IsEmpty()) {
    AddToSelection(row);
  } else {
    SelectExclusive(row);
  }
  if (bits & kSelectMakeCurrent) SetCurrentRow(row, mode);
  IBrowserServices& services = BrowserServicesOf(*this);
  if ((bits & kSelectUnlessBrowser) && services.IsAjaxRequest()) {
    // The browser's own choice is under way, or the browser selects by itself: the
    // event is its to run.
    const std::string alias = GetAlias() ? GetAlias() : "";
    // For a list with alias "A1", a non-empty "A1" or "A1_SEL" in the request means that the
    // browser sent a choice. The row stays selected here and only the event is left out.
    if (HasPostedParameter(services, alias) || HasPostedParameter(services, alias + "_SEL") || !HasBrowserSideMode()) {
      bits &= ~kSelectRunEvent;
    }
  }
  if ((bits & kSelectRunEvent) && !m_oSelection.IsEmpty()) {
    return RunSelectionEvent((bits & kSelectForceEvent) != 0, error);
  }
  // No event to run counts as success; 0 comes only from RunSelectionEvent.
  return 1;
}

int32_t CListControl::RunSelectionEvent(bool forced, CXError* error) {
  CXError local;
  // A local error object stands in when the caller gives none, so that a failure inside the event
  // is still seen by the test below.
  CXError& failure = error ? *error : local;
  RunEventWithMode(this, kEventSelectionChange, forced, &failure);
  if (PageStopped(*this) || !failure.IsCleared()) return 0;
  return 1;
}

void CListControl::RunInitContentEvent() {
  // The event's code may use the list and so bring a reading to its end again; without this flag
  // the event would start a second time inside itself.
  if (m_bInitContentGuard) return;
  auto* combo = dynamic_cast<CElement*>(GetOwnerComboBox());
  // When neither the list nor its combo box has code for the event, the method leaves before
  // m_bInitContentRun is set.
  if (!HostHasEventCode(*this, kEventInitContent) && !(combo && HostHasEventCode(*combo, kEventInitContent))) return;
  struct Guard {
    int32_t& flag;
    ~Guard() { flag = 0; }
  } guard{m_bInitContentGuard};
  m_bInitContentGuard = 1;
  // Marked as run before the code starts, because callers test this word to run the event once per
  // content. The list's code runs first, then the combo box's.
  m_bInitContentRun = 1;
  RunEventWithMode(this, kEventInitContent, false, nullptr);
  if (combo && combo->IsPageFlag3Or0()) RunEventWithMode(combo, kEventInitContent, false, nullptr);
}

// ---- Memory rows --------------------------------------------------------------------

void CListControl::ReleaseRowEntry(CListRowEntry& entry) {
  ReleaseRowData(entry);
  // pStyles is an untyped pointer, deleted as CListRowStyles only when KeepsRowStyles says that it
  // is one.
  if (KeepsRowStyles()) delete static_cast<CListRowStyles*>(entry.pStyles);
  entry.pStyles = nullptr;
  ReleaseRowText(entry);
  // ReleaseElement passes over the handle -1 of a row without an element. Each part is reset after
  // its release, so that releasing an entry twice does not free it twice.
  ReleaseElement(entry.nElement);
  entry.nElement = -1;
  if (entry.nPosition != -1) {
    if (IHostRecordContext* context = RecordContext()) context->FreePosition(entry.nPosition);
    entry.nPosition = -1;
  }
}

void CListControl::ShiftRowsFrom(int64_t position, int64_t delta) {
  // A row inserted at 3 moves a current row 3 to 4 and leaves 2 alone. A current row of -1 lies
  // below any position passed here and stays.
  if (m_nCurrentRow >= position) m_nCurrentRow += delta;
  if (!m_oSelection.IsEmpty()) {
    m_oSelection.Remap([&](int64_t row) { return row >= position ? row + delta : row; });
  }
}

// Adds at the end whatever the sort order, and does not recompute the displayed range: callers
// adding many rows do that once, after the last. A browsed file refuses, since its rows come from
// the file.
int64_t CListControl::AppendItem(std::u16string_view text, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile) return -1;
  char16_t* copy = CopyText(text);
  if (!copy) return -1;
  try {
    m_tabRows.push_back({copy, nullptr, -1, (flags & kAddCallerMark) ? kRowCallerMark : 0u, -1});
  } catch (const std::bad_alloc&) {
    // The vector could not grow, so no row owns the copy yet and it has to be freed here.
    delete[] copy;
    return -1;
  }
  return GetEntryCount() - 1;
}

namespace {

// A shared row text: its hold count, then the terminated characters.
struct CSharedRowTextHead {
  size_t nHolders;
};
// The characters start right behind the head, so the head's size must keep them aligned.
static_assert(sizeof(CSharedRowTextHead) % alignof(char16_t) == 0);

CSharedRowTextHead* SharedRowTextHead(char16_t* text) {
  // Steps back from the characters to the count in front of them. This works only for texts made
  // by NewSharedRowText; a text from CopyText has no head.
  return reinterpret_cast<CSharedRowTextHead*>(reinterpret_cast<char*>(text) - sizeof(CSharedRowTextHead));
}

}  // namespace

// The maker holds the first count. A text given to 3 rows stands at 4 until the maker calls
// ReleaseSharedRowText for its own share, and goes with the last holder.
char16_t* CListControl::NewSharedRowText(std::u16string_view text) {
  void* block = ::operator new(sizeof(CSharedRowTextHead) + (text.size() + 1) * sizeof(char16_t), std::nothrow);
  if (!block) return nullptr;
  ::new (block) CSharedRowTextHead{1};
  auto* copy = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(CSharedRowTextHead));
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  return copy;
}

void CListControl::ReleaseSharedRowText(char16_t* text) {
  if (!text) return;
  CSharedRowTextHead* head = SharedRowTextHead(text);
  if (--head->nHolders == 0) ::operator delete(static_cast<void*>(head));
}

void CListControl::ReleaseRowText(CListRowEntry& entry) {
  // The flag decides how the text is freed: a shared text gives back one hold, another one is
  // deleted. Losing or inventing the flag would pass the pointer to the wrong release.
  if (entry.nFlags & kRowSharedText) {
    ReleaseSharedRowText(entry.pText);
    entry.nFlags &= ~kRowSharedText;
  } else {
    delete[] entry.pText;
  }
  entry.pText = nullptr;
}

int64_t CListControl::AppendSharedTextRow(char16_t* shared, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile || !shared) return -1;
  try {
    m_tabRows.push_back(
        {shared, nullptr, -1, ((flags & kAddCallerMark) ? kRowCallerMark : 0u) | kRowSharedText, -1});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Counted once the row is in the table, so a failed add leaves the text's holders as they were.
  ++SharedRowTextHead(shared)->nHolders;
  return GetEntryCount() - 1;
}

int64_t CListControl::InsertItemAt(std::u16string_view text, int64_t position, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile) return -1;
  // Positions outside the rows are brought inside: -5 inserts at the top, and one at or past the
  // end appends.
  if (position < 0) position = 0;
  if (position >= GetEntryCount()) return AppendItem(text, flags);
  char16_t* copy = CopyText(text);
  if (!copy) return -1;
  try {
    m_tabRows.insert(m_tabRows.begin() + position,
                     CListRowEntry{copy, nullptr, -1, (flags & kAddCallerMark) ? kRowCallerMark : 0u, -1});
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return -1;
  }
  // Done after the insertion has succeeded, so that a failure leaves the current row and the
  // selection on their old rows.
  ShiftRowsFrom(position, 1);
  return position;
}

int64_t CListControl::AddItemSorted(const CValue& value, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile) return -1;
  return AddItemSortedText(TextOfValue(value), flags);
}

int64_t CListControl::AddItemSortedText(std::u16string_view text, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile) return -1;
  if (m_nSortMode == 0) return AppendItem(text, flags);
  // The place is sought by the sort key, but the full text is stored, key section and formatting
  // included.
  const int64_t position = FindTextBinary(SortKey(text), kFindInsertion | kFindWhole, 0);
  return InsertItemAt(text, position, flags);
}

void CListControl::OnRowDeleted(int64_t row) {
  // Deleting row 2 moves a current row 4 to 3 and leaves 1 alone; a current row 2 becomes -1. The
  // selection is mapped by the same rule.
  if (m_nCurrentRow == row) {
    m_nCurrentRow = -1;
  } else if (m_nCurrentRow > row) {
    --m_nCurrentRow;
  }
  if (!m_oSelection.IsEmpty()) {
    m_oSelection.Remap([&](int64_t r) { return r == row ? -1 : (r > row ? r - 1 : r); });
  }
}

void CListControl::DeleteMemoryRow(int64_t row, int32_t flags) {
  (void)flags;
  if (m_nSourceKind == kSourceBrowsedFile || row < 0 || row >= GetEntryCount()) return;
  // Erasing an entry frees nothing it points to, so it is released first.
  ReleaseRowEntry(m_tabRows[static_cast<size_t>(row)]);
  m_tabRows.erase(m_tabRows.begin() + row);
  OnRowDeleted(row);
  UpdateDisplayedRange();
  // Deleting the last rows can leave the page starting past the end; it then goes up by one row.
  if (m_nFirstDisplayed != 0 && m_nDisplayedCount < GetPageSize() && m_nFirstDisplayed >= GetRowCount()) {
    static_cast<void>(ScrollUpOne());
  }
}

void CListControl::ClearRows() {
  for (auto it = m_tabRows.rbegin(); it != m_tabRows.rend(); ++it) ReleaseRowEntry(*it);
  m_tabRows.clear();
  // No flags need clearing here, since the entries that carried them are gone.
  m_oSelection.Clear();
  m_nCurrentRow = -1;
  m_nFirstDisplayed = 0;
  UpdateDisplayedRange();
}

void CListControl::SetContentFromText(const CValue& value, int32_t flags) {
  if (m_nSourceKind == kSourceBrowsedFile) return;
  if (!IsEmpty()) ClearRows();
  // The lines are cut in place in one copy of the text: each line ends with a
  // terminator where its line end was, so that sorting compares texts lying side by
  // side in one buffer instead of one allocation per line.
  std::u16string text = TextOfValue(value);
  // An empty text gives no rows at all, not one empty row.
  if (text.empty()) return;
  struct CLine {
    const char16_t* key;  // what the line sorts by (terminated)
    size_t start;
    size_t length;
  };
  std::vector<CLine> lines;
  // There is one line more than there are line feeds, so this reserves the exact number.
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
  for (size_t start = 0;;) {
    size_t end = text.find(u'\n', start);
    const bool last = end == std::u16string::npos;
    if (last) end = text.size();
    size_t length = end - start;
    // CR LF ends a line; a CR that ends the text without LF is kept in the last line.
    if (!last && length > 0 && text[start + length - 1] == u'\r') --length;
    // "a\r\nb\r" is cut into "a" and "b\r". A text ending in a line feed gives one more, empty
    // line: "b\na\n" makes three.
    lines.push_back(CLine{nullptr, start, length});
    if (last) break;
    start = end + 1;
  }
  // For the last line this writes a zero at text[size()], which a std::u16string allows. From here
  // on the buffer must not change: line views and sort keys point into it.
  for (const CLine& line : lines) text[line.start + line.length] = 0;  // the terminator replaces '\r' or '\n'
  const auto lineText = [&](const CLine& line) { return std::u16string_view(text.data() + line.start, line.length); };
  m_tabRows.reserve(m_tabRows.size() + lines.size());
  if (m_nSortMode != 0) {
    // The order that adding the lines one by one at their sorted places gives (a line
    // goes before the rows equal to it), reached by one sort instead of one shift of
    // the rows per line: equal lines end in the reverse of their order in the text.
    // A line whose sort key differs from its text (ESC formatting) keeps its key in a
    // second buffer.
    std::vector<std::u16string> otherKeys;
    for (CLine& line : lines) {
      const std::u16string_view shown = lineText(line);
      if (shown.find(kEsc) == std::u16string_view::npos) {
        line.key = text.data() + line.start;
        continue;
      }
      const int32_t options = m_oComparer.m_nOptions;
      if (options != CTextComparer::kOptionsPerCall && !(options & 0x1000000)) {
        // Comparer options that keep the ESC commands in a new row's key, while the
        // rows in place are compared by their plain text: no one order agrees with
        // that, so the lines are placed one by one as AddItemSorted places them.
        for (const CLine& each : lines) {
          if (AddItemSortedText(lineText(each), flags) < 0) ThrowModuleError(errors::kErrOutOfMemory, 1);
        }
        UpdateDisplayedRange();
        return;
      }
      std::u16string key = SortKey(shown);
      if (key == shown) {
        line.key = text.data() + line.start;
        continue;
      }
      otherKeys.push_back(std::move(key));
      // A null marks a line whose key waits in otherKeys. Its address cannot be taken yet, because
      // the vector may still grow and move its strings.
      line.key = nullptr;
    }
    size_t next = 0;
    for (CLine& line : lines) {
      // otherKeys is complete now, so the addresses hold. The keys were pushed in line order, so
      // walking the lines in the same order pairs them again.
      if (!line.key) line.key = otherKeys[next++].c_str();
    }
    if (m_oComparer.m_nOptions == CTextComparer::kOptionsPerCall) {
      AppendLinesInPreparedOrder(lines.size(), [&](size_t i) { return lines[i].key; },
                                 [&](size_t i) { return lineText(lines[i]); }, flags);
      UpdateDisplayedRange();
      return;
    }
    // The key travels with the line's number, so that a comparison reads no more
    // than the two texts.
    std::vector<std::pair<const char16_t*, size_t>> order;
    order.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) order.emplace_back(lines[i].key, i);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      const int32_t c = m_oComparer.Compare(a.first, b.first, -1, 0, kBinaryFindWord);
      // Equal keys go by falling line number: the lines "b", "a", "b", numbered 0, 1, 2, come out
      // as 1, 2, 0.
      return c != 0 ? c < 0 : a.second > b.second;
    });
    for (const auto& [key, i] : order) {
      // AppendItem stores its own copy of the text, so the rows do not depend on the cut buffer
      // once this method ends.
      if (AppendItem(lineText(lines[i]), flags) < 0) ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
  } else {
    for (const CLine& line : lines) {
      if (AppendItem(lineText(line), flags) < 0) ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
  }
  UpdateDisplayedRange();
}

template <typename KeyOf, typename TextOf>
void CListControl::AppendLinesInPreparedOrder(size_t count, KeyOf keyOf, TextOf textOf, int32_t flags) {
  // Each key is prepared for comparing once (the comparer's options of the binary
  // search) into one buffer, so that the sort compares prepared keys instead of
  // preparing both texts again in every comparison.
  uint32_t options = CTextComparer::OptionsOfWord(kBinaryFindWord);
  if (options & kCmpLocale) options |= kCmpHandOn;
  // The sorted order comes back as 32-bit line numbers, so a larger count could not be expressed.
  if (count > std::numeric_limits<uint32_t>::max()) ThrowModuleError(errors::kErrOutOfMemory, 1);
  std::u16string prepared;
  std::u16string one;
  std::vector<CSortedLine> lines;
  lines.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    PrepareForCompare(keyOf(i), -1, options, one);
    const std::u16string_view text = textOf(i);
    // Offsets and lengths are kept in 32 bits. The second test subtracts rather than adds, and the
    // first has already shown that the difference cannot fall below zero.
    if (one.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        prepared.size() > std::numeric_limits<uint32_t>::max() - one.size() ||
        text.size() > std::numeric_limits<uint32_t>::max()) {
      ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
    // The key is noted by its offset in `prepared` and not by address, as the buffer moves while
    // it grows. The offset is taken before the key is appended.
    lines.push_back({text.data(), static_cast<uint32_t>(text.size()), static_cast<uint32_t>(prepared.size()),
                     static_cast<int32_t>(one.size())});
    prepared += one;
  }
  // Equal keys: the later line first, as one-by-one insertion before equals gives.
  const std::vector<uint32_t> order = SortPreparedLines(lines, prepared.data(), options);
  // The lines are read in their new order, scattered over the text: each line's place
  // and then its text are fetched a few lines ahead of its copy.
  constexpr size_t kFetchAhead = 8;
  for (size_t k = 0; k < count; ++k) {
    // Two distances, because the text's address is in the line's record: at step k the record of
    // step k + 16 is fetched, and the text of step k + 8, whose record was asked for eight steps
    // earlier.
    if (k + 2 * kFetchAhead < count) __builtin_prefetch(&lines[order[k + 2 * kFetchAhead]]);
    if (k + kFetchAhead < count) __builtin_prefetch(lines[order[k + kFetchAhead]].text);
    const CSortedLine& line = lines[order[k]];
    if (AppendItem(std::u16string_view(line.text, line.textLength), flags) < 0) {
      ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
  }
}

std::u16string CListControl::SortKey(std::u16string_view text) const {
  const int32_t options = m_oComparer.m_nOptions;
  // The same condition as in SetContentFromText, which places its lines one by one when it holds;
  // the two have to stay alike.
  if (options != CTextComparer::kOptionsPerCall && !(options & 0x1000000)) return std::u16string(text);
  // As the rows in place are compared (FindTextBinary): without the key section.
  return SortKeyOf(ShownPart(text));
}

int32_t CListControl::CompareTexts(const char16_t* a, const char16_t* b) const {
  return m_oComparer.Compare(a, b, -1, 0, kCompareRowsWord);
}

int32_t CListControl::CompareRows(int64_t a, int64_t b) const { return CompareTexts(GetRowText(a), GetRowText(b)); }

void CListControl::SortRows(bool ascending, int64_t first) {
  first = std::max<int64_t>(first, 0);
  // With fewer than two rows from `first` on there is nothing to sort, but the combo box is told
  // all the same.
  if (m_nSourceKind == kSourceBrowsedFile || static_cast<int64_t>(m_tabRows.size()) - first < 2) {
    TakeComboCurrentRow();
    return;
  }
  // The new order as a permutation of the old rows; the current row and the
  // selection follow their rows.
  std::vector<int64_t> order(m_tabRows.size());
  std::iota(order.begin(), order.end(), 0);
  // Rows before `first` keep their places. Descending order turns the comparison round instead of
  // reversing the result, so equal rows keep their order in both directions.
  std::stable_sort(order.begin() + first, order.end(), [&](int64_t x, int64_t y) {
    const int32_t c = CompareRows(x, y);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<int64_t> newPlace(order.size());
  std::vector<CListRowEntry> sorted;
  sorted.reserve(m_tabRows.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // `order` tells which old row comes to place i, newPlace the opposite. With order 2, 0, 1 the
    // old row 2 is now at 0, so a current row 2 becomes 0.
    newPlace[static_cast<size_t>(order[i])] = static_cast<int64_t>(i);
    // The entries are copied with their pointers and the old table is dropped without releasing
    // them, so each text keeps one owner.
    sorted.push_back(m_tabRows[static_cast<size_t>(order[i])]);
  }
  m_tabRows.swap(sorted);
  if (m_nCurrentRow >= 0 && m_nCurrentRow < static_cast<int64_t>(newPlace.size())) {
    m_nCurrentRow = newPlace[static_cast<size_t>(m_nCurrentRow)];
  }
  m_oSelection.Remap([&](int64_t row) {
    return row >= 0 && row < static_cast<int64_t>(newPlace.size()) ? newPlace[static_cast<size_t>(row)] : row;
  });
  TakeComboCurrentRow();
}

void CListControl::OnRowMoved(int64_t from, int64_t to) {
  // Moving row 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2; moving 3 to 1 sends 3 to 1, 1 to 2 and 2 to
  // 3. Rows outside the stretch stay.
  const auto map = [&](int64_t row) {
    if (row == from) return to;
    if (from < to && row > from && row <= to) return row - 1;
    if (to < from && row >= to && row < from) return row + 1;
    return row;
  };
  // -1 means no current row and must not be mapped as if it were a row.
  m_nCurrentRow = m_nCurrentRow < 0 ? m_nCurrentRow : map(m_nCurrentRow);
  m_oSelection.Remap(map);
}

void CListControl::OnRowsSwapped(int64_t a, int64_t b) {
  const auto map = [&](int64_t row) { return row == a ? b : (row == b ? a : row); };
  m_nCurrentRow = m_nCurrentRow < 0 ? m_nCurrentRow : map(m_nCurrentRow);
  m_oSelection.Remap(map);
}

int32_t CListControl::MoveRow(int64_t from, int64_t to) {
  const int64_t count = GetEntryCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return 0;
  // Kept aside, because the shift below writes over its place.
  const CListRowEntry moved = m_tabRows[static_cast<size_t>(from)];
  if (from < to) {
    // The ranges overlap, so the direction matters: entries going down by one are moved from the
    // front, entries going up by one from the back, or some would be overwritten before being
    // read.
    std::move(m_tabRows.begin() + from + 1, m_tabRows.begin() + to + 1, m_tabRows.begin() + from);
  } else {
    std::move_backward(m_tabRows.begin() + to, m_tabRows.begin() + from, m_tabRows.begin() + from + 1);
  }
  m_tabRows[static_cast<size_t>(to)] = moved;
  OnRowMoved(from, to);
  UpdateDisplayedRange();
  return 1;
}

int32_t CListControl::SwapRows(int64_t a, int64_t b) {
  const int64_t count = GetEntryCount();
  if (a < 0 || b < 0 || a >= count || b >= count || a == b) return 0;
  CListRowEntry& x = m_tabRows[static_cast<size_t>(a)];
  CListRowEntry& y = m_tabRows[static_cast<size_t>(b)];
  std::swap(x.pText, y.pText);
  std::swap(x.pStyles, y.pStyles);
  std::swap(x.nPosition, y.nPosition);
  std::swap(x.nElement, y.nElement);
  // The selection marks stay with their rows' numbers until the selection follows.
  const uint32_t keepX = x.nFlags & kRowSelected;
  const uint32_t keepY = y.nFlags & kRowSelected;
  // Saved before x takes over y's flags on the next line.
  const uint32_t restX = x.nFlags & ~kRowSelected;
  // The flags other than the selected one travel with the contents. kRowSharedText above all has
  // to follow pText, as it decides how the text is freed.
  x.nFlags = (y.nFlags & ~kRowSelected) | keepY;
  y.nFlags = restX | keepX;
  OnRowsSwapped(a, b);
  return 1;
}

// ---- Searching ------------------------------------------------------------------------

int64_t CListControl::FindTextBinary(std::u16string_view key, int32_t flags, int64_t start) const {
  const int64_t count = GetRowCount();
  const bool insertion = (flags & kFindInsertion) != 0;
  // In an empty list a new row goes to place 0, while a search finds nothing.
  if (count == 0) return insertion ? 0 : -1;
  int32_t word = kBinaryFindWord;
  if (flags & kFindExactCase) word = kExactCaseFindWord;
  const std::u16string keyText(key);
  // -1 compares whole texts. Otherwise the length of the key is passed, so that the key can match
  // the beginning of a row.
  const int32_t length = (flags & kFindWhole) ? -1 : static_cast<int32_t>(keyText.size());
  // A search answers the first equal row it meets. An insertion goes on bisecting
  // below an equal row, so that it answers the first of the equal rows: a new row goes
  // before every row equal to it, and equal rows stay in one order however they came.
  // When the interval closes, `low` is the row after the last compared row when that
  // row sorts before the key, else that row.
  int64_t low = start < 0 ? 0 : start;
  int64_t high = count - 1;
  // With rows "a", "b", "b", "c" and the key "b", the first middle is 1. A search answers 1 at
  // once. An insertion goes on with high = 0, finds "a" smaller, sets low = 1 and answers 1,
  // before both equal rows.
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    // Compared by its sort key, as rows are placed by AddItemSortedText; the stored text could
    // hold a key section or formatting that must not count.
    const std::u16string shown = SortKeyOf(ShownPart(GetRowText(middle)));
    const int32_t order = m_oComparer.Compare(shown.c_str(), keyText.c_str(), length, 0, word);
    if (order == 0 && !insertion) return middle;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return insertion ? low : -1;
}

int64_t CListControl::FindTextLinear(std::u16string_view text, int32_t flags, int64_t start) const {
  // Bisecting needs rows ordered by what is compared. With key sections the keys are compared and
  // not the shown texts, so such a list is walked row by row, as is one whose caller asks for it.
  if (m_nSortMode != 0 && !(m_nOptions & kListKeySections) && !(flags & kFindLinear)) {
    return FindTextBinary(text, flags, start);
  }
  const int64_t count = GetRowCount();
  if (start < 0) start = 0;
  if (start >= count) return -1;
  const int32_t word = (flags & kFindExactCase) ? 0 : kLinearFindWord;
  // A comparer that takes its options from each call is used instead of the list's own, so that
  // the search flags decide how texts compare.
  const CTextComparer comparer(CTextComparer::kOptionsPerCall);
  std::u16string wanted((flags & kFindTrim) ? Trimmed(text) : text);
  const int32_t length = (flags & kFindWhole) ? -1 : static_cast<int32_t>(wanted.size());
  std::u16string key;
  for (int64_t row = start; row < count; ++row) {
    const char16_t* stored = GetRowText(row);
    std::u16string candidate;
    // With key sections the search is on the key; a row that has none is compared by its shown
    // text.
    if ((m_nOptions & kListKeySections) && KeyPart(stored, key)) {
      candidate = key;
    } else {
      candidate.assign(ShownPart(stored));
    }
    if (flags & kFindTrim) candidate.assign(Trimmed(candidate));
    if (comparer.Compare(candidate.c_str(), wanted.c_str(), length, 0, word) == 0) return row;
  }
  return -1;
}

int64_t CListControl::Seek(const CValue& value, int32_t flags, int64_t start) {
  return FindTextLinear(TextOfValue(value), flags, start);
}

int64_t CListControl::ValueToRow(const CValue& value) {
  const int64_t count = GetRowCount();
  if (IsBound() && !m_sStoredItem.empty()) {
    // With a stored item the value designates a record by content, and an empty value designates
    // none.
    if (value.IsEmpty()) return -1;
    const std::u16string wanted = TextOfValue(value);
    std::u16string key;
    if (IsBoundToVariable()) {
      // The rows of a variable are compared on their elements' stored values (the
      // extra first row on its own value first).
      if (HasExtraFirstRow() && TextOfValue(m_oExtraValue) == wanted) return 0;
      for (int64_t row = 0; row < count; ++row) {
        const CListRowStyles* styles = GetRowStyles(row);
        if (styles && styles->hasStoredValue && TextOfValue(styles->storedValue) == wanted) return row;
      }
      return -1;
    }
    bool sought = false;
    // When `sought` is set the answer is final, -1 included; only otherwise are the rows walked
    // below.
    if (const int64_t row = SeekStoredValueRow(value, sought); sought) return row;
    for (int64_t row = 0;; ++row) {
      // The count is asked again at each turn, because reading further records makes it grow. The
      // walk ends when the file has no row left to give.
      if (row >= GetRowCount() && !(m_bRecordsLeft && row < ComputeRowCount(row))) return -1;
      if (KeyPart(GetRowText(row), key) && key == wanted) return row;
    }
  }
  int64_t number = 0;
  if (value.IsEmpty() || value.GetInt64Widened(number) != kValueDone) {
    // A value that is not a number may still be text holding one: "3" designates row 2.
    if (!ParseRowNumber(TextOfValue(value), number)) return -1;
  }
  // Values count rows from 1, so 0 and negative numbers designate none. This also keeps the
  // subtraction below from overflowing.
  if (number <= 0 || number == std::numeric_limits<int64_t>::min()) return -1;
  const int64_t row = number - 1;
  if (row < count) return row;
  if (m_bRecordsLeft && row < ComputeRowCount(row)) return row;
  return -1;
}

void CListControl::SetValueByRow(const CValue& value) {
  // A bound list not read yet would hold no row for the value. Mode 2 keeps this reading from
  // selecting its first row and running the selection event.
  if (IsBound() && !m_bRead) Refresh(2, nullptr);
  int64_t row = ValueToRow(value);
  // A browsed file's value is looked for within its batch: with a batch of 50, row 49 can be
  // selected and row 50 gives no selection.
  if (m_nSourceKind == kSourceBrowsedFile && m_nBrowseBatch > 0 && row >= m_nBrowseBatch) row = -1;
  if (row < 0) {
    // No row holds the value: nothing is selected (a list browsing in place would
    // otherwise take -1 as the row above its page).
    ClearSelection();
    SetCurrentRow(-1, 0);
    return;
  }
  SelectRow(row, false, false);
}

void CListControl::GetTextForValue(const CValue& value, std::u16string& out) {
  out.clear();
  IHostRecordContext* context = RecordContext();
  // With a stored item the file itself is searched, so that the text is found even when the
  // record's row has not been read.
  if (IsBound() && !m_sStoredItem.empty() && context && !value.IsEmpty()) {
    const char16_t* file = m_sSourceName.c_str();
    int32_t saved = -1;
    // The search moves the file's current record. The position is put back below whether or not a
    // record was found.
    const bool kept = context->SavePosition(&saved, file, m_sStoredItem.c_str(), 0);
    if (context->SeekFirst(file, m_sStoredItem.c_str(), value, 0) && context->IsFound(file)) {
      ItemHolder holder(context->ItemAccessor(file, m_sDisplayItem.c_str()));
      CValue shown;
      if (holder && holder->Read(shown, 1, 0)) out = TextOfValue(shown);
    }
    if (kept) static_cast<void>(context->RestorePosition(saved, 2 | 4));
    return;
  }
  const int64_t row = ValueToRow(value);
  if (row < 0) return;
  CValue shown;
  GetRowDisplayValue(shown, row, 0);
  out = TextOfValue(shown);
}

void CListControl::GetRowStoredValue(int64_t row, bool displayFlag, CValue& out) {
  std::u16string stored;
  if ((m_nOptions & kListKeySections) && m_sStoredItem.empty() && KeyPart(GetRowText(row), stored)) {
    // A memory row that carries its key: the key is the row's value.
    SetTextValue(out, stored);
    return;
  }
  if (IsBound() && !m_sStoredItem.empty()) {
    std::u16string key;
    if (IsBoundToVariable()) {
      const CListRowStyles* styles = GetRowStyles(row);
      if (styles && styles->hasStoredValue) {
        out.Assign(styles->storedValue);
      } else {
        // A row without a stored value answers an empty text, not its row number, which could be
        // mistaken for a stored value.
        SetTextValue(out, u"");
      }
    } else if (KeyPart(GetRowText(row), key)) {
      SetTextValue(out, key);
    } else {
      SetTextValue(out, u"");
    }
    return;
  }
  // Callers wanting something to show get the text. Otherwise the row's number counted from 1 is
  // its value, which ValueToRow turns back: row 0 answers 1.
  if (displayFlag) {
    GetRowDisplayValue(out, row, 0);
    return;
  }
  (void)out.SetInt64(row + 1);
}

// ---- Browse loop ------------------------------------------------------------------------

int32_t CListControl::BrowseBegin() {
  if (BrowsesFileRecords()) return BeginFileBrowse();
  // The loop needs the final count, so the remaining records are read first; -1 sets no row to
  // stop at.
  if (IsBound() && m_bRecordsLeft) ComputeRowCount(-1);
  if (GetRowCount() == 0) return 0;
  // A loop started inside another puts the outer row aside, and BrowseEnd takes it back: with the
  // outer loop on row 4, the inner one starts at 0 and its end returns to 4. A start answering 0
  // puts nothing aside, so it takes no BrowseEnd.
  if (m_nBrowseRow >= 0) m_tabBrowseStack.push_back(m_nBrowseRow);
  m_nBrowseRow = 0;
  return 1;
}

int32_t CListControl::BrowseNext() {
  if (BrowsesFileRecords()) return StepFileBrowse(true);
  // On the last row the answer is 0 and the row stays, so the loop still stands on a valid row.
  // Without a started loop nothing moves.
  if (m_nBrowseRow < 0 || m_nBrowseRow + 1 >= GetRowCount()) return 0;
  ++m_nBrowseRow;
  return 1;
}

int32_t CListControl::BrowsePrevious() {
  if (BrowsesFileRecords()) return StepFileBrowse(false);
  if (m_nBrowseRow <= 0) return 0;
  --m_nBrowseRow;
  return 1;
}

void CListControl::BrowseEnd() {
  if (BrowsesFileRecords()) {
    EndFileBrowse();
    return;
  }
  if (m_tabBrowseStack.empty()) {
    m_nBrowseRow = -1;
    return;
  }
  m_nBrowseRow = m_tabBrowseStack.back();
  m_tabBrowseStack.pop_back();
}

int32_t CListControl::BrowseStep(int32_t code) {
  switch (code) {
    case kBrowseBegin: return BrowseBegin();
    case kBrowseNext: return BrowseNext();
    case kBrowsePrevious: return BrowsePrevious();
    case kBrowseEnd: BrowseEnd(); return 1;
    default: return 0;
  }
}

// ---- Displayed range ----------------------------------------------------------------------

bool CListControl::IsBrowsingDataFile() const {
  return m_nSourceKind == kSourceBrowsedFile && !GetOwnerComboBox() && (m_nOptions & kListWindowed) != 0;
}

int32_t CListControl::ComputeDisplayedRange(int64_t first) {
  // When browsing in place the window itself moves, so the first displayed row is 0.
  if (BrowsesInPlace()) first = 0;
  const int32_t page = GetPageSize();
  if (m_bRecordsLeft && m_nDisplayEventRow < 0 && page != kUnlimitedPage) {
    // A page and one row more, so that the list knows whether another page follows.
    ComputeRowCount(first + page);
  }
  const int64_t count = GetRowCount();
  // With 25 rows and a page of 10 starting at row 20, 5 rows are displayed; a start past the end
  // gives 0, not a negative count.
  if (count >= page) return static_cast<int32_t>(std::clamp<int64_t>(count - first, 0, page));
  return static_cast<int32_t>(std::min<int64_t>(count, kUnlimitedPage));
}

void CListControl::UpdateDisplayedRange() {
  m_nDisplayedCount = ComputeDisplayedRange(m_nFirstDisplayed);
  // The window is placed after the range is known, as it has to hold the rows displayed.
  if (KeepsRowsInWindow()) PlaceWindow();
}

void CListControl::ScrollToRow(int64_t row) {
  if (row < 0) row = 0;
  if (IsEmpty() || row == m_nFirstDisplayed) return;
  if (BrowsesInPlace()) {
    // The window moves so that the row comes first.
    static_cast<void>(MoveWindowRows(row - (HasExtraFirstRow() ? 1 : 0)));
    return;
  }
  if (row == 0) {
    static_cast<void>(ScrollToTop());
    return;
  }
  if (row == m_nFirstDisplayed + 1) {
    static_cast<void>(ScrollDownOne());
    return;
  }
  if (row == m_nFirstDisplayed - 1) {
    static_cast<void>(ScrollUpOne());
    return;
  }
  if (row >= GetRowCount()) {
    // The row may be in the part of the file not yet read; only when reading does not bring it is
    // the list scrolled to its end.
    ComputeRowCount(row);
    if (row >= GetRowCount()) {
      static_cast<void>(ScrollToEnd());
      return;
    }
  }
  m_nFirstDisplayed = row;
  UpdateDisplayedRange();
}

int32_t CListControl::ScrollToTop() {
  if (BrowsesInPlace()) return ScrollInPlaceToTop();
  const bool moved = m_nFirstDisplayed != 0;
  m_nFirstDisplayed = 0;
  UpdateDisplayedRange();
  return moved ? 1 : 0;
}

int64_t CListControl::GetFirstRowForBottom(int64_t row) const {
  const int32_t page = GetPageSize();
  // Row 24 on a page of 10 gives 15, so that rows 15 to 24 fill the page. Rows 0 to 9 fit on the
  // first page and give 0.
  if (page == kUnlimitedPage || row < page) return 0;
  return row - page + 1;
}

int32_t CListControl::ScrollToEnd() {
  if (BrowsesInPlace()) return ScrollInPlaceToEnd();
  // Finding the end needs the final count, so this reads or counts the rest of the file.
  const int64_t count = ComputeRowCount(-1);
  const int64_t first = count == 0 ? 0 : GetFirstRowForBottom(count - 1);
  const bool moved = first != m_nFirstDisplayed;
  m_nFirstDisplayed = first;
  if (KeepsRowsInWindow() && m_bSourceBound && !m_bCountCapped) {
    // The last page read backwards from the last record, rather than reached by
    // skipping (or estimated) from where the window stands.
    const int64_t extra = HasExtraFirstRow() ? 1 : 0;
    // The extra first row is no record and is taken out of both numbers. With 100 records, the
    // extra row and a page of 10, count is 101 and first is 91: 10 records are shown, from record
    // place 90.
    const int64_t records = count - std::max(first, extra);
    const int64_t start = std::max<int64_t>(0, first - extra);
    if (records > 0 && m_oRowSource.GetWindowFirst() != start) {
      m_oRowSource.ShowLastPage(static_cast<int32_t>(std::min<int64_t>(records, INT32_MAX)));
    }
  }
  UpdateDisplayedRange();
  return moved ? 1 : 0;
}

int32_t CListControl::ScrollDownOne() {
  if (BrowsesInPlace()) return MoveWindowRows(1);
  const int64_t next = NextVisibleRow(m_nFirstDisplayed, 1);
  if (next < 0) return 0;
  // The next row may lie just beyond the rows read so far, so one more is asked for before the end
  // of the list is declared.
  if (next >= GetRowCount()) ComputeRowCount(next);
  if (next >= GetRowCount()) return 0;
  m_nFirstDisplayed = next;
  UpdateDisplayedRange();
  return 1;
}

int32_t CListControl::ScrollUpOne() {
  if (BrowsesInPlace()) return MoveWindowRows(-1);
  if (m_nFirstDisplayed <= 0) return 0;
  const int64_t previous = PrevVisibleRow(m_nFirstDisplayed, 1);
  if (previous < 0) return 0;
  m_nFirstDisplayed = previous;
  UpdateDisplayedRange();
  return 1;
}

int32_t CListControl::PageDown() {
  // At least one row, so that the list still moves when nothing is displayed.
  const int64_t step = m_nDisplayedCount > 0 ? m_nDisplayedCount : 1;
  if (BrowsesInPlace()) {
    // The window moves by its records; the first record shown is selected.
    const int64_t extra = HasExtraFirstRow() ? 1 : 0;
    if (!MoveWindowRows(std::max<int64_t>(1, step - extra))) return 0;
    // The extra row, when present, stays at the top as row 0, so the first record shown is row 1.
    SelectExclusive(extra);
    SetCurrentRow(extra, 2);
    return 1;
  }
  const int64_t target = m_nFirstDisplayed + step;
  if (target >= GetRowCount()) ComputeRowCount(target);
  // A page down needs its first row to exist; otherwise neither the page nor the selection
  // changes. From row 20 with 10 displayed, row 30 is needed.
  if (target >= GetRowCount()) return 0;
  m_nFirstDisplayed = target;
  UpdateDisplayedRange();
  SelectExclusive(target);
  SetCurrentRow(target, 2);
  return 1;
}

int32_t CListControl::PageUp() {
  if (BrowsesInPlace()) {
    const int64_t step = m_nDisplayedCount > 0 ? m_nDisplayedCount : 1;
    return MoveWindowRows(-std::max<int64_t>(1, step - (HasExtraFirstRow() ? 1 : 0)));
  }
  if (m_nFirstDisplayed <= 0) return 0;
  const int64_t step = m_nDisplayedCount > 0 ? m_nDisplayedCount : 1;
  // Stops at the top: from row 3 a step of 10 gives 0. The selection stays where it was, unlike in
  // PageDown.
  m_nFirstDisplayed = std::max<int64_t>(0, m_nFirstDisplayed - step);
  UpdateDisplayedRange();
  return 1;
}

void CListControl::ShowRow(int64_t row) { ScrollToRow(row); }

bool CListControl::IsRowDisplayed(int64_t row, int32_t flags) const {
  // With this flag the row just after the page counts as displayed: a page of 10 from row 20
  // accepts row 30, which the usual test refuses.
  if (flags & 0x10) return row >= m_nFirstDisplayed && row <= m_nFirstDisplayed + m_nDisplayedCount;
  // Before a range is known each row passes as displayed, so MakeRowVisible does not scroll.
  if (m_nDisplayedCount == 0) return true;
  return row >= m_nFirstDisplayed && row < m_nFirstDisplayed + m_nDisplayedCount;
}

void CListControl::MakeRowVisible(int64_t row, int32_t flags) {
  if (row < 0 || row == m_nFirstDisplayed || IsRowDisplayed(row, 0)) return;
  // A row above the page, or one asked for with bit 0, becomes the first of the page. Bit 1 sets
  // it directly instead of going through ScrollToRow.
  if (row < m_nFirstDisplayed || (flags & 1)) {
    if (flags & 2) {
      m_nFirstDisplayed = row;
      UpdateDisplayedRange();
    } else {
      ScrollToRow(row);
    }
    return;
  }
  // A row below the page is brought to its bottom: row 34 with a page of 10 makes 25 the first
  // row.
  ScrollToRow(GetFirstRowForBottom(row));
}

void CListControl::SetFirstDisplayedRow(int64_t row) {
  if (BrowsesInPlace()) {
    // The window moves by `row` records; the first displayed row stays 0.
    static_cast<void>(MoveWindowRows(row));
    return;
  }
  m_nFirstDisplayed = row < 0 ? 0 : row;
  UpdateDisplayedRange();
}

int64_t CListControl::NextVisibleRow(int64_t row, int32_t flags) const {
  int64_t next = row + 1;
  // Without bits 1 or 2 the neighbour is answered unseen; with them, rows flagged kRowStepped are
  // passed over.
  if (!(flags & (2 | 4))) return next;
  const int64_t count = GetRowCount();
  bool stepped = false;
  while (next < count && (RowFlags(next) & kRowStepped)) {
    stepped = true;
    ++next;
  }
  // -1 means that only passed-over rows were left. Without any, the answer may equal the count:
  // that row can still be unread in the file, so callers test it themselves.
  return stepped && next >= count ? -1 : next;
}

int64_t CListControl::PrevVisibleRow(int64_t row, int32_t flags) const {
  int64_t previous = row - 1;
  if (!(flags & (2 | 4))) return previous;
  while (previous >= 0 && (RowFlags(previous) & kRowStepped)) --previous;
  return previous;
}

// ---- Navigation -----------------------------------------------------------------------------

int64_t CListControl::GetNavigationTarget(int64_t row, std::u16string_view name, bool& pageMove) const {
  // The answer -1 is shared by page moves and unknown names; this flag tells them apart.
  pageMove = false;
  const int64_t count = GetRowCount();
  if (count == 0) return -1;
  enum class Move { kNext, kPrevious, kFirst, kLast, kPage };
  static constexpr struct {
    std::u16string_view name;
    Move move;
  } kNames[] = {{u"tdSuivant", Move::kNext}, {u"tdPrecedent", Move::kPrevious}, {u"tdPremier", Move::kFirst},
                {u"tdDernier", Move::kLast}, {u"tdPageSuivante", Move::kPage},  {u"tdPagePrecedente", Move::kPage}};
  for (const auto& entry : kNames) {
    if (entry.name != name) continue;
    switch (entry.move) {
      // At the last row the move stays there. From -1, no row, it gives row 0.
      case Move::kNext: return row >= count - 1 ? row : row + 1;
      case Move::kPrevious: return row <= 0 ? 0 : row - 1;
      case Move::kFirst: return 0;
      case Move::kLast: return count - 1;
      case Move::kPage: pageMove = true; return -1;
    }
  }
  return -1;
}

// ---- A bound data file --------------------------------------------------------------------

IHostRecordContext* CListControl::RecordContext() { return dynamic_cast<IHostRecordContext*>(GetDataContext()); }

// Forgets the reading state only: rows already in m_tabRows stay, and callers that want them gone
// release them themselves.
void CListControl::ResetFileReading() {
  ReleaseHeldRows();
  m_bWindowRows = 0;
  m_nWindowRowCount = 0;
  // The position where the last batch stopped belongs to the record context and is given back
  // there.
  if (m_nReadPosition != -1) {
    if (IHostRecordContext* context = RecordContext()) context->FreePosition(m_nReadPosition);
    m_nReadPosition = -1;
  }
  m_bRecordsLeft = 0;
  m_nRecordsRead = 0;
  m_bRead = 0;
  UnbindRowSource();
}

void CListControl::AddRecordRow(IHostRecordContext& context) {
  const char16_t* file = m_sSourceName.c_str();
  // An item that cannot be found or read gives an empty text, so the record still makes a row.
  const auto readItem = [&](const std::u16string& item, std::u16string& out) {
    out.clear();
    ItemHolder holder(context.ItemAccessor(file, item.c_str()));
    CValue value;
    if (holder && holder->Read(value, 1, 0)) out = TextOfValue(value);
  };
  std::u16string text;
  readItem(m_sDisplayItem, text);
  if (!m_sStoredItem.empty()) {
    std::u16string stored;
    readItem(m_sStoredItem, stored);
    // The stored value travels behind the shown text as a key section: "Paris" with the stored
    // value "75" becomes one text from which ShownPart and KeyPart take the two apart.
    CRefString section;
    EncodeEscKeySection(stored.c_str(), static_cast<int32_t>(stored.size()), section);
    text.append(section.GetText(), static_cast<size_t>(section.GetLength()));
  }
  int32_t position = -1;
  // The saved position lets the row find its record again later. A record whose position cannot be
  // saved still gets its row, with -1.
  if (!context.SavePosition(&position, file, m_sBrowseItem.c_str(), 0)) position = -1;
  const int64_t row = m_nSourceKind == kSourceBrowsedFile ? -1 : AddItemSortedText(text, kAddCountOnly);
  int64_t added = row;
  if (m_nSourceKind == kSourceBrowsedFile) {
    // A browsed file keeps its records in the file's order; AppendItem refuses it.
    char16_t* copy = CopyText(text);
    if (copy) {
      try {
        m_tabRows.push_back({copy, nullptr, -1, 0u, -1});
        added = GetEntryCount() - 1;
      } catch (const std::bad_alloc&) {
        delete[] copy;
      }
    }
  }
  if (added < 0) {
    // No row took the position, so it is freed here before the error leaves.
    if (position != -1) context.FreePosition(position);
    ThrowModuleError(errors::kErrOutOfMemory, 1);
  }
  // Set after the add, because in a sorted list the row's place is known only then.
  m_tabRows[static_cast<size_t>(added)].nPosition = position;
  OnRecordRowAdded(context, added);
}

int64_t CListControl::ReadRecords(IHostRecordContext& context, int64_t maximum) {
  const char16_t* file = m_sSourceName.c_str();
  const char16_t* item = m_sBrowseItem.c_str();
  const bool ascending = (m_nOptions & kListAscending) != 0;
  // A list bound through its row source reads what the row source accepts; a file
  // loaded by LoadDataFile or FillFromFile is read as it is.
  const bool throughSource = m_bSourceBound != 0;
  const auto readNext = [&] {
    if (throughSource) return ReadSourceRecord(false);
    return ascending ? context.ReadNext(file, item, 0) : context.ReadPrevious(file, item, 0);
  };
  int32_t ok = 0;
  // No saved position means that reading starts at the file's first record, in the chosen
  // direction; otherwise it goes on after the record where the last batch stopped.
  if (m_nReadPosition == -1) {
    ok = throughSource ? ReadSourceRecord(true)
                       : (ascending ? context.ReadFirst(file, item, 0) : context.ReadLast(file, item, 0));
  } else {
    const int32_t position = m_nReadPosition;
    // The position is handed to RestorePosition below and must not be freed or used again.
    m_nReadPosition = -1;
    ok = context.RestorePosition(position, 2 | 4) ? readNext() : 0;
  }
  int64_t added = 0;
  // The file counts as finished unless the loop stops at its maximum and saves where to go on.
  m_bRecordsLeft = 0;
  while (ok) {
    int32_t out = 0;
    if (!context.IsOut(&out, file) || out) break;
    AddRecordRow(context);
    ++added;
    ++m_nRecordsRead;
    // A maximum of 0 or less reads to the end. Stopping at it says only that more may follow: if
    // the file ends there, the next batch adds nothing and clears m_bRecordsLeft.
    if (maximum > 0 && added >= maximum) {
      int32_t position = -1;
      if (context.SavePosition(&position, file, item, 0)) {
        m_nReadPosition = position;
        m_bRecordsLeft = 1;
      }
      break;
    }
    ok = readNext();
  }
  m_bRead = 1;
  return added;
}

int64_t CListControl::ComputeRowCount(int64_t row) {
  // Inside a running reading the answer is the count so far, so that event code asking for it does
  // not start a reading within the reading.
  if (!m_bRecordsLeft || m_bReading) return GetRowCount();
  if (m_oRowSource.HasLinkWalk()) return ContinueLinkedLevels(row);
  // One reading at a time: a batch's events may ask for the count again.
  const CScopedRestore reading(&m_bReading);
  m_bReading = 1;
  if (KeepsRowsInWindow()) {
    // The row source counts further batches (without reading the records when the
    // file can be skipped through) until the row is counted or the count is final.
    while (m_bRecordsLeft && (row < 0 || row >= m_nWindowRowCount)) {
      const int32_t more = m_oRowSource.ContinueCounting();
      RecountWindowRows();
      // Leaves when the row source has nothing more to give, even if the row was not reached.
      if (!more) break;
    }
    RecountWindowRows();
    // Once the count is final the content event is due, unless it has already run for this
    // content.
    if (!m_bRecordsLeft && !m_bInitContentRun) RunInitContentEvent();
    return GetRowCount();
  }
  if (LoadsCopiedFileThroughRowSource()) {
    // The row source loads further batches, up to the maximum.
    while (m_bRecordsLeft && (row < 0 || row >= GetRowCount())) {
      const int32_t more = m_oRowSource.ContinueCounting();
      m_bRecordsLeft = m_oRowSource.IsCountPending() ? 1 : 0;
      if (!more) break;
    }
    UpdateDisplayedRange();
    return GetRowCount();
  }
  IHostRecordContext* context = RecordContext();
  if (!context) return GetRowCount();
  while (m_bRecordsLeft && (row < 0 || row >= GetRowCount())) {
    int64_t batch = m_nSourceKind == kSourceCopiedFile ? (m_nLoadBatch > 0 ? m_nLoadBatch : kDefaultLoadBatch)
                                                       : (m_nBrowseBatch > 0 ? m_nBrowseBatch : kDefaultBrowseBatch);
    // Reading up to a row reads no further than that row's batch.
    if (row >= 0) batch = std::min<int64_t>(batch, row + 1 - GetRowCount());
    // With 25 rows read and row 30 wanted, at most 6 records are read. The floor of 1 matters
    // because ReadRecords takes 0 as no limit. A batch that adds nothing ends the loop.
    if (ReadRecords(*context, std::max<int64_t>(batch, 1)) == 0) break;
  }
  return GetRowCount();
}

void CListControl::Refresh(int32_t mode, CXError* error) {
  // The rows of a memory list are its only copy; there is no source to read them from again.
  if (m_nSourceKind == kSourceInMemory) return;
  // The records kept beside the window (what their rows carry: a table's edited
  // cells, its group marks) outlive a new reading of the same file; the reading
  // keeps them again before its first row, or they go here.
  struct CCarried {
    CListRowSource& source;
    // Runs on each way out of Refresh, the early returns and exceptions included.
    ~CCarried() { source.DropCarriedRecords(); }
  } carried{m_oRowSource};
  // Has to come before ResetFileReading, which lets the window's rows go and unbinds the row
  // source.
  if (KeepsRowsInWindow() && m_bSourceBound) m_oRowSource.CarryKeptRecords();
  ResetFileReading();
  ClearSelection();
  m_nCurrentRow = -1;
  for (auto it = m_tabRows.rbegin(); it != m_tabRows.rend(); ++it) ReleaseRowEntry(*it);
  m_tabRows.clear();
  AfterRowEntriesReleased();
  m_nFirstDisplayed = 0;
  if (m_nSourceKind == kSourceBrowsedFile && KeepsFileRowsInWindow()) {
    RefreshWindowRows(mode, error);
    return;
  }
  IHostRecordContext* context = RecordContext();
  if (IsBoundToVariable()) {
    // A variable is read whole by the row source, element by element.
    if (HasExtraFirstRow()) static_cast<void>(AppendItem(TextOfValue(m_oExtraCaption), 0));
    // A variable that fails part way leaves no rows behind, not even the extra first one.
    if (!BindRowSource(context, error)) {
      for (auto it = m_tabRows.rbegin(); it != m_tabRows.rend(); ++it) ReleaseRowEntry(*it);
      m_tabRows.clear();
      AfterRowEntriesReleased();
    }
    // The row source can go at once, since a variable is read whole and no batch follows.
    UnbindRowSource();
    m_bRead = 1;
    AfterRefresh(mode);
    return;
  }
  if (!context || m_sSourceName.empty()) {
    if (error) error->SetError(errors::kErrNoDataContext);
    UpdateDisplayedRange();
    return;
  }
  if (GetLinkDescription()) {
    // A tree's levels: each record read under its parent's row.
    static_cast<void>(ReadLinkedLevels(context, error));
    AfterRefresh(mode);
    return;
  }
  if (IsBoundToFile() && !BindRowSource(context, error)) {
    // The file cannot be declared or opened: the list stays empty.
    UnbindRowSource();
    UpdateDisplayedRange();
    return;
  }
  // Added before the records, so that it is row 0.
  if (HasExtraFirstRow()) static_cast<void>(AppendItem(TextOfValue(m_oExtraCaption), 0));
  if (LoadsCopiedFileThroughRowSource()) {
    // The first page, or every record up to the maximum; a file with more records
    // than the maximum keeps the maximum's rows and reports it.
    CXError local;
    CXError& failure = error ? *error : local;
    const int32_t loaded = m_oRowSource.LoadFile((mode & 16) ? 1 : 0, &failure);
    m_bRecordsLeft = m_oRowSource.IsCountPending() ? 1 : 0;
    m_bRead = 1;
    // With an error object the caller learns of the failure from it; without one, the failure is
    // reported here, once.
    if (!loaded && !error && !failure.IsCleared()) m_oSourceOwner.ReportDataError(failure);
    AfterRefresh(mode);
    return;
  }
  try {
    int64_t first = 0;
    if (m_nSourceKind == kSourceCopiedFile) {
      // The first batch: the load batch for a copied file. A browsed one reads a page and one row
      // more, which shows whether another page follows.
      first = m_nLoadBatch > 0 ? m_nLoadBatch : kDefaultLoadBatch;
    } else {
      const int32_t page = GetPageSize();
      first = page == kUnlimitedPage ? (m_nBrowseBatch > 0 ? m_nBrowseBatch : kDefaultBrowseBatch) : page + 1;
    }
    static_cast<void>(ReadRecords(*context, first));
  } catch (const CXError& failure) {
    // A reading that fails part way leaves an empty list, not some of the records. The error goes
    // to the caller's object when there is one.
    if (error) *error = failure;
    for (auto it = m_tabRows.rbegin(); it != m_tabRows.rend(); ++it) ReleaseRowEntry(*it);
    m_tabRows.clear();
    AfterRowEntriesReleased();
    ResetFileReading();
  }
  AfterRefresh(mode);
}

void CListControl::AfterRefresh(int32_t mode) {
  UpdateDisplayedRange();
  // Mode bit 1 keeps the first row from being selected, for callers that put a selection back
  // themselves.
  if (!(mode & 2) && !IsEmpty() && GetState() == 0) {
    static_cast<void>(SelectWithEvent(0, kSelectMakeCurrent | kSelectRunEvent | kSelectUnlessBrowser, 1, nullptr));
  }
  // Only a browsed file that has been read to its end runs the event here; otherwise
  // ComputeRowCount can run it when the count becomes final.
  if (m_nSourceKind == kSourceBrowsedFile && !m_bRecordsLeft && !m_bInitContentRun) RunInitContentEvent();
}

// ---- Display on the file's current record ---------------------------------------------

namespace {

// The file's position, saved at construction and put back at destruction.
class CFilePositionKeeper {
 public:
  CFilePositionKeeper(IHostRecordContext& context, const char16_t* file, const char16_t* item) : m_context(context) {
    // When the position could not be saved, -1 makes the destructor do nothing.
    if (!context.SavePosition(&m_nPosition, file, item, 0)) m_nPosition = -1;
  }
  ~CFilePositionKeeper() {
    if (m_nPosition != -1) static_cast<void>(m_context.RestorePosition(m_nPosition, 2 | 4));
  }
  // A copy would restore the same position a second time.
  CFilePositionKeeper(const CFilePositionKeeper&) = delete;
  CFilePositionKeeper& operator=(const CFilePositionKeeper&) = delete;

 private:
  IHostRecordContext& m_context;
  int32_t m_nPosition = -1;
};

// Mode words of Refresh used here: no first row selected (bit 1); re-read (bit 3);
// and bit 4 with both.
constexpr int32_t kRefreshKeepSelection = 2;
constexpr int32_t kRefreshReread = 2 | 8;
constexpr int32_t kRefreshRetry = 2 | 4 | 16;
constexpr int32_t kPositionWarn = 0x100;

}  // namespace

bool CListControl::IsBoundToFile() const {
  return IsBound() && m_nSourceKind != kSourceMemoryContent && !m_sSourceName.empty() && m_sSourceName[0] != u':';
}

int64_t CListControl::FindRowOfRecord(IHostRecordContext& context, int64_t record, bool readAhead) {
  // A record number of 0 or less stands for no record and matches no row.
  if (record <= 0) return -1;
  for (int64_t row = 0;; ++row) {
    if (row >= GetRowCount() && !(readAhead && m_bRecordsLeft && row < ComputeRowCount(row))) return -1;
    // Rows without a saved position, such as the extra first row, are passed over.
    const int32_t position = RowPositionId(row);
    if (position != -1 && context.PositionRecordNumber(position) == record) return row;
  }
}

void CListControl::ShowCurrentRecord() {
  IHostRecordContext* context = RecordContext();
  if (!context || !IsBoundToFile()) return;
  const char16_t* file = m_sSourceName.c_str();
  // Puts the file back on its record on each return below, since reading and scrolling move it.
  CFilePositionKeeper keeper(*context, file, m_sBrowseItem.c_str());
  int32_t out = 1;
  const bool hasCurrent = context->IsOut(&out, file) && !out;
  const int64_t record = hasCurrent ? context->CurrentRecordNumber(file) : 0;
  if (!m_bRead || IsEmpty()) {
    // A second keeper around Refresh alone: the steps after it still need the file on its current
    // record, before the outer keeper goes.
    CFilePositionKeeper around(*context, file, m_sBrowseItem.c_str());
    Refresh(kRefreshKeepSelection, nullptr);
  }
  if (!hasCurrent) {
    // Without a current record a copied file shows its last row, and a browsed one goes to its
    // top.
    if (m_nSourceKind == kSourceCopiedFile) {
      const int64_t count = ComputeRowCount(-1);
      if (count > 0) SelectRow(count - 1, true, false);
      static_cast<void>(ScrollToEnd());
    } else {
      static_cast<void>(ScrollToTop());
    }
    return;
  }
  if (KeepsRowsInWindow() && m_bSourceBound) {
    // The window is placed on the current record: its row comes from the record's
    // place in the file, and nothing before it is read.
    const int64_t placed = PlaceWindowOnCurrentRecord();
    if (placed < 0) return;
    // The old number belongs to the rows before the window moved and says nothing about the new
    // ones.
    m_nCurrentRow = -1;
    SelectRow(placed, true, true);
    const int32_t page = GetPageSize();
    if (page != kUnlimitedPage && m_nDisplayedCount < page && m_nFirstDisplayed > 0) {
      SetFirstDisplayedRow(std::max<int64_t>(0, GetRowCount() - page));
    }
    return;
  }
  int64_t row = FindRowOfRecord(*context, record, true);
  // A copied file does not see records added since it was loaded, so it is read again, once,
  // before giving up.
  if (row < 0 && m_nSourceKind == kSourceCopiedFile) {
    Refresh(kRefreshRetry, nullptr);
    row = FindRowOfRecord(*context, record, true);
  }
  if (row < 0) return;
  m_nCurrentRow = -1;
  ScrollToRow(row);
  SelectRow(row, false, true);
  // A page that is not full shows the rows before it too.
  const int32_t page = GetPageSize();
  // With 25 rows, a page of 10 and row 20 on top, only 5 rows show; the page then starts at 15 and
  // is full.
  if (page != kUnlimitedPage && m_nDisplayedCount < page && m_nFirstDisplayed > 0) {
    SetFirstDisplayedRow(std::max<int64_t>(0, GetRowCount() - page));
  }
}

void CListControl::RefreshOnCurrentRecord() {
  IHostRecordContext* context = RecordContext();
  if (!context || !IsBoundToFile()) return;
  const char16_t* file = m_sSourceName.c_str();
  CFilePositionKeeper keeper(*context, file, m_sBrowseItem.c_str());
  // Both are taken now, because Refresh sets the first displayed row to 0 and empties the
  // selection.
  const int64_t first = m_nFirstDisplayed;
  const int64_t selected = m_oSelection.First();
  // The row to select: the selected one, unless the file's current record is a valid
  // record of another row.
  int64_t record = 0;
  if (context->RecordState(file) == 1) {
    record = context->CurrentRecordNumber(file);
    const int32_t position = RowPositionId(selected);
    // The selected row already stands on the file's record: 0 then means that its row number is
    // kept, with no search after the reading.
    if (position != -1 && context->PositionRecordNumber(position) == record) record = 0;
  }
  Refresh(kRefreshReread, nullptr);
  const int32_t page = GetPageSize();
  // Reads far enough for the old page to exist again, since Refresh fetches only a first batch.
  ComputeRowCount(page == kUnlimitedPage ? first : first + page);
  int64_t row = record > 0 ? FindRowOfRecord(*context, record, true) : selected;
  if (row < 0 && record > 0) row = ShowRecordInPlace(*context, record);
  if (row < 0) row = first;
  ComputeRowCount(page == kUnlimitedPage ? row : row + page);
  // When the list has become shorter the last row is taken; an empty list gives -1, which selects
  // nothing.
  row = std::min(row, GetRowCount() - 1);
  // Starts from the top, so that ScrollToRow works from a known place.
  m_nFirstDisplayed = 0;
  ScrollToRow(first);
  SelectRow(row, false, true);
  if (IsPageFlag3Or0() && (!m_bRecordsLeft || m_nSourceKind == kSourceCopiedFile) && !m_bInitContentRun) {
    RunInitContentEvent();
  }
}

void CListControl::RefreshFromFile() {
  IHostRecordContext* context = RecordContext();
  if (!context || !IsBoundToFile()) return;
  const char16_t* file = m_sSourceName.c_str();
  std::optional<CFilePositionKeeper> keeper;
  // Only a plain list puts the file back on its record; other kinds of control leave it where the
  // reading ends.
  if (GetTypeCode() == kTypeList) keeper.emplace(*context, file, m_sBrowseItem.c_str());
  const int64_t first = m_nFirstDisplayed;
  const int64_t current = m_nCurrentRow;
  // A copy, as Refresh clears the selection itself.
  const std::vector<int64_t> selection = m_oSelection.Rows();
  const std::vector<int32_t> pageRecords = KeepInPlacePage();
  Refresh(kRefreshKeepSelection, nullptr);
  // In place, rows dropped from the top of the page are deleted rows: the rows after
  // them move up.
  const int64_t dropped = ReturnInPlaceTo(pageRecords);
  const int32_t page = GetPageSize();
  int64_t shown = first;
  // When the old first row no longer exists, the list goes back to the top.
  if (shown > 0 && ComputeRowCount(page == kUnlimitedPage ? shown : shown + page) <= shown) shown = 0;
  ScrollToRow(shown);
  const int64_t count = GetRowCount();
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  // With an extra first row and 2 dropped rows, row 0 stays, rows 1 and 2 are gone and give -1,
  // and row 3 becomes 1. The extra row does not move, as it is no record.
  const auto follow = [&](int64_t row) { return row < extra ? row : row - dropped >= extra ? row - dropped : -1; };
  for (int64_t kept : selection) {
    const int64_t row = follow(kept);
    if (row < 0 || row >= count) continue;
    if (IsMultiSelect()) {
      AddToSelection(row);
    } else {
      SelectExclusive(row);
    }
  }
  const int64_t currentNow = current >= 0 ? follow(current) : -1;
  // Written directly, without an event: the user has chosen nothing new. A row past the new end
  // becomes -1.
  m_nCurrentRow = currentNow < count ? currentNow : -1;
}

int32_t CListControl::PositionSourceOnRow(int64_t row, int32_t flags) {
  IHostRecordContext* context = RecordContext();
  if (!context || !IsBoundToFile()) return 0;
  const auto reach = [&] {
    const int32_t position = RowPositionId(row);
    int32_t copy = -1;
    // Works on a copy, so that the row keeps its own position for the next time.
    if (position == -1 || !context->CopyPosition(&copy, position)) return false;
    return context->RestorePosition(copy, 2 | 4);
  };
  if (reach()) return 1;
  // Without the warning flag a failure is told by the 0 alone. With it, the user is warned, the
  // list is read again and the row is tried once more.
  if (!(flags & kPositionWarn)) return 0;
  RaiseControlError(this, true, errors::kWarnNoRecordMatches, m_sSourceName.c_str());
  const int64_t first = m_nFirstDisplayed;
  Refresh(kRefreshKeepSelection, nullptr);
  ComputeRowCount(row);
  m_nFirstDisplayed = first;
  UpdateDisplayedRange();
  return reach() ? 1 : 0;
}

void CListControl::LoadDataFile(const char16_t* source, const char16_t* display, const char16_t* browse,
                                const char16_t* stored) {
  IHostRecordContext* context = RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  // The rows become memory rows: a browsed file's window goes.
  if (KeepsRowsInWindow()) ResetFileReading();
  // A null or empty source keeps the present one, and a null item keeps the item already set; an
  // empty item text clears it.
  if (source && *source) SetSourceName(source);
  if (display) SetDisplayItem(display);
  if (browse) SetBrowseItem(browse);
  if (stored) SetStoredItem(stored);
  // Without a display item the file's default key is shown.
  if (m_sDisplayItem.empty()) {
    if (IHostFileDescription* description = context->FileDescription(m_sSourceName.c_str())) {
      SetDisplayItem(description->GetDefaultKey());
      description->Release();
    }
  }
  const int32_t previous = m_nReadPosition;
  // The list's own reading position is put aside, so that this reading starts at the first record
  // and does not use it up. It is put back afterwards.
  m_nReadPosition = -1;
  ReadWholeFileThroughSource(*context, 0);
  m_nReadPosition = previous;
  m_bRecordsLeft = 0;
  UpdateDisplayedRange();
  // The rows now carry the stored item in key sections, and the combo box has to know that,
  // because it then selects by key.
  if (IListComboOwner* combo = GetOwnerComboBox(); combo && !m_sStoredItem.empty()) combo->NoteKeyedItems();
}

void CListControl::ReadWholeFileThroughSource(IHostRecordContext& context, int64_t maximum) {
  // The file is read through the row source (its filter value, browse procedures and
  // per-row event apply), bound for this reading when the list does not read through
  // it already; a file that cannot be opened raises the data context's error.
  const bool bindHere = m_bSourceBound == 0;
  if (bindHere) {
    CXError failure;
    if (!BindRowSource(&context, &failure)) {
      UnbindRowSource();
      if (!failure.IsCleared()) throw _CXErrorModule31(failure);
      return;
    }
  }
  try {
    static_cast<void>(ReadRecords(context, maximum));
  } catch (...) {
    // Unbound on failure too, so that a binding made for this reading does not outlive it.
    if (bindHere) UnbindRowSource();
    throw;
  }
  if (bindHere) UnbindRowSource();
}

void CListControl::FillFromFile(const char16_t* file, int64_t maximum, int32_t flags) {
  IHostRecordContext* context = RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  IHostFileDescription* description = context->FileDescription(file);
  if (!description) {
    // The context keeps the reason for the failure; it is copied into the exception before
    // anything else can replace it.
    CXError failure(context->ErrorObject());
    throw _CXErrorModule31(failure);
  }
  if (KeepsRowsInWindow()) ResetFileReading();
  SetSourceName(file);
  if (m_sDisplayItem.empty()) SetDisplayItem(description->GetDefaultKey());
  // A browse item left from an earlier file may not exist in this one; it is then dropped.
  if (!m_sBrowseItem.empty() && description->GetItemType(m_sBrowseItem.c_str()) < 0) SetBrowseItem(nullptr);
  description->Release();
  // Flag bit 1 adds the records behind the present rows; without it they replace them.
  if (!(flags & 2)) ClearRows();
  const int32_t previous = m_nReadPosition;
  m_nReadPosition = -1;
  ReadWholeFileThroughSource(*context, maximum);
  // A reading stopped by the maximum saves where to go on. This fill is not continued, so the
  // position is given back.
  if (m_nReadPosition != -1) context->FreePosition(m_nReadPosition);
  m_nReadPosition = previous;
  m_bRecordsLeft = 0;
  UpdateDisplayedRange();
}

// ---- Position tokens -----------------------------------------------------------------------

namespace {

// The item whose value a position token carries: the browse item, else the file's
// default key (empty when the file has none).
std::u16string TokenItemOf(IHostRecordContext& context, const char16_t* file, const std::u16string& browse) {
  if (!browse.empty()) return browse;
  std::u16string item;
  if (IHostFileDescription* description = context.FileDescription(file)) {
    item = description->GetDefaultKey() ? description->GetDefaultKey() : u"";
    description->Release();
  }
  return item;
}

}  // namespace

std::string CListControl::GetRowPositionText(int64_t row, int32_t mode, CXError* error) {
  (void)mode;
  m_sPositionText.clear();
  IHostRecordContext* context = RecordContext();
  // Tokens name records of a file, so a variable, an empty list and a list without a record
  // context give none.
  if (!IsBound() || m_sSourceName.empty() || m_sSourceName[0] == u':' || IsEmpty() || !context) return {};
  const int32_t rowPosition = RowPositionId(row);
  if (rowPosition == -1) return {};
  const char16_t* file = m_sSourceName.c_str();
  CValue kind;
  int32_t keyKind = 0;
  if (context->FileProperty(file, 12, kind)) (void)kind.GetInt(keyKind);
  // A file whose property 12 reads 53 or 56 cannot have its key carried in a token, and the caller
  // gets an error instead.
  if (keyKind == 53 || keyKind == 56) {
    if (error) error->SetError(errors::kErrBrowseKeyUnusable, NameForErrors(), file);
    return {};
  }
  const std::u16string keyItem = TokenItemOf(*context, file, m_sBrowseItem);
  if (keyItem.empty()) {
    if (error) error->SetError(errors::kErrBrowseFileWithoutKey, NameForErrors(), file);
    return {};
  }
  // The row's record made current and its position written by the file's kind: its
  // record number, or the digest of its key values; the file's current record is put
  // back afterwards. Only a list reading through its row source makes tokens.
  if (!m_bSourceBound) return {};
  int32_t saved = -1;
  const bool kept = context->SavePosition(&saved, file, keyItem.c_str(), 0);
  CRowPositionToken token(file, RequestHolderOf(*this));
  bool made = false;
  int32_t copy = -1;
  // A copy of the row's position is used up, so the row keeps its own. A failure at any step
  // leaves `made` false, and the file is still put back below.
  if (m_oRowSource.PrepareToken(token, keyItem.c_str()) && context->CopyPosition(&copy, rowPosition) &&
      context->RestorePosition(copy, 2 | 4)) {
    made = m_oRowSource.SaveTokenOfCurrent(token, context->CurrentRecordNumber(file)) != 0;
  }
  if (kept) static_cast<void>(context->RestorePosition(saved, 2 | 4));
  CRefBuffer text;
  if (!made || !token.ToText(text)) return {};
  m_sPositionText.assign(text.GetText(), static_cast<size_t>(text.GetLength()));
  while (!m_sPositionText.empty() && m_sPositionText.back() == 0) m_sPositionText.pop_back();
  return m_sPositionText;
}

int32_t CListControl::GotoRowPosition(int64_t row, int32_t mode, const char* text, int32_t* found, CXError* error) {
  (void)row;
  (void)mode;
  (void)error;
  // Cleared first. The return value tells whether the search could be made, `found` whether it met
  // a row: an empty list answers 1 and leaves `found` at 0.
  if (found) *found = 0;
  if (IsEmpty()) return 1;
  IHostRecordContext* context = RecordContext();
  if (!context || !text || !m_bSourceBound) return 0;
  const char16_t* file = m_sSourceName.c_str();
  // The token is read as a token of the file's kind, with the file's key items.
  CRowPositionToken token(file, RequestHolderOf(*this));
  if (!m_oRowSource.PrepareToken(token, TokenItemOf(*context, file, m_sBrowseItem).c_str())) return 0;
  if (!token.LoadFromText(text) || token.IsEmptyPosition()) return 0;
  // The loaded rows (and further records as needed) are tried in order: the row whose
  // record has the token's number, or whose key values have the token's digest.
  const auto matches = [&](int32_t position) {
    // A token with a record number is compared without moving the file. One with a digest needs
    // the record made current to work out its key values, which is why the position is saved
    // around the loop.
    if (token.HasRecordKey()) return context->PositionRecordNumber(position) == token.RecordNumber();
    int32_t copy = -1;
    if (!context->CopyPosition(&copy, position) || !context->RestorePosition(copy, 2 | 4)) return false;
    uint8_t digest[CRowPositionToken::kDigestSize] = {};
    return m_oRowSource.DigestOfCurrent(token, digest) &&
           std::memcmp(digest, token.RowDigest(), CRowPositionToken::kDigestSize) == 0;
  };
  int32_t saved = -1;
  const bool kept = context->SavePosition(&saved, file, m_sBrowseItem.c_str(), 0);
  int64_t reached = -1;
  for (int64_t r = 0;; ++r) {
    if (r >= GetRowCount() && !(m_bRecordsLeft && r < ComputeRowCount(r))) break;
    const int32_t position = RowPositionId(r);
    if (position != -1 && matches(position)) {
      reached = r;
      break;
    }
  }
  if (kept) static_cast<void>(context->RestorePosition(saved, 2 | 4));
  if (reached >= 0) {
    if (found) *found = 1;
    // Selected after the file's own position has been put back, so that the search leaves no trace
    // in it.
    SelectRow(reached, false, false);
  }
  return 1;
}

// ---- Items and options ---------------------------------------------------------------------

void CListControl::SetBrowseItem(const char16_t* item) {
  m_sBrowseItem = item ? item : u"";
  // Keeps the first browse item that was set; later changes do not replace it while it holds
  // something.
  if (m_sDescriptionBrowseItem.empty()) m_sDescriptionBrowseItem = m_sBrowseItem;
}

void CListControl::SetExtraFirstRow(bool on, const CValue& caption, const CValue& value) {
  SetOption(kListExtraFirstRow, on);
  m_oExtraCaption.Assign(caption);
  m_oExtraValue.Assign(value);
  SetExtraEntryText();
}

void CListControl::Report(int32_t level, int32_t error, std::initializer_list<CMessageInsert> parameters) {
  (void)level;
  (void)parameters;
  RaiseControlError(this, false, error);
}

int64_t CListControl::AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) {
  const std::u16string text = count > 0 && values ? TextOfValue(values[0]) : std::u16string();
  char16_t* copy = CopyText(text);
  if (!copy) return -1;
  try {
    // Room is made before the element is taken over, so that the push_back after it cannot fail.
    // On -1 the list holds no reference and the caller still owns the element.
    m_tabRows.reserve(m_tabRows.size() + 1);
    // The row keeps the element's reference the caller handed over.
    const int32_t handle = KeepElement(element);
    m_tabRows.push_back({copy, nullptr, position, kRowRedisplay, handle});
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return -1;
  }
  return GetEntryCount() - 1;
}

int32_t CListControl::SetRow(int64_t row, CValue* values, int32_t count, int32_t position,
                             IHostContentElement* element) {
  (void)element;
  if (row < 0 || row >= GetEntryCount()) return 0;
  // The new text is made before the old one goes, so that a failure leaves the row as it was.
  char16_t* copy = CopyText(count > 0 && values ? TextOfValue(values[0]) : std::u16string());
  if (!copy) return 0;
  CListRowEntry& entry = m_tabRows[static_cast<size_t>(row)];
  ReleaseRowText(entry);
  entry.pText = copy;
  entry.nPosition = position;
  return 1;
}

void CListControl::ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) {
  (void)flags;
  if (!context || count < 1 || !values) return;
  ItemHolder holder(context->ItemAccessor(m_sSourceName.c_str(), m_sDisplayItem.c_str()));
  if (holder) (void)holder->Read(values[0], 1, 0);
  if (m_sStoredItem.empty()) return;
  // The stored item's value travels in the row's text, in its key section.
  std::u16string text = TextOfValue(values[0]);
  // A stored item that cannot be read leaves this value empty, and the row gets an empty key
  // section.
  CValue stored;
  ItemHolder storedHolder(context->ItemAccessor(m_sSourceName.c_str(), m_sStoredItem.c_str()));
  if (storedHolder) (void)storedHolder->Read(stored, 1, 0);
  const std::u16string key = TextOfValue(stored);
  CRefString section;
  EncodeEscKeySection(key.c_str(), static_cast<int32_t>(key.size()), section);
  text.append(section.GetText(), static_cast<size_t>(section.GetLength()));
  SetTextValue(values[0], text);
}

int32_t CListControl::GetRowPosition(int64_t row, int32_t* position) {
  const CListRowEntry* entry = GetRowEntry(row);
  // Three answers: no such row, a row without a saved position, and a row with one. For an unknown
  // row *position is left untouched.
  if (!entry) return kRowUnknown;
  if (position) *position = entry->nPosition;
  return entry->nPosition == -1 ? kRowWithoutPosition : kRowWithPosition;
}

// ---- IIndexedList -------------------------------------------------------------------------

void CListControl::GetRowText(int64_t row, int32_t mode, CValue& out) {
  if (mode == 6) {
    GetRowDisplayValue(out, row, 0);
  } else {
    GetRowStoredValue(row, true, out);
  }
}

void CListControl::StoreRowValue(int64_t row, const CValue& value) {
  if (row < 0 || row >= GetEntryCount()) return;
  char16_t* copy = CopyText(TextOfValue(value));
  // Tested before the old text is released: when memory runs out the row keeps what it had.
  if (!copy) ThrowModuleError(errors::kErrOutOfMemory, 1);
  CListRowEntry& entry = m_tabRows[static_cast<size_t>(row)];
  ReleaseRowText(entry);
  entry.pText = copy;
}

int64_t CListControl::FindRow(const CValue& value) {
  // An empty value means the current row, not a row whose text is empty.
  if (CValue::IsEmptyText(value)) return GetValidCurrentRow();
  return Seek(value, kFindWhole, 0);
}

void CListControl::SetRowFlags(int64_t row, uint32_t flags) {
  if (row < 0 || row >= GetEntryCount()) return;
  uint32_t& stored = m_tabRows[static_cast<size_t>(row)].nFlags;
  // Whether the row's text is shared is the list's own business.
  constexpr uint32_t kKept = kRowSelected | kRowSharedText | kRowUnwrittenEdit;
  // These bits are kept from the entry whatever the caller passes. If kRowSharedText could be
  // changed from outside, ReleaseRowText would free the text in the wrong way.
  stored = (flags & ~kKept) | (stored & kKept);
}

bool CListControl::GetStoredRowValue(int64_t row, CValue& out) {
  // Without a stored item the answer is false and `out` is left as it was.
  if (m_sStoredItem.empty()) return false;
  GetRowStoredValue(row, false, out);
  return true;
}

void CListControl::SelectRow(int64_t row, bool select) {
  if (select) {
    // In a multiple-selection list the row joins the others; in a single-selection list it
    // replaces the selected one, becomes current and is scrolled into view.
    if (IsMultiSelect()) {
      AddToSelection(row);
    } else {
      SelectRow(row, false, false);
    }
  } else {
    RemoveFromSelection(row);
  }
}

QZ_KIND_PROPERTY_TABLE(List, QZ_LIST_PROPERTIES)

}  // namespace qz
