#include "engine/page/Page.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <cstring>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/TreeGeneration.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/groups/ControlGroup.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/host/HostInterfaces.h"
#include "engine/PageEngine.h"
#include "engine/page/CrLfList.h"
#include "engine/page/PageRules.h"
#include "engine/host/LanguageContext.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "platform/CodePage1252.h"

namespace qz {

namespace {

constexpr int32_t kOptionNoOrder = 6;
}  // namespace

extern const bool kPageKindCreatorInstalled;

CPage::CPage(CElement* owner, int32_t flag, const CUrlParts* target) : CVisualElement(owner, 0) {
  (void)kPageKindCreatorInstalled;
  m_nPageFlags = kFlagPositiveParam | (flag ? kFlagConstructed : 0u);
  if (target) m_oTarget.CopyFromAccessors(*target);
  m_nPageOptions = 1u << kOptionNoOrder;
  CreateStyleSet();
  m_nPageFlags &= ~kFlagNoLinkRecord;
  // The page belongs to the manager that makes it; one that takes it in later hands
  // its own side.
  if (CPageEngine* engine = GetPageEngine()) m_pEngineSide = engine->GetEngineSide();
}

CPage::~CPage() {
  // The access list and the pending answer go on every path (a failed answer write
  // leaves the state at 0 with both still held).
  m_oTracking.End();
  m_oAliasCache.ReleaseAll();
  m_oAttributeProxies.Clear();
  m_oGroups.ReleaseObjects();
  ReleaseHostObjects();
  ReleaseSyncVariables();
  SetHostRef(nullptr);
  m_oContextHolder.Detach(false, false);
  m_aElements.clear();
  // A database context that Open kept or derived goes with the page.
  if ((m_nPageFlags & kFlagContextKept) && m_pDataContext) {
    if (IPageHostObject* pageHost = GetPageHostObject()) pageHost->ReleaseDataContext(m_pDataContext);
  }
  m_pDataContext = nullptr;
}

IHostDataContext* CPage::GetDataContext() {
  if (m_pDataContext) return m_pDataContext;
  CPageEngine* manager = GetPageEngine();
  return manager ? manager->GetSecondInterface()->GetDefaultDataContext() : nullptr;
}

int32_t CPage::IsUnicodeElement() {
  const bool recompute = HasHostFlag4();
  if (recompute || !(m_nPageFlags & kFlagUnicodeKnown)) {
    for (size_t i = 0; i < m_aElements.size() && !(m_nPageFlags & kFlagUnicode); ++i) {
      CElement* element = m_aElements[i];
      const int32_t type = element->GetTypeCode();
      if (element->IsUnicodeElement() || HasKindFlag(type, kKindUnicodeText)) {
        m_nPageFlags |= kFlagUnicode;
      }
    }
    if (!recompute) m_nPageFlags |= kFlagUnicodeKnown;
  }
  return (m_nPageFlags & kFlagUnicode) != 0;
}

void CPage::Detach(void* record) {
  // The image set's handle on the store's data file closes with the page's detach.
  m_pImageSet.reset();
  CVisualElement::Detach(record);
}

void CPage::SetHostRef(IHostCountedObject* object) {
  if (object == m_pHostRef) return;
  if (object) object->AddRef();
  if (m_pHostRef) m_pHostRef->Release();
  m_pHostRef = object;
}

void CPage::RecordPropertyChange(CElement* element, const CPropertyChange& change) {
  RecordChange(element, CPropertyRef::FromChange(change));
}

bool CPage::EnterEventContext() {
  IHostLanguageContext* language = GetLanguageContextOfPage();
  if (!language) return false;
  m_tabEventScopes.reserve(m_tabEventScopes.size() + 1);
  m_tabEventScopes.push_back(std::make_unique<CPageContextScope>(*language, &m_oContextRecord));
  return true;
}

void CPage::LeaveEventContext() {
  if (!m_tabEventScopes.empty()) m_tabEventScopes.pop_back();
}

int32_t CPage::GetCreatorVersion() { return GenerationOfFormat(m_nFormat); }

// ---- element list and lookup ----------------------------------------------------------------

void CPage::AddControl(CControl* control) {
  if (control) m_aElements.push_back(control);
}

void CPage::RemoveControl(CControl* control) { RemoveElement(control); }

int32_t CPage::RemoveElement(CElement* element) { return m_aElements.erase(element) ? 0 : -1; }

void CPage::EnterInAliasMap(const char* key, CElement* element) {
  // Alias mode 1 enters elements in the map set for it (an internal page registering
  // what it shows); a page without one keeps nothing.
  if (m_pAliasMap) m_pAliasMap->EnterAlias(key, element);
}

CElement* CPage::FindElementNotCached(const char* name, bool allowAttribute) {
  if (!name || !*name) return nullptr;
  const bool useCache = !HasHostFlag4();
  CElement* found = nullptr;
  if (useCache) {
    found = FindInTreeIndex(name);
    if (!found) found = FindBeyondTree(nullptr, name, kFindSelf | kFindChildren | kFindDescendants);
  } else {
    found = FindElement(nullptr, name, kFindSelf | kFindChildren | kFindDescendants);
  }
  // The page itself is never cached: the cache's reference would keep it alive.
  if (found && useCache && found != this) {
    const char* alias = found->GetAlias();
    m_oAliasCache.Add(alias && *alias ? alias : name, found);
  }
  if (!found && allowAttribute) return m_oAttributeProxies.Find(platform::Cp1252ToUtf16(name).c_str());
  return found;
}

namespace {

constexpr uint64_t kNoGeneration = UINT64_MAX;
// Searches of unchanged trees that walk them before the index is made: making it costs
// about one walk, and its slots about 40 bytes per element for as long as the page
// lives.
constexpr uint32_t kTreeWalksBeforeIndex = 16;

// Elements that search below themselves their own way (table rows, row and cell
// references, a page inside the page): with one of them in the tree, only the search
// itself can say what it finds.
bool SearchesItsOwnWay(CElement* element) {
  const int32_t type = element->GetTypeCode();
  if (HasKindFlag(type, kKindOwnSearch)) return true;
  // A control is never a page: only other containers need the type test.
  return !element->AsControl() && element->AsContainer() && dynamic_cast<CPage*>(element);
}

// The index places an alias by the hash's low bits. Aliases of one page mostly differ
// in their last characters ("EDT_17", "EDT_18"), which the cache's hash leaves poorly
// spread over those bits: one more round of mixing takes a page of a few hundred
// controls from about two probes per alias to fewer than 1.4.
uint64_t HashTreeAlias(const char* alias) {
  uint64_t hash = CAliasCache::HashKey(alias, std::strlen(alias));
  hash *= 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  return hash ? hash : 1;  // 0 marks a free slot
}

// Enters the aliases below the container in the order in which the tree search meets
// them (the container's children, then each child's subtree); the first element met
// keeps an alias. False when an element searches its own way.
bool EnterTreeAliases(CContainerElement& container, CPage::CTreeAliases& index) {
  const int32_t count = container.GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    CElement* child = container.GetChild(i);
    if (SearchesItsOwnWay(child)) return false;
    const char* alias = child->GetAlias();
    if (alias && *alias) index.Add(alias, child);
  }
  for (int32_t i = 0; i < count; ++i) {
    CContainerElement* below = container.GetChild(i)->AsContainer();
    if (below && below->GetChildCount() != 0 && !EnterTreeAliases(*below, index)) return false;
  }
  return true;
}

}  // namespace

