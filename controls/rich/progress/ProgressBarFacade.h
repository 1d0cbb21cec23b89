#pragma once
// The progress bar's facade: the control facade's operations, then its display
// settings (positions in comments, going on from 117).
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CProgressBarControl;

class CProgressBarFacade final : public CControlFacade {
 public:
  explicit CProgressBarFacade(CProgressBarControl& bar);

  virtual void SetShowText(int32_t on) noexcept;        // 117: bit 0
  virtual int32_t GetShowText() noexcept;               // 118
  virtual void SetEmptyIfZero(int32_t on) noexcept;     // 119: bit 1
  virtual int32_t GetEmptyIfZero() noexcept;            // 120
  // The mask object made from the old text is dropped.
  virtual void SetMask(const char16_t* text) noexcept;  // 121
  virtual const char16_t* GetMask() noexcept;           // 122

 private:
  CProgressBarControl& m_bar;
};

}  // namespace qz
