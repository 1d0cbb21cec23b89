#include "controls/framework/facades/ControlFacade.h"

#include "controls/framework/control/Control.h"

namespace qz {

CControlFacade::CControlFacade(CControl& control) : CElementFacade(control) {}

CControl& CControlFacade::GetControl() const { return *GetElement().AsControl(); }

}  // namespace qz
