// The break list of a table and the group boundaries over its rows.
#include "controls/tables/table/TableBreaks.h"

#include <algorithm>
#include <utility>

#include "controls/framework/element/Element.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

namespace {

bool BreakPartBandShown(CElement* band) { return band && band->IsVisibleSelf() != 0; }

}  // namespace

void CTableBreaks::CBreakRelease::operator()(CBreakPair* pair) const {
  if (!pair) return;
  pair->SetBreaksOwner(nullptr);
  pair->Release();
}

// ---- The break list -------------------------------------------------------------------

CBreakPair* CTableBreaks::GetBreak(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_tabBreaks.size()) ? m_tabBreaks[size_t(index)].pPair.get()
                                                                        : nullptr;
}

int32_t CTableBreaks::InsertBreak(int32_t position, CBreakPair* pair) {
  if (!pair) return -1;
  m_tabBreaks.reserve(m_tabBreaks.size() + 1);
  pair->AddRef();
  pair->SetBreaksOwner(m_pOwner);
  const auto count = static_cast<int32_t>(m_tabBreaks.size());
  const int32_t at = position < 0 || position > count ? count : position;
  CBreakEntry entry;
  entry.pPair.reset(pair);
  m_tabBreaks.insert(m_tabBreaks.begin() + at, std::move(entry));
  return at;
}

bool CTableBreaks::RemoveBreak(int32_t index) {
  if (!GetBreak(index)) return false;
  m_tabBreaks.erase(m_tabBreaks.begin() + index);
  return true;
}

bool CTableBreaks::SwapBreaks(int32_t a, int32_t b) {
  if (!GetBreak(a) || !GetBreak(b)) return false;
  std::swap(m_tabBreaks[size_t(a)], m_tabBreaks[size_t(b)]);
  return true;
}

CElement* CTableBreaks::GetBand(int32_t index, bool header) const {
  CBreakPair* pair = GetBreak(index);
  if (!pair) return nullptr;
  return header ? pair->Header() : pair->Footer();
}

int32_t CTableBreaks::GetBandHeightOf(int32_t index, bool header) const {
  auto* band = dynamic_cast<IBreakBand*>(GetBand(index, header));
  return band ? band->GetBandHeight() : 0;
}

void CTableBreaks::SetBandHeight(int32_t index, bool header, int32_t height) {
  if (auto* band = dynamic_cast<IBreakBand*>(GetBand(index, header))) band->SetBandHeight(height);
}

int32_t CTableBreaks::FindBreakOfBand(const CElement* band, int32_t& header) const {
  header = 0;
  if (!band) return -1;
  for (size_t i = 0; i < m_tabBreaks.size(); ++i) {
    const CBreakPair& pair = *m_tabBreaks[i].pPair;
    if (pair.Header() == band || pair.Footer() == band) {
      header = pair.Header() == band ? 1 : 0;
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t CTableBreaks::FindBreakOfElement(CElement* element, int32_t& header) const {
  header = 0;
  for (CElement* e = element; e && e != m_pOwner; e = e->GetOwner()) {
    if (e->GetTypeCode() == kTypeBreak) return FindBreakOfBand(e, header);
  }
  return -1;
}

int32_t CTableBreaks::GetBreakColumn(int32_t index) const {
  if (!GetBreak(index)) return -1;
  const CBreakEntry& entry = m_tabBreaks[size_t(index)];
  if (m_rows.IsGroupColumn(entry.nRuntimeColumn)) return entry.nRuntimeColumn;
  const int32_t saved = entry.pPair->GetFirstWord();
  return m_rows.IsGroupColumn(saved) ? saved : -1;
}

// ---- Group boundaries -----------------------------------------------------------------

bool CTableBreaks::GroupKeyDiffersFromNext(int32_t level, int64_t row) {
  bool nextRead = false;
  for (int32_t l = std::min(level, m_rows.GetGroupLevelCount() - 1); l >= 0; --l) {
    const int32_t column = GetBreakColumn(l);
    // A break without a column groups nothing: only row 0 and the last row bound it.
    if (column < 0) continue;
    // A browsed file reads the next row when it is not loaded yet (in place, past the
    // window: into it).
    if (!nextRead && !m_rows.IsGroupRow(row + 1)) return true;
    nextRead = true;
    // Row -1 is the record above the window of a table browsing in place.
    const CValue* here = m_rows.GetGroupCell(column, row);
    const CValue* next = m_rows.GetGroupCell(column, row + 1);
    if (!here || !next) return true;
    if (m_rows.CompareGroupCells(*here, *next, row, row + 1, column) != 0) return true;
  }
  return false;
}

bool CTableBreaks::IsGroupBoundary(int64_t row, int32_t level, int32_t flags) {
  const bool header = (flags & kBoundaryHeader) != 0;
  if (!GetBreak(level)) return false;
  if (!(flags & kBoundaryAnyBand) && !BreakPartBandShown(GetBand(level, header))) return false;
  if (!m_rows.IsGroupRow(row)) return false;
  if (m_rows.IsInputPlaceholder(row) || m_rows.IsPending(row)) return false;
  if (header) {
    // Row 0 starts a group, unless the table browses in place and its window starts
    // below the file's first record: the group may have started above it.
    if (row == 0 && !m_rows.HasRecordAboveRows()) {
      m_nLastGroupRow = 0;
      return true;
    }
    if (!GroupKeyDiffersFromNext(level, row - 1)) return false;
    m_nLastGroupRow = row;
    return true;
  }
  if (m_rows.IsInputPlaceholder(row + 1)) return false;
  // The last row ends every group (in place: the file's last record, not the window's).
  return !m_rows.IsGroupRow(row + 1) || GroupKeyDiffersFromNext(level, row);
}

int64_t CTableBreaks::GetGroupBounds(int32_t level, int64_t row, bool backwards) {
  if (!m_rows.IsGroupRow(row)) return -1;
  if (backwards) {
    while (row > 0 && !GroupKeyDiffersFromNext(level, row - 1)) --row;
  } else {
    while (m_rows.IsGroupRow(row + 1) && !GroupKeyDiffersFromNext(level, row)) ++row;
  }
  return row;
}

// ---- Collapsed levels -----------------------------------------------------------------

int32_t CTableBreaks::GetFirstLevelOf(const CTableCells* cells) const {
  auto it = m_mapRowLevels.find(cells);
  if (it == m_mapRowLevels.end() || it->second.empty()) return -1;
  return *std::min_element(it->second.begin(), it->second.end());
}

}  // namespace qz
