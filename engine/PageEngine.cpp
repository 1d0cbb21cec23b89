#include "engine/PageEngine.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "controls/basic/image/ImageDrawingInterfaces.h"
#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageRendering.h"
#include "controls/basic/thumbnail/ThumbnailControl.h"
#include "controls/framework/control/TableFamily.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/TableColumn.h"
#include "foundation/errors/EntryGuard.h"
#include "engine/FeatureSwitches.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/Languages.h"
#include "engine/ModuleFrame.h"
#include "engine/PropertyNameTable.h"
#include "engine/ThreadId.h"
#include "engine/dialogs/BuiltInPagesResource.h"
#include "engine/page/Page.h"
#include "engine/page/PageHost.h"
#include "engine/page/PageStateLoader.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "engine/routes/UrlRoutes.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/values/Colour.h"
#include "foundation/values/ValueData.h"
#include "foundation/writers/XmlWriter.h"

namespace qz {
namespace {

constexpr int32_t kProxyObjectServices = 18;

constexpr int32_t kPageModuleNumber = 31;
constexpr int32_t kUiThreadHolderSize = 156;
constexpr uint32_t kUiStopWaitMs = 1000;
constexpr int32_t kPropertyEditValue = 8;
constexpr char16_t kPaletteExtension[] = u".xjd";

// The manager's root: a bare container element with no properties of its own.
class CEngineRootElement final : public CContainerElement {
 public:
  CEngineRootElement() : CContainerElement(nullptr) {}
  int32_t GetTypeCode() const override { return -1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

// Mode 3 of the automatic colours resolves through the manager's palettes. The table's
// colour is also the lookup's fallback: a palette without the number answers it, not 0.
// The module's manager while it exists (GetPageEngine): the newest manager enters
// itself when it is made and leaves when it ends, while it is still the one entered.
constinit std::atomic<CPageEngine*> gModuleManager{nullptr};

bool PageBearsName(IEnginePage* page, const char16_t* name) {
  CElement* element = page->GetPageElement();
  return element && element->MatchesName(name, nullptr) != 0;
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------

CPageEngine::CPageEngine() : m_nCreatingThread(CurrentThreadId()) {
  // The texts and the pages' side first: a failure to make them leaves nothing the
  // destructor (which does not run for a constructor that throws) would have to let go.
  static const char16_t* const kStandardTexts[] = {u"+++++", u"#####", u"###", u""};
  for (int i = 0; i < 4; ++i) RequireRefOk(m_aoTexts[i].SetText(kStandardTexts[i]));
  m_pSide = std::make_shared<CPageEngineSide>(this, &m_oBrowserServices, &m_oRequestDigests);
  m_pRoot = new CEngineRootElement();
  RecomputeGenerationCode();
  gModuleManager.store(this);
}

CPageEngine::~CPageEngine() {
  // Pages that outlive the manager reach none of it (the link goes last, below).
  m_pSide->ClearServices();
  if (m_pUnicodeService) m_pUnicodeService->Release();
  m_pUnicodeService = nullptr;
  // The user-interface thread first: it may still use qz240obj.
  const bool threadEnded = StopUiThread();
  if (m_pObjectServices) {
    m_pObjectServices->Release();
    m_pObjectServices = nullptr;
  }
  m_oPalettes.Clear();
  // A thread that did not end in time may still call into qz240obj: it stays loaded.
  if (threadEnded && !m_bKeepObjectServices) m_oObjectServices.Unload();
  for (CValue& text : m_aoTexts) text.Clear();
  if (m_pRoot) m_pRoot->Release();
  m_pRoot = nullptr;
  if (m_pImageObject) m_pImageObject->Release();
  m_pImageObject = nullptr;
  SetCurrentPage(nullptr);
  std::vector<IEnginePage*> pages;
  pages.swap(m_tabPages);
  for (IEnginePage* page : pages) page->GetPageElement()->Release();
  // The pages have let their host-side objects and data contexts go: the host object
  // goes with the manager.
  CPageEngine* self = this;
  gModuleManager.compare_exchange_strong(self, nullptr);
  m_pSide->ClearLink();
}

void CPageEngine::EnsurePageHostObject() {
  if (m_bPageHostAsked.exchange(true) || GetPageHostObject()) return;
  IHostMainObject* main = GetHostMainObject();
  if (!main) return;
  CXError error;
  SetPageHostObject(static_cast<IPageHostObject*>(
      main->GetService(kServicePageHost.nKind, kServicePageHost.nId, kServicePageHost.pszName, &error)));
}

IComUnknown* CPageEngine::GetImageObject(CXError* error) {
  if (m_pImageObject) return m_pImageObject;
  IHostMainObject* main = GetHostMainObject();
  if (!main) return nullptr;
  auto* service = static_cast<IHostMainImageService*>(
      main->GetService(kServiceImage.nKind, kServiceImage.nId, kServiceImage.pszName, error));
  if (!service) return nullptr;
  IComUnknown* object = service->GetImageObject();
  if (m_pImageObject) m_pImageObject->Release();
  m_pImageObject = object;
  service->Release();
  return m_pImageObject;
}

IComUnknown* CPageEngine::GetUnicodeService(CXError* error) {
  if (m_pUnicodeService) return m_pUnicodeService;
  if (IHostMainObject* main = GetHostMainObject()) {
    m_pUnicodeService = static_cast<IComUnknown*>(
        main->GetService(kServiceUnicode.nKind, kServiceUnicode.nId, kServiceUnicode.pszName, error));
  }
  return m_pUnicodeService;
}

int32_t CPageEngine::AddRef() { return m_nRefCount.fetch_add(1) + 1; }

int32_t CPageEngine::Release() {
  const int32_t remaining = m_nRefCount.fetch_sub(1) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

CPageEngine* GetPageEngine() { return gModuleManager.load(); }

// ---- built-in messages ---------------------------------------------------------------------------

intptr_t CPageEngine::LoadBuiltInMessages(IBuiltInMessageComponent* component, const char16_t* name,
                                          const char16_t* text, CXError* error) {
  if (component == nullptr) return 0;
  if (!m_bMessagesLoaded) {
    if (const CXError* failure = component->RegisterMessageResource(GetBuiltInPageSource())) {
      if (error) error->CopyFrom(*failure);
      return 0;
    }
    m_bMessagesLoaded = true;
  }
  return component->ShowMessage(kBuiltInMessageKind, name, text, kBuiltInMessageOption);
}

// ---- public holidays ----------------------------------------------------------------------------

void CPageEngine::AddHolidayLines(std::u16string_view text) {
  size_t start = 0;
  while (true) {
    const size_t end = text.find(u"\r\n", start);
    const std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? end : end - start);
    m_oHolidays.AddPattern(line);  // an equal pattern already there is not added again
    if (end == std::u16string_view::npos) break;
    start = end + 2;
  }
}

void CPageEngine::ClearHolidays() {
  m_oHolidays.Clear();
  m_bHolidaysDefined = true;
}

// ---- the request holder -------------------------------------------------------------------------

void* CPageEngine::CHolder::GetSecondInterface() { return m_engine.GetSecondInterface(); }

int32_t CPageEngine::CHolder::ReportRequestError(int32_t /*kind*/, intptr_t /*argument*/, const char16_t* /*text*/) {
  // Warnings 310711 (kind 2) and 310709 go to the manager's language execution
  // context, which page opening gives it; without one no warning is wanted.
  return 0;
}

// ---- pages ----------------------------------------------------------------------------------------

void CPageEngine::AddPage(IEnginePage* page) {
  if (!page) return;
  m_tabPages.reserve(m_tabPages.size() + 1);
  page->GetPageElement()->AddRef();
  m_tabPages.push_back(page);
  page->JoinManager(m_pSide);
}

bool CPageEngine::RemovePage(IEnginePage* page) {
  const auto it = std::find(m_tabPages.begin(), m_tabPages.end(), page);
  if (it == m_tabPages.end()) return false;
  m_tabPages.erase(it);
  page->GetPageElement()->Release();
  return true;
}

void CPageEngine::SetCurrentPage(IEnginePage* page) {
  if (page == m_pCurrentPage) return;
  if (page) page->GetPageElement()->AddRef();
  IEnginePage* old = m_pCurrentPage;
  m_pCurrentPage = page;
  if (old) old->GetPageElement()->Release();
}

IEnginePage* CPageEngine::FindPageNamed(const char16_t* name) const {
  for (IEnginePage* page : m_tabPages) {
    if (PageBearsName(page, name)) return page;
  }
  return nullptr;
}

IEnginePage* CPageEngine::FindLoadedPage(const char16_t* name, IHostProject* project) {
  if (!name || !*name) return nullptr;
  const char16_t* dot = name;
  while (*dot && *dot != u'.') ++dot;
  if (*dot) {
    const std::u16string projectName(name, static_cast<size_t>(dot - name));
    const char16_t* pageName = dot + 1;
    IHostProject* base = project ? project : m_pCurrentProject;
    IHostProject* named = base ? base->FindProjectByName(projectName.c_str()) : nullptr;
    if (!named) return FindPageNamed(pageName);
    project = named;
    name = pageName;
  } else if (!project) {
    return FindPageNamed(name);
  } else if (IHostProject* own = project->GetOwnProject()) {
    project = own;
  }
  for (IHostProject* level = project; level; level = level->GetParentProject()) {
    for (IEnginePage* page : m_tabPages) {
      if (!page->IsActive()) continue;
      IHostProject* context = page->GetContextProject();
      if (!context || !context->BelongsTo(level)) continue;
      if (PageBearsName(page, name)) return page;
    }
  }
  return nullptr;
}

void CPageEngine::CloseOpenPages(void* context, int32_t flags) {
  // Closing needs no memory of its own, so that it works when memory has run out:
  // each open page is held while it closes (its closing may close or remove others,
  // so the list is walked again while a walk closes something). A page that fails to
  // close (memory ran out) stays as it is; the others still close.
  for (bool closed = true; closed;) {
    closed = false;
    for (size_t i = 0; i < m_tabPages.size(); ++i) {
      IEnginePage* page = m_tabPages[i];
      if (!page->IsActive() || page->IsClosing()) continue;
      CElementRef hold((page->GetPageElement()->AddRef(), page->GetPageElement()));
      try {
        page->Close(context, flags);
      } catch (...) {
      }
      if (!page->IsActive()) closed = true;
    }
  }
  for (size_t i = 0; i < m_tabPages.size();) {
    IEnginePage* page = m_tabPages[i];
    if (!page->IsMarkedForRemoval() || page->IsActive()) {
      ++i;
      continue;
    }
    m_tabPages.erase(m_tabPages.begin() + ptrdiff_t(i));
    page->LeaveManager();
    page->GetPageElement()->Release();
  }
  SetCurrentPage(nullptr);
}

intptr_t CPageEngine::ElementTreeChanged(CElement* element, CElement* parent) {
  if (IWebRequest* request = m_oHolder.GetCachedRequest()) {
    if (!element || parent) {
      request->SetChangedElement(nullptr);
    } else if (element->HasFacade()) {
      CElementFacade* facade = element->GetFacade();
      request->SetChangedElement(facade);
      facade->Release();
    }
  }
  CElement* within = parent ? parent : element;
  IPageSite* site = within ? within->GetPage() : nullptr;
  CElement* pageElement = site ? site->GetPageElement() : nullptr;
  bool told = false;
  for (IEnginePage* page : m_tabPages) {
    if (pageElement && page->GetPageElement() != pageElement) continue;
    page->ForgetElement(element);
    told = true;
  }
  // A page the manager does not list (made from a saved state, say) is told directly.
  if (!told && site) {
    if (auto* page = dynamic_cast<IEnginePage*>(site)) page->ForgetElement(element);
  }
  return 0;
}

// ---- options ---------------------------------------------------------------------------------------

void CPageEngine::RecomputeGenerationCode() {
  m_nGenerationCode = m_nOldPageKinds ? 20 : (m_nCompatibility ? 19 : 13);
}

void CPageEngine::SetCompatibilityOption(int32_t flag) {
  m_nCompatibility = flag;
  RecomputeGenerationCode();
}

void CPageEngine::SetOldPageKinds(int32_t option) {
  m_nOldPageKinds = option;
  RecomputeGenerationCode();
}

uint32_t CPageEngine::MakeHostFlagCode(uint16_t n) const {
  const uint32_t word = m_nGenerationCode == 19 ? 0x130000u : m_nGenerationCode == 20 ? 0x140000u : 0xD0000u;
  return uint32_t{n} + word;
}

// The controls' requests go the road of a null holder, which is the manager's holder
// reached through the module's host main object.
intptr_t CPageEngine::WriteRequestAnswerText(const char16_t* text, int32_t option, CXError* error) {
  return CallOnCurrentRequest(nullptr, nullptr, text, option, error);
}

int32_t CPageEngine::SendRequestData(const void* bytes, uint32_t count, CHttpContent* content, CXError* error) {
  return SendResponseData(nullptr, bytes, count, content, error);
}

void CPageEngine::AddRequestHeader(const char16_t* name, const char16_t* value, int32_t option) {
  AddResponseHeader(nullptr, name, value, option);
}

// ---- properties ------------------------------------------------------------------------------------

void CPageEngine::GetPropertyByNumber(CElement* element, int32_t property, CValue& out) {
  struct ReadingFlag {
    bool& flag;
    bool previous;
    explicit ReadingFlag(bool& f) : flag(f), previous(f) { flag = true; }
    ~ReadingFlag() { flag = previous; }
  } reading(m_bReading);
  try {
    if (!element) throw CXPropNomImplemente();
    element->GetPropertyByNumber(property, out);
  } catch (const CXError&) {
    out.ResetToType(kTypeWideText);
  } catch (const CXPropNomImplemente&) {
    out.ResetToType(kTypeWideText);
  }
}

bool CPageEngine::SetPropertyByNumber(CElement* element, int32_t property, const CValue& value) {
  if (!element) return false;
  try {
    // Kinds whose elements dispatch their own properties pass by the element's choke point.
    ForgetKeptState(element);
    element->SetPropertyByNumber(property, value, 1);
    return true;
  } catch (const CXError&) {
    return false;
  } catch (const CXPropNomImplemente&) {
    return false;
  }
}

void CPageEngine::GetPropertyByName(CElement* element, const char* name, CValue& out) {
  const int32_t property = FindPropertyByName(name);
  if (property < 0) {
    out.ResetToType(kTypeWideText);
    return;
  }
  GetPropertyByNumber(element, property, out);
}

// ---- answers ---------------------------------------------------------------------------------------

int32_t CPageEngine::WriteAjaxRedirect(const char* url, intptr_t value) {
  CXmlWriter xml(true, 1252, false);
  xml.AppendText("<ZAJAX>");
  xml.AppendText("<REDIR>");
  xml.WriteEscapedNarrow(url ? url : "");
  xml.AppendText("</REDIR>");
  xml.AppendText("</ZAJAX>");
  CXError error;
  return SendXmlAnswer(&m_oHolder, xml, value, nullptr, &error);
}

// ---- qz240obj and the user-interface thread ---------------------------------------------------

IObjectServices* CPageEngine::GetObjectServices(CXError* error) {
  if (m_pObjectServices) return m_pObjectServices;
  if (!m_oObjectServices.hModule) {
    if (!LoadObjectServicesModule(m_oObjectServices, error, ObjectServicesDirectory())) return nullptr;
    using InitConversionFn = int (*)(void*, int, int);
    if (auto init = platform::GetModuleFunction<InitConversionFn>(m_oObjectServices.hModule, "bInitVKConvFromVM")) {
      void* runtime = nullptr;
      if (IHostMainObject* main = GetHostMainObject()) runtime = main->GetServiceModule(0, error);
      init(runtime, 2, 1);
    }
  }
  if (!m_oObjectServices.pfnQueryProxy) return nullptr;
  m_pObjectServices = static_cast<IObjectServices*>(m_oObjectServices.pfnQueryProxy(kProxyObjectServices));
  return m_pObjectServices;
}

void* CPageEngine::GetObjectServicesExport(const char* name) {
  if (!m_oObjectServices.hModule) {
    CXError error;
    (void)GetObjectServices(&error);
  }
  return m_oObjectServices.hModule ? platform::GetModuleSymbol(m_oObjectServices.hModule, name) : nullptr;
}

CElement* CPageEngine::LoadHostedPage(CElement* enclosingPage, const char16_t* name, IHostExecution* /*context*/,
                                      CXError* error) {
  auto* enclosing = dynamic_cast<CPage*>(enclosingPage);
  if (!enclosing || !name || !*name) return nullptr;
  IHostProject* project = enclosing->GetContextProject();
  if (!project) project = GetCurrentProject();
  CPageTarget target(name, project);
  CPageStateLoader loader;
  CLoadPageArguments arguments;
  arguments.pContext = project ? project->GetLanguageContext() : nullptr;
  arguments.nOptions = kLoadDetached | kLoadNoRequestDescription;
  arguments.chooser = CLoadModeChooser::Fixed(CPage::kLoadModeFirstChild96A);
  arguments.pStateLoader = &loader;
  try {
    bool special = false;
    auto* page = static_cast<CPage*>(LoadPage(target, arguments, special));
    if (page) page->JoinManager(m_pSide);  // the enclosing page's manager
    if (page && project) page->SetContextProject(project);
    return page;
  } catch (const CXError& thrown) {
    if (error) error->CopyFrom(thrown);
  }
  return nullptr;
}

bool CPageEngine::PageHasOption(CElement* page, int32_t bit) {
  auto* found = dynamic_cast<CPage*>(page);
  return found && found->HasOption(bit);
}

void CPageEngine::ResetHostedPage(CElement* page) {
  auto* hosted = dynamic_cast<CPage*>(page);
  if (!hosted) return;
  hosted->EndRequestTracking();
  if (GetCurrentPage() == static_cast<IEnginePage*>(hosted)) SetCurrentPage(nullptr);
  RemovePage(hosted);
}

IHostDataContext* CPageEngine::CopyDataContext(IHostDataContext* context, IHostExecution* codeContext) {
  IHostMainObject* main = GetHostMainObject();
  if (!main || !context) return nullptr;
  CXError error;
  auto* manager = static_cast<IHostDataManager*>(
      main->GetService(kServiceDataCopies.nKind, kServiceDataCopies.nId, kServiceDataCopies.pszName, &error));
  if (!manager) return nullptr;
  IHostDataContext* copy = manager->CopyContext(context, codeContext);
  manager->Release();
  return copy;
}

void CPageEngine::ApplyHostedPageRights(CElement* hostedPage, CElement* control) {
  auto* hosted = dynamic_cast<CPage*>(hostedPage);
  CContainerElement* container = control ? control->AsContainer() : nullptr;
  if (!hosted || !container) return;
  std::vector<CElement*> inside;
  container->CollectChildren(inside, 0);
  hosted->ApplyUserRightsTo(inside);
}

int32_t CPageEngine::StartUiThread(int32_t startFlags, bool prepare, CXError* error) {
  if (GetRequestServerFlag(&m_oHolder) == 0) return 2;
  if (!m_pUiThread) {
    try {
      m_pUiThread = std::make_shared<CUiThread>();
    } catch (const std::bad_alloc&) {
      if (error) error->SetError(gModuleErrorSource, errors::kErrOutOfMemory, kUiThreadHolderSize);
      return 0;
    }
  }
  CUiThread& t = *m_pUiThread;
  t.m_nWindowFlag.store((startFlags >> 12) & 1);
  if (t.WindowExists()) return 1;

  bool start = false;
  bool wait = !prepare;
  switch (t.m_nState.load()) {
    case CUiThread::kNeverStarted:
      t.m_nState.store(prepare ? CUiThread::kPrepared : CUiThread::kRun);
      start = true;
      break;
    case CUiThread::kRun:
      // A thread that is still running is waited for; a new one replaces an ended one.
      start = t.m_nThreadId.load() == 0;
      break;
    case CUiThread::kPrepared:
      // The prepared thread goes on; a start waits for its window, a prepare does not.
      t.m_nState.store(CUiThread::kRun);
      t.m_semaphore.Release();
      break;
    default:  // cancelled
      break;
  }
  if (start) {
    t.m_oError.Clear();
    if (!t.m_pServices) {
      if (IObjectServices* services = GetObjectServices(&t.m_oError)) {
        services->AddRef();
        t.m_pServices = services;
      }
    }
    t.m_pHostMainObject = GetHostMainObject();
    t.m_pProject = m_pCurrentProject;
    if (t.m_thread.joinable()) t.m_thread.join();  // an earlier thread, already ended
    t.PrepareNewThread();
    t.m_nThreadId.store(-1);
    try {
      t.m_thread = std::thread(&CUiThread::Run, m_pUiThread);
    } catch (...) {
      t.m_nThreadId.store(0);
      t.MarkEnded();
      if (error) error->SetError(gModuleErrorSource, errors::kErrOutOfMemory, kUiThreadHolderSize);
      return 0;
    }
  }
  if (wait) {
    for (;;) {
      if (t.WindowExists()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (t.HasEnded() || t.m_nThreadId.load() == 0) break;
    }
  }
  if (prepare || t.WindowExists()) return 1;
  if (error) error->CopyFrom(t.m_oError);
  return 0;
}

int32_t CPageEngine::PostToUiThread(intptr_t parameter, CXError* error) {
  if (!m_pUiThread || !m_pUiThread->WindowExists()) {
    const int32_t started = StartUiThread(0, false, error);
    if (started == 0) return 0;
    if (started == 2) return 1;
  }
  m_pUiThread->SendMessage(kUiMessageHost, 0, parameter);
  return 1;
}

bool CPageEngine::StopUiThread() {
  std::shared_ptr<CUiThread> holder = std::move(m_pUiThread);
  if (!holder) return true;
  CUiThread& t = *holder;
  bool ended = true;
  if (t.m_thread.joinable()) {
    if (t.m_nState.load() == CUiThread::kPrepared) {
      t.m_nState.store(CUiThread::kCancelled);
      t.m_semaphore.Release();
    } else {
      static_cast<void>(t.PostMessage(kUiMessageClose, 0, 0));
      static_cast<void>(t.PostMessage(kUiMessageQuit, 0, 0));
    }
    ended = t.WaitEnded(kUiStopWaitMs);
    if (ended) {
      t.m_thread.join();
    } else {
      // The thread keeps its own reference of the holder and lets it go when it ends.
      t.m_thread.detach();
      m_bKeepObjectServices = true;
    }
  }
  return ended;
}

// ---- palettes --------------------------------------------------------------------------------------

uint32_t CPageEngine::ResolvePaletteColour(int64_t colourNumber, CElement* /*element*/, IHostProject* project,
                                           uint32_t defaultColour, intptr_t extra) {
  IColourPalette* palette = nullptr;
  for (IHostProject* owner : {project, m_pCurrentProject}) {
    if (palette || !owner) continue;
    const char16_t* name = owner->GetPaletteName();
    if (!name || !*name) continue;
    palette = m_oPalettes.Find(std::u16string(name) + kPaletteExtension, owner);
  }
  if (!palette) palette = m_oPalettes.GetDefault();
  if (!palette) return defaultColour;
  const CPaletteLookup lookup{0, extra, colourNumber, -1, 100};
  return palette->LookupColour(lookup);
}

// ---- interfaces ------------------------------------------------------------------------------------

CElementFacade* CPageEngine::CMain::GetCurrentPageFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    IEnginePage* page = m_engine.GetCurrentPage();
    return page ? page->GetPageElement()->GetFacade() : nullptr;
  });
}

void CPageEngine::CMain::RefreshEditControls() noexcept {
  GuardedEntry([&] {
    for (IEnginePage* page : m_engine.GetPages()) {
      CContainerElement* container = page->GetPageElement()->AsContainer();
      if (!container) continue;
      std::vector<CElement*> controls;
      container->CollectChildren(controls, 0);
      for (CElement* control : controls) {
        if (control->GetTypeCode() != kTypeEdit) continue;
        CValue value;
        m_engine.GetPropertyByNumber(control, kPropertyEditValue, value);
        (void)m_engine.SetPropertyByNumber(control, kPropertyEditValue, value);  // a refused value stays
      }
    }
  });
}

void CPageEngine::CMain::GetPropertyByName(CElementFacade* facade, const char* name, CValue& out) noexcept {
  GuardedEntry([&] { m_engine.GetPropertyByName(facade ? &facade->GetElement() : nullptr, name, out); });
}

CElementFacade* CPageEngine::CMain::FindPageByName(const char16_t* name, IHostProject* project) noexcept {
  if (!name || !*name) return nullptr;
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    IEnginePage* page = m_engine.FindLoadedPage(name, project);
    return page ? page->GetPageElement()->GetFacade() : nullptr;
  });
}

CElementFacade* CPageEngine::CMain::FindPageByTarget(void* target, IHostProject* project) noexcept {
  if (!target) return nullptr;
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    IEnginePage* page = FindPageTarget(*static_cast<CPageTarget*>(target), project);
    return page ? page->GetPageElement()->GetFacade() : nullptr;
  });
}

