// The menu option functions called as the virtual machine calls their entry stubs,
// through the stand-in host, on a menu of a page: additions below every kind of target,
// separators, link options, deletions of added options only, and popups attached.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/items/OptionElement.h"
#include "controls/rich/menu/MenuControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/MenuKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace menu_functions_test {

// A procedure that only counts, playing both the procedure and its prepared call. It lives on the
// stack of a test, so Release lowers the count and never deletes. An option it is attached to must
// be detached from it before it goes out of scope.
class CCountingProcedure final : public IHostProcedure, public IHostProcedureCall {
 public:
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  // Hands out the object itself with one reference more, to be balanced by whoever releases the
  // call.
  IHostProcedureCall* PrepareCall() override {
    ++refs;
    return this;
  }
  void AddParameter(const CValue& value) override { parameters.push_back(value); }
  // The answer is the number of runs so far, so a first run answers 1. A caller that gets 1 back
  // knows that the procedure ran once and that its result was passed through.
  int32_t Run(CXError* /*error*/) override { return ++runs; }
  void Reset() override {}
  int refs = 1;
  int runs = 0;
  std::vector<CValue> parameters;
};

// Keeps a popup, a current menu and the storage of the arguments passed to the stubs. Build can be
// called again within a test to move on to a fresh menu.
class MenuFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_popup = AddKind<CControl>(m_page, kTypePopup, "POPUP_Aide");
    Build();
  }
  // Gives back the facades that Facade collected, skipping the null entries, before the base
  // fixture takes down what they belong to.
  void TearDown() override {
    for (CElementFacade* facade : m_facades) {
      if (facade) facade->Release();
    }
    m_facades.clear();
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  // A new menu: Fichier (a menu option) > Ouvrir; Aide (an option without sub-menu).
  void Build() {
    // The counter gives each menu its own alias (MENU_1, MENU_2 and so on), because earlier menus
    // stay on the same page.
    const std::string alias = "MENU_" + std::to_string(++m_made);
    m_menu = AddKind<CMenuKind>(m_page, kTypeMenu, alias.c_str());
    m_file = m_menu->Root().CreateSubOption(u"Fichier", -1, kTypeMenuOption)->AsMenuOption();
    m_open = m_file->CreateSubOption(u"Ouvrir", -1, kTypeOption);
    m_help = m_menu->Root().CreateSubOption(u"Aide", 0, kTypeOption);
    // Clearing this bit is what makes Aide refuse a sub-menu. Ouvrir is created in the same way
    // but keeps its bits, and so can take options below it.
    m_help->SetOptionBit(COptionElement::kBitPre707, false);
  }
  // The stubs receive the address of each argument, not its value. The storage is a deque because
  // adding at its end leaves the addresses of earlier elements valid, where a growing vector would
  // move them. Text, Pointer and Int rely on the same rule.
  void* Facade(CElement* element) {
    m_facades.push_back(element ? element->GetFacade() : nullptr);
    return &m_facades.back();
  }
  void* Text(const char16_t* text) { return &m_texts.emplace_back(text); }
  void* Pointer(void* pointer) { return &m_pointers.emplace_back(pointer); }
  void* Int(int32_t n) { return &m_ints.emplace_back(n); }
  // Narrows the answer to a signed 32-bit number, so that a refusal reads as -1. Otherwise it is
  // the position of the new option, counted from 1.
  int32_t Add(uint32_t number, uint32_t form, std::vector<void*> arguments) {
    return int32_t(Call(number, form, std::move(arguments)).nInteger);
  }

  CMenuKind* m_menu = nullptr;
  CMenuOption* m_file = nullptr;
  COptionElement* m_open = nullptr;
  COptionElement* m_help = nullptr;
  CElement* m_popup = nullptr;
  std::deque<CElementFacade*> m_facades;
  std::deque<const char16_t*> m_texts;
  std::deque<void*> m_pointers;
  std::deque<int32_t> m_ints;
  int32_t m_made = 0;
};

