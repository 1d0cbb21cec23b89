/*
 * Gives callers a flat interface to a table, in which each call is passed on to the CTableControl
 * that the facade was built for. The entry points are noexcept and run their work inside
 * GuardedEntry, since an exception leaving a noexcept function would end the process. On the way
 * in, integers become booleans and null texts often become empty ones. On the way out, booleans
 * become 0 or 1, and objects are handed over as facades or interfaces. The facade keeps no table
 * data of its own, so the order of calls matters just where the table itself demands it, as with
 * taking and restoring edit snapshots.
 */
#include "controls/tables/table/TableFacade.h"

#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/XError.h"

namespace qz {

namespace {

// The view borrows the caller's characters, so they have to stay alive until the call returns. A
// null pointer reads as an empty text.
std::u16string_view FacadeText(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

// The table is kept by reference beside the one given to the list facade, so the facade must not
// be used once the table is gone.
CTableFacade::CTableFacade(CTableControl& table) : CListFacade(table), m_table(table) {}

// The new facade is handed to ReplaceFacade before it is returned, so the table and the caller
// deal with the same object.
CElementFacade* CTableControl::CreateFacade() {
  auto* facade = new CTableFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Position -1 is the mark for appending, so this shares the null and type checks of
// InsertColumnForControl.
int32_t CTableFacade::AddColumnForControl(CControl* control) noexcept {
  return GuardedEntry([&] { return InsertColumnForControl(control, -1); });
}

// Differs from InsertColumn just in the fixed position of -1.
int32_t CTableFacade::AddColumn(const char16_t* name, int32_t kind) noexcept {
  return GuardedEntry<int32_t>(-1, [&] { return m_table.AddColumn(name, kind, -1, true); });
}

int32_t CTableFacade::InsertColumnForControl(CControl* control, int32_t position) noexcept {
  return GuardedEntry<int32_t>(-1, [&] {
    // A null control and a control that is not a column both answer -1, and the table is left
    // untouched.
    CTableColumn* column = control ? control->AsColumn() : nullptr;
    return column ? m_table.InsertColumn(column, position) : -1;
  });
}

int32_t CTableFacade::InsertColumn(const char16_t* name, int32_t kind, int32_t position) noexcept {
  return GuardedEntry<int32_t>(-1, [&] { return m_table.AddColumn(name, kind, position, true); });
}

void CTableFacade::DeleteColumn(int32_t index) noexcept {
  GuardedEntry([&] { m_table.DeleteColumn(index); });
}
void CTableFacade::SwapColumns(int32_t a, int32_t b) noexcept {
  GuardedEntry([&] { m_table.SwapColumns(a, b); });
}
int32_t CTableFacade::GetColumnCount() noexcept {
  return GuardedEntry([&] { return m_table.GetColumnCount(); });
}

// Hands out the column's own facade, or null when the table has no column at that index.
CElementFacade* CTableFacade::GetTableColumnFacade(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CTableColumn* column = m_table.GetTableColumn(index);
    return column ? column->GetFacade() : nullptr;
  });
}

// Looks for the attribute column and creates it if there is none, so this getter can add to the
// table. A null answer means that the control was null or that no column could be made.
CElementFacade* CTableFacade::GetAttributeColumnFacade(CControl* control, int32_t kind) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    if (!control) return nullptr;
    int32_t index = -1;
    CTableColumn* column = m_table.FindAttributeColumn(control, kind, index);
    if (!column) column = m_table.CreateAttributeColumnFor(control, kind, index);
    return column ? column->GetFacade() : nullptr;
  });
}

int64_t CTableFacade::AddRowFromValueArray(const CValue* values, int32_t count, int32_t flags) noexcept {
  return GuardedEntry<int64_t>(-1, [&]() -> int64_t {
    // A null array is accepted with a count of 0, which makes an empty row of values. A negative
    // count, or a positive one without an array, answers -1 before the pointer is used.
    if (count < 0 || (count > 0 && !values)) return -1;
    // The table gets a vector of copies, so the caller's array stays as it was.
    std::vector<CValue> copy(values, values + count);
    return m_table.AddRowFromValues(copy, flags);
  });
}

