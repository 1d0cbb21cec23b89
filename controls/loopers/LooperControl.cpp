/*
 * A looper is a table that shows its child controls once per row, and this code adds what the
 * table lacks: display lines of several rows, searches that reach into break bands, and columns
 * bound to control properties. During output preparation the controls of the looper and its bands
 * are registered with a column host, the looper's own or the band's. Line navigation takes group
 * bounds from the table's breaks and computes a row's place from them, so a line does not run
 * across two groups. Row elements route name searches back to the looper and wrap the result in a
 * reference to their row. A derived looper adds a storage mode with a placeholder.
 */
#include "controls/loopers/LooperControl.h"

#include <algorithm>
#include <limits>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "drawing/styles/StyleRecord.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/loopers/BreakControl.h"
#include "controls/loopers/LooperFacade.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kRowFindMask = 0xC;  // children and descendants only
// The first of the two row heights among the table style record's words (V7, V8).
constexpr int32_t kRowHeightWord = 7;

// Nested tables count as input controls too, whatever their own flag says.
bool IsActiveInputKind(int32_t type) { return HasKindFlag(type, kKindActiveInput) || IsTableKind(type); }

// Whether the element and its owners up to the looper are visible.
bool IsShownInRows(CElement* element, CElement* looper) {
  // The walk stops before the looper, so the looper's own visibility plays no part. Elements that
  // are not containers cannot hide anything and are passed over.
  for (CElement* e = element; e && e != looper; e = e->GetOwner()) {
    CContainerElement* container = e->AsContainer();
    if (container && !container->IsVisible()) return false;
  }
  return true;
}

}  // namespace

// ---- Looper -------------------------------------------------------------------------

CLooperControl::CLooperControl(CElement* owner) : CTableControl(owner) {
  // Clears the table's input row option, so a new looper has no input row until the option is set.
  SetTableOptions(GetTableOptions() & ~kTableInputRow);
}

CLooperControl::~CLooperControl() = default;

CElementFacade* CLooperControl::CreateFacade() {
  auto* facade = new CLooperFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElement* CLooperControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // The upward flag is held back here so that the looper's own bands are searched before its
  // owners. Otherwise a control of the same name further up would win over one in a band.
  if (CElement* found = CTableControl::FindElement(name, alias, flags & ~kFindUpward)) return found;
  if (flags & (kFindChildren | kFindDescendants)) {
    for (int32_t i = 0; i < GetBreakCount(); ++i) {
      CBreakPair* pair = GetBreak(i);
      // The bands themselves are tried before the controls inside them, pair by pair, and the
      // first match ends the search.
      if (CElement* band = pair->FindBreak(name, alias, 1)) return band;
      CElement* band = nullptr;
      if (CElement* found = pair->FindInBreaks(name, alias, kFindChildren | kFindDescendants, band)) return found;
    }
  }
  // Only now may the search leave the looper. It repeats the inner search, which has already
  // failed, and goes on to the owners.
  return (flags & kFindUpward) ? CTableControl::FindElement(name, alias, flags) : nullptr;
}

void CLooperControl::PrepareOutput(int32_t argument) {
  CTableControl::PrepareOutput(argument);
  if (!LinksRowControls()) return;
  std::vector<CElement*> descendants;
  CollectChildren(descendants, 0);
  for (CElement* control : descendants) RegisterRowControl(this, control);
  // The bands' controls register through their band.
  for (int32_t i = 0; i < GetBreakCount(); ++i) {
    for (CElement* element : {GetBand(i, true), GetBand(i, false)}) {
      auto* band = dynamic_cast<CBreakControl*>(element);
      // A missing band gives null here as well, so pairs with only one band need no special case.
      if (!band) continue;
      std::vector<CElement*> controls;
      band->CollectChildren(controls, 0);
      // Registering with the band's host rather than the looper makes the band the host element of
      // these controls.
      for (CElement* control : controls) RegisterRowControl(&band->ColumnHost(), control);
    }
  }
}

// ---- Lines --------------------------------------------------------------------------

void CLooperControl::GroupOfRow(int64_t row, int64_t& first, int64_t& last) {
  // Levels count from 0, so the last break is the deepest. The callers check HasBreaks first,
  // since without breaks this would ask for level -1.
  const int32_t deepest = GetBreakCount() - 1;
  first = GetGroupBounds(deepest, row, true);
  last = GetGroupBounds(deepest, row, false);
}

