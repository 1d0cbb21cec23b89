// Site maps on the production road: made by their catalogue rows on a page attached to
// the stand-in host, reading the project's site map through the host's service and its
// per-project cache, writing the nested tables and the breadcrumb piece by piece with
// every outside text escaped, and their saved blocks read back and refused when bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/rich/sitemap/SiteMapFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/SiteMapKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/testing/CostRatio.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostSiteMapStub.h"
#include "standins/host/HostStub.h"
#include "standins/host/StandInHost.h"
#include "standins/host/SiteMapBytes.h"

namespace qz::test {
namespace site_map_kind_test {

using standin::SiteMapPage;

const standin::HostSiteMapClient& SiteMaps() {
  static const auto* client = new standin::HostSiteMapClient(QZ_LIB_DIR);
  return *client;
}

void Serve(const std::vector<SiteMapPage>& roots, uint64_t stamp = 1) {
  const std::vector<uint8_t> bytes = standin::SiteMapBytes(roots);
  SiteMaps().SetData(bytes.data(), bytes.size());
  SiteMaps().SetStamp(stamp);
}

class SiteMapKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(SiteMaps().IsLoaded());
    SiteMaps().Reset();
    m_page->SetName(u"PAGE_A1");
  }
  void TearDown() override {
    CacheRequest(false);
    SiteMaps().Reset();
    AjaxFixture::TearDown();
  }
  // The page's address as the request gives it (postback links are built on it).
  void CacheRequest(bool on) {
    if (on) {
      m_web.SetText(m_request, "PageUrl", u"/site/page.awp");
      m_web.SetText(m_request, "ElementExtra", u"x=1");
    }
    Manager().GetRequestHolder()->SetCurrentRequest(on ? static_cast<IWebRequest*>(m_request) : nullptr);
  }
  CSiteMapControl* Map() { return AddKind<CSiteMapControl>(m_page, kTypeSiteMap, "SM"); }
  CSiteMapPathControl* Path() { return AddKind<CSiteMapPathControl>(m_page, kTypeSiteMapPath, "SMP"); }
  static std::string Html(CSiteMapControlBase* control) {
    control->PrepareOutput(0);
    return ValueText(control, kPropDisplayedValue);
  }
  // The links written, in order, as "number:title" (number from a postback address,
  // "-" for a direct link).
  static std::string Links(const std::string& html) {
    static const std::regex link("<a class=\"[^\"]*\" (?: data-)?href=\"([^\"]*)\"[^>]*>([^<]*)</a>");
    static const std::regex number("CLICSMP;[^;]*;([0-9]+)");
    std::string links;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string href = (*it)[1];
      std::smatch found;
      if (!links.empty()) links += ' ';
      links += (std::regex_search(href, found, number) ? std::string(found[1]) : "-") + ":" + std::string((*it)[2]);
    }
    return links;
  }
};

// Two top-level pages with one child each, and a third with two children.
const std::vector<SiteMapPage> kTwoBranches = {
    {u"PAGE_A", u"A", u"", {}, {{u"PAGE_A1", u"A1", u"", {}, {}}}},
    {u"PAGE_B", u"B", u"", {}, {{u"PAGE_B1", u"B1", u"", {}, {}}}},
};

