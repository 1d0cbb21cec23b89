/*
 * Keeps the tree of container elements: ownership of children, aliases, state, visibility and
 * searches. Each child list holds one reference per entry, and a child's owner pointer is set and
 * cleared alongside it. Changes to the tree first note the change, then drop kept state and bring
 * the page's alias index into line. State, mode and visibility are separate fields that influence
 * one another: the mode restricts the state, and state 2 clears the visible bit. Most questions
 * and passes recurse, either down through the child containers or up through the owners. Seldom
 * used fields sit in a block made on first need.
 */
#include "controls/framework/element/ContainerElement.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/TreeGeneration.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"

namespace qz {
namespace {

constexpr uint32_t kStateVisibleBit = 0x4000;
constexpr uint32_t kPageFlagAttached = 1u << 12;

bool IsTextKind(uint8_t code) {
  switch (code) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 81:
    case 110:
    case 128:
    case 129:
    case 134: return true;
    default: return false;
  }
}

}  // namespace

CPageAliasIndex* PageAliasIndexOf(IPageSite* page) {
  IPageAliases* aliases = page ? page->GetAliases() : nullptr;
  return aliases ? aliases->GetAliasIndex() : nullptr;
}

// Walks parent before children and stops at elements that are not containers. Passing a null index
// makes the same walk take the subtree out of its index.
void EnterAliasesInIndex(CElement* element, CPageAliasIndex* index) {
  CContainerElement* container = element ? element->AsContainer() : nullptr;
  if (!container) return;
  container->MoveToAliasIndex(index);
  for (int32_t i = 0; i < container->GetChildCount(); ++i) EnterAliasesInIndex(container->GetChild(i), index);
}

void CContainerElement::MoveToAliasIndex(CPageAliasIndex* index) {
  // The test compares indexes, not alias texts. A caller that changes the text must therefore
  // clear m_pAliasIndex first, as SetAlias does, or the new text would not be entered.
  if (m_pAliasIndex == index) return;
  if (m_pAliasIndex) m_pAliasIndex->Remove(this, m_sAlias.GetText());
  m_pAliasIndex = nullptr;
  // An element without an alias stays out of the index and keeps m_pAliasIndex null, so later
  // removals skip it.
  if (index && m_sAlias.GetLength() > 0) {
    index->Add(this, m_sAlias.GetText());
    m_pAliasIndex = index;
  }
}

void CContainerElement::SetAlias(const char* alias) {
  NoteElementTreeChange();
  // Removal needs the text the element was entered under, so it comes before the new text is
  // assigned.
  if (m_pAliasIndex) m_pAliasIndex->Remove(this, m_sAlias.GetText());
  m_pAliasIndex = nullptr;
  m_sAlias.AssignText(alias ? alias : "");
  MoveToAliasIndex(PageAliasIndexOf(GetPage()));
}

// Doubling keeps repeated appends cheap: starting empty, successive push_back calls make room for
// 1, 2, 4, then 8 children.
void CChildList::Grow(size_t count) { Resize(std::max(count, 2 * size())); }

// The count must not be below the children held, since all of them are copied into the new block.
// The old block is freed only after the copy, so an exception from the allocation leaves the list
// intact.
void CChildList::Resize(size_t count) {
  const size_t held = size();
  // The block stores its size and room as 32-bit numbers, so a larger count is refused before the
  // casts below could cut it.
  if (count > UINT32_MAX) throw std::bad_alloc();
  // A list a page load makes lies with the load's elements.
  auto* block = static_cast<CBlock*>(NewElementMemory(sizeof(CBlock) + count * sizeof(CElement*)));
  block->nSize = static_cast<uint32_t>(held);
  block->nRoom = static_cast<uint32_t>(count);
  if (held > 0) std::memcpy(reinterpret_cast<CElement**>(block + 1), Items(), held * sizeof(CElement*));
  DeleteElementMemory(m_pBlock);
  m_pBlock = block;
}

// Closes the gap without shrinking the block or releasing the child; its reference stays with the
// caller. With 4 children and i = 1, the 2 pointers behind it move down, and the answer points at
// the one that followed.
CChildList::iterator CChildList::erase(iterator at) {
  CElement** items = Items();
  const size_t n = size();
  const auto i = static_cast<size_t>(at - items);
  std::memmove(items + i, items + i + 1, (n - i - 1) * sizeof(CElement*));
  --m_pBlock->nSize;
  return items + i;
}

