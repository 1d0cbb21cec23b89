/*
 * Gives callers the peel's mode by reading and writing the control's own field directly, with no
 * range check.
 */
#include "controls/rich/peel/PeelFacade.h"

#include "controls/rich/peel/PeelControl.h"

namespace qz {

CPeelFacade::CPeelFacade(CPeelControl& peel) : CButtonLevelFacade(peel), m_peel(peel) {}

void CPeelFacade::SetMode(int32_t mode) noexcept { m_peel.m_nMode = mode; }
int32_t CPeelFacade::GetMode() noexcept { return m_peel.m_nMode; }

}  // namespace qz
