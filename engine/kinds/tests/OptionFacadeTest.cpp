// Check boxes, radio buttons and switches as the host drives them: their facades and
// their options' facades (each handed out with one reference), the options' full
// names, the search and the walk that reach the options through their control, the
// event kinds the host is answered, the options' colours kept in the control's check
// style record, loads that survive every failed allocation, and a posted value that
// goes from the stand-in host's request through the module's interfaces into the
// AJAX answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/option/OptionFacades.h"
#include "controls/basic/option/OptionListControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "drawing/styles/StyleRecord.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/OptionListKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace option_facade_test {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

std::string PropertyText(CElement* element, int32_t property) {
  CValue value;
  element->GetPropertyByNumber(property, value);
  if (value.IsEmpty()) return "<empty>";
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return U8(text.GetText());
}

template <class Facade>
Facade* FacadeOf(CElement* element, CIfacePtr<CElementFacade>& holder) {
  holder = CIfacePtr<CElementFacade>(element->GetFacade());
  return dynamic_cast<Facade*>(holder.Get());
}

// Records the facades a walk is shown; answers `answer` from the n-th on.
class CRecordingVisitor final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade* facade) override {
    seen.push_back(&facade->GetElement());
    return static_cast<int32_t>(seen.size()) >= stopAt ? kVisitStop : 0;
  }
  std::vector<CElement*> seen;
  int32_t stopAt = 1000;
};

class OptionFacadeTest : public AjaxFixture {
 protected:
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
};

TEST_F(OptionFacadeTest, EachKindAnswersItsFacadeAndItsOptionsFacades) {
  auto* check = AddKind<CCheckBoxKind>(m_page, kTypeCheckBox, "CASE");
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  auto* sw = AddKind<CSwitchKind>(m_page, kTypeSwitch, "INTER");
  CIfacePtr<CElementFacade> a;
  CIfacePtr<CElementFacade> b;
  CIfacePtr<CElementFacade> c;
  EXPECT_NE(FacadeOf<CCheckBoxFacade>(check, a), nullptr);
  EXPECT_EQ(dynamic_cast<CRadioButtonFacade*>(a.Get()), nullptr);
  EXPECT_NE(FacadeOf<CRadioButtonFacade>(radio, b), nullptr);
  auto* switchFacade = FacadeOf<CSwitchFacade>(sw, c);
  ASSERT_NE(switchFacade, nullptr);

  // An option's facade carries one reference, given back through its Release.
  CElement* second = sw->GetOption(1);
  const int32_t refs = second->GetRefCount();
  CElementFacade* option = switchFacade->GetOption(1);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(&option->GetElement(), second);
  EXPECT_EQ(second->GetRefCount(), refs + 1);
  EXPECT_NE(dynamic_cast<CControlFacade*>(option), nullptr);  // the switch option is a captioned item
  option->Release();
  EXPECT_EQ(second->GetRefCount(), refs);
  EXPECT_EQ(switchFacade->GetOption(2), nullptr);
  EXPECT_EQ(switchFacade->GetOption(-1), nullptr);

  // The switch's options exchange places; invalid or equal positions change nothing.
  EXPECT_EQ(switchFacade->MoveOption(0, 1), 1);
  EXPECT_EQ(sw->GetOption(0), second);
  EXPECT_EQ(switchFacade->MoveOption(0, 0), 0);
  EXPECT_EQ(switchFacade->MoveOption(0, 2), 0);
}

