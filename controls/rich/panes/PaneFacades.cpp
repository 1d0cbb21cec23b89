/*
 * Gives callers index-based access to the pane-list controls, with the shared work of adding and
 * saving kept in the base facade. Each facade holds references to its control, and the base's
 * m_list and a derived class's own reference name the same object, so either may be used. Calls
 * that create, move, delete or save items run inside GuardedEntry, since the public methods are
 * noexcept; several plain settings are read and written directly. The protected helpers AddNew and
 * Save have no guard of their own and rely on the public method around them.
 */
#include "controls/rich/panes/PaneFacades.h"

#include "controls/framework/items/Panes.h"
#include "controls/rich/panes/NavDispControls.h"
#include "controls/rich/panes/PaneListControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

// --- CPaneListFacade ---

CPaneListFacade::CPaneListFacade(CPaneListControl& list) : CControlFacade(list), m_list(list) {}

// A null caption and an empty one differ: null leaves the caption of the new item alone, while an
// empty string is set as its caption.
CElementFacade* CPaneListFacade::AddNew(int32_t position, const char16_t* caption) {
  CElement* item = m_list.CreateItemAt(position);
  if (!item) return nullptr;
  if (caption) {
    // An item that is not a CCaptionedElement is still added and returned, just without the
    // caption.
    if (auto* pane = dynamic_cast<CCaptionedElement*>(item)) pane->SetCaptionText(caption);
  }
  return item->GetFacade();
}

void CPaneListFacade::Save(CByteBuffer* buffer, int32_t withChildren) {
  // A null buffer makes the call do nothing.
  if (buffer) m_list.SaveToBufferEx(*buffer, withChildren != 0);
}

// --- CTabFacade ---

CTabFacade::CTabFacade(CTabControl& tab) : CPaneListFacade(tab) {}

void CTabFacade::AppendPane(CElementFacade* pane) noexcept {
  // 0x7FFFFFFF is the largest 32-bit position, beyond the end of the list, and so asks for the
  // item to be appended.
  GuardedEntry([&] { m_list.InsertItemFromFacade(pane, 0x7FFFFFFF); });
}
CElementFacade* CTabFacade::AddPane(const char16_t* caption) noexcept {
  // A null caption is replaced by an empty one, so AddNew sets the caption in every case. The
  // banner and DISP facades pass null instead and skip that step.
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return AddNew(0x7FFFFFFF, caption ? caption : u""); });
}
void CTabFacade::InsertPane(CElementFacade* pane, int32_t position) noexcept {
  GuardedEntry([&] { m_list.InsertItemFromFacade(pane, position); });
}
CElementFacade* CTabFacade::AddPaneAt(const char16_t* caption, int32_t position) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return AddNew(position, caption ? caption : u""); });
}
void CTabFacade::DeletePane(int32_t index) noexcept {
  // The result is dropped, so the caller is not told whether an item was deleted.
  GuardedEntry([&] { (void)m_list.DeleteItem(index); });
}
void CTabFacade::DeleteAllPanes() noexcept {
  GuardedEntry([&] { m_list.DeleteAllItems(); });
}
void CTabFacade::SwapPanes(int32_t a, int32_t b) noexcept {
  GuardedEntry([&] { m_list.SwapItems(a, b); });
}
int32_t CTabFacade::GetPaneCount() noexcept {
  return GuardedEntry([&] { return m_list.GetItemCount(); });
}
CElementFacade* CTabFacade::GetPane(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_list.GetItemFacade(index); });
}
void CTabFacade::SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept {
  GuardedEntry([&] { Save(buffer, withChildren); });
}

// --- CBannerFacade ---

CBannerFacade::CBannerFacade(CBannerControl& banner) : CPaneListFacade(banner), m_banner(banner) {}

void CBannerFacade::AppendItem(CElementFacade* item) noexcept {
  GuardedEntry([&] { m_list.InsertItemFromFacade(item, 0x7FFFFFFF); });
}
CElementFacade* CBannerFacade::AddItem() noexcept {
  // The nullptr handed to GuardedEntry needs the explicit template argument, because its own type
  // is not CElementFacade*.
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return AddNew(0x7FFFFFFF, nullptr); });
}
void CBannerFacade::InsertItem(CElementFacade* item, int32_t position) noexcept {
  GuardedEntry([&] { m_list.InsertItemFromFacade(item, position); });
}
CElementFacade* CBannerFacade::AddItemAt(int32_t position) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return AddNew(position, nullptr); });
}
void CBannerFacade::DeleteItem(int32_t index) noexcept {
  GuardedEntry([&] { (void)m_list.DeleteItem(index); });
}
void CBannerFacade::DeleteAllItems() noexcept {
  GuardedEntry([&] { m_list.DeleteAllItems(); });
}
void CBannerFacade::SwapItems(int32_t a, int32_t b) noexcept {
  GuardedEntry([&] { m_list.SwapItems(a, b); });
}
int32_t CBannerFacade::GetItemCount() noexcept {
  return GuardedEntry([&] { return m_list.GetItemCount(); });
}
CElementFacade* CBannerFacade::GetItem(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_list.GetItemFacade(index); });
}
void CBannerFacade::SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept {
  GuardedEntry([&] { Save(buffer, withChildren); });
}
void CBannerFacade::SetScrolling(int32_t on) noexcept {
  // Any nonzero number switches scrolling on; GetScrolling answers only 1 or 0.
  GuardedEntry([&] { m_banner.SetScrolling(on != 0); });
}
int32_t CBannerFacade::GetScrolling() noexcept {
  return GuardedEntry([&] { return m_banner.IsScrolling() ? 1 : 0; });
}

