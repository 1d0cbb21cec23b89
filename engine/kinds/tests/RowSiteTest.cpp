// The sites of the containers that repeat their controls once per row, on the
// production road: a looper and a table built through the registry on a page of the
// stand-in host, the manager's browser services answering the controls' event
// helpers and client-state writers. A control in the third row of a looper resolves
// its site and reports that row; a control's row property comes from its attribute
// column; a table column holds the value of the control that shows its cells; a
// control being shown in a row reports that row. The page's code reaches a control of
// one row (BOUCLE[4].SAI_Nom, TABLE[2].AUTRE) and what it sets is kept for that row
// only; a control whose binding is set joins the rows of its binding site. A calendar
// in the rows keeps one day per row, as the edit does, through the page's state too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/image/ImageControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/ElementSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/table/TableFacade.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/ClientState.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/CalendarKind.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/MapKind.h"
#include "engine/kinds/TableKind.h"
#include "controls/rich/calendar/CalendarEventHelper.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"

namespace qz::test {
namespace row_site_test {

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// The row a control's client-state writer reports (-1: none).
int64_t ReportedRow(CContainerElement& control, IElementSite*& site) {
  CClientState state(&control);
  int32_t pair[2] = {0, 0};
  site = state.GetCurrentRow(pair);
  return site ? RowOfPair(pair) : -1;
}

// An edit that notes, each time a column reads its colour to show a row's cell through
// it, the row its client-state writer reports then.
class CShownRowProbe final : public CEditControl {
 public:
  explicit CShownRowProbe(CElement* owner) : CEditControl(owner) {}
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == kPropColour) {
      IElementSite* site = nullptr;
      tabRows.push_back(ReportedRow(*this, site));
    }
    CEditControl::GetPropertyByNumber(property, result);
  }
  std::vector<int64_t> tabRows;
};

class RowSiteTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_looper = AddKind<CLooperKind>(m_page, kTypeLooper, "BOUCLE");
    ASSERT_NE(m_looper, nullptr);
    ASSERT_EQ(m_looper->AddColumn(u"NOM", kTypeStatic, -1, false), 0);
    m_edit = AddKind<CEditControl>(m_looper, kTypeEdit, "SAI_Nom");
    m_image = AddKind<CImageKind>(m_looper, kTypeImage, "IMG_Ligne");
    m_map = AddKind<CMapKind>(m_looper, kTypeMap, "CARTE");
    ASSERT_TRUE(m_edit && m_image && m_map);
    for (const char16_t* row : {u"Ann", u"Bob", u"Cid", u"Dan", u"Eve"}) ASSERT_GE(m_looper->AddRowFromText(row, 0), 0);
    // The output preparation gives the rows' input controls their value columns.
    m_looper->PrepareOutput(0);
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
  // The row the browser selected becomes the looper's current row.
  void MakeCurrent(int64_t row) {
    m_looper->ClearSelection();
    m_looper->AddRowToSelection(row);
    m_looper->SetCurrentRow(row, 0);
    ASSERT_EQ(m_looper->GetCurrentRow(), row);
  }

  // A day clicked in a row's calendar, as the host hands it over: the looper's value
  // (the row from 1) as the statement before the call set it, then the calendar's day.
  void ClickDayInRow(CCalendarKind& calendar, const char16_t* row, const char* date) {
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    CIfacePtr<CElementFacade> looper(m_looper->GetFacade());
    CXError error;
    ASSERT_EQ(looper->SetProperty(kPropValue, Text(row), &error), 1) << error.GetId();
    m_web.SetParameter(m_request, (std::string(calendar.GetAlias()) + "_JOUR").c_str(), date);
    CIfacePtr<CElementFacade> facade(calendar.GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->HandlePosted(kCalendarEventDay, nullptr, &error), 0);
    handler->Release();
  }

  CLooperKind* m_looper = nullptr;
  CEditControl* m_edit = nullptr;
  CImageKind* m_image = nullptr;
  CMapKind* m_map = nullptr;
};

