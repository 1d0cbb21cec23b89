// Loopers on the production road: both kinds built through the registry on a page
// attached to the stand-in host, saved and loaded back with the page; in the request,
// rows grouped by a break on lines of two rows, the looper's list part of the AJAX
// answer read back with an XML parser, and the looper's client state (its rows'
// cells, its current row and its state text) read back with a JSON parser.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <rapidjson/reader.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/framework/items/BreakPair.h"
#include "controls/loopers/BreakControl.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace looper_kind_test {

// The page's looper "BOUCLE": an edit and an HTML text repeated on lines of two rows,
// with attribute columns for their values; and an LLOOP in storage mode 1.
void FillPage(CPage* page) {
  auto* looper = AddKind<CLooperKind>(page, kTypeLooper, "BOUCLE");
  ASSERT_NE(looper, nullptr);
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeEdit, looper, false, made), 1);
  made->SetName(u"SAI_Nom");
  looper->AddChild(made, true);
  made->Release();
  ASSERT_EQ(looper->AddColumn(u"GROUPE", kTypeStatic, -1, false), 0);
  ASSERT_EQ(looper->AddColumn(u"NOM", kTypeStatic, -1, false), 1);
  // A break on the item GROUPE, which the first column shows; its header band is 30
  // high, and the looper's rows 22 and 44.
  looper->GetTableColumn(0)->BindToItem(u"GROUPE");
  ASSERT_EQ(looper->AddBreak(u"GROUPE"), 0);
  looper->SetBandHeight(0, true, 30);
  looper->SetRowHeights(22, 44);
  // The header band shows an edit: the page lists it, and forgets it when it goes.
  auto* header = dynamic_cast<CContainerElement*>(looper->GetBand(0, true));
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(CreateControl(kTypeEdit, header, false, made), 1);
  made->SetName(u"SAI_Total");
  header->AddChild(made, true);
  made->Release();
  looper->SetPropertyByNumber(100, TextValue("2"), 0);
  looper->SetExtraText(u"texte");
  looper->SetBrowserMode(1);
  auto* loop = AddKind<CLLoopKind>(page, kTypeLLooper, "BOUCLE_L");
  ASSERT_NE(loop, nullptr);
  loop->SetStorageMode(1, false);
}


// The JSON text's keys and strings in order ("k:" before a key), read in place by the
// parser (no stack of its own: the reader keeps strings where they are).
class CJsonTokens final : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CJsonTokens> {
 public:
  bool Default() { return true; }
  bool Key(const char* text, rapidjson::SizeType n, bool) {
    tokens.push_back("k:" + std::string(text, n));
    return true;
  }
  bool String(const char* text, rapidjson::SizeType n, bool) {
    tokens.push_back(std::string(text, n));
    return true;
  }
  std::vector<std::string> tokens;
};

bool ParseJson(std::string text, CJsonTokens& handler) {
  text.append(4, '\0');
  rapidjson::InsituStringStream stream(text.data());
  rapidjson::Reader reader;
  return !reader.Parse<rapidjson::kParseInsituFlag>(stream, handler).IsError();
}

std::unique_ptr<CPendingListAnswer> Pending(CElement* control, int64_t start, int32_t count, int64_t total) {
  const int32_t words[10] = {static_cast<int32_t>(start), 0, count, static_cast<int32_t>(total), 0, 0, 0, 1, 0, 0};
  return std::make_unique<CPendingListAnswer>(control, words, nullptr);
}

class LooperKindTest : public AjaxFixture {
 protected:
  std::string ListPart(CElement* looper, int64_t rows) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    const int32_t start = writer.GetUsed();
    const auto pending = Pending(looper, 0, static_cast<int32_t>(rows), rows);
    EXPECT_TRUE(writer.WriteListAnswer(*pending));
    return std::string(writer.View().substr(static_cast<size_t>(start)));
  }
  static CHostValueAnswer Ask(CClientState& state, int32_t kind) {
    CKindQuery query(kind);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(state, query, answer), 1) << kind;
    return answer;
  }
};

