// The pane-list kinds made by their catalogue rows on a page: the tab control's and the
// banner's selection rules (value writes, the default choice, removals, insertions and
// swaps, as tables of cases), the navigation control's fixed items, the DISP control's
// settings, the facades' item operations, and every kind's saved block read back at
// each version it reads and refused when bad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/Panes.h"
#include "controls/rich/panes/PaneFacades.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/PaneKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace pane_kinds_test {

CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

// Host flag 4 on for the scope.
class CHostFlag4Scope {
 public:
  // The flag takes the value given, so a case without the flag sets it to false instead of relying
  // on what was there.
  explicit CHostFlag4Scope(bool on) : m_scope(ControlServices().framework.hostFlag4, on) {}

 private:
  // The setting lives as long as this member. The tests declare the scope before they make the
  // target control, so its panes are made under the flag too.
  CScopedService<bool> m_scope;
};

class PaneKindsTest : public AjaxFixture {
 protected:
  // A tab control with one pane per letter of `states`: 'o' selectable, 'h' hidden,
  // 'd' disabled (state 1).
  CTabKind* Tabs(const std::string& states, const char* alias = "ONG_Etapes") {
    CTabKind* tab = AddKind<CTabKind>(m_page, kTypeTabControl, alias);
    // Pane i gets letter i because each pane is created at the current end. An empty string gives
    // a tab control without panes.
    for (size_t i = 0; i < states.size(); ++i) Shape(tab->CreateItemAt(int32_t(i)), states[i]);
    return tab;
  }
  // 'h' clears only the visible bit and keeps the other options, 'd' writes state 1 through
  // property 12, and any other letter leaves the pane as it was created. Nothing here shows or
  // enables a pane again.
  static void Shape(CElement* item, char state) {
    auto* pane = item->AsContainer();
    if (state == 'h') pane->SetOptions(pane->GetOptions() & ~CContainerElement::kOptionVisible);
    if (state == 'd') pane->SetPropertyByNumber(12, Int(1), 0);
  }
  // The numbers are grouped by sink, not by time: all warnings, then all errors. The last element
  // is therefore the last error if there was one, and the last warning otherwise.
  std::vector<int32_t> Warnings() {
    std::vector<int32_t> numbers;
    for (const char* sink : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const auto& call : testing::StandInHost().CallsNamed(sink)) numbers.push_back(int32_t(call.anArgs[0]));
    }
    return numbers;
  }
};

TEST_F(PaneKindsTest, TheValueNamesASelectablePane) {
  struct CCase {
    const char* what;
    const char* states;
    int32_t start;     // selected index before the write (-1 none)
    int32_t written;   // the value written
    bool flag4;
    int32_t selected;  // the index after
    bool refused;      // 310616 reported
  } kCases[] = {
      {"the second pane", "ooo", 0, 2, false, 1, false},
      {"a disabled pane", "odo", 0, 2, false, 0, true},
      {"a hidden pane", "oho", 2, 2, false, 2, true},
      {"a disabled pane under host flag 4", "odo", 0, 2, true, 1, false},
      {"zero", "ooo", 1, 0, false, 1, true},
      {"past the count", "ooo", 1, 4, false, 1, true},
      {"the last pane", "ooo", -1, 3, false, 2, false},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CHostFlag4Scope flag(c.flag4);
    CTabKind* tab = Tabs(c.states);
    // The start is an index from 0 while the value written below counts from 1, so writing 2
    // selects index 1.
    tab->SetSelected(c.start);
    // Drops what was recorded while the panes were made and the start was set, so that Warnings()
    // sees only the reports of the write.
    testing::StandInHost().Reset();
    tab->SetPropertyByNumber(kPropValue, Int(c.written), 0);
    EXPECT_EQ(tab->GetSelected(), c.selected);
    const std::vector<int32_t> warnings = Warnings();
    // Only the last number is compared. For "odo" with 2 written and the flag off, index 1 is
    // disabled, so the selection stays 0 and 310616 must come last; with the flag on, the same
    // write selects index 1.
    EXPECT_EQ(!warnings.empty() && warnings.back() == errors::kWarnOptionNotSelectable, c.refused)
        << (warnings.empty() ? 0 : warnings.back()) << " " << warnings.size();
  }
}