TEST_F(OptionFacadeTest, TheCheckBoxFacadeManagesItsOptions) {
  auto* check = AddKind<CCheckBoxKind>(m_page, kTypeCheckBox, "CASE");
  auto* other = AddKind<CCheckBoxKind>(m_page, kTypeCheckBox, "AUTRE");
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  CIfacePtr<CElementFacade> holder;
  auto* facade = FacadeOf<CCheckBoxFacade>(check, holder);
  ASSERT_NE(facade, nullptr);

  // SetOptionCount makes every option anew.
  CElement* first = check->GetOption(0);
  first->AddRef();
  facade->SetOptionCount(3);
  EXPECT_EQ(check->GetOptionCount(), 3);
  EXPECT_EQ(first->GetOwner(), nullptr);
  EXPECT_NE(check->GetOption(0), first);
  first->Release();
  EXPECT_EQ(PropertyText(check->GetOption(2), 3), "Option");

  // A new option at a position, its facade with one reference.
  CElementFacade* inserted = facade->InsertNewOption(1);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(&inserted->GetElement(), check->GetOption(1));
  EXPECT_EQ(check->GetOptionCount(), 4);
  inserted->Release();

  // An option moves from one check box to the other: removed first, then inserted.
  CElementFacade* moving = facade->GetOption(0);
  ASSERT_NE(moving, nullptr);
  CIfacePtr<CElementFacade> otherHolder;
  auto* otherFacade = FacadeOf<CCheckBoxFacade>(other, otherHolder);
  EXPECT_EQ(otherFacade->InsertOption(moving, 0), 0);  // still in the first list
  EXPECT_EQ(facade->RemoveOption(0), 1);
  EXPECT_EQ(check->GetOptionCount(), 3);
  EXPECT_EQ(otherFacade->InsertOption(moving, 0), 1);
  EXPECT_EQ(other->GetOption(0), &moving->GetElement());
  EXPECT_EQ(moving->GetElement().GetOwner(), other);
  moving->Release();
  EXPECT_EQ(facade->RemoveOption(7), 0);

  // Elements that are not check items are refused: a radio item, the control itself.
  CElementFacade* radioItem = radio->GetItemByIndex(1, nullptr);
  ASSERT_NE(radioItem, nullptr);
  radio->RemoveOption(0);
  EXPECT_EQ(radioItem->GetElement().GetOwner(), nullptr);
  EXPECT_EQ(facade->InsertOption(radioItem, 0), 0);
  radioItem->Release();
  EXPECT_EQ(facade->InsertOption(holder.Get(), 0), 0);
  EXPECT_EQ(facade->InsertOption(nullptr, 0), 0);
  EXPECT_EQ(check->GetOptionCount(), 3);
}

TEST_F(OptionFacadeTest, TheRadioFacadeSavesAndLoadsInTheCheckBoxForm) {
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  radio->SetOptionCount(3);
  radio->SetPropertyByNumber(3, TextValue("un\tdeux\ttrois\r\nChoix"), 0);
  radio->SetPropertyByNumber(1, IntValue(3), 0);
  CIfacePtr<CElementFacade> holder;
  auto* facade = FacadeOf<CRadioButtonFacade>(radio, holder);
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetSelectedIndex(), 2);

  CByteBuffer saved;
  ASSERT_EQ(facade->SaveAsCheckBox(&saved), 1);
  ASSERT_GE(saved.GetSize(), 4);
  EXPECT_EQ(saved.GetData()[0], kTypeCheckBox);  // written as a check box

  // A second radio button takes the options; its pending value is put back to 1
  // when it is no position of the list.
  auto* copy = AddKind<CRadioKind>(m_page, kTypeRadio, "COPIE");
  copy->SetPropertyByNumber(16, IntValue(9), 0);
  CIfacePtr<CElementFacade> copyHolder;
  auto* copyFacade = FacadeOf<CRadioButtonFacade>(copy, copyHolder);
  CXError error;
  ASSERT_EQ(copyFacade->LoadAsCheckBox(&saved, &error), 1);
  ASSERT_EQ(copy->GetOptionCount(), 3);
  EXPECT_EQ(PropertyText(copy->GetOption(1), 3), "deux");
  EXPECT_EQ(PropertyText(copy, 16), "1");
  EXPECT_EQ(copy->GetPendingValue().GetTypeCode(), IntValue(1).GetTypeCode());

  // A buffer of another kind, or cut short, is refused with its error, the options kept.
  CByteBuffer cut;
  cut.Assign(saved.GetData(), saved.GetSize() - 6);
  EXPECT_EQ(copyFacade->LoadAsCheckBox(&cut, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrStreamOverrun);
  EXPECT_EQ(copy->GetOptionCount(), 3);
  CByteBuffer asRadio;
  radio->SaveToBuffer(asRadio);
  CXError typeError;
  EXPECT_EQ(copyFacade->LoadAsCheckBox(&asRadio, &typeError), 0);
  EXPECT_EQ(typeError.GetId(), errors::kErrSavedTypeMismatch);
  EXPECT_EQ(copyFacade->LoadAsCheckBox(nullptr, &typeError), 0);
}