// --- CNavFacade ---

CNavFacade::CNavFacade(CNavControl& navigation) : CControlFacade(navigation), m_navigation(navigation) {}

CElementFacade* CNavFacade::GetItem(int32_t index) noexcept {
  // Indexes are 0-based here, while CNavControl::GetItemByIndex counts from 1: the first item is 0
  // on this path and 1 on that one. The lambda names its return type because its two returns,
  // nullptr and a facade pointer, would not deduce to one type.
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    if (index < 0 || index >= kNavItemCount) return nullptr;
    return m_navigation.GetItemFacade(index);
  });
}

// --- CDispFacade ---

CDispFacade::CDispFacade(CDispControl& disp) : CPaneListFacade(disp), m_disp(disp) {}

int32_t CDispFacade::GetPaneLayoutNumber() noexcept { return m_disp.m_nProperty129; }
void CDispFacade::SetPaneLayoutNumber(int32_t value) noexcept {
  GuardedEntry([&] {
    // Skips the lower bound that property 129 applies: -4 is kept as -4 here but becomes 0 there.
    if (value != m_disp.m_nProperty129) m_disp.m_nProperty129 = value;
  });
}
int32_t CDispFacade::GetOption1() noexcept { return m_disp.m_nOption1; }
void CDispFacade::SetOption1(int32_t value) noexcept { m_disp.m_nOption1 = value; }
CElementFacade* CDispFacade::AddPane() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return AddNew(0x7FFFFFFF, nullptr); });
}
int32_t CDispFacade::AppendPane(CElementFacade* pane) noexcept {
  return GuardedEntry<int32_t>(-1, [&]() -> int32_t {
    // The insertion comes first, because the index is then looked up by the element itself in the
    // updated list. Appending to a list of two panes answers 2; a null pane answers -1.
    m_disp.InsertItemFromFacade(pane, 0x7FFFFFFF);
    return pane ? m_disp.IndexOfItem(&pane->GetElement()) : -1;
  });
}
CElementFacade* CDispFacade::CreatePaneAt(int32_t position) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    if (!m_disp.CreateItemAt(position)) return nullptr;
    // Looks the pane up by the requested position instead of returning the created item. With two
    // panes and position 5, the new pane lands at index 2, and the lookup at 5 finds nothing, so
    // the caller gets null although a pane was added. AddPane returns the facade of the new pane
    // itself.
    return m_disp.GetItemFacade(position);
  });
}
void CDispFacade::InsertPane(CElementFacade* pane, int32_t position) noexcept {
  GuardedEntry([&] { m_list.InsertItemFromFacade(pane, position); });
}
void CDispFacade::DeletePane(int32_t index) noexcept {
  GuardedEntry([&] { (void)m_list.DeleteItem(index); });
}
void CDispFacade::DeleteAllPanes() noexcept {
  GuardedEntry([&] { m_list.DeleteAllItems(); });
}
void CDispFacade::SwapPanes(int32_t a, int32_t b) noexcept {
  GuardedEntry([&] { m_list.SwapItems(a, b); });
}
int32_t CDispFacade::GetPaneCount() noexcept {
  return GuardedEntry([&] { return m_list.GetItemCount(); });
}
CElementFacade* CDispFacade::GetPane(int32_t index) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_list.GetItemFacade(index); });
}
int32_t CDispFacade::GetOption4() noexcept { return m_disp.m_nOption4; }
void CDispFacade::SetOption4(int32_t value) noexcept { m_disp.m_nOption4 = value; }
// The field has 64 bits and a loaded block may fill them all; a stored 0x100000005 is answered as
// 5.
int32_t CDispFacade::GetOption5() noexcept { return static_cast<int32_t>(m_disp.m_llOption5); }
void CDispFacade::SetOption5(int32_t value) noexcept {
  // Widening keeps the sign, so -1 stores the same 64-bit -1 that a new control starts with. The
  // upper half of an earlier value is overwritten.
  GuardedEntry([&] { m_disp.m_llOption5 = value; });
}
int32_t CDispFacade::GetOption3() noexcept { return m_disp.m_nOption3; }
void CDispFacade::SetOption3(int32_t value) noexcept { m_disp.m_nOption3 = value; }
int32_t CDispFacade::GetOption2() noexcept { return m_disp.m_nOption2; }
// Options 1 to 4 are stored as given, with no range check.
void CDispFacade::SetOption2(int32_t value) noexcept { m_disp.m_nOption2 = value; }

}  // namespace qz