void CPage::CTreeAliases::Clear() {
  m_tabSlots.clear();
  m_nUsed = 0;
}

void CPage::CTreeAliases::Reserve(size_t aliases) {
  if (m_nUsed != 0) return;
  size_t size = 64;
  while (size < aliases * 2 + 2) size *= 2;
  if (size > m_tabSlots.size()) m_tabSlots.assign(size, CSlot{});
}

void CPage::CTreeAliases::Add(const char* alias, CElement* element) {
  if ((m_nUsed + 1) * 2 > m_tabSlots.size()) {
    std::vector<CSlot> slots(m_tabSlots.empty() ? 64 : m_tabSlots.size() * 2);
    slots.swap(m_tabSlots);
    for (const CSlot& slot : slots) {
      if (slot.nHash) m_tabSlots[FreeSlot(slot.nHash)] = slot;
    }
  }
  const uint64_t hash = HashTreeAlias(alias);
  const size_t at = Probe(alias, hash);
  if (m_tabSlots[at].nHash) return;  // the first element met keeps the alias
  m_tabSlots[at] = {hash, element};
  ++m_nUsed;
}

size_t CPage::CTreeAliases::FreeSlot(uint64_t hash) const {
  const size_t mask = m_tabSlots.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  while (m_tabSlots[at].nHash) at = (at + 1) & mask;
  return at;
}