CChildList::iterator CChildList::insert(iterator at, CElement* element) {
  // Kept as an index because Grow replaces the block, after which the iterator would point into
  // freed memory.
  const auto i = static_cast<size_t>(at - begin());
  if (size() == Room()) Grow(size() + 1);
  CElement** items = Items();
  std::memmove(items + i + 1, items + i, (size() - i) * sizeof(CElement*));
  items[i] = element;
  ++m_pBlock->nSize;
  return items + i;
}

const CContainerElement::CContainerRare& CContainerElement::ContainerRareView() const {
  // One shared set of defaults serves the elements without a rare block, so reading a field
  // allocates nothing.
  static const CContainerRare kNone;
  return m_pContainerRare ? *m_pContainerRare : kNone;
}

const uint32_t* CContainerElement::GetLayoutA() const { return ContainerRareView().tabLayoutA; }
const uint32_t* CContainerElement::GetLayoutB() const { return ContainerRareView().tabLayoutB; }

void CContainerElement::SetGroups(const char16_t* groups) {
  // Clearing the groups of an element that has no rare block leaves it without one.
  if (m_pContainerRare || (groups && *groups)) ContainerRare().sGroups.Set(groups);
}

void CContainerElement::SetCloneRecord(CCloneRecord* record) {
  CCloneRecord* held = GetCloneRecord();
  if (held == record) {
    if (record) record->Release();  // the caller's reference; one is already held
    return;
  }
  if (held) held->Release();
  // Null with no record held has returned above, so this makes a rare block only for an actual
  // record.
  ContainerRare().pCloneRecord = record;
}

const char16_t* CContainerElement::GetCloneInfo() const {
  const CCloneRecord* record = GetCloneRecord();
  return record ? record->GetText() : nullptr;
}

CCloneRecord* CContainerElement::GetCloneOwnerAnswer() {
  for (CElement* element = this; element; element = element->GetOwner()) {
    CContainerElement* container = element->AsContainer();
    CCloneRecord* record = container ? container->GetCloneRecord() : nullptr;
    // The nearest record settles the answer, even when it is null because this element is not that
    // record's root; records further up are not asked.
    if (record) return record->GetEntryFor(*this);
  }
  return nullptr;
}

int32_t CContainerElement::GetCloneState() {
  if (CCloneRecord* record = GetCloneRecord()) return record->GetCloneState(*this);
  if (!m_pOwner) return 0;
  const int32_t owner = m_pOwner->GetCloneState();
  return owner == 0 || owner == 1 ? owner : 3;
}

CContainerElement::CContainerElement(CElement* owner) : CElement(owner) {
  CContainerElement* container = owner ? owner->AsContainer() : nullptr;
  // The flag is read from the owner once, at construction, so SetCreatingPart(true) must be called
  // on the owner before the part is made.
  if (container && (container->m_nFlags & kFlagCreatingPart)) m_nFlags |= kFlagInternalPart;
}

CContainerElement::~CContainerElement() {
  // Done first, while the alias text still exists and before the index could be left with a
  // pointer to a destroyed element.
  if (m_pAliasIndex) m_pAliasIndex->Remove(this, m_sAlias.GetText());
  if (m_pContainerRare) {
    if (m_pContainerRare->pCloneRecord) m_pContainerRare->pCloneRecord->Release();
    if (m_pContainerRare->pAttached) m_pContainerRare->pAttached->Release();
    if (m_pContainerRare->pSharedValue) CValue::DeleteShared(m_pContainerRare->pSharedValue);
  }
  // A child that a host reference keeps alive must not point at its dead owner.
  if (m_pOwner) {
    for (CElement* child : m_tabChildren) {
      child->OnOwnerDestroyed(this);
      child->Release();
    }
    return;
  }
  // A page (an element without owner) going away is never called again by the
  // elements below it, some of which the host may keep alive. A control is no page:
  // when it goes, nothing below it knows it as theirs.
  if (!(m_nFlags & kFlagPageForgotten)) {
    // The whole subtree is told before any child is released, because a release may destroy
    // elements that this walk still has to reach.
    for (CElement* child : m_tabChildren) child->ForgetPage(this);
  }
  for (CElement* child : m_tabChildren) {
    // A count of 1 means the list holds the sole reference, so the Release below destroys the
    // child. With its owner cleared, the child's destructor takes this same ownerless path, and
    // for a control the flag spares it a second ForgetPage walk over its subtree.
    if (child->GetRefCount() == 1) {
      // The child goes with this element (the whole page, as a rule): the elements
      // below it forgot the page, and an owner change nobody will see is not told.
      child->m_pOwner = nullptr;
      if (CControl* control = child->AsControl()) control->m_nFlags |= kFlagPageForgotten;
    } else {
      child->OnOwnerDestroyed(this);
    }
    child->Release();
  }
}

