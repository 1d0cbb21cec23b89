// The sliders as the cells of a table column (KindColumnCells.h): a slider's value is
// the one a column keeps per row; its lower value (89) stands for it, and a range
// slider also keeps its upper value (90).
#include "controls/framework/registry/PropertyList.h"
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

namespace {

class CSliderColumnCells final : public CKindColumnCells {
 public:
  explicit constexpr CSliderColumnCells(bool twoCursors) : m_bTwoCursors(twoCursors) {}

  bool IsValueAttribute(CElement* /*control*/, int32_t& property) const override {
    if (property == kPropValue || (m_bTwoCursors && property == kPropUpperValue)) return true;
    if (property == kPropLowerValue) {
      property = kPropValue;
      return true;
    }
    return false;
  }

 private:
  bool m_bTwoCursors;
};

}  // namespace

const CKindColumnCells& ColumnCellsSlider() {
  static const CSliderColumnCells cells(false);
  return cells;
}

const CKindColumnCells& ColumnCellsRangeSlider() {
  static const CSliderColumnCells cells(true);
  return cells;
}

}  // namespace qz
