/*
 * Exercises the children of controls, namely the options of check boxes, radio buttons and menus
 * and the panes of tab, banner and DISP controls, through their numbered properties, names, saving
 * and loading. Small test controls act as owners, because an option takes colours, fonts and its
 * link mode from the control above it. Owners are therefore added before their children, all under
 * the one page of the fixture. Current saved forms are checked by loading them into a fresh
 * element and saving that again; older forms are built by hand, word by word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/CloneLinks.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/items/ChoiceOptions.h"
#include "controls/framework/items/OptionElement.h"
#include "controls/framework/items/PaneNaming.h"
#include "controls/framework/items/Panes.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace {

std::u16string Str(const char16_t* text) { return text ? text : u""; }

// A check box or radio button that keeps its options' colours and counts refreshes.
class CChoiceControl final : public CTestControl, public IChoiceOwner {
 public:
  CChoiceControl(CElement* owner, int32_t type) : CTestControl(owner, u"CHOICE", type) {}
  uint32_t GetOptionTextColour() override { return text; }
  uint32_t GetOptionBackColour() override { return back; }
  void SetOptionTextColour(uint32_t colour) override { text = colour; }
  void SetOptionBackColour(uint32_t colour) override { back = colour; }
  // The two defaults differ from each other and from the initial 0, so a test can tell that a
  // default was taken and that text and back were not swapped.
  uint32_t GetDefaultOptionTextColour() override { return 0x123456; }
  uint32_t GetDefaultOptionBackColour() override { return 0x654321; }
  void OnChoiceChanged(CElement* /*option*/) override { ++refreshes; }
  uint32_t text = 0;
  uint32_t back = 0;
  int refreshes = 0;
};

// A menu with its font-and-colour set.
class CMenuControl final : public CTestControl, public IMenuSite, public IFontColourSource {
 public:
  // The set is made by the member initializer, which runs before this body, so fonts can be used
  // here. MenuOptionFontSetIsOwnOnlyWhenItDiffers relies on the colour 0x112233 as the menu's own.
  explicit CMenuControl(CElement* owner) : CTestControl(owner, u"MENU", 18) {
    fonts->Entry(COptionElement::kTextEntry).colour = 0x112233;
  }
  // Gives back the reference that came with new; an element holding one of its own is not
  // affected.
  ~CMenuControl() override { fonts->Release(); }
  int32_t GetLinkMode() override { return 7; }
  CFontColourSet* GetFontColourSet() override { return fonts; }
  CFontColourSet* fonts = new CFontColourSet();
};

class CCountingProcedure final : public IHostProcedure, public IHostProcedureCall {
 public:
  // Counts without ever deleting, since the object lives on the test's stack. refs starts at 1 for
  // the test itself, so a balanced run ends at 1 again.
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  IHostProcedureCall* PrepareCall() override {
    ++refs;  // the call is this object: its Release balances this
    return this;
  }
  void AddParameter(const CValue& value) override { parameters.push_back(value); }
  // Returns the number of runs so far, which lets a test see through RunAction's result that this
  // was the first run.
  int32_t Run(CXError* /*error*/) override { return ++runs; }
  void Reset() override { ++resets; }
  int refs = 1;
  int runs = 0;
  int resets = 0;
  std::vector<CValue> parameters;
};

class ItemsTest : public ElementFixture {
 protected:
  // Makes an element under the owner and hands it over: after AddChild the creator's reference is
  // released, and the owner's keeps the element alive. The returned pointer is borrowed and must
  // not be released by the test. Further arguments go to the constructor after the owner, such as
  // the type code of CChoiceControl.
  template <typename T, typename... Args>
  T* Add(CContainerElement* owner, Args... args) {
    auto* element = new T(owner, args...);
    owner->AddChild(element, true);
    element->Release();
    return element;
  }
  CTestPage page{u"PAGE"};
};

