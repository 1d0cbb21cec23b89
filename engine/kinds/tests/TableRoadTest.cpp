// A table on a page through the request road: the browser scrolls, sorts, selects and
// edits a cell; each request leaves the page the table's window, whose list part of
// the AJAX answer is read back with an XML parser; the table's client state (its rows
// as JSON and its state text) is read back with a JSON parser, as the browser's
// scripts do. The table's event helper takes the posted layout and selection.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <rapidjson/reader.h>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableFacade.h"
#include "engine/kinds/TableEvents.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/page/PageKinds.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/strings/RefBuffer.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace table_road_test {

// A JSON value as the parser hands it over (objects keep their members in order).
struct CJson {
  enum class Kind { kNull, kBool, kNumber, kString, kObject, kArray } eKind = Kind::kNull;
  bool bValue = false;
  double dValue = 0;
  std::string sValue;
  // An object's member names, and its member values (or an array's items) in order.
  std::vector<std::string> tabKeys;
  std::vector<CJson> tabItems;

  const CJson* Member(const std::string& name) const {
    for (size_t i = 0; i < tabKeys.size() && i < tabItems.size(); ++i) {
      if (tabKeys[i] == name) return &tabItems[i];
    }
    return nullptr;
  }
};

// Builds the tree from the reader's events. The text is parsed in place, so the reader
// never grows a stack of its own.
class CJsonBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CJsonBuilder> {
 public:
  explicit CJsonBuilder(CJson& root) { m_stack.push_back(&root); }
  bool Null() { return Put(CJson{}); }
  bool Bool(bool b) {
    CJson value;
    value.eKind = CJson::Kind::kBool;
    value.bValue = b;
    return Put(std::move(value));
  }
  bool Int(int i) { return Double(i); }
  bool Uint(unsigned u) { return Double(u); }
  bool Int64(int64_t i) { return Double(static_cast<double>(i)); }
  bool Uint64(uint64_t u) { return Double(static_cast<double>(u)); }
  bool Double(double d) {
    CJson value;
    value.eKind = CJson::Kind::kNumber;
    value.dValue = d;
    return Put(std::move(value));
  }
  bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    CJson value;
    value.eKind = CJson::Kind::kString;
    value.sValue.assign(text, length);
    return Put(std::move(value));
  }
  bool StartObject() { return Open(CJson::Kind::kObject); }
  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    m_key.assign(text, length);
    return true;
  }
  bool EndObject(rapidjson::SizeType /*members*/) { return Close(); }
  bool StartArray() { return Open(CJson::Kind::kArray); }
  bool EndArray(rapidjson::SizeType /*items*/) { return Close(); }

 private:
  CJson* Place(CJson value) {
    CJson* top = m_stack.back();
    if (m_first) {
      m_first = false;
      *top = std::move(value);
      return top;
    }
    if (top->eKind == CJson::Kind::kObject) top->tabKeys.push_back(m_key);
    top->tabItems.push_back(std::move(value));
    return &top->tabItems.back();
  }
  bool Put(CJson value) {
    Place(std::move(value));
    return true;
  }
  bool Open(CJson::Kind kind) {
    CJson value;
    value.eKind = kind;
    m_stack.push_back(Place(std::move(value)));
    return true;
  }
  bool Close() {
    m_stack.pop_back();
    return true;
  }

  std::vector<CJson*> m_stack;
  std::string m_key;
  bool m_first = true;
};

bool ParseJson(std::string text, CJson& out) {
  CJsonBuilder builder(out);
  rapidjson::Reader reader;
  rapidjson::InsituStringStream stream(text.data());
  return !reader.Parse<rapidjson::kParseInsituFlag>(stream, builder).IsError();
}

class TableRoadTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_table = AddKind<CTableKind>(m_page, kTypeTable, "TABLE");
    ASSERT_NE(m_table, nullptr);
    ASSERT_EQ(m_table->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
    ASSERT_EQ(m_table->AddColumn(u"NUM", kTypeEdit, -1, false), 1);
    ASSERT_EQ(m_table->AddColumn(u"NOTE", kTypeHtmlText, -1, false), 2);
    for (int32_t i = 0; i < 3; ++i) m_table->GetTableColumn(i)->SetAlias(("COL" + std::to_string(i)).c_str());
    m_table->SetBrowserMode(2);
    for (int i = 0; i < 30; ++i) {
      const std::string row = "nom" + std::to_string(i) + "\t" + std::to_string(i) + "\tnote";
      ASSERT_EQ(m_table->AddRowFromText(platform::Utf8ToUtf16(row), 0), i);
    }
    m_facade = dynamic_cast<CTableFacade*>(m_table->GetFacade());
    ASSERT_NE(m_facade, nullptr);
  }
  void TearDown() override {
    if (m_facade) m_facade->Release();
    AjaxFixture::TearDown();
  }

  // The list part of the answer for the window the table left the page.
  pugi::xml_document WindowAnswer() {
    CPendingListAnswer* pending = m_page->GetPendingListAnswer();
    EXPECT_NE(pending, nullptr);
    pugi::xml_document document;
    if (!pending) return document;
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    const int32_t start = writer.GetUsed();
    EXPECT_TRUE(writer.WriteListAnswer(*pending));
    const std::string part(writer.View().substr(static_cast<size_t>(start)));
    EXPECT_TRUE(document.load_buffer(part.data(), part.size())) << part;
    return document;
  }

  // The rows of the answer: each row's number and the text of its first cell.
  static std::vector<std::pair<int64_t, std::string>> Rows(const pugi::xml_document& answer) {
    std::vector<std::pair<int64_t, std::string>> rows;
    for (pugi::xml_node row : answer.child("LISTE").child("LIGNES").children("LIGNE")) {
      rows.emplace_back(row.attribute("NUMERO").as_llong(), row.child("COLONNE").text().get());
    }
    return rows;
  }

  CJson ClientRows() {
    CKindQuery query(kQueryStateMembers);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(m_table->GetClientState(), query, answer), 1);
    CJson json;
    CRefBuffer bytes;
    EXPECT_EQ(answer.oValue.GetBuffer(bytes), 0);
    const std::string text(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
    EXPECT_TRUE(ParseJson(text, json)) << text;
    return json;
  }

  CTableKind* m_table = nullptr;
  CTableFacade* m_facade = nullptr;
};

TEST_F(TableRoadTest, ScrollSortSelectAndEditThroughTheRequestRoad) {
  CXError error;
  // Scroll: rows 25 to 34 asked of 30 rows: the last ten.
  ASSERT_EQ(m_facade->RequestWindow(25, 10, 0, -1, 0, u"", &error), 1);
  pugi::xml_document answer = WindowAnswer();
  EXPECT_STREQ(answer.child("LISTE").attribute("NOMBRE").value(), "30");
  std::vector<std::pair<int64_t, std::string>> rows = Rows(answer);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{20, "nom20"}));
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{29, "nom29"}));

  // Sort on the names, descending: "nom9" comes first; the answer names the sort.
  ASSERT_EQ(m_facade->RequestWindow(0, 3, 0, 0, 1, u"", &error), 1);
  answer = WindowAnswer();
  EXPECT_STREQ(answer.child("LISTE").attribute("TRI").value(), "0");
  EXPECT_STREQ(answer.child("LISTE").attribute("SENS").value(), "1");
  rows = Rows(answer);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second, "nom9");
  EXPECT_EQ(rows[1].second, "nom8");
  EXPECT_EQ(rows[2].second, "nom7");

  // Select: the posted rows are the answer's selection.
  ASSERT_EQ(m_facade->ApplyPostedSelection(u"2", -1, 0, 0, &error), 1);
  ASSERT_EQ(m_facade->RequestWindow(0, 3, 0, -1, 0, u"", &error), 1);
  answer = WindowAnswer();
  std::vector<std::string> selected;
  for (pugi::xml_node row : answer.child("LISTE").child("SELECTIONS").children("SELECTION")) {
    selected.emplace_back(row.text().get());
  }
  EXPECT_EQ(selected, std::vector<std::string>{"2"});

  // Edit a cell: the row posted by the browser, markup and all, comes back as text
  // (the HTML column takes no input: the program fills it).
  const std::vector<std::string> posted = {"Zoé <b>&</b>", "7", "ignored"};
  ASSERT_EQ(m_facade->ApplyPostedRow(2, 3, 1, &posted, &error), 1);
  ASSERT_TRUE(m_table->SetCellValue(int32_t{2}, int64_t{2}, TextValue("<i>note</i>")));
  ASSERT_EQ(m_facade->RequestWindow(0, 3, 0, -1, 0, u"", &error), 1);
  rows = Rows(WindowAnswer());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].second, "Zoé <b>&</b>");

  // The client state: every row, each cell's content a JSON string; the HTML column is
  // marked, not written raw.
  const CJson state = ClientRows();
  const CJson* lines = state.Member("m_tabLignes");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->tabItems.size(), 30u);
  const CJson* cells = lines->tabItems[2].Member("m_tabCellules");
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(cells->tabItems.size(), 3u);
  EXPECT_EQ(cells->tabItems[0].Member("m_oContenu")->sValue, "Zoé <b>&</b>");
  EXPECT_EQ(cells->tabItems[0].Member("m_bHTML"), nullptr);
  const CJson* html = cells->tabItems[2].Member("m_oContenu");
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(html->eKind, CJson::Kind::kString);
  EXPECT_EQ(html->sValue, "<i>note</i>");
  ASSERT_NE(cells->tabItems[2].Member("m_bHTML"), nullptr);
  EXPECT_TRUE(cells->tabItems[2].Member("m_bHTML")->bValue);
}

