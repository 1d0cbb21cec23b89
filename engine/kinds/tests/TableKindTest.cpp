// Tables and cell controls on the production road: built through the registry on a
// page attached to the stand-in host, saved and loaded back with the page, a row posted
// by the browser applied to the loaded table, its list part of the AJAX answer, and the
// page saved again. The cell controls' blocks and a cell reference reaching its table's
// per-cell data.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/core/Holders.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace table_kind_test {

// A page holding the table "TABLE" (a text column, a check box column) and the cells.
void FillPage(CPage* page) {
  auto* table = AddKind<CTableKind>(page, kTypeTable, "TABLE");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddColumn(u"COL_NOM", kTypeEdit, -1, false), 0);
  ASSERT_EQ(table->AddColumn(u"COL_OK", kTypeCheckBox, -1, false), 1);
  table->GetTableColumn(0)->SetAlias("COL_NOM");
  table->GetTableColumn(1)->SetAlias("COL_OK");
  table->GetTableColumn(0)->SetCaptionText(u"Nom & <prénom>");
  table->SetBrowserMode(1);
  auto* cell = AddKind<CCellControl>(page, kTypeCell, "CELLULE");
  ASSERT_NE(cell, nullptr);
  cell->SetPropertyByNumber(22, TextValue("premier"), 0);
  auto* rta = AddKind<CRtaControl>(page, kTypeRta, "RTA");
  ASSERT_NE(rta, nullptr);
  rta->SetPropertyByNumber(96, TextValue("texte riche"), 0);
  ASSERT_NE(AddKind<CCellControlEx>(page, kTypeCellEx, "CELLULE_EX"), nullptr);
}


std::unique_ptr<CPendingListAnswer> Pending(CElement* control, int64_t start, int32_t count, int64_t total) {
  const int32_t words[10] = {static_cast<int32_t>(start), 0, count, static_cast<int32_t>(total), 0, 0, 0, 1, 0, 0};
  return std::make_unique<CPendingListAnswer>(control, words, nullptr);
}

class TableKindTest : public AjaxFixture {
 protected:
  std::string ListPart(CElement* table, int64_t rows) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    renderer.ajax = false;
    CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
    const int32_t start = writer.GetUsed();
    const auto pending = Pending(table, 0, static_cast<int32_t>(rows), rows);
    EXPECT_TRUE(writer.WriteListAnswer(*pending));
    return std::string(writer.View().substr(static_cast<size_t>(start)));
  }
};

