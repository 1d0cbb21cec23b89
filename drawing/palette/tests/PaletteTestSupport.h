#pragma once
// The stand-in host's drawing services for the palette and painter tests: the XML
// manager and the bar-code service are served, their logs start empty, and every
// object they hand out must be released by the test's end.
#include <gtest/gtest.h>

#include "drawing/painters/tests/PainterTestSupport.h"
#include "standins/host/HostDrawingServicesStub.h"

namespace qz::test {

inline standin::HostDrawingClient& StandInDrawing() {
  static auto* client = new standin::HostDrawingClient(QZ_LIB_DIR);
  return *client;
}

class DrawingServicesFixture : public PainterFixture {
 protected:
  void SetUp() override {
    PainterFixture::SetUp();
    ASSERT_TRUE(StandInDrawing().IsLoaded());
    StandInDrawing().Reset();
    m_liveAtStart = StandInDrawing().LiveObjects();
  }
  void TearDown() override {
    EXPECT_EQ(StandInDrawing().LiveObjects(), m_liveAtStart) << "drawing service objects left unreleased";
    StandInDrawing().Reset();
    PainterFixture::TearDown();
  }

 private:
  size_t m_liveAtStart = 0;
};

}  // namespace qz::test
