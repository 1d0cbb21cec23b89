#pragma once
// CListFacade: the facade of the list control (made by CListControl::CreateFacade),
// through which the language's list functions drive it. It starts with the control
// facade's operations and appends the list's in the host's order; the slots the host
// reserves without use do nothing. Row numbers are 0-based here.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CListControl;
class CValue;
class CXError;
class IHostDataContext;

class CListFacade : public CControlFacade {
 public:
  explicit CListFacade(CListControl& list);

  // The new row, -1 on failure.
  virtual int64_t AddItem(const CValue& value) noexcept;
  virtual void AddToSelection(int64_t row) noexcept;
  virtual void RemoveFromSelection(int64_t row) noexcept;
  virtual void ClearSelection() noexcept;
  virtual int64_t GetRowCount() noexcept;
  virtual int64_t GetSelectedRow(int64_t index) noexcept;
  virtual void SelectExclusive(int64_t row) noexcept;
  virtual void DeleteRow(int64_t row) noexcept;
  virtual void Reserved1() noexcept {}
  // Every record read; *capped tells whether the count stopped at the browse batch.
  virtual int64_t CountAllRows(int32_t* capped) noexcept;
  virtual int64_t GetFirstDisplayedRow() noexcept;
  virtual void ScrollTo(int64_t row) noexcept;
  virtual void SetMultiSelect(int32_t on) noexcept;
  virtual int32_t IsMultiSelect() noexcept;
  virtual void SetBrowseProcedures(int32_t on) noexcept;
  virtual int32_t UsesBrowseProcedures() noexcept;
  virtual void SetWindowed(int32_t on) noexcept;
  virtual int32_t IsWindowed() noexcept;
  virtual void RefreshForPage(IHostDataContext* context) noexcept;
  virtual void SetKeySections(int32_t on) noexcept;
  virtual int32_t HasKeySections() noexcept;
  virtual void SetExtraFirstRow(int32_t on, const char16_t* caption, const char16_t* value) noexcept;
  virtual int32_t GetExtraFirstRow(CValue& caption, CValue& value) noexcept;
  virtual int32_t BrowseStep(int32_t code) noexcept;
  virtual int32_t IsAtTop() noexcept;
  virtual int32_t IsSingleRowDisplay() noexcept;
  virtual int32_t PageUp() noexcept;
  virtual int32_t PageDown() noexcept;
  virtual void ShowRow(int64_t row) noexcept;
  virtual int32_t GetDisplayedCount() noexcept;
  virtual void Refresh(int32_t mode, IHostDataContext* context) noexcept;
  virtual void SetBrowseBatch(int32_t rows) noexcept;
  virtual int32_t GetBrowseBatch() noexcept;
  virtual void SetDisplayEventRow(int64_t row) noexcept;
  virtual void Reserved2() noexcept {}
  virtual void ShowRowAndNotify(int64_t row, int32_t record) noexcept;
  virtual void Reserved3() noexcept {}
  virtual int32_t GotoRowPosition(int64_t row, int32_t mode, const char* token, int32_t* found,
                                  CXError* error) noexcept;
  virtual int32_t TableHook() noexcept { return 0; }
  // The token's text (empty when none could be made); valid until the next call.
  virtual const char* GetRowPositionText(int64_t row, int32_t mode, CXError* error) noexcept;
  virtual void SetSourceKind(int32_t kind) noexcept;
  virtual int32_t GetSourceKind() noexcept;
  virtual void SetLoadBatch(int32_t rows) noexcept;
  virtual int32_t GetLoadBatch() noexcept;
  virtual int32_t CompareTexts(const char16_t* a, const char16_t* b) noexcept;
  virtual int64_t GetRowAndGroupLevel(int64_t position, int32_t* level) noexcept;
  virtual void SelectFromText(const char16_t* text, int32_t mode, int32_t oneBased, int32_t event) noexcept;
  virtual void Reserved4() noexcept {}
  virtual void Reserved5() noexcept {}
  virtual void Reserved6() noexcept {}
  virtual void Reserved7() noexcept {}
  virtual void Reserved8() noexcept {}
  virtual void Reserved9() noexcept {}
  virtual void Reserved10() noexcept {}
  virtual void Reserved11() noexcept {}
  ~CListFacade() override = default;

  CListControl& GetList() const { return m_list; }

 private:
  CListControl& m_list;
  std::string m_sToken;
};

}  // namespace qz
