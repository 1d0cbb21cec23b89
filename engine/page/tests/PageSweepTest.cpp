// Allocation-failure sweeps over the page road: every allocation of attaching the
// module, building a page from a saved state, opening a page by name, applying a
// posted JSON state, writing the AJAX answer, closing and detaching fails in turn
// (operator new, the module's allocation helpers and the stand-in host's allocator).
// Each run ends with the page open and whole, or with no page, nothing listed with
// the manager, nothing current, the out-of-memory error where an error is given, and
// no block of operator new, of the host's allocator or of the host's JSON service
// left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/framework/element/SavedChildren.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/PageExports.h"
#include "engine/ajax/AjaxRenderer.h"
#include "engine/page/AliasCache.h"
#include "engine/page/PageFacade.h"
#include "engine/page/PageStateLoader.h"
#include "engine/tracking/PropertyRef.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/testing/TestAllocator.h"
#include "standins/host/HostJsonContentStub.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {


// ---- references taken by containers that grow -------------------------------------------------

class GrowingContainerTest : public ProcessStateFixture {};

// Each container takes its reference only once it has grown: a failed growth leaves
// the count as it was.
TEST_F(GrowingContainerTest, AReferenceIsTakenOnlyOnceTheContainerHasGrown) {
  auto* child = new CTestElement(nullptr, u"child");
  RunAllocationSweep([&](int64_t) {
    CElementRef parent(new CTestElement(nullptr, u"parent"));
    auto* container = static_cast<CTestElement*>(parent.Get());
    const int32_t before = child->GetRefCount();
    try {
      container->AddChild(child, false);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(child->GetRefCount(), before);
      EXPECT_EQ(container->GetChildCount(), 0);
      throw;
    }
    EXPECT_EQ(child->GetRefCount(), before + 1);
    EXPECT_TRUE(container->RemoveChild(child));
  });

  RunAllocationSweep([&](int64_t) {
    CAliasCache cache;
    const int32_t before = child->GetRefCount();
    try {
      cache.Add("an alias longer than any short text", child);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(child->GetRefCount(), before);
      EXPECT_EQ(cache.Count(), 0u);
      throw;
    }
    EXPECT_EQ(child->GetRefCount(), before + 1);
    cache.ReleaseAll();
  });

  // The access list: properties kept as bits (1) and the others (-5), on a list
  // that already holds an entry, so that a failure leaves that entry as it was (a
  // failure met before is a failed set-up, which throws before the checks).
  auto* other = new CTestElement(nullptr, u"other");
  for (const int32_t property : {1, -5}) {
    SCOPED_TRACE(property);
    RunAllocationSweep([&](int64_t) {
      CAccessList list;
      list.Add(other, property);
      const int32_t before = child->GetRefCount();
      try {
        list.Add(child, property);
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(child->GetRefCount(), before);
        EXPECT_EQ(list.Size(), 1u);
        EXPECT_FALSE(list.Contains(child, property));
        EXPECT_TRUE(list.Contains(other, property));
        throw;
      }
      EXPECT_EQ(child->GetRefCount(), before + 1);
      EXPECT_TRUE(list.Contains(child, property));
    });
  }

  // Removing from the alias cache: a failure leaves every entry and reference.
  RunAllocationSweep([&](int64_t) {
    CAliasCache cache;
    cache.Add("child", child);
    cache.Add("other", other);
    cache.Add("child again", child);
    const int32_t before = child->GetRefCount();
    try {
      cache.RemoveIf([&](CElement* element) { return element == child; });
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(child->GetRefCount(), before);
      EXPECT_EQ(cache.Count(), 3u);
      EXPECT_EQ(cache.Lookup("child again"), child);
      throw;
    }
    EXPECT_EQ(child->GetRefCount(), before - 2);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Lookup("other"), other);
    EXPECT_EQ(cache.Lookup("child"), nullptr);
  });
  other->Release();
  child->Release();

  const CRefString left(u"the left text");
  const CRefString right(u"the right text");
  RunAllocationSweep([&](int64_t) {
    CRefString joined(left);  // shared: the append copies
    const int32_t before = right.GetRefCount();
    try {
      (void)joined.AppendString(right);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(right.GetRefCount(), before);
      EXPECT_EQ(std::u16string(joined.GetText()), u"the left text");
      throw;
    }
    EXPECT_EQ(right.GetRefCount(), before);
  });
  EXPECT_EQ(left.GetRefCount(), 1);
  EXPECT_EQ(right.GetRefCount(), 1);
}

