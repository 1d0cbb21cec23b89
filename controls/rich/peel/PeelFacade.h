#pragma once
// The peel's facade: the button level's (its second interface too), then the mode's
// pair of operations in place of the button's last one.
#include <cstdint>

#include "controls/basic/button/ButtonFacades.h"

namespace qz {

class CPeelControl;

class CPeelFacade final : public CButtonLevelFacade {
 public:
  explicit CPeelFacade(CPeelControl& peel);

  virtual void SetMode(int32_t mode) noexcept;  // 117
  virtual int32_t GetMode() noexcept;           // 118

 private:
  CPeelControl& m_peel;
};

}  // namespace qz
