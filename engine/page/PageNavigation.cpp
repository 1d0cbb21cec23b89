/*
 * Carries out page navigation on behalf of a running page component: displaying, opening, showing,
 * closing, refreshing and redirecting to pages, building addresses, fetching a URL and running a
 * page nested inside another. A name becomes a CPageTarget whose kind decides the path: engine
 * pages go through OpenTargetPage and are sent as the answer, other kinds are mostly answered by a
 * redirect. The engine's current page, its redirect-refused flag and the component's nesting pair
 * are shared state, so the order of closing, opening and restoring matters. Failures are gathered
 * in a local CXError or passed back to the caller, and the operations started by a component hand
 * them to it.
 */
#include "engine/page/PageNavigation.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/HttpAnswer.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/FunctionComponent.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/page/PageStateLoader.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/NarrowTextEncoder.h"
#include "foundation/strings/PercentEncoding.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// HTTP status of the redirects made here, except those that RedirectToUrl is asked to make
// permanent.
constexpr int32_t kStatusFound = 302;
constexpr int32_t kStatusMoved = 301;
constexpr int32_t kMiniPageMode = 1;
// Page kinds of targets.
constexpr int32_t kExternalUrlKind = 0;
// The kinds between this one and kServerPageKind appear as plain numbers in DisplayPage and
// CanRunNestedPage, so renumbering a kind means changing those tests as well.
constexpr int32_t kEnginePageKind = 1;
constexpr int32_t kServerPageKind = 5;
// Texts compared ignoring case and accents.
constexpr uint32_t kCompareLoose = 3;
// The status a nested run starts with (no run yet).
constexpr int32_t kStatusNotRun = 7;
// A nested run that ends with this status and no error of its own is reported by RunPageModal as
// cancelled rather than as failed.
constexpr int32_t kStatusCancelled = 3;
// The page option whose frame list names the page's child pages.
constexpr int32_t kChildPagesOption = 0;
// What the language context says of a page procedure.
constexpr int32_t kProcedureUnknown = 0;
// CallPageProcedure runs the procedure only for this answer; kProcedureUnknown succeeds with the
// value 0, and every other answer fails.
constexpr int32_t kProcedureCallable = 1;
// The call's arguments that become the opened page's parameters.
constexpr int32_t kFirstPageParameter = 2;
// Inclusive bound: positions 2 to 256 give an opened page at most 255 parameters.
constexpr int32_t kLastPageParameter = 256;

// Only the first text is lowered, so the second must be given in lower-case ASCII. A shorter first
// text ends the loop through its terminator: "HTM" against "html" differs at the fourth character,
// where 0 meets 'l', and nothing is read past the end.
bool EqualsIgnoringCase(const char16_t* text, const char16_t* ascii) {
  for (; *ascii; ++text, ++ascii) {
    char16_t c = *text;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != *ascii) return false;
  }
  return *text == u'\0';
}

// A file or page name the browser is sent to keeps no control character: each one
// (CR and LF included) is written as "%XX", so that the name stays one header line.
std::u16string HeaderSafeName(const char16_t* name) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string safe;
  for (const char16_t* c = name; *c; ++c) {
    // The two hex digits are enough because only values below 0x20 and 0x7F get here: CR (0x0D)
    // becomes "%0D" and 0x7F becomes "%7F". Characters above 0x7F are copied unchanged.
    if (*c < 0x20 || *c == 0x7F) {
      safe += u'%';
      safe += kHex[*c >> 4];
      safe += kHex[*c & 0xF];
    } else {
      safe += *c;
    }
  }
  return safe;
}

// A null name equals nothing, not even another null, so a page without a name never matches.
bool SameName(const char16_t* a, const char16_t* b) { return a && b && CompareTexts(a, b, kCompareLoose) == 0; }

// The answer part of the page the answer references (none without a page).
IPageAnswerPart* AnswerPart(CPage* page) { return page ? page->GetAnswerPart() : nullptr; }

// The 32-bit number at the start of the text (after blanks, with an optional sign); -1
// when there is no digit or the number does not fit.
int32_t ReadLeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  const char* digits = text + ((*text == '+' || *text == '-') ? 1 : 0);
  // The digit test comes before strtoll because strtoll answers 0 for a text without digits, which
  // would pass for a real coordinate.
  if (*digits < '0' || *digits > '9') return -1;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // errno catches what overflows long long and the range test what overflows 32 bits: "2147483648"
  // parses well but is one above INT32_MAX, so the answer is -1.
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return -1;
  return int32_t(value);
}

// Runtime functions of the URL fetch: family 10, function 61 (overload 3, four
// arguments) sends the request, function 62 (overload 0) answers its result.
constexpr int32_t kFetchFamily = 10;
constexpr int32_t kFetchSend = 61;
constexpr int32_t kFetchSendOverload = 3;
// Must equal the number of values FetchUrl pushes before the call.
constexpr int32_t kFetchSendArguments = 4;
constexpr int32_t kFetchResult = 62;
// Scheme choices of the request's URL prefix.
constexpr int32_t kPrefixPlainHttp = 0;
constexpr int32_t kPrefixOwnScheme = 2;
// The control command a server page used through function 101 hands the request.
constexpr int32_t kCommandUseServerPage = 3;
// The apply mode of pending values (as language function 4 without argument).
constexpr int32_t kApplyPendingAll = 3;
// Nested-run statuses whose error the runtime may lower to a warning.
constexpr int32_t kStatusLowerable1 = 2;
// RunPageModal asks the runtime about lowering only when the run itself left an error; these
// statuses without an error are reported as a plain failed run.
constexpr int32_t kStatusLowerable2 = 4;

// 8-bit bytes the request hands out.
class COutNarrow final : public IOutBytes {
 public:
  // Null bytes count as an empty text whatever the count says.
  void SetBytes(const void* bytes, size_t count) override {
    text.assign(static_cast<const char*>(bytes), bytes ? count : 0);
  }
  std::string text;
};

// The buffer a runtime function answers, into a buffer of the module. Nothing is thrown
// back into the host: a buffer that cannot be kept is noted and reported afterwards.
class CBufferOut final : public IHostBufferOut {
 public:
  // Keeps a reference to the target buffer, which therefore has to outlive this object.
  explicit CBufferOut(CRefBuffer& target) : m_target(target) {}
  void SetBytes(const void* bytes, size_t count) override {
    m_target.Empty();
    if (bytes == nullptr || count == 0) return;
    // The size is tested before the cast, since a count above INT32_MAX would not survive the
    // conversion to the buffer's 32-bit length.
    if (count > size_t(INT32_MAX) || m_target.Assign(static_cast<const char*>(bytes), int32_t(count)) != kRefOk) {
      m_target.Empty();
      m_nRefused = count;
    }
  }
  // The size of a buffer that could not be kept (0: none).
  size_t Refused() const { return m_nRefused; }

