#pragma once
// The map's facade: the control facade's operations, then the map's settings
// (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CMapControl;

class CMapFacade final : public CControlFacade {
 public:
  explicit CMapFacade(CMapControl& map);

  virtual int32_t GetSetting() noexcept;                  // 117
  virtual void SetSetting(int32_t value) noexcept;        // 118
  virtual int32_t GetZoomControl() noexcept;              // 119
  virtual void SetZoomControl(int32_t on) noexcept;       // 120
  virtual int32_t GetDoubleTapZoom() noexcept;            // 121
  virtual void SetDoubleTapZoom(int32_t on) noexcept;     // 122

 private:
  CMapControl& m_map;
};

}  // namespace qz
