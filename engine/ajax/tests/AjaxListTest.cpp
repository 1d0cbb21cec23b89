/*
 * Checks the exact markup the answer writer produces for tables and loopers: list parts, row
 * refreshes, image addresses and scroll windows. A test puts a fake list under the fixture's page,
 * sets its fields, and the writer pulls rows, cells, colours and keys back through the list and
 * column interfaces. Scroll answers are built by Pending and cut out by ListPart, while refreshes
 * of recorded controls go through the fixture's Answer and Body. The fake list is state shared
 * with the writer: asking it for a window moves its first displayed row, so a test sets the fields
 * before writing a part.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "foundation/strings/RefBuffer.h"

namespace qz::test {
namespace {

// A column over a child control; cells come from a table of texts ("!" fails).
class CTestColumn final : public IAjaxListColumn {
 public:
  CTestColumn(CAjaxControl* element, int32_t type) : m_pElement(element), m_nType(type) {}
  CElement* GetColumnElement() override { return m_pElement; }
  int32_t GetColumnType() override { return m_nType; }
  std::u16string GetTitle() override { return title; }
  bool IsResizable() override { return true; }
  // The text in the table picks the outcome: "!" and "?" throw two different exception types,
  // "bin" yields a binary value, and other texts become text values. A row without an entry makes
  // at() throw std::out_of_range, so cells needs one text per row the writer will read.
  void GetCellValue(int64_t row, CValue& value) override {
    const std::string& text = cells.at(static_cast<size_t>(row));
    if (text == "!") {
      CXError error;
      error.SetError(310011);
      throw error;
    }
    if (text == "?") throw CXPropNomImplemente();
    if (text == "bin") {
      CRefBuffer bytes;
      // The length is passed explicitly and counts bytes: 0x89 followed by "PNG" makes 4.
      RequireRefOk(bytes.AssignBinary("\x89PNG", 4));
      RequireRefOk(value.SetBinary(bytes));
      return;
    }
    value = TextValue(text.c_str());
  }
  void GetCellColours(int64_t row, uint32_t& text, uint32_t& back) override {
    // Row 0 gets a colour whose low byte is red, so 0x0000FF is expected in the markup as #FF0000.
    // The values with a set high byte stand for no colour: the expected rows after the first have
    // no COULEUR attribute, and no row shows a background.
    text = row == 0 ? 0x0000FFu : 0xFF000000u;
    back = 0xFFFFFFFFu;
  }
  // A column that keeps its cells hands them out in place.
  const CValue* FindStoredCell(int64_t row) override {
    // Null tells the writer that nothing is kept, so it has to call GetCellValue. Once keptCells
    // has one entry it must cover the rows read, because at() throws for a missing one. The
    // pointer goes into the vector and is invalidated when the vector grows.
    return keptCells.empty() ? nullptr : &keptCells.at(static_cast<size_t>(row));
  }

  CAjaxControl* m_pElement;
  int32_t m_nType;
  std::u16string title;
  std::vector<std::string> cells;
  std::vector<CValue> keptCells;
};

// A table (9), looper (11) or tree-view table (35) of n rows shown in order.
class CTestList final : public CAjaxControl, public IAjaxListControl {
 public:
  CTestList(int32_t type, const char* alias) : CAjaxControl(type, alias) {}
  // Replaces the inherited count, which is the size of the rows table; here the number is set
  // freely, so a list can have rows without any row texts.
  int64_t GetRowCount() override { return rowCount; }
  void GetSelectedRows(std::vector<int64_t>& out) override { out = selected; }
  // Display order equals row order, so the position is the index itself, and -1 marks an index
  // past the last row.
  int64_t GetRowPosition(int64_t index) override { return index < rowCount ? index : -1; }
  int32_t GetColumnCount() override { return static_cast<int32_t>(tableColumns.size()); }
  IAjaxListColumn* GetColumn(int32_t i) override { return tableColumns.at(static_cast<size_t>(i)).get(); }
  int32_t GetLooperColumnCount() override { return looperColumns; }
  int64_t GetFirstDisplayedRow() override { return firstShown; }
  int64_t GetDisplayedRowCount() override { return shownCount; }
  // With the default of -1 no real row matches, so the whole list counts as displayed.
  bool IsRowDisplayed(int64_t row) override { return row != undisplayed; }
  bool HasResetMark() override { return resetMark; }
  bool HasRefreshRange() override { return true; }
  // The window is cut at the row count; asking moves the first displayed row.
  void AdjustScroll(int64_t& start, int32_t& count, int64_t& total, int32_t& end) override {
    // With 20 rows, start 2 and count 12 stay as they are and end is 0; start 18 and count 12 are
    // cut to 2 rows and end becomes 1. The start must not exceed rowCount, or the count turns
    // negative.
    total = rowCount;
    if (start + count > rowCount) count = static_cast<int32_t>(rowCount - start);
    end = start + count >= rowCount ? 1 : 0;
    firstShown = start;
  }
  void SetFirstDisplayedRow(int64_t row) override { firstShown = row; }
  bool GetDataText(std::string& text) override {
    text = data;
    return !data.empty();
  }
  bool KeepsRowKeys() override { return true; }
  bool BuildRowKey(int64_t row, std::string& key) override {
    // The quote inside the key is deliberate test data: it has to come out as &quot; in the key
    // attributes, so row 0 reads k&quot;0.
    key = "k\"" + std::to_string(row);
    return true;
  }

  // The child element belongs to the control tree and the column object to tableColumns. Because
  // the vector holds unique_ptrs, the returned pointer stays valid when further columns are added.
  CTestColumn* AddColumn(const char* alias, int32_t type) {
    auto* element = AddAjaxControl(this, 56, alias);
    tableColumns.push_back(std::make_unique<CTestColumn>(element, type));
    return tableColumns.back().get();
  }

  int64_t rowCount = 0;
  std::vector<std::unique_ptr<CTestColumn>> tableColumns;
  int32_t looperColumns = 1;
  int64_t firstShown = 0;
  int64_t shownCount = 0;
  int64_t undisplayed = -1;
  bool resetMark = false;
  std::string data;
};

// Packs a scroll request into the ten words the pending answer is built from. The 64-bit arguments
// are narrowed to 32 bits, so tests must keep them small. The last word repeats the sign of first:
// -1 fills the last two words with -1, and 0 fills them with 0. A first of -1 means the request
// was not positioned.
std::unique_ptr<CPendingListAnswer> Pending(CElement* control, int64_t start, int32_t count, int64_t total, int32_t end,
                                            int64_t first) {
  const int32_t words[10] = {
      static_cast<int32_t>(start), 0, count, static_cast<int32_t>(total), 0, 0, 0, end, static_cast<int32_t>(first),
      first < 0 ? -1 : 0};
  return std::make_unique<CPendingListAnswer>(control, words, nullptr);
}

class AjaxListFixture : public AjaxFixture {
 protected:
  std::string ListPart(const CPendingListAnswer& pending, bool& ok) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    // The last two numbers are offsets that split the piece into opening, body and closing: 3 and
    // 4 cut "<a>1</a>" into "<a>", "1" and "</a>". They are fixed while "#" is replaced by the row
    // number, so they fit one-digit rows only.
    renderer.blocks[{"LOOP", 2}] = {2, "<a>#</a>", 3, 4};
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    // The view covers all that the writer holds, so the position is taken before the list is
    // written and only the text after it is returned.
    const int32_t start = writer.GetUsed();
    ok = writer.WriteListAnswer(pending);
    return std::string(writer.View().substr(static_cast<size_t>(start)));
  }
};

TEST_F(AjaxListFixture, TableListPart) {
  auto* table = AddAjaxControl<CTestList>(m_page, 9, "TABLE");
  table->rowCount = 3;
  // The -1 entry must be dropped: the expected selections contain row 1 alone.
  table->selected = {1, -1};
  CTestColumn* name = table->AddColumn("COL_NOM", 2);
  name->title = u"Nom & <prénom>";
  name->cells = {"Ann", "!", "Cy]]>"};
  CTestColumn* choice = table->AddColumn("COL_CHOIX", 14);
  // These row texts of the column's own element become the OPTION entries, both in the column
  // description and in the cells of that column.
  choice->m_pElement->rows = {"oui", "non"};
  choice->cells = {"1", "2", "?"};

  // A scroll request that could not be positioned: no DEBUT and no rows.
  bool ok = false;
  const auto unpositioned = Pending(table, 0, 0, 3, 0, -1);
  EXPECT_EQ(ListPart(*unpositioned, ok),
            "<LISTE NOMBRE=\"3\" FIN=\"0\" TYPE=\"9\" RUPTURES=\"0\" HAUTEURLIGNEVARIABLE=\"0\" TYPESELECTION=\"0\""
            " CLEENREGAP=\"k&quot;0\"><SELECTIONS><SELECTION>1</SELECTION></SELECTIONS><COLONNES>"
            "<COLONNE ALIAS=\"COL_NOM\" SAISISSABLE=\"0\" LIEN=\"0\" TYPEVK=\"0\" VISIBLE=\"1\" TYPE=\"2\""
            " TITRE=\"Nom &amp; &lt;pr\xC3\xA9nom&gt;\" TRI=\"0\" RECHERCHE=\"0\" FILTRE=\"0\" DEPLACE=\"0\""
            " AJUSTABLE=\"1\" />"
            "<COLONNE ALIAS=\"COL_CHOIX\" SAISISSABLE=\"0\" LIEN=\"0\" TYPEVK=\"0\" VISIBLE=\"1\" TYPE=\"14\""
            " TITRE=\"\" TRI=\"0\" RECHERCHE=\"0\" FILTRE=\"0\" DEPLACE=\"0\" AJUSTABLE=\"1\">"
            "<OPTION>oui</OPTION><OPTION>non</OPTION></COLONNE></COLONNES><LIGNES></LIGNES></LISTE>");
  EXPECT_TRUE(ok);

  // Rows: a cell that cannot be read is empty and the part reports the failure.
  const auto rows = Pending(table, 0, 3, 3, 1, 0);
  const std::string part = ListPart(*rows, ok);
  EXPECT_FALSE(ok);
  const size_t at = part.find("<LIGNES>");
  ASSERT_NE(at, std::string::npos);
  // The text after <ERREUR> is compared with itself, so its wording is left open; the 8 is the
  // length of that tag. The closing tags are checked separately below, where 17 is the length of
  // </ERREUR></LISTE>.
  EXPECT_EQ(part.substr(at),
            "<LIGNES><LIGNE NUMERO=\"0\" POSABSOLUE=\"0\" CLEENREG=\"k&quot;0\"><COLONNE COULEUR=\"#FF0000\">Ann"
            "</COLONNE><COLONNE COULEUR=\"#FF0000\">1<OPTION>oui</OPTION><OPTION>non</OPTION></COLONNE></LIGNE>"
            "<LIGNE NUMERO=\"1\" POSABSOLUE=\"1\" CLEENREG=\"k&quot;1\"><COLONNE></COLONNE><COLONNE>2"
            "<OPTION>oui</OPTION><OPTION>non</OPTION></COLONNE></LIGNE>"
            "<LIGNE NUMERO=\"2\" POSABSOLUE=\"2\" CLEENREG=\"k&quot;2\"><COLONNE>Cy]]&gt;</COLONNE><COLONNE>"
            "<OPTION>oui</OPTION><OPTION>non</OPTION></COLONNE></LIGNE></LIGNES>"
            "<ERREUR>" +
                part.substr(part.find("<ERREUR>") + 8));
  EXPECT_NE(part.find("DEBUT=\"0\""), std::string::npos);
  EXPECT_EQ(part.rfind("</ERREUR></LISTE>"), part.size() - 17);
}

// Cells a column keeps are read in place and come out as the cells it produces; an
// image column still produces its own.
TEST_F(AjaxListFixture, KeptCellsWriteAsProducedOnes) {
  auto* table = AddAjaxControl<CTestList>(m_page, 9, "TABLE");
  CTestColumn* name = table->AddColumn("COL_NOM", 2);
  CTestColumn* image = table->AddColumn("COL_IMG", 8);
  name->cells = {"Ann", "", "a<b & \"c\" ]]>", "caf\xC3\xA9 \xE2\x82\xAC\n", "42"};
  image->cells = {"Ann", "", "x", "y", "bin"};
  table->rowCount = 5;
  // Image addresses carry a refresh number of their own at every answer.
  auto written = [&] {
    bool ok = false;
    std::string part = ListPart(*Pending(table, 0, 5, 5, 1, 0), ok);
    EXPECT_TRUE(ok);
    for (size_t at = part.find("REFRESH="); at != std::string::npos; at = part.find("REFRESH=", at + 1)) {
      // Skips the 8 characters of "REFRESH=" and replaces the digits behind it with "#", so two
      // answers can be compared although their numbers differ.
      const size_t end = part.find_first_not_of("0123456789", at + 8);
      part.replace(at + 8, end - at - 8, "#");
    }
    return part;
  };
  // Must be taken while keptCells is still empty, since this is the reference made through
  // GetCellValue.
  const std::string produced = written();
  ASSERT_NE(produced.find("QZ_ACTION_=IMAGE"), std::string::npos);
  for (size_t row = 0; row < 4; ++row) name->keptCells.push_back(TextValue(name->cells[row].c_str()));
  CValue number;  // not a wide text: written through its text form
  number.SetInt(42);
  name->keptCells.push_back(number);
  // These texts differ from the image column's real cells, so reading them in place would change
  // the output and fail the comparison.
  for (const char* text : {"no", "no", "no", "no", "no"}) image->keptCells.push_back(TextValue(text));
  EXPECT_EQ(written(), produced);
}

TEST_F(AjaxListFixture, ImageColumnsTakeTheirOwnRefreshNumbers) {
  auto* table = AddAjaxControl<CTestList>(m_page, 9, "T");
  table->rowCount = 1;
  table->AddColumn("IMG1", 8)->cells = {"bin"};
  table->AddColumn("IMG2", 8)->cells = {"bin"};
  bool ok = false;
  const auto pending = Pending(table, 0, 1, 1, 1, -1);
  const std::string part = ListPart(*pending, ok);
  EXPECT_TRUE(ok);
  std::vector<std::string> refresh;
  for (size_t at = part.find("REFRESH="); at != std::string::npos; at = part.find("REFRESH=", at + 1)) {
    refresh.push_back(part.substr(at, part.find('<', at) - at));
  }
  ASSERT_EQ(refresh.size(), 2u) << part;
  EXPECT_NE(refresh[0], refresh[1]);
  // The row number in the address is 1-based, so row 0 appears as IMG1=1, and the separators are
  // escaped as &amp;.
  EXPECT_NE(part.find("\">/page?QZ_ACTION_=IMAGE&amp;T&amp;IMG1=1&amp;REFRESH="), std::string::npos) << part;
}

TEST_F(AjaxListFixture, LooperCellsFlowOverItsColumns) {
  auto* looper = AddAjaxControl<CTestList>(m_page, 11, "LOOP");
  looper->rowCount = 7;
  looper->looperColumns = 3;
  bool ok = false;
  const auto pending = Pending(looper, 0, 7, 7, 1, -1);
  const std::string part = ListPart(*pending, ok);
  EXPECT_TRUE(ok);
  std::string cells;
  for (size_t at = part.find("LIGNEEFF=\""); at != std::string::npos; at = part.find("LIGNEEFF=\"", at + 1)) {
    cells += part.substr(at + 10, 1) + part.substr(part.find("COLONNEEFF=\"", at) + 12, 1) + " ";
  }
  EXPECT_EQ(cells, "00 01 02 10 11 12 20 ");
  EXPECT_NE(part.find("<COLONNE><DEBUT><![CDATA[<a>]]></DEBUT><CORPS><![CDATA[1]]></CORPS><FIN><![CDATA[</a>]]>"
                      "</FIN></COLONNE>"),
            std::string::npos)
      << part;

  const struct {
    int64_t index;
    int32_t columns;
    int64_t line, column;
  } cases[] = {{5, 3, 1, 2}, {5, 0, 0, 0}, {5, -1, 0, 0}, {0, 2, 0, 0}};
  for (const auto& c : cases) {
    // Starting from -1 shows that the call really stores the zeros.
    int64_t line = -1;
    int64_t column = -1;
    CAjaxAnswerWriter::LooperCell(c.index, c.columns, line, column);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(column, c.column);
  }
}

TEST_F(AjaxListFixture, RowRefreshes) {
  auto* table = AddAjaxControl<CTestList>(m_page, 9, "TABLE");
  table->rowCount = 10;
  table->firstShown = 2;
  table->shownCount = 3;
  // Three displayed rows are wanted from row 2, but row 3 is skipped, so the window runs to row 5
  // and NOMBRE is 4. Rows 2, 4 and 5 are written with 1-based indices 3, 5 and 6.
  table->undisplayed = 3;  // the window grows by one row
  table->selected = {4};
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  renderer.blocks[{"TABLE", 2}] = {2, "r#", 1, 2};
  EXPECT_EQ(Body(Answer({{table, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"TABLE\" TYPE=\"9\"><LIGNES DEBUT=\"3\" NOMBRE=\"4\" SELECTION=\"0\">"
            "<LIGNE INDICE=\"3\"><DEBUT><![CDATA[r]]></DEBUT><CORPS><![CDATA[3]]></CORPS><FIN></FIN></LIGNE>"
            "<LIGNE INDICE=\"5\"><DEBUT><![CDATA[r]]></DEBUT><CORPS><![CDATA[5]]></CORPS><FIN></FIN></LIGNE>"
            "<LIGNE INDICE=\"6\"><DEBUT><![CDATA[r]]></DEBUT><CORPS><![CDATA[6]]></CORPS><FIN></FIN></LIGNE>"
            "</LIGNES></CHAMP></ZAJAX>");

  // A table in AJAX mode answers with a REFRESH element, self-closed outside AJAX requests.
  table->ajaxMode = 1;
  table->data = "src&1";
  // Unlike the row lines above, DEBUT here holds the 0-based first row followed by its key, and
  // NOMBRE is the full row count.
  EXPECT_EQ(Body(Answer({{table, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"TABLE\" TYPE=\"9\"><REFRESH RESETTABLE=\"2\" DEBUT=\"2;k&quot;2\" NOMBRE=\"10\""
            " DATA=\"src&amp;1\"><SELECTIONS><SELECTION>4</SELECTION></SELECTIONS></REFRESH></CHAMP></ZAJAX>");
  renderer.ajax = false;
  table->resetMark = true;
  EXPECT_EQ(Body(Answer({{table, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"TABLE\" TYPE=\"9\"><REFRESH RESETTABLE=\"1\" DEBUT=\"2;k&quot;2\" NOMBRE=\"10\"/>"
            "</CHAMP></ZAJAX>");

  // The pending list answer's control writes its list part instead of its whole part.
  table->ajaxMode = 0;
  // Held in a local because Answer receives a plain pointer, so the object must live until the
  // call returns.
  const auto pending = Pending(table, 0, 0, 10, 0, -1);
  const std::string answer = Body(Answer({{table, -1}}, renderer, pending.get()));
  EXPECT_EQ(answer.rfind("<ZAJAX><LISTE NOMBRE=\"10\"", 0), 0u) << answer;
}

TEST_F(AjaxListFixture, CurrentWindowListPart) {
  auto* table = AddAjaxControl<CTestList>(m_page, 9, "T");
  table->rowCount = 20;
  table->firstShown = 6;
  table->shownCount = 2;
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
  const int32_t start = writer.GetUsed();
  EXPECT_TRUE(writer.WriteCurrentListPart(table));
  // With 2 rows shown the window starts at 2 and holds 5 * 2 + 2 = 12 rows, hence 2 to 13. It ends
  // before row 20, so FIN is 0, and DEBUT still reports the original first row 6.
  const std::string part(writer.View().substr(static_cast<size_t>(start)));
  // From 2n rows before the first shown row (6 - 4), 5n + 2 rows, cut at the end.
  EXPECT_EQ(part.rfind("<LISTE NOMBRE=\"20\" FIN=\"0\" DEBUT=\"6\"", 0), 0u) << part;
  EXPECT_NE(part.find("<LIGNE NUMERO=\"2\""), std::string::npos);
  EXPECT_NE(part.find("<LIGNE NUMERO=\"13\""), std::string::npos);
  EXPECT_EQ(part.find("<LIGNE NUMERO=\"14\""), std::string::npos);
  EXPECT_EQ(table->firstShown, 6);  // put back

  table->firstShown = 0;
  // With no rows shown, 5n + 2 would still ask for two, yet no rows and no DEBUT are expected: an
  // empty window is a case of its own.
  table->shownCount = 0;
  // The same writer still holds the first part, so the second one is cut from a new start
  // position.
  const int32_t again = writer.GetUsed();
  EXPECT_TRUE(writer.WriteCurrentListPart(table));
  const std::string empty(writer.View().substr(static_cast<size_t>(again)));
  EXPECT_EQ(empty.rfind("<LISTE NOMBRE=\"20\" FIN=\"0\" TYPE=\"9\"", 0), 0u) << empty;
  EXPECT_NE(empty.find("<LIGNES></LIGNES>"), std::string::npos);
}

}  // namespace
}  // namespace qz::test
