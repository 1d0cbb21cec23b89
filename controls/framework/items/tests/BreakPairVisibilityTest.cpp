/*
 * Checks how separators and visibility of a row of items are worked out from a bit mask and
 * written as JSON, and how a pair of header and footer breaks finds, owns and saves its parts. The
 * visibility tests feed a row table through CTestVisibility and a mask through CTestStates, then
 * compare the answers of CItemVisibility with fixed values or with one another. The break tests
 * build a page and a parent control first, because a pair is made under an owner. Expected saved
 * bytes are put together word by word instead of being read from a sample.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/items/BreakPair.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz::test {
namespace break_pair_visibility_test {

// Items A..E with bits 0..4; the control's own bit is 10.
class CTestVisibility final : public CItemVisibility {
 public:
  int32_t ItemCount() override { return static_cast<int32_t>(rows.size()); }
  const CItemVisibilityRow* ItemTable() override { return rows.data(); }
  // A negative nFirst stands for a missing state and sets all 64 bits, so no item is hidden. Any
  // other value is the mask itself: 0b101 shows items 0 and 2.
  void ComputeBits(const CItemState& state, uint64_t& bits) override {
    bits = state.nFirst < 0 ? ~uint64_t{0} : uint64_t(uint32_t(state.nFirst));
  }
  // Bit 10 lies above the bits of the rows used here, so a test can switch the control's own bit
  // without touching an item.
  int32_t OwnBit() override { return 10; }
  std::vector<CItemVisibilityRow> rows;
};

class CTestStates final : public IItemStateSource {
 public:
  // The key counts just by its sign: a negative one reports no state and leaves out untouched, any
  // other gets the shared mask.
  bool GetItemState(int64_t key, CItemState& out) override {
    if (key < 0) return false;
    out.nFirst = bits;
    return true;
  }
  // Writes the mask even when it reports no state. The caller has to go by the return value: with
  // has false the tests expect every item visible although bits still holds 1 << 10.
  bool GetCurrentItemState(CItemState& out) override {
    out.nFirst = bits;
    return has;
  }
  int32_t bits = 0;
  bool has = true;
};

// Gives an empty string when the value holds no text, so a missing description shows up as a
// failed comparison.
std::string JsonOf(CValue& value) {
  CRefBuffer text;
  static_cast<void>(value.GetBuffer(text));
  return text.GetText() ? std::string(text.GetText(), size_t(text.GetLength())) : "";
}

constexpr uint32_t kBefore = CItemVisibility::kSeparatorBefore;
constexpr uint32_t kAfter = CItemVisibility::kSeparatorAfter;

TEST(ItemVisibilityTest, SeparatorsMoveToVisibleNeighbours) {
  CTestVisibility visibility;
  struct Case {
    std::vector<uint32_t> flags;  // of items 0..n-1
    uint32_t visibleBits;
    std::vector<uint32_t> effective;
  };
  // Masks read from the right, item 0 in the lowest bit. In the fifth case 0b0101 shows items 0
  // and 2: the separator-after of hidden item 1 moves to item 0 and that of hidden item 3 to item
  // 2.
  const Case cases[] = {
      // A hidden item's separator-after goes to the visible item before it.
      {{0, 0, kAfter}, 0b011, {0, kAfter, 0}},
      // Every item after the hidden one is hidden: its separator-before is dropped.
      {{0, kBefore, 0}, 0b001, {0, 0, 0}},
      // The separator-before passes over hidden items to the next visible one.
      {{0, kBefore, 0, 0}, 0b1001, {0, 0, 0, kBefore}},
      // Own flags are kept; hidden items have none.
      {{kBefore | kAfter, kAfter}, 0b01, {kBefore | kAfter, 0}},
      // Each visible item takes the separator-after of the hidden items that follow it.
      {{0, kAfter, 0, kAfter}, 0b0101, {kAfter, 0, kAfter, 0}},
      // A visible item stops the walk: the first keeps nothing of the third's.
      {{0, 0, kBefore}, 0b011, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    visibility.rows.clear();
    for (size_t i = 0; i < c.flags.size(); ++i) visibility.rows.push_back({"I", c.flags[i], int32_t(i)});
    // A second pass, because an item's separators also depend on the rows around it, which must be
    // in the table before the first question.
    for (size_t i = 0; i < c.flags.size(); ++i) {
      EXPECT_EQ(visibility.EffectiveSeparators(c.visibleBits, int32_t(i)), c.effective[i]) << i;
    }
  }
}

TEST(ItemVisibilityTest, VisibilityAndStateJson) {
  CTestVisibility visibility;
  visibility.rows = {{"COPIER", 0, 0}, {"COLLER", kBefore, 1}, {"Caf\xe9", kAfter, 2}};
  CTestStates states;
  states.bits = 0b10000000101;  // COLLER hidden, the control's own bit set
  bool separator = true;
  EXPECT_TRUE(visibility.IsItemVisible(states, -1, 1, separator));  // no state: visible
  EXPECT_FALSE(visibility.IsItemVisible(states, 1, 1, separator));
  EXPECT_TRUE(visibility.IsItemVisible(states, 1, 2, separator));
  EXPECT_TRUE(separator);  // taken over from COLLER

  CValue json;
  EXPECT_EQ(visibility.GetStateJson(states, json), 2);  // the mode is not used
  visibility.m_nMode = 1;
  EXPECT_EQ(visibility.GetStateJson(states, json), 1);
  // COPIER is left out, being visible and without separators. COLLER is hidden and so has no
  // nSeparateurs. The 3 is the last item's own separator-after, 2, plus the separator-before, 1,
  // passed on by COLLER. The byte E9 of the name comes out as the UTF-8 pair C3 A9.
  EXPECT_EQ(JsonOf(json), "{\"COLLER\":{\"bVisible\":false},\"Caf\xc3\xa9\":{\"nSeparateurs\":3}}");
  // Mode 1 alone is not enough for the answer 1: this state lacks the control's own bit, the next
  // one lacks a visible item, and both answer 2.
  states.bits = 0b101;  // the control's own bit clear
  EXPECT_EQ(visibility.GetStateJson(states, json), 2);
  states.bits = 1 << 10;  // no item visible
  EXPECT_EQ(visibility.GetStateJson(states, json), 2);
  states.has = false;  // no state: {-1, -1}, every item visible
  EXPECT_EQ(visibility.GetStateJson(states, json), 1);
  // With no item hidden nothing is passed on, so each separator stays with its own item: 1 and 2
  // in place of the single 3 above.
  EXPECT_EQ(JsonOf(json), "{\"COLLER\":{\"nSeparateurs\":1},\"Caf\xc3\xa9\":{\"nSeparateurs\":2}}");
}

// The members written into a caller's object and the mode alone agree with the whole
// description in every state.
TEST(ItemVisibilityTest, MembersAndModeAgreeWithStateJson) {
  CTestVisibility visibility;
  visibility.rows = {{"COPIER", 0, 0}, {"COLLER", kBefore, 1}, {"Caf\xe9", kAfter, 2}};
  CTestStates states;
  struct Case {
    int32_t mode;
    int32_t bits;
    bool has;
  };
  for (const Case& c : {Case{2, 0b10000000101, true}, Case{1, 0b10000000101, true}, Case{1, 0b101, true},
                        Case{3, 1 << 10, true}, Case{0, 0, false}, Case{1, 0b10000000000, true}}) {
    visibility.m_nMode = c.mode;
    states.bits = c.bits;
    states.has = c.has;
    // A fresh value for each state, so text from the round before cannot satisfy the comparison.
    CValue json;
    const int32_t answer = visibility.GetStateJson(states, json);
    EXPECT_EQ(visibility.GetStateMode(states), answer) << c.bits;
    CJsObjectWriter writer;
    // The braces come from the caller, so WriteStateMembers must write bare members. For the texts
    // to agree, a state without members has to give {} in GetStateJson, not an empty text.
    writer.AppendBytes("{\"x\":{", 6);
    EXPECT_EQ(visibility.WriteStateMembers(states, writer), answer) << c.bits;
    writer.AppendBytes("}}", 2);
    EXPECT_EQ(std::string(writer.View()), "{\"x\":" + JsonOf(json) + "}") << c.bits;
  }
}

TEST(ItemVisibilityTest, SavedModeAndOlderPair) {
  CTestVisibility visibility;
  visibility.m_nMode = 3;
  CSerialStream stream(0, 64);
  visibility.Save(stream);
  // The length word of a block counts itself: one word of payload is 4 bytes, so 8 follows the
  // tag.
  EXPECT_EQ(Data(stream), ItemBlock(15001, Le32(3)));
  CTestVisibility loaded;
  // The older form carries three words. The first becomes the mode; 7 and 8 must not disturb it.
  Load(stream, ItemBlock(15050, Le32(4) << Le32(7) << Le32(8)));
  loaded.Load(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy));
  EXPECT_EQ(loaded.m_nMode, 4);
  Load(stream, ItemBlock(15100, Le32(4)));
  EXPECT_EQ(ErrorOf([&] { loaded.Load(stream, CSerialOptions{}); }), 310084);
}

class BreakPairTest : public ElementFixture {};

TEST_F(BreakPairTest, FindsItsBreaksAndTheirControls) {
  CTestPage page(u"PAGE");
  auto* looper = AddTestControl(&page, u"LOOP", 11);
  CElementRef pair(new CBreakPair(looper));
  auto* pairElement = static_cast<CBreakPair*>(pair.Get());
  pairElement->Header()->SetName(u"HEAD");
  pairElement->Footer()->SetName(u"FOOT");
  AddTestControl(pairElement->Footer()->AsContainer(), u"TOTAL");

  EXPECT_EQ(pairElement->FindBreak(u"HEAD", nullptr, 1), pairElement->Header());
  EXPECT_EQ(pairElement->FindBreak(u"FOOT", nullptr, 1), pairElement->Footer());
  // The last argument matters as much as the name: HEAD was found with 1 and gives null with 0.
  EXPECT_EQ(pairElement->FindBreak(u"HEAD", nullptr, 0), nullptr);
  EXPECT_EQ(pairElement->FindBreak(u"OTHER", nullptr, 1), nullptr);
  CElement* found = nullptr;
  // Two results come back: the control itself, and in found the break that holds it, here the
  // footer because TOTAL was added there.
  CElement* total = pairElement->FindInBreaks(u"TOTAL", nullptr, 12, found);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(Str16(total->GetName()), u"TOTAL");
  EXPECT_EQ(found, pairElement->Footer());
  EXPECT_EQ(pairElement->FindInBreaks(u"TOTAL", nullptr, 0, found), nullptr);
  pairElement->SetBreaksOwner(&page);
  EXPECT_EQ(pairElement->Header()->GetOwner(), &page);
  pairElement->SetBreaksOwner(looper);
}

TEST_F(BreakPairTest, RoundTripsWithItsTag) {
  CTestPage page(u"PAGE");
  auto* looper = AddTestControl(&page, u"LOOP", 11);
  CElementRef pair(new CBreakPair(looper));
  auto* pairElement = static_cast<CBreakPair*>(pair.Get());
  pairElement->Header()->SetName(u"HEAD");
  pairElement->SetText(u"rupture");
  pairElement->SetFirstWord(5);
  CByteBuffer saved;
  pairElement->SaveToBuffer(saved);
  // The scan tries each byte offset, so this proves that the tag is present, not where it stands.
  EXPECT_TRUE(HoldsWord(BufferBytes(saved), 20900));
  CElementRef copy(new CBreakPair(looper));
  auto* loaded = static_cast<CBreakPair*>(copy.Get());
  loaded->LoadFromBufferWithOptions(saved, CSerialOptions{});
  EXPECT_EQ(Str16(loaded->Header()->GetName()), u"HEAD");
  EXPECT_EQ(Str16(loaded->GetText().GetText()), u"rupture");
  EXPECT_EQ(loaded->GetFirstWord(), 5);
  // Saving again covers what the three checks above do not read: a value that was saved but not
  // loaded back would change the bytes.
  CByteBuffer again;
  loaded->SaveToBuffer(again);
  EXPECT_EQ(BufferBytes(saved), BufferBytes(again));
}

}  // namespace break_pair_visibility_test
}  // namespace qz::test