// The pane number the browser posts, from 1, is read whole: a text that is not exactly
// the number of one of the panes is refused with 310015 and the selection stays.
TEST_F(PaneKindsTest, ALoosePostedPaneNumberIsRefused) {
  CTabKind* tab = Tabs("ooo");
  // A good number goes first so that the selection sits on index 1. A refused text that fell back
  // to the first pane or to none would then show.
  ASSERT_EQ(PostAsHost(tab, "2"), 0);
  EXPECT_EQ(tab->GetSelected(), 1);
  std::vector<const char*> refused(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  // With three panes the valid numbers are 1 to 3, so "0" and "4" lie just outside on either side;
  // the empty text and "x" hold no number at all.
  refused.insert(refused.end(), {"0", "4", "", "x"});
  for (const char* number : refused) {
    SCOPED_TRACE(number);
    EXPECT_EQ(PostAsHost(tab, number), errors::kErrIndexOutOfRange);
    EXPECT_EQ(tab->GetSelected(), 1);
  }
}

TEST_F(PaneKindsTest, ReadingTheValueValidatesTheSelection) {
  struct CCase {
    const char* what;
    const char* states;
    int32_t start;
    const char* value;  // the value read
  } kCases[] = {
      {"kept", "ooo", 1, "2"},
      {"none: the first selectable", "doo", -1, "2"},
      {"a disabled one: the previous selectable, wrapping", "odo", 1, "1"},
      {"the first disabled: wraps to the last", "doo", 0, "3"},
      {"every pane hidden", "hhh", 1, "0"},
      {"no pane", "", -1, "0"},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CTabKind* tab = Tabs(c.states);
    // The start may name a pane that cannot be selected; the read below has to settle it. In "odo"
    // from index 1 the search goes back to index 0 and reads "1"; in "doo" from index 0 it wraps
    // to index 2 and reads "3". With no start, "doo" gives the first selectable pane, index 1,
    // read as "2".
    tab->SetSelected(c.start);
    EXPECT_EQ(ValueText(tab, kPropValue), c.value);
  }
  // The banner chooses forward.
  CBannerKind* banner = AddKind<CBannerKind>(m_page, kTypeBanner, "BAN_Pub");
  // The item count is the index just past the end, so each pane is appended in letter order.
  for (char state : std::string("odo")) Shape(banner->CreateItemAt(banner->GetItemCount()), state);
  banner->SetSelected(1);
  // The same "odo" from index 1 gives "1" on a tab control; here the search goes on to index 2,
  // read as "3".
  EXPECT_EQ(ValueText(banner, kPropValue), "3");
}

TEST_F(PaneKindsTest, RemovingInsertingAndSwappingKeepTheSelectionOnItsPane) {
  struct CCase {
    const char* what;
    const char* states;
    int32_t start;
    char operation;  // 'r' remove a, 'i' insert at a, 's' swap a and b
    // Both are indexes from 0, and b matters only to the swap.
    int32_t a, b;
    int32_t selected;
  } kCases[] = {
      {"remove the selected: the previous", "ooo", 1, 'r', 1, 0, 0},
      {"remove the selected first: the last, wrapping", "ooo", 0, 'r', 0, 0, 1},
      {"remove the selected with one selectable left: none", "odo", 0, 'r', 0, 0, -1},
      {"remove one before the selected", "ooo", 2, 'r', 0, 0, 1},
      {"remove one after the selected", "ooo", 0, 'r', 2, 0, 0},
      {"remove out of range: nothing", "ooo", 1, 'r', 5, 0, 1},
      {"insert before the selected", "ooo", 1, 'i', 0, 0, 2},
      {"insert after the selected", "ooo", 1, 'i', 2, 0, 1},
      {"insert at a negative position: first", "ooo", 0, 'i', -4, 0, 1},
      {"swap the selected", "ooo", 0, 's', 0, 2, 2},
      {"swap towards the selected", "ooo", 2, 's', 0, 2, 0},
      {"swap others", "oooo", 1, 's', 0, 3, 1},
      {"swap out of range: nothing", "ooo", 1, 's', 1, 3, 1},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CTabKind* tab = Tabs(c.states);
    tab->SetSelected(c.start);
    // Taken before the operation because the index may change while the pane must not. Inserting
    // at 0 with index 1 selected, for example, moves this same pane to index 2.
    CElement* selectedBefore = tab->GetItem(c.start);
    switch (c.operation) {
      case 'r': tab->DeleteItem(c.a); break;
      case 'i': tab->CreateItemAt(c.a); break;
      default: tab->SwapItems(c.a, c.b); break;
    }
    EXPECT_EQ(tab->GetSelected(), c.selected);
    // After a removal the selected pane may be the one deleted, so the earlier pointer is compared
    // only for insertions and swaps.
    if (c.operation != 'r') {
      EXPECT_EQ(tab->GetItem(tab->GetSelected()), selectedBefore);
    }
  }
  // A pane that is not in the list has no index (not the first pane's).
  CTabKind* tab = Tabs("oo");
  CTabKind* other = Tabs("o", "ONG_Autre");
  EXPECT_EQ(tab->IndexOfItem(other->GetItem(0)), -1);
  // Positions count from 1, which leaves 0 for a pane the control does not hold; indexes count
  // from 0 and need -1 for that.
  EXPECT_EQ(tab->GetPanePosition(other->GetItem(0)), 0);
  EXPECT_EQ(tab->GetPanePosition(tab->GetItem(1)), 2);
}

TEST_F(PaneKindsTest, ItemsAreNumberedFromOneAndNamedAfterTheControl) {
  CTabKind* tab = Tabs("ooo");
  CXError error;
  // Numbers given to GetItemByIndex start at 1 and indexes given to GetItem at 0, so number 2 is
  // item 1.
  CIfacePtr<CElementFacade> second(tab->GetItemByIndex(2, &error));
  ASSERT_TRUE(second);
  EXPECT_EQ(&second->GetElement(), tab->GetItem(1));
  EXPECT_EQ(std::u16string(second->GetElement().GetName()), u"ONG_Etapes[2]");
  EXPECT_EQ(ValueText(tab, 14), "3");
  for (int32_t n : {0, 4, -1}) {
    // A new error object for each number, so that an id left by the previous refusal cannot
    // satisfy the check.
    CXError refused;
    EXPECT_EQ(tab->GetItemByIndex(n, &refused), nullptr);
    EXPECT_EQ(refused.GetId(), errors::kErrRowColumnMissing);
  }
  // The navigation control always has its three items; number 4 names the count 3.
  CNavKind* navigation = AddKind<CNavKind>(m_page, kTypeNav, "NAV_Haut");
  // No item was created by the test: the three come with the control.
  EXPECT_EQ(navigation->GetItemCount(), 3);
  EXPECT_EQ(ValueText(navigation, 14), "3");
  CXError refused;
  EXPECT_EQ(navigation->GetItemByIndex(4, &refused), nullptr);
  EXPECT_EQ(refused.GetId(), errors::kErrRowColumnMissing);
  EXPECT_NE(std::u16string(refused.GetMessage()).find(u"3"), std::u16string::npos);
  CIfacePtr<CElementFacade> facade(navigation->GetFacade());
  // The cast proves that the kind hands out its own facade type. The raw pointer is good only
  // while the holder above keeps the facade.
  auto* nav = dynamic_cast<CNavFacade*>(facade.Get());
  ASSERT_NE(nav, nullptr);
  // The facade counts from 0, so 3 is the first index past the end here, although 3 is a valid
  // number for GetItemByIndex.
  for (int32_t index : {-1, 3, 1000}) EXPECT_EQ(nav->GetItem(index), nullptr);
  CIfacePtr<CElementFacade> last(nav->GetItem(2));
  EXPECT_EQ(&last->GetElement(), navigation->GetItem(2));
}

TEST_F(PaneKindsTest, TheFacadesAddDeleteAndSwapItems) {
  CTabKind* tab = Tabs("");
  CIfacePtr<CElementFacade> facade(tab->GetFacade());
  auto* tabs = dynamic_cast<CTabFacade*>(facade.Get());
  ASSERT_NE(tabs, nullptr);
  CIfacePtr<CElementFacade> first(tabs->AddPane(u"Adresse"));
  // Inserted ahead of the pane added first, so the order becomes Panier, Adresse.
  CIfacePtr<CElementFacade> zeroth(tabs->AddPaneAt(u"Panier", 0));
  EXPECT_EQ(tabs->GetPaneCount(), 2);
  EXPECT_EQ(ValueText(tab->GetItem(0), 3), "Panier");
  // A pane of another control moves in with a reference; a pane the tab holds is refused.
  CTabKind* other = Tabs("o", "ONG_Autre");
  CIfacePtr<CElementFacade> moved(other->GetItemFacade(0));
  // The foreign pane lands between the two, giving Panier, moved, Adresse. The next call offers
  // Adresse, which the tab already holds, so the count stops at 3.
  tabs->InsertPane(moved.Get(), 1);
  tabs->InsertPane(first.Get(), 0);
  EXPECT_EQ(tabs->GetPaneCount(), 3);
  EXPECT_EQ(tab->GetItem(1), &moved->GetElement());
  EXPECT_EQ(tab->GetItem(1)->GetOwner(), tab);
  // Exchanges the ends: Adresse, moved, Panier. Deleting index 0 further down therefore removes
  // Adresse.
  tabs->SwapPanes(0, 2);
  EXPECT_EQ(ValueText(tab->GetItem(2), 3), "Panier");
  tabs->DeletePane(9);
  EXPECT_EQ(tabs->GetPaneCount(), 3);
  tabs->DeletePane(0);
  EXPECT_EQ(tabs->GetPaneCount(), 2);
  EXPECT_EQ(tabs->GetPane(5), nullptr);
  tabs->DeleteAllPanes();
  EXPECT_EQ(tabs->GetPaneCount(), 0);
  // Once the last pane is gone no index can stay selected.
  EXPECT_EQ(tab->GetSelected(), -1);
  // The DISP control's facade takes a setting as given; the property clamps.
  CDispKind* disp = AddKind<CDispKind>(m_page, kTypeDisp, "DISP_Zones");
  CIfacePtr<CElementFacade> dispFacade(disp->GetFacade());
  auto* panes = dynamic_cast<CDispFacade*>(dispFacade.Get());
  ASSERT_NE(panes, nullptr);
  panes->SetPaneLayoutNumber(-5);
  EXPECT_EQ(disp->m_nProperty129, -5);
  // The same -5 that the facade stored unchanged is raised to 0 when it comes through the
  // property.
  disp->SetPropertyByNumber(129, Int(-5), 0);
  EXPECT_EQ(ValueText(disp, 129), "0");
  // Property 128 reads back as 0 or 1 only, so 2 becomes 1.
  disp->SetPropertyByNumber(128, Int(2), 0);
  EXPECT_EQ(ValueText(disp, 128), "1");
  disp->SetPropertyByNumber(128, Int(0), 0);
  EXPECT_EQ(ValueText(disp, 128), "0");
  // Index 3 is past the end of an empty control. The pane is made all the same, as the count of 1
  // shows, but no facade comes back for it.
  CIfacePtr<CElementFacade> beyond(panes->CreatePaneAt(3));
  EXPECT_FALSE(beyond);
  EXPECT_EQ(panes->GetPaneCount(), 1);
  EXPECT_EQ(panes->AppendPane(nullptr), -1);
  panes->SetOption5(-2);
  EXPECT_EQ(disp->m_llOption5, -2);
  // A DISP control whose panes are all hidden is hidden itself.
  EXPECT_EQ(disp->IsVisibleSelf(), 1);
  // This is the control's only pane, so hiding it is enough to turn the control's own visibility
  // from 1 to 0.
  Shape(disp->GetItem(0), 'h');
  EXPECT_EQ(disp->IsVisibleSelf(), 0);
}

// ---- saved blocks -----------------------------------------------------------------------

// A kind's block written by hand: `count` items taken from a saved control of the kind
// (each item's bytes), then the words that follow.
struct CBlockCase {
  const char* what;
  int32_t version;
  // Written to the block as it stands, even when the source has fewer items, which is how a count
  // of 100000 or -1 gets into a block.
  int32_t count;
  // Words placed after the items, such as options; their meaning depends on the kind and the
  // version.
  std::vector<int32_t> words;
  // Bytes dropped from the end of the finished block; 0 keeps it whole.
  int32_t cut;
  // The error the load must give, 0 when the block is accepted.
  int32_t error;
};

// Saves one item to a stream of its own and returns a copy of the bytes, since the stream ends
// with the function. The index must name an existing item.
std::vector<uint8_t> ItemBytes(CPaneListControl* control, int32_t index) {
  CSerialStream s(0, 0);
  control->GetItem(index)->SaveState(s, CSerialOptions{});
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// Lays out the count, the items and then the extra words. The loop stops at the items the source
// really has: a count of 100000 with two panes writes 100000 and two items, and a count of -1
// writes 0xFFFFFFFF and none.
std::vector<uint8_t> Block(CPaneListControl* source, const CBlockCase& c, bool countWord = true) {
  std::vector<uint8_t> block = LevelBlock(c.version, [&](CSerialStream& s) {
    if (countWord) s.WriteDword(uint32_t(c.count));
    for (int32_t i = 0; i < c.count && i < source->GetItemCount(); ++i) {
      const std::vector<uint8_t> item = ItemBytes(source, i);
      s.Write(item.data(), uint32_t(item.size()));
    }
    for (int32_t word : c.words) s.WriteDword(uint32_t(word));
  });
  // The subtraction is unsigned, so a cut must not be larger than the block.
  block.resize(block.size() - size_t(c.cut));
  return block;
}

TEST_F(PaneKindsTest, ThePageSavesAndLoadsBackEveryKind) {
  // The function given here fills the page that is saved. The checks below look up their controls
  // by name in the page that was loaded, so they never see the objects made here.
  CPage* loaded = LoadedBackPage(u"PAGE_Panes", [](CPage* page) {
    auto* tab = AddKind<CTabKind>(page, kTypeTabControl, "ONG_Etapes");
    static_cast<CTabPane*>(tab->CreateItemAt(0))->SetCaptionText(u"Panier");
    static_cast<CTabPane*>(tab->CreateItemAt(1))->SetCaptionText(u"Adresse");
    tab->SetPropertyByNumber(kPropValue, Int(2), 0);
    auto* banner = AddKind<CBannerKind>(page, kTypeBanner, "BAN_Pub");
    banner->CreateItemAt(0);
    banner->CreateItemAt(1);
    // A new banner scrolls, so off can only have come from the saved block.
    banner->SetScrolling(false);
    AddKind<CNavKind>(page, kTypeNav, "NAV_Haut");
    auto* disp = AddKind<CDispKind>(page, kTypeDisp, "DISP_Zones");
    disp->CreateItemAt(0);
    disp->m_nOption1 = 7;
    // Needs more than 32 bits: if only the low word were kept, it would come back as 2.
    disp->m_llOption5 = 0x100000002ll;
    disp->SetPropertyByNumber(129, Int(9), 0);
  });
  auto* tab = dynamic_cast<CTabKind*>(loaded->FindElementByName("ONG_Etapes", false));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetItemCount(), 2);
  EXPECT_EQ(ValueText(tab->GetItem(1), 3), "Adresse");
  EXPECT_EQ(tab->GetItem(1)->GetOwner(), tab);
  auto* banner = dynamic_cast<CBannerKind*>(loaded->FindElementByName("BAN_Pub", false));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->GetItemCount(), 2);
  EXPECT_FALSE(banner->IsScrolling());
  auto* nav = dynamic_cast<CNavKind*>(loaded->FindElementByName("NAV_Haut", false));
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->GetItemCount(), 3);
  auto* disp = dynamic_cast<CDispKind*>(loaded->FindElementByName("DISP_Zones", false));
  ASSERT_NE(disp, nullptr);
  EXPECT_EQ(disp->GetItemCount(), 1);
  EXPECT_EQ(disp->m_nOption1, 7);
  EXPECT_EQ(disp->m_llOption5, 0x100000002ll);
  EXPECT_EQ(ValueText(disp, 129), "9");
  // The test holds this page itself, unlike m_page, and lets it go only after the last look at its
  // controls.
  loaded->Release();
}

