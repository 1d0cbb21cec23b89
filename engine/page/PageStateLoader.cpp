// The page loader, the page-from-state of the manager and the opening sequence.
#include "engine/page/PageStateLoader.h"

#include <new>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "engine/host/HostServices.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/page/PageHost.h"
#include "engine/host/LanguageContext.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextCompare.h"

namespace qz {
namespace {

constexpr int32_t kDescriptionEntryWords = 5;
constexpr uint32_t kEntriesReaderVersion = 0xFFFFFFFFu;
constexpr int32_t kSubPageKindSkipped = 2;
constexpr int32_t kFramePagesOption = 0;
// Option bit 5 marks a page of kind 5, which the request hears of before it opens.
constexpr int32_t kKind5PageOption = 5;
constexpr int32_t kOpenedMiniPageMode = 1;
// Frame sub-pages open their own frame sub-pages; descriptions whose frame lists
// lead back to pages not yet open would go on for ever: deeper nesting fails.
constexpr int32_t kMaxFrameNesting = 16;

// Releases the host object once the scope ends.
class CLoaderObjectRelease {
 public:
  explicit CLoaderObjectRelease(IHostCountedObject* object) : m_pObject(object) {}
  ~CLoaderObjectRelease() {
    if (m_pObject) m_pObject->Release();
  }
  CLoaderObjectRelease(const CLoaderObjectRelease&) = delete;
  CLoaderObjectRelease& operator=(const CLoaderObjectRelease&) = delete;

 private:
  IHostCountedObject* m_pObject;
};

}  // namespace

std::vector<std::u16string> SplitFrameList(const std::u16string& list) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == std::u16string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

namespace {

bool ErrorAllowsOpening(const CXError& error) {
  return error.IsCleared() || error.GetSeverity() == kSeverityError2;
}

// The page's opening operation, as the host calls it through the page's facade: it
// sets the page's opening flag, opens the internal pages and templates and runs the
// page's declaration code. It has an error object of its own (an error of the
// parameters before it is not its failure); an error that stops the opening (the flag
// is cleared again then) is thrown.
void RunPageOpening(CPage& page) {
  if (!page.IsActive()) return;
  CXError error;
  {
    CElementFacade* facade = page.GetFacade();
    const CElementRef facadeReference(&page);  // the facade's reference goes back on every path
    if (auto* pageFacade = dynamic_cast<CPageFacade*>(facade)) static_cast<void>(pageFacade->RunOpening(&error));
  }
  if (!ErrorAllowsOpening(error)) throw _CXErrorModule31(error);
}

// The database context of a new page: the calling page's (its own, else the
// manager's default) when the new page has none or bears the calling page's name.
void SettleDataContext(CPage& page, CPage* calling) {
  if (calling == nullptr) return;
  const bool sameName = CompareTextsLocale(calling->GetName(), -1, page.GetName(), -1, 0) == 0;
  IHostDataContext* own = page.GetDataContext();
  CPageEngine* engine = GetPageEngine();
  IHostDataContext* fallback = engine ? engine->GetSecondInterface()->GetDefaultDataContext() : nullptr;
  if (own == nullptr || own == fallback || sameName) page.SetDataContext(calling->GetDataContext());
}

// The page is released when the sequence fails.
class CLoadedPageHold {
 public:
  explicit CLoadedPageHold(CPage* page) : m_pPage(page) {}
  ~CLoadedPageHold() {
    if (m_pPage) m_pPage->Release();
  }
  CLoadedPageHold(const CLoadedPageHold&) = delete;
  CLoadedPageHold& operator=(const CLoadedPageHold&) = delete;
  CPage* Get() const { return m_pPage; }
  CPage* Take() {
    CPage* page = m_pPage;
    m_pPage = nullptr;
    return page;
  }

