#pragma once
// A page over three linked files, one per tree level: regions, their towns and the
// towns' shops, each ordered by name.
#include <gtest/gtest.h>

#include "controls/lists/tests/RowSourceTestSupport.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {

// The levels' description (property 22 of a tree-view table) over those files.
inline constexpr const char16_t* kRegionTownShopLevels =
    u"REGION;NAME;NAME;;CODE\tTOWN;NAME;NAME;REGION;ID\tSHOP;NAME;NAME;TOWN";

class RegionTownShopPageFixture : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(MakeRegionTownShopFiles(m_context));
    m_page->SetDataContext(&m_context);
  }
  void TearDown() override {
    m_page->SetDataContext(nullptr);
    AjaxFixture::TearDown();
  }

  standin::CStandinDataContext m_context;
};

}  // namespace qz::test
