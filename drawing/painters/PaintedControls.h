#pragma once
// What the painters read of the controls they draw. The control kinds (above the
// drawing layer) implement these interfaces; a painter holds its control through them
// and never outlives it.
#include <cstdint>

#include "drawing/painters/PaintRecords.h"

namespace qz {

class CValue;
class IPaintImage;
class IPaintSurface;

// Every drawn control.
class IPaintedControl {
 public:
  // The inner size: the box {0, 0, inner width, inner height} painters draw in.
  virtual int32_t GetInnerWidth() = 0;
  virtual int32_t GetInnerHeight() = 0;
  // Whether the control is in state 4 (greyed).
  virtual bool TestState4() = 0;

 protected:
  ~IPaintedControl() = default;
};

// The bar-code control's parameter object: it takes the drawing box and is handed to
// the host's bar-code service, which reads what it encodes and draws from it.
class IBarCodeParameters {
 public:
  virtual void SetBox(const RECT& box) = 0;
  // The kind word: the bar code's type, whose numbers the service gives their meaning.
  virtual int32_t GetKind() const = 0;
  // The control's text ("" when none).
  virtual const char16_t* GetCodeText() const = 0;
  // The colours of the bars and of the background (0x00BBGGRR).
  virtual uint32_t GetBarColour() const = 0;
  virtual uint32_t GetBackgroundColour() const = 0;

 protected:
  ~IBarCodeParameters() = default;
};

class IBarCodeControl : public IPaintedControl {
 public:
  virtual IBarCodeParameters* GetBarCodeParameters() = 0;
  // The first word of the control's context holder.
  virtual intptr_t GetContextWord() = 0;
  // Property 16: the pending value.
  virtual void GetPendingValue(CValue& out) = 0;

 protected:
  ~IBarCodeControl() = default;
};

// Rating granularities of GetRoundedValue.
inline constexpr int32_t kRatingWholeStars = 0;
inline constexpr int32_t kRatingHalfStars = 1;
inline constexpr int32_t kRatingExact = 2;

class IRatingControl : public IPaintedControl {
 public:
  // The value clamped to 0..star count and rounded by the control's granularity.
  virtual double GetRoundedValue() = 0;
  // 2..100 (a painter guards against any other count).
  virtual int32_t GetStarCount() = 0;
  // The star image's name ("" when none).
  virtual const char16_t* GetStarImageName() = 0;
  // 4 without a star image name, else the configured count, at least 1.
  virtual int32_t GetStarImageStateCount() = 0;
  virtual bool UsesImagePerStar() = 0;
  virtual bool HasCurrentStarOption() = 0;
  // An image the control hands over (with a reference for the caller) with its size,
  // or null.
  virtual IPaintImage* TakeHandedImage(int32_t& width, int32_t& height) = 0;
  // The image of a name loaded on a surface (with a reference for the caller), or null.
  virtual IPaintImage* LoadImage(const char16_t* name, IPaintSurface* surface) = 0;

 protected:
  ~IRatingControl() = default;
};

class CDrawContext;

// The captcha: it draws its challenge picture itself.
class ICaptchaControl : public IPaintedControl {
 public:
  // Draws the current challenge picture into the context at its offset.
  virtual void DrawChallenge(CDrawContext& context) = 0;
  // The design-time preview: the value becomes the preview text (its picture always
  // the same).
  virtual void ShowPreview() = 0;
  // Whether the module works at design time (host flag 4).
  virtual bool IsDesignTime() = 0;

 protected:
  ~ICaptchaControl() = default;
};

// The boxes the slider family's geometry gives a painter, in control coordinates.
struct CSliderBoxes {
  RECT rcTrack{};
  RECT rcRange{};
  RECT rcFirstCursor{};
  RECT rcSecondCursor{};
};

class ISliderControl : public IPaintedControl {
 public:
  virtual void GetSliderBoxes(CSliderBoxes& out) = 0;

 protected:
  ~ISliderControl() = default;
};

// What draws a dashboard widget or an empty cell of the edit grid.
class IDashboardDrawer {
 public:
  virtual void Draw(IPaintSurface* surface, const RECT& rect) = 0;

 protected:
  ~IDashboardDrawer() = default;
};

struct CDashboardWidgetView {
  bool bVisible = false;
  RECT rect{};
  IDashboardDrawer* pDrawer = nullptr;  // borrowed; null: the widget draws nothing
};

class IDashboardControl : public IPaintedControl {
 public:
  // The page-flag test of the edit mode.
  virtual bool IsEditMode() = 0;
  virtual int32_t GetWidgetCount() = 0;
  virtual CDashboardWidgetView GetWidget(int32_t index) = 0;
  // The grid's column count and cell height.
  virtual void GetCellSize(int32_t& columns, int32_t& cellHeight) = 0;
  // The layout's rectangle of a cell index.
  virtual RECT GetCellRect(int32_t index) = 0;
  // Whether a widget covers the cell.
  virtual bool IsCellCovered(int32_t index) = 0;
  virtual IDashboardDrawer* GetEmptyCellDrawer() = 0;

 protected:
  ~IDashboardControl() = default;
};

}  // namespace qz
