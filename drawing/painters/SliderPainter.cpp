/*
 * Paints a slider by stacking up to four reference-counted images in boxes asked of its control at
 * each paint, so no geometry is kept here. An image stays held from SetImage until it is replaced
 * or the painter is destroyed.
 */
#include "drawing/painters/SliderPainter.h"

#include <initializer_list>
#include <utility>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

CSliderPainter::CSliderPainter(ISliderControl* control) : CPainter(control), m_pSlider(control) {}

CSliderPainter::~CSliderPainter() {
  for (IPaintImage* image : m_apImages) {
    if (image) image->Release();
  }
}

void CSliderPainter::SetImage(SliderImage which, IPaintImage* image) {
  if (which < 0 || which >= kSliderImageCount) return;
  // The new reference is taken before the old one is dropped, so setting the image already held
  // cannot free it in between.
  if (image) image->AddRef();
  if (m_apImages[which]) m_apImages[which]->Release();
  m_apImages[which] = image;
}

void CSliderPainter::DrawInto(CDrawContext& target, IPaintImage* image, const RECT& box) {
  IPaintSurface* surface = image ? target.GetSurface() : nullptr;
  if (!surface) return;
  m_style.SetDisplayKind(6);
  m_style.SetSize(1, 1);
  // OffsetRect changes its argument, hence the copy of the caller's box.
  RECT destination = box;
  target.OffsetRect(destination);
  surface->DrawImage(image, &m_style, &destination, nullptr);
}

void CSliderPainter::Paint(CDrawContext& target) {
  if (!m_pSlider) return;
  CSliderBoxes boxes;
  m_pSlider->GetSliderBoxes(boxes);
  DrawInto(target, m_apImages[kSliderTrack], boxes.rcTrack);
  DrawInto(target, m_apImages[kSliderRange], boxes.rcRange);
  // The second cursor is drawn last and covers the first where they overlap; a box from left 10 to
  // right 10 is skipped.
  for (auto [which, box] :
       {std::pair{kSliderFirstCursor, boxes.rcFirstCursor}, std::pair{kSliderSecondCursor, boxes.rcSecondCursor}}) {
    if (m_apImages[which] && box.right > box.left && box.bottom > box.top) DrawInto(target, m_apImages[which], box);
  }
}

}  // namespace qz
