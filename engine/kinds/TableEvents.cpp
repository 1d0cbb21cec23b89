/*
 * Turns what the browser posts for a table into changes of its layout, column order, selection and
 * group states, and hands the table's own state and list windows back to the engine. Row clicks
 * and chosen cells go through CheckEvent and ProcessEvent of the event helper. Posted state text
 * goes through ParsePostedValue, which first reads the column order and the row entries, the
 * latter into members of the helper, and applies them only when both have been accepted. The table
 * kind creates the helper and supplies the client state, the state text and the window answer.
 */
#include "engine/kinds/TableEvents.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/table/TableControl.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/TableKind.h"
#include "engine/page/Page.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/Base64.h"

namespace qz {

// Empty parts are kept: "a;;b" cut at ';' gives three parts with an empty middle one, and an empty
// text gives one empty part, so callers may index the first part without a size test. The parts
// are views into the given text, which must outlive them.
std::vector<std::string_view> SplitPostedText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return parts;
}

// Refuses negative numbers but sets no upper bound below that of int64_t, so ReadRowEntries still
// has to compare with the row or break count.
bool ParsePostedRowNumber(std::string_view text, int64_t& out) {
  return ParsePostedIntegerInRange(text, 0, std::numeric_limits<int64_t>::max(), out);
}

CTableEventHelper::CTableEventHelper(CTableControl& table) : CControlEventHelper(&table), m_table(table) {}

// Cell mode accepts before the source and the columns are looked at. The option is a further
// condition that CheckEvent asks for and ReadPostedRows does not, so a table can take posted rows
// while it refuses the chosen-cell event.
bool CTableEventHelper::AcceptsCellEvents(CTableControl& table, bool withOption) {
  if (table.IsInCellMode()) return true;
  if (table.GetSourceKind() == kSourceBrowsedFile || table.GetColumnCount() == 0) return false;
  return !withOption || table.GetHostOption(1);
}

int32_t CTableEventHelper::CheckEvent(int32_t event, int32_t mode, CXError* error) {
  if (event == kTableEventCellChosen) {
    if (!AcceptsCellEvents(m_table, true)) {
      if (error) error->SetError(errors::kErrEventRefused, event, m_table.GetName());
      return kEventRefused;
    }
    // The caller's mode is not passed on here: a chosen cell is checked with kCheckStateAtMost1
    // whatever mode was asked for.
    return CControlEventHelper::CheckEvent(event, kCheckStateAtMost1, error);
  }
  return CControlEventHelper::CheckEvent(event, mode, error);
}

int32_t CTableEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  switch (event) {
    case kTableEventRowClick: {
      // The common handling can end the event: an answer other than kEventGoOn is returned as it
      // is, and no control inside the table gets the click.
      const int32_t common = ProcessCommonEvent(kTableEventRowClick, data, error);
      if (common != kEventGoOn) return common;
      return ForwardRowClick(data, error) ? kEventGoOn : kEventRefused;
    }
    case kTableEventCellChosen: return SelectPostedCell(data, error) ? kEventGoOn : kEventRefused;
    default: return CControlEventHelper::ProcessEvent(event, data, error);
  }
}

bool CTableEventHelper::ForwardRowClick(CValue* data, CXError* error) {
  // Recorded before the data is looked at, so a click that names no control is recorded too and
  // then succeeds with nothing to forward.
  static_cast<void>(BrowserServicesOf(m_table).MarkPropertyRefModified(m_table, -1, 2, -1, -1));
  if (!data || data->IsEmpty()) return true;
  // An element reference that designates a control inside the table: the click is
  // that control's, run with the page's run mode.
  CElement* control = nullptr;
  CElementFacade* held = nullptr;
  if (data->GetTypeCode() == kTypeObject108) {
    void* object = nullptr;
    if (CValue::GetObjectRef108(*data, object) < kValueFirstError && object) {
      if (auto* facade = dynamic_cast<CElementFacade*>(static_cast<IValueObject*>(object))) {
        control = &facade->GetElement();
      }
    }
  } else if (data->GetTypeCode() == kTypeElementRef) {
    held = data->GetElementFacade();
    if (held) control = &held->GetElement();
  }
  bool inside = false;
  // The climb starts at the control's owner and stops at this table. With no control, or one that
  // lies elsewhere, no event is run and the method returns false.
  for (CElement* owner = control ? control->GetOwner() : nullptr; owner; owner = owner->GetOwner()) {
    if (owner == &m_table) {
      inside = true;
      break;
    }
  }
  bool answer = false;
  if (inside && control != &m_table) {
    // Success is read from this local error, since the call's result is dropped; the caller's
    // error is written only when the control's event failed.
    CXError local;
    static_cast<void>(RunEventWithMode(control, kEventKindClick, false, &local));
    answer = local.IsCleared();
    if (!answer && error) error->CopyFrom(local);
  }
  // Released only after the event has run, because the control was reached through this facade.
  if (held) held->Release();
  return answer;
}