TEST_F(PaneKindsTest, EveryVersionLoadsAndBadBlocksAreRefused) {
  CTabKind* source = Tabs("oo", "ONG_Source");
  // The accepted versions run from 12000 to 12099, with 11999 and 12100 as the nearest refused
  // ones. The 12099 block carries an extra word after its pane, which the load must tolerate.
  const CBlockCase kTabCases[] = {
      {"12000", 12000, 2, {}, 0, 0},
      {"12001", 12001, 2, {}, 0, 0},
      {"a newer version", 12099, 1, {7}, 0, 0},
      {"11999", 11999, 2, {}, 0, errors::kErrVersionTooOld},
      {"12100", 12100, 2, {}, 0, errors::kErrVersionTooNew},
      {"a count beyond the bytes", 12001, 100000, {}, 0, errors::kErrStreamOverrun},
      {"a negative count", 12001, -1, {}, 0, errors::kErrStreamOverrun},
      {"cut in the last item", 12001, 2, {}, 3, errors::kErrStreamOverrun},
  };
  for (const CBlockCase& c : kTabCases) {
    SCOPED_TRACE(c.what);
    // The target starts with one pane. An accepted block of two must leave 2 and not 3, because
    // loading replaces the panes, and a refused one must leave this 1.
    CTabKind* tab = Tabs("o");
    EXPECT_EQ(LoadErrorOf(tab, WithLastBlock(tab, kTabVersion, Block(source, c))), c.error);
    // A refused block leaves the control as it was.
    EXPECT_EQ(tab->GetItemCount(), c.error ? 1 : std::min(c.count, 2));
    if (!c.error) {
      // The bytes came from the source's panes, but the loaded panes must belong to the control
      // that read them.
      EXPECT_EQ(tab->GetItem(0)->GetOwner(), tab);
    }
  }

  CBannerKind* banner = AddKind<CBannerKind>(m_page, kTypeBanner, "BAN_Source");
  banner->CreateItemAt(0);
  const CBlockCase kBannerCases[] = {
      {"22201: scrolling kept", 22201, 1, {}, 0, 0},
      {"22202: the option word", 22202, 1, {0}, 0, 0},
      {"22202 without its option word", 22202, 1, {}, 0, errors::kErrStreamOverrun},
      {"22200", 22200, 1, {}, 0, errors::kErrVersionTooOld},
  };
  for (const CBlockCase& c : kBannerCases) {
    SCOPED_TRACE(c.what);
    CBannerKind* loaded = AddKind<CBannerKind>(m_page, kTypeBanner, "BAN_Pub");
    EXPECT_EQ(LoadErrorOf(loaded, WithLastBlock(loaded, kBannerVersion, Block(banner, c))), c.error);
    // Scrolling ends up off only where a 22202 block is accepted, its option word being 0. Version
    // 22201 has no such word and a refused block changes nothing, so both leave the new banner's
    // scrolling on.
    EXPECT_EQ(loaded->IsScrolling(), c.version != 22202 || c.error != 0);
    EXPECT_EQ(loaded->GetItemCount(), c.error ? 0 : 1);
  }

  CNavKind* nav = AddKind<CNavKind>(m_page, kTypeNav, "NAV_Source");
  const CBlockCase kNavCases[] = {
      {"21001", 21001, 3, {}, 0, 0},
      {"21001 with two items", 21001, 2, {}, 0, errors::kErrStreamOverrun},
      {"21000", 21000, 3, {}, 0, errors::kErrVersionTooOld},
  };
  for (const CBlockCase& c : kNavCases) {
    SCOPED_TRACE(c.what);
    CNavKind* loaded = AddKind<CNavKind>(m_page, kTypeNav, "NAV_Haut");
    // The count is 3 whether the load succeeds or not, so only the identity of an item can show
    // that a refused block replaced nothing.
    CElement* first = loaded->GetItem(0);
    EXPECT_EQ(LoadErrorOf(loaded, WithLastBlock(loaded, kNavVersion, Block(nav, c))), c.error);
    EXPECT_EQ(loaded->GetItemCount(), 3);
    if (c.error) {
      EXPECT_EQ(loaded->GetItem(0), first);
    }
  }

  CDispKind* disp = AddKind<CDispKind>(m_page, kTypeDisp, "DISP_Source");
  disp->CreateItemAt(0);
  // The values expected after the load. Up to 23004 a third word of 0 gives option 1 the value 3
  // and option 2 the value 1, while a third word of 4 is kept and option 2 is 0. In 23005 the 0 is
  // kept and the last word, 9, is option 2. Option 5 is two words, low one first: 8, 0 is 8 and
  // -3, -1 is -3; before 23004 it stays -1.
  struct CDispCase {
    CBlockCase block;
    int32_t option1, option2;
    int64_t option5;
  } kDispCases[] = {
      {{"23002", 23002, 1, {1, 2, 4, 5, 6}, 0, 0}, 4, 0, -1},
      {{"23003 with option 1 at 0", 23003, 1, {1, 2, 0, 5, 6}, 0, 0}, 3, 1, -1},
      {{"23004 with option 1 at 0", 23004, 1, {1, 2, 0, 5, 6, 8, 0}, 0, 0}, 3, 1, 8},
      {{"23005", 23005, 1, {1, 2, 0, 5, 6, -3, -1, 9}, 0, 0}, 0, 9, -3},
      {{"23005 cut", 23005, 1, {1, 2, 0, 5, 6, -3, -1, 9}, 2, errors::kErrStreamOverrun}, 3, 1, -1},
      {{"23001", 23001, 1, {1, 2, 0, 5, 6}, 0, errors::kErrVersionTooOld}, 3, 1, -1},
  };
  for (const CDispCase& c : kDispCases) {
    SCOPED_TRACE(c.block.what);
    CDispKind* loaded = AddKind<CDispKind>(m_page, kTypeDisp, "DISP_Zones");
    EXPECT_EQ(LoadErrorOf(loaded, WithLastBlock(loaded, kDispVersion, Block(disp, c.block))), c.block.error);
    // The refused cases expect 3, 1 and -1, the values of a new control. The cut block loses only
    // half of its last word, so what was read before the cut must not be kept either.
    EXPECT_EQ(loaded->m_nOption1, c.option1);
    EXPECT_EQ(loaded->m_nOption2, c.option2);
    EXPECT_EQ(loaded->m_llOption5, c.option5);
  }
}

