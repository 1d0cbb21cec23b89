/*
 * Hands the host's calls on to one element, held by reference, and turns exceptions into plain
 * fallback answers through GuardedEntry. The facade keeps no state of its own: counting, names,
 * identifiers and lookups live in the element, so two calls share data only through it. Lookups
 * that answer a facade go through FacadeOf or an element method that answers one, while those that
 * answer a CElement pass the bare pointer and add no reference here. The fallback given to the
 * guard is part of each operation's contract, since it is what the host sees after a failure.
 */
#include "controls/framework/facades/ElementFacade.h"

#include <new>

#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// The helper object elements hand out: its own operations answer 0, 1.0 and itself.
class CElementHelperObject final : public IHostCountedObject {
 public:
  // The count is a plain integer without atomic steps, so calls on one object must not overlap
  // across threads.
  void AddRef() override { ++m_nCount; }
  void Release() override {
    // The last Release destroys the object, so the caller must not touch it afterwards. The class
    // is final, so this delete always sees the complete type.
    if (--m_nCount == 0) delete this;
  }
  // The order of these three declarations sets their order in the virtual table, so a new virtual
  // method belongs after them.
  virtual int32_t Answer0() { return 0; }
  virtual double AnswerOne() { return 1.0; }
  virtual CElementHelperObject* Self() { return this; }

 private:
  // Starts at 1 for the creator: a new object needs no AddRef, and one Release without any AddRef
  // already deletes it.
  int32_t m_nCount = 1;
};

}  // namespace

// The reference the caller must give back comes from the element's GetFacade; nothing is added
// here. The null test lets callers pass a failed lookup straight in.
CElementFacade* CElementFacade::FacadeOf(CElement* element) { return element ? element->GetFacade() : nullptr; }

// Ends only the facade and leaves the element alone. Calling it while the element still holds its
// pointer to the facade would leave that pointer dangling.
void CElementFacade::Delete() noexcept { delete this; }
void CElementFacade::AddRef() noexcept {
  GuardedEntry([&] { m_element.AddRef(); });
}
// The facade has no count of its own. When this gives back the last reference, the element may go
// and take the facade with it, so no member may be used after the inner call.
int32_t CElementFacade::Release() noexcept {
  return GuardedEntry([&] { return m_element.Release(); });
}

