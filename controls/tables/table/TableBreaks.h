#pragma once
// Breaks and row groups of a table (and of the loopers built on it).
//
// A break is a CBreakPair attached to one column: a header band shown above every
// group and a footer band shown below it. A group of level k is a maximal run of
// consecutive rows whose values in the break columns of levels 0 to k are equal.
// CTableBreaks is the part that keeps them, owned by the table (and so by the looper
// and the tree-view table): the break list level 0 first, the bands, the break columns,
// the group boundaries and the collapsed levels beside each row. It reads the rows
// through a small row-access interface (ITableGroupRows). Its owner marks the rows of
// collapsed groups, steps over them, runs the bands' events and answers the bands'
// heights (TableGroups.cpp).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/tables/table/TableCells.h"

namespace qz {

// Group marks in the flag word of a row entry.
inline constexpr uint32_t kRowGroupHidden = 0x200;     // the list's own hiding
inline constexpr uint32_t kRowGroupCollapsed = 0x400;  // the row belongs to a collapsed group
inline constexpr uint32_t kRowGroupFirst = 0x1000;     // first row of a collapsed group (its header shows)
inline constexpr uint32_t kRowGroupLast = 0x2000;      // last row of a collapsed group
inline constexpr uint32_t kRowGroupTemporary = 0x4000;
inline constexpr uint32_t kRowGroupMarks = kRowGroupCollapsed | kRowGroupFirst | kRowGroupLast;
// Rows the plain stepping passes over (with kStepSkipMarked).
inline constexpr uint32_t kRowGroupSkipped = 0x80 | 0x100 | kRowGroupHidden | kRowGroupCollapsed;

// Flags of IsGroupBoundary.
inline constexpr int32_t kBoundaryHeader = 0x1;   // the row starts a group (else: ends one)
inline constexpr int32_t kBoundaryAnyBand = 0x2;  // the band need not be visible

// Flags of NextVisibleRow / PreviousVisibleRow.
inline constexpr int32_t kStepSkipMarked = 0x2 | 0x4;  // pass over rows marked kRowGroupSkipped
inline constexpr int32_t kStepStopAtEnd = 0x10;        // -1 once the step passes the last row (or row 0)

// Flags of SetGroupState.
inline constexpr int32_t kGroupNoRecount = 0x2;  // the displayed range is left as it is

// Band events.
inline constexpr int32_t kEventBandDisplay = 19;
inline constexpr int32_t kEventBandInit = 12;

class CBreakPair;
class CElement;

// What the breaks read of their owner's rows.
class ITableGroupRows {
 public:
  // Whether the row is one of the owner's (an owner reading a file reads on to it).
  virtual bool IsGroupRow(int64_t row) = 0;
  // The cell of the column in the row; row -1 is the record above the window of an
  // owner browsing a file in place (null when there is none).
  virtual const CValue* GetGroupCell(int32_t column, int64_t row) = 0;
  virtual int32_t CompareGroupCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB,
                                    int32_t column) = 0;
  // The input placeholder and the pending row are in no group.
  virtual bool IsInputPlaceholder(int64_t row) = 0;
  virtual bool IsPending(int64_t row) = 0;
  // A window of records that starts below the file's first record: its first row
  // need not start a group.
  virtual bool HasRecordAboveRows() = 0;
  virtual bool IsGroupColumn(int32_t column) const = 0;
  // The break levels in force (the owner's break count).
  virtual int32_t GetGroupLevelCount() = 0;

 protected:
  ~ITableGroupRows() = default;
};

class CTableBreaks {
 public:
  CTableBreaks(ITableGroupRows& rows, CElement* owner) : m_rows(rows), m_pOwner(owner) {}
  CTableBreaks(const CTableBreaks&) = delete;
  CTableBreaks& operator=(const CTableBreaks&) = delete;

  // --- The break list ---
  int32_t GetCount() const { return static_cast<int32_t>(m_tabBreaks.size()); }
  CBreakPair* GetBreak(int32_t index) const;
  // The pair joins the list at the position (the end when out of range) and its bands
  // come under the owner; -1 without a pair.
  int32_t InsertBreak(int32_t position, CBreakPair* pair);
  // The break leaves the list: its bands lose their owner. False outside the list.
  bool RemoveBreak(int32_t index);
  bool SwapBreaks(int32_t a, int32_t b);
  void Reserve(size_t count) { m_tabBreaks.reserve(count); }
  CElement* GetBand(int32_t index, bool header) const;
  int32_t GetBandHeightOf(int32_t index, bool header) const;
  void SetBandHeight(int32_t index, bool header, int32_t height);
  // The break of the band (-1 when it is no band of the list); `header` 1 or 0.
  int32_t FindBreakOfBand(const CElement* band, int32_t& header) const;
  // The break whose band holds the element (-1 when none below the owner).
  int32_t FindBreakOfElement(CElement* element, int32_t& header) const;
  // The run-time column, else the saved one when valid, else -1.
  int32_t GetBreakColumn(int32_t index) const;
  void SetRuntimeColumn(int32_t index, int32_t column) { m_tabBreaks[size_t(index)].nRuntimeColumn = column; }

  // --- Group boundaries ---
  bool IsGroupBoundary(int64_t row, int32_t level, int32_t flags);
  bool GroupKeyDiffersFromNext(int32_t level, int64_t row);
  int64_t GetGroupBounds(int32_t level, int64_t row, bool backwards);
  // The row the last header found started at (-1 before any).
  int64_t GetLastGroupRow() const { return m_nLastGroupRow; }

  // --- Collapsed levels ---
  // The levels at which a row is collapsed, by the row's cells (they follow the row).
  using CLevelMap = std::unordered_map<const CTableCells*, std::vector<int32_t>>;
  CLevelMap& RowLevels() { return m_mapRowLevels; }
  // The lowest collapsed level kept for the cells; -1 when none.
  int32_t GetFirstLevelOf(const CTableCells* cells) const;
  bool HasGroupMarks() const { return m_bGroupMarks != 0; }
  void SetGroupMarks(bool on) { m_bGroupMarks = on ? 1 : 0; }
  // The marks and levels go (the breaks were replaced).
  void ForgetGroupMarks() {
    m_bGroupMarks = 0;
    m_mapRowLevels.clear();
  }
  // The last row's footers wait until it has been shown.
  bool AreFootersPending() const { return m_bFootersPending != 0; }
  void SetFootersPending(bool on) { m_bFootersPending = on ? 1 : 0; }

 private:
  struct CBreakRelease {
    void operator()(CBreakPair* pair) const;  // the bands and the break leave the owner
  };
  struct CBreakEntry {
    std::unique_ptr<CBreakPair, CBreakRelease> pPair;  // one reference
    int32_t nRuntimeColumn = -1;                       // -1: not resolved
  };

  ITableGroupRows& m_rows;
  CElement* m_pOwner;
  std::vector<CBreakEntry> m_tabBreaks;
  int64_t m_nLastGroupRow = -1;
  int32_t m_bFootersPending = 0;
  int32_t m_bGroupMarks = 0;
  CLevelMap m_mapRowLevels;
};

}  // namespace qz
