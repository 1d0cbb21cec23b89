#pragma once
// The rating's facade: the control facade's operations, then the rating's settings
// (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CRatingControl;

class CRatingFacade final : public CControlFacade {
 public:
  explicit CRatingFacade(CRatingControl& rating);

  virtual int32_t GetGranularity() noexcept;                                   // 117
  virtual void SetGranularity(int32_t granularity) noexcept;                   // 118
  virtual void GetTwoZeros(int32_t* first, int32_t* second) noexcept;          // 119
  virtual int32_t GetImagePerValue() noexcept;                                 // 120
  virtual void SetImagePerValue(int32_t on) noexcept;                          // 121
  virtual int32_t GetDrawPreviousWithZero() noexcept;                          // 122
  virtual void SetDrawPreviousWithZero(int32_t on) noexcept;                   // 123
  // With host flag 4 the rating painter is made first; nothing further here.
  virtual void PainterOperation2(void* first, void* second) noexcept;          // 124
  virtual void SetText2(const char16_t* text) noexcept;                        // 125
  // The star picture's size for a box, through the rating painter, kept by the control.
  virtual void ComputePictureSize(const RECT* box) noexcept;                   // 126
  virtual void PainterOperation3(void* first, void* second, void* third) noexcept;  // 127

 private:
  CRatingControl& m_rating;
};

}  // namespace qz