// A cell's value stored through the table runs that row's display event again (the
// table's change notification); a row without cells stores nothing and runs nothing.
TEST_F(TableRoadTest, AStoredCellRunsItsRowsDisplayEventAgain) {
  struct CSeen {
    CTableKind* pTable;
    std::vector<int64_t> tabRows;  // the row of each display event
  } seen{m_table, {}};
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto* s = static_cast<CSeen*>(argument);
        if ((event & 0xFFFF) == 19) s->tabRows.push_back(s->pTable->GetDisplayEventRow());
      },
      &seen);
  CValue value;
  RequireRefOk(value.SetText(u"autre"));
  EXPECT_TRUE(m_table->SetCellValue(0, int64_t{4}, value));
  EXPECT_FALSE(m_table->SetCellValue(0, int64_t{40}, value));
  m_exec.SetEventHook(nullptr, nullptr);
  EXPECT_EQ(seen.tabRows, std::vector<int64_t>{4});
  CValue shown;
  m_table->GetCellValue(shown, 4, 0);
  EXPECT_EQ(TextOf(shown), "autre");
}

TEST_F(TableRoadTest, HtmlCellsThatCloseTheirStringStayInside) {
  // Content that would end a raw JSON value or a script: it must come back unchanged.
  const std::string hostile = "\"}];alert(1);//</script><b>\u2028";
  ASSERT_TRUE(m_table->SetCellValue(int32_t{2}, int64_t{0}, TextValue(hostile.c_str())));
  const CJson state = ClientRows();
  const CJson* lines = state.Member("m_tabLignes");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->tabItems.size(), 30u);
  EXPECT_EQ(lines->tabItems[0].Member("m_tabCellules")->tabItems[2].Member("m_oContenu")->sValue, hostile);
  // Browser mode 1 keeps no rows in the client state.
  m_table->SetBrowserMode(1);
  EXPECT_EQ(ClientRows().Member("m_tabLignes"), nullptr);
  // Nor does a table that shows no rows.
  m_table->SetBrowserMode(2);
  m_table->DeleteAllRows();
  ASSERT_EQ(m_table->GetRowCount(), 0);
  EXPECT_EQ(ClientRows().Member("m_tabLignes"), nullptr);
}

TEST_F(TableRoadTest, TheStateTextAndThePostedValue) {
  CKindQuery query(kQueryTableState);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, answer), 1);
  // No filter: the text starts with the empty base64 section.
  EXPECT_EQ(TextOf(answer.oValue), ",3;0;1;2,");
  m_table->SetColumnFilter(0, u"nom1");
  CHostValueAnswer filtered;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, filtered), 1);
  // "0 TAB NOM TAB 31979 TAB nom1 TAB 16" (the filter's operator: starts with) in base64.
  EXPECT_EQ(TextOf(filtered.oValue), "MAlOT00JMzE5NzkJbm9tMQkxNg==,3;0;1;2,");
  m_table->SetColumnFilter(0, u"");

  // The posted value: the layout, a complete column order, the rows and cells.
  std::unique_ptr<CControlEventHelperBase> helper(m_table->CreateEventHelper(2));
  auto* events = dynamic_cast<CTableEventHelper*>(helper.get());
  ASSERT_NE(events, nullptr);
  m_table->SetConfiguredSelectionMode(4);
  CXError error;
  EXPECT_EQ(events->ParsePostedValue("bGF5b3V0,2;0;1,3..1.;;4..1.", &error), nullptr);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(events->GetPostedLayout(), "layout");
  EXPECT_EQ(m_table->GetColumnOrder(), (std::vector<int32_t>{2, 0, 1}));
  std::vector<int64_t> rows = m_table->GetSelection();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int64_t>{3, 4}));
  // An order that repeats or leaves out a column, or names one outside, is not taken
  // (the last, no number, refused with its error).
  for (const char* order : {",0;0;1,", ",0;1,", ",0;1;3,", ",0;1;-2,"}) {
    EXPECT_EQ(events->ParsePostedValue(order, &error), nullptr);
    EXPECT_EQ(m_table->GetColumnOrder(), (std::vector<int32_t>{2, 0, 1})) << order;
  }
}

