#pragma once
// Small helpers that controls share: the accessor through which the host reaches one
// widget of a dashboard, the saved form of the integer multisets of controls, and the
// SVG file-name test.
#include <atomic>
#include <cstdint>
#include <set>

namespace qz {

class CSerialStream;
class CValue;

// A dashboard widget, as the accessor drives it.
class IDashboardWidget {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void SetDisplayWord(int32_t word) = 0;
  virtual void SetCaptionText(const CValue& value) = 0;
  virtual void GetCaptionText(CValue& result) = 0;
  virtual int32_t GetWidthWord() = 0;
  virtual int32_t GetHeightWord() = 0;
  virtual bool IsShown() = 0;
  virtual void SetShown(bool shown) = 0;
  // The 0-based grid column and row; -1 when the widget has none yet.
  virtual int32_t GetGridColumn() = 0;
  virtual int32_t GetGridRow() = 0;
  virtual void SetGridColumn(int32_t column) = 0;
  virtual void SetGridRow(int32_t row) = 0;
  virtual void SetSecondText(const CValue& value) = 0;
  virtual void GetSecondText(CValue& result) = 0;
  // A row of the widget's keyed value table.
  virtual void AddKeyedValue(int32_t key, int32_t count, const CValue* values) = 0;

 protected:
  ~IDashboardWidget() = default;
};

// The dashboard's layout services.
class IDashboardLayout {
 public:
  virtual int32_t GetCellWidth() = 0;
  virtual int32_t GetCellHeight() = 0;
  virtual int32_t GetOriginX() = 0;
  virtual void ResizeWidget(IDashboardWidget& widget, int32_t width, int32_t height) = 0;
  // Places a widget from its grid position (or re-places it after a visibility change).
  virtual void PlaceWidget(IDashboardWidget& widget) = 0;
  virtual void MoveWidget(IDashboardWidget& widget, int32_t left, int32_t top, bool horizontal) = 0;

 protected:
  ~IDashboardLayout() = default;
};

// Made by the dashboard for one widget; reference counted (starting at 1).
class CDashboardWidgetAccessor {
 public:
  CDashboardWidgetAccessor(IDashboardWidget& widget, IDashboardLayout& dashboard);
  CDashboardWidgetAccessor(const CDashboardWidgetAccessor&) = delete;
  CDashboardWidgetAccessor& operator=(const CDashboardWidgetAccessor&) = delete;

  virtual int32_t AddRef();
  virtual int32_t Release();
  virtual void SetWidgetWord(int32_t word);
  // False when the property is not one the accessor handles.
  [[nodiscard]] virtual bool SetProperty(int32_t property, const CValue& value);
  [[nodiscard]] virtual bool GetProperty(int32_t property, CValue& result);
  virtual void AddKeyedValue(int32_t key, int32_t count, const CValue* values);

 protected:
  virtual ~CDashboardWidgetAccessor();

 private:
  std::atomic<int32_t> m_nRefCount{1};
  IDashboardWidget& m_widget;
  IDashboardLayout& m_dashboard;
};

// The saved form of an integer multiset: the element count (0 for no set), then each
// key once per occurrence, in the set's order.
void SaveIntMultiset(CSerialStream& stream, const std::multiset<int32_t>* set);
// Empties the set and reads that form; a count the bytes cannot hold raises 310011
// before anything is added.
void LoadIntMultiset(CSerialStream& stream, std::multiset<int32_t>& set);
void CopyIntMultiset(std::multiset<int32_t>& target, const std::multiset<int32_t>& source);

// True when the text (at most 260 characters) ends with ".SVG", compared without
// regard to case.
bool IsSvgFileName(const char16_t* text);

}  // namespace qz
