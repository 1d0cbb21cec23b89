#pragma once
// The table, its columns and the cell controls as the engine meets them: the answers
// that change tracking and the AJAX answer writer ask of a table (its rows, columns and
// cells) and of a column (its table, index, kind and cells). The catalogue's rows 9,
// 41, 56, 39, 84, 109, 115 and 54 name the creators below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/tables/cell/CellControl.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/AjaxListKinds.h"
#include "engine/kinds/TableClientState.h"
#include "engine/page/PageKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// A column's answers to the list writer (kept apart from the column class, whose own
// value type has another meaning).
class CTableColumnAjax : public IAjaxListColumn {
 public:
  CElement* GetColumnElement() override { return &Column(); }
  int32_t GetColumnType() override { return Column().GetCellKind(); }
  bool IsShown() override { return Column().IsVisibleSelf() != 0; }
  bool IsEditable() override { return Column().IsInputColumn(); }
  uint32_t GetBindingFlags() override { return Column().GetLinkOptions() & 0x3u; }
  bool HasLinkTarget() override { return Column().GetLinkKind() == 1 && !Column().GetLinkTarget().empty(); }
  std::u16string GetTitle() override;
  std::u16string GetTooltip() override { return Column().GetTooltipTitle(); }
  bool GetWidth(int32_t& width) override;
  bool IsMovable() override { return Column().GetMoveMode() == 4; }
  bool IsResizable() override { return (Column().GetColumnFlags() & kColumnResizable) != 0; }
  int32_t GetSortState() override { return Column().IsSortable() ? 1 : 0; }
  int32_t GetSearchMode() override { return Column().IsSearchable() ? 1 : 0; }
  void GetCellValue(int64_t row, CValue& value) override;
  void GetCellColours(int64_t row, uint32_t& text, uint32_t& back) override;

 protected:
  virtual CTableColumn& Column() = 0;
  ~CTableColumnAjax() = default;
};

// A column of the engine's tables: the column (a plain one or a cell column) with its
// answers to the list writer, the same for every column.
template <class ColumnBase>
class CTableColumnKindOf final : public ColumnBase,
                                 public CTableColumnAjax,
                                 public IAjaxColumnOwner,
                                 public ITrackedKind {
 public:
  using ColumnBase::ColumnBase;
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CElement* GetColumnTable() override { return this->GetOwner(); }
  int32_t GetColumnIndex() override { return CTableColumn::GetColumnIndex(); }

 protected:
  CTableColumn& Column() override { return *this; }
};

using CTableColumnKind = CTableColumnKindOf<CTableColumn>;
using CCellTableColumnKind = CTableColumnKindOf<CCellTableColumn>;

// The table's answers to the list writer and to the page that finds it by its text.
class CTableAjaxList : public IAjaxListControl, public ITableInnerParts {
 public:
  // Query 0: the name of the table's source (its property 22), by which the page's
  // parameter name (the page's property 22) designates the table.
  const char16_t* GetInnerPartText(int32_t query) override;

  // The table's changed rows as the list part of an answer hands them on: every row
  // changed is the reset mark; the rows from a row on are the reset range. Applying
  // the answer drops the rows it carries from the changed ones and answers whether
  // changed rows outside it remain (the browser then forgets those).
  bool HasResetMark() override { return Table().IsAllChanged(); }
  bool HasRefreshRange() override { return Table().GetChangedFrom() != -1; }
  bool ApplyListAnswer(const CPendingListAnswer& answer) override;

  int64_t GetRowCount() override;
  int64_t GetRowPosition(int64_t displayIndex) override;
  void GetSelectedRows(std::vector<int64_t>& rows) override;
  int64_t GetSelectedRow() override;
  int64_t GetFirstDisplayedRow() override;
  int64_t GetDisplayedRowCount() override;
  void SetFirstDisplayedRow(int64_t row) override;
  void AdjustScroll(int64_t& start, int32_t& count, int64_t& total, int32_t& end) override;
  IAjaxListColumn* GetColumn(int32_t i) override;

 protected:
  virtual CTableControl& Table() = 0;
  ~CTableAjaxList() = default;
};

class CTableKind final : public CTableControl, public CTableAjaxList, public ITrackedKind {
 public:
  explicit CTableKind(CElement* owner) : CTableControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CTableColumn* CreateColumn(const char16_t* name, int32_t kind) override;
  int32_t GetColumnCount() override { return CTableControl::GetColumnCount(); }
  using CTableControl::GetColumn;
  using CTableControl::GetFirstDisplayedRow;
  using CTableControl::GetRowCount;

  // ITrackedKind.
  int64_t GetCurrentRow() override { return CTableControl::GetCurrentRow(); }
  int32_t GetAjaxModeWord() override { return 0; }

 protected:
  CTableControl& Table() override { return *this; }

  // Browser exchange: the window to the page's writer, the sort column, the client
  // state and the event helper (TableEvents.cpp, TableClientState.cpp)
 public:
  ~CTableKind() override;
  int32_t GetSortColumn(bool& descending) override { return GetBrowserSortColumn(descending); }
  bool GetInfoText19(std::u16string& text) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  // The browser-state writer, made on first use.
  CTableClientState& GetClientState();

 protected:
  void WriteTableWindow(const CTableWindow& window, CXError* error) override;

 private:
  std::unique_ptr<CTableClientState> m_pClientState;
};

}  // namespace qz
