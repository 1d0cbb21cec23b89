// The table's selection modes and options, the properties of the host protocol it
// answers, and its printing through the runtime's table-printing procedures.
#include <iterator>
#include <string>
#include <vector>

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/tables/table/TableControl.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

// Stands for "no colour" in GetProperty10. It is answered as it is only when neither the odd nor
// the even row style has a text colour.
constexpr uint32_t kColourUnset = 0xFBADC0DEu;
constexpr int32_t kErrProcedureMissing = 310230;
constexpr const char16_t* kPrintClass = u"OrvaneQOMImpressionTable";

// An empty value, a failed copy and a null text all give an empty string, so callers cannot tell
// them apart. The result is a copy and outlives the local CRefString.
std::u16string OptionValueText(const CValue& value) {
  CRefString text;
  if (value.IsEmpty() || CValue::CopyAsString(value, 0, nullptr, text) != 0 || !text.GetText()) return {};
  return text.GetText();
}

// 'B' and 'C' after U+001F: the colour codes of P3 and P10; 0 for any other text.
char16_t OptionColourCode(const CValue& value) {
  // The type is tested before any conversion, so a numeric colour gives 0 and goes on to the
  // list's own setter.
  if (!CValue::IsTextType(value.GetTypeCode())) return 0;
  const std::u16string text = OptionValueText(value);
  if (text.size() < 2 || text[0] != u'\x1F') return 0;
  // Another letter after U+001F answers U+001F itself rather than 0. The switches in SetProperty3
  // and SetProperty10 send both to their default branch.
  return text[1] == u'B' || text[1] == u'C' ? text[1] : u'\x1F';
}

constexpr uint16_t kNoParent = 0xFFFF;
// {property, parent, flag}
constexpr uint16_t kTablePropertyRows[][3] = {
    {12, kNoParent, 2}, {29, kNoParent, 2}, {53, kNoParent, 0},  {27, kNoParent, 2},  {172, kNoParent, 0},
    {19, kNoParent, 2}, {18, kNoParent, 3}, {54, kNoParent, 2},  {20, kNoParent, 2},  {21, kNoParent, 2},
    {22, kNoParent, 2}, {23, kNoParent, 2}, {30, kNoParent, 0},  {25, kNoParent, 1},  {33, kNoParent, 1},
    {34, kNoParent, 1}, {35, kNoParent, 1}, {36, kNoParent, 1},  {40, kNoParent, 1},  {37, kNoParent, 1},
    {39, kNoParent, 1}, {38, kNoParent, 1}, {268, kNoParent, 1}, {269, kNoParent, 1}, {42, kNoParent, 1},
    {41, kNoParent, 1}, {44, kNoParent, 1},
};
static_assert(std::size(kTablePropertyRows) == 27, "the table's property table has 27 rows");

}  // namespace

// Hands the rows out as one flat run of 16-bit words. The stride is in bytes, not words: three
// words make 6, so row 2 starts 12 bytes in.
const uint16_t* CTableControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kTablePropertyRows));
  stride = static_cast<int32_t>(sizeof(kTablePropertyRows[0]));
  return kTablePropertyRows[0];
}

// ---- Selection modes and options ---------------------------------------------------------

void CTableControl::SetConfiguredSelectionMode(int32_t mode) {
  // Modes 1 and 2 are both stored as 3, so a configured 2 can later be answered as 1 by
  // GetAnsweredSelectionMode. Values other than 0, 1 and 2 are stored unchanged.
  if (mode == 0) {
    mode = 5;
  } else if (mode == 1 || mode == 2) {
    mode = 3;
  }
  // The configured and the effective mode are written together and the suspension is cleared, so
  // the new mode is in force at once.
  m_nSelectionMode = m_nEffectiveSelectionMode = mode;
  m_bSelectionSuspended = 0;
}

