// The demonstration page shows every built kind of the catalogue: as one of its
// controls, as a part of one (options, columns, rows), or in the short list below of the
// kinds that are no control of a page, each with its reason. A kind that becomes built
// fails this test until the page shows it. Each control is shown as its own HTML
// element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/framework/registry/ControlTypeList.h"
#include "demo/DemoSupport.h"
#include "foundation/text/Base64.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"

namespace qz::httphost {
namespace {

struct CCatalogueRow {
  int32_t nCode;
  const char* szName;
  const char* szCreator;
  int32_t nParent;
};
#define QZ_CATALOGUE_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, ...) {CODE, #NAME, #CREATOR, PARENT},
constexpr CCatalogueRow kCatalogue[] = {QZ_CONTROL_TYPE_LIST(QZ_CATALOGUE_ROW)};
#undef QZ_CATALOGUE_ROW

// Posts `value` to the control `alias` as its browser does.
CPostResult PostValue(CPageSession& session, const char* alias, const std::string& value) {
  CPostedRequest request;
  request.sAlias = alias;
  request.sValue = value;
  return session.Post(request);
}

// The same, where the host must take the value and give one answer: its body ("" when
// it did not).
std::string PostedBody(CPageSession& session, const char* alias, const std::string& value) {
  const CPostResult posted = PostValue(session, alias, value);
  EXPECT_EQ(posted.nHostStatus, 0) << posted.sHostText;
  EXPECT_EQ(posted.tabAnswers.size(), 1u);
  return posted.nHostStatus == 0 && posted.tabAnswers.size() == 1 ? posted.tabAnswers.front().sBody : std::string();
}

CControlView ViewOf(const std::vector<CControlView>& controls, const std::string& alias) {
  for (const CControlView& control : controls) {
    if (control.sAlias == alias) return control;
  }
  return CControlView{};
}

// The look's record of a control (an empty one when it has none).
template <class Look>
Look RecordOf(const CControlView& control) {
  const Look* data = control.LookData<Look>();
  return data ? *data : Look{};
}
std::vector<CDashboardLookData::CWidget> WidgetsOf(const CControlView& board) {
  return RecordOf<CDashboardLookData>(board).tabWidgets;
}

// The dashboard's arrangement as its script posts it (event 19: moved, 20: resized),
// with the widget `index` one row lower or one column wider.
CPostResult PostArrangement(CPageSession& session, size_t index, bool move) {
  const std::vector<CDashboardLookData::CWidget> widgets = WidgetsOf(ViewOf(session.Controls(), "TDB_Accueil"));
  std::string json = "[";
  for (size_t i = 0; i < widgets.size(); ++i) {
    const CDashboardLookData::CWidget& widget = widgets[i];
    json += (i ? "," : "") + std::string("{\"m_sNomFI\":\"") + widget.sPage +
            "\",\"m_bVisible\":" + (widget.bVisible ? "true" : "false") +
            ",\"m_nColonne\":" + std::to_string(widget.nColumn) +
            ",\"m_nLigne\":" + std::to_string(widget.nRow + (i == index && move ? 1 : 0)) +
            ",\"m_nLargeur\":" + std::to_string(widget.nColumns + (i == index && !move ? 1 : 0)) +
            ",\"m_nHauteur\":" + std::to_string(widget.nRows) + "}";
  }
  CPostedRequest request;
  request.sAlias = "TDB_Accueil";
  request.sValue = std::to_string(index) + ",1," + json + "]";
  request.nEvent = move ? 19 : 20;
  return session.Post(request);
}

// Built kinds that are no control of a page, and why.
const std::map<int32_t, const char*> kNotOnAPage = {
    {kTypeBaseGroup, "a group gathers controls for the language; it shows nothing of its own"},
    {kTypeGroup, "a group gathers controls for the language; it shows nothing of its own"},
    {kTypeChildLink, "an entry of an element's list of children, made by the language"},
    {kTypeBreak, "a break of a bound looper or table: its groups come from a data file"},
    {kTypeBreakPair, "a part of a break (above)"},
    {kTypeInternalPageContent, "the description element of a page an internal page shows: that page holds it alone"},
    {kTypeTemplateContent, "the content of a template file: that file holds it alone"},
    {kTypeTableColumnEx, "the column a tree-view table's saved description names; the tables made here take plain ones"},
};

TEST(PageKindsTest, EveryBuiltKindIsOnThePage) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  std::set<int32_t> onPage;
  {
    CPageSession session(module, ECharset::kUtf8);
    for (int32_t kind : session.KindsInPage()) onPage.insert(kind);
  }
  std::map<int32_t, int32_t> parents;
  for (const CCatalogueRow& row : kCatalogue) parents[row.nCode] = row.nParent;
  // A kind is shown when the page holds it, or when it is a part of a shown kind.
  auto shown = [&](int32_t code) {
    for (int32_t depth = 0; code != -1 && depth < 4; ++depth) {
      if (onPage.count(code)) return true;
      code = parents[code];
    }
    return false;
  };
  for (const CCatalogueRow& row : kCatalogue) {
    const bool built = std::strcmp(row.szCreator, "NotBuilt") != 0;
    const bool listed = kNotOnAPage.count(row.nCode) != 0;
    if (built && !listed) {
      EXPECT_TRUE(shown(row.nCode)) << row.szName << " (" << row.nCode << ") is not on the page";
    }
    if (listed) {
      EXPECT_TRUE(built) << row.szName << " is listed as not on a page but is not built";
      EXPECT_FALSE(onPage.count(row.nCode)) << row.szName << " is listed as not on a page but the page holds it";
    }
  }
}

TEST(PageKindsTest, EachControlIsShownAsItsOwnElement) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  std::vector<CControlView> controls;
  {
    CPageSession session(module, ECharset::kUtf8);
    controls = session.LoadPage();
  }
  ASSERT_FALSE(controls.empty());
  const std::map<ELook, std::vector<std::string>> kElements = {
      {ELook::kText, {"<span class=\"qz-prop\""}},
      {ELook::kTextInput, {"<input class=\"qz-prop\" data-prop=\"1\""}},
      {ELook::kTextArea, {"<textarea class=\"qz-prop\""}},
      {ELook::kCheckBoxes, {"<input type=\"checkbox\""}},
      {ELook::kRadios, {"<input type=\"radio\""}},
      {ELook::kSwitch, {"<label class=\"qz-switch\"><input type=\"checkbox\""}},
      {ELook::kList, {"<select class=\"qz-select\" size=\"4\"><option"}},
      {ELook::kComboBox, {"<select class=\"qz-select\"><option"}},
      {ELook::kButton, {"<button class=\"qz-prop\""}},
      {ELook::kLink, {"<a class=\"qz-prop\""}},
      {ELook::kImage, {"<img class=\"qz-image\" src=\"/site/"}},
      {ELook::kThumbnail, {"<a class=\"qz-thumb\" target=\"_blank\" rel=\"noopener\" href=\"/site/print.png\"><img"}},
      {ELook::kWebcam, {"<figure class=\"qz-webcam\"><img class=\"qz-image\" src=\"/site/entrance.png\""}},
      {ELook::kPeel, {"<a class=\"qz-peel\" href=\"#\"", "src=\"/site/offer.png\"", "<span class=\"qz-peel-flap\">"}},
      // The total as its mask formats it (the host's locale: a decimal comma).
      {ELook::kFormatted,
       {"<span class=\"qz-formatted\"><output class=\"qz-prop\" data-prop=\"21\">12.50 €</output></span>"}},
      {ELook::kImageMap, {"<img class=\"qz-image\" src=\"/site/", "<area shape=\"rect\""}},
      {ELook::kFrame, {"<iframe class=\"qz-frame\" sandbox"}},
      {ELook::kRule, {"<hr>"}},
      {ELook::kUpload, {"<input type=\"file\" name=\"Filedata\""}},
      {ELook::kTable, {"<table class=\"qz-rows\"", "><thead><tr><th data-column=\"0\">", "<tbody><tr"}},
      {ELook::kPlugin, {"<object class=\"qz-plugin\""}},
      {ELook::kApplet, {"<object class=\"qz-plugin\"", "<span class=\"qz-prop\" data-prop=\"1\">Calculator</span>"}},
      {ELook::kBox, {"<div class=\"qz-box\">"}},
      // The dashboard's widgets from the module's state, at their cells.
      {ELook::kDashboard,
       {"<ol class=\"qz-widgets\" style=\"grid-template-columns:repeat(3,1fr)\">",
        "<li class=\"qz-widget\" data-index=\"0\" data-page=\"PAGE_Ventes\" data-column=\"0\" data-row=\"0\"",
        "data-index=\"2\" data-page=\"PAGE_Avis\" data-column=\"0\" data-row=\"1\"",
        "<b class=\"qz-caption\">Sales</b>"}},
      {ELook::kPicture, {"<img class=\"qz-picture\" src=\"/picture/utf-8?alias=", "<form class=\"qz-send\">"}},
      // The tree view's nodes as the module writes them, with its lists.
      {ELook::kTree, {"<div class=\"qz-tree\" data-expanded=\"\" data-selected=\"\"><table style=", ">Stationery</a>"}},
      // The looks the module's state gives.
      {ELook::kRange, {"<input type=\"range\" class=\"qz-range\" min=\"0\" max=\"100\" value=\"40\""}},
      {ELook::kRange2, {"<div class=\"qz-range2\"><input type=\"range\"", "data-end=\"high\""}},
      {ELook::kBar, {"<progress class=\"qz-bar\" max=\"100\" value=\"35\""}},
      {ELook::kStars, {"<button type=\"button\" class=\"qz-star qz-on\" data-star=\"3\"", "data-star=\"5\""}},
      {ELook::kTabs,
       {"<button type=\"button\" role=\"tab\" data-pane=\"1\" aria-selected=\"true\">",
        "<div class=\"qz-pane\" role=\"tabpanel\" data-pane=\"2\" hidden>"}},
      // The month grid as the module writes it, inserted as HTML.
      {ELook::kCalendar, {"<div class=\"qz-calendar\" data-month=\"", "<tbody><tr style=", ".OnJourClick(event, '"}},
      {ELook::kMenu,
       {"<nav class=\"qz-menu\"><ul><li><a href=\"#\" data-path=\"File\">File</a><ul>",
        "data-path=\"File.Open\">Open the file</a>"}},
      {ELook::kDrawn, {"<img class=\"qz-picture\" src=\"/picture/utf-8?alias="}},
      {ELook::kAgenda, {"<ol class=\"qz-agenda\"><li><button type=\"button\" class=\"qz-appointment\" data-id=\"1\">"}},
      {ELook::kPlot, {"<div class=\"qz-plot\""}},
      {ELook::kVideo, {"<video class=\"qz-video\" controls"}},
      {ELook::kFold, {"<details class=\"qz-fold\"><summary>Terms of sale</summary>"}},
      {ELook::kPopup, {"<button type=\"button\" class=\"qz-open\">Help</button><div class=\"qz-popup-box\" hidden>"}},
      {ELook::kZones, {"<div class=\"qz-zones\"><div class=\"qz-zone\">", "</div><div class=\"qz-zone\">"}},
      // A holder's own text, then the controls it holds, each a control of its own.
      {ELook::kHolder,
       {"<div class=\"qz-box qz-holder\"><span class=\"qz-prop\"",
        "<div class=\"qz-inside\"><div class=\"qz-control qz-inner\" data-alias=\"", "</div><!--/qz-inner--></div>"}},
      {ELook::kNavBar,
       {"<div class=\"qz-navcaption\"><span class=\"qz-prop\" data-prop=\"3\">Navigation</span>",
        "<div class=\"qz-inside qz-across\" role=\"navigation\"><div class=\"qz-control qz-inner\" "
        "data-alias=\"LIEN_Accueil\"",
        "data-alias=\"LIEN_Contact\""}},
      {ELook::kCode, {"<div class=\"qz-cmp\"><form class=\"qz-send\"><label>Promotion code <input name=\"value\""}},
      {ELook::kSocial, {"<a class=\"qz-social\" target=\"_blank\" rel=\"noopener\" href=\"/page\""}},
  };
  // The kinds that show a fragment of their own, each its fragment.
  const std::map<std::string, std::vector<std::string>> kFragments = {
      // The pager's links to the table's pages, the first one the current page.
      {"PGR_Commandes", {"<div class=\"qz-html\"><li class=\"premier\"><a class=", "TABLE_Commandes=2\""}},
      // The site map's nested tables; the way down to this page, which ends it as text
      // (outside a request the links that post the page back are relative to the page).
      {"PLAN_Site", {"<div class=\"qz-html\"><table ", " href=\"?QZ_ACTION_=CLICSMP;PLAN_Site;3\">Contact</a>"}},
      {"FIL_Ariane",
       {"<div class=\"qz-html\"><a class=\"FIL_Ariane_0 FIL_Ariane_0\" href=\"?QZ_ACTION_=CLICSMP;FIL_Ariane;0\"",
        ">Home</a><span class=\"FIL_Ariane_1\">&nbsp;&gt;&nbsp;</span>",
        "<span class=\"FIL_Ariane_2 FIL_Ariane_2\">Demonstration</span>"}},
  };
  for (const CControlView& control : controls) {
    SCOPED_TRACE(control.sAlias);
    EXPECT_FALSE(control.sHint.empty());
    const std::string html = RenderPage({control}, ECharset::kUtf8, nullptr);
    const size_t element = html.find("<div class=\"qz-element\">");
    ASSERT_NE(element, std::string::npos);
    const std::string shown = html.substr(element, html.find("<div class=\"qz-props\">") - element);
    const std::vector<std::string>& parts =
        control.eLook == ELook::kHtml ? kFragments.at(control.sAlias) : kElements.at(control.eLook);
    for (const std::string& part : parts) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    // Options and rows come from the module's state.
    if (control.eLook == ELook::kCheckBoxes || control.eLook == ELook::kRadios || control.eLook == ELook::kList ||
        control.eLook == ELook::kComboBox) {
      EXPECT_GE(control.tabItems.size(), 2u);
    }
    // The image map's areas are the module's zones, one each, named by the captions the
    // zones' records hold (a visitor's names, not the module's zone names).
    if (control.eLook == ELook::kImageMap) {
      const std::vector<std::string> kCaptions = {"Pens", "Notebooks", "Books"};
      ASSERT_EQ(control.tabItems, kCaptions);
      for (size_t i = 0; i < kCaptions.size(); ++i) {
        EXPECT_NE(shown.find("data-area=\"" + std::to_string(i + 1) + "\" alt=\"" + kCaptions[i] + "\""),
                  std::string::npos)
            << shown;
      }
      EXPECT_EQ(shown.find("<area", shown.rfind("<area") + 1), std::string::npos);
    }
    if (control.eLook == ELook::kTable) {
      EXPECT_FALSE(control.tabColumns.empty());
      EXPECT_GE(control.tabRows.size(), 2u);
    }
  }
}

