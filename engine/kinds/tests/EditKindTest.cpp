// Edit fields on the production road: built through the registry on a page attached
// to the stand-in host, saved and loaded back, given posted texts through their
// facades' handlers, converted through the object-services module's rate table, and
// written into the AJAX answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/EditKind.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/serial/SerialStream.h"
#include "controls/framework/element/SerialOptions.h"
#include "platform/Module.h"
#include "standins/qz240obj/QzObjTest.h"

namespace qz::test {
namespace edit_kind_test {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// One edit field of every kind, with the mask its test uses.
struct CFieldCase {
  const char* alias;
  int32_t kind;
  const char16_t* mask;  // null: the kind's default
  const char* posted;    // what the browser posts
  const char* value;     // property 1 afterwards, as text
};
const CFieldCase kFields[] = {
    {"SAI_Texte", kEditKindText, nullptr, "Zo\xC3\xA9 <Durand> & fils", "Zo\xC3\xA9 <Durand> & fils"},
    {"SAI_Entier", kEditKindNumber, u"999 999", "1 234", "1234"},
    {"SAI_Reel", kEditKindNumber, u"999 999,99", "12,5", "12.5"},
    {"SAI_Monnaie", kEditKindCurrency, nullptr, "1 234,56", "1234.56"},
    {"SAI_Date", kEditKindDate, u"JJ/MM/AAAA", "25/12/2026", "20261225"},
    {"SAI_Heure", kEditKindTime, u"HH:MM", "13:45", "13:45"},
    {"SAI_Duree", kEditKindDuration, nullptr, "", ""},
    {"SAI_Ident", kEditKindText, nullptr, "{0123ABCD-4567}", "0123ABCD456700000000000000000000"},
};

class EditKindTest : public AjaxFixture {
 protected:
  // An edit made by the registry's row 2, named and added to the parent.
  CEditKind* AddEdit(CContainerElement* parent, const char* alias, int32_t kind, const char16_t* mask) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(kTypeEdit, parent, false, made), 1);
    auto* edit = dynamic_cast<CEditKind*>(made);
    EXPECT_NE(edit, nullptr);
    if (!edit) return nullptr;
    edit->SetName(platform::Utf8ToUtf16(alias).c_str());
    edit->SetAlias(alias);
    EXPECT_EQ(edit->SetInputKind(kind), 1);
    if (mask) {
      CValue text;
      RequireRefOk(text.SetText(mask));
      edit->CreateMask(text, false);
    }
    parent->AddChild(edit, true);
    edit->Release();
    return edit;
  }
  void AddEveryKind(CContainerElement* parent) {
    for (const CFieldCase& field : kFields) {
      CEditKind* edit = AddEdit(parent, field.alias, field.kind, field.mask);
      if (edit && std::string(field.alias) == "SAI_Ident") {
        CValue number;
        (void)number.SetInt(80);
        edit->CreateMask(number, false);
      }
    }
  }
  // The posted text through the facade's handler, as the host hands it over.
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
  // The page's plain saved state (not compressed).
};

TEST_F(EditKindTest, APageOfEveryKindSavesAndLoadsBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Saisie", [this](CPage* page) { AddEveryKind(page); });
  for (const CFieldCase& field : kFields) {
    SCOPED_TRACE(field.alias);
    auto* edit = dynamic_cast<CEditKind*>(loaded->FindElementByName(field.alias, false));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetEffectiveInputKind(), field.kind);
  }
  loaded->Release();
}

// Every allocation of writing an edit's answer fails in turn: an answer written is the
// whole answer, nothing leaks, and nothing but the allocation failure reaches the
// caller. (A page of edit fields of every kind is loaded under the same sweep by the
// kind checklist, from its seed kind_Edit_every_field.)
TEST_F(EditKindTest, AnsweringSurvivesEveryFailedAllocation) {
  CEditKind* edit = AddEdit(m_page, "EDT", kEditKindNumber, u"999 999,99");
  CValue value;
  (void)value.SetDouble(1234.5);
  edit->SetPropertyByNumber(1, value, 0);
  CTestRenderer renderer(kParts);
  const std::string expected = Answer({{edit, 21}}, renderer);
  RunAllocationSweep([&](int64_t) {
    const std::string answer = Answer({{edit, 21}}, renderer);
    if (written) {
      EXPECT_EQ(answer, expected);
    }
  });
}