// ---- the page road ----------------------------------------------------------------------------

CElement* MakeSweptControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  return new CTrackedControl(type, "");
}

// Gives the facade's reference back however the checks end (they allocate too).
struct CFacadeRelease {
  CElementFacade* facade;
  ~CFacadeRelease() { facade->Release(); }
};

// Closes what the run opened, however its checks end (the closing is swept on the
// whole road below, not here).
struct CCloseOpenPages {
  CPageEngine& manager;
  ~CCloseOpenPages() {
    const AllocationSweep::Spare spare;
    manager.CloseOpenPages(nullptr, 0);
  }
};

// The test project records the page kinds it is asked for: each run forgets them,
// so that the records count as no block left behind.
struct CForgetKindQueries {
  CTestProject& project;
  ~CForgetKindQueries() { std::vector<std::u16string>().swap(project.m_asKindQueries); }
};

// The host's side of one run: a language context serving the description (the
// project's context for the run) and a web request of the run's own, so that what
// they record goes with them. They are made and freed outside the sweep's failures,
// but their blocks count as the run's.
class CRunContext {
 public:
  CRunContext(const standin::HostLanguageClient& lang, const HostWebClient& web, CTestProject& project,
              const Bytes& description)
      : m_lang(lang), m_web(web), m_project(project) {
    const AllocationSweep::Spare spare;
    m_context = lang.New();
    m_project.m_pLanguageContext = m_context;
    m_lang.SetDescription(m_context, description.data(), description.size());
    m_request = m_web.NewRequest();
    m_web.SetThreadRequest(m_request);
  }
  ~CRunContext() {
    const AllocationSweep::Spare spare;
    m_web.SetThreadRequest(nullptr);
    m_web.FreeRequest(m_request);
    m_project.m_pLanguageContext = nullptr;
    m_lang.Free(m_context);
  }
  CRunContext(const CRunContext&) = delete;
  CRunContext& operator=(const CRunContext&) = delete;

 private:
  const standin::HostLanguageClient& m_lang;
  const HostWebClient& m_web;
  CTestProject& m_project;
  IHostLanguageContext* m_context = nullptr;
  void* m_request = nullptr;
};

class PageSweepTest : public LanguageContextFixture {
 protected:
  PageSweepTest() { m_factory = &MakeSweptControl; }
  void SetUp() override {
    LanguageContextFixture::SetUp();
    m_description = Description();
    m_lang.SetDescription(m_context, m_description.data(), m_description.size());
    // The host's record of calls would grow with every run.
    testing::StandInHost().SetRecording(false);
  }
  void TearDown() override {
    testing::StandInHost().SetRecording(true);
    LanguageContextFixture::TearDown();
  }
  static Bytes Description() {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_A");
    page.Settings().m_sTitle = u"Accueil";
    CTrackedControl* cell = AddTracked(&page, 3, "CELL");
    AddTracked(cell, 3, "STC1");
    AddTracked(&page, 2, "EDT1");
    CByteBuffer buffer;
    page.SaveToBuffer(buffer);
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  }
  // Nothing is left of a failed opening: no page listed, none current.
  void ExpectNoPage(const CXError& error, int64_t n) const {
    EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory) << "allocation " << n;
    EXPECT_TRUE(Manager().GetPages().empty()) << "allocation " << n;
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr) << "allocation " << n;
  }
  // An opened page is open, listed once and current.
  void ExpectOpenPage(CElementFacade* facade, int64_t n) const {
    const AllocationSweep::Spare spare;  // the test's own lookups
    auto* page = dynamic_cast<CPage*>(&facade->GetElement());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsActive()) << "allocation " << n;
    EXPECT_EQ(Manager().GetPages().size(), 1u) << "allocation " << n;
    EXPECT_EQ(Manager().GetCurrentPage(), static_cast<IEnginePage*>(page)) << "allocation " << n;
    EXPECT_NE(page->FindElementByName("STC1", false), nullptr) << "allocation " << n;
  }

  Bytes m_description;
};

