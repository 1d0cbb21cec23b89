// The table's side of its breaks and row groups (the part, TableBreaks.h, keeps the
// break list and finds the groups): the rows the part reads, the break columns
// resolved for output, the display events of the bands, the groups the browser
// collapses and expands (marks in the rows' flag words, the collapsed levels beside
// each row), the stepping over collapsed rows and the bands' heights.
#include <algorithm>
#include <utility>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/ListRowSource.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/table/TableControl.h"

namespace qz {

namespace {

// Below this many stale entries the collapsed levels of deleted rows are not swept.
constexpr size_t kStaleLevelSlack = 64;
// The collection a band makes of its controls for the row-control registry.
constexpr int32_t kCollectBandControls = 5;

bool IsBandShown(CElement* band) { return band && band->IsVisibleSelf() != 0; }

}  // namespace

// ---- The break list -------------------------------------------------------------------

int32_t CTableControl::AddBreakAt(int32_t position) {
  // The new pair is held until the table holds it: a failed insert frees it.
  const CElementRef pair(new CBreakPair(this));
  return InsertBreak(position, static_cast<CBreakPair*>(pair.Get()));
}

const char16_t* CTableControl::GetBreakText(int32_t index) const {
  CBreakPair* pair = GetBreak(index);
  return pair ? pair->GetText().GetText() : nullptr;
}

void CTableControl::SetBreakText(int32_t index, const char16_t* text) {
  if (CBreakPair* pair = GetBreak(index)) pair->SetText(text);
}

int32_t CTableControl::GetBreakSavedColumn(int32_t index) const {
  CBreakPair* pair = GetBreak(index);
  return pair ? pair->GetFirstWord() : -1;
}

void CTableControl::SetBreakSavedColumn(int32_t index, int32_t column) {
  if (CBreakPair* pair = GetBreak(index)) pair->SetFirstWord(column);
}

void CTableControl::ResolveBreakColumns() {
  IPageSite* page = GetPage();
  if (!HasBreaks() || (page && (page->GetFlagsWord() & 0x8))) return;
  for (int32_t i = m_oBreaks.GetCount() - 1; i >= 0; --i) {
    CBreakPair* pair = m_oBreaks.GetBreak(i);
    const char16_t* text = pair->GetText().GetText();
    int32_t column = -1;
    if (text && *text) {
      column = FindColumnByItemName(text);
      if (column < 0 && !AddAttributeColumnByName(text, column)) column = -1;
    } else if (IsValidColumnIndex(pair->GetFirstWord())) {
      column = pair->GetFirstWord();
    }
    m_oBreaks.SetRuntimeColumn(i, column);
    // An attribute column that serves as a break's column says so in its record.
    if (auto* attribute = dynamic_cast<CAttributeColumn*>(GetTableColumn(column))) {
      attribute->SetOptionBits(kAttributeOfBreak, true);
    }
    // The bands' controls get their value columns through the band, which their
    // columns then answer as host.
    if (!LinksRowControls()) continue;
    for (const bool header : {true, false}) {
      CElement* band = GetBand(i, header);
      auto* host = dynamic_cast<IBandColumnHost*>(band);
      CContainerElement* container = band ? band->AsContainer() : nullptr;
      if (!host || !container) continue;
      std::vector<CElement*> controls;
      container->CollectChildren(controls, kCollectBandControls);
      for (CElement* control : controls) RegisterRowControl(&host->BandColumnHost(), control);
    }
  }
}

// ---- Group boundaries -----------------------------------------------------------------

bool CTableControl::IsGroupRow(int64_t row) {
  if (row < 0) return false;
  if (!BrowsesInPlace()) {
    // A browsed file counted ahead in batches counts on to the row: the last row
    // counted so far need not be the file's.
    if (row >= GetRowCount() && HasRecordsLeft() && (IsBrowsingDataFile() || KeepsRowsInWindow())) {
      static_cast<void>(ComputeRowCount(row));
    }
    return row < GetRowCount();
  }
  CListRowSource& source = RowSource();
  const int64_t extra = HasExtraFirstRow() ? 1 : 0;
  const int64_t held = extra + source.GetWindowCount();
  if (row < held) return true;
  // The row after the window is read and held, as for any answer about it.
  if (row == held && row < GetRowCount()) return GetRowEntry(row) != nullptr;
  if (row >= GetRowCount() && source.IsCountExact()) return false;
  // Further on, the window grows to the row: the records are read one after the other
  // from its last one, and a read past the file's last record makes the end known.
  LoadWindowRows(row, 1);
  return row < extra + source.GetWindowCount();
}

const CValue* CTableControl::GroupCellValue(int32_t column, int64_t row) {
  if (row >= 0) return GetCellValuePtr(column, row);
  if (row != -1) return nullptr;
  const CListRowEntry* above = EntryAboveWindow();
  const auto* cells = above ? static_cast<const CTableCells*>(above->pStyles) : nullptr;
  return cells && column >= 0 && size_t(column) < cells->size() ? &(*cells)[size_t(column)].oValue : nullptr;
}

bool CTableControl::CGroupRows::IsGroupRow(int64_t row) { return m_table.IsGroupRow(row); }

const CValue* CTableControl::CGroupRows::GetGroupCell(int32_t column, int64_t row) {
  return m_table.GroupCellValue(column, row);
}

int32_t CTableControl::CGroupRows::CompareGroupCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB,
                                                     int32_t column) {
  return m_table.CompareCells(a, b, rowA, rowB, column);
}

