/*
 * Checks how page targets are named, how a load mode is chosen, how a page is loaded, probed and
 * retried, how posted parameters and server pages are handed over, and how targets resolve to open
 * pages. The tests run against scripted stubs: m_lang and m_web are given answers by call name,
 * the code under test runs, and the lines the stubs logged are compared with the expected calls.
 * Pages come from one state loader owned by the fixture, which collects them, so a test that loads
 * pages has to release them itself.
 */
#include "engine/host/PageOpening.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/host/Languages.h"
#include "engine/host/PageComponent.h"
#include "engine/host/LanguageContext.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {

// Errors as the host answers them: codes of the host, by severity.
constexpr CXErrorDef kHostErrorRows[] = {
    {900001, 0, kHostRetryWithCaller, kSeverityError},
    {900002, 0, 0x777, kSeverityError},
    {900003, 0, kHostDetachedOk, kSeverityError},
    {900004, 0, kHostNotFound, kSeverityError},
    {900005, 0, 0x778, kSeverityError2},
};
// The 5 is the number of rows above and has to grow with them. The rows differ in code and
// severity, and tests pick one by its id, for example 900004 for the not-found answer.
const CErrorSource kHostErrors{kHostErrorRows, 5, 99, u"host", u"1", nullptr};

// The caller owns the error. Tests queue only the raw pointer with the context stub, so they keep
// the owner alive until the load is over.
std::unique_ptr<CXError> HostError(int32_t id) {
  auto error = std::make_unique<CXError>();
  error->SetError(kHostErrors, id);
  return error;
}

// Builds the page control from the loaded description, as the page state will.
class CTestStateLoader final : public IPageStateLoader {
 public:
  // Path and options are stored before the possible throw, so they show what the load handed over
  // even when this step fails.
  IEnginePage* BuildLoadedPage(CPageTarget& target, const CLoadedDescription& loaded, IHostLanguageContext*,
                               uint32_t options) override {
    m_sPath = loaded.pszPhysicalPath;
    m_nOptions = options;
    // Thrown before a page is created, so a failing case adds nothing to m_pages and ReleasePages
    // has nothing to do for it.
    if (m_bFail) throw _CXErrorModule31::ConstructFromId(errors::kErrNoPage);
    auto* page = new CEnginePage(target.GetText()->GetText());
    m_pages.push_back(page);
    return page;
  }
  // Path and options hold the values of the latest load only; the next load overwrites them.
  std::u16string m_sPath;
  uint32_t m_nOptions = 0;
  bool m_bFail = false;
  // Raw pointers whose references are given back through ReleasePages; the loader has no
  // destructor that does it.
  std::vector<CEnginePage*> m_pages;
};

// Sets up the stubs through the base fixture and adds one loader that all loads of a test share.
class PageOpening : public LanguageContextFixture {
 protected:
  PageOpening() { m_bProxy = false; }
  std::vector<std::string> Log() const { return m_lang.Log(m_context); }
  // Counts log lines that start with the prefix: rfind with position 0 can match only at the
  // start, and the comparison adds 0 or 1.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& line : Log()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // Clearing the list after the releases lets table tests call this once per case without
  // releasing a page twice.
  void ReleasePages() {
    for (CEnginePage* page : m_loader.m_pages) page->Release();
    m_loader.m_pages.clear();
  }
  // The arguments point to the fixture's context and loader. They have to be built again after
  // RenewContext, or they would carry the earlier context.
  CLoadPageArguments Arguments(uint32_t options = 0) {
    CLoadPageArguments arguments;
    arguments.pContext = m_context;
    arguments.nOptions = options;
    arguments.pStateLoader = &m_loader;
    return arguments;
  }

  CTestStateLoader m_loader;
};