intptr_t CPageEngine::CMain::GetFacadeItem(CElementFacade* facade) noexcept {
  // The item comes with the reference the facade's item operation gives; the caller
  // releases it.
  if (!facade) return 0;
  return GuardedEntry<intptr_t>(0, [&] { return reinterpret_cast<intptr_t>(facade->GetItemByIndex(1, nullptr)); });
}

int32_t CPageEngine::CMain::MatchUrlRoute(const uint8_t* routeFile, uint32_t size, const char16_t* url,
                                          IUrlRouteSink* sink, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return qz::MatchUrlRoute(routeFile, size, url, sink, error) ? 1 : 0; });
}

void CPageEngine::CMain::GetPropertyByNumber(CElementFacade* facade, int32_t property, CValue& out) noexcept {
  GuardedEntry([&] { m_engine.GetPropertyByNumber(facade ? &facade->GetElement() : nullptr, property, out); });
}

int32_t CPageEngine::CMain::SetPropertyByNumber(CElementFacade* facade, int32_t property,
                                                const CValue& value) noexcept {
  return GuardedEntry(0, [&] {
    return m_engine.SetPropertyByNumber(facade ? &facade->GetElement() : nullptr, property, value) ? 1 : 0;
  });
}

void CPageEngine::CMain::GetCssImage(CElement* element, const CValue& value, CRefString& out) noexcept {
  GuardedEntry([&] { qz::GetCssImage(element, value, true, out); });
}

