// Maps on the production road: made by their catalogue row on a page, the state the
// browser posts read by the map's handler into its client state and written back in
// the map's AJAX part, the page's code's operations on the client state, the map
// service's script parameters and the map's saved block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/map/MapControl.h"
#include "controls/rich/map/MapFacade.h"
#include "controls/rich/map/MapServiceParameters.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/MapKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/CostRatio.h"
#include "standins/host/StandInHost.h"

namespace qz::test {
namespace map_kind_test {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

class CAjaxInfoQuery final : public IHostQuery {
 public:
  explicit CAjaxInfoQuery(int32_t kind) : m_nKind(kind) {}
  int32_t GetKind() override { return m_nKind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_nKind;
};

class MapKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    m_map = AddKind<CMapKind>(m_page, kTypeMap, "CARTE");
    ASSERT_NE(m_map, nullptr);
  }
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
  // The host's road: the posted parameter read from the request and handed to the
  // map's handler; answers what the handler leaves for the host.
  const char* Post(const char* text) {
    m_web.SetParameter(m_request, m_map->GetAlias(), text);
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    CXError error;
    CRefBuffer posted;
    EXPECT_TRUE(GetPostedParameter(BrowserServicesOf(*m_map), m_map->GetAlias(), &error, posted));
    CIfacePtr<CElementFacade> facade(m_map->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    if (!handler) return "<no handler>";
    const char* left = handler->ParsePostedValue(posted.GetText(), &error);
    handler->Release();
    m_nPostError = error.GetId();
    return left;
  }
  // A posted state of `count` markers named "M0", "M1"... with the image given.
  static std::string MarkersState(int32_t count, std::string_view image = "") {
    std::string escaped;  // a JSON string's backslashes
    for (const char c : image) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::string text = R"({"m_tabMarqueurs":[)";
    for (int32_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += R"({"m_sNom":"M)" + std::to_string(i) + R"(","m_sImage":")" + escaped +
              R"(","m_dLatitude":1,"m_dLongitude":2})";
    }
    return text + "]}";
  }
  // The map's whole part as the answer writer writes it.
  std::string Whole() {
    CTestRenderer renderer(kParts);
    return Body(Answer({{m_map, -1}}, renderer));
  }
  std::string State() { return Members(kQueryStateMembers); }
  std::string Static() { return Members(kQueryStaticMembers); }
  std::string Members(int32_t kind) {
    CAjaxInfoQuery query(kind);
    CQueryAnswer answer;
    EXPECT_EQ(m_map->QueryInfo(query, answer), 1);
    return TextOf(answer.oResult);
  }

  CMapKind* m_map = nullptr;
  int32_t m_nPostError = 0;  // the error the last post left for the host
};

const char* const kPostedState =
    R"j({"m_inconnu":{"a":[1,2]},"m_nZoom":12,"m_bPositionModifieParProgrammation":true,)j"
    R"j("m_tabMarqueurs":[)j"
    R"j({"m_sNom":"Gare","m_sDescription":"<b>\"quai\"</b>","m_sImage":"/etc/passwd","m_sActionClic":"clic",)j"
    R"j("m_eAlignement":3,"m_dLatitude":48.8443,"m_dLongitude":2.37431},)j"
    R"j({"m_sNom":"Tour","m_sImage":"img/tour.png","m_dLatitude":48.85837,"m_dLongitude":2.294481},)j"
    R"j({"m_sNom":"Gare","m_dLatitude":1,"m_dLongitude":1}],)j"
    R"j("m_tabItineraires":[{"m_tabPositions":[{"m_dLatitude":48.8443,"m_dLongitude":2.37431},)j"
    R"j({"m_sAdresse":"1 rue </script><script>x()</script>"}],"m_cCouleur":"#00FF00","m_nID":7}]})j";