 private:
  // Left empty when the host answers nothing and when the buffer is refused; m_nRefused tells the
  // two cases apart.
  CRefBuffer& m_target;
  size_t m_nRefused = 0;
};

bool StartsWithHttpScheme(const CRefBuffer& url) {
  const char* text = url.GetText();
  for (const char* scheme : {"http://", "https://"}) {
    const size_t n = std::strlen(scheme);
    if (size_t(url.GetLength()) >= n && strncasecmp(text, scheme, n) == 0) return true;
  }
  return false;
}

}  // namespace

// Cuts the suffix in any case, so "order.ZLT" (9 characters) becomes "order". The length must
// exceed 4, which keeps a name that is nothing but ".zlt" from becoming empty, as an empty name
// means the current page to some callers.
void StripZltSuffix(std::u16string& name) {
  if (name.size() > 4 && EqualsIgnoringCase(name.c_str() + name.size() - 4, u".zlt")) name.resize(name.size() - 4);
}

// Reads one coordinate of a posted image click. Outside AJAX the text "12,34" gives 12 for x and,
// after the comma, 34 for y; in AJAX the numbers start after the first '?', as in "?12,34". The x
// value needs no cutting at the comma because number reading stops there. A missing text, '?',
// comma or digit answers -1.
int32_t ReadImageMapCoordinate(const char* posted, bool ajax, bool wantX) {
  if (posted == nullptr || *posted == '\0') return -1;
  const char* text = posted;
  if (ajax) {
    text = std::strchr(posted, '?');
    if (text == nullptr) return -1;
    ++text;
  }
  if (!wantX) {
    text = std::strchr(text, ',');
    if (text == nullptr) return -1;
    ++text;
  }
  return ReadLeadingNumber(text);
}

// The encoder decides which bytes a character becomes before it is escaped, so utf8 has to match
// the encoding of the answer or request the text is meant for.
void EncodeRedirectText(const char16_t* text, bool utf8, uint32_t escapeOptions, CRefBuffer& out) {
  CNarrowTextEncoder encoder(utf8);
  UrlEncodeText(out, text, encoder, escapeOptions);
}

// ---- the operations ----

CPageNavigation::CPageNavigation(CPageComponent& component, INavigationCall& call)
    : m_component(component), m_call(call), m_pEngine(GetPageEngine()), m_pRequest(FindCurrentRequest(nullptr)) {}

// For use without a function call: m_call then refers to the object's own m_oNoCall, so the
// methods can ask for the name or arguments without testing for a call. The engine and request are
// looked up once here and may be null, which is why the operations test them.
CPageNavigation::CPageNavigation(CPageComponent& component)
    : m_component(component), m_call(m_oNoCall), m_pEngine(GetPageEngine()), m_pRequest(FindCurrentRequest(nullptr)) {}

void CPageNavigation::FunctionName(CRefString& out) { m_call.GetFunctionName(out); }

IHostExecution* CPageNavigation::Execution() const {
  return static_cast<IHostExecution*>(m_component.GetCallExecution());
}

// Null when there is no engine, no current page, or when the current page's element is not a
// CPage. The answer is not held, so callers that may close the page add a reference first.
CPage* CPageNavigation::CurrentPage() const {
  IEnginePage* current = m_pEngine ? m_pEngine->GetCurrentPage() : nullptr;
  return current ? dynamic_cast<CPage*>(current->GetPageElement()) : nullptr;
}

// Targets are meant in the project of the current page, else the manager's.
class CPageNavigation::CProjectOfTargets {
 public:
  static IHostProject* Of(const CPageNavigation& navigation) {
    CPage* current = navigation.CurrentPage();
    IHostProject* project = current ? current->GetContextProject() : nullptr;
    if (project == nullptr && navigation.m_pEngine) project = navigation.m_pEngine->GetCurrentProject();
    return project;
  }
};

// Decides from the page the request is serving: no request forbids the change, no served page
// allows it. While the served page is in the kTrackProcedure or kTrackSyncOnly state the change is
// refused; a served element that is not a CPage counts as idle and so allows it.
bool CPageNavigation::IsPageChangeAllowed() {
  if (m_pRequest == nullptr) return false;
  CElementFacade* served = nullptr;
  if (m_pRequest->GetServedPage(&served) == 0) {
    // The request cannot tell: the runtime says whether page changes are forbidden.
    IHostExecution* execution = Execution();
    return execution == nullptr || execution->AnswerQuestion(kQuestionPageChangeForbidden) == 0;
  }
  if (served == nullptr) return true;
  const auto* page = dynamic_cast<const CPage*>(&served->GetElement());
  const int32_t state = page ? page->GetTrackingState() : CPage::kTrackIdle;
  return state != CPage::kTrackProcedure && state != CPage::kTrackSyncOnly;
}

// A nested run in progress is reported with the names of the function pair that starts and ends
// it, but that report does not decide the answer. Only IsPageChangeAllowed does, so a caller can
// go on after true with an error already set.
bool CPageNavigation::CheckPageChange(const char16_t* name, bool warn) {
  CRefString function;
  FunctionName(function);
  if (const int32_t* pair = warn ? m_component.GetNestingPair() : nullptr) {
    CRefString starting;
    CRefString ending;
    LoadFunctionName(starting, uint32_t(pair[0]));
    LoadFunctionName(ending, uint32_t(pair[1]));
    SetError(m_component, gModuleErrorSource, errors::kErrNestedRunInProgress, function.GetText(), name,
             starting.GetText(), ending.GetText());
  }
  if (IsPageChangeAllowed()) return true;
  SetError(m_component, gModuleErrorSource, errors::kErrPageNotCallable, function.GetText(), name);
  return false;
}

// Called once a page change has been accepted and before the next page is opened or sent, so that
// the page served until now stops its tracking first.
void CPageNavigation::EndRequestPageTracking() {
  CElementFacade* served = nullptr;
  if (m_pRequest == nullptr || m_pRequest->GetServedPage(&served) == 0 || served == nullptr) return;
  if (auto* page = dynamic_cast<CPage*>(&served->GetElement())) page->EndRequestTracking();
}

void CPageNavigation::SendPageAsAnswer(CPage& page) {
  if (m_pRequest == nullptr) return;
  CElementFacade* facade = page.GetFacade();
  const CElementRef facadeReference(&page);  // the facade's reference goes back on every path
  m_pRequest->DisplayPage(facade);
}