TEST(PageKindsTest, AnImageShowsTheImageTheModuleHolds) {
  // The page shows an image as the module's value names it, the designer's or a posted
  // one alike.
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  auto shown = [&](const std::vector<CControlView>& controls, const std::string& alias) {
    for (const CControlView& control : controls) {
      if (control.sAlias == alias) return control.sShown;
    }
    return std::string("(no such control)");
  };
  EXPECT_EQ(shown(session.LoadPage(), "IMG_Logo"), "logo.png");
  for (const char* alias : {"IMG_Logo", "MAP_Carte"}) {
    ASSERT_EQ(PostValue(session, alias, "print.png").nHostStatus, 0) << alias;
  }
  const std::vector<CControlView> controls = session.Controls();
  EXPECT_EQ(shown(controls, "IMG_Logo"), "print.png");
  EXPECT_EQ(shown(controls, "MAP_Carte"), "print.png");
}

// The captcha on the page: the module draws its picture (a PNG that changes after an
// answer), the page shows no text of its challenge, and a wrong answer is read back as
// wrong by the page's code.
TEST(PageKindsTest, TheCaptchaShowsItsPictureAndChecksAnAnswer) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  const std::vector<CControlView> controls = session.LoadPage();
  const std::string first = session.Picture("CAPTCHA_Code");
  ASSERT_GT(first.size(), 8u);
  EXPECT_EQ(first.substr(1, 3), "PNG");
  for (const CControlView& control : controls) {
    if (control.sAlias == "CAPTCHA_Code") {
      EXPECT_EQ(control.sShown, "");
    }
  }
  const std::string body = PostedBody(session, "CAPTCHA_Code", "abc");
  EXPECT_NE(body.find("Wrong: that is not the picture\u2019s text."), std::string::npos) << body;
  EXPECT_NE(session.Picture("CAPTCHA_Code"), first);  // a new challenge after the check
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// A date posted to the calendar through the host: the module selects the day, moves to
// its month and answers the month grid with the day's cell; a text that is no date
// changes nothing.
TEST(PageKindsTest, ADatePostedToTheCalendarSelectsItsDay) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  const std::string body = PostedBody(session, "CAL_Date", "20240422");
  EXPECT_NE(body.find("<CHAMP ALIAS=\"CAL_Date\" TYPE=\"47\"><PROP NUM=\"-1\">&lt;tr "), std::string::npos) << body;
  // The day's cursor as the host's request writes the calendar's ("css-43" here).
  EXPECT_NE(body.find(".OnJourClick(event, &apos;20240422&apos;);&quot;&gt;&lt;span style=&quot;cursor:css-43;&quot;&gt;22"
                      "&lt;/span&gt;"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<PROP NUM=\"1\">20240422</PROP>"), std::string::npos) << body;
  ASSERT_EQ(PostValue(session, "CAL_Date", "20240230").nHostStatus, 0);
  for (const CControlView& control : session.Controls()) {
    if (control.sAlias == "CAL_Date") {
      EXPECT_EQ(control.sShown, "20240422");
    }
  }
}

