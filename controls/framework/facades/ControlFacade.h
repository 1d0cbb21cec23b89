#pragma once
// CControlFacade: the facade of the control kinds (made by CControl::CreateFacade). It
// starts with the operations of CElementFacade; the child management it adds for the
// host grows here.
#include "controls/framework/facades/ElementFacade.h"

namespace qz {

class CControl;

class CControlFacade : public CElementFacade {
 public:
  explicit CControlFacade(CControl& control);

  CControl& GetControl() const;
};

}  // namespace qz