int64_t CLooperControl::NextRowNumber(int64_t row, int32_t flags) {
  if (!(flags & 1) || m_nRowsPerLine <= 1) return row + 1;
  const int64_t count = GetRowCount();
  // Without breaks the lines are regular and plain addition is enough. The result is not limited
  // to the row count, so callers must be ready for a row past the end.
  if (!HasBreaks() || row < 0 || row >= count) return row + m_nRowsPerLine;
  int64_t start = 0;
  int64_t groupEnd = 0;
  GroupOfRow(row, start, groupEnd);
  const int64_t lineStart = start + ((row - start) / m_nRowsPerLine) * m_nRowsPerLine;
  const int64_t place = row - lineStart;
  int64_t next = lineStart + m_nRowsPerLine;
  if (next > groupEnd) {
    // The next group's first line.
    next = groupEnd + 1;
    if (next >= count) return count;
    int64_t unused = 0;
    GroupOfRow(next, unused, groupEnd);
  }
  // The last line of a group may be short, so its end is the smaller of a full line's end and the
  // group's end.
  const int64_t lineEnd = std::min(next + m_nRowsPerLine - 1, groupEnd);
  return std::min(next + place, lineEnd);
}

int64_t CLooperControl::PreviousRowNumber(int64_t row, int32_t flags) {
  if (!(flags & 1) || m_nRowsPerLine <= 1) return row - 1;
  if (!HasBreaks() || row < 0 || row >= GetRowCount()) return row - m_nRowsPerLine;
  int64_t start = 0;
  int64_t end = 0;
  GroupOfRow(row, start, end);
  const int64_t lineStart = start + ((row - start) / m_nRowsPerLine) * m_nRowsPerLine;
  const int64_t place = row - lineStart;
  if (lineStart > start) return lineStart - m_nRowsPerLine + place;  // lines before the last are full
  // On the first line of the first group the row is smaller than the line length, so the result is
  // negative and means that there is no previous line.
  if (start == 0) return row - m_nRowsPerLine;
  // The last line of the previous group.
  const int64_t previousEnd = start - 1;
  int64_t previousStart = 0;
  GroupOfRow(previousEnd, previousStart, end);
  const int64_t previousLine = previousStart + ((previousEnd - previousStart) / m_nRowsPerLine) * m_nRowsPerLine;
  return std::min(previousLine + place, previousEnd);
}

void CLooperControl::LineOfRow(int64_t row, int64_t& line, int32_t& place) {
  // With one row per line breaks change nothing, as a group start begins a new line anyway. The
  // divisions rely on SetRowsPerLine storing at least 1.
  if (!HasBreaks() || m_nRowsPerLine <= 1) {
    line = row / m_nRowsPerLine;
    place = static_cast<int32_t>(row % m_nRowsPerLine);
    return;
  }
  line = -1;
  place = 0;
  int64_t inGroup = 0;
  for (int64_t r = 0; r <= row; ++r) {
    if (r == 0 || RowStartsGroup(r)) inGroup = 0;
    if (inGroup % m_nRowsPerLine == 0) ++line;
    place = static_cast<int32_t>(inGroup % m_nRowsPerLine);
    ++inGroup;
  }
}

// ---- Input --------------------------------------------------------------------------

bool CLooperControl::HasActiveInputControl() {
  std::vector<CElement*> descendants;
  CollectChildren(descendants, 0);
  return std::any_of(descendants.begin(), descendants.end(), [this](CElement* element) {
    CContainerElement* container = element->AsContainer();
    return container && container->GetState() == 0 && IsActiveInputKind(element->GetTypeCode()) &&
           IsShownInRows(element, this);
  });
}

// The table's cheaper answer comes first, so the descendants are collected only when it allows
// input.
bool CLooperControl::AllowsEditKind() { return CTableControl::AllowsEditKind() && HasActiveInputControl(); }

bool CLooperControl::ShowsInputRow() { return IsInputRowShown() && AllowsEditKind(); }

bool CLooperControl::NoColumnAcceptsInput(int32_t /*flag*/, int32_t /*kind*/) { return !AllowsEditKind(); }

// ---- Columns ------------------------------------------------------------------------

CTableColumn* CLooperControl::CreateLooperColumn(const char16_t* name) {
  return new CLooperAttributeColumn(this, name);
}

// The kind is ignored; the virtual CreateLooperColumn decides the class, so a derived looper
// changes its columns there.
CTableColumn* CLooperControl::CreateColumn(const char16_t* name, int32_t /*kind*/) { return CreateLooperColumn(name); }

namespace {

// Adapter that leads the table's AddAttributeColumn back to the looper's virtual CreateColumn. It
// only borrows the looper, and its one user below keeps it on the stack, so it must not be held
// beyond that call.
class CLooperAttributeCreator final : public IAttributeColumnCreator {
 public:
  explicit CLooperAttributeCreator(CLooperControl& looper) : m_looper(looper) {}
  CTableColumn* Create(CTableControl& /*table*/, const char16_t* name) override {
    return m_looper.CreateColumn(name, kTypeStatic);
  }

