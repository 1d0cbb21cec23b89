// Collapsible panes on the production road: made by their catalogue row, their state
// and heights kept by their rules, and their saved block read back in both of its
// forms and refused when bad.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/pane/HsControl.h"
#include "controls/rich/pane/HsFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz::test {
namespace pane_kind_test {

// Checks the open and closed state of collapsible panes, the two heights that go with it, and the
// loading of their serialized block. The tests set a pane by numbered property, through its facade
// or directly, then read the result back from the control. For the saved form, HsBlock makes a
// block, WithHsBlock puts it in place of the one the pane has just saved, and LoadError loads the
// whole control and turns a thrown error into its number. The page-description form goes straight
// to LoadHsLevel, with no other bytes of the control around it.
CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

class PaneKindTest : public AjaxFixture {
 protected:
  CHsControl* Pane(const char* alias = "HS_Volet") {
    CHsControl* pane = AddKind<CHsControl>(m_page, kTypeHs, alias);
    // Code may resize the pane.
    if (pane) (void)pane->SetBindingFlag(7, true);
    return pane;
  }
};

// Property 1 takes any non-zero number as open, so 5 opens the pane. Property 127 is the same
// state inverted: it reads 0 while the pane is open, and writing 1 to it closes the pane.
TEST_F(PaneKindTest, TheStateIsTheValueAndItsInverse) {
  CHsControl* pane = Pane();
  pane->SetPropertyByNumber(1, Int(0), 0);
  EXPECT_FALSE(pane->IsOpen());
  pane->SetPropertyByNumber(1, Int(5), 0);
  EXPECT_TRUE(pane->IsOpen());
  EXPECT_EQ(ValueText(pane, 127), "0");
  pane->SetPropertyByNumber(127, Int(1), 0);
  EXPECT_FALSE(pane->IsOpen());
  EXPECT_THROW(pane->SetPropertyByNumber(96, Int(1), 0), CXPropNomImplemente);
}

TEST_F(PaneKindTest, HeightsFollowTheState) {
  CHsControl* pane = Pane();
  CIfacePtr<CElementFacade> facade(pane->GetFacade());
  auto* hs = dynamic_cast<CHsFacade*>(facade.Get());
  ASSERT_NE(hs, nullptr);
  hs->SetOpenHeight(10);
  EXPECT_EQ(hs->GetOpenHeight(), 10);
  // The closed height may not exceed the open one, so it reads 10 here although just the open
  // height was set.
  EXPECT_EQ(hs->GetClosedHeight(), 10);
  // Applying the initial state closed with the height 300: 300 is recorded as the
  // closed height, then lowered to the open one; the height itself stays.
  hs->SetOpenHeight(200);
  hs->SetInitialOpen(0);
  pane->SetSize(100, 300);
  (void)pane->ApplyPendingValue(kHsApplyInitialState);
  EXPECT_FALSE(pane->IsOpen());
  EXPECT_EQ(pane->GetClosedHeight(), 200);
  EXPECT_EQ(pane->GetHeight(), 300);
  // Closed: the height moves by the change of the closed height.
  for (auto [height, want] : {std::pair{24, 30}, std::pair{40, 46}}) {
    // Set again on each pass because the previous one left 30. Going from 24 to 30 adds 6 to the
    // current height, whatever it was: 24 becomes 30 and 40 becomes 46.
    hs->SetClosedHeight(24);
    pane->SetSize(100, height);
    pane->SetPropertyByNumber(5, Int(30), 0);
    EXPECT_EQ(pane->GetHeight(), want) << height;
    EXPECT_EQ(pane->GetClosedHeight(), 30);
  }
  hs->Open();
  // On an open pane the same property sets the height outright, and the open height follows it.
  pane->SetPropertyByNumber(5, Int(150), 0);
  EXPECT_EQ(pane->GetHeight(), 150);
  EXPECT_EQ(pane->GetOpenHeight(), 150);
}

// The pane's saved bytes with its last block (version 1101, last in the bytes)
// replaced by `block`.
std::vector<uint8_t> WithHsBlock(CHsControl* pane, const std::vector<uint8_t>& block) {
  CByteBuffer saved;
  pane->SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  // Version, length and five words: 28 bytes.
  constexpr size_t kBlock = 4 + 4 + 5 * 4;
  bytes.resize(bytes.size() - kBlock);
  bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}

// The length is a parameter so that a block can lie about its size. The honest value is 24: four
// bytes for the length itself and twenty for the five words.
std::vector<uint8_t> HsBlock(int32_t version, int32_t length) {
  CSerialStream s(0, 0);
  s.WriteFields(version, length, int32_t(0), int32_t(30), int32_t(300), int32_t(7), int32_t(9));
  return {s.GetData(), s.GetData() + s.GetLength()};
}

int32_t LoadError(CHsControl* pane, const std::vector<uint8_t>& bytes) {
  CByteBuffer buffer;
  buffer.Assign(bytes.data(), int32_t(bytes.size()));
  try {
    pane->LoadFromBuffer(buffer, nullptr);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

TEST_F(PaneKindTest, TheBlockLoadsAtEveryVersionAndBadOnesAreRefused) {
  CPage* loaded = LoadedBackPage(u"PAGE_Volets", [](CPage* page) {
    auto* pane = AddKind<CHsControl>(page, kTypeHs, "HS_Volet");
    pane->m_bInitialOpen = 0;
    pane->SetOpenHeight(180);
    pane->m_nSetting1 = 3;
  });
  auto* pane = dynamic_cast<CHsControl*>(loaded->FindElementByName("HS_Volet", false));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->m_bInitialOpen, 0);
  EXPECT_EQ(pane->GetOpenHeight(), 180);
  EXPECT_EQ(pane->m_nSetting1, 3);
  loaded->Release();

  // Both ends of the accepted range; 1099 and 1201 below are just outside it. In this form the
  // second setting is read even at version 1100.
  for (int32_t version : {1100, 1101, 1200}) {
    CHsControl* old = Pane("HS_Ancien");
    ASSERT_EQ(LoadError(old, WithHsBlock(old, HsBlock(version, 24))), 0) << version;
    EXPECT_EQ(old->GetClosedHeight(), 30);
    EXPECT_EQ(old->GetOpenHeight(), 300);
    EXPECT_EQ(old->m_nSetting2, 9);
  }
  std::vector<uint8_t> cut = HsBlock(1101, 24);
  // Half of the last word is lost while the length still announces 24.
  cut.resize(cut.size() - 2);
  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"1099", HsBlock(1099, 24), errors::kErrVersionTooOld},
      {"1201", HsBlock(1201, 24), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a length too short", HsBlock(1101, 12), errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    CHsControl* pane2 = Pane("HS_Refus");
    // Differs from the 7 in the blocks, so a value kept from a failed load would show. In the cut
    // block that 7 is intact and comes before the broken word, yet it must not reach the pane.
    pane2->m_nSetting1 = 42;
    EXPECT_EQ(LoadError(pane2, WithHsBlock(pane2, c.block)), c.error) << c.what;
    EXPECT_EQ(pane2->m_nSetting1, 42) << c.what;
  }
}

TEST_F(PaneKindTest, ThePageDescriptionFormPutsTheLengthAfterFourWords) {
  // Version, four words, then the length and (from 1101) the second setting.
  auto description = [](int32_t version) {
    CSerialStream s(0, 0);
    s.WriteFields(version, int32_t(1), int32_t(20), int32_t(220), int32_t(5));
    const uint32_t at = s.BeginBlock();
    // Without this word, at version 1100, the second setting is expected to be 1.
    if (version >= 1101) s.WriteDword(8);
    s.EndBlock(at);
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetLength());
  };
  for (auto [version, setting2] : {std::pair{1100, 1}, std::pair{1101, 8}}) {
    CHsControl* pane = Pane("HS_Description");
    const std::vector<uint8_t> bytes = description(version);
    CSerialStream stream(0, 0);
    stream.Write(bytes.data(), uint32_t(bytes.size()));
    // Writing leaves the position after the bytes, and the load must start at the version.
    stream.Rewind();
    // Only this level's block, in the description form.
    CSerialOptions options{1u << CSerialOptions::kLoadLegacy, kTypeHs, -1};
    try {
      pane->LoadHsLevel(stream, options);
    } catch (const CXError& error) {
      // Records the error without ending the test, so the checks below and the other version still
      // run.
      ADD_FAILURE() << error.GetId();
    }
    EXPECT_EQ(pane->GetOpenHeight(), 220) << version;
    EXPECT_EQ(pane->m_nSetting1, 5);
    EXPECT_EQ(pane->m_nSetting2, setting2) << version;
  }
}

}  // namespace pane_kind_test
}  // namespace qz::test