// A posted row, column or break number that is not exactly one of the table's refuses
// the whole post with 310015: the layout, the column order, the selection and the group
// states stay as they were.
TEST_F(TableRoadTest, ALooseNumberRefusesThePostAndChangesNothing) {
  ASSERT_EQ(m_table->AddBreakAt(-1), 0);
  m_table->SetConfiguredSelectionMode(4);
  ASSERT_EQ(PostAsHost(m_table, ",2;0;1,3..1."), 0);
  const auto unchanged = [&] {
    auto* events = dynamic_cast<CTableEventHelper*>(m_table->GetEventHelper());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->GetPostedLayout(), "");
    EXPECT_EQ(m_table->GetColumnOrder(), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(m_table->GetSelection(), std::vector<int64_t>{3});
    EXPECT_EQ(m_table->GetGroupState(3, 0), 0);
  };
  unchanged();
  // As a row, a column and a break level, each beside numbers the table takes: a row
  // or break the table does not have is refused too, a column only when it is no
  // number (an order that does not name every column is left out, as specified).
  std::vector<std::string> posts;
  for (const char* number : kLooseNumbers) {
    posts.push_back("bGF5b3V0,1;0;2," + std::string(number) + "..1.;4..1.");
    posts.push_back("bGF5b3V0,1;0;" + std::string(number) + ",4.0.1.");
    posts.push_back("bGF5b3V0,1;0;2,4.0.1.;3." + std::string(number) + ".1.");
  }
  for (const char* row : {"", "x", "30", "99999999999999999999"}) {
    posts.push_back("bGF5b3V0,1;0;2," + std::string(row) + "..1.;4..1.");
  }
  for (const char* column : {"", "x", "99999999999999999999"})
    posts.push_back("bGF5b3V0,1;0;" + std::string(column) + ",4..1.");
  for (const char* level : {"x", "1", "0!x"}) posts.push_back("bGF5b3V0,1;0;2,4.0.1.;3." + std::string(level) + ".1.");
  for (const std::string& post : posts) {
    SCOPED_TRACE(post);
    EXPECT_EQ(PostAsHost(m_table, post.c_str()), errors::kErrIndexOutOfRange);
    unchanged();
  }
  // The column of a chosen cell, too.
  m_table->SetHostOption(1, true);
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  for (const char* column : kLooseNumbers) {
    SCOPED_TRACE(column);
    m_web.SetParameter(m_request, "QZ_PARAM_", column);
    CValue row;
    static_cast<void>(row.SetInt64(5));
    EXPECT_EQ(PostAsHost(m_table, nullptr, kTableEventCellChosen, &row), errors::kErrIndexOutOfRange);
    EXPECT_EQ(m_table->GetSelection(), std::vector<int64_t>{3});
  }
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

TEST_F(TableRoadTest, GroupStatesInTheStateTextAndThePostedValue) {
  // A break on the NOTE column: every row holds "note", one group from row 0.
  ASSERT_EQ(m_table->AddBreakAt(-1), 0);
  m_table->SetBreakSavedColumn(0, 2);
  ASSERT_TRUE(m_table->SetCellValue(int32_t{2}, int64_t{3}, TextValue("autre")));
  CKindQuery query(kQueryTableState);
  CHostValueAnswer before;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, before), 1);
  // Rows 0, 3 and 4 start groups (open).
  EXPECT_EQ(TextOf(before.oValue), ",3;0;1;2,0.0..;3.0..;4.0..");

  // The browser collapsed the group at row 3: the rows it hides are listed with
  // their flag.
  std::unique_ptr<CControlEventHelperBase> helper(m_table->CreateEventHelper(2));
  CXError error;
  EXPECT_EQ(helper->ParsePostedValue(",,3.0.", &error), nullptr);
  EXPECT_EQ(m_table->GetGroupState(3, 0), 1);
  EXPECT_EQ(m_table->GetGroupState(0, 0), 0);
  CHostValueAnswer after;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, after), 1);
  EXPECT_EQ(TextOf(after.oValue), ",3;0;1;2,0.0..;3.1..;4.0..");
}

TEST_F(TableRoadTest, RowsTheirGroupsSkipHaveNoRecordInTheStateText) {
  // Break 0 on NOTE (rows 0 to 2 one group, row 3 "autre", 4 on another), break 1 on
  // NUM: every row starts a group of level 1.
  ASSERT_EQ(m_table->AddBreakAt(-1), 0);
  m_table->SetBreakSavedColumn(0, 2);
  ASSERT_EQ(m_table->AddBreakAt(-1), 1);
  m_table->SetBreakSavedColumn(1, 1);
  ASSERT_TRUE(m_table->SetCellValue(int32_t{2}, int64_t{3}, TextValue("autre")));
  // The browser collapsed the outer group of row 0.
  std::unique_ptr<CControlEventHelperBase> helper(m_table->CreateEventHelper(2));
  CXError error;
  EXPECT_EQ(helper->ParsePostedValue(",,0.0.", &error), nullptr);
  CKindQuery query(kQueryTableState);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, answer), 1);
  const std::string text = TextOf(answer.oValue);
  std::vector<std::string> records;
  const std::string rows = text.substr(text.rfind(',') + 1);
  for (size_t at = 0; at <= rows.size();) {
    const size_t end = std::min(rows.find(';', at), rows.size());
    records.push_back(rows.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(records.size(), 3u) << text;
  EXPECT_EQ(records[0], "0.1!1..") << text;
  // Rows 1 and 2 lie in the collapsed group: no records; row 3 starts its groups.
  EXPECT_EQ(records[1].substr(0, 2), "3.") << text;
}

TEST_F(TableRoadTest, TheListPartOfClientModeOne) {
  CKindQuery query(kQueryTableListPart);
  // Rows built by the browser (mode 2): no list part.
  CHostValueAnswer none;
  EXPECT_EQ(AnswerValueQuery(m_table->GetClientState(), query, none), 0);
  m_table->SetBrowserMode(1);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_table->GetClientState(), query, answer), 1);
  EXPECT_EQ(answer.nFlags & 3u, 1u);
  CRefBuffer bytes;
  ASSERT_EQ(answer.oValue.GetBuffer(bytes), 0);
  pugi::xml_document part;
  ASSERT_TRUE(part.load_buffer(bytes.GetText(), static_cast<size_t>(bytes.GetLength())))
      << std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
  EXPECT_STREQ(part.child("LISTE").attribute("NOMBRE").value(), "30");
  EXPECT_TRUE(part.child("LISTE").child("LIGNES"));
}