TEST_F(SiteMapKindTest, NestedTablesNumberTheLinksDepthFirst) {
  Serve(kTwoBranches);
  CSiteMapControl* map = Map();
  // Three levels of one column: each branch a nested table, its child indented by 20.
  const std::string kTable = "<table width=\"100%\" cellspacing=0 cellpadding=0 border=0>\n";
  const std::string kSpacer = "<td style=\"width:20px\"><img alt=\"\" width=\"20\" height=\"1\" src=\"/res/vide.gif\"/></td>";
  auto branch = [&](const char* page, const char* title, const char* childPage, const char* child) {
    return "<tr><td style=\"width:100%\" colspan=\"1\">" + kTable + "<tr><td colspan=\"2\">\n<a class=\" SM_0\" href=\"" +
           page + "\">" + title + "</a></td></tr><tr>" + kSpacer +
           "<td style=\"width:100%\" colspan=\"1\"><a class=\" SM_1\" href=\"" + childPage + "\">" + child +
           "</a></td></tr></table></td></tr>";
  };
  EXPECT_EQ(Html(map), kTable + branch("PAGE_A", "A", "PAGE_A1", "A1") + branch("PAGE_B", "B", "PAGE_B1", "B1") +
                           "</table>\n");
  // Links that post back are numbered over the whole tree, depth first.
  map->SetLevelCount(1);
  CacheRequest(true);
  m_page->SetName(u"AUTRE");
  SiteMaps().SetStamp(2);
  Serve({{u"", u"A", u"", {}, {{u"", u"A1", u"", {}, {}}}}, {u"", u"B", u"", {}, {{u"", u"B1", u"", {}, {}}}}}, 2);
  // With a single level the children are not written but still counted.
  EXPECT_EQ(Links(Html(map)), "0:A 2:B");
  map->SetLevelCount(3);
  const std::string all = Html(map);
  EXPECT_EQ(Links(all), "0:A 1:A1 2:B 3:B1");
  EXPECT_NE(all.find("href=\"/site/page.awp?QZ_ACTION_=CLICSMP;SM;1&amp;x=1\""), std::string::npos) << all;
}

TEST_F(SiteMapKindTest, ColumnsSpanTheLastCellOfARow) {
  Serve({{u"PAGE_A", u"A", u"", {}, {}}, {u"PAGE_B", u"B", u"", {}, {}}, {u"PAGE_C", u"C", u"", {}, {}}});
  CSiteMapControl* map = Map();
  CIfacePtr<CElementFacade> facade(map->GetFacade());
  auto* mapFacade = dynamic_cast<CSiteMapFacade*>(facade.Get());
  ASSERT_NE(mapFacade, nullptr);
  mapFacade->SetLevelColumns(0, 2);
  const char16_t* names[] = {u"menu", u"x\" onclick=\"alert(1)", u""};
  mapFacade->SetLevelClass(0, names, 3);
  const std::string html = Html(map);
  EXPECT_NE(html.find("<tr><td style=\"width:50%\" colspan=\"1\"><a class=\"menu xonclickalert1 SM_0\" href=\"PAGE_A\">A"
                      "</a></td><td style=\"width:50%\" colspan=\"1\"><a class=\"menu xonclickalert1 SM_0\" "
                      "href=\"PAGE_B\">B</a></td></tr>"),
            std::string::npos)
      << html;
  // The third node of two columns spans three cells at the full width.
  EXPECT_NE(html.find("<tr><td style=\"width:100%\" colspan=\"3\"><a class=\"menu xonclickalert1 SM_0\" "
                      "href=\"PAGE_C\">C</a></td></tr></table>\n"),
            std::string::npos)
      << html;
  // Columns taken from data never divide by zero.
  mapFacade->SetLevelColumns(0, 0);
  EXPECT_EQ(Links(Html(map)), "-:A -:B -:C");
}

TEST_F(SiteMapKindTest, AGreyedOrInactiveControlMarksItsLinks) {
  Serve(kTwoBranches);
  CSiteMapControl* map = Map();
  map->SetLevelCount(1);
  map->ApplyState(4);
  EXPECT_NE(Html(map).find("<a class=\" SM_0 klgrise\"  data-href=\"PAGE_A\">A</a>"), std::string::npos) << Html(map);
  map->ApplyState(1);
  EXPECT_NE(Html(map).find("<a class=\" SM_0\"  data-href=\"PAGE_A\">A</a>"), std::string::npos) << Html(map);
}

TEST_F(SiteMapKindTest, OutsideTextsAreEscapedWhereTheyLand) {
  Serve({{u"PAGE_A\" onclick=\"alert(1)", u"<script>alert(2)</script> & co", u"\"><img src=x onerror=alert(3)>", {},
          {}}});
  CSiteMapControl* map = Map();
  const std::string html = Html(map);
  EXPECT_NE(html.find(">&lt;script&gt;alert(2)&lt;/script&gt; &amp; co</a>"), std::string::npos) << html;
  EXPECT_NE(html.find(" title=\"&quot;&gt;&lt;img src=x onerror=alert(3)&gt;\""), std::string::npos) << html;
  for (const char* raw : {"<script", "<img", "\" onclick"}) EXPECT_EQ(html.find(raw), std::string::npos) << raw;
}

