// The browser test's checker fails a page when an answer is malformed, when the page
// shows another value than the module answered, or when a value brought markup in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/httphost/browser/BrowserCheck.h"

namespace qz::httphost {
namespace {

constexpr const char* kUtf8 = "text/xml; charset=utf-8";
constexpr const char* kLatin1 = "text/xml; charset=ISO-8859-1";
constexpr const char* kDeclUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr const char* kDeclLatin1 = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";

// A dumped page with one control row showing property 3 as the (already serialised)
// text, after a run that ended as `run` says.
std::string Dom(const std::string& shown, const std::string& run = "done", const std::string& extra = "") {
  return "<!DOCTYPE html><html><head><title>t</title></head><body data-run=\"" + run +
         "\"><div id=\"qz-page\"><section class=\"qz-control\" data-alias=\"LIB\"><h2>LIB</h2><div "
         "class=\"qz-element\"><span class=\"qz-prop\" data-prop=\"3\">" +
         shown + "</span></div><div class=\"qz-props\"></div>" + extra +
         "</section></div><p id=\"qz-status\">run done</p><ol id=\"qz-run\" hidden=\"\"><li data-alias=\"LIB\" "
         "data-value=\"<img id=&quot;qz-injected&quot;>\"></li></ol><script src=\"/qzclient.js\"></script></body>"
         "</html>";
}

CModuleAnswer Answer(const std::string& contentType, const std::string& declaration, const std::string& value) {
  return {200, contentType,
          declaration + "<ZAJAX><CHAMP ALIAS=\"LIB\" TYPE=\"3\"><PROP NUM=\"3\">" + value + "</PROP></CHAMP></ZAJAX>"};
}

TEST(BrowserCheckTest, APageShowingWhatWasAnsweredPasses) {
  // "<>&" escaped, the euro sign in UTF-8 and as byte 0x80 of windows-1252.
  EXPECT_EQ(CheckPage({Answer(kUtf8, kDeclUtf8, "a&lt;b&gt;&amp;\xE2\x82\xAC\xF0\x9F\x98\x80 ]]&gt;")},
                      Dom("a&lt;b&gt;&amp;\xE2\x82\xAC\xF0\x9F\x98\x80 ]]&gt;"), 1),
            std::vector<std::string>{});
  EXPECT_EQ(CheckPage({Answer(kLatin1, kDeclLatin1, "&quot;\x80?<![CDATA[</script>]]>")},
                      Dom("\"\xE2\x82\xAC?&lt;/script&gt;"), 1),
            std::vector<std::string>{});
  // A later answer replaces an earlier one's value.
  EXPECT_EQ(CheckPage({Answer(kUtf8, kDeclUtf8, "old"), Answer(kUtf8, kDeclUtf8, "new")}, Dom("new"), 1),
            std::vector<std::string>{});
}

TEST(BrowserCheckTest, ABrokenAnswerFailsThePage) {
  const struct {
    const char* what;
    CModuleAnswer answer;
  } cases[] = {
      {"a raw '<' in a value", Answer(kUtf8, kDeclUtf8, "a<b")},
      {"a raw '&' in a value", Answer(kUtf8, kDeclUtf8, "a & b")},
      {"a cut answer",
       {200, kUtf8, std::string(kDeclUtf8) + "<ZAJAX><CHAMP ALIAS=\"LIB\" TYPE=\"3\"><PROP NUM=\"3\">a"}},
      {"a CDATA section closed early", Answer(kUtf8, kDeclUtf8, "<![CDATA[a]]>b]]>")},
      {"code page bytes labelled UTF-8", Answer(kUtf8, kDeclUtf8, "\x80")},
      {"a declaration that names another encoding", Answer(kLatin1, kDeclUtf8, "a")},
      {"a charset browsers read otherwise", Answer("text/xml; charset=koi8-r", "", "a")},
      {"no XML content type", Answer("text/html; charset=utf-8", kDeclUtf8, "a")},
      {"another root", {200, kUtf8, std::string(kDeclUtf8) + "<html><CHAMP ALIAS=\"LIB\"/></html>"}},
  };
  for (const auto& c : cases) {
    CShownValues values;
    std::string why;
    EXPECT_FALSE(ValuesFromAnswers({c.answer}, values, why)) << c.what;
    EXPECT_FALSE(CheckPage({c.answer}, Dom("a"), 1).empty()) << c.what;
  }
}

TEST(BrowserCheckTest, APageThatShowsOtherwiseOrTookMarkupInFails) {
  const CModuleAnswer answer = Answer(kUtf8, kDeclUtf8, "&lt;b&gt;x&lt;/b&gt;");
  const struct {
    const char* what;
    std::string dom;
    size_t scripts;
  } cases[] = {
      {"the value applied as markup", Dom("<b>x</b>"), 1},
      {"a stale value", Dom("Commande"), 1},
      {"the value missing", Dom("&lt;b&gt;x&lt;/b&gt;").replace(Dom("").find("data-prop=\"3\""), 13, "data-prop=\"9\""),
       1},
      {"an element a value made", Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<img id=\"qz-injected\" src=\"x\">"), 1},
      {"an attribute a value made", Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<div data-pwned=\"1\"></div>"), 1},
      {"an element the page does not make", Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<svg></svg>"), 1},
      {"a script a value made", Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<script>x()</script>"), 1},
      {"a run that failed", Dom("&lt;b&gt;x&lt;/b&gt;", "failed"), 1},
      {"a script fewer", Dom("&lt;b&gt;x&lt;/b&gt;"), 2},
      // In a tree view's nodes, an element a text made, or an attribute of its own.
      {"an element a text made in a tree",
       Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<div class=\"qz-tree\"><a onclick=\"f('x')\"><img id=\"qz-injected\"></a></div>"),
       1},
      {"an attribute a text made in a tree",
       Dom("&lt;b&gt;x&lt;/b&gt;", "done", "<div class=\"qz-tree\"><a onclick=\"f('x')\" data-pwned=\"1\"></a></div>"), 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CheckPage({answer}, c.dom, c.scripts).empty()) << c.what;
  }
  EXPECT_TRUE(CheckPage({answer}, Dom("&lt;b&gt;x&lt;/b&gt;"), 1).empty());
  // A tree view's handler holds a node's path as a script string: a text naming what
  // an injection would stays in it.
  EXPECT_TRUE(CheckPage({answer},
                        Dom("&lt;b&gt;x&lt;/b&gt;", "done",
                            "<div class=\"qz-tree\"><a onclick=\"f('\\x3Cimg id=\\&quot;qz-injected\\&quot; "
                            "onerror=\\&quot;document.body.dataset.pwned=1\\&quot;&gt;')\">t</a></div>"),
                        1)
                  .empty());
}

}  // namespace
}  // namespace qz::httphost