// A pending mode other than 0 wins and is not checked against the known modes: 12345 comes back as
// it is. With 0 pending, the context's 65538, 65541, 65542 and 65543 pass through, 65540 becomes
// kLoadModeDefault, and the remaining values tried (0, -1, 65544) fall back to 65538.
TEST_F(PageOpening, LoadModeRules) {
  struct Case {
    int32_t pending;
    int32_t contextMode;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 65540, kLoadModeDefault}, {0, 65542, 65542},   {0, 65541, 65541}, {0, 65543, 65543},
      {0, 65538, 65538},            {0, 0, 65538},       {0, -1, 65538},    {0, 65544, 65538},
      {65541, 65540, 65541},        {12345, 65542, 12345},
  };
  CPageTarget target(u"PAGE_Main", nullptr);
  for (const Case& c : cases) {
    m_lang.SetAnswer(m_context, "GetPageLoadMode", c.contextMode);
    EXPECT_EQ(ChooseLoadMode(target, m_context, c.pending), c.expected) << c.pending << " " << c.contextMode;
  }
}

// TakePendingLoadMode reads the pending mode and resets it to 0. With nothing pending it returns
// 0, unless the request is of kind 1; then the request's own AJAX mode is returned.
TEST_F(PageOpening, APendingModeServesExactlyOneLoadThenTheRequestsModeForAjax) {
  IPageEngineMain* main = Manager().GetMainInterface();
  main->SetPendingLoadMode(65541);
  EXPECT_EQ(TakePendingLoadMode(nullptr), 65541);
  EXPECT_EQ(main->GetPendingLoadMode(), 0);
  EXPECT_EQ(TakePendingLoadMode(nullptr), 0);  // not an AJAX request
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  m_web.SetAnswer(m_request, "GetAjaxLoadMode", 65543);
  EXPECT_EQ(TakePendingLoadMode(nullptr), 65543);

  // The standard chooser through a load: the pending mode reaches the description once.
  m_web.SetAnswer(m_request, "GetRequestKind", 0);
  // The request is no longer AJAX here, so the second load cannot get a mode from it. The first
  // load uses up 65542 and the second ends at 65538.
  main->SetPendingLoadMode(65542);
  bool special = false;
  CPageTarget target(u"PAGE_A", nullptr);
  LoadPage(target, Arguments(kLoadDetached), special);
  LoadPage(target, Arguments(kLoadDetached), special);
  const std::vector<std::string> log = Log();
  // Lines are cut before " flags" so that the comparison depends on the mode alone.
  std::vector<std::string> loads;
  for (const std::string& line : log)
    if (line.rfind("LoadPageDescription", 0) == 0) loads.push_back(line.substr(0, line.find(" flags")));
  EXPECT_EQ(loads, (std::vector<std::string>{"LoadPageDescription mode=65542", "LoadPageDescription mode=65538"}));
  ReleasePages();
}