TEST_F(EditKindTest, PostedTextsLandInTheFieldsThroughTheirHandlers) {
  AddEveryKind(m_page);
  for (const CFieldCase& field : kFields) {
    SCOPED_TRACE(field.alias);
    CElement* edit = m_page->FindElementByName(field.alias, false);
    ASSERT_NE(edit, nullptr);
    // The edit's helper reads the text itself: the host has no value left to set.
    EXPECT_EQ(Post(edit, field.posted), nullptr);
    EXPECT_EQ(ValueText(edit, 21), field.posted);
    if (field.kind != kEditKindDuration) {
      EXPECT_EQ(ValueText(edit, 1), field.value);
    }
  }
  // A text that does not read keeps the value; the display shows what was typed.
  CElement* date = m_page->FindElementByName("SAI_Date", false);
  EXPECT_EQ(Post(date, "pas une date"), nullptr);
  EXPECT_EQ(ValueText(date, 1), "20261225");
  // The helper's data carries value and text to the next request.
  CIfacePtr<CElementFacade> facade(date->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  CByteBuffer data;
  EXPECT_EQ(handler->Save(data), 1);
  handler->Release();
  CEditKind* next = AddEdit(m_page, "SAI_Suivante", kEditKindDate, u"JJ/MM/AAAA");
  CIfacePtr<CElementFacade> nextFacade(next->GetFacade());
  auto* nextHandler = static_cast<IPostedValueHandler*>(nextFacade->GetPostedValueHandler());
  EXPECT_EQ(nextHandler->Load(data), 1);
  // Bytes that do not read change nothing.
  CByteBuffer cut;
  cut.Assign(data.GetData(), data.GetSize() - 3);
  EXPECT_EQ(nextHandler->Load(cut), 0);
  nextHandler->Release();
  EXPECT_EQ(ValueText(next, 1), "20261225");
  EXPECT_EQ(ValueText(next, 21), "pas une date");
}

TEST_F(EditKindTest, ALineFeedInASingleLineFieldIsReported) {
  CEditKind* edit = AddEdit(m_page, "SAI_Ligne", kEditKindText, nullptr);
  CValue text;
  RequireRefOk(text.SetText(u"a\nb"));
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(1, text, 0);
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], errors::kWarnLineBreakInSingleLine);
  EXPECT_EQ(ValueText(edit, 1), "a\nb");  // the value is kept
  // Multi-line fields take line feeds.
  edit->SetOptions(edit->GetOptions() | kEditMultiLine);
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(1, text, 0);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
}

// Properties that belong to other kinds: a storage format (32) to dates, times and
// durations, which any other field refuses with a warning (a read as a write); a
// maximum length (7) to plain text fields, which another field refuses with 310072.
TEST_F(EditKindTest, PropertiesOfOtherKindsAreRefused) {
  CEditKind* text = AddEdit(m_page, "SAI_Texte", kEditKindText, nullptr);
  CEditKind* number = AddEdit(m_page, "SAI_Nombre", kEditKindNumber, nullptr);
  const struct {
    const char* what;
    std::function<void()> act;
    int32_t warning;
  } cases[] = {
      {"storage format set on a text", [&] { text->SetPropertyByNumber(32, TextValue("AAAAMMJJ"), 0); },
       errors::kWarnValueTypeUnsupported},
      {"storage format read from a text",
       [&] {
         CValue out;
         text->GetPropertyByNumber(32, out);
         EXPECT_TRUE(out.IsEmpty() || CValue::IsEmptyText(out));
       },
       errors::kWarnValueTypeUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::StandInHost().Reset();
    c.act();
    const auto warnings = Calls("Exec.ReportWarning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].anArgs[0], c.warning);
  }
  int32_t refused = 0;
  try {
    number->SetPropertyByNumber(7, IntValue(4), 0);
  } catch (const CXError& error) {
    refused = error.GetId();
  }
  EXPECT_EQ(refused, errors::kErrPropertyRefused);
}

TEST_F(EditKindTest, ANumberTooWideForItsMaskWarnsTheHost) {
  // The module's attach (the fixture's) wired the masks' warning to the host.
  CEditKind* edit = AddEdit(m_page, "SAI_Petit", kEditKindNumber, u"999");
  CValue number;
  (void)number.SetInt(12345);
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(1, number, 0);
  EXPECT_EQ(ValueText(edit, 21), "+++");
  EXPECT_EQ(ValueText(edit, 1), "12345");  // the value itself is kept
  const auto warnings = Calls("Exec.ReportWarning");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].anArgs[0], errors::kWarnMaskMismatch);
  // A number that fits says nothing.
  (void)number.SetInt(123);
  testing::StandInHost().Reset();
  edit->SetPropertyByNumber(1, number, 0);
  EXPECT_EQ(ValueText(edit, 21), "123");
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());
}