bool CTableControl::CGroupRows::IsInputPlaceholder(int64_t row) { return m_table.IsInputPlaceholderRow(row); }

bool CTableControl::CGroupRows::IsPending(int64_t row) { return m_table.IsPendingRow(row); }

bool CTableControl::CGroupRows::HasRecordAboveRows() { return m_table.EntryAboveWindow() != nullptr; }

bool CTableControl::CGroupRows::IsGroupColumn(int32_t column) const { return m_table.IsValidColumnIndex(column); }

int32_t CTableControl::CGroupRows::GetGroupLevelCount() { return m_table.GetBreakCount(); }

std::vector<std::pair<int64_t, int64_t>> CTableControl::GetRowGroupRanges() {
  std::vector<std::pair<int64_t, int64_t>> groups;
  if (!HasBreaks()) return groups;
  // The rows known now: in place, the window's and the row after it (no further, as
  // the row count goes no further); a group above the window counts from row 0.
  const int64_t count = GetRowCount();
  for (int64_t row = 0; row < count && IsGroupRow(row);) {
    int64_t last = row;
    while (last + 1 < count && IsGroupRow(last + 1) && !GroupKeyDiffersFromNext(0, last)) ++last;
    groups.emplace_back(row, last);
    row = last + 1;
  }
  return groups;
}

// ---- Row groups -----------------------------------------------------------------------

std::vector<int32_t>* CTableControl::RowLevels(int64_t row, bool create) {
  const CListRowEntry* entry = GetRowEntry(row);
  const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
  if (!cells) return nullptr;
  CTableBreaks::CLevelMap& rowLevels = m_oBreaks.RowLevels();
  auto it = rowLevels.find(cells);
  if (it != rowLevels.end()) return &it->second;
  if (!create) return nullptr;
  const bool window = KeepsRowsInWindow();
  const size_t held = window ? size_t(GetKeptRowCount()) + size_t(std::max(GetDisplayedCount(), 0)) + 8
                             : size_t(GetEntryCount());
  if (rowLevels.size() > held + kStaleLevelSlack) {
    // Rows deleted (or records gone from the window) since keep their entries: keep
    // only those of the rows there are.
    CTableBreaks::CLevelMap kept;
    const auto keep = [&](const CTableCells* rowCells) {
      auto found = rowLevels.find(rowCells);
      if (found != rowLevels.end()) kept.emplace(rowCells, std::move(found->second));
    };
    if (window) {
      ForEachHeldRowCells(keep);
    } else {
      for (int64_t r = 0; r < GetEntryCount(); ++r) keep(static_cast<const CTableCells*>(GetRowEntry(r)->pStyles));
    }
    // The row asked for is held: its entry was read above.
    keep(cells);
    rowLevels.swap(kept);
  }
  return &rowLevels[cells];
}

