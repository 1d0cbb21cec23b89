// The plug-in and applet kinds through the catalogue on a page of the stand-in host,
// and the token state an edit field in token input posts, through the field's facade
// as the host hands it over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/basic/plugin/PluginControls.h"
#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/EditKind.h"
#include "engine/kinds/PluginKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "platform/TextCodec.h"

namespace qz::test::plugin_kinds {
namespace {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

void AddEveryPluginKind(CContainerElement* page) {
  AddKind<CFlashKind>(page, kTypeFlash, "FLASH_Intro");
  AddKind<CFlexKind>(page, kTypeFlex, "FLEX_Appli");
  AddKind<CSlKind>(page, kTypeSl, "SL_Objet");
  if (auto* applet = AddKind<CAppletKind>(page, kTypeApplet, "JAVA_Applet"))
    (void)applet->SetInputKind(kEditKindNumber);
  if (auto* fstc = AddKind<CFstcKind>(page, kTypeFormattedStatic, "FSTC_Date")) (void)fstc->SetInputKind(kEditKindDate);
}

class PluginKindTest : public AjaxFixture {
 protected:
  // A field in token input made by the catalogue row of the kind.
  CEditControl* AddTokenField(int32_t type, const char* alias) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(type, m_page, false, made), 1);
    auto* edit = dynamic_cast<CEditControl*>(made);
    EXPECT_NE(edit, nullptr);
    if (!edit) return nullptr;
    edit->SetName(platform::Utf8ToUtf16(alias).c_str());
    edit->SetAlias(alias);
    m_page->AddChild(edit, true);
    edit->Release();
    edit->SetOptions(edit->GetOptions() | kEditTokenInput);
    return edit;
  }
  // The posted text through the facade's handler; what it leaves for the host.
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

TEST_F(PluginKindTest, APageOfEveryPluginKindSavesAndLoadsBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Objets", [](CPage* page) { AddEveryPluginKind(page); });
  struct Expected {
    const char* alias;
    int32_t type;
  };
  for (const Expected& e :
       {Expected{"FLASH_Intro", kTypeFlash}, Expected{"FLEX_Appli", kTypeFlex}, Expected{"SL_Objet", kTypeSl},
        Expected{"JAVA_Applet", kTypeApplet}, Expected{"FSTC_Date", kTypeFormattedStatic}}) {
    SCOPED_TRACE(e.alias);
    CElement* element = loaded->FindElementByName(e.alias, false);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetTypeCode(), e.type);
  }
  auto* fstc = dynamic_cast<CFstcKind*>(loaded->FindElementByName("FSTC_Date", false));
  ASSERT_NE(fstc, nullptr);
  EXPECT_EQ(fstc->GetEffectiveInputKind(), kEditKindDate);
  loaded->Release();
}