TEST_F(LooperKindTest, ALooperWithABreakThroughTheRequestRoad) {
  CElementRef page(StableLoadedPage(u"PAGE_Boucle", FillPage));
  auto* loaded = static_cast<CPage*>(page.Get());
  auto* looper = dynamic_cast<CLooperKind*>(loaded->FindElementByName("BOUCLE", false));
  ASSERT_NE(looper, nullptr);
  ASSERT_EQ(looper->GetColumnCount(), 2);
  EXPECT_NE(dynamic_cast<CLooperColumnKind*>(looper->GetTableColumn(1)), nullptr);
  // The break and the heights came back with the page.
  ASSERT_EQ(looper->GetBreakCount(), 1);
  EXPECT_EQ(std::u16string(looper->GetBreakText(0)), u"GROUPE");
  // Preparing the output resolves the break's column again (it is not saved).
  EXPECT_EQ(looper->GetBreakColumn(0), -1);
  looper->PrepareOutput(0);
  EXPECT_EQ(looper->GetBreakColumn(0), 0);
  EXPECT_EQ(looper->GetBandHeightOf(0, true), 30);
  EXPECT_EQ(looper->GetRowHeight(0), 22);
  EXPECT_EQ(looper->GetRowHeight(1), 44);
  EXPECT_EQ(looper->GetRowsPerLine(), 2);
  EXPECT_EQ(std::u16string(looper->GetExtraText().GetText()), u"texte");
  auto* loop = dynamic_cast<CLLoopKind*>(loaded->FindElementByName("BOUCLE_L", false));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetStorageMode(), 1);
  EXPECT_FALSE(loop->HasPlaceholder());

  // The request: five rows in two groups by the break on GROUPE, the second group
  // folded from its header band while row 3, its first, is current.
  for (const char16_t* row : {u"A\tAnn", u"A\tBob", u"A\tCid", u"B\t<b>Dan</b>", u"B\tEve"}) {
    ASSERT_GE(looper->AddRowFromText(row, 0), 0);
  }
  auto* header = dynamic_cast<CBreakControl*>(looper->GetBand(0, true));
  ASSERT_NE(header, nullptr);
  looper->SetCurrentRow(3, 0);
  CValue folded;
  (void)folded.SetBoolean(1);
  header->SetPropertyByNumber(72, folded, 0);
  EXPECT_TRUE(looper->UsesClientStateWriter());

  // The list part: each group starts a line, so row 3 opens line 2.
  const std::string part = ListPart(looper, 5);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_buffer(part.data(), part.size())) << part;
  const pugi::xml_node list = xml.child("LISTE");
  EXPECT_EQ(std::string(list.attribute("TYPE").value()), "11");
  EXPECT_EQ(list.attribute("RUPTURES").as_int(), 1);
  struct Cell {
    int line;
    int column;
  } expected[] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}};
  int i = 0;
  for (const pugi::xml_node row : list.child("LIGNES").children("LIGNE")) {
    ASSERT_LT(i, 5);
    EXPECT_EQ(row.attribute("NUMERO").as_int(), i);
    EXPECT_EQ(row.attribute("LIGNEEFF").as_int(), expected[i].line) << i;
    EXPECT_EQ(row.attribute("COLONNEEFF").as_int(), expected[i].column) << i;
    ++i;
  }
  EXPECT_EQ(i, 5);

  // The client state: the rows' cells (the HTML text of an HTML column goes raw), the
  // current row plus one, and the state text with the group records.
  CLooperClientState& state = looper->GetClientState();
  const std::string members = TextOf(Ask(state, kQueryStateMembers).oValue);
  CJsonTokens json;
  ASSERT_TRUE(ParseJson(members, json)) << members;
  ASSERT_FALSE(json.tokens.empty());
  EXPECT_EQ(json.tokens[0], "k:m_tabLignes");
  // The edits' attribute columns (the row's and the band's) came with the output
  // preparation: five rows of four cells, 1 + 5 * 9 tokens; row 3 holds the markup as
  // it is.
  const std::vector<std::string> rowFour = {
      "k:m_tabCellules", "k:m_oContenu", "B", "k:m_oContenu", "<b>Dan</b>", "k:m_oContenu", "", "k:m_oContenu", ""};
  ASSERT_EQ(json.tokens.size(), 46u);
  EXPECT_EQ(std::vector<std::string>(json.tokens.begin() + 28, json.tokens.begin() + 37), rowFour);
  CHostValueAnswer row = Ask(state, kQueryCurrentRow);
  int64_t current = 0;
  ASSERT_EQ(row.oValue.GetInt64Widened(current), 0);
  EXPECT_EQ(current, 4);
  // The state text: no filters, four columns in order, the group records of rows 0
  // and 3 (the second group folded).
  EXPECT_EQ(TextOf(Ask(state, kQueryTableStateText).oValue), ",4;0;1;2;3,0.0..;3.1..");
  // The LLOOP's writer writes no rows and leaves the current row to the base.
  EXPECT_TRUE(loop->UsesClientStateWriter());
  EXPECT_EQ(TextOf(Ask(loop->GetClientState(), kQueryStateMembers).oValue), "{}");
  CKindQuery rowQuery(kQueryCurrentRow);
  CHostValueAnswer none;
  EXPECT_EQ(AnswerValueQuery(loop->GetClientState(), rowQuery, none), 0);
  // Nor does it write the list part, whatever its client mode.
  CKindQuery listPart(17);
  EXPECT_EQ(AnswerValueQuery(loop->GetClientState(), listPart, none), 0);
  EXPECT_EQ(TextOf(Ask(loop->GetClientState(), kQueryTableStateText).oValue), "");
  // Client mode: 1 while server-paged, else 2.
  EXPECT_EQ(looper->GetClientMode(), 2);
  looper->SetBrowserMode(0);
  EXPECT_EQ(looper->GetClientMode(), 1);
  EXPECT_EQ(TextOf(Ask(state, kQueryStateMembers).oValue), "{}");
}

