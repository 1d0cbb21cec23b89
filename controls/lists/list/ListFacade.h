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
  virtual int64_t AddItem(const CValue& value);
  virtual void AddToSelection(int64_t row);
  virtual void RemoveFromSelection(int64_t row);
  virtual void ClearSelection();
  virtual int64_t GetRowCount();
  virtual int64_t GetSelectedRow(int64_t index);
  virtual void SelectExclusive(int64_t row);
  virtual void DeleteRow(int64_t row);
  virtual void Reserved1() {}
  // Every record read; *capped tells whether the count stopped at the browse batch.
  virtual int64_t CountAllRows(int32_t* capped);
  virtual int64_t GetFirstDisplayedRow();
  virtual void ScrollTo(int64_t row);
  virtual void SetMultiSelect(int32_t on);
  virtual int32_t IsMultiSelect();
  virtual void SetBrowseProcedures(int32_t on);
  virtual int32_t UsesBrowseProcedures();
  virtual void SetWindowed(int32_t on);
  virtual int32_t IsWindowed();
  virtual void RefreshForPage(IHostDataContext* context);
  virtual void SetKeySections(int32_t on);
  virtual int32_t HasKeySections();
  virtual void SetExtraFirstRow(int32_t on, const char16_t* caption, const char16_t* value);
  virtual int32_t GetExtraFirstRow(CValue& caption, CValue& value);
  virtual int32_t BrowseStep(int32_t code);
  virtual int32_t IsAtTop();
  virtual int32_t IsSingleRowDisplay();
  virtual int32_t PageUp();
  virtual int32_t PageDown();
  virtual void ShowRow(int64_t row);
  virtual int32_t GetDisplayedCount();
  virtual void Refresh(int32_t mode, IHostDataContext* context);
  virtual void SetBrowseBatch(int32_t rows);
  virtual int32_t GetBrowseBatch();
  virtual void SetDisplayEventRow(int64_t row);
  virtual void Reserved2() {}
  virtual void ShowRowAndNotify(int64_t row, int32_t record);
  virtual void Reserved3() {}
  virtual int32_t GotoRowPosition(int64_t row, int32_t mode, const char* token, int32_t* found, CXError* error);
  virtual int32_t TableHook() { return 0; }
  // The token's text (empty when none could be made); valid until the next call.
  virtual const char* GetRowPositionText(int64_t row, int32_t mode, CXError* error);
  virtual void SetSourceKind(int32_t kind);
  virtual int32_t GetSourceKind();
  virtual void SetLoadBatch(int32_t rows);
  virtual int32_t GetLoadBatch();
  virtual int32_t CompareTexts(const char16_t* a, const char16_t* b);
  virtual int64_t GetRowAndGroupLevel(int64_t position, int32_t* level);
  virtual void SelectFromText(const char16_t* text, int32_t mode, int32_t oneBased, int32_t event);
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  ~CListFacade() override = default;

  CListControl& GetList() const { return m_list; }

 private:
  CListControl& m_list;
  std::string m_sToken;
};

}  // namespace qz
