// The sites of the containers that repeat their controls once per row, on the
// production road: a looper and a table built through the registry on a page of the
// stand-in host, the manager's browser services answering the controls' event
// helpers and client-state writers. A control in the third row of a looper resolves
// its site and reports that row; a control's row property comes from its attribute
// column; a table column holds the value of the control that shows its cells; a
// control being shown in a row reports that row.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/image/ImageControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/ElementSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/PropertyList.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/ClientState.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/CalendarKind.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/MapKind.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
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

}  // namespace row_site_test
}  // namespace qz::test
