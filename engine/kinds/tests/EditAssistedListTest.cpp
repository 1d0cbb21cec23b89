// The assisted input's drop-down list on the production road: an edit field made by
// the registry on a page of the stand-in host, bound to an item of a data file of the
// host's database context (the SQLite stand-in), its typed text handed over through
// its facade, and the rows that begin with the text written into the AJAX answer. The
// typed text reaches the database only as the bound bounds of a filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/lists/list/ListControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/EditClientState.h"
#include "engine/kinds/EditKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test::edit_assisted_list {
namespace {

using standin::data::Field;

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

std::string U8Of(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

class EditAssistedListTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    int64_t id = 0;
    for (const char* name : {"Durand", "Dupont", "Martin", "%promo", "O'Brien", "D<b>&co"}) {
      ASSERT_TRUE(m_data.SetBuffer(u"CUSTOMER", {Field::Integer(++id), Field::Text(name)}));
      ASSERT_NE(m_data.Add(u"CUSTOMER"), 0);
    }
    // What the host does once its database context is open.
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    m_edit = AddKind<CEditKind>(m_page, kTypeEdit, "SAI_Client");
    ASSERT_NE(m_edit, nullptr);
    m_facade.Reset(dynamic_cast<CEditFacade*>(m_edit->GetFacade()));
    ASSERT_NE(m_facade.Get(), nullptr);
    m_facade->SetAssistedInput(1);
    CValue binding;
    RequireRefOk(binding.SetText(u"CUSTOMER.NAME"));
    m_edit->SetPropertyByNumber(20, binding, 0);
  }
  void TearDown() override {
    m_facade.Reset();
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    AjaxFixture::TearDown();
  }
  // The typed text as the host hands it over, then the answer of property 63.
  std::string Typed(const char16_t* text) {
    m_facade->SetTypedText(text);
    CTestRenderer renderer(kParts);
    return Body(Answer({{m_edit, kEditTypedTextProperty}}, renderer));
  }
  static std::string Rows(const std::string& options) {
    return "<ZAJAX><CHAMP ALIAS=\"SAI_Client\" TYPE=\"2\"><SAISIEA>" + options + "</SAISIEA></CHAMP></ZAJAX>";
  }

  standin::CStandinDataContext m_data;
  CEditKind* m_edit = nullptr;
  CIfacePtr<CEditFacade> m_facade;
};

TEST_F(EditAssistedListTest, TheRowsThatBeginWithTheTypedTextAreAnswered) {
  EXPECT_EQ(Typed(u"Du"), Rows("<OPTION>Dupont</OPTION><OPTION>Durand</OPTION>"));
  // The list is a LIST control made through the registry, owned by the field, browsing
  // the bound file by the bound item 25 records a batch.
  CListControl* list = m_edit->PeekDropDownList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetTypeCode(), kTypeList);
  EXPECT_EQ(list->GetOwner(), m_edit);
  EXPECT_EQ(U8Of(list->GetSourceName()), "CUSTOMER");
  EXPECT_EQ(U8Of(list->GetBrowseItem()), "NAME");
  EXPECT_EQ(list->GetSourceKind(), kSourceBrowsedFile);
  EXPECT_EQ(list->GetBrowseBatch(), kEditAssistedRowBatch);
  EXPECT_EQ(m_edit->FindInDropDownList(u"Durand"), 1);
  EXPECT_EQ(m_edit->FindInDropDownList(u"Martin"), -1);
  // Row texts are escaped by the answer's writer.
  EXPECT_EQ(Typed(u"D<"), Rows("<OPTION>D&lt;b&gt;&amp;co</OPTION>"));
  // The filter is taken off the file once the rows are read.
  int32_t empty = 1;
  ASSERT_TRUE(m_data.IsEmpty(&empty, u"CUSTOMER", u"NAME"));
  EXPECT_EQ(m_data.RecordCount(u"CUSTOMER"), 6);
}