TEST_F(TableKindTest, ATableOnAPageThroughTheRequestRoad) {
  CElementRef page(StableLoadedPage(u"PAGE_Table", FillPage));
  auto* loaded = static_cast<CPage*>(page.Get());
  auto* table = dynamic_cast<CTableKind*>(loaded->FindElementByName("TABLE", false));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetColumnCount(), 2);
  EXPECT_EQ(table->GetTableColumn(1)->GetCellKind(), kTypeCheckBox);
  EXPECT_NE(dynamic_cast<CTableColumnKind*>(table->GetTableColumn(0)), nullptr);
  EXPECT_EQ(table->GetBrowserMode(), 1);
  const std::vector<uint8_t> before = SavedPage(*loaded);

  // The request: two rows filled by program, then one posted by the browser.
  ASSERT_EQ(table->AddRowFromText(u"Ann\t0", 0), 0);
  ASSERT_EQ(table->AddRowFromText(u"Bob\t1", 0), 1);
  const std::vector<std::string> posted = {"Anne <A&B>", "1"};
  CXError error;
  ASSERT_TRUE(table->ApplyPostedRow(0, 2, 1, &posted, &error));
  EXPECT_EQ(table->GetPostedRowAnswer(), "0;1");
  EXPECT_EQ(table->GetModifiedCellCount(), 2u);
  table->SetCellColours(1, 0, 11, 0x00FF00);

  // The cell's text colour is its row style's, none in the table's style record.
  EXPECT_EQ(ListPart(table, 2),
            "<LISTE NOMBRE=\"2\" FIN=\"1\" DEBUT=\"0\" TYPE=\"9\" RUPTURES=\"0\" HAUTEURLIGNEVARIABLE=\"0\""
            " TYPESELECTION=\"0\"><SELECTIONS></SELECTIONS><COLONNES>"
            "<COLONNE ALIAS=\"COL_NOM\" SAISISSABLE=\"1\" LIEN=\"0\" TYPEVK=\"0\" VISIBLE=\"1\" TYPE=\"2\""
            " TITRE=\"Nom &amp; &lt;pr\xC3\xA9nom&gt;\" TRI=\"1\" RECHERCHE=\"0\" FILTRE=\"0\" DEPLACE=\"1\""
            " AJUSTABLE=\"1\" />"
            "<COLONNE ALIAS=\"COL_OK\" SAISISSABLE=\"1\" LIEN=\"0\" TYPEVK=\"0\" VISIBLE=\"1\" TYPE=\"5\""
            " TITRE=\"COL_OK\" TRI=\"1\" RECHERCHE=\"0\" FILTRE=\"0\" DEPLACE=\"1\" AJUSTABLE=\"1\" /></COLONNES>"
            "<LIGNES><LIGNE NUMERO=\"0\" POSABSOLUE=\"0\"><COLONNE>Anne &lt;A&amp;B&gt;</COLONNE>"
            "<COLONNE>1</COLONNE></LIGNE>"
            "<LIGNE NUMERO=\"1\" POSABSOLUE=\"1\"><COLONNE COULEURFOND=\"#00FF00\">Bob</COLONNE>"
            "<COLONNE>1</COLONNE></LIGNE></LIGNES></LISTE>");

  // Rows are the request's: the saved page is the same as before them.
  EXPECT_EQ(SavedPage(*loaded), before);
}

// The host sets a cell's caption through the module's main interface during a request:
// the answer carries the new caption.
TEST_F(TableKindTest, ACellsNewCaptionIsAnswered) {
  for (int32_t type : {kTypeCell, kTypeCellEx}) {
    SCOPED_TRACE(type);
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(type, m_page, false, made), 1);
    const CElementRef owned(made);
    made->SetName(u"ZONE");
    made->AsControl()->SetAlias("ZONE");
    m_page->AddChild(made, true);
    m_page->BeginRequestTracking();
    CIfacePtr<CElementFacade> facade(made->GetFacade());
    EXPECT_EQ(Manager().GetMainInterface()->SetPropertyByNumber(facade.Get(), 3, TextValue("Zone <2>")), 1);
    ASSERT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr), 1);
    const auto answers = Answers();
    ASSERT_FALSE(answers.empty());
    const std::string& body = answers.back().sBody;
    EXPECT_NE(body.find("<PROP NUM=\"3\">Zone &lt;2&gt;</PROP>"), std::string::npos) << body;
    m_page->RemoveChild(made);
  }
}

TEST_F(TableKindTest, CellControlsKeepTheirTextsAndValues) {
  CElementRef page(StableLoadedPage(u"PAGE_Cellules", FillPage));
  auto* loaded = static_cast<CPage*>(page.Get());
  auto* cell = dynamic_cast<CCellControl*>(loaded->FindElementByName("CELLULE", false));
  auto* rta = dynamic_cast<CRtaControl*>(loaded->FindElementByName("RTA", false));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(rta, nullptr);
  EXPECT_EQ(ValueText(cell, 22), "premier");
  // A cell without the value bit has no value; the RTA has.
  CValue value;
  EXPECT_THROW(cell->GetPropertyByNumber(1, value), CXPropNomImplemente);
  EXPECT_THROW(cell->SetPropertyByNumber(96, TextValue("x"), 0), CXPropNomImplemente);
  EXPECT_EQ(ValueText(rta, 1), "texte riche");
  EXPECT_NE(dynamic_cast<CCellControlEx*>(loaded->FindElementByName("CELLULE_EX", false)), nullptr);
}