int32_t CPageEngine::CMain::WriteAjaxRedirect(const char* url, intptr_t value) noexcept {
  return GuardedEntry(0, [&] { return m_engine.WriteAjaxRedirect(url, value); });
}

void CPageEngine::CSecond::CloseOpenPages(void* context, int32_t flags) noexcept {
  GuardedEntry([&] { m_engine.CloseOpenPages(context, flags); });
}

int32_t CPageEngine::CSecond::StartUiThreadOnly(int32_t startFlags, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return m_engine.StartUiThread(startFlags, false, error); });
}

int32_t CPageEngine::CSecond::StartUiThread(int32_t startFlags, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return m_engine.StartUiThread(startFlags, false, error) != 0 ? 1 : 0; });
}

void CPageEngine::CSecond::StopUiThread() noexcept {
  GuardedEntry([&] { (void)m_engine.StopUiThread(); });
}

namespace {

// The kinds whose switch lists the host walks in the set, in code order.
std::span<const int32_t> HostSwitchListKinds() {
  static const std::vector<int32_t> kinds = [] {
    std::vector<int32_t> found;
    for (int32_t code = 0; code < kControlTypeCount; ++code) {
      if (HasKindFlag(code, kKindHostSwitchList)) found.push_back(code);
    }
    return found;
  }();
  return kinds;
}

}  // namespace