TEST_F(ItemsTest, CheckBoxOptionValueTexts) {
  auto* box = Add<CChoiceControl>(&page, 5);
  auto* option = Add<CCheckBoxOption>(box);
  EXPECT_EQ(option->GetCheckState(), CCheckBoxOption::kInitialState);
  struct Case {
    const char16_t* text;  // null: the integer
    int32_t integer;
    int32_t before;
    int32_t after;
  };
  // State 1 is checked and 2 unchecked. The recognised values start from the opposite state, so a
  // setter that did nothing would fail. An unknown text such as abc must leave the state alone,
  // which takes two cases, one from each state.
  const Case cases[] = {
      {u"N", 0, 1, 2},     {u"non", 0, 1, 2}, {u"0", 0, 1, 2}, {u"O", 0, 2, 1}, {u"oui", 0, 2, 1},
      {u"1", 0, 2, 1},     {nullptr, 5, 2, 1}, {nullptr, 0, 1, 2}, {u"7", 0, 2, 1}, {u"abc", 0, 1, 1},
      {u"abc", 0, 2, 2},
  };
  for (const Case& c : cases) {
    option->SetCheckState(c.before);
    CValue value;
    if (c.text) {
      RequireRefOk(value.SetText(c.text));
    } else {
      value.SetInt(c.integer);
    }
    option->SetProperty1(value);
    EXPECT_EQ(option->GetCheckState(), c.after) << (c.text ? std::string(c.text, c.text + 3).c_str() : "int");
    CValue read;
    // Reading back turns the state into a boolean: 1 gives true, 2 gives false.
    option->GetProperty1(read);
    EXPECT_EQ(read.GetAsBoolean(0) != 0, c.after == 1);
  }
  // The colours are the owner's; -3 stands for its defaults.
  CValue colour;
  colour.SetInt(-3);
  option->SetProperty10(colour);
  // The option passes both colours on to the box, whose fields were 0 until now; GetTextColour
  // below reads the text colour back through the same owner.
  option->SetProperty11(colour);
  EXPECT_EQ(box->text, 0x123456u);
  EXPECT_EQ(box->back, 0x654321u);
  uint32_t text = 0;
  option->GetTextColour(text);
  EXPECT_EQ(text, 0x123456u);
}

TEST_F(ItemsTest, RadioOptionRefusesValueAndRefreshesItsOwner) {
  auto* radio = Add<CChoiceControl>(&page, 6);
  auto* option = Add<CRadioButtonOption>(radio);
  CValue value;
  value.SetInt(1);
  // A radio option cannot be set through property 1; its state goes through ApplyState, which also
  // tells the owner.
  EXPECT_THROW(option->SetProperty1(value), CXPropNomImplemente);
  option->ApplyState(1);
  option->SetVisible(false, true);
  // The refused property must not count: the two calls above account for both refreshes.
  EXPECT_EQ(radio->refreshes, 2);
}

TEST_F(ItemsTest, PanesAreNamedAfterTheirOwner) {
  auto* tabs = AddTestControl(&page, u"TAB", 44);
  struct Case {
    const char16_t* own;
    const char16_t* expected;
  };
  // A pane is renamed when its name is empty, equals the owner's in either case, or ends in a
  // bracket. The new number is its place among the children, counted from 1, not the old index:
  // P[1] stands third and becomes TAB[3]. PANE matches none of these and stays, though it stands
  // sixth.
  const Case cases[] = {
      {u"TAB", u"TAB[1]"}, {u"tab", u"TAB[2]"}, {u"P[1]", u"TAB[3]"}, {u"X]", u"TAB[4]"},
      {u"", u"TAB[5]"},    {u"PANE", u"PANE"},
  };
  for (const Case& c : cases) {
    auto* pane = Add<CTabPane>(tabs);
    pane->SetName(c.own);
    EXPECT_EQ(Str(pane->GetName()), c.expected);
  }
  // Banner items and DISP panes share the rule; the alias follows the owner's.
  auto* banner = AddTestControl(&page, u"BAN", 122);
  banner->SetAlias("A9");
  // Takes the first place, so that the item under test is the second and gets the number 2.
  Add<CBannerItem>(banner);
  auto* second = Add<CBannerItem>(banner);
  EXPECT_EQ(Str(second->GetName()), u"BAN[2]");
  second->RegisterNames(2, nullptr, nullptr, nullptr);
  // The alias is the owner's, an underscore and the same place number.
  EXPECT_STREQ(second->GetAlias(), "A9_2");
  banner->SetAlias("");
  second->RegisterNames(0, nullptr, nullptr, nullptr);
  // An owner without an alias gives its item an empty one as well, not a bare _2.
  EXPECT_STREQ(second->GetAlias(), "");
}