TEST_F(SiteMapKindTest, TheSiteMapIsCachedWhileTheStampStays) {
  Serve(kTwoBranches, 7);
  CSiteMapControl* map = Map();
  CSiteMapControl* other = AddKind<CSiteMapControl>(m_page, kTypeSiteMap, "SM2");
  (void)Html(map);
  (void)Html(other);
  EXPECT_EQ(map->GetDocument(), other->GetDocument());
  EXPECT_EQ(SiteMaps().CachedCount(), 1u);
  // A new site map under the same stamp is not read.
  Serve({{u"PAGE_Z", u"Z", u"", {}, {}}}, 7);
  EXPECT_EQ(Links(Html(map)), "-:A -:A1 -:B -:B1");
  // A new stamp reads it again.
  SiteMaps().SetStamp(8);
  EXPECT_EQ(Links(Html(map)), "-:Z");
  EXPECT_NE(map->GetDocument(), nullptr);
  EXPECT_EQ(map->GetDocument()->GetStamp(), 8u);
  // The host's failure stops the preparation and the read with its error.
  SiteMaps().SetStamp(9);
  SiteMaps().SetFailure(310011, "no site map");
  try {
    map->PrepareOutput(0);
    ADD_FAILURE() << "no error";
  } catch (const _CXErrorModule31& error) {
    EXPECT_EQ(error.GetId(), 310011);
  }
}

TEST_F(SiteMapKindTest, ConfiguredItemsChooseTheBranchesShown) {
  Serve(kTwoBranches);
  CSiteMapControl* map = Map();
  (void)Html(map);
  CIfacePtr<CElementFacade> facade(map->GetFacade());
  auto* mapFacade = dynamic_cast<CSiteMapFacade*>(facade.Get());
  ASSERT_NE(mapFacade, nullptr);
  // The second top-level node's first child, then its parent.
  const int32_t path[] = {1, 0, 0};  // the third level does not exist
  int32_t flag = -1;
  std::unique_ptr<CSiteMapItem> b1(mapFacade->ItemAt(path, 2, &flag));
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(std::u16string(b1->Title()), u"B1");
  EXPECT_EQ(flag, 0);
  std::unique_ptr<CSiteMapItem> b(mapFacade->ItemAt(path, 1, &flag));
  EXPECT_EQ(flag, 1);  // a branch
  EXPECT_EQ(mapFacade->ItemAt(path, 3, &flag), nullptr);
  mapFacade->InsertItem(b.get(), 0, -1);
  mapFacade->InsertItem(b1.get(), 0, 0);
  EXPECT_EQ(mapFacade->FindItem(b.get()), 1);
  EXPECT_EQ(Links(Html(map)), "-:B1 -:B -:B1");
  mapFacade->RemoveItemOf(b1.get());
  EXPECT_EQ(Links(Html(map)), "-:B -:B1");
  mapFacade->RemoveAllItems();
  EXPECT_EQ(Links(Html(map)), "-:A -:A1 -:B -:B1");
}

TEST_F(SiteMapKindTest, TheSavedBlockKeepsLevelsAndItems) {
  Serve(kTwoBranches);
  CPage* loaded = LoadedBackPage(u"PAGE", [&](CPage* page) {
    auto* map = AddKind<CSiteMapControl>(page, kTypeSiteMap, "SM");
    map->SetLevelCount(2);
    map->Level(0)->nColumns = 3;
    map->Level(1)->sClass = "sous";
    CNamedNode node;
    node.SetName(u"PAGE_B");
    node.SetFirstText(u"B");
    map->InsertItem(node, 0, -1);
  });
  auto* map = dynamic_cast<CSiteMapControl*>(loaded->FindElementByName("SM", false));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetLevelCount(), 2);
  EXPECT_EQ(map->Level(0)->nColumns, 3);
  EXPECT_EQ(map->Level(1)->sClass, "sous");
  ASSERT_EQ(map->GetItemCount(), 1);
  EXPECT_EQ(std::u16string(map->Item(0)->Name()), u"PAGE_B");
  loaded->Release();
}