// Looks only among loaded pages and never opens one; null also when the page found is not backed
// by a CPage.
CPage* CPageNavigation::FindLoaded(CPageTarget& target) {
  IEnginePage* found = FindPageTarget(target, target.GetProject());
  return found ? dynamic_cast<CPage*>(found->GetPageElement()) : nullptr;
}

// Opens the target and answers a page whose reference the caller must take over, which is why
// callers wrap the result in a CElementRef without AddRef. A thrown CXError is turned into the
// error argument, so callers test both the error and a null page; a non-null page may already be
// inactive.
CPage* CPageNavigation::OpenTargetPage(CPageTarget& target, CPage* calling, CXError& error) {
  IHostProject* project = target.GetProject();
  IHostLanguageContext* context = project ? project->GetLanguageContext() : nullptr;
  if (context == nullptr) {
    // Nothing can load the page: the load fails as a load without a context fails.
    error.SetError(gModuleErrorSource, errors::kErrCannotExecute, target.GetText()->GetText(), u"QZPage");
    return nullptr;
  }
  // The request only points at m_tabParameters, so the list must be filled before the opening and
  // stay untouched until it returns.
  ReadPageParameters();
  COpenPageRequest request;
  request.pContext = context;
  request.pCallingPage = calling;
  request.pParameters = &m_tabParameters;
  request.pComponent = &m_component;
  try {
    // A page that closed while it opened is answered too: a nested run takes its value.
    return OpenPageSequence(target, request);
  } catch (const CXError& thrown) {
    error.CopyFrom(thrown);
    return nullptr;
  }
}

// Turns the call's arguments from position 2 on into texts, stopping at the first missing one. The
// old list is dropped first, because one object may open more than one page.
void CPageNavigation::ReadPageParameters() {
  m_tabParameters.clear();
  for (int32_t position = kFirstPageParameter; position <= kLastPageParameter; ++position) {
    CValue value;
    if (!m_call.GetArgument(position, value)) break;
    CRefString text;
    // A value that has no text form becomes an empty text instead of being skipped, so the later
    // parameters keep their places: with a failing third argument, arguments 2 to 4 give first
    // text, empty text, third text.
    if (CValue::ConvertToString(value, text) >= kValueFirstError) text.Empty();
    m_tabParameters.emplace_back(text.IsEmpty() ? u"" : text.GetText());
  }
}

// Closes a loaded page along with the children it opened, and optionally leaves a return value on
// it. A null page is accepted, so the answer of FindLoaded can be passed straight in. The retained
// link word is read before the close because OpenAndDisplay moves it to the page's next instance.
void CPageNavigation::ClosePage(CPage* page, const CValue* value, int32_t* retained) {
  if (page == nullptr) return;
  // The close may give up the last other reference, and the page is still asked for its state and
  // given its value afterwards.
  const CElementRef hold((page->AddRef(), page));
  if (retained) *retained = page->Settings().m_nRetainedLinkWord;
  // The child pages it opened (its frame list) close with it.
  if (page->HasOption(kChildPagesOption)) {
    for (const std::u16string& name : SplitFrameList(page->Settings().m_sFrameList)) {
      CPageTarget target(name.c_str(), page->GetContextProject());
      CPage* child = FindLoaded(target);
      // A frame list holds only names, so a page of that name opened by some other parent is left
      // open.
      if (child == nullptr || child->GetParentPage() != page) continue;
      const CElementRef childHold((child->AddRef(), child));
      // The child is closed directly and not through ClosePage, so the child's own frame list is
      // not walked here.
      child->Close(&m_component, 0, 0);
    }
  }
  // The current page closed by function 348 hands the current page back to the page
  // that was current when it was displayed (not after a nested run, whose caller is put
  // back by the run itself).
  CPage* previous = nullptr;
  // The page to go back to is looked up before the close, while the settings that name it are
  // still those of an open page.
  if (m_pEngine && m_call.GetFunctionRow() == kCloseWithValueRow && page == CurrentPage() && !page->IsOpenedNested() &&
      !page->Settings().m_sPreviousPageName.empty()) {
    IEnginePage* found =
        m_pEngine->FindLoadedPage(page->Settings().m_sPreviousPageName.c_str(), page->GetContextProject());
    previous = found ? dynamic_cast<CPage*>(found->GetPageElement()) : nullptr;
  }
  const CElementRef previousHold(previous ? (previous->AddRef(), previous) : nullptr);
  page->Close(&m_component, 0, 0);
  // The value is stored only when the page really closed; a page that is still active after Close
  // keeps its earlier return value.
  if (value && !page->IsActive()) page->SetReturnValue(*value);
  // A close that has already made another page current wins; the previous page is put back only
  // into an empty place.
  if (previous && previous->IsActive() && m_pEngine->GetCurrentPage() == nullptr) m_pEngine->SetCurrentPage(previous);
}

// Answers the request with a 302 to the target's address. A refused redirect is reported to the
// component and nothing is sent; when no address can be built, the method returns without an
// answer.
void CPageNavigation::RedirectToTarget(CPageTarget& target, const char16_t* name, bool refused) {
  if (refused) {
    SetError(m_component, gModuleErrorSource, errors::kErrRedirectRefused, name);
    return;
  }
  if (m_pRequest == nullptr || m_pEngine == nullptr) return;
  CRefString address;
  if (!m_pEngine->GetMainInterface()->BuildTargetUrl(&target, target.GetProject(), address)) return;
  // The address's parts are escaped already; what is left of bytes below 0x21 or above
  // 0x7E is escaped here, so that the header stays one line.
  CRefBuffer url;
  EncodeRedirectText(address.GetText(), m_pRequest->IsUtf8Answer() != 0, 0, url);
  CHttpAnswerRef answer(kStatusFound, AnswerPart(CurrentPage()));
  m_pRequest->Redirect(url.GetText(), nullptr, &answer);
}

// In an AJAX request the refusal does not apply, so the redirect is made there even when the
// engine refuses redirects.
void CPageNavigation::RedirectToServerPage(CPageTarget& target, const char16_t* name, bool refused) {
  RedirectToTarget(target, name, refused && !IsAjaxRequest(nullptr));
}