TEST_F(OptionFacadeTest, OptionsAreNamedByTheirControl) {
  m_page->SetName(u"PAGE_Choix");
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  auto* sw = AddKind<CSwitchKind>(m_page, kTypeSwitch, "INTER");
  const std::string radioName = PropertyText(radio, 62);
  EXPECT_EQ(PropertyText(radio->GetOption(0), 62), radioName + "[1]");
  EXPECT_EQ(PropertyText(radio->GetOption(1), 62), radioName + "[2]");
  EXPECT_EQ(PropertyText(sw->GetOption(1), 62), PropertyText(sw, 62) + "[2]");
  // A moved option takes its new position's name; a removed one its own name.
  radio->MoveOption(0, 1);
  EXPECT_EQ(PropertyText(radio->GetOption(0), 62), radioName + "[1]");
  CElement* leaving = radio->GetOption(1);
  leaving->AddRef();
  CElementRef removed(leaving);
  radio->RemoveOption(1);
  EXPECT_EQ(PropertyText(removed.Get(), 62), "");
}

TEST_F(OptionFacadeTest, SearchesAndWalksReachTheOptions) {
  auto* check = AddKind<CCheckBoxKind>(m_page, kTypeCheckBox, "CASE");
  check->SetOptionCount(2);
  // An element below an option (an item, which the page's own lists do not hold).
  auto* inside = new CSwitchOption(nullptr);
  inside->SetName(u"DANS_Option");
  check->GetOption(1)->AsContainer()->AddChild(inside, true);
  inside->Release();

  // The options' children are found through the control (flags: children and
  // their subtrees); the control itself still first.
  constexpr int32_t kBelow = kFindChildren | kFindDescendants;
  EXPECT_EQ(check->FindElement(u"DANS_Option", nullptr, kBelow), inside);
  EXPECT_EQ(check->FindElement(u"CASE", nullptr, kFindSelf | kBelow), check);
  EXPECT_EQ(check->FindElement(u"DANS_Option", nullptr, kFindSelf), nullptr);
  EXPECT_EQ(check->FindElement(u"Absent", nullptr, kBelow), nullptr);
  // Going up: the page's tree is searched when the control holds no such element.
  auto* sibling = AddKind<CSwitchKind>(m_page, kTypeSwitch, "VOISIN");
  EXPECT_EQ(check->FindElement(u"VOISIN", nullptr, kFindUpward), sibling);

  // A walk with kind 5 is shown every option, in order, and stops when told to.
  CRecordingVisitor visitor;
  CElementVisitHelper options(visitor, {1u << 5});
  EXPECT_EQ(check->VisitChildren(options, 0), 2);
  ASSERT_EQ(visitor.seen.size(), 2u);
  EXPECT_EQ(visitor.seen[0], check->GetOption(0));
  EXPECT_EQ(visitor.seen[1], check->GetOption(1));
  CRecordingVisitor stopping;
  stopping.stopAt = 1;
  CElementVisitHelper stopped(stopping, {1u << 5});
  EXPECT_EQ(check->VisitChildren(stopped, 0), 0);
  EXPECT_EQ(stopping.seen.size(), 1u);
  CRecordingVisitor none;
  CElementVisitHelper other(none, {1u << 4});
  EXPECT_EQ(check->VisitChildren(other, 0), 2);
  EXPECT_TRUE(none.seen.empty());
}