void* CPageEngine::CSecond::CreateSwitchSet() noexcept {
  return GuardedEntry<void*>(nullptr, [&]() -> void* {
    LoadProjectValues();
    auto* set = new CVmObjectListSet(HostSwitchListKinds());
    uint32_t* words = set->Switches().GetSwitchWords();
    words[0] = static_cast<uint32_t>(m_engine.m_anProjectValues[0]);
    words[1] = static_cast<uint32_t>(m_engine.m_anProjectValues[1]);
    return static_cast<IVmSwitchSet*>(set);
  });
}

void* CPageEngine::CSecond::CreateSwitchList() noexcept {
  return GuardedEntry<void*>(nullptr,
                             [&]() -> void* { return static_cast<IVmSwitchList*>(CVmObjectList::CreateSelfOwned()); });
}

void CPageEngine::CSecond::LoadProjectValues() noexcept {
  // Read once, from the first current project: a later call keeps what was read.
  if (m_engine.m_bProjectValuesLoaded || m_engine.m_pCurrentProject == nullptr) return;
  GuardedEntry([&] {
    // The entry's bytes; an entry larger than any switch block is not copied at all.
    class CSettingsBytes final : public IOutBytes {
     public:
      void SetBytes(const void* bytes, size_t count) override {
        data.clear();
        tooLarge = count > kLargestSwitchBlock;
        if (bytes == nullptr || tooLarge) return;
        const auto* first = static_cast<const uint8_t*>(bytes);
        data.assign(first, first + count);
      }
      std::vector<uint8_t> data;
      bool tooLarge = false;
    } settings;
    m_engine.m_bProjectValuesLoaded = true;
    if (!m_engine.m_pCurrentProject->ReadSettingsEntry(kProjectSwitchesEntry, &settings) || settings.data.empty() ||
        settings.tooLarge) {
      return;
    }
    // The entry holds a saved switch block: the words change only when it reads to its
    // end (a refused block leaves every switch on).
    uint32_t words[2];
    if (!ReadSwitchBlock(settings.data.data(), static_cast<uint32_t>(settings.data.size()), words)) return;
    m_engine.m_anProjectValues[0] = static_cast<int32_t>(words[0]);
    m_engine.m_anProjectValues[1] = static_cast<int32_t>(words[1]);
  });
}