// The browser made the third row current; then the map of that row posts its state:
// the event helpers find the looper's site and the control itself for its value, the
// client state reports row 2 (0-based) of the looper, which the page then refreshes.
TEST_F(RowSiteTest, AControlInTheThirdRowResolvesTheLoopersSiteAndReportsTheRow) {
  MakeCurrent(2);
  IElementSite* site = m_looper->GetEventSite();
  ASSERT_NE(site, nullptr);
  CControlEventHelper helper(m_edit, false);
  CElement* target = nullptr;
  EXPECT_EQ(helper.FindTarget(kPropValue, target), site);
  EXPECT_EQ(target, m_edit);
  // No column holds the edit's width row by row.
  EXPECT_EQ(helper.FindTarget(kPropWidth, target), site);
  EXPECT_EQ(target, nullptr);

  IElementSite* reported = nullptr;
  EXPECT_EQ(ReportedRow(*m_map, reported), 2);
  EXPECT_EQ(reported, site);
  MakeCurrent(4);
  EXPECT_EQ(ReportedRow(*m_map, reported), 4);
  MakeCurrent(2);

  // The map's posted state, as the host hands it over during the request.
  m_page->BeginRequestTracking();
  m_web.SetParameter(m_request, m_map->GetAlias(), R"({"m_nZoom":12})");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  CXError error;
  CRefBuffer posted;
  ASSERT_TRUE(GetPostedParameter(BrowserServicesOf(*m_map), m_map->GetAlias(), &error, posted));
  CIfacePtr<CElementFacade> facade(m_map->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ParsePostedValue(posted.GetText(), &error), nullptr);
  handler->Release();
  EXPECT_TRUE(m_page->AccessList().Contains(m_looper, -1));
  EXPECT_FALSE(m_page->AccessList().Contains(m_map, -1));
  m_page->EndRequestTracking();

  // A control outside any repeating container has no site.
  auto* alone = AddKind<CEditControl>(m_page, kTypeEdit, "SAI_Seul");
  ASSERT_NE(alone, nullptr);
  CControlEventHelper lone(alone, false);
  EXPECT_EQ(lone.FindTarget(kPropValue, target), nullptr);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(ReportedRow(*alone, reported), -1);
}

// A calendar in the looper's rows: its month grid calls the calendar after making its
// own row the looper's current one ("_PAGE_.BOUCLE.value=<row from 1>;"), so that a day
// clicked in the fourth row while the browser's current row is the second goes to the
// fourth row: the browser's statement sets the looper's value, the host hands it to the
// looper before the calendar's day, and the day is chosen with the fourth row current.
TEST_F(RowSiteTest, ADayClickedInARowsCalendarGoesToThatRow) {
  auto* calendar = AddKind<CCalendarKind>(m_looper, kTypeCalendar, "CAL_Jour");
  ASSERT_NE(calendar, nullptr);
  m_looper->PrepareOutput(0);
  // The grid of the fourth row, written while that row is current, and of the second.
  MakeCurrent(3);
  calendar->StoreDisplayedMonth(u"20240301");
  const std::string fourth = calendar->GetClientState().WriteMonthGrid();
  EXPECT_NE(fourth.find("onclick=\"_PAGE_.BOUCLE.value=4;oGetObjetChamp('CAL_Jour').OnJourClick(event, '20240314');\""),
            std::string::npos)
      << fourth;
  MakeCurrent(1);
  const std::string second = calendar->GetClientState().WriteMonthGrid();
  EXPECT_NE(second.find("_PAGE_.BOUCLE.value=2;oGetObjetChamp('CAL_Jour').OnJourClick(event, '20240314');"),
            std::string::npos);
  // No current row, or a calendar alone on the page: no statement before the calls.
  m_looper->ClearSelection();
  m_looper->SetCurrentRow(-1, 0);
  ASSERT_LT(m_looper->GetCurrentRow(), 0);
  EXPECT_EQ(calendar->GetClientState().WriteMonthGrid().find("_PAGE_."), std::string::npos);
  MakeCurrent(1);
  auto* alone = AddKind<CCalendarKind>(m_page, kTypeCalendar, "CAL_Seul");
  ASSERT_NE(alone, nullptr);
  alone->StoreDisplayedMonth(u"20240301");
  EXPECT_NE(alone->GetClientState().WriteMonthGrid().find("onclick=\"oGetObjetChamp('CAL_Seul').OnJourClick"),
            std::string::npos);

  // The click in the fourth row.
  ClickDayInRow(*calendar, u"4", "20240314");
  // The fourth row is the one the calendar stands for now, and it holds the day.
  EXPECT_EQ(m_looper->GetCurrentRow(), 3);
  EXPECT_EQ(ValueText(calendar, kPropValue), "20240314");
}

