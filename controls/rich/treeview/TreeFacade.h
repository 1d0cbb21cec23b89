#pragma once
// The tree view's facade: the control facade's operations, then the tree's settings
// (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CTreeControl;

class CTreeFacade final : public CControlFacade {
 public:
  explicit CTreeFacade(CTreeControl& tree);

  // The frame a node's link opens in (wide, kept as UTF-8).
  virtual void SetTarget(const char16_t* target) noexcept;   // 117
  virtual int32_t GetKeepExpansion() noexcept;               // 118
  virtual void SetKeepExpansion(int32_t on) noexcept;        // 119
  virtual int32_t GetReserveImageCell() noexcept;            // 120
  virtual void SetReserveImageCell(int32_t on) noexcept;     // 121
  // 1 and the AJAX flag when the control has a server click process, else 0.
  virtual int32_t QueryClickProcessing(int32_t* ajax) noexcept;  // 122

 private:
  CTreeControl& m_tree;
};

}  // namespace qz
