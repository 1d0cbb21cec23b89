// The demonstration page (one control of every built kind of the catalogue) on the host's
// road with each allocation failing in turn: a visitor's page is loaded, a value is posted
// to the image (the AJAX answer writes its address), and the chart is drawn; whatever
// fails, the session closes with nothing left behind and nothing but the failure gets out.
// The session's own steps are swept apart too: its load, its post when the page's code
// throws, and the drawing of every picture the host serves (the chart, the bar code, the
// calendar, the organizer and the scheduler), each swept on its own over a loaded page,
// and the posts of numbers a control takes or refuses.
//
// QZ_SWEEP_FROM=<n> starts a sweep at point n (QZ_SWEEP_ONE: that point alone), to look at
// one.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>

#include "demo/DemoSupport.h"
#include "engine/PageEngine.h"
#include "engine/host/HostServices.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/FailingOperatorNew.h"
#include "standins/httphost/PageSession.h"

namespace qz::httphost {
namespace every_kind_sweep_test {

using test::AllocationSweep;

// What a sweep found: its points, those that left blocks behind and those that let
// something else than the failure out.
struct CSweepFindings {
  int64_t nPoints = 0;
  std::string sLeaking;
  std::string sEscaped;
};

// Runs `visit` with its nth allocation failing for n = 1, 2, ... until a run meets no
// failure; every point is run, so that one report lists them all.
CSweepFindings Sweep(const std::function<void()>& visit) {
  CSweepFindings found;
  const char* from = std::getenv("QZ_SWEEP_FROM");
  const bool one = from && std::getenv("QZ_SWEEP_ONE");
  for (int64_t n = from ? std::atoll(from) : 1;; ++n) {
    AllocationSweep::Arm(n);
    try {
      visit();
    } catch (const std::bad_alloc&) {
    } catch (...) {
      const std::type_info* type = abi::__cxa_current_exception_type();
      found.sEscaped += " " + std::to_string(n) + " (" + (type ? type->name() : "?") + ")";
    }
    const bool failed = AllocationSweep::Failed();
    const int64_t live = AllocationSweep::LiveNewBlocks();
    AllocationSweep::Disarm();
    if (live != 0) found.sLeaking += " " + std::to_string(n) + "(" + std::to_string(live) + ")";
    if (!failed || one) {
      found.nPoints = n;
      return found;
    }
  }
}

void ExpectClean(const CSweepFindings& found) {
  EXPECT_TRUE(found.sEscaped.empty()) << "of " << found.nPoints << " points, these let another exception out:"
                                      << found.sEscaped;
  EXPECT_TRUE(found.sLeaking.empty()) << "of " << found.nPoints << " points, these leak:" << found.sLeaking;
}

// Whether the visit went through whole: the page loaded, the post answered with the
// image's part and the chart drawn.
bool VisitOnce(CPageModule& module) {
  CPageSession session(module, ECharset::kUtf8);
  const bool loaded = !session.LoadPage().empty();
  CPostedRequest request;
  request.sAlias = "IMG_Logo";
  request.sValue = "print.png";
  const CPostResult posted = session.Post(request);
  const bool answered = posted.tabAnswers.size() == 1 && posted.tabAnswers[0].sBody.find("ALIAS=\"IMG_Logo\"") != std::string::npos;
  return loaded && answered && !session.Picture("GRF_Ventes").empty();
}

// A load that fails anywhere (the page's own making included, before its description is
// read) keeps nothing, and other sessions' pages are not touched by it.
TEST(EveryKindSweepTest, ALoadThatFailsKeepsNothing) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  ExpectClean(Sweep([&] {
    CPageSession failing(module, ECharset::kUtf8);
    (void)failing.LoadPage();
  }));
  EXPECT_FALSE(session.LoadPage().empty());
}

// A post that fails while the module serves it (here the page's code throws) lets go of
// its request: no request of a gone session stays the thread's current one, and the
// next post, of this session or another, is served.
TEST(EveryKindSweepTest, APostThatThrowsLeavesNoRequestCurrent) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPostedRequest failing;
  failing.sAlias = "IMG_Logo";
  failing.sValue = "print.png";
  failing.fnPageCode = [] { throw std::bad_alloc(); };
  CPostedRequest plain = failing;
  plain.fnPageCode = nullptr;
  CRequestHolder* holder = GetPageEngine()->GetRequestHolder();
  {
    CPageSession session(module, ECharset::kUtf8);
    EXPECT_THROW((void)session.Post(failing), std::bad_alloc);
    EXPECT_EQ(holder->GetCachedRequest(), nullptr);
    const CPostResult again = session.Post(plain);
    EXPECT_EQ(again.nHostStatus, 0) << again.sHostText;
    EXPECT_EQ(again.tabAnswers.size(), 1u);
    EXPECT_THROW((void)session.Post(failing), std::bad_alloc);
  }
  // The session and its request are gone: the next session's load and post must not
  // reach them.
  CPageSession next(module, ECharset::kLatin1);
  EXPECT_FALSE(next.LoadPage().empty());
  const CPostResult answered = next.Post(plain);
  EXPECT_EQ(answered.nHostStatus, 0) << answered.sHostText;
  EXPECT_EQ(answered.tabAnswers.size(), 1u);
}

