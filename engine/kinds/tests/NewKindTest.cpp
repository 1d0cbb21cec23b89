// A kind added the way controls/README.md describes: its class, its refresh rule and its
// AJAX parts live in its own file (this one) and nothing shared is edited; the page's
// change tracking and the AJAX answer find them through the kind's virtuals.
//
// What this shows and what it does not: the catalogue is a compile-time list, so a test
// cannot add a row of its own. The kind takes row 133 (the switch option, whose class is
// not built yet) for its type code; the row's own rule and parts apply to an element of
// that code that is not of the new class, which the second half checks.
#include <gtest/gtest.h>

#include <string>

#include "engine/ajax/KindAjaxParts.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/tracking/KindRefreshRule.h"

namespace qz::test {
namespace {

// A badge: its value is refreshed as its displayed value; nothing else is.
class CBadgeRefreshRule final : public CKindRefreshRule {
 public:
  int32_t Apply(IRefreshContext& /*page*/, CElement*& /*element*/, CPropertyRef& ref) const override {
    if (ref.m_nProperty != 1) return kRefreshRefused;
    ref.m_nProperty = 21;
    return kRefreshAccepted;
  }
};

// Its displayed value is written as a number marked as a badge.
class CBadgeAjaxParts final : public CKindAjaxParts {
 public:
  void WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const override {
    CValue value;
    element->GetPropertyByNumber(property, value);
    writer.WritePropertyValue(property, value, CAjaxAnswerWriter::kFormatInteger, {}, "BADGE", "1");
  }
};

class CBadge final : public CAjaxControl, public IAjaxPartsKind {
 public:
  CBadge(int32_t type, const char* alias) : CAjaxControl(type, alias) {}
  const CKindRefreshRule& GetRefreshRule(int32_t /*typeCode*/) override {
    static const CBadgeRefreshRule rule;
    return rule;
  }
  const CKindAjaxParts& GetAjaxParts(int32_t /*typeCode*/) override {
    static const CBadgeAjaxParts parts;
    return parts;
  }
};

class NewKindTest : public AjaxFixture {
 protected:
  std::vector<std::pair<const CElement*, int32_t>> Recorded() {
    std::vector<std::pair<const CElement*, int32_t>> out;
    for (const CAccessList::CEntry& entry : m_page->AccessList().Entries())
      out.emplace_back(entry.pElement, entry.nProperty);
    return out;
  }
};

TEST_F(NewKindTest, TrackingAndAnswerUseTheKindsOwnRuleAndParts) {
  auto* badge = AddAjaxControl<CBadge>(m_page, kTypeSwitchOption, "BADGE");
  badge->properties[1] = IntValue(7);
  badge->properties[21] = IntValue(7);

  m_page->BeginRequestTracking();
  EXPECT_EQ(MarkPropertyModified(badge, 1), 0);
  EXPECT_EQ(MarkPropertyModified(badge, 3), 0);  // refused by the badge's rule: reported, not recorded
  using Pair = std::pair<const CElement*, int32_t>;
  EXPECT_EQ(Recorded(), (std::vector<Pair>{{badge, 21}}));
  m_page->EndRequestTracking();

  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  const std::string body = Body(Answer({{badge, 1}}, renderer));
  EXPECT_NE(body.find("<PROP NUM=\"1\" BADGE=\"1\">7</PROP>"), std::string::npos) << body;
}

TEST_F(NewKindTest, AnElementOfTheCodeWithoutTheClassFollowsItsCatalogueRow) {
  // The row's rule: a switch option's change refreshes its owner whole.
  auto* owner = AddAjaxControl(m_page, kTypeSwitch, "SWITCH");
  auto* option = AddAjaxControl(owner, kTypeSwitchOption, "OPTION");
  option->properties[1] = IntValue(7);

  m_page->BeginRequestTracking();
  EXPECT_EQ(MarkPropertyModified(option, 1), 0);
  using Pair = std::pair<const CElement*, int32_t>;
  EXPECT_EQ(Recorded(), (std::vector<Pair>{{owner, -1}}));
  m_page->EndRequestTracking();

  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  const std::string body = Body(Answer({{option, 1}}, renderer));
  EXPECT_NE(body.find("<PROP NUM=\"1\">7</PROP>"), std::string::npos) << body;
  EXPECT_EQ(body.find("BADGE"), std::string::npos) << body;
}

}  // namespace
}  // namespace qz::test
