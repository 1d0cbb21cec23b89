/*
 * Gives page elements their common behaviour: lifetime, naming, lookup by name or path, and
 * reading and writing properties by number. Questions about the page, the data context or the host
 * object climb the owner chain through virtual calls, and an element without an owner answers with
 * a fallback. A numbered write drops kept state, runs the setter from a constant table and then,
 * if asked, lets the page record the change. Facades and path lookups come with a reference the
 * caller must release, while FindElement and FindEnclosing answer plain pointers that add none.
 */
#include "controls/framework/element/Element.h"

#include <cstring>
#include <new>
#include <string>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementArena.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr int32_t kElementValueType = 31;
constexpr int32_t kDefaultPageVersion = 24;
constexpr uint32_t kPageFlag0 = 0x1;
constexpr uint32_t kPageFlag3 = 0x8;

// FindChildOfKind: the search flags of each kind.
int32_t FlagsOfKind(int32_t kind) {
  // The flags add up to 4 for kind 0, 14 for kinds 1 and 3, 15 for kind 2 and 12 for kind 4. An
  // unknown kind gives 0, which FindChildOfKind takes as "do not search".
  switch (kind) {
    case 0: return kFindChildren;
    case 1:
    case 3: return kFindChildren | kFindDescendants | kFindSelf;
    case 2: return kFindUpward | kFindSelf | kFindChildren | kFindDescendants;
    case 4: return kFindChildren | kFindDescendants;
    default: return 0;
  }
}

}  // namespace

const char16_t* NameOf(const CElement* element) { return element ? element->GetName() : u"(NULL)"; }

// Only stores the owner: no reference is taken on it and the element is not entered in a child
// list here. The count starts at 1, so the creator holds the first reference.
CElement::CElement(CElement* owner) : m_pOwner(owner), m_nUniqueId(NewElementIdentifier()) {}

// The facade lives exactly as long as its element unless it is replaced earlier, which is why
// holders of a facade keep a reference on the element.
CElement::~CElement() { delete m_pFacade; }

// Element memory is 8-aligned (ElementArena.cpp).
static_assert(alignof(CElement) <= 8);
void* CElement::operator new(size_t size) { return NewElementMemory(size); }

// Must stay paired with operator new above, because the memory does not come from the global heap
// functions directly.
void CElement::operator delete(void* element) noexcept { DeleteElementMemory(element); }

// Repeated calls answer the same facade, but each adds a reference to the element. An override of
// CreateFacade has to store its facade through ReplaceFacade, since the member is what is returned
// here, not the answer of CreateFacade.
CElementFacade* CElement::GetFacade() {
  if (!m_pFacade) CreateFacade();
  AddRef();
  return m_pFacade;
}

// After the count reaches 0 no member may be touched, so that branch returns a literal 0 instead
// of reading the count again.
int32_t CElement::Release() {
  if (--m_nRefCount == 0) {
    delete this;
    return 0;
  }
  return m_nRefCount;
}

CElementFacade* CElement::CreateFacade() {
  ReplaceFacade(new CElementFacade(*this));
  return m_pFacade;
}

// The old facade is deleted first, so pointers to it end here, and the argument must not be the
// facade already held.
void CElement::ReplaceFacade(CElementFacade* facade) {
  delete m_pFacade;
  m_pFacade = facade;
}

const char16_t* CElement::GetName() const { return m_sName.GetText(); }

void CElement::SetName(const char16_t* name) { m_sName.Set(name); }

IHostDataContext* CElement::GetDataContext() {
  // The page-engine manager's default data context serves elements without one.
  return m_pOwner ? m_pOwner->GetDataContext() : nullptr;
}