int64_t CTableFacade::AddRowFromText(const char16_t* text, int32_t flags) noexcept {
  return GuardedEntry<int64_t>(-1, [&] { return m_table.AddRowFromText(FacadeText(text), flags); });
}

// The error is local and dropped, so the caller learns from the 0 that the row was not deleted,
// but not why.
int32_t CTableFacade::DeleteTableRow(int64_t row) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    CXError error;
    return m_table.DeleteRow(row, 0, &error) ? 1 : 0;
  });
}

int64_t CTableFacade::GetTableRowCount() noexcept {
  return GuardedEntry([&] { return m_table.GetRowCount(); });
}
// Any non-zero value switches the groups on. The getter answers 0 or 1, so the number passed in
// does not come back.
void CTableFacade::SetHeaderGroupsUsed(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetHeaderGroupsUsed(on != 0); });
}
int32_t CTableFacade::GetHeaderGroupsUsed() noexcept {
  return GuardedEntry([&] { return m_table.UsesHeaderGroups() ? 1 : 0; });
}
// This sets the configured mode, while the getter below asks the table for GetSelectionMode. Do
// not count on reading back the value just set.
void CTableFacade::SetSelectionMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_table.SetConfiguredSelectionMode(mode); });
}
int32_t CTableFacade::GetSelectionMode() noexcept {
  return GuardedEntry([&] { return m_table.GetSelectionMode(); });
}
IHeaderGroupStore* CTableFacade::GetHeaderGroups() noexcept {
  return GuardedEntry<IHeaderGroupStore*>(nullptr, [&]() -> IHeaderGroupStore* {
    CHeaderGroupStore* store = m_table.GetHeaderGroups(true);
    // The caller receives a reference of its own and has to release it. Without this AddRef that
    // release would take away a reference the table still relies on.
    store->AddRef();
    return store;
  });
}

// The caller's error goes both to the guard and to the table. A null text arrives as an empty one,
// which the table takes as no search, so the column then means a sort.
int32_t CTableFacade::RequestWindow(int64_t row, int32_t count, int32_t extra, int32_t column, int32_t operation,
                                    const char16_t* text, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] {
    return m_table.RequestWindow(error, row, count, extra, column, operation, FacadeText(text)) ? 1 : 0;
  });
}

// The value called flags here arrives as the table's count, the number of rows in the window it
// answers with. With row -1 and a value of -1 that window holds the counts alone.
int32_t CTableFacade::ApplyPostedSelection(const char16_t* text, int32_t column, int64_t row, int32_t flags,
                                           CXError* error) noexcept {
  return GuardedEntry<int32_t>(
      0, error, [&] { return m_table.ApplyPostedSelection(FacadeText(text), column, row, flags, error) ? 1 : 0; });
}

// A 1 does not prove that values were read again: a row that needs no refresh answers 1 too. A 0
// stands for a row outside the table.
int32_t CTableFacade::RefreshRow(int64_t row) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.RefreshRow(row) ? 1 : 0; });
}

void CTableFacade::SetWriteRowOnLeave(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetWriteRowOnLeave(on != 0); });
}
void CTableFacade::SetCompareByCodeUnit(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetCompareByCodeUnit(on != 0); });
}
int32_t CTableFacade::GetCompareByCodeUnit() noexcept {
  return GuardedEntry([&] { return m_table.ComparesByCodeUnit() ? 1 : 0; });
}
void CTableFacade::SetRowsPerPage(int32_t rows) noexcept {
  GuardedEntry([&] { m_table.SetRowsPerPage(rows); });
}
int32_t CTableFacade::GetRowsPerPage() noexcept {
  return GuardedEntry([&] { return m_table.GetRowsPerPage(); });
}
int32_t CTableFacade::GetWriteRowOnLeave() noexcept {
  return GuardedEntry([&] { return m_table.WritesRowOnLeave() ? 1 : 0; });
}

// 1252 is the answer whenever the table cannot give a code page, so the caller cannot tell that
// case from a table which really uses 1252.
uint32_t CTableFacade::GetCodePage() noexcept {
  return GuardedEntry<uint32_t>(1252u, [&] {
    uint32_t codePage = 1252;
    return m_table.QueryCodePage(codePage) ? codePage : 1252u;
  });
}