size_t CPage::CTreeAliases::Probe(const char* alias, uint64_t hash) const {
  const size_t mask = m_tabSlots.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  for (; m_tabSlots[at].nHash; at = (at + 1) & mask) {
    const CSlot& slot = m_tabSlots[at];
    if (slot.nHash == hash && std::strcmp(slot.pElement->GetAlias(), alias) == 0) break;
  }
  return at;
}

CElement* CPage::CTreeAliases::Find(const char* alias) const {
  if (m_tabSlots.empty()) return nullptr;
  return m_tabSlots[Probe(alias, HashTreeAlias(alias))].pElement;
}

CElement* CPage::FindInTreeIndex(const char* alias) {
  const uint64_t generation = GetElementTreeGeneration();
  if (generation != m_nTreeIndexGeneration) {
    // Made again once the element trees held still for a few searches: while they
    // keep changing, or while a page searches them only a few times (as a request
    // does for its posted names, which the alias cache then answers), each search
    // walks the tree as it is, and the page holds no index between its requests.
    if (generation != m_nTreeSeenGeneration) {
      m_nTreeSeenGeneration = generation;
      m_nTreeSearchesSeen = 0;
    }
    m_oTreeAliases.Clear();
    m_nTreeIndexGeneration = kNoGeneration;
    if (++m_nTreeSearchesSeen <= kTreeWalksBeforeIndex) {
      return CVisualElement::FindElement(nullptr, alias, kFindChildren | kFindDescendants);
    }
    bool made = false;
    try {
      // Room for every listed element at once rather than growing through the walk.
      m_oTreeAliases.Reserve(m_aElements.SizeBound());
      made = EnterTreeAliases(*this, m_oTreeAliases);
    } catch (const std::bad_alloc&) {
      // Without the index the tree is searched, as before it existed.
    }
    if (!made) m_oTreeAliases.Clear();
    m_bTreeIndexUsable = made;
    m_nTreeIndexGeneration = generation;
  }
  if (!m_bTreeIndexUsable) return CVisualElement::FindElement(nullptr, alias, kFindChildren | kFindDescendants);
  return m_oTreeAliases.Find(alias);
}

CElement* CPage::FindProxyControl(const char16_t* name) { return FindElement(name, nullptr, 12); }

namespace {}  // namespace

std::vector<CElement*> CPage::PagersOf(CElement* list) {
  std::vector<CElement*> pagers;
  if (!list) return pagers;
  const char16_t* listName = list->GetName();
  for (CElement* element : m_aElements.OfType(kTypePager)) {
    auto* pager = dynamic_cast<ITrackedKind*>(element);
    const char16_t* pagedName = pager ? pager->GetPagedListName() : nullptr;
    if (pagedName && CompareTextsLocale(pagedName, -1, listName, -1, kStrIgnoreCase | kStrIgnoreAccents) == 0) {
      pagers.push_back(element);
    }
  }
  return pagers;
}

