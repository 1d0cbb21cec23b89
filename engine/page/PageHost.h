#pragma once
// The host objects a page deals with while it opens and closes: the page-engine
// manager's host object (which makes a page's host-side object, validates the page's
// facade, hears of closing pages and of database contexts) and the two services it
// hands out, the database manager ("JTManager", which derives a page's own database
// context) and the user-groupware object ("UmxUtilisateur", which tells the rights of
// the current user on the controls of a page).
//
// Host objects are abstract classes with named operations in slot order; the module
// never relies on slot positions.
#include <cstdint>

namespace qz {

class CElementFacade;
class CXError;
class IHostDataContext;
class IHostExecution;
class CPage;

// Services by name (kind, id): the manager's host object itself, and those it hands out.
struct CPageHostServiceName {
  int32_t nKind;
  int32_t nId;
  const char16_t* pszName;
};
inline constexpr CPageHostServiceName kServiceDataManager = {76, 7, u"JTManager"};
// The same database manager as the host's main object hands it out, for the copies of
// a context that internal pages ask for.
inline constexpr CPageHostServiceName kServiceDataCopies = {31, 7, u"JTManager"};
// The manager's host object itself, asked of the host's main object (GetService) when
// the host opens its first page.
inline constexpr CPageHostServiceName kServicePageHost = {31, 1, u"GestionnairePage"};
inline constexpr CPageHostServiceName kServiceGroupwareUser = {31, 2, u"UmxUtilisateur"};

// "JTManager": the host's database manager.
class IHostDataManager {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: a new database context derived from `context` in the mode (31 for a page
  // with its own context); null when it makes none.
  virtual IHostDataContext* DeriveContext(IHostDataContext* context, int32_t mode) = 0;
  // Slot 2: an independent copy of the context for a code context (a page shown inside
  // another with a context of its own); the host keeps it. Null when it makes none
  // (older hosts make none).
  virtual IHostDataContext* CopyContext(IHostDataContext* /*context*/, IHostExecution* /*codeContext*/) {
    return nullptr;
  }

 protected:
  ~IHostDataManager() = default;
};

// The receiver of the groupware's rights entries: (binding name, state).
class IRightsEntryVisitor {
 public:
  virtual void VisitEntry(const char16_t* bindingName, int32_t state) = 0;

 protected:
  ~IRightsEntryVisitor() = default;
};

// "UmxUtilisateur": the groupware's view of the current user.
class IHostGroupwareUser {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: calls the visitor with every rights entry of the page of that name.
  virtual void EnumerateRights(const char16_t* pageName, IRightsEntryVisitor& visitor) = 0;

 protected:
  ~IHostGroupwareUser() = default;
};

// The page-engine manager's host object, as a page uses it.
class IPageHostObject {
 public:
  // Slot 0: a new host-side object for the page (the open context's first word, mode
  // 1 or 2, the page's load word, the error object); null when the host makes none.
  // The caller keeps the reference it answers.
  virtual IHostExecution* MakePageObject(intptr_t firstWord, int32_t mode, int32_t loadWord, CXError* error) = 0;
  // Slot 1: the page keeps a database context it was given.
  virtual void AttachDataContext(IHostDataContext* context) = 0;
  // Slot 2: the page's facade is checked before the first host object a control
  // registers; false with the reason in the error object.
  virtual bool ValidateFacade(CElementFacade* facade, CXError* error) = 0;
  // Slot 3: a page closes while a request is tracked, with the closing reason.
  virtual void PageClosing(CElementFacade* facade, int32_t reason) = 0;
  // Slot 4: whether the groupware is active for the current user in that context.
  virtual bool IsGroupwareActive(IHostDataContext* context) = 0;
  // Slot 5: a named service (kServiceDataManager, kServiceGroupwareUser); null when
  // the host has none. The caller releases it.
  virtual void* GetService(int32_t kind, int32_t id, const char16_t* name) = 0;
  // Slot 6: a page that kept or derived a database context when it opened lets it go
  // (the page is destroyed).
  virtual void ReleaseDataContext(IHostDataContext* context) = 0;

 protected:
  ~IPageHostObject() = default;
};

// The manager's host object (CPageEngine::GetPageHostObject): null without a manager
// and while the host has given none. The first page that the host opens makes the
// manager ask for it (EnsurePageHostObject: the host main object's service
// kServicePageHost, asked once); it goes with the manager. The manager and the pages
// borrow it, never release it.
IPageHostObject* GetPageHostObject();
// CPageEngine::EnsurePageHostObject of the manager (nothing without one).
void EnsurePageHostObject();

// What the page opening call hands to CPage::Open.
struct CPageOpenContext {
  intptr_t nFirstWord = 0;
  CXError* pError = nullptr;
};

}  // namespace qz