// Closes a loaded instance of the target, opens it anew and sends it as the answer. The caller
// must have checked m_pEngine, and must have read the refused flag beforehand because it is
// cleared here. When page A displays B, B remembers "A"; when B then displays itself, the
// remembered "A" is read before the close and given to the new instance.
void CPageNavigation::OpenAndDisplay(CPageTarget& target, const char16_t* name, bool refused) {
  // The page current now is the one the displayed page goes back to; a page displayed
  // again from itself keeps the page it went back to.
  CPage* current = CurrentPage();
  CPage* loaded = FindLoaded(target);
  std::u16string previousName;
  if (current && current == loaded) {
    previousName = current->Settings().m_sPreviousPageName;
  } else if (current && current->GetName()) {
    previousName = current->GetName();
  }
  int32_t retained = 0;
  ClosePage(loaded, nullptr, &retained);
  m_pEngine->SetRedirectRefused(false);
  CXError error;
  // The page is opened without a calling page, so it stands on its own and is not a child of the
  // current page.
  CPage* opened = OpenTargetPage(target, nullptr, error);
  if (!error.IsCleared()) TakeError(m_component, &error);
  if (opened == nullptr) return;
  const CElementRef hold(opened);
  // A page that closed itself while opening leaves nothing to send.
  if (!opened->IsActive()) return;
  // A page in this mode is not sent as the answer: it is closed again and the browser is
  // redirected to the name as a file, so here the refused flag counts.
  if (opened->GetPageMode() == kMiniPageMode) {
    ClosePage(opened, nullptr);
    if (refused) {
      SetError(m_component, gModuleErrorSource, errors::kErrPageOpenRefused, name);
    } else if (m_pRequest) {
      CHttpAnswerRef answer(kStatusFound, AnswerPart(CurrentPage()));
      m_pRequest->RedirectToFile(HeaderSafeName(target.GetText()->GetText()).c_str(), &answer);
    }
    return;
  }
  CPageSettings& settings = opened->Settings();
  // A link word the new instance has set for itself takes precedence over the one carried from the
  // closed instance.
  if (settings.m_nRetainedLinkWord == 0) settings.m_nRetainedLinkWord = retained;
  // The names are compared so that a page never records itself as the page to go back to, which
  // would make closing it look for itself.
  if (!SameName(opened->GetName(), previousName.c_str())) settings.m_sPreviousPageName = previousName;
  SendPageAsAnswer(*opened);
}

// Sorts the name out step by step: an http URL is redirected to with a warning, a file name is
// sent to the browser as a file, and the rest is resolved to a target whose kind picks between
// redirecting and opening. Tracking of the served page ends only after the change check has
// passed, since that check reads the tracking state.
void CPageNavigation::DisplayPage(const char16_t* name) {
  if (m_pEngine == nullptr) return;
  if (name == nullptr) name = u"";
  const bool ajax = IsAjaxRequest(nullptr);
  // Read at the start because OpenAndDisplay resets the engine's flag before it opens the page.
  const bool refused = m_pEngine->IsRedirectRefused();
  if (m_pEngine->IsNavigationDisabled()) return;
  if (IsHttpUrl(name)) {
    CRefString function;
    FunctionName(function);
    CRefString redirect;
    LoadFunctionName(redirect, uint32_t(kRedirectFunctionRow));
    RaiseListenerError(Execution(), errors::kWarnUrlAsPageName, name, function.GetText(), redirect.GetText());
    RedirectToUrl(name, nullptr, false);
    return;
  }
  std::u16string pageName(name);
  StripZltSuffix(pageName);
  if (!CheckPageChange(pageName.c_str(), true)) return;
  const size_t dot = pageName.rfind(u'.');
  // Only a name with a dot can be a file here: "help.HTML" goes to the browser in any request,
  // while a name without an extension is always resolved as a target.
  if (dot != std::u16string::npos) {
    const char16_t* extension = pageName.c_str() + dot + 1;
    // An HTML file, or in an AJAX request any name that is not a server page, is a file
    // the browser is sent to.
    if (EqualsIgnoringCase(extension, u"htm") || EqualsIgnoringCase(extension, u"html") ||
        (ajax && ClassifyPageName(pageName.c_str(), CProjectOfTargets::Of(*this)) != kServerPageKind)) {
      if (m_pRequest) {
        CHttpAnswerRef answer(kStatusFound, AnswerPart(CurrentPage()));
        m_pRequest->RedirectToFile(HeaderSafeName(pageName.c_str()).c_str(), &answer);
      }
      return;
    }
  }
  CPageTarget target(pageName.c_str(), CProjectOfTargets::Of(*this));
  const int32_t kind = target.GetTargetKind();
  EndRequestPageTracking();
  switch (kind) {
    case 1:
      // An engine page cannot be opened as the answer of an AJAX request, so the call ends with an
      // error after tracking has ended.
      if (ajax) {
        CRefString function;
        FunctionName(function);
        SetError(m_component, gModuleErrorSource, errors::kErrPageOpenInAjax, function.GetText(), pageName.c_str());
        return;
      }
      break;
    case 2:
    case 3:
    case 4: RedirectToTarget(target, pageName.c_str(), refused); return;
    case kServerPageKind:
      // In an AJAX request for the server page itself, the page opens and answers.
      if (ajax && IsRequestedServerPage(target)) break;
      RedirectToServerPage(target, pageName.c_str(), refused);
      return;
    default: break;
  }
  OpenAndDisplay(target, pageName.c_str(), refused);
}

// Tells whether the target is the very server page this request asked for, in which case
// DisplayPage opens it instead of redirecting the browser to the same place. The target must not
// resolve to a page already, and the requested name is compared with both the name as given and
// the resolved one; an alias is compared with the resolved name only.
bool CPageNavigation::IsRequestedServerPage(CPageTarget& target) {
  if (m_pRequest == nullptr || m_pRequest->ServerPageTest() != 0) return false;
  if (ResolvePageTarget(target, nullptr) != nullptr) return false;
  CRefString name;
  CRefString alias;
  COutText nameOut(name);
  COutText aliasOut(alias);
  if (m_pRequest->GetRequestedPage(&nameOut, &aliasOut) == 0 || name.IsEmpty()) return false;
  const char16_t* resolved = target.GetResolvedName().GetText();
  return SameName(name.GetText(), target.GetText()->GetText()) || SameName(name.GetText(), resolved) ||
         (!alias.IsEmpty() && SameName(alias.GetText(), resolved));
}