// The RTA level of version 19001 turns a caption in state 1 into state 2.
TEST_F(TableKindTest, AnOlderRtaTakesTheDynamicCaptionState) {
  CElementRef made(new CRtaControl(nullptr));
  auto* rta = static_cast<CRtaControl*>(made.Get());
  rta->SetCaptionState(CCaptionedElement::kCaptionPlainChecked);
  CSerialStream stream(0, 4096);
  rta->SaveState(stream, CSerialOptions{});
  Bytes bytes = Data(stream);
  // The RTA's empty block ends the state: its version, then the length 4.
  ASSERT_GE(bytes.size(), 8u);
  const Bytes older = Le32(19001) << Le32(4);
  std::copy(older.begin(), older.end(), bytes.end() - 8);
  CElementRef other(new CRtaControl(nullptr));
  auto* loaded = static_cast<CRtaControl*>(other.Get());
  Load(stream, bytes);
  loaded->LoadChecked(stream, CSerialOptions{}, nullptr, kTypeRta);
  EXPECT_EQ(loaded->GetCaptionState(), CCaptionedElement::kCaptionDynamic);
  // A version above the range is refused.
  const Bytes newer = Le32(19100) << Le32(4);
  std::copy(newer.begin(), newer.end(), bytes.end() - 8);
  Load(stream, bytes);
  EXPECT_EQ(ErrorOf([&] { loaded->LoadChecked(stream, CSerialOptions{}, nullptr, kTypeRta); }), 310084);
}

// The cell level: 15002 carries a word for option bit 0, 15003 does not.
TEST_F(TableKindTest, EarlierCellBlocks) {
  struct Case {
    int32_t version;
    bool extra;
    uint32_t bit0;
  } cases[] = {{15002, true, 1}, {15003, false, 0}, {15004, false, 0}};
  for (const Case& c : cases) {
    CElementRef made(new CCellControl(nullptr));
    auto* cell = static_cast<CCellControl*>(made.Get());
    CSerialStream stream(0, 4096);
    cell->SaveState(stream, CSerialOptions{});
    Bytes bytes = Data(stream);
    // The cell block is the last one: version, length, two empty texts, the array.
    const size_t blockSize = 4 + 4 + 1 + 1 + 8;
    ASSERT_GT(bytes.size(), blockSize);
    bytes.resize(bytes.size() - blockSize);
    Bytes block = Bytes{0, 0};
    if (c.extra) block = block << Le32(1);
    if (c.version >= 15004) block = block << Le32(1) << Le32(0);
    bytes = bytes << Le32(static_cast<uint32_t>(c.version)) << Le32(static_cast<uint32_t>(block.size() + 4)) << block;
    CElementRef other(new CCellControl(nullptr));
    auto* loaded = static_cast<CCellControl*>(other.Get());
    Load(stream, bytes);
    ASSERT_EQ(ErrorOf([&] { loaded->LoadChecked(stream, CSerialOptions{}, nullptr, kTypeCell); }), 0) << c.version;
    EXPECT_EQ(loaded->GetOptions() & 1u, c.bit0) << c.version;
  }
}

TEST_F(TableKindTest, ACellReferenceReachesItsTablesCellData) {
  auto* table = AddKind<CTableKind>(m_page, kTypeTable, "TABLE");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddColumn(u"A", kTypeEdit, -1, false), 0);
  ASSERT_EQ(table->AddColumn(u"B", kTypeEdit, -1, false), 1);
  ASSERT_EQ(table->AddRowFromText(u"x\ty", 0), 0);
  CCellData* data = table->GetOrCreateCellData(0, 1);
  ASSERT_NE(data, nullptr);
  CElementRef ref(new CRowCellRef(table->GetTableColumn(1), 0, 1));
  EXPECT_EQ(static_cast<CRowCellRef*>(ref.Get())->GetCellData(), data);
  CElementRef outside(new CRowCellRef(m_page, 0, 1));
  EXPECT_EQ(static_cast<CRowCellRef*>(outside.Get())->GetCellData(), nullptr);
  // Row 54 of the registry makes a reference for the owner.
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeRowCellRef, table, false, made), 1);
  CElementRef holder(made);
  EXPECT_EQ(made->GetTypeCode(), 54);
}

