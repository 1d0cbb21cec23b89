// Peels on the production road: made by their catalogue row, their value kept as a
// wide text and reduced to its resource path when applied, their mode through the
// facade, their saved block read back at every version and refused when bad, and their
// value in the page's AJAX answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/peel/PeelControl.h"
#include "controls/rich/peel/PeelFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/ValueData.h"

namespace qz::test {
namespace peel_kind_test {

class PeelKindTest : public AjaxFixture {
 protected:
  CPeelControl* Peel(const char* alias = "PEEL_Coin") { return AddKind<CPeelControl>(m_page, kTypePeel, alias); }
};

TEST_F(PeelKindTest, TheValueIsAWideTextReducedToItsResourcePathWhenApplied) {
  CPeelControl* peel = Peel();
  EXPECT_EQ(peel->m_nMode, kPeelDefaultMode);
  // An untyped value becomes an empty wide text; property 34 is the value.
  peel->SetPropertyByNumber(1, CValue(), 0);
  EXPECT_EQ(peel->GetPeelValue().GetTypeCode(), kTypeWideText);
  CValue narrow;
  ASSERT_EQ(narrow.SetBufferFromText("coin.png"), 0);
  peel->SetPropertyByNumber(34, narrow, 0);
  EXPECT_EQ(peel->GetPeelValue().GetTypeCode(), kTypeWideText);
  EXPECT_EQ(ValueText(peel, 1), "coin.png");

  // The pending value applied: an absolute path keeps what the site serves (no web
  // folder here: its file name); a relative path stays as it is.
  struct CCase {
    const char* given;
    const char* applied;
  };
  for (const CCase& c : {CCase{"C:\\Site\\Images\\coin.png", "coin.png"}, CCase{"img\\coin.png", "img\\coin.png"}}) {
    peel->SetPropertyByNumber(16, TextValue(c.given), 0);
    EXPECT_EQ(peel->ApplyPendingValue(0), 1) << c.given;
    EXPECT_EQ(ValueText(peel, 34), c.applied);
  }
  peel->SetPropertyByNumber(16, CValue(), 0);
  EXPECT_EQ(peel->ApplyPendingValue(0), 0);

  CIfacePtr<CElementFacade> facade(peel->GetFacade());
  auto* peelFacade = dynamic_cast<CPeelFacade*>(facade.Get());
  ASSERT_NE(peelFacade, nullptr);
  peelFacade->SetMode(7);
  EXPECT_EQ(peelFacade->GetMode(), 7);
}

std::vector<uint8_t> PeelBlock(int32_t version, const CValue& value) {
  return LevelBlock(version, [&](CSerialStream& s) {
    s.WriteDword(5);
    CValue copy(value);
    copy.Save(s);
  });
}

TEST_F(PeelKindTest, TheBlockLoadsAtEveryVersionAndBadOnesAreRefused) {
  CPage* loaded = LoadedBackPage(u"PAGE_Coins", [](CPage* page) {
    auto* peel = AddKind<CPeelControl>(page, kTypePeel, "PEEL_Coin");
    peel->m_nMode = 9;
    peel->SetPropertyByNumber(1, TextValue("images/coin\u00e9.png"), 0);
  });
  auto* peel = dynamic_cast<CPeelControl*>(loaded->FindElementByName("PEEL_Coin", false));
  ASSERT_NE(peel, nullptr);
  EXPECT_EQ(peel->m_nMode, 9);
  EXPECT_EQ(ValueText(peel, 1), "images/coin\u00e9.png");
  loaded->Release();

  // 15001 kept 8-bit texts (code page 1252): they load as wide texts.
  CValue narrow;
  ASSERT_EQ(narrow.SetBufferFromText("caf\xE9.png"), 0);
  for (int32_t version : {15001, 15002, 15099}) {
    CPeelControl* old = Peel("PEEL_Ancien");
    ASSERT_EQ(LoadErrorOf(old, WithLastBlock(old, kPeelVersion, PeelBlock(version, narrow))), 0) << version;
    EXPECT_EQ(old->m_nMode, 5);
    EXPECT_EQ(old->GetPeelValue().GetTypeCode() == kTypeWideText, version == 15001) << version;
    if (version == 15001) {
      EXPECT_EQ(ValueText(old, 1), "caf\u00e9.png");
    }
  }

  std::vector<uint8_t> cut = PeelBlock(kPeelVersion, TextValue("coin.png"));
  cut.resize(cut.size() - 3);
  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"15000", PeelBlock(15000, narrow), errors::kErrVersionTooOld},
      {"15100", PeelBlock(15100, narrow), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    CPeelControl* refused = Peel("PEEL_Refus");
    refused->m_nMode = 42;
    EXPECT_EQ(LoadErrorOf(refused, WithLastBlock(refused, kPeelVersion, c.block)), c.error) << c.what;
    EXPECT_EQ(refused->m_nMode, 42) << c.what;
  }
}

TEST_F(PeelKindTest, TheAjaxAnswerCarriesTheValue) {
  CPeelControl* peel = Peel("PEEL");
  peel->SetPropertyByNumber(1, TextValue("a<b>.png"), 0);
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  const std::string answer = Body(Answer({{peel, 1}}, renderer));
  EXPECT_NE(answer.find("a&lt;b&gt;.png"), std::string::npos) << answer;
}

}  // namespace peel_kind_test
}  // namespace qz::test