// A calendar in the looper's rows keeps one day per row, in its value column, as the
// edit does: the page's code gives each row its day while that row is current, and
// reads it back the same way or as BOUCLE[i].CAL_Ligne. A day clicked in the second row
// while the first is current makes the second current (the statement before the call)
// and goes to the second row alone. Each row's day survives the page's saved state,
// the host saving the rows' content with it and restoring it after the load.
TEST_F(RowSiteTest, ACalendarInTheRowsKeepsOneDayPerRow) {
  auto* calendar = AddKind<CCalendarKind>(m_looper, kTypeCalendar, "CAL_Ligne");
  ASSERT_NE(calendar, nullptr);
  m_looper->PrepareOutput(0);
  int32_t index = -1;
  ASSERT_NE(m_looper->FindAttributeColumn(calendar, kPropValue, index), nullptr);
  auto* main = Manager().GetMainInterface();
  const char16_t* const days[] = {u"20240305", u"20240320"};
  for (int64_t row : {0, 1}) {
    MakeCurrent(row);
    CIfacePtr<CElementFacade> facade(calendar->GetFacade());
    ASSERT_EQ(main->SetPropertyByNumber(facade.Get(), kPropValue, Text(days[row])), 1);
  }
  // A row's day as the page's code reads it with the row current, and as the cell keeps it.
  auto rowDays = [](CLooperKind& looper, CCalendarKind& shown, int64_t row) {
    looper.ClearSelection();
    looper.AddRowToSelection(row);
    looper.SetCurrentRow(row, 0);
    int32_t column = -1;
    looper.FindAttributeColumn(&shown, kPropValue, column);
    const CValue* cell = looper.GetCellValuePtr(column, row);
    return ValueText(&shown, kPropValue) + "/" + (cell ? TextOf(*cell) : "");
  };
  EXPECT_EQ(rowDays(*m_looper, *calendar, 0), "20240305/20240305");
  EXPECT_EQ(rowDays(*m_looper, *calendar, 1), "20240320/20240320");

  // The click in the second row while the first is current.
  MakeCurrent(0);
  ClickDayInRow(*calendar, u"2", "20240314");
  EXPECT_EQ(m_looper->GetCurrentRow(), 1);
  CIfacePtr<CElementFacade> first(m_looper->GetRowElementFacade(0));
  CIfacePtr<CElementFacade> second(m_looper->GetRowElementFacade(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(ValueText(first->GetElement().FindElement(u"CAL_Ligne", nullptr, 15), kPropValue), "20240305");
  EXPECT_EQ(ValueText(second->GetElement().FindElement(u"CAL_Ligne", nullptr, 15), kPropValue), "20240314");
  EXPECT_EQ(rowDays(*m_looper, *calendar, 0), "20240305/20240305");
  EXPECT_EQ(rowDays(*m_looper, *calendar, 1), "20240314/20240314");
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);

  // The page's state, with the rows' content saved by the host through the looper.
  CIfacePtr<CElementFacade> looper(m_looper->GetFacade());
  auto* content = dynamic_cast<CTableFacade*>(looper.Get());
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->SaveContent(), 1);
  CByteBuffer state;
  m_page->SaveToBuffer(state);
  CXError error;
  CElementFacade* pageFacade = main->CreatePageFromState(&state, 0, &error);
  ASSERT_NE(pageFacade, nullptr) << error.GetId();
  auto* page = dynamic_cast<CPage*>(&pageFacade->GetElement());
  ASSERT_NE(page, nullptr);
  page->AddRef();
  pageFacade->Release();
  const CElementRef held(page);
  auto* again = dynamic_cast<CLooperKind*>(page->FindElementByName("BOUCLE", false));
  auto* shown = dynamic_cast<CCalendarKind*>(page->FindElementByName("CAL_Ligne", false));
  ASSERT_TRUE(again && shown);
  again->PrepareOutput(0);
  CIfacePtr<CElementFacade> restored(again->GetFacade());
  ASSERT_EQ(dynamic_cast<CTableFacade*>(restored.Get())->RestoreContent(), 1);
  ASSERT_EQ(again->GetRowCount(), 5);
  EXPECT_EQ(rowDays(*again, *shown, 0), "20240305/20240305");
  EXPECT_EQ(rowDays(*again, *shown, 1), "20240314/20240314");
}