TEST_F(ItemsTest, DispPaneShareIsClamped) {
  auto* disp = AddTestControl(&page, u"DISP", 126);
  auto* pane = Add<CDispPane>(disp);
  const std::pair<int32_t, int32_t> cases[] = {{150, 100}, {-5, 0}, {40, 40}, {100, 100}, {0, 0}};
  for (const auto& [given, read] : cases) {
    CValue value;
    value.SetInt(given);
    pane->SetProperty52(value);
    CValue result;
    pane->GetProperty52(result);
    // Starts outside the range 0 to 100, so a read that delivers nothing cannot pass for a share
    // of 0.
    int32_t share = -1;
    static_cast<void>(result.GetInt(share));
    EXPECT_EQ(share, read) << given;
  }
  // Visible only with a visible child.
  EXPECT_EQ(pane->IsVisible(), 0);
  AddTestChild(pane, u"C");
  EXPECT_EQ(pane->IsVisible(), 1);
  // CTabPane overrides 3, 34, 39 and 96 but CDispPane does not, so here they end in the refusal.
  // The value stays empty because the number alone decides.
  for (int32_t refused : {3, 17, 34, 39, 96}) {
    CValue value;
    EXPECT_THROW(pane->SetPropertyByNumber(refused, value, 0), CXPropNomImplemente) << refused;
  }
}

TEST_F(ItemsTest, EveryKindRoundTripsWithItsTag) {
  // RoundTrip makes the copy under the same owner from the type code, so each kind needs a parent
  // of the control type it belongs to.
  auto* box = Add<CChoiceControl>(&page, 5);
  auto* radio = Add<CChoiceControl>(&page, 6);
  auto* menu = Add<CMenuControl>(&page);
  auto* tabs = AddTestControl(&page, u"TAB", 44);
  auto* banner = AddTestControl(&page, u"BAN", 122);
  auto* disp = AddTestControl(&page, u"DISP", 126);

  auto* check = Add<CCheckBoxOption>(box);
  check->SetOptionText(u"texte é");
  auto* radioOption = Add<CRadioButtonOption>(radio);
  radioOption->SetOptionText(u"r");
  auto* option = Add<COptionElement>(menu);
  CValue text;
  RequireRefOk(text.SetText(u"img.png"));
  option->SetProperty34(text);
  RequireRefOk(text.SetText(u"tip"));
  option->SetProperty39(text);
  RequireRefOk(text.SetText(u"http://x"));
  option->SetProperty38(text);
  CValue number;
  number.SetInt(0x00AA00);
  // Differs from the menu's 0x112233, so the option gets a font set of its own; the checks at the
  // end of the test need that set to be saved and loaded.
  option->SetProperty10(number);
  auto* popup = Add<CPopupMenuOption>(menu);
  popup->SetPopupPath(u"PAGE.POP");
  popup->SetPopupFlag(1);
  // Plain names, which the panes keep wherever they stand.
  auto* pane = Add<CTabPane>(tabs);
  pane->SetName(u"ONGLET");
  RequireRefOk(text.SetText(u"pane.png"));
  pane->SetProperty34(text);
  auto* item = Add<CBannerItem>(banner);
  item->SetName(u"ITEM");
  auto* dispPane = Add<CDispPane>(disp);
  dispPane->SetName(u"ZONE");
  number.SetInt(30);
  dispPane->SetProperty52(number);

  // Two tags mean that a kind writes a block shared with another kind and one of its own: the
  // radio option has 13 like the check box option and adds 20200, the popup option has 709 like
  // the plain menu option and adds 18300.
  const std::pair<CElement*, std::vector<uint32_t>> cases[] = {
      {check, {13}}, {radioOption, {13, 20200}}, {option, {709}}, {popup, {709, 18300}},
      {pane, {12102}}, {item, {22101}}, {dispPane, {23101}},
  };
  for (const auto& [element, tags] : cases) {
    CElementRef copy;
    Bytes first;
    Bytes second;
    RoundTrip(*element, copy, first, second);
    EXPECT_EQ(first, second) << element->GetTypeCode();
    for (uint32_t tag : tags) EXPECT_TRUE(HoldsWord(first, tag)) << element->GetTypeCode() << " " << tag;
  }
  // Equal bytes would also come out if a value were never written at all, so the menu option is
  // loaded once more and its values are read one by one.
  CElementRef copy;
  Bytes first;
  Bytes second;
  RoundTrip(*option, copy, first, second);
  auto* loaded = static_cast<COptionElement*>(copy.Get());
  EXPECT_EQ(Str(loaded->GetImage().GetText()), u"img.png");
  EXPECT_EQ(Str(loaded->GetTooltip().GetText()), u"tip");
  ASSERT_NE(loaded->GetOwnFontColours(), nullptr);
  EXPECT_EQ(loaded->GetOwnFontColours()->Entry(COptionElement::kTextEntry).colour, 0x00AA00u);
}