TEST_F(TableRoadTest, APostedSelectionAsksForTheWindowDuringARequest) {
  CXError error;
  // Outside a request the page is left as it was.
  ASSERT_EQ(m_facade->ApplyPostedSelection(u"4", -1, 0, 5, &error), 1);
  EXPECT_EQ(m_page->GetPendingListAnswer(), nullptr);
  m_page->BeginRequestTracking();
  ASSERT_EQ(m_facade->ApplyPostedSelection(u"6", -1, 3, 5, &error), 1);
  const std::vector<std::pair<int64_t, std::string>> rows = Rows(WindowAnswer());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{3, "nom3"}));
  EXPECT_EQ(m_table->GetSelection(), std::vector<int64_t>{6});
  m_page->EndRequestTracking();
}

TEST_F(TableRoadTest, ARowClickPassesToAControlOfTheRow) {
  std::unique_ptr<CControlEventHelperBase> helper(m_table->CreateEventHelper(2));
  CXError error;
  // A click with no data goes on.
  EXPECT_EQ(helper->ProcessEvent(kTableEventRowClick, nullptr, &error), kEventGoOn);
  // A reference to a column of the table: the click is that control's.
  CValue column;
  RequireRefOk(column.SetElementRef(m_table->GetTableColumn(1)->GetElementObject()));
  EXPECT_EQ(helper->ProcessEvent(kTableEventRowClick, &column, &error), kEventGoOn);
  // The table itself, another control of the page, or a plain value: refused.
  auto* other = AddKind<CTableKind>(m_page, kTypeTable, "AUTRE");
  ASSERT_NE(other, nullptr);
  for (CElement* element : {static_cast<CElement*>(m_table), static_cast<CElement*>(other)}) {
    CValue reference;
    RequireRefOk(reference.SetElementRef(element->GetElementObject()));
    EXPECT_EQ(helper->ProcessEvent(kTableEventRowClick, &reference, &error), kEventRefused);
  }
  CValue number;
  number.SetInt(3);
  EXPECT_EQ(helper->ProcessEvent(kTableEventRowClick, &number, &error), kEventRefused);
}

TEST_F(TableRoadTest, ChosenCells) {
  std::unique_ptr<CControlEventHelperBase> helper(m_table->CreateEventHelper(2));
  CXError error;
  // The table takes cell events only with its option bit 1.
  m_table->SetHostOption(1, false);
  EXPECT_EQ(helper->CheckEvent(kTableEventCellChosen, 0, &error), kEventRefused);
  EXPECT_EQ(error.GetId(), 310165);
  m_table->SetHostOption(1, true);
  // (-1, -1) and (-1, 0x7FFFFFFF) choose nothing.
  for (int64_t packed : {int64_t{-1}, int64_t{0x7FFFFFFFFFFFFFFF}}) {
    CValue none;
    static_cast<void>(none.SetInt64(packed));
    EXPECT_EQ(helper->ProcessEvent(kTableEventCellChosen, &none, &error), kEventGoOn);
  }
  EXPECT_EQ(m_table->GetSelectionCount(), 0);
  // A row outside the table: nothing, no refusal.
  CValue outside;
  static_cast<void>(outside.SetInt64(500));
  EXPECT_EQ(helper->ProcessEvent(kTableEventCellChosen, &outside, &error), kEventGoOn);
  EXPECT_EQ(m_table->GetSelectionCount(), 0);

  // A table in its cell mode takes them first, even when it browses a data file.
  m_table->SetHostOption(1, false);
  m_table->SetSourceKind(kSourceBrowsedFile);
  const struct {
    int32_t mode;
    int32_t state;
    int32_t answer;
  } modes[] = {{5, 0, kEventGoOn}, {3, 0, kEventRefused}, {5, 1, kEventRefused}};
  for (const auto& m : modes) {
    m_table->SetSelectionMode(m.mode);
    m_table->SetPropertyByNumber(12, CValue::CValueFromInt(m.state), 0);
    CXError refused;
    EXPECT_EQ(helper->CheckEvent(kTableEventCellChosen, 0, &refused) == kEventRefused ? kEventRefused : kEventGoOn,
              m.answer)
        << m.mode << " " << m.state;
  }
}