void CPage::ElementTreeChanged(CElement* element, CElement* other) {
  m_oAttributeProxies.Clear();
  m_oTreeAliases.Clear();
  m_nTreeIndexGeneration = kNoGeneration;
  if (element && !other) {
    // The entries of the element and of everything below it: they left the tree or
    // were renamed with it.
    m_oAliasCache.RemoveIf(
        [element](CElement* cached) { return cached == element || cached->IsDescendantOf(element); });
  } else {
    m_oAliasCache.ReleaseAll();
  }
  auto tellEnclosing = [](CElement* changed) {
    for (CElement* owner = changed->GetOwner(); owner; owner = owner->GetOwner()) {
      if (CControl* control = owner->AsControl()) control->OnTreeChanged(changed, nullptr);
    }
  };
  if (element) tellEnclosing(element);
  if (other) {
    tellEnclosing(other);
    if (CControl* control = other->AsControl()) control->OnTreeChanged(nullptr, other);
  }
  if (!element && !other) {
    for (CElement* listed : m_aElements) {
      if (CControl* control = listed->AsControl()) control->OnTreeChanged(nullptr, nullptr);
    }
  }
  if (m_nCloneListState != 0) m_nCloneListState = 2;
  m_bOrderDirty = 1;
}

// ---- options --------------------------------------------------------------------------------------

int32_t CPage::SetOption(int32_t bit, bool on) {
  if (bit < 0 || bit > 63) return -1;
  uint32_t& word = bit < 32 ? m_nPageOptions : m_nPageFlags;
  const uint32_t mask = 1u << (bit & 31);
  word = on ? (word | mask) : (word & ~mask);
  return bit < 32 ? 0 : 1;
}

bool CPage::HasOption(int32_t bit) const {
  if (bit < 0 || bit > 63) return false;
  return ((bit < 32 ? m_nPageOptions : m_nPageFlags) >> (bit & 31)) & 1u;
}

// ---- groups -----------------------------------------------------------------------------------------

bool CPage::HasGroupName(const char16_t* name) const { return m_oGroups.Has(name); }
void CPage::AddGroupName(const char16_t* name) { m_oGroups.Add(name); }
void CPage::RemoveGroupName(const char16_t* name) { m_oGroups.Remove(name); }
void CPage::RenameGroupName(const char16_t* oldName, const char16_t* newName) { m_oGroups.Rename(oldName, newName); }
const char16_t* CPage::GetGroupName(int32_t i) { return m_oGroups.GetName(i); }
void CPage::CollectGroupMembers(const char16_t* name, std::vector<CElement*>& members) {
  m_oGroups.CollectMembers(name, members);
}

void CPage::SetGroupProperty(int32_t property, const CValue& value, const char16_t* name) {
  std::vector<CElement*> members;
  CollectGroupMembers(name, members);
  for (CElement* member : members) {
    // A member that lacks the property is passed over.
    try {
      member->SetPropertyByNumber(property, value, 1);
    } catch (const CXPropNomImplemente&) {
    }
  }
}

bool CPage::GetGroupProperty(CValue& value, int32_t property, const char16_t* name) {
  std::vector<CElement*> members;
  CollectGroupMembers(name, members);
  for (CElement* member : members) {
    try {
      member->GetPropertyByNumber(property, value);
      return true;
    } catch (const CXPropNomImplemente&) {
    }
  }
  return false;
}

void CPage::SetGroupVisible(const char16_t* name, bool visible) {
  std::vector<CElement*> members;
  CollectGroupMembers(name, members);
  CValue value;
  value.SetBoolean(visible ? 1 : 0);
  for (CElement* member : members) {
    if (CControl* control = member->AsControl()) {
      control->SetVisible(visible, false);
      if (m_oTracking.RecordsChanges()) RecordChange(control, CPropertyRef::Plain(kPropVisible));
    } else {
      try {
        member->SetPropertyByNumber(18, value, 0);
      } catch (const CXPropNomImplemente&) {
      }
    }
  }
}