 private:
  CPage* m_pPage;
};

CPage* OpenOnePage(CPageTarget& target, const COpenPageRequest& request, std::vector<CPage*>& opened, int32_t depth);

// Sets a word of the opening component for a scope and puts its previous value back
// however the scope ends.
template <typename Word>
class CComponentWordScope {
 public:
  CComponentWordScope(Word* word, Word value) : m_pWord(word), m_previous(word ? *word : Word{}) {
    if (m_pWord) *m_pWord = value;
  }
  ~CComponentWordScope() {
    if (m_pWord) *m_pWord = m_previous;
  }
  CComponentWordScope(const CComponentWordScope&) = delete;
  CComponentWordScope& operator=(const CComponentWordScope&) = delete;

 private:
  Word* m_pWord;
  Word m_previous;
};

// Opens the sub-pages of the page's frame list: a kind-2 target is skipped, a page
// already open is used as it is, any other is opened with the same sequence.
void OpenFramePages(CPage& page, const COpenPageRequest& request, std::vector<CPage*>& opened, int32_t depth) {
  if (!page.HasOption(kFramePagesOption)) return;
  IHostProject* project = page.GetContextProject();
  for (const std::u16string& name : SplitFrameList(page.Settings().m_sFrameList)) {
    if (!page.IsActive()) return;
    CPageTarget target(name.c_str(), project);
    if (target.GetTargetKind() == kSubPageKindSkipped) continue;
    CPageEngine* engine = GetPageEngine();
    if (engine && (engine->FindLoadedPage(target.GetResolvedName().GetText(), project) ||
                   engine->FindLoadedPage(target.GetText()->GetText(), project))) {
      continue;
    }
    if (depth >= kMaxFrameNesting) {
      ThrowModuleError(errors::kErrCannotExecute, target.GetText()->GetText(), kStreamModuleName);
    }
    COpenPageRequest sub;
    sub.pContext = request.pContext;
    CPage* child = OpenOnePage(target, sub, opened, depth + 1);
    child->SetParentPage(&page);
    child->Release();
  }
}

CPage* OpenOnePage(CPageTarget& target, const COpenPageRequest& request, std::vector<CPage*>& opened, int32_t depth) {
  CPageStateLoader loader;
  CLoadPageArguments arguments;
  arguments.pCallingPage = request.pCallingPage;
  arguments.pContext = request.pContext;
  arguments.nOptions = request.nLoadOptions;
  arguments.chooser = request.chooser;
  arguments.pStateLoader = &loader;
  bool special = false;
  // Room for the page first: once loaded it is listed with the manager, and the
  // sequence must know it to take it back.
  opened.reserve(opened.size() + 1);
  IEnginePage* loaded = LoadPage(target, arguments, special);
  CLoadedPageHold hold(static_cast<CPage*>(loaded));
  CPage& page = *hold.Get();
  opened.push_back(&page);
  page.AddRef();
  if (target.GetProject()) page.SetContextProject(target.GetProject());
  CPageComponent* component = request.pComponent;
  const CComponentWordScope<int32_t> openingMark(component ? &component->m_nOpeningPage : nullptr, 1);

  SettleDataContext(page, request.pCallingPage);
  if (page.HasOption(kKind5PageOption)) {
    if (IWebRequest* current = FindCurrentRequest(nullptr)) {
      CElementFacade* facade = page.GetFacade();
      current->SetKind5Page(facade);
      page.Release();  // the facade's reference
    }
  }
  page.Open(nullptr);
  if (page.GetPageMode() != kOpenedMiniPageMode && page.IsActive()) {
    IHostLanguageContext* context = request.pContext;
    // The page's opening code runs with its parameters: a refresh asked from there is
    // refused.
    const CComponentWordScope<bool> refreshBlock(component ? &component->m_bRefreshBlocked : nullptr, true);
    CXError error;
    if (context && IsAjaxRequest(nullptr) && !context->IsPageCallRunning()) {
      static_cast<void>(PushPostedParameters(*context, page.GetUniqueId(), 0, error));  // a failure is in error
    }
    if (!ErrorAllowsOpening(error)) throw _CXErrorModule31(error);
    // The parameters a language call gives the page go to its context before its
    // opening code runs.
    if (context && request.pParameters && depth == 0) {
      for (const std::u16string& parameter : *request.pParameters) context->PushTextParameter(parameter.c_str(), 0);
    }
    // The page's code: its opening (which marks the page as opening, so that its
    // controls' events run from now on), then its load step.
    RunPageOpening(page);
    if (page.IsActive()) page.RunLoadEvents(context, false);
  }
  OpenFramePages(page, request, opened, depth);
  if (page.IsActive()) {
    if (CPageEngine* engine = GetPageEngine()) engine->SetCurrentPage(&page);
  }
  return hold.Take();
}

}  // namespace

IEnginePage* CPageStateLoader::BuildLoadedPage(CPageTarget& target, const CLoadedDescription& loaded,
                                               IHostLanguageContext* context, uint32_t options) {
  CLoadedPageHold hold(new CPage(nullptr, (options & kLoadConstructorBit) ? 1 : 0));
  CPage& page = *hold.Get();
  page.AfterCreate();
  page.Target().CopyFromAccessors(target);
  CPageSettings& settings = page.Settings();
  if (loaded.pszPhysicalPath && *loaded.pszPhysicalPath) settings.m_sPhysicalPath = loaded.pszPhysicalPath;
  settings.m_nLoadWord = loaded.nLoadWord;
  if (loaded.pDataContext) page.SetDataContext(static_cast<IHostDataContext*>(loaded.pDataContext));
  {
    IHostCountedObject* loaderObject = context ? context->GetLoaderObject() : nullptr;
    CLoaderObjectRelease release(loaderObject);
    page.LoadFromBuffer(static_cast<const uint8_t*>(loaded.pDescriptionBytes), loaded.nDescriptionSize, false,
                        loaderObject);
  }
  settings.m_nHostPageValue = loaded.pDescription->nPageValue;
  settings.m_nLoadMode = loaded.pDescription->nLoadMode;

  CByteBuffer entries;
  if (!(options & kLoadNoRequestDescription)) {
    if (IWebRequest* request = FindCurrentRequest(nullptr)) {
      CRefString text;
      COutText out(text);
      CElementFacade* facade = page.GetFacade();
      // The facade's reference goes back however the request's load ends.
      struct CFacadeReference {
        CPage& page;
        ~CFacadeReference() { page.Release(); }
      };
      CXError* error = nullptr;
      {
        const CFacadeReference reference{page};
        error = request->LoadPageDescription(facade, loaded.pDescription, context, &settings.m_oDescriptionSlot, &out,
                                             &entries);
      }
      if (error && !error->IsCleared()) throw _CXErrorModule31(*error);
      settings.m_sLoadedDescription.assign(text.GetText(), size_t(text.GetLength()));
    }
  }
  // The page keeps nothing of the entries yet: they are read, so that damaged bytes
  // fail the load, and passed over.
  ReadDescriptionEntries(entries.GetData(), size_t(entries.GetSize()),
                         [](const char*, const int32_t (&)[kDescriptionEntryWords], const int32_t (&)[kDescriptionEntryWords]) {});
  return hold.Take();
}

void ReadDescriptionEntries(const uint8_t* data, size_t size, const DescriptionEntryVisitor& visit) {
  if (data == nullptr || size == 0) return;
  if (size > size_t(INT32_MAX)) ThrowModuleError(errors::kErrStreamOverrun, int64_t(0), int64_t(INT32_MAX));
  CSerialStream stream(0, 65536);
  stream.Write(data, uint32_t(size));
  stream.Rewind();
  uint32_t version = 0;
  const int32_t header = stream.ReadVersionHeader(kEntriesReaderVersion, 0, &version);
  if (header != 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(header), int64_t(size));
  const int32_t count = stream.ReadDwordValue();
  // Every entry takes at least its length word: a count the bytes cannot hold is refused.
  if (count < 0 || uint64_t(count) * 4 > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(stream.Remaining()));
  }
  const int32_t zero = 0;
  for (int32_t i = 0; i < count; ++i) {
    CStateBlockReader block(stream, LengthOnlyBlock{0});
    CRefBuffer name;
    if (!stream.ReadNarrowText(name)) {
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
    }
    int32_t first[kDescriptionEntryWords] = {};
    int32_t second[kDescriptionEntryWords] = {};
    if (version != 0) stream.ReadIntArray(first, kDescriptionEntryWords, &zero);
    stream.ReadIntArray(second, kDescriptionEntryWords, &zero);
    block.End();
    visit(name.GetText() ? name.GetText() : "", first, second);
  }
}