// The list part of each answer tells the browser what to drop of the rows it keeps:
// everything ("RESETTABLE" 1) after a sort or after the filters were applied again or
// removed, the changed rows outside the window (2) otherwise, nothing when the window
// carries every change. What an answer carried is not announced again.
TEST_F(TableRoadTest, TheListPartTellsTheBrowserWhichKeptRowsChanged) {
  const struct Case {
    const char* what;
    int64_t changedRow;  // announced before the request, -1 none
    int32_t column;
    int32_t operation;
    const char16_t* text;
    const char* total;
    const char* reset;  // the attribute, "" when absent
    size_t rows;
  } cases[] = {
      {"scroll", -1, -1, 0, u"", "30", "", 5},
      {"filter", -1, 0, kFilterContains, u"1", "12", "1", 5},
      {"after the filter", -1, -1, 0, u"", "12", "", 5},
      {"a row outside", 8, -1, 0, u"", "12", "2", 5},
      {"after the row outside", -1, -1, 0, u"", "12", "", 5},
      {"a row inside", 3, -1, 0, u"", "12", "", 5},
      {"sort", -1, 1, 1, u"", "12", "1", 5},
      {"filter removed", -1, 0, 2, u"", "30", "1", 5},
  };
  for (const Case& c : cases) {
    if (c.changedRow >= 0) m_table->NotifyChange(1, CTableControl::kChangeOneRow, c.changedRow);
    CXError error;
    ASSERT_EQ(m_facade->RequestWindow(0, 5, 0, c.column, c.operation, c.text, &error), 1) << c.what;
    pugi::xml_document answer = WindowAnswer();
    const pugi::xml_node list = answer.child("LISTE");
    EXPECT_STREQ(list.attribute("NOMBRE").value(), c.total) << c.what;
    EXPECT_STREQ(list.attribute("RESETTABLE").value(), c.reset) << c.what;
    EXPECT_EQ(Rows(answer).size(), c.rows) << c.what;
    // Once written, nothing of it is announced again.
    EXPECT_FALSE(m_table->IsAllChanged()) << c.what;
    EXPECT_EQ(m_table->GetChangedFrom(), -1) << c.what;
    EXPECT_TRUE(m_table->GetChangedRows().empty()) << c.what;
  }
  // The filtered rows are those holding a "1" in their name.
  CXError error;
  ASSERT_EQ(m_facade->RequestWindow(0, 3, 0, 0, kFilterContains, u"1", &error), 1);
  const std::vector<std::pair<int64_t, std::string>> rows = Rows(WindowAnswer());
  const std::vector<std::pair<int64_t, std::string>> expected = {{0, "nom1"}, {1, "nom10"}, {2, "nom11"}};
  EXPECT_EQ(rows, expected);
}

// A table recorded whole (a language function filtered it) has its rows refreshed
// from scratch once: the access list's end tells it the browser has every change.
TEST_F(TableRoadTest, AWholeTableRefreshAfterAFilterResetsTheRowsOnce) {
  CValue one;
  RequireRefOk(one.SetText(u"2"));
  m_table->AddColumnFilter(0, kFilterContains, one);
  ASSERT_EQ(m_table->GetRowCount(), 12);  // nom2, nom12, nom20 to nom29
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  for (const bool reset : {true, false}) {
    const std::string body = Body(Answer({{m_table, -1}}, renderer));
    ASSERT_NE(body.find("<LIGNES DEBUT=\"1\" NOMBRE=\"12\""), std::string::npos) << body;
    EXPECT_EQ(body.find("RESETTABLE=\"1\"") != std::string::npos, reset) << body;
    EXPECT_FALSE(m_table->IsAllChanged());
  }
}

// Tracking alone: the filters applied again change every row, also when they leave
// the same rows, and a table browsing its file is left to its file.
TEST_F(TableRoadTest, ApplyingTheFiltersChangesEveryRow) {
  m_table->ApplyFilters();
  EXPECT_TRUE(m_table->IsAllChanged());
  m_table->ResetTracking(-1);
  m_table->SuspendTracking(true);
  m_table->ApplyFilters();
  EXPECT_FALSE(m_table->IsAllChanged());
  m_table->SuspendTracking(false);
  m_table->NotifyChange(1, CTableControl::kChangeRowsFrom, 4);
  m_table->OnAccessEnd(21);  // another property's access: the changes stay
  EXPECT_EQ(m_table->GetChangedFrom(), 4);
  m_table->OnAccessEnd(-1);
  EXPECT_EQ(m_table->GetChangedFrom(), -1);
}