// A pane number posted to the tab control through the host: the module selects that
// pane and the answer carries the new value; a number naming no pane changes nothing.
TEST(PageKindsTest, APanePostedToTheTabControlIsSelected) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  const std::string body = PostedBody(session, "ONG_Etapes", "3");
  EXPECT_NE(body.find("<CHAMP ALIAS=\"ONG_Etapes\" TYPE=\"44\">"), std::string::npos) << body;
  EXPECT_NE(body.find("<PROP NUM=\"1\">3</PROP>"), std::string::npos) << body;
  ASSERT_EQ(PostValue(session, "ONG_Etapes", "7").nHostStatus, 0);
  bool seen = false;
  for (const CControlView& control : session.Controls()) {
    if (control.sAlias == "ONG_Etapes") {
      seen = true;
      EXPECT_EQ(control.sShown, "3");
    }
  }
  EXPECT_TRUE(seen);
}

// An option path posted to the menu through the host: the option runs through the
// menu's helper and the page's code, which finds the option by its path as the language
// names it, says which ran; a path naming no option is refused at the menu, in the
// page's words, and the page goes on.
TEST(PageKindsTest, AnOptionPostedToTheMenuRuns) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  const std::string body = PostedBody(session, "MENU_Principal", "File.Open");
  EXPECT_NE(body.find("Ran File \u203a Open"), std::string::npos) << body;
  const CPostResult refused = PostValue(session, "MENU_Principal", "File.Unknown");
  EXPECT_EQ(refused.nHostStatus, 0) << refused.sHostText;
  const CControlView menu = ViewOf(session.Controls(), "MENU_Principal");
  EXPECT_TRUE(menu.bRefused);
  EXPECT_EQ(menu.sAnswered, "Not taken: the menu has no option File \u203a Unknown.");
}

