// The menu (row 18) and its options made by their catalogue rows on a page: the layout
// of the options from the menu's size and their parents' orientation, the dotted
// binding-name path, the option tree's saved blocks at every version they read (bad
// ones refused with the menu as it was), the description form, the popups the client
// state answers and a posted option path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/menu/MenuControl.h"
#include "controls/rich/menu/MenuFacades.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/MenuKind.h"
#include "engine/kinds/tests/DescribedControl.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test {
namespace menu_kind_test {

// The property setters take a CValue, so plain integers are wrapped here.
CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

// The menus go on the page of the fixture. Tests with a case table make a new menu on each pass,
// so a load or change in one case does not carry into the next, although the menus share the same
// alias.
class MenuKindTest : public AjaxFixture {
 protected:
  CMenuKind* Menu(const char* alias = "MENU_Principal") {
    CMenuKind* menu = AddKind<CMenuKind>(m_page, kTypeMenu, alias);
    (void)menu->SetBindingFlag(6, true);  // its code may resize it
    (void)menu->SetBindingFlag(7, true);
    // Both binding flags are set before the two sizes. Property 5 drives the inner height: the
    // layout test later sets it to 40 and expects GetInnerHeight to change.
    menu->SetProperty6(Int(300));
    menu->SetProperty5(Int(24));
    return menu;
  }
  // Fichier (menu option) > Ouvrir, Fermer; Aide (plain option).
  CMenuKind* FileMenu(const char* alias = "MENU_Principal") {
    // The second argument of CreateSubOption is the index of the option that the new one follows.
    // With -1 Fichier starts the empty list, and with 0 Aide goes behind it, at index 1. Fermer
    // lands behind Ouvrir the same way. The tests below look the options up by these indexes, so
    // changing the order here breaks them.
    CMenuKind* menu = Menu(alias);
    auto* file = static_cast<CMenuOption*>(menu->Root().CreateSubOption(u"Fichier", -1, kTypeMenuOption));
    file->CreateSubOption(u"Ouvrir", -1, kTypeOption);
    file->CreateSubOption(u"Fermer", 0, kTypeOption);
    menu->Root().CreateSubOption(u"Aide", 0, kTypeOption);
    return menu;
  }
};

TEST_F(MenuKindTest, OptionsTakeTheirSizeFromTheMenuAndTheirParentsOrientation) {
  CMenuKind* menu = FileMenu();
  auto* file = menu->Root().GetSubOption(0)->AsMenuOption();
  ASSERT_NE(file, nullptr);
  // The root lays its options side by side: they take the menu's inner height.
  EXPECT_EQ(menu->Root().GetVertical(), 0);
  // The item height of the root comes from the menu, not from a setter, and both top options must
  // show the same value whether or not they have sub-options.
  EXPECT_EQ(menu->Root().GetItemHeight(), menu->GetInnerHeight());
  EXPECT_EQ(file->GetHeight(), menu->GetInnerHeight());
  EXPECT_EQ(menu->Root().GetSubOption(1)->GetHeight(), menu->GetInnerHeight());
  // Sub-options stack and take their parent's item width.
  EXPECT_EQ(file->GetVertical(), 1);
  // SetItemWidth gives the width for the sub-options of Fichier, not for Fichier itself. The test
  // runs Layout before it reads their widths.
  file->SetItemWidth(120);
  file->Layout(true);
  EXPECT_EQ(file->GetSubOption(0)->GetWidth(), 120);
  EXPECT_EQ(file->GetSubOption(1)->GetWidth(), 120);

  // The menu facade's orientation is the root's, which lies under the menu: nothing.
  CIfacePtr<CElementFacade> facade(menu->GetFacade());
  // The cast pointer borrows from the holder above, so it is valid only as long as that holder
  // keeps the facade.
  auto* menus = dynamic_cast<CMenuFacade*>(facade.Get());
  ASSERT_NE(menus, nullptr);
  // Asking for stacked options on the menu must be ignored: the value read back stays 0.
  menus->SetOrientation(1);
  EXPECT_EQ(menus->GetVertical(), 0);

  // Side by side to stacked: the sub-options first get the cleared height, then the width.
  auto* sub = file->CreateSubOption(u"Recents", -1, kTypeMenuOption)->AsMenuOption();
  ASSERT_NE(sub, nullptr);
  CIfacePtr<CElementFacade> subFacade(sub->GetFacade());
  auto* options = dynamic_cast<CMenuOptionFacade*>(subFacade.Get());
  ASSERT_NE(options, nullptr);
  // With orientation 0 the options of Recents lie side by side, so the item height of 18 applies
  // to them and the item width of 90 has no say yet. Both sizes are set before Doc1 is created,
  // which shows that a new option is laid out on creation.
  options->SetOrientation(0);
  options->SetItemHeight(18);
  options->SetItemWidth(90);
  CIfacePtr<CElementFacade> leaf(options->CreateOption(u"Doc1", -1, 0));
  ASSERT_TRUE(leaf);
  auto& doc = static_cast<COptionElement&>(leaf->GetElement());
  EXPECT_EQ(doc.GetHeight(), 18);
  // Turning to stacked clears the item height to -1 and lays Doc1 out with it, so its height goes
  // from 18 to -1. The item width of 90 is kept and now becomes its width.
  options->SetOrientation(1);
  EXPECT_EQ(doc.GetHeight(), -1);
  EXPECT_EQ(doc.GetWidth(), 90);
  EXPECT_EQ(sub->GetItemHeight(), -1);

  // A new menu width lays every option out again.
  menu->Root().SetOrientation(true);  // the root's: nothing
  EXPECT_EQ(menu->Root().GetVertical(), 0);
  // The old height is kept to prove that the setter had an effect. Without that check the
  // comparisons after it would also pass if nothing had changed.
  const int32_t before = menu->GetInnerHeight();
  menu->SetProperty5(Int(40));
  EXPECT_NE(menu->GetInnerHeight(), before);
  EXPECT_EQ(file->GetHeight(), menu->GetInnerHeight());
  EXPECT_EQ(menu->Root().GetSubOption(1)->GetHeight(), menu->GetInnerHeight());
}

TEST_F(MenuKindTest, TheFacadeInsertsRemovesAndCountsSubOptions) {
  CMenuKind* menu = FileMenu();
  // The root option has its own facade, apart from the one of the menu, and its indexes count only
  // the top options: Fichier is 0 and Aide is 1.
  CIfacePtr<CElementFacade> rootFacade(menu->Root().GetFacade());
  auto* root = dynamic_cast<CMenuOptionFacade*>(rootFacade.Get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetOptionCount(), 2);
  EXPECT_EQ(root->HasNoSubOption(), 0);
  CIfacePtr<CElementFacade> file(root->GetMenuOption(0));
  ASSERT_TRUE(file);
  EXPECT_FALSE(CIfacePtr<CElementFacade>(root->GetMenuOption(1)));  // a plain option
  // Index 2 is one past the last option and gives null, as does a creation at position -2, which
  // lies below the lowest position of -1.
  EXPECT_FALSE(CIfacePtr<CElementFacade>(root->GetOption(2)));
  EXPECT_FALSE(CIfacePtr<CElementFacade>(root->CreateOption(u"X", -2, 0)));
  // An option cannot take itself or an option above it.
  auto* fileOptions = dynamic_cast<CMenuOptionFacade*>(file.Get());
  // Either insertion would close a loop in the tree: Fichier inside itself, or the root inside its
  // own sub-option. Both calls are ignored without an error, so the count stays at 2.
  fileOptions->InsertOption(file.Get(), 0);
  fileOptions->InsertOption(rootFacade.Get(), 0);
  EXPECT_EQ(fileOptions->GetOptionCount(), 2);
  // An index outside the list removes nothing.
  root->RemoveOption(7);
  EXPECT_EQ(root->GetOptionCount(), 2);
  root->RemoveOption(1);
  EXPECT_EQ(root->GetOptionCount(), 1);
  // The options count as descendants of the menu and are found by name.
  EXPECT_EQ(menu->CountDescendants(), 3);
  // With Aide removed, Fichier, Ouvrir and Fermer remain, and the root is not counted. A parent
  // comes before its sub-options, so Ouvrir has index 1.
  EXPECT_EQ(menu->GetDescendant(1)->GetName(), std::u16string(u"Ouvrir"));
  EXPECT_EQ(menu->FindElement(u"Fermer", nullptr, 14), menu->Root().GetSubOption(0)->AsMenuOption()->GetSubOption(1));
}

// The path may start with the whole binding name, or with the binding name less its last part.
// With the binding Barre.Menu, both Barre.Menu.Fichier and Barre.Fichier reach Fichier; with the
// one-part binding Menu, Fichier alone is enough. Case is ignored in the binding part. An empty
// part, an unknown option, another prefix, the binding name with nothing behind it and an empty
// binding name all find nothing.
TEST_F(MenuKindTest, ADottedNameReachesAnOptionThroughTheBindingName) {
  struct CCase {
    const char16_t* binding;
    const char16_t* name;
    const char16_t* found;  // null: nothing
  } kCases[] = {
      {u"Barre.Menu", u"barre.menu.Fichier.Ouvrir", u"Ouvrir"},
      {u"Barre.Menu", u"Barre.Fichier.Fermer", u"Fermer"},
      {u"Barre.Menu", u"Barre.Menu.Fichier..Ouvrir", nullptr},
      {u"Barre.Menu", u"Barre.Menu.Fichier.Inconnu", nullptr},
      {u"Barre.Menu", u"Autre.Fichier", nullptr},
      {u"Barre.Menu", u"Barre.Menu", nullptr},
      {u"Menu", u"Fichier.Ouvrir", u"Ouvrir"},
      {u"Menu", u"Menu.Aide", u"Aide"},
      {u"", u"Fichier", nullptr},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    CMenuKind* menu = FileMenu();
    menu->SetBindingName(c.binding);
    CElement* found = menu->FindOptionByBindingName(c.name);
    if (!c.found) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::u16string(found->GetName()), c.found);
    }
  }
}