// The order of the tests matters: state 5 answers 0 before anything else, and state 0 answers the
// effective mode untranslated. In the other states the stored 3, 4 and 5 become 1, 2 and 0, unless
// the code-unit case answers 3 first.
int32_t CTableControl::GetAnsweredSelectionMode() {
  if (m_nState == 5) return 0;
  if (m_nState != 0) {
    if (ComparesByCodeUnit() && m_nBrowserMode == 0) return 3;
    switch (m_nEffectiveSelectionMode) {
      case 3: return 1;
      case 4: return 2;
      case 5: return 0;
      default: return m_nEffectiveSelectionMode;
    }
  }
  return m_nEffectiveSelectionMode;
}

// Effective modes 2 and 4 both count as multiple, but only with a browser mode set and when texts
// are not compared by code unit.
bool CTableControl::IsTableMultiSelect() const {
  return m_nBrowserMode != 0 && !ComparesByCodeUnit() &&
         (m_nEffectiveSelectionMode == 2 || m_nEffectiveSelectionMode == 4);
}

// A row outside 0 to GetRowCount() - 1 is ignored, and the selection stays as it was.
void CTableControl::AddRowToSelection(int64_t row) {
  if (row < 0 || row >= GetRowCount()) return;
  const bool multiple = IsTableMultiSelect();
  // The list's own test follows the table's.
  SetOption(kListMultiSelect, multiple);
  // The first row goes through SelectExclusive even in a multiple selection; only the following
  // ones are added to it.
  if (multiple && GetSelectionCount() > 0) {
    AddToSelection(row);
  } else {
    SelectExclusive(row);
  }
}

void CTableControl::SetHostOption(int32_t bit, bool on) {
  // Bit 0 sets mask 1 and bit 1 sets mask 2; any other bit number is ignored.
  if (bit == 0 || bit == 1) SetOptionBits(1 << bit, on);
}

void CTableControl::SetInputRowShown(bool on) {
  SetOptionBits(kTableInputRow, on);
  // Must follow the option change, so that the range is worked out with the input row's new state.
  UpdateDisplayedRange();
}

void CTableControl::SetRowsPerPage(int32_t rows) {
  // Negative counts become 0 before the test for a bound table, so -5 on a bound table also leaves
  // the current page size alone.
  if (rows < 0) rows = 0;
  // A bound table always shows pages.
  if (rows == 0 && !GetSourceName().empty()) return;
  // Stored before the refresh, which must already see the new count. If the refresh reports an
  // error, the exception leaves with the new count in place.
  m_nRowsPerPage = rows;
  if (!GetSourceName().empty()) {
    CXError error;
    Refresh(1, &error);
    if (!error.IsCleared()) throw _CXErrorModule31(error);
  } else {
    UpdateDisplayedRange();
  }
}

// ---- Properties --------------------------------------------------------------------------

void CTableControl::SetProperty3(const CValue& value) {
  switch (OptionColourCode(value)) {
    case u'B':
      // Code 'B' clears both colours of the selected row's style, and the list's setter is not
      // called.
      m_oSelectedRowStyle.SetTextColour(kColumnColourNone);
      m_oSelectedRowStyle.SetBackColour(kColumnColourNone);
      return;
    case u'C': return;
    default: CListControl::SetProperty3(value);
  }
}

void CTableControl::SetProperty10(const CValue& value) {
  switch (OptionColourCode(value)) {
    case u'B':
      m_oSelectedRowStyle.SetTextColour(kColumnColourNone);
      m_oSelectedRowStyle.SetBackColour(kColumnColourNone);
      return;
    case u'C': return;
    default: break;
  }
  CListControl::SetProperty10(value);
  // With host flag 4 the list takes the colour but the odd and even row styles keep theirs.
  if (HasHostFlag4()) return;
  uint32_t colour = 0;
  // The colour is read back from the list instead of being taken from the value, so the row styles
  // receive what the list's setter settled on.
  CListControl::GetTextColour(colour);
  m_oRowStyleOdd.SetTextColour(colour);
  m_oRowStyleEven.SetTextColour(colour);
}