TEST_F(EditAssistedListTest, HostileTypedTextsAreOnlyBoundValues) {
  struct Case {
    const char16_t* typed;
    const char* options;
  };
  const Case cases[] = {
      {u"O'", "<OPTION>O&apos;Brien</OPTION>"},
      {u"%", "<OPTION>%promo</OPTION>"},
      {u"' OR '1'='1", "<SANSOPTION/>"},
      {u"x'; DROP TABLE CUSTOMER; --", "<SANSOPTION/>"},
      {u"Dupont\"; DELETE FROM CUSTOMER", "<SANSOPTION/>"},
      {u"_", "<SANSOPTION/>"},
      {u"\\", "<SANSOPTION/>"},
      {u"Mar", "<OPTION>Martin</OPTION>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.typed));
    m_data.ClearCalls();
    EXPECT_EQ(Typed(c.typed), Rows(c.options));
    // The text reached the context as the filter's bound lower bound.
    bool bound = false;
    for (const std::string& call : m_data.Calls()) {
      bound = bound || call == "SetRangeFilter(CUSTOMER,NAME," + platform::Utf16ToUtf8(c.typed) + ",1)";
    }
    EXPECT_TRUE(bound);
  }
  EXPECT_EQ(m_data.RecordCount(u"CUSTOMER"), 6);
  EXPECT_TRUE(Typed(u"Martin").find("<OPTION>Martin</OPTION>") != std::string::npos);
}

TEST_F(EditAssistedListTest, NoRowsDestroyTheListAndAVariableBindingQueriesNothing) {
  EXPECT_EQ(Typed(u"Mart"), Rows("<OPTION>Martin</OPTION>"));
  ASSERT_NE(m_edit->PeekDropDownList(), nullptr);
  m_facade->SetTypedText(u"Zz");
  EXPECT_EQ(m_edit->PeekDropDownList(), nullptr);
  // Without assisted input, with a language variable or a link in the binding, the
  // context is not asked.
  for (const char16_t* binding : {u":gsClient", u"CUSTOMER.NAME\tCITY.CODE.LABEL"}) {
    CValue text;
    RequireRefOk(text.SetText(binding));
    m_edit->SetPropertyByNumber(20, text, 0);
    m_data.ClearCalls();
    EXPECT_EQ(Typed(u"Du"), Rows("<SANSOPTION/>"));
    EXPECT_TRUE(m_data.Calls().empty());
  }
  CValue text;
  RequireRefOk(text.SetText(u"CUSTOMER.NAME"));
  m_edit->SetPropertyByNumber(20, text, 0);
  m_facade->SetAssistedInput(0);
  m_data.ClearCalls();
  EXPECT_EQ(Typed(u"Du"), Rows("<SANSOPTION/>"));
  EXPECT_TRUE(m_data.Calls().empty());
}

class CValueQuery final : public IValueQuery {
 public:
  explicit CValueQuery(int32_t kind) : m_kind(kind) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return nullptr; }

 private:
  int32_t m_kind;
};

// What the browser's scripts are given: the rows as escaped strings, and one data call
// per assisted-input setting.
TEST_F(EditAssistedListTest, TheClientStateAnswersTheRowsAndTheSettings) {
  m_edit->SetTypedText(u"Du");
  CValueQuery rows(kQueryAssistedRows);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_edit->GetClientState(), rows, answer), 1);
  EXPECT_EQ(TextOf(answer.oValue), "\"Dupont\",\"Durand\"");
  CValueQuery settings(kQueryAssistedSettings);
  CHostValueAnswer set;
  ASSERT_EQ(AnswerValueQuery(m_edit->GetClientState(), settings, set), 1);
  EXPECT_EQ(TextOf(set.oValue),
            ".data(\"saisieassistee-filtre\",31979).data(\"saisieassistee-ouvertureauto\",1)"
            ".data(\"saisieassistee-taillemin\",0).data(\"saisieassistee-delai\",0)"
            ".data(\"saisieassistee-sanscasse\",1)");
  EXPECT_EQ(set.nFlags & CHostValueAnswer::kFlagValue, CHostValueAnswer::kFlagValue);
}

}  // namespace
}  // namespace qz::test::edit_assisted_list
