#pragma once
// What the controls ask of the page-engine manager and of the request it serves. The
// manager implements it; a control reaches the manager its page belongs to through
// the page. Without a page, or for a page of no manager, there is no link, and the
// controls take their neutral paths (no request, the default generation word).
#include <atomic>
#include <cstdint>

namespace qz {

class CElement;
class CHttpContent;
class CXError;
class IBrowserServices;
class IPageSite;
class IRequestHolder;
class IHostDataContext;
class IHostExecution;

class IPageEngineLink {
 public:
  // The host code of event number n: n plus the word of the manager's generation.
  virtual uint32_t MakeHostFlagCode(uint16_t n) const = 0;
  // An element changed in the tree: the request is told and the open pages forget it.
  virtual intptr_t ElementTreeChanged(CElement* element, CElement* parent) = 0;
  // The current request's WriteAnswerText of a text, without call context; 0 without
  // a request.
  virtual intptr_t WriteRequestAnswerText(const char16_t* text, int32_t option, CXError* error) = 0;
  // SendData of the current request: 1, 0 without a request. No bytes send an empty
  // text with count 0.
  virtual int32_t SendRequestData(const void* bytes, uint32_t count, CHttpContent* content, CXError* error) = 0;
  // A header of the current request's answer (nothing without a request).
  virtual void AddRequestHeader(const char16_t* name, const char16_t* value, int32_t option) = 0;
  // An export of the object-services module (qz240obj), which the manager loads on
  // first use: null when the module cannot be loaded or does not export the name.
  virtual void* GetObjectServicesExport(const char* name) = 0;
  // The page an internal page shows: the page named `name` of the enclosing page's
  // project, loaded for it in the internal-page load mode without being listed or
  // opened; null when nothing loads (the reason in `error`, when given). One reference
  // for the caller.
  virtual CElement* LoadHostedPage(CElement* enclosingPage, const char16_t* name, IHostExecution* context,
                                   CXError* error) = 0;
  // Whether bit n of a page's option word is set (false for an element that is no page).
  virtual bool PageHasOption(CElement* page, int32_t bit) = 0;
  // A hosted page that stops being shown: its per-request lists and its registration
  // with the manager are reset.
  virtual void ResetHostedPage(CElement* page) = 0;
  // An independent copy of a data context for a code context, made by the host's
  // database manager; null when the host makes none.
  virtual IHostDataContext* CopyDataContext(IHostDataContext* context, IHostExecution* codeContext) = 0;
  // The groupware rights of the current user on the hosted page, given to the controls
  // of `control` that the hosted page's entries name (nothing while the groupware is
  // off).
  virtual void ApplyHostedPageRights(CElement* hostedPage, CElement* control) = 0;
  // The manager's compatibility switch word (set by the host; 0 when off).
  virtual int32_t GetCompatibilitySwitch() const = 0;

 protected:
  ~IPageEngineLink() = default;
};

// The link of the manager the page belongs to; null for no page or a page of none.
IPageEngineLink* PageEngineLinkOf(IPageSite* page);
// The link of the element's page (as PageEngineLinkOf(element.GetPage())).
IPageEngineLink* PageEngineLinkOf(CElement& element);
// The request holder of the manager the page belongs to (the state tokens take the
// current request's digest object from it); null for no page or a page of none.
IRequestHolder* RequestHolderOf(IPageSite* page);
// The request holder of the element's page (as RequestHolderOf(element.GetPage())).
IRequestHolder* RequestHolderOf(CElement& element);

// What a manager's pages keep of it: its link, its browser services and its request
// holder. The manager
// makes one and empties it when it goes; the pages share it, so a page that outlives
// its manager finds it empty rather than a pointer to a manager that is gone.
class CPageEngineSide {
 public:
  CPageEngineSide(IPageEngineLink* link, IBrowserServices* services, IRequestHolder* requests = nullptr)
      : m_pLink(link), m_pServices(services), m_pRequests(requests) {}
  CPageEngineSide(const CPageEngineSide&) = delete;
  CPageEngineSide& operator=(const CPageEngineSide&) = delete;

  IPageEngineLink* GetLink() const { return m_pLink.load(std::memory_order_acquire); }
  IBrowserServices* GetServices() const { return m_pServices.load(std::memory_order_acquire); }
  IRequestHolder* GetRequestHolder() const { return m_pRequests.load(std::memory_order_acquire); }
  // The manager goes: its pages reach its services, then its link, no more (it lets
  // the services go first and tells the link until its pages have gone).
  void ClearServices() {
    m_pServices.store(nullptr, std::memory_order_release);
    m_pRequests.store(nullptr, std::memory_order_release);
  }
  void ClearLink() { m_pLink.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<IPageEngineLink*> m_pLink;
  std::atomic<IBrowserServices*> m_pServices;
  std::atomic<IRequestHolder*> m_pRequests;
};

}  // namespace qz