// Equal odd and even colours answer the list's own text colour, not the row styles'. If they
// differ, even because just one is unset, the default text colour is answered.
void CTableControl::GetProperty10(CValue& result) {
  const uint32_t odd = m_oRowStyleOdd.GetTextColour();
  const uint32_t even = m_oRowStyleEven.GetTextColour();
  uint32_t colour = kColourUnset;
  if (odd == kColourUnset && even == kColourUnset) {
    colour = kColourUnset;
  } else if (odd == even) {
    CListControl::GetTextColour(colour);
  } else {
    colour = GetDefaultTextColour();
  }
  result.SetInt(static_cast<int32_t>(colour));
}

void CTableControl::SetProperty11(const CValue& value) {
  int32_t code = 0;
  // Only a non-text value equal to -3 drops the cell styles; the text "-3" goes to the list's
  // setter like any other colour.
  if (!CValue::IsTextType(value.GetTypeCode()) && value.GetInt(code) == 0 && code == -3) {
    // Every cell's own style goes; a later cell style is made again from the row's.
    const auto drop = [](CTableCells* cells) {
      if (!cells) return;
      for (CTableCell& cell : *cells) cell.pData.reset();
    };
    // Cells live in three places: the held rows, the full row table with its hidden rows, and the
    // pending row. Missing one would let old cell styles come back with its rows.
    ForEachHeldRowCells(drop);
    for (CHiddenRow& hidden : m_tabAllRows) drop(hidden.pCells.get());
    drop(m_pPendingRow.get());
    return;
  }
  CListControl::SetProperty11(value);
  if (HasHostFlag4()) return;
  uint32_t colour = 0;
  CListControl::GetBackColour(colour);
  m_oRowStyleOdd.SetBackColour(colour);
  m_oRowStyleEven.SetBackColour(colour);
}

void CTableControl::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) {
  CListControl::SetFont(font, sizeText, faceText, colour);
  // Both row styles show the rows in the control's font. A load gives them the font of
  // the record's normal-row style: it takes the font too, so that a saved table keeps it.
  m_oRowStyleOdd.Font().SetLogFont(font, sizeText, faceText);
  m_oRowStyleEven.Font().SetLogFont(font, sizeText, faceText);
  // A missing record, or one of another type, gives null here and is passed over.
  if (auto* record = dynamic_cast<CListStyleRecord*>(GetStyleRecord())) {
    record->Rows().Normal().Font().SetLogFont(font, sizeText, faceText);
  }
}

void CTableControl::GetProperty11(CValue& result) {
  const uint32_t odd = m_oRowStyleOdd.GetBackColour();
  const uint32_t even = m_oRowStyleEven.GetBackColour();
  // Differing row colours answer kColumnColourNone, where GetProperty10 would answer a default
  // colour.
  result.SetInt(static_cast<int32_t>(odd == even ? odd : kColumnColourNone));
}

void CTableControl::SetProperty13(const CValue& value) { m_bModified = value.GetAsBoolean(0) ? 1 : 0; }

void CTableControl::GetProperty21(CValue& /*result*/) { PropertyNotImplemented(); }

void CTableControl::SetProperty23(const CValue& value) {
  CListControl::SetProperty23(value);
  // The page keeps the sort of the table its AJAX request concerns.
  if (IPageSite* page = GetPage()) page->NoteTableSortItem(this, value);
}

// Binds the columns in order to the items of a text split at bars. "A||C" gives column 0 "A",
// column 1 an empty item and column 2 "C". Columns past the last item keep their binding, and
// surplus items are ignored.
void CTableControl::SetProperty24(const CValue& value) {
  const std::u16string text = OptionValueText(value);
  size_t from = 0;
  // The test is <= so that an empty item at the very end still counts: "A|" has size 2 and from is
  // 2 on the second turn, which binds column 1 to an empty item.
  for (int32_t i = 0; i < GetColumnCount() && from <= text.size(); ++i) {
    size_t bar = text.find(u'|', from);
    if (bar == std::u16string::npos) bar = text.size();
    const std::u16string item = text.substr(from, bar - from);
    m_tabColumns[size_t(i)]->BindToItem(item.c_str());
    from = bar + 1;
  }
  // The bindings have just changed, so the browse item's column is looked up again. If no column
  // has it, the former sort column stays.
  const std::u16string& sortItem = GetBrowseItem();
  if (!sortItem.empty()) {
    bool descending = false;
    const int32_t column = FindColumnByBoundItem(sortItem, false);
    if (column >= 0) m_nBrowserSortColumn = column;
    (void)descending;
  }
  if (!GetSourceName().empty()) {
    CXError error;
    Refresh(1, &error);
    if (!error.IsCleared()) throw _CXErrorModule31(error);
  }
}