TEST_F(EditKindTest, TextsAreNarrowForAFieldThatIsNotUnicode) {
  CEditKind* edit = AddEdit(m_page, "SAI_Nom", kEditKindText, nullptr);
  CValue text;
  RequireRefOk(text.SetText(u"Zo\u00E9"));
  edit->SetPropertyByNumber(1, text, 0);
  CValue value;
  edit->GetPropertyByNumber(1, value);
  EXPECT_EQ(value.GetTypeCode(), kTypeWideText);  // a host working in wide text
  // A host working in 8-bit text: property 1 and the displayed text (21) are the
  // field's 8-bit texts (code page 1252 here); numbers stay numbers.
  m_exec.SetAnswer("GetTextWidth", 1);
  m_page->GetContextHolder()->Attach(Host(), m_page);
  ASSERT_EQ(edit->IsUnicodeElement(), 0);
  for (int32_t property : {1, 21}) {
    SCOPED_TRACE(property);
    edit->GetPropertyByNumber(property, value);
    EXPECT_EQ(value.GetTypeCode(), 19);
    CRefBuffer bytes;
    ASSERT_EQ(value.GetAsBuffer(bytes, nullptr), kRefOk);
    EXPECT_EQ(std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength())), "Zo\xE9");
  }
  CEditKind* count = AddEdit(m_page, "SAI_Nombre", kEditKindNumber, nullptr);
  (void)text.SetInt(42);
  count->SetPropertyByNumber(1, text, 0);
  count->GetPropertyByNumber(1, value);
  EXPECT_FALSE(CValue::IsTextType(value.GetTypeCode()));
  // A field made Unicode (property 57) answers wide texts again.
  CValue on;
  (void)on.SetBoolean(true);
  edit->SetPropertyByNumber(57, on, 0);
  edit->GetPropertyByNumber(1, value);
  EXPECT_EQ(value.GetTypeCode(), kTypeWideText);
  m_exec.SetAnswer("GetTextWidth", 0);
}

class CValueQuery final : public IValueQuery {
 public:
  explicit CValueQuery(int32_t kind) : m_kind(kind) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return nullptr; }

 private:
  int32_t m_kind;
};

TEST_F(EditKindTest, TheClientStateAnswersTheDisplayedText) {
  CEditKind* edit = AddEdit(m_page, "SAI_Prix", kEditKindNumber, u"999 999,99");
  EXPECT_EQ(Post(edit, "1 234,5"), nullptr);
  CValueQuery displayed(kQueryDisplayedValue);
  CHostValueAnswer answer;
  EXPECT_EQ(AnswerValueQuery(edit->GetClientState(), displayed, answer), 1);
  EXPECT_EQ(U8(answer.oValue.GetTextPtr()), "1 234,5");
}

TEST_F(EditKindTest, TheGoldenEditAnswerComesFromARealEdit) {
  CEditKind* edit = AddEdit(m_page, "EDT", kEditKindText, nullptr);
  CValue state;
  (void)state.SetInt(4);
  edit->SetPropertyByNumber(12, state, 0);
  EXPECT_EQ(Post(edit, "a<b & \"c\""), nullptr);
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Answer({{edit, 21}, {edit, 12}}, renderer),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
            "<ZAJAX><CHAMP ALIAS=\"EDT\" TYPE=\"2\"><JS>.readOnly=true</JS><JS>.disabled=true</JS>"
            "<PROP NUM=\"12\" ETAT=\"4\"></PROP><PROP NUM=\"21\">a&lt;b &amp; &quot;c&quot;</PROP></CHAMP></ZAJAX>");
}