// The image's attribute column of property 11 (its background row by row, as the
// page's code gives it a row's colour): the site names it for the image's background,
// so the image drawn on the third row takes that row's colour, and the colour of the
// looper's row on the others.
TEST_F(RowSiteTest, ARowsOwnPropertyComesFromTheControlsAttributeColumn) {
  IElementSite* site = m_looper->GetEventSite();
  CControlEventHelper helper(m_image, false);
  CElement* target = nullptr;
  EXPECT_EQ(helper.FindTarget(kPropBackColour, target), site);
  EXPECT_EQ(target, nullptr);
  int32_t index = -1;
  CTableColumn* column = m_looper->CreateAttributeColumnFor(m_image, kPropBackColour, index);
  ASSERT_NE(column, nullptr);
  ASSERT_TRUE(m_looper->SetCellValue(index, int64_t{2}, Text(u"#102030")));
  EXPECT_EQ(helper.FindTarget(kPropBackColour, target), site);
  EXPECT_EQ(target, column);
  // Its value stays the image's own.
  EXPECT_EQ(helper.FindTarget(kPropValue, target), site);
  EXPECT_EQ(target, m_image);

  m_image->SetBackColour(kImageTransparent);
  MakeCurrent(2);
  EXPECT_EQ(m_image->FindBackgroundColour(false), 0x302010u);
  MakeCurrent(0);
  EXPECT_EQ(m_image->FindBackgroundColour(false), kImageWhite);
}

// A table's column keeps the value of the control that shows its cells: the site names
// the column for the calendar's value (the calendar then reports no row of its own),
// and nothing for another property.
TEST_F(RowSiteTest, ATableColumnHoldsTheValueOfTheControlThatShowsItsCells) {
  auto* table = AddKind<CTableKind>(m_page, kTypeTable, "TABLE");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddColumn(u"DATE", kTypeCalendar, -1, false), 0);
  ASSERT_GE(table->AddRowFromText(u"20240315", 0), 0);
  CTableColumn* column = table->GetTableColumn(0);
  auto* calendar = dynamic_cast<CCalendarKind*>(column->GetCellControl());
  ASSERT_NE(calendar, nullptr);
  CControlEventHelper helper(calendar, false);
  CElement* target = nullptr;
  EXPECT_EQ(helper.FindTarget(kPropValue, target), table->GetEventSite());
  EXPECT_EQ(target, column);
  EXPECT_EQ(helper.FindTarget(kPropBackColour, target), table->GetEventSite());
  EXPECT_EQ(target, nullptr);
  table->SetCurrentRow(0, 0);
  IElementSite* site = nullptr;
  EXPECT_EQ(ReportedRow(*calendar, site), -1);
  EXPECT_EQ(site, nullptr);
}

// While the looper writes its rows for the browser, each cell of a column is shown
// through its control: a control shown in a row reports that row, not the current
// one; once the rows are written it reports the current row again.
TEST_F(RowSiteTest, AControlShownInARowReportsThatRow) {
  auto* probe = new CShownRowProbe(m_looper);
  probe->SetName(u"SAI_Sonde");
  probe->SetAlias("SAI_SONDE");
  m_looper->AddChild(probe, true);
  probe->Release();
  // The probe's value column, with a cell value and a colour of its own on rows 1 and 3.
  int32_t index = -1;
  CTableColumn* column = m_looper->CreateAttributeColumnFor(probe, kPropValue, index);
  ASSERT_NE(column, nullptr);
  for (int64_t row : {1, 3}) {
    ASSERT_TRUE(m_looper->SetCellValue(index, row, Text(u"x")));
    m_looper->GetOrCreateCellData(row, index)->Properties().Set(kPropColour, Text(u"#FF0000"));
  }
  // The rows are written for the browser.
  m_looper->SetBrowserMode(1);
  MakeCurrent(0);
  CKindQuery query(kQueryStateMembers);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_looper->GetClientState(), query, answer), 1);
  EXPECT_EQ(probe->tabRows, (std::vector<int64_t>{1, 3}));
  IElementSite* site = nullptr;
  EXPECT_EQ(ReportedRow(*probe, site), 0);
}