TEST_F(ItemsTest, MenuOptionFontSetIsOwnOnlyWhenItDiffers) {
  auto* menu = Add<CMenuControl>(&page);
  auto* option = Add<COptionElement>(menu);
  // Compares addresses: without a set of its own the option uses the very object of the menu, not
  // an equal copy.
  EXPECT_EQ(option->GetEffectiveFontColours(), menu->fonts);
  // A value equal to the menu's leaves no set of its own.
  CValue colour;
  colour.SetInt(0x112233);
  option->SetProperty10(colour);
  EXPECT_EQ(option->GetOwnFontColours(), nullptr);
  // The first differing value makes the own set; from here on GetTextColour answers from it and
  // the menu's colour stays as it was.
  colour.SetInt(0x445566);
  option->SetProperty10(colour);
  ASSERT_NE(option->GetOwnFontColours(), nullptr);
  uint32_t text = 0;
  option->GetTextColour(text);
  EXPECT_EQ(text, 0x445566u);
  // Saved without a set, the option keeps using its owner's.
  auto* plain = Add<COptionElement>(menu);
  CElementRef copy;
  Bytes first;
  Bytes second;
  RoundTrip(*plain, copy, first, second);
  // Loading must not leave an own set behind when none was saved; otherwise the copy would no
  // longer follow the menu's fonts.
  EXPECT_EQ(static_cast<COptionElement*>(copy.Get())->GetEffectiveFontColours(), menu->fonts);
  // The link takes the menu's link mode.
  EXPECT_EQ(option->Link().m_nValue, 7);

  // A font with a colour sets both on the option's own set.
  auto* fonted = Add<COptionElement>(menu);
  LOGFONTW font{};
  // A negative height asks Windows for a character height of 16 units rather than a cell height.
  font.lfHeight = -16;
  font.lfWeight = 700;
  // Eight units are the seven letters of Verdana and the terminating zero.
  std::char_traits<char16_t>::copy(font.lfFaceName, u"Verdana", 8);
  fonted->SetOptionFont(font, nullptr, nullptr, 0x00ABCDEF);
  ASSERT_NE(fonted->GetOwnFontColours(), nullptr);
  fonted->GetTextColour(text);
  EXPECT_EQ(text, 0x00ABCDEFu);
  LOGFONTW read{};
  ASSERT_TRUE(fonted->GetOptionFont(read));
  EXPECT_EQ(std::u16string(read.lfFaceName), u"Verdana");
  EXPECT_EQ(read.lfWeight, 700);
}

