/*
 * Turns a page name or URL into a target, looks for it among the loaded pages or has the host load
 * it, and passes posted request fields on as page parameters. A CPageTarget is resolved in its
 * constructor, while its kind is classified later, on first request. LoadPage picks a load mode,
 * lets the host fill a CLoadDescription and gives the outcome to the state loader, which builds
 * the page. ProbeTargetPage turns the errors LoadPage throws into an error object, and
 * OpenPageInModes steers that probe through the engine's pending load mode, which
 * TakePendingLoadMode reads and resets.
 */
#include "engine/host/PageOpening.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/host/LanguageContext.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "engine/host/HostInterfaces.h"

namespace qz {
namespace {

bool StartsWith(const CRefString& text, const char16_t* prefix) {
  const std::u16string_view view(text.GetText(), size_t(text.GetLength()));
  return view.starts_with(prefix);
}

int32_t LastDot(const CRefString& text) {
  const char16_t* chars = text.GetText();
  // Stays -1 when there is no dot; the scan runs to the end so that the last dot wins, as in
  // "a.b.c", which gives 3.
  int32_t dot = -1;
  for (int32_t i = 0; i < text.GetLength(); ++i)
    if (chars[i] == u'.') dot = i;
  return dot;
}

// The text with the names of the project and its parents in front (innermost first)
// until the classification of the qualified name is not 0.
CRefString QualifyWithProject(const CRefString& text, IHostProject* project) {
  CRefString qualified(text);
  // The prefix grows outwards: "PAGE" in project A with parent B is tried as "A.PAGE", then as
  // "B.A.PAGE". Classification is asked against the starting project at each level.
  for (IHostProject* level = project; level != nullptr; level = level->GetParentProject()) {
    const char16_t* name = level->GetName();
    // A level without a name ends the climb, since nothing could be put before the dot.
    if (name == nullptr || *name == u'\0') break;
    CRefString candidate(name);
    RequireRefOk(candidate.AppendText(u"."));
    RequireRefOk(candidate.AppendString(qualified));
    qualified = candidate;
    if (ClassifyPageName(qualified.GetText(), project) != 0) return qualified;
  }
  // No level knows the name: qualified with the starting project only.
  const char16_t* first = project->GetName();
  if (first == nullptr || *first == u'\0') return text;
  CRefString start(first);
  RequireRefOk(start.AppendText(u"."));
  RequireRefOk(start.AppendString(text));
  return start;
}

// The page kind of a page's kind word.
int32_t PageKindFromKindWord(int32_t word) {
  switch (word) {
    case 1: return 3;
    case 2: return 2;
    case 4: return 5;
    default: return 1;
  }
}

IWebRequest* TargetCachedRequest() {
  CPageEngine* engine = GetPageEngine();
  return engine ? engine->GetRequestHolder()->GetCachedRequest() : nullptr;
}

bool IsAcceptedLoadMode(int32_t mode) {
  return mode == kLoadModeDefault || (mode >= kLoadModeAjaxFirst && mode <= kLoadModeAjaxLast);
}

constexpr const char16_t* kPageModuleName = u"QZPage";

// An error of severity kSeverityError2 does not stop the parameter loop; any other error that is
// set does.
bool ErrorGoesOn(const CXError& error) { return error.IsCleared() || error.GetSeverity() == kSeverityError2; }

}  // namespace

void InitLoadDescription(CLoadDescription& description) {
  // Everything is reset first, so this has to run before the caller fills in its own fields.
  description = CLoadDescription{};
  description.nSize = kLoadDescriptionBytes;
  description.anHost19[1] = -1;  // word 20
}

CPageTarget::CPageTarget(const CRefString& text, IHostProject* project) : m_pProject(project) { Resolve(text); }

CPageTarget::CPageTarget(const char16_t* text, IHostProject* project) : m_pProject(project) {
  Resolve(CRefString(text ? text : u""));
}

// The text takes precedence. Without text the target is copied from the page's own parts, and
// without those either, the component's error is set and the target stays unresolved.
CPageTarget::CPageTarget(const CRefString& text, const CUrlParts* pageParts, int32_t pageKindWord,
                         IHostProject* project, CComponentObject* component)
    : m_pProject(project) {
  if (text.GetLength() > 0) {
    Resolve(text);
    return;
  }
  if (pageParts == nullptr) {
    if (component && component->GetError()) component->GetError()->SetError(errors::kErrNoPage);
    return;
  }
  CopyFromAccessors(*pageParts);
  m_nPageKind = PageKindFromKindWord(pageKindWord);
  // The kind comes from the page's kind word, so GetTargetKind returns it without classifying the
  // name.
  m_bKindKnown = true;
  m_sResolvedName = *pageParts->GetSecondPairA();
}

void CPageTarget::Resolve(const CRefString& text) {
  if (StartsWith(text, u"http://") || StartsWith(text, u"https://")) {
    // An absolute URL: no page name to resolve.
    SetFromName(text);
    return;
  }
  // Without a project the text is used as it stands, with no prefix tried.
  const CRefString qualified = m_pProject ? QualifyWithProject(text, m_pProject) : text;
  // The cached request's name parser splits the name when a request is being served.
  IWebRequest* request = TargetCachedRequest();
  auto* parser = request ? static_cast<IUrlPartsProvider*>(request->GetNameParser()) : nullptr;
  if (parser != nullptr) {
    SetText(qualified);
    // Fill takes a writable pointer, hence the cast; the same text is read again below for its
    // last dot.
    Fill(const_cast<char16_t*>(qualified.GetText()), *parser);
  } else {
    // Parsed here: the page part after the last "." is the second pair's page name,
    // so that the resolved name below is the qualified name.
    SetFromName(qualified);
    const CRefString page(*GetFirstPairA());
    SecondPair().Set(page, page);
  }
  const int32_t dot = LastDot(qualified);
  // The part before the last dot is kept and the page name of the second pair is put behind it:
  // for "Proj.PAGE_A" the dot is at 4, so "Proj" and "." come before that name. A name with no
  // dot, or whose last dot comes first, gets no prefix.
  if (dot > 0) {
    m_sResolvedName = qualified.Mid(0, dot);
    RequireRefOk(m_sResolvedName.AppendText(u"."));
  }
  RequireRefOk(m_sResolvedName.AppendString(*GetSecondPairB()));
}

int32_t CPageTarget::GetTargetKind() {
  // Classified once and then remembered; an empty resolved name gives kind 0 without asking.
  if (!m_bKindKnown) {
    m_nPageKind = m_sResolvedName.GetLength() > 0 ? ClassifyPageName(m_sResolvedName.GetText(), m_pProject) : 0;
    m_bKindKnown = true;
  }
  return m_nPageKind;
}

IEnginePage* FindPageTarget(CPageTarget& target, IHostProject* project) {
  CPageEngine* engine = GetPageEngine();
  if (engine == nullptr) return nullptr;
  // The resolved name is tried first; the target's text is the fallback when that name is empty or
  // finds no page.
  if (target.GetResolvedName().GetLength() > 0) {
    if (IEnginePage* page = engine->FindLoadedPage(target.GetResolvedName().GetText(), project)) return page;
  }
  return engine->FindLoadedPage(target.GetText()->GetText(), project);
}

// An empty name means the context's own page, or the current page if the context has none.
// Otherwise the context's page wins if it is active and matches the name, and the engine is
// searched only after that.
IEnginePage* ResolvePageTarget(CPageTarget& target, IHostLanguageContext* context) {
  CPageEngine* engine = GetPageEngine();
  if (engine == nullptr) return nullptr;
  // The page of the context's element, as the manager lists it.
  IEnginePage* start = nullptr;
  CElement* element = context ? context->GetElement() : nullptr;
  IPageSite* site = element ? element->GetPage() : nullptr;
  if (CElement* pageElement = site ? site->GetPageElement() : nullptr) {
    for (IEnginePage* page : engine->GetPages()) {
      if (page->GetPageElement() == pageElement) start = page;
    }
  }
  const char16_t* name = target.GetText()->GetText();
  if (*name == u'\0') return start ? start : engine->GetCurrentPage();
  // Checked ahead of the search so that, among pages answering to one name, code running in a page
  // gets that page.
  if (start && start->IsActive() && start->GetPageElement()->MatchesName(name, nullptr) != 0) return start;
  return FindPageTarget(target, target.GetProject());
}

// Reading the pending mode uses it up: a second call no longer sees it and falls back to the
// request's ajax mode, or to 0 outside an ajax request. Call it once per load.
int32_t TakePendingLoadMode(CRequestHolder* holder) {
  if (CPageEngine* engine = GetPageEngine()) {
    IPageEngineMain* main = engine->GetMainInterface();
    const int32_t pending = main->GetPendingLoadMode();
    if (pending != 0) {
      main->SetPendingLoadMode(0);
      return pending;
    }
  }
  if (IsAjaxRequest(holder)) {
    if (IWebRequest* request = FindCurrentRequest(holder)) return request->GetAjaxLoadMode();
  }
  return 0;
}

// A pending mode other than 0 is taken unchecked. The mode the context gives is checked, and one
// outside the accepted values becomes kLoadModeDefault, as does a missing context.
int32_t ChooseLoadMode(CPageTarget& target, IHostLanguageContext* context, int32_t pending) {
  if (pending != 0) return pending;
  const int32_t mode = context ? context->GetPageLoadMode(target.GetResolvedName().GetText()) : 0;
  return IsAcceptedLoadMode(mode) ? mode : kLoadModeDefault;
}

int32_t CLoadModeChooser::Choose(CPageTarget& target, IHostLanguageContext* context, CRequestHolder* holder) const {
  // A fixed mode leaves the engine's pending mode untouched, because TakePendingLoadMode is called
  // only in the other branch.
  return ChooseLoadMode(target, context, m_bFixed ? m_nMode : TakePendingLoadMode(holder));
}

// Returns 1 when the request takes the target and 0 otherwise. Answer 1 runs the server page here;
// answer 2 does so only without the flag, as with the flag it counts as taken and nothing is run.
int32_t OfferTargetToRequest(CPageTarget& target, IHostLanguageContext* context, bool flag, CXError* error,
                             CRequestHolder* holder) {
  if (context == nullptr || target.GetTargetKind() != kPageKindServerPage) return 0;
  IWebRequest* request = FindCurrentRequest(holder, error);
  if (request == nullptr) return 0;
  CRefString text;
  COutText textOut(text);
  const intptr_t value = context->GetServerPageOffer(&textOut);
  const int32_t answer = request->OfferTarget(&target, value);
  if (answer == 2 && flag) return 1;
  if (answer == 1 || answer == 2) {
    // The text obtained with the offer value is pushed before the run, so that it is in place as a
    // parameter when the server page starts.
    context->PushTextParameter(text.GetText(), 0);
    context->RunServerPage(0, 3, 0, 1, error);
    return 1;
  }
  return 0;
}

namespace {

// The host's execution object of the server pages the request takes.
constexpr CNamedService kServiceVm{2, 0, u"VM"};

// Releases the execution object unless it is kept, whatever way the offer ends.
class CVmRelease {
 public:
  explicit CVmRelease(IHostVmContext* vm) : m_pVm(vm) {}
  ~CVmRelease() {
    if (m_pVm) m_pVm->Release();
  }
  CVmRelease(const CVmRelease&) = delete;
  CVmRelease& operator=(const CVmRelease&) = delete;
  // Empties the guard and hands the reference to the caller, so the destructor releases nothing.
  IHostVmContext* Keep() { return std::exchange(m_pVm, nullptr); }