CElementFacade* CElement::GetItemByIndex(int32_t /*index*/, CXError* error) {
  if (error) error->SetError(errors::kErrNoIndexedAccess, NameOf(this));
  return nullptr;
}
// The qualified calls bypass virtual dispatch: a kind that overrides GetItemByIndex does not
// change this operation or GetItemByKey and must override them too. The 0 passed for a key has no
// meaning, as the index is ignored.
CElementFacade* CElement::GetItemByIndex2(int32_t index, CXError* error) { return CElement::GetItemByIndex(index, error); }
CElementFacade* CElement::GetItemByKey(const CValue& /*key*/, CXError* error) {
  return CElement::GetItemByIndex(0, error);
}

// The holder is used without a null check, so overrides of GetContextHolder must answer one. The
// object inside it may be null, and callers test for that.
IHostExecution* CElement::GetHostContext() { return GetContextHolder()->GetObject(); }
IHostExecution* CElement::GetHostObject() { return GetContextHolder()->GetObject(); }

CElement* CElement::FindChildOfKind(const char16_t* name, int32_t kind) {
  if (!name || !*name) return nullptr;
  const int32_t flags = FlagsOfKind(kind);
  return flags ? FindElement(name, nullptr, flags) : nullptr;
}

CElementFacade* CElement::GetEnclosingFacade() {
  CElement* enclosing = FindEnclosing(1);
  return enclosing ? enclosing->GetFacade() : nullptr;
}

// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined. Low
// 2 and high 1 give 0x100000002.
void CElement::SetUniqueId(uint32_t low, uint32_t high) { m_nUniqueId = (uint64_t{high} << 32) | low; }

int32_t CElement::SetAttachedObject(IHostCountedObject* /*object*/) { return 0; }

CElementFacade* CElement::GetOwnerFacade() { return m_pOwner ? m_pOwner->GetFacade() : nullptr; }

void CElement::GetTypeDisplayName(COwnedString& out) { GetControlTypeDisplayName(GetTypeCode(), out); }

int32_t CElement::GetTypeFlagBit0() const {
  return (GetControlTypeDef(GetTypeCode()).m_nFlags & kTypeFlagAction) != 0;
}

// An element on no page answers 1. Otherwise either bit of the mask 0x9 is enough: a flags word of
// 0x8 gives 1, 0x6 gives 0.
int32_t CElement::IsPageFlag3Or0() {
  IPageSite* page = GetPage();
  return !page || (page->GetFlagsWord() & (kPageFlag3 | kPageFlag0)) != 0;
}

int32_t CElement::GetValueType(int32_t /*kind*/) { return kElementValueType; }

int32_t CElement::HasProperty(uint16_t identifier) {
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* table = GetPropertyTable(count, stride);
  if (!table || stride <= 0) return 0;
  // The stride counts bytes, so the table is walked by byte address: with a stride of 8, the
  // identifiers of the first three entries lie at offsets 0, 8 and 16.
  const auto* bytes = reinterpret_cast<const uint8_t*>(table);
  for (int32_t i = 0; i < count; ++i) {
    if (*reinterpret_cast<const uint16_t*>(bytes + static_cast<size_t>(i) * static_cast<size_t>(stride)) == identifier) {
      return 1;
    }
  }
  return 0;
}

CElementFacade* CElement::GetColumnOwnerFacade() {
  if (!AsColumn() || !m_pOwner) return nullptr;
  return m_pOwner->GetFacade();
}

const uint16_t* CElement::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 0;
  stride = 0;
  return nullptr;
}

int32_t CElement::GetPositionNumber(int32_t /*row*/, int32_t /*column*/) { return 0; }

int32_t CElement::IsInCurrentPlane() { return m_pOwner ? m_pOwner->IsInCurrentPlane() : 0; }

// Builds the name from the outside in by recursion, so a control COL in TABLE on PAGE gives
// "PAGE.TABLE.COL". Owners that are not controls add no part.
void CElement::GetFullName(COwnedString& out) {
  CElement* enclosing = FindEnclosing(0);
  // FindEnclosing can fall back to the page element, which may be this very element; without the
  // second test the recursion would not end.
  if (enclosing && enclosing != this) {
    enclosing->GetFullName(out);
    // An enclosing element with an empty full name adds no dot, and the own name stands alone.
    if (out.Length() > 0) {
      out.AppendChar(u'.');
      out.Append(GetName());
      return;
    }
  }
  out.Set(GetName());
}