// The row comes from the event's data, the column from a request parameter. Only missing or
// unreadable data and a bad column return false; a row out of range or an absent parameter leaves
// the selection as it is and returns true, so the event goes on.
bool CTableEventHelper::SelectPostedCell(CValue* data, CXError* error) {
  if (!data) return false;
  int64_t packed = 0;
  if (data->GetInt64(packed) != 0) return false;
  const auto low = static_cast<int32_t>(static_cast<uint64_t>(packed) & 0xFFFFFFFFu);
  const auto high = static_cast<int32_t>(static_cast<uint64_t>(packed) >> 32);
  // Two values select nothing: -1, whose halves are both -1, and 0x7FFFFFFFFFFFFFFF, whose low
  // half is -1 and high half 0x7FFFFFFF.
  if (low == -1 && (high == -1 || high == 0x7FFFFFFF)) return true;
  const int64_t row = packed;
  if (row < 0 || row >= m_table.GetRowCount()) return true;
  IBrowserServices& services = BrowserServicesOf(m_table);
  CRefBuffer posted;
  if (!services.GetRequestParameter("QZ_PARAM_", posted, nullptr) || posted.GetLength() == 0) return true;
  int32_t column = 0;
  // Every mode checks the column: a negative index would read before the cells, and a
  // text that is not a whole number names no column.
  if (!ParsePostedInteger(posted.GetText(), true, column) || !m_table.IsValidColumnIndex(column)) {
    RefusePostedIndex(error, std::string_view(posted.GetText(), size_t(posted.GetLength())), m_table,
                      m_table.GetColumnCount());
    return false;
  }
  m_table.SelectCell(row, column, true);
  static_cast<void>(services.MarkPropertyRefModified(m_table, -1, 0, row, -1));
  return true;
}

// Finds the row by moving the table to the key's position and reading the current row. An empty or
// unmatched key gives -1, which ReadRowEntries refuses.
int64_t CTableEventHelper::RowOfKey(std::string_view key) {
  if (key.empty()) return -1;
  // Locating the row makes it the selected one: the selection built so far is put
  // back afterwards.
  const std::vector<int64_t> selection = m_table.GetSelection();
  const int64_t current = m_table.GetCurrentRow();
  int32_t found = 0;
  const std::string text(key);
  int64_t row = -1;
  if (m_table.GotoRowPosition(-1, 0, text.c_str(), &found, nullptr) != 0 && found) row = m_table.GetCurrentRow();
  // Done whether or not the key was found, so that resolving one key after another leaves no trace
  // in the selection or the current row.
  m_table.ClearSelection();
  for (int64_t selected : selection) m_table.AddRowToSelection(selected);
  m_table.SetCurrentRow(current, 0);
  return row;
}

// Checks only that each part is a number from 0 to the int32_t maximum, not that the column exists
// or is named once. After a refusal the order may hold the indexes read before it.
bool CTableEventHelper::ReadColumnOrder(std::string_view field, std::vector<int32_t>& order, CXError* error) {
  for (std::string_view part : SplitPostedText(field, ';')) {
    int64_t index = 0;
    if (!ParsePostedIntegerInRange(part, 0, std::numeric_limits<int32_t>::max(), index)) {
      RefusePostedIndex(error, part, m_table, m_table.GetColumnCount());
      return false;
    }
    order.push_back(static_cast<int32_t>(index));
  }
  return true;
}

// Only collects entries; nothing is selected here. With rowOf returning the number itself, 10 rows
// and 3 breaks, "4.0!2.1" gives row 4, levels 0 and 2 and the flag set, while level 3 would be
// refused. After a refusal the entries already read remain until ParsePostedValue clears them.
bool CTableEventHelper::ReadRowEntries(std::string_view rows, int64_t count,
                                       const std::function<int64_t(int64_t, std::string_view)>& rowOf, CXError* error) {
  m_tabPostedRows.clear();
  const int32_t breaks = m_table.GetBreakCount();
  for (std::string_view text : SplitPostedText(rows, ';')) {
    if (text.empty()) continue;
    const std::vector<std::string_view> parts = SplitPostedText(text, '.');
    CPostedRowEntry entry;
    int64_t number = -1;
    if (ParsePostedRowNumber(parts[0], number)) entry.nRow = rowOf(number, parts.size() > 3 ? parts[3] : "");
    // Tests the row that rowOf returned, not the posted number, so for bound content the outcome
    // depends on the key.
    if (entry.nRow < 0 || entry.nRow >= count) {
      RefusePostedIndex(error, parts[0], m_table, count);
      return false;
    }
    entry.bFlag = parts.size() > 2 && parts[2] == "1";
    if (parts.size() > 1) {
      for (std::string_view level : SplitPostedText(parts[1], '!')) {
        if (level.empty()) continue;
        int64_t read = 0;
        if (!ParsePostedRowNumber(level, read) || read >= breaks) {
          RefusePostedIndex(error, level, m_table, breaks);
          return false;
        }
        entry.tabLevels.push_back(static_cast<int32_t>(read));
      }
    }
    m_tabPostedRows.push_back(std::move(entry));
  }
  return true;
}