// The markers and routes the browser posts come back in the map's client state, in
// its AJAX part: texts escaped, a server path dropped from a marker's image, a second
// marker of the same name left out, and a route's positions not clearing the markers.
TEST_F(MapKindTest, PostedMarkersAndRoutesComeBackInTheClientState) {
  EXPECT_EQ(Post(kPostedState), nullptr);
  CMapClientState& state = m_map->GetClientState();
  EXPECT_EQ(state.MarkerCount(), 2);
  EXPECT_EQ(state.RouteCount(), 1);
  EXPECT_EQ(State(),
            "{\"m_dLatitude\":48.856558,\"m_dLongitude\":2.350966,\"m_bAnimation\":false,\"m_nZoom\":12,"
            "\"m_tabMarqueurs\":["
            "{\"m_sImage\":\"\",\"m_sDescription\":\"\\u003Cb\\u003E\\\"quai\\\"\\u003C/b\\u003E\","
            "\"m_sNom\":\"Gare\",\"m_sActionClic\":\"clic\",\"m_eAlignement\":3,"
            "\"m_dLatitude\":48.8443,\"m_dLongitude\":2.37431},"
            "{\"m_sImage\":\"img/tour.png\",\"m_sDescription\":\"\",\"m_sNom\":\"Tour\",\"m_sActionClic\":\"\","
            "\"m_eAlignement\":0,\"m_dLatitude\":48.85837,\"m_dLongitude\":2.294481}],"
            "\"m_tabItineraires\":[{\"m_tabPositions\":[{\"m_dLatitude\":48.8443,\"m_dLongitude\":2.37431},"
            "{\"m_sAdresse\":\"1 rue \\u003C/script\\u003E\\u003Cscript\\u003Ex()\\u003C/script\\u003E\"}],"
            "\"m_nMode\":4,\"m_cCouleur\":\"#00FF00\",\"m_nOpacite\":255,\"m_nEpaisseur\":8,\"m_nID\":7}]}");
  // The whole part carries both halves, escaped for XML as well.
  const std::string whole = Whole();
  EXPECT_NE(whole.find("<CHAMP ALIAS=\"CARTE\" TYPE=\"92\"><PROP NUM=\"-1\">[{&quot;m_sImage&quot;"), std::string::npos)
      << whole;
  EXPECT_NE(whole.find("&quot;m_sNom&quot;:&quot;Tour&quot;"), std::string::npos) << whole;
  EXPECT_EQ(whole.find("<script>"), std::string::npos);

  // A new state replaces the markers and routes; a position centres the map.
  EXPECT_EQ(Post(R"({"m_tabMarqueurs":[],"m_tabItineraires":[],"m_sAdresse":"Lyon","m_bAnimation":0})"), nullptr);
  EXPECT_EQ(state.MarkerCount(), 0);
  EXPECT_EQ(state.RouteCount(), 0);
  EXPECT_EQ(State(), "{\"m_sAdresse\":\"Lyon\",\"m_bAnimation\":false,\"m_nZoom\":12,\"m_tabMarqueurs\":[],"
                     "\"m_tabItineraires\":[]}");
  // A state of the zoom alone does not move the centre; text that is no JSON changes
  // nothing; an empty text is left to the host.
  EXPECT_EQ(Post(R"({"m_nZoom":5})"), nullptr);
  EXPECT_EQ(Post("{\"m_nZoom\":"), nullptr);
  EXPECT_EQ(state.GetCentre().sAddress, u"Lyon");
  EXPECT_EQ(state.GetZoom(), 5);
  EXPECT_EQ(ValueText(m_map, kPropMapSetting), "5");
  EXPECT_STREQ(Post(""), "");
  // An empty address centres on the coordinates posted (0, 0 without).
  EXPECT_EQ(Post(R"({"m_sAdresse":"","m_dLatitude":-33.5})"), nullptr);
  EXPECT_EQ(State().find("{\"m_dLatitude\":-33.5,\"m_dLongitude\":0,\"m_bA"), 0u);
}