TEST_F(OptionFacadeTest, TheHostIsAnsweredTheEventKindsOfEachKind) {
  auto* check = AddKind<CCheckBoxKind>(m_page, kTypeCheckBox, "CASE");
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  auto* sw = AddKind<CSwitchKind>(m_page, kTypeSwitch, "INTER");
  auto rows = [](CElement* element) {
    int32_t count = 0;
    int32_t stride = 0;
    const uint16_t* table = element->GetPropertyTable(count, stride);
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < count; ++i) {
      const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(table) + i * stride);
      out.push_back({row[0], row[1] == 0xFFFF ? -1 : row[1], row[2]});
    }
    return out;
  };
  const std::vector<std::vector<int32_t>> checkRows = {
      {12, -1, 2}, {42, -1, 0}, {15, -1, 0},  {47, -1, 3},  {182, 47, 0}, {41, -1, 0}, {30, -1, 1},
      {25, -1, 1}, {33, -1, 1}, {34, -1, 1},  {35, -1, 1},  {36, -1, 1},  {40, -1, 1}, {37, -1, 1},
      {39, -1, 1}, {38, -1, 1}, {268, -1, 1}, {269, -1, 1}, {44, -1, 1},
  };
  EXPECT_EQ(rows(check), checkRows);
  EXPECT_EQ(rows(radio), checkRows);
  EXPECT_EQ(rows(sw), (std::vector<std::vector<int32_t>>{{12, -1, 2}, {15, -1, 0}, {47, -1, 4}, {182, 47, 0}}));
  EXPECT_EQ(sw->HasProperty(182), 1);
  EXPECT_EQ(sw->HasProperty(41), 0);
}

TEST_F(OptionFacadeTest, OptionColoursLiveInTheCheckStyleRecord) {
  CPage* loaded = LoadedBackPage(u"PAGE_Couleurs", [](CPage* page) {
    auto* check = AddKind<CCheckBoxKind>(page, kTypeCheckBox, "CASE");
    check->GetOption(0)->SetPropertyByNumber(10, IntValue(0x123456), 0);
    check->GetOption(0)->SetPropertyByNumber(11, IntValue(0x00FF00), 0);
  });
  auto* check = dynamic_cast<CCheckBoxKind*>(loaded->FindElementByName("CASE", false));
  ASSERT_NE(check, nullptr);
  auto* style = dynamic_cast<CCheckStyleRecord*>(check->GetStyleRecord());
  ASSERT_NE(style, nullptr);
  // Saved with the style record, so they come back with the page.
  EXPECT_EQ(style->BoxText().GetTextColour(), 0x123456u);
  EXPECT_EQ(style->BoxText().GetBackColour(), 0x00FF00u);
  uint32_t colour = 0;
  check->GetCheckOption(0)->GetTextColour(colour);
  EXPECT_EQ(colour, 0x123456u);
  // -3 stands for the control's default colours.
  check->SetOptionCount(2);
  check->GetOption(1)->SetPropertyByNumber(10, IntValue(-3), 0);
  EXPECT_EQ(style->BoxText().GetTextColour(), check->GetDefaultTextColour());
  check->GetOption(1)->SetPropertyByNumber(11, IntValue(-3), 0);
  EXPECT_EQ(style->BoxText().GetBackColour(), check->GetDefaultBackColour());
  loaded->Release();
}