 private:
  IHostVmContext* m_pVm;
};

}  // namespace

// The caller owns the object returned and has to release it. Null means that the target is not a
// server page, that the service is not available or that the request did not take the target.
IHostVmContext* GetVmForTarget(CPageTarget& target, CXError* error, CRequestHolder* holder) {
  if (target.GetTargetKind() != kPageKindServerPage) return nullptr;
  IHostMainObject* main = GetHostMainObject();
  if (main == nullptr) return nullptr;
  auto* vm =
      static_cast<IHostVmContext*>(main->GetService(kServiceVm.nKind, kServiceVm.nId, kServiceVm.pszName, error));
  if (vm == nullptr) return nullptr;
  CVmRelease release(vm);
  // The flag is false, so answer 2 also runs the server page on this object instead of merely
  // being reported.
  if (OfferTargetToRequest(target, vm, false, error, holder) != 1) return nullptr;
  return release.Keep();
}

namespace {

// Releases the host's held object (word 17) once, whatever way the load ends.
class CHeldObjectRelease {
 public:
  CHeldObjectRelease(IHostLanguageContext* context, CLoadDescription& description)
      : m_pContext(context), m_description(description) {}
  ~CHeldObjectRelease() {
    if (m_pContext && m_description.pHeldObject) m_pContext->ReleaseHeldObject(m_description.pHeldObject);
    m_description.pHeldObject = nullptr;
  }
  CHeldObjectRelease(const CHeldObjectRelease&) = delete;
  CHeldObjectRelease& operator=(const CHeldObjectRelease&) = delete;