// Under host flag 4, the panes of a block older than 12001 take new names in the page
// (their saved aliases are dropped and registered again); from 12001, and without the
// flag, they keep the aliases they were saved with.
TEST_F(PaneKindsTest, UnderHostFlag4The12000PanesRegisterTheirNamesAgain) {
  CTabKind* source = Tabs("oo", "ONG_Source");
  // Known aliases on both source panes let the checks tell a kept name from a new one.
  source->GetItem(0)->AsContainer()->SetAlias("A_SAUVE1");
  source->GetItem(1)->AsContainer()->SetAlias("A_SAUVE2");
  const struct {
    int32_t version;
    bool flag4;
    bool renamed;
  } cases[] = {{12000, true, true}, {12001, true, false}, {12000, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.flag4 ? " with" : " without") + " host flag 4");
    // Set before the load, because the choice between keeping and renewing the names is made while
    // the block is read.
    CHostFlag4Scope flag(c.flag4);
    CTabKind* tab = Tabs("o", "ONG_Cible");
    ASSERT_EQ(LoadErrorOf(tab, WithLastBlock(tab, kTabVersion, Block(source, {"", c.version, 2, {}, 0, 0}))), 0);
    ASSERT_EQ(tab->GetItemCount(), 2);
    const std::string first = tab->GetItem(0)->GetAlias();
    const std::string second = tab->GetItem(1)->GetAlias();
    if (c.renamed) {
      EXPECT_NE(first, "A_SAUVE1");
      EXPECT_NE(second, "A_SAUVE2");
      // The new names themselves are not fixed; they only have to exist and differ from each
      // other.
      EXPECT_FALSE(first.empty());
      EXPECT_NE(first, second);
    } else {
      EXPECT_EQ(first, "A_SAUVE1");
      EXPECT_EQ(second, "A_SAUVE2");
    }
  }
}

