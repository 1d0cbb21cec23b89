#pragma once
// The painters of the slider (POT) and the range slider (POTI): four images (track,
// selected range, first and second cursor) supplied by the slider family, drawn into
// the boxes the family's geometry gives.
#include <cstdint>

#include "drawing/painters/Painter.h"
#include "drawing/styles/ImageStyle.h"

namespace qz {

class CDrawContext;
class IPaintImage;
class ISliderControl;

enum SliderImage : int32_t {
  kSliderTrack = 0,
  kSliderRange = 1,
  kSliderFirstCursor = 2,
  kSliderSecondCursor = 3,
  kSliderImageCount = 4,
};

class CSliderPainter : public CPainter {
 public:
  explicit CSliderPainter(ISliderControl* control);
  ~CSliderPainter() override;

  // Replaces one of the four images (a reference is taken; null clears it).
  void SetImage(SliderImage which, IPaintImage* image);
  IPaintImage* GetImage(SliderImage which) const { return m_apImages[which]; }
  // The track and range images into their boxes, then each cursor that exists and
  // whose box has a positive size.
  void Paint(CDrawContext& target) override;

 private:
  void DrawInto(CDrawContext& target, IPaintImage* image, const RECT& box);

  ISliderControl* m_pSlider;
  IPaintImage* m_apImages[kSliderImageCount] = {};
  CImageStyle m_style;
};

class CRangeSliderPainter final : public CSliderPainter {
 public:
  using CSliderPainter::CSliderPainter;
  CRangeSliderPainter* GetRangeSlider() override { return this; }
};

}  // namespace qz