TEST_F(EditKindTest, ASetValueIsRecordedAsTheDisplayedText) {
  CEditKind* edit = AddEdit(m_page, "SAI_Prix", kEditKindNumber, u"999 999,99");
  m_page->BeginRequestTracking();
  CValue value;
  (void)value.SetDouble(1234.5);
  CIfacePtr<CElementFacade> facade(edit->GetFacade());
  ASSERT_EQ(Manager().GetMainInterface()->SetPropertyByNumber(facade.Get(), 1, value), 1);
  bool displayed = false;
  for (const CAccessList::CEntry& entry : m_page->AccessList().Entries()) {
    displayed = displayed || (entry.pElement == edit && entry.nProperty == 21);
  }
  EXPECT_TRUE(displayed);
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{edit, 21}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"SAI_Prix\" TYPE=\"2\"><PROP NUM=\"21\">1 234,50</PROP></CHAMP></ZAJAX>");
}

class EditCurrencyRoadTest : public EditKindTest {
 protected:
  void SetUp() override {
    m_previousDirectory = platform::GetModuleDirectory();
    platform::SetModuleDirectory(QZ_LIB_DIR);
    EditKindTest::SetUp();
    ASSERT_TRUE(m_obj.IsLoaded());
    m_obj.Reset();
    m_obj.SetRateTable({{1000000, u"EUR"}, {6559570, u"FRF"}});
  }
  void TearDown() override {
    m_obj.Reset();
    EditKindTest::TearDown();
    platform::SetModuleDirectory(m_previousDirectory);
  }
  CEditKind* AddCurrencyEdit(const char* alias, int32_t input, int32_t held, const char16_t* linked) {
    CEditKind* edit = AddEdit(m_page, alias, kEditKindCurrency, nullptr);
    edit->SetCurrencyLink(true);
    edit->GetCurrency()->SetInputIndex(input);
    edit->GetCurrency()->SetValueIndex(held);
    edit->GetCurrency()->SetLinkedName(linked);
    edit->RefreshCurrencySymbol();
    return edit;
  }
  standin::QzObjClient m_obj{std::string(QZ_LIB_DIR) + "/libqz240obj.so"};
  std::string m_previousDirectory;
};

TEST_F(EditCurrencyRoadTest, TypedAmountsAreHeldInTheValueCurrencyAndReachTheLinkedField) {
  CEditKind* euros = AddCurrencyEdit("SAI_Euros", 0, 1, u"SAI_Francs");
  CEditKind* francs = AddCurrencyEdit("SAI_Francs", 1, 1, u"SAI_Euros");
  ASSERT_NE(euros->GetCurrency()->GetTable(), nullptr);
  EXPECT_EQ(Post(euros, "100"), nullptr);
  // 100 EUR typed: held as 655.957 FRF, shown as typed.
  EXPECT_EQ(ValueText(euros, 1), "655.957");
  EXPECT_EQ(ValueText(euros, 21), "100");
  // Set through the language: the linked field receives it once, and does not send it
  // back (the first field's entry is in the guard list).
  CValue amount;
  RequireRefOk(amount.SetText(u"655.957"));
  euros->SetPropertyByNumber(1, amount, 0);
  EXPECT_EQ(ValueText(francs, 1), "655.957");
  EXPECT_EQ(ValueText(euros, 1), "655.957");
  const std::vector<std::string> log = m_obj.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "OBJ_pclGetTauxDeChange"), log.end());
}

TEST_F(EditCurrencyRoadTest, WithoutATableEveryConversionIsInvalid) {
  m_obj.SetNoRateTable();
  CEditKind* edit = AddCurrencyEdit("SAI_Seul", 0, 1, u"");
  EXPECT_EQ(edit->GetCurrency()->GetTable(), nullptr);
  EXPECT_EQ(Post(edit, "100"), nullptr);
  CDecimal held;
  ASSERT_TRUE(GetCurrencyAmount(edit->Holder().GetValue(), held));
  EXPECT_TRUE(IsInvalidCurrencyAmount(held));
}