// The page's code writes BOUCLE[4].SAI_Nom..VALEUR and ..COULEUR: the reference the
// row element makes keeps both for the fourth row only, in the edit's value column and
// in a colour column made for it, which the event site then names; the other rows keep
// theirs; the row written for the browser carries its own value.
TEST_F(RowSiteTest, PageCodeKeepsAControlsPropertyForItsRowOnly) {
  std::vector<CIfacePtr<CElementFacade>> rows;
  // BOUCLE[i].SAI_Nom, as the language reaches it through the looper's facade (i counts
  // from 1).
  auto rowControl = [&](int32_t i) -> CElement* {
    CIfacePtr<CElementFacade> row(m_looper->GetRowElementFacade(i - 1));
    if (!row) return nullptr;
    CElement* found = row->GetElement().FindElement(u"SAI_Nom", nullptr, 15);
    // The row element keeps the reference it answered; the facade keeps the row.
    rows.push_back(std::move(row));
    return found;
  };
  CElement* fourth = rowControl(4);
  CElement* second = rowControl(2);
  ASSERT_TRUE(fourth && second);
  EXPECT_EQ(ValueText(fourth, kPropName), "BOUCLE[4].SAI_Nom");

  fourth->SetPropertyByNumber(kPropValue, Text(u"Zoe"), 1);
  fourth->SetPropertyByNumber(kPropColour, Text(u"#00FF00"), 1);
  second->SetPropertyByNumber(kPropValue, Text(u"Max"), 1);
  EXPECT_EQ(ValueText(fourth, kPropValue), "Zoe");
  EXPECT_EQ(ValueText(fourth, kPropColour), "#00FF00");
  EXPECT_EQ(ValueText(second, kPropValue), "Max");
  // Row 2 has the colour column now, holding the column's empty value.
  EXPECT_EQ(ValueText(second, kPropColour), "0");
  // A property that no column keeps reads the edit's own.
  m_edit->SetPropertyByNumber(kPropCaption, Text(u"Nom"), 1);
  EXPECT_EQ(ValueText(fourth, kPropCaption), "Nom");

  // The value went to the edit's value column, row 3 (0-based), and nowhere else.
  int32_t valueIndex = -1;
  ASSERT_NE(m_looper->FindAttributeColumn(m_edit, kPropValue, valueIndex), nullptr);
  for (int64_t row = 0; row < 5; ++row) {
    const CValue* cell = m_looper->GetCellValuePtr(valueIndex, row);
    const std::string expected = row == 3 ? "Zoe" : row == 1 ? "Max" : "";
    EXPECT_EQ(cell ? TextOf(*cell) : "", expected) << row;
  }
  int32_t colourIndex = -1;
  CTableColumn* colour = m_looper->FindAttributeColumn(m_edit, kPropColour, colourIndex);
  ASSERT_NE(colour, nullptr);
  CControlEventHelper helper(m_edit, false);
  CElement* target = nullptr;
  EXPECT_EQ(helper.FindTarget(kPropColour, target), m_looper->GetEventSite());
  EXPECT_EQ(target, colour);

  // The rows written for the browser: the fourth carries its value, the first none.
  m_looper->SetBrowserMode(1);
  MakeCurrent(0);
  CKindQuery query(kQueryStateMembers);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(m_looper->GetClientState(), query, answer), 1);
  CRefBuffer bytes;
  ASSERT_EQ(answer.oValue.GetBuffer(bytes), 0);
  const std::string state(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
  EXPECT_NE(state.find(R"({"m_oContenu":"Dan"},{"m_oContenu":"Zoe"},{"m_oContenu":"#00FF00"})"), std::string::npos)
      << state;
  EXPECT_NE(state.find(R"({"m_oContenu":"Ann"},{"m_oContenu":""},{"m_oContenu":"0"})"), std::string::npos) << state;
}

// TABLE[2].AUTRE, an edit in the cell of a cell-kind column the table made: its value
// is kept for the second row in a column of that cell, the first row keeps none. The
// column answers the list writer as the table's other columns do.
TEST_F(RowSiteTest, ATablesCellControlKeepsItsValueForItsRowOnly) {
  auto* table = AddKind<CTableKind>(m_page, kTypeTable, "TABLE");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddColumn(u"CELLULE", kTypeCell, -1, false), 0);
  CCellTableColumn* column = table->GetTableColumn(0)->AsCellTableColumn();
  ASSERT_NE(column, nullptr);
  EXPECT_NE(dynamic_cast<IAjaxListColumn*>(column), nullptr);
  auto* cell = dynamic_cast<CContainerElement*>(column->GetCellControl());
  ASSERT_NE(cell, nullptr);
  auto* other = AddKind<CEditControl>(cell, kTypeEdit, "AUTRE");
  ASSERT_NE(other, nullptr);
  for (const char16_t* row : {u"", u""}) ASSERT_GE(table->AddRowFromText(row, 0), 0);

  CElementRef second(table->MakeTableObject(2));
  ASSERT_TRUE(second.Get());
  CElement* control = second->FindElement(u"AUTRE", nullptr, 15);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(ValueText(control, kPropName), "TABLE[2].AUTRE");
  control->SetPropertyByNumber(kPropValue, Text(u"deux"), 1);
  EXPECT_EQ(ValueText(control, kPropValue), "deux");

  int32_t index = -1;
  auto* kept = dynamic_cast<CCellAttributeColumn*>(table->FindAttributeColumn(other, kPropValue, index));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetCellColumn(), column);
  CElementRef first(table->MakeTableObject(1));
  ASSERT_TRUE(first.Get());
  EXPECT_EQ(ValueText(first->FindElement(u"AUTRE", nullptr, 15), kPropValue), "");
  const CValue* cellValue = table->GetCellValuePtr(index, int64_t{1});
  ASSERT_NE(cellValue, nullptr);
  EXPECT_EQ(TextOf(*cellValue), "deux");
}