int32_t CPageEngine::CSecond::PostToUiThread(intptr_t parameter, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return m_engine.PostToUiThread(parameter, error); });
}

// ---- pages from saved states and page opening ----

CElementFacade* CPageEngine::CMain::CreatePageFromState(const void* state, int32_t /*flags*/, CXError* error) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&]() -> CElementFacade* {
    const auto* buffer = static_cast<const CByteBuffer*>(state);
    CPage* made = qz::CreatePageFromState(buffer ? buffer->GetData() : nullptr, buffer ? size_t(buffer->GetSize()) : 0,
                                          false, error);
    if (made == nullptr) return nullptr;
    made->JoinManager(m_engine.GetEngineSide());
    // The page lives on through its facade's reference; without a facade it goes.
    const CElementRef page(made);
    return made->GetFacade();
  });
}

namespace {

// The language context of the project (null: the manager's current project).
IHostLanguageContext* ContextOfProject(IHostProject* project) {
  if (project == nullptr) {
    CPageEngine* engine = GetPageEngine();
    project = engine ? engine->GetCurrentProject() : nullptr;
  }
  return project ? project->GetLanguageContext() : nullptr;
}

// Opens the target and answers the page's facade when the page is open (the page's
// facade holds a reference of its own); errors go into the error object.
CElementFacade* OpenedPageFacade(CPageTarget& target, const COpenPageRequest& request, CXError* error) {
  CPage* page = nullptr;
  CElementFacade* facade = GuardedEntry<CElementFacade*>(nullptr, error, [&]() -> CElementFacade* {
    page = OpenPageSequence(target, request);
    CElementFacade* opened = page->IsActive() ? page->GetFacade() : nullptr;
    CPage* done = std::exchange(page, nullptr);
    done->Release();
    return opened;
  });
  if (page != nullptr) {
    // Opened, but its facade could not be made: the caller gets no page, so the
    // page does not stay open, listed or current either.
    GuardedEntry([&] { AbandonOpenedPage(*page); });
    page->Release();
  }
  return facade;
}

// Opens the target's page without running its code (a detached load that asks the
// request for nothing; a server page the request takes loads in the host's "VM"
// execution object) and answers what the test says of it; 0 when no page opens.
template <class Test>
int32_t TestProbedPage(void* target, Test test) {
  if (target == nullptr) return 0;
  return GuardedEntry(0, [&] {
    auto& pageTarget = *static_cast<CPageTarget*>(target);
    IHostLanguageContext* context = ContextOfProject(pageTarget.GetProject());
    if (context == nullptr) return 0;
    CPage* page = OpenTargetPage(pageTarget, context, 0, true, nullptr);
    if (page == nullptr) return 0;
    const CElementRef probe(page);  // the probe's only reference
    return test(*static_cast<IEnginePage*>(page)) ? 1 : 0;
  });
}

constexpr int32_t kMiniPageMode = 1;
constexpr int32_t kPageOptionKind3 = 3;

}  // namespace