int32_t CElement::QueryInfo(IHostQuery& /*query*/, CQueryAnswer& answer) {
  answer.SetNoAnswer();
  return 1;
}

int32_t CElement::QueryInfoSafe(IHostQuery& query, CQueryAnswer& answer) {
  try {
    return QueryInfo(query, answer);
  } catch (const CXError&) {
    // QueryInfo may have filled part of the answer before it threw, so the answer is reset.
    // Exceptions of other types still reach the caller.
    answer.SetNoAnswer();
    return 1;
  }
}

CHostObjectHolder* CElement::GetContextHolder() {
  return m_pOwner ? m_pOwner->GetContextHolder() : &DefaultHostObjectHolder();
}

// The child and descendant flags do nothing here but are passed on unchanged, so an owner that
// overrides this search can use them.
CElement* CElement::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // Without children: the element itself, then upward with the same flags.
  if ((flags & kFindSelf) && MatchesName(name, alias)) return this;
  if ((flags & kFindUpward) && m_pOwner) return m_pOwner->FindElement(name, alias, flags);
  return nullptr;
}

// Either the name or the alias is enough. Names are compared without regard to case or accents,
// aliases byte for byte. Empty texts never match, so an unnamed element is not found by an empty
// name.
int32_t CElement::MatchesName(const char16_t* name, const char* alias) {
  if (name && *name && !m_sName.IsEmpty() &&
      CompareTexts(m_sName.GetText(), name, kStrIgnoreCase | kStrIgnoreAccents) == 0) {
    return 1;
  }
  if (alias && *alias) {
    const char* own = GetAlias();
    if (own && std::strcmp(own, alias) == 0) return 1;
  }
  return 0;
}

// The search starts at the owner, so the element itself is not considered on the way up. The page
// element is the answer only when the chain holds no suitable control, and null when there is no
// page either.
CElement* CElement::FindEnclosing(int32_t flags) {
  for (CElement* owner = m_pOwner; owner; owner = owner->m_pOwner) {
    if (!owner->AsControl()) continue;
    if ((flags & 1) && owner->GetTypeCode() == kTypeTabControl) continue;
    return owner;
  }
  IPageSite* page = GetPage();
  return page ? page->GetPageElement() : nullptr;
}

IPageSite* CElement::GetPage() { return m_pOwner ? m_pOwner->GetPage() : nullptr; }

// The name counts two bytes per UTF-16 unit plus two for the terminator: "AB" adds 6 to the object
// size.
uint32_t CElement::GetMemoryFootprint(int32_t /*unused*/) {
  return GetObjectSize() + 2 * static_cast<uint32_t>(std::char_traits<char16_t>::length(m_sName.GetText())) + 2;
}

IHostCountedObject* CElement::NotifyWithId(IHostExecution* host, const char16_t* argument) {
  return host ? host->DescribeElement(argument, m_nUniqueId) : nullptr;
}

// The host is checked first, so no full name is built without one. The text is a local that lasts
// only for the call.
IHostCountedObject* CElement::NotifyHostFullName() {
  IHostExecution* host = GetHostObject();
  if (!host) return nullptr;
  COwnedString fullName;
  GetFullName(fullName);
  return NotifyWithId(host, fullName.Get());
}

namespace {

// PageTracksChanges, inline in the dispatch by number, which asks it on every change.
// The cheapest answers first: an element on no page records nothing.
[[gnu::always_inline]] inline bool ElementPageTracksChanges(CElement& element, IPageSite*& page) {
  // This exit leaves the page argument untouched, so a caller should set it to null beforehand.
  if (HasHostFlag4()) return false;
  page = element.GetPage();
  if (!page) return false;
  const int32_t type = element.GetTypeCode();
  if (type == -1 || type == kTypeGroup) {
    // The page was already stored above and is cleared again, so that an excluded element does not
    // hand one out.
    page = nullptr;
    return false;
  }
  // In any other mode the answer is false although the page stays set; callers must go by the
  // result, not by the pointer.
  const int32_t mode = page->GetRunMode();
  return mode == 1 || mode == 2;
}

}  // namespace