// An absolute URL is not a page name, so its target keeps an empty resolved name and kind 0. Other
// names are looked up level by level, from the given project outwards to its parents.
TEST_F(PageOpening, TargetsOfAbsoluteUrlsAndQualifiedNames) {
  CPageTarget secure(u"https://example.org/x", nullptr);
  EXPECT_EQ(secure.GetResolvedName().GetLength(), 0);
  EXPECT_EQ(secure.GetTargetKind(), 0);
  CPageTarget plain(u"PAGE_Main", nullptr);
  EXPECT_EQ(std::u16string(plain.GetResolvedName().GetText()), u"PAGE_Main");

  CTestProject parent(u"Site");
  CTestProject child(u"Shop", &parent);
  // Registered on the child, but under the full name. The lookup of "Shop.PAGE_Cart" therefore
  // misses, and only the form with "Site." in front hits.
  child.m_pageKinds[u"Site.Shop.PAGE_Cart"] = 1;
  CPageTarget qualified(u"PAGE_Cart", &child);
  // The child level does not know the name; with its parent in front it is known.
  EXPECT_EQ(std::u16string(qualified.GetText()->GetText()), u"Site.Shop.PAGE_Cart");
  EXPECT_EQ(std::u16string(qualified.GetResolvedName().GetText()), u"Site.Shop.PAGE_Cart");
  EXPECT_EQ(qualified.GetTargetKind(), 1);
  // No level knows it: qualified with the starting project only.
  CPageTarget unknown(u"PAGE_None", &child);
  // The failed attempt with "Site." in front leaves no trace in the name.
  EXPECT_EQ(std::u16string(unknown.GetText()->GetText()), u"Shop.PAGE_None");
  EXPECT_EQ(std::u16string(unknown.GetResolvedName().GetText()), u"Shop.PAGE_None");

  // While a request is served, its name parser splits the qualified name and its
  // answer is kept.
  m_web.SetNameParser(m_request, true);
  // The parser is reached through the manager's current request, so the request has to be set
  // before the target is constructed. The log shows that the parser gets the name already
  // qualified.
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  CPageTarget parsed(u"PAGE_Cart", &child);
  EXPECT_EQ(m_web.PartsLog(m_request), (std::vector<std::string>{"ParseName Site.Shop.PAGE_Cart"}));
  EXPECT_EQ(std::u16string(parsed.GetText()->GetText()), u"Site.Shop.PAGE_Cart");
  EXPECT_EQ(std::u16string(parsed.GetResolvedName().GetText()), u"Site.Shop.PAGE_Cart");
  EXPECT_EQ(parsed.GetNumber(), 73);
  // The holder would otherwise still point to this test's request afterwards.
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

// With an empty text the target is made from the page's URL parts, and the word given selects the
// kind: 1 gives 3, 2 gives 2, 4 gives 5, and the other words tried (0, 3, 13) give 1.
TEST_F(PageOpening, ATargetWithoutTextNamesThePageItself) {
  CUrlParts pageParts;
  pageParts.SetFromName(CRefString(u"Shop.PAGE_Cart"));
  const int32_t kinds[][2] = {{1, 3}, {2, 2}, {4, 5}, {0, 1}, {3, 1}, {13, 1}};
  for (const auto& [word, kind] : kinds) {
    CPageTarget target(CRefString(), &pageParts, word, nullptr, nullptr);
    EXPECT_EQ(target.GetTargetKind(), kind) << word;
    EXPECT_EQ(std::u16string(target.GetText()->GetText()), u"Shop.PAGE_Cart");
    // The text is the page's full name, whereas the resolved name is taken from the parts' second
    // pair.
    EXPECT_EQ(std::u16string(target.GetResolvedName().GetText()),
              std::u16string(pageParts.GetSecondPairA()->GetText()));
  }
  // A text wins over the page.
  CPageTarget named(CRefString(u"PAGE_Other"), &pageParts, 4, nullptr, nullptr);
  EXPECT_EQ(std::u16string(named.GetResolvedName().GetText()), u"PAGE_Other");

  auto* component = static_cast<CComponentObject*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  // With neither text nor page parts there is nothing to name. The constructor does not throw; it
  // leaves the error on the component passed as the last argument.
  CPageTarget none(CRefString(), nullptr, 1, nullptr, component);
  EXPECT_EQ(component->GetError()->GetId(), errors::kErrNoPage);
  component->Destroy();
}

// The first host answer asks for a retry, and the load is repeated once with the calling page
// moved from the caller to the caller2 position. Mode, flags, value and the remaining words stay
// the same. The second call finds no queued error and succeeds.
TEST_F(PageOpening, LoadDescriptionWordsAndTheRetryAfter0x401) {
  auto retry = HostError(900001);
  m_lang.QueueLoadAnswer(m_context, retry.get());
  m_lang.SetAnswer(m_context, "GetLoadValue", 77);
  CLoadPageArguments arguments = Arguments();
  // Only the address is used, as a recognisable pointer to look for in the log.
  int callingPage = 0;
  arguments.pCallingPage = &callingPage;
  arguments.nValue = 5;
  bool special = false;
  CPageTarget target(u"PAGE_B", nullptr);
  IEnginePage* page = LoadPage(target, arguments, special);
  ASSERT_NE(page, nullptr);
  std::vector<std::string> loads;
  for (const std::string& line : Log())
    if (line.rfind("LoadPageDescription", 0) == 0) loads.push_back(line);
  ASSERT_EQ(loads.size(), 2u);
  char expected[2][256];
  // The "(nil)" is how glibc prints a null pointer for %p, so these expected lines depend on that
  // library's format. The 5 comes from nValue and the 77 from the scripted GetLoadValue.
  std::snprintf(expected[0], 256,
                "LoadPageDescription mode=65538 flags=516 caller=%p caller2=(nil) raise=0 value=5 w6=77 w20=-1",
                static_cast<void*>(&callingPage));
  std::snprintf(expected[1], 256,
                "LoadPageDescription mode=65538 flags=516 caller=(nil) caller2=%p raise=0 value=5 w6=77 w20=-1",
                static_cast<void*>(&callingPage));
  EXPECT_EQ(loads[0], expected[0]);
  EXPECT_EQ(loads[1], expected[1]);
  // Not detached: the manager lists the page.
  EXPECT_EQ(Manager().GetPages().size(), 1u);
  ReleasePages();
}

// On an AJAX request a load in mode 65538 that fails with kSeverityError is tried again with 65541
// and then with 65543. In the first case all three fail, so three modes are logged and the load
// throws kErrCannotExecute instead of the host's id. In the second the retry succeeds after two.
TEST_F(PageOpening, AjaxRetriesOfTheDefaultModeOnAnErrorOfSeverity3) {
  struct Case {
    bool ajax;
    int32_t mode;                 // the context's mode
    std::vector<int32_t> errors;  // host answers in order (0: none)
    std::vector<int32_t> modes;   // the modes asked
    bool loads;
  };
  const Case cases[] = {
      {true, 65538, {900002, 900002, 900002}, {65538, 65541, 65543}, false},
      {true, 65538, {900002, 0}, {65538, 65541}, true},
      {true, 65538, {900002, 900005}, {65538, 65541}, false},  // severity 2 stops the retries
      {false, 65538, {900002}, {65538}, false},                 // not an AJAX request
      {true, 65542, {900002}, {65542}, false},                  // another mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.modes));
    // The logs are compared as whole lists, so each case needs a context without the calls and
    // queued answers of the case before.
    RenewContext();
    m_web.SetAnswer(m_request, "GetRequestKind", c.ajax ? 1 : 0);
    m_lang.SetAnswer(m_context, "GetPageLoadMode", c.mode);
    // Owns the errors until the load is done, since the queue gets raw pointers. A 0 becomes a
    // null pointer, which stands for a successful answer and keeps its place in the order.
    std::vector<std::unique_ptr<CXError>> errors;
    for (const int32_t id : c.errors) {
      errors.push_back(id ? HostError(id) : nullptr);
      m_lang.QueueLoadAnswer(m_context, errors.back().get());
    }
    CPageTarget target(u"PAGE_C", nullptr);
    bool special = false;
    bool loaded = true;
    try {
      LoadPage(target, Arguments(kLoadDetached), special);
    } catch (const CXError& error) {
      loaded = false;
      EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
    }
    EXPECT_EQ(loaded, c.loads);
    // The prefix "LoadPageDescription mode=" is 25 characters long, and stoi stops at the blank
    // after the number.
    std::vector<int32_t> modes;
    for (const std::string& line : Log())
      if (line.rfind("LoadPageDescription mode=", 0) == 0) modes.push_back(std::stoi(line.substr(25)));
    EXPECT_EQ(modes, c.modes);
    ReleasePages();
  }
}

// The held object is released exactly once whether the load succeeds, the host answers with an
// error or the state loader throws. The table also fixes which errors reach the caller: not-found
// keeps its own id, while other host errors turn into kErrCannotExecute.
TEST_F(PageOpening, TheHeldObjectIsReleasedOnEveryPath) {
  int held = 0;
  char heldText[64];
  // The address is part of the prefix, so only releases of this very object are counted.
  std::snprintf(heldText, sizeof heldText, "ReleaseHeldObject %p", static_cast<void*>(&held));
  struct Case {
    int32_t error;     // host answer (0: none)
    bool raise;
    uint32_t options;
    bool stateFails;
    bool loads;
    int32_t thrownId;  // when it fails
  };
  const Case cases[] = {
      {0, false, 0, false, true, 0},
      {900002, false, 0, false, false, errors::kErrCannotExecute},  // released although "raise" is clear
      {900002, true, 0, false, false, errors::kErrCannotExecute},
      {900004, false, 0, false, false, 900004},                // 0x404 passes unchanged
      {900003, false, kLoadDetached, false, true, 0},          // 0x43A is success when detached
      {900003, false, 0, false, false, errors::kErrCannotExecute},
      {0, false, 0, true, false, errors::kErrNoPage},                // the page-state step throws
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RenewContext();
    m_lang.SetAnswer(m_context, "HeldObject", reinterpret_cast<intptr_t>(&held));
    auto error = c.error ? HostError(c.error) : nullptr;
    m_lang.QueueLoadAnswer(m_context, error.get());
    m_loader.m_bFail = c.stateFails;
    CLoadPageArguments arguments = Arguments(c.options);
    arguments.bRaise = c.raise;
    CPageTarget target(u"PAGE_D", nullptr);
    bool special = false;
    // Stays 0 when nothing is thrown, which the checks below read as a successful load.
    int32_t thrown = 0;
    try {
      LoadPage(target, arguments, special);
    } catch (const CXError& e) {
      thrown = e.GetId();
    }
    EXPECT_EQ(thrown == 0, c.loads);
    EXPECT_EQ(thrown, c.thrownId);
    // Exactly one: a missing release and a double one both fail here.
    EXPECT_EQ(Count(heldText), 1u);
    ReleasePages();
  }
  // The last case leaves the loader failing, so it is switched back.
  m_loader.m_bFail = false;
}

// The special flag is an output, set when the loaded description carries kSpecialPageKind. The
// state loader gets the option bits exactly as the caller passed them.
TEST_F(PageOpening, DetachedPagesStayOutOfTheListAndThePathAndSpecialKindComeBack) {
  m_lang.SetPath(m_context, u"/site/pages/a.page");
  m_lang.SetAnswer(m_context, "PageKind", kSpecialPageKind);
  CPageTarget target(u"PAGE_E", nullptr);
  bool special = false;
  LoadPage(target, Arguments(kLoadDetached | kLoadNoRequestDescription), special);
  EXPECT_TRUE(special);
  EXPECT_EQ(m_loader.m_sPath, u"/site/pages/a.page");
  EXPECT_EQ(m_loader.m_nOptions, kLoadDetached | kLoadNoRequestDescription);
  EXPECT_TRUE(Manager().GetPages().empty());
  // Word 14 set to 1 empties the path.
  m_lang.SetAnswer(m_context, "EmptyPath", 1);
  LoadPage(target, Arguments(kLoadDetached), special);
  EXPECT_EQ(m_loader.m_sPath, u"");
  ReleasePages();
}

// A probe ignores the pending and the context's mode and tries 65541, then 65543, stopping at the
// first success. The flags 33284 are the 516 of a plain load plus 32768.
TEST_F(PageOpening, ProbesLoadDetachedAndTryTheAjaxModesInTurn) {
  struct Case {
    std::vector<int32_t> errors;  // host answers in order (0: none)
    std::vector<std::string> loads;
    bool opened;
  };
  const Case cases[] = {
      {{0}, {"mode=65541 flags=33284"}, true},
      {{900002, 0}, {"mode=65541 flags=33284", "mode=65543 flags=33284"}, true},
      {{900002, 900002}, {"mode=65541 flags=33284", "mode=65543 flags=33284"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loads.size());
    RenewContext();
    std::vector<std::unique_ptr<CXError>> errors;
    for (const int32_t id : c.errors) {
      errors.push_back(id ? HostError(id) : nullptr);
      m_lang.QueueLoadAnswer(m_context, errors.back().get());
    }
    // A mode that the probe does not try itself. It must not show up in the logged loads, and it
    // must be pending again afterwards, on success and on failure.
    Manager().GetMainInterface()->SetPendingLoadMode(65542);
    CPageTarget target(u"PAGE_Probe", nullptr);
    CXError error;
    // Failure is reported by a null page and a filled error, not by an exception.
    IEnginePage* page = OpenPageInModes(target, m_context, &error, &m_loader);
    EXPECT_EQ(page != nullptr, c.opened);
    if (!c.opened) {
      EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
    }
    // Position 20 skips "LoadPageDescription " and the cut before " caller" drops the pointers,
    // leaving just mode and flags.
    std::vector<std::string> loads;
    for (const std::string& line : Log())
      if (line.rfind("LoadPageDescription", 0) == 0) loads.push_back(line.substr(20, line.find(" caller") - 20));
    EXPECT_EQ(loads, c.loads);
    // Detached, without the request's description; the pending mode is restored.
    if (page) {
      EXPECT_EQ(m_loader.m_nOptions, 11u);
    }
    EXPECT_TRUE(Manager().GetPages().empty());
    EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 65542);
    ReleasePages();
  }
  Manager().GetMainInterface()->SetPendingLoadMode(0);

  // The loader is the caller's: without one nothing is loaded, whoever else loaded
  // pages before (the manager keeps none for such calls).
  CPageTarget target(u"PAGE_Probe", nullptr);
  CXError error;
  EXPECT_EQ(ProbeTargetPage(target, m_context, &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrCannotExecute);
  EXPECT_NE(ProbeTargetPage(target, m_context, &error, &m_loader), nullptr);
  ReleasePages();
}

// Posted fields by name.
class CPostedFields final : public IPostedFieldReader {
 public:
  // An absent field returns false and leaves the value alone; a field that is present returns true
  // even when its text is empty. The reading of parameters depends on this difference.
  bool ReadField(const char16_t* name, CRefString& value, CXError*) override {
    auto found = m_fields.find(name);
    if (found == m_fields.end()) return false;
    value = CRefString(found->second.c_str());
    return true;
  }
  std::map<std::u16string, std::u16string> m_fields;
};

// Reading starts after the parameters the caller gave, so with a count of 1 it begins at P2. A
// missing field up to the minimum ends the reading: with minimum 2, a missing P2 stops it. Between
// minimum and maximum a gap becomes UseParameterDefault, as P3 does with 2 and 3. With any number
// allowed, a gap beyond the maximum ends it without a default.
TEST_F(PageOpening, PostedParametersP1ToPnAreHandedOverAsTexts) {
  struct Case {
    const char* name;
    int32_t count;  // parameters the caller gave
    int32_t minimum, maximum, any;
    std::vector<std::u16string> posted;  // P1.. in order; empty text: absent
    std::vector<std::string> pushed;     // the context's calls
  };
  const Case cases[] = {
      {"all posted", 0, 2, 3, 0, {u"1+1", u"x", u"=y"},
       {"PushPostedParameter 1+1", "PushPostedParameter x", "PushPostedParameter =y"}},
      {"optional third uses its default", 0, 2, 3, 0, {u"a", u"b"},
       {"PushPostedParameter a", "PushPostedParameter b", "UseParameterDefault"}},
      {"a missing required one stops", 0, 2, 3, 0, {u"a"}, {"PushPostedParameter a"}},
      {"given by the caller are skipped", 1, 0, 2, 0, {u"a", u"b"}, {"PushPostedParameter b"}},
      {"above the maximum is not read", 0, 0, 1, 0, {u"a", u"b"}, {"PushPostedParameter a"}},
      {"any number reads on to the first gap", 0, 0, 0, 1, {u"a", u"b"},
       {"PushPostedParameter a", "PushPostedParameter b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenewContext();
    m_lang.SetAnswer(m_context, "ParameterMinimum", c.minimum);
    m_lang.SetAnswer(m_context, "ParameterMaximum", c.maximum);
    m_lang.SetAnswer(m_context, "ParameterAnyNumber", c.any);
    CPostedFields fields;
    // Builds P1, P2 and so on from a single character, which works for up to nine fields.
    for (size_t i = 0; i < c.posted.size(); ++i)
      fields.m_fields[u"P" + std::u16string(1, char16_t(u'1' + i))] = c.posted[i];
    CXError error;
    // Only the calls are compared here; the returned count is checked by the tests that follow.
    static_cast<void>(PushPostedParameters(*m_context, 42, c.count, error, &fields));
    std::vector<std::string> pushed;
    for (const std::string& line : Log())
      if (line.rfind("Push", 0) == 0 || line.rfind("Use", 0) == 0) pushed.push_back(line);
    EXPECT_EQ(pushed, c.pushed);
  }
}

// Neither the 300 fields nor the maximum of 100000 ends the reading first, so the returned count
// can only come from the fixed bound.
TEST_F(PageOpening, PostedParametersAreBoundedBy256) {
  m_lang.SetAnswer(m_context, "ParameterAnyNumber", 1);
  m_lang.SetAnswer(m_context, "ParameterMaximum", 100000);
  CPostedFields fields;
  for (int i = 1; i <= 300; ++i) {
    std::u16string name = u"P";
    // Names here reach three digits, so the digits of to_string are widened one at a time.
    for (const char ch : std::to_string(i)) name.push_back(char16_t(ch));
    fields.m_fields[name] = u"v";
  }
  CXError error;
  EXPECT_EQ(PushPostedParameters(*m_context, 1, 0, error, &fields), kMaxPostedParameters);
}

// The request's answer decides: 1 runs the server page and returns 1; 2 also returns 1 but runs it
// only if the flag is clear; 0 and 3 return 0 and run nothing. A target that is not a server page
// is not offered at all, so its scripted answer of 1 has no effect.
TEST_F(PageOpening, ServerPageTargetsAreOfferedToTheRequest) {
  // The request knows PAGE_Srv as a server page (kind 5); PAGE_Plain is not one.
  m_web.AddKnownPage(m_request, u"PAGE_Srv");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  struct Case {
    const char16_t* page;
    bool flag;
    intptr_t requestAnswer;  // position 71
    int32_t answer;
    bool runs;               // the text is handed over and the server page run
  };
  const Case cases[] = {
      {u"PAGE_Srv", true, 1, 1, true},   {u"PAGE_Srv", false, 1, 1, true},
      {u"PAGE_Srv", true, 2, 1, false},  {u"PAGE_Srv", false, 2, 1, true},
      {u"PAGE_Srv", true, 0, 0, false},  {u"PAGE_Srv", false, 3, 0, false},
      {u"PAGE_Plain", false, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<intptr_t>{c.flag, c.requestAnswer}));
    RenewContext();
    m_lang.SetAnswer(m_context, "GetServerPageOffer", 77);
    m_lang.SetOfferText(m_context, u"srv?a=1");
    m_web.SetAnswer(m_request, "OfferTarget", c.requestAnswer);
    // The request is kept from case to case and its log keeps growing, so new offers are measured
    // against this count.
    const size_t offersBefore = m_web.PartsLog(m_request).size();
    CPageTarget target(c.page, nullptr);
    CXError error;
    EXPECT_EQ(OfferTargetToRequest(target, m_context, c.flag, &error), c.answer);
    const std::vector<std::string> offers = m_web.PartsLog(m_request);
    if (target.GetTargetKind() == kPageKindServerPage) {
      ASSERT_EQ(offers.size(), offersBefore + 1);
      // The 77 is the context's GetServerPageOffer answer, passed on to the request.
      EXPECT_EQ(offers.back(), "OfferTarget PAGE_Srv 77");
    } else {
      EXPECT_EQ(offers.size(), offersBefore);
    }
    std::vector<std::string> runs;
    for (const std::string& line : Log())
      if (line.rfind("PushTextParameter", 0) == 0 || line.rfind("RunServerPage", 0) == 0) runs.push_back(line);
    // The order matters: the offer text is pushed as a parameter before the server page is run.
    const std::vector<std::string> expected =
        c.runs ? std::vector<std::string>{"PushTextParameter srv?a=1 0", "RunServerPage 0 3 0 1"}
               : std::vector<std::string>{};
    EXPECT_EQ(runs, expected);
  }
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

// LoadPage makes the offer itself when the request is AJAX, and does so once. The 0 at the end of
// the logged line is the offer value, which is not scripted here, unlike the 77 of the earlier
// test.
TEST_F(PageOpening, AnAjaxLoadOffersAServerPageBeforeLoadingIt) {
  m_web.AddKnownPage(m_request, u"PAGE_Srv");
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  CPageTarget target(u"PAGE_Srv", nullptr);
  bool special = false;
  LoadPage(target, Arguments(kLoadDetached), special);
  EXPECT_EQ(m_web.PartsLog(m_request), (std::vector<std::string>{"OfferTarget PAGE_Srv 0"}));
  ReleasePages();
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

// Without a reader argument the fields come from the web request. P3 is missing but lies above the
// minimum of 1, so it is replaced by its default and reading goes on to P4. The result of 4 counts
// that default along with the three pushed texts.
TEST_F(PageOpening, PostedParametersAreReadFromTheRequestsFields) {
  m_lang.SetAnswer(m_context, "ParameterMinimum", 1);
  m_lang.SetAnswer(m_context, "ParameterMaximum", 4);
  // Of the three parts only the first is pushed, as the expected list shows.
  m_web.SetField(m_request, "P1", u"=1+2", u"second", u"third");
  m_web.SetField(m_request, "P2", u"");  // posted empty: still a parameter
  m_web.SetField(m_request, "P4", u"after a gap");
  CXError error;
  EXPECT_EQ(PushPostedParameters(*m_context, 42, 0, error), 4);
  std::vector<std::string> pushed;
  for (const std::string& line : Log())
    if (line.rfind("Push", 0) == 0 || line.rfind("Use", 0) == 0) pushed.push_back(line);
  EXPECT_EQ(pushed, (std::vector<std::string>{"PushPostedParameter =1+2", "PushPostedParameter ",
                                              "UseParameterDefault", "PushPostedParameter after a gap"}));
  // Each field is asked for once and in order, and nothing past the maximum of 4 is asked.
  std::vector<std::string> asked;
  for (const std::string& line : m_web.Log(m_request))
    if (line.rfind("GetFieldParts", 0) == 0) asked.push_back(line);
  EXPECT_EQ(asked, (std::vector<std::string>{"GetFieldParts P1", "GetFieldParts P2", "GetFieldParts P3",
                                             "GetFieldParts P4"}));
}

TEST_F(PageOpening, TargetsResolveToOpenPages) {
  CEnginePage* main = AddPage(u"PAGE_Main");
  CEnginePage* other = AddPage(u"PAGE_Other");
  CTestElement* edit = AddTestChild(main, u"SAI_Name");
  // The cast to CElement comes first so that the stored integer is the address of that base, which
  // need not equal the address of the derived object.
  m_lang.SetAnswer(m_context, "GetElement", reinterpret_cast<intptr_t>(static_cast<CElement*>(edit)));
  // The current page differs from the page of the context's element, so the checks below can tell
  // which of the two an empty target falls back on.
  Manager().SetCurrentPage(other);

  CPageTarget self(u"PAGE_Main", nullptr);
  CPageTarget elsewhere(u"PAGE_Other", nullptr);
  CPageTarget missing(u"PAGE_None", nullptr);
  CPageTarget empty(u"", nullptr);
  EXPECT_EQ(ResolvePageTarget(self, m_context), main);
  EXPECT_EQ(ResolvePageTarget(elsewhere, m_context), other);
  EXPECT_EQ(ResolvePageTarget(missing, m_context), nullptr);
  // An empty name means the page that holds the context's element, here main through its child
  // edit.
  EXPECT_EQ(ResolvePageTarget(empty, m_context), main);
  EXPECT_EQ(ResolvePageTarget(empty, nullptr), other);  // no element: the current page
  main->m_bActive = false;                               // an inactive page is searched for
  EXPECT_EQ(ResolvePageTarget(self, m_context), main);

  // Through the manager's main interface, with a facade that carries a reference.
  CElementFacade* facade = Manager().GetMainInterface()->FindPageByTarget(&elsewhere, nullptr);
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(&facade->GetElement(), other);
  // The caller has to give back the reference that FindPageByTarget returned.
  facade->Release();
  EXPECT_EQ(Manager().GetMainInterface()->FindPageByTarget(&missing, nullptr), nullptr);
  Manager().SetCurrentPage(nullptr);
}

// The record counts the open scopes. Only the step from 0 to 1 and the step back to 0 switch the
// context, so two nested scopes log two switches and not four.
TEST_F(PageOpening, NestedContextScopesSwitchOnceInAndOnceOut) {
  int holder = 0;
  CPageContextRecord record{&holder, 0};
  {
    CPageContextScope outer(*m_context, &record);
    // Destroyed before the outer scope, so it takes the count from 2 to 1 and does not switch back
    // early.
    CPageContextScope inner(*m_context, &record);
    EXPECT_EQ(record.nNesting, 2);
  }
  EXPECT_EQ(record.nNesting, 0);
  EXPECT_EQ(Count("SwitchPageContext"), 2u);
  { CPageContextScope none(*m_context, nullptr); }
  // A scope without a record does nothing, so the count is unchanged.
  EXPECT_EQ(Count("SwitchPageContext"), 2u);
}

}  // namespace
}  // namespace qz::test