// ---- the banner ------------------------------------------------------------------------

TEST_F(PaneKindsTest, TheBannerWritesItsScrollingAndItsPanes) {
  CBannerKind* banner = AddKind<CBannerKind>(m_page, kTypeBanner, "BAN_Pub");
  Shape(banner->CreateItemAt(0), 'o');
  Shape(banner->CreateItemAt(1), 'h');
  banner->SetScrolling(false);
  banner->PrepareOutput(0);
  // The two queries ask for different parts: the scrolling flag is among the static members and
  // the list of panes among the state members, so each gets its own answer object.
  CKindQuery staticMembers(kQueryStaticMembers), state(kQueryStateMembers);
  CHostValueAnswer a, b;
  ASSERT_EQ(banner->GetClientState().WriteValue(staticMembers, a), 1);
  ASSERT_EQ(banner->GetClientState().WriteValue(state, b), 1);
  EXPECT_NE(TextOf(a.oValue).find("\"m_bDefilementActive\":false"), std::string::npos) << TextOf(a.oValue);
  // The hidden pane is still written, with its flag false, so an entry's place in the list remains
  // the pane's index.
  EXPECT_NE(TextOf(b.oValue).find("\"m_tabPlans\":[{\"m_bVisible\":true},{\"m_bVisible\":false}]"), std::string::npos)
      << TextOf(b.oValue);
}

