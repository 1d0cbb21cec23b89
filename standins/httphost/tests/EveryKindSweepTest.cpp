// The demonstration page (one control of every built kind of the catalogue) on the host's
// road with each allocation failing in turn: a visitor's page is loaded, a value is posted
// to the image (the AJAX answer writes its address), and the chart is drawn; whatever
// fails, the session closes with nothing left behind and nothing but the failure gets out.
//
// Disabled until the session's own steps let go of what they hold when an allocation
// fails: its load keeps a page it made when AfterCreate or LoadFromBuffer throws anything
// but CXError (the first leaking point, 4), and its post leaves its request the manager's
// current one when something throws, so that the next session's load calls into a
// request already freed (a crash at point 1355). The module's own leaks on this road are
// mended and have sweeps of their own (ChartGateTest).
//
// QZ_SWEEP_FROM=<n> starts at point n (QZ_SWEEP_ONE: that point alone), to look at one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/DemoSupport.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/FailingOperatorNew.h"
#include "standins/httphost/PageSession.h"

namespace qz::httphost {
namespace every_kind_sweep_test {

using test::AllocationSweep;

void VisitOnce(CPageModule& module) {
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  CPostedRequest request;
  request.sAlias = "IMG_Logo";
  request.sValue = "autre.png";
  (void)session.Post(request);
  (void)session.Picture("GRF_Ventes");
}

TEST(EveryKindSweepTest, DISABLED_APageOfEveryKindLeaksNothingWhereverAnAllocationFails) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  // Twice whole first: what the module makes once for the process is made.
  VisitOnce(module);
  VisitOnce(module);
  // Every point is run, so that one report lists every point that leaks.
  int64_t points = 0;
  std::vector<int64_t> leaking;
  std::vector<int64_t> escaped;  // something else than the failure got out
  const char* from = std::getenv("QZ_SWEEP_FROM");
  for (int64_t n = from ? std::atoll(from) : 1;; ++n) {
    AllocationSweep::Arm(n);
    try {
      VisitOnce(module);
    } catch (const std::bad_alloc&) {
    } catch (...) {
      escaped.push_back(n);
    }
    const bool failed = AllocationSweep::Failed();
    const int64_t live = AllocationSweep::LiveNewBlocks();
    AllocationSweep::Disarm();
    if (live != 0) leaking.push_back(n);
    if (!failed || (from && std::getenv("QZ_SWEEP_ONE"))) {
      points = n;
      break;
    }
  }
  std::string list;
  for (int64_t n : leaking) list += " " + std::to_string(n);
  std::string other;
  for (int64_t n : escaped) other += " " + std::to_string(n);
  EXPECT_TRUE(escaped.empty()) << escaped.size() << " of " << points << " points let another exception out:" << other;
  EXPECT_TRUE(leaking.empty()) << leaking.size() << " of " << points << " points leak:" << list;
}

}  // namespace every_kind_sweep_test
}  // namespace qz::httphost