// The name is passed on as it came, without the change from null to empty that the row texts get.
int32_t CTableFacade::FindColumnIndexByName(const char16_t* name) noexcept {
  return GuardedEntry([&] { return m_table.FindColumnIndexByName(name); });
}
int32_t CTableFacade::GetVisibleColumnCount() noexcept {
  return GuardedEntry([&] { return m_table.GetVisibleColumnCount(); });
}
void CTableFacade::SetBrowserMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_table.SetBrowserMode(mode); });
}
int32_t CTableFacade::GetBrowserMode() noexcept {
  return GuardedEntry([&] { return m_table.GetBrowserMode(); });
}

// The texts go on as a pointer, null included, and stay the caller's.
int32_t CTableFacade::ApplyPostedRow(int64_t row, int32_t count, int32_t flag, const std::vector<std::string>* texts,
                                     CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error,
                               [&] { return m_table.ApplyPostedRow(row, count, flag, texts, error) ? 1 : 0; });
}

int32_t CTableFacade::Print(int32_t option, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] { return m_table.Print(option, error) ? 1 : 0; });
}

// The answer is the state of the snapshot flag after the call, so it tells whether the table holds
// snapshots now, which RestoreEditSnapshots depends on.
int32_t CTableFacade::TakeEditSnapshots(int64_t row) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    m_table.TakeEditSnapshots(row);
    return m_table.m_bEditSnapshots ? 1 : 0;
  });
}

