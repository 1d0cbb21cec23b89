#pragma once
// The stand-in painter service for the drawing tests: the module's host main object
// points at the stand-in host's for the test's duration, and the painter's log starts
// empty. Every painter object made by a test must be released by its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TestAllocator.h"
#include "standins/host/HostPainterStub.h"
#include "standins/host/StandInHost.h"

namespace qz::test {

inline standin::HostPainterClient& StandInPainter() {
  static auto* painter = new standin::HostPainterClient(QZ_LIB_DIR);
  return *painter;
}

class PainterFixture : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    ASSERT_TRUE(qz::testing::StandInHost().IsLoaded());
    ASSERT_TRUE(StandInPainter().IsLoaded());
    m_previousMainObject = Module().pHostMainObject;
    m_previousFlags = Module().nHostFlags;
    Module().pHostMainObject =
        reinterpret_cast<IHostMainObject*>(qz::testing::StandInHost().GetObject(kHostMainObject));
    StandInPainter().Reset();
    m_liveAtStart = StandInPainter().LiveObjects();
  }
  void TearDown() override {
    ReleaseSharedSurface();  // as the module's last detach does
    EXPECT_EQ(StandInPainter().LiveObjects(), m_liveAtStart) << "painter objects left unreleased";
    StandInPainter().Reset();
    Module().pHostMainObject = m_previousMainObject;
    Module().nHostFlags = m_previousFlags;
    ProcessStateFixture::TearDown();
  }
  std::vector<std::string> Log() const { return StandInPainter().Log(); }
  // Objects the test hands to a process-wide owner.
  void KeepObjects(size_t n) { m_liveAtStart += n; }
  // The log without the service's request and release lines.
  std::vector<std::string> Drawing() const {
    std::vector<std::string> lines;
    for (const std::string& line : Log()) {
      if (line != "ReleaseService") lines.push_back(line);
    }
    return lines;
  }

 private:
  IHostMainObject* m_previousMainObject = nullptr;
  uint32_t m_previousFlags = 0;
  size_t m_liveAtStart = 0;
};

}  // namespace qz::test
