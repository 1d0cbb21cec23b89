// The HTML a tree view writes, piece by piece: a leaf, an expanded parent with its
// toggle and double click, the states, the image cell, the images' addresses, the
// lists of expanded nodes; texts from data escaped for where they stand; the whole
// control's template filled in one pass.
#include <gtest/gtest.h>

#include <string>

#include "controls/rich/treeview/TreeHtml.h"
#include "controls/rich/treeview/TreeNodes.h"
#include "foundation/text/Base64.h"

namespace qz::test {
namespace tree_html_test {

// The buffer takes the length computed ahead, then shrinks to the count the encoder returns, so no
// filler zero bytes reach the expected strings.
std::string Base64Of(const std::string& bytes) {
  std::string out(Base64EncodedLength(bytes.size()), '\0');
  out.resize(Base64EncodeTo(bytes.data(), bytes.size(), out.data()));
  return out;
}

std::string Hex(uint64_t n) {
  // Sixteen digits hold the largest 64-bit value, so 20 characters leave room for the ending zero.
  // No leading zeros are written: 255 gives "ff".
  char text[20];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(n));
  return text;
}

CTreeRenderContext Context() {
  CTreeRenderContext context;
  context.sAlias = "ARBRE1";
  context.sWebFolderName = u"Site";
  context.sWebFolderUrl = u"Site";
  // The image addresses are built from the web folder at this call. A test that changes the folder
  // afterwards has to call SetImages again.
  context.SetImages();
  context.sBrowserClickCode = "clQZUtil.pfGetTraitement('ARBRE1',0)";
  context.sTarget = "_self";
  context.sStyleClass = "ARBRE1";
  context.sAlignment = " align=\"center\"";
  // Comes after the click code is set, because the link address carries that code: "javascript:",
  // the code, then "();".
  context.SetClickHref();
  return context;
}

std::string Render(CTreeNodes& tree, CTreeRenderContext context, std::string* expanded = nullptr,
                   std::string* script = nullptr) {
  std::string html, e, s;
  // The two lists are written to fresh strings on each call, so a second rendering into the same
  // variables replaces the first result. A caller that passes null simply does without that list.
  WriteTreeNodesHtml(tree, context, html, e, s);
  if (expanded) *expanded = e;
  if (script) *script = s;
  return html;
}

TEST(TreeHtmlTest, ALeafIsWrittenPieceByPiece) {
  CTreeNodes tree;
  ASSERT_EQ(tree.AddNodeByPath(u"Feuille", u"", u"", u"", 0, u"Bulle"), 1);
  const CTreeViewNode& leaf = *tree.Root().Children()[0];
  // Node ids are unique across trees, not counted per tree, so the expected id is read from the
  // node rather than written as a literal.
  const std::string id = "T" + Hex(leaf.Id());
  const std::string p = Base64Of("Feuille");
  std::string expanded, script;
  const std::string html = Render(tree, Context(), &expanded, &script);
  // The whole text is compared, so attribute order, spaces and line breaks count too. At level 1
  // the indent is 10 pixels. The quotes of the click code become &#39; inside the href, while
  // those the handler writes around its values stay plain.
  const std::string want =
      "<table style=\"width:100%;height:16px\"><tr><td style=\"width:10px\"><img alt=\"\" style=\"width:10px;"
      "height:10px\" src=\"/Site/res/vide.gif\"></td>\n"
      "<td style=\"width:16px\" align=\"center\"><img alt=\"\" id=\"PLS_" + id +
      "\" width=\"9\" height=\"10\" src=\"/Site/res/vide.gif\">&nbsp;</td>\n"
      "<td style=\"width:0px\" align=\"center\"><img alt=\"\" width=\"0\" height=\"16\" id=\"IMG_" + id +
      "\"></td>\n<td>&nbsp;<a class=\"s-ARBRE1\" style=\"\" href=\"javascript:clQZUtil.pfGetTraitement(&#39;ARBRE1&#39;,0)();\" "
      "target=\"_self\" onclick=\"_PAGE_.ARBRE1_AS.value='" + p + "';_PAGE_.ARBRE1_ASN.value='Feuille';\" "
      "title=\"Bulle\">Feuille</a></td></tr></table>\n";
  EXPECT_EQ(html, want);
  EXPECT_EQ(expanded, "");
  // With nothing expanded the two lists differ: the posted one is empty, the script one holds a
  // pair of single quotes.
  EXPECT_EQ(script, "''");
}

TEST(TreeHtmlTest, AnExpandedParentCarriesItsToggleAndItsChildren) {
  CTreeNodes tree;
  ASSERT_EQ(tree.AddNodeByPath(u"A\tB", u"", u"", u"", 0, u""), 1);
  CTreeViewNode& a = *tree.Root().Children()[0];
  a.m_sHidden = u"h";
  a.SetExpanded(true);
  // The low byte of a colour is red: 0x0000FF comes out as color:#FF0000. The green of the next
  // line reads the same in either byte order.
  a.SetColour(0, 0x0000FF);
  a.SetColour(1, 0x00FF00);
  const std::string id = "T" + Hex(a.Id());
  const std::string p = Base64Of("A\x1bIh\x1bI");
  CTreeRenderContext context = Context();
  // State 4 greys the link and moves the handlers into data-onclick and data-ondblclick, where the
  // default state writes a plain onclick.
  context.nState = 4;
  std::string expanded, script;
  const std::string html = Render(tree, context, &expanded, &script);
  const struct {
    const char* what;
    std::string piece;
  } pieces[] = {
      {"the toggle image", "src=\"/Site/res/moins.gif\" data-onclick=\"ChgState_ARBRE1('" + p + "');NdExp('" + id +
                               "','/Site/res/d_open.gif','/Site/res/d_closed.gif');\">&nbsp;</td>"},
      {"the current image", "id=\"IMG_" + id + "\" src=\"/Site/res/d_open.gif\"></td>"},
      {"the greyed class", "<a class=\"s-ARBRE1 klgrise\" style=\"background-color:#00FF00;color:#FF0000;\""},
      {"the double click", "data-ondblclick=\"Obj('PLS_" + id + "').onclick()\""},
      {"the path", "_PAGE_.ARBRE1_AS.value='" + p + "';_PAGE_.ARBRE1_ASN.value='A';\""},
      {"the children", "<div id=\"" + id + "\" style=\"display:block;\"><table"},
      {"the child at level 2", "<td style=\"width:20px\"><img alt=\"\" style=\"width:20px;"},
      {"the child's plain path", "_PAGE_.ARBRE1_ASN.value='A\\tB';"},
  };
  // Each piece is looked for alone, so a failure names the one that changed and prints the HTML;
  // their order is not checked here.
  for (const auto& piece : pieces) EXPECT_NE(html.find(piece.piece), std::string::npos) << piece.what << "\n" << html;
  EXPECT_TRUE(html.ends_with("</table>\n</div>\n"));
  // Only one node is expanded, so neither list needs a separator and both equal its encoded path.
  EXPECT_EQ(expanded, p);
  EXPECT_EQ(script, p);
  // Collapsed: the plus image, hidden children, no list.
  a.SetExpanded(false);
  // A fresh context drops state 4, which is why no "data-" may remain. The children are still
  // written, inside a hidden block, so that the page can open it.
  const std::string collapsed = Render(tree, Context(), &expanded, &script);
  EXPECT_NE(collapsed.find("src=\"/Site/res/plus.gif\" onclick=\"ChgState_"), std::string::npos);
  EXPECT_NE(collapsed.find("style=\"display:none;\">"), std::string::npos);
  EXPECT_EQ(collapsed.find("data-"), std::string::npos);
  EXPECT_EQ(script, "''");
}

TEST(TreeHtmlTest, ImageCellsAndAddresses) {
  CTreeRenderContext context = Context();
  // Backslashes become slashes, and the folder is put in front unless the address already starts
  // with it: "Site\img\a.gif" does not become "/Site/Site/img/a.gif". In an Ajax answer "/Site/"
  // gives way to "../". An empty image gives the spacer.
  const struct {
    std::u16string image;
    bool ajax;
    std::string url;
  } cases[] = {
      {u"?ADEFAUT?", false, "/Site/res/d_closed.gif"},
      {u"", false, "/Site/res/vide.gif"},
      {u"/Site/img/a.gif", false, "/Site/img/a.gif"},
      {u"/Site/img/a.gif", true, "../img/a.gif"},
      {u"Site\\img\\a.gif", false, "/Site/img/a.gif"},
      {u"img\\a.gif", false, "/Site/img/a.gif"},
      {u"\\other\\a.gif", false, "/Site/other/a.gif"},
  };
  for (const auto& c : cases) {
    // Set for every case, so that the one Ajax case does not carry over into those after it.
    context.bAjaxAnswer = c.ajax;
    EXPECT_EQ(ResolveTreeImage(context, c.image, context.sDefaultCollapsed), c.url);
  }
  // A leaf without image: a cell of 0 pixels without source; reserved: 16 with the spacer.
  CTreeNodes tree;
  ASSERT_EQ(tree.AddNodeByPath(u"L", u"", u"", u"", 0, u""), 1);
  EXPECT_NE(Render(tree, Context()).find("width=\"0\" height=\"16\" id=\"IMG_"), std::string::npos);
  CTreeRenderContext reserved = Context();
  reserved.bReserveImageCell = true;
  const std::string html = Render(tree, reserved);
  // The closing bracket right after the address ties the spacer to this very image cell, found by
  // the node's id.
  EXPECT_NE(html.find("width=\"16\" height=\"16\" id=\"IMG_T" + Hex(tree.Root().Children()[0]->Id()) +
                      "\" src=\"/Site/res/vide.gif\">"),
            std::string::npos);
}

// A site served at its root has an empty web folder: every address the tree writes stays
// on the site ("/res/plus.gif", never "//res/plus.gif", which names a host "res").
TEST(TreeHtmlTest, AnEmptyWebFolderMakesNoAddressOfAnotherHost) {
  CTreeRenderContext context = Context();
  context.sWebFolderName.clear();
  context.sWebFolderUrl.clear();
  // Context() has already built the addresses under "/Site"; without this second call they would
  // keep that folder.
  context.SetImages();
  EXPECT_EQ(context.sPlusImage, "/res/plus.gif");
  EXPECT_EQ(context.sMinusImage, "/res/moins.gif");
  EXPECT_EQ(context.sSpacer, "/res/vide.gif");
  EXPECT_EQ(context.sDefaultCollapsed, "/res/d_closed.gif");
  EXPECT_EQ(context.sDefaultExpanded, "/res/d_open.gif");
  // Leading slashes or backslashes, however many of these, shrink to one: "\\other\a.gif" gives
  // "/other/a.gif".
  const struct {
    std::u16string image;
    std::string url;
  } cases[] = {
      {u"img\\a.gif", "/img/a.gif"},
      {u"\\\\other\\a.gif", "/other/a.gif"},
      {u"//res/a.gif", "/res/a.gif"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveTreeImage(context, c.image, context.sDefaultCollapsed), c.url);
  // A folder's own image written with two slashes in front keeps one.
  EXPECT_EQ(ResolveTreeImage(Context(), u"//Site/img/a.gif", ""), "/Site/img/a.gif");
  CTreeNodes tree;
  // A parent and a child with default images bring the toggle, folder image and spacer addresses
  // into one output.
  ASSERT_EQ(tree.AddNodeByPath(u"P\tC", u"?ADEFAUT?", u"?ADEFAUT?", u"", 0, u""), 1);
  std::string html;
  std::string expanded;
  std::string script;
  WriteTreeNodesHtml(tree, context, html, expanded, script);
  const std::string whole = BuildTreeHtml(context, "", "", html, expanded, script);
  // The search covers the whole output, so the template may hold no "//" either, not even a script
  // comment. Base64 can contain slashes as well; the paths used here encode to "UA==" and "UAlD",
  // which have none.
  EXPECT_EQ(whole.find("//"), std::string::npos) << whole;
  EXPECT_NE(whole.find("src=\"/res/plus.gif\""), std::string::npos);
}

TEST(TreeHtmlTest, TextsFromDataAreEscapedForWhereTheyStand) {
  CTreeNodes tree;
  // Holds all five characters that HTML escapes: both angle brackets, the ampersand and both kinds
  // of quote.
  const std::u16string text = u"<img src=x onerror=alert(1)>&\"'";
  ASSERT_EQ(tree.AddNodeByPath(text, u"", u"", u"", 0, u"\"><script>t()</script>"), 1);
  CTreeViewNode& node = *tree.Root().Children()[0];
  node.m_sLink = u"a\" onmouseover=\"x()";
  CTreeRenderContext context = Context();
  context.sTarget = "f\" onload=\"y()";
  const std::string html = Render(tree, context);
  // In the handler the text is escaped for the script first, then for the attribute, as the
  // browser undoes them in reverse. So < is already \x3C when the HTML step runs, and a double
  // quote becomes a backslash followed by &quot;.
  const struct {
    const char* what;
    const char* piece;
  } present[] = {
      {"the text", ">&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;</a>"},
      {"the tooltip", "title=\"&quot;&gt;&lt;script&gt;t()&lt;/script&gt;\""},
      {"the link", "href=\"a&quot; onmouseover=&quot;x()\""},
      {"the target", "target=\"f&quot; onload=&quot;y()\""},
      {"the plain path in the handler", "_ASN.value='\\x3Cimg src=x onerror=alert(1)&gt;&amp;\\&quot;\\'';"},
  };
  for (const auto& p : present) EXPECT_NE(html.find(p.piece), std::string::npos) << p.what << "\n" << html;
  // The words onmouseover and onload do remain as harmless text; what must not appear is a raw
  // quote before them, which would close the attribute.
  for (const char* absent : {"<img src=x", "<script>", "\" onmouseover", "\" onload"}) {
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
}

TEST(TreeHtmlTest, TheTemplateIsFilledOnceWithEscapedValues) {
  CTreeRenderContext context = Context();
  // This value lands in a script string, where entities are not decoded: the quote gets a
  // backslash and the angle brackets become \x3C and \x3E.
  context.sTarget = "t'</script>";
  context.sCssClass = "c\"x";
  // A selected path that holds a placeholder is never filled in again.
  const std::string html = BuildTreeHtml(context, "A %3!s! \"B\"", "A %1!s!", "<nodes/>", "E1%26%26E2", "E1,E2");
  const struct {
    const char* what;
    const char* piece;
  } present[] = {
      {"the selected path", "name=\"ARBRE1_AS\" id=\"ARBRE1_AS\" value=\"A %3!s! &quot;B&quot;\" />"},
      {"the plain path", "id=\"ARBRE1_ASN\" value=\"A %1!s!\" />"},
      {"the expanded list", "name=\"ARBRE1\" id=\"ARBRE1\" value=\"E1%26%26E2\" />"},
      {"the script list", "id=\"NEX_ARBRE1\" value=\"E1,E2\" /><script type=\"text/javascript\">\n"},
      {"the images", "document.getElementById(\"PLS_\"+Nd).src = b ? '/Site/res/plus.gif' : '/Site/res/moins.gif';\n"},
      {"the target", "_PAGE_.target='t\\'\\x3C/script\\x3E';\n"},
      {"the click code", "{\nclQZUtil.pfGetTraitement('ARBRE1',0)();\n"},
      {"the join", "oItems_ARBRE1.join('%26%26');\n}\n</script><div id=\"ARBRE1_\" class=\"c&quot;x\"><nodes/></div>"},
  };
  for (const auto& p : present) EXPECT_NE(html.find(p.piece), std::string::npos) << p.what << "\n" << html;
  // The template closes its own script element, so only a closing tag followed by the quote of the
  // target string is ruled out.
  EXPECT_EQ(html.find("</script>'"), std::string::npos);
  context.sCssClass.clear();
  // Without a style class the attribute is left out altogether, not written empty.
  EXPECT_TRUE(BuildTreeHtml(context, "", "", "", "", "''").ends_with("<div id=\"ARBRE1_\"></div>"));
}

TEST(TreeHtmlTest, PiecesJoinOnceAndGrowWhenTheHintIsShort) {
  // A hint of 1 against 2000 additions of 10 characters forces further pieces, and the join must
  // still give all 20,000.
  CHtmlPieces small(1);
  for (int i = 0; i < 2000; ++i) small.Add("0123456789");
  EXPECT_GT(small.PieceCount(), 1u);
  EXPECT_EQ(small.Join().size(), 20000u);
  // A hint equal to the total must be enough: the last addition fills the piece exactly and opens
  // no second one.
  CHtmlPieces exact(20000);
  for (int i = 0; i < 2000; ++i) exact.Add("0123456789");
  EXPECT_EQ(exact.PieceCount(), 1u);
  // The expected text is the same 2000 additions made on a plain string; the 20,000 spaces are all
  // replaced by it.
  EXPECT_EQ(exact.Join(), std::string(20000, ' ').replace(0, 20000, [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "0123456789";
    return s;
  }()));
}

}  // namespace tree_html_test
}  // namespace qz::test