int32_t CTableControl::GetFirstCollapsedLevel(int64_t row) const {
  const CListRowEntry* entry = GetRowEntry(row);
  const auto* cells = entry ? static_cast<const CTableCells*>(entry->pStyles) : nullptr;
  if (!cells || !(entry->nFlags & kRowGroupCollapsed)) return -1;
  return m_oBreaks.GetFirstLevelOf(cells);
}

int32_t CTableControl::GetGroupState(int64_t row, int32_t level) {
  const CListRowEntry* entry = GetRowEntry(row);
  if (!entry || !m_oBreaks.HasGroupMarks() || !(entry->nFlags & kRowGroupMarks)) return 0;
  if (GetBreakCount() == 1) return 1;
  return level >= GetFirstCollapsedLevel(row) ? 1 : 0;
}

void CTableControl::SetGroupState(int64_t row, int32_t level, int32_t state, int32_t flags) {
  const int32_t anyHeader = kBoundaryHeader | kBoundaryAnyBand;
  if (!IsGroupBoundary(row, level, anyHeader)) return;
  const bool collapse = state != 0;
  if (collapse == (GetGroupState(row, level) != 0)) return;
  // The group runs to the next row that starts one (in place, read past the window).
  int64_t end = row + 1;
  while (IsGroupRow(end) && !IsGroupBoundary(end, level, anyHeader)) ++end;
  m_oBreaks.SetGroupMarks(true);
  for (int64_t r = row; r < end; ++r) {
    CListRowEntry* entry = MutableRowEntry(r);
    std::vector<int32_t>* levels = RowLevels(r, collapse);
    // Levels left by an earlier row at the same place mean nothing without marks.
    if (levels && !(entry->nFlags & kRowGroupCollapsed)) levels->clear();
    if (collapse) {
      if (levels && std::find(levels->begin(), levels->end(), level) == levels->end()) levels->push_back(level);
      entry->nFlags |= kRowGroupCollapsed;
      if (r == row) entry->nFlags |= kRowGroupFirst;
      if (r == end - 1) entry->nFlags |= kRowGroupLast;
    } else {
      if (levels) levels->erase(std::remove(levels->begin(), levels->end(), level), levels->end());
      if (!levels || levels->empty()) entry->nFlags &= ~kRowGroupMarks;
    }
    KeepWindowRowState(r);
  }
  if (!(flags & kGroupNoRecount)) UpdateDisplayedRange();
}

void CTableControl::CollapseGroupsAt(int64_t row, int32_t flags) {
  for (int32_t level = GetBreakCount() - 1; level >= 0; --level) {
    if (IsBandShown(GetBand(level, true))) SetGroupState(row, level, 1, flags);
  }
}

void CTableControl::ExpandGroupsAt(int64_t row, int32_t flags) {
  for (int32_t level = 0; level < GetBreakCount(); ++level) SetGroupState(row, level, 0, flags);
}

void CTableControl::CollapseAllGroups() {
  if (!HasBreaks()) return;
  if (GetSourceKind() == kSourceCopiedFile) static_cast<void>(ComputeRowCount(-1));
  for (int64_t row = GetRowCount() - 1; row >= 0; --row) CollapseGroupsAt(row, kGroupNoRecount);
  UpdateDisplayedRange();
}

