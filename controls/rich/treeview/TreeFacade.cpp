/*
 * Forwards the tree's settings to the CTreeControl held by reference, running each body inside
 * GuardedEntry and turning booleans into 1 or 0 on the way out and any non-zero number into true
 * on the way in.
 */
#include "controls/rich/treeview/TreeFacade.h"

#include <string>

#include "controls/rich/treeview/TreeControl.h"
#include "foundation/errors/EntryGuard.h"
#include "platform/TextCodec.h"

namespace qz {

CTreeFacade::CTreeFacade(CTreeControl& tree) : CControlFacade(tree), m_tree(tree) {}

void CTreeFacade::SetTarget(const char16_t* target) noexcept {
  GuardedEntry([&] { m_tree.SetTarget(platform::Utf16ToUtf8(target ? std::u16string_view(target) : u"")); });
}
int32_t CTreeFacade::GetKeepExpansion() noexcept {
  return GuardedEntry([&] { return m_tree.KeepsExpansion() ? 1 : 0; });
}
void CTreeFacade::SetKeepExpansion(int32_t on) noexcept {
  GuardedEntry([&] { m_tree.SetOption(kTreeKeepExpansion, on != 0); });
}
int32_t CTreeFacade::GetReserveImageCell() noexcept {
  return GuardedEntry([&] { return m_tree.ReservesImageCell() ? 1 : 0; });
}
void CTreeFacade::SetReserveImageCell(int32_t on) noexcept {
  GuardedEntry([&] { m_tree.SetOption(kTreeReserveImageCell, on != 0); });
}
int32_t CTreeFacade::QueryClickProcessing(int32_t* ajax) noexcept {
  return GuardedEntry([&] {
    bool throughAjax = false;
    const bool server = m_tree.HasServerClick(throughAjax);
    // The caller may pass null. The flag is 1 only when a server click exists and goes through
    // AJAX, so without one it is 0.
    if (ajax) *ajax = server && throughAjax ? 1 : 0;
    return server ? 1 : 0;
  });
}

}  // namespace qz
