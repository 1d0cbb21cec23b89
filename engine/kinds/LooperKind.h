#pragma once
// The loopers as the engine meets them: their answers to the list part of the AJAX
// answer (rows per line as the looper's columns, the breaks, the folded groups) and
// to change tracking, and the writer of their browser state. The catalogue's rows 11
// and 77 name the creators below; row 65 (the break band) is made on the controls'
// side.
#include <cstdint>
#include <memory>

#include "controls/framework/browser/EventHelper.h"
#include "controls/loopers/LooperControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/LooperClientState.h"
#include "engine/kinds/TableKind.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// An attribute column of a looper with its answers to the list writer.
class CLooperColumnKind final : public CLooperAttributeColumn,
                                public CTableColumnAjax,
                                public IAjaxColumnOwner,
                                public ITrackedKind {
 public:
  CLooperColumnKind(CElement* owner, const char16_t* name) : CLooperAttributeColumn(owner, name) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElement* GetColumnTable() override { return GetOwner(); }
  int32_t GetColumnIndex() override { return CTableColumn::GetColumnIndex(); }

 protected:
  CTableColumn& Column() override { return *this; }
};

// The loopers' browser helper: the value the browser posts is the current row, counted
// from 1, as the row's controls write it. A text that is not exactly the number of a row
// the looper has is refused with 310015 and the current row stays, so that what the
// browser posts next (a day of a calendar in the rows) goes to the row it was meant for.
// An empty value (no row current), one in the tables' form (fields between commas)
// and an accepted row go on to the host, which sets them as the looper's value.
class CLooperEventHelper final : public CControlEventHelper {
 public:
  explicit CLooperEventHelper(CTableControl& looper) : CControlEventHelper(&looper, true), m_looper(looper) {}
  const char* ParsePostedValue(const char* text, CXError* error) override;

 private:
  CTableControl& m_looper;
};

// What both loopers answer the list writer beyond the table's.
template <class Looper>
class CLooperKindBase : public Looper, public CTableAjaxList, public ITrackedKind {
 public:
  explicit CLooperKindBase(CElement* owner) : Looper(owner) {}
  int32_t GetColumnCount() override { return Looper::GetColumnCount(); }
  using Looper::GetColumn;
  using Looper::GetFirstDisplayedRow;
  using Looper::GetRowCount;

  // The list writer.
  int32_t GetLooperColumnCount() override { return this->GetRowsPerLine(); }
  bool CountsBreaks() override { return this->HasLinesWithBreaks(); }
  int32_t GetBreakCount() override { return Looper::GetBreakCount(); }
  bool RowStartsBreak(int64_t row) override { return this->RowStartsGroup(row); }
  bool RowEndsBreak(int64_t row) override { return this->RowEndsGroup(row); }
  bool IsRowFolded(int64_t row) override { return this->IsRowHiddenByGroups(row); }
  bool IsRowHidden(int64_t row) override { return Looper::IsRowHidden(row); }

  // Change tracking.
  int64_t GetCurrentRow() override { return Looper::GetCurrentRow(); }

  // The browser's value is read by the loopers' helper.
  CControlEventHelperBase* CreateDefaultEventHelper() override { return new CLooperEventHelper(*this); }

  // The writer of the browser's state, made on first use.
  CLooperClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CLooperClientState>(*this, HasLooperFlag());
    return *m_pClientState;
  }

 protected:
  CTableControl& Table() override { return *this; }
  CTableColumn* CreateLooperColumn(const char16_t* name) override { return new CLooperColumnKind(this, name); }
  virtual bool HasLooperFlag() const = 0;

 private:
  std::unique_ptr<CLooperClientState> m_pClientState;
};

class CLooperKind final : public CLooperKindBase<CLooperControl> {
 public:
  explicit CLooperKind(CElement* owner) : CLooperKindBase<CLooperControl>(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  bool HasLooperFlag() const override { return true; }
};

class CLLoopKind final : public CLooperKindBase<CLLoopControl> {
 public:
  explicit CLLoopKind(CElement* owner) : CLooperKindBase<CLLoopControl>(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  bool HasLooperFlag() const override { return false; }
};

}  // namespace qz