int32_t CPageEngine::CMain::IsMiniPage(void* target) noexcept {
  return GuardedEntry([&]() -> int32_t {
    return TestProbedPage(target, [](IEnginePage& page) { return page.GetPageMode() == kMiniPageMode; });
  });
}

int32_t CPageEngine::CMain::IsPageOfKind3(void* target) noexcept {
  return GuardedEntry([&]() -> int32_t {
    return TestProbedPage(target, [](IEnginePage& page) {
      const auto* control = dynamic_cast<CPage*>(&page);
      return control != nullptr && control->HasOption(kPageOptionKind3);
    });
  });
}

CElementFacade* CPageEngine::CMain::OpenPageFacade(void* target, IHostProject* project, CXError* error) noexcept {
  if (target == nullptr) return nullptr;
  return GuardedEntry<CElementFacade*>(nullptr, error, [&]() -> CElementFacade* {
    auto& pageTarget = *static_cast<CPageTarget*>(target);
    COpenPageRequest request;
    request.pContext = ContextOfProject(project);
    if (request.pContext == nullptr) {
      // Nothing can load the page: the load fails as LoadPage fails without a context.
      if (error) error->SetError(gModuleErrorSource, errors::kErrCannotExecute, pageTarget.GetText()->GetText(), u"QZPage");
      return nullptr;
    }
    return OpenedPageFacade(pageTarget, request, error);
  });
}

