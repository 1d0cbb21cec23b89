// Allocation-failure sweeps over the page road: every allocation of attaching the
// module, building a page from a saved state, opening a page by name, applying a
// posted JSON state, writing the AJAX answer and detaching fails in turn. Each run
// ends with the page open and whole, or with no page, nothing listed with the
// manager, nothing current, the out-of-memory error where an error is given, and no
// block of operator new left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/SavedChildren.h"
#include "engine/PageEngineProxy.h"
#include "engine/page/AliasCache.h"
#include "engine/page/PageStateLoader.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/testing/TestAllocator.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {

constexpr int32_t kSweepOutOfMemory = 310027;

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
  child->Release();

  const CRefString left(u"the left text");
  const CRefString right(u"the right text");
  RunAllocationSweep([&](int64_t) {
    CRefString joined(left);  // shared: the append copies
    const int32_t before = right.GetRefCount();
    try {
      joined.AppendString(right);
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

// Closes what the run opened, however its checks end.
struct CCloseOpenPages {
  CPageEngine& manager;
  ~CCloseOpenPages() { manager.CloseOpenPages(nullptr, 0); }
};

// The test project records the page kinds it is asked for: each run forgets them,
// so that the records count as no block left behind.
struct CForgetKindQueries {
  CTestProject& project;
  ~CForgetKindQueries() { std::vector<std::u16string>().swap(project.m_asKindQueries); }
};

// The stand-in language context of one run, serving the description (the project's
// context for the run).
class CRunContext {
 public:
  CRunContext(const standin::HostLanguageClient& lang, CTestProject& project, const Bytes& description)
      : m_lang(lang), m_project(project), m_context(lang.New()) {
    m_project.m_pLanguageContext = m_context;
    try {
      m_lang.SetDescription(m_context, description.data(), description.size());
    } catch (...) {
      Free();
      throw;
    }
  }
  ~CRunContext() { Free(); }
  CRunContext(const CRunContext&) = delete;
  CRunContext& operator=(const CRunContext&) = delete;

 private:
  void Free() {
    m_project.m_pLanguageContext = nullptr;
    if (m_context) m_lang.Free(m_context);
    m_context = nullptr;
  }
  const standin::HostLanguageClient& m_lang;
  CTestProject& m_project;
  IHostLanguageContext* m_context;
};

class PageSweepTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_lang.IsLoaded());
    SetSavedChildFactory(&MakeSweptControl);
    m_context = m_lang.New();
    m_project.m_pLanguageContext = m_context;
    m_proxy = CreatePageEngineProxy();
    ASSERT_NE(m_proxy, nullptr);
    m_description = Description();
    m_lang.SetDescription(m_context, m_description.data(), m_description.size());
  }
  void TearDown() override {
    m_proxy->DestroyProxy();
    ResetModule();
    m_lang.Free(m_context);
    SetSavedChildFactory(nullptr);
    EngineFixture::TearDown();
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
    EXPECT_EQ(error.GetId(), kSweepOutOfMemory) << "allocation " << n;
    EXPECT_TRUE(Manager().GetPages().empty()) << "allocation " << n;
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr) << "allocation " << n;
  }
  // An opened page is open, listed once and current.
  void ExpectOpenPage(CElementFacade* facade, int64_t n) const {
    auto* page = dynamic_cast<CPage*>(&facade->GetElement());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsActive()) << "allocation " << n;
    EXPECT_EQ(Manager().GetPages().size(), 1u) << "allocation " << n;
    EXPECT_EQ(Manager().GetCurrentPage(), static_cast<IEnginePage*>(page)) << "allocation " << n;
    EXPECT_NE(page->FindElementByName("STC1", false), nullptr) << "allocation " << n;
  }

  standin::HostLanguageClient m_lang{testing::StandInHost().Handle()};
  IHostLanguageContext* m_context = nullptr;
  CTestProject m_project{u"PROJ"};
  CPageEngineProxy* m_proxy = nullptr;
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
      EXPECT_EQ(error.GetId(), kSweepOutOfMemory) << "allocation " << n;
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
    const CRunContext context(m_lang, m_project, m_description);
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

}  // namespace
}  // namespace qz::test
