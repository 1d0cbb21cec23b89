// A field in token input on the production road: the browser's token state posted as a
// request parameter, read by the host and handed to the field's handler, the page's
// answer written through the stand-in web server with the field's token part, the
// program's token collection (property 135), and the state carried to the next
// request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/edit/EditEventHelper.h"
#include "controls/basic/edit/EditTokenCollection.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/EditKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "platform/TextCodec.h"

namespace qz::test::edit_token_road {
namespace {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

class EditTokenRoadTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_edit = AddTokenField(m_page, "SAI_Jetons");
    ASSERT_NE(m_edit, nullptr);
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
  static CEditKind* AddTokenField(CContainerElement* parent, const char* alias) {
    CEditKind* edit = AddKind<CEditKind>(parent, kTypeEdit, alias);
    if (!edit) return nullptr;
    edit->SetOptions(edit->GetOptions() | kEditTokenInput);
    CValue separator;
    RequireRefOk(separator.SetText(u";"));
    edit->SetPropertyByNumber(133, separator, 0);
    return edit;
  }
  // What the host does with a posted parameter: reads it from the request and hands
  // it to the control's handler; answers what the handler leaves for the host.
  const char* PostParameter(CElement* control, const char* text) {
    m_web.SetParameter(m_request, control->GetAlias(), text);
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    CXError error;
    CRefBuffer posted;
    EXPECT_TRUE(GetPostedParameter(BrowserServicesOf(*control), control->GetAlias(), &error, posted));
    CIfacePtr<CElementFacade> facade(control->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    if (!handler) return "<no handler>";
    const char* left = handler->ParsePostedValue(posted.GetText(), &error);
    handler->Release();
    return left;
  }
  // The field's whole part as the answer writer writes it.
  std::string WholeAnswer(CElement* edit) {
    CTestRenderer renderer(kParts);
    return Body(Answer({{edit, -1}}, renderer));
  }
  // The program's collection of the field (property 135), one reference.
  static CEditTokenCollection* Collection(CElement* edit) {
    CValue value;
    edit->GetPropertyByNumber(135, value);
    EXPECT_EQ(value.GetTypeCode(), kTypeObjectRef);
    void* object = nullptr;
    if (value.Data().CopyPayload(&object) != kValueDone || !object) return nullptr;
    auto* collection = static_cast<CEditTokenCollection*>(static_cast<IValueObject*>(object));
    collection->AddRef();
    return collection;
  }

  CEditKind* m_edit = nullptr;
};

const char* const kPostedTokens =
    R"j({"m_sJetonListeSeparateur":"|","m_inconnu":[1,{"a":2}],"m_tabJetons":[)j"
    R"j({"m_sValeur":"rouge","m_sLibelle":"Rouge <\u00e9>","m_sCouleur":"#FF0000","m_autre":1},)j"
    R"j({"m_sValeur":12,"m_sBulle":"a\"b","m_sCouleurFond":"rgba(0,0,255,0.5)"}]})j";

// The field's whole part: the token state as client part 19, byte for byte (escaped
// for JSON, then for XML).
TEST_F(EditTokenRoadTest, TheTokenPartCarriesTheTokenState) {
  EXPECT_EQ(WholeAnswer(m_edit),
            "<ZAJAX><CHAMP ALIAS=\"SAI_Jetons\" TYPE=\"2\"><SAISIEAJETON>"
            "{&quot;m_sJetonListeSeparateur&quot;:&quot;;&quot;,&quot;m_bJetonAutoriseDoublon&quot;:false,"
            "&quot;m_bJetonSupprimable&quot;:true,&quot;m_tabJetons&quot;:[]}"
            "</SAISIEAJETON></CHAMP></ZAJAX>");
  EXPECT_EQ(PostParameter(m_edit, kPostedTokens), nullptr);
  // The settings are the page's: the posted separator is passed over.
  EXPECT_EQ(
      WholeAnswer(m_edit),
      "<ZAJAX><CHAMP ALIAS=\"SAI_Jetons\" TYPE=\"2\"><SAISIEAJETON>"
      "{&quot;m_sJetonListeSeparateur&quot;:&quot;;&quot;,&quot;m_bJetonAutoriseDoublon&quot;:false,"
      "&quot;m_bJetonSupprimable&quot;:true,&quot;m_tabJetons&quot;:["
      "{&quot;m_sLibelle&quot;:&quot;Rouge \\u003C\xC3\xA9\\u003E&quot;,&quot;m_sCouleur&quot;:&quot;#FF0000&quot;,"
      "&quot;m_sValeur&quot;:&quot;rouge&quot;},"
      "{&quot;m_sBulle&quot;:&quot;a\\&quot;b&quot;,&quot;m_sCouleurFond&quot;:&quot;rgba(0,0,255,128)&quot;,"
      "&quot;m_sValeur&quot;:&quot;12&quot;}]}"
      "</SAISIEAJETON></CHAMP></ZAJAX>");
  // With assisted input as well, its element comes first; without token input there is
  // no token part.
  m_edit->SetOptions((m_edit->GetOptions() | kEditAssistedInput | kEditDuplicateTokens) & ~kEditRemovableTokens);
  const std::string both = WholeAnswer(m_edit);
  EXPECT_EQ(both.find("<CHAMP ALIAS=\"SAI_Jetons\" TYPE=\"2\"><SAISIEA FILTRE=\"31979\" OUVERTUREAUTO=\"1\" "
                      "TAILLEMIN=\"0\" DELAI=\"0\" SANSCASSE=\"1\"></SAISIEA><SAISIEAJETON>"),
            std::string("<ZAJAX>").size())
      << both;
  EXPECT_NE(both.find("&quot;m_bJetonAutoriseDoublon&quot;:true,&quot;m_bJetonSupprimable&quot;:false"),
            std::string::npos);
  m_edit->SetOptions(m_edit->GetOptions() & ~(kEditTokenInput | kEditAssistedInput));
  EXPECT_EQ(WholeAnswer(m_edit).find("SAISIEAJETON"), std::string::npos);
}

