#pragma once
// The facades of the static text family (made by their CreateFacade overrides). The
// static text, the HTML text and the horizontal rule answer CStaticFacade, which has
// the control facade's operations only (the CMP control answers it too); the HTML static's facade appends the
// operations on its items (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CControl;
class CHtmlStaticControl;

class CStaticFacade : public CControlFacade {
 public:
  explicit CStaticFacade(CControl& control);
};

class CHtmlStaticFacade : public CStaticFacade {
 public:
  explicit CHtmlStaticFacade(CHtmlStaticControl& control);

  // A new item (a link named after the control's alias, "L" and its position); its
  // facade with one reference, null when memory runs out.
  virtual CElementFacade* AddItem() noexcept;  // 117
  // Removes the item behind the facade from the list. The facade's reference is
  // given back either way (found or not).
  virtual void RemoveItem(CElementFacade* item) noexcept;  // 118
  // The facade of the item at a 0-based index (one reference); null beyond the end.
  virtual CElementFacade* GetItemFacade(int32_t index) noexcept;  // 119
  // Every item is given its owner and its index again.
  virtual void RenumberItems() noexcept;  // 120

 private:
  CHtmlStaticControl& m_control;
};

}  // namespace qz
