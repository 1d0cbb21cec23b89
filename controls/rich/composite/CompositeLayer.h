#pragma once
// The composite layer: a control whose event code, and the code of every control inside
// it, runs in a code context of its own that the enclosing context makes for it. Its
// value is what its own code says: reading it runs the value-read event (50), writing
// it the value-write event (51). Its initialisation runs its declaration event (0) once
// per output preparation, then the initialisation of the controls inside it, then its
// own events.
//
// One design over two bases: the cell control (composite, template, popup, internal
// page) and the plain control (CMP).
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/CodeContext.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {

class CCellControl;

// Events of the composite layer.
inline constexpr int32_t kEventDeclaration = 0;
inline constexpr int32_t kEventValueWrite = 51;
inline constexpr int32_t kEventValueRead = 50;
inline constexpr int32_t kEventAfterChildrenInit = 234;
// Modes of CollectChildren the composite layer reads: mode 1 collects what a
// composite initialises itself (its children, without looking inside composites
// below); mode 2 (kCollectOutsideComposites, the page's initialisation pass) looks
// inside no composite.
inline constexpr int32_t kCollectOwnInitialisation = 1;

// What the declaration event receives: called with the composite's code context (and
// the error object), it hands the event's arguments to that context.
using CDeclarationArguments = std::function<void(IHostExecution& context, CXError* error)>;

// The layer's work that does not depend on the base.
namespace composite {
// Runs the element's event when its page runs events (bit 0, and bit 2 or event 0),
// with the value pushed as its argument (none when null) and the returned value in
// `result` (when given); 0 otherwise.
int32_t RunEvent(CElement& element, int32_t event, const CValue* argument, CValue* result, CXError* error);
// The stored copy of a written value: narrow text widened, anything else as it is.
void StoreValue(CValue& stored, const CValue& value);
// The value a composite starts with: an empty Unicode text.
CValue EmptyText();
}  // namespace composite

template <class Base>
class TCompositeLayer : public Base {
 public:
  using Base::Base;
  ~TCompositeLayer() override { m_oContext.Detach(true, false); }

  // Every control inside runs its code in the composite's context.
  CHostObjectHolder* GetContextHolder() override { return &m_oContext; }
  uint32_t GetMemoryFootprint(int32_t unused) override {
    return Base::GetMemoryFootprint(unused) + static_cast<uint32_t>(sizeof(CValue));
  }

  // The value: the stored value, set and read through the value events.
  void SetProperty1(const CValue& value) override {
    composite::StoreValue(m_oStoredValue, value);
    if (m_bInValueEvent || HasHostFlag4()) return;
    const CValueEventScope scope(m_bInValueEvent);
    composite::RunEvent(*this, kEventValueWrite, &value, nullptr, nullptr);
  }
  void GetProperty1(CValue& result) override {
    if (!m_bInValueEvent && !HasHostFlag4()) {
      const CValueEventScope scope(m_bInValueEvent);
      CValue read;
      composite::RunEvent(*this, kEventValueRead, nullptr, &read, nullptr);
      if (!read.IsEmpty()) m_oStoredValue = read;
    }
    result = m_oStoredValue;
  }

  // Makes the code context inside the enclosing one, then the base's refresh.
  void Refresh(int32_t first, int32_t second) override {
    const CHostObjectHolder* enclosing = EnclosingHolder();
    if (enclosing && enclosing->GetObject()) {
      AttachChildContext(m_oContext, *enclosing, GetContextParentId(*enclosing->GetObject()), nullptr, this);
    }
    OnContextAttached();
    Base::Refresh(first, second);
  }
  // The declaration event runs again at the next initialisation.
  void PrepareOutput(int32_t argument) override {
    m_bInitialised = false;
    Base::PrepareOutput(argument);
  }
  void Detach(void* record) override {
    m_oContext.Detach(true, false);
    Base::Detach(record);
  }
  // The page's reset notice (an element was added, removed or renamed): the code
  // context hears it.
  void OnTreeChanged(CElement* changed, CElement* other) override {
    NotifyContextReset(m_oContext);
    Base::OnTreeChanged(changed, other);
  }
  void CollectChildren(std::vector<CElement*>& out, int32_t mode) override {
    if (mode == kCollectOutsideComposites) return;
    Base::CollectChildren(out, mode == kCollectOwnInitialisation ? kCollectOutsideComposites : mode);
  }

  // The declaration event once, the controls inside, event 234, event 12, then the
  // context hears that the initialisation ended.
  int32_t RunInitEvent() override {
    IPageSite* page = this->GetPage();
    CElementRef hold;
    if (page) {
      page->GetPageElement()->AddRef();
      hold.Reset(page->GetPageElement());
    }
    RunDeclarationOnce(nullptr, nullptr);
    if (!page || !RunOwnInitialisations(*page)) return 0;
    composite::RunEvent(*this, kEventAfterChildrenInit, nullptr, nullptr, nullptr);
    int32_t answer = 0;
    if (page->GetFlagsWord() & kPageRunsEventsBit) answer = Base::RunInitEvent();
    if ((page->GetFlagsWord() & kPageRunsEventsBit) && m_oContext.GetObject()) NotifyContextInitialised(m_oContext);
    return answer;
  }

  // The declaration event, unless it ran since the last output preparation: true when
  // it ran without an error in `error` (or ran before).
  bool RunDeclarationOnce(const CDeclarationArguments& arguments, CXError* error) {
    if (m_bInitialised) return true;
    if (arguments && m_oContext.GetObject()) arguments(*m_oContext.GetObject(), error);
    composite::RunEvent(*this, kEventDeclaration, nullptr, nullptr, error);
    if (!error || error->IsCleared()) {
      m_bInitialised = true;
      return true;
    }
    return false;
  }

  bool IsInitialised() const { return m_bInitialised; }
  const CHostObjectHolder& GetOwnContext() const { return m_oContext; }
  const CValue& GetStoredValue() const { return m_oStoredValue; }

 protected:
  // The identifier the code context is made under: the enclosing context's own.
  virtual uint64_t GetContextParentId(IHostExecution& enclosing) { return enclosing.GetContextId(); }
  // After the context was made (or none was).
  virtual void OnContextAttached() {}
  // The holder of the owner chain (not the composite's own).
  CHostObjectHolder* EnclosingHolder() {
    return this->m_pOwner ? this->m_pOwner->GetContextHolder() : &DefaultHostObjectHolder();
  }
  void ClearInitialised() { m_bInitialised = false; }
  void DetachContext() { m_oContext.Detach(true, false); }

 private:
  static constexpr uint32_t kPageRunsEventsBit = 0x1;

  // Sets the flag for a value event and clears it however the event ends.
  class CValueEventScope {
   public:
    explicit CValueEventScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CValueEventScope() { m_flag = false; }
    CValueEventScope(const CValueEventScope&) = delete;
    CValueEventScope& operator=(const CValueEventScope&) = delete;

   private:
    bool& m_flag;
  };

  // The initialisation of what the composite collects with mode 1, each holding a
  // reference; false as soon as the page stops running events.
  bool RunOwnInitialisations(IPageSite& page) {
    std::vector<CElement*> collected;
    CollectChildren(collected, kCollectOwnInitialisation);
    struct CHeld {
      std::vector<CElement*> tab;
      ~CHeld() {
        for (CElement* held : tab) held->Release();
      }
    } held;
    held.tab.reserve(collected.size());
    for (CElement* element : collected) {
      element->AddRef();
      held.tab.push_back(element);
    }
    for (CElement* element : held.tab) {
      if (!(page.GetFlagsWord() & kPageRunsEventsBit)) return false;
      if (CControl* control = element->AsControl()) {
        control->RunInitEvent();
      } else {
        RunEventWithMode(element, kEventInitialise, false, nullptr);
      }
    }
    return (page.GetFlagsWord() & kPageRunsEventsBit) != 0;
  }

  CHostObjectHolder m_oContext;
  CValue m_oStoredValue = composite::EmptyText();
  bool m_bInitialised = false;
  bool m_bInValueEvent = false;
};

}  // namespace qz