TEST_F(EditTokenRoadTest, TheProgramsCollectionWorksOnTheFieldsTokens) {
  EXPECT_EQ(PostParameter(m_edit, kPostedTokens), nullptr);
  CIfacePtr<CEditTokenCollection> tokens(Collection(m_edit));
  ASSERT_NE(tokens.Get(), nullptr);
  EXPECT_EQ(tokens->GetCount(), 2);
  CValue text;
  ASSERT_EQ(tokens->GetItemText(1, text), 1);
  EXPECT_EQ(TextOf(text), "12");
  for (int32_t outside : {-1, 2, 0x7FFFFFFF}) {
    EXPECT_EQ(tokens->GetItemText(outside, text), 0);
    EXPECT_EQ(tokens->Remove(outside), 0);
  }
  // A text already there is refused unless duplicates are allowed.
  CXError error;
  EXPECT_EQ(tokens->Add(TextValue("rouge"), &error), -1);
  EXPECT_EQ(error.GetId(), errors::kErrTextAlreadyPresent);
  EXPECT_EQ(tokens->Add(TextValue("vert"), nullptr), 2);
  m_edit->SetOptions(m_edit->GetOptions() | kEditDuplicateTokens);
  EXPECT_EQ(tokens->Add(TextValue("rouge"), nullptr), 3);
  EXPECT_EQ(tokens->Remove(0), 1);
  EXPECT_EQ(ValueText(m_edit, 1), "12\r\nvert\r\nrouge");
  tokens->Clear();
  EXPECT_EQ(ValueText(m_edit, 1), "");
  // The collection keeps the field alive while the program holds it.
  m_edit->AddRef();
  const int32_t refs = m_edit->GetRefCount();
  {
    CIfacePtr<CEditTokenCollection> held(Collection(m_edit));
    EXPECT_EQ(m_edit->GetRefCount(), refs + 1);
  }
  EXPECT_EQ(m_edit->GetRefCount(), refs);
  m_edit->Release();
}