intptr_t CPageEngine::CMain::OpenNestedPage(void* target, int32_t flags, intptr_t loadMode) noexcept {
  return GuardedEntry([&]() -> intptr_t {
    if (target == nullptr || m_engine.GetCurrentProject() == nullptr) return 0;
    return GuardedEntry<intptr_t>(0, [&]() -> intptr_t {
      COpenPageRequest request;
      request.pContext = ContextOfProject(nullptr);
      if (request.pContext == nullptr || request.pContext->FindComponent(kPageModuleNumber) == nullptr) return 0;
      request.nLoadOptions = flags ? kLoadNoRequestDescription : 0;
      request.chooser = CLoadModeChooser::Fixed(int32_t(loadMode));
      return reinterpret_cast<intptr_t>(OpenedPageFacade(*static_cast<CPageTarget*>(target), request, nullptr));
    });
  });
}

intptr_t CPageEngine::CMain::CallTableOperation(CElementFacade* facade, intptr_t a, CXError* error) noexcept {
  if (facade == nullptr) return 0;
  return GuardedEntry<intptr_t>(0, error, [&]() -> intptr_t {
    CElement& element = facade->GetElement();
    auto* table = IsListLikeKind(element.GetTypeCode()) ? dynamic_cast<ITableFamilyControl*>(&element) : nullptr;
    return table ? table->RunTableOperation(a, error) : 0;
  });
}