// ---- saved blocks -----------------------------------------------------------------------

TEST_F(MenuKindTest, ThePageSavesAndLoadsBackTheOptionTree) {
  // The lambda fills the page that is saved, and the checks below run on the page read back from
  // it, so they see only what the saved form carries.
  CPage* loaded = LoadedBackPage(u"PAGE_Menu", [](CPage* page) {
    auto* menu = AddKind<CMenuKind>(page, kTypeMenu, "MENU_Principal");
    auto* file = menu->Root().CreateSubOption(u"Fichier", -1, kTypeMenuOption)->AsMenuOption();
    file->SetCaptionText(u"Fichier");
    file->SetItemWidth(140);
    file->CreateSubOption(u"Ouvrir", -1, kTypeOption)->SetCaptionText(u"Ouvrir...");
    auto* popup = static_cast<CPopupMenuOption*>(file->CreateSubOption(u"Aide", 0, kTypePopupMenuOption));
    popup->SetPopupPath(u"POPUP_Aide");
    // A new menu has caption mode 2, so 5 can only come back through the saved block.
    menu->SetOptionCaptionMode(5);
  });
  auto* menu = dynamic_cast<CMenuKind*>(loaded->FindElementByName("MENU_Principal", false));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetOptionCaptionMode(), 5);
  ASSERT_EQ(menu->Root().GetSubOptionCount(), 1);
  CMenuOption* file = menu->Root().GetSubOption(0)->AsMenuOption();
  ASSERT_NE(file, nullptr);
  // The load has to rebuild the owner links at each level: Fichier belongs to the root of the
  // loaded menu, and Ouvrir to the loaded Fichier.
  EXPECT_EQ(file->GetOwner(), &menu->Root());
  EXPECT_EQ(file->GetItemWidth(), 140);
  ASSERT_EQ(file->GetSubOptionCount(), 2);
  EXPECT_EQ(file->GetSubOption(1)->GetTypeCode(), kTypePopupMenuOption);
  EXPECT_EQ(file->GetSubOption(0)->GetOwner(), file);
  COwnedString caption;
  file->GetSubOption(0)->GetCaptionText(caption);
  EXPECT_EQ(std::u16string(caption.GetText()), u"Ouvrir...");
  // The test holds a reference to the loaded page and gives it up here.
  loaded->Release();
}

