/*
 * Forwards each call to the one pane it was built on and holds no state of its own. The initial
 * state and the two settings are plain field accesses; heights, state and saving run inside
 * GuardedEntry, because these methods are noexcept and an escaping exception would end the
 * program.
 */
#include "controls/rich/pane/HsFacade.h"

#include "controls/rich/pane/HsControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CHsFacade::CHsFacade(CHsControl& pane) : CControlFacade(pane), m_pane(pane) {}

void CHsFacade::SetInitialOpen(int32_t open) noexcept { m_pane.m_bInitialOpen = open; }
int32_t CHsFacade::GetInitialOpen() noexcept { return m_pane.m_bInitialOpen; }
void CHsFacade::SetClosedHeight(int32_t height) noexcept {
  GuardedEntry([&] { m_pane.SetClosedHeight(height); });
}
int32_t CHsFacade::GetClosedHeight() noexcept {
  return GuardedEntry([&] { return m_pane.GetClosedHeight(); });
}
void CHsFacade::SetOpenHeight(int32_t height) noexcept {
  GuardedEntry([&] { m_pane.SetOpenHeight(height); });
}
int32_t CHsFacade::GetOpenHeight() noexcept {
  return GuardedEntry([&] { return m_pane.GetOpenHeight(); });
}
void CHsFacade::SetSetting1(int32_t value) noexcept { m_pane.m_nSetting1 = value; }
int32_t CHsFacade::GetSetting1() noexcept { return m_pane.m_nSetting1; }
void CHsFacade::SetSetting2(int32_t value) noexcept { m_pane.m_nSetting2 = value; }
int32_t CHsFacade::GetSetting2() noexcept { return m_pane.m_nSetting2; }

void CHsFacade::SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept {
  GuardedEntry([&] {
    if (buffer) m_pane.SaveToBufferEx(*buffer, withChildren != 0);
  });
}

// Sets the flag directly: unlike property 1, this sends no kPropValue notification, and neither
// stored height changes. The initial state stays as it was, so applying it later can undo this
// call.
void CHsFacade::Open() noexcept {
  GuardedEntry([&] { m_pane.SetOpen(true); });
}
void CHsFacade::Close() noexcept {
  GuardedEntry([&] { m_pane.SetOpen(false); });
}

}  // namespace qz
