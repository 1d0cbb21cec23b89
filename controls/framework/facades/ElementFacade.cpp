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
  void AddRef() override { ++m_nCount; }
  void Release() override {
    if (--m_nCount == 0) delete this;
  }
  virtual int32_t Answer0() { return 0; }
  virtual double AnswerOne() { return 1.0; }
  virtual CElementHelperObject* Self() { return this; }

 private:
  int32_t m_nCount = 1;
};

}  // namespace

CElementFacade* CElementFacade::FacadeOf(CElement* element) { return element ? element->GetFacade() : nullptr; }

void CElementFacade::Delete() { delete this; }
void CElementFacade::AddRef() { m_element.AddRef(); }
int32_t CElementFacade::Release() { return m_element.Release(); }

const char16_t* CElementFacade::GetName() { return m_element.GetName(); }
void CElementFacade::SetName(const char16_t* name) {
  GuardedEntry([&] { m_element.SetName(name); });
}
uint64_t CElementFacade::GetUniqueId() { return m_element.GetUniqueId(); }
uint64_t CElementFacade::NewUniqueId() {
  const uint64_t id = NewElementIdentifier();
  m_element.SetUniqueId(static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32));
  return m_element.GetUniqueId();
}
IHostDataContext* CElementFacade::GetDataContext() {
  return GuardedEntry<IHostDataContext*>(nullptr, [&] { return m_element.GetDataContext(); });
}
CElementFacade* CElementFacade::GetItemByIndex(int32_t index, CXError* error) {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByIndex(index, error); });
}
IHostExecution* CElementFacade::GetHostContext() {
  return GuardedEntry<IHostExecution*>(nullptr, [&] { return m_element.GetHostContext(); });
}
CElementFacade* CElementFacade::FindChildFacade(const char16_t* name, int32_t kind) {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return FacadeOf(m_element.FindChildOfKind(name, kind)); });
}
CElementFacade* CElementFacade::GetFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetFacade(); });
}
CElement* CElementFacade::FindChildOfKind(const char16_t* name, int32_t kind) {
  return GuardedEntry<CElement*>(nullptr, [&] { return m_element.FindChildOfKind(name, kind); });
}
CElement* CElementFacade::GetElementSecond() { return &m_element; }
int32_t CElementFacade::GetTypeCode() { return m_element.GetTypeCode(); }
CElementFacade* CElementFacade::GetEnclosingFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetEnclosingFacade(); });
}
void CElementFacade::SetUniqueId(uint32_t low, uint32_t high) { m_element.SetUniqueId(low, high); }
IElementObject* CElementFacade::GetElementObject() { return m_element.GetElementObject(); }
int32_t CElementFacade::SetAttachedObject(IHostCountedObject* object) {
  return GuardedEntry<int32_t>(0, [&] { return m_element.SetAttachedObject(object); });
}
IHostCountedObject* CElementFacade::GetAttachedObject() { return m_element.GetAttachedObject(); }
CElementFacade* CElementFacade::GetItemByIndex2(int32_t index, CXError* error) {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByIndex2(index, error); });
}
CElementFacade* CElementFacade::GetItemByKey(const CValue& key, CXError* error) {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&] { return m_element.GetItemByKey(key, error); });
}
CElementFacade* CElementFacade::GetOwnerFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetOwnerFacade(); });
}
void CElementFacade::GetTypeDisplayName(COwnedString& out) {
  GuardedEntry([&] { m_element.GetTypeDisplayName(out); });
}
int32_t CElementFacade::IsPageFlag3Or0() {
  return GuardedEntry<int32_t>(1, [&] { return m_element.IsPageFlag3Or0(); });
}
int32_t CElementFacade::GetValueType(int32_t kind) {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetValueType(kind); });
}
int32_t CElementFacade::HasProperty(uint16_t identifier) {
  return GuardedEntry<int32_t>(0, [&] { return m_element.HasProperty(identifier); });
}
IHostCountedObject* CElementFacade::CreateHelperObject() { return new (std::nothrow) CElementHelperObject(); }
const char16_t* CElementFacade::GetCloneInfo() { return m_element.GetCloneInfo(); }
CElement* CElementFacade::FindChildOfKindSecond(const char16_t* name, int32_t kind) {
  return FindChildOfKind(name, kind);
}
CElementFacade* CElementFacade::GetVisualFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.AsVisual() ? FacadeOf(&m_element) : nullptr; });
}
CElementFacade* CElementFacade::GetPageFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] {
    IPageSite* page = m_element.GetPage();
    return page ? FacadeOf(page->GetPageElement()) : nullptr;
  });
}
const char* CElementFacade::GetAlias() { return m_element.GetAlias(); }
CElementFacade* CElementFacade::GetMenuOptionFacade() {
  return GuardedEntry<CElementFacade*>(nullptr,
                                       [&] { return m_element.AsMenuOption() ? FacadeOf(&m_element) : nullptr; });
}
CElementFacade* CElementFacade::GetEnclosingControlFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return FacadeOf(m_element.FindEnclosing(1)); });
}
CElementFacade* CElementFacade::GetColumnOwnerFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.GetColumnOwnerFacade(); });
}
CElementFacade* CElementFacade::GetColumnFacade() {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_element.AsColumn() ? FacadeOf(&m_element) : nullptr; });
}
int32_t CElementFacade::GetTypeCodeSecond() { return m_element.GetTypeCode(); }
const uint16_t* CElementFacade::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 0;
  stride = 0;
  return GuardedEntry<const uint16_t*>(nullptr, [&] { return m_element.GetPropertyTable(count, stride); });
}
int32_t CElementFacade::IsVisibleSelf() {
  return GuardedEntry<int32_t>(0, [&] { return m_element.IsVisibleSelf(); });
}
int32_t CElementFacade::QueryInfo(void* query, CValue& answer) {
  // The common levels answer nothing.
  (void)query;
  GuardedEntry([&] { answer.Clear(); });
  return 1;
}
int32_t CElementFacade::SetMargins(const int32_t* margin, const int32_t* border, const int32_t* padding) {
  return GuardedEntry<int32_t>(0, [&] {
    CVisualElement* visual = m_element.AsVisual();
    if (!visual) return 1;
    auto box = [](const int32_t* words) {
      return words ? CBox{words[0], words[1], words[2], words[3]} : CBox{};
    };
    return visual->SetMargins(box(margin), box(border), box(padding));
  });
}
int32_t CElementFacade::IsActionKind() {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetTypeFlagBit0(); });
}
void* CElementFacade::GetCloneOwnerAnswer() { return nullptr; }
int32_t CElementFacade::GetPositionNumber(int32_t row, int32_t column) {
  return GuardedEntry<int32_t>(0, [&] { return m_element.GetPositionNumber(row, column); });
}
void* CElementFacade::GetPostedValueHandler() {
  return GuardedEntry<void*>(nullptr, [&]() -> void* {
    CVisualElement* visual = m_element.AsVisual();
    return visual ? visual->GetPostedValueHandler() : nullptr;
  });
}
int32_t CElementFacade::IsInCurrentPlane() {
  return GuardedEntry<int32_t>(0, [&] { return m_element.IsInCurrentPlane(); });
}
void CElementFacade::GetFullName(COwnedString& out) {
  GuardedEntry([&] { m_element.GetFullName(out); });
}
void CElementFacade::GetEffectiveBackColour(CValue& result) {
  GuardedEntry([&] {
    uint32_t colour = CElement::kNoColour;
    m_element.GetEffectiveBackColour(colour);
    result.SetInt(static_cast<int32_t>(colour));
  });
}

int32_t CElementFacade::SetRefusedProperty(int32_t property, const CValue& value, CXError* error) {
  return GuardedEntry(0, error, [&] { return TrySetProperty(&m_element, property, value, 1, error); });
}

IHostContentElement* CElementFacade::GetRowEventElement() { return m_element.GetRowEventElement(); }

}  // namespace qz
