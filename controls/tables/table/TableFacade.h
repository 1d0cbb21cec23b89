/*
 * Gives the language's table functions a fixed set of virtual calls that end at one CTableControl.
 * The class adds no state but a reference to that table, so columns, rows, header groups and
 * breaks changed through one call are found in the table by the next. The operations are noexcept,
 * so an exception must be caught before it leaves them; several take a CXError to carry the
 * failure out instead. Switches and answers cross as plain integers, and row numbers are 64 bits
 * wide while column and break indexes are 32.
 */
#pragma once
// CTableFacade: the facade of the table (made by CTableControl::CreateFacade), through
// which the language's table functions drive it. It keeps the list facade's operations
// and appends the table's, 79 of them, in the host's order; every operation forwards
// to the table under the entry guard.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/lists/list/ListFacade.h"

namespace qz {

// Pointers and references are all that the declarations below need of these types, so the header
// does without their full definitions.
class CBreakPair;
class CControl;
class IHeaderGroupStore;
class CTableControl;
class CValue;
class CXError;

// A caller built against this class finds an operation by its position in the virtual table.
// Inserting, removing or reordering a virtual here, or adding one to CListFacade, moves the
// operations after it and makes such callers reach the wrong one.
class CTableFacade : public CListFacade {
 public:
  explicit CTableFacade(CTableControl& table);