// Returns null on every path, so a refusal shows only in the error. For example ",2;0;1," has an
// empty layout field, which skips the decoding, the order 2, 0, 1, and no rows.
const char* CTableEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (!text) return nullptr;
  const std::vector<std::string_view> fields = SplitPostedText(text, ',');
  // Every number is read and checked before anything is taken.
  std::vector<int32_t> order;
  if (fields.size() > 1 && !fields[1].empty() && !ReadColumnOrder(fields[1], order, error)) return nullptr;
  m_bRowsPosted = false;
  if (fields.size() > 2) {
    if (!ReadPostedRows(fields[2], error)) {
      m_tabPostedRows.clear();
      return nullptr;
    }
  }
  // 1. The layout text, handed to the table.
  if (!fields[0].empty()) {
    uint8_t* bytes = nullptr;
    size_t length = 0;
    Base64DecodeAlloc(fields[0].data(), fields[0].size(), &bytes, &length);
    if (bytes) {
      m_sLayout.assign(reinterpret_cast<const char*>(bytes), length);
      std::free(bytes);
      m_table.ApplyPostedLayout(m_sLayout);
    }
  }
  // 2. The column order: taken only when it names every column once.
  if (!order.empty()) static_cast<void>(m_table.SetColumnOrder(order));
  // 3. The rows.
  if (m_bRowsPosted) ApplyPostedRows();
  m_tabPostedRows.clear();
  m_bRowsPosted = false;
  return nullptr;
}

// True with m_bRowsPosted still false means there is nothing to apply, and the present selection
// stays. Once the flag is set, a list without a selected row clears the selection.
bool CTableEventHelper::ReadPostedRows(std::string_view rows, CXError* error) {
  // The selection and the group states: "row.levels.selected.key" per row; a table that
  // takes no cell events takes none of them.
  if (rows.empty() || !AcceptsCellEvents(m_table, false)) return true;
  const bool bound = m_table.IsBound();
  // Rows of bound content are named by their position token.
  const auto rowOf = [&](int64_t number, std::string_view key) { return bound ? RowOfKey(key) : number; };
  if (!ReadRowEntries(rows, m_table.GetRowCount(), rowOf, error)) return false;
  m_bRowsPosted = true;
  return true;
}

// The posted rows replace the selection rather than add to it. Group states are set to 1 for the
// listed levels only; those of other levels are not touched.
void CTableEventHelper::ApplyPostedRows() {
  m_table.ClearSelection();
  for (const CPostedRowEntry& entry : m_tabPostedRows) {
    if (entry.bFlag && m_table.CanSelect()) m_table.AddRowToSelection(entry.nRow);
    for (int32_t level : entry.tabLevels) m_table.SetGroupState(entry.nRow, level, 1, 0);
  }
}

// ---- The table kind's side of the exchange -------------------------------------------------

CTableKind::~CTableKind() = default;

CControlEventHelperBase* CTableKind::CreateEventHelper(int32_t /*mode*/) { return new CTableEventHelper(*this); }

CTableClientState& CTableKind::GetClientState() {
  if (!m_pClientState) m_pClientState = std::make_unique<CTableClientState>(*this);
  return *m_pClientState;
}

// In browser mode 0 there is no state text, and the caller's string is left as it was.
bool CTableKind::GetInfoText19(std::u16string& text) {
  if (GetBrowserMode() == 0) return false;
  text = CTableClientState::StateText(*this);
  return true;
}

void CTableKind::WriteTableWindow(const CTableWindow& window, CXError* error) {
  IPageSite* site = GetPage();
  auto* page = site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr;
  if (!page) return;
  const int64_t first = window.nFound;
  // Set only when the total is exact and the window reaches it: start 40 with 20 rows gives 1 for
  // a total of 60 and 0 for 61.
  const int32_t end = window.bExact && window.nStart + window.nCount >= window.nTotal ? 1 : 0;
  // Each 64-bit number takes two words, low half first; a reader of this array depends on that
  // order and on the position of each word.
  const int32_t words[10] = {static_cast<int32_t>(window.nStart),
                             static_cast<int32_t>(window.nStart >> 32),
                             window.nCount,
                             static_cast<int32_t>(window.nTotal),
                             static_cast<int32_t>(window.nTotal >> 32),
                             static_cast<int32_t>(window.nShown),
                             static_cast<int32_t>(window.nShown >> 32),
                             end,
                             static_cast<int32_t>(first),
                             static_cast<int32_t>(first >> 32)};
  page->SetPendingListAnswer(this, words, error);
}

}  // namespace qz
