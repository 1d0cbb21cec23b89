#pragma once
// The rating control's painter: a row of stars, the full ones up to the value and the
// empty ones after it, drawn from the star image's states. An SVG star image (or the
// built-in one) is first rendered into a strip of square cells at the drawing size,
// which is kept until a notification drops it or the box size changes.
#include <cstdint>

#include "drawing/painters/PaintRecords.h"
#include "drawing/painters/Painter.h"
#include "drawing/styles/ImageStyle.h"

namespace qz {

class CDrawContext;
class IPaintImage;
class IPaintSurface;
class IRatingControl;

// Notification codes the rating control sends.
inline constexpr int32_t kRatingNotifyValue = 1;
inline constexpr int32_t kRatingNotifyStarImage = 34;
inline constexpr int32_t kRatingNotifyStarCount = 65;
inline constexpr int32_t kRatingNotifyDisplayMode = 82;

// Image states of the star image (counted from 1).
inline constexpr int32_t kStarStateFull = 1;
inline constexpr int32_t kStarStateEmpty = 2;
inline constexpr int32_t kStarStateGreyed = 4;

class CRatingPainter final : public CPainter {
 public:
  explicit CRatingPainter(IRatingControl* control);
  ~CRatingPainter() override;

  void NotifyState(int32_t code, int32_t argument, int32_t zero) override;
  void Paint(CDrawContext& target) override;

  // Takes the image the control hands over (a reference of its own) with its size;
  // the strip is dropped.
  void SetStarImage(IPaintImage* image, int32_t width, int32_t height);
  // The strip's size for a box: cell height high, min(cell width, cell height) per
  // image cell.
  CPaintSize GetStripSize(const RECT& box);
  // Draws each cell of the star image stretched into its cell of a strip surface of
  // that size.
  void DrawStrip(IPaintSurface* strip, int32_t width, int32_t height);

  // The x range of a star span [from, to]: false when there is none.
  bool GetSpan(const RECT& box, double from, double to, RECT& out);
  // The cell of star i.
  RECT GetStarCell(const RECT& box, int32_t star);
  bool HasStrip() const { return m_pStrip != nullptr; }
  IPaintImage* GetStarImage() const { return m_pImage; }

 private:
  enum class Pass { kFull, kEmpty };

  int32_t StarCount();
  int32_t States();
  int32_t Groups();
  void LoadStarImage(CDrawContext& target);
  bool NeedsStrip(const RECT& box);
  void BuildStrip(const RECT& box);
  void DropStrip();
  void DrawStar(CDrawContext& target, const RECT& box, int32_t star, Pass pass, double value, const RECT& span);

  IRatingControl* m_pRating;
  IPaintImage* m_pImage = nullptr;  // the loaded star image (one reference)
  int32_t m_nImageWidth = 0;
  int32_t m_nImageHeight = 0;
  CImageStyle m_style;
  IPaintSurface* m_pStrip = nullptr;  // owned
  int32_t m_nStripWidth = 0;
  int32_t m_nStripHeight = 0;
  int32_t m_nStripBoxWidth = 0;  // the box size the strip was built for
  int32_t m_nStripBoxHeight = 0;
};

}  // namespace qz