TEST_F(MenuFunctionsTest, OptionsAreAddedBelowMenuOptionsAndOptionsThatAllowASubMenu) {
  // Fichier starts with one option, Ouvrir, so an addition to it lands at position 2, while the
  // first option below Ouvrir lands at 1. A refused addition gives -1.
  struct CCase {
    const char* what;
    uint32_t function;
    char target;  // 'f' Fichier (menu option), 'o' Ouvrir (allows a sub-menu), 'h' Aide (does not), 'p' a popup option, 'm' the menu
    const char16_t* name;
    int32_t position;
    int32_t error;
    int32_t type;  // of the option made
  } kCases[] = {
      {"an option that holds options", 208, 'f', u"Enregistrer", 2, 0, kTypeMenuOption},
      {"an option with a procedure", 209, 'f', u"Imprimer", 2, 0, kTypeOption},
      {"a name the target has", 208, 'f', u"Ouvrir", -1, errors::kErrOptionNameTaken, 0},
      {"below an option that allows a sub-menu", 209, 'o', u"Recent", 1, 0, kTypeOption},
      {"below an option without sub-menu", 208, 'h', u"Apropos", -1, errors::kErrOptionWithoutSubMenu, 0},
      {"below a popup-menu option", 208, 'p', u"X", -1, errors::kErrCannotAddBelowOption, 0},
      {"below the menu itself", 208, 'm', u"X", -1, errors::kErrWrongElementKind, 0},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new menu. Otherwise the options added by one case would shift the
    // positions, or take the names, that the next one expects.
    Build();
    // The popup-menu option is created only when its case comes up. The casts bring the different
    // pointer types to one common type for the conditional.
    CElement* target = c.target == 'f' ? static_cast<CElement*>(m_file)
                       : c.target == 'o' ? m_open
                       : c.target == 'h' ? m_help
                       : c.target == 'm' ? static_cast<CElement*>(m_menu)
                                         : m_file->CreateSubOption(u"Pop", -1, kTypePopupMenuOption);
    CCountingProcedure procedure;
    const int32_t position = c.function == 208 ? Add(208, 1, {Facade(target), Text(c.name), Text(u"Libellé")})
                                               : Add(209, 1, {Facade(target), Text(c.name), Text(u"Libellé"),
                                                              Pointer(static_cast<IHostProcedure*>(&procedure))});
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(ErrorId(), c.error);
    if (c.error) continue;
    // The target is a menu option now (Ouvrir became one, keeping its name).
    auto* holder = m_menu->FindElement(c.target == 'o' ? u"Ouvrir" : u"Fichier", nullptr, 14)->AsMenuOption();
    ASSERT_NE(holder, nullptr);
    // Positions count from 1 and sub-options from 0: Recent, added at position 1, is sub-option 0.
    COptionElement* made = holder->GetSubOption(position - 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::u16string(made->GetName()), c.name);
    EXPECT_EQ(made->GetTypeCode(), c.type);
    // A clone state of 1 marks an option added by page code, as opposed to one of the page
    // description.
    EXPECT_EQ(made->GetCloneState(), 1);
    COwnedString caption;
    made->GetCaptionText(caption);
    EXPECT_EQ(std::u16string(caption.GetText()), u"Libellé");
    EXPECT_EQ(made->GetProcedure(), c.function == 209 ? &procedure : nullptr);
    if (c.function == 209) {
      // The procedure answers its run count, so 1 means this was its first and only run.
      EXPECT_EQ(made->RunAction(nullptr), 1);
      // The option stays in the menu after this iteration but the procedure does not, so the link
      // is cut here. Without this the option would keep a pointer to a dead stack object.
      made->AttachProcedure(nullptr, nullptr);
    }
  }
}

// An option added by page code that does not allow a sub-menu takes no option below it
// (310141; a designed one without sub-menu gives the missing sub-menu's error).
TEST_F(MenuFunctionsTest, NoOptionIsAddedBelowAnAddedOptionWithoutSubMenu) {
  CCountingProcedure procedure;
  const int32_t position = Add(209, 1, {Facade(m_file), Text(u"Imprimer"), Text(u"Imprimer"),
                                        Pointer(static_cast<IHostProcedure*>(&procedure))});
  ASSERT_EQ(ErrorId(), 0);
  COptionElement* added = m_file->GetSubOption(position - 1);
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(added->GetCloneState(), 1);
  // The added option still has clone state 1 and now lacks the bit that allows a sub-menu. Both
  // together select the error below, while Aide, which lacks the bit but was not added by page
  // code, gets kErrOptionWithoutSubMenu.
  added->SetOptionBit(COptionElement::kBitPre707, false);
  EXPECT_EQ(Add(208, 1, {Facade(added), Text(u"Sous"), Text(u"Sous")}), -1);
  EXPECT_EQ(ErrorId(), errors::kErrCannotAddBelowAddedOption);
  // The refusal must leave the option itself in place, and not swap it for a menu option as
  // happens when an addition succeeds.
  EXPECT_EQ(m_file->GetSubOption(position - 1), added);
  added->AttachProcedure(nullptr, nullptr);
}