CPage* CreatePageFromState(const uint8_t* data, size_t size, bool skipChildren, CXError* error) {
  CPage* page = nullptr;
  try {
    page = new CPage(nullptr, 0);
    page->AfterCreate();
    page->LoadFromBuffer(data, size, skipChildren, nullptr);
    return page;
  } catch (const CXError& thrown) {
    if (error) error->CopyFrom(thrown);
  } catch (const CXPropNomImplemente&) {
    if (error) error->SetError(gModuleErrorSource, errors::kErrStreamOverrun, int64_t(0), int64_t(size));
  } catch (const std::bad_alloc&) {
    if (error) error->SetError(gModuleErrorSource, errors::kErrOutOfMemory, int64_t(size));
  }
  if (page) page->Release();
  return nullptr;
}

CPage* OpenPageSequence(CPageTarget& target, const COpenPageRequest& request) {
  // Pages open on the host side through the manager's host object.
  EnsurePageHostObject();
  std::vector<CPage*> opened;  // each with a reference of the sequence's
  try {
    CPage* page = OpenOnePage(target, request, opened, 0);
    for (CPage* each : opened) each->Release();
    return page;
  } catch (...) {
    for (CPage* each : opened) {
      AbandonOpenedPage(*each);
      each->Release();
    }
    throw;
  }
}