// The root's bytes at an option block version: the option-element levels of a root, then
// the block with its sub-options (each its type code and saved state) and words.
std::vector<uint8_t> RootBytes(CMenuOption& source, int32_t version, int32_t count, const std::vector<int32_t>& kinds,
                               const std::vector<int32_t>& words) {
  CSerialStream s(0, 0);
  source.SaveState(s, CSerialOptions{0, kTypeOption, kTypeOption});
  // Count and kinds are written separately, so a case can claim 100000 options and supply one.
  // Each kind word is followed by the state of the source option at the same index, even when the
  // word names another kind, and by nothing when the source has no such option.
  auto body = [&](CSerialStream& out) {
    out.WriteDword(uint32_t(count));
    for (int32_t i = 0; i < int32_t(kinds.size()); ++i) {
      out.WriteDword(uint32_t(kinds[size_t(i)]));
      COptionElement* sub = source.GetSubOption(i);
      if (sub) sub->SaveState(out, CSerialOptions{0, -1, -1});
    }
    for (int32_t word : words) out.WriteDword(uint32_t(word));
  };
  std::vector<uint8_t> bytes(s.GetData(), s.GetData() + s.GetLength());
  std::vector<uint8_t> block;
  // Older blocks are a bare version word followed by the content. From kMenuOptionLengthVersion
  // on, LevelBlock frames the same content.
  if (version < kMenuOptionLengthVersion) {
    CSerialStream b(0, 0);
    b.WriteDword(version);
    body(b);
    block.assign(b.GetData(), b.GetData() + b.GetLength());
  } else {
    block = LevelBlock(version, body);
  }
  bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}