void CContainerElement::ForgetPage(CElement* page) {
  for (CElement* child : m_tabChildren) child->ForgetPage(page);
}

void CContainerElement::SetName(const char16_t* name) {
  CElement::SetName(name);
  RegisterNames(2, GetAlias(), GetAlias(), GetPage());
}

int32_t CContainerElement::SetAttachedObject(IHostCountedObject* object) {
  if (IHostCountedObject* held = GetAttachedObject()) held->Release();
  // The element takes over the caller's reference, which the destructor or the next call releases.
  // A null object makes no rare block.
  if (m_pContainerRare || object) ContainerRare().pAttached = object;
  if (IPageSite* page = GetPage()) page->SetFlagsBits(kPageFlagAttached);
  return 1;
}

void CContainerElement::AttachHostObjectFrom(CElement& origin) {
  IHostExecution* host = origin.GetHostObject();
  if (!host) return;
  const CIfacePtr<CElementFacade> facade(GetFacade());
  if (IHostCountedObject* attached = host->CreateAttachedObject(facade.Get())) {
    (void)SetAttachedObject(attached);  // the element takes the host's reference
  }
}

// Adds the base, the source's first position and, for column 0 from row 1 on, whole rows. With
// base 10, first position 5 and stride 3, row 4 of column 0 gives 10 + 5 + 9 = 24, while any other
// column gives 15. Without a source the base alone is the answer, -1 by default.
int32_t CContainerElement::GetPositionNumber(int32_t row, int32_t column) {
  const CContainerRare& rare = ContainerRareView();
  if (!rare.pPositionBasis) return rare.nPositionBase;
  const int32_t rowTerm = column == 0 && row >= 1 ? (row - 1) * rare.pPositionBasis->GetStride() : 0;
  return rare.nPositionBase + rare.pPositionBasis->GetFirstPosition(-1, -1) + rowTerm;
}

// Tries the element itself, its direct children, deeper levels and then the owner, each as the
// flags allow. A container without children leaves the whole search to the base class.
CElement* CContainerElement::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  if (m_tabChildren.empty()) return CElement::FindElement(name, alias, flags);
  if ((flags & kFindSelf) && MatchesName(name, alias)) return this;
  if (flags & kFindChildren) {
    for (CElement* child : m_tabChildren) {
      if (child->MatchesName(name, alias)) return child;
    }
  }
  if (flags & kFindDescendants) {
    for (CElement* child : m_tabChildren) {
      // Self and upward are left out of the flags: upward would send the child's search back to
      // this element, which is already searching.
      if (CElement* found = child->FindElement(name, alias, kFindChildren | kFindDescendants)) return found;
    }
  }
  if (flags & kFindUpward) {
    if ((flags & kFindSelf) && MatchesName(name, alias)) return this;
    if (m_pOwner) {
      // The owner searches its whole subtree, this branch included, and passes the search further
      // up if that fails, so the nearest enclosing scope wins.
      return m_pOwner->FindElement(name, alias, kFindUpward | kFindSelf | kFindChildren | kFindDescendants);
    }
  }
  return nullptr;
}

// From mode 2 on, the mode can only rise: 2 may become 3 or 4, 3 may become 4, and 4 is final.
// Asking for 1 while in mode 3 leaves 3, and the answer is the mode in force.
int32_t CContainerElement::SetStateWord(int32_t mode) {
  switch (m_nMode) {
    case 4: break;
    case 3: m_nMode = mode == 4 ? 4 : 3; break;
    case 2: m_nMode = mode == 3 || mode == 4 ? mode : 2; break;
    default: m_nMode = mode; break;
  }
  return m_nMode;
}

