// Opening a page on the host side: the page's host-side object, its database context
// and the groupware rights of the current user.
#include <atomic>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/HostExecution.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/PageEngine.h"
#include "engine/page/CrLfList.h"
#include "engine/page/Page.h"
#include "foundation/errors/XError.h"

namespace qz {

namespace {

constexpr int32_t kOptionOwnDataContext = 2;
constexpr int32_t kOptionOpenInitMode = 5;
constexpr int32_t kOpenInitMode = 0x20000;
constexpr int32_t kDerivedContextMode = 31;
// A chain of rights pages deeper than this is a loop of pages naming each other.
constexpr int32_t kMaxRightsDepth = 16;

// Gives each control of the page whose binding name matches the entry's state.
class CRightsApplier final : public IRightsEntryVisitor {
 public:
  explicit CRightsApplier(const std::vector<CElement*>& elements) : m_elements(elements) {}
  void VisitEntry(const char16_t* bindingName, int32_t state) override {
    for (CElement* element : m_elements) {
      CControl* control = element->AsControl();
      if (control && control->MatchesBindingName(bindingName)) control->SetStateWord(state);
    }
  }

 private:
  const std::vector<CElement*>& m_elements;
};

}  // namespace

IPageHostObject* GetPageHostObject() {
  const CPageEngine* manager = GetPageEngine();
  return manager ? manager->GetPageHostObject() : nullptr;
}

void EnsurePageHostObject() {
  if (CPageEngine* manager = GetPageEngine()) manager->EnsurePageHostObject();
}

void CPage::Open(const CPageOpenContext* openContext) {
  m_nPageFlags &= ~kFlagOpening;
  IPageHostObject* host = GetPageHostObject();
  if (host) {
    IHostExecution* object =
        host->MakePageObject(openContext ? openContext->nFirstWord : 0, (m_nPageFlags & kFlagConstructed) ? 1 : 2,
                             m_oSettings.m_nLoadWord, openContext ? openContext->pError : nullptr);
    if (object) {
      // The holder hands the object the page's facade and keeps a reference of its own.
      m_oContextHolder.Attach(object, this);
      object->Release();
    }
  }
  SettleDataContext();
  ApplyUserRights();
  const CPageOpenContext* previous = m_pOpenContext;
  m_pOpenContext = openContext;
  RunInitialization(HasOption(kOptionOpenInitMode) ? kOpenInitMode : 0);
  m_nPageFlags |= kFlagOpen;
  m_pOpenContext = previous;
}

void CPage::SettleDataContext() {
  CPageEngine* manager = GetPageEngine();
  IHostDataContext* fallback = manager ? manager->GetSecondInterface()->GetDefaultDataContext() : nullptr;
  IPageHostObject* host = GetPageHostObject();
  if (!m_pDataContext) {
    m_pDataContext = fallback;
    return;
  }
  if (!HasOption(kOptionOwnDataContext)) {
    if (host) host->AttachDataContext(m_pDataContext);
    m_nPageFlags |= kFlagContextKept;
    return;
  }
  // A page with a context of its own works in one the database manager derives.
  auto* dataManager = host ? static_cast<IHostDataManager*>(host->GetService(
                                 kServiceDataManager.nKind, kServiceDataManager.nId, kServiceDataManager.pszName))
                           : nullptr;
  IHostDataContext* derived = nullptr;
  if (dataManager) {
    host->AttachDataContext(m_pDataContext);
    derived = dataManager->DeriveContext(m_pDataContext, kDerivedContextMode);
    dataManager->Release();
  }
  if (derived) {
    m_pDataContext = derived;
    m_nPageFlags |= kFlagContextKept;
  } else {
    m_pDataContext = fallback;
  }
}

void CPage::ApplyUserRights() { ApplyUserRightsTo(m_aElements); }

void CPage::ApplyUserRightsTo(const std::vector<CElement*>& elements) {
  IPageHostObject* host = GetPageHostObject();
  if (!host || !host->IsGroupwareActive(GetDataContext())) return;
  auto* user = static_cast<IHostGroupwareUser*>(
      host->GetService(kServiceGroupwareUser.nKind, kServiceGroupwareUser.nId, kServiceGroupwareUser.pszName));
  if (!user) return;
  // The visitor works on a copy: a state change may add or remove controls.
  const std::vector<CElement*> copy = elements;
  try {
    ApplyRightsOf(nullptr, *user, 0, copy);
  } catch (...) {
    user->Release();
    throw;
  }
  user->Release();
}

// The rights of the named page (null: this page) on the controls given: the pages its
// own list names first, then the entries of its name.
void CPage::ApplyRightsOf(const char16_t* pageName, IHostGroupwareUser& user, int32_t depth,
                          const std::vector<CElement*>& elements) {
  if (depth > kMaxRightsDepth) return;
  CPage* source = this;
  if (pageName) {
    CPageEngine* manager = GetPageEngine();
    IEnginePage* found = manager ? manager->FindLoadedPage(pageName, m_pContextProject) : nullptr;
    source = found ? dynamic_cast<CPage*>(found->GetPageElement()) : nullptr;
  }
  if (source) {
    for (const std::u16string& name : SplitCrLfList(source->m_oSettings.m_sRightsPages)) {
      ApplyRightsOf(name.c_str(), user, depth + 1, elements);
    }
  }
  CRightsApplier applier(elements);
  user.EnumerateRights(source ? source->GetName() : pageName, applier);
}

}  // namespace qz
