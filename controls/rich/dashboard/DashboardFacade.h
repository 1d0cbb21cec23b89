#pragma once
// The dashboard's facade (the control facade, the further control operations, then
// the dashboard's own, positions in comments counting from the dashboard's first) and
// the widget item object it hands out for one widget. Every entry is a host entry:
// nothing thrown inside reaches the host; a bad index or a null pointer answers the
// failure value.
#include <cstdint>

#include "controls/framework/facades/ExtendedControlFacade.h"
#include "drawing/painters/PaintRecords.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

class CDashboardControl;
class CDashboardWidget;
class CValue;

// One widget as the host changes it: a reference on its record; the dashboard is the
// one that made the item (forgotten when the dashboard goes).
class QZ_HOST_CALLED CDashboardWidgetItem {
 public:
  CDashboardWidgetItem(CDashboardControl* dashboard, CDashboardWidget& record);
  CDashboardWidgetItem(const CDashboardWidgetItem&) = delete;
  CDashboardWidgetItem& operator=(const CDashboardWidgetItem&) = delete;

  virtual void AddRef() noexcept;   // 0
  virtual void Release() noexcept;  // 1
  // Property writes by number: 3 caption, 5 and 6 height and width in cells, 18
  // visible, 41 and 42 column and row from 1, 106 page name; 0 for another number or
  // a value that does not read.
  virtual int32_t SetPropertyValue(int32_t property, const CValue* value) noexcept;  // 2
  virtual void SetItemWord(int32_t word) noexcept;                                   // 3

  CDashboardWidget& Record() const { return *m_pRecord; }
  void ForgetDashboard() { m_pDashboard = nullptr; }

 protected:
  virtual ~CDashboardWidgetItem();

 private:
  void Apply(int32_t property, const CValue& value);

  int32_t m_nRefCount = 1;
  CDashboardControl* m_pDashboard;
  CDashboardWidget* m_pRecord;  // counted
};

class CDashboardFacade final : public CExtendedControlFacade {
 public:
  explicit CDashboardFacade(CDashboardControl& dashboard);

  virtual void SetPlaneOption0(int32_t on) noexcept;  // 1
  virtual int32_t GetPlaneOption0() noexcept;         // 2
  virtual void SetPlaneOption1(int32_t on) noexcept;  // 3
  virtual int32_t GetPlaneOption1() noexcept;         // 4
  virtual void Nothing5() noexcept {}                 // 5
  virtual void Nothing6() noexcept {}                 // 6
  // The inner rectangle of the one-cell place at the linear index; 0 when it has none.
  virtual int32_t GetCellRect(int32_t index, RECT* out) noexcept;  // 7
  virtual int32_t GetWidgetCount() noexcept;                       // 8
  // A new item for widget `index` (from 0), kept by the dashboard; null for a bad index.
  virtual CDashboardWidgetItem* GetWidgetItem(int32_t index) noexcept;  // 9
  virtual void MoveWidgetInList(int32_t from, int32_t to) noexcept;     // 10
  virtual void RemoveWidget(int32_t index) noexcept;                    // 11
  // The widget an item describes added; its index, or a negative answer.
  virtual int32_t AddWidget(CDashboardWidgetItem* item) noexcept;  // 12
  // An empty widget added; its index or -1.
  virtual int32_t AddEmptyWidget() noexcept;  // 13
  virtual void Nothing14() noexcept {}       // 14
  virtual void SetHostWord2(int32_t word) noexcept;          // 15
  virtual void EnterEditMode(uint32_t allowed) noexcept;     // 16
  virtual void LeaveEditMode() noexcept;                     // 17
  // The first free place for columns x rows cells; 0 with null pointers.
  virtual int32_t FindFreePosition(int32_t columns, int32_t rows, int32_t* column, int32_t* row) noexcept;  // 18
  virtual int32_t Zero19() noexcept { return 0; }  // 19
  virtual int32_t Zero20() noexcept { return 0; }  // 20
  virtual int32_t Zero21() noexcept { return 0; }  // 21
  virtual void SetPushMode(int32_t on) noexcept;     // 22
  virtual void SetPersistent(int32_t on) noexcept;   // 23
  virtual int32_t GetPersistent() noexcept;          // 24
  // A layout mode other than 0, 1 or 2 is ignored.
  virtual void SetLayoutMode(int32_t mode) noexcept;  // 25
  virtual int32_t GetLayoutMode() noexcept;           // 26
  virtual void Nothing27() noexcept {}                // 27
  virtual int32_t Zero28() noexcept { return 0; }     // 28
  virtual void SetHostWord(int32_t word) noexcept;    // 29
  virtual int32_t GetHostWord() noexcept;             // 30
  virtual void SetMenuButtonAlias(const char16_t* alias) noexcept;  // 31
  // The empty text when none.
  virtual const char16_t* GetMenuButtonAlias() noexcept;                       // 32
  virtual void GetUsedSize(int32_t* width, int32_t* height) noexcept;          // 33
  virtual int32_t HitTest(int32_t x, int32_t y, int32_t* column, int32_t* row) noexcept;  // 34
  virtual int32_t HitTestZone(int32_t x, int32_t y, int32_t* column, int32_t* row, int32_t* zone) noexcept;  // 35
  // 36: the deleting destructor.

 private:
  void SetPlaneOption(int32_t bit, int32_t on);

  CDashboardControl& m_dashboard;
};

}  // namespace qz