// A site map's link posts the page back with its action: the page hands the click to
// the site map the action names, and to no other control; a link the site map does not
// write is refused at the control. The page's code leads the visitor to the page a link
// or a step of the path names, and the path, its entries made again through the
// language's path functions, shows the way down to it.
TEST(PageKindsTest, ASiteMapsClickGoesThroughThePagesPostBackAction) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  // The way the site-map path shows, step by step (its entries' captions).
  const auto path = [&session] {
    const std::string html = ViewOf(session.Controls(), "FIL_Ariane").sShown;
    std::vector<std::string> steps;
    for (size_t at = html.find("\">"); at != std::string::npos; at = html.find("\">", at + 1)) {
      const size_t end = html.find('<', at);
      if (end != std::string::npos && end > at + 2) steps.push_back(html.substr(at + 2, end - at - 2));
    }
    return steps;
  };
  using CSteps = std::vector<std::string>;
  EXPECT_EQ(path(), (CSteps{"Home", "&nbsp;&gt;&nbsp;", "Departments", "&nbsp;&gt;&nbsp;", "Demonstration"}));
  const struct {
    const char* szAlias;
    const char* szAction;
    bool bTaken;
    std::vector<std::string> tabWay;  // the path's captions after it
  } kClicks[] = {
      // A step of the path leads to its page; the site map's links lead to theirs.
      {"FIL_Ariane", "CLICSMP;FIL_Ariane;1", true, {"Home", "Departments"}},
      {"PLAN_Site", "CLICSMP;PLAN_Site;3", true, {"Contact"}},
      {"PLAN_Site", "CLICSMP;PLAN_Site;1", true, {"Home", "Departments"}},
      {"FIL_Ariane", "CLICSMP;FIL_Ariane;0", true, {"Home"}},
      // Another control's action, a link not written, no action at all: refused at the
      // control, the way as it was.
      {"FIL_Ariane", "CLICSMP;PLAN_Site;1", false, {"Home"}},
      {"FIL_Ariane", "CLICSMP;FIL_Ariane;7", false, {"Home"}},
      {"PLAN_Site", "CLICSMP;PLAN_Site;4", false, {"Home"}},
      {"FIL_Ariane", "<script>1</script>", false, {"Home"}},
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.szAction);
    const CPostResult posted = PostValue(session, click.szAlias, click.szAction);
    ASSERT_EQ(posted.nHostStatus, 0) << posted.sHostText;
    ASSERT_EQ(posted.tabAnswers.size(), 1u);
    const CControlView used = ViewOf(session.Controls(), click.szAlias);
    EXPECT_EQ(used.bRefused, !click.bTaken) << used.sAnswered;
    if (click.bTaken) {
      EXPECT_EQ(used.sAnswered, "Gone to " + click.tabWay.back());
    }
    CSteps way;
    for (const std::string& step : click.tabWay) {
      if (!way.empty()) way.push_back("&nbsp;&gt;&nbsp;");
      way.push_back(step);
    }
    EXPECT_EQ(path(), way);
  }
}

