// Event codes: the code under which the host runs an element's event, and the text of
// an element's browser code cut from its page's code buffer.
#include <gtest/gtest.h>

#include <string>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/CloneRecord.h"
#include "engine/tests/EngineTestSupport.h"

namespace qz::test {
namespace {

using EventCodeTest = AttachedPageFixture;

TEST_F(EventCodeTest, WithoutManagerTheDefaultGenerationWord) {
  CTestControl* edit = AddTestControl(&page, u"E");
  EXPECT_EQ(MapEventCode(12, edit, Host()), 12u + 0xD0000);
  RunEvent(edit, 12, 0, nullptr);
  const auto runs = Calls("Exec.RunEventCode");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].anArgs[2], 12 + 0xD0000);
  EXPECT_TRUE(Calls("Exec.QueryFlag").empty());  // only generation 19 asks the host
}

class EventCodeManagerTest : public EngineFixture {};

TEST_F(EventCodeManagerTest, GenerationsAndTheFallbackOfGeneration19) {
  CEnginePage* page = AddPage(u"Page");
  CTestElement* edit = AddTestChild(page, u"E", 2);
  IPageEngineMain* main = Manager().GetMainInterface();
  struct Case {
    int32_t compatibility;
    int32_t oldKinds;
    intptr_t hostHasCode;
    uint32_t code;
  };
  const Case cases[] = {
      {0, 0, 0, 7 + 0xD0000},    // generation 13
      {1, 1, 0, 7 + 0x140000},   // generation 20
      {1, 0, 1, 7 + 0x130000},   // generation 19, the host keeps code under it
      {1, 0, 0, 7 | 0xD0000},    // generation 19, it keeps none: the default word
  };
  for (const Case& c : cases) {
    main->SetCompatibilityOption(c.compatibility);
    main->SetOldPageKinds(c.oldKinds);
    m_exec.SetAnswer("QueryFlag", c.hostHasCode);
    EXPECT_EQ(MapEventCode(7, edit, Host()), c.code) << c.compatibility << c.oldKinds << c.hostHasCode;
  }
  const auto asked = Calls("Exec.QueryFlag");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(static_cast<uint64_t>(asked[0].anArgs[0]), edit->GetUniqueId());
  EXPECT_EQ(asked[0].anArgs[1], 7 + 0x130000);
}

TEST_F(EventCodeTest, InitEventsRunInPreOrderWhileThePageRunsEvents) {
  CTestControl* a = AddTestControl(&page, u"A");
  CTestControl* a1 = AddTestControl(a, u"A1");
  CTestControl* b = AddTestControl(&page, u"B");
  EXPECT_TRUE(RunInitEvents(page, page, nullptr));
  auto runs = Calls("Exec.RunEventCode");
  ASSERT_EQ(runs.size(), 3u);
  const CElement* order[] = {a, a1, b};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<uint64_t>(runs[i].anArgs[1]), order[i]->GetUniqueId());
    EXPECT_EQ(runs[i].anArgs[2], 12 + 0xD0000);
  }
  // A page that stops running events stops the walk.
  page.flags = 0x4;
  testing::StandInHost().Reset();
  EXPECT_FALSE(RunInitEvents(page, page, nullptr));
  EXPECT_TRUE(Calls("Exec.RunEventCode").empty());
}

TEST_F(EventCodeTest, BrowserCodeTextIsCutFromThePagesCodeBuffer) {
  CTestControl* button = AddTestControl(&page, u"B", 4);
  CTestControl* other = AddTestControl(&page, u"O", 4);
  page.codeBuffer = "head;alert('\xC3\xA9t\xC3\xA9');tail";
  struct Case {
    uint32_t offset;
    uint32_t length;
    std::string text;
  };
  const Case cases[] = {
      {5, 15, "alert('\xC3\xA9t\xC3\xA9');"},
      {20, 100, "tail"},  // clamped to the buffer
      {24, 4, ""},        // at the end
      {1000, 4, ""},      // past it
  };
  for (const Case& c : cases) {
    page.codeBlocks = {{button, kEventCaption, c.offset, c.length}};
    std::string text = "x";
    GetEventCodeText(*button, &page, text);
    EXPECT_EQ(text, c.text) << c.offset;
  }
  std::string text = "x";
  GetEventCodeText(*other, &page, text);  // no block of its own
  EXPECT_EQ(text, "");
  GetEventCodeText(*button, nullptr, text);
  EXPECT_EQ(text, "");
  ASSERT_FALSE(page.codeLookups.empty());
  EXPECT_EQ(page.codeLookups.back().event, kEventCaption);
  EXPECT_EQ(page.codeLookups.back().mode, 0);
  EXPECT_EQ(page.codeLookups.back().scope, nullptr);

  // A caption in state 2 reads as that code, in UTF-8.
  page.codeBlocks = {{button, kEventCaption, 5, 15}};
  button->SetCaptionStateForTest(CCaptionedElement::kCaptionDynamic);
  CValue caption;
  button->GetCaption(caption, false);
  CRefString read;
  static_cast<void>(CValue::CopyAsString(caption, 0, nullptr, read));
  EXPECT_EQ(std::u16string(read.GetText()), u"alert('\u00E9t\u00E9');");
}

TEST_F(EventCodeTest, ClonesAndInternalPagesLookTheirCodeUpApart) {
  CTestControl* internal = AddTestControl(&page, u"IP", 31);
  CTestControl* inner = AddTestControl(internal, u"In");
  uint32_t offset = 0;
  uint32_t length = 0;
  EXPECT_FALSE(FindEventCode(*inner, 12, offset, length));
  ASSERT_EQ(page.codeLookups.size(), 1u);
  EXPECT_EQ(page.codeLookups[0].scope, internal);
  EXPECT_EQ(page.codeLookups[0].mode, 0);
  internal->SetCloneRecord(new CCloneRecord(*internal, u"copy"));
  FindEventCode(*inner, 12, offset, length);  // clone state 3
  EXPECT_EQ(page.codeLookups.back().mode, 2);
  FindEventCode(*internal, 12, offset, length);  // clone state 2, no internal page above it
  EXPECT_EQ(page.codeLookups.back().mode, 2);
  EXPECT_EQ(page.codeLookups.back().scope, nullptr);
  CTestControl loose(nullptr, u"L");
  EXPECT_FALSE(FindEventCode(loose, 12, offset, length));  // no page
}

}  // namespace
}  // namespace qz::test