CPage* OpenTargetPage(CPageTarget& target, IHostLanguageContext* context, int32_t callerValue, bool probe,
                      CXError* error) {
  // The execution object of a server page the request takes, released however this ends.
  struct CVmHold {
    IHostVmContext* pVm;
    ~CVmHold() {
      if (pVm) pVm->Release();
    }
  } vm{context ? GetVmForTarget(target, error) : nullptr};
  IHostLanguageContext* loadContext = vm.pVm ? vm.pVm : context;
  CPageStateLoader loader;
  CLoadPageArguments arguments;
  arguments.pContext = loadContext;
  arguments.nValue = callerValue;
  arguments.nOptions = kLoadDetached | kLoadNoRequestDescription | (probe ? kLoadFlag8000 : 0u);
  arguments.pStateLoader = &loader;
  CPage* page = nullptr;
  try {
    bool special = false;
    page = static_cast<CPage*>(LoadPage(target, arguments, special));
    if (!probe) {
      if (target.GetProject()) page->SetContextProject(target.GetProject());
      const CPageOpenContext opening{callerValue, error};
      page->Open(&opening);
      if (page->GetPageMode() != kOpenedMiniPageMode && page->IsActive()) {
        RunPageOpening(*page);
        if (page->IsActive()) page->RunLoadEvents(loadContext, false);
      }
    }
    return page;
  } catch (const CXError& thrown) {
    if (error) error->CopyFrom(thrown);
  } catch (...) {
    if (page) {
      AbandonOpenedPage(*page);
      page->Release();
    }
    throw;
  }
  if (page) {
    AbandonOpenedPage(*page);
    page->Release();
  }
  return nullptr;
}

void AbandonOpenedPage(CPage& page) noexcept {
  if (page.IsActive()) {
    try {
      page.Close(nullptr, 0, 0);
    } catch (...) {
    }
  }
  // Closing passes over a page that never got open (and one whose closing failed
  // keeps its place): it leaves the manager here.
  if (CPageEngine* engine = GetPageEngine()) {
    if (engine->GetCurrentPage() == static_cast<IEnginePage*>(&page)) engine->SetCurrentPage(nullptr);
    engine->RemovePage(&page);
  }
}

}  // namespace qz