int32_t CPageEngine::CMain::BuildTargetUrl(void* target, IHostProject* /*project*/, CRefString& url) noexcept {
  return GuardedEntry([&]() -> int32_t {
    // A failed building leaves no part of an address behind.
    bool failed = target == nullptr;
    const int32_t built = failed ? 0 : GuardedEntry(0, [&] {
      failed = true;
      const int32_t answer = qz::BuildTargetUrl(*static_cast<CPageTarget*>(target), url);
      failed = false;
      return answer;
    });
    if (failed) url.Empty();
    return built;
  });
}

int32_t CPageEngine::CMain::RenderControlImage(CElementFacade* facade, void* source, int32_t reuse, CValue& out,
                                               int32_t& imageKind, CXError* error) noexcept {
  if (!source || !facade) return 0;
  return GuardedEntry(0, error, [&] {
    CElement& element = facade->GetElement();
    if (!IsImageFamilyType(element.GetTypeCode())) {
      if (error) {
        COwnedString label;
        GetElementTypeLabel(&element, label);
        error->SetError(gModuleErrorSource, errors::kErrNotSupported, element.GetName(), label.GetText());
      }
      return 0;
    }
    CImageControl* image = element.AsImage();
    return image && RenderControlPicture(*image, reuse != 0, out, imageKind, error) ? 1 : 0;
  });
}

namespace {

// The image family control that prepares an element's image, and the mode it is asked
// with: the element itself (mode 0), or the cell control of a table column, asked with
// the mode of a tree-view table's column when the flag is set, else with the column's
// own kind. Null for any other element.
CImageControl* ImageOfElement(CElement& element, int32_t flag, int32_t& mode) {
  mode = 0;
  if (CTableColumn* column = element.AsColumn()) {
    mode = flag ? kTypeTableColumnEx : column->GetTypeCode();
    CElement* cell = column->GetCellControl();
    return cell ? cell->AsImage() : nullptr;
  }
  return element.AsImage();
}

// The image interface's preparation of the control's picture for (a, b, c): made anew
// at the control's size as the drawing interface makes it, a being the drawing
// request's flags (bits 1 and 2 ask for a transparent picture, bit 3 for the image
// source's drawing as it is) and c the kind of surface (kDrawingTransparentKind asks
// for a transparent one too); b = 1 asks a thumbnail for its original. The family draws
// a control the same for every kind of column it serves, so the mode selects nothing
// further. True when a picture was made.
bool PrepareElementImage(CImageControl& image, intptr_t a, intptr_t b, intptr_t c, int32_t /*mode*/) {
  auto* thumbnail = b == 1 ? dynamic_cast<CThumbnailControl*>(&image) : nullptr;
  int32_t flags = static_cast<int32_t>(a & (kDrawingAlwaysTransparent | kDrawingCachedSource));
  if (c == kDrawingTransparentKind) flags |= kDrawingAlwaysTransparent;
  image.ReleaseCachedDrawing(0);
  if (thumbnail) thumbnail->SetOriginalMode(true);
  IPaintSurface* picture = nullptr;
  try {
    picture = image.GetDrawing(flags);
  } catch (...) {
    if (thumbnail) thumbnail->SetOriginalMode(false);
    throw;
  }
  if (thumbnail) thumbnail->SetOriginalMode(false);
  return picture != nullptr;
}

}  // namespace

// The element's image prepared by the image family control behind it; the out facades
// each carry one reference: the element's, and the one its image operation (the
// drawing interface) answers, which for a table column is its cell control's.
int32_t CPageEngine::CMain::GetElementImage(CElementFacade* facade, intptr_t a, intptr_t b, int32_t flag, intptr_t c,
                                            int32_t& outFlag, CElementFacade*& outFacade,
                                            CElementFacade*& outSecond) noexcept {
  outFlag = 0;
  outFacade = outSecond = nullptr;
  if (!facade) return 0;
  return GuardedEntry(0, [&]() -> int32_t {
    CElement& element = facade->GetElement();
    int32_t mode = 0;
    CImageControl* image = ImageOfElement(element, flag, mode);
    if (!image || !PrepareElementImage(*image, a, b, c, mode)) return 0;
    const CIfacePtr<IControlDrawing> drawing(image->QueryDrawingInterface(kDrawingInterfaceKind));
    CIfacePtr<CElementFacade> second(drawing ? drawing->GetFacade() : nullptr);
    CIfacePtr<CElementFacade> own(element.GetFacade());
    outFlag = element.GetTypeCode() == kTypeThumbnail && b == 1 ? 1 : 0;
    outFacade = own.Detach();
    outSecond = second.Detach();
    return 1;
  });
}

CElementFacade* CPageEngine::CSecond::GetRootFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CContainerElement* root = m_engine.GetRootElement();
    return root ? root->GetFacade() : nullptr;
  });
}

intptr_t CPageEngine::CSecond::RequestOperation17() noexcept {
  return GuardedEntry<intptr_t>(0, [&]() -> intptr_t {
    IWebRequest* request = m_engine.GetRequestHolder()->GetCachedRequest();
    return request ? request->Operation17() : 0;
  });
}

}  // namespace qz