TEST(EveryKindSweepTest, APageOfEveryKindLeaksNothingWhereverAnAllocationFails) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  // Twice whole first: what the module makes once for the process is made.
  ASSERT_TRUE(VisitOnce(module));
  ASSERT_TRUE(VisitOnce(module));
  ExpectClean(Sweep([&] { (void)VisitOnce(module); }));
}

// Each picture the host serves, drawn with each allocation failing in turn, leaves nothing
// behind and lets nothing but the failure out; the page it is drawn from stays whole and
// draws it again.
TEST(EveryKindSweepTest, EveryPictureLeaksNothingWhereverAnAllocationFails) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  ASSERT_FALSE(session.LoadPage().empty());
  int64_t points = 0;
  for (const char* alias : {"GRF_Ventes", "BCOD_Article", "CAL_Date", "ORG_Agenda", "SCH_Salles"}) {
    SCOPED_TRACE(alias);
    // Twice whole first: what the module makes once for the process is made.
    const std::string whole = session.Picture(alias);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(session.Picture(alias), whole);
    const CSweepFindings found = Sweep([&] { (void)session.Picture(alias); });
    std::printf("%s: %lld allocation points\n", alias, static_cast<long long>(found.nPoints));
    points += found.nPoints;
    ExpectClean(found);
    EXPECT_EQ(session.Picture(alias), whole);
  }
  std::printf("every picture: %lld allocation points\n", static_cast<long long>(points));
}

// Numbers the browser posts, taken or refused (a table's state text, a tree-view table's
// rows, a slider's value, a pager's row), each post swept with each allocation failing
// in turn over a visitor's page loaded whole: nothing leaks once the visitor is gone,
// nothing but the failure gets out, and a visitor's post is then answered as before the
// sweep. (A pager's post once kept its whole page when the address of its links met the
// failure: the address kept a reference to the page.)
TEST(EveryKindSweepTest, PostedNumbersLeakNothingWhereverAnAllocationFails) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  struct CPost {
    const char* pAlias;
    const char* pValue;
    int32_t nEvent;
    bool bTaken;
  };
  // A visitor's post on a page loaded whole (the load neither fails nor is counted as
  // the post's allocations, but what it made must be gone with the visitor).
  const auto visit = [&](const CPostedRequest& request) {
    CPageSession session(module, ECharset::kUtf8);
    {
      const AllocationSweep::Spare loading;
      if (session.LoadPage().empty()) return CPostResult{};
    }
    return session.Post(request);
  };
  int64_t points = 0;
  for (const CPost& post :
       {CPost{"TABLE_Commandes", ",1;0;2,1..1.", -1, true}, CPost{"TABLE_Commandes", ",,1.9..1.", -1, false},
        CPost{"TVT_Rayons", ",,0..1.", -1, true}, CPost{"TVT_Rayons", ",,-1..1.", -1, false},
        CPost{"POT_Volume", "30", -1, true}, CPost{"POT_Volume", "1e308", -1, false},
        CPost{"PGR_Commandes", "1", 0, true}, CPost{"PGR_Commandes", "+1", 0, false}}) {
    SCOPED_TRACE(std::string(post.pAlias) + " " + post.pValue);
    CPostedRequest request;
    request.sAlias = post.pAlias;
    request.sValue = post.pValue;
    request.nEvent = post.nEvent;
    // Twice whole first: what the module makes once for the process is made.
    (void)visit(request);
    const CPostResult whole = visit(request);
    ASSERT_EQ(whole.nHostStatus, 0) << whole.sHostText;
    ASSERT_EQ(whole.tabAnswers.size(), 1u);
    EXPECT_EQ(whole.tabAnswers[0].sBody.find("Not taken") == std::string::npos, post.bTaken)
        << whole.tabAnswers[0].sBody;
    const CSweepFindings found = Sweep([&] { (void)visit(request); });
    points += found.nPoints;
    ExpectClean(found);
    const CPostResult again = visit(request);
    ASSERT_EQ(again.tabAnswers.size(), 1u);
    EXPECT_EQ(again.tabAnswers[0].sBody, whole.tabAnswers[0].sBody);
  }
  std::printf("posted numbers: %lld allocation points\n", static_cast<long long>(points));
}

}  // namespace every_kind_sweep_test
}  // namespace qz::httphost
