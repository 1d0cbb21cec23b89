/*
 * Turns numbered properties into calls on one dashboard widget and its layout, saves, loads and
 * copies integer multisets, and tests file names for the SVG extension. The accessor keeps no copy
 * of the widget's state: writes go to the widget or through the layout, and reads ask the widget
 * again. Property positions count from 1, while the widget's grid counts from 0. The multiset and
 * file-name functions do not depend on the accessor, but saving and loading must agree on one
 * layout.
 */
#include "controls/framework/styleparts/SmallControlHelpers.h"

#include <cstddef>

#include "controls/framework/element/ElementErrors.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kWidgetCaption = 3;
constexpr int32_t kWidgetHeight = 5;
constexpr int32_t kWidgetWidth = 6;
constexpr int32_t kWidgetVisible = 18;
constexpr int32_t kWidgetX = 41;
constexpr int32_t kWidgetY = 42;
constexpr int32_t kWidgetSecondText = 106;
constexpr size_t kMaxSvgNameLength = 260;
constexpr char16_t kSvgExtension[] = u".svg";
constexpr size_t kSvgExtensionLength = 4;

int32_t WidgetInteger(const CValue& value) { return ValueToInteger(nullptr, true, value); }

}  // namespace

// The widget is held with a counted reference until the destructor runs. The dashboard is a plain
// C++ reference, so it must outlive the accessor.
CDashboardWidgetAccessor::CDashboardWidgetAccessor(IDashboardWidget& widget, IDashboardLayout& dashboard)
    : m_widget(widget), m_dashboard(dashboard) {
  m_widget.AddRef();
}

CDashboardWidgetAccessor::~CDashboardWidgetAccessor() { m_widget.Release(); }

int32_t CDashboardWidgetAccessor::AddRef() { return m_nRefCount.fetch_add(1) + 1; }

int32_t CDashboardWidgetAccessor::Release() {
  // fetch_sub returns the value before the subtraction. The new count is kept in a local because
  // the member no longer exists after the delete.
  const int32_t count = m_nRefCount.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

void CDashboardWidgetAccessor::SetWidgetWord(int32_t word) { m_widget.SetDisplayWord(word); }

void CDashboardWidgetAccessor::AddKeyedValue(int32_t key, int32_t count, const CValue* values) {
  m_widget.AddKeyedValue(key, count, values);
}

bool CDashboardWidgetAccessor::SetProperty(int32_t property, const CValue& value) {
  switch (property) {
    case kWidgetCaption:
      m_widget.SetCaptionText(value);
      return true;
    case kWidgetHeight:
      // Sizes are set in cells, one dimension at a time: a value of 3 with a cell height of 20
      // asks for 60, and the current width is passed back unchanged.
      m_dashboard.ResizeWidget(m_widget, m_widget.GetWidthWord(), WidgetInteger(value) * m_dashboard.GetCellHeight());
      return true;
    case kWidgetWidth:
      m_dashboard.ResizeWidget(m_widget, WidgetInteger(value) * m_dashboard.GetCellWidth(), m_widget.GetHeightWord());
      return true;
    case kWidgetVisible:
      m_widget.SetShown(value.GetAsBoolean(1) != 0);
      m_dashboard.PlaceWidget(m_widget);
      return true;
    case kWidgetX:
    case kWidgetY: {
      const int32_t position = WidgetInteger(value);
      const bool horizontal = property == kWidgetX;
      // A widget that lacks either grid coordinate stores the one given and is then placed; a
      // widget with both is moved along one axis. Position 3 stores column 2, or, with an origin
      // of 10 and a cell width of 50, moves to 10 + 2 * 50 = 110.
      if (m_widget.GetGridColumn() == -1 || m_widget.GetGridRow() == -1) {
        if (horizontal) {
          m_widget.SetGridColumn(position - 1);
        } else {
          m_widget.SetGridRow(position - 1);
        }
        m_dashboard.PlaceWidget(m_widget);
      } else if (horizontal) {
        m_dashboard.MoveWidget(m_widget, m_dashboard.GetOriginX() + (position - 1) * m_dashboard.GetCellWidth(), 0,
                               true);
      } else {
        m_dashboard.MoveWidget(m_widget, 0, (position - 1) * m_dashboard.GetCellHeight(), false);
      }
      return true;
    }
    case kWidgetSecondText:
      m_widget.SetSecondText(value);
      return true;
    default:
      return false;
  }
}

bool CDashboardWidgetAccessor::GetProperty(int32_t property, CValue& result) {
  switch (property) {
    case kWidgetCaption:
      m_widget.GetCaptionText(result);
      return true;
    case kWidgetHeight:
      result.SetInt(m_widget.GetHeightWord());
      return true;
    case kWidgetWidth:
      result.SetInt(m_widget.GetWidthWord());
      return true;
    case kWidgetVisible:
      result.SetBoolean(m_widget.IsShown());
      return true;
    case kWidgetX:
      // An unset column of -1 reads as 0, just below the first position, 1.
      result.SetInt(m_widget.GetGridColumn() + 1);
      return true;
    case kWidgetY:
      result.SetInt(m_widget.GetGridRow() + 1);
      return true;
    case kWidgetSecondText:
      m_widget.GetSecondText(result);
      return true;
    default:
      return false;
  }
}

// --- Integer multisets ---

void SaveIntMultiset(CSerialStream& stream, const std::multiset<int32_t>* set) {
  // A null set and an empty one are written alike, so a load cannot tell them apart.
  stream.WriteDword(set ? static_cast<int32_t>(set->size()) : 0);
  if (!set) return;
  for (int32_t key : *set) stream.WriteDword(key);
}

void LoadIntMultiset(CSerialStream& stream, std::multiset<int32_t>& set) {
  set.clear();
  const int32_t count = stream.ReadDwordValue();
  stream.DecodeCheck(0);
  // The sign is tested before the cast, and the product is taken in 64 bits: a count of 0x40000000
  // times 4 would wrap to 0 in 32. The set is already empty here, so a throw leaves it empty.
  if (count < 0 || uint64_t(count) * 4 > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(stream.Remaining()));
  }
  for (int32_t i = 0; i < count; ++i) set.insert(stream.ReadDwordValue());
}

void CopyIntMultiset(std::multiset<int32_t>& target, const std::multiset<int32_t>& source) {
  // Without this test, clearing the target would also empty the source.
  if (&target == &source) return;
  target.clear();
  for (int32_t key : source) target.insert(key);
}

// --- File names ---

bool IsSvgFileName(const char16_t* text) {
  if (!text) return false;
  size_t length = 0;
  while (text[length] != 0) {
    // Bounds the scan: 260 characters pass, and the 261st ends it with false.
    if (++length > kMaxSvgNameLength) return false;
  }
  // Keeps the tail pointer from starting before the text. The extension alone, with no name before
  // it, passes.
  if (length < kSvgExtensionLength) return false;
  const char16_t* tail = text + length - kSvgExtensionLength;
  for (size_t i = 0; i < kSvgExtensionLength; ++i) {
    char16_t c = tail[i];
    // Folds ASCII letters only, so the answer does not depend on the locale.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kSvgExtension[i]) return false;
  }
  return true;
}

}  // namespace qz