// The page's init walk reaches what the table keeps outside its children: the init
// events of its bands (in break order), then the table's own, then its columns', then
// the controls after it; each once.
TEST_F(TableRoadTest, TheInitWalkRunsTheTablesBandsAndColumns) {
  ASSERT_EQ(m_table->AddBreakAt(-1), 0);
  m_table->SetBreakSavedColumn(0, 0);
  auto* after = AddKind<CControl>(m_page, kTypeEdit, "AFTER");
  ASSERT_NE(after, nullptr);
  // Events other than event 0 run while the page opens.
  m_page->SetFlagsBits(CPage::kFlagOpening);
  const size_t before = Calls("Exec.RunEventCode").size();
  m_page->RunLoadEvents(nullptr, true);
  std::vector<uint64_t> expected = {m_table->GetBand(0, true)->GetUniqueId(), m_table->GetBand(0, false)->GetUniqueId(),
                                    m_table->GetUniqueId()};
  for (int32_t i = 0; i < m_table->GetColumnCount(); ++i) expected.push_back(m_table->GetTableColumn(i)->GetUniqueId());
  expected.push_back(after->GetUniqueId());
  std::vector<uint64_t> ran;
  const auto calls = Calls("Exec.RunEventCode");
  for (size_t i = before; i < calls.size(); ++i) {
    if (calls[i].anArgs[2] == 12 + 0xD0000) ran.push_back(static_cast<uint64_t>(calls[i].anArgs[1]));
  }
  EXPECT_EQ(ran, expected);
}

// A table's sort item reaches the page's parameter value during an AJAX request that
// concerns that table (the one whose source the page's parameter name names, in any
// case), and only then.
TEST_F(TableRoadTest, TheSortItemOfTheRequestsTableIsThePagesParameterValue) {
  auto* table = AddKind<CTableKind>(m_page, kTypeTable, "CUSTOMERS");
  ASSERT_NE(table, nullptr);
  table->SetSourceName(u"Customers");
  // A table without a source is found by no text.
  EXPECT_EQ(m_page->FindTableByText(u""), nullptr);
  EXPECT_EQ(m_page->FindTableByText(u"customers"), table);
  const auto setText = [](CElement* element, int32_t property, const char16_t* text) {
    CValue value;
    RequireRefOk(value.SetText(text));
    element->SetPropertyByNumber(property, value, 0);
  };
  setText(m_page, 22, u"CUSTOMERS");
  setText(m_page, 23, u"ID");
  const struct Case {
    int32_t requestKind;
    CElement* table;
    const char16_t* item;
    const char* page;  // the page's property 23 afterwards
  } cases[] = {
      {0, table, u"-NAME", "ID"},     // not an AJAX request
      {1, m_table, u"-NAME", "ID"},   // another table
      {1, table, u"-NAME", "-NAME"},  // the sign is the page's
      {1, table, u"TOWN", "TOWN"},
  };
  for (const Case& c : cases) {
    m_web.SetAnswer(m_request, "GetRequestKind", c.requestKind);
    setText(c.table, 23, c.item);
    EXPECT_EQ(ValueText(m_page, 23), c.page) << c.requestKind;
    EXPECT_EQ(ValueText(c.table, 23), platform::Utf16ToUtf8(c.item));  // the table's own, as in the list
  }
  m_web.SetAnswer(m_request, "GetRequestKind", 0);
}

// A table bound to a data file over the stand-in's database shows its records' values
// in its cells through the request road: each bound column reads its item.
class TableFileRoadTest : public TableRoadTest {
 protected:
  void SetUp() override {
    TableRoadTest::SetUp();
    using standin::data::Field;
    ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    for (int i = 1; i <= 12; ++i) {
      ASSERT_TRUE(m_data.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("client" + std::to_string(100 + i))}));
      ASSERT_NE(m_data.Add(u"CUSTOMER"), 0);
    }
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    m_file = AddKind<CTableKind>(m_page, kTypeTable, "FILETABLE");
    ASSERT_NE(m_file, nullptr);
    ASSERT_EQ(m_file->AddColumn(u"NAME", kTypeEdit, -1, false), 0);
    ASSERT_EQ(m_file->AddColumn(u"ID", kTypeEdit, -1, false), 1);
    m_file->GetTableColumn(0)->BindToItem(u"CUSTOMER.NAME");
    m_file->GetTableColumn(1)->BindToItem(u"CUSTOMER.ID");
    m_file->SetBrowserMode(2);
    m_file->SetSourceName(u"CUSTOMER");
    m_file->SetBrowseItem(u"ID");
    m_file->SetSourceKind(kSourceBrowsedFile);
    m_file->Refresh(2, nullptr);
    m_fileFacade = dynamic_cast<CTableFacade*>(m_file->GetFacade());
    ASSERT_NE(m_fileFacade, nullptr);
  }
  void TearDown() override {
    if (m_fileFacade) m_fileFacade->Release();
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    TableRoadTest::TearDown();
  }
  standin::CStandinDataContext m_data;
  CTableKind* m_file = nullptr;
  CTableFacade* m_fileFacade = nullptr;
};