// ---- lifecycle --------------------------------------------------------------------------------------

void CPage::RunLoadEvents(void* /*context*/, bool skipFill) {
  CElementRef hold((AddRef(), this));
  // Each control's init operation in turn (a table runs its bands' and columns' too).
  if (!RunInitEvents(*this, *this, nullptr) || !IsActive()) return;
  if (!skipFill && !FillElementsFromBindings()) return;
  for (int32_t event : {kEventLoadA, kEventLoadB}) {
    RunEvent(this, event, m_oTracking.State(), nullptr);
    if (!IsActive()) return;
  }
}

void CPage::Refresh() {
  CElementRef hold((AddRef(), this));
  for (int32_t event : {kEventLoadA, kEventLoadB}) {
    if (!IsActive()) return;
    RunEvent(this, event, m_oTracking.State(), nullptr);
  }
}

bool CPage::FillElementsFromBindings() {
  const std::vector<CElement*> copy = m_aElements;
  CElementRef hold((AddRef(), this));
  for (CElement* element : copy) {
    if (CControl* control = element->AsControl()) control->FillFromBinding();
    if (!IsActive()) return false;
  }
  return true;
}

bool CPage::Close(void* /*context*/, int32_t /*info*/, int32_t reason) {
  if (!IsActive()) return true;
  if (m_bClosing) return false;
  m_bClosing = 1;
  // A closing that fails before its end (memory running out in the host's notice or in
  // the closing event) leaves the page open, whole and closable again.
  struct CClosingReset {
    CPage& page;
    bool bDone = false;
    ~CClosingReset() {
      if (!bDone) page.m_bClosing = 0;
    }
  } closingReset{*this};
  if (m_oTracking.State() != kTrackIdle) {
    if (IPageHostObject* pageHost = GetPageHostObject()) {
      CElementFacade* facade = GetFacade();
      const CElementRef facadeReference(this);  // the facade's reference goes back on every path
      pageHost->PageClosing(facade, reason);
    }
  }
  // The closing event, in the page's context: its value is kept (property 61); a host
  // that answers false keeps the page open.
  if (IHostExecution* host = GetHostObject()) {
    CXError error;
    int32_t accepted = 0;
    {
      IHostLanguageContext* language = GetLanguageContextOfPage();
      std::optional<CPageContextScope> scope;
      if (language) scope.emplace(*language, &m_oContextRecord);
      accepted = RunElementEventCode(kEventClose, this, host, &error, &m_oReturnValue);
    }
    if (!accepted) {
      m_bClosing = 0;
      return false;
    }
  }
  closingReset.bDone = true;
  m_bClosing = 0;
  if (IsActive()) {
    Detach(nullptr);
    ClearRegisteredHostObjects();
    CPageEngine* engine = GetPageEngine();
    if (engine && !HasHostFlag4()) {
      // A notice that finds no memory does not stop the closing half-way.
      try {
        engine->ElementTreeChanged(this, nullptr);
      } catch (const std::bad_alloc&) {
      }
    }
    ReleaseSyncVariables();
    m_oContextHolder.Detach(false, false);
    m_nPageFlags &= ~kFlagOpening;
    CElementRef hold((AddRef(), this));
    if (CPageEngine* manager = GetPageEngine()) {
      if (manager->GetCurrentPage() == this) manager->SetCurrentPage(nullptr);
      manager->RemovePage(this);
    }
    m_nPageFlags &= ~kFlagOpen;
  }
  return true;
}

// ---- host objects and synchronised variables -------------------------------------------------------