TEST_F(ItemsTest, OptionSizeOccurrenceAndRefusedProperties) {
  auto* menu = Add<CMenuControl>(&page);
  auto* option = Add<COptionElement>(menu);
  CValue value;
  value.SetInt(40);
  option->SetProperty5(value);
  option->SetProperty6(value);
  EXPECT_EQ(option->GetHeight(), 40);
  EXPECT_EQ(option->GetWidth(), 40);
  CValue result;
  option->GetProperty14(result);
  int32_t occurrence = -1;
  static_cast<void>(result.GetInt(occurrence));
  EXPECT_EQ(occurrence, 0);
  EXPECT_THROW(option->SetProperty1(value), CXPropNomImplemente);
  EXPECT_THROW(option->GetProperty21(result), CXPropNomImplemente);
  value.SetBoolean(1);
  option->SetProperty55(value);
  // Masked, because other bits of the option may be set and do not matter here.
  EXPECT_EQ(option->GetOptionBits() & COptionElement::kBitSelected, COptionElement::kBitSelected);

  // Query 23: whether choosing the option does something.
  struct CQuery final : IHostQuery {
    int32_t GetKind() override { return kind; }
    int32_t GetSubKind() override { return 0; }
    const char16_t* GetName() override { return u""; }
    int32_t kind = 23;
  } query;
  // Each question gets a new answer object, so an empty text means that the option left that kind
  // of query unanswered, as with 7 below.
  const auto answerOf = [&](int32_t kind) {
    query.kind = kind;
    CQueryAnswer answer;
    option->QueryInfo(query, answer);
    CRefBuffer text;
    static_cast<void>(answer.oResult.GetBuffer(text));
    return std::string(text.GetText() ? text.GetText() : "");
  };
  EXPECT_EQ(answerOf(23), "0");
  // A sub-option is enough for the answer to change from 0 to 1; no procedure or link is set.
  Add<COptionElement>(option);
  EXPECT_EQ(answerOf(23), "1");
  EXPECT_EQ(answerOf(7), "");
}

TEST_F(ItemsTest, ProcedureRunsAndCloneCopiesShareItByHandle) {
  auto* menu = Add<CMenuControl>(&page);
  auto* option = Add<COptionElement>(menu);
  CCountingProcedure procedure;
  CValue parameter;
  parameter.SetInt(9);
  option->AttachProcedure(&procedure, &parameter);
  // One reference is the test's own, the other the option's.
  EXPECT_EQ(procedure.refs, 2);
  // The run takes one more reference in PrepareCall and must give it back, or the count of 3 after
  // the copy below would be too high.
  EXPECT_EQ(option->RunAction(nullptr), 1);
  EXPECT_EQ(procedure.resets, 1);
  ASSERT_EQ(procedure.parameters.size(), 1u);

  auto* copy = Add<COptionElement>(menu);
  EXPECT_EQ(copy->CopyStateFrom(*option), 1);
  // The copy shares the procedure object itself and adds its own reference, giving 3. The link
  // used to pass it on must be gone afterwards, hence the count of 0.
  EXPECT_EQ(copy->GetProcedure(), &procedure);
  EXPECT_EQ(procedure.refs, 3);
  EXPECT_EQ(CCloneLinks::Count(), 0u);
  // A clone link whose handle is unknown is refused.
  CSerialStream stream(0, 4096);
  // Saving as a clone copy writes a handle in place of the procedure. Forgetting the links before
  // the load leaves that handle pointing at nothing, which has to end in an error rather than in
  // an option with a wrong procedure.
  option->SaveState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kSaveCloneCopy));
  CCloneLinks::ForgetSince(0);
  stream.Rewind();
  auto* other = Add<COptionElement>(menu);
  EXPECT_EQ(ErrorOf([&] {
              other->LoadState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadCloneCopy));
            }),
            errors::kErrStreamOverrun);
  // Both options must let go before the test body ends: the procedure is a local, while the
  // options live on under the fixture's page. The final count of 1 also shows that the forgotten
  // link and the refused load kept no reference.
  option->AttachProcedure(nullptr, nullptr);
  copy->AttachProcedure(nullptr, nullptr);
  EXPECT_EQ(procedure.refs, 1);
}