// Writes a bar between columns even when an item is empty, so positions survive a round trip
// through SetProperty24. A table with a source gives item names, one without gives the items as
// bound.
void CTableControl::GetProperty24(CValue& result) {
  std::u16string text;
  for (size_t i = 0; i < m_tabColumns.size(); ++i) {
    if (i > 0) text += u'|';
    text += GetSourceName().empty() ? m_tabColumns[i]->GetBoundItem() : m_tabColumns[i]->GetBoundItemName();
  }
  RequireRefOk(result.SetText(text.c_str()));
}

void CTableControl::SetProperty30(const CValue& value) {
  if (!HasHostFlag4()) PropertyNotImplemented();
  CListControl::SetProperty30(value);
}

void CTableControl::GetProperty30(CValue& result) {
  if (!HasHostFlag4()) PropertyNotImplemented();
  result.Assign(GetInitialContent());
}

void CTableControl::SetProperty31(const CValue& /*value*/) { PropertyNotImplemented(); }
void CTableControl::GetProperty31(CValue& /*result*/) { PropertyNotImplemented(); }

void CTableControl::SetProperty37(const CValue& value) {
  int32_t rows = 0;
  // A value that does not convert to a number changes nothing; the others follow the limits of
  // SetRowsPerPage.
  if (value.GetInt(rows) != 0) return;
  SetRowsPerPage(rows);
}

void CTableControl::GetProperty37(CValue& result) { result.SetInt(m_nRowsPerPage); }

// ---- Printing ----------------------------------------------------------------------------

bool CTableControl::FindPrintProcedure(const char16_t* name, void*& procedure, CXError* error) {
  (void)name;
  procedure = nullptr;
  // The runtime's printing procedures come with resources this module does not carry.
  if (error) {
    error->SetError(kErrProcedureMissing, name, kPrintClass);
  }
  return false;
}

bool CTableControl::CallPrintProcedure(void* procedure, std::vector<CValue>& arguments, CXError* error) {
  (void)procedure;
  (void)arguments;
  (void)error;
  return false;
}

// Runs the named printing procedure with the arguments; the table counts as printing
// while it runs (put back on every path).
bool CTableControl::RunPrintProcedure(const char16_t* name, std::vector<CValue>& arguments, CXError* error) {
  // Must be made before the flag is set, since it keeps the value found here. A nested print
  // therefore leaves the flag true for the outer one.
  const CScopedRestore printing(&m_bPrinting);
  m_bPrinting = true;
  void* procedure = nullptr;
  if (!FindPrintProcedure(name, procedure, error)) return false;
  return CallPrintProcedure(procedure, arguments, error);
}

// The arguments go by position: the table's name, then the host's print object, its pointer
// carried as a 64-bit integer.
bool CTableControl::PrintForHost(void* printObject, CXError* error) {
  std::vector<CValue> arguments(2);
  RequireRefOk(arguments[0].SetText(GetName()));
  static_cast<void>(arguments[1].SetInt64(reinterpret_cast<intptr_t>(printObject)));
  return RunPrintProcedure(u"ImprimeTableQOM_KL", arguments, error);
}

bool CTableControl::Print(int32_t option, CXError* error) {
  // Five values are passed by position, with the option fourth; the last one is left as
  // constructed.
  std::vector<CValue> arguments(5);
  RequireRefOk(arguments[0].SetText(GetName()));
  arguments[1].SetInt(0);
  static_cast<void>(arguments[2].SetInt64(0));
  arguments[3].SetInt(option);
  return RunPrintProcedure(u"ImprimeTable", arguments, error);
}

}  // namespace qz