 private:
  CLooperControl& m_looper;
};

}  // namespace

CTableColumn* CLooperControl::AddPlainAttributeColumn(const char16_t* name, const char16_t* automaticName,
                                                      int32_t& index) {
  CLooperAttributeCreator creator(*this);
  return AddAttributeColumn(name, creator, true, automaticName, index);
}

int32_t CLooperControl::FindColumnByItemName(std::u16string_view text) {
  // Empty text is refused at once, so it cannot match a column without a binding.
  if (text.empty()) return -1;
  // The view need not end in a null character, which the comparison through c_str() requires,
  // hence the copy.
  const std::u16string wanted(text);
  for (int32_t i = 0; i < GetColumnCount(); ++i) {
    CTableColumn* column = GetTableColumn(i);
    const std::u16string& item = column->GetBoundItem();
    const std::u16string name = column->GetBoundItemName();
    if ((!item.empty() && CompareTexts(item.c_str(), wanted.c_str()) == 0) ||
        (!name.empty() && CompareTexts(name.c_str(), wanted.c_str()) == 0)) {
      return i;
    }
  }
  return -1;
}

bool CLooperControl::SetColumnTarget(int32_t n, CElement* target, int32_t property) {
  CTableColumn* column = GetTableColumn(n);
  if (!column || !target) return false;
  CAttributeColumn* attribute = column->AsAttributeColumn();
  if (!attribute) {
    // Other kinds of column take a yes or no instead of a property number: whether the target is a
    // control of the kind given in the property argument.
    column->SetAttributeTarget(target, IsControlOfKind(target, property));
    return true;
  }
  // The band that holds the target is looked up again with it.
  attribute->SetTargetName(target->GetName());
  attribute->SetProperty(property);
  attribute->SetTarget(target);
  return true;
}

ITableColumnHost* CLooperControl::GetColumnTargetHost(int32_t n) {
  CTableColumn* column = GetTableColumn(n);
  ITableColumnHost* host = column ? column->GetColumnHost() : nullptr;
  // An invalid index or a column without a host yields the looper itself, so the result is not
  // null.
  return host ? host : this;
}

CTextComparer CLooperControl::GetColumnComparer(std::u16string_view /*item*/) { return CTextComparer(); }

int32_t CLooperControl::CountValueColumns() const {
  int32_t count = 0;
  for (int32_t i = 0; IsValidColumnIndex(i); ++i) {
    const int32_t kind = GetTableColumn(i)->GetAttributeKind();
    if (GetTableColumn(i)->GetAttributeControl() && (kind == 1 || kind == 3)) ++count;
  }
  return count;
}

// Must use the same filter as CountValueColumns, so that 0 up to the count less one are the valid
// arguments.
CTableColumn* CLooperControl::GetValueColumn(int32_t n) const {
  for (int32_t i = 0; IsValidColumnIndex(i); ++i) {
    CTableColumn* column = GetTableColumn(i);
    const int32_t kind = column->GetAttributeKind();
    // The decrement stands last in the condition, so only matching columns use up n. With n = 1
    // the first match lowers it to 0 and the second is returned. A negative n finds nothing.
    if (column->GetAttributeControl() && (kind == 1 || kind == 3) && n-- == 0) return column;
  }
  return nullptr;
}

// ---- Rows ---------------------------------------------------------------------------

CElement* CLooperControl::MakeRowElement(int64_t row) { return new CLooperRowElement(this, row); }

CElementFacade* CLooperControl::GetRowElementFacade(int64_t row) {
  CElementRef element(MakeRowElement(row));
  // The facade holds the element's reference for the caller.
  return element->GetFacade();
}

// ---- Breaks -------------------------------------------------------------------------

int32_t CLooperControl::AddBreak(const char16_t* column) {
  const int32_t index = AddBreakAt(-1);
  // The text must be set before the columns are resolved, because it names the column the new
  // break groups by.
  SetBreakText(index, column);
  ResolveBreakColumns();
  return index;
}

bool CLooperControl::UsesClientStateWriter() {
  return GetBrowserMode() != 0 || HasBreaks() || BrowserServicesOf(*this).IsAjaxRequest();
}

// ---- Properties ---------------------------------------------------------------------

void CLooperControl::SetProperty100(const CValue& value) { SetRowsPerLine(ValueToInteger(this, false, value)); }

void CLooperControl::GetProperty100(CValue& result) { result.SetInt(m_nRowsPerLine); }