TEST_F(ItemsTest, OlderFormsLoad) {
  auto* box = Add<CChoiceControl>(&page, 5);
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  {
    auto* option = Add<CCheckBoxOption>(box);
    // This form starts with the caption directly, without the version word that opens the two
    // forms below. Caption and option text are separate: Oui becomes the caption, opt the option's
    // text.
    const Bytes bytes = ItemNarrow("Oui") << Le32(12) << Le32(1) << Le32(0) << Le32(0) << ItemNarrow("opt")
                                          << Le32(0) << Le32(0);
    option->LoadFromBufferWithOptions(ToBuffer(bytes), legacy);
    EXPECT_EQ(option->GetState(), 1);
    EXPECT_EQ(option->IsVisibleSelf(), 0);
    EXPECT_EQ(Str(option->GetOptionText().GetText()), u"opt");
    COwnedString caption;
    option->GetCaptionText(caption);
    EXPECT_EQ(Str(caption.GetText()), u"Oui");
  }
  {
    auto* tabs = AddTestControl(&page, u"TAB", 44);
    auto* pane = Add<CTabPane>(tabs);
    // Version 12101 lies within the accepted 12100 to 12199, and no block length follows it. The
    // name P1 fits none of the renaming cases, so GetName returns it unchanged.
    const Bytes bytes = Le32(12101) << Le32(0) << Le32(0) << ItemNarrow("P1") << Le32(0) << Le32(0)
                                    << ItemNarrow("Cap") << ItemNarrow("i.png") << ItemNarrow("tip") << Le32(0)
                                    << Le32(1) << ItemNarrow("AL");
    pane->LoadFromBufferWithOptions(ToBuffer(bytes), legacy);
    EXPECT_EQ(Str(pane->GetImage().GetText()), u"i.png");
    EXPECT_EQ(Str(pane->GetTooltip().GetText()), u"tip");
    EXPECT_STREQ(pane->GetAlias(), "AL");
    EXPECT_EQ(Str(pane->GetName()), u"P1");
  }
  {
    auto* menu = Add<CMenuControl>(&page);
    auto* option = Add<COptionElement>(menu);
    const Bytes bytes = Le32(703) << ItemNarrow("O") << Le32(0) << Le32(0) << ItemNarrow("Cap")
                                  << ItemNarrow("i.png") << Le32(1) << ItemNarrow("tip") << Le32(1) << Le32(1)
                                  << ItemNarrow("G1");
    option->LoadFromBufferWithOptions(ToBuffer(bytes), legacy);
    // Compares the whole word: besides the selected bit, loading version 703 sets the two marks
    // for older forms and nothing else.
    EXPECT_EQ(option->GetOptionBits(), COptionElement::kBitSelected | COptionElement::kBitOlder |
                                           COptionElement::kBitPre707);
    EXPECT_EQ(Str(option->GetGroups()), u"G1");
  }
}

TEST_F(ItemsTest, VersionsOutsideTheRangeAreRefused) {
  auto* tabs = AddTestControl(&page, u"TAB", 44);
  auto* pane = Add<CTabPane>(tabs);
  CByteBuffer saved;
  pane->SaveToBuffer(saved);
  Bytes bytes = BufferBytes(saved);
  const Bytes tag = Le32(12102);
  // The versions just outside the range 12100 to 12199, each with its own error: 12099 is too old,
  // 12200 too new.
  for (const auto& [version, error] : {std::pair{12099u, 310014}, std::pair{12200u, 310084}}) {
    // Each round patches a new copy of the intact bytes; after a patch the tag 12102 could no
    // longer be found. Offsets go up byte by byte, since the texts before a word may leave it
    // unaligned.
    Bytes changed = bytes;
    for (size_t i = 0; i + 4 <= changed.size(); ++i) {
      if (std::equal(tag.begin(), tag.end(), changed.begin() + long(i))) {
        const Bytes word = Le32(version);
        std::copy(word.begin(), word.end(), changed.begin() + long(i));
      }
    }
    auto* other = Add<CTabPane>(tabs);
    EXPECT_EQ(ErrorOf([&] { other->LoadFromBufferWithOptions(ToBuffer(changed), CSerialOptions{}); }), error);
  }
  // A block cut short is an overrun.
  bytes.resize(bytes.size() - 3);
  auto* other = Add<CTabPane>(tabs);
  EXPECT_EQ(ErrorOf([&] { other->LoadFromBufferWithOptions(ToBuffer(bytes), CSerialOptions{}); }), errors::kErrStreamOverrun);
}

}  // namespace
}  // namespace qz::test