// A control in a pane of a pane list is told when its page goes, as the controls below
// any other control are: it has no page any more, and its end calls nothing of the page
// that went.
TEST_F(PaneKindsTest, AControlInAPaneForgetsThePageThatGoes) {
  for (const int32_t type : {kTypeNav, kTypeTabControl}) {
    SCOPED_TRACE(type);
    // A page of the test's own, since it has to go in the middle of the test while the fixture's
    // page stays.
    auto* page = new CPage(nullptr, 0);
    page->AfterCreate();
    auto* panes = AddKind<CPaneListControl>(page, type, "PANES");
    ASSERT_NE(panes, nullptr);
    // The navigation control comes with its items, while a new tab control has none and needs a
    // pane to hold the link.
    if (panes->GetItemCount() == 0) (void)panes->CreateItemAt(0);
    CContainerElement* pane = panes->GetItem(0) ? panes->GetItem(0)->AsContainer() : nullptr;
    ASSERT_NE(pane, nullptr);
    CControl* link = AddKind<CControl>(pane, kTypeLink, "LIEN_Pane");
    ASSERT_NE(link, nullptr);
    // Without this check the null expected further down would prove nothing, as the link might
    // never have had a page.
    ASSERT_EQ(link->GetPage(), static_cast<IPageSite*>(page));
    // What a page going away tells the controls below it.
    panes->ForgetPage(page);
    EXPECT_EQ(link->GetPage(), nullptr);
    // The page is released only after the controls were told, so the link ends with no page to
    // call.
    page->Release();
  }
}

}  // namespace pane_kinds_test
}  // namespace qz::test