int32_t CTableFacade::RestoreEditSnapshots() noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    // Without snapshots there is nothing to go back to, so the table is left alone and the answer
    // is 0.
    if (!m_table.m_bEditSnapshots) return 0;
    m_table.RestoreEditSnapshots();
    return 1;
  });
}
int32_t CTableFacade::GetSavedColumnCount() noexcept {
  return GuardedEntry([&] { return m_table.GetSavedColumnCount(); });
}
// Options 0 and 1 are two slots of the same host option store, told apart by the index alone.
void CTableFacade::SetTableOption0(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetHostOption(0, on != 0); });
}
int32_t CTableFacade::GetTableOption0() noexcept {
  return GuardedEntry([&] { return m_table.GetHostOption(0) ? 1 : 0; });
}
void CTableFacade::SetTableOption1(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetHostOption(1, on != 0); });
}
int32_t CTableFacade::GetTableOption1() noexcept {
  return GuardedEntry([&] { return m_table.GetHostOption(1) ? 1 : 0; });
}
int32_t CTableFacade::GetHostValue() noexcept {
  return GuardedEntry([&] { return m_table.GetHostValue(); });
}
void CTableFacade::SetHostValue(int32_t value) noexcept {
  GuardedEntry([&] { m_table.SetHostValue(value); });
}
int32_t CTableFacade::GetQuietAdd() noexcept {
  return GuardedEntry([&] { return m_table.GetQuietAdd() ? 1 : 0; });
}
void CTableFacade::SetQuietAdd(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetQuietAdd(on != 0); });
}
void CTableFacade::SetInputRowShown(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetInputRowShown(on != 0); });
}
int32_t CTableFacade::GetInputRowShown() noexcept {
  return GuardedEntry([&] { return m_table.IsInputRowShown() ? 1 : 0; });
}
int32_t CTableFacade::SaveContent() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.SaveContent() ? 1 : 0; });
}
int32_t CTableFacade::RestoreContent() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.RestoreContent() ? 1 : 0; });
}
// The position comes first and the column second, here and in the table's MoveColumn. Both are
// plain integers, so the compiler does not catch a swap.
int32_t CTableFacade::MoveColumnToPosition(int32_t position, int32_t column) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.MoveColumn(position, column) ? 1 : 0; });
}
// Goes through the facade's own AddBreakAt with -1, so it shares that method's answer of -1 for a
// failure.
int32_t CTableFacade::AddBreakAtEnd() noexcept {
  return GuardedEntry([&] { return AddBreakAt(-1); });
}
// The table's result is dropped. A caller who needs to know whether a break went away can compare
// GetBreakCount before and after.
void CTableFacade::RemoveBreak(int32_t index) noexcept {
  GuardedEntry([&] { static_cast<void>(m_table.RemoveBreak(index)); });
}
int32_t CTableFacade::GetBreakCount() noexcept {
  return GuardedEntry([&] { return m_table.GetBreakCount(); });
}
int32_t CTableFacade::AddBreakAt(int32_t position) noexcept {
  return GuardedEntry<int32_t>(-1, [&] { return m_table.AddBreakAt(position); });
}
int32_t CTableFacade::InsertBreak(int32_t position, CBreakPair* pair) noexcept {
  return GuardedEntry<int32_t>(-1, [&] { return m_table.InsertBreak(position, pair); });
}
// A null name is stored as an empty text, which matches the getter below: it answers an empty text
// where the table has none.
void CTableFacade::SetBreakColumnName(int32_t index, const char16_t* name) noexcept {
  GuardedEntry([&] { m_table.SetBreakText(index, name ? name : u""); });
}
const char16_t* CTableFacade::GetBreakColumnName(int32_t index) noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    // The text is not copied here, so a caller who wants to keep it past a change to the break
    // should make a copy.
    const char16_t* text = m_table.GetBreakText(index);
    return text ? text : u"";
  });
}
void CTableFacade::SetBreakSavedColumn(int32_t index, int32_t column) noexcept {
  GuardedEntry([&] { m_table.SetBreakSavedColumn(index, column); });
}
int32_t CTableFacade::GetBreakSavedColumn(int32_t index) noexcept {
  return GuardedEntry([&] { return m_table.GetBreakSavedColumn(index); });
}
// Header and footer share one lookup, and the flag chooses between them: true is the header, false
// the footer. The height methods below use the same flag. A break without that band answers null.
CElementFacade* CTableFacade::GetBreakHeaderFacade(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* band = m_table.GetBand(index, true);
    return band ? band->GetFacade() : nullptr;
  });
}
CElementFacade* CTableFacade::GetBreakFooterFacade(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* band = m_table.GetBand(index, false);
    return band ? band->GetFacade() : nullptr;
  });
}
void CTableFacade::SetBreakHeaderHeight(int32_t index, int32_t height) noexcept {
  GuardedEntry([&] { m_table.SetBandHeight(index, true, height); });
}
int32_t CTableFacade::GetBreakHeaderHeight(int32_t index) noexcept {
  return GuardedEntry([&] { return m_table.GetBandHeightOf(index, true); });
}
void CTableFacade::SetBreakFooterHeight(int32_t index, int32_t height) noexcept {
  GuardedEntry([&] { m_table.SetBandHeight(index, false, height); });
}
int32_t CTableFacade::GetBreakFooterHeight(int32_t index) noexcept {
  return GuardedEntry([&] { return m_table.GetBandHeightOf(index, false); });
}
void CTableFacade::SwapBreaks(int32_t a, int32_t b) noexcept {
  GuardedEntry([&] { static_cast<void>(m_table.SwapBreaks(a, b)); });
}
// Rows of the group methods count from 1 on this side and from 0 in the table, so row 4 of the
// table is answered as 5, and a -1 becomes 0.
int64_t CTableFacade::GetLastGroupRow() noexcept {
  return GuardedEntry([&] { return m_table.m_oBreaks.GetLastGroupRow() + 1; });
}
// The opposite shift to GetLastGroupRow: row 5 here is row 4 of the table, so an answer from there
// can be passed straight in. The level is not shifted. RefreshRow and DeleteTableRow pass their
// row on unshifted, so the two ways of counting must not be mixed.
int32_t CTableFacade::IsGroupHeaderBoundary(int32_t level, int64_t row) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.IsHeaderAt(level, row - 1) ? 1 : 0; });
}
// Takes the row counted from 1, like the header test above.
int32_t CTableFacade::IsGroupFooterBoundary(int32_t level, int64_t row) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_table.IsFooterAt(level, row - 1) ? 1 : 0; });
}

void CTableFacade::SetLinkRowControls(int32_t on) noexcept {
  GuardedEntry([&] { m_table.SetLinkRowControls(on != 0); });
}
int32_t CTableFacade::GetLinkRowControls() noexcept {
  return GuardedEntry([&] { return m_table.LinksRowControls() ? 1 : 0; });
}

}  // namespace qz