// The value is kept tenfold and divided again on reading: 20 is stored as 200, and the initial 150
// reads as 15. The product is formed in 64 bits and clamped, so 300000000 is stored as 2147483647
// and reads back as 214748364.
void CLooperControl::SetProperty109(const CValue& value) {
  const int64_t tenfold = int64_t{ValueToInteger(this, false, value)} * 10;
  m_nProperty109 = static_cast<int32_t>(
      std::clamp<int64_t>(tenfold, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void CLooperControl::GetProperty109(CValue& result) { result.SetInt(m_nProperty109 / 10); }

// Null when there is no style record or it is of another type; both row height methods depend on
// that test.
CTableStyleRecord* CLooperControl::TableStyle() const { return dynamic_cast<CTableStyleRecord*>(GetStyleRecord()); }

void CLooperControl::SetRowHeights(int32_t first, int32_t second) {
  if (CTableStyleRecord* style = TableStyle()) {
    style->SetWord(kRowHeightWord, first);
    style->SetWord(kRowHeightWord + 1, second);
  }
}

int32_t CLooperControl::GetRowHeight(int32_t i) const {
  const CTableStyleRecord* style = TableStyle();
  // Any index other than 0 means the second height.
  return style ? style->GetWord(kRowHeightWord + (i == 0 ? 0 : 1)) : 0;
}

void CLooperControl::SetProperty20(const CValue& /*value*/) { PropertyNotImplemented(); }
void CLooperControl::GetProperty20(CValue& /*result*/) { PropertyNotImplemented(); }

bool CLooperControl::GetCurrentRowBackColour(uint32_t& colour) {
  const int64_t row = GetValidCurrentRow();
  // Without a current row the colour is left untouched. Past this point it is written even when
  // the answer is false, so callers must go by the return value.
  if (row < 0) return false;
  colour = GetRowStyle(row).GetBackColour();
  // Only a value with an empty top byte counts as a colour to use.
  return (colour & 0xFF000000u) == 0;
}

// ---- CLLoopControl ------------------------------------------------------------------

CLLoopControl::CLLoopControl(CElement* owner) : CLooperControl(owner) { SetStorageMode(0, true); }

CLLoopControl::~CLLoopControl() = default;

CElementFacade* CLLoopControl::CreateFacade() {
  auto* facade = new CLLoopFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CLLoopControl::SetStorageMode(int32_t mode, bool force) {
  if (mode == m_nStorageMode && !force) return;
  // Made before anything changes: a failure leaves the mode as it was.
  std::unique_ptr<CPlaceholder> placeholder = mode == 0 ? std::make_unique<CPlaceholder>() : nullptr;
  m_nStorageMode = mode;
  // Modes other than 0 drop the placeholder, and forcing mode 0 again replaces it with a new one.
  m_pPlaceholder = std::move(placeholder);
}

// ---- Looper rows --------------------------------------------------------------------

CLooperControl* CLooperRowElement::Looper() const { return m_pOwner ? m_pOwner->AsLooper() : nullptr; }

CElement* CLooperRowElement::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  CLooperControl* looper = Looper();
  if (!looper) return CTableRowElement::FindElement(name, alias, flags);
  // The mask removes the upward flag among others, so a row does not find elements outside its
  // looper.
  CElement* found = looper->FindElement(name, alias, flags & kRowFindMask);
  if (!found) return nullptr;
  const int32_t column = looper->IndexOfColumn(found);
  if (column >= 0) {
    // A column stands for its value on the looper's current row, so it can be returned itself only
    // if this is that row. For row 3 while row 5 is current, a cell reference fixed to row 3 is
    // made instead.
    if (m_nIndex != kCurrentRow && looper->GetCurrentRow() != m_nIndex) {
      return KeepLast(new CRowCellRef(looper, m_nIndex, column));
    }
    return found;
  }
  // The looper is not repeated per row and is returned unwrapped. Other controls get a reference
  // carrying the row, even on the current one.
  if (found == looper) return found;
  return KeepLast(new CRowSubElementRef(found, looper, m_nIndex));
}

void CLooperRowElement::SetProperty18(const CValue& value) {
  CLooperControl* looper = Looper();
  // The line arithmetic places rows by number and group alone and takes no account of hidden ones.
  // The value is not looked at, so showing a row is refused as well as hiding it.
  if (looper && (looper->HasBreaks() || looper->HasSeveralRowsPerLine())) {
    ThrowModuleError(errors::kErrRowVisibilityFixed);
  }
  CTableRowElement::SetProperty18(value);
}

QZ_KIND_PROPERTY_TABLE(Looper, QZ_LOOPER_PROPERTIES)

}  // namespace qz