void CPageNavigation::OpenPage(const char16_t* name) {
  if (m_pEngine == nullptr || m_pEngine->IsNavigationDisabled()) return;
  CPageTarget target(name ? name : u"", CProjectOfTargets::Of(*this));
  // The page is opened, not displayed: the current page stays.
  IEnginePage* previous = m_pEngine->GetCurrentPage();
  // The target may be the current page itself, which the next step closes; the reference keeps it
  // alive for the IsActive test at the end, and a page closed this way is not made current again.
  CElementRef previousHold(previous ? (previous->GetPageElement()->AddRef(), previous->GetPageElement()) : nullptr);
  ClosePage(FindLoaded(target), nullptr);
  CXError error;
  CPage* opened = OpenTargetPage(target, nullptr, error);
  if (!error.IsCleared()) TakeError(m_component, &error);
  const CElementRef hold(opened);
  if (previous && previous->IsActive()) m_pEngine->SetCurrentPage(previous);
}

// Opens a page as the child of the calling page, in the calling page's project when it has one.
// Unlike OpenPage it does not close a loaded instance first, and it leaves the error with the
// caller. Success needs both a page and a clear error, so a page opened with an error still
// answers false.
bool CPageNavigation::OpenFramePage(const char16_t* name, CPage& calling, CXError& error) {
  if (m_pEngine == nullptr) return false;
  IHostProject* project = calling.GetContextProject();
  CPageTarget target(name ? name : u"", project ? project : CProjectOfTargets::Of(*this));
  IEnginePage* previous = m_pEngine->GetCurrentPage();
  CElementRef previousHold(previous ? (previous->GetPageElement()->AddRef(), previous->GetPageElement()) : nullptr);
  CPage* opened = OpenTargetPage(target, &calling, error);
  const CElementRef hold(opened);
  if (previous && previous->IsActive()) m_pEngine->SetCurrentPage(previous);
  return opened != nullptr && error.IsCleared();
}

// Naming a page that is not loaded does nothing and sets no error, in contrast to
// ClosePageWithValue.
void CPageNavigation::ClosePageByName(const char16_t* name, const CValue* value) {
  if (m_pEngine == nullptr) return;
  CPageTarget target(name ? name : u"", CProjectOfTargets::Of(*this));
  ClosePage(FindLoaded(target), value);
}

// An empty name means the current page. A page that cannot be found is an error here, and
// gathering the values comes before the close so that a failure leaves the page open.
void CPageNavigation::ClosePageWithValue(const char16_t* name) {
  if (m_pEngine == nullptr) return;
  if (name == nullptr) name = u"";
  CPage* page = CurrentPage();
  if (*name != u'\0') {
    CPageTarget target(name, CProjectOfTargets::Of(*this));
    page = FindLoaded(target);
  }
  if (page == nullptr) {
    SetError(m_component, gModuleErrorSource, errors::kErrPageNotFoundByName, name);
    return;
  }
  // The further values, gathered by the host into one; the page stays open when they
  // cannot be.
  CValue value;
  if (!m_call.GatherArguments(2, value)) return;
  // An empty gathered value is passed as null, which leaves the page's own return value as it is.
  ClosePage(page, value.IsEmpty() ? nullptr : &value);
}

// An empty name answers the current page. No reference is added, so a caller that runs code able
// to close the page must hold it itself.
CPage* CPageNavigation::FindPage(const char16_t* name) {
  if (m_pEngine == nullptr) return nullptr;
  if (name == nullptr || *name == u'\0') return CurrentPage();
  CPageTarget target(name, CProjectOfTargets::Of(*this));
  return FindLoaded(target);
}

// Sends a loaded page again without reopening it, so its state is kept. A named page that is not
// loaded falls back to DisplayPage, which opens it; an empty name without a current page is an
// error.
void CPageNavigation::ShowPage(const char16_t* name) {
  if (m_pEngine == nullptr) return;
  if (name == nullptr) name = u"";
  CPage* page = nullptr;
  if (*name == u'\0') {
    page = CurrentPage();
  } else {
    CPageTarget target(name, CProjectOfTargets::Of(*this));
    page = FindLoaded(target);
  }
  if (page == nullptr) {
    if (*name != u'\0') {
      DisplayPage(name);
    } else {
      SetError(m_component, gModuleErrorSource, errors::kErrPageNotFoundByName, u"");
    }
    return;
  }
  const CElementRef hold((page->AddRef(), page));
  // For a page that was opened nested, the report about a nested run in progress is left out, as
  // showing that page is part of the run.
  if (!CheckPageChange(name, !page->IsOpenedNested())) return;
  EndRequestPageTracking();
  // The page is made current before it is sent, so the engine already regards it as current while
  // the answer is produced.
  m_pEngine->SetCurrentPage(page);
  SendPageAsAnswer(*page);
}

// Starts over with one page: all engine pages are asked to close before the new one is opened and
// sent, and no page to go back to is recorded. A server page is answered by a redirect instead and
// leaves the open pages alone.
void CPageNavigation::UsePage(const char16_t* name) {
  if (m_pEngine == nullptr) return;
  std::u16string pageName(name ? name : u"");
  StripZltSuffix(pageName);
  CPageTarget target(pageName.c_str(), CProjectOfTargets::Of(*this));
  if (target.GetTargetKind() == kServerPageKind) {
    // The request hears that the answer is another server page; its error stays its own.
    if (m_pRequest) {
      CXError commandError;
      const CRequestObjectPair record{kCommandUseServerPage, nullptr};
      (void)m_pRequest->ControlCommand(&record, &commandError);
    }
    RedirectToServerPage(target, pageName.c_str(), m_pEngine->IsRedirectRefused());
    return;
  }
  m_pEngine->CloseOpenPages(nullptr, 0);
  CXError error;
  CPage* opened = OpenTargetPage(target, nullptr, error);
  if (!error.IsCleared()) TakeError(m_component, &error);
  const CElementRef hold(opened);
  if (opened && opened->IsActive()) SendPageAsAnswer(*opened);
}

// An engine page has an address only while it is loaded, and an external URL gets none; in both
// cases the buffer stays empty. Other kinds have their address built from the target without
// opening anything.
void CPageNavigation::GetPageAddress(const char16_t* name, int32_t form, CRefBuffer& out) {
  out.Empty();
  std::u16string pageName(name ? name : u"");
  StripZltSuffix(pageName);
  CRefString address;
  if (pageName.empty()) {
    // The current page's own address.
    if (CPage* current = CurrentPage()) (void)BuildElementUrl(current, nullptr, form, address, nullptr);
    if (!address.IsEmpty()) NarrowAnswerText(address, out);
    return;
  }
  CPageTarget target(pageName.c_str(), CProjectOfTargets::Of(*this));
  switch (target.GetTargetKind()) {
    case kExternalUrlKind: return;
    case kEnginePageKind:
      if (CPage* page = FindLoaded(target)) (void)BuildElementUrl(page, nullptr, form, address, nullptr);
      break;
    default: BuildPageUrl(target, form, address); break;
  }
  if (!address.IsEmpty()) NarrowAnswerText(address, out);
}