// A number member that is not a number of its range (a real where a whole number goes,
// a sign where none goes, a number past 32 bits or past the globe, a text) refuses the
// whole state with 310157: the markers, routes, centre and zoom stay as they were.
TEST_F(MapKindTest, ALooseNumberRefusesTheWholeState) {
  ASSERT_EQ(Post(kPostedState), nullptr);
  ASSERT_EQ(m_nPostError, 0);
  const std::string before = State();
  const std::vector<std::string> wholes = {"1e308", "1.9", "-1", "2147483648", "\" 1\"", "\"+1\""};
  const std::vector<std::string> reals = {"1e308", "2147483648", "\" 1\"", "\"+1\"", "\"1\""};
  std::vector<std::string> states;
  for (const std::string& n : wholes) {
    states.push_back(R"({"m_tabMarqueurs":[],"m_nZoom":)" + n + "}");
    states.push_back(R"({"m_tabMarqueurs":[{"m_sNom":"A","m_eAlignement":)" + n + "}]}");
    for (const char* member : {"m_nMode", "m_nOpacite", "m_nEpaisseur"}) {
      states.push_back(R"({"m_tabItineraires":[{"m_tabPositions":[],")" + std::string(member) + "\":" + n + "}]}");
    }
  }
  for (const std::string& x : reals) {
    states.push_back(R"({"m_sAdresse":"","m_dLatitude":)" + x + "}");
    states.push_back(R"({"m_tabMarqueurs":[{"m_sNom":"A","m_dLongitude":)" + x + "}]}");
    states.push_back(R"({"m_tabItineraires":[{"m_tabPositions":[{"m_dLatitude":)" + x + "}]}]}");
  }
  states.push_back(R"({"m_nZoom":2,"m_dLatitude":91})");
  states.push_back(R"({"m_nZoom":2,"m_tabItineraires":[{"m_tabPositions":[],"m_nOpacite":256}]})");
  for (const std::string& posted : states) {
    SCOPED_TRACE(posted);
    EXPECT_EQ(Post(posted.c_str()), nullptr);
    EXPECT_EQ(m_nPostError, errors::kErrInvalidValue);
    EXPECT_EQ(State(), before);
  }
}

// A posted "MARQUEUR" member becomes a marker the language value refers to; any other
// name, or a value that is no marker object, leaves the value as it was.
TEST_F(MapKindTest, APostedMarkerMemberBecomesAMarkerTheValueRefersTo) {
  CIfacePtr<CElementFacade> facade(m_map->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  ASSERT_NE(handler, nullptr);
  handler->Release();
  CControlEventHelperBase* helper = m_map->GetEventHelper();
  ASSERT_NE(helper, nullptr);
  auto visit = [&](std::string_view name, std::string_view value, CValue& target) {
    CXError error;
    return helper->VisitMember(name.data(), int32_t(name.size()), value.data(), int32_t(value.size()), &target,
                               &error);
  };
  const std::string_view marker = R"({"m_sNom":"Gare","m_sImage":"/etc/passwd","m_eAlignement":2,)"
                                  R"("m_dLatitude":48.8443,"m_dLongitude":2.37431})";
  CValue value;
  ASSERT_TRUE(visit("MARQUEUR", marker, value));
  IValueObject* held = nullptr;
  ASSERT_EQ(value.GetElementRef(held), 0);
  auto* made = dynamic_cast<CMapItemObject*>(held);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->sName, u"Gare");
  EXPECT_EQ(made->sImage, u"");  // a server path is dropped
  EXPECT_EQ(made->nAlignment, 2);
  EXPECT_TRUE(made->bHasPosition);
  EXPECT_EQ(made->dLatitude, 48.8443);
  EXPECT_EQ(made->GetRefCount(), 1);  // the value's own count only
  // The map's markers are not touched.
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), 0);

  const struct {
    std::string_view name;
    std::string_view value;
  } refused[] = {
      {"MARQUEURS", marker}, {"MARQUEU", marker}, {"marqueur", marker},
      {"MARQUEUR", "[1,2]"}, {"MARQUEUR", "{\"m_sNom\":"}, {"MARQUEUR", ""},
  };
  for (const auto& c : refused) {
    CValue untouched;
    (void)untouched.SetInt(7);
    EXPECT_FALSE(visit(c.name, c.value, untouched)) << c.name << " " << c.value;
    int32_t n = 0;
    EXPECT_EQ(untouched.GetInt(n), 0);
    EXPECT_EQ(n, 7);
  }
}