// The pictures the painters draw (the bar code, the calendar, the organizer and the
// scheduler) are served; an agenda's picture has its appointments and days where the
// painter puts them, and what a click at one posts the agenda takes: an appointment's
// structure selects it, a day (event 15) is the day the agenda's view shows.
TEST(PageKindsTest, ThePaintersPicturesAreServedAndAnAgendasSpotsPostWhatItTakes) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  for (const char* alias : {"BCOD_Article", "CAL_Date", "ORG_Agenda", "SCH_Salles"}) {
    const std::string picture = session.Picture(alias);
    ASSERT_GT(picture.size(), 8u) << alias;
    EXPECT_EQ(picture.substr(1, 3), "PNG") << alias;
  }
  const auto agenda = [&session](const char* alias = "ORG_Agenda") {
    for (const CControlView& control : session.Controls()) {
      if (control.sAlias == alias) return control;
    }
    return CControlView{};
  };
  using CSpot = CAgendaLookData::CSpot;
  const auto spot = [](const CControlView& control, bool appointment, size_t n) {
    std::vector<CSpot> found;
    for (const CSpot& one : RecordOf<CAgendaLookData>(control).tabSpots) {
      if (one.sAppointment.empty() != appointment) found.push_back(one);
    }
    return n < found.size() ? found[n] : CSpot{};
  };
  // The scheduler's bookings, one in each room, where its picture shows them.
  const CControlView rooms = agenda("SCH_Salles");
  EXPECT_EQ(spot(rooms, true, 0).sLabel, "Lesson");
  EXPECT_EQ(spot(rooms, true, 1).sLabel, "Workshop");
  EXPECT_LT(spot(rooms, true, 0).nRight, spot(rooms, true, 1).nLeft);
  const CControlView opened = agenda();
  const CSpot second = spot(opened, true, 1);
  EXPECT_EQ(second.sAppointment, "2");
  EXPECT_EQ(second.sLabel, "Sales review");
  EXPECT_GT(second.nRight, second.nLeft);
  const CSpot third = spot(opened, false, 2);
  ASSERT_FALSE(third.sDay.empty());
  EXPECT_EQ(third.sLabel.size(), 10u) << third.sLabel;

  CPostedRequest request;
  request.sAlias = "ORG_Agenda";
  request.sValue = ",,{\"m_sID\":\"" + second.sAppointment + "\"}";
  ASSERT_EQ(session.Post(request).nHostStatus, 0);
  EXPECT_EQ(agenda().sShown, "2");
  // The corner's spot of the next week (after the days): the agenda shows that week.
  constexpr int64_t kWeek = 7 * 86400000LL;
  const CSpot next = spot(opened, false, 8);
  EXPECT_EQ(next.sLabel, "Next week");
  request.sValue = next.sDay;
  request.nEvent = 15;
  const CPostResult moved = session.Post(request);
  ASSERT_EQ(moved.nHostStatus, 0) << moved.sHostText;
  EXPECT_EQ(spot(agenda(), false, 0).sDay, std::to_string(std::stoll(spot(opened, false, 0).sDay) + kWeek));
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// The organizer takes what its script posts, "first date,second date,structure",
// through the host: the structure's "m_sID" (on this page, whose answers name
// appointments by their number) selects the appointment, the answer carrying the new
// value; an identifier that names none is refused and a plain number is no post of
// the organizer's: the selection stays.
TEST(PageKindsTest, TheOrganizerTakesPostsInItsOwnForm) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  const std::string body = PostedBody(session, "ORG_Agenda", "1710115200000,,{\"m_sID\":\"2\"}");
  EXPECT_NE(body.find("<CHAMP ALIAS=\"LIB_Lu\" TYPE=\"3\"><PROP NUM=\"3\">Appointment 2 selected: Sales review, 6 "
                      "March 2024, 14:00</PROP>"),
            std::string::npos)
      << body;
  const struct {
    const char* value;
    bool refused;
  } others[] = {{",,{\"m_sID\":\"9\"}", true}, {"1", false}, {",,{\"m_sID\":\"x\"}", true}};
  for (const auto& other : others) {
    EXPECT_EQ(PostValue(session, "ORG_Agenda", other.value).nHostStatus, 0) << other.value;
    const CControlView agenda = ViewOf(session.Controls(), "ORG_Agenda");
    EXPECT_EQ(agenda.bRefused, other.refused) << other.value;
    EXPECT_EQ(agenda.sAnswered, other.refused ? "Not taken: no such appointment; the selection stays."
                                              : "Appointment 2 selected: Sales review, 6 March 2024, 14:00")
        << other.value;
    EXPECT_EQ(agenda.sShown, "2") << other.value;
  }
}

// The chart on the page: its picture is drawn, and its field talks to the page's code,
// which changes what is drawn through the chart's functions: the drawing kind, the North
// series' values. Anything else is refused at the chart in the page's words, the
// picture as it was.
TEST(PageKindsTest, TheChartsFieldChangesWhatIsDrawn) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  std::string picture = session.Picture("GRF_Ventes");
  ASSERT_GT(picture.size(), 8u);
  EXPECT_EQ(picture.substr(1, 3), "PNG");
  const struct {
    const char* szTyped;
    const char* szAnswered;  // null: refused
  } kUses[] = {
      {"bars", "Drawn as bars"},   {"3 5 2 6 9", "North: 3 5 2 6 9"},
      {"lines", "Drawn as lines"}, {"bars and lines", nullptr},
      {"camembert", nullptr},      {"-4", nullptr},
  };
  for (const auto& use : kUses) {
    SCOPED_TRACE(use.szTyped);
    const std::string body = PostedBody(session, "GRF_Ventes", use.szTyped);
    const CControlView chart = ViewOf(session.Controls(), "GRF_Ventes");
    EXPECT_EQ(chart.bRefused, use.szAnswered == nullptr);
    const std::string drawn = session.Picture("GRF_Ventes");
    if (use.szAnswered) {
      EXPECT_EQ(chart.sAnswered, use.szAnswered);
      EXPECT_TRUE(drawn != picture) << "the picture did not change";
    } else {
      EXPECT_EQ(chart.sAnswered.rfind("Type bars or lines", 0), 0u) << chart.sAnswered;
      EXPECT_TRUE(drawn == picture) << "a refused use changed the picture";
    }
    picture = drawn;
  }
}