TEST_F(MenuKindTest, EveryVersionLoadsAndBadBlocksLeaveTheMenuAsItWas) {
  // The source options match the codes in the table: Un is a plain option, 57, and Deux a menu
  // option, 55. The kinds of a case have to keep that order, since each state is written from the
  // option at the same index.
  CMenuKind* source = Menu("MENU_Source");
  source->Root().CreateSubOption(u"Un", -1, kTypeOption);
  source->Root().CreateSubOption(u"Deux", 0, kTypeMenuOption);
  struct CCase {
    const char* what;
    int32_t menuVersion;
    int32_t optionVersion;
    int32_t count;
    std::vector<int32_t> kinds;
    std::vector<int32_t> words;  // the option block's words
    // The three words take 12 bytes. A cut of 6 leaves the first word and half of the second, and
    // the 4 bytes of the caption mode that follow cannot make up for the loss.
    int32_t cut;                 // bytes taken off the option bytes
    int32_t error;
    int32_t vertical;            // the root's after a load
  } kCases[] = {
      {"700: no length, no words", 18400, 700, 2, {57, 55}, {}, 0, 0, 0},
      {"701", 18400, 701, 2, {57, 55}, {1, 20, 30}, 0, 0, 1},
      {"702", 18400, 702, 2, {57, 55}, {1, 20, 30}, 0, 0, 1},
      {"a newer option block", 18499, 799, 1, {57}, {1, 20, 30, 99}, 0, 0, 1},
      {"option 699", 18400, 699, 2, {57, 55}, {}, 0, errors::kErrVersionTooOld, 0},
      {"option 800", 18400, 800, 2, {57, 55}, {1, 20, 30}, 0, errors::kErrVersionTooNew, 0},
      {"menu 18399", 18399, 702, 2, {57, 55}, {1, 20, 30}, 0, errors::kErrVersionTooOld, 0},
      {"menu 18500", 18500, 702, 2, {57, 55}, {1, 20, 30}, 0, errors::kErrVersionTooNew, 0},
      {"a count beyond the bytes", 18400, 702, 100000, {57}, {1, 20, 30}, 0, errors::kErrStreamOverrun, 0},
      {"a negative count", 18400, 702, -1, {}, {1, 20, 30}, 0, errors::kErrStreamOverrun, 0},
      {"a kind that is no option", 18400, 702, 1, {18}, {1, 20, 30}, 0, errors::kErrStreamOverrun, 0},
      {"cut in the words", 18400, 702, 2, {57, 55}, {1, 20, 30}, 6, errors::kErrStreamOverrun, 0},
  };
  // Versions 700 to 799 are accepted for the option block and 18400 to 18499 for the menu block.
  // In the 799 case the extra word 99 is passed over, and the caption mode behind it must still be
  // read correctly. The first option word is the orientation: 1 makes the loaded root vertical,
  // although SetOrientation on a root is ignored, and version 700, which has no words, leaves it
  // at 0.
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CMenuKind* menu = FileMenu();
    CMenuOption* rootBefore = &menu->Root();
    std::vector<uint8_t> root = RootBytes(source->Root(), c.optionVersion, c.count, c.kinds, c.words);
    root.resize(root.size() - size_t(c.cut));
    // The menu block holds the root option and then the caption mode, here 7, which differs from
    // the starting 2.
    const std::vector<uint8_t> block = LevelBlock(c.menuVersion, [&](CSerialStream& s) {
      s.Write(root.data(), uint32_t(root.size()));
      s.WriteDword(7);
    });
    EXPECT_EQ(LoadErrorOf(menu, WithLastBlock(menu, kMenuVersion, block)), c.error);
    if (c.error) {
      // The address is compared as well as the content: a refused load must leave the very same
      // root in place, not an equal copy.
      EXPECT_EQ(&menu->Root(), rootBefore);
      EXPECT_EQ(menu->Root().GetSubOptionCount(), 2);
      EXPECT_EQ(menu->GetOptionCaptionMode(), 2);
      continue;
    }
    // The loaded options replace Fichier and Aide instead of joining them. The 799 case shows it
    // best, with one option left where there were two.
    EXPECT_EQ(menu->Root().GetSubOptionCount(), int32_t(c.kinds.size()));
    EXPECT_EQ(menu->Root().GetSubOption(0)->GetOwner(), &menu->Root());
    EXPECT_EQ(menu->Root().GetVertical(), c.vertical);
    EXPECT_EQ(menu->GetOptionCaptionMode(), 7);
  }
}