// Uses the encoding of the request's answer, so the address matches the text it is written into;
// without a request the encoder works in its non-UTF-8 form.
void CPageNavigation::NarrowAnswerText(const CRefString& text, CRefBuffer& out) {
  CNarrowTextEncoder encoder(m_pRequest && m_pRequest->IsUtf8Answer() != 0);
  int32_t length = 0;
  encoder.Convert(text.GetText(), -1, out, length);
}

void CPageNavigation::GetWebFolderAddress(CRefString& out) {
  out.Empty();
  GetWebFolderUrl(true, CProjectOfTargets::Of(*this), out);
}

void CPageNavigation::GetWebFolderDirectory(bool withProject, CRefString& out) {
  GetSiteFolder(withProject, CProjectOfTargets::Of(*this), out);
}

// Joins the URL prefix and the path text the request supplies. The buffer is empty without a
// request or when both parts are empty.
void CPageNavigation::GetServerAddress(const char16_t* option, CRefBuffer& out) {
  out.Empty();
  if (m_pRequest == nullptr) return;
  COutNarrow prefix;
  COutNarrow path;
  m_pRequest->GetUrlPrefix(kPrefixPlainHttp, nullptr, &prefix);
  m_pRequest->GetPathText(option, &path);
  const std::string address = prefix.text + path.text;
  if (!address.empty()) RequireRefOk(out.Assign(address.data(), int32_t(address.size())));
}

// Refreshes the current page, first applying the pending values of its controls when asked. A
// blocked refresh only raises a warning.
void CPageNavigation::RefreshPage(bool apply) {
  CPage* current = CurrentPage();
  if (current == nullptr) return;
  if (m_component.m_bRefreshBlocked) {
    RaiseListenerError(Execution(), errors::kWarnRefreshBlocked);
    return;
  }
  const CElementRef hold((current->AddRef(), current));
  if (apply) {
    std::vector<CElement*> elements;
    current->CollectChildren(elements, 0);
    for (CElement* element : elements) {
      // Applying a value can run code that closes the page, so its state is asked before each
      // element, and the remaining ones are not touched once it is inactive.
      if (!current->IsActive()) return;
      if (CControl* control = element->AsControl()) (void)control->ApplyPendingValueGuarded(kApplyPendingAll);
    }
  }
  if (current->IsActive()) current->Refresh();
}

// Builds the address and body of a fetch. With the relative url "list" and the parameters "a", the
// address is the prefix followed by "list?a" and the body is empty; with asBody the address ends
// at "list" and the body is "a". A url that has its own http or https scheme gets no prefix.
// Parameters count as absent only when null.
void ComposeFetchAddress(const char16_t* url, const char16_t* parameters, bool asBody, bool utf8,
                         uint32_t escapeOptions, const std::string& prefix, CRefBuffer& address, CRefBuffer& body) {
  address.Empty();
  body.Empty();
  EncodeRedirectText(url ? url : u"", utf8, escapeOptions, address);
  CRefBuffer query;
  if (parameters) EncodeRedirectText(parameters, utf8, escapeOptions, query);
  if (!StartsWithHttpScheme(address) && !prefix.empty()) {
    CRefBuffer joined;
    RequireRefOk(joined.Assign(prefix.data(), int32_t(prefix.size())));
    RequireRefOk(joined.AppendBytes(address.GetText(), address.GetLength()));
    address = joined;
  }
  if (asBody) {
    body = query;
  } else if (parameters) {
    // Without parameters the address stays as it is (no lone "?").
    RequireRefOk(address.AppendText("?"));
    RequireRefOk(address.AppendBytes(query.GetText(), query.GetLength()));
  }
}

// Sends the request through one runtime function and collects the result through a second. On
// failure the component gets the error and the buffer is left empty.
void CPageNavigation::FetchUrl(const char16_t* url, const char16_t* parameters, bool asBody, CRefBuffer& out) {
  out.Empty();
  IHostExecution* execution = Execution();
  if (execution == nullptr) return;
  COutNarrow prefix;
  // Without a request there is no prefix, so a relative url is passed on as it is.
  if (m_pRequest) m_pRequest->GetUrlPrefix(kPrefixOwnScheme, nullptr, &prefix);
  const CUrlEscapeOptions options(nullptr);
  CRefBuffer address;
  CRefBuffer body;
  ComposeFetchAddress(url, parameters, asBody, m_pRequest && m_pRequest->IsUtf8Answer() != 0, options.GetWord(),
                      prefix.text, address, body);
  CValue argument;
  // One argument is pushed for each text, in the order the runtime function takes them; adding or
  // removing one also means changing kFetchSendArguments.
  for (const char* text : {address.GetText(), "", "", body.GetText()}) {
    RequireRefOk(argument.SetBufferFromText(text));
    execution->PushArgument(argument);
  }
  CXError error;
  CBufferOut result(out);
  // The order of the two calls matters: the result is asked for only if the sending succeeded,
  // since the second operand is skipped when the first one holds.
  if (execution->CallRuntimeFunction(kFetchFamily, kFetchSend, kFetchSendOverload, kFetchSendArguments, nullptr,
                                     &error) == 0 ||
      execution->CallRuntimeFunction(kFetchFamily, kFetchResult, 0, 0, &result, &error) == 0) {
    // A runtime that failed without saying why still fails the call.
    if (error.IsCleared()) error.SetError(gModuleErrorSource, errors::kErrCannotExecute, url ? url : u"", u"QZPage");
    TakeError(m_component, &error);
    // The second call may have written part of an answer before it failed, so nothing of it is
    // left to the caller.
    out.Empty();
    return;
  }
  if (result.Refused() != 0) {
    SetError(m_component, gModuleErrorSource, errors::kErrOutOfMemory, int64_t(result.Refused()));
  }
}

// The click arrives under a different parameter name and in a different form in an AJAX request,
// so the same flag has to choose the name and the way the text is read. Answers -1 when the
// parameter is missing.
int32_t CPageNavigation::GetImageMapClick(bool wantX) {
  const bool ajax = IsAjaxRequest(nullptr);
  std::string posted;
  if (!GetRequestParameter(nullptr, ajax ? "ISMAP" : "POS", posted, m_component.GetError())) return -1;
  return ReadImageMapCoordinate(posted.c_str(), ajax, wantX);
}

