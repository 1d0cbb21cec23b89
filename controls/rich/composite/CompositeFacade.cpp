/*
 * Passes the calls on a template's facade to the control it was made for. The calls run through
 * GuardedEntry because the methods are noexcept, and an exception leaving one would end the
 * program. Only a reference is held, so the control must outlive the facade's use.
 */
#include "controls/rich/composite/CompositeFacade.h"

#include "controls/rich/composite/CompositeControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CControlTemplateFacade::CControlTemplateFacade(CControlTemplate& control)
    : CControlFacade(control), m_template(control) {}

void CControlTemplateFacade::SetUnnamed(int32_t on) noexcept {
  GuardedEntry([&] { m_template.SetUnnamed(on != 0); });
}
int32_t CControlTemplateFacade::IsUnnamed() noexcept {
  return GuardedEntry([&] { return m_template.IsUnnamed() ? 1 : 0; });
}

// A null buffer gives 0 and leaves the template alone.
int32_t CControlTemplateFacade::LoadFromBytes(const CByteBuffer* buffer) noexcept {
  return GuardedEntry([&]() -> int32_t {
    if (!buffer) return 0;
    m_template.LoadCompositeFromBuffer(*buffer);
    return 1;
  });
}

void CControlTemplateFacade::SaveToBytes(CByteBuffer* buffer) noexcept {
  GuardedEntry([&] {
    if (buffer) m_template.SaveCompositeToBuffer(*buffer);
  });
}

}  // namespace qz