int32_t CContainerElement::GetUnicodeOption() { return m_pOwner ? m_pOwner->GetUnicodeOption() : 1; }
int32_t CContainerElement::IsUnicodeElement() { return m_pOwner ? m_pOwner->IsUnicodeElement() : 1; }

uint32_t CContainerElement::GetMemoryFootprint(int32_t unused) {
  const CContainerRare& rare = ContainerRareView();
  // Wide texts count two bytes per character and the alias one.
  return CElement::GetMemoryFootprint(unused) + 2 * static_cast<uint32_t>(rare.sGroups.Length()) +
         2 * static_cast<uint32_t>(rare.sHtmlClass.Length()) + static_cast<uint32_t>(m_sAlias.GetLength());
}

// Mode 2 lifts state 0 to 1, mode 3 turns 0 and 1 into 4, and mode 4 forces state 2 whatever was
// asked. Other states pass unchanged, so state 5 in mode 3 remains 5.
int32_t CContainerElement::NormaliseState(int32_t state, int32_t mode) {
  switch (mode) {
    case 2: return state == 0 ? 1 : state;
    case 3: return state == 0 || state == 1 ? 4 : state;
    case 4: return 2;
    default: return state;
  }
}

void CContainerElement::Refresh(int32_t first, int32_t second) {
  // The state is normalised before visibility is worked out, because the mode may bring it to 2,
  // which hides the element. The shown state and shown flag are then recorded from the settled
  // values.
  m_nState = NormaliseState(m_nState, m_nMode);
  if (m_nMode == 4) m_nOptions &= ~kOptionVisible;
  // The second argument keeps the state; without it SetVisible would turn the 2 back into 0.
  if (m_nState == 2) SetVisible(false, true);
  m_nStateShown = m_nState;
  m_nFlags = IsVisibleSelf() ? (m_nFlags | kFlagShownVisible) : (m_nFlags & ~kFlagShownVisible);
  for (CElement* child : m_tabChildren) {
    if (CContainerElement* container = child->AsContainer()) container->Refresh(first, second);
  }
}

void CContainerElement::CreateHelpers(int32_t argument) {
  for (CElement* child : m_tabChildren) {
    if (CContainerElement* container = child->AsContainer()) container->CreateHelpers(argument);
  }
}

// Children are prepared before the element's own shared value.
void CContainerElement::PrepareOutput(int32_t argument) {
  for (CElement* child : m_tabChildren) {
    if (CContainerElement* container = child->AsContainer()) container->PrepareOutput(argument);
  }
  // A shared value holding a text becomes wide text, reduced as a resource path.
  CValue* shared = GetSharedValue();
  if (shared && IsTextKind(shared->GetTypeCode())) {
    static_cast<void>(CValue::WidenTextKind(*shared));
    ReduceResourcePathValue(*this, *shared, false);
  }
}

void CContainerElement::Detach(void* record) {
  // The manager of the element's page tells the request and lets the page forget it.
  // Callers detach an element while it is still in its page's tree.
  if (IPageEngineLink* manager = PageEngineLinkOf(*this)) manager->ElementTreeChanged(this, nullptr);
  for (CElement* child : m_tabChildren) {
    if (CContainerElement* container = child->AsContainer()) container->Detach(record);
  }
}

void CContainerElement::ApplyState(int32_t state) {
  // Normalising before the comparison lets a request that the mode turns into the current state
  // end here; in mode 4 every request becomes 2.
  state = NormaliseState(state, m_nMode);
  if (state == m_nState) return;
  m_nState = state;
  // Entering state 2 hides the element, but leaving it through this method does not set the
  // visible bit again; that takes a SetVisible call.
  if (state == 2) SetVisible(false, true);
}

// An element shows only if its owners do too, up to the first one with the always-visible flag,
// which answers 1 without asking further up.
int32_t CContainerElement::IsVisible() {
  if (m_nFlags & kFlagAlwaysVisible) return 1;
  if (!IsVisibleSelf()) return 0;
  CContainerElement* owner = m_pOwner ? m_pOwner->AsContainer() : nullptr;
  return owner ? owner->IsVisible() : 1;
}