// A site map level's bytes: the version, then what the version holds.
// A count followed by fewer entries than it says forges `written` of them.
std::vector<uint8_t> SiteMapLevel(int32_t version, int32_t levels, const char* cls, int32_t items,
                                  int32_t written = -1, int32_t writtenLevels = -1) {
  if (written < 0) written = items;
  if (writtenLevels < 0) writtenLevels = levels;
  CSerialStream s(0, 0);
  s.WriteDword(version);
  const uint32_t at = s.BeginBlock();
  if (version >= 12202) {
    s.WriteDword(levels);
    for (int32_t i = 0; i < writtenLevels; ++i) {
      const uint32_t sub = s.BeginBlock();
      s.WriteDword(2);
      s.WriteText(cls);
      s.WriteDword(5);
      s.EndBlock(sub);
    }
    CSerialStream embedded(0, 0);
    embedded.WriteDword(kSiteMapItemsTag);
    embedded.WriteDword(items);
    for (int32_t i = 0; i < written; ++i) {
      CNamedNode node;
      node.SetName(u"PAGE_A");
      (void)node.Save(embedded, 0);
    }
    s.WriteDword(int32_t(embedded.GetLength()));
    s.Write(embedded.GetData(), embedded.GetLength());
  }
  s.EndBlock(at);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

TEST_F(SiteMapKindTest, OlderBlocksLoadAndBadOnesAreRefused) {
  CSiteMapControl* map = Map();
  const std::vector<uint8_t> base = SavedControl(*map);
  const size_t own = LastWord(base, kSiteMapVersion);
  auto load = [&](const std::vector<uint8_t>& level) {
    std::vector<uint8_t> bytes(base.begin(), base.begin() + std::ptrdiff_t(own));
    bytes.insert(bytes.end(), level.begin(), level.end());
    CSiteMapControl* target = Map();
    const int32_t error = LoadControl(*target, bytes);
    return std::make_pair(error, target);
  };
  // 12201 holds nothing: the defaults stay.
  auto [error1, old] = load(SiteMapLevel(12201, 0, "", 0));
  EXPECT_EQ(error1, 0);
  EXPECT_EQ(old->GetLevelCount(), 3);
  // 12202 makes its class texts URL names; 12203 keeps them.
  auto [error2, slug] = load(SiteMapLevel(12202, 2, "Menu Haut", 1));
  EXPECT_EQ(error2, 0);
  EXPECT_EQ(slug->GetLevelCount(), 2);
  EXPECT_EQ(slug->GetItemCount(), 1);
  EXPECT_NE(slug->Level(0)->sClass, "Menu Haut");
  auto [error3, kept] = load(SiteMapLevel(12203, 1, "Menu Haut", 0));
  EXPECT_EQ(error3, 0);
  EXPECT_EQ(kept->Level(0)->sClass, "Menu Haut");
  EXPECT_EQ(kept->Level(0)->nIndent, 5);
  // Out of range, a count beyond the bytes, a cut block.
  EXPECT_EQ(load(SiteMapLevel(12199, 0, "", 0)).first, 310014);
  EXPECT_EQ(load(SiteMapLevel(12300, 0, "", 0)).first, 310084);
  EXPECT_EQ(load(SiteMapLevel(12203, 1000000, "", 0, 0, 1)).first, 310011);
  std::vector<uint8_t> cut = SiteMapLevel(12203, 2, "a", 2);
  cut.resize(cut.size() - 6);
  EXPECT_EQ(load(cut).first, 310011);
  EXPECT_EQ(load(SiteMapLevel(12203, 1, "a", 1000, 1)).first, 310011);
}

TEST_F(SiteMapKindTest, TheBreadcrumbRunsFromTheTopDownToThePage) {
  Serve({{u"PAGE_H", u"Accueil", u"", {}, {{u"PAGE_R", u"Rayons", u"Nos rayons", {}, {{u"PAGE_A1", u"Fruits", u"", {}, {}}}}}}});

  CacheRequest(true);
  CSiteMapPathControl* path = Path();
  // Without the server's click flag the links post back; the separator's spaces are
  // "&nbsp;" and its ">" an entity; the page itself is a span.
  const std::string sep = "<span class=\"\">&nbsp;&gt;&nbsp;</span>";
  EXPECT_EQ(Html(path),
            "<a class=\" SMP_0\" href=\"/site/page.awp?QZ_ACTION_=CLICSMP;SMP;0&amp;x=1\">Accueil</a>" + sep +
                "<a class=\" SMP_1\" href=\"/site/page.awp?QZ_ACTION_=CLICSMP;SMP;1&amp;x=1\" title=\"Nos rayons\">"
                "Rayons</a>" +
                sep + "<span class=\" SMP_2\">Fruits</span>");
  EXPECT_EQ(ValueText(path, kPropCaption), "Accueil > Rayons > Fruits");
  EXPECT_EQ(ValueText(path, kPropOccurrence), "3");
  // Preparing again puts the chain back once, before what the page's code added.
  ASSERT_TRUE(path->InsertEntry(3, u"Panier", u"PAGE_P", u""));
  path->PrepareOutput(0);
  EXPECT_EQ(ValueText(path, kPropCaption), "Accueil > Rayons > Fruits > Panier");
  // The last one as a link, with class texts from names.
  CIfacePtr<CElementFacade> facade(path->GetFacade());
  auto* pathFacade = dynamic_cast<CSiteMapPathFacade*>(facade.Get());
  ASSERT_NE(pathFacade, nullptr);
  pathFacade->SetLastLink(1);
  const char16_t* names[] = {u"fin<b>"};
  pathFacade->SetClassText(kPathClassLast, names, 1);
  // A page the site map does not hold is a direct link.
  EXPECT_NE(Html(path).find("<a class=\"finb SMP_3\" href=\"PAGE_P\">Panier</a>"), std::string::npos) << Html(path);
  // Selecting an item: its number, and whether it is the page or a branch.
  int32_t flag = -1;
  std::unique_ptr<CSiteMapItem> selected(pathFacade->SelectItem(1, &flag));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ValueText(path, kPropValue), "2");
  std::unique_ptr<CSiteMapItem> page(pathFacade->SelectItem(2, &flag));
  EXPECT_EQ(flag, 1);  // the control's page
  EXPECT_EQ(pathFacade->SelectItem(9, &flag), nullptr);
}