// What the page's code asks of the map, as the next answer writes it.
TEST_F(MapKindTest, TheClientStateWritesWhatThePagesCodeAsked) {
  EXPECT_EQ(Static(), "{\"m_sImage\":\"\",\"m_bAppelPCodeModif\":false,\"m_eModeCarte\":1,\"m_bControleZoom\":true,"
                      "\"m_bAutoriseZoomParDoubleTap\":true}");
  EXPECT_EQ(State(), "{\"m_dLatitude\":48.856558,\"m_dLongitude\":2.350966,\"m_bAnimation\":false,\"m_nZoom\":3,"
                     "\"m_tabMarqueurs\":[],\"m_tabItineraires\":[]}");
  EXPECT_EQ(m_map->CenterOnAddress(u"Paris", true, true), 1);
  EXPECT_EQ(m_map->CenterOnCoordinates(45.764043, 4.835659, false, false), 1);
  EXPECT_EQ(State().substr(0, 60), "{\"m_dLatitude\":45.764043,\"m_dLongitude\":4.835659,\"m_bAnimati");
  // The change code is asked for once.
  EXPECT_NE(Static().find("\"m_bAppelPCodeModif\":true"), std::string::npos);
  EXPECT_NE(Static().find("\"m_bAppelPCodeModif\":false"), std::string::npos);

  CMapItemObject* a = new CMapItemObject();
  CMapItemObject* b = new CMapItemObject();
  a->sName = b->sName = u"M";
  a->sDescription = u"first";
  b->sDescription = u"second";
  EXPECT_EQ(m_map->AddMarker(*a, true), 1);
  EXPECT_EQ(m_map->AddMarker(*b, true), 1);
  EXPECT_NE(State().find("\"first\""), std::string::npos);
  EXPECT_EQ(State().find("\"second\""), std::string::npos);
  EXPECT_EQ(m_map->UpdateMarker(*b), 1);
  EXPECT_NE(State().find("\"second\""), std::string::npos);
  b->sName = u"N";
  EXPECT_EQ(m_map->UpdateMarker(*b), 0);
  EXPECT_EQ(m_map->RemoveMarker(u"N"), 0);
  EXPECT_EQ(m_map->RemoveMarker(u"M"), 1);
  a->Release();
  b->Release();

  std::vector<CGeoPosition> positions(2);
  CMapRouteStyle style;
  style.nColour = 0xFF000000u;
  const int32_t id = m_map->AddRoute(positions, style, -1);
  EXPECT_GT(id, 0);
  EXPECT_TRUE(positions.empty());
  EXPECT_EQ(State().find("m_cCouleur"), std::string::npos);
  for (const char16_t* refused : {u"0", u"-1", u"", u"abc", u"99999999999"}) EXPECT_EQ(m_map->RemoveRoute(refused), 0);
  EXPECT_EQ(m_map->RemoveRoute(std::u16string(platform::Utf8ToUtf16(std::to_string(id)))), 1);
  EXPECT_EQ(m_map->GetClientState().RouteCount(), 0);
}