TEST_F(MenuKindTest, DeeplyNestedOptionsAreRefused) {
  CMenuKind* source = Menu("MENU_Source");
  CMenuOption* option = &source->Root();
  // Each pass steps into the option it has just made, giving a single chain that is deeper than
  // the limit whether or not the root counts as a level. Building and saving such a chain works;
  // only loading refuses it.
  for (int32_t i = 0; i < kMaxRichBlockDepth + 2; ++i) option = option->CreateSubOption(u"N", -1, kTypeMenuOption)->AsMenuOption();
  CByteBuffer saved;
  source->SaveToBuffer(saved);
  CMenuKind* menu = FileMenu();
  EXPECT_EQ(LoadErrorOf(menu, std::vector<uint8_t>(saved.GetData(), saved.GetData() + saved.GetSize())),
            errors::kErrStreamOverrun);
  EXPECT_EQ(menu->Root().GetSubOptionCount(), 2);
}

// Below version 702 the word before a sub-option is a flag, 1 for a menu option and 0 for a plain
// one. From 702 on it is the type code itself.
TEST_F(MenuKindTest, TheDescriptionFormCodesOlderSubOptionKindsAsAFlag) {
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  // These are the fields that every option has in this form, under their own version 703, with the
  // given name used in two places.
  auto legacyOption = [](const char* name) {
    return Le32(703) << ItemNarrow(name) << Le32(0) << Le32(0) << ItemNarrow(name) << ItemNarrow("") << Le32(1)
                     << ItemNarrow("") << Le32(0) << Le32(0) << ItemNarrow("");
  };
  struct CCase {
    const char* what;
    int32_t version;
    int32_t kindWord;
    int32_t subType;
    bool words;
  } kCases[] = {
      {"701: 1 is a menu option", 701, 1, kTypeMenuOption, true},
      {"701: 0 is a plain option", 701, 0, kTypeOption, true},
      {"700: no length nor words", 700, 0, kTypeOption, false},
      {"702: the type code", 702, kTypePopupMenuOption, kTypePopupMenuOption, true},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CMenuKind* menu = Menu();
    Bytes sub = legacyOption("Sous");
    // A plain option consists of the common fields alone. A menu option puts its own version
    // before them and its sub-option count and layout words after them.
    if (c.subType == kTypeMenuOption) sub = Le32(c.version) << sub << Le32(0) << Le32(8) << Le32(1) << Le32(-1) << Le32(-1);
    Bytes bytes = Le32(c.version) << legacyOption("Haut") << Le32(1) << Le32(c.kindWord) << sub;
    // The length 16 counts itself: 4 bytes plus three words of 4. The third word, 33, is the item
    // width checked below. Version 700 has neither the length nor the words, so its item width
    // stays at -1.
    if (c.words) bytes = bytes << Le32(16) << Le32(1) << Le32(22) << Le32(33);
    auto* top = static_cast<CMenuOption*>(menu->Root().CreateSubOption(u"X", -1, kTypeMenuOption));
    // The bytes are loaded straight into one menu option, without a menu around them.
    top->LoadFromBufferWithOptions(ToBuffer(bytes), legacy);
    ASSERT_EQ(top->GetSubOptionCount(), 1);
    EXPECT_EQ(top->GetSubOption(0)->GetTypeCode(), c.subType);
    EXPECT_EQ(std::u16string(top->GetSubOption(0)->GetName()), u"Sous");
    EXPECT_EQ(top->GetItemWidth(), c.words ? 33 : -1);
  }
}