 private:
  IHostLanguageContext* m_pContext;
  CLoadDescription& m_description;
};

[[noreturn]] void ThrowLoadFailure(const CXError* error, CPageTarget& target) {
  // The host's "not found" error goes on unchanged so that callers can tell it apart; other
  // failures, a null error included, become kErrCannotExecute.
  if (error != nullptr && error->GetCode() == kHostNotFound) throw _CXErrorModule31(*error);
  _CXErrorModule31 failure;
  // The text of the target, for module "QZPage".
  failure.SetError(gModuleErrorSource, errors::kErrCannotExecute, target.GetText()->GetText(), kPageModuleName);
  throw failure;
}

}  // namespace

// Returns a built page or throws, never null. A null context skips the host calls and ends in the
// throw, but a pending load mode has been used up by then.
IEnginePage* LoadPage(CPageTarget& target, const CLoadPageArguments& arguments, bool& specialKind) {
  specialKind = false;
  IHostLanguageContext* context = arguments.pContext;
  const int32_t mode = arguments.chooser.Choose(target, context, arguments.pHolder);
  const bool ajax = IsAjaxRequest(arguments.pHolder);
  // The answer is ignored: the load goes on whether or not the request takes the target.
  if (ajax) OfferTargetToRequest(target, context, true, nullptr, arguments.pHolder);

  // The description points into these locals, so the loader has to take what the page needs from
  // them before LoadPage returns.
  CByteBuffer buffer;
  char16_t path[kPathBufferChars] = {};
  int32_t loadWord = 0;
  void* dataContext = nullptr;
  CLoadDescription description;
  InitLoadDescription(description);
  description.pCallingPage = arguments.pCallingPage;
  description.nLoadMode = mode;
  description.pDescriptionBuffer = &buffer;
  // Without bRaise and with kLoadFlag8000 set, this gives 0x204 | 0x8000 = 0x8204; with bRaise and
  // without that option it gives 0.
  description.nFlags = (arguments.bRaise ? 0u : 0x204u) | ((arguments.nOptions & kLoadFlag8000) ? 0x8000u : 0u);
  description.nLoadValue = context ? context->GetLoadValue() : 0;
  description.pLoadWord = &loadWord;
  description.pPathBuffer = path;
  description.pDataContext = &dataContext;
  description.nRaise = arguments.bRaise ? 1 : 0;
  description.nCallerValue = arguments.nValue;
  // The held object the host may leave in word 17 is released however this ends.
  CHeldObjectRelease heldRelease(context, description);

  const CXError* error = context ? context->LoadPageDescription(&description) : nullptr;
  // The host asks for one more try with the calling page moved to the other field; the first field
  // is emptied so that the page is not given twice.
  if (context && error && error->GetCode() == kHostRetryWithCaller) {
    description.pCallingPageAgain = arguments.pCallingPage;
    description.pCallingPage = nullptr;
    error = context->LoadPageDescription(&description);
  }
  // In an ajax request, a default-mode load that failed is tried in the first and then the last
  // ajax mode, stopping at the first result that is not of severity kSeverityError.
  if (context && error && error->GetSeverity() == kSeverityError && mode == kLoadModeDefault && ajax) {
    for (const int32_t retry : {kLoadModeAjaxFirst, kLoadModeAjaxLast}) {
      description.nLoadMode = retry;
      error = context->LoadPageDescription(&description);
      if (!error || error->GetSeverity() != kSeverityError) break;
    }
    description.nLoadMode = kLoadModeDefault;  // the recorded mode stays the default
  }
  // The host writes this buffer, so the last place is forced to zero to keep the path a terminated
  // string.
  path[kPathBufferChars - 1] = u'\0';
  if (path[0] != u'\0' && description.nEmptyPath == 1) path[0] = u'\0';
  // Set ahead of the failure checks, so the caller has the value even when the load throws.
  specialKind = description.nPageKind == kSpecialPageKind;
  // For a detached load kHostDetachedOk counts as success, although it is an error that is set.
  const bool failed =
      error && !error->IsCleared() &&
      !((arguments.nOptions & kLoadDetached) && error->GetCode() == kHostDetachedOk);
  if (context == nullptr || failed) ThrowLoadFailure(error, target);
  IPageStateLoader* stateLoader = arguments.pStateLoader;
  if (stateLoader == nullptr) ThrowLoadFailure(nullptr, target);

  CLoadedDescription loaded{&description, buffer.GetData(), size_t(buffer.GetSize()), path, loadWord, dataContext};
  IEnginePage* page = stateLoader->BuildLoadedPage(target, loaded, context, arguments.nOptions);
  if (page == nullptr) ThrowLoadFailure(nullptr, target);
  // A detached page is not added to the engine here and goes to the caller alone.
  if (!(arguments.nOptions & kLoadDetached)) {
    if (CPageEngine* engine = GetPageEngine()) {
      try {
        engine->AddPage(page);
      } catch (...) {
        page->GetPageElement()->Release();  // the loader's reference: nobody else has the page
        throw;
      }
    }
  }
  return page;
}

// Nothing is added to the engine, because the load is detached. A thrown CXError is copied to the
// caller's error and gives null; exceptions of other types pass through.
IEnginePage* ProbeTargetPage(CPageTarget& target, IHostLanguageContext* context, CXError* error,
                             IPageStateLoader* loader) {
  CLoadPageArguments arguments;
  arguments.pContext = context;
  arguments.nOptions = kLoadDetached | kLoadNoRequestDescription | kLoadFlag8000;
  arguments.pStateLoader = loader;
  try {
    bool specialKind = false;
    return LoadPage(target, arguments, specialKind);
  } catch (const CXError& thrown) {
    if (error) error->CopyFrom(thrown);
  }
  return nullptr;
}

IEnginePage* OpenPageInModes(CPageTarget& target, IHostLanguageContext* context, CXError* error,
                             IPageStateLoader* loader) {
  CPageEngine* engine = GetPageEngine();
  if (engine == nullptr) return nullptr;
  IPageEngineMain* main = engine->GetMainInterface();
  for (const int32_t mode : {kLoadModeAjaxFirst, kLoadModeAjaxLast}) {
    // Saved for each round, because the load inside the probe may use up the pending mode; putting
    // it back leaves a mode that was waiting for another load in place.
    const int32_t pending = main->GetPendingLoadMode();
    main->SetPendingLoadMode(mode);
    IEnginePage* page = ProbeTargetPage(target, context, error, loader);
    main->SetPendingLoadMode(pending);
    if (page != nullptr) return page;
  }
  return nullptr;
}

namespace {

class CRequestFieldReader final : public IPostedFieldReader {
 public:
  explicit CRequestFieldReader(CRequestHolder* holder) : m_pHolder(holder) {}
  bool ReadField(const char16_t* name, CRefString& value, CXError* error) override {
    // The second and third parts of the field are required by the call but dropped; the first part
    // is the value.
    CRefString second, third;
    return GetRequestFieldParts(m_pHolder, name, value, second, third, error) != 0;
  }