IRegisteredHostObject* CPage::RegisterHostObject(IRegisteredHostObject* object, CElement* element, int32_t mode) {
  if (!object) return nullptr;
  if (!(m_nPageFlags & kFlagHostObjectsValid)) {
    // The first registration checks the page's facade with the manager's host object.
    if (IPageHostObject* pageHost = GetPageHostObject()) {
      CXError error;
      CElementFacade* facade = GetFacade();
      const bool valid = pageHost->ValidateFacade(facade, &error);
      facade->Release();
      if (!valid) throw _CXErrorModule31(error);
    }
    m_nPageFlags |= kFlagHostObjectsValid;
  }
  for (size_t i = 0; i < m_aRegisteredObjects.size(); ++i) {
    IRegisteredHostObject* found = m_aRegisteredObjects[i];
    CElement* owner = m_aRegisteredOwners[i];
    const bool sameElement = owner == element || (element && owner->GetUniqueId() == element->GetUniqueId() &&
                                                  std::string(owner->GetAlias()) == element->GetAlias());
    if (!sameElement || found->GetObjectType() != object->GetObjectType() ||
        found->GetObjectKind() != object->GetObjectKind()) {
      continue;
    }
    if (mode == 1) {
      object->AddRef();
      m_aRegisteredObjects[i] = object;
      found->Release();
      return object;
    }
    if (mode == 2) found->Absorb(object);
    return found;
  }
  // Both lists grow first; the references are taken once the pair is in.
  m_aRegisteredObjects.reserve(m_aRegisteredObjects.size() + 1);
  m_aRegisteredOwners.reserve(m_aRegisteredOwners.size() + 1);
  m_aRegisteredObjects.push_back(object);
  m_aRegisteredOwners.push_back(element);
  object->AddRef();
  if (element) element->AddRef();
  return object;
}

IRegisteredHostObject* CPage::FindRegisteredHostObject(int32_t type, int32_t kind, CElement* element) {
  auto find = [&](int32_t wantedKind) -> IRegisteredHostObject* {
    for (size_t i = 0; i < m_aRegisteredObjects.size(); ++i) {
      IRegisteredHostObject* object = m_aRegisteredObjects[i];
      if (m_aRegisteredOwners[i] == element && object->GetObjectType() == type &&
          object->GetObjectKind() == wantedKind) {
        return object;
      }
    }
    return nullptr;
  };
  if (kind == 2 || kind == 3) {
    if (IRegisteredHostObject* first = find(1)) return first;
    if (kind == 3) return nullptr;
  }
  return find(0);
}

void CPage::ClearRegisteredHostObjects() { ReleaseHostObjects(); }

IHostLanguageContext* CPage::GetLanguageContextOfPage() {
  IHostProject* project = m_pContextProject;
  if (!project) {
    CPageEngine* manager = GetPageEngine();
    project = manager ? manager->GetCurrentProject() : nullptr;
  }
  return project ? project->GetLanguageContext() : nullptr;
}

void CPage::ReleaseHostObjects() {
  std::vector<IRegisteredHostObject*> objects;
  std::vector<CElement*> owners;
  objects.swap(m_aRegisteredObjects);
  owners.swap(m_aRegisteredOwners);
  for (IRegisteredHostObject* object : objects) object->Release();
  for (CElement* owner : owners) {
    if (owner) owner->Release();
  }
}

void CPage::AddSyncVariable(IHostCountedObject* variable, const char16_t* parentName, int32_t parentType) {
  if (!variable) return;
  for (const CSyncVariable& entry : m_aSyncVariables) {
    if (entry.pVariable == variable) return;
  }
  m_aSyncVariables.push_back({variable, parentName ? parentName : u"", parentType});
  variable->AddRef();  // once listed, so that a failed insert takes nothing
}

void CPage::ReleaseSyncVariables() {
  std::vector<CSyncVariable> variables;
  variables.swap(m_aSyncVariables);
  for (CSyncVariable& entry : variables) entry.pVariable->Release();
}

}  // namespace qz