TEST_F(PageSweepTest, APageFromAStateIsWholeOrAbsentWithTheOutOfMemoryError) {
  CByteBuffer state;
  state.Assign(m_description.data(), int32_t(m_description.size()));
  IPageEngineMain* main = Manager().GetMainInterface();
  auto load = [&](int64_t n) {
    CXError error;
    CElementFacade* facade = main->CreatePageFromState(&state, 0, &error);
    if (facade == nullptr) {
      EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory) << "allocation " << n;
      return;
    }
    const CFacadeRelease release{facade};
    EXPECT_TRUE(error.IsCleared());
    EXPECT_NE(dynamic_cast<CPage&>(facade->GetElement()).FindElementByName("STC1", false), nullptr);
  };
  load(0);  // what the module builds once (tables, caches) is built here
  EXPECT_GT(RunAllocationSweep(load), 10);
  EXPECT_TRUE(Manager().GetPages().empty());
}

TEST_F(PageSweepTest, OpeningByNameOpensThePageOrLeavesNothingBehind) {
  auto open = [&](int64_t n) {
    CForgetKindQueries forget{m_project};
    // A language context of the run's own: what it records goes with it.
    const CRunContext context(m_lang, m_web, m_project, m_description);
    CXError error;
    CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_A", 0, &m_project, &error);
    if (facade == nullptr) {
      ExpectNoPage(error, n);
      return;
    }
    {
      const CCloseOpenPages close{Manager()};
      const CFacadeRelease release{facade};
      EXPECT_TRUE(error.IsCleared()) << "allocation " << n;
      ExpectOpenPage(facade, n);
    }
    EXPECT_TRUE(Manager().GetPages().empty()) << "allocation " << n;
  };
  open(0);
  EXPECT_GT(RunAllocationSweep(open), 10);
}

// ---- the whole road, through the module's exports ---------------------------------------------

// The stand-in host's allocator fails where the sweep says.
int SweptHostAllocation(uint32_t /*bytes*/) { return AllocationSweep::ShouldFail() ? kAllocOutOfMemory : 0; }

// The host's request as the answer writer meets it: both parts wanted, and a statement
// of the request's own.
class CHostRenderer final : public IAjaxRenderer {
 public:
  uint32_t GetAnswerFlags() override { return kWantElementParts | kWantSyncVariables; }
  std::u16string GetJavaScript() override { return u"done();"; }
};

// What the road leaves at a sweep point, for the message of a failed check.
std::string RoadPoint(int64_t n, const char* step) { return "allocation " + std::to_string(n) + ", " + step; }

// One request of a host, from attach to detach: the module attached through Execution,
// the control proxy of pQueryProxy 19, a page built from a saved state through the
// manager's main interface, the page opened by name, a posted JSON state applied
// through the page's facade, the AJAX answer written to the request and the module
// detached. Each step that fails ends the request there; the host then lets go of what
// it holds and detaches.
class PageRoadSweepTest : public PageSweepTest {
 protected:
  void SetUp() override {
    PageSweepTest::SetUp();
    m_proxy->DestroyProxy();  // each run makes its own
    m_proxy = nullptr;
    ResetModule();  // each run attaches
    ASSERT_TRUE(m_json.IsLoaded());
    m_json.Reset();
    // The host's allocator fails in turn too.
    testing::StandInHost().SetAllocationProbe(&SweptHostAllocation);
    m_web.SetThreadRequest(nullptr);
    m_state.Assign(m_description.data(), int32_t(m_description.size()));
  }
  void TearDown() override {
    testing::StandInHost().SetAllocationProbe(nullptr);
    m_web.SetThreadRequest(m_request);
    m_proxy = CreatePageEngineProxy();  // given back by the fixture
    PageSweepTest::TearDown();
  }

  // The posted state sets the edit control's value.
  static constexpr const char* kPostedJson = R"({"M_OPROPRIETESSECURISEES":{"EDT1":{"1":"posted text"}}})";