 private:
  CRequestHolder* m_pHolder;
};

std::u16string ParameterFieldName(int32_t n) {
  std::u16string name = u"P";
  for (const char c : std::to_string(n)) name.push_back(char16_t(c));
  return name;
}

}  // namespace

// Count is the number of parameters already given, so reading starts at the field after it. The
// result counts values and defaults pushed here, including one whose push left an error.
int32_t PushPostedParameters(IHostLanguageContext& context, uint64_t pageId, int32_t count, CXError& error,
                             IPostedFieldReader* reader, CRequestHolder* holder) {
  CRequestFieldReader requestReader(holder);
  IPostedFieldReader& fields = reader ? *reader : requestReader;
  int32_t minimum = 0, maximum = 0, anyNumber = 0;
  CPageEngine* engine = GetPageEngine();
  const uint32_t flagCode = engine ? engine->MakeHostFlagCode(0) : 0;
  context.GetParameterLimits(pageId, flagCode, minimum, maximum, anyNumber, &error);
  if (!ErrorGoesOn(error)) return 0;
  // When any number is allowed, the cap is kMaxPostedParameters instead of the page's maximum; a
  // negative maximum becomes 0 and nothing is read.
  const int32_t upper = anyNumber ? kMaxPostedParameters : std::clamp(maximum, 0, kMaxPostedParameters);
  int32_t pushed = 0;
  for (int32_t i = std::max(count, 0) + 1; i <= upper; ++i) {
    CRefString value;
    if (fields.ReadField(ParameterFieldName(i).c_str(), value, &error)) {
      context.PushPostedParameter(value.GetText(), &error);
    } else {
      // A missing field ends the list if it is required or beyond the maximum; in between, the
      // default is used. With minimum 2 and maximum 4, a missing P2 stops the loop, while a
      // missing P3 takes its default.
      if (i <= minimum || i > maximum) break;
      context.UseParameterDefault(&error);
    }
    ++pushed;
    if (!ErrorGoesOn(error)) break;
  }
  return pushed;
}

// Scopes on one record may nest: only the outermost one switches the context, on entry and again
// on exit, with the same call and holder. A null record makes the scope do nothing.
CPageContextScope::CPageContextScope(IHostLanguageContext& context, CPageContextRecord* record)
    : m_context(context), m_pRecord(record) {
  if (m_pRecord == nullptr) return;
  // Counted once the switch is made: a switch that throws leaves the nesting as it was.
  if (m_pRecord->nNesting == 0) m_context.SwitchPageContext(m_pRecord->pContextHolder);
  ++m_pRecord->nNesting;
}

CPageContextScope::~CPageContextScope() {
  // The null test comes first, so the count is touched only when there is a record.
  if (m_pRecord == nullptr || --m_pRecord->nNesting != 0) return;
  // The switch back is the host's: nothing it throws leaves a destructor.
  try {
    m_context.SwitchPageContext(m_pRecord->pContextHolder);
  } catch (...) {
  }
}

}  // namespace qz