// A looper in an image's row: the image takes the current row's background.
TEST_F(LooperKindTest, TheCurrentRowsBackground) {
  auto* looper = AddKind<CLooperKind>(m_page, kTypeLooper, "BOUCLE");
  ASSERT_NE(looper, nullptr);
  ASSERT_EQ(looper->AddColumn(u"A", kTypeStatic, -1, false), 0);
  uint32_t colour = 0;
  EXPECT_FALSE(looper->GetCurrentRowBackColour(colour));
  ASSERT_EQ(looper->AddRowFromText(u"x", 0), 0);
  ASSERT_EQ(looper->AddRowFromText(u"y", 0), 1);
  looper->SetCurrentRow(1, 0);
  looper->GetRowStyle(1).SetBackColour(0x123456);
  auto* rows = dynamic_cast<IRowBackground*>(static_cast<CElement*>(looper));
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(rows->GetCurrentRowBackColour(colour));
  EXPECT_EQ(colour, 0x123456u);
}

// The row the browser posts as the looper's value, counted from 1, through the host's
// road (the looper's handler first, then what it leaves set as the value): a row the
// looper has becomes current; any other text is refused with 310015 and the current
// row stays, so that what the browser posts next lands in that row.
TEST_F(LooperKindTest, APostedRowIsTakenOnlyWhenItIsExactlyARow) {
  for (const int32_t type : {kTypeLooper, kTypeLLooper}) {
    SCOPED_TRACE(type);
    CTableControl* looper = type == kTypeLooper
                                ? static_cast<CTableControl*>(AddKind<CLooperKind>(m_page, type, "BOUCLE"))
                                : AddKind<CLLoopKind>(m_page, type, "BOUCLE_L");
    ASSERT_NE(looper, nullptr);
    ASSERT_EQ(looper->AddColumn(u"A", kTypeStatic, -1, false), 0);
    for (const char16_t* row : {u"x", u"y", u"z"}) ASSERT_GE(looper->AddRowFromText(row, 0), 0);
    CIfacePtr<CElementFacade> facade(looper->GetFacade());
    ASSERT_TRUE(facade);
    const auto post = [&](const char* text) {
      auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
      EXPECT_NE(handler, nullptr);
      CXError error;
      const char* left = handler ? handler->ParsePostedValue(text, &error) : nullptr;
      if (handler) handler->Release();
      if (left) {
        (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kPropValue, TextValue(left));
      }
      return error.GetId();
    };
    EXPECT_EQ(post("2"), 0);
    EXPECT_EQ(looper->GetCurrentRow(), 1);
    for (const char* refused :
         {"0", "4", "-1", "1.9", "3.0", "1e308", "2147483648", "99999999999999999999", " 3", "3 ", "+3", "x"}) {
      SCOPED_TRACE(refused);
      EXPECT_EQ(post(refused), errors::kErrIndexOutOfRange);
      EXPECT_EQ(looper->GetCurrentRow(), 1);
    }
    EXPECT_EQ(post("3"), 0);
    EXPECT_EQ(looper->GetCurrentRow(), 2);
    // The tables' form goes on to the host as before.
    EXPECT_EQ(post(",,1..1"), 0);
  }
}

}  // namespace looper_kind_test
}  // namespace qz::test