TEST_F(MenuFunctionsTest, SeparatorsAndLinkOptionsAreAddedAndOnlyAddedOptionsDeleted) {
  // Two separators: no name to check.
  EXPECT_EQ(Add(210, 1, {Facade(m_file)}), 2);
  EXPECT_EQ(Add(210, 1, {Facade(m_file)}), 3);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_NE(m_file->GetSubOption(2)->GetOptionBits() & COptionElement::kBitOlder, 0u);
  // A link option: kind 5 and its address.
  EXPECT_EQ(Add(216, 1, {Facade(m_file), Text(u"Site"), Text(u"Le site"), Text(u"https://example.org/")}), 4);
  COptionElement* link = m_file->GetSubOption(3);
  EXPECT_EQ(link->Link().m_nKind, 5);
  // The address of a link option is read back from m_sImageName, whatever that name suggests.
  EXPECT_EQ(std::u16string(link->Link().m_sImageName.GetText()), u"https://example.org/");

  // The cases run in order on one menu, and each count builds on the one before: 4 options, still
  // 4, then 3, then 2, and still 2. The pointers are taken before the first deletion, so the link
  // is found even after its index has shifted.
  struct CCase {
    const char* what;
    CElement* option;
    int32_t error;
    int32_t count;  // Fichier's options after
  } kCases[] = {
      {"an option of the page description stays", m_open, errors::kErrOptionNotAdded, 4},
      {"an added separator", m_file->GetSubOption(1), 0, 3},
      {"an added link option", link, 0, 2},
      {"the menu is no option", m_menu, errors::kErrWrongElementKind, 2},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The facade made for a deleted option is released only in TearDown, so it outlasts the
    // option's place in the menu.
    Call(211, 1, {Facade(c.option)});
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(m_file->GetSubOptionCount(), c.count);
  }
  EXPECT_EQ(m_file->GetSubOption(0), m_open);
}

TEST_F(MenuFunctionsTest, APopupReplacesTheOptionItIsAttachedTo) {
  // The error and the conversion are separate results: a popup attached too deep records an error
  // and still converts the option, whereas a target that is no popup leaves it as it was.
  struct CCase {
    const char* what;
    char option;  // 'h' a top-level option, 'o' an option one level down, 'd' two levels down
    bool popup;   // a popup control (else the menu)
    int32_t error;
    bool converted;
  } kCases[] = {
      {"a top-level option", 'h', true, 0, true},
      // In a sub-menu (the option's menu option has one above it): recorded, still done.
      {"in a sub-menu", 'o', true, errors::kErrOptionTooDeepForPopup, true},
      {"two levels down", 'd', true, errors::kErrOptionTooDeepForPopup, true},
      {"not a popup", 'h', false, errors::kErrWrongElementKind, false},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Build();
    COptionElement* option = c.option == 'h' ? m_help : m_open;
    if (c.option == 'd') {
      auto* deeper = m_file->CreateSubOption(u"Plus", -1, kTypeMenuOption)->AsMenuOption();
      option = deeper->CreateSubOption(u"Detail", -1, kTypeOption);
    }
    // Owner, index and a copy of the name are taken before the call, because attaching a popup
    // puts another object in the option's place. Afterwards the new option is reached through its
    // owner and index, not through the old pointer.
    auto* owner = option->GetOwner()->AsMenuOption();
    const int32_t index = owner->IndexOfSubOption(option);
    const std::u16string name = option->GetName();
    // The popup goes in as a plain element pointer, while the option goes in as a facade. The
    // final 1 comes back as the popup flag checked below.
    Call(278, 1, {Facade(option), Pointer(c.popup ? m_popup : static_cast<CElement*>(m_menu)), Int(1)});
    EXPECT_EQ(ErrorId(), c.error);
    COptionElement* now = owner->GetSubOption(index);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetTypeCode(), c.converted ? kTypePopupMenuOption : kTypeOption);
    EXPECT_EQ(std::u16string(now->GetName()), name);
    if (c.converted) {
      auto* popup = static_cast<CPopupMenuOption*>(now);
      // The converted option refers to its popup by name, the alias given in SetUp.
      EXPECT_EQ(std::u16string(popup->GetPopupPath().GetText()), u"POPUP_Aide");
      EXPECT_EQ(popup->GetPopupFlag(), 1);
    }
  }
}

}  // namespace menu_functions_test
}  // namespace qz::test