TEST_F(PluginKindTest, ATokenStateRebuildsTheTokens) {
  CEditControl* edit = AddTokenField(kTypeEdit, "SAI_Jetons");
  ASSERT_NE(edit, nullptr);
  const char* state =
      R"j({"m_sJetonListeSeparateur":";","m_bJetonAutoriseDoublon":true,"m_inconnu":{"a":[1,2]},)j"
      R"j("m_tabJetons":[{"m_sValeur":"rouge","m_sLibelle":"Rouge \u00e9","m_sLibelleHTML":"<b>R</b>",)j"
      R"j("m_sBulle":"b","m_sCouleur":"#FF0000","m_autre":3},)j"
      R"j({"m_sValeur":12,"m_sCouleurFond":"rgba(0,0,255,0.5)","m_sCouleur":"pas une couleur"},)j"
      R"j({"m_sValeur":99999999999999999999,"m_sLibelle":5}, "pas un objet"]})j";
  EXPECT_EQ(Post(edit, state), nullptr);  // consumed: no value left for the host
  const CEditTokenList& tokens = edit->GetTokens();
  ASSERT_EQ(tokens.Count(), 4);
  EXPECT_EQ(CEditTokenList::TextOf(tokens.At(0)), u"rouge");
  EXPECT_EQ(U8(tokens.At(0).sCaption), "Rouge \xC3\xA9");
  EXPECT_EQ(U8(tokens.At(0).sHtmlCaption), "<b>R</b>");
  EXPECT_EQ(tokens.At(0).nTextColour, 0x0000FFu);
  EXPECT_EQ(tokens.At(0).byTextAlpha, 255);
  EXPECT_EQ(tokens.At(0).nBackColour, kTokenNoColour);
  EXPECT_EQ(CEditTokenList::TextOf(tokens.At(1)), u"12");
  EXPECT_EQ(tokens.At(1).nBackColour, 0xFF0000u);
  EXPECT_EQ(tokens.At(1).byBackAlpha, 128);
  EXPECT_EQ(tokens.At(1).nTextColour, kTokenNoColour);  // a text that is no colour is skipped
  // A number too large for an integer is kept as a real, not wrapped; a caption that
  // is not a text is skipped.
  EXPECT_NEAR(tokens.At(2).oValue.GetDouble(0), 1e20, 1e6);
  EXPECT_TRUE(tokens.At(2).sCaption.empty());
  EXPECT_TRUE(tokens.At(3).oValue.IsEmpty());
  EXPECT_EQ(ValueText(edit, 1).substr(0, 11), "rouge\r\n12\r\n");

  // A text that is not JSON, or an object without tokens, leaves them as they are.
  EXPECT_EQ(Post(edit, "{pas du json"), nullptr);
  EXPECT_EQ(Post(edit, R"({"m_tabJetons":"pas une liste"})"), nullptr);
  EXPECT_EQ(edit->GetTokens().Count(), 4);
  // An empty text is answered as it is; an empty array empties the collection.
  EXPECT_STREQ(Post(edit, ""), "");
  EXPECT_EQ(Post(edit, R"({"m_tabJetons":[]})"), nullptr);
  EXPECT_EQ(edit->GetTokens().Count(), 0);
}

TEST_F(PluginKindTest, TheAppletAndTheFstcShareTheFieldsHelper) {
  for (const auto& [type, alias] : {std::pair{kTypeApplet, "JAVA_J"}, std::pair{kTypeFormattedStatic, "FSTC_J"}}) {
    SCOPED_TRACE(alias);
    CEditControl* edit = AddTokenField(type, alias);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Post(edit, R"({"m_tabJetons":[{"m_sValeur":"x"}]})"), nullptr);
    EXPECT_EQ(edit->GetTokens().Count(), 1);
  }
}

TEST_F(PluginKindTest, TokenAndHintErrorsAreReportedOnTheField) {
  CEditControl* edit = AddTokenField(kTypeEdit, "SAI_Erreurs");
  ASSERT_NE(edit, nullptr);
  CValue value;
  // Property 135 without token input.
  edit->SetOptions(edit->GetOptions() & ~kEditTokenInput);
  testing::StandInHost().Reset();
  edit->GetPropertyByNumber(135, value);
  auto errors = Calls("Exec.ReportError");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].anArgs[0], errors::kErrTokenInputOff);
  // A token text twice without duplicates allowed.
  edit->SetOptions(edit->GetOptions() | kEditTokenInput);
  RequireRefOk(value.SetText(u"a\r\na"));
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(1, value, 0);
  errors = Calls("Exec.ReportError");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].anArgs[0], errors::kErrTextAlreadyPresent);
  // A hint with a line feed on a single-line field.
  RequireRefOk(value.SetText(u"ligne\nsuite"));
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(58, value, 0);
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], errors::kWarnLineBreakInHint);
  EXPECT_EQ(ValueText(edit, 58), "ligne\nsuite");  // stored first
}

TEST_F(PluginKindTest, TheFacadeHandsOutThePopup) {
  auto* edit = AddKind<CEditKind>(m_page, kTypeEdit, "SAI_Date");
  ASSERT_NE(edit, nullptr);
  CIfacePtr<CElementFacade> facade(edit->GetFacade());
  auto* editFacade = dynamic_cast<CEditFacade*>(facade.Get());
  ASSERT_NE(editFacade, nullptr);
  CElementFacade* popup = editFacade->GetCalendarFacade();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(U8(edit->PeekCalendarPopup()->GetName()), "SAI_Date_CAL");
  popup->Release();
  // The typed text of the assisted input.
  editFacade->SetTypedText(u"Dup");
  EXPECT_EQ(U8(edit->GetTypedText()), "Dup");
}