  virtual int32_t AddColumnForControl(CControl* control) noexcept;                                    // 1
  virtual int32_t AddColumn(const char16_t* name, int32_t kind) noexcept;                             // 2
  virtual int32_t InsertColumnForControl(CControl* control, int32_t position) noexcept;               // 3
  // The position comes last here, while MoveColumnToPosition takes it first; the arguments are
  // plain integers, so the compiler accepts them swapped.
  virtual int32_t InsertColumn(const char16_t* name, int32_t kind, int32_t position) noexcept;        // 4
  virtual void DeleteColumn(int32_t index) noexcept;                                                  // 5
  virtual void SwapColumns(int32_t a, int32_t b) noexcept;                                            // 6
  virtual int32_t GetColumnCount() noexcept;                                                          // 7
  virtual CElementFacade* GetTableColumnFacade(int32_t index) noexcept;                               // 8
  virtual CElementFacade* GetAttributeColumnFacade(CControl* control, int32_t kind) noexcept;         // 9
  // The pointer carries no length: values must lead to at least count CValue objects in a row.
  virtual int64_t AddRowFromValueArray(const CValue* values, int32_t count, int32_t flags) noexcept;  // 10
  virtual int64_t AddRowFromText(const char16_t* text, int32_t flags) noexcept;                       // 11
  // Levels recorded for a deleted row's collapsed groups can stay behind in the table. RowLevels
  // sweeps them when it adds an entry and finds over 64 more than the rows it reckons as held.
  virtual int32_t DeleteTableRow(int64_t row) noexcept;                                               // 12
  virtual int64_t GetTableRowCount() noexcept;                                                        // 13
  virtual void SetHeaderGroupsUsed(int32_t on) noexcept;                                              // 14
  virtual int32_t GetHeaderGroupsUsed() noexcept;                                                     // 15
  virtual void SetSelectionMode(int32_t mode) noexcept;                                               // 16
  virtual int32_t GetSelectionMode() noexcept;                                                        // 17
  // 18: the header grid (one reference; made on demand).
  virtual IHeaderGroupStore* GetHeaderGroups() noexcept;
  virtual int32_t RequestWindow(int64_t row, int32_t count, int32_t extra, int32_t column, int32_t operation,
                                const char16_t* text, CXError* error) noexcept;  // 19
  virtual int32_t ApplyPostedSelection(const char16_t* text, int32_t column, int64_t row, int32_t flags,
                                       CXError* error) noexcept;         // 20
  virtual int32_t RefreshRow(int64_t row) noexcept;                      // 21
  virtual void SetWriteRowOnLeave(int32_t on) noexcept;                  // 22
  virtual void SetCompareByCodeUnit(int32_t on) noexcept;               // 23
  virtual int32_t GetCompareByCodeUnit() noexcept;                      // 24
  virtual void SetRowsPerPage(int32_t rows) noexcept;                    // 25
  virtual int32_t GetRowsPerPage() noexcept;                             // 26
  virtual int32_t GetWriteRowOnLeave() noexcept;                         // 27
  // Keeps its place so that GetCodePage and what follows stay where callers expect them; it
  // answers 0 without asking the table.
  virtual int32_t Reserved28() noexcept { return 0; }                    // 28
  virtual uint32_t GetCodePage() noexcept;                               // 29
  virtual int32_t FindColumnIndexByName(const char16_t* name) noexcept;  // 30
  virtual int32_t GetVisibleColumnCount() noexcept;                      // 31
  virtual void SetBrowserMode(int32_t mode) noexcept;                    // 32
  virtual int32_t GetBrowserMode() noexcept;                             // 33
  // The texts are byte strings, unlike the char16_t text of the other calls. A standard vector
  // crosses here, so caller and table must be built with the same library layout.
  virtual int32_t ApplyPostedRow(int64_t row, int32_t count, int32_t flag, const std::vector<std::string>* texts,
                                 CXError* error) noexcept;                          // 34
  virtual int32_t Print(int32_t option, CXError* error) noexcept;                   // 35
  virtual int32_t TakeEditSnapshots(int64_t row) noexcept;                          // 36
  virtual int32_t RestoreEditSnapshots() noexcept;                                  // 37
  virtual int32_t GetSavedColumnCount() noexcept;                                   // 38
  virtual void SetTableOption0(int32_t on) noexcept;                                // 39
  virtual int32_t GetTableOption0() noexcept;                                       // 40
  virtual void SetTableOption1(int32_t on) noexcept;                                // 41
  virtual int32_t GetTableOption1() noexcept;                                       // 42
  virtual int32_t GetHostValue() noexcept;                                          // 43
  virtual void SetHostValue(int32_t value) noexcept;                                // 44
  virtual int32_t GetQuietAdd() noexcept;                                           // 45
  virtual void SetQuietAdd(int32_t on) noexcept;                                    // 46
  virtual void SetInputRowShown(int32_t on) noexcept;                               // 47
  virtual int32_t GetInputRowShown() noexcept;                                      // 48
  virtual int32_t SaveContent() noexcept;                                           // 49
  virtual int32_t RestoreContent() noexcept;                                        // 50
  virtual int32_t MoveColumnToPosition(int32_t position, int32_t column) noexcept;  // 51
  virtual int32_t AddBreakAtEnd() noexcept;                                         // 52
  virtual void RemoveBreak(int32_t index) noexcept;                                 // 53
  virtual int32_t GetBreakCount() noexcept;                                         // 54
  // CTableControl::AddBreakAt makes the pair itself and passes it to the same insert that
  // InsertBreak offers for a ready pair.
  virtual int32_t AddBreakAt(int32_t position) noexcept;                            // 55
  virtual int32_t InsertBreak(int32_t position, CBreakPair* pair) noexcept;         // 56
  // When break columns are resolved, a break's text wins over its saved column. A text that
  // matches no column is tried as an attribute column; if that fails too, the break gets column
  // -1, even with a valid saved column of 2.
  virtual void SetBreakColumnName(int32_t index, const char16_t* name) noexcept;    // 57
  // The table's own GetBreakText answers null for an index without a break, so a text taken from
  // there needs a substitute before it is returned.
  virtual const char16_t* GetBreakColumnName(int32_t index) noexcept;               // 58: never null
  // ResolveBreakColumns turns to the saved column just when the break's text is empty, and then
  // takes it if it is a valid column index; otherwise the break resolves to -1.
  virtual void SetBreakSavedColumn(int32_t index, int32_t column) noexcept;         // 59
  virtual int32_t GetBreakSavedColumn(int32_t index) noexcept;                      // 60
  virtual CElementFacade* GetBreakHeaderFacade(int32_t index) noexcept;             // 61
  virtual CElementFacade* GetBreakFooterFacade(int32_t index) noexcept;             // 62
  // The height counts in the table's stepping and layout sums while the band is visible;
  // GetBandHeight answers 0 for a hidden one.
  virtual void SetBreakHeaderHeight(int32_t index, int32_t height) noexcept;        // 63
  virtual int32_t GetBreakHeaderHeight(int32_t index) noexcept;                     // 64
  virtual void SetBreakFooterHeight(int32_t index, int32_t height) noexcept;        // 65
  virtual int32_t GetBreakFooterHeight(int32_t index) noexcept;                     // 66
  // The order of the breaks is their nesting, with level 0 outermost, so a swap changes which
  // group encloses which. With three breaks, headers run 0, 1, 2 and footers 2, 1, 0.
  virtual void SwapBreaks(int32_t a, int32_t b) noexcept;                           // 67
  // 68: the last row found to start a group, 1-based (0: none).
  virtual int64_t GetLastGroupRow() noexcept;
  // 69, 70: whether the 1-based row starts (ends) a group of the break level.
  virtual int32_t IsGroupHeaderBoundary(int32_t level, int64_t row) noexcept;
  // The table counts its own rows from 0, so row 5 here is its row 4.
  virtual int32_t IsGroupFooterBoundary(int32_t level, int64_t row) noexcept;
  // ResolveBreakColumns registers the controls of the header and footer bands as row controls
  // while linking is on, so the setting must be in place by then.
  virtual void SetLinkRowControls(int32_t on) noexcept;                                // 71
  virtual int32_t GetLinkRowControls() noexcept;                                       // 72
  // This entry and the five after it do nothing but hold their places, which keeps later additions
  // from shifting.
  virtual void Reserved73() noexcept {}                                                // 73
  virtual void Reserved74() noexcept {}                                                // 74
  virtual void Reserved75() noexcept {}                                                // 75
  virtual void Reserved76() noexcept {}                                                // 76
  virtual void Reserved77() noexcept {}                                                // 77
  virtual void Reserved78() noexcept {}                                                // 78
  ~CTableFacade() override = default;                                                  // 79

  // A const facade still hands out a table that can be changed.
  CTableControl& GetTable() const { return m_table; }

 private:
  // Not owned: the table must outlive its facade, and the reference cannot be pointed at another
  // table.
  CTableControl& m_table;
};

}  // namespace qz