// Without the page's address (no request gives it) every entry is still written, its
// post-back link relative to the page the fragment is shown on.
TEST_F(SiteMapKindTest, WithoutThePagesAddressTheLinksAreRelativeToThePage) {
  Serve({{u"PAGE_H", u"Accueil", u"", {}, {{u"PAGE_R", u"Rayons", u"", {}, {{u"PAGE_A1", u"Fruits", u"", {}, {}}}}}}});
  CSiteMapPathControl* path = Path();
  const std::string sep = "<span class=\"\">&nbsp;&gt;&nbsp;</span>";
  EXPECT_EQ(Html(path), "<a class=\" SMP_0\" href=\"?QZ_ACTION_=CLICSMP;SMP;0\">Accueil</a>" + sep +
                            "<a class=\" SMP_1\" href=\"?QZ_ACTION_=CLICSMP;SMP;1\">Rayons</a>" + sep +
                            "<span class=\" SMP_2\">Fruits</span>");
  CSiteMapControl* map = Map();
  map->SetLevelCount(1);
  m_page->SetName(u"AUTRE");
  Serve({{u"", u"A", u"", {}, {{u"", u"A1", u"", {}, {}}}}, {u"", u"B", u"", {}, {}}}, 2);
  const std::string html = Html(map);
  EXPECT_EQ(Links(html), "0:A 2:B");
  EXPECT_NE(html.find("href=\"?QZ_ACTION_=CLICSMP;SM;2\">B</a>"), std::string::npos) << html;
}