// In the description form the menu's root comes first; the menu's own block follows only
// behind its marker word (another word, or the end, leaves the caption mode as it was).
// A refused block leaves the menu's options as they were.
TEST_F(MenuKindTest, TheDescriptionFormReadsTheMenusBlockBehindItsMarker) {
  auto legacyOption = [](const char* name) {
    return Le32(703) << ItemNarrow(name) << Le32(0) << Le32(0) << ItemNarrow(name) << ItemNarrow("") << Le32(1)
                     << ItemNarrow("") << Le32(0) << Le32(0) << ItemNarrow("");
  };
  // A version 701 root without a name, holding one plain option, Ouvrir (flag 0), and then the
  // length 16 with its three words.
  const Bytes root = Le32(701) << legacyOption("") << Le32(1) << Le32(0) << legacyOption("Ouvrir") << Le32(16)
                               << Le32(1) << Le32(22) << Le32(33);
  const Bytes marker = Le32(uint32_t(kMenuMarker));
  // The length 8 covers itself and the caption mode, 4 bytes each.
  const auto block = [](int32_t version, int32_t mode) {
    return Le32(uint32_t(version)) << Le32(8) << Le32(uint32_t(mode));
  };
  // Without the marker the first word read is kMenuVersion, so the rest is left alone and the load
  // still succeeds. In the cut case the length promises a caption mode that is not there.
  const struct {
    const char* what;
    Bytes rest;
    int32_t error;
    int32_t mode;  // the caption mode after
  } cases[] = {
      {"behind its marker", marker << block(kMenuVersion, 7), 0, 7},
      {"a newer version", marker << block(kMenuNewestVersion, 5), 0, 5},
      {"without its marker", block(kMenuVersion, 7), 0, 2},
      {"nothing after the root", {}, 0, 2},
      {"too old", marker << block(kMenuOldestVersion - 1, 7), errors::kErrVersionTooOld, 2},
      {"too new", marker << block(kMenuNewestVersion + 1, 7), errors::kErrVersionTooNew, 2},
      {"cut", marker << Le32(kMenuVersion) << Le32(8), errors::kErrStreamOverrun, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMenuKind* menu = FileMenu();
    // The mode is set to a known value first, so the cases that expect 2 show that the load did
    // not touch it.
    menu->SetOptionCaptionMode(2);
    CMenuOption* rootBefore = &menu->Root();
    EXPECT_EQ(LoadErrorOf(menu, Described(kTypeMenu, root << c.rest)), c.error);
    EXPECT_EQ(menu->GetOptionCaptionMode(), c.mode);
    // In the refused cases the root has already been read without an error when the menu block
    // fails. It must not reach the menu before that block is accepted, or Fichier and Aide would
    // be lost.
    if (c.error) {
      EXPECT_EQ(&menu->Root(), rootBefore);
      EXPECT_EQ(menu->Root().GetSubOptionCount(), 2);
      continue;
    }
    ASSERT_EQ(menu->Root().GetSubOptionCount(), 1);
    EXPECT_EQ(std::u16string(menu->Root().GetSubOption(0)->GetName()), u"Ouvrir");
  }
}

// ---- client state and posted clicks -------------------------------------------------------

TEST_F(MenuKindTest, TheClientStateAnswersThePopupsOfTheOptions) {
  CMenuKind* menu = FileMenu();
  CKindQuery popups(kQueryMenuPopups);
  CHostValueAnswer none;
  // A menu without popup options still answers the query with 1; only the value is empty.
  ASSERT_EQ(menu->GetClientState().WriteValue(popups, none), 1);
  EXPECT_TRUE(none.oValue.IsEmpty());
  auto* file = menu->Root().GetSubOption(0)->AsMenuOption();
  // The popup option takes over the place and the name of Ouvrir. The quotes in its path are there
  // to test the escaping in the answer.
  COptionElement* popup = file->ConvertToPopupOption(file->GetSubOption(0), u"POPUP_\"Aide\"", 2);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(std::u16string(popup->GetName()), u"Ouvrir");  // the state of the option it replaced
  // The alias, not the name, becomes the key in the answer.
  popup->SetAlias("OPT_Ouvrir");
  CHostValueAnswer one;
  ASSERT_EQ(menu->GetClientState().WriteValue(popups, one), 1);
  // The answer is a list of members without outer braces. The quotes of the path are escaped with
  // a backslash, and the position is written as a number.
  EXPECT_EQ(TextOf(one.oValue), "\"OPT_Ouvrir\":{\"m_sPopup\":\"POPUP_\\\"Aide\\\"\",\"m_ePosition\":2}");
}

// A posted path starts below the root, so it does not name the menu. A hidden option is refused
// with the same error as one that does not exist.
TEST_F(MenuKindTest, APostedOptionPathRunsThatOption) {
  CMenuKind* menu = FileMenu();
  CIfacePtr<CElementFacade> facade(menu->GetFacade());
  struct CCase {
    const char* path;
    int32_t error;
  } kCases[] = {
      {"Fichier.Ouvrir", 0},
      {"Aide", 0},
      {"Fichier.Inconnu", errors::kErrElementNotFound},
      {"Fichier..Ouvrir", errors::kErrElementNotFound},
      {"", errors::kErrElementNotFound},
      {"Fichier.Fermer", errors::kErrElementNotFound},  // hidden below
  };
  menu->Root().GetSubOption(0)->AsMenuOption()->GetSubOption(1)->SetVisible(false, true);
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.path);
    // Each pass asks the facade for a handler and releases it after the call.
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    // A new error object for each path keeps the failure of one case from showing up in the next.
    CXError error;
    // The call returns null whether the option ran or not, so the outcome is read from the error,
    // where 0 means that the path was accepted.
    EXPECT_EQ(handler->ParsePostedValue(c.path, &error), nullptr);
    handler->Release();
    EXPECT_EQ(error.GetId(), c.error);
  }
}

}  // namespace menu_kind_test
}  // namespace qz::test