TEST_F(TableFileRoadTest, TheRecordsValuesAreTheCellsOfTheAnswer) {
  CXError error;
  ASSERT_EQ(m_fileFacade->RequestWindow(0, 4, 0, -1, 0, u"", &error), 1);
  pugi::xml_document answer = WindowAnswer();
  std::vector<std::pair<int64_t, std::string>> rows = Rows(answer);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front(), (std::pair<int64_t, std::string>{0, "client101"}));
  EXPECT_EQ(rows.back(), (std::pair<int64_t, std::string>{3, "client104"}));
  // The second column: the record's number item, as text.
  pugi::xml_node second = answer.child("LISTE").child("LIGNES").child("LIGNE").child("COLONNE").next_sibling("COLONNE");
  EXPECT_STREQ(second.text().get(), "1");
}

// A copied file's row display event runs with the row's record current when the host
// asks for it (its flag 19); the file's own current record comes back afterwards.
TEST_F(TableFileRoadTest, ACopiedRowsDisplayEventSeesItsRecord) {
  auto* copy = AddKind<CTableKind>(m_page, kTypeTable, "COPY");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->AddColumn(u"NAME", kTypeEdit, -1, false), 0);
  copy->GetTableColumn(0)->BindToItem(u"CUSTOMER.NAME");
  copy->SetSourceName(u"CUSTOMER");
  copy->SetBrowseItem(u"ID");
  copy->SetSourceKind(kSourceCopiedFile);
  copy->Refresh(2, nullptr);
  ASSERT_GE(copy->GetRowCount(), 3);
  struct CSeen {
    standin::CStandinDataContext* pData;
    std::vector<int64_t> tabRecords;  // the file's current record during each display event
  } seen{&m_data, {}};
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto* s = static_cast<CSeen*>(argument);
        if ((event & 0xFFFF) == 19) s->tabRecords.push_back(s->pData->CurrentRecordNumber(u"CUSTOMER"));
      },
      &seen);
  const struct Case {
    intptr_t flag19;
    int64_t during;
  } cases[] = {{1, 3}, {0, 7}};
  for (const Case& c : cases) {
    ASSERT_NE(m_data.ReadRecordNumber(u"CUSTOMER", 7, 0), 0);
    seen.tabRecords.clear();
    m_exec.SetAnswer("QueryFlag.19", c.flag19);
    EXPECT_TRUE(copy->RunRowDisplayEvent(2)) << c.flag19;
    EXPECT_EQ(seen.tabRecords, std::vector<int64_t>{c.during}) << c.flag19;
    EXPECT_EQ(m_data.CurrentRecordNumber(u"CUSTOMER"), 7) << c.flag19;
  }
  m_exec.SetEventHook(nullptr, nullptr);
  m_exec.SetAnswer("QueryFlag.19", 0);
}

// While the file is read (its per-row event running), the browse keeps its item: a
// column that sorts otherwise does not sort then.
TEST_F(TableFileRoadTest, NoSortWhileTheFileIsRead) {
  ASSERT_TRUE(m_file->IsColumnSortable(0));
  struct CAsked {
    CTableKind* pTable;
    std::vector<bool> tabSortable;  // the answers during the per-row events
  } asked{m_file, {}};
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto* a = static_cast<CAsked*>(argument);
        if ((event & 0xFFFF) == 54) a->tabSortable.push_back(a->pTable->IsColumnSortable(0));
      },
      &asked);
  m_exec.SetAnswer("QueryFlag", 1);  // the table has code for its per-row event
  m_file->Refresh(2, nullptr);
  m_exec.SetAnswer("QueryFlag", 0);
  m_exec.SetEventHook(nullptr, nullptr);
  ASSERT_FALSE(asked.tabSortable.empty());
  EXPECT_EQ(asked.tabSortable, std::vector<bool>(asked.tabSortable.size(), false));
  EXPECT_TRUE(m_file->IsColumnSortable(0));
}

// A browsed file's pending new row takes the file's current values of its bound
// columns again (also the one added at the end, after the rows counted); other rows
// keep theirs, and a row outside the table answers false.
TEST_F(TableFileRoadTest, RefreshRowReadsThePendingRowAgain) {
  const int64_t pending = m_file->AddRowFromText(u"new\t0", 0);
  ASSERT_TRUE(m_file->IsPendingRow(pending));
  ASSERT_NE(m_data.ReadRecordNumber(u"CUSTOMER", 7, 0), 0);
  EXPECT_EQ(m_fileFacade->RefreshRow(pending), 1);
  ASSERT_NE(m_file->GetCellValuePtr(0, pending), nullptr);
  EXPECT_EQ(TextOf(*m_file->GetCellValuePtr(0, pending)), "client107");
  EXPECT_EQ(TextOf(*m_file->GetCellValuePtr(1, pending)), "7");
  EXPECT_TRUE(m_file->RefreshRow(0));
  EXPECT_EQ(TextOf(*m_file->GetCellValuePtr(0, 0)), "client101");
  EXPECT_FALSE(m_file->RefreshRow(-1));
  EXPECT_FALSE(m_file->RefreshRow(pending + 1));
}

}  // namespace table_road_test
}  // namespace qz::test