void CContainerElement::SetVisible(bool visible, bool keep) {
  // Mode 4 overrides a request to show: the bit is cleared instead.
  if (visible && m_nMode != 4) {
    m_nOptions |= kOptionVisible;
  } else {
    m_nOptions &= ~kOptionVisible;
  }
  // Unless told to keep it, state 2 falls back to 0, whether the call shows or hides.
  if (!keep && m_nState == 2) m_nState = 0;
}

// State 4 is inherited: one container in that state on the way up is enough.
int32_t CContainerElement::TestState4() {
  if (m_nState == 4) return 1;
  CContainerElement* owner = m_pOwner ? m_pOwner->AsContainer() : nullptr;
  return owner ? owner->TestState4() : 0;
}

// The reverse of an inherited state: the answer is 1 only if the element and each container above
// it are in state 0.
int32_t CContainerElement::TestState0() {
  if (m_nState != 0) return 0;
  CContainerElement* owner = m_pOwner ? m_pOwner->AsContainer() : nullptr;
  return owner ? owner->TestState0() : 1;
}

int32_t CContainerElement::TestState1Or5() {
  CContainerElement* owner = m_pOwner ? m_pOwner->AsContainer() : nullptr;
  if (owner) {
    const int32_t type = owner->GetTypeCode();
    const bool tableInState1 = IsTableKind(type) && owner->m_nState == 1;
    // An owner chain not wholly in state 0 makes the answer 1 whatever this element's state. A
    // table owner itself in state 1 is the exception, where the element's own state decides: under
    // such a table, state 0 answers 0 and state 5 answers 1.
    if (!tableInState1 && !owner->TestState0()) return 1;
  }
  return m_nState == 1 || m_nState == 5;
}

void CContainerElement::CollectChildren(std::vector<CElement*>& out, int32_t argument) {
  for (CElement* child : m_tabChildren) {
    out.push_back(child);
    if (CContainerElement* container = child->AsContainer()) container->CollectChildren(out, argument);
  }
}

int32_t CContainerElement::CountDescendants() {
  int32_t count = GetChildCount();
  for (CElement* child : m_tabChildren) {
    if (CContainerElement* container = child->AsContainer()) count += container->CountDescendants();
  }
  return count;
}

// Skips whole subtrees by their counts. If A has two children and B follows A, the order is A = 0,
// its children = 1 and 2, B = 3. For n = 3, passing A leaves 2, its two descendants leave 0, and B
// is returned.
CElement* CContainerElement::GetDescendant(int32_t n) {
  if (n < 0) return nullptr;
  for (CElement* child : m_tabChildren) {
    if (n == 0) return child;
    --n;
    CContainerElement* container = child->AsContainer();
    if (!container) continue;
    const int32_t below = container->CountDescendants();
    if (n < below) return container->GetDescendant(n);
    n -= below;
  }
  return nullptr;
}

void CContainerElement::AddIfMatching(const char16_t* groupName, std::vector<CElement*>& out) {
  if (!groupName || !*groupName) return;
  COwnedString group;
  if (!m_pContainerRare) return;
  // Reads the comma-separated group list field by field until none is left. The return at the
  // first match keeps the element from being added twice when a group is repeated.
  for (int32_t i = 0; m_pContainerRare->sGroups.GetFieldByChar(i, u',', group); ++i) {
    if (group.EqualsIgnoreCaseText(groupName)) {
      out.push_back(this);
      return;
    }
  }
}

void CContainerElement::RemoveAllChildren() {
  NoteElementTreeChange();
  ForgetKeptStateAbove(this);
  // The children move to a local list, so this container is already empty while they leave the
  // index and lose their owner. Release comes last, as it may destroy the child.
  CChildList children;
  m_tabChildren.swap(children);
  for (CElement* child : children) {
    EnterAliasesInIndex(child, nullptr);
    child->SetOwner(nullptr);
    child->Release();
  }
}

void CContainerElement::SetProperty12(const CValue& value) {
  auto state = static_cast<uint32_t>(ValueToInteger(this, true, value));
  // The bit is a request to show carried inside the state value. 0x4001 raises the warning, makes
  // the element visible unless it is a tab pane, and goes on as state 1.
  if (state & kStateVisibleBit) {
    RaiseControlError(this, true, errors::kWarnMadeVisible);
    if (GetTypeCode() != kTypeTabPane) SetVisible(true, false);
    state &= ~kStateVisibleBit;
  }
  if (!IsValidState(static_cast<int32_t>(state))) {
    RaiseControlError(this, true, errors::kWarnInvalidState, static_cast<int32_t>(state));
    // The state is left unset and no property change is told, though a visibility change made
    // above stays.
    return;
  }
  ApplyState(static_cast<int32_t>(state));
  NotifyPropertyChange(kPropState);
}