// The credential and extra parameters of the map service's script address: each name
// and value percent-encoded, so that neither can add a parameter or leave the address.
TEST_F(MapKindTest, TheMapServiceParametersAreEncoded) {
  struct Case {
    const char* credential;
    const char* extra;
    const char* expected;
  };
  const Case cases[] = {
      {"", "", ""},
      {"AbC-12_x.~", "", "key=AbC-12_x.~&"},
      {"cid-9876", "", "client=cid-9876&"},
      {"CID-9876", "", "key=CID-9876&"},
      {"k", "language=fr&region=FR", "key=k&language=fr&region=FR&"},
      {"", "libraries=a,b", "libraries=a%2Cb&"},
      {"a&callback=evil", "", "key=a%26callback%3Devil&"},
      {"k\"><script>", "x=1\"><script>&&y", "key=k%22%3E%3Cscript%3E&x=1%22%3E%3Cscript%3E&y&"},
      {"\xC3\xA9 #", "", "key=%C3%A9%20%23&"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildMapServiceParameters(c.credential, c.extra), c.expected) << c.credential;

  // Through the host's query 35 with the manager's texts.
  Manager().MapService().SetCredential("a&b");
  Manager().MapService().SetExtraParameters("language=fr");
  CAjaxInfoQuery query(kQueryMapServiceParameters);
  CQueryAnswer answer;
  EXPECT_EQ(m_map->QueryInfo(query, answer), 1);
  CRefBuffer bytes;
  (void)answer.oResult.GetBuffer(bytes);
  EXPECT_EQ(std::string(bytes.GetText(), size_t(bytes.GetLength())), "key=a%26b&language=fr&");
  Manager().MapService().SetCredential("");
  Manager().MapService().SetExtraParameters("");
}

TEST_F(MapKindTest, SettingsAndZoomThroughPropertiesAndTheFacade) {
  CIfacePtr<CElementFacade> facade(m_map->GetFacade());
  auto* map = dynamic_cast<CMapFacade*>(facade.Get());
  ASSERT_NE(map, nullptr);
  map->SetSetting(7);
  map->SetZoomControl(0);
  map->SetDoubleTapZoom(0);
  EXPECT_EQ(map->GetSetting(), 7);
  CValue number;
  number.SetInt(2);
  m_map->SetPropertyByNumber(kPropMapMode, number, 0);
  number.SetInt(15);
  m_map->SetPropertyByNumber(kPropMapSetting, number, 0);
  EXPECT_EQ(ValueText(m_map, kPropMapMode), "2");
  EXPECT_EQ(m_map->GetClientState().GetZoom(), 15);
  EXPECT_EQ(Static(), "{\"m_sImage\":\"\",\"m_bAppelPCodeModif\":false,\"m_eModeCarte\":2,\"m_bControleZoom\":false,"
                      "\"m_bAutoriseZoomParDoubleTap\":false}");
}

// The map's block: written and read back byte for byte; versions outside 1 to 100 and
// short blocks refused, leaving the map as it was.
TEST_F(MapKindTest, TheSavedBlockReadsBackAndBadBlocksAreRefused) {
  CValue image;
  RequireRefOk(image.SetText(u"carte \u00e9.png"));
  m_map->SetPropertyByNumber(kPropImage, image, 0);
  m_map->m_nFacadeSetting = 9;
  m_map->m_bDoubleTapZoom = 0;
  CByteBuffer saved;
  m_map->SaveToBuffer(saved);
  CMapKind* other = AddKind<CMapKind>(m_page, kTypeMap, "CARTE2");
  other->AsControl()->LoadFromBuffer(saved, nullptr);
  CByteBuffer again;
  other->SaveToBuffer(again);
  EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()),
            std::vector<uint8_t>(saved.GetData(), saved.GetData() + saved.GetSize()));
  EXPECT_EQ(ValueText(other, kPropImage), "carte \xC3\xA9.png");
  EXPECT_EQ(other->m_nFacadeSetting, 9);

  const auto block = [](int32_t version, bool whole) {
    return LevelBlock(version, [whole](CSerialStream& s) {
      s.WriteTaggedUtf8(u"x", true);
      s.WriteFields(int32_t(3), int32_t(4), int32_t(0));
      if (whole) s.WriteDword(0);
    });
  };
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(m_map, kMapVersion, block(100, true))), 0);
  EXPECT_EQ(other->GetMapMode(), 3);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(m_map, kMapVersion, block(101, true))), errors::kErrVersionTooNew);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(m_map, kMapVersion, block(0, true))), errors::kErrVersionTooOld);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(m_map, kMapVersion, block(1, false))), errors::kErrStreamOverrun);
  EXPECT_EQ(other->GetMapMode(), 3);
  EXPECT_EQ(other->m_nFacadeSetting, 4);
}

