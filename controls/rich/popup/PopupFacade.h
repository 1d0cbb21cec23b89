#pragma once
// The popup's facade: the template's operations, then its mode and delay (positions in
// comments, going on from 121).
#include <cstdint>

#include "controls/rich/composite/CompositeFacade.h"

namespace qz {

class CPopupControl;

class CPopupFacade final : public CControlTemplateFacade {
 public:
  explicit CPopupFacade(CPopupControl& popup);

  virtual void SetPopupMode(int32_t mode) noexcept;    // 121
  virtual int32_t GetPopupMode() noexcept;             // 122
  virtual void SetPopupDelay(int32_t delay) noexcept;  // 123
  virtual int32_t GetPopupDelay() noexcept;            // 124

 private:
  CPopupControl& m_popup;
};

}  // namespace qz