// Making each option kind, and the radio facade's load of a check box's bytes, while
// each allocation in turn fails: nothing half-made is left. (A page of every option kind
// is loaded under the same sweep by the kind checklist, from its seed
// kind_CheckBox_with_radio_and_switch.)
TEST_F(OptionFacadeTest, OptionMakingAndLoadingSurviveEveryFailedAllocation) {
  // Making each kind (its default options) while each allocation fails: a half-made
  // option is freed. One of each is made first, so that what the module makes once
  // for good (its tables) is not counted as left behind.
  for (const int32_t type : {kTypeCheckBox, kTypeRadio, kTypeSwitch}) {
    CElement* first = nullptr;
    ASSERT_EQ(CreateControl(type, m_page, false, first), 1);
    first->Release();
  }
  for (const int32_t type : {kTypeCheckBox, kTypeRadio, kTypeSwitch}) {
    SCOPED_TRACE(type);
    RunAllocationSweep([&](int64_t) {
      CElement* made = nullptr;
      if (CreateControl(type, m_page, false, made) == 1 && made) made->Release();
    });
  }
  SCOPED_TRACE("the radio facade's load");
  // The radio facade's load of a check box's bytes, likewise.
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  radio->SetOptionCount(4);
  CByteBuffer bytes;
  radio->SaveToBufferWithOptions(bytes, CSerialOptions{0, kTypeCheckBox, kTypeCheckBox});
  RunAllocationSweep([&](int64_t) {
    CElement* made = nullptr;
    if (CreateControl(kTypeRadio, m_page, false, made) != 1 || made == nullptr) return;
    CElementRef target(made);
    CIfacePtr<CElementFacade> holder(target->GetFacade());
    auto* facade = dynamic_cast<CRadioButtonFacade*>(holder.Get());
    ASSERT_NE(facade, nullptr);
    CXError error;
    if (facade->LoadAsCheckBox(&bytes, &error) == 1) {
      EXPECT_EQ(facade->GetOptionList().GetOptionCount(), 4);
    } else {
      EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory);
    }
  });
}

// The browser posts a radio button's choice; the host reads the request parameter,
// hands the text to the control's handler and sets what is left through the module's
// main interface; the page answers through the stand-in web server.
TEST_F(OptionFacadeTest, APostedChoiceReachesTheAnswerThroughTheModulesInterfaces) {
  auto* radio = AddKind<CRadioKind>(m_page, kTypeRadio, "RADIO");
  radio->SetOptionCount(3);
  auto* sw = AddKind<CSwitchKind>(m_page, kTypeSwitch, "INTER");
  sw->GetOption(0)->SetPropertyByNumber(61, TextValue("non"), 0);
  sw->GetOption(1)->SetPropertyByNumber(61, TextValue("oui"), 0);
  m_web.SetParameter(m_request, "RADIO", "3");
  m_web.SetParameter(m_request, "INTER", "oui");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));

  m_page->BeginRequestTracking();
  for (CElement* control : {static_cast<CElement*>(radio), static_cast<CElement*>(sw)}) {
    CXError error;
    CRefBuffer posted;
    ASSERT_TRUE(GetPostedParameter(BrowserServicesOf(*control), control->GetAlias(), &error, posted))
        << control->GetAlias();
    CIfacePtr<CElementFacade> facade(control->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    const char* left = handler->ParsePostedValue(posted.GetText(), &error);
    ASSERT_NE(left, nullptr);
    const CValue value = TextValue(left);
    handler->Release();
    EXPECT_EQ(Manager().GetMainInterface()->SetPropertyByNumber(facade.Get(), 1, value), 1);
  }
  EXPECT_EQ(radio->GetSelected(), 2);
  EXPECT_EQ(PropertyText(sw, 1), "oui");

  ASSERT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr), 1);
  const auto answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  const std::string& body = answers[0].sBody;
  EXPECT_NE(body.find("<CHAMP ALIAS=\"RADIO\" TYPE=\"6\">"), std::string::npos) << body;
  // The browser is given the chosen button's 0-based index.
  EXPECT_NE(body.find("<PROP NUM=\"1\">2</PROP>"), std::string::npos) << body;
  // The switch's entry carries its new value.
  EXPECT_NE(body.find("<CHAMP ALIAS=\"INTER\" TYPE=\"132\"><PROP NUM=\"1\">oui</PROP></CHAMP>"), std::string::npos)
      << body;
}

}  // namespace option_facade_test
}  // namespace qz::test