void CTableControl::ExpandAllGroups() {
  if (!HasBreaks()) return;
  for (int64_t row = GetRowCount() - 1; row >= 0; --row) ExpandGroupsAt(row, kGroupNoRecount);
  UpdateDisplayedRange();
}

bool CTableControl::IsRowHiddenByGroups(int64_t row) {
  const uint32_t flags = RowFlags(row);
  if (flags & kRowGroupHidden) return true;
  if (!(flags & kRowGroupCollapsed)) return false;
  if (!(flags & (kRowGroupFirst | kRowGroupLast))) return true;
  const int32_t level = GetFirstCollapsedLevel(row);
  // The first row stands for its collapsed group (its header) when it starts it; a
  // group of one row is first and last at once.
  if (flags & kRowGroupFirst) return !IsGroupBoundary(row, level, kBoundaryHeader | kBoundaryAnyBand);
  return level == 0;
}

void CTableControl::GetRowGroupInfo(int64_t row, int32_t& hidden, int32_t& collapsed, int32_t& third, int32_t& level) {
  hidden = collapsed = third = level = 0;
  if (!m_oBreaks.HasGroupMarks()) return;
  const uint32_t flags = RowFlags(row);
  hidden = (flags & kRowGroupHidden) ? 1 : 0;
  collapsed = (flags & kRowGroupCollapsed) ? 1 : 0;
  if (collapsed && (flags & (kRowGroupFirst | kRowGroupLast))) level = std::max(GetFirstCollapsedLevel(row), 0);
  if (collapsed && !(flags & kRowGroupFirst) && level != 0) hidden = 1;
}

void CTableControl::ClearTemporaryGroupMarks() {
  for (int64_t row = 0; row < GetEntryCount(); ++row) MutableRowEntry(row)->nFlags &= ~kRowGroupTemporary;
}

void CTableControl::ReapplyCollapsedGroups() {
  ClearTemporaryGroupMarks();
  if (!HasBreaks()) return;
  const int64_t count = GetRowCount();
  const int32_t deepest = GetBreakCount() - 1;
  for (int64_t row = 0; row < count;) {
    if (!(RowFlags(row) & kRowGroupCollapsed)) {
      ++row;
      continue;
    }
    // The level of the group: the first one a collapsed row from here on keeps.
    int32_t level = -1;
    for (int64_t r = row; r < count && level < 0 && (RowFlags(r) & kRowGroupCollapsed); ++r) {
      level = GetFirstCollapsedLevel(r);
    }
    level = std::clamp(level, 0, deepest);
    const int64_t first = GetGroupBounds(level, row, true);
    const int64_t last = GetGroupBounds(level, row, false);
    MarkCollapsedGroup(first, last, level);
    row = last + 1;
  }
}

void CTableControl::MarkCollapsedGroup(int64_t first, int64_t last, int32_t level) {
  for (int64_t r = first; r <= last; ++r) {
    CListRowEntry* entry = MutableRowEntry(r);
    if (!entry) continue;
    const bool edge = r == first || r == last;
    std::vector<int32_t>* levels = RowLevels(r, edge);
    if (levels && !(entry->nFlags & kRowGroupCollapsed)) levels->clear();
    entry->nFlags = (entry->nFlags & ~(kRowGroupFirst | kRowGroupLast)) | kRowGroupCollapsed;
    if (r == first) entry->nFlags |= kRowGroupFirst;
    if (r == last) entry->nFlags |= kRowGroupLast;
    if (levels) {
      const auto at = std::find(levels->begin(), levels->end(), level);
      if (edge && at == levels->end()) levels->push_back(level);
      if (!edge && at != levels->end()) levels->erase(at);
    }
    KeepWindowRowState(r);
  }
  m_oBreaks.SetGroupMarks(true);
}