bool CElement::PageTracksChanges(IPageSite*& page) { return ElementPageTracksChanges(*this, page); }

// Dispatch by number: one accessor per property of the list, in two tables of the
// accessors (one indirect call, where a switch would jump to a case first).
namespace {

using ElementSetter = void (CPropertyAccessors::*)(const CValue&);
using ElementGetter = void (CPropertyAccessors::*)(CValue&);

// Filled at compile time. The entries point to virtual accessors, so a call through them still
// reaches the override of the actual element kind.
struct CElementAccessorTable {
  ElementSetter setters[kPropertyNumberCount] = {};
  ElementGetter getters[kPropertyNumberCount] = {};
  constexpr CElementAccessorTable() {
#define QZ_TABLE_ROW(P, NAME, TYPE, FLAGS, LIST_NAME)          \
  setters[P] = &CPropertyAccessors::SetProperty##P; \
  getters[P] = &CPropertyAccessors::GetProperty##P;
#define QZ_NO_ROW(P, NAME, TYPE, FLAGS, LIST_NAME)
    // Rows that the list passes to the second macro expand to nothing. Their entries stay null,
    // and the dispatch refuses those numbers.
    QZ_PROPERTY_LIST(QZ_TABLE_ROW, QZ_NO_ROW)
#undef QZ_TABLE_ROW
#undef QZ_NO_ROW
  }
};
constexpr CElementAccessorTable kElementAccessors;

}  // namespace

// Kept state is dropped before the number is even checked, so a refused write drops it too. If the
// setter throws, no change is recorded.
void CElement::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  ForgetKeptState(this);
  // The unsigned cast lets one comparison cover both ends: -1 becomes 0xFFFFFFFF and fails the
  // upper bound.
  const auto index = static_cast<uint32_t>(property);
  if (index >= static_cast<uint32_t>(kPropertyNumberCount) || !kElementAccessors.setters[index]) {
    // This has to throw: if it returned, the next statement would call through a missing entry.
    PropertyNotImplemented();
  }
  (this->*kElementAccessors.setters[index])(value);
  IPageSite* page = nullptr;
  if (notify && ElementPageTracksChanges(*this, page)) {
    page->RecordPropertyChange(this, CPropertyChange{property, {-1, -1, -1, -1, -1}});
  }
}

// Uses the same range check as the setter, but a read neither drops kept state nor records
// anything.
void CElement::GetPropertyByNumber(int32_t property, CValue& result) {
  const auto index = static_cast<uint32_t>(property);
  if (index >= static_cast<uint32_t>(kPropertyNumberCount) || !kElementAccessors.getters[index]) {
    PropertyNotImplemented();
  }
  (this->*kElementAccessors.getters[index])(result);
}

void CElement::SetProperty0(const CValue& value) {
  CRefString text;
  static_cast<void>(value.GetAsString(text, nullptr));
  SetName(text.GetText());
  // Sent after the name is stored, so a receiver that reads it back sees the new one.
  NotifyPropertyChange(kPropName);
}

void CElement::GetProperty0(CValue& result) { RequireRefOk(result.SetText110(GetName())); }

// The full name is worked out on each read, so renaming an enclosing control shows at once.
void CElement::GetProperty62(CValue& result) {
  COwnedString fullName;
  GetFullName(fullName);
  RequireRefOk(result.SetText(fullName.Get()));
}