TEST_F(EditCurrencyRoadTest, TheHostReachesTheLinkThroughTheEditFacade) {
  CEditKind* edit = AddEdit(m_page, "SAI_Prix", kEditKindCurrency, nullptr);
  CIfacePtr<CElementFacade> element(edit->GetFacade());
  auto* facade = dynamic_cast<CEditFacade*>(element.Get());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetEffectiveInputKind(), kEditKindCurrency);
  EXPECT_EQ(facade->IsCurrencyOn(), 0);
  EXPECT_EQ(facade->GetCurrencyFacade(), nullptr);
  facade->EnableCurrency(1);
  ASSERT_EQ(facade->IsCurrencyOn(), 1);
  CEditCurrencyFacade* link = facade->GetCurrencyFacade();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(&link->GetElement(), edit->GetCurrency());

  // A new link: indexes 0, no third currency, options 1, style 6.
  EXPECT_EQ(link->GetInputIndex(), 0);
  EXPECT_EQ(link->GetThirdIndex(), -1);
  EXPECT_EQ(link->GetOption2(), 1);
  EXPECT_EQ(link->GetDecimalStyle(), kNoDecimalStyle);
  // The table read through the link (input side): a missing index has no rate and an
  // empty name, never a read outside the table.
  EXPECT_EQ(U8(link->GetCurrencyName(1)), "FRF");
  EXPECT_EQ(link->GetCurrencyRate(1), 6559570);
  EXPECT_EQ(link->GetCurrencyRate(-5), kNoRate);
  EXPECT_EQ(U8(link->GetCurrencyName(2)), "");
  // Out-of-range words become none / no rounding, as a saved state's would.
  link->SetThirdIndex(21);
  EXPECT_EQ(link->GetThirdIndex(), -1);
  link->SetDecimalStyle(9);
  EXPECT_EQ(link->GetDecimalStyle(), kNoDecimalStyle);
  link->SetOption1(5);
  link->SetOption3(7);
  link->SetExtraWord(77);
  EXPECT_EQ(link->GetOption1() + link->GetOption3() + link->GetExtraWord(), 89);

  // Held in francs, typed and shown in euros; changing the input currency through the
  // facade changes what the field shows (and its property 8).
  link->SetValueIndex(1);
  CValue amount;
  RequireRefOk(amount.SetText(u"655.957"));
  edit->SetPropertyByNumber(1, amount, 0);
  EXPECT_EQ(ValueText(edit, 21), "100,00");
  const std::string converted = U8(edit->GetConvertedText());
  EXPECT_EQ(converted.substr(0, 2), "= ");
  EXPECT_EQ(converted.substr(converted.size() - 4), " FRF");
  link->SetInputIndex(1);
  EXPECT_EQ(ValueText(edit, 8), "1");
  EXPECT_EQ(ValueText(edit, 21), "655,96");

  // The link names another field through the facade; the amount reaches it.
  CEditKind* other = AddEdit(m_page, "SAI_Autre", kEditKindCurrency, nullptr);
  link->SetLinkedName(u"SAI_Autre");
  EXPECT_EQ(U8(link->GetLinkedName()), "SAI_Autre");
  edit->SetPropertyByNumber(1, amount, 0);
  EXPECT_EQ(ValueText(other, 1), "655.957");

  // The option word 2 switches the converted-amount text off.
  link->SetOption2(0);
  edit->SetPropertyByNumber(1, amount, 0);
  EXPECT_EQ(U8(edit->GetConvertedText()), "");

  // The host's reference outlives the control's: turned off, the link stays readable
  // (and no longer refreshes a control); the last release destroys it.
  link->AddRef();
  facade->EnableCurrency(0);
  EXPECT_EQ(facade->GetCurrencyFacade(), nullptr);
  EXPECT_EQ(link->GetElement().GetOwner(), nullptr);
  link->SetInputIndex(0);
  EXPECT_EQ(link->GetInputIndex(), 0);
  EXPECT_EQ(link->Release(), 1);
  EXPECT_EQ(link->Release(), 0);
}

}  // namespace edit_kind_test
}  // namespace qz::test