// The fragments are handed out as text: each character reaches the answer once, in
// either of its charsets, never as the two characters its UTF-8 bytes would make (a page
// whose locale names a character set writes its texts as characters, not entities).
TEST_F(SiteMapKindTest, TextsOutsideAsciiReachTheAnswerOnce) {
  constexpr int32_t kUnicodeCharset = 65001;
  void* unicode = testing::StandInHost().NewLocale(0);
  testing::StandInHost().SetLocaleFlag(unicode, kLocaleCharset, kUnicodeCharset);
  const standin::HostServicesClient services{testing::StandInHost().Handle()};
  services.SetLocale(unicode);
  static_cast<IHostLocale*>(unicode)->Release();  // the service keeps its own reference
  Serve({{u"PAGE_H", u"D\u00e9monstration", u"", {}, {{u"PAGE_A1", u"Caf\u00e9", u"", {}, {}}}}});
  CSiteMapPathControl* path = Path();
  path->SetSeparator(u" \u00b7 ");
  CSiteMapControl* map = Map();
  const std::string pathHtml = Html(path);
  const std::string mapHtml = Html(map);
  for (const std::string* html : {&pathHtml, &mapHtml}) {
    SCOPED_TRACE(*html);
    EXPECT_EQ(html->find("\u00c3"), std::string::npos);
    EXPECT_NE(html->find(">D\u00e9monstration</a>"), std::string::npos);
  }
  EXPECT_NE(pathHtml.find("&nbsp;\u00b7&nbsp;"), std::string::npos) << pathHtml;
  for (const bool utf8 : {true, false}) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    const std::string answer = Answer({{path, kPropDisplayedValue}, {map, kPropDisplayedValue}}, renderer, nullptr,
                                      nullptr, utf8);
    SCOPED_TRACE(answer);
    EXPECT_NE(answer.find(utf8 ? "D\xC3\xA9monstration" : "D\xE9monstration"), std::string::npos);
    EXPECT_EQ(answer.find(utf8 ? "\xC3\x83" : "\xC3"), std::string::npos);
  }
  services.SetLocale(nullptr);
}

TEST_F(SiteMapKindTest, TheBreadcrumbEscapesItsTextsAndSeparator) {
  Serve({{u"PAGE_H", u"<b>A</b>", u"", {}, {{u"PAGE_A1", u"</span><script>x()</script>", u"", {}, {}}}}});
  CSiteMapPathControl* path = Path();
  path->SetSeparator(u" <i>\" ");
  std::string html = Html(path);
  EXPECT_NE(html.find("<span class=\"\">&nbsp;&lt;i&gt;&quot;&nbsp;</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\" SMP_1\">&lt;/span&gt;&lt;script&gt;x()&lt;/script&gt;</span>"),
            std::string::npos)
      << html;
  path->SetSeparatorImage(true);
  path->SetSeparator(u"img/sep.png\" onerror=\"alert(1)");
  html = Html(path);
  EXPECT_NE(html.find("<img src=\"img/sep.png&quot; onerror=&quot;alert(1)\">"), std::string::npos) << html;
  for (const char* raw : {"<script", "<b>", "<i>", "\" onerror"}) EXPECT_EQ(html.find(raw), std::string::npos) << raw;
}