void CContainerElement::GetProperty12(CValue& result) { result.SetInt(m_nState); }

void CContainerElement::AddChild(CElement* element, bool makeOwner) {
  NoteElementTreeChange();
  if (!element) return;
  if (element == m_pOwner) return;
  // The list's reference is taken once the list has grown: a failed growth leaves
  // the element's count as it was.
  m_tabChildren.push_back(element);
  element->AddRef();
  if (makeOwner) element->SetOwner(this);
  // Runs after the owner is set and covers the whole subtree, so aliases further down enter this
  // page's index too. On a page without an index, the subtree leaves the one it was in.
  EnterAliasesInIndex(element, PageAliasIndexOf(GetPage()));
  ForgetKeptStateAbove(this);
  if (makeOwner) ForgetKeptState(element);
}

void CContainerElement::AddLoadedChild(CElement* element) {
  NoteElementTreeChange();
  m_tabChildren.push_back(element);
  element->AddRef();
  element->SetOwner(this);
}

bool CContainerElement::RemoveChild(CElement* element) {
  NoteElementTreeChange();
  ForgetKeptStateAbove(this);
  auto found = std::find(m_tabChildren.begin(), m_tabChildren.end(), element);
  if (found == m_tabChildren.end()) return false;
  m_tabChildren.erase(found);
  // The child leaves the index and loses its owner while the list's reference still keeps it
  // alive.
  EnterAliasesInIndex(element, nullptr);
  element->SetOwner(nullptr);
  element->Release();
  return true;
}

void CContainerElement::AddChildFromFacade(CElementFacade* facade) {
  if (!facade) return;
  CElement& child = facade->GetElement();
  AddChild(&child, true);
  if (CContainerElement* container = child.AsContainer()) {
    // Registered after the child has joined the tree, with this element's page and the child's
    // current alias as both key and wish.
    container->RegisterNames(2, child.GetAlias(), child.GetAlias(), GetPage());
  }
}

bool CContainerElement::RemoveChildFromFacade(CElementFacade* facade) {
  return facade && RemoveChild(&facade->GetElement());
}

void CContainerElement::MoveChild(CElementFacade* facade, int32_t position) {
  NoteElementTreeChange();
  if (!facade || m_tabChildren.empty()) return;
  auto found = std::find(m_tabChildren.begin(), m_tabChildren.end(), &facade->GetElement());
  if (found == m_tabChildren.end()) return;
  const auto last = static_cast<int32_t>(m_tabChildren.size()) - 1;
  // Positions out of range move to the nearest end: with 4 children, 9 becomes 3 and -1 becomes 0.
  position = std::clamp(position, 0, last);
  const auto from = static_cast<int32_t>(found - m_tabChildren.begin());
  if (from == position) return;
  ForgetKeptStateAbove(this);
  CElement* child = *found;
  m_tabChildren.erase(found);
  // The position counts in the finished list: moving A to 2 in A, B, C, D first leaves B, C, D and
  // then gives B, C, A, D. The erase has freed a slot, so the insert needs no growth, and the
  // child's reference and owner stay as they are.
  m_tabChildren.insert(m_tabChildren.begin() + position, child);
}

CElement* CContainerElement::FindChild(const char16_t* name, const char* alias) {
  // With neither a name nor an alias there is nothing to match, so the children are not asked.
  if ((!name || !*name) && (!alias || !*alias)) return nullptr;
  for (CElement* child : m_tabChildren) {
    if (child->MatchesName(name, alias)) return child;
  }
  return nullptr;
}

uint32_t CCaptionedElement::GetMemoryFootprint(int32_t unused) {
  CRefString text;
  // An empty caption, or one that cannot be read as text, counts as length 0, so the container's
  // figure stands alone.
  const int32_t length =
      m_oCaption.IsEmpty() || m_oCaption.GetAsString(text, nullptr) >= kValueFirstError ? 0 : text.GetLength();
  return CContainerElement::GetMemoryFootprint(unused) + 2 * static_cast<uint32_t>(length);
}

}  // namespace qz