// A marker image the browser posts is kept only when it is an http(s) address or a
// relative path inside the site; any other address or path is dropped.
TEST_F(MapKindTest, PostedMarkerImagesAreKeptOnlyAsSiteOrWebAddresses) {
  const struct {
    const char* posted;
    const char16_t* kept;
  } cases[] = {
      {"img/tour.png", u"img/tour.png"},
      {"./img/a%20b.png?v=2#x", u"./img/a%20b.png?v=2#x"},
      {"img/../tour.png", u"img/../tour.png"},
      {"http://example.test/a.png", u"http://example.test/a.png"},
      {"HTTPS://example.test/a.png", u"HTTPS://example.test/a.png"},
      {"javascript:alert(1)", u""},
      {"JavaScript:alert(1)", u""},
      {"data:image/svg+xml,<svg onload=alert(1)>", u""},
      {"vbscript:x", u""},
      {"img:x/a.png", u""},
      {"//evil.test/a.png", u""},
      {"/etc/passwd", u""},
      {"\\\\server\\share\\a.png", u""},
      {"C:\\site\\a.png", u""},
      {"../outside.png", u""},
      {"img/../../outside.png", u""},
      {"img\\..\\..\\outside.png", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    EXPECT_EQ(Post(MarkersState(1, c.posted).c_str()), nullptr);
    ASSERT_EQ(m_map->GetClientState().MarkerCount(), 1);
    EXPECT_EQ(m_map->GetClientState().Marker(0).sImage, c.kept);
  }
  // Whether a file of that name lies in the host's working folder changes nothing: the
  // answer tells the visitor nothing about the server's files.
  const std::string name = "qz-marker-" + std::to_string(::getpid()) + ".png";
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    if (exists) std::ofstream(name) << "x";
    EXPECT_EQ(Post(MarkersState(1, name.c_str()).c_str()), nullptr);
    ASSERT_EQ(m_map->GetClientState().MarkerCount(), 1);
    EXPECT_EQ(m_map->GetClientState().Marker(0).sImage, platform::Utf8ToUtf16(name));
  }
  std::remove(name.c_str());
}

// Markers are found by name through an index, so that a post of many markers costs in
// proportion to their number; an array longer than the map holds is refused whole
// with 310123, the markers and routes kept as they were.
TEST_F(MapKindTest, PostedArraysAreBoundedAndRefusedWholePastTheBound) {
  CMapClientState& state = m_map->GetClientState();
  EXPECT_EQ(Post(MarkersState(kMapMostMarkers).c_str()), nullptr);
  EXPECT_EQ(m_nPostError, 0);
  EXPECT_EQ(state.MarkerCount(), kMapMostMarkers);
  EXPECT_EQ(state.Marker(kMapMostMarkers - 1).sName, u"M" + platform::Utf8ToUtf16(std::to_string(kMapMostMarkers - 1)));
  EXPECT_EQ(Post(MarkersState(2).c_str()), nullptr);
  ASSERT_EQ(state.MarkerCount(), 2);
  EXPECT_EQ(Post(MarkersState(kMapMostMarkers + 1).c_str()), nullptr);
  EXPECT_EQ(m_nPostError, errors::kErrRowLimit);
  EXPECT_EQ(state.MarkerCount(), 2);
  // The name index follows removals: every marker left is found, a removed one is not.
  CMapItemObject* marker = new CMapItemObject();
  marker->sName = u"M0";
  EXPECT_EQ(m_map->RemoveMarker(u"M0"), 1);
  EXPECT_EQ(m_map->RemoveMarker(u"M0"), 0);
  EXPECT_EQ(m_map->UpdateMarker(*marker), 0);
  marker->sName = u"M1";
  EXPECT_EQ(m_map->UpdateMarker(*marker), 1);
  EXPECT_EQ(m_map->AddMarker(*marker, true), 1);
  EXPECT_EQ(state.MarkerCount(), 1);
  marker->Release();

  // Routes: their number and each one's positions.
  const auto routes = [](int32_t count, int32_t positions) {
    std::string route = R"({"m_tabPositions":[)";
    for (int32_t p = 0; p < positions; ++p) route += std::string(p ? "," : "") + R"({"m_dLatitude":1,"m_dLongitude":2})";
    route += "]}";
    std::string text = R"({"m_tabItineraires":[)";
    for (int32_t i = 0; i < count; ++i) text += (i ? "," : "") + route;
    return text + "]}";
  };
  EXPECT_EQ(Post(routes(2, 3).c_str()), nullptr);
  EXPECT_EQ(state.RouteCount(), 2);
  const struct {
    int32_t count;
    int32_t positions;
    int32_t error;
    int32_t routesAfter;
  } cases[] = {
      {kMapMostRoutes + 1, 1, errors::kErrRowLimit, 2},
      {1, kMapMostRoutePositions + 1, errors::kErrRowLimit, 2},
      {kMapMostRoutes, 1, 0, kMapMostRoutes},
      {1, kMapMostRoutePositions, 0, 1},
      // The positions of all the routes together.
      {kMapMostPositions / kMapMostRoutePositions + 1, kMapMostRoutePositions, errors::kErrRowLimit, 1},
      {kMapMostRoutes, kMapMostPositions / kMapMostRoutes + 1, errors::kErrRowLimit, 1},
      {kMapMostPositions / kMapMostRoutePositions, kMapMostRoutePositions, 0,
       kMapMostPositions / kMapMostRoutePositions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.positions));
    EXPECT_EQ(Post(routes(c.count, c.positions).c_str()), nullptr);
    EXPECT_EQ(m_nPostError, c.error);
    EXPECT_EQ(state.RouteCount(), c.routesAfter);
  }
}