TEST_F(SiteMapKindTest, PathItemsAreElementsAndEntries) {
  CSiteMapPathControl* path = Path();
  ASSERT_TRUE(path->InsertEntry(0, u"Un", u"PAGE_1", u"premier"));
  ASSERT_TRUE(path->InsertEntry(1, u"Deux", u"PAGE_2", u""));
  EXPECT_FALSE(path->InsertEntry(3, u"Quatre", u"", u""));
  EXPECT_TRUE(path->ModifyEntry(1, u"Deux bis", u"PAGE_2b", u"second"));
  EXPECT_FALSE(path->ModifyEntry(2, u"", u"", u""));
  CXError error;
  EXPECT_EQ(path->GetItemByIndex(3, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310038);
  CIfacePtr<CElementFacade> second(path->GetItemByIndex(2, &error));
  ASSERT_NE(second.Get(), nullptr);
  EXPECT_EQ(ValueText(&second->GetElement(), 3), "Deux bis");
  EXPECT_EQ(ValueText(&second->GetElement(), 38), "PAGE_2b");
  EXPECT_EQ(ValueText(&second->GetElement(), 39), "second");
  EXPECT_TRUE(path->RemoveEntry(0));
  EXPECT_EQ(ValueText(path, kPropOccurrence), "1");
  path->RemoveAllEntries();
  EXPECT_EQ(ValueText(path, kPropEmpty), "1");
  EXPECT_THROW(path->SetPropertyByNumber(kPropCaption, CValue(), 0), CXPropNomImplemente);
}

TEST_F(SiteMapKindTest, TheSavedPathAlwaysWritesATextSeparator) {
  CSiteMapPathControl* path = Path();
  path->SetSeparator(u" \u00bb ");
  path->SetSeparatorImage(true);
  path->SetLastLink(true);
  path->SetClassText(kPathClassLinks, "lien");
  const std::vector<uint8_t> saved = SavedControl(*path);
  CSiteMapPathControl* loaded = Path();
  ASSERT_EQ(LoadControl(*loaded, saved), 0);
  EXPECT_EQ(loaded->GetSeparator(), u" \u00bb ");
  EXPECT_FALSE(loaded->IsSeparatorImage());
  EXPECT_TRUE(loaded->IsLastLink());
  EXPECT_EQ(loaded->GetClassText(kPathClassLinks), "lien");
  EXPECT_EQ(loaded->GetClassText(kPathClassSeparator), "SMP_1");  // an empty class takes the alias
  // Saved again and loaded, the same.
  CSiteMapPathControl* again = Path();
  ASSERT_EQ(LoadControl(*again, SavedControl(*loaded)), 0);
  EXPECT_EQ(SavedControl(*again), SavedControl(*loaded));
  // The oldest version makes its class texts URL names; versions out of range are refused.
  std::vector<uint8_t> old = saved;
  const size_t at = LastWord(saved, kSiteMapPathVersion);
  for (const auto& [version, error] : std::vector<std::pair<int32_t, int32_t>>{{4201, 0}, {4200, 310014}, {4300, 310084}}) {
    std::memcpy(old.data() + at, &version, 4);
    EXPECT_EQ(LoadControl(*Path(), old), error) << version;
  }
  std::vector<uint8_t> cut(saved.begin(), saved.end() - 3);
  EXPECT_EQ(LoadControl(*Path(), cut), 310011);
}

TEST_F(SiteMapKindTest, TheClickIsTakenOnlyFromAnEnabledSiteMap) {
  CSiteMapControl* map = Map();
  map->SetStateWord(1);
  CIfacePtr<CElementFacade> facade(map->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  ASSERT_NE(handler, nullptr);
  CXError error;
  CValue click;
  EXPECT_EQ(handler->HandlePosted(0, &click, &error), 0);
  map->ApplyState(1);
  EXPECT_EQ(handler->HandlePosted(0, &click, &error), 1);
  EXPECT_EQ(error.GetId(), 310165);
  handler->Release();
}

// The page's side of a post-back link: the site map of the action's alias takes the
// click on that link; anything else in the action changes nothing.
TEST_F(SiteMapKindTest, APostedBackLinkClickReachesTheSiteMapItNames) {
  Serve({{u"PAGE_H", u"Accueil", u"", {}, {{u"PAGE_R", u"Rayons", u"Nos rayons", {}, {{u"PAGE_A1", u"Fruits", u"", {}, {}}}}}}});
  CacheRequest(true);
  CSiteMapPathControl* path = Path();
  CSiteMapControl* map = Map();
  (void)Html(path);
  (void)Html(map);
  CXError error;
  EXPECT_EQ(ApplySiteMapClick(*m_page, "CLICSMP;SMP;1", &error), 1);
  EXPECT_EQ(path->GetClickedItem(), 2);
  EXPECT_EQ(ValueText(path, kPropValue), "2");
  EXPECT_EQ(ApplySiteMapClick(*m_page, "CLICSMP;SM;2", &error), 1);
  EXPECT_EQ(error.GetId(), 0);
  // A link number that is not exactly one of the links the control writes is refused
  // with 310015, the clicked item kept.
  std::vector<std::string> numbers(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  numbers.insert(numbers.end(), {"3", "-0", "+0", "", "1x", "99999999999"});
  for (const std::string& number : numbers) {
    for (const char* alias : {"SMP", "SM"}) {
      const std::string action = std::string("CLICSMP;") + alias + ";" + number;
      SCOPED_TRACE(action);
      CXError refused;
      EXPECT_EQ(ApplySiteMapClick(*m_page, action, &refused), 0);
      EXPECT_EQ(refused.GetId(), errors::kErrIndexOutOfRange);
      EXPECT_EQ(path->GetClickedItem(), 2);
    }
  }
  // A text that is no such action, or names no site map of the page: nothing is done.
  for (const char* action :
       {"CLICSMP;;1", "CLICSMP;SMP", "CLICSMP;AUTRE;1", "SCROLLTABLE;SMP;1", "clicsmp;SMP;1", ""}) {
    EXPECT_EQ(ApplySiteMapClick(*m_page, action, &error), 0) << action;
    EXPECT_EQ(error.GetId(), 0) << action;
  }
  // An alias holding a NUL names no control, not the one its first part names.
  using namespace std::string_view_literals;
  EXPECT_EQ(ApplySiteMapClick(*m_page, "CLICSMP;SMP\0X;1"sv, &error), 0);
  EXPECT_EQ(path->GetClickedItem(), 2);
  // A control that is not in state 0 refuses the click and keeps its clicked item.
  path->ApplyState(1);
  EXPECT_EQ(ApplySiteMapClick(*m_page, "CLICSMP;SMP;0", &error), 0);
  EXPECT_EQ(error.GetId(), 310165);
  EXPECT_EQ(path->GetClickedItem(), 2);
}

// What a site map costs grows with its size, not faster: a chain of pages (each the
// only child of the one before, the control's page the deepest) and one root with all
// the others as its children, each at a size and at 32 times that size, the site map
// and the breadcrumb prepared and written from a new copy of the host's site map.
// Processor times, the runs in turn, the host's call record off (only the module's work
// is measured).
TEST_F(SiteMapKindTest, TheCostGrowsWithTheSizeOfTheSiteMap) {
  CSiteMapPathControl* path = Path();
  CSiteMapControl* map = Map();
  uint64_t stamp = 10;
  // A site map of `count` pages, and the name of the control's page in it.
  struct CSiteMapOfSize {
    std::vector<uint8_t> bytes;
    std::u16string page;
  };
  const auto siteMap = [](int32_t count, bool chain) {
    std::vector<SiteMapPage> pages(static_cast<size_t>(count));
    std::vector<standin::SiteMapRecord> records;
    for (int32_t i = 0; i < count; ++i) {
      pages[size_t(i)].name = u"PAGE_" + platform::Utf8ToUtf16(std::to_string(i));
      pages[size_t(i)].title = u"Page " + platform::Utf8ToUtf16(std::to_string(i));
      const int32_t children = chain ? (i + 1 < count ? 1 : 0) : (i == 0 ? count - 1 : 0);
      records.push_back({&pages[size_t(i)], children});
    }
    return CSiteMapOfSize{standin::SiteMapBytesOfRecords(1, records), pages.back().name};
  };
  constexpr int32_t kSmall = 1000;
  constexpr int32_t kLarge = 32000;
  for (const bool chain : {true, false}) {
    const CSiteMapOfSize small = siteMap(kSmall, chain);
    const CSiteMapOfSize large = siteMap(kLarge, chain);
    std::string pathHtml[2];
    std::string mapHtml[2];
    const auto write = [&](int n) {
      return [&, n] {
        pathHtml[n] = Html(path);
        mapHtml[n] = Html(map);
      };
    };
    // A new copy of the host's site map of the size the next run takes.
    const auto prepare = [&](bool isLarge) {
      const CSiteMapOfSize& next = isLarge ? large : small;
      SiteMaps().SetData(next.bytes.data(), next.bytes.size());
      SiteMaps().SetStamp(++stamp);
      m_page->SetName(next.page.c_str());
    };
    testing::StandInHost().SetRecording(false);
    const CCostRatio growth = MeasureCostRatio(write(0), write(1), prepare);
    testing::StandInHost().SetRecording(true);
    EXPECT_EQ(ValueText(path, kPropOccurrence), std::to_string(chain ? kLarge : 2));
    for (const std::string& html : mapHtml) EXPECT_NE(html.find(">Page 2</a>"), std::string::npos);
    std::printf("%s: %d pages %.4f s, %d pages %.4f s (x%.1f)\n", chain ? "chain" : "one root", kSmall,
                growth.dBaseline, kLarge, growth.dMeasured, growth.Ratio());
    EXPECT_LT(growth.Ratio(), LinearGrowthBound(double(kLarge) / kSmall)) << (chain ? "chain" : "one root");
  }
}

}  // namespace site_map_kind_test
}  // namespace qz::test