// Both texts are escaped in the answer's encoding before they go to the request. A missing second
// text is passed on as null, not as an empty text, so the request can tell the two apart.
void CPageNavigation::RedirectToUrl(const char16_t* url, const char16_t* second, bool permanent) {
  if (m_pRequest == nullptr) return;
  const bool utf8 = m_pRequest->IsUtf8Answer() != 0;
  const CUrlEscapeOptions options(nullptr);
  CRefBuffer encodedUrl;
  EncodeRedirectText(url, utf8, options.GetWord(), encodedUrl);
  CRefBuffer encodedSecond;
  if (second) EncodeRedirectText(second, utf8, options.GetWord(), encodedSecond);
  CHttpAnswerRef answer(permanent ? kStatusMoved : kStatusFound, AnswerPart(CurrentPage()));
  m_pRequest->Redirect(encodedUrl.GetText(), second ? encodedSecond.GetText() : nullptr, &answer);
}

// ---- nested runs ----

bool CPageNavigation::CanRunNestedPage(CPageTarget& target, const char16_t* name, CPage* calling) {
  // Nested runs need an engine with navigation enabled and are ruled out in AJAX requests.
  if (m_pEngine == nullptr || m_pEngine->IsNavigationDisabled() || IsAjaxRequest(nullptr)) return false;
  if (IHostExecution* execution = Execution(); execution && execution->AnswerQuestion(kQuestionNestedRunRefused) != 0) {
    return false;
  }
  const char16_t* resolved = target.GetResolvedName().GetText();
  if (*name == u'\0' || *resolved == u'\0') return false;
  // A page does not run nested within itself (by the name given or the resolved one).
  for (CPage* page : {CurrentPage(), calling}) {
    // Both names are tested because the caller may have given a short form: either one matching
    // the current or the calling page means the page would run inside itself.
    if (page && (SameName(page->GetName(), name) || SameName(page->GetName(), resolved))) return false;
  }
  const int32_t kind = target.GetTargetKind();
  // Kinds 2 to 5, the ones DisplayPage answers by redirecting, cannot run nested; kinds below 2
  // and above 5 can.
  return IsPageChangeAllowed() && (kind < 2 || kind > 5);
}

namespace {

// Everything a nested run changes, put back when the run ends however it ends: the
// component's nesting pair, the request's run (ended and closed), the nested page
// (closed when it is still open) and the calling page (current again when the run left
// no current page).
class CNestedRunScope {
 public:
  // Puts the new nesting pair into the component and keeps the old one, so a run inside another
  // run gives the outer pair back when it ends. The page and calling page are not held here; the
  // caller's references must outlive the scope.
  CNestedRunScope(CPageComponent& component, const int32_t* pair, IWebRequest* request, CPage& page, CPage* calling)
      : m_component(component),
        m_pPrevious(component.SwapNestingPair(pair)),
        m_pRequest(request),
        m_page(page),
        m_pCalling(calling) {}
  CNestedRunScope(const CNestedRunScope&) = delete;
  CNestedRunScope& operator=(const CNestedRunScope&) = delete;
  // The order counts: the run is ended before a page left open is abandoned, the calling page
  // becomes current only after that has left the place empty, and the request hears last that
  // everything is over. A current page chosen by the run itself is kept.
  ~CNestedRunScope() {
    (void)m_component.SwapNestingPair(m_pPrevious);
    if (!m_bEnded && m_pRequest) m_pRequest->EndRun();
    if (m_page.IsActive()) AbandonOpenedPage(m_page);
    CPageEngine* engine = GetPageEngine();
    if (engine && engine->GetCurrentPage() == nullptr && m_pCalling && m_pCalling->IsActive()) {
      engine->SetCurrentPage(m_pCalling);
    }
    if (m_pRequest) m_pRequest->AfterRun();
  }
  // Ends the request's run on the normal path, ahead of reading the page's value. The flag is set
  // first so that the destructor does not end the run a second time, even if EndRun throws.
  void RunEnded() {
    m_bEnded = true;
    if (m_pRequest) m_pRequest->EndRun();
  }

 private:
  CPageComponent& m_component;
  // The pair that was in force before this run; null when there was none.
  const int32_t* m_pPrevious;
  IWebRequest* m_pRequest;
  CPage& m_page;
  CPage* m_pCalling;
  bool m_bEnded = false;
};

}  // namespace

// Runs one page inside the calling page and brings back its value. A loaded instance is closed
// first so the run starts from a fresh page. True means the page ran with status 0 or had already
// closed while opening; on false the caller looks at the error first and then at the status, as
// RunPageModal does.
bool CPageNavigation::RunPageNested(CPageTarget& target, const int32_t* pair, CPage* calling, CValue& value,
                                    int32_t& status, CXError& error) {
  ClosePage(FindLoaded(target), nullptr);
  CPage* opened = OpenTargetPage(target, calling, error);
  // No page and no error counts as a finished run with status 0, and the value is left as the
  // caller passed it.
  if (opened == nullptr) {
    if (!error.IsCleared()) return false;
    status = 0;
    return true;
  }
  const CElementRef hold(opened);
  // Set before anything else happens to the page, because ClosePage, ShowPage and CloseModalPage
  // all treat a nested page differently.
  opened->SetOpenedNested(true);
  // The page finished during its own opening, so there is nothing to run and its return value is
  // the result.
  if (!opened->IsActive()) {
    value = opened->GetReturnValue();
    status = 0;
    return true;
  }
  if (m_pRequest == nullptr) {
    // Without a request nothing can run the page, so it must not stay behind open. The error stays
    // clear and the status unchanged, and RunPageModal then reports a failed run.
    AbandonOpenedPage(*opened);
    return false;
  }
  {
    // Declared after the page's own reference and before the facade references, so on leaving the
    // block the facade references go back first while the page is still held during the scope's
    // cleanup.
    CNestedRunScope scope(m_component, pair, m_pRequest, *opened, calling);
    m_pRequest->SetPageContext(opened->GetContextHolder());
    CElementFacade* pageFacade = opened->GetFacade();
    const CElementRef pageReference(opened);  // the facade's reference
    CElementFacade* callingFacade = calling ? calling->GetFacade() : nullptr;
    const CElementRef callingReference(calling);
    {
      // The page runs within the calling page's language context, left however the run
      // ends (a throw included).
      IHostProject* project = calling ? calling->GetContextProject() : nullptr;
      IHostLanguageContext* context = project ? project->GetLanguageContext() : nullptr;
      // Optional because there may be no calling page or no context to enter. Its block closes
      // before the run is ended, so the closing steps no longer work within the calling page's
      // context.
      std::optional<CPageContextScope> callingContext;
      if (context) callingContext.emplace(*context, calling->GetContextRecord());
      status = m_pRequest->RunPage(pageFacade, callingFacade, 0, &error);
    }
    scope.RunEnded();
    // A refusal set while the nested page ran must not carry over to the calling page's own
    // navigation.
    if (m_pEngine) m_pEngine->SetRedirectRefused(false);
    // Taken before the page is closed and its reference is given up.
    value = opened->GetReturnValue();
    ClosePage(opened, nullptr);
    // The scope puts the calling page back and tells the request the run is over.
  }
  // A run without an error can still fail through its status: status 3 with a clear error answers
  // false, and RunPageModal makes the cancelled error from it.
  return error.IsCleared() && status == 0;
}