  // The host's side of one run: its request, its language context, what it holds.
  class CHostRequest {
   public:
    CHostRequest(PageRoadSweepTest& test) : m_test(test) {
      const AllocationSweep::Spare spare;  // the host's own set-up
      m_request = m_test.m_web.NewRequest();
      m_test.m_web.SetThreadRequest(m_request);
      m_context = m_test.m_lang.New();
      m_test.m_lang.SetDescription(m_context, m_test.m_description.data(), m_test.m_description.size());
      m_test.m_project.m_pLanguageContext = m_context;
    }
    ~CHostRequest() {
      if (m_opened) m_opened->Release();
      if (m_loaded) m_loaded->Release();
      if (m_main) m_main->Release();
      if (m_proxy) m_proxy->DestroyProxy();
      Execution(kCommandDetach, nullptr);
      // What the host recorded during the run goes with the run.
      const AllocationSweep::Spare spare;
      std::vector<std::u16string>().swap(m_test.m_project.m_asKindQueries);
      m_test.m_project.m_pLanguageContext = nullptr;
      m_test.m_lang.Free(m_context);
      m_test.m_web.SetThreadRequest(nullptr);
      m_test.m_web.FreeRequest(m_request);
    }
    CHostRequest(const CHostRequest&) = delete;
    CHostRequest& operator=(const CHostRequest&) = delete;

    // How many answers were sent to the request, and whether the first holds the text
    // (the host's records are made and freed outside the sweep).
    struct CSent {
      size_t nAnswers = 0;
      bool bFirstHolds = false;
    };
    CSent AnswersSent(const char* text) const {
      const AllocationSweep::Pause pause;
      const std::vector<HostWebClient::Answer> answers = m_test.m_web.Answers(m_request);
      return {answers.size(), !answers.empty() && answers[0].sBody.find(text) != std::string::npos};
    }

    PageRoadSweepTest& m_test;
    void* m_request = nullptr;
    IHostLanguageContext* m_context = nullptr;
    CPageEngineProxy* m_proxy = nullptr;
    IPageEngineMain* m_main = nullptr;
    CElementFacade* m_loaded = nullptr;
    CElementFacade* m_opened = nullptr;
  };