void CTableControl::AfterWindowReordered() {
  if (!KeepsRowsInWindow() || GetKeptRowCount() == 0) return;
  // The rows known now: in place the window's and the row after it; counted from the
  // file's first record, the window's rows.
  const bool inPlace = BrowsesInPlace();
  const int64_t base = inPlace ? 0 : (HasExtraFirstRow() ? 1 : 0) + RowSource().GetWindowFirst();
  const int64_t end = inPlace ? GetRowCount() : base + RowSource().GetWindowCount();
  // What they carry: whether each is collapsed, and its level.
  std::vector<int32_t> levels;  // -2: not collapsed
  for (int64_t row = base; row < end && IsGroupRow(row); ++row) {
    levels.push_back((RowFlags(row) & kRowGroupCollapsed) ? GetFirstCollapsedLevel(row) : -2);
  }
  // The marks were placed in the old order: every kept record loses them (a record
  // away from the window has no row to place them on again, and its group shows
  // expanded); a record kept for its cells stays.
  FilterKeptWindowRecords([this](CListRowEntry& entry) {
    if (const auto* cells = static_cast<const CTableCells*>(entry.pStyles)) m_oBreaks.RowLevels().erase(cells);
    entry.nFlags &= ~kRowGroupMarks;
    return CarriesUnwrittenCells(entry);
  });
  if (!HasBreaks()) return;
  // The groups of the rows known that held a collapsed row are collapsed over their
  // bounds in the new order (read on past the window); in place, one that starts
  // above the window has rows the table cannot mark, and shows expanded.
  const int64_t count = base + static_cast<int64_t>(levels.size());
  const auto levelOf = [&](int64_t row) { return levels[size_t(row - base)]; };
  const int32_t deepest = GetBreakCount() - 1;
  for (int64_t row = base; row < count;) {
    if (levelOf(row) == -2) {
      ++row;
      continue;
    }
    int32_t level = -1;
    for (int64_t r = row; r < count && level < 0 && levelOf(r) != -2; ++r) level = levelOf(r);
    level = std::clamp(level, 0, deepest);
    const int64_t first = GetGroupBounds(level, row, true);
    const int64_t last = GetGroupBounds(level, row, false);
    if (first < 0 || last < first) break;
    if (first > 0 || IsGroupBoundary(0, level, kBoundaryHeader | kBoundaryAnyBand)) {
      MarkCollapsedGroup(first, last, level);
    }
    row = last + 1;
  }
  for (int64_t row = base; row < count; ++row) {
    if (CListRowEntry* entry = MutableRowEntry(row)) entry->nFlags |= kRowRedisplay;
  }
}

// ---- Stepping and heights -------------------------------------------------------------

int32_t CTableControl::GetBandHeight(int32_t level, bool header) {
  CElement* band = GetBand(level, header);
  return IsBandShown(band) ? GetBandHeightOf(level, header) : 0;
}

int32_t CTableControl::GetHeaderHeightAbove(int64_t row) {
  int32_t height = 0;
  for (int32_t level = 0; level < GetBreakCount(); ++level) {
    if (IsGroupBoundary(row, level, kBoundaryHeader)) height += GetBandHeight(level, true);
  }
  return height;
}

int32_t CTableControl::GetCollapsedGroupHeight(int64_t row) {
  const uint32_t flags = RowFlags(row);
  const int32_t first = GetFirstCollapsedLevel(row);
  int32_t height = 0;
  if (flags & kRowGroupFirst) {
    for (int32_t level = 0; level <= first; ++level) {
      if (IsGroupBoundary(row, level, kBoundaryHeader)) height += GetBandHeight(level, true);
    }
  }
  if (flags & kRowGroupLast) {
    for (int32_t level = 0; level < first; ++level) {
      if (IsGroupBoundary(row, level, 0)) height += GetBandHeight(level, false);
    }
  }
  return height;
}

