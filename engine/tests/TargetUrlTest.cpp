// Page-target addresses as the host gets them: the module attached with the stand-in
// host, the manager's main interface building the URL of a target (BuildTargetUrl) and
// the page engine composing a page's address (BuildPageUrl), with the stand-in request
// giving page addresses and route files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/host/PageOpening.h"
#include "engine/routes/tests/RouteFileBuilder.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/strings/RefString.h"

namespace qz::test {
namespace {

struct CParameterSpec {
  const char16_t* name;
  const char16_t* value;
  bool leftOut;
};

class TargetUrl : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    m_web.SetAnswer(m_request, "IsUtf8Answer", 1);
    m_project.m_pageKinds = {
        {u"PROJ.PAGE1", 1}, {u"PROJ.PAGE2", 2}, {u"PROJ.PAGE3", 3}, {u"PROJ.PAGE4", 4}, {u"PROJ.SHOP", 5}};
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    EngineFixture::TearDown();
  }
  static void AddParameters(CPageTarget& target, const std::vector<CParameterSpec>& parameters) {
    for (const CParameterSpec& p : parameters) target.AddParameter(p.name, p.value, p.leftOut);
  }
  // BuildTargetUrl as the host calls it, through the manager's main interface.
  std::u16string TargetUrlOf(CPageTarget& target, int32_t& answer) {
    CRefString url;
    answer = Manager().GetSecondInterface()->GetMain()->BuildTargetUrl(&target, &m_project, url);
    return url.GetText() ? url.GetText() : u"";
  }

  CTestProject m_project{u"PROJ"};
};

RouteSegmentSpec RouteNamed(const char* name) { return {3, 0, name, {}}; }
RouteSegmentSpec RouteNumbered(int32_t number) { return {1, number, "", {}}; }

// Shop route: a named group, a numbered one and an optional literal group; the
// parameters fill the groups, the rest follow as parameters.
const RouteSpec kShopRoute{
    "SHOP", {RouteNamed("category"), RouteNumbered(0), RouteNamed("tail")}, "^/shop/([a-z]+)/([0-9]+)(/more)?$"};

TEST_F(TargetUrl, EveryTargetKindGivesItsAddressWithItsParametersEscaped) {
  m_web.SetRouteFile(m_request, RouteFile('/', {kShopRoute}));
  struct Case {
    const char16_t* target;
    std::vector<CParameterSpec> parameters;
    const char16_t* url;
    int32_t answer;
  };
  const std::vector<Case> cases = {
      // An absolute URL is escaped as a URL and nothing is added to it.
      {u"http://ex.com/a b%?x=1", {{u"a", u"1", false}}, u"http://ex.com/a%20b%25?x=1", 1},
      // Kind 1 has no address.
      {u"PAGE1", {{u"a", u"1", false}}, u"", 0},
      // Kinds 2 to 4: the request's address, joined with the parameters.
      {u"PAGE2", {}, u"/addr/PROJ.PAGE2", 1},
      {u"PAGE3",
       {{u"a", u"1", false}, {nullptr, u"x y", false}, {u"gone", u"z", true}},
       u"/addr/PROJ.PAGE3?a=1&2=x%20y",
       1},
      // Names and values are URL components: they add no parameter and no path.
      {u"PAGE4", {{u"a&b=c", u"1#2/?&z=\u00E9", false}}, u"/addr/PROJ.PAGE4?a%26b%3Dc=1%232%2F%3F%26z%3D%C3%A9", 1},
      // Kind 5: the route's address, its groups filled; other parameters follow.
      {u"SHOP",
       {{nullptr, u"1234", false}, {u"Category", u"a/b", false}, {u"extra", u"z", false}},
       u"/shop/a%2Fb/1234?extra=z",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target)).c_str());
    CPageTarget target(c.target, &m_project);
    AddParameters(target, c.parameters);
    int32_t answer = -1;
    EXPECT_EQ(TargetUrlOf(target, answer), c.url);
    EXPECT_EQ(answer, c.answer);
  }
  const std::vector<std::string> log = m_web.PartsLog(m_request);
  EXPECT_NE(std::find(log.begin(), log.end(), "ReadRouteFile PROJ.SHOP D0003"), log.end());
}

// A kind-5 target takes the request's address when the route cannot give one: no route
// file, a file that cannot be read, no route of the page's name, a pattern that is not
// a plain address, or a required group without its value.
TEST_F(TargetUrl, AServerPageWithoutAUsableRouteTakesTheRequestsAddress) {
  const std::vector<uint8_t> damaged = {1, 2, 3};
  const std::vector<std::vector<uint8_t>> files = {
      {},
      damaged,
      RouteFile('/', {{"OTHER", {RouteNamed("category")}, "^/o/([a-z]+)$"}}),
      RouteFile('/', {{"SHOP", {}, "^/shop/.*$"}}),
      RouteFile('/', {kShopRoute}),
  };
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    m_web.SetRouteFile(m_request, files[i]);
    CPageTarget target(u"SHOP", &m_project);
    target.AddParameter(u"category", u"c");
    int32_t answer = -1;
    EXPECT_EQ(TargetUrlOf(target, answer), u"/addr/PROJ.SHOP?category=c");
    EXPECT_EQ(answer, 1);
  }
}

// The page address: inside a request call, the parameters after "?" or, when the
// address already has one, "&"; texts in code page 1252 when the answer is not UTF-8;
// nothing without a request.
TEST_F(TargetUrl, APageAddressIsComposedInsideARequestCall) {
  m_web.SetAnswer(m_request, "IsUtf8Answer", 0);
  m_web.SetRouteFile(m_request, RouteFile('/', {{"SHOP", {RouteNamed("q")}, "^/shop\\?q=([a-z]+)$"}}));
  struct Case {
    const char16_t* target;
    bool leaveOutQ;
    const char16_t* url;
  };
  for (const Case& c : {Case{u"PAGE2", true, u"/addr/PROJ.PAGE2?v=%E9"}, Case{u"SHOP", false, u"/shop?q=abc&v=%E9"},
                        Case{u"PAGE1", false, u""}}) {
    CPageTarget target(c.target, &m_project);
    target.AddParameter(u"q", u"abc", c.leaveOutQ);
    target.AddParameter(u"v", u"\u00E9");
    CRefString url;
    BuildPageUrl(target, 0, url);
    EXPECT_EQ(std::u16string(url.GetText() ? url.GetText() : u""), c.url);
  }
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_EQ(std::count(log.begin(), log.end(), "EndCall"), 3);

  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
  CPageTarget target(u"PAGE2", &m_project);
  CRefString url(u"old");
  BuildPageUrl(target, 0, url);
  EXPECT_EQ(url.GetLength(), 0);
}

}  // namespace
}  // namespace qz::test