// The FLASH family answers a static facade of its own; the static text keeps the common
// one.
TEST_F(PluginKindTest, TheFlashFamilyHasItsOwnStaticFacade) {
  AddEveryPluginKind(m_page);
  for (const char* alias : {"FLASH_Intro", "FLEX_Appli", "SL_Objet"}) {
    SCOPED_TRACE(alias);
    CIfacePtr<CElementFacade> facade(m_page->FindElementByName(alias, false)->GetFacade());
    EXPECT_NE(dynamic_cast<CFlashFacade*>(facade.Get()), nullptr);
    EXPECT_NE(dynamic_cast<CStaticFacade*>(facade.Get()), nullptr);
  }
  auto* text = AddKind<CStaticControl>(m_page, kTypeStatic, "LIB_Texte");
  ASSERT_NE(text, nullptr);
  CIfacePtr<CElementFacade> facade(text->GetFacade());
  EXPECT_EQ(dynamic_cast<CFlashFacade*>(facade.Get()), nullptr);
}

// A state source that answers one state for every key, or none.
class CStateSource final : public IItemStateSource {
 public:
  bool GetItemState(int64_t /*key*/, CItemState& out) override {
    out = {1, 2};
    return answers;
  }
  bool GetCurrentItemState(CItemState& out) override { return GetItemState(0, out); }
  bool answers = true;
};

// The edit family's facades carry the second interface: the field's item visibility,
// whose mode the saved block carries. A field has no items of its own: every item
// index is hidden in a state and none is described.
TEST_F(PluginKindTest, TheFieldsSecondInterfaceAnswersItsItemVisibility) {
  AddEveryPluginKind(m_page);
  for (const char* alias : {"JAVA_Applet", "FSTC_Date"}) {
    SCOPED_TRACE(alias);
    auto* edit = dynamic_cast<CEditControl*>(m_page->FindElementByName(alias, false));
    ASSERT_NE(edit, nullptr);
    edit->ItemVisibility().m_nMode = 0;
    CIfacePtr<CElementFacade> facade(edit->GetFacade());
    auto* editFacade = dynamic_cast<CEditFacade*>(facade.Get());
    ASSERT_NE(editFacade, nullptr);
    CEditVisibilityAccess& second = editFacade->GetVisibilityAccess();
    EXPECT_EQ(&second.GetElement(), edit);
    const int32_t refs = edit->GetRefCount();
    second.AddRef();
    EXPECT_EQ(edit->GetRefCount(), refs + 1);
    second.Release();
    EXPECT_EQ(edit->GetRefCount(), refs);

    CStateSource source;
    int32_t separator = -1;
    EXPECT_EQ(second.IsItemVisible(&source, 7, 0, &separator), 0);
    EXPECT_EQ(separator, 0);
    source.answers = false;  // no state for the key: visible
    EXPECT_EQ(second.IsItemVisible(&source, 7, 0, &separator), 1);
    EXPECT_EQ(second.IsItemVisible(nullptr, 7, 0, nullptr), 1);
    CValue json;
    EXPECT_EQ(second.GetStateJson(&source, json), CItemVisibility::kModeUnused);
    EXPECT_EQ(TextOf(json), "{}");
  }
  // The mode travels with the page.
  CPage* loaded = LoadedBackPage(u"PAGE_Objets", [](CPage* page) {
    AddEveryPluginKind(page);
    dynamic_cast<CEditControl*>(page->FindElementByName("FSTC_Date", false))->ItemVisibility().m_nMode = 1;
  });
  EXPECT_EQ(dynamic_cast<CEditControl*>(loaded->FindElementByName("FSTC_Date", false))->ItemVisibility().m_nMode, 1);
  loaded->Release();
}

}  // namespace
}  // namespace qz::test::plugin_kinds
