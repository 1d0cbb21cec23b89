/*
 * Exposes a list control through a flat set of noexcept calls that use plain integers, raw text
 * pointers and out-parameters. Nearly every call wraps its work in a lambda run by GuardedEntry,
 * because an exception leaving a noexcept function would end the program. Inside the lambda the
 * call goes to the list control given at construction, which holds the rows, the selection and the
 * options. What the facade adds is small: turning flags into 0 or 1, replacing null text, range
 * checks, and storage for one returned string.
 */
#include "controls/lists/list/ListFacade.h"

#include "controls/lists/list/ListControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CListFacade::CListFacade(CListControl& list) : CControlFacade(list), m_list(list) {}

int64_t CListFacade::AddItem(const CValue& value) noexcept {
  return GuardedEntry<int64_t>(-1, [&] { return m_list.AddItemSorted(value, 1); });
}
void CListFacade::AddToSelection(int64_t row) noexcept {
  GuardedEntry([&] { m_list.AddToSelection(row); });
}
void CListFacade::RemoveFromSelection(int64_t row) noexcept {
  GuardedEntry([&] { m_list.RemoveFromSelection(row); });
}
void CListFacade::ClearSelection() noexcept {
  GuardedEntry([&] { m_list.ClearSelection(); });
}
int64_t CListFacade::GetRowCount() noexcept {
  return GuardedEntry([&] { return m_list.GetRowCount(); });
}
int64_t CListFacade::GetSelectedRow(int64_t index) noexcept {
  return GuardedEntry([&] { return m_list.GetSelectedRow(index); });
}
void CListFacade::SelectExclusive(int64_t row) noexcept {
  GuardedEntry([&] { m_list.SelectExclusive(row); });
}
void CListFacade::DeleteRow(int64_t row) noexcept {
  GuardedEntry([&] { m_list.DeleteMemoryRow(row, 0); });
}
// Passes -1 to ComputeRowCount instead of a target row, unlike ScrollTo, which passes the row it
// needs.
int64_t CListFacade::CountAllRows(int32_t* capped) noexcept {
  return GuardedEntry<int64_t>(-1, [&] {
    const int64_t count = m_list.ComputeRowCount(-1);
    // Read after ComputeRowCount so that the flag describes the count just made. The caller may
    // pass null for capped; a list that doesn't keep its rows in a window reports 0.
    if (capped) *capped = m_list.KeepsRowsInWindow() && m_list.IsCountCapped() ? 1 : 0;
    return count;
  });
}
int64_t CListFacade::GetFirstDisplayedRow() noexcept {
  return GuardedEntry([&] { return m_list.GetFirstDisplayedRow(); });
}
void CListFacade::ScrollTo(int64_t row) noexcept {
  GuardedEntry([&] {
    if (m_list.IsEmpty()) return;
    // The row count may still grow while records are left, so the count is extended first when the
    // target page reaches the end of the known rows. With 100 known rows and 10 displayed, row 95
    // gives 105 and asks for a count up to 105, and row 90 gives exactly 100 and also extends. Row
    // 80 gives 90 and scrolls at once.
    if (m_list.HasRecordsLeft() && row + m_list.GetDisplayedCount() >= m_list.GetRowCount()) {
      m_list.ComputeRowCount(row + m_list.GetDisplayedCount());
    }
    m_list.ScrollToRow(row);
  });
}
// Any nonzero value switches the option on, so 2 acts like 1; the matching getter answers only 0
// or 1.
void CListFacade::SetMultiSelect(int32_t on) noexcept {
  GuardedEntry([&] { m_list.SetOption(kListMultiSelect, on != 0); });
}
int32_t CListFacade::IsMultiSelect() noexcept {
  return GuardedEntry([&] { return m_list.IsMultiSelect() ? 1 : 0; });
}
void CListFacade::SetBrowseProcedures(int32_t on) noexcept {
  GuardedEntry([&] { m_list.SetOption(kListBrowseProcedures, on != 0); });
}
int32_t CListFacade::UsesBrowseProcedures() noexcept {
  return GuardedEntry([&] { return (m_list.GetOptions() & kListBrowseProcedures) ? 1 : 0; });
}
// Goes through SetWindowedBrowsing rather than SetOption, though IsWindowed reads the state back
// from the option bits.
void CListFacade::SetWindowed(int32_t on) noexcept {
  GuardedEntry([&] { m_list.SetWindowedBrowsing(on != 0); });
}
int32_t CListFacade::IsWindowed() noexcept {
  return GuardedEntry([&] { return (m_list.GetOptions() & kListWindowed) ? 1 : 0; });
}
void CListFacade::RefreshForPage(IHostDataContext* context) noexcept {
  (void)context;
  GuardedEntry([&] {
    // The displayed range is updated first so that the refresh works from the current one.
    m_list.UpdateDisplayedRange();
    m_list.Refresh(1, nullptr);
  });
}
void CListFacade::SetKeySections(int32_t on) noexcept {
  GuardedEntry([&] { m_list.SetOption(kListKeySections, on != 0); });
}
int32_t CListFacade::HasKeySections() noexcept {
  return GuardedEntry([&] { return (m_list.GetOptions() & kListKeySections) ? 1 : 0; });
}
void CListFacade::SetExtraFirstRow(int32_t on, const char16_t* caption, const char16_t* value) noexcept {
  GuardedEntry([&] {
    CValue captionValue;
    CValue valueValue;
    // Null becomes empty text, and both values are built and checked before the list is touched.
    RequireRefOk(captionValue.SetText(caption ? caption : u""));
    RequireRefOk(valueValue.SetText(value ? value : u""));
    m_list.SetExtraFirstRow(on != 0, captionValue, valueValue);
  });
}
// Caption and value are overwritten even when the result is 0, so the result alone tells whether
// the extra row is in use.
int32_t CListFacade::GetExtraFirstRow(CValue& caption, CValue& value) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    caption.Assign(m_list.GetExtraCaption());
    value.Assign(m_list.GetExtraValue());
    return m_list.HasExtraFirstRow() ? 1 : 0;
  });
}
int32_t CListFacade::BrowseStep(int32_t code) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_list.BrowseStep(code); });
}
int32_t CListFacade::IsAtTop() noexcept {
  return GuardedEntry([&] { return m_list.IsAtTop() ? 1 : 0; });
}
int32_t CListFacade::IsSingleRowDisplay() noexcept { return 0; }
int32_t CListFacade::PageUp() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_list.PageUp(); });
}
int32_t CListFacade::PageDown() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_list.PageDown(); });
}
void CListFacade::ShowRow(int64_t row) noexcept {
  GuardedEntry([&] { m_list.ShowRow(row); });
}
int32_t CListFacade::GetDisplayedCount() noexcept {
  return GuardedEntry([&] { return m_list.GetDisplayedCount(); });
}
void CListFacade::Refresh(int32_t mode, IHostDataContext* context) noexcept {
  (void)context;
  GuardedEntry([&] { m_list.Refresh(mode, nullptr); });
}
void CListFacade::SetBrowseBatch(int32_t rows) noexcept {
  GuardedEntry([&] { m_list.SetBrowseBatch(rows); });
}
// Reports 0 for any source kind other than kSourceBrowsedFile, whatever batch size the list holds.
int32_t CListFacade::GetBrowseBatch() noexcept {
  return GuardedEntry(
      [&]() -> int32_t { return m_list.GetSourceKind() == kSourceBrowsedFile ? m_list.GetBrowseBatch() : 0; });
}
void CListFacade::SetDisplayEventRow(int64_t row) noexcept {
  GuardedEntry([&] { m_list.SetDisplayEventRow(row); });
}
void CListFacade::ShowRowAndNotify(int64_t row, int32_t record) noexcept {
  (void)record;
  GuardedEntry([&] { m_list.ShowRow(row); });
}
int32_t CListFacade::GotoRowPosition(int64_t row, int32_t mode, const char* token, int32_t* found,
                                     CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] { return m_list.GotoRowPosition(row, mode, token, found, error); });
}
// The text is kept in m_sToken because the returned pointer must outlive this call. The next call
// replaces that string, so a caller who needs the text longer must copy it first.
const char* CListFacade::GetRowPositionText(int64_t row, int32_t mode, CXError* error) noexcept {
  return GuardedEntry<const char*>("", error, [&] {
    m_sToken = m_list.GetRowPositionText(row, mode, error);
    return m_sToken.c_str();
  });
}
void CListFacade::SetSourceKind(int32_t kind) noexcept {
  GuardedEntry([&] { m_list.SetSourceKind(kind); });
}
int32_t CListFacade::GetSourceKind() noexcept {
  return GuardedEntry([&] { return m_list.GetSourceKind(); });
}
void CListFacade::SetLoadBatch(int32_t rows) noexcept {
  GuardedEntry([&] { m_list.SetLoadBatch(rows); });
}
// Zero and negative sizes both come back as 0: -1 gives 0, 20 gives 20.
int32_t CListFacade::GetLoadBatch() noexcept {
  return GuardedEntry([&] { return m_list.GetLoadBatch() > 0 ? m_list.GetLoadBatch() : 0; });
}
int32_t CListFacade::CompareTexts(const char16_t* a, const char16_t* b) noexcept {
  return GuardedEntry([&] { return m_list.CompareTexts(a, b); });
}
// Positions map to themselves when they lie within the rows, and to -1 otherwise. With 5 rows, 4
// gives 4, while 5 and -1 give -1. The level, if asked for, is set to -1 in either case.
int64_t CListFacade::GetRowAndGroupLevel(int64_t position, int32_t* level) noexcept {
  return GuardedEntry([&]() -> int64_t {
    if (level) *level = -1;
    return position >= 0 && position < m_list.GetRowCount() ? position : -1;
  });
}
// Null text is passed on as empty text, and any nonzero oneBased or event counts as true.
void CListFacade::SelectFromText(const char16_t* text, int32_t mode, int32_t oneBased, int32_t event) noexcept {
  GuardedEntry([&] { m_list.SelectFromText(text ? text : u"", mode, oneBased != 0, event != 0); });
}

}  // namespace qz
