// Check boxes, radio buttons and switches on the production road: built through the
// registry on a page attached to the stand-in host, saved and loaded back with the
// page, given posted values through their facades' handlers, and written into the
// AJAX answer (the golden answers of the answer writer's tests, from real kinds).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/basic/option/OptionListControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/OptionListKind.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace option_kind_test {

constexpr uint32_t kOptionParts = IAjaxRenderer::kWantElementParts;

class OptionListKindTest : public AjaxFixture {
 protected:
  // One control of every option kind, with its options set.
  void AddEveryKind(CContainerElement* parent) {
    auto* check = AddKind<CCheckBoxKind>(parent, kTypeCheckBox, "CASE");
    check->SetOptionCount(2);
    check->SetPropertyByNumber(3, TextValue("Un\tDeux & trois"), 0);
    check->SetPropertyByNumber(1, IntValue(1), 0);
    auto* radio = AddKind<CRadioKind>(parent, kTypeRadio, "RADIO");
    radio->SetOptionCount(5);
    radio->SetPropertyByNumber(3, TextValue("a\tb\tc\td\te"), 0);
    radio->SetPropertyByNumber(100, IntValue(2), 0);
    radio->SetPropertyByNumber(1, IntValue(4), 0);
    auto* sw = AddKind<CSwitchKind>(parent, kTypeSwitch, "INTER");
    sw->GetOption(0)->SetPropertyByNumber(61, TextValue("non"), 0);
    sw->GetOption(1)->SetPropertyByNumber(61, TextValue("oui"), 0);
    sw->SetPropertyByNumber(3, TextValue("Non\tOui\r\nActif"), 0);
  }
  // The posted text through the facade's handler, as the host hands it over: what is
  // left for the host to set as property 1.
  static const char* Post(CElement* element, const char* text) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    if (!handler) return "<no handler>";
    CXError error;
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    return left;
  }
};

TEST_F(OptionListKindTest, TheGoldenCheckBoxAndRadioAnswersComeFromRealKinds) {
  AddEveryKind(m_page);
  CElement* check = m_page->FindElementByName("CASE", false);
  CElement* radio = m_page->FindElementByName("RADIO", false);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(radio, nullptr);
  CTestRenderer renderer(kOptionParts);
  EXPECT_EQ(Body(Answer({{check, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"CASE\" TYPE=\"5\"><JS>[1].readOnly=false</JS><JS>[1].disabled=false</JS>"
            "<JS>[2].readOnly=false</JS><JS>[2].disabled=false</JS><PROP NUM=\"12\" ETAT=\"0\"></PROP>"
            "<OPTIONS><OPTION COCHE=\"1\">Un</OPTION><OPTION COCHE=\"0\">Deux &amp; trois</OPTION></OPTIONS>"
            "</CHAMP></ZAJAX>");
  EXPECT_EQ(Body(Answer({{radio, 1}, {radio, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"RADIO\" TYPE=\"6\"><OPTIONS><OPTION>a</OPTION><OPTION>b</OPTION><OPTION>c</OPTION>"
            "<OPTION>d</OPTION><OPTION>e</OPTION></OPTIONS><PROP NUM=\"1\">1</PROP></CHAMP></ZAJAX>");
  // The older answer format writes the checks as statements.
  info.nFormat = 7152;
  EXPECT_EQ(Body(Answer({{check, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"CASE\" TYPE=\"5\"><JS>[1].readOnly=false</JS><JS>[1].disabled=false</JS>"
            "<JS>[2].readOnly=false</JS><JS>[2].disabled=false</JS><PROP NUM=\"12\" ETAT=\"0\"></PROP>"
            "<JS>[1].checked=true</JS><JS>[2].checked=false</JS></CHAMP></ZAJAX>");
}

TEST_F(OptionListKindTest, APageOfEveryKindSavesAndLoadsBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Choix", [this](CPage* page) { AddEveryKind(page); });
  auto* check = dynamic_cast<CCheckBoxKind*>(loaded->FindElementByName("CASE", false));
  auto* radio = dynamic_cast<CRadioKind*>(loaded->FindElementByName("RADIO", false));
  auto* sw = dynamic_cast<CSwitchKind*>(loaded->FindElementByName("INTER", false));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(radio, nullptr);
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(check->GetOptionCount(), 2);
  EXPECT_EQ(ValueTextOrEmpty(check->GetOption(1), 3), "Deux & trois");
  EXPECT_EQ(radio->GetOptionCount(), 5);
  EXPECT_EQ(radio->GetStoredColumns(), 2);
  EXPECT_EQ(ValueTextOrEmpty(sw, 3), "Actif");
  EXPECT_EQ(ValueTextOrEmpty(sw->GetOption(1), 61), "oui");
  EXPECT_EQ(ValueTextOrEmpty(sw, 1), "non");
  loaded->Release();
}

TEST_F(OptionListKindTest, PostedValuesReachTheKindsThroughTheirHandlers) {
  AddEveryKind(m_page);
  const struct {
    const char* alias;
    const char* posted;
    const char* value;
  } cases[] = {{"CASE", "0", "0"}, {"RADIO", "2", "2"}, {"INTER", "oui", "oui"}, {"INTER", "non", "non"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    CElement* control = m_page->FindElementByName(c.alias, false);
    ASSERT_NE(control, nullptr);
    // The standard handler leaves the text to the host, which sets the value.
    const char* left = Post(control, c.posted);
    ASSERT_NE(left, nullptr);
    EXPECT_STREQ(left, c.posted);
    control->SetPropertyByNumber(1, TextValue(left), 0);
    EXPECT_EQ(ValueTextOrEmpty(control, 1), c.value);
  }
  // The radio's new value goes into the answer at its displayed index.
  CElement* radio = m_page->FindElementByName("RADIO", false);
  CTestRenderer renderer(kOptionParts);
  const std::string answer = Body(Answer({{radio, 1}}, renderer));
  EXPECT_NE(answer.find("<PROP NUM=\"1\">"), std::string::npos) << answer;
}

// An option of a radio button that changes state or visibility makes its radio button
// refresh itself: the page's answer carries the whole radio button.
TEST_F(OptionListKindTest, ARadioOptionsChangeRefreshesItsRadioButton) {
  AddEveryKind(m_page);
  auto* radio = dynamic_cast<CRadioKind*>(m_page->FindElementByName("RADIO", false));
  auto* check = dynamic_cast<CCheckBoxKind*>(m_page->FindElementByName("CASE", false));
  ASSERT_NE(radio, nullptr);
  ASSERT_NE(check, nullptr);
  const auto changed = [this](const std::function<void()>& change) {
    m_page->BeginRequestTracking();
    change();
    std::vector<std::string> recorded = DescribeAccessList(m_page->AccessList());
    m_page->EndRequestTracking();
    return recorded;
  };
  auto* option = dynamic_cast<CContainerElement*>(radio->GetOption(2));
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(changed([&] { option->SetVisible(false, false); }), std::vector<std::string>{"RADIO:-1"});
  EXPECT_EQ(changed([&] { option->ApplyState(2); }), std::vector<std::string>{"RADIO:-1"});
  // A check box's options are refreshed with their own properties only.
  auto* checkOption = dynamic_cast<CContainerElement*>(check->GetOption(1));
  ASSERT_NE(checkOption, nullptr);
  EXPECT_EQ(changed([&] { checkOption->SetVisible(false, false); }), std::vector<std::string>{});
}

}  // namespace option_kind_test
}  // namespace qz::test