const char16_t* CElementFacade::GetName() noexcept {
  return GuardedEntry([&] { return m_element.GetName(); });
}
void CElementFacade::SetName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_element.SetName(name); });
}
uint64_t CElementFacade::GetUniqueId() noexcept {
  return GuardedEntry([&] { return m_element.GetUniqueId(); });
}
uint64_t CElementFacade::NewUniqueId() noexcept {
  return GuardedEntry([&]() -> uint64_t {
    // The 64-bit identifier is split because the element takes two 32-bit halves, low half first.
    // For example 0x0000000100000002 is passed as low 2 and high 1.
    const uint64_t id = NewElementIdentifier();
    m_element.SetUniqueId(static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32));
    // Reads the identifier back from the element, so the host gets what is really stored rather
    // than the generated number.
    return m_element.GetUniqueId();
  });
}
IHostDataContext* CElementFacade::GetDataContext() noexcept {
  return GuardedEntry<IHostDataContext*>(nullptr, [&] { return m_element.GetDataContext(); });
}
// The error object goes to both the guard and the element: the guard can report a thrown failure
// in it, the element one that it finds without throwing.
CElementFacade* CElementFacade::GetItemByIndex(int32_t index, CXError* error) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByIndex(index, error); });
}
IHostExecution* CElementFacade::GetHostContext() noexcept {
  return GuardedEntry<IHostExecution*>(nullptr, [&] { return m_element.GetHostContext(); });
}
// Runs the same element search as FindChildOfKind but answers the facade of the child, which costs
// the caller a Release. No match gives null through FacadeOf.
CElementFacade* CElementFacade::FindChildFacade(const char16_t* name, int32_t kind) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return FacadeOf(m_element.FindChildOfKind(name, kind)); });
}
CElementFacade* CElementFacade::GetFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetFacade(); });
}
// Answers the element pointer as the search gives it. No reference is taken here, so the caller
// has nothing to release for it.
CElement* CElementFacade::FindChildOfKind(const char16_t* name, int32_t kind) noexcept {
  return GuardedEntry<CElement*>(nullptr, [&] { return m_element.FindChildOfKind(name, kind); });
}
CElement* CElementFacade::GetElementSecond() noexcept { return &m_element; }
int32_t CElementFacade::GetTypeCode() noexcept {
  return GuardedEntry([&] { return m_element.GetTypeCode(); });
}
CElementFacade* CElementFacade::GetEnclosingFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetEnclosingFacade(); });
}
void CElementFacade::SetUniqueId(uint32_t low, uint32_t high) noexcept {
  GuardedEntry([&] { m_element.SetUniqueId(low, high); });
}
IElementObject* CElementFacade::GetElementObject() noexcept {
  return GuardedEntry([&] { return m_element.GetElementObject(); });
}
int32_t CElementFacade::SetAttachedObject(IHostCountedObject* object) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.SetAttachedObject(object); });
}
IHostCountedObject* CElementFacade::GetAttachedObject() noexcept {
  return GuardedEntry([&] { return m_element.GetAttachedObject(); });
}
CElementFacade* CElementFacade::GetItemByIndex2(int32_t index, CXError* error) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByIndex2(index, error); });
}
CElementFacade* CElementFacade::GetItemByKey(const CValue& key, CXError* error) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByKey(key, error); });
}
CElementFacade* CElementFacade::GetOwnerFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetOwnerFacade(); });
}
void CElementFacade::GetTypeDisplayName(COwnedString& out) noexcept {
  GuardedEntry([&] { m_element.GetTypeDisplayName(out); });
}
// The fallback is 1, unlike the 0 that the other yes-or-no queries here give, so after a failure
// the host reads a yes.
int32_t CElementFacade::IsPageFlag3Or0() noexcept {
  return GuardedEntry<int32_t>(1, [&] { return m_element.IsPageFlag3Or0(); });
}
int32_t CElementFacade::GetValueType(int32_t kind) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetValueType(kind); });
}
int32_t CElementFacade::HasProperty(uint16_t identifier) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.HasProperty(identifier); });
}
IHostCountedObject* CElementFacade::CreateHelperObject() noexcept {
  // The non-throwing new answers null when memory runs out. Otherwise the initial count of 1
  // passes to the caller as its reference.
  return GuardedEntry([&] { return new (std::nothrow) CElementHelperObject(); });
}
const char16_t* CElementFacade::GetCloneInfo() noexcept {
  return GuardedEntry([&] { return m_element.GetCloneInfo(); });
}
CElement* CElementFacade::FindChildOfKindSecond(const char16_t* name, int32_t kind) noexcept {
  // Goes through the virtual FindChildOfKind and not to the element, so a facade that overrides
  // that operation changes both positions at once.
  return GuardedEntry([&]() -> CElement* { return FindChildOfKind(name, kind); });
}
CElementFacade* CElementFacade::GetVisualFacade() noexcept {
  // AsVisual serves only as a test. The facade answered is that of this same element, with a new
  // reference, and null means the element is not visual.
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.AsVisual() ? FacadeOf(&m_element) : nullptr; });
}
CElementFacade* CElementFacade::GetPageFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] {
    IPageSite* page = m_element.GetPage();
    // Two steps can come up empty: an element without a page is caught here, and a page without an
    // element is caught in FacadeOf.
    return page ? FacadeOf(page->GetPageElement()) : nullptr;
  });
}
const char* CElementFacade::GetAlias() noexcept {
  return GuardedEntry([&] { return m_element.GetAlias(); });
}
CElementFacade* CElementFacade::GetMenuOptionFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr,
                                       [&] { return m_element.AsMenuOption() ? FacadeOf(&m_element) : nullptr; });
}
CElementFacade* CElementFacade::GetEnclosingControlFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return FacadeOf(m_element.FindEnclosing(1)); });
}
CElementFacade* CElementFacade::GetColumnOwnerFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetColumnOwnerFacade(); });
}
CElementFacade* CElementFacade::GetColumnFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.AsColumn() ? FacadeOf(&m_element) : nullptr; });
}
// Asks the element directly and not the virtual GetTypeCode, so a facade that overrides one must
// override the other too if both are to agree.
int32_t CElementFacade::GetTypeCodeSecond() noexcept {
  return GuardedEntry([&] { return m_element.GetTypeCode(); });
}
const uint16_t* CElementFacade::GetPropertyTable(int32_t& count, int32_t& stride) noexcept {
  // Both numbers are set before the element is asked, so the caller finds 0 and not leftover
  // values when the element writes nothing.
  count = 0;
  stride = 0;
  return GuardedEntry<const uint16_t*>(nullptr, [&] { return m_element.GetPropertyTable(count, stride); });
}
int32_t CElementFacade::IsVisibleSelf() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.IsVisibleSelf(); });
}
// Answers 1 with an emptied value whatever the query is. A facade with real answers has to
// override this.
int32_t CElementFacade::QueryInfo(void* query, CValue& answer) noexcept {
  // The common levels answer nothing.
  (void)query;
  GuardedEntry([&] { answer.Clear(); });
  return 1;
}
int32_t CElementFacade::SetMargins(const int32_t* margin, const int32_t* border, const int32_t* padding) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    CVisualElement* visual = m_element.AsVisual();
    // An element that is not visual has no margins to set, which counts as done: it answers 1 and
    // changes nothing. An answer of 0 is left for the guard's failure case.
    if (!visual) return 1;
    // Each pointer must be null or point to at least four integers, taken in order. With margin
    // {1, 2, 3, 4} and a null border, the control receives CBox{1, 2, 3, 4} and a default CBox, so
    // null replaces the old border instead of keeping it.
    auto box = [](const int32_t* words) {
      return words ? CBox{words[0], words[1], words[2], words[3]} : CBox{};
    };
    return visual->SetMargins(box(margin), box(border), box(padding));
  });
}
int32_t CElementFacade::IsActionKind() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetTypeFlagBit0(); });
}
void* CElementFacade::GetCloneOwnerAnswer() noexcept { return nullptr; }
int32_t CElementFacade::GetPositionNumber(int32_t row, int32_t column) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetPositionNumber(row, column); });
}
void* CElementFacade::GetPostedValueHandler() noexcept {
  return GuardedEntry<void*>(nullptr, [&]() -> void* {
    CVisualElement* visual = m_element.AsVisual();
    return visual ? visual->GetPostedValueHandler() : nullptr;
  });
}
int32_t CElementFacade::IsInCurrentPlane() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_element.IsInCurrentPlane(); });
}
void CElementFacade::GetFullName(COwnedString& out) noexcept {
  GuardedEntry([&] { m_element.GetFullName(out); });
}
void CElementFacade::GetEffectiveBackColour(CValue& result) noexcept {
  GuardedEntry([&] {
    // Preset so that an element which writes no colour yields kNoColour and not an uninitialised
    // number.
    uint32_t colour = CElement::kNoColour;
    m_element.GetEffectiveBackColour(colour);
    // The unsigned colour is stored as a signed integer with the same 32 bits, so a value with the
    // top bit set reads as negative: 0x80000000 becomes -2147483648.
    result.SetInt(static_cast<int32_t>(colour));
  });
}

// SetProperty comes here for the numbers IsRefusedProperty picks out, instead of taking its inline
// path. The mode 1 matches the one that path passes, so keep the two equal.
int32_t CElementFacade::SetRefusedProperty(int32_t property, const CValue& value, CXError* error) {
  return GuardedEntry(0, error, [&] { return TrySetProperty(&m_element, property, value, 1, error); });
}

// Runs without the entry guard and is not noexcept, because it serves the module and not the host.
// A caller must be ready for whatever the element throws.
IHostContentElement* CElementFacade::GetRowEventElement() { return m_element.GetRowEventElement(); }

}  // namespace qz