// One request: the browser posts the token state as the field's parameter; the host
// reads it and hands it to the field's handler, the program adds a token through the
// collection, and the page answers through the stand-in web server with the field's
// token part. The page's state and the handler's data carry the tokens' values to the
// next request.
TEST_F(EditTokenRoadTest, PostedTokensAreAnsweredThroughTheRequestRoad) {
  m_page->BeginRequestTracking();
  ASSERT_EQ(PostParameter(m_edit, kPostedTokens), nullptr);
  {
    CIfacePtr<CEditTokenCollection> tokens(Collection(m_edit));
    ASSERT_NE(tokens.Get(), nullptr);
    EXPECT_EQ(tokens->Add(TextValue("vert & bleu"), nullptr), 2);
  }
  ASSERT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr), 1);
  const auto answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  const std::string& body = answers[0].sBody;
  EXPECT_NE(body.find("<CHAMP ALIAS=\"SAI_Jetons\" TYPE=\"2\"><SAISIEAJETON>"), std::string::npos) << body;
  EXPECT_NE(body.find("&quot;m_sValeur&quot;:&quot;rouge&quot;},{"), std::string::npos) << body;
  EXPECT_NE(body.find("{&quot;m_sValeur&quot;:&quot;vert &amp; bleu&quot;}]}</SAISIEAJETON>"), std::string::npos)
      << body;

  CByteBuffer helperData;
  {
    CIfacePtr<CElementFacade> facade(m_edit->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_EQ(handler->Save(helperData), 1);
    handler->Release();
  }
  CByteBuffer state;
  m_page->SaveToBuffer(state);
  CElementRef next(new CPage(nullptr, 0));
  auto* page = static_cast<CPage*>(next.Get());
  page->AfterCreate();
  page->LoadFromBuffer(state.GetData(), static_cast<size_t>(state.GetSize()), false, nullptr);
  CElement* edit = page->FindElementByName("SAI_Jetons", false);
  ASSERT_NE(edit, nullptr);
  CIfacePtr<CElementFacade> facade(edit->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  ASSERT_EQ(handler->Load(helperData), 1);
  handler->Release();
  EXPECT_EQ(ValueText(edit, 1), "rouge\r\n12\r\nvert & bleu");
}

// The handler's data of a field with tokens, cut anywhere or with a token count larger
// than its bytes, is refused and changes nothing; the data of the older form (without
// tokens) still reads.
TEST_F(EditTokenRoadTest, DamagedHandlerDataChangesNothing) {
  ASSERT_EQ(PostParameter(m_edit, kPostedTokens), nullptr);
  CIfacePtr<CElementFacade> facade(m_edit->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  ASSERT_NE(handler, nullptr);
  CByteBuffer data;
  ASSERT_EQ(handler->Save(data), 1);
  CEditKind* other = AddTokenField(m_page, "SAI_Autre");
  ASSERT_NE(other, nullptr);
  CIfacePtr<CElementFacade> otherFacade(other->GetFacade());
  auto* otherHandler = static_cast<IPostedValueHandler*>(otherFacade->GetPostedValueHandler());
  ASSERT_NE(otherHandler, nullptr);
  for (int32_t size = 0; size < data.GetSize(); ++size) {
    CByteBuffer cut;
    cut.Assign(data.GetData(), size);
    EXPECT_EQ(otherHandler->Load(cut), 0) << size;
    EXPECT_EQ(other->GetTokens().Count(), 0) << size;
  }
  // The count is the word after the value and the shown text; a count of 2^31-1
  // tokens is refused before anything is made.
  CSerialStream stream;
  {
    CStateBlockWriter block(stream, kEditHelperDataVersion);
    CValue value;
    RequireRefOk(value.SetText(u"x"));
    value.Save(stream);
    stream.WriteTaggedUtf8(u"x", false);
    stream.WriteDword(0x7FFFFFFF);
    block.End();
  }
  CByteBuffer huge;
  huge.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  EXPECT_EQ(otherHandler->Load(huge), 0);
  EXPECT_EQ(ValueText(other, 21), "");
  // The older form: the value and the text shown only.
  CSerialStream older;
  {
    CStateBlockWriter block(older, kEditOldestHelperDataVersion);
    CValue value;
    RequireRefOk(value.SetText(u"ancien"));
    value.Save(older);
    older.WriteTaggedUtf8(u"ancien", false);
    block.End();
  }
  CByteBuffer old;
  old.Assign(older.GetData(), static_cast<int32_t>(older.GetLength()));
  EXPECT_EQ(otherHandler->Load(old), 1);
  EXPECT_EQ(ValueText(other, 21), "ancien");
  // The whole data reads, tokens and all.
  EXPECT_EQ(otherHandler->Load(data), 1);
  EXPECT_EQ(ValueText(other, 1), "rouge\r\n12");
  EXPECT_EQ(other->GetTokens().At(0).nTextColour, 0x0000FFu);
  EXPECT_EQ(other->GetTokens().At(1).byBackAlpha, 128);
  otherHandler->Release();
  handler->Release();
}

// Writing the token part with each allocation failing in turn: the answer is either
// not written or written whole, never without its part.
TEST_F(EditTokenRoadTest, TheTokenPartSurvivesEveryFailedAllocation) {
  ASSERT_EQ(PostParameter(m_edit, kPostedTokens), nullptr);
  const std::string expected = WholeAnswer(m_edit);
  ASSERT_NE(expected.find("m_tabJetons"), std::string::npos);
  const int64_t runs = RunAllocationSweep([&](int64_t) {
    const std::string answer = WholeAnswer(m_edit);
    if (written) {
      EXPECT_EQ(answer, expected);
    }
  });
  EXPECT_GT(runs, 1);
}

}  // namespace
}  // namespace qz::test::edit_token_road