namespace {

// Whether the stepping without flags passes over the row (rows carry group marks).
bool SteppedOverByGroups(CTableControl& table, int64_t row) {
  const uint32_t flags = table.RowFlags(row);
  if (flags & kRowGroupHidden) return table.GetHeaderHeightAbove(row) == 0;
  if (!(flags & kRowGroupCollapsed)) return false;
  if (!(flags & (kRowGroupFirst | kRowGroupLast))) return true;
  return table.GetCollapsedGroupHeight(row) == 0;
}

}  // namespace

int64_t CTableControl::NextVisibleRow(int64_t row, int32_t flags) {
  // In place a collapsed group may run on below the window: its rows are read.
  int64_t next = NextRowNumber(row, flags);
  if (flags & kStepSkipMarked) {
    while (IsGroupRow(next) && (RowFlags(next) & kRowGroupSkipped)) ++next;
  } else if (m_oBreaks.HasGroupMarks()) {
    while (IsGroupRow(next) && SteppedOverByGroups(*this, next)) ++next;
  }
  return (flags & kStepStopAtEnd) && !IsGroupRow(next) ? -1 : next;
}

int64_t CTableControl::PreviousVisibleRow(int64_t row, int32_t flags) {
  int64_t previous = PreviousRowNumber(row, flags);
  if (flags & kStepSkipMarked) {
    while (previous >= 0 && (RowFlags(previous) & kRowGroupSkipped)) --previous;
  } else if (m_oBreaks.HasGroupMarks()) {
    while (previous >= 0 && SteppedOverByGroups(*this, previous)) --previous;
  }
  return previous < 0 ? -1 : previous;
}

// ---- Band events ----------------------------------------------------------------------

bool CTableControl::RunBandEvent(int32_t index, bool header, int64_t contextRow, CXError* error) {
  CElement* band = GetBand(index, header);
  if (!band) return true;
  SetDisplayEventRow(contextRow);
  {
    // The event runs in the page's language context.
    struct CEventContext {
      IPageSite* pPage;
      bool bEntered;
      ~CEventContext() {
        if (bEntered) pPage->LeaveEventContext();
      }
    } scope{GetPage(), false};
    scope.bEntered = scope.pPage && scope.pPage->EnterEventContext();
    RunTableEvent(band, kEventBandDisplay, error);
  }
  return !IsPageStopped();
}

bool CTableControl::RunBreakEvents(int64_t row, CXError* error) {
  if (!HasBreaks() || row < 0) return true;
  const int64_t saved = GetDisplayEventRow();
  const int32_t deepest = GetBreakCount() - 1;
  bool going = true;
  // The groups that ended at the previous row: their footers, deepest first.
  if (row > 0) {
    for (int32_t level = deepest; going && level >= 0; --level) {
      if (IsFooterAt(level, row - 1)) going = RunBandEvent(level, false, row - 1, error);
    }
  }
  // The groups that start here: their headers, outermost first.
  for (int32_t level = 0; going && level <= deepest; ++level) {
    if (IsHeaderAt(level, row)) going = RunBandEvent(level, true, row, error);
  }
  // The last row's footers come after it has been shown.
  const bool dataEnds = !IsGroupRow(row + 1);
  m_oBreaks.SetFootersPending(going && dataEnds);
  SetDisplayEventRow(saved);
  return going;
}

bool CTableControl::RunPendingFooters(CXError* error) {
  if (!m_oBreaks.AreFootersPending()) return true;
  m_oBreaks.SetFootersPending(false);
  int64_t last = GetRowCount() - 1;
  // In place the row after the window is counted before it is known to exist.
  if (BrowsesInPlace() && !IsGroupRow(last)) --last;
  if (last < 0) return true;
  const int64_t saved = GetDisplayEventRow();
  bool going = true;
  for (int32_t level = GetBreakCount() - 1; going && level >= 0; --level) {
    if (IsBandShown(GetBand(level, false))) going = RunBandEvent(level, false, last, error);
  }
  SetDisplayEventRow(saved);
  return going;
}

}  // namespace qz