// For "A.B" without a host, A is searched from this element in all directions, then B only below
// A. An empty part, as in ".A", "A..B" or "A.", gives null.
CElement* CElement::FindElementByPath(const char16_t* path) {
  if (!path || !*path) return nullptr;
  if (IHostExecution* host = GetHostObject()) {
    CElementFacade* facade = host->FindElementByPath(path);
    // No AddRef here, unlike the local search below: the reference is expected to come with the
    // host's facade.
    return facade ? &facade->GetElement() : nullptr;
  }
  CElement* found = this;
  int32_t flags = kFindUpward | kFindSelf | kFindChildren | kFindDescendants;
  const char16_t* part = path;
  while (found) {
    const char16_t* end = part;
    while (*end && *end != u'.') ++end;
    COwnedString name;
    name.SetN(part, static_cast<int32_t>(end - part));
    if (name.Length() == 0) return nullptr;
    found = found->FindElement(name.Get(), nullptr, flags);
    // Later parts leave out the upward and self flags, so the search cannot climb out of the
    // element just found.
    flags = kFindChildren | kFindDescendants;
    if (!*end) break;
    part = end + 1;
  }
  // Only the final element gets a reference; those passed on the way are merely borrowed.
  if (found) found->AddRef();
  return found;
}

CElementFacade* CElement::GetDescendantFacade(int32_t n) {
  CContainerElement* container = AsContainer();
  CElement* descendant = container ? container->GetDescendant(n) : nullptr;
  return descendant ? descendant->GetFacade() : nullptr;
}

CElementFacade* CElement::GetChildFacadeByName(const char16_t* name) {
  CContainerElement* container = AsContainer();
  CElement* child = container ? container->FindChild(name, nullptr) : nullptr;
  return child ? child->GetFacade() : nullptr;
}

// An element is not its own descendant, and a null argument gives false because the loop ends
// before null is compared.
bool CElement::IsDescendantOf(const CElement* element) const {
  for (const CElement* owner = m_pOwner; owner; owner = owner->m_pOwner) {
    if (owner == element) return true;
  }
  return false;
}

CElement* CElement::FindEnclosingInternalPage() {
  for (CElement* owner = m_pOwner; owner; owner = owner->m_pOwner) {
    if (owner->GetTypeCode() == kTypeInternalPage) return owner;
  }
  return nullptr;
}

// The default is used only when there is no host object; otherwise the host's answer is returned
// as it is.
int32_t CElement::QueryHostFlag(int32_t flag, int32_t defaultValue) {
  IHostExecution* host = GetHostObject();
  return host ? host->QueryFlag(m_nUniqueId, flag, GetAttachedObject()) : defaultValue;
}

int32_t CElement::QueryHostFlag16(int32_t defaultValue) {
  IHostExecution* host = GetHostObject();
  return host ? host->QueryFlag16(m_nUniqueId, GetAttachedObject()) : defaultValue;
}

// Does nothing for an element that is not a container. A throw in one step skips the later ones,
// and finished steps are not undone; only the missing-property exception is translated, others
// pass through.
void CElement::RunInitialization(int32_t argument) {
  CContainerElement* container = AsContainer();
  if (!container) return;
  try {
    container->Refresh(argument, argument);
    container->CreateHelpers(argument);
    container->PrepareOutput(argument);
  } catch (const CXPropNomImplemente&) {
    ThrowModuleError(errors::kErrUnimplementedProperty);
  }
}

int32_t CElement::GetPageVersion() {
  IPageSite* page = GetPage();
  return page ? page->GetCreatorVersion() : kDefaultPageVersion;
}

// Like IsPageFlag3Or0 it says yes without a page, but bit 0 does not count: a flags word of 0x1
// gives false here and 1 there.
bool CElement::IsPageFlag3() {
  IPageSite* page = GetPage();
  return !page || (page->GetFlagsWord() & kPageFlag3) != 0;
}

// Replaces the previous text of the output: name "ROW" with index 3 gives "ROW[3]". The index is
// written as passed, without a range check or a change of base.
void CElement::FormatIndexedName(int32_t index, COwnedString& out) const {
  out.Set(GetName());
  out.AppendChar(u'[');
  out.AppendInt(index);
  out.AppendChar(u']');
}

}  // namespace qz