// The tree view on the page: it shows its nodes as the module writes them; a post of
// its expanded nodes with a selected node answers the tree's part with both lists and
// the nodes again, the node's children shown; a selection the tree does not hold
// leaves the selection as it was.
TEST(PageKindsTest, ATreeViewPostAnswersItsNodesWithTheirListsAgain) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  const auto tree = [](const std::vector<CControlView>& controls) {
    for (const CControlView& control : controls) {
      if (control.sAlias == "ARBRE_Rayons") return control;
    }
    return CControlView{};
  };
  const CControlView shown = tree(session.LoadPage());
  ASSERT_EQ(shown.eLook, ELook::kTree);
  EXPECT_NE(shown.sShown.find(">Books</a>"), std::string::npos) << shown.sShown;
  EXPECT_EQ(shown.sShown.find("<img id=\"qz-injected\""), std::string::npos) << shown.sShown;
  EXPECT_EQ(shown.sShown.find("style=\"display:block;\""), std::string::npos) << "every node starts collapsed";
  EXPECT_EQ(RecordOf<CTreeLookData>(shown).sExpanded, "");

  const auto base64 = [](const std::string& text) {
    std::string out(Base64EncodedLength(text.size()), '\0');
    out.resize(Base64EncodeTo(text.data(), text.size(), out.data()));
    return out;
  };
  CPostedRequest request;
  request.sAlias = "ARBRE_Rayons";
  request.sValue = base64("Books");
  request.sSelect = base64("Books\tNovels");
  const CPostResult posted = session.Post(request);
  ASSERT_EQ(posted.nHostStatus, 0) << posted.sHostText;
  ASSERT_EQ(posted.tabAnswers.size(), 1u);
  const std::string& body = posted.tabAnswers.front().sBody;
  EXPECT_NE(body.find("<TREEVIEW><SELECT>" + request.sSelect + "</SELECT><DEROULE>" + request.sValue +
                      "</DEROULE><DEROULETAB>" + request.sValue + "</DEROULETAB><NOEUDS>&lt;table "),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("style=&quot;display:block;&quot;"), std::string::npos) << body;
  const CControlView after = tree(session.Controls());
  EXPECT_EQ(RecordOf<CTreeLookData>(after).sSelected, request.sSelect);
  EXPECT_EQ(RecordOf<CTreeLookData>(after).sExpanded, request.sValue);

  request.sSelect = base64("Books\tAbsent");
  ASSERT_EQ(session.Post(request).nHostStatus, 0);
  EXPECT_EQ(RecordOf<CTreeLookData>(tree(session.Controls())).sSelected, base64("Books\tNovels"));
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// The calendar used as its script uses it: a day clicked (event 0, the date under the
// calendar's "_JOUR") selects it; the next month's arrow (event 4, the month under
// "_MOIS") moves the month shown and keeps the day; a parameter that names another
// control's is not handed over (the click then selects nothing).
TEST(PageKindsTest, TheCalendarTakesItsDaysAndArrowsAsItsScriptPostsThem) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  const auto calendar = [](const std::vector<CControlView>& controls) {
    for (const CControlView& control : controls) {
      if (control.sAlias == "CAL_Date") return control;
    }
    return CControlView{};
  };
  const CControlView opened = calendar(session.LoadPage());
  const CCalendarLookData month = RecordOf<CCalendarLookData>(opened);
  EXPECT_EQ(month.sMonth, "20240301");
  EXPECT_NE(month.sGrid.find(".OnJourClick(event, '20240331');"), std::string::npos) << month.sGrid;
  const struct {
    int32_t nEvent;
    const char* szParameter;
    const char* szValue;
    const char* szMonth;
  } kUses[] = {
      {0, "CAL_Date_JOUR=20240322", "20240322", "20240301"},
      {4, "CAL_Date_MOIS=20240401", "20240322", "20240401"},
      {0, "SAI_Nom_JOUR=20240405", "20240322", "20240401"},
  };
  for (const auto& use : kUses) {
    SCOPED_TRACE(use.szParameter);
    CPostedRequest request;
    request.sAlias = "CAL_Date";
    request.sValue = use.szParameter + std::string(use.szParameter).find('=') + 1;
    request.nEvent = use.nEvent;
    request.sParameter = use.szParameter;
    (void)session.Post(request);
    const CControlView shown = calendar(session.Controls());
    EXPECT_EQ(shown.sShown, use.szValue);
    EXPECT_EQ(RecordOf<CCalendarLookData>(shown).sMonth, use.szMonth);
  }
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// What the host keeps for a page is the visitor's: one visitor's arrangement of the
// dashboard moves no other visitor's widgets, and a fresh visitor meets the page as
// designed, however often the first one moved a widget; the first one's page keeps its
// arrangement when it is loaded again.
TEST(PageKindsTest, EachVisitorKeepsADashboardArrangementOfItsOwn) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession first(module, ECharset::kUtf8);
  const CControlView designed = ViewOf(first.LoadPage(), "TDB_Accueil");
  const std::vector<CDashboardLookData::CWidget> placed = WidgetsOf(designed);
  ASSERT_EQ(placed.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const CPostResult moved = PostArrangement(first, 1, true);
    ASSERT_EQ(moved.nHostStatus, 0) << moved.sHostText;
  }
  const int32_t lowered = placed[1].nRow + 3;
  EXPECT_EQ(WidgetsOf(ViewOf(first.Controls(), "TDB_Accueil"))[1].nRow, lowered);
  for (ECharset charset : {ECharset::kUtf8, ECharset::kLatin1}) {
    CPageSession second(module, charset);
    const std::vector<CDashboardLookData::CWidget> fresh = WidgetsOf(ViewOf(second.LoadPage(), "TDB_Accueil"));
    ASSERT_EQ(fresh.size(), placed.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(fresh[i].nRow, placed[i].nRow) << i;
      EXPECT_EQ(fresh[i].nColumn, placed[i].nColumn) << i;
    }
  }
  EXPECT_EQ(WidgetsOf(ViewOf(first.LoadPage(), "TDB_Accueil"))[1].nRow, lowered);
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// Each use shows its effect at its own control, as the page's code said it (through the
// language's functions where it calls them): the options a check box holds ticked (not
// its first option's state), the chosen radio button, a list's chosen row, the part of
// an image map clicked, the captcha's check, the tree's pick, the file an upload now
// holds, a widget widened on the designed grid.
TEST(PageKindsTest, EachUseShowsItsEffectAtItsControl) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  // The range slider opens with a range, not at one price.
  const CControlView range = ViewOf(session.LoadPage(), "POTI_Prix");
  const std::vector<std::pair<int32_t, std::string>> ends = {{kPropLowerValue, "20"}, {kPropUpperValue, "60"}};
  for (const auto& end : ends) {
    EXPECT_NE(std::find(range.tabProperties.begin(), range.tabProperties.end(), end), range.tabProperties.end())
        << end.first;
  }
  const auto base64 = [](const std::string& text) {
    std::string out(Base64EncodedLength(text.size()), '\0');
    out.resize(Base64EncodeTo(text.data(), text.size(), out.data()));
    return out;
  };
  CPostedRequest upload;
  upload.sAlias = "UPL_Fichier";
  upload.tabFiles.push_back({"note.txt", "bonjour"});
  CPostedRequest pick;
  pick.sAlias = "ARBRE_Rayons";
  pick.sValue = base64("Books");
  pick.sSelect = base64("Books\tNovels");
  CPostedRequest absent = pick;
  absent.sSelect = base64("Books\tAbsent");
  const auto posted = [](const char* alias, const char* value) {
    CPostedRequest request;
    request.sAlias = alias;
    request.sValue = value;
    return request;
  };
  const struct {
    CPostedRequest oUse;
    const char* szAnswered;
    bool bRefused;
  } kUses[] = {
      {posted("INT_Options", "2"), "Ticked: Gift wrap", false},
      {posted("INT_Options", "3"), "Ticked: Express delivery, Gift wrap", false},
      {posted("INT_Options", "0"), "No option ticked", false},
      {posted("INT_Options", "8"), "Not taken: a check box takes the sum of its ticked options\u2019 bits (1, 2, 4...).", true},
      {posted("SEL_Mode", "3"), "Travels by: Collection", false},
      {posted("COMBO_Ville", "3"), "Town: Marseille", false},
      {posted("SEL_Pays", "2"), "Country: Belgium & Luxembourg", false},
      // The states and values a visitor's click gives, said in words.
      {posted("HS_Volet", "1"), "The pane is open", false},
      {posted("HS_Volet", "0"), "The pane is closed", false},
      {posted("POPUP_Aide", "1"), "The help is open", false},
      {posted("ONG_Etapes", "3"), "Step 3 shown", false},
      {posted("BAN_Annonces", "2"), "Announcement 2 shown", false},
      {posted("RAT_Note", "4"), "4 stars out of 5", false},
      {posted("PROGBAR_Avance", "60"), "The order is 60 % along", false},
      {posted("CAL_Date", "20240305"), "Picked 5 March 2024", false},
      {posted("CARTE_Plan", "{\"m_tabMarqueurs\":[{\"m_sNom\":\"Marker 1\",\"m_dLatitude\":45.5,\"m_dLongitude\":4.25}]}"),
       "Marker 1 placed: 1 marker on the map", false},
      {posted("MAP_Carte", "3"), "Part 3 clicked: Books", false},
      {posted("MAP_Carte", "9"), "No part 9 in the picture.", true},
      {posted("CAPTCHA_Code", "abc"), "Wrong: that is not the picture\u2019s text. Type the new picture\u2019s.", true},
      {pick, "Picked: Books \u203a Novels", false},
      {absent, "No such shelf: the selection stays.", true},
      {upload, "Received note.txt", false},
      // A pager's link posts the row it leads to: the page's code reads back the page the
      // table now shows, not the pager's links.
      {posted("PGR_Commandes", "2"), "Page 2 of 3", false},
      {posted("FSTC_Total", "42"), "42.00 €", false},
  };
  for (const auto& use : kUses) {
    SCOPED_TRACE(use.oUse.sAlias + " " + use.oUse.sValue);
    const CPostResult result = session.Post(use.oUse);
    ASSERT_EQ(result.nHostStatus, 0) << result.sHostText;
    const CControlView control = ViewOf(session.Controls(), use.oUse.sAlias);
    EXPECT_EQ(control.sAnswered, use.szAnswered);
    EXPECT_EQ(control.bRefused, use.bRefused);
  }
  // A looper's line posts its number, as the module's line script does: the line
  // becomes the current one and the page marks it; a table's row posts its row state.
  const CControlView lines = ViewOf(session.Controls(), "LOOP_Lignes");
  EXPECT_TRUE(RecordOf<CTableLookData>(lines).bLinePosted);
  EXPECT_FALSE(RecordOf<CTableLookData>(ViewOf(session.Controls(), "TABLE_Commandes")).bLinePosted);
  EXPECT_NE(RenderPage({lines}, ECharset::kUtf8, nullptr).find("<table class=\"qz-rows\" data-line=\"number\">"),
            std::string::npos);
  // Both generations of looper, with a calendar in their lines or without.
  for (const auto& [alias, second] : {std::pair{"LOOP_Lignes", "Second"}, std::pair{"LLOOP_Lignes", "Two"}}) {
    SCOPED_TRACE(alias);
    ASSERT_EQ(PostValue(session, alias, "2").nHostStatus, 0);
    const CControlView current = ViewOf(session.Controls(), alias);
    EXPECT_EQ(RecordOf<CTableLookData>(current).nCurrentRow, 1);
    EXPECT_EQ(current.sAnswered, std::string("Line 2, ") + second + ", is the current line");
    EXPECT_NE(RenderPage({current}, ECharset::kUtf8, nullptr)
                  .find(std::string("<tr class=\"qz-current\" aria-current=\"true\"><td>") + second),
              std::string::npos);
  }
  // The dashboard's "wider" works where the grid has room: Stock widens into the free
  // cell beside it, and again beyond the grid (the module clips it there), after which
  // the dashboard takes its own arrangement back with Stock one row lower. Sales one row
  // lower would lie on the reviews: refused in the page's words, the widgets as they were.
  const struct {
    size_t nWidget;
    bool bMove;
    const char* szAnswered;
    bool bRefused;
  } kArrangements[] = {
      {1, false, "Stock widened: row 1, column 2", false},
      {1, false, "Stock widened: row 1, column 2", false},
      {1, true, "Stock moved: row 2, column 2", false},
      {0, true, "Not taken: Sales would overlap another widget or leave the grid, so it stays.", true},
  };
  for (const auto& arrangement : kArrangements) {
    SCOPED_TRACE(arrangement.szAnswered);
    const CPostResult arranged = PostArrangement(session, arrangement.nWidget, arrangement.bMove);
    ASSERT_EQ(arranged.nHostStatus, 0) << arranged.sHostText;
    const CControlView board = ViewOf(session.Controls(), "TDB_Accueil");
    EXPECT_EQ(board.sAnswered, arrangement.szAnswered);
    EXPECT_EQ(board.bRefused, arrangement.bRefused);
    ASSERT_EQ(WidgetsOf(board).size(), 3u);
  }
  const std::vector<CDashboardLookData::CWidget> widgets = WidgetsOf(ViewOf(session.Controls(), "TDB_Accueil"));
  EXPECT_EQ(widgets[0].nRow, 0);
  EXPECT_EQ(widgets[1].nRow, 1);
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// One language a page, on both charsets: the module's month and day names are the
// page's (English), as its texts are.
TEST(PageKindsTest, ThePageSpeaksOneLanguageInBothCharsets) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  for (ECharset charset : {ECharset::kUtf8, ECharset::kLatin1}) {
    SCOPED_TRACE(CharsetName(charset));
    CPageSession session(module, charset);
    const CControlView calendar = ViewOf(session.LoadPage(), "CAL_Date");
    const CCalendarLookData month = RecordOf<CCalendarLookData>(calendar);
    EXPECT_EQ(month.sTitle, "March 2024");
    ASSERT_EQ(month.tabDays.size(), 7u);
    EXPECT_EQ(month.tabDays.front().substr(0, 1), "M");
    EXPECT_EQ(month.tabDays.back().substr(0, 1), "S");
  }
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// The orders' table: its Quantity column holds numbers and sorts as numbers, both ways;
// a click on a row names the row the table picked by its cells, as the page's code
// reads them, and a use that picked no row says so.
TEST(PageKindsTest, TheTableSortsItsNumbersAndNamesThePickedRow) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  const auto quantities = [&](int32_t operation) {
    CPostedRequest request;
    request.sAlias = "TABLE_Commandes";
    request.bWindow = true;
    request.oWindow = {0, 6, 1, operation, ""};
    const CPostResult sorted = session.Post(request);
    EXPECT_EQ(sorted.nHostStatus, 0) << sorted.sHostText;
    std::string cells;
    const std::string body = sorted.tabAnswers.empty() ? std::string() : sorted.tabAnswers.front().sBody;
    for (size_t at = body.find("</COLONNE><COLONNE>"); at != std::string::npos;
         at = body.find("</COLONNE><COLONNE>", at + 1)) {
      const size_t start = at + std::strlen("</COLONNE><COLONNE>");
      cells += (cells.empty() ? "" : " ") + body.substr(start, body.find('<', start) - start);
    }
    return cells;
  };
  EXPECT_EQ(quantities(0), "1 2 3 4 9 12");
  EXPECT_EQ(quantities(1), "12 9 4 3 2 1");

  const struct {
    const char* szPosted;
    const char* szAnswered;
    bool bRefused;
  } kUses[] = {
      {",,1..1", "Row 2: Pencil, 9", false},
      {",,5..1", "Row 6: Ruler, 1", false},
  };
  for (const auto& use : kUses) {
    SCOPED_TRACE(use.szPosted);
    const std::string body = PostedBody(session, "TABLE_Commandes", use.szPosted);
    EXPECT_NE(body.find(std::string("<PROP NUM=\"3\">") + use.szAnswered + "</PROP>"), std::string::npos) << body;
    const CControlView table = ViewOf(session.Controls(), "TABLE_Commandes");
    EXPECT_EQ(table.sAnswered, use.szAnswered);
    EXPECT_EQ(table.bRefused, use.bRefused);
  }
  // A fresh page, a text that picks no row.
  (void)session.LoadPage();
  (void)PostedBody(session, "TABLE_Commandes", "abc");
  const CControlView fresh = ViewOf(session.Controls(), "TABLE_Commandes");
  EXPECT_EQ(fresh.sAnswered, "No row picked: click a row of the orders.");
  EXPECT_TRUE(fresh.bRefused);
}

}  // namespace
}  // namespace qz::httphost