// Runs a page nested for a function call and reports every failure to the component. The pair
// names the starting and ending functions and is in force during the run, so CheckPageChange can
// report navigation attempted meanwhile.
void CPageNavigation::RunPageModal(const char16_t* name, const int32_t* pair, CValue& out) {
  if (name == nullptr) name = u"";
  CRefString function;
  FunctionName(function);
  CPage* calling = CurrentPage();
  // The nested run can close the calling page, yet it is still needed afterwards to be made
  // current again.
  const CElementRef callingHold(calling ? (calling->AddRef(), calling) : nullptr);
  CPageTarget target(name, CProjectOfTargets::Of(*this));
  if (!CanRunNestedPage(target, name, calling)) {
    SetError(m_component, gModuleErrorSource, errors::kErrPageNotCallable, function.GetText(), name);
    out = CValue::CValueFromInt(0);
    return;
  }
  int32_t status = kStatusNotRun;
  CXError error;
  if (!RunPageNested(target, pair, calling, out, status, error)) {
    // The run's own error is more telling, so one is made up from the status only when the run
    // left none.
    if (error.IsCleared()) {
      if (status == kStatusCancelled) {
        error.SetError(gModuleErrorSource, errors::kErrNestedRunCancelled, function.GetText(), name);
      } else {
        error.SetError(gModuleErrorSource, errors::kErrNestedRunFailed, function.GetText(), name, status);
      }
    } else if ((status == kStatusLowerable1 || status == kStatusLowerable2) && Execution() &&
               Execution()->AnswerQuestion(kQuestionLowerNestedRunError) != 0) {
      error.SetSeverity(kSeverityError2);
    }
  }
  if (!error.IsCleared()) {
    TakeError(m_component, &error);
    // A value the page managed to return before the failure is kept; only an empty result is
    // filled with false.
    if (out.IsEmpty()) (void)out.SetBoolean(0);
  }
}

// The form for callers that handle the error themselves. It passes no nesting pair, and a page
// that may not run answers false with the error still clear.
bool CPageNavigation::RunNestedPage(const char16_t* name, bool /*direct*/, CValue& value, CXError& error) {
  if (name == nullptr) name = u"";
  CPage* calling = CurrentPage();
  const CElementRef callingHold(calling ? (calling->AddRef(), calling) : nullptr);
  CPageTarget target(name, CProjectOfTargets::Of(*this));
  if (!CanRunNestedPage(target, name, calling)) return false;
  int32_t status = kStatusNotRun;
  return RunPageNested(target, nullptr, calling, value, status, error);
}

// A run that is disabled, not allowed or failed answers kNestedRunNotRun; otherwise the page's
// value is converted to an integer.
int32_t CPageNavigation::RunPageForInteger(const char16_t* name) {
  if (m_pEngine == nullptr || m_pEngine->AreNestedRunsDisabled()) return kNestedRunNotRun;
  CValue value;
  CXError error;
  const bool ran = RunNestedPage(name, false, value, error);
  if (!error.IsCleared()) TakeError(m_component, &error);
  if (!ran) return kNestedRunNotRun;
  return ValueToInteger(nullptr, false, value);
}

// Runs a procedure of a page that is already loaded; it never opens the page. Answers 1 when the
// procedure ran or is unknown, the latter with the value 0, and 0 when it cannot be called, its
// page is not active or the run failed.
int32_t CPageNavigation::CallPageProcedure(const char16_t* name, intptr_t a, IHostLanguageContext& context, intptr_t b,
                                           CValue* out, CXError* error) {
  CPageTarget target(name, context.GetProject());
  const CRefString& resolved = target.GetResolvedName();
  CPageProcedureCall call;
  // The resolved name is preferred, with the text as given used when the target resolves to
  // nothing.
  const int32_t described =
      context.DescribePageProcedure(resolved.GetLength() > 0 ? resolved.GetText() : target.GetText()->GetText(), &call);
  if (described == kProcedureUnknown) {
    if (out) *out = CValue::CValueFromInt(0);
    return 1;
  }
  if (described != kProcedureCallable) return 0;
  IEnginePage* found = m_pEngine ? m_pEngine->FindLoadedPage(call.sPageName.c_str(), context.GetProject()) : nullptr;
  CPage* page = found ? dynamic_cast<CPage*>(found->GetPageElement()) : nullptr;
  if (page == nullptr || !page->IsActive()) {
    CRefString function;
    FunctionName(function);
    if (error) error->SetError(gModuleErrorSource, errors::kErrPageNotCallable, function.GetText(), name);
    return 0;
  }
  // The procedure may close its own page, so the page is held until the context scope below has
  // been left.
  const CElementRef hold((page->AddRef(), page));
  CXError runError;
  int32_t ran = 0;
  {
    // The procedure has to see its own page's context record; the braces leave it before the error
    // is looked at.
    const CPageContextScope scope(context, page->GetContextRecord());
    ran = context.RunPageProcedure(&call, a, b, out, &runError);
  }
  // An error outweighs the runtime's answer: even a run that reports success fails when it left an
  // error, which reaches the caller if it passed a place for it.
  if (!runError.IsCleared()) {
    if (error) error->CopyFrom(runError);
    return 0;
  }
  return ran != 0 ? 1 : 0;
}

// Closes the current page only when it was opened for a nested run; any other current page is an
// error and stays open, and without a current page nothing happens. The first argument of the
// call, if given, becomes the value the run returns.
void CPageNavigation::CloseModalPage() {
  CPage* current = CurrentPage();
  if (current && !current->IsOpenedNested()) {
    SetError(m_component, gModuleErrorSource, errors::kErrPageNotNested, current->GetName());
    return;
  }
  if (current == nullptr) return;
  // Without a value (the form without argument) the page closes all the same: the run
  // it ends then has no value.
  CValue value;
  ClosePage(current, m_call.GetArgument(1, value) ? &value : nullptr);
}

}  // namespace qz