// What a posted state costs grows with its markers, not faster: one marker's name
// posted 312 times and 32 times as often (the bound), and, at the bound, as many distinct
// markers against the one name repeated: the same reading, each marker then kept and
// found by its name. Processor times, the runs in turn, each from a map without markers
// and with the host's call record off (only the module's work is measured).
TEST_F(MapKindTest, APostedStateCostsInProportionToItsMarkers) {
  const auto repeated = [](int32_t count) {
    std::string text = R"({"m_tabMarqueurs":[)";
    for (int32_t i = 0; i < count; ++i) text += std::string(i ? "," : "") + R"({"m_sNom":"M","m_dLatitude":1})";
    return text + "]}";
  };
  constexpr int32_t kSmall = kMapMostMarkers / 32;
  const std::string few = repeated(kSmall);
  const std::string many = repeated(kMapMostMarkers);
  const std::string distinct = MarkersState(kMapMostMarkers);
  const std::string none = R"({"m_tabMarqueurs":[]})";
  std::vector<const char*> answers;
  const auto post = [&](const std::string& text) { return [&] { answers.push_back(Post(text.c_str())); }; };
  const auto empty = [&](bool) { post(none)(); };
  testing::StandInHost().SetRecording(false);
  const CCostRatio growth = MeasureCostRatio(post(few), post(many), empty);
  const CCostRatio kept = MeasureCostRatio(post(many), post(distinct), empty);
  post(distinct)();
  testing::StandInHost().SetRecording(true);
  for (const char* answer : answers) EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), kMapMostMarkers);
  std::printf("one name %d times %.4f s, %d times %.4f s (x%.1f); %d names %.4f s (x%.1f)\n", kSmall, growth.dBaseline,
              kMapMostMarkers, growth.dMeasured, growth.Ratio(), kMapMostMarkers, kept.dMeasured, kept.Ratio());
  EXPECT_LT(growth.Ratio(), LinearGrowthBound(double(kMapMostMarkers) / kSmall));
  // Found through the markers' index, the distinct markers cost some 2.3 times the one
  // name's; searched along the markers, some 22 times.
  EXPECT_LT(kept.Ratio(), 10);
}

TEST(MapMarkerTest, MarkerIdentifiersFollowOneAnother) {
  CMapItemObject* first = new CMapItemObject();
  CMapItemObject* second = new CMapItemObject();
  EXPECT_EQ(std::stoll(platform::Utf16ToUtf8(second->GetId())), std::stoll(platform::Utf16ToUtf8(first->GetId())) + 1);
  second->AssignFrom(*first);
  EXPECT_EQ(second->GetId(), first->GetId());
  first->Release();
  second->Release();
}

}  // namespace map_kind_test
}  // namespace qz::test