// The page's code sets the binding of an edit it added to the looper's rows: the looper,
// the edit's binding site, takes it among its row controls, so that each row keeps
// its own value. A static (it takes no input) and an edit outside any looper are left
// as they are.
TEST_F(RowSiteTest, AControlWhoseBindingIsSetJoinsTheRowsOfItsBindingSite) {
  auto* late = AddKind<CEditControl>(m_looper, kTypeEdit, "SAI_Tard");
  auto* label = AddKind<CControl>(m_looper, kTypeStatic, "LIB_Tard");
  auto* alone = AddKind<CEditControl>(m_page, kTypeEdit, "SAI_Seul");
  ASSERT_TRUE(late && label && alone);
  EXPECT_EQ(late->GetBindingSite(), nullptr);
  EXPECT_EQ(m_looper->GetBindingSite(), m_looper->GetEventSite());
  int32_t index = -1;
  ASSERT_EQ(m_looper->FindAttributeColumn(late, kPropValue, index), nullptr);

  for (CControl* control : std::initializer_list<CControl*>{late, label, alone}) {
    control->SetPropertyByNumber(20, Text(u""), 1);
  }
  EXPECT_EQ(m_looper->FindAttributeColumn(label, kPropValue, index), nullptr);
  CTableColumn* column = m_looper->FindAttributeColumn(late, kPropValue, index);
  ASSERT_NE(column, nullptr);
  // Set again: the same column.
  const int32_t count = m_looper->GetColumnCount();
  late->SetPropertyByNumber(20, Text(u""), 1);
  EXPECT_EQ(m_looper->GetColumnCount(), count);
  // Its rows keep their own values.
  ASSERT_TRUE(m_looper->SetCellValue(index, int64_t{1}, Text(u"un")));
  CIfacePtr<CElementFacade> row(m_looper->GetRowElementFacade(1));
  ASSERT_TRUE(row);
  EXPECT_EQ(ValueText(row->GetElement().FindElement(u"SAI_Tard", nullptr, 15), kPropValue), "un");
}

}  // namespace row_site_test
}  // namespace qz::test