// Each shown cell of a masked edit column is the mask's own formatting of the cell's
// text, read as the answer writer reads it, with and without cell data; an empty cell
// stays empty.
TEST_F(TableKindTest, ShownCellsAreTheMasksFormatting) {
  auto* table = AddKind<CTableKind>(m_page, kTypeTable, "TABLE");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddColumn(u"A", kTypeEdit, -1, false), 0);
  auto* edit = dynamic_cast<CEditControl*>(table->GetTableColumn(0)->GetCellControl());
  ASSERT_NE(edit, nullptr);
  CValue layout = TextValue("999 999,99");
  edit->CreateMask(layout, false);
  CInputMask* mask = edit->GetMask();
  ASSERT_NE(mask, nullptr);
  auto* column = dynamic_cast<CTableColumnAjax*>(table->GetTableColumn(0));
  ASSERT_NE(column, nullptr);
  const struct {
    std::u16string stored;
    std::u16string formatted;  // what the mask is given
    bool cellData;
  } cases[] = {
      {u"123456.78", u"123456.78", false},
      {u"42", u"42", true},
      {u"", u"", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CRefString text;
    ASSERT_EQ(text.Assign(cases[i].stored.data(), static_cast<int32_t>(cases[i].stored.size())), 0);
    std::vector<CValue> row(1);
    ASSERT_EQ(row[0].SetString(text), 0);
    ASSERT_EQ(table->AddRowFromValues(row, 0), static_cast<int64_t>(i));
    if (cases[i].cellData) table->GetOrCreateCellData(int64_t(i), 0)->SetBackColour(0x00FF00);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    CValue shown;
    column->GetCellValue(int64_t(i), shown);
    std::u16string expected;
    if (!cases[i].formatted.empty()) mask->FormatValue(cases[i].formatted, expected, edit);
    CValue wanted;
    ASSERT_EQ(wanted.SetText(expected.c_str()), 0);
    EXPECT_EQ(TextOf(shown), TextOf(wanted));
    uint32_t textColour = 1;
    uint32_t back = 1;
    column->GetCellColours(int64_t(i), textColour, back);
    EXPECT_EQ(back, cases[i].cellData ? 0x00FF00u : kColumnColourNone);
  }
}

TEST_F(TableKindTest, TheNavigationItemsPosition) {
  CElementRef nav(new CTestElement(nullptr, u"NAV", 117));
  auto* container = static_cast<CContainerElement*>(nav.Get());
  CElement* first = nullptr;
  CElement* second = nullptr;
  ASSERT_EQ(CreateControl(kTypeNavItem, container, false, first), 1);
  ASSERT_EQ(CreateControl(kTypeNavItem, container, false, second), 1);
  container->AddChild(first, true);
  container->AddChild(second, true);
  EXPECT_EQ(static_cast<CNavItem*>(second)->GetPositionIn(container), 1);
  CElementRef lone(new CNavItem(nullptr));
  EXPECT_EQ(static_cast<CNavItem*>(lone.Get())->GetPositionIn(container), 0);
  // Its saved form: the container level, then an empty block 21101.
  CSerialStream stream(0, 4096);
  first->SaveState(stream, CSerialOptions{});
  const Bytes saved = Data(stream);
  EXPECT_EQ(Bytes(saved.end() - 8, saved.end()), Le32(21101) << Le32(4));
  Load(stream, saved);
  EXPECT_EQ(ErrorOf([&] { static_cast<CNavItem*>(lone.Get())->LoadState(stream, CSerialOptions{}); }), 0);
  first->Release();
  second->Release();
}

}  // namespace table_kind_test
}  // namespace qz::test
