#pragma once
// The facades of the slider and the range slider: the control facade's operations,
// then the slider's settings (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CSliderControl;
class CRangeSliderControl;
class IPaintImage;

class CSliderFacade : public CControlFacade {
 public:
  explicit CSliderFacade(CSliderControl& slider);

  virtual int32_t GetOption2() noexcept;                // 117
  virtual int32_t GetOption3() noexcept;                // 118
  virtual int32_t GetOption1() noexcept;                // 119
  virtual void SetOption2(int32_t value) noexcept;      // 120
  virtual void SetOption3(int32_t value) noexcept;      // 121
  virtual void SetOption4(int32_t value) noexcept;      // 122
  virtual int32_t GetOption4() noexcept;                // 123
  virtual void SetOption1(int32_t value) noexcept;      // 124
  virtual void Nothing125() noexcept {}                 // 125
  virtual void GetTwoZeros(int32_t* first, int32_t* second) noexcept;  // 126
  // The painter's four images (track, band, first and second cursor), taken when the
  // control's painter is the slider painter; with host flag 4 that painter is made
  // first.
  virtual void SetPainterImages(IPaintImage* track, IPaintImage* band, IPaintImage* first,
                                IPaintImage* second) noexcept;  // 127
  virtual void SetSelectionMode(int32_t mode) noexcept;          // 128
  virtual int32_t GetSelectionMode() noexcept;                   // 129
  virtual void SetBackgroundExtension(int32_t on) noexcept;      // 130
  virtual int32_t GetBackgroundExtension() noexcept;             // 131
  // With host flag 4 and the slider painter: 0 (nothing further to do); 1 when the
  // control has another kind of painter; 0 without painter or outside host flag 4.
  virtual int32_t PainterOperation(void* first, void* second, void* third) noexcept;  // 132

 private:
  CSliderControl& m_slider;
};

class CRangeSliderFacade final : public CSliderFacade {
 public:
  explicit CRangeSliderFacade(CRangeSliderControl& slider);

  // The upper value's binding text (an error of the binding is dropped).
  virtual void SetUpperBinding(const char16_t* text) noexcept;  // 133
  virtual const char16_t* GetUpperBinding() noexcept;           // 134

 private:
  CRangeSliderControl& m_range;
};

}  // namespace qz