  // No page listed, none current (after a failed load or opening). The message is
  // made only for a failed check: the test allocates nothing of its own on the road.
  void ExpectNoPageLeft(int64_t n, const char* step) const {
    EXPECT_TRUE(Manager().GetPages().empty()) << RoadPoint(n, step);
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr) << RoadPoint(n, step);
  }

  // Runs the road once; answers the step where it ended: 0 attach, 1 the proxy, 2 the
  // page from a state, 3 the opening by name, 4 the posted JSON, 5 the answer, 6 the
  // closing, 7 the whole road (a failure met after it, in letting go and detaching).
  int RunRoad(int64_t n) {
    CHostRequest host(*this);
    CAttachBlock block{12, testing::StandInHost().Handle(), 0, 0, nullptr};
    if (Execution(kCommandAttach, &block) != 1) {
      EXPECT_EQ(GetPageEngine(), nullptr) << RoadPoint(n, "attach");
      return 0;
    }
    EXPECT_NE(GetPageEngine(), nullptr) << RoadPoint(n, "attach");
    host.m_proxy = static_cast<CPageEngineProxy*>(pQueryProxy(19));
    if (host.m_proxy == nullptr) return 1;

    host.m_main = host.m_proxy->GetManager();  // with a reference
    CXError loadError;
    host.m_loaded = host.m_main->CreatePageFromState(&m_state, 0, &loadError);
    if (host.m_loaded == nullptr) {
      EXPECT_EQ(loadError.GetId(), errors::kErrOutOfMemory) << RoadPoint(n, "load");
      ExpectNoPageLeft(n, "load");
      return 2;
    }
    EXPECT_TRUE(loadError.IsCleared()) << RoadPoint(n, "load");
    host.m_loaded->Release();
    host.m_loaded = nullptr;
    ExpectNoPageLeft(n, "load");

    CXError openError;
    host.m_opened = host.m_proxy->OpenPageByName(u"PAGE_A", 0, &m_project, &openError);
    if (host.m_opened == nullptr) {
      EXPECT_EQ(openError.GetId(), errors::kErrOutOfMemory) << RoadPoint(n, "open");
      ExpectNoPageLeft(n, "open");
      return 3;
    }
    EXPECT_TRUE(openError.IsCleared()) << RoadPoint(n, "open");
    ExpectOpenPage(host.m_opened, n);
    auto* page = dynamic_cast<CPageFacade*>(host.m_opened);
    if (page == nullptr) {
      ADD_FAILURE() << "the opened page's facade is not a page facade";
      return 3;
    }

    // The browser may set the edit control's value (the loaded description does not
    // say so).
    {
      const AllocationSweep::Spare spare;  // the test's own lookup
      if (CElement* edit = page->GetPage().FindElementByName("EDT1", false)) edit->AsContainer()->LayoutB()[0] |= 2u;
    }
    page->BeginRequestTracking();
    CXError jsonError;
    if (page->ApplyPostedJson(kPostedJson, nullptr, &jsonError) != 1) {
      EXPECT_EQ(jsonError.GetId(), errors::kErrOutOfMemory) << RoadPoint(n, "posted JSON");
      page->EndRequestTracking();
      EXPECT_EQ(page->Close(), 1) << RoadPoint(n, "posted JSON");
      return 4;
    }
    EXPECT_TRUE(jsonError.IsCleared()) << RoadPoint(n, "posted JSON");
    if (const AllocationSweep::Spare spare;
        auto* edit = dynamic_cast<CTrackedControl*>(page->GetPage().FindElementByName("EDT1", false))) {
      CRefString value;
      static_cast<void>(CValue::CopyAsString(edit->m_value, 0, nullptr, value));
      EXPECT_EQ(std::u16string(value.GetText()), u"posted text") << RoadPoint(n, "posted JSON");
    }

    CHostRenderer renderer;
    const int32_t written = page->WriteRequestAnswer(static_cast<IAjaxRenderer*>(&renderer), nullptr);
    const CHostRequest::CSent sent = host.AnswersSent("<JS>done();</JS>");
    if (written != 1) {
      // Nothing half-written reaches the browser.
      EXPECT_EQ(sent.nAnswers, 0u) << RoadPoint(n, "answer");
      EXPECT_EQ(page->Close(), 1) << RoadPoint(n, "answer");
      return 5;
    }
    EXPECT_EQ(sent.nAnswers, 1u) << RoadPoint(n, "answer");
    EXPECT_TRUE(sent.bFirstHolds) << RoadPoint(n, "answer");

    if (page->Close() != 1) {
      // The closing failed: the page is still open and whole; detaching lets it go.
      ExpectOpenPage(host.m_opened, n);
      return 6;
    }
    host.m_opened->Release();
    host.m_opened = nullptr;
    ExpectNoPageLeft(n, "close");
    return 7;
  }

  standin::HostJsonClient m_json{testing::StandInHost().Handle()};
  CByteBuffer m_state;
};

TEST_F(PageRoadSweepTest, EveryAllocationFromAttachToDetachFailsCleanly) {
  const size_t hostBlocks = testing::StandInHost().GetLiveBlocks();
  const int32_t jsonObjects = m_json.LiveObjects();
  EXPECT_EQ(RunRoad(0), 7);  // what the module builds once is built here
  EXPECT_EQ(GetPageEngine(), nullptr);
  std::vector<int> reached(8, 0);
  const int64_t runs = RunAllocationSweep([&](int64_t n) {
    // Every call of the road is a host entry: nothing thrown reaches the host.
    int step = 0;
    try {
      step = RunRoad(n);
    } catch (...) {
      ADD_FAILURE() << RoadPoint(n, "an exception reached the host");
      return;
    }
    ++reached[size_t(step)];
    EXPECT_EQ(GetPageEngine(), nullptr) << RoadPoint(n, "detach");
    EXPECT_EQ(testing::StandInHost().GetLiveBlocks(), hostBlocks) << RoadPoint(n, "detach");
    EXPECT_EQ(m_json.LiveObjects(), jsonObjects) << RoadPoint(n, "detach");
  });
  // Every step of the road met a failure (7: closed, then the failure met while
  // letting go and detaching, or no failure at all in the last run).
  for (int step = 0; step <= 7; ++step) EXPECT_GT(reached[size_t(step)], 0) << "no failure in step " << step;
  std::printf("road sweep: %lld runs; failures per step:", static_cast<long long>(runs));
  for (int count : reached) std::printf(" %d", count);
  std::printf("\n");
}

}  // namespace
}  // namespace qz::test
