// The module's shared drawing surface through the module's exports: attach and detach.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/styles/TextStyle.h"
#include "engine/ModuleFrame.h"
#include "engine/PageExports.h"

namespace qz {
namespace {

using Lines = std::vector<std::string>;
using DrawContextDetachTest = test::PainterFixture;

// The surface belongs to the painter of the host that attached: the module's last
// detach releases it, and a later attach makes a new one.
TEST_F(DrawContextDetachTest, TheSharedSurfaceGoesAtTheLastDetach) {
  auto* mainObject = reinterpret_cast<void*>(qz::testing::StandInHost().GetObject(kHostMainObject));
  CAttachBlock block{12, qz::testing::StandInHost().Handle(), 0, 0, mainObject};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    test::StandInPainter().Reset();
    const size_t live = test::StandInPainter().LiveObjects();
    ASSERT_EQ(Execution(kCommandAttach, &block), 1);
    ASSERT_EQ(Execution(kCommandAttach, &block), 1);
    EXPECT_GT(CTextStyle().MeasureText(nullptr, u"x", CTextExtent{}, 0).width, 0);
    EXPECT_EQ(test::StandInPainter().LiveObjects(), live + 1);
    EXPECT_EQ(Execution(kCommandDetach, nullptr), 1);  // still attached once
    EXPECT_EQ(test::StandInPainter().LiveObjects(), live + 1);
    EXPECT_EQ(Execution(kCommandDetach, nullptr), 1);
    EXPECT_EQ(test::StandInPainter().LiveObjects(), live);
    const Lines log = Drawing();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CreateSurface 1x1 0 0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ReleaseSurface"), 1);
  }
}

}  // namespace
}  // namespace qz
