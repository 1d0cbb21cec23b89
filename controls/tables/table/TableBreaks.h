#pragma once
// Breaks and row groups of a table (and of the loopers built on it).
//
// A break is a CBreakPair attached to one column: a header band shown above every
// group and a footer band shown below it. A group of level k is a maximal run of
// consecutive rows whose values in the break columns of levels 0 to k are equal.
// The table keeps its breaks level 0 first; the operations live on CTableControl
// (TableBreaks.cpp):
//   break list      GetBreakCount, HasBreaks, GetBreak, AddBreakAt, InsertBreak,
//                   RemoveBreak, SwapBreaks, break text / saved column / band heights,
//                   FindBreakOfBand, FindBreakOfElement, GetBreakColumn
//   set-up          ResolveBreakColumns (output preparation)
//   boundaries      IsGroupBoundary, IsHeaderAt, IsFooterAt, GroupKeyDiffersFromNext,
//                   GetGroupBounds
//   band events     RunBreakEvents (before each displayed row), RunPendingFooters
//                   (after the last one); the bands' init events run with the table's
//                   (RunInitEvent, TableBreakBands.cpp)
//   row groups      GetGroupState, SetGroupState, ToggleGroup, CollapseGroupsAt,
//                   ExpandGroupsAt, CollapseAllGroups, ExpandAllGroups,
//                   GetFirstCollapsedLevel, IsRowHiddenByGroups, GetRowGroupInfo,
//                   ReapplyCollapsedGroups, ClearTemporaryGroupMarks
//   stepping        NextVisibleRow, PreviousVisibleRow (flags below)
//   band heights    GetBandHeight, GetHeaderHeightAbove, GetCollapsedGroupHeight
#include <cstdint>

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

}  // namespace qz