namespace qz::httphost {
namespace {

// A text sent from a control's fold reaches it as the page says: the total takes an
// amount and refuses any other text, keeping its amount; the applet takes the text as
// its value, as the plug-ins take theirs; the image, the thumbnail and the webcam show
// a picture of the site named to them and refuse any other name, keeping their picture.
TEST(PageKindsTest, TextsSentToTheTotalTheAppletAndThePicturesShowAtTheirControls) {
  CPageModule module(qzdemo::LibraryDirectory());
  ASSERT_TRUE(module.IsReady()) << module.Error();
  CPageSession session(module, ECharset::kUtf8);
  (void)session.LoadPage();
  constexpr const char* kPictureRefused = "Send the name of a picture of the site, such as logo.png or print.png.";
  constexpr const char* kAmountRefused = "The total takes an amount, such as 42 or 12.5.";
  const struct {
    const char* szAlias;
    const char* szSent;
    const char* szAnswered;
    bool bRefused;
    const char* szShown;  // what the control shows after
  } kUses[] = {
      {"FSTC_Total", "7.5", "7.50 €", false, "7.5"},
      {"FSTC_Total", "abc", kAmountRefused, true, "7.5"},
      {"FSTC_Total", "12abc", kAmountRefused, true, "7.5"},
      {"FSTC_Total", "1.", kAmountRefused, true, "7.5"},
      {"JAVA_Applet", "Calculator applet", "Calculator applet", false, "Calculator applet"},
      {"IMG_Logo", "print.png", "Showing print.png", false, "print.png"},
      {"IMG_Logo", "nothing.png", kPictureRefused, true, "print.png"},
      {"IMG_Logo", "../logo.png", kPictureRefused, true, "print.png"},
      {"IMG_Vignette", "logo.png", "Showing logo.png", false, "logo.png"},
      {"CAM_Entree", "offer.png", "Showing offer.png", false, "offer.png"},
      {"CAM_Entree", "clip.mp4", kPictureRefused, true, "offer.png"},
  };
  for (const auto& use : kUses) {
    SCOPED_TRACE(std::string(use.szAlias) + " " + use.szSent);
    ASSERT_EQ(PostValue(session, use.szAlias, use.szSent).nHostStatus, 0);
    const CControlView control = ViewOf(session.Controls(), use.szAlias);
    EXPECT_EQ(control.sAnswered, use.szAnswered);
    EXPECT_EQ(control.bRefused, use.bRefused);
    EXPECT_EQ(control.sShown, use.szShown);
  }
}

}  // namespace
}  // namespace qz::httphost
